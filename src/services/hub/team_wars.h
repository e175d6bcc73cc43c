#pragma once

// The esport wars of a player's clan in the global period, fetched once per clan and period and
// shared: a request under way is joined, a finished one reused, a failed one forgotten so that the
// next call asks again. The scouting card, the progress page, compare mode and the player report
// read them.

#include "core/async/shared_task.h"
#include "data/models/player_summary.h"
#include "data/models/recent_clan_war.h"
#include "services/hub/hub_profile_source.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

class FilterState;

class TeamWars {
public:
    // The filters must outlive the object.
    TeamWars(std::shared_ptr<HubProfileSource> source, const FilterState &filters);

    // "<CLAN TAG>|<from>|<to>" of the period; none without a clan tag.
    static std::optional<QString> keyFor(const std::optional<PlayerSummary> &summary, const DatePeriod &period);
    // None without a summary or with an empty clan tag (no request).
    std::optional<SharedTask<QList<RecentClanWar>>> of(const std::optional<PlayerSummary> &summary);
    bool holds(const QString &key) const { return m_cache->contains(key); }

private:
    using Cache = QHash<QString, SharedTask<QList<RecentClanWar>>>;
    static QCoro::Task<QList<RecentClanWar>> fetch(QCoro::Task<ClanSummary> summary, std::shared_ptr<Cache> cache,
                                                   QString key, std::shared_ptr<bool> failed);

    std::shared_ptr<HubProfileSource> m_source;
    const FilterState &m_filters;
    // Shared with the requests under way, which drop their key when they fail.
    std::shared_ptr<Cache> m_cache = std::make_shared<Cache>();
};
