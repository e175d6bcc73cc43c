/*
 * Keeps one team's match list and works out from it, at each call, the live match and the ones
 * still to show. A load replaces the list, emits changed and then calls notify, which reports the
 * live match only when its id differs from m_lastLiveId. Since liveMatch and visible read the
 * clock, their answers can change with time without a signal.
 */
#include "services/schedule/upcoming_matches_state.h"

#include "core/time/clock.h"
#include "services/schedule/schedule_source.h"

#include <QPointer>

#include <cstdlib>

UpcomingMatchesState::UpcomingMatchesState(std::shared_ptr<ScheduleSource> source, QString teamName,
                                           std::optional<QString> liveOpponent, LiveMatchFn onLiveMatch,
                                           std::optional<QString> reportedLiveId, QObject *parent)
    : QObject(parent), m_source(std::move(source)), m_teamName(std::move(teamName)),
      m_liveOpponent(std::move(liveOpponent)), m_onLiveMatch(std::move(onLiveMatch)),
      m_lastLiveId(std::move(reportedLiveId))
{
    load();
}

void UpcomingMatchesState::setTeamName(const QString &teamName)
{
    if (teamName == m_teamName)
        return;
    m_teamName = teamName;
    // The old team's matches go before the signal, so listeners never see them under the new name.
    m_matches.clear();
    m_loading = true;
    emit changed();
    load();
}

void UpcomingMatchesState::setLiveOpponent(const std::optional<QString> &opponent)
{
    if (opponent == m_liveOpponent)
        return;
    m_liveOpponent = opponent;
    emit changed();
    notify();
}

QCoro::Task<void> UpcomingMatchesState::load()
{
    QPointer<UpcomingMatchesState> self(this);
    const std::shared_ptr<ScheduleSource> source = m_source;
    const QString name = m_teamName;
    QList<UpcomingMatch> result;
    try {
        result = co_await source->upcomingMatches(name);
    } catch (...) {
        // A failed load ends as an empty list, just like a team without matches.
        result.clear();
    }
    // The state may be gone or renamed after the wait, so self is tested before any member is
    // read.
    if (!self || self->m_teamName != name)
        co_return;
    self->m_matches = std::move(result);
    self->m_loading = false;
    emit self->changed();
    // A listener of changed may have deleted the state.
    if (self)
        self->notify();
}

std::optional<UpcomingMatch> UpcomingMatchesState::liveMatch() const
{
    const QString opponent = m_liveOpponent.value_or(QString()).trimmed().toLower();
    // Without this, a match whose opponent name is blank would count as live when there is no live
    // war.
    if (opponent.isEmpty())
        return std::nullopt;
    const QDateTime now = Clock::current().now();
    for (const UpcomingMatch &m : m_matches) {
        if (m.opponentOf(m_teamName).trimmed().toLower() != opponent)
            continue;
        // The distance counts both ways: a start 86400 seconds away is live, one 86401 seconds
        // away is not.
        if (std::llabs(now.secsTo(m.startsAt)) <= kLiveWindowSecs)
            return m;
    }
    return std::nullopt;
}

QList<UpcomingMatch> UpcomingMatchesState::visible() const
{
    const std::optional<UpcomingMatch> live = liveMatch();
    const QDateTime after = Clock::current().now().addSecs(-kShownPastSecs);
    QList<UpcomingMatch> out;
    for (const UpcomingMatch &m : m_matches) {
        if (out.size() == kMaxVisible)
            break;
        // The comparison is strict: a match that started 3599 seconds ago is shown, one that
        // started 3600 seconds ago is not.
        if (m.startsAt > after && (!live || m.matchId != live->matchId))
            out.append(m);
    }
    return out;
}

int UpcomingMatchesState::count() const
{
    return m_loading ? 0 : int(visible().size());
}

bool UpcomingMatchesState::pulses(bool reducedMotion) const
{
    return !m_loading && !reducedMotion && !visible().isEmpty();
}

void UpcomingMatchesState::notify()
{
    const std::optional<UpcomingMatch> live = m_loading ? std::nullopt : liveMatch();
    const std::optional<QString> id = live ? std::optional<QString>(live->matchId) : std::nullopt;
    if (id == m_lastLiveId)
        return;
    // Stored before the callback, so a notify called from inside it finds the same id and stops.
    m_lastLiveId = id;
    if (m_onLiveMatch)
        m_onLiveMatch(live);
}
