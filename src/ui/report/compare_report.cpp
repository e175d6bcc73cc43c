/*
 * Turns the data of two clans, side A and side B, into the blocks of a comparison PDF. build()
 * passes the data, both badge addresses and makeReport to the shared report builder; content()
 * then lays out the cover and the sections in page order. The sections read the same m_data and
 * depend on no result of one another, but A is placed before B, in its own colour, throughout.
 * Sections with nothing to show either return an empty list or print a short notice in place of
 * their chart or table.
 */
#include "ui/report/compare_report.h"

#include "core/format.h"
#include "core/l10n.h"
#include "core/metric_labels.h"
#include "data/hub/hub_data.h"
#include "ui/report/report_entries.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace report {

namespace {

// Space above a section. The section returns it along with its own block, so a section that
// returns an empty list leaves no gap behind.
constexpr qreal kCompareGap = 18;
// Cap on both the roster and the defender tables. Their subtitles spell out the same 8 in three
// languages, so a change here has to be made in those texts too.
constexpr int kBestCount = 8;
// Stands in the edge column for a row that has no better side, as opposed to a tie.
const QString kNoValue = QStringLiteral("—");
// The two colours identify the clans on the cover, in table cells, in the trend lines and in the
// donuts, so a reader can follow one clan through the whole report.
const QColor &colorA = palette::accent;
const QColor &colorB = palette::info;

// A metric missing from the map counts as 0, so it still gets a row and can still be compared.
// When neither clan has it, both values are 0 and the row is a tie.
double metricValue(const MetricMap &map, const HubMetric &metric)
{
    const double *v = map.find(metric);
    return v ? *v : 0.0;
}

// The tag comes first in every case; league and level are added when they hold text. A clan tagged
// #ABC with no league and the level text " 12 " gives "#ABC · 12".
QString identityOf(const ReportBase &r, const ClanCompareSide &side)
{
    QStringList parts{side.tag};
    if (const QString league = r.clean(side.leagueName); !league.isEmpty())
        parts.append(league);
    if (side.levelText && !side.levelText->trimmed().isEmpty())
        parts.append(side.levelText->trimmed());
    return parts.join(QStringLiteral(" · "));
}

// The edge cell of a compared row.
BlockPtr edgeCell(const ReportBase &r, int lead, const QString &a, const QString &b, bool compared)
{
    // lead carries the sign convention of CompareReport::lead(): positive for side A, negative for
    // side B. The cell shows the leading clan's name in that clan's colour.
    if (lead > 0)
        return r.tableCell(a, true, colorA);
    if (lead < 0)
        return r.tableCell(b, true, colorB);
    // Zero has two meanings here, and compared tells them apart: a tie between values that can be
    // ranked, or a dash for a row such as the number of defenses, where more is neither better nor
    // worse.
    return r.tableCell(compared ? L10n::tr("Empate", "Tie", "Empate") : kNoValue, false, palette::muted);
}

// The header row of the two side-by-side tables.
TableRow sidesHeader(const ReportBase &r, const QString &a, const QString &b)
{
    // The cell order (metric, A, B, edge) must match the rows and the four column widths that
    // faceOff() and defense() supply.
    return {{r.tableCell(L10n::tr("Métrica", "Metric", "Métrica"), true, palette::ink, false), r.tableCell(a, true, colorA),
             r.tableCell(b, true, colorB), r.tableCell(L10n::tr("Vantagem", "Edge", "Ventaja"), true)},
            palette::headerFill};
}

} // namespace

// The base class receives job without a move because job.data is read right after it. std::get
// throws if the job holds another kind of report data, so this class must be created for clan
// comparison jobs alone.
CompareReport::CompareReport(Job job) : ClanWarSections(job), m_data(std::get<ClanCompareReportData>(job.data)) {}

QString CompareReport::sideName(const ClanCompareSide &side) const
{
    return displayName(side.name, side.tag);
}

// Brings tags to one form before meetings() compares them: upper case, no #, letter O turned into
// zero. "#2o8q " and "208Q" both become "208Q". Trimming comes last, so a space left after a
// removed # goes too; a tag of just "#" ends up empty.
QString CompareReport::norm(const QString &tag)
{
    return tag.toUpper().remove(QLatin1Char('#')).replace(QLatin1Char('O'), QLatin1Char('0')).trimmed();
}

