/*
 * Switches match reminders on and off by combining the platform's notifications, an ordered
 * in-memory list of start times and a published set of ids. The set is what tells whether a
 * reminder is on; it is rebuilt from the list on each persist, so a change to the list must be
 * followed by that step to become visible. A toggle first prepares the platform, then either
 * cancels and removes, or asks permission, schedules and saves. Platform state is touched before
 * the list, so a failed scheduling leaves no saved reminder behind.
 */
#include "services/match_reminders.h"

#include "core/async/shared_task.h"
#include "core/json/json_write.h"
#include "core/l10n.h"
#include "core/time/clock.h"
#include "core/time/iso8601.h"
#include "platform/local_notifications.h"
#include "platform/preferences_store.h"

#include <QDebug>
#include <QList>
#include <QPair>

#include <exception>
#include <stdexcept>

namespace {

// Match id -> start, in the order the reminders were set.
using SavedMap = QList<QPair<QString, QDateTime>>;

// saved holds at most one entry per match id, and init is the preparation run shared by callers,
// invalid when none has started or the last one failed.
struct State {
    SavedMap saved;
    SharedTask<bool> init;
};

State &state()
{
    static State s;
    return s;
}

// Linear search that returns -1 when the id has no entry.
qsizetype indexOf(const SavedMap &saved, const QString &id)
{
    for (qsizetype i = 0; i < saved.size(); ++i) {
        if (saved[i].first == id)
            return i;
    }
    return -1;
}

QString errorText(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

// Gives the preparation a bool result so that it fits the SharedTask<bool> kept in State; the
// value itself carries no meaning.
QCoro::Task<bool> preparePlatform()
{
    co_await LocalNotifications::current().prepare();
    co_return true;
}

QCoro::Task<void> persist()
{
    const SavedMap &saved = state().saved;
    QSet<QString> ids;
    json::Ordered object = json::Ordered::object();
    for (const auto &[id, start] : saved) {
        ids.insert(id);
        object[id.toStdString()] = iso8601::write(start.toLocalTime()).toStdString();
    }
    // The ids are published before the write is awaited, so listeners hear of the change without
    // waiting for storage and whether or not the write succeeds.
    MatchReminders::ids().setValue(std::move(ids));
    try {
        co_await PreferencesStore::instance().setString(MatchReminders::kPrefsKey,
                                                        QString::fromStdString(json::dump(object)));
    } catch (...) {
        // The reminders stay changed in memory.
    }
}

} // namespace

void ReminderIds::setValue(QSet<QString> ids)
{
    // Returning here keeps listeners quiet when persist runs after only a start time has changed.
    if (ids == m_value)
        return;
    m_value = std::move(ids);
    emit changed();
}

QCoro::Task<void> MatchReminders::init()
{
    State &s = state();
    if (!s.init.isValid())
        s.init = SharedTask<bool>(preparePlatform());
    // A local copy identifies the run this call waited for, even if the shared one is replaced
    // meanwhile.
    const SharedTask<bool> running = s.init;
    std::exception_ptr error;
    try {
        co_await running;
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        // Several callers can see the same failure. The first clears it, and the check keeps the
        // later ones from discarding a new run that has begun since.
        if (state().init.isSameAs(running))
            state().init = SharedTask<bool>();
        std::rethrow_exception(error);
    }
}

QCoro::Task<ReminderResult> MatchReminders::toggle(UpcomingMatch match)
{
    std::exception_ptr initError;
    try {
        co_await init();
    } catch (...) {
        initError = std::current_exception();
    }
    if (initError) {
        qDebug().noquote() << QStringLiteral("Falha ao preparar lembretes: ") + errorText(initError);
        co_return ReminderResult::failed;
    }

    const QString id = match.matchId;
    // Derived from the id alone, so switching off can cancel the notification without having
    // stored its number.
    const qint32 notification = notificationId(id);
    LocalNotifications &platform = LocalNotifications::current();

    // Tested before the start time, which is what lets a reminder be removed after the match has
    // begun.
    if (isOn(id)) {
        try {
            co_await platform.cancel(notification);
        } catch (...) {
            // The reminder goes all the same.
        }
        const qsizetype at = indexOf(state().saved, id);
        // The entry may be gone already if the list was cleared or another toggle finished during
        // the cancel.
        if (at >= 0)
            state().saved.removeAt(at);
        co_await persist();
        co_return ReminderResult::off;
    }

    const QDateTime now = Clock::current().now();
    const QDateTime start = match.startsAt;
    if (!(start > now))
        co_return ReminderResult::started;

    bool granted = false;
    try {
        granted = co_await platform.requestPermission();
    } catch (...) {
        // A request that throws is treated like a refusal.
        granted = false;
    }
    if (!granted)
        co_return ReminderResult::denied;

    // For a start at 18:00, a toggle at 17:30 fires at 17:50 with "10 min". At 17:50 or later the
    // lead time is gone, so it fires at 18:00, minutes is 0 and the text says it is starting now.
    QDateTime fireAt = start.addSecs(-kLeadSecs);
    if (!(fireAt > now))
        fireAt = start;
    const qint64 minutes = fireAt.secsTo(start) / 60;
    const QString text = minutes > 0 ? L10n::tr(QStringLiteral("Começa em "), QStringLiteral("Starts in "),
                                                QStringLiteral("Empieza en ")) +
                                           QString::number(minutes) + QStringLiteral(" min")
                                     : L10n::tr("Começando agora", "Starting now", "Empezando ahora");
    const QString channelName =
        L10n::tr("Lembretes de partidas", "Match reminders", "Recordatorios de partidas");
    const QString channelDescription =
        L10n::tr("Aviso antes das partidas da agenda", "Heads-up before scheduled matches",
                 "Aviso antes de las partidas de la agenda");

    std::exception_ptr scheduleError;
    try {
        co_await platform.schedule(notification, fireAt.toUTC(), text, channelName, channelDescription);
    } catch (...) {
        scheduleError = std::current_exception();
    }
    if (scheduleError) {
        qDebug().noquote() << QStringLiteral("Falha ao agendar lembrete: ") + errorText(scheduleError);
        co_return ReminderResult::failed;
    }

    // Another toggle of the same match may have finished while this one waited.
    const qsizetype at = indexOf(state().saved, id);
    // Updating in place keeps one entry per id; removal takes out only the first match, so a
    // duplicate would leave the reminder on.
    if (at >= 0)
        state().saved[at].second = start;
    else
        state().saved.append({id, start});
    co_await persist();
    co_return ReminderResult::on;
}

bool MatchReminders::isOn(const QString &matchId)
{
    return ids().value().contains(matchId);
}

QCoro::Task<void> MatchReminders::clearAll()
{
    // List and set are cleared together: isOn reads the set, and a leftover list entry would come
    // back at the next persist.
    state().saved.clear();
    ids().setValue({});
    co_return;
}

ReminderIds &MatchReminders::ids()
{
    static ReminderIds ids;
    return ids;
}

// The same id gives the same number on every run, and the cleared top bit keeps it non-negative as
// a qint32. The product wraps in unsigned arithmetic.
qint32 MatchReminders::notificationId(const QString &matchId)
{
    quint32 value = 2166136261u;
    for (const QChar c : matchId) {
        value = (value ^ c.unicode()) * 16777619u;
        value &= 0x7FFFFFFFu;
    }
    // This mask matters for the empty id, where the loop does not run: 2166136261 becomes
    // 18652613.
    return qint32(value & 0x7FFFFFFFu);
}

void MatchReminders::resetForTesting()
{
    state().saved.clear();
    state().init = SharedTask<bool>();
    ids().setValue({});
}
