#pragma once

// What the live war card and its small views show, as pure functions of the war, its state and
// the time: countdown and status texts, the win chance split, the war statistics, the meta lines,
// the result, the data age, the roster rows that fit, and the rows of the compare headline.

#include "data/engines/win_predictor_sim.h"
#include "data/models/clan_summary.h"
#include "data/models/live_war.h"
#include "data/models/recent_clan_war.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace live_card {

// hours:minutes:seconds, hours not wrapped, each part at least two digits; the done text (or
// "Waiting for results…") once the target is reached.
QString countdownText(const QDateTime &target, const QDateTime &now, const std::optional<QString> &doneText);
// "In progress", "Finishing", "Ended", or none (hidden while running).
std::optional<QString> statusText(const QDateTime &endTime, bool ended, bool hideWhileRunning, const QDateTime &now);

struct ChanceParts {
    int clan = 0;
    int draw = 0;
    int opponent = 0;

    bool operator==(const ChanceParts &) const = default;
};
// Clan and draw rounded halves away from zero; the opponent the rest (never below 0).
ChanceParts chanceParts(const win_predictor::WinChance &chance);
// The swing chip: the side that gained (1 clan, -1 opponent, 0 none) and its whole points.
std::pair<int, int> deltaChip(const std::optional<double> &delta);

struct SideStats {
    double efficiency = 0;  // percent
    double tripleRate = 0;  // percent
    double starsPerAttack = 0;
    double avgDestruction = 0; // percent points
    double avgTime = 0;        // seconds
};
// None without attacks.
std::optional<SideStats> sideStatsOf(const LiveWarSide &side);
// The five rows of the war stats: label, clan value, opponent value ("—" without statistics).
struct StatsRow {
    QString label;
    QString mine;
    QString theirs;
};
QList<StatsRow> warStatsRows(const LiveWar &war);
// "Star efficiency 89%"; none before the clan's first attack.
std::optional<QString> compactStatsLine(const LiveWar &war);

// "5v5 · NORMAL", or for a league war "5v5 · League · Round 3/7".
QString metaLine(const RecentClanWar &row, const LiveWar *live);
QStringList compactMetaLines(const RecentClanWar &row, const LiveWar *live);
// 1 won, -1 lost, 0 drawn: stars first, then destruction.
int resultSign(const LiveWar &war);
QString resultText(int sign);
// Whole minutes of the data's age once it is older than expected; none before.
std::optional<int> staleMinutes(const LiveWar &war, const QDateTime &now);
QString staleText(int minutes);

// How many roster rows a compact square of body height h fits (0 when not in war or without a
// live war); nameHeight is dropped when it does not fit (reported through nameHeightKept).
int rosterRows(double h, bool compactTimeBlock, bool hasChance, bool hasLive, std::optional<double> nameHeight,
               bool *nameHeightKept = nullptr);

// The compare headline.
struct CompareStat {
    int better = 0;
    QString label;
    QString mine;
    QString theirs;

    bool operator==(const CompareStat &) const = default;
};
int cmp(double mine, double theirs, bool higherIsBetter = true);
// One decimal below 99.95, none from there on; "." always.
QString pctText(double value);
QList<CompareStat> clanRows(const std::optional<ClanSummary> &mine, const std::optional<ClanSummary> &theirs);
QList<CompareStat> playerRows(const std::optional<ClanSummary> &mine, const std::optional<ClanSummary> &theirs,
                              const LiveWar &war);
// Clan and player rows interleaved.
QList<CompareStat> compareRows(const std::optional<ClanSummary> &mine, const std::optional<ClanSummary> &theirs,
                               const LiveWar *war);

} // namespace live_card
