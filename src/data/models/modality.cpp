/*
 * Converts a modality between the enum, the service's text, the stored name and the label shown to
 * the user. Both readers search one shared list of values and compare against the matching
 * writer's output, so each text form is spelled in one place and reading cannot drift from
 * writing.
 */
#include "data/models/modality.h"

#include "core/l10n.h"

#include <array>

namespace modality {

namespace {

// A value left out of this list could still be written, but fromString and fromName would never
// find it.
constexpr std::array kValues = {Modality::normal, Modality::esport, Modality::legend1, Modality::legend2,
                                Modality::legend3};

} // namespace

std::optional<Modality> fromString(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    QString key = text.toUpper();
    key.replace(QLatin1Char('-'), QLatin1Char('_'));
    for (const Modality value : kValues) {
        if (wireText(value) == key)
            return value;
    }
    return std::nullopt;
}

QString wireText(Modality value)
{
    switch (value) {
    case Modality::normal:
        return QStringLiteral("NORMAL");
    case Modality::esport:
        return QStringLiteral("ESPORT");
    case Modality::legend1:
        return QStringLiteral("LEGEND_1");
    case Modality::legend2:
        return QStringLiteral("LEGEND_2");
    case Modality::legend3:
        return QStringLiteral("LEGEND_3");
    }
    // Reached only by a number cast to the enum that matches no declared value.
    return QString();
}

QString name(Modality value)
{
    switch (value) {
    case Modality::normal:
        return QStringLiteral("normal");
    case Modality::esport:
        return QStringLiteral("esport");
    case Modality::legend1:
        return QStringLiteral("legend1");
    case Modality::legend2:
        return QStringLiteral("legend2");
    case Modality::legend3:
        return QStringLiteral("legend3");
    }
    return QString();
}

std::optional<Modality> fromName(const QString &text)
{
    for (const Modality value : kValues) {
        // Exact and case-sensitive, unlike fromString: "Legend1" gives none.
        if (name(value) == text)
            return value;
    }
    return std::nullopt;
}

QString toString(Modality value)
{
    return QStringLiteral("Modality.") + name(value);
}

int index(Modality value)
{
    return static_cast<int>(value);
}

QString label(std::optional<Modality> value)
{
    if (!value)
        return L10n::tr("Todos", "All", "Todos");
    // These numbers rest on the enum's declaration order, so reordering it would swap labels. Any
    // position past 3 reads as the third legend, including a value appended later without a case
    // of its own.
    switch (index(*value)) {
    case 0:
        return QStringLiteral("Normal");
    case 1:
        return QStringLiteral("Esport");
    case 2:
        return L10n::tr("Lenda 1", "Legend 1", "Leyenda 1");
    case 3:
        return L10n::tr("Lenda 2", "Legend 2", "Leyenda 2");
    default:
        return L10n::tr("Lenda 3", "Legend 3", "Leyenda 3");
    }
}

} // namespace modality
