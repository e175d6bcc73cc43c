/*
 * Loads the agenda around the present moment and keeps it together with the search, the filters
 * and the expanded cards, emitting changed() after a change. load() parks its reply in m_pending,
 * and applyPending() publishes it once the reply is there and setRouteReady() has been called, in
 * whichever order. openStats() is a separate path: it turns both team names into clans through
 * resolve(), registers them, then asks for the page to close and the comparison to open.
 */
#include "services/schedule/esports_schedule_state.h"

#include "core/tag_form.h"
#include "core/time/clock.h"
#include "services/schedule/schedule_source.h"

#include <QPointer>


EsportsScheduleState::EsportsScheduleState(std::shared_ptr<ScheduleSource> source, QObject *parent)
    : QObject(parent), m_source(std::move(source))
{
}

void EsportsScheduleState::start()
{
    load();
}

void EsportsScheduleState::refresh()
{
    load();
}

QCoro::Task<void> EsportsScheduleState::load()
{
    // A refresh during a load raises the counter, so the older reply is dropped after its wait.
    const quint64 generation = ++m_generation;
    m_status = Status::loading;
    m_data.clear();
    m_pending.reset();
    emit changed();
    QPointer<EsportsScheduleState> self(this);
    // An own share of the source keeps it alive if the page is destroyed during the wait.
    const std::shared_ptr<ScheduleSource> source = m_source;
    const QDateTime now = Clock::current().now();
    std::optional<QList<UpcomingMatch>> result;
    try {
        const QDateTime from = now.addSecs(-esports_schedule::kPastSecs);
        const QDateTime to = now.addSecs(esports_schedule::kAheadSecs);
        result = co_await source->matchesBetween(from, to);
    } catch (...) {
        result.reset();
    }
    if (!self || generation != self->m_generation)
        co_return;
    // A failure is parked too: m_pending then holds an empty optional, which applyPending() turns
    // into the failed status.
    self->m_pending = std::move(result);
    self->applyPending();
}

void EsportsScheduleState::setRouteReady()
{
    if (m_routeReady)
        return;
    m_routeReady = true;
    applyPending();
}

void EsportsScheduleState::applyPending()
{
    if (!m_routeReady || !m_pending)
        return;
    std::optional<QList<UpcomingMatch>> result = std::move(*m_pending);
    // Emptied before the signal, so a call made from a handler does not publish the same reply
    // twice.
    m_pending.reset();
    m_status = result ? Status::loaded : Status::failed;
    m_data = result ? std::move(*result) : QList<UpcomingMatch>();
    emit changed();
}

QList<UpcomingMatch> EsportsScheduleState::filtered() const
{
    return esports_schedule::filtered(m_data, m_query, m_filters);
}

std::optional<QString> EsportsScheduleState::usageResult() const
{
    switch (m_status) {
    case Status::loading:
        return std::nullopt;
    case Status::failed:
        return QStringLiteral("error");
    case Status::loaded:
        break;
    }
    // Looks at the loaded list before filtering: filters that hide every match still give ok.
    return m_data.isEmpty() ? QStringLiteral("empty") : QStringLiteral("ok");
}

void EsportsScheduleState::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    emit changed();
}

void EsportsScheduleState::choose(Group group, const QString &value)
{
    std::optional<QString> *selection = nullptr;
    switch (group) {
    case Group::stream:
        chooseStream(value == QLatin1String("true"));
        return;
    case Group::competition:
        selection = &m_filters.competition;
        break;
    case Group::platform:
        selection = &m_filters.platform;
        break;
    case Group::streamer:
        selection = &m_filters.streamer;
        break;
    }
    // Choosing the selected value again turns the filter off.
    if (*selection == value)
        selection->reset();
    else
        *selection = value;
    emit changed();
}

void EsportsScheduleState::chooseStream(bool withStream)
{
    // An unset filter equals neither value, so a first choice of false sets false and a second one
    // clears it.
    if (m_filters.stream == withStream)
        m_filters.stream.reset();
    else
        m_filters.stream = withStream;
    emit changed();
}

void EsportsScheduleState::clearFilters()
{
    if (m_filters.activeCount() == 0)
        return;
    m_filters = {};
    emit changed();
}

void EsportsScheduleState::setFiltersOpen(bool open)
{
    if (open == m_filtersOpen)
        return;
    m_filtersOpen = open;
    emit changed();
}

void EsportsScheduleState::toggleExpanded(const QString &matchId)
{
    if (!m_expanded.remove(matchId))
        m_expanded.insert(matchId);
    emit changed();
}

// Of the hits, only the first whose name equals the wanted one, both trimmed and lower-cased, is
// taken. A failed search ends like one without such a hit: no value, and the snack bar text if the
// page is still there.
QCoro::Task<std::optional<SearchHit>> EsportsScheduleState::resolve(QString name)
{
    QPointer<EsportsScheduleState> self(this);
    const std::shared_ptr<ScheduleSource> source = m_source;
    const QString wanted = name.trimmed().toLower();
    std::optional<SearchHit> found;
    try {
        const QList<SearchHit> hits = co_await source->searchClans(name);
        for (const SearchHit &hit : hits) {
            if (hit.name.trimmed().toLower() == wanted) {
                found = hit;
                break;
            }
        }
    } catch (...) {
        found.reset();
    }
    if (!found && self)
        emit self->snackBarRequested(esports_schedule::noDataText(name));
    co_return found;
}

QCoro::Task<void> EsportsScheduleState::openStats(UpcomingMatch match)
{
    QPointer<EsportsScheduleState> self(this);
    const std::shared_ptr<ScheduleSource> source = m_source;
    const std::optional<SearchHit> a = co_await resolve(match.teamA);
    // Stopping here leaves the second team unsearched, so at most one snack bar appears.
    if (!a || !self)
        co_return;
    const std::optional<SearchHit> b = co_await self->resolve(match.teamB);
    if (!b || !self)
        co_return;
    for (const SearchHit &hit : {*a, *b}) {
        try {
            // A failed registration is ignored and the comparison opens all the same.
            co_await source->registerClanWars(tag_form::request(hit.tag));
        } catch (...) {
        }
        if (!self)
            co_return;
    }
    emit self->closeRequested();
    // A handler of closeRequested() may have destroyed the page.
    if (self)
        emit self->compareRequested(*a, *b);
}