// Returns exactly count entries, so labels and chart points share an index; a war whose label is
// hidden gets an empty string. A count of 0 gives an empty list.
QStringList CompareReport::warLabels(int count)
{
    // Dividing by 6.0 keeps the fraction for ceil, which integer division would drop. 14 wars give
    // 2.33, so a step of 3; up to 6 wars give a step of 1.
    const int step = std::max(1, int(std::ceil(count / 6.0)));
    QStringList out;
    for (int i = 0; i < count; ++i) {
        // First and last wars are labelled whatever the step. A step label too close to the last
        // one is dropped so the two don't crowd: with 14 wars and a step of 3, index 12 is 1 away
        // from the end, less than 1.5, so the labels are 1ª, 4ª, 7ª, 10ª and 14ª.
        const bool shown = i == 0 || i == count - 1 || (i % step == 0 && double(count - 1 - i) >= step / 2.0);
        out.append(shown ? QString::number(i + 1) + QStringLiteral("ª") : QString());
    }
    return out;
}

// Returns 1 when A is ahead, -1 when B is and 0 for a tie. faceOff() uses the sign for colours,
// win counts and the edge cell alike.
int CompareReport::lead(const HubMetric &metric, double a, double b)
{
    // Ties are judged on the printed text, not on the raw numbers. Without this, two values that
    // both read 50% could still name a winner, which the reader could not explain from the table.
    if (metric.format(a) == metric.format(b))
        return 0;
    // The values are compared after normalize(), and the metric says which direction wins, so the
    // caller needs no special case for metrics where lower is better.
    const double na = metric.normalize(a), nb = metric.normalize(b);
    if (metric.higherIsBetter())
        return na > nb ? 1 : -1;
    return na < nb ? 1 : -1;
}

// The order of the calls is the order on the pages. Appending an empty list adds nothing, so
// absent sections need no check here.
BlockList CompareReport::content()
{
    BlockList out{versusCover()};
    out.append(faceOff());
    out.append(evolution());
    out.append(distributions());
    out.append(defense());
    out.append(meetings());
    out.append(rosters());
    out.append(defenders());
    return out;
}

// A title line with the brand on the right, the two clans facing each other around a VS badge,
// then the period and filter chips, all in one card.
BlockPtr CompareReport::versusCover() const
{
    // Builds one clan's half of the cover. With right set, the half is mirrored: text first and
    // right-aligned, picture at the outer edge. The picture column is 52 wide, the same as the
    // picture, and the text takes the remaining width.
    auto sideOf = [this](const ClanCompareSide &side, int index, const QColor &color, bool right) {
        const QString name = sideName(side);
        const Qt::Alignment align = right ? Qt::AlignRight : Qt::AlignLeft;
        const BlockPtr texts = column({paragraph(name, title(16, color), align, true, 2),
                                       paragraph(identityOf(*this, side), text(8, true, palette::muted), align, true)},
                                      3);
        // index selects the fetched badge: 0 for side A and 1 for side B, the order in which
        // build() lists the addresses.
        const BlockPtr face = picture(index, name, color, 52);
        if (right)
            return row({{texts, 0, 1}, {face, 52, 0}}, 10, Qt::AlignVCenter);
        return row({{face, 52, 0}, {texts, 0, 1}}, 10, Qt::AlignVCenter);
    };
    const TextStyle vsStyle = title(12, palette::muted);
    // The column is as wide as the letters plus 20, which is the left and right margin of 10 each
    // in the box below. Changing those margins means changing this sum, or the badge no longer
    // fits its column.
    const qreal vsWidth = QFontMetricsF(vsStyle.font, measureDevice()).horizontalAdvance(QStringLiteral("VS")) + 20;
    const BlockPtr vs = box(paragraph(QStringLiteral("VS"), vsStyle, Qt::AlignHCenter, false),
                            BoxStyle{palette::white, palette::hairline, 0.6, 10, QMarginsF(10, 4, 10, 4)});
    const BlockPtr brandBlock = brand();
    const BlockPtr top = row({{paragraph(L10n::tr("Comparativo de clãs", "Clan comparison", "Comparativa de clanes"),
                                         text(8, true, palette::accent), Qt::AlignLeft, false),
                               0, 1},
                              {brandBlock, 150, 0}},
                             10, Qt::AlignTop);
    const BlockPtr versus = row({{sideOf(m_data.sideA, 0, colorA, false), 0, 1},
                                 {column({spacer(0), vs}), vsWidth, 0},
                                 {sideOf(m_data.sideB, 1, colorB, true), 0, 1}},
                                12, Qt::AlignVCenter);
    // The period leads the chips, and the filters follow in the order they came with the data.
    CoverRows rows{{L10n::tr("Período", "Period", "Período"), range(m_data.period)}};
    rows.append(m_data.filters);
    return named(box(column({top, versus, chips(rows)}, 14), card(16)), QStringLiteral("cover"));
}

