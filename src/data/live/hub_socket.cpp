#include "data/live/hub_socket.h"

namespace {

// Calls through a copy: the callee may destroy the socket, and with it the callback being run.
template <typename Fn, typename... Args>
void callCopy(const Fn &fn, const Args &...args)
{
    if (!fn)
        return;
    const Fn call = fn;
    call(args...);
}

} // namespace

void HubSocket::clearCallbacks()
{
    onReady = nullptr;
    onFailed = nullptr;
    onText = nullptr;
    onBinary = nullptr;
    onClosed = nullptr;
}

void HubSocket::notifyReady() const
{
    callCopy(onReady);
}

void HubSocket::notifyFailed() const
{
    callCopy(onFailed);
}

void HubSocket::notifyText(const QString &text) const
{
    callCopy(onText, text);
}

void HubSocket::notifyBinary(const QByteArray &data) const
{
    callCopy(onBinary, data);
}

void HubSocket::notifyClosed() const
{
    callCopy(onClosed);
}
