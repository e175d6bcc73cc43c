/*
 * Drives one hub connection through connect, handshake, subscription, dispatch, retry and idle
 * shutdown. listen() starts it through open(), whose socket callbacks feed m_frames; onData()
 * takes out whole records, onMessage() treats the first JSON object as the handshake reply and
 * passes later wars to dispatch(). Losses end in onClosed(), which tears down and, while tags are
 * listened to, schedules open() again. m_generation ties socket reports to the connection they
 * came from, and a timer handle of 0 means that no such timer is pending. Outside callbacks may
 * destroy the hub, hence the QPointer checks after them.
 */
#include "data/live/live_war_hub.h"

#include "core/app_config.h"
#include "core/app_info.h"
#include "core/json/json_document.h"
#include "core/json/json_read.h"
#include "core/json/json_write.h"
#include "core/tag_form.h"
#include "core/time/clock.h"
#include "data/live/web_socket_hub_socket.h"

#include <QPointer>

#include <algorithm>
#include <string_view>

namespace {

constexpr char kRecordSeparator = HubFrameSplitter::kSeparator;
constexpr std::string_view kHandshake = R"({"protocol":"json","version":1})";
constexpr std::string_view kPing = R"({"type":6})";
constexpr qint64 kInvocation = 1;
constexpr qint64 kClose = 7;

std::optional<LiveWarHubTimings> g_defaultTimings;

qint64 nowMs()
{
    return Clock::current().msecsSinceEpoch();
}

// Used for the handshake, which goes straight to the socket; send() appends the separator itself,
// so its callers pass bare JSON.
QByteArray record(std::string_view json)
{
    QByteArray out(json.data(), qsizetype(json.size()));
    out.append(kRecordSeparator);
    return out;
}

} // namespace

// The timings are copied here, so a later setDefaultTimingsForTesting() does not reach an existing
// hub.
LiveWarHub::LiveWarHub(OnWar onWar, HubSocketFactory factory, std::optional<LiveWarHubTimings> timings)
    : m_onWar(std::move(onWar)), m_factory(factory ? std::move(factory) : HubSocketFactory(connectWebSocket)),
      m_timings(timings ? std::move(*timings) : defaultTimings()), m_scheduler(Scheduler::current()),
      m_address(hubUri(AppConfig::apiBaseUrl(), AppInfo::full()))
{}

// The timers and socket callbacks capture a bare this, so they must be gone before the members
// are.
LiveWarHub::~LiveWarHub()
{
    cancelTimer(m_keepAliveTimer);
    cancelTimer(m_retryTimer);
    cancelTimer(m_idleTimer);
    if (m_socket) {
        m_socket->clearCallbacks();
        m_socket->close();
    }
}

QUrl LiveWarHub::hubUri(const QString &baseUrl, const QString &version)
{
    const QUrl base(baseUrl);
    QUrl out;
    out.setScheme(base.scheme() == QLatin1String("http") ? QStringLiteral("ws") : QStringLiteral("wss"));
    out.setHost(base.host(QUrl::FullyEncoded));
    // A base without a port gives -1, which leaves the port unset here too.
    out.setPort(base.port());
    out.setPath(base.path(QUrl::FullyEncoded) + QStringLiteral("/hubs/live-war"));
    // Percent-encoding turns "1.2+3" into "v=1.2%2B3"; a bare "+" is commonly read as a space in a
    // query.
    if (!version.isEmpty())
        out.setQuery(QStringLiteral("v=") + QString::fromLatin1(QUrl::toPercentEncoding(version)));
    else if (base.hasQuery())
        out.setQuery(base.query(QUrl::FullyEncoded));
    return out;
}

LiveWarHubTimings LiveWarHub::defaultTimings()
{
    return g_defaultTimings.value_or(LiveWarHubTimings{});
}

void LiveWarHub::setDefaultTimingsForTesting(std::optional<LiveWarHubTimings> timings)
{
    g_defaultTimings = std::move(timings);
}

std::function<void()> LiveWarHub::listen(const QString &clanTag, Callback callback)
{
    const QString tag = tag_form::request(clanTag);
    auto it = m_listeners.find(tag);
    if (it == m_listeners.end()) {
        it = m_listeners.insert(tag, {});
        m_tagOrder.append(tag);
    }
    // True only for a tag just inserted, because unsubscribe() removes a tag together with its
    // last listener.
    const bool wasEmpty = it->isEmpty();
    const quint64 id = m_nextListenerId++;
    it->append(Listener{id, std::move(callback)});

    cancelTimer(m_idleTimer);
    // A pending retry keeps its delay even when a new listener arrives. Before the handshake is
    // done nothing is sent here: onMessage() subscribes the whole of m_tagOrder once it is
    // accepted.
    if (!m_socket && !m_retryTimer)
        open();
    else if (wasEmpty && m_handshakeDone)
        sendSubscription("Subscribe", {tag});

    // Ids are not reused, so a second call finds no listener and does nothing.
    return [self = QPointer<LiveWarHub>(this), tag, id] {
        if (self)
            self->unsubscribe(tag, id);
    };
}

