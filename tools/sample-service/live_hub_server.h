#pragma once

// The live war push channel at "/api/hubs/live-war" (any "v" query): the JSON hub protocol of SignalR,
// version 1, over WebSocket, every message a JSON object followed by 0x1E. It answers the handshake
// with "{}", takes "Subscribe"/"Unsubscribe" invocations (one array argument of tags), pushes
// {"type":1,"target":"LiveWar","arguments":[tag, war]} to the connections subscribed to the tag,
// and sends pings {"type":6} every pingMs once handshaken. Once a second it looks at the live clock and
// pushes, to the connections subscribed to a clan of a league group, each of the clan's league wars
// that changed since its last look (LeagueData::changedLiveWars); a clock set back pushes nothing.
//
// Control routes (neither logged nor subject to scenarios; "/_control/reset" restores all of it and
// drops every connection):
//   GET  /_control/live-hub/log    {"connections":[{"id", "path", "query", "openedAt", "closedAt"
//                                  (ms since the epoch; closedAt null while open), "refused",
//                                  "received": [the raw text of every message, separator removed]}],
//                                  "leagueSeenAt": the live clock at the last look for league pushes
//                                  (ISO-8601; null before the first)}
//   POST /_control/live-hub        knobs; members given replace the current values:
//                                    "handshake": "reply" | "none" (never answered) | "error"
//                                    "frames": "text" | "split" (each message over two text frames)
//                                      | "merged" (each message and a ping in one frame)
//                                      | "binary" | "binarySplit" (two binary frames, cut inside the
//                                      first character longer than one byte, else in the middle)
//                                    "silent": true sends nothing after the handshake reply
//                                    "pingMs": ping period (default 15000)
//                                    "refuse": true closes new connections at once
//   POST /_control/live-hub/push   {"tag": text as sent, "war": object (default: a war in progress
//                                  built from the clan's data)} → {"delivered": connections reached}
//   POST /_control/live-hub/drop   aborts every open connection → {"dropped": n}
//   POST /_control/live-hub/close  sends {"type":7} on every open connection, then closes it

#include "http_message.h"

#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>

class QTimer;
class QWebSocket;

namespace sample_service {

class Router;

class LiveHubServer : public QObject {
    Q_OBJECT

public:
    explicit LiveHubServer(QObject *parent = nullptr);
    ~LiveHubServer() override;

    // Whether a WebSocket upgrade to this path is the hub's.
    static bool servesPath(const QString &path);
    // Takes a connection the HTTP server upgraded; one to another path is closed at once.
    void accept(std::unique_ptr<QWebSocket> socket);
    void registerControlRoutes(Router &control);
    // Default knobs, empty log, every connection dropped.
    void reset();

private:
    struct Knobs {
        QString handshake = QStringLiteral("reply");
        QString frames = QStringLiteral("text");
        bool silent = false;
        int pingMs = 15000;
        bool refuse = false;
    };
    struct LogEntry {
        int id = 0;
        QString path;
        QString query;
        qint64 openedAt = 0;
        std::optional<qint64> closedAt;
        bool refused = false;
        QStringList received;
    };
    struct Connection {
        int id = 0;
        QWebSocket *socket = nullptr;
        QTimer *pinger = nullptr;
        QString incoming; // text not yet ended by 0x1E
        bool handshaken = false;
        QSet<QString> tags;
    };

    LogEntry *logOf(int id);
    void onText(int id, const QString &text);
    void onMessage(Connection &connection, const QString &message);
    void onDisconnected(int id);
    // Sends one message in the current framing; false when silenced.
    bool sendMessage(Connection &connection, const QByteArray &json, bool handshakeReply = false);
    void startPinger(Connection &connection);
    Response setKnobs(const QByteArray &body);
    Response push(const QByteArray &body);
    // Sends the war to the connections subscribed to the (normalised) tag; how many it reached.
    int deliver(const std::string &sentTag, const QString &tag, const Json &war);
    void pushLeagueWars();
    Json logJson() const;

    Knobs m_knobs;
    QList<LogEntry> m_log;
    std::map<int, Connection> m_connections;
    int m_nextId = 1;
    QTimer *m_leagueTicker = nullptr;
    QDateTime m_leagueSeenAt;
};

} // namespace sample_service
