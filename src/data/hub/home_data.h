#pragma once

// What the profile hub shows for one clan, one group of clans or one player under the current
// filters: header texts, info chips, the metrics of the period and of the compare period, one line
// per recent war, and the summary it was made from. Immutable once built; its texts are in the
// language current at build time.

#include "data/engines/triple_rate.h"
#include "data/hub/hub_metric.h"
#include "data/models/clan_member_scouting.h"
#include "data/models/clan_summary.h"
#include "data/models/player_summary.h"
#include "data/models/profiles.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class SavedTagsState;

// The picture of a chip; the screens map it to a glyph of their icon set.
enum class HomeChipIcon { trophy, medal, star, bolt, upDown, network, people, lock, flame };

struct HomeChip {
    HomeChipIcon icon;
    QString text;
    bool operator==(const HomeChip &) const = default;
};

// One recent war as the home page lists it: exactly one of the two wars is set.
struct WarLine {
    QDateTime date;
    QString modality;
    std::optional<RecentPlayerWar> playerWar;
    std::optional<RecentClanWar> clanWar;

    bool operator==(const WarLine &) const = default;
};

struct HomeData {
    QString name;
    QString tag;
    QString subtitle;
    std::optional<QString> levelLabel;
    std::optional<QString> avatarUrl;
    std::optional<QString> leagueIconUrl;
    QList<HomeChip> chips;
    MetricMap metrics;
    // Only when the compare period holds a war or an attack.
    std::optional<MetricMap> compareMetrics;
    QList<WarLine> warLines;
    std::optional<ClanSummary> clanSummary;
    std::optional<PlayerSummary> playerSummary;
    std::optional<ClanMemberScouting> scouting;

    // Every field equal: a page built from one shows the other.
    bool operator==(const HomeData &) const = default;

    // The normalised change of the metric against the compare period; none without a compare
    // period holding a war or an attack, or without either value.
    std::optional<double> delta(HubMetric metric) const;
    // Of the clan summary, else of the player summary, else zeros.
    triple_rate::TripleRate tripleRate() const;
};

namespace home_data {

// A clan or, for a scope of two or more clans, a group. When the stores are given, a single clan's
// name goes to `clans` and the summary's members to `players` (hidden entries).
HomeData buildClan(const QString &tag, const ClanSummary &summary, const std::optional<ClanProfile> &profile,
                   const std::optional<QStringList> &scope, SavedTagsState *clans, SavedTagsState *players);
// A player; when the store is given, the player's name, level and clan name go to `players`.
HomeData buildPlayer(const QString &tag, const PlayerSummary &summary,
                     const std::optional<PlayerProfile> &profile, const std::optional<QStringList> &scope,
                     SavedTagsState *players);

} // namespace home_data