void LiveWarHub::unsubscribe(const QString &tag, quint64 id)
{
    const auto it = m_listeners.find(tag);
    if (it == m_listeners.end())
        return;
    const auto listener =
        std::find_if(it->begin(), it->end(), [id](const Listener &l) { return l.id == id; });
    if (listener == it->end())
        return;
    it->erase(listener);
    if (!it->isEmpty())
        return;
    // m_listeners and m_tagOrder must hold the same tags: the first serves dispatch, the second
    // the subscription after a reconnect.
    m_listeners.erase(it);
    m_tagOrder.removeOne(tag);
    if (m_handshakeDone)
        sendSubscription("Unsubscribe", {tag});
    // The connection stays up for idleMs, so a listener that arrives in time cancels the timer and
    // reuses it.
    if (m_tagOrder.isEmpty()) {
        cancelTimer(m_idleTimer);
        m_idleTimer = m_scheduler.schedule(m_timings.idleMs, [this] {
            m_idleTimer = 0;
            shutdown();
        });
    }
}

void LiveWarHub::open()
{
    m_retryTimer = 0; // it has fired, or there was none
    std::unique_ptr<HubSocket> socket = m_factory(m_address);
    if (!socket) {
        scheduleRetry();
        return;
    }
    m_socket = std::move(socket);
    // A new number per socket makes callbacks bound to an earlier one fail their check. The frame
    // buffer is emptied as well, so half a record from the old stream cannot join the new one.
    const quint64 generation = ++m_generation;
    m_frames.clear();
    m_handshakeDone = false;
    m_lastMessageMs = nowMs();

    HubSocket &s = *m_socket;
    s.onReady = [this, generation] {
        if (m_socket && generation == m_generation)
            m_socket->send(QString::fromUtf8(record(kHandshake)));
    };
    s.onFailed = [this, generation] { onClosed(generation); };
    s.onClosed = [this, generation] { onClosed(generation); };
    s.onText = [this, generation](const QString &text) {
        if (!m_socket || generation != m_generation)
            return;
        m_frames.appendText(text.toUtf8());
        onData(generation);
    };
    s.onBinary = [this, generation](const QByteArray &data) { onBinary(generation, data); };
}

void LiveWarHub::onBinary(quint64 generation, const QByteArray &data)
{
    if (!m_socket || generation != m_generation)
        return;
    // Counted before the UTF-8 check, so even discarded bytes show keepAlive() that the peer is
    // alive.
    m_lastMessageMs = nowMs();
    if (!m_frames.appendBinary(data))
        return; // not UTF-8: discarded, buffer and pending character unchanged
    onData(generation);
}

void LiveWarHub::onData(quint64 generation)
{
    m_lastMessageMs = nowMs();
    while (const std::optional<QByteArray> message = m_frames.next()) {
        // With the default limit, a record of 1048576 bytes passes and one of 1048577 closes the
        // connection.
        if (message->size() > m_timings.maxRecordBytes) {
            onClosed(generation);
            return;
        }
        // Closed or replaced while handling it: the buffer belongs to the next connection.
        if (!onMessage(generation, *message))
            return;
    }
    // Also limits a record whose separator has not arrived, which would otherwise let the buffer
    // grow without end.
    if (m_frames.pendingSize() > m_timings.maxRecordBytes)
        onClosed(generation);
}

bool LiveWarHub::onMessage(quint64 generation, const QByteArray &message)
{
    const std::optional<json::Document> doc =
        json::Document::parse(std::string_view(message.constData(), size_t(message.size())));
    // Records that are not JSON objects are skipped and the connection goes on, even before the
    // handshake reply.
    if (!doc || !doc->root().is_object())
        return true;
    const json::Element root = doc->root();

    QPointer<LiveWarHub> self(this);
    if (!m_handshakeDone) {
        if (json::member(root, "error")) {
            onClosed(generation);
            return false;
        }
        m_handshakeDone = true;
        // Reset only now, not when the socket connects, so a server that accepts connections but
        // drops them before the handshake still meets growing delays.
        m_retryAttempts = 0;
        if (!m_tagOrder.isEmpty())
            sendSubscription("Subscribe", m_tagOrder);
        cancelTimer(m_keepAliveTimer);
        m_keepAliveTimer = m_scheduler.schedulePeriodic(m_timings.keepAliveMs, [this] { keepAlive(); });
        m_connected.setValue(true);
        // self is tested first, since the members may be read only while the hub exists.
        return self && m_socket && generation == m_generation;
    }

    const json::Value type = json::member(root, "type");
    if (!json::isNumber(type))
        return true;
    const qint64 kind = json::toInt(type);
    if (kind == kClose) {
        onClosed(generation);
        return false;
    }
    if (kind != kInvocation || !json::isString(json::member(root, "target")) ||
        json::readText(root, "target") != QLatin1String("LiveWar"))
        return true;
    const std::vector<json::Element> arguments = json::elements(json::member(root, "arguments"));
    if (arguments.size() < 2 || !arguments[1].is_object())
        return true;
    std::optional<LiveWar> war;
    try {
        war = LiveWar::fromJson(arguments[1]);
    } catch (...) {
        return true; // an unreadable war is dropped
    }
    dispatch(json::textForm(arguments[0]), *war);
    return self && m_socket && generation == m_generation;
}

