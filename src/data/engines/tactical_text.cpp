/*
 * Turns fractions, seconds and findings into short texts in Portuguese, English or Spanish.
 * tacticalFindingText formats a finding's numbers through the small helpers, then picks a sentence
 * by kind and language. Some fields change meaning with the kind, so these sentences and the code
 * in TacticalInsights::findings that fills the fields must change together. QString decodes the
 * narrow literals as UTF-8, so the file has to stay in that encoding for the accents and the star.
 */
#include "data/engines/tactical_text.h"

#include "core/l10n.h"
#include "data/models/tactical_slug.h"

#include <cmath>

namespace tactical_text {

using tactical_insights::FindingKind;
using tactical_insights::SampleConfidence;
using tactical_insights::TacticStat;

namespace {

QString ratio(qint64 part, qint64 whole)
{
    // A whole of 0 gives 0% and avoids the division.
    return pct(whole > 0 ? double(part) / double(whole) : 0.0);
}

QString n(qint64 value)
{
    return QString::number(value);
}

} // namespace

QString pct(double fraction)
{
    // The finite check comes first because converting NaN or infinity to an integer is undefined.
    // Halves round away from zero: 0.125 becomes 13%, and 2/3 becomes 67%.
    const double scaled = std::isfinite(fraction) ? std::round(fraction * 100.0) : 0.0;
    return QString::number(qint64(scaled)) + QLatin1Char('%');
}

QString clock(double seconds)
{
    // Rounds before splitting into minutes and seconds, so 59.6 becomes 1:00 and not 0:60. 125.4
    // gives 2:05, with the seconds padded to two digits; negative and non-finite input gives 0:00.
    const qint64 s = std::isfinite(seconds) ? qint64(std::round(seconds)) : 0;
    const qint64 whole = s < 0 ? 0 : s;
    return QString::number(whole / 60) + QLatin1Char(':') + QStringLiteral("%1").arg(whole % 60, 2, 10, QLatin1Char('0'));
}

SampleConfidence confidenceOf(qint64 attacks)
{
    // The same cuts as TacticStat::confidence, for callers that have only a count: 4 is low, 5 to
    // 11 medium, 12 high. Change both together.
    if (attacks < 5)
        return SampleConfidence::low;
    if (attacks < 12)
        return SampleConfidence::medium;
    return SampleConfidence::high;
}

QString tacticalConfidenceLabel(SampleConfidence confidence)
{
    switch (confidence) {
    case SampleConfidence::high:
        return L10n::tr("amostra boa", "good sample", "muestra buena");
    case SampleConfidence::medium:
        return L10n::tr("amostra média", "medium sample", "muestra media");
    case SampleConfidence::low:
        // Low shares the return after the switch, so a value outside the enumerators also reads as
        // a small sample. With no default label, compilers can warn when an enumerator is not
        // handled.
        break;
    }
    return L10n::tr("amostra pequena", "small sample", "muestra pequeña");
}

QString tacticalFindingText(const tactical_insights::TacticalFinding &f)
{
    const QString a = tactical_slug::label(f.army);
    const QString l = tactical_slug::label(f.base);
    // These values are prepared for all kinds, but their meaning follows the kind: avg is the
    // triple rate of the tagged records, except for coverage, where it is the untagged share.
    const QString t = n(f.stat.triples);
    const QString total = n(f.stat.attacks);
    const QString r = ratio(f.stat.triples, f.stat.attacks);
    const QString avg = pct(f.baseline);
    const QString lang = L10n::lang();
    const bool en = lang == QLatin1String("en");
    const bool es = lang == QLatin1String("es");
    // Each sentence is its pieces and values joined with nothing between them.
    const auto pick = [en, es](QString pt, QString english, QString spanish) {
        // Portuguese is the fallback for any language other than en and es. The arguments are
        // plain strings, so all three sentences are built before one is returned.
        return en ? english : es ? spanish : pt;
    };
    switch (f.kind) {
    case FindingKind::bestCombo:
        // For 4 of 4 triples and a baseline of 0.5 the English text gives "4 of 4 attacks for 3★
        // (100%), above the 50% average."
        return pick(a + " contra " + l + ": " + t + " de " + total + " ataques em 3★ (" + r + "), acima dos " + avg +
                        " da média.",
                    a + " vs " + l + ": " + t + " of " + total + " attacks for 3★ (" + r + "), above the " + avg +
                        " average.",
                    a + " contra " + l + ": " + t + " de " + total + " ataques en 3★ (" + r + "), por encima del " +
                        avg + " de media.");
    case FindingKind::worstCombo:
        return pick(a + " contra " + l + ": só " + t + " de " + total + " em 3★ (" + r + "), abaixo dos " + avg +
                        " da média. Vale testar outro exército.",
                    a + " vs " + l + ": only " + t + " of " + total + " for 3★ (" + r + "), below the " + avg +
                        " average. Worth trying another army.",
                    a + " contra " + l + ": solo " + t + " de " + total + " en 3★ (" + r + "), por debajo del " +
                        avg + " de media. Vale probar otro ejército.");
    case FindingKind::armyStrong:
        return pick(a + " converte " + r + " em 3★ (" + total + " ataques), bem acima dos " + avg + " da média.",
                    a + " converts " + r + " to 3★ (" + total + " attacks), well above the " + avg + " average.",
                    a + " convierte " + r + " en 3★ (" + total + " ataques), muy por encima del " + avg +
                        " de media.");
    case FindingKind::armyWeak:
        return pick(a + " converte só " + r + " em 3★ (" + total + " ataques), bem abaixo dos " + avg + " da média.",
                    a + " converts only " + r + " to 3★ (" + total + " attacks), well below the " + avg +
                        " average.",
                    a + " convierte solo " + r + " en 3★ (" + total + " ataques), muy por debajo del " + avg +
                        " de media.");
    case FindingKind::baseHard:
        return pick("O layout " + l + " trava o clã: " + r + " de 3★ em " + total + " ataques, contra " + avg +
                        " na média.",
                    "The " + l + " layout stalls the clan: " + r + " 3★ in " + total + " attacks, vs " + avg +
                        " on average.",
                    "El diseño " + l + " frena al clan: " + r + " de 3★ en " + total + " ataques, contra " + avg +
                        " de media.");
    case FindingKind::playerSpread: {
        // findings() sets otherStat for this kind; a finding built without it reads as 0% of 0
        // attacks instead of throwing.
        const TacticStat other = f.otherStat.value_or(TacticStat::zero());
        const QString s = ratio(other.triples, other.attacks);
        const QString m = n(other.attacks);
        return pick(f.player + " converte " + r + " em 3★ (" + total + " ataques); " + f.otherPlayer + " converte " +
                        s + " (" + m + ").",
                    f.player + " converts " + r + " to 3★ (" + total + " attacks); " + f.otherPlayer + " converts " +
                        s + " (" + m + ").",
                    f.player + " convierte " + r + " en 3★ (" + total + " ataques); " + f.otherPlayer +
                        " convierte " + s + " (" + m + ").");
    }
    case FindingKind::nearTriples: {
        // Here stat covers all fully tagged records, not one group, so 4 near triples in 16
        // attacks read as 25%.
        const QString k = n(f.stat.nearTriples);
        const QString rk = ratio(f.stat.nearTriples, f.stat.attacks);
        return pick(k + " de " + total + " ataques (" + rk +
                        ") terminaram em 2★ com 90%+ de destruição: ficaram a um passo do 3★.",
                    k + " of " + total + " attacks (" + rk + ") ended at 2★ with 90%+ destruction: one step from 3★.",
                    k + " de " + total + " ataques (" + rk +
                        ") terminaron en 2★ con 90%+ de destrucción: a un paso del 3★.");
    }
    case FindingKind::coverage: {
        // attacks holds the untagged count for this kind, so 5 untagged of 20 records read as 25%
        // and (5).
        const QString u = n(f.stat.attacks);
        return pick(avg + " dos ataques estão sem exército ou layout informado (" + u +
                        "). As análises usam só os classificados.",
                    avg + " of attacks have no army or layout set (" + u +
                        "). The analysis uses only the classified ones.",
                    avg + " de los ataques no tienen ejército o diseño (" + u +
                        "). Los análisis usan solo los clasificados.");
    }
    }
    // Reached only when kind holds a value outside the enumerators, as each case above returns.
    return QString();
}

} // namespace tactical_text
