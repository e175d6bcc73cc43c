#pragma once

// The rules of the group standings panel without widgets: the order by trophies now or by the
// projected end of the week, shared ranks, attacks left, uncertain projections, the bar zones, the
// group counts and the texts of rows, legend and explanation steps.

#include "data/ranked/ranked_overview.h"

#include <QList>
#include <QString>

#include <optional>

namespace ranked_group {

struct Inputs {
    QList<RankedStanding> standings;
    QString playerTag; // compared in the request form of tags
    qint64 battleCap = 0;
    std::optional<qint64> promotionSlots;
    std::optional<qint64> safeSlots;
    bool preparing = false;
};

// The panel's inputs from an overview: the current season's standings, cap and preparing flag, the
// slots of its tier (of the overview when the season has none), the overview's tag as the player's.
Inputs inputsOf(const RankedOverview &overview);

// Where a bar falls: the own member, the promotion zone, the safe zone (also every bar when there
// are no safe slots) or the demotion zone. Follows the position, not the shared rank.
enum class Zone { own, promote, safe, demote };

struct Counts {
    int members = 0;
    std::optional<qint64> promote;
    qint64 demoted = 0;
    int stillActive = 0; // members with 10 or more attacks left
};

qint64 value(const RankedStanding &s, bool atEnd);
qint64 left(const RankedStanding &s, qint64 battleCap);
bool isOwn(const Inputs &in, const RankedStanding &s);
// Flagged only at the end of season, never on the own row nor in a group in preparation.
bool uncertain(const Inputs &in, const RankedStanding &s, bool atEnd);
// Highest value first; equal values by tag in code-unit order.
QList<RankedStanding> ordered(const QList<RankedStanding> &standings, bool atEnd);
// 1 plus the members with a strictly greater value, for each member of `sorted` (already ordered).
QList<int> ranks(const QList<RankedStanding> &sorted, bool atEnd);
// The bar fractions of `sorted` against its first value, 0 … 1; all 0 when that value is not above 0.
QList<qreal> barFractions(const QList<RankedStanding> &sorted, bool atEnd);
Zone barZone(const Inputs &in, int position, const RankedStanding &s);
Counts counts(const Inputs &in);
// The 1-based positions after which the promotion and the demotion lines stand; absent when none.
std::optional<int> promotionLineAfter(const Inputs &in);
std::optional<int> demotionLineAfter(const Inputs &in);

// "this week" / "last week" / "group average"; empty for any other source.
QString sourceName(const std::optional<QString> &source);
// The source's icon name; empty with no label.
QString sourceIcon(const std::optional<QString> &source);
// "attacks done" or "<left> attacks left", "<n> defenses", "uncertain", joined by " · ".
QString statusLine(const Inputs &in, const RankedStanding &s, bool atEnd);
// Both averages present and the source is not "group".
bool hasAverages(const RankedStanding &s);
QString averagesAccessible(const RankedStanding &s);
QString rankText(int rank);

struct LegendLine {
    QString icon;
    QString text; // label · count
};
// Empty when no member has a source.
QList<LegendLine> sourceLegend(const QList<RankedStanding> &standings);
QString legendHeading();
QString explanationLine();

struct Step {
    QString title;
    QString body;
};
QList<Step> howSteps(qint64 battleCap, std::optional<qint64> promotionSlots);

QString heading(int members);
QString promoteText(qint64 p);
QString stillActiveText(int k);
QString demotedText(qint64 d);
QString barsAccessible();
QString nowLabel();
QString endLabel();
QString howTooltip();
QString howTitle();
QString myPositionLabel();
QString promotionLineLabel();
QString demotionLineLabel();

} // namespace ranked_group
