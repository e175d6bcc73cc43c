/*
 * Turns a parsed season into the short localized texts and small number pairs that a ranked view
 * shows: countdown, league names, balances, averages, cut warnings and the change since the last
 * visit. The functions share no mutable state, and the clock is read in one place,
 * rankedCountdown, whose result uses it when no instant is passed. Many sums and differences
 * saturate, since the document can hold very large values. rankedVisitSnapshot and
 * rankedVisitDelta form a pair: the first writes a small JSON text, the second compares such a
 * text with the current season.
 */
#include "data/ranked/ranked_screen_logic.h"

#include "core/format.h"
#include "core/json/json_document.h"
#include "core/l10n.h"
#include "core/saturating.h"
#include "core/time/clock.h"
#include "data/ranked/ranked_overview.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace ranked_screen_logic {

namespace {

// The typographic minus sign U+2212, not the ASCII hyphen.
const QChar kMinus(0x2212);

// Digits without thousands separators. The visit snapshot depends on this, because a grouped
// number would break its JSON.
QString plain(qint64 v)
{
    return QString::number(v);
}

// The cycle start as the snapshot writes it: milliseconds and "Z".
QString cycleKey(const RankedSeason &season)
{
    // Instants count microseconds. Flooring to whole milliseconds, for example 1,234,567 to
    // 1,234,000, gives one key to starts that differ only below the millisecond; rankedVisitDelta
    // compares these keys as text.
    return ranked_cycle::iso(ranked_cycle::floorDiv(season.cycle.start, 1000) * 1000);
}

QString outlook(const RankedCut &cut)
{
    // A projection exactly on the cut counts as reaching it. The sentence carries no full stop
    // because the callers' templates add one after %2.
    if (cut.projectedFinal >= cut.cutTrophies)
        return L10n::tr("Sua projeção chega lá", "Your projection gets there", "Tu proyección llega");
    const QString gap = n(cut.cutTrophies - cut.projectedFinal);
    return L10n::tr("Sua projeção fica %1 abaixo", "Your projection falls %1 short", "Tu proyección queda %1 por debajo")
        .arg(gap);
}

// Used once missing is zero or less. The distance takes the trophies held now and the outlook
// takes the projected final, so the halves can point opposite ways: 5,040 now, a cut of 5,000 and
// a projection of 4,980 read as 40 above, then 20 short.
QString aboveCut(const RankedSeason &season, const RankedCut &cut)
{
    return L10n::tr("Você está %1 acima do corte de queda. %2.", "You are %1 above the demotion cut. %2.",
                    "Estás %1 sobre el corte de descenso. %2.")
        .arg(n(season.trophies - cut.cutTrophies), outlook(cut));
}

QString demotionLikely()
{
    return L10n::tr("Rebaixamento provável nesta semana.", "Demotion is likely this week.",
                    "Descenso probable esta semana.");
}

// A whole number read from a JSON number (reals truncated toward zero, saturating); none for any
// other kind. Null reads as 0 with `isNull` set.
std::optional<qint64> snapshotNumber(const simdjson::dom::element &e, bool &isNull)
{
    isNull = false;
    switch (e.type()) {
    case simdjson::dom::element_type::NULL_VALUE:
        isNull = true;
        return 0;
    case simdjson::dom::element_type::INT64:
        return qint64(e.get_int64().value_unsafe());
    case simdjson::dom::element_type::UINT64: {
        const uint64_t u = e.get_uint64().value_unsafe();
        return u > uint64_t(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max() : qint64(u);
    }
    case simdjson::dom::element_type::DOUBLE: {
        const double d = std::trunc(e.get_double().value_unsafe());
        if (!std::isfinite(d))
            return std::nullopt;
        // Casting a double outside the 64-bit range is undefined behaviour, so both bounds sit
        // slightly inside the limits of about 9.223e18; magnitudes from 9.2e18 up already
        // saturate.
        if (d >= 9.2e18)
            return std::numeric_limits<qint64>::max();
        if (d <= -9.2e18)
            return std::numeric_limits<qint64>::min();
        return qint64(d);
    }
    default:
        return std::nullopt;
    }
}

} // namespace

QString n(qint64 value)
{
    return Format::grouped(value, QLatin1Char(','));
}

QString rankedCountdown(RankedInstant target, const QString &prefix, std::optional<RankedInstant> now)
{
    const RankedInstant at = now.value_or(Clock::current().msecsSinceEpoch() * 1000);
    qint64 d = 0;
    // Instants very far apart overflow the subtraction. The comparison then picks the limit with
    // the right sign, so a remote past target still reads as ended.
    if (__builtin_sub_overflow(target, at, &d))
        d = target < at ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    // A target equal to now has not ended yet and shows as 0min.
    if (d < 0)
        return L10n::tr("encerrado", "ended", "terminado");
    // These are totals, not remainders, hence the modulo below. A gap of 93,600,000,000 µs gives 1
    // day and 26 hours, and 26 % 24 leaves 2, shown as "1d 2h". Smaller leftovers are dropped, not
    // rounded.
    const qint64 days = d / 86400000000LL;
    const qint64 hours = d / 3600000000LL;
    const qint64 minutes = d / 60000000LL;
    QString time;
    if (days >= 1)
        time = plain(days) + QStringLiteral("d ") + plain(hours % 24) + QLatin1Char('h');
    else if (hours >= 1)
        time = plain(hours) + QStringLiteral("h ") + plain(minutes % 60) + QStringLiteral("min");
    else
        time = plain(minutes) + QStringLiteral("min");
    return prefix + QLatin1Char(' ') + time;
}

QString rankedTierName(const std::optional<RankedTier> &tier)
{
    if (!tier || tier->name.isEmpty())
        return L10n::tr("Sem liga", "Unranked", "Sin liga");
    return rankedLeagueLabel(tier->name);
}

QString rankedLeagueLabel(const QString &name)
{
    static const QRegularExpression kLegend(QStringLiteral("^Legend( League)?"));
    const QRegularExpressionMatch m = kLegend.match(name);
    if (!m.hasMatch())
        return name;
    // Only the matched prefix is translated and the rest of the name is kept, so "Legend League
    // II" reads "Legend II" in English.
    return L10n::tr("Lenda", "Legend", "Leyenda") + name.mid(m.capturedLength());
}

QString rankedBalance(double value)
{
    // The sign follows the rounded value, not the raw one, so a balance that rounds to 0 shows no
    // sign. The digits come from the absolute value, which keeps the formatter from adding a minus
    // of its own.
    const qint64 r = ranked_cycle::roundAwayWhole(value);
    const qint64 magnitude = ranked_cycle::roundAwayWhole(std::fabs(value));
    const QString digits = n(magnitude);
    if (r > 0)
        return QLatin1Char('+') + digits;
    if (r < 0)
        return kMinus + digits;
    return digits;
}

LabelledPair<qint64> rankedLegendDayBalance(const std::optional<RankedDay> &day)
{
    LabelledPair<qint64> out;
    if (day) {
        out.attack = day->attackTrophies;
        out.defense = day->defenseTrophies;
    }
    out.label = L10n::tr("Hoje", "Today", "Hoy");
    return out;
}

std::optional<LabelledPair<double>> rankedLegendSeasonAverage(const QList<RankedDay> &days, qint64 limitDay)
{
    double attack = 0;
    double defense = 0;
    qint64 k = 0;
    for (const RankedDay &day : days) {
        // limitDay itself is left out, and a day without a cumulative enters neither the sums nor
        // the divisor. With limitDay 4, attack trophies of 300 and 320 on days 1 and 2 and no
        // cumulative on day 3, k is 2 and the attack average 310.
        if (day.day < limitDay && day.cumulative) {
            attack += double(day.attackTrophies);
            defense += double(day.defenseTrophies);
            ++k;
        }
    }
    if (k == 0)
        return std::nullopt;
    LabelledPair<double> out;
    out.attack = attack / double(k);
    out.defense = defense / double(k);
    const QString unit = k == 1 ? L10n::tr("dia", "day", "día") : L10n::tr("dias", "days", "días");
    out.label = L10n::tr("Média por dia na temporada (", "Daily average this season (",
                         "Promedio por día en la temporada (") +
                plain(k) + QLatin1Char(' ') + unit + QLatin1Char(')');
    return out;
}

std::optional<TrophyPair> rankedTrophySplit(const RankedSeason &season)
{
    TrophyPair out;
    for (const RankedDay &day : season.days) {
        out.attack = saturating::add(out.attack, day.attackTrophies);
        out.defense = saturating::add(out.defense, day.defenseTrophies);
    }
    // A season whose totals are both zero gives none, the same as one without days;
    // rankedProjectedSplit turns that back into a default pair.
    if (out.attack == 0 && out.defense == 0)
        return std::nullopt;
    return out;
}

std::optional<TrophyPair> rankedProjectedSplit(const RankedSeason &season)
{
    const auto &p = season.projection;
    if (!p || p->method != QLatin1String("BATTLE_CAP") || !p->remainingAttacks)
        return std::nullopt;
    const TrophyPair sofar = rankedTrophySplit(season).value_or(TrophyPair{});
    TrophyPair out;
    out.attack = saturating::add(sofar.attack,
                                 ranked_cycle::roundAwayWhole(double(*p->remainingAttacks) * p->avgAttackTrophies));
    // Defense is what remains of the projected gain, so start, attack and defense add up to the
    // final and rounding in the attack part is absorbed here. With a start of 5,000, a final of
    // 5,900, 600 attack trophies so far and 4 attacks left at 30 each, attack is 720 and defense
    // 180.
    out.defense = saturating::sub(saturating::sub(p->finalTrophies, season.startTrophies), out.attack);
    return out;
}

QStringList rankedCutLines(const RankedSeason &season)
{
    if (!season.demotion)
        return {};
    const RankedCut &cut = *season.demotion;
    // Comfortable means a projected final at least 100 above the cut: for a cut of 5,000, from
    // 5,100 on.
    const bool comfortable = cut.projectedFinal >= saturating::add(cut.cutTrophies, qint64(100));
    // The two kinds test in a different order. In a Legend tournament, missing trophies are
    // reported even when the projection is comfortable; in other cycles a comfortable projection
    // silences everything. With a cut of 5,000, a projection of 5,150 and 40 missing but
    // reachable, the first shows the 40 and the second nothing.
    if (season.cycle.isLegendTournament()) {
        if (cut.missing <= 0)
            return comfortable ? QStringList() : QStringList{aboveCut(season, cut)};
        if (cut.reachable)
            return {L10n::tr("Faltam %1 para sair da zona de queda. %2.", "%1 to leave the demotion zone. %2.",
                             "Faltan %1 para salir de la zona de descenso. %2.")
                        .arg(n(cut.missing), outlook(cut))};
        return {demotionLikely()};
    }
    if (comfortable)
        return {};
    if (cut.missing <= 0)
        return {aboveCut(season, cut)};
    if (cut.reachable)
        return {L10n::tr("Faltam %1 para não cair. %2.", "%1 to avoid demotion. %2.", "Faltan %1 para no descender. %2.")
                    .arg(n(cut.missing), outlook(cut))};
    return {demotionLikely()};
}

QString rankedCutAgeNote(std::optional<RankedInstant> computedAt, RankedInstant now)
{
    const QString tail = L10n::tr("Ele ainda muda até o fim da semana.", "It still moves until the end of the week.",
                                  "Aún cambia hasta el fin de semana.");
    if (!computedAt)
        return L10n::tr("Corte estimado pelo ranking.", "Cut estimated from the ranking.",
                        "Corte estimado con el ranking.") +
               QLatin1Char(' ') + tail;
    const qint64 elapsed = saturating::sub(now, *computedAt);
    const qint64 hours = ranked_cycle::floorDiv(elapsed, 3600 * ranked_cycle::kSecond);
    QString age;
    // A computedAt later than now gives negative hours and also lands here. Hours run up to 47, so
    // the day form starts at 2 and its plural wording fits; 60 hours read as 2 days.
    if (hours < 1)
        age = L10n::tr("há menos de 1 h", "less than 1 h ago", "hace menos de 1 h");
    else if (hours <= 47)
        age = L10n::tr("há %1 h", "%1 h ago", "hace %1 h").arg(plain(hours));
    else
        age = L10n::tr("há %1 dias", "%1 days ago", "hace %1 días")
                  .arg(plain(ranked_cycle::floorDiv(elapsed, ranked_cycle::kDay)));
    return L10n::tr("Corte estimado %1 pelo ranking.", "Cut estimated %1 from the ranking.",
                    "Corte estimado %1 con el ranking.")
               .arg(age) +
           QLatin1Char(' ') + tail;
}

QString rankedEstimateNote(const RankedSeason &season)
{
    // Without rankBelow the note explains an estimated position; with it, the note says only that
    // the player is below that rank.
    if (!season.rankBelow)
        return L10n::tr("Posição estimada pelos jogadores que o Velloran acompanha: a Tarvok só mostra a do top 200.",
                        "Rank estimated from the players Velloran tracks: Tarvok only shows the top 200.",
                        "Posición estimada con los jugadores que sigue Velloran: Tarvok solo muestra la del top 200.");
    return L10n::tr("Abaixo do top %1, a zona de queda. Estimativa: a Tarvok só mostra a posição do top 200.",
                    "Below the top %1, the demotion zone. Estimate: Tarvok only shows the top 200 rank.",
                    "Por debajo del top %1, la zona de descenso. Estimación: Tarvok solo muestra la posición del "
                    "top 200.")
        .arg(n(*season.rankBelow));
}

std::optional<QString> rankedProjectionBasis(const QString &basis)
{
    if (basis == QLatin1String("player"))
        return L10n::tr("com base nos seus dados", "based on your data", "según tus datos");
    if (basis == QLatin1String("mixed"))
        return L10n::tr("seus dados + média do grupo", "your data + group average", "tus datos + promedio del grupo");
    if (basis == QLatin1String("group"))
        return L10n::tr("com base na média do grupo", "based on the group average", "según el promedio del grupo");
    // An unknown basis gives none rather than its raw code, so a new value in the document does
    // not surface as untranslated text.
    return std::nullopt;
}

QString rankedVisitSnapshot(const RankedSeason &season)
{
    // Built by hand: three keys in a fixed order, no spaces.
    QString out = QStringLiteral("{\"cycle\":\"") + cycleKey(season) + QStringLiteral("\",\"trophies\":") +
                  plain(season.trophies) + QStringLiteral(",\"rank\":");
    // A missing rank is written as null, not left out, because rankedVisitDelta rejects a snapshot
    // that lacks any of the three keys.
    out += season.rank ? plain(*season.rank) : QStringLiteral("null");
    out += QLatin1Char('}');
    return out;
}

std::optional<RankedVisitDelta> rankedVisitDelta(const std::optional<QString> &stored, const RankedSeason &season)
{
    if (!stored || stored->isEmpty())
        return std::nullopt;
    const auto doc = json::Document::parse(stored->toStdString());
    if (!doc || !doc->root().is_object())
        return std::nullopt;
    // The elements read below refer to memory held by the parsed document, so doc has to outlive
    // them.
    const simdjson::dom::object obj = doc->root().get_object().value_unsafe();
    simdjson::dom::element cycle;
    simdjson::dom::element trophies;
    simdjson::dom::element rank;
    // get() returns an error code that is true on failure, so a missing key ends here. The short
    // circuit also keeps is_string() from running on an element that was never filled.
    if (obj["cycle"].get(cycle) || !cycle.is_string() || obj["trophies"].get(trophies) || obj["rank"].get(rank))
        return std::nullopt;
    // Totals from different cycles are not comparable, so a snapshot of another cycle yields no
    // delta.
    if (QString::fromUtf8(std::string(cycle.get_string().value_unsafe())) != cycleKey(season))
        return std::nullopt;
    bool trophiesNull = false;
    bool rankNull = false;
    const auto thenTrophies = snapshotNumber(trophies, trophiesNull);
    const auto thenRank = snapshotNumber(rank, rankNull);
    if (!thenTrophies || !thenRank)
        return std::nullopt;
    RankedVisitDelta delta;
    delta.trophies = trophiesNull ? 0 : saturating::sub(season.trophies, *thenTrophies);
    // The operands are reversed compared with trophies because a smaller rank is better: going
    // from 12 to 9 gives +3. An unknown rank on either side counts as no change, so the trophy
    // difference can still be reported.
    delta.rank = (!rankNull && season.rank) ? saturating::sub(*thenRank, *season.rank) : 0;
    if (delta.trophies == 0 && delta.rank == 0)
        return std::nullopt;
    return delta;
}

} // namespace ranked_screen_logic
