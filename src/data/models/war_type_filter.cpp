/*
 * Converts the war-type filter between its enum, the texts it is stored or sent as, and its
 * display label. fromString tries the aliases first, then compares the text with wireText and name
 * for each entry of kValues, so those two functions define what else it accepts. The label is
 * found from the printed form that toString builds.
 */
#include "data/models/war_type_filter.h"

#include "core/l10n.h"

#include <array>

namespace war_type_filter {

namespace {

// fromString searches just this list, so a new enumerator has to be added here as well before its
// texts can be recognised.
constexpr std::array kValues = {WarTypeFilter::all, WarTypeFilter::random, WarTypeFilter::competitive,
                                WarTypeFilter::league};

} // namespace

WarTypeFilter fromString(const QString &text)
{
    if (text.isEmpty())
        return WarTypeFilter::all;
    const QString key = text.toUpper().trimmed();
    if (key == QLatin1String("CWL"))
        return WarTypeFilter::league;
    if (key == QLatin1String("FRIENDLY") || key == QLatin1String("ESPORT"))
        return WarTypeFilter::competitive;
    if (key == QLatin1String("REGULAR") || key == QLatin1String("NORMAL"))
        return WarTypeFilter::random;
    for (const WarTypeFilter value : kValues) {
        const QString wire = wireText(value);
        // The null check matters because Qt treats a null string as equal to an empty one. A text
        // of blanks trims to an empty key, matches nothing here and reaches the final return.
        if ((!wire.isNull() && wire == key) || name(value).toUpper() == key)
            return value;
    }
    return WarTypeFilter::all;
}

QString wireText(WarTypeFilter value)
{
    switch (value) {
    case WarTypeFilter::random:
        return QStringLiteral("RANDOM");
    case WarTypeFilter::competitive:
        return QStringLiteral("COMPETITIVE");
    case WarTypeFilter::league:
        return QStringLiteral("LEAGUE");
    case WarTypeFilter::all:
        break;
    }
    return QString();
}

QString name(WarTypeFilter value)
{
    switch (value) {
    case WarTypeFilter::random:
        return QStringLiteral("random");
    case WarTypeFilter::competitive:
        return QStringLiteral("competitive");
    case WarTypeFilter::league:
        return QStringLiteral("league");
    case WarTypeFilter::all:
        break;
    }
    return QStringLiteral("all");
}

QString toString(WarTypeFilter value)
{
    return QStringLiteral("WarTypeFilter.") + name(value);
}

QString label(WarTypeFilter value)
{
    // By the value name, the text after the last "." of the printed form.
    const QString printed = toString(value);
    // For "WarTypeFilter.league" the last "." is at index 13, so the text from index 14 on,
    // "league", is compared.
    const QString name = printed.mid(printed.lastIndexOf(QLatin1Char('.')) + 1).toLower();
    if (name == QLatin1String("random"))
        return L10n::tr("Random (Regular)", "Random (Regular)", "Aleatoria (Regular)");
    if (name == QLatin1String("competitive"))
        return L10n::tr("Competitiva", "Competitive", "Competitiva");
    if (name == QLatin1String("league"))
        return L10n::tr("Liga de Guerras (CWL)", "Clan War League (CWL)", "Liga de Guerras (CWL)");
    return L10n::tr("Todos", "All", "Todos");
}

} // namespace war_type_filter
