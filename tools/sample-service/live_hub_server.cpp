/*
 * Runs a WebSocket endpoint that pushes war updates to subscribed connections, and control routes
 * that steer, inspect or break it. A connection is accepted, logged and held under a numeric id;
 * it gets pushes once it has made its handshake and subscribed to clan tags. Incoming text passes
 * from onText to onMessage; outgoing messages pass through sendMessage, where the knobs decide the
 * framing or hold them back. Wars come from a control push or from a one-second ticker that asks
 * for league wars changed since its last look. The log outlives the connections and is emptied by
 * a reset.
 */
#include "live_hub_server.h"

#include "league_data.h"
#include "live_data.h"
#include "router.h"
#include "war_data.h"

#include <QDateTime>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>

#include <algorithm>
#include <cmath>

namespace sample_service {

namespace {

const QString kHubPath = QStringLiteral("/api/hubs/live-war");
// Ends every message in both directions. kPing is stored without it because sendMessage appends
// it.
constexpr char kSeparator = '\x1e';
const QByteArray kPing = QByteArrayLiteral(R"({"type":6})");
const QStringList kHandshakeModes{QStringLiteral("reply"), QStringLiteral("none"), QStringLiteral("error")};
const QStringList kFrameModes{QStringLiteral("text"), QStringLiteral("split"), QStringLiteral("merged"),
                              QStringLiteral("binary"), QStringLiteral("binarySplit")};

qint64 nowMs()
{
    // The machine's real time, not LiveData's clock, so the log's open and close times keep moving
    // while that clock stands still.
    return QDateTime::currentMSecsSinceEpoch();
}

// Upper case, every letter O read as the digit 0, "#" in front: how the service keys its clans.
QString normalizeTag(const QString &tag)
{
    QString t = tag.trimmed().toUpper();
    // Comes after the upper-casing so that a small "o" is caught too: " abo1" becomes "ABO1", then
    // "AB01", and at the end "#AB01". Subscriptions and pushes both pass through here, which is
    // what makes their tags match.
    t.replace(u'O', u'0');
    if (!t.startsWith(u'#'))
        t.prepend(u'#');
    return t;
}

std::string compactTimeUtf8(const QDateTime &t)
{
    // The "Z" is literal text in the pattern, so the time must be turned to UTC first.
    // Milliseconds are written as 000 whatever they were.
    return t.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'.000Z'")).toStdString();
}

// One side of a war: the first teamSize members of the roster on the map; the first `attackers`
// of them have attacked the base at their own position of the other side.
// Attack orders interleave the sides: firstOrder 1 for the side that attacked first, else 2.
Json warSide(const QString &tag, const QString &name, const std::vector<WarData::Member> &roster,
             int teamSize, int attackers, const std::vector<WarData::Member> &defenders, int firstOrder)
{
    Json members = Json::array();
    int stars = 0;
    double destruction = 0;
    // Both lists are indexed unchecked, so teamSize must not exceed the size of either. With 15
    // places and 7 attackers, places 3 and 6 score 2 stars (74 and 77 percent) and the other five
    // score 3: 19 stars and 651 / 15 = 43.4 percent.
    for (int p = 1; p <= teamSize; ++p) {
        const WarData::Member &m = roster[std::size_t(p - 1)];
        Json attacks = Json::array();
        if (p <= attackers) {
            const int hitStars = p % 3 == 0 ? 2 : 3;
            const double hitDestruction = hitStars == 3 ? 100.0 : 71.0 + p % 20;
            // For p = 3 and firstOrder 1 this gives 2 stars, 74 percent, a duration of 95 + 111 %
            // 80 = 126 and order 1 + 2 * 2 = 5.
            attacks.push_back({{"stars", hitStars},
                               {"destructionPercentage", hitDestruction},
                               {"duration", 95 + (p * 37) % 80},
                               {"defenderTag", defenders[std::size_t(p - 1)].tag.toStdString()},
                               {"order", firstOrder + 2 * (p - 1)}});
            stars += hitStars;
            destruction += hitDestruction;
        }
        members.push_back({{"tag", m.tag.toStdString()},
                           {"name", m.name.toStdString()},
                           {"townhallLevel", m.townhall},
                           {"mapPosition", p},
                           {"attacks", std::move(attacks)}});
    }
    return {{"tag", tag.toStdString()},
            {"name", name.toStdString()},
            {"stars", stars},
            {"destructionPercentage", std::round(destruction / teamSize * 100.0) / 100.0},
            {"members", std::move(members)}};
}

// A battle day two hours old by the live clock, between the clan (its data when known, else the
// first clan's roster under the given tag) and the next clan of the data set.
Json defaultWar(const QString &tag)
{
    const WarData &data = WarData::shared();
    const WarData::Clan *known = data.find(tag);
    const WarData::Clan &own = known ? *known : *data.clans().front();
    // The opponent is the second clan, or the third when the clan itself is the second, so a clan
    // does not meet itself. The data set must therefore hold at least three clans.
    const WarData::Clan &other = own.tag == data.clans()[1]->tag ? *data.clans()[2] : *data.clans()[1];
    // Capped by the smaller roster, which keeps the lookups in warSide within both lists.
    const int teamSize = int(std::min<std::size_t>({15, own.members.size(), other.members.size()}));
    const QDateTime now = LiveData::shared().now();
    // At 12:00 the battle began at 10:00, preparation began at 11:00 the day before, and the end
    // is at 10:00 the next day.
    const QDateTime start = now.addSecs(-2 * 3600);
    return {{"clan", warSide(tag, own.name, own.members, teamSize, 7, other.members, 1)},
            {"opponent", warSide(other.tag, other.name, other.members, teamSize, 5, own.members, 2)},
            {"state", "inWar"},
            {"preparationStartTime", compactTimeUtf8(start.addSecs(-23 * 3600))},
            {"startTime", compactTimeUtf8(start)},
            {"endTime", compactTimeUtf8(start.addSecs(24 * 3600))},
            {"attacksPerMember", 2},
            {"teamSize", teamSize},
            {"battleModifier", "none"},
            {"fetchedAt", now.toString(Qt::ISODateWithMs).toStdString()},
            {"dataAt", now.toString(Qt::ISODateWithMs).toStdString()},
            {"warType", "random"}};
}

std::optional<Json> parseObject(const QByteArray &body)
{
    // With exceptions switched off, malformed text yields a discarded value instead of throwing.
    // An array or a bare number parses but is turned down as well.
    Json value = Json::parse(body.toStdString(), nullptr, false);
    if (value.is_discarded() || !value.is_object())
        return std::nullopt;
    return value;
}

Response badRequest(const char *message)
{
    return Response::json({{"message", message}}, 400);
}

} // namespace

LiveHubServer::LiveHubServer(QObject *parent) : QObject(parent), m_leagueTicker(new QTimer(this))
{
    connect(m_leagueTicker, &QTimer::timeout, this, &LiveHubServer::pushLeagueWars);
    // Ticks whether or not anyone is connected, so the time of the last look stays current and a
    // new subscriber is not sent changes from before.
    m_leagueTicker->start(1000);
}

LiveHubServer::~LiveHubServer()
{
    // Accepted sockets were released from their unique_ptr, so they have to be cut off and
    // scheduled for deletion here.
    reset();
}

void LiveHubServer::registerControlRoutes(Router &control)
{
    // The handlers registered here capture this, so the server must outlive any request the router
    // passes to them.
    control.add("GET", QStringLiteral("/_control/live-hub/log"),
                [this](const Request &, const PathParams &) { return Response::json(logJson()); });
    control.add("POST", QStringLiteral("/_control/live-hub"),
                [this](const Request &r, const PathParams &) { return setKnobs(r.body); });
    control.add("POST", QStringLiteral("/_control/live-hub/push"),
                [this](const Request &r, const PathParams &) { return push(r.body); });
    control.add("POST", QStringLiteral("/_control/live-hub/drop"),
                [this](const Request &, const PathParams &) {
                    int dropped = 0;
                    std::vector<QWebSocket *> sockets;
                    // The sockets are copied first because abort can emit disconnected at once,
                    // and onDisconnected then erases the entry from the map being walked.
                    for (auto &[id, c] : m_connections)
                        sockets.push_back(c.socket);
                    for (QWebSocket *socket : sockets) {
                        socket->abort();
                        ++dropped;
                    }
                    return Response::json({{"dropped", dropped}});
                });
    control.add("POST", QStringLiteral("/_control/live-hub/close"),
                [this](const Request &, const PathParams &) {
                    std::vector<QWebSocket *> sockets;
                    for (auto &[id, c] : m_connections) {
                        // The closing message goes straight to the socket, past sendMessage, so
                        // neither "silent" nor the framing mode affects it. Connections without a
                        // handshake are closed without it.
                        if (c.handshaken)
                            c.socket->sendTextMessage(
                                QString::fromUtf8(QByteArrayLiteral(R"({"type":7})") + kSeparator));
                        sockets.push_back(c.socket);
                    }
                    for (QWebSocket *socket : sockets)
                        socket->close();
                    return Response::json({{"closed", int(sockets.size())}});
                });
}

void LiveHubServer::reset()
{
    m_knobs = Knobs{};
    m_log.clear();
    // An invalid time makes the next tick a first look, which pushes nothing. m_nextId is left
    // alone, so ids from before a reset are not used again.
    m_leagueSeenAt = QDateTime();
    // The map is emptied before any socket is touched, and each socket's signals to this object
    // are cut before its abort, so onDisconnected does not run in the middle of the loop.
    auto connections = std::move(m_connections);
    m_connections.clear();
    for (auto &[id, c] : connections) {
        c.socket->disconnect(this);
        c.socket->abort();
        c.socket->deleteLater();
    }
}

bool LiveHubServer::servesPath(const QString &path)
{
    return path == kHubPath;
}

void LiveHubServer::accept(std::unique_ptr<QWebSocket> owned)
{
    // From here on the socket is a raw pointer, and each way out of its life (wrong path, refusal,
    // disconnect, reset) must call deleteLater itself.
    QWebSocket *socket = owned.release();
    const QUrl url = socket->requestUrl();
    if (!servesPath(url.path())) {
        socket->close(QWebSocketProtocol::CloseCodePolicyViolated);
        socket->deleteLater();
        return;
    }
    const int id = m_nextId++;
    LogEntry entry;
    entry.id = id;
    entry.path = url.path(QUrl::FullyEncoded);
    entry.query = url.query(QUrl::FullyEncoded);
    entry.openedAt = nowMs();
    // A refused connection leaves a log entry with equal open and close times but gets no map
    // entry and no handlers. Sockets already accepted are not affected by this knob.
    if (m_knobs.refuse) {
        entry.refused = true;
        entry.closedAt = entry.openedAt;
        m_log.append(entry);
        socket->abort();
        socket->deleteLater();
        return;
    }
    m_log.append(entry);
    Connection &c = m_connections[id];
    c.id = id;
    c.socket = socket;
    // Owned by the socket and so deleted with it. It stays idle until the handshake succeeds.
    c.pinger = new QTimer(socket);
    connect(c.pinger, &QTimer::timeout, this, [this, id] {
        // Looked up by id rather than held by reference: the timer can still fire between the
        // removal of the connection and the deferred deletion of its socket.
        const auto it = m_connections.find(id);
        if (it != m_connections.end())
            sendMessage(it->second, kPing);
    });
    connect(socket, &QWebSocket::textMessageReceived, this,
            [this, id](const QString &text) { onText(id, text); });
    connect(socket, &QWebSocket::disconnected, this, [this, id] { onDisconnected(id); });
}

LiveHubServer::LogEntry *LiveHubServer::logOf(int id)
{
    // Gives null once a reset has emptied the log, so callers check the result. The pointer is
    // good only until m_log changes.
    for (LogEntry &e : m_log) {
        if (e.id == id)
            return &e;
    }
    return nullptr;
}

void LiveHubServer::onText(int id, const QString &text)
{
    auto it = m_connections.find(id);
    if (it == m_connections.end())
        return;
    Connection &c = it->second;
    // Frames need not line up with messages. After "{}", a separator and "{\"ty", the first
    // message is handled and "{\"ty" waits in the buffer for the rest.
    c.incoming += text;
    qsizetype end;
    while ((end = c.incoming.indexOf(QChar(kSeparator))) >= 0) {
        const QString message = c.incoming.left(end);
        c.incoming.remove(0, end + 1);
        // Logged before it is interpreted, so malformed messages and those sent before the
        // handshake show up in the log too.
        if (LogEntry *e = logOf(id))
            e->received.append(message);
        onMessage(c, message);
        // Handling the message may have closed the socket and erased the connection, which would
        // leave c dangling. The loop must not touch it again before this check.
        if (m_connections.find(id) == m_connections.end())
            return;
    }
}

void LiveHubServer::onMessage(Connection &c, const QString &message)
{
    const Json value = Json::parse(message.toStdString(), nullptr, false);
    if (value.is_discarded() || !value.is_object())
        return;
    // The first JSON object counts as the handshake, whatever it contains. In the "none" and
    // "error" modes the connection stays open and unshaken, so a later object is taken as a new
    // attempt under the mode then set.
    if (!c.handshaken) {
        if (m_knobs.handshake == QLatin1String("none"))
            return;
        if (m_knobs.handshake == QLatin1String("error")) {
            sendMessage(c, R"({"error":"Handshake was rejected by the server."})", true);
            return;
        }
        c.handshaken = true;
        sendMessage(c, "{}", true);
        startPinger(c);
        return;
    }
    // A missing or non-integer type becomes 0, which matches nothing below, so the message is
    // ignored.
    const int type = value.value("type", Json()).is_number_integer() ? value["type"].get<int>() : 0;
    if (type == 7) {
        c.socket->close();
        return;
    }
    if (type != 1 || !value.contains("target") || !value["target"].is_string())
        return;
    const std::string target = value["target"].get<std::string>();
    if (target != "Subscribe" && target != "Unsubscribe")
        return;
    const Json &arguments = value.value("arguments", Json::array());
    if (!arguments.is_array() || arguments.empty() || !arguments[0].is_array())
        return;
    // The first argument is itself a list: "arguments":[["#abo", 5]] with target "Subscribe" adds
    // "#AB0" and skips the 5. No answer is sent, and repeating a tag changes nothing.
    for (const Json &tag : arguments[0]) {
        if (!tag.is_string())
            continue;
        const QString normalized = normalizeTag(QString::fromStdString(tag.get<std::string>()));
        if (target == "Subscribe")
            c.tags.insert(normalized);
        else
            c.tags.remove(normalized);
    }
}

void LiveHubServer::onDisconnected(int id)
{
    if (LogEntry *e = logOf(id); e && !e->closedAt)
        e->closedAt = nowMs();
    const auto it = m_connections.find(id);
    if (it == m_connections.end())
        return;
    it->second.socket->disconnect(this);
    it->second.socket->deleteLater(); // it is the sender of this signal
    m_connections.erase(it);
}

void LiveHubServer::startPinger(Connection &c)
{
    // Starting a running timer restarts it with the new interval, so this serves both the
    // handshake and a changed pingMs.
    c.pinger->start(std::max(1, m_knobs.pingMs));
}

bool LiveHubServer::sendMessage(Connection &c, const QByteArray &json, bool handshakeReply)
{
    // Handshake replies pass even when silent, so a client can connect and then hear nothing,
    // pings included. The false result keeps deliver from counting the message.
    if (m_knobs.silent && !handshakeReply)
        return false;
    const QByteArray record = json + kSeparator;
    const QString &frames = m_knobs.frames;
    QWebSocket *socket = c.socket;
    if (frames == QLatin1String("split")) {
        const QString text = QString::fromUtf8(record);
        qsizetype cut = text.size() / 2;
        // Steps back when the middle falls inside a surrogate pair, because half a pair cannot be
        // encoded in a text frame.
        if (cut > 0 && text[cut - 1].isHighSurrogate())
            --cut;
        socket->sendTextMessage(text.left(cut));
        socket->sendTextMessage(text.mid(cut));
    } else if (frames == QLatin1String("merged")) {
        socket->sendTextMessage(QString::fromUtf8(record + kPing + kSeparator));
    } else if (frames == QLatin1String("binary")) {
        socket->sendBinaryMessage(record);
    } else if (frames == QLatin1String("binarySplit")) {
        const auto wide =
            std::find_if(record.begin(), record.end(), [](char ch) { return (uchar(ch) & 0x80) != 0; });
        // Cuts one byte into the first non-ASCII character, so the receiver must join the bytes
        // before decoding. If an "é" fills bytes 6 and 7, cut is 7 and its second byte opens the
        // next frame. Pure ASCII is cut in the middle.
        const qsizetype cut = wide != record.end() ? qsizetype(wide - record.begin()) + 1 : record.size() / 2;
        socket->sendBinaryMessage(record.left(cut));
        socket->sendBinaryMessage(record.mid(cut));
    } else {
        socket->sendTextMessage(QString::fromUtf8(record));
    }
    return true;
}

Response LiveHubServer::setKnobs(const QByteArray &body)
{
    const std::optional<Json> knobs = parseObject(body);
    if (!knobs)
        return badRequest("the body must be a JSON object");
    // Changes gather in a copy, so a request with one bad knob changes none of them. Knobs that
    // are not named keep their values.
    Knobs next = m_knobs;
    for (const auto &[key, value] : knobs->items()) {
        if (key == "handshake" || key == "frames") {
            const QStringList &allowed = key == "handshake" ? kHandshakeModes : kFrameModes;
            // A value that is not text becomes an empty mode, which is in neither list and is
            // refused.
            const QString mode =
                value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
            if (!allowed.contains(mode))
                return badRequest("unknown mode");
            (key == "handshake" ? next.handshake : next.frames) = mode;
        } else if (key == "silent" || key == "refuse") {
            if (!value.is_boolean())
                return badRequest("silent and refuse take true or false");
            (key == "silent" ? next.silent : next.refuse) = value.get<bool>();
        } else if (key == "pingMs") {
            if (!value.is_number_integer() || value.get<int>() < 1)
                return badRequest("pingMs takes a positive whole number");
            next.pingMs = value.get<int>();
        } else {
            return badRequest("unknown knob");
        }
    }
    const bool pingChanged = next.pingMs != m_knobs.pingMs;
    m_knobs = next;
    // Timers restart only for a new interval, so setting another knob does not delay the next
    // ping. Connections without a handshake pick up the interval when they complete it.
    if (pingChanged) {
        for (auto &[id, c] : m_connections) {
            if (c.handshaken)
                startPinger(c);
        }
    }
    return Response::json({{"ok", true}});
}

Response LiveHubServer::push(const QByteArray &body)
{
    const std::optional<Json> request = parseObject(body);
    if (!request || !request->contains("tag") || !(*request)["tag"].is_string())
        return badRequest("a text \"tag\" is required");
    const std::string sentTag = (*request)["tag"].get<std::string>();
    const QString tag = normalizeTag(QString::fromStdString(sentTag));
    Json war;
    if (request->contains("war")) {
        war = (*request)["war"];
        if (!war.is_object())
            return badRequest("\"war\" must be an object");
    } else {
        war = defaultWar(tag);
    }
    // The tag is matched in its normalized form but sent back to clients as the request spelled
    // it.
    return Response::json({{"delivered", deliver(sentTag, tag, war)}});
}

int LiveHubServer::deliver(const std::string &sentTag, const QString &tag, const Json &war)
{
    Json message = Json::object();
    message["type"] = 1;
    message["target"] = "LiveWar";
    message["arguments"] = Json::array({sentTag, war});
    const QByteArray text = dumpJson(message);
    int delivered = 0;
    for (auto &[id, c] : m_connections) {
        // The tag must already be normalized, as the subscriptions are. The count covers messages
        // handed to a socket, not confirmed receipts, and is 0 while silent.
        if (c.handshaken && c.tags.contains(tag) && sendMessage(c, text))
            ++delivered;
    }
    return delivered;
}

void LiveHubServer::pushLeagueWars()
{
    const QDateTime now = LiveData::shared().now();
    const QDateTime since = m_leagueSeenAt;
    // Moved on before any early return and even when nothing is delivered, so changes that fall in
    // a silent spell are not sent later.
    m_leagueSeenAt = now;
    // Only a clock that moved on has changed wars. One set back (a reset between two looks runs
    // the clock from the wall's time, and a test then stops it at an instant before that) is a new
    // first look: the wars did not change between the two instants, they are another time's.
    if (!since.isValid() || now <= since)
        return;
    // Merged into one set because deliver reaches every subscriber of a tag; going connection by
    // connection would send two subscribers of the same clan each war twice.
    QSet<QString> tags;
    for (const auto &[id, c] : m_connections) {
        if (c.handshaken)
            tags.unite(c.tags);
    }
    for (const QString &tag : tags) {
        for (const Json &war : LeagueData::shared().changedLiveWars(tag, since, now))
            deliver(tag.toStdString(), tag, war);
    }
}

Json LiveHubServer::logJson() const
{
    Json connections = Json::array();
    for (const LogEntry &e : m_log) {
        Json received = Json::array();
        for (const QString &m : e.received)
            received.push_back(m.toStdString());
        connections.push_back({{"id", e.id},
                               {"path", e.path.toStdString()},
                               {"query", e.query.toStdString()},
                               {"openedAt", e.openedAt},
                               {"closedAt", e.closedAt ? Json(*e.closedAt) : Json()},
                               {"refused", e.refused},
                               {"received", std::move(received)}});
    }
    return {{"connections", std::move(connections)},
            {"leagueSeenAt", m_leagueSeenAt.isValid() ? Json(m_leagueSeenAt.toString(Qt::ISODateWithMs).toStdString())
                                                       : Json()}};
}

} // namespace sample_service
