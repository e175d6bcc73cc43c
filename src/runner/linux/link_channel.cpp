/*
 * Picks a link out of the command line and carries links from one run of the program to another
 * over a local socket. The sender writes one line; the receiver reads one line per connection and
 * passes it to the application. attach() delivers the start link and stores the table and
 * registrar that receive() needs, so a link read before then is dropped.
 */
#include "link_channel.h"

#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QUrl>

namespace {

// Limits the wait for the connection and the wait for the write separately, so forwarding can
// block for about two seconds.
constexpr int kConnectMs = 1000;

} // namespace

LinkChannel::LinkChannel(const QStringList &arguments) : m_startLink(linkIn(arguments)) {}

// The first match wins: from "notes.txt velloran:a velloran:b" the result is "velloran:a", as a
// plain file name has no scheme. The link is returned in its percent-encoded form.
std::optional<QString> LinkChannel::linkIn(const QStringList &arguments)
{
    for (const QString &argument : arguments) {
        const QUrl url(argument, QUrl::StrictMode);
        const QString scheme = url.scheme().toLower();
        if (url.isValid() && (scheme == QLatin1String("velloran") || scheme == QLatin1String("https") ||
                              scheme == QLatin1String("http")))
            return QString::fromUtf8(url.toEncoded());
    }
    return std::nullopt;
}

QString LinkChannel::serverName()
{
    const QString folder =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Velloran/Velloran");
    // The socket file cannot be created in a folder that does not exist.
    QDir().mkpath(folder);
    return folder + QStringLiteral("/links");
}

namespace {

bool connectToRunning(QLocalSocket &socket)
{
    socket.connectToServer(LinkChannel::serverName());
    return socket.waitForConnected(kConnectMs);
}

} // namespace

bool LinkChannel::forwardToRunning() const
{
    // Without a link there is nothing to forward, and the caller goes on to start normally even if
    // another program is running.
    if (!m_startLink)
        return false;
    QLocalSocket socket;
    if (!connectToRunning(socket))
        return false;
    // The newline ends the message: receive() waits until it can read a whole line.
    socket.write(m_startLink->toUtf8() + '\n');
    const bool sent = socket.waitForBytesWritten(kConnectMs);
    socket.disconnectFromServer();
    return sent;
}

void LinkChannel::listen()
{
    {
        // Another program receives the links of this data folder.
        QLocalSocket probe;
        if (connectToRunning(probe))
            return;
    }
    const QString name = serverName();
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    // Nobody answered there: a socket left by a program that ended without closing it.
    QLocalServer::removeServer(name);
    if (!m_server.listen(name))
        return;
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        // One signal may stand for several waiting connections, so the loop takes them until none
        // is left.
        while (QLocalSocket *socket = m_server.nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { receive(socket); });
        }
    });
}

void LinkChannel::receive(QLocalSocket *socket)
{
    // readyRead fires for each piece of data, so an incomplete line just waits for the next call.
    if (!socket->canReadLine()) {
        // A sender that never ends its line gets no more room than one link.
        if (socket->bytesAvailable() > kMaxLinkBytes)
            socket->abort();
        return;
    }
    // The limit is one byte above the longest link: an overlong line comes back as 8193 bytes and
    // fails the size check below, instead of passing as a link cut to 8192.
    const QByteArray line = socket->readLine(kMaxLinkBytes + 1).trimmed();
    socket->disconnectFromServer();
    if (line.isEmpty() || line.size() > kMaxLinkBytes || !m_embedding || !m_registrar)
        return;
    m_embedding->sendToApplication(m_registrar, "link", line.constData());
}

void LinkChannel::attach(const VelloranEmbedding &embedding, VelloranRegistrar *registrar)
{
    // Only the address is kept, so the table must stay valid as long as links can arrive.
    m_embedding = &embedding;
    m_registrar = registrar;
    if (m_startLink && registrar)
        embedding.sendToApplication(registrar, "initialLink", m_startLink->toUtf8().constData());
}