// One row per metric of HubMetric::clanSet(), with the wins of each clan tallied along the way for
// the subtitle.
BlockList CompareReport::faceOff() const
{
    const QString a = sideName(m_data.sideA), b = sideName(m_data.sideB);
    // Both sides go through the same conversion, so a metric is looked up under the same key in
    // either map.
    const MetricMap va = hub_data::clanMetrics(m_data.sideA.summary.metrics);
    const MetricMap vb = hub_data::clanMetrics(m_data.sideB.summary.metrics);
    QList<TableRow> rows{sidesHeader(*this, a, b)};
    int winsA = 0, winsB = 0;
    for (const HubMetric &metric : HubMetric::clanSet()) {
        const double x = metricValue(va, metric), y = metricValue(vb, metric);
        const int l = lead(metric, x, y);
        // A tie adds to neither count, so the two totals can add up to less than the number of
        // rows.
        winsA += l > 0 ? 1 : 0;
        winsB += l < 0 ? 1 : 0;
        // The leading value is bold and in its clan's colour, the other muted. On a tie neither is
        // ahead, so both are muted.
        auto valueCell = [&](double v, bool ahead, const QColor &color) {
            return widgetCell(value(metric, text(8.5, ahead, ahead ? color : palette::muted), v, 7, Qt::AlignRight));
        };
        rows.append({{paragraph(metric.label(), text(8), Qt::AlignLeft, true), valueCell(x, l > 0, colorA),
                      valueCell(y, l < 0, colorB), edgeCell(*this, l, a, b, true)},
                     std::nullopt});
    }
    const QString subtitle = L10n::tr(QStringLiteral("%1 leva %2 de 9 métricas; %3, %4"),
                                      QStringLiteral("%1 takes %2 of 9 metrics; %3, %4"),
                                      QStringLiteral("%1 gana %2 de 9 métricas; %3, %4"))
                                 .arg(a)
                                 .arg(winsA)
                                 .arg(b)
                                 .arg(winsB);
    return {spacer(kCompareGap),
            named(keep({section(L10n::tr("Frente a frente", "Head to head", "Frente a frente"), subtitle),
                        table({{0, 2.2}, {0, 1.3}, {0, 1.3}, {0, 1.8}}, rows, 0.5, false)}),
                  QStringLiteral("head to head"))};
}

