#pragma once

// HubSocket over a WebSocket client. The server's TLS certificate is validated the default way for
// every host (no exception for local addresses, no ignored errors).

#include "data/live/hub_socket.h"

#include <QPointer>

class QWebSocket;

class WebSocketHubSocket final : public HubSocket {
public:
    // Starts connecting on the next turn of the event loop, so that the owner can set the callbacks
    // first.
    explicit WebSocketHubSocket(const QUrl &address);
    ~WebSocketHubSocket() override;

    void send(const QString &text) override;
    void close() override;

private:
    enum class Phase { Connecting, Open, Done };

    void handleConnected();
    void handleEnded();

    // Deleted later rather than with this object: it may be the sender of the signal being handled.
    QPointer<QWebSocket> m_socket;
    Phase m_phase = Phase::Connecting;
};

// Opens a WebSocketHubSocket to the address; returns before the connection is established.
std::unique_ptr<HubSocket> connectWebSocket(const QUrl &address);
