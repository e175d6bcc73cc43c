/*
 * Works out the order, ranks, bars, zones and texts of a ranked group from plain values, without
 * keeping any state. inputsOf draws the standings and slot numbers out of an overview; ordered
 * sorts a copy by present or projected trophies, and ranks and barFractions need that sorted list
 * together with the same atEnd. The zones, the dividing lines and the counts read the same slot
 * numbers, so they agree on where promotion and demotion begin. The remaining functions give the
 * wording in Portuguese, English and Spanish.
 */
#include "services/ranked/ranked_group_logic.h"

#include "core/l10n.h"
#include "core/tag_form.h"
#include "data/ranked/ranked_zones.h"
#include "services/ranked/ranked_formats.h"

#include <algorithm>

namespace ranked_group {

Inputs inputsOf(const RankedOverview &overview)
{
    Inputs in;
    in.standings = overview.current.standings;
    in.playerTag = tag_form::request(overview.tag);
    // Without a cap, 0 leaves nobody any attacks, so no row is uncertain and none counts as still
    // active.
    in.battleCap = overview.current.battleCap.value_or(0);
    in.preparing = overview.current.preparing;
    // The tier of the current week decides the slots when it is present; the overview's own tier
    // is the fallback. With neither, the slot lookups receive no name.
    const std::optional<RankedTier> &tier = overview.current.leagueTier ? overview.current.leagueTier : overview.leagueTier;
    const std::optional<QString> name = tier ? std::optional<QString>(tier->name) : std::nullopt;
    in.promotionSlots = ranked_zones::rankedPromotionSlots(name);
    in.safeSlots = ranked_zones::rankedSafeSlots(name);
    return in;
}

// The one place that chooses the number behind order, ranks and bars, so the three agree as long
// as they get the same atEnd.
qint64 value(const RankedStanding &s, bool atEnd)
{
    return atEnd ? s.projected : s.trophies;
}

qint64 left(const RankedStanding &s, qint64 battleCap)
{
    // More attacks than the cap count as none left, not as a negative number.
    return std::max<qint64>(battleCap - s.attacks, 0);
}

bool isOwn(const Inputs &in, const RankedStanding &s)
{
    // An empty player tag matches nobody, so a standing without a tag is not taken for the player.
    // Both tags pass through the same form before they are compared.
    return !in.playerTag.trimmed().isEmpty() && tag_form::request(s.tag) == tag_form::request(in.playerTag);
}

bool uncertain(const Inputs &in, const RankedStanding &s, bool atEnd)
{
    // Only a projected finish can be uncertain. The player's own row is never marked, and during
    // preparation no row is.
    if (!atEnd || in.preparing || isOwn(in, s))
        return false;
    // Strictly more than half must be left. With a cap of 30, 15 used leaves 15, which is not
    // above 15.0; 14 used leaves 16 and is uncertain. Dividing as double keeps odd caps exact: of
    // 25, 13 left is above 12.5.
    return double(left(s, in.battleCap)) > double(in.battleCap) / 2.0;
}

QList<RankedStanding> ordered(const QList<RankedStanding> &standings, bool atEnd)
{
    QList<RankedStanding> out = standings;
    std::stable_sort(out.begin(), out.end(), [atEnd](const RankedStanding &a, const RankedStanding &b) {
        const qint64 va = value(a, atEnd);
        const qint64 vb = value(b, atEnd);
        if (va != vb)
            return va > vb;
        // Ties fall back to the tag, so the same group delivered in another order is still listed
        // the same way.
        return a.tag < b.tag;
    });
    return out;
}

// Needs the list from ordered with the same atEnd, because ties are found by comparing neighbours
// only. Values 90, 80, 80, 70 give the ranks 1, 2, 2, 4.
QList<int> ranks(const QList<RankedStanding> &sorted, bool atEnd)
{
    QList<int> out;
    out.reserve(sorted.size());
    for (int i = 0; i < sorted.size(); ++i) {
        // Sorted highest first: the rank is the first position holding the same value.
        if (i > 0 && value(sorted[i], atEnd) == value(sorted[i - 1], atEnd))
            out.append(out.last());
        else
            out.append(i + 1);
    }
    return out;
}

QList<qreal> barFractions(const QList<RankedStanding> &sorted, bool atEnd)
{
    QList<qreal> out;
    // The first value is the highest only because the list is sorted, so every bar is measured
    // against it.
    const qint64 top = sorted.isEmpty() ? 0 : value(sorted.first(), atEnd);
    // Against a top of 400, a value of 300 gives 0.75. A top of 0 or less makes every bar 0 and
    // avoids the division, and a negative value under a positive top is clamped to 0.
    for (const RankedStanding &s : sorted)
        out.append(top > 0 ? std::clamp(double(value(s, atEnd)) / double(top), 0.0, 1.0) : 0.0);
    return out;
}

// position counts from 0, unlike the ranks. With 5 promotion slots and 85 safe slots, positions 0
// to 4 promote, 5 to 84 are safe and 85 onwards demote.
Zone barZone(const Inputs &in, int position, const RankedStanding &s)
{
    // Tested first, so the player's own bar keeps its colour whichever zone it falls in.
    if (isOwn(in, s))
        return Zone::own;
    if (in.promotionSlots && position < *in.promotionSlots)
        return Zone::promote;
    // Without a safe-slot number nobody is shown as demoted, in line with counts and
    // demotionLineAfter.
    if (!in.safeSlots || position < *in.safeSlots)
        return Zone::safe;
    return Zone::demote;
}

Counts counts(const Inputs &in)
{
    Counts c;
    c.members = int(in.standings.size());
    c.promote = in.promotionSlots;
    // 100 members with 85 safe slots give 15 demoted; a group smaller than its safe slots gives 0.
    c.demoted = in.safeSlots ? std::max<qint64>(c.members - *in.safeSlots, 0) : 0;
    for (const RankedStanding &s : in.standings) {
        // stillActiveText spells this threshold out as "10+", so the two have to change together.
        if (left(s, in.battleCap) >= 10)
            ++c.stillActive;
    }
    return c;
}

std::optional<int> promotionLineAfter(const Inputs &in)
{
    // Slots equal to the group's size still pass, which puts the line under the last row when
    // everyone is promoted; a larger number gives none.
    if (!in.promotionSlots || *in.promotionSlots < 1 || *in.promotionSlots > in.standings.size())
        return std::nullopt;
    // The result counts rows from the top: 5 puts the line between positions 4 and 5, where
    // barZone stops answering promote.
    return int(*in.promotionSlots);
}

std::optional<int> demotionLineAfter(const Inputs &in)
{
    // No line under the last row: nobody is demoted then.
    if (!in.safeSlots || *in.safeSlots < 1 || *in.safeSlots >= in.standings.size())
        return std::nullopt;
    // With 85 safe slots, the row right below the line is at position 85, the first one barZone
    // calls demote.
    return int(*in.safeSlots);
}

// An absent source equals none of the keys, so it ends in the empty text just as an unknown key
// does.
QString sourceName(const std::optional<QString> &source)
{
    if (source == QStringLiteral("week"))
        return L10n::tr("semana atual", "this week", "semana actual");
    if (source == QStringLiteral("last"))
        return L10n::tr("semana anterior", "last week", "semana anterior");
    if (source == QStringLiteral("group"))
        return L10n::tr("média do grupo", "group average", "promedio del grupo");
    return {};
}

// The keys are repeated in sourceName and sourceLegend. A new source has to be added to all three,
// or it lacks its name, its icon or its legend line.
QString sourceIcon(const std::optional<QString> &source)
{
    if (source == QStringLiteral("week"))
        return QStringLiteral("today");
    if (source == QStringLiteral("last"))
        return QStringLiteral("history");
    if (source == QStringLiteral("group"))
        return QStringLiteral("groups");
    return {};
}

// With a cap of 30, 28 attacks used and one defense, the line reads "2 attacks left · 1 defense";
// the uncertain mark follows only when uncertain says so.
QString statusLine(const Inputs &in, const RankedStanding &s, bool atEnd)
{
    QStringList parts;
    const qint64 l = left(s, in.battleCap);
    if (l == 0)
        parts << L10n::tr("ataques completos", "attacks done", "ataques completos");
    else if (l == 1)
        parts << L10n::tr("faltam %1 ataque", "%1 attack left", "faltan %1 ataque").arg(l);
    else
        parts << L10n::tr("faltam %1 ataques", "%1 attacks left", "faltan %1 ataques").arg(l);
    if (s.defenses == 1)
        parts << L10n::tr("%1 defesa", "%1 defense", "%1 defensa").arg(s.defenses);
    else
        parts << L10n::tr("%1 defesas", "%1 defenses", "%1 defensas").arg(s.defenses);
    if (uncertain(in, s, atEnd))
        parts << L10n::tr("incerta", "uncertain", "incierta");
    return parts.join(QStringLiteral(" · "));
}

bool hasAverages(const RankedStanding &s)
{
    // Averages taken from the group say nothing about this player, so they do not count even when
    // both numbers are present.
    return s.avgAttack && s.avgDefense && s.source != QStringLiteral("group");
}

QString averagesAccessible(const RankedStanding &s)
{
    // The two-argument arg fills both places in one pass. A missing average would read as 0.0,
    // which hasAverages can rule out beforehand.
    return L10n::tr("%1 troféus por ataque, %2 por defesa", "%1 trophies per attack, %2 per defense",
                    "%1 trofeos por ataque, %2 por defensa")
        .arg(ranked_league_screen::dec(s.avgAttack.value_or(0)), ranked_league_screen::dec(s.avgDefense.value_or(0)));
}

QString rankText(int rank)
{
    return QString::number(rank) + QStringLiteral("º");
}

// The array fixes the order of the lines, whatever order the standings come in. With 12 standings
// from "week" and 3 from "group", the result is two lines ending in "· 12" and "· 3".
QList<LegendLine> sourceLegend(const QList<RankedStanding> &standings)
{
    QList<LegendLine> out;
    const struct {
        const char *key;
        const char *pt;
        const char *en;
        const char *es;
    } sources[] = {
        {"week", "médias desta semana", "this week's averages", "promedios de esta semana"},
        {"last", "médias da semana anterior", "last week's averages", "promedios de la semana anterior"},
        {"group", "média do grupo (sem dados dele)", "group average (no data on them)",
         "promedio del grupo (sin datos suyos)"},
    };
    for (const auto &src : sources) {
        const QString key = QString::fromLatin1(src.key);
        const auto n = std::count_if(standings.begin(), standings.end(),
                                     [&](const RankedStanding &s) { return s.source == key; });
        // A source that no standing uses gets no line, so an empty group has an empty legend.
        if (n > 0)
            out.append({sourceIcon(key), L10n::tr(src.pt, src.en, src.es) + QStringLiteral(" · ") + QString::number(n)});
    }
    return out;
}

QString legendHeading()
{
    return L10n::tr("Como cada fechamento foi projetado:", "How each finish was projected:",
                    "Cómo se proyectó cada cierre:");
}

// The half named in this text is the threshold that uncertain applies; changing one means changing
// the other.
QString explanationLine()
{
    return L10n::tr("Estimativa com os ataques e defesas de cada um. \"Incerta\" é quem ainda não usou metade dos "
                    "ataques: pode fechar todos ou ter parado de jogar.",
                    "Estimate from each player's attacks and defenses. \"Uncertain\" means under half the attacks "
                    "used: they may finish them all or have stopped playing.",
                    "Estimación con los ataques y defensas de cada uno. \"Incierta\" es quien aún no usó la mitad "
                    "de los ataques: puede terminarlos o haber dejado de jugar.");
}

// The step numbers are written into the titles, so inserting or moving a step means renumbering it
// in all three languages.
QList<Step> howSteps(qint64 battleCap, std::optional<qint64> promotionSlots)
{
    QList<Step> out;
    out.append({L10n::tr("1. Troféus de hoje", "1. Today's trophies", "1. Trofeos de hoy"),
                L10n::tr("A conta parte dos troféus que cada um tem agora.",
                         "The calculation starts from the trophies each player has now.",
                         "El cálculo parte de los trofeos que cada uno tiene ahora.")});
    out.append(
        {L10n::tr("2. Ataques que faltam", "2. Attacks left", "2. Ataques que faltan"),
         L10n::tr("Soma os ataques até o limite da semana (%1) vezes a média de troféus por ataque do jogador. Supõe "
                  "que quem já atacou usa quase todos (um pouco menos quem está atrás do ritmo); quem ainda não "
                  "atacou costuma deixar para o fim da semana e conta a maior parte dos ataques, menos a cada dia. No "
                  "grupo em preparação, todos contam a semana inteira.",
                  "Adds the attacks left up to the weekly limit (%1) times the player's average trophies per attack. "
                  "It assumes whoever has attacked uses almost all of them (a bit fewer when behind pace); whoever "
                  "has not attacked yet usually leaves it for the end of the week and counts most of the attacks, "
                  "less each day. In a group in preparation, everyone counts the full week.",
                  "Suma los ataques hasta el límite semanal (%1) por el promedio de trofeos por ataque del jugador. "
                  "Supone que quien ya atacó usa casi todos (un poco menos quien va atrasado); quien aún no atacó "
                  "suele dejarlo para el final de la semana y cuenta la mayor parte de los ataques, menos cada día. "
                  "En un grupo en preparación, todos cuentan la semana completa.")
             .arg(battleCap)});
    out.append({L10n::tr("3. Defesas que faltam", "3. Defenses left", "3. Defensas que faltan"),
                L10n::tr("Cada defesa não recebida até o limite rende, no fechamento, a média de defesa do jogador. "
                         "Por isso a conta sempre conta o limite inteiro de defesas.",
                         "Each defense not received up to the limit yields the player's average defense at the "
                         "close. That is why the calculation always counts the full defense limit.",
                         "Cada defensa no recibida hasta el límite rinde, al cierre, el promedio de defensa del "
                         "jugador. Por eso el cálculo siempre cuenta el límite completo de defensas.")});
    // The group averages are literals in each translation, with a decimal comma in Portuguese and
    // Spanish, so a new value has to be entered three times. The icons mentioned at the end are
    // those sourceIcon names.
    out.append(
        {L10n::tr("4. De onde vêm as médias", "4. Where the averages come from", "4. De dónde vienen los promedios"),
         L10n::tr("Das batalhas desta semana. Com poucas batalhas, a média é puxada para a da semana anterior dele e, "
                  "sem histórico, para a do grupo (27,5 por ataque e 12,5 por defesa). Os ícones de cada linha "
                  "mostram qual fonte valeu.",
                  "From this week's battles. With few battles, the average is pulled toward the player's previous "
                  "week and, without history, toward the group's (27.5 per attack and 12.5 per defense). The icon "
                  "on each row shows which source applied.",
                  "De las batallas de esta semana. Con pocas batallas, el promedio se acerca al de la semana "
                  "anterior y, sin historial, al del grupo (27,5 por ataque y 12,5 por defensa). El ícono de cada "
                  "fila muestra qué fuente valió.")});
    const QString title5 =
        L10n::tr("5. Linhas de subida e de queda", "5. Promotion and demotion lines", "5. Líneas de ascenso y descenso");
    // Without a slot number the last step keeps its explanation but leaves out how many are
    // promoted.
    if (promotionSlots) {
        out.append({title5, L10n::tr("A ordem é a dos fechamentos projetados: sobem os %1 primeiros. Quem para de "
                                     "jogar não é previsto, por isso é uma estimativa e muda a cada atualização.",
                                     "The order is the projected finishes: the top %1 are promoted. Players who stop "
                                     "playing are not predicted, so it is an estimate and changes with every refresh.",
                                     "El orden es el de los cierres proyectados: ascienden los %1 primeros. Quien "
                                     "deja de jugar no se predice, por eso es una estimación y cambia con cada "
                                     "actualización.")
                                .arg(*promotionSlots)});
    } else {
        out.append({title5, L10n::tr("A ordem é a dos fechamentos projetados. Quem para de jogar não é previsto, por "
                                     "isso é uma estimativa e muda a cada atualização.",
                                     "The order is the projected finishes. Players who stop playing are not "
                                     "predicted, so it is an estimate and changes with every refresh.",
                                     "El orden es el de los cierres proyectados. Quien deja de jugar no se predice, "
                                     "por eso es una estimación y cambia con cada actualización.")});
    }
    return out;
}

QString heading(int members)
{
    return L10n::tr("Os %1 do grupo", "All %1 in the group", "Los %1 del grupo").arg(members);
}

QString promoteText(qint64 p)
{
    return L10n::tr("sobem %1", "%1 promote", "ascienden %1").arg(p);
}

QString stillActiveText(int k)
{
    return L10n::tr("%1 ainda têm 10+ ataques", "%1 still have 10+ attacks", "%1 aún tienen 10+ ataques").arg(k);
}

QString demotedText(qint64 d)
{
    return L10n::tr("caem %1", "%1 are demoted", "descienden %1").arg(d);
}

// The wording says first to last, which holds only for bars built from a list that ordered has
// sorted.
QString barsAccessible()
{
    return L10n::tr("Troféus de cada membro, do primeiro ao último", "Trophies of each member, first to last",
                    "Trofeos de cada miembro, del primero al último");
}

QString nowLabel()
{
    return L10n::tr("Agora", "Now", "Ahora");
}

QString endLabel()
{
    return L10n::tr("Fim da temporada", "End of season", "Fin de temporada");
}

QString howTooltip()
{
    return L10n::tr("Como a projeção é calculada", "How the projection is calculated", "Cómo se calcula la proyección");
}

QString howTitle()
{
    return L10n::tr("Como o fim da temporada é calculado", "How the end of season is calculated",
                    "Cómo se calcula el fin de temporada");
}

QString myPositionLabel()
{
    return L10n::tr("Minha posição", "My position", "Mi posición");
}

// Names the line that promotionLineAfter places; when that gives none, there is no line to label.
QString promotionLineLabel()
{
    return L10n::tr("Linha de subida", "Promotion line", "Línea de ascenso");
}

QString demotionLineLabel()
{
    return L10n::tr("Linha de queda", "Demotion line", "Línea de descenso");
}

} // namespace ranked_group