// Lines up the clans by war number, not by date: point 3 is the third war of each clan, even when
// those wars were weeks apart.
BlockList CompareReport::evolution() const
{
    // A clan without performance data is treated as one with an empty series, so the size checks
    // below need no separate case for it.
    const QList<PerformanceSeriesPoint> pa =
        m_data.sideA.performance ? m_data.sideA.performance->series : QList<PerformanceSeriesPoint>();
    const QList<PerformanceSeriesPoint> pb =
        m_data.sideB.performance ? m_data.sideB.performance->series : QList<PerformanceSeriesPoint>();
    const BlockPtr heading = section(
        L10n::tr("Evolução", "Trend", "Evolución"),
        L10n::tr("Aproveitamento acumulado, guerra a guerra (da 1ª guerra de cada clã no período)",
                 "Cumulative star efficiency, war by war (from each clan's 1st war in the period)",
                 "Aprovechamiento acumulado, guerra a guerra (desde la 1ª guerra de cada clan en el período)"));
    // The notice goes with its heading, which never stays alone at a page's foot.
    if (pa.size() < 2 && pb.size() < 2)
        return {spacer(kCompareGap), named(keep({heading, fewWars()}), QStringLiteral("trend"))};
    // The axis runs to the longer series. With 12 wars against 7, the chart has 12 positions.
    const int count = int(std::max(pa.size(), pb.size()));
    // Pads the shorter series with empty values up to count, so both match the label list in
    // length. An empty value is not 0: a zero would draw the line falling to the bottom after the
    // clan's last war.
    auto valuesOf = [count](const QList<PerformanceSeriesPoint> &points) {
        QList<std::optional<double>> out;
        for (int i = 0; i < count; ++i)
            out.append(i < points.size() ? std::optional<double>(percent(points[i].cumulativeHitRate)) : std::nullopt);
        return out;
    };
    const QList<ChartSeries> series{{colorA, sideName(m_data.sideA), true, false, valuesOf(pa), 2},
                                    {colorB, sideName(m_data.sideB), true, false, valuesOf(pb), 2}};
    return {spacer(kCompareGap),
            named(keep({heading, lineChart(warLabels(count), series)}), QStringLiteral("trend"))};
}

// Two rows of donuts, stars per attack and war results. Each row appears when at least one clan
// has data for it, and the section disappears when neither row does.
BlockList CompareReport::distributions() const
{
    const QString a = sideName(m_data.sideA), b = sideName(m_data.sideB);
    const auto &ma = m_data.sideA.summary.metrics;
    const auto &mb = m_data.sideB.summary.metrics;
    // performance is tested before it is read, and the donut below reads it again only when this
    // flag is true. Dropping the flag from that choice would read a missing value.
    const bool starsA = m_data.sideA.performance && m_data.sideA.performance->distribution.attacks > 0;
    const bool starsB = m_data.sideB.performance && m_data.sideB.performance->distribution.attacks > 0;
    // Wins, losses and draws of both clans are added together, so one decided war on either side
    // brings up both result donuts.
    const bool results = ma.wins + ma.losses + ma.draws + mb.wins + mb.losses + mb.draws > 0;
    if (!starsA && !starsB && !results)
        return {};
    const QString starsTitle = L10n::tr("Estrelas por ataque", "Stars per attack", "Estrellas por ataque");
    const QString resultsTitle = L10n::tr("Resultado das guerras", "War results", "Resultado de las guerras");
    const QString dot = QStringLiteral(" · ");
    BlockList parts{section(L10n::tr("Distribuição", "Breakdown", "Distribución"))};
    if (starsA || starsB) {
        // A clan without attacks leaves an empty block in its place, which keeps the list in A, B
        // order.
        parts.append(side({starsA ? starsDonut(starsTitle + dot + a, m_data.sideA.performance->distribution, colorA)
                                  : BlockPtr(),
                           starsB ? starsDonut(starsTitle + dot + b, m_data.sideB.performance->distribution, colorB)
                                  : BlockPtr()}));
        parts.append(spacer(10));
    }
    if (results) {
        parts.append(side({resultsDonut(resultsTitle + dot + a, ma.wins, ma.losses, ma.draws, colorA),
                           resultsDonut(resultsTitle + dot + b, mb.wins, mb.losses, mb.draws, colorB)}));
    }
    return {spacer(kCompareGap), named(keep(parts), QStringLiteral("breakdown"))};
}

