#pragma once

// The TLS backend (Qt's plugin and OpenSSL) loads on the first HTTPS request, for about 30 ms on the
// thread that makes it. start() loads it on a worker instead, once a process, so that the first
// picture or API request over HTTPS does not hold the event loop.

namespace tls_warm_up {

// Posts the load to a worker and returns at once; later calls do nothing.
void start();

} // namespace tls_warm_up
