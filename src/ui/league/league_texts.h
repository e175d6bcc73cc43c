#pragma once

// The words, numbers and colours that every view of the league screen shares: a war's result, the
// round word, a whole percentage, the colour of a star count, the short countdown and the round
// line of the header. Texts follow the current language, colours the current palette.

#include "data/league/cwl_model.h"

#include <QColor>
#include <QDateTime>
#include <QString>

#include <optional>

namespace clan_war_league_screen {

// None reads as pending.
QString resultLabel(std::optional<CwlResult> result);
// Hub::good, bad, textDim and info; transparent for pending.
QColor resultColor(std::optional<CwlResult> result);
QString roundWord();
// A percentage rounded to a whole number, halves away from zero: 87.5 gives "88%".
QString pct(double value);
// 3 or more good, 2 accent, below 2 bad.
QColor starColor(qint64 stars);
// Of stars conceded: 3 bad, 2 accent, below 2 good.
QColor concededStarColor(qint64 stars);
// "under 1 min" below a minute and for any negative span, "45 min", "2h 05min", "1d 3h"; whole
// units, truncated.
QString remaining(qint64 ms);
// "Round 3 · ends in 2h 05min" of the clan's current round, timed from `now`; "Round 3" alone for
// an undefined round.
QString cwlRoundLine(const CwlData &data, const QString &tag, const QDateTime &now);

// The flex of the two parts of a war's star balance: each part keeps a sliver at no stars, and
// a war at 0 – 0 splits evenly.
struct BalanceFlex {
    qint64 left = 1;
    qint64 right = 1;
};
BalanceFlex balanceFlex(qint64 leftStars, qint64 rightStars);

} // namespace clan_war_league_screen