// A table of defense figures, then a donut of stars conceded for each clan that has war rows to
// count. One clan with defenses is enough to show the section.
BlockList CompareReport::defense() const
{
    const auto &ma = m_data.sideA.summary.metrics;
    const auto &mb = m_data.sideB.summary.metrics;
    if (ma.defenses == 0 && mb.defenses == 0)
        return {};
    const QString a = sideName(m_data.sideA), b = sideName(m_data.sideB);
    // Returns a fraction, and 0 when there were no defenses, to avoid dividing by zero. That 0 is
    // a filler and not a bad record, which is why the loop below ranks no row unless both clans
    // have defenses.
    auto holdRate = [](const ClanStatMetrics &m) {
        return m.defenses > 0 ? double(m.defenseHolds) / double(m.defenses) : 0.0;
    };
    // Keeps what is printed apart from what is compared, so rows with different formats can share
    // one loop.
    struct DefenseRow {
        QString label;
        QString textA, textB;
        // Read only to pick a winner, never printed. Both must be on the same scale within a row;
        // the rates here are percentages, so 11 holds in 14 defenses is about 78.6.
        double valueA, valueB;
        // True when the higher value wins, false when the lower one does, and empty for a row that
        // is shown but not ranked.
        std::optional<bool> higherIsBetter;
        // Set for values counted in stars, which are drawn with a star symbol and not as plain
        // text.
        bool star = false;
    };
    const QList<DefenseRow> defenseRows{
        {L10n::tr("Defesas", "Defenses", "Defensas"), QString::number(ma.defenses), QString::number(mb.defenses),
         double(ma.defenses), double(mb.defenses), std::nullopt},
        {L10n::tr("Seguradas (sem ceder 3★)", "Held (no 3★ given up)", "Aguantadas (sin ceder 3★)"),
         Format::pct(holdRate(ma)), Format::pct(holdRate(mb)), 100 * holdRate(ma), 100 * holdRate(mb), true},
        {L10n::tr("Estrelas cedidas por defesa", "Stars conceded per defense", "Estrellas cedidas por defensa"),
         Format::dec2(ma.avgDefenseStars), Format::dec2(mb.avgDefenseStars), ma.avgDefenseStars, mb.avgDefenseStars,
         false, true},
        {L10n::tr("Destruição cedida", "Destruction conceded", "Destrucción cedida"),
         Format::pct(ma.avgDefenseDestruction), Format::pct(mb.avgDefenseDestruction),
         percent(ma.avgDefenseDestruction), percent(mb.avgDefenseDestruction), false},
    };
    QList<TableRow> rows{sidesHeader(*this, a, b)};
    for (const DefenseRow &r : defenseRows) {
        int l = 0;
        // As in lead(), equal printed texts mean no winner. The empty higherIsBetter is ruled out
        // first, so reading it on the next line is valid.
        if (r.higherIsBetter && r.textA != r.textB && ma.defenses > 0 && mb.defenses > 0) {
            // For stars conceded, where lower wins, 1.80 for A against 2.10 for B makes A better
            // and gives 1.
            const bool aBetter = *r.higherIsBetter ? r.valueA > r.valueB : r.valueA < r.valueB;
            l = aBetter ? 1 : -1;
        }
        auto valueCell = [&](const QString &shown, bool ahead, const QColor &color) {
            const TextStyle style = text(8.5, ahead, ahead ? color : palette::muted);
            return r.star ? widgetCell(stars(shown, style, 7, Qt::AlignRight))
                          : paragraph(shown, style, Qt::AlignRight, false);
        };
        rows.append({{textWithStars(r.label, text(8)), valueCell(r.textA, l > 0, colorA),
                      valueCell(r.textB, l < 0, colorB), edgeCell(*this, l, a, b, r.higherIsBetter.has_value())},
                     std::nullopt});
    }
    BlockList parts{section(L10n::tr("Defesa", "Defense", "Defensa"),
                            L10n::tr("Como as vilas de cada clã seguraram o oponente",
                                     "How each clan's bases held off the opponent",
                                     "Cómo las aldeas de cada clan aguantaron al oponente")),
                    table({{0, 2.2}, {0, 1.3}, {0, 1.3}, {0, 1.8}}, rows, 0.5, false)};
    // The donuts count individual defense rows from the wars' member lines, while the table uses
    // the summary's totals. A clan can therefore have table figures and no donut.
    auto starsOf = [](const ClanSummary &summary) {
        QList<int> out;
        for (const WarDefenseRow &r : clanWarDefenses(summary))
            out.append(r.stars);
        return out;
    };
    const QList<int> sa = starsOf(m_data.sideA.summary), sb = starsOf(m_data.sideB.summary);
    if (!sa.isEmpty() || !sb.isEmpty()) {
        const QString donutTitle = L10n::tr("Estrelas cedidas por defesa", "Stars conceded per defense",
                                            "Estrellas cedidas por defensa")
                                   + QStringLiteral(" · ");
        parts.append(spacer(10));
        parts.append(side({sa.isEmpty() ? BlockPtr() : defenseDonut(donutTitle + a, sa, colorA),
                           sb.isEmpty() ? BlockPtr() : defenseDonut(donutTitle + b, sb, colorB)}));
    }
    parts.append(note(L10n::tr(
        "Seguradas: defesas em que a vila não cedeu 3 estrelas. Estrelas e destruição cedidas: as do melhor ataque "
        "do oponente em cada defesa (quanto menos, melhor).",
        "Held: defenses where the base did not give up 3 stars. Stars and destruction conceded: those of the "
        "opponent's best attack in each defense (the lower, the better).",
        "Aguantadas: defensas en las que la aldea no cedió 3 estrellas. Estrellas y destrucción cedidas: las del "
        "mejor ataque del oponente en cada defensa (cuanto menos, mejor).")));
    return {spacer(kCompareGap), named(keep(parts), QStringLiteral("defense"))};
}

