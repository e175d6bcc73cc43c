#pragma once

// What one war row of the profile hub shows and does, without widgets: its title and subtitle,
// leading badge, score or destruction, trailing menu or chevron and tap, and the items of a clan
// war's actions menu. The row widget paints this model; the live board hands in what it tracks.

#include "data/hub/home_data.h"
#include "data/models/live_war.h"
#include "data/models/war_outcome.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

// One war of the last live-war scan, with the clan it was scanned for.
struct ScannedWar {
    QString clanTag;
    RecentClanWar war;
};

// What the clan hub's live board tracks: the latest live war under "<clan tag>|<opponent tag>"
// (both in request form), and the wars of the last scan. Empty in the player hub.
struct WarLiveView {
    QHash<QString, LiveWar> wars;
    QList<ScannedWar> scan;
};

enum class WarRowBadge { none, live, pending, stars, outcome };
enum class StarBadgeTone { good, accent, bad };
enum class WarRowTap { none, detail, liveBoard };

struct WarRowOptions {
    bool clanHub = true;
    // The tab can open the live board (the clan hub's live mode).
    bool hasLiveMode = true;
    // The row offers the actions menu (the war history page).
    bool actions = false;
    bool narrow = false;
    bool divider = false;
};

struct WarRowModel {
    QString title;
    QString subtitle;
    WarRowBadge badge = WarRowBadge::none;
    // For the outcome badge.
    WarOutcome outcome = WarOutcome::pending;
    // For the star badge.
    qint64 badgeStars = 0;
    StarBadgeTone starTone = StarBadgeTone::bad;
    // A clan war's (own, opponent) stars.
    std::optional<std::pair<qint64, qint64>> score;
    // A player war's average destruction.
    std::optional<QString> destruction;
    bool menu = false;
    bool chevron = false;
    WarRowTap tap = WarRowTap::none;
    bool divider = false;
};

struct WarAction {
    QString value; // "details", "compare", "view"
    QString label;
    bool enabled = false;
};

namespace war_rows {

bool lineInWar(const WarLine &line);
bool linePrep(const WarLine &line);
// A reading as the result badges show it: no outcome shows as a draw.
WarOutcome badgeOutcome(war_outcome::Outcome reading);
// Waiting for its result: pending; then "WIN", "LOSE"/"LOSS" in any case, untrimmed; anything else
// a draw.
WarOutcome outcomeOf(const RecentClanWar &war);
// Average stars per attack (attacks read as 1 below 1): 3 or more good, 2 or more accent, else bad.
StarBadgeTone starTone(qint64 stars, qint64 attacks);
// A war in progress follows the live board: its tracked live war first, then the last scan, then
// the record's own stars.
std::pair<qint64, qint64> scoreOfWar(const QString &clanTag, const RecentClanWar &war, const WarLiveView &live);
WarRowModel warRow(const HomeData &data, const WarLine &line, const WarRowOptions &options,
                   const WarLiveView &live);
// The three items of a clan war's menu, in order.
QList<WarAction> warActions(const RecentClanWar &war, bool inWar);
// The empty war list offers to clear the filters outside compare mode while one is active.
bool emptyListOffersClearFilters(bool isCompare, int activeFilterCount);
QString emptyListTitle();
QString emptyListCaption();

} // namespace war_rows