// The war goes to m_onWar even when nobody listens to its tag. The tag gets the same normalisation
// as in listen(), so that both find the same key.
void LiveWarHub::dispatch(const QString &rawTag, const LiveWar &war)
{
    const QString tag = tag_form::request(rawTag);
    QPointer<LiveWarHub> self(this);
    if (m_onWar) {
        const OnWar onWar = m_onWar; // the hub may go while it runs
        onWar(tag, war);
        if (!self)
            return;
    }
    // A callback may add or remove listeners: run over a copy, skipping those removed meanwhile.
    const QList<Listener> snapshot = m_listeners.value(tag);
    for (const Listener &listener : snapshot) {
        if (!self)
            return;
        const auto current = m_listeners.constFind(tag);
        if (current == m_listeners.cend() ||
            std::none_of(current->begin(), current->end(),
                         [&listener](const Listener &l) { return l.id == listener.id; }))
            continue;
        listener.callback(war);
    }
}

// Silence is noticed only at a tick: with the defaults and no data after the handshake, the ticks
// at 15 and 30 seconds send pings and the one at 45 closes, being the first past 35.
void LiveWarHub::keepAlive()
{
    if (nowMs() - m_lastMessageMs > m_timings.silenceMs) {
        onClosed(m_generation);
        return;
    }
    send(QByteArray(kPing.data(), qsizetype(kPing.size())));
}

// The common end for failures, closes, oversized records and silence. A second report for the same
// socket finds m_socket null and does nothing.
void LiveWarHub::onClosed(quint64 generation)
{
    if (!m_socket || generation != m_generation)
        return;
    teardown();
    if (!m_tagOrder.isEmpty())
        scheduleRetry();
    // Set last, after the retry is arranged, so observers see a settled state and no member is
    // touched after them.
    m_connected.setValue(false);
}

void LiveWarHub::teardown()
{
    // Moved out first, so m_socket is already null while the old socket closes.
    std::unique_ptr<HubSocket> socket = std::move(m_socket);
    m_handshakeDone = false;
    cancelTimer(m_keepAliveTimer);
    if (socket) {
        socket->clearCallbacks();
        socket->close();
    }
}

// With the default delays, attempts 0 to 3 wait 2, 5, 10 and 30 seconds; attempt 4 is capped at
// index 3 and waits 30 again. An empty list gives a delay of 0.
void LiveWarHub::scheduleRetry()
{
    const QList<qint64> &delays = m_timings.retryDelaysMs;
    const qint64 delay =
        delays.isEmpty() ? 0 : delays[std::min<qsizetype>(m_retryAttempts, delays.size() - 1)];
    ++m_retryAttempts;
    cancelTimer(m_retryTimer);
    m_retryTimer = m_scheduler.schedule(delay, [this] { open(); });
}

// Unlike onClosed(), leaves no retry behind; the next listen() opens afresh from the first delay.
void LiveWarHub::shutdown()
{
    cancelTimer(m_idleTimer);
    cancelTimer(m_retryTimer);
    m_retryAttempts = 0;
    teardown();
    m_connected.setValue(false);
}

void LiveWarHub::send(const QByteArray &message)
{
    if (m_socket)
        m_socket->send(QString::fromUtf8(message + kRecordSeparator));
}

// The tag list is a single argument, so tags A and B give arguments of [["A","B"]]. Without an
// invocation id, the SignalR protocol sends no completion back.
void LiveWarHub::sendSubscription(const char *target, const QStringList &tags)
{
    json::Ordered list = json::Ordered::array();
    for (const QString &tag : tags)
        list.push_back(json::toStd(tag));
    json::Ordered arguments = json::Ordered::array();
    arguments.push_back(std::move(list));
    json::Ordered message = json::Ordered::object();
    message["type"] = kInvocation;
    message["target"] = target;
    message["arguments"] = std::move(arguments);
    send(QByteArray::fromStdString(json::dump(message)));
}

void LiveWarHub::cancelTimer(quint64 &handle)
{
    if (handle)
        m_scheduler.cancel(handle);
    handle = 0;
}