// Lists the wars between the two clans, found in side A's recent wars. Score, held bases and
// result are thus all seen from A, as the footer tells the reader.
BlockList CompareReport::meetings() const
{
    const QString a = sideName(m_data.sideA), b = sideName(m_data.sideB);
    const QString target = norm(m_data.sideB.tag);
    QList<RecentClanWar> met;
    // An empty target must be stopped here: a war with no opponent tag also normalizes to an empty
    // string and would count as a meeting.
    if (!target.isEmpty()) {
        for (const RecentClanWar &war : m_data.sideA.summary.recentWars) {
            // Either field can mark a war as in preparation, so both are checked, ignoring case
            // and outer spaces. Such a war and one still being fought are left out, since they
            // have no final result.
            const bool preparing = war.state.trimmed().toUpper() == QLatin1String("PREPARATION")
                                   || war.result.trimmed().toUpper() == QLatin1String("PREPARATION");
            if (!war.isInWar() && !preparing && norm(war.opponentTag) == target)
                met.append(war);
        }
    }
    const QString heading = L10n::tr("Confrontos diretos no período", "Head-to-head wars in the period",
                                     "Enfrentamientos directos en el período");
    if (met.isEmpty()) {
        return {spacer(kCompareGap),
                named(keep({section(heading), paragraph(L10n::tr("Os dois clãs não se enfrentaram no período.",
                                                                 "The two clans didn't face each other in the period.",
                                                                 "Los dos clanes no se enfrentaron en el período."),
                                                        text(9, false, palette::muted))}),
                      QStringLiteral("meetings"))};
    }
    int wins = 0, losses = 0, draws = 0;
    // Results are tallied by label and not by raw text, so the score in the subtitle follows the
    // same mapping as the result column. A war whose label is none of these three is listed but
    // not counted.
    const QString winLabel = result(QStringLiteral("WIN")).first, lossLabel = result(QStringLiteral("LOSS")).first,
                  drawLabel = result(QStringLiteral("DRAW")).first;
    for (const RecentClanWar &war : met) {
        const QString label = result(war.result).first;
        wins += label == winLabel ? 1 : 0;
        losses += label == lossLabel ? 1 : 0;
        draws += label == drawLabel ? 1 : 0;
    }
    // A's losses stand as B's score. Two wins and one loss read "A 2-1 B" in English, or "A 2 x 1
    // B" in Portuguese.
    QString subtitle = a + QLatin1Char(' ') + QString::number(wins)
                       + L10n::tr(" x ", "-", "-") + QString::number(losses) + QLatin1Char(' ') + b;
    // Draws are mentioned only when there are some, with a plural s from two on: " (1 draw)", " (2
    // draws)".
    if (draws >= 1)
        subtitle += QStringLiteral(" (") + QString::number(draws) + L10n::tr(" empate", " draw", " empate")
                    + (draws >= 2 ? QStringLiteral("s") : QString()) + QLatin1Char(')');
    const BlockPtr footer = note(L10n::tr(QStringLiteral("Placar, vilas seguradas e resultado do ponto de vista de %1."),
                                          QStringLiteral("Score, held bases and result from %1's side."),
                                          QStringLiteral("Marcador, aldeas aguantadas y resultado desde el lado de %1."))
                                     .arg(a)
                                 + QLatin1Char(' ') + heldNote());
    return {spacer(kCompareGap),
            named(titledTable(section(heading, subtitle), clanWarsTable(met), footer), QStringLiteral("meetings"))};
}

