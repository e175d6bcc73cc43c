/*
 * Turns a player summary and the filters' period into a cached clan request. of() builds the key
 * with keyFor(), looks it up, and on a miss wraps fetch() in a SharedTask. Both functions use the
 * cache and the failed flag, since a request may fail before of() has stored it.
 */
#include "services/hub/team_wars.h"

#include "state/filter_state.h"

TeamWars::TeamWars(std::shared_ptr<HubProfileSource> source, const FilterState &filters)
    : m_source(std::move(source)), m_filters(filters)
{
}

std::optional<QString> TeamWars::keyFor(const std::optional<PlayerSummary> &summary, const DatePeriod &period)
{
    if (!summary)
        return std::nullopt;
    const QString clan = summary->clanTag.trimmed();
    if (clan.isEmpty())
        return std::nullopt;
    // Upper case lets "#abc" and "#ABC" share an entry; the request itself keeps the tag's own
    // case.
    return clan.toUpper() + QLatin1Char('|') + period.fromQuery() + QLatin1Char('|') + period.toQuery();
}

std::optional<SharedTask<QList<RecentClanWar>>> TeamWars::of(const std::optional<PlayerSummary> &summary)
{
    const DatePeriod period = m_filters.period;
    const std::optional<QString> key = keyFor(summary, period);
    if (!key)
        return std::nullopt;
    const auto held = m_cache->constFind(*key);
    if (held != m_cache->constEnd())
        return *held;
    const QString clan = summary->clanTag.trimmed();
    ClanSummaryOptions options;
    options.modality = Modality::esport;
    options.clanTags = {clan};
    auto failed = std::make_shared<bool>(false);
    SharedTask<QList<RecentClanWar>> task(fetch(m_source->clanSummary(clan, period, options), m_cache, *key, failed));
    // A request that failed at once has already ended: it is not kept.
    if (!*failed)
        m_cache->insert(*key, task);
    return task;
}

// Static, with its arguments taken by value: the coroutine frame owns the cache pointer and key,
// so the request can end after the TeamWars is gone.
QCoro::Task<QList<RecentClanWar>> TeamWars::fetch(QCoro::Task<ClanSummary> summary, std::shared_ptr<Cache> cache,
                                                  QString key, std::shared_ptr<bool> failed)
{
    try {
        const ClanSummary s = co_await std::move(summary);
        co_return s.recentWars;
    } catch (...) {
        *failed = true;
        cache->remove(key);
        throw;
    }
}
