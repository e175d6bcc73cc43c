/*
 * Reads the level out of a Legend tier's name and derives from it the promotion places, the safe
 * places and the zone of a rank. The other functions go through legendLevel and compare its
 * optional directly: an empty one equals no number, so a name without a level falls through to
 * none.
 */
#include "data/ranked/ranked_zones.h"

#include "core/l10n.h"


namespace ranked_zones {

std::optional<int> legendLevel(const std::optional<QString> &name)
{
    const QString n = name.value_or(QString()).trimmed().toLower();
    if (!n.startsWith(QLatin1String("legend")))
        return std::nullopt;
    qsizetype blank = n.size() - 1;
    // Walks back to the last whitespace; without one it ends at -1 and the whole name is the last
    // word. "Legend League II" gives "ii", so 2, while plain "Legend" gives "legend", so none.
    while (blank >= 0 && !n[blank].isSpace())
        --blank;
    const QString last = n.mid(blank + 1);
    if (last == QLatin1String("i") || last == QLatin1String("1"))
        return 1;
    if (last == QLatin1String("ii") || last == QLatin1String("2"))
        return 2;
    if (last == QLatin1String("iii") || last == QLatin1String("3"))
        return 3;
    return std::nullopt;
}

std::optional<qint64> rankedPromotionSlots(const std::optional<QString> &name)
{
    const auto level = legendLevel(name);
    if (level == 2)
        return 3;
    if (level == 3)
        return 5;
    return std::nullopt;
}

std::optional<qint64> rankedSafeSlots(const std::optional<QString> &name)
{
    const auto level = legendLevel(name);
    if (level == 2 || level == 3)
        return kSafeSlots;
    return std::nullopt;
}

std::optional<std::pair<bool, QString>> rankedZoneOf(const std::optional<QString> &name, qint64 rank)
{
    const auto level = legendLevel(name);
    if (level == 3 && rank <= 5)
        return std::pair(true, L10n::tr("Zona de promoção (top 5)", "Promotion zone (top 5)", "Zona de ascenso (top 5)"));
    if (level == 2 && rank <= 3)
        return std::pair(true, L10n::tr("Zona de promoção (top 3)", "Promotion zone (top 3)", "Zona de ascenso (top 3)"));
    // The bound is exclusive: rank 85 is still safe, rank 86 is in the demotion zone.
    if ((level == 2 || level == 3) && rank > kSafeSlots)
        return std::pair(false, L10n::tr("Zona de rebaixamento (86º ao 100º)", "Demotion zone (86th to 100th)",
                                         "Zona de descenso (86.º al 100.º)"));
    if (level == 1 && rank > kLegendDemotionSlots)
        return std::pair(false, L10n::tr("Zona de rebaixamento (abaixo do rank 10.000)",
                                         "Demotion zone (below rank 10,000)", "Zona de descenso (bajo el rank 10.000)"));
    return std::nullopt;
}

} // namespace ranked_zones
