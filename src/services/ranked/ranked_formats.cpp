/*
 * Turns numbers and instants into the screen's short texts; the whole-number forms share one
 * rounding helper, so they round alike.
 */
#include "services/ranked/ranked_formats.h"

#include "core/format.h"
#include "core/l10n.h"
#include "core/saturating.h"

#include <QDateTime>

#include <cmath>

namespace ranked_league_screen {

QString num(double value)
{
    return Format::grouped(ranked_cycle::roundAwayWhole(value), QLatin1Char(','));
}

QString dec(double value)
{
    return QString::number(value, 'f', 1);
}

QString pct(double value)
{
    if (value >= 100)
        return QStringLiteral("100%");
    // Rounding could turn 99.97 into "100.0%"; the cut keeps the full mark for values that reach
    // it.
    if (value >= 99)
        return QString::number(std::floor(value * 10) / 10, 'f', 1) + QLatin1Char('%');
    return QString::number(ranked_cycle::roundAwayWhole(value)) + QLatin1Char('%');
}

QString signedNum(qint64 value)
{
    // Converting to double before negating keeps the lowest qint64 from overflowing.
    if (value < 0)
        return QLatin1Char('-') + num(-double(value));
    return QLatin1Char('+') + num(double(value));
}

QString battleWord(bool defense)
{
    return defense ? L10n::tr("defesas", "defenses", "defensas") : L10n::tr("ataques", "attacks", "ataques");
}

QString dm(RankedInstant at)
{
    // The division turns the instant's microseconds into the milliseconds Qt expects.
    return QDateTime::fromMSecsSinceEpoch(ranked_cycle::floorDiv(at, 1000)).toLocalTime().toString(QStringLiteral("dd/MM"));
}

} // namespace ranked_league_screen
