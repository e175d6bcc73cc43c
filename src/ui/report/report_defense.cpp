/*
 * Turns defense totals and per-war rows into the blocks of the defense section. playerWarDefenses
 * reduces a player's recent wars to date-ordered rows; defenseSection takes rows and totals,
 * settles which figures have enough data, and hands them on to the tiles, the donut and the chart.
 * Rows and totals arrive separately: the tiles read only the totals, while the donut and the chart
 * read only the rows. The section methods are const and share just the layout constants below.
 */
#include "ui/report/report_defense.h"

#include "core/format.h"
#include "core/l10n.h"
#include "data/models/player_summary.h"

#include <algorithm>
#include <cmath>

namespace report {

namespace {

// Used between columns and between rows; defenseTileSize subtracts it three times, so the tiles
// and the flow must keep using the same value.
constexpr qreal kDefenseTileGap = 8;
// ReportBase::tile picks its padding for this height, the shortest tile, so a lower value would
// leave the change line without room.
constexpr qreal kDefenseTileHeight = 92;

// Rounds by way of text, so the result is the number a two-decimal print would show: 1.996 becomes
// "2.00" and then 2.0.
double roundedTwo(double x)
{
    return QString::number(x, 'f', 2).toDouble();
}

} // namespace

// Four tiles and the three gaps between them fill the width: a width of 500 gives (500 - 24) / 4 =
// 119 for each tile.
QSizeF DefenseSections::defenseTileSize()
{
    return {(width() - 3 * kDefenseTileGap) / 4, kDefenseTileHeight};
}

QString DefenseSections::ppLabel(double points)
{
    // The sign is dropped because the arrow and colour of the change line carry the direction.
    // -2.6 gives "3 pp"; NaN and infinity give "0 pp", as llround has no defined result for them.
    const qint64 size = std::isfinite(points) ? std::llround(std::abs(points)) : 0;
    return QString::number(size) + QStringLiteral(" pp");
}

BlockPtr DefenseSections::defenseTiles(const DefenseTotals &current, const std::optional<DefenseTotals> &previousIn,
                                       const QString &tilesSubtitle) const
{
    // A previous period without defenses is treated as no previous period. That hides the "before"
    // line and the change lines, and keeps holdPct from dividing by zero on that side.
    const std::optional<DefenseTotals> previous =
        previousIn && previousIn->defenses >= 1 ? previousIn : std::optional<DefenseTotals>();
    // defenseSection returns before this point when there are no defenses, but the method is
    // public, so the division is guarded here too.
    const double holdRate = current.defenses > 0 ? double(current.holds) / double(current.defenses) : 0.0;
    double holdChange = 0, starsChange = 0, destructionChange = 0;
    if (previous) {
        // Each side is rounded to a whole percent before the subtraction: 5 of 8 is 63 and 1 of 3
        // is 33, so the change is 30, where the raw values would give 29. With no current defenses
        // 0/0 is NaN, which ppLabel and change both take as no change.
        auto holdPct = [](const DefenseTotals &t) { return std::round(100.0 * double(t.holds) / double(t.defenses)); };
        holdChange = holdPct(current) - holdPct(*previous);
        // Averages that look alike at two decimals must not show a change. 2.004 against 1.996
        // gives 2.00 - 2.00 = 0, while the raw difference of 0.008 would pass the 0.005 limit in
        // change and draw an arrow.
        starsChange = roundedTwo(current.avgStars) - roundedTwo(previous->avgStars);
        // percent brings both averages to the 0–100 scale first, so a fraction and a percent can
        // be compared: 0.666 against 50.4 gives 67 - 50 = 17.
        destructionChange = std::round(percent(current.avgDestruction)) - std::round(percent(previous->avgDestruction));
    }
    const TextStyle big = num(18);
    const TextStyle extraStyle = text(7.5, true, palette::muted);
    const QString perDefense = L10n::tr("Média por defesa", "Average per defense", "Media por defensa");

    BlockList first{paragraph(QString::number(current.defenses), big, Qt::AlignLeft, false)};
    if (previous)
        first.append(paragraph(L10n::tr("antes: ", "before: ", "antes: ") + QString::number(previous->defenses),
                               extraStyle, Qt::AlignLeft, false));

    BlockList held{paragraph(Format::pct(holdRate), num(18, palette::good), Qt::AlignLeft, false),
                   paragraph(QString::number(current.holds) + L10n::tr(" de ", " of ", " de ")
                                 + QString::number(current.defenses),
                             extraStyle, Qt::AlignLeft, false)};
    // More holds are an improvement, hence true here; conceded stars and destruction pass false
    // below, so a fall in them is coloured as good.
    if (previous)
        held.append(change(ppLabel(holdChange), true, holdChange));

    BlockList starsBody{stars(Format::dec2(current.avgStars), big, 13, Qt::AlignLeft)};
    if (previous)
        starsBody.append(change(Format::dec2(std::abs(starsChange)), false, starsChange));

    BlockList destruction{paragraph(Format::pct(current.avgDestruction), big, Qt::AlignLeft, false)};
    if (previous)
        destruction.append(change(ppLabel(destructionChange), false, destructionChange));

    const QSizeF size = defenseTileSize();
    QList<FlowItem> items{
        {tile(L10n::tr("Defesas", "Defenses", "Defensas"), tilesSubtitle, first), size.width(), size.height()},
        {tile(L10n::tr("Seguradas", "Held", "Aguantadas"),
              L10n::tr("Defesas sem ceder 3★", "Defenses without giving up 3★", "Defensas sin ceder 3★"), held),
         size.width(), size.height()},
        {tile(L10n::tr("Estrelas cedidas", "Stars conceded", "Estrellas cedidas"), perDefense, starsBody),
         size.width(), size.height()},
        {tile(L10n::tr("Destruição cedida", "Destruction conceded", "Destrucción cedida"), perDefense, destruction),
         size.width(), size.height()},
    };
    return named(flow(items, kDefenseTileGap, kDefenseTileGap), QStringLiteral("defense tiles"));
}

BlockPtr DefenseSections::defenseChart(const QList<WarDefenseRow> &rows, const QString &caused,
                                       const QString &conceded) const
{
    QList<QDateTime> dates;
    // Both series draw their line and their points, and the names come from the caller because a
    // clan and a player word them differently.
    ChartSeries made{palette::info, caused, true, true, {}, 1.2};
    ChartSeries taken{palette::bad, conceded, true, true, {}, 1.2};
    // The three lists grow in step, so index i is the same war in each of them. A missing percent
    // is appended as an empty value, not skipped; otherwise later values would move to the wrong
    // date.
    for (const WarDefenseRow &r : rows) {
        dates.append(r.date);
        made.values.append(r.caused);
        taken.values.append(r.conceded);
    }
    // The chart is unframed because this box already draws the card around the title and the
    // graph.
    return box(column({paragraph(L10n::tr("Destruição, guerra a guerra", "Destruction, war by war",
                                          "Destrucción, guerra a guerra"),
                                 text(9, true), Qt::AlignLeft, false),
                       lineChart(dateLabels(dates), {made, taken}, false, 84)},
                      6),
               card(10));
}

BlockPtr DefenseSections::defenseDonut(const QString &heading, const QList<int> &starsList,
                                       std::optional<QColor> titleColor) const
{
    // Indexed by the number of stars given up. The clamp keeps a stray value inside the array: 5
    // counts as 3 and -1 as 0.
    int counts[4] = {0, 0, 0, 0};
    for (int s : starsList)
        ++counts[std::clamp(s, 0, 3)];
    const qsizetype total = starsList.size();
    // The colours run from good at zero stars to bad at three, the reverse of starsDonut, because
    // these stars were given up.
    const QColor colors[4] = {palette::good, palette::info, palette::gold, palette::bad};
    const TextStyle label = text(8, true, palette::muted);
    QList<DonutSlice> slices;
    // All four counts become slices, even empty ones, so the legend keeps four lines. For 0, 3, 3,
    // 1 the counts are 1, 1, 0, 2, and the three-star line shows one half with "(2)".
    for (int i = 0; i < 4; ++i) {
        const QString valueText = total == 0 ? QStringLiteral("0")
                                             : Format::pct(double(counts[i]) / double(total)) + QStringLiteral(" (")
                                                   + QString::number(counts[i]) + QLatin1Char(')');
        slices.append({double(counts[i]), colors[i], stars(QString::number(i), label, 7, Qt::AlignLeft), valueText});
    }
    return donut(heading, slices, titleColor);
}

BlockList DefenseSections::defenseSection(const DefenseTexts &texts, const DefenseTotals &current,
                                          const std::optional<DefenseTotals> &previous,
                                          const QList<WarDefenseRow> &rows) const
{
    const BlockPtr heading = section(L10n::tr("Defesa", "Defense", "Defensa"), texts.sectionSubtitle);
    if (current.defenses == 0) {
        return {spacer(18), named(keep({heading, paragraph(L10n::tr("Nenhuma defesa no período.",
                                                                     "No defenses in the period.",
                                                                     "Ninguna defensa en el período."),
                                                            text(9, false, palette::muted))}),
                                  QStringLiteral("defense"))};
    }
    QList<int> conceded;
    QList<WarDefenseRow> charted;
    // A war may feed one figure and not the other: its stars go to the donut one entry per base,
    // while the chart takes it only if at least one percent is present.
    for (const WarDefenseRow &r : rows) {
        conceded.append(r.stars);
        if (r.caused || r.conceded)
            charted.append(r);
    }
    BlockList children{heading, defenseTiles(current, previous, texts.tilesSubtitle)};
    // The chart needs two wars to make a line. If it or the donut is missing, a null BlockPtr
    // fills its slot; if both are, the gap and the row are left out.
    if (!conceded.isEmpty() || charted.size() >= 2) {
        children.append(spacer(10));
        children.append(side(
            {conceded.isEmpty()
                 ? BlockPtr()
                 : named(defenseDonut(L10n::tr("Estrelas cedidas por defesa", "Stars conceded per defense",
                                               "Estrellas cedidas por defensa"),
                                      conceded),
                         QStringLiteral("defense donut")),
             charted.size() >= 2 ? named(defenseChart(charted, texts.caused, texts.conceded),
                                         QStringLiteral("defense chart"))
                                 : BlockPtr()}));
    }
    children.append(note(L10n::tr(
        "Seguradas: defesas em que a vila não cedeu 3 estrelas. Estrelas e destruição cedidas: as do melhor ataque "
        "do oponente em cada defesa.",
        "Held: defenses where the base did not give up 3 stars. Stars and destruction conceded: those of the "
        "opponent's best attack in each defense.",
        "Aguantadas: defensas en las que la aldea no cedió 3 estrellas. Estrellas y destrucción cedidas: las del "
        "mejor ataque del oponente en cada defensa.")));
    return {spacer(18), named(keep(children), QStringLiteral("defense"))};
}

QList<WarDefenseRow> playerWarDefenses(const PlayerSummary &summary)
{
    QList<WarDefenseRow> out;
    for (const RecentPlayerWar &war : summary.recentWars) {
        // Spaces and letter case are ignored and both spellings of the running state are matched.
        // Any other state, an empty one included, is kept as a finished war.
        const QString state = war.state.trimmed().toUpper();
        if (state == QLatin1String("IN_WAR") || state == QLatin1String("INWAR") || state == QLatin1String("PREPARATION"))
            continue;
        WarDefenseRow row;
        // Without attacks the percent stays empty, so the chart has no point there instead of a
        // misleading 0%.
        if (war.attacks >= 1)
            row.caused = ReportBase::percent(war.avgDestruction);
        // The percent and the star entry are set together, so a player's row holds either both or
        // neither.
        if (war.opponentAttacks >= 1) {
            row.conceded = ReportBase::percent(war.defenseDestruction);
            row.stars.append(int(std::clamp<qint64>(war.defenseStars, 0, 3)));
        }
        row.date = war.date;
        out.append(row);
    }
    // The chart places wars in list order, so the oldest must come first; the stable sort leaves
    // wars with equal dates in their source order.
    std::stable_sort(out.begin(), out.end(),
                     [](const WarDefenseRow &a, const WarDefenseRow &b) { return a.date < b.date; });
    return out;
}

} // namespace report
