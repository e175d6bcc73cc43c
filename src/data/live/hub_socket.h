#pragma once

// The live war hub's only view of a connection. An implementation starts connecting when it is
// created and reports through the callbacks its owner sets:
//   onReady   the connection is established (at most once);
//   onFailed  it could not be established (instead of onReady);
//   onText / onBinary  one incoming text or binary message;
//   onClosed  the stream of messages ended or failed after onReady.
// After onFailed or onClosed nothing more is reported, and nothing is reported after close().
// Every report goes through a copy of the callback, so the callee may destroy the socket; an
// implementation touches nothing of itself after a report.

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class HubSocket {
public:
    HubSocket() = default;
    virtual ~HubSocket() = default;
    HubSocket(const HubSocket &) = delete;
    HubSocket &operator=(const HubSocket &) = delete;

    // Sends one text message; ignored unless the connection is established.
    virtual void send(const QString &text) = 0;
    // Ends the connection; failures are ignored. Reports nothing afterwards.
    virtual void close() = 0;

    // Drops every callback (e.g. before the owner lets go of the socket).
    void clearCallbacks();

    std::function<void()> onReady;
    std::function<void()> onFailed;
    std::function<void(const QString &)> onText;
    std::function<void(const QByteArray &)> onBinary;
    std::function<void()> onClosed;

protected:
    void notifyReady() const;
    void notifyFailed() const;
    void notifyText(const QString &text) const;
    void notifyBinary(const QByteArray &data) const;
    void notifyClosed() const;
};

// Opens a socket to the address; nullptr when that fails at once.
using HubSocketFactory = std::function<std::unique_ptr<HubSocket>(const QUrl &)>;