// The best players of each clan side by side. If one clan has nobody who qualifies, its half shows
// a notice; if neither has, the section is left out.
BlockList CompareReport::rosters() const
{
    // Takes players with at least 5 wars, highest OVR first, and cuts the list at kBestCount. The
    // minimum of 5 is also written in the subtitle and in the notice.
    auto best = [](const ClanSummary &summary) {
        QList<ClanMemberScouting> out;
        for (const ClanMemberScouting &s : summary.scouting)
            if (s.wars > 4)
                out.append(s);
        // The stable sort leaves players with equal OVR in the order of the summary, so the same
        // data gives the same table every time.
        std::stable_sort(out.begin(), out.end(), [](const auto &x, const auto &y) { return x.ovrScore() > y.ovrScore(); });
        // mid() returns what there is when fewer than 8 players qualify.
        return out.mid(0, kBestCount);
    };
    const QList<ClanMemberScouting> ba = best(m_data.sideA.summary), bb = best(m_data.sideB.summary);
    if (ba.isEmpty() && bb.isEmpty())
        return {};
    const TextStyle plain = text(7.5);
    auto tableOf = [&](const ClanCompareSide &side, const QList<ClanMemberScouting> &list, const QColor &color) {
        if (list.isEmpty())
            return paragraph(L10n::tr("Sem jogadores com 5 guerras no período.", "No players with 5 wars in the period.",
                                      "Sin jugadores con 5 guerras en el período."),
                             text(8, false, palette::muted));
        QList<TableRow> rows{header({QStringLiteral("#"), L10n::tr("Jogador", "Player", "Jugador"), QStringLiteral("OVR"),
                                     MetricLabels::starEfficiencyAbbr(), L10n::tr("Média", "Avg.", "Media")},
                                    {1})};
        for (int i = 0; i < list.size(); ++i) {
            const ClanMemberScouting &s = list[i];
            // Five cells, matching the header above and the five widths passed to table() below; a
            // new column needs all three changed.
            rows.append({{cell(QString::number(i + 1), Qt::AlignRight, false, palette::muted), nameCell(s.name, s.tag),
                          cell(QString::number(s.ovrScore()), Qt::AlignRight, true, color), cell(Format::pct(s.hitRate)),
                          widgetCell(stars(Format::dec2(s.avgStars), plain, 6, Qt::AlignRight))},
                         zebra(i)});
        }
        return column({paragraph(sideName(side), text(9, true, color), Qt::AlignLeft, false),
                       std::static_pointer_cast<const Block>(table({{14, 0}, {0, 3}, {26, 0}, {36, 0}, {34, 0}}, rows))},
                      4);
    };
    return {spacer(kCompareGap),
            named(keep({section(L10n::tr("Destaques de cada elenco", "Top players of each roster",
                                         "Destacados de cada plantilla"),
                                L10n::tr("os 8 maiores OVR, a partir de 5 guerras", "the 8 highest OVR, from 5 wars",
                                         "los 8 mayores OVR, desde 5 guerras")),
                        side({tableOf(m_data.sideA, ba, colorA), tableOf(m_data.sideB, bb, colorB)})}),
                  QStringLiteral("rosters"))};
}

