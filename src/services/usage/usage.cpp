/*
 * Queues usage events, keeps them across restarts and sends them to the service in batches.
 * start() loads the saved state and must run first, since nothing is recorded, saved or sent
 * before it. New events enter through record(), which opens a session when needed, prunes the
 * queue, schedules a save and may start a send. Lifecycle changes and timers also start sends;
 * flush() lets only one run at a time, and it delivers pending forget requests before event
 * batches. Code that resumes after a network wait checks a QPointer, because the object may be
 * gone.
 */
#include "services/usage/usage.h"

#include "core/app_info.h"
#include "core/time/iso8601.h"
#include "services/usage/usage_catalog.h"
#include "services/usage/usage_id.h"
#include "data/api_client.h"
#include "data/api_exception.h"
#include "platform/preferences_store.h"

#include <QDebug>
#include <QHash>
#include <QPointer>

#include <algorithm>
#include <stdexcept>

namespace {

constexpr qint64 kDayMs = 86400000;
constexpr qint64 kWeekMs = 7 * kDayMs;
// Thirty minutes without activity, after which a return to the foreground starts a new session.
constexpr qint64 kIdleSessionMs = 1800000;
// A shorter absence is not recorded as opening the app again.
constexpr qint64 kResumeAfterMs = 5000;
// The open event waits this long so that externalOpen can still name where the opening came from.
constexpr qint64 kOpenDelayMs = 1500;
constexpr qint64 kOriginFreshMs = 10000;
constexpr qint64 kPeriodicFlushMs = 300000;
constexpr qint64 kDelayedFlushMs = 10000;
// Changes made within this second are written together.
constexpr qint64 kSaveDelayMs = 1000;
constexpr qint64 kNoticeSeenMs = 10000;

json::Ordered timeOrNull(const std::optional<QDateTime> &t)
{
    return t ? json::Ordered(iso8601::write(*t).toStdString()) : json::Ordered(nullptr);
}

// Tells a null text from an empty one: QString::clear() leaves a null text, so a cleared session
// or batch id is saved as JSON null.
json::Ordered textOrNull(const QString &text)
{
    return text.isNull() ? json::Ordered(nullptr) : json::Ordered(text.toStdString());
}

QString utcText(const QDateTime &t)
{
    return t.toUTC().toString(Qt::ISODateWithMs);
}

// A value of another type reads as a null text, so a damaged field acts like a missing one.
QString textOf(const json::Ordered &value)
{
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

std::optional<QDateTime> timeOf(const json::Ordered &value)
{
    if (!value.is_string())
        return std::nullopt;
    return iso8601::parse(textOf(value));
}

QStringList textsOf(const json::Ordered &value)
{
    QStringList out;
    if (value.is_array()) {
        for (const auto &item : value)
            if (item.is_string())
                out.append(textOf(item));
    }
    return out;
}

// A missing key gives JSON null instead of an exception, which is why load() can read states that
// lack some of the fields.
json::Ordered field(const json::Ordered &object, const char *key)
{
    const auto it = object.find(key);
    return it == object.end() ? json::Ordered() : *it;
}

void logLoad(const QString &error)
{
    qDebug().noquote() << QStringLiteral("Uso: estado ilegível, começando de novo (") + error +
                              QStringLiteral(")");
}

} // namespace

// Created on the first call and never deleted, so no destructor runs at program exit.
Usage &Usage::instance()
{
    static Usage *usage = new Usage;
    return *usage;
}

Usage::Usage() : m_scheduler(Scheduler::current()) {}

Usage::Usage(PreferencesStore &store) : m_store(&store), m_scheduler(Scheduler::current()) {}

Usage::~Usage()
{
    // The timer callbacks capture this, so none may stay scheduled once the object is gone.
    cancelTimers();
    cancel(m_saveTimer);
}

PreferencesStore &Usage::store() const
{
    // Looked up on each call, so a replaced shared store is picked up the next time.
    return m_store ? *m_store : PreferencesStore::instance();
}

ApiClient &Usage::client()
{
    if (!m_client)
        m_client = std::make_unique<ApiClient>();
    return *m_client;
}

// Zero stands for "no timer". Resetting the handle matters because save() takes any other value as
// a save already on its way.
void Usage::cancel(Scheduler::Handle &handle)
{
    if (handle != 0)
        m_scheduler.cancel(handle);
    handle = 0;
}

// The pause ends at its exact time: at m_pausedUntil itself, collecting is on again.
bool Usage::collecting() const
{
    return m_started && m_enabled && (!m_pausedUntil || Clock::current().now() >= *m_pausedUntil);
}

// A second call does nothing. m_newInstall is set before load(), which combines it with the saved
// flag, so an install that is still new stays so after a restart. m_started must be set before
// enterForeground and save, which depend on it.
QCoro::Task<void> Usage::start(bool newInstall)
{
    if (m_started)
        co_return;
    m_newInstall = newInstall;
    load();
    if (m_installId.isEmpty())
        m_installId = usage_id::make();
    m_started = true;
    setNoticeVisible(m_enabled && !m_noticeDone);
    m_foreground = true;
    enterForeground(true);
    save();
}

// Any failure is logged and ends the loading, so a state that cannot be parsed also leaves the
// saved queue unread. Fields with a wrong type do not fail; they take their defaults.
void Usage::load()
{
    PreferencesStore &prefs = store();
    try {
        if (prefs.contains(kStateKey)) {
            const json::Ordered o =
                json::Ordered::parse(prefs.getString(kStateKey).value_or(QString()).toStdString());
            if (!o.is_object())
                throw std::runtime_error("state is not an object");
            const auto isTrue = [&o](const char *key) { return field(o, key) == json::Ordered(true); };
            // Only an explicit false turns collecting off; a missing or odd value counts as on.
            m_enabled = field(o, "enabled") != json::Ordered(false);
            m_noticeDone = isTrue("noticeDone");
            m_noticeSeen = isTrue("noticeSeen");
            m_installId = textOf(field(o, "installId"));
            m_forget += textsOf(field(o, "forget"));
            m_pausedUntil = timeOf(field(o, "pausedUntil"));
            m_sessionId = textOf(field(o, "sessionId"));
            m_sessionStart = timeOf(field(o, "sessionStart"));
            m_lastActive = timeOf(field(o, "lastActive"));
            const json::Ordered nextN = field(o, "nextN");
            m_nextN = nextN.is_number_integer() ? nextN.get<qint64>() : 0;
            m_hadSession = isTrue("hadSession");
            m_newInstall = m_newInstall || isTrue("newInstall");
            m_flows += textsOf(field(o, "flows"));
            m_seen += textsOf(field(o, "seen"));
            m_batchId = textOf(field(o, "batchId"));
            const json::Ordered count = field(o, "batchCount");
            m_batchCount = count.is_number_integer() ? count.get<int>() : 0;
        }
        if (prefs.contains(kQueueKey)) {
            const json::Ordered q =
                json::Ordered::parse(prefs.getString(kQueueKey).value_or(QString()).toStdString());
            if (!q.is_array())
                throw std::runtime_error("queue is not an array");
            // All entries are checked before the first is added, so a bad one cannot leave half a
            // queue in memory.
            for (const auto &entry : q)
                if (!entry.is_object())
                    throw std::runtime_error("queue entry is not an object");
            for (const auto &entry : q)
                m_queue.push_back(entry);
        }
    } catch (const std::exception &e) {
        logLoad(QString::fromUtf8(e.what()));
    }
}

// The keys must match those read in load(). The once-per-session keys are not saved, so a session
// that continues after a restart begins with none of them marked.
json::Ordered Usage::stateJson() const
{
    json::Ordered o = json::Ordered::object();
    o["enabled"] = m_enabled;
    o["noticeDone"] = m_noticeDone;
    o["noticeSeen"] = m_noticeSeen;
    o["installId"] = m_installId.toStdString();
    o["forget"] = json::fromStringList(m_forget);
    o["pausedUntil"] = timeOrNull(m_pausedUntil);
    o["sessionId"] = textOrNull(m_sessionId);
    o["sessionStart"] = timeOrNull(m_sessionStart);
    o["lastActive"] = timeOrNull(m_lastActive);
    o["nextN"] = m_nextN;
    o["hadSession"] = m_hadSession;
    o["newInstall"] = m_newInstall;
    o["flows"] = json::fromStringList(m_flows);
    o["seen"] = json::fromStringList(m_seen);
    o["batchId"] = textOrNull(m_batchId);
    o["batchCount"] = m_batchCount;
    return o;
}

// The first call sets the time and later ones join it without moving it, so steady activity cannot
// put off the write. persist() takes its snapshot when the timer fires and includes changes made
// meanwhile.
void Usage::save()
{
    if (!m_started || m_saveTimer != 0)
        return;
    m_saveTimer = m_scheduler.schedule(kSaveDelayMs, [this] {
        // Cleared first, so that persist() does not cancel a timer that has already fired and the
        // next change can schedule a new one.
        m_saveTimer = 0;
        auto task = persist();
    });
}

QCoro::Task<void> Usage::persist()
{
    if (!m_started)
        co_return;
    // This write covers whatever a scheduled save would have written.
    cancel(m_saveTimer);
    json::Ordered queue = json::Ordered::array();
    for (const auto &entry : m_queue)
        queue.push_back(entry);
    const QString stateText = QString::fromStdString(json::dump(stateJson()));
    const QString queueText = QString::fromStdString(json::dump(queue));
    try {
        // Both writes are handed over before the first wait: the store may be replaced (a reset, a
        // test's own store) while they complete, and nothing here touches it after the wait.
        PreferencesStore &prefs = store();
        auto state = prefs.setString(kStateKey, stateText);
        auto queued = prefs.setString(kQueueKey, queueText);
        co_await std::move(state);
        co_await std::move(queued);
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("Uso: não gravei a fila (") + QString::fromUtf8(e.what()) +
                                  QStringLiteral(")");
    }
}

// Drops entries from the front, the oldest first, while the front one is more than a week old or
// the queue is over its cap. An entry without a numeric "at" is never too old, so only the cap
// removes it.
void Usage::prune()
{
    const qint64 oldest = Clock::current().msecsSinceEpoch() - kWeekMs;
    bool removed = false;
    while (!m_queue.empty()) {
        const json::Ordered at = field(m_queue.front(), "at");
        const bool tooOld = at.is_number() && at.get<qint64>() < oldest;
        if (!tooOld && int(m_queue.size()) <= kQueueCap)
            break;
        m_queue.erase(m_queue.begin());
        removed = true;
    }
    if (removed) {
        // A prepared batch is the first m_batchCount entries of the queue, so removing from the
        // front makes its id and count meaningless.
        m_batchId.clear();
        m_batchCount = 0;
    }
}

void Usage::clearQueue()
{
    m_queue.clear();
    m_batchId.clear();
    m_batchCount = 0;
}

void Usage::record(json::Ordered fields)
{
    if (!collecting())
        return;
    const QDateTime now = Clock::current().now();
    // A session lasts at most a day. newSession() calls back into record() for its own event,
    // which does not recurse further because id and start are set by then. That event takes n = 0
    // and the current one n = 1.
    if (m_sessionId.isEmpty() || !m_sessionStart || m_sessionStart->msecsTo(now) >= kDayMs)
        newSession();
    json::Ordered event = json::Ordered::object();
    event["n"] = m_nextN++;
    // The difference can be negative when the clock was set back, or when newSession() read it
    // slightly later than now.
    event["t"] = std::max<qint64>(0, m_sessionStart->msecsTo(now));
    for (auto it = fields.begin(); it != fields.end(); ++it)
        event[it.key()] = it.value();
    // The entry carries its session's id and start, so events of earlier sessions can still be
    // grouped correctly when they are sent. "at" is what prune() uses for the age.
    json::Ordered entry = json::Ordered::object();
    entry["s"] = m_sessionId.toStdString();
    entry["a"] = utcText(*m_sessionStart).toStdString();
    entry["at"] = now.toMSecsSinceEpoch();
    entry["e"] = std::move(event);
    m_queue.push_back(std::move(entry));
    m_lastActive = now;
    prune();
    save();
    // Not while in the background, where onLifecycle starts the send itself, and not while a send
    // is running.
    if (m_foreground && int(m_queue.size()) >= kFlushAtEntries &&
        (!m_sending.isValid() || m_sending.isDone()))
        startFlush();
}

void Usage::markSeen(const QString &name)
{
    if (!m_seen.contains(name))
        m_seen.append(name);
}

// Id and start are set before record(), which would otherwise call this method again. "first" is
// true only for the first session of a new install. The signal comes after the session event, so
// whatever listeners record follows it in the queue.
void Usage::newSession()
{
    m_sessionId = usage_id::make();
    m_sessionStart = Clock::current().now();
    m_nextN = 0;
    m_seen.clear();
    m_onceKeys.clear();
    const bool first = m_newInstall && !m_hadSession;
    m_hadSession = true;
    record({{"type", "session"}, {"first", first}});
    emit sessionOpened();
}

// An unknown name drops the action, while an unknown option drops only the option.
void Usage::action(const QString &name, const QString &option)
{
    if (!usage_catalog::isAction(name))
        return;
    json::Ordered fields = {{"type", "action"}, {"name", name.toStdString()}};
    if (!option.isEmpty() && usage_catalog::isActionOption(name, option))
        fields["option"] = option.toStdString();
    record(std::move(fields));
}

void Usage::flow(const QString &name, const QString &step, bool oncePerSession)
{
    // Checked before the key is stored, so a step reported while collecting is off is not marked
    // as done and can be recorded later.
    if (!usage_catalog::isFlowStep(name, step) || !collecting())
        return;
    if (oncePerSession) {
        const QString key = name + QLatin1Char('/') + step;
        if (m_onceKeys.contains(key))
            return;
        m_onceKeys.insert(key);
    }
    record({{"type", "flow"}, {"name", name.toStdString()}, {"step", step.toStdString()}});
}

// Each step is recorded at most once until wipe() clears m_flows, which is saved and outlives
// sessions. Steps other than "open" are ignored until "open" has been recorded.
void Usage::onboarding(const QString &step)
{
    static const QString kOpen = QStringLiteral("open");
    if (!collecting() || m_flows.contains(step) || (step != kOpen && !m_flows.contains(kOpen)))
        return;
    if (!usage_catalog::isFlowStep(QStringLiteral("onboarding"), step))
        return;
    m_flows.append(step);
    flow(QStringLiteral("onboarding"), step);
}

void Usage::externalOpen(const QString &origin)
{
    if (!usage_catalog::isExternalOrigin(origin))
        return;
    const QDateTime now = Clock::current().now();
    // Two copies, because they are used up separately: emitOpen() clears one and
    // takeScreenOrigin() hands out the other.
    m_openOrigin = Origin{origin, now};
    m_screenOrigin = Origin{origin, now};
}

std::optional<Usage::Origin> Usage::takeScreenOrigin()
{
    return std::exchange(m_screenOrigin, std::nullopt);
}

void Usage::enterForeground(bool launch)
{
    const QDateTime now = Clock::current().now();
    // Without a time in the background this is 0, so switching collecting on while the app is in
    // front does not record a resume.
    const qint64 away = m_backgroundAt ? m_backgroundAt->msecsTo(now) : 0;
    m_backgroundAt.reset();
    if (collecting()) {
        // An absence of 29 minutes continues the old session; one of 30 starts a new one.
        if (m_sessionId.isEmpty() || !m_lastActive || m_lastActive->msecsTo(now) >= kIdleSessionMs)
            newSession();
        m_lastActive = now;
        if (launch || away >= kResumeAfterMs) {
            m_pendingOpen = launch ? QStringLiteral("launch") : QStringLiteral("resume");
            if (launch)
                m_screenOrigin = Origin{QStringLiteral("launch"), now};
            cancel(m_openTimer);
            m_openTimer = m_scheduler.schedule(kOpenDelayMs, [this] {
                m_openTimer = 0;
                emitOpen();
            });
        }
    }
    // The flush timers are restarted even when collecting is off, because a send also delivers
    // pending forget requests.
    cancel(m_periodicTimer);
    cancel(m_delayedTimer);
    m_periodicTimer = m_scheduler.schedulePeriodic(kPeriodicFlushMs, [this] { startFlush(); });
    m_delayedTimer = m_scheduler.schedule(kDelayedFlushMs, [this] {
        m_delayedTimer = 0;
        startFlush();
    });
}

void Usage::emitOpen()
{
    if (m_pendingOpen.isEmpty())
        return;
    // Taken and emptied in one step, so the open event is recorded once whether the timer or a
    // move to the background gets here first.
    QString kind = std::exchange(m_pendingOpen, QString());
    cancel(m_openTimer);
    // An origin less than 10 seconds old replaces "launch" or "resume". An older one is discarded
    // below without being used.
    if (m_openOrigin && m_openOrigin->at.msecsTo(Clock::current().now()) < kOriginFreshMs)
        kind = m_openOrigin->origin;
    m_openOrigin.reset();
    action(QStringLiteral("app_open"), kind);
}

void Usage::cancelTimers()
{
    cancel(m_periodicTimer);
    cancel(m_delayedTimer);
    cancel(m_openTimer);
}

void Usage::onLifecycle(Lifecycle state)
{
    if (!m_started)
        return;
    // Hidden and Paused may both arrive for one departure; m_foreground lets only the first of
    // them through.
    if ((state == Lifecycle::Hidden || state == Lifecycle::Paused) && m_foreground) {
        const QDateTime now = Clock::current().now();
        m_foreground = false;
        m_backgroundAt = now;
        // The open event goes first, before its delay has run out, so it precedes anything
        // recorded by the listeners of visitsEnding. The queue is written only after both, and
        // persist() hands over its writes before the send starts waiting on the network.
        emitOpen();
        emit visitsEnding(true);
        m_lastActive = now;
        cancelTimers();
        emit probesStopped();
        auto written = persist();
        startFlush();
    } else if (state == Lifecycle::Resumed && !m_foreground) {
        m_foreground = true;
        enterForeground(false);
        emit screensResync();
    }
}

void Usage::setNoticeVisible(bool visible)
{
    if (m_noticeVisible == visible)
        return;
    m_noticeVisible = visible;
    emit noticeVisibleChanged(visible);
}

// Done keeps the notice from showing at the next start; seen is what allows sendBatch() to send.
void Usage::noticeAcknowledged()
{
    m_noticeSeen = true;
    m_noticeDone = true;
    setNoticeVisible(false);
    save();
}

// Ten seconds on screen allow sending, but without an acknowledgement the notice comes back at the
// next start.
void Usage::noticeShown(qint64 visibleForMs)
{
    if (!m_noticeSeen && visibleForMs >= kNoticeSeenMs) {
        m_noticeSeen = true;
        save();
    }
}

// Changing the setting also acknowledges the notice. Switching on lifts any pause and drops the
// session id, so a new session begins. Switching off discards unsent events but keeps the pending
// forget requests.
QCoro::Task<void> Usage::setEnabled(bool on)
{
    if (!m_started || on == m_enabled)
        co_return;
    m_enabled = on;
    noticeAcknowledged();
    if (on) {
        m_pausedUntil.reset();
        m_sessionId.clear();
        enterForeground(false);
        emit screensResync();
    } else {
        // m_enabled is already false, so events that listeners report now are refused by record().
        emit visitsEnding(false);
        m_pendingOpen.clear();
        clearQueue();
    }
    co_await persist();
}

// Starts over as a new install with a new id: the next session counts as first and onboarding can
// be recorded again. The on/off setting and the pending forget requests survive, and the notice
// returns only if collecting is on.
QCoro::Task<void> Usage::wipe()
{
    if (!m_started)
        co_return;
    emit visitsEnding(false);
    clearQueue();
    m_installId = usage_id::make();
    m_pausedUntil.reset();
    m_sessionId.clear();
    m_sessionStart.reset();
    m_lastActive.reset();
    m_hadSession = false;
    m_newInstall = true;
    m_flows.clear();
    m_seen.clear();
    m_lastScreen.clear();
    if (m_enabled) {
        m_noticeDone = false;
        m_noticeSeen = false;
        setNoticeVisible(true);
    }
    co_await persist();
}

void Usage::startFlush()
{
    // Nobody waits for the result; the coroutine runs on after this Task object is destroyed.
    auto task = flush();
}

QCoro::Task<void> Usage::flush()
{
    if (!m_started)
        co_return;
    if (!m_sending.isValid() || m_sending.isDone())
        m_sending = SharedTask<int>(send());
    // A local copy keeps the running task alive for this wait even if m_sending is replaced. Calls
    // that come during a send join it instead of starting another.
    const SharedTask<int> running = m_sending;
    co_await running;
}

// Returns true only when the service has settled the request for the old id; otherwise the id
// stays in m_forget for a later send. The new id and the cleared session keep later events apart
// from the old data.
QCoro::Task<bool> Usage::deleteSent()
{
    if (!m_started)
        co_return false;
    QPointer<Usage> self(this);
    const QString old = m_installId;
    m_forget.append(old);
    m_installId = usage_id::make();
    m_sessionId.clear();
    clearQueue();
    // Saved before any request, so the wish to delete survives a restart.
    co_await persist();
    if (!self)
        co_return false;
    // A batch on its way may still carry the old id. It must finish first, or it could arrive
    // after the forget request and store data under that id again.
    if (m_sending.isValid() && !m_sending.isDone()) {
        const SharedTask<int> running = m_sending;
        co_await running;
        if (!self)
            co_return false;
    }
    co_await sendForgets();
    co_return self && !m_forget.contains(old);
}

QCoro::Task<int> Usage::send()
{
    QPointer<Usage> self(this);
    try {
        co_await sendForgets();
        for (int i = 0; self && i < kBatchesPerSend; ++i) {
            const bool delivered = co_await sendBatch();
            // Goes on only while batches are delivered and another full one is waiting; a smaller
            // rest is left for the next flush.
            if (!self || !delivered || int(m_queue.size()) < kBatchEvents)
                break;
        }
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("Uso: envio adiado (") + QString::fromUtf8(e.what()) +
                                  QStringLiteral(")");
    }
    co_return 0;
}

QCoro::Task<void> Usage::sendForgets()
{
    QPointer<Usage> self(this);
    // A copy, because m_forget can change during the waits below.
    const QStringList ids = m_forget;
    for (const QString &id : ids) {
        bool done = false;
        try {
            json::Ordered body = {{"installId", id.toStdString()}};
            co_await client().post(QStringLiteral("/usage/forget"), std::move(body));
            done = true;
        } catch (const ApiException &e) {
            // Status 400 means the service rejects the request itself, so repeating it would not
            // help and the id is let go. Any other failure stops the loop and keeps this id and
            // the ones after it.
            done = e.statusCode() == 400;
        }
        if (!self || !done)
            co_return;
        m_forget.removeOne(id);
        co_await persist();
        if (!self)
            co_return;
    }
}

QCoro::Task<bool> Usage::sendBatch()
{
    // Nothing is sent before the notice has been seen, however long the queue is.
    if (!collecting() || !m_noticeSeen || AppInfo::version().isEmpty())
        co_return false;
    prune();
    if (m_queue.empty())
        co_return false;
    QPointer<Usage> self(this);
    // A batch that is still valid keeps its id and size, so a retry after a lost reply repeats the
    // same events under the same id. A new one is formed only when none is prepared or the count
    // no longer fits the queue.
    if (m_batchId.isEmpty() || m_batchCount < 1 || m_batchCount > int(m_queue.size())) {
        QSet<QString> sessions;
        int count = 0;
        const int limit = std::min<int>(kBatchEvents, int(m_queue.size()));
        for (; count < limit; ++count) {
            const QString s = textOf(field(m_queue[size_t(count)], "s"));
            // The batch ends at the event limit or just before an entry that would bring in one
            // session too many.
            if (!sessions.contains(s) && sessions.size() == kBatchSessions)
                break;
            sessions.insert(s);
        }
        m_batchCount = count;
        m_batchId = usage_id::make();
        // The id is saved before the request, so a restart in between also repeats the batch under
        // it.
        co_await persist();
        if (!self)
            co_return false;
    }

    // A copy, because events may be added or removed while the request is on its way.
    const std::vector<json::Ordered> sent(m_queue.begin(), m_queue.begin() + m_batchCount);
    json::Ordered sessions = json::Ordered::array();
    QHash<std::string, size_t> indexOf;
    for (const auto &entry : sent) {
        const std::string s = textOf(field(entry, "s")).toStdString();
        auto it = indexOf.find(s);
        // Groups entries by session in the order they first appear: entries of sessions A, A, B
        // become A with two events and B with one.
        if (it == indexOf.end()) {
            it = indexOf.insert(s, sessions.size());
            sessions.push_back(
                {{"id", s}, {"startedAt", field(entry, "a")}, {"events", json::Ordered::array()}});
        }
        sessions[*it]["events"].push_back(field(entry, "e"));
    }
    const QString installId = m_installId;
    json::Ordered body = json::Ordered::object();
    body["v"] = 1;
    body["batchId"] = m_batchId.toStdString();
    body["installId"] = installId.toStdString();
    body["sentAt"] = utcText(Clock::current().now()).toStdString();
    body["app"] = {{"version", AppInfo::version().toStdString()},
                   {"platform", AppInfo::platform().toStdString()},
                   {"layout", m_layout.toStdString()}};
    body["sessions"] = std::move(sessions);

    bool dropped = false;
    // Three outcomes: true confirms the batch, false asks the app to stop, and no value leaves the
    // batch queued for another try.
    std::optional<bool> collect;
    try {
        const json::Document reply = co_await client().post(QStringLiteral("/usage/events"), std::move(body));
        const json::Element root = reply.root();
        if (root.is_object()) {
            const auto value = root["collect"];
            if (!value.error()) {
                if (value.is_bool())
                    collect = value.get_bool().value();
                else if (!value.is_null())
                    throw std::runtime_error("\"collect\" is neither a boolean nor null");
            }
        }
    } catch (const ApiException &e) {
        const auto status = e.statusCode();
        // 400 and 413 reject this batch's content or size, so the same batch would fail again and
        // is dropped. After other errors it stays queued.
        if (status != 400 && status != 413)
            co_return false;
        dropped = true;
    }
    // If the id was changed or collecting switched off during the wait, the reply belongs to a
    // queue that has been cleared since.
    if (!self || installId != m_installId || !m_enabled)
        co_return false;
    if (dropped || collect == true) {
        for (const auto &entry : sent) {
            // Looked up by value, not by position, since prune() may have removed entries from the
            // front meanwhile.
            const auto it = std::find(m_queue.begin(), m_queue.end(), entry);
            if (it != m_queue.end())
                m_queue.erase(it);
        }
        m_batchId.clear();
        m_batchCount = 0;
        co_await persist();
        // True for a dropped batch as well, so that send() moves on to the next one.
        co_return true;
    }
    if (collect == false) {
        clearQueue();
        // Recording stops for a day too, because collecting() is false during the pause.
        m_pausedUntil = Clock::current().now().addMSecs(kDayMs);
        co_await persist();
    }
    co_return false;
}
