/*
 * Adapts QWebSocket signals to the HubSocket callbacks, with m_phase deciding what may be
 * reported. The phase goes from Connecting to Open to Done, or straight to Done on failure or
 * close(), and never back. The QWebSocket can outlive its wrapper for a while to finish closing,
 * so its signals are disconnected before the wrapper goes.
 */
#include "data/live/web_socket_hub_socket.h"

#include <QTimer>
#include <QWebSocket>

namespace {

constexpr int kCloseGraceMs = 5000;

} // namespace

WebSocketHubSocket::WebSocketHubSocket(const QUrl &address) : m_socket(new QWebSocket)
{
    QWebSocket *socket = m_socket;
    QObject::connect(socket, &QWebSocket::connected, socket, [this] { handleConnected(); });
    QObject::connect(socket, &QWebSocket::disconnected, socket, [this] { handleEnded(); });
    // Qt 6.4 reports failures through error(), not errorOccurred().
    QObject::connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), socket,
                     [this](QAbstractSocket::SocketError) { handleEnded(); });
    QObject::connect(socket, &QWebSocket::textMessageReceived, socket, [this](const QString &text) {
        if (m_phase == Phase::Open)
            notifyText(text);
    });
    QObject::connect(socket, &QWebSocket::binaryMessageReceived, socket, [this](const QByteArray &data) {
        if (m_phase == Phase::Open)
            notifyBinary(data);
    });
    // The socket is the context object, so the call is dropped if the socket is deleted first.
    QMetaObject::invokeMethod(
        socket,
        [socket, address] {
            if (socket->state() == QAbstractSocket::UnconnectedState)
                socket->open(address);
        },
        Qt::QueuedConnection);
}

WebSocketHubSocket::~WebSocketHubSocket()
{
    if (!m_socket)
        return;
    QWebSocket *socket = m_socket;
    // The connected lambdas capture this, so none may run once the destructor has ended.
    socket->disconnect();
    const auto state = socket->state();
    // Without an established connection there is no closing handshake to wait for.
    if (state != QAbstractSocket::ConnectedState && state != QAbstractSocket::ClosingState) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    // Let the closing handshake finish (close() may just have started it), but not for ever.
    QObject::connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
    // Whichever comes first deletes the socket: its disconnected signal or these 5 seconds. The
    // timer is bound to the socket and lapses with it.
    QTimer::singleShot(kCloseGraceMs, socket, &QObject::deleteLater);
    socket->close();
}

void WebSocketHubSocket::send(const QString &text)
{
    if (m_phase == Phase::Open && m_socket)
        m_socket->sendTextMessage(text);
}

void WebSocketHubSocket::close()
{
    if (m_phase == Phase::Done || !m_socket)
        return;
    // Done also blocks later sends and makes a second close() return early.
    m_phase = Phase::Done;
    // The signals of the closing handshake must not report anything any more.
    m_socket->disconnect();
    m_socket->close();
}

void WebSocketHubSocket::handleConnected()
{
    if (m_phase != Phase::Connecting)
        return;
    m_phase = Phase::Open;
    notifyReady();
}

void WebSocketHubSocket::handleEnded()
{
    // error() and disconnected() may both arrive for one failure: report once.
    const Phase phase = m_phase;
    if (phase == Phase::Done)
        return;
    // Set before reporting, because the callee may destroy this object; the local copy of the
    // phase then picks the report, and no member is touched afterwards.
    m_phase = Phase::Done;
    if (phase == Phase::Connecting)
        notifyFailed();
    else
        notifyClosed();
}

std::unique_ptr<HubSocket> connectWebSocket(const QUrl &address)
{
    return std::make_unique<WebSocketHubSocket>(address);
}
