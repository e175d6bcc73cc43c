#pragma once

// Small readings shared by the war models and the clan aggregation.

#include "core/json/json_read.h"
#include "core/l10n.h"
#include "data/models/tactical_slug.h"

#include <QString>

#include <cmath>
#include <limits>
#include <optional>

namespace war_readings {

// Half away from zero to a whole number, saturating at the ends of the range.
inline qint64 roundedWhole(double value)
{
    const double r = std::round(value);
    if (!(r > double(std::numeric_limits<qint64>::min())))
        return std::numeric_limits<qint64>::min();
    if (!(r < double(std::numeric_limits<qint64>::max())))
        return std::numeric_limits<qint64>::max();
    return qint64(r);
}

// Absent or null stays absent; anything else becomes its slug, absent when that is empty.
inline std::optional<QString> slugOf(const json::Value &v)
{
    if (!v)
        return std::nullopt;
    return tactical_slug::normalizeOrNull(json::toText(v));
}

// "Alpha (15v15)": the opponent becomes "vs Opponent" when it is empty or carries the clan's own name.
inline QString matchupLabel(const QString &clanName, const QString &fallbackClanName,
                            const QString &opponentName, qint64 teamSize)
{
    const QString own = (clanName.trimmed().isEmpty() ? fallbackClanName : clanName).trimmed();
    QString opponent = opponentName.trimmed();
    if (opponent.isEmpty() || (!own.isEmpty() && own.toLower() == opponent.toLower()))
        opponent = L10n::tr("vs Oponente", "vs Opponent", "vs Oponente");
    const QString n = QString::number(teamSize);
    return opponent + QLatin1String(" (") + n + QLatin1Char('v') + n + QLatin1Char(')');
}

} // namespace war_readings