// Same layout as rosters(), but chosen and ranked by defense figures.
BlockList CompareReport::defenders() const
{
    // Players need at least 3 defenses. Besides keeping tiny samples out, this means the divisions
    // by defenses in the sort and in the table cells never meet a zero.
    auto best = [](const ClanSummary &summary) {
        QList<ClanMemberScouting> out;
        for (const ClanMemberScouting &s : summary.scouting)
            if (s.defenses > 2)
                out.append(s);
        // Hold rate decides first: 3 of 4 (75) goes before 2 of 3 (66.7). At equal rates, fewer
        // stars conceded goes first, and after that more defenses, so 6 of 8 precedes 3 of 4 when
        // their stars match.
        std::stable_sort(out.begin(), out.end(), [](const auto &x, const auto &y) {
            const double rx = 100.0 * double(x.defenseHolds) / double(x.defenses);
            const double ry = 100.0 * double(y.defenseHolds) / double(y.defenses);
            if (rx != ry)
                return rx > ry;
            if (x.avgDefenseStars != y.avgDefenseStars)
                return x.avgDefenseStars < y.avgDefenseStars;
            return x.defenses > y.defenses;
        });
        return out.mid(0, kBestCount);
    };
    const QList<ClanMemberScouting> ba = best(m_data.sideA.summary), bb = best(m_data.sideB.summary);
    if (ba.isEmpty() && bb.isEmpty())
        return {};
    const TextStyle plain = text(7.5);
    auto tableOf = [&](const ClanCompareSide &side, const QList<ClanMemberScouting> &list, const QColor &color) {
        if (list.isEmpty())
            return paragraph(L10n::tr("Sem jogadores com 3 defesas no período.",
                                      "No players with 3 defenses in the period.",
                                      "Sin jugadores con 3 defensas en el período."),
                             text(8, false, palette::muted));
        QList<TableRow> rows{header({QStringLiteral("#"), L10n::tr("Jogador", "Player", "Jugador"),
                                     QStringLiteral("Def."), L10n::tr("Seg.", "Held", "Aguant."),
                                     L10n::tr("Ced.", "Conc.", "Ced.")},
                                    {1})};
        for (int i = 0; i < list.size(); ++i) {
            const ClanMemberScouting &s = list[i];
            // Format::pct takes the fraction, so the rate is not multiplied by 100 here as it is
            // in the sort.
            rows.append({{cell(QString::number(i + 1), Qt::AlignRight, false, palette::muted), nameCell(s.name, s.tag),
                          cell(QString::number(s.defenses)),
                          cell(Format::pct(double(s.defenseHolds) / double(s.defenses)), Qt::AlignRight, true, color),
                          widgetCell(stars(Format::dec2(s.avgDefenseStars), plain, 6, Qt::AlignRight))},
                         zebra(i)});
        }
        return column({paragraph(sideName(side), text(9, true, color), Qt::AlignLeft, false),
                       std::static_pointer_cast<const Block>(table({{14, 0}, {0, 3}, {30, 0}, {34, 0}, {34, 0}}, rows))},
                      4);
    };
    return {spacer(kCompareGap),
            named(keep({section(L10n::tr("Melhores defensores", "Best defenders", "Mejores defensores"),
                                L10n::tr("os 8 que mais seguraram, a partir de 3 defesas",
                                         "the 8 who held the most, from 3 defenses",
                                         "los 8 que más aguantaron, desde 3 defensas")),
                        side({tableOf(m_data.sideA, ba, colorA), tableOf(m_data.sideB, bb, colorB)}),
                        note(L10n::tr("Def.: defesas. Seg.: % das defesas sem ceder 3 estrelas. Ced.: estrelas cedidas "
                                      "por defesa, em média.",
                                      "Def.: defenses. Held: % of defenses without giving up 3 stars. Conc.: stars "
                                      "conceded per defense, on average.",
                                      "Def.: defensas. Aguant.: % de las defensas sin ceder 3 estrellas. Ced.: "
                                      "estrellas cedidas por defensa, en promedio."))}),
                  QStringLiteral("defenders"))};
}

// The data is taken by value, so the coroutine owns it and it stays alive while the work is
// suspended.
QCoro::Task<QByteArray> ClanCompareReportPdf::build(ClanCompareReportData data)
{
    // The addresses are copied out before data is moved on the next line. Their order is fixed:
    // versusCover() asks for picture 0 as side A and picture 1 as side B, so swapping them would
    // swap the badges.
    QList<std::optional<QString>> addresses{data.sideA.badgeUrl, data.sideB.badgeUrl};
    co_return co_await report::build(std::move(data), std::move(addresses), makeReport);
}

} // namespace report
