#include "platform/tls_warm_up.h"

#include "core/async/worker.h"

#include <QSslConfiguration>
#include <QSslSocket>

#include <atomic>

namespace tls_warm_up {

void start()
{
    static std::atomic<bool> started{false};
    if (started.exchange(true))
        return;
    worker::post([] {
        // Loads the backend plugin and the library, then builds the default configuration (its
        // ciphers and curves) that every HTTPS reply copies.
        if (QSslSocket::supportsSsl())
            QSslConfiguration::defaultConfiguration();
    });
}

} // namespace tls_warm_up
