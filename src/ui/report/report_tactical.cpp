/*
 * Builds the tactical section of a report as a list of layout blocks. tacticalSection() filters
 * the attack records, groups them into rows, asks the TacticalInsights functions for the deeper
 * cuts, and collects heading and table pairs before placing any of them. Only then does it decide
 * what travels together: the section header goes with the findings or else with the first table,
 * and the closing note with the last block. Fonts, cells and text cleaning come from the report
 * passed to the constructor, while the static helpers turn statistics into rows, colours and
 * labels.
 */
#include "ui/report/report_tactical.h"

#include "core/format.h"
#include "core/l10n.h"
#include "core/metric_labels.h"
#include "data/engines/tactical_text.h"
#include "data/models/tactical_slug.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace report {

using namespace tactical_insights;

namespace {

// The matrix subtitle spells out 10 and 6 in three languages, so these two limits and that text
// must change together.
constexpr int kMatrixArmies = 10;
constexpr int kMatrixLayouts = 6;
constexpr int kPlayerRows = 15;
// Height of a matrix cell in points, margins included; the coloured box inside is 3 points lower.
constexpr qreal kCellHeight = 26;

const QString kDash = QStringLiteral("—");

// No attacks gives 0 instead of a division by zero; 7 of 10 gives 0.7.
double rateOf(qint64 triples, qint64 n)
{
    return n > 0 ? double(triples) / double(n) : 0;
}

bool known(const QString &slug)
{
    return slug != TacticalAttackRecord::kUnclassified;
}

} // namespace

TacticalSections::TacticalSections(const ReportBase &report) : m_report(report) {}

// ---------------------------------------------------------------------------------------------
// Rows

TacticGroupRow TacticalSections::fromStat(const QString &label, const TacticStat &stat)
{
    // The values are positional and must stay in the field order of TacticGroupRow.
    return {label,         stat.attacks,   stat.triples,        stat.twoStars,
            stat.underTwo, stat.avgStars,  stat.avgDestruction, stat.avgDuration};
}

TacticGroupRow TacticalSections::tacticStats(const QString &name, const QList<TacticalAttackRecord> &records)
{
    return fromStat(name, TacticStat::of(records));
}

// Collects the records under the key the caller picks, turns each group into one row, and sorts by
// number of attacks, then by 3-star rate. The matrix relies on this order when it keeps only the
// first armies and layouts.
QList<TacticGroupRow> TacticalSections::groupBy(const QList<TacticalAttackRecord> &records,
                                                const std::function<QString(const TacticalAttackRecord &)> &key)
{
    // A QHash has no dependable iteration order, so the keys are also kept as first seen. With the
    // stable sort below, groups equal in attacks and rate stay in that order, and the same records
    // give the same table.
    QStringList order;
    QHash<QString, QList<TacticalAttackRecord>> groups;
    for (const TacticalAttackRecord &r : records) {
        const QString k = key(r);
        // An attack with an army but an unclassified layout counts in the army table and drops out
        // of the layout table, so the two tables may add up to different totals.
        if (!known(k))
            continue;
        auto it = groups.find(k);
        if (it == groups.end()) {
            order.append(k);
            it = groups.insert(k, {});
        }
        it->append(r);
    }
    QList<TacticGroupRow> rows;
    for (const QString &k : order)
        rows.append(tacticStats(k, groups.value(k)));
    std::stable_sort(rows.begin(), rows.end(), [](const TacticGroupRow &a, const TacticGroupRow &b) {
        if (a.n != b.n)
            return a.n > b.n;
        // Compared as products, so that equal rates are equal.
        return a.triples * b.n > b.triples * a.n;
    });
    return rows;
}

QString TacticalSections::tactic(const QString &slug)
{
    return tactical_slug::label(slug);
}

QList<TacticGroupRow> TacticalSections::timingRows(const QList<TacticalAttackRecord> &records)
{
    // The list below sets the order and the text of the rows; the map only supplies the figures. A
    // bucket that is absent or has no attacks gets no row, so the result may hold fewer than four.
    const std::map<TimeBucket, TacticStat> buckets = TacticalInsights::timeBuckets(records);
    const QList<QPair<TimeBucket, QString>> labels{
        {TimeBucket::quick, L10n::tr("Até 2:00", "Up to 2:00", "Hasta 2:00")},
        {TimeBucket::normal, QStringLiteral("2:00 a 2:40")},
        {TimeBucket::long_, QStringLiteral("2:40 a 2:57")},
        {TimeBucket::timedOut, L10n::tr("Esgotou o tempo (3:00)", "Ran out of time (3:00)", "Se acabó el tiempo (3:00)")},
    };
    QList<TacticGroupRow> out;
    for (const auto &[bucket, label] : labels)
        if (const auto it = buckets.find(bucket); it != buckets.end() && it->second.attacks > 0)
            out.append(fromStat(label, it->second));
    return out;
}

// Puts up to four cuts of the same records one below the other: order in the war, first attack or
// cleanup, target position, and town hall difference. One attack can count in several rows, so the
// attacks column is not meant to be summed.
QList<TacticGroupRow> TacticalSections::orderTargetRows(const QList<TacticalAttackRecord> &records)
{
    QList<TacticGroupRow> out;
    // Drops rows without attacks, so a band nobody hit leaves no line of zeros.
    const auto add = [&out](const QString &label, const TacticStat &stat) {
        if (stat.attacks > 0)
            out.append(fromStat(label, stat));
    };
    // An empty optional leaves out this whole cut; the other cuts do not depend on it.
    if (const std::optional<OrderSplit> order = TacticalInsights::orderSplit(records)) {
        add(L10n::tr("Abriu a guerra", "Opened the war", "Abrió la guerra"), order->opener);
        add(L10n::tr("Ataque do meio", "Middle attack", "Ataque del medio"), order->middle);
        add(L10n::tr("Fechou a guerra", "Closed the war", "Cerró la guerra"), order->closer);
    }
    if (const std::optional<CleanupSplit> cleanup = TacticalInsights::cleanupSplit(records)) {
        add(L10n::tr("Primeiro ataque na base", "First attack on the base", "Primer ataque en la base"),
            cleanup->first);
        add(L10n::tr("Limpeza (base já atacada)", "Cleanup (already attacked)", "Limpieza (ya atacada)"),
            cleanup->cleanup);
    }
    const std::map<TargetBand, TacticStat> targets = TacticalInsights::targetBands(records);
    const QList<QPair<TargetBand, QString>> targetLabels{
        {TargetBand::top, L10n::tr("Alvo no topo do mapa", "Target at the top of the map", "Objetivo en la parte alta")},
        {TargetBand::middle,
         L10n::tr("Alvo no meio do mapa", "Target in the middle of the map", "Objetivo en el medio")},
        {TargetBand::bottom,
         L10n::tr("Alvo no fundo do mapa", "Target at the bottom of the map", "Objetivo en el fondo")},
    };
    // Looked up with find, so a band missing from the map is skipped rather than shown as empty.
    for (const auto &[band, label] : targetLabels)
        if (const auto it = targets.find(band); it != targets.end())
            add(label, it->second);
    const std::map<TownhallBand, TacticStat> halls = TacticalInsights::townhallBands(records);
    const QList<QPair<TownhallBand, QString>> hallLabels{
        {TownhallBand::stronger, L10n::tr("Alvo com CV maior", "Higher town hall target", "Objetivo con CV mayor")},
        {TownhallBand::equal, L10n::tr("Alvo com o mesmo CV", "Same town hall target", "Objetivo con el mismo CV")},
        {TownhallBand::weaker, L10n::tr("Alvo com CV menor", "Lower town hall target", "Objetivo con CV menor")},
    };
    for (const auto &[band, label] : hallLabels)
        if (const auto it = halls.find(band); it != halls.end())
            add(label, it->second);
    return out;
}

// Both limits are inclusive: 3 of 4 is 0.75 and reads as good, 1 of 2 is 0.5 and gets the accent,
// 49 of 100 is bad. rateFill() uses the same limits and the legend states them in words, so the
// three change together.
QColor TacticalSections::rateText(double rate)
{
    if (rate >= 0.75)
        return palette::good;
    if (rate >= 0.5)
        return palette::accent;
    return palette::bad;
}

// The soft background that goes with rateText(); a matrix cell uses both for the same rate, so
// different limits would mix two colours in one cell.
QColor TacticalSections::rateFill(double rate)
{
    if (rate >= 0.75)
        return palette::goodSoft;
    if (rate >= 0.5)
        return palette::headerFill;
    return palette::badSoft;
}

// The rate followed by the attacks behind it. A stat of 2 attacks ends in "(2)*" and one of 3 in
// "(3)"; the legend explains the star as fewer than 3 attacks, so the limit is stated there too.
QString TacticalSections::statRate(const TacticStat &stat)
{
    QString out = Format::pct(rateOf(stat.triples, stat.attacks)) + QStringLiteral(" (")
                  + QString::number(stat.attacks) + QLatin1Char(')');
    if (stat.attacks < 3)
        out += QLatin1Char('*');
    return out;
}

// ---------------------------------------------------------------------------------------------
// Blocks

BlockPtr TacticalSections::sub(const QString &heading, const QString &subtitle) const
{
    const TextStyle headingStyle = m_report.text(10, true);
    // The heading gets exactly its measured width, so the subtitle can start right after it. The
    // cap at the page width matters for a long heading, which is then cut with an ellipsis instead
    // of running past the margin.
    QList<RowItem> items{{paragraph(heading, headingStyle, Qt::AlignLeft, false),
                          std::min(ReportBase::width(), textWidth(heading, headingStyle)), 0}};
    if (!subtitle.isEmpty()) {
        // With a fixed width of 0 and a flex of 1, the subtitle takes what the heading and the gap
        // leave, and wraps there.
        items.append({m_report.wrappedWithStars(m_report.clean(subtitle, {}, true),
                                                m_report.text(7.5, false, palette::muted)),
                      0, 1});
    }
    // The 6 points below belong to the heading block, so they move with it when it lands on
    // another page.
    return named(column({row(items, 6, Qt::AlignBottom), spacer(6)}), QStringLiteral("sub"));
}

TableRow TacticalSections::tacticHeader(const QStringList &cells, const QSet<int> &leftColumns) const
{
    return m_report.header(cells, leftColumns);
}

// One row per group with its counts, rate and averages. rawLabels tells what the row names are:
// false for army and layout slugs, which go through tactic(), true for names that are already
// translated, such as the timing and order cuts.
std::shared_ptr<const Table> TacticalSections::tacticTable(const QString &first, const QList<TacticGroupRow> &rows,
                                                           bool rawLabels) const
{
    // The column list, the header and the cells of each row share one order, so a column is added
    // in all three places. The fixed widths sum to 282 points and the name column takes whatever
    // remains.
    const QList<TableColumn> columns{{0, 3}, {40, 0}, {40, 0}, {38, 0}, {30, 0}, {30, 0}, {32, 0}, {36, 0}, {36, 0}};
    QList<TableRow> out{tacticHeader({first, L10n::tr("Ataques", "Attacks", "Ataques"), MetricLabels::tripleRateShort(),
                                      L10n::tr("Média", "Avg.", "Media"), QStringLiteral("3★"), QStringLiteral("2★"),
                                      QStringLiteral("<2★"), QStringLiteral("Destr."),
                                      L10n::tr("Tempo", "Time", "Tiempo")},
                                     {0})};
    for (int i = 0; i < rows.size(); ++i) {
        const TacticGroupRow &r = rows[i];
        const double rate = rateOf(r.triples, r.n);
        const double destruction = ReportBase::percent(r.avgDestruction);
        TableRow line;
        // The count under two stars turns red only when it is above zero, and an average time of 0
        // is shown as a dash, since it means no duration rather than an instant attack.
        line.cells = {
            m_report.cell(rawLabels ? m_report.clean(r.name) : tactic(r.name), Qt::AlignLeft, true),
            m_report.cell(QString::number(r.n)),
            m_report.cell(Format::pct(rate), Qt::AlignRight, true, rateText(rate)),
            m_report.widgetCell(m_report.stars(Format::dec2(r.avgStars), m_report.text(7.5), 6, Qt::AlignRight)),
            m_report.cell(QString::number(r.triples)),
            m_report.cell(QString::number(r.twos)),
            m_report.cell(QString::number(r.fails), Qt::AlignRight, false, r.fails > 0 ? palette::bad : palette::ink),
            m_report.cell(QString::number(std::llround(destruction)) + QLatin1Char('%')),
            m_report.cell(r.avgSeconds > 0 ? Format::duration(r.avgSeconds) : kDash),
        };
        // Counted from the first data row, so the header does not shift the striping.
        line.fill = ReportBase::zebra(i);
        out.append(line);
    }
    return m_report.table(columns, out);
}

// Crosses armies (rows) with layouts (columns), in the order of the two lists. Records whose army
// or layout is not listed are summed too, but no cell reads them.
std::shared_ptr<const Table> TacticalSections::matrix(const QList<TacticalAttackRecord> &records,
                                                      const QStringList &armies, const QStringList &layouts) const
{
    // One pass adds each record to its pair's running sum, so the cells below only look up a key
    // instead of scanning the records again.
    QHash<QPair<QString, QString>, TacticStat::Sum> pairs;
    for (const TacticalAttackRecord &r : records)
        pairs[{r.army, r.baseStyle}].add(r);

    // Only flex shares are used, so the table fits the width whatever the number of layouts. With
    // six, the army column gets 2.2 of 8.2 parts, about 27%, and each layout about 12%.
    QList<TableColumn> columns{{0, 2.2}};
    // Built by hand rather than with tacticHeader(), because layout names are centred and may wrap
    // onto a second line in their narrow columns.
    TableRow head;
    head.cells.append(m_report.cell(L10n::tr("Exército", "Army", "Ejército"), Qt::AlignLeft, true));
    for (const QString &layout : layouts) {
        columns.append({0, 1});
        head.cells.append(paragraph(tactic(layout), m_report.text(7, true), Qt::AlignHCenter, true, 2));
    }
    head.fill = palette::headerFill;

    QList<TableRow> rows{head};
    for (int i = 0; i < armies.size(); ++i) {
        TableRow line;
        line.cells.append(
            paragraph(tactic(armies[i]), m_report.text(7.5, true), Qt::AlignLeft | Qt::AlignVCenter, false));
        for (const QString &layout : layouts) {
            const auto it = pairs.constFind({armies[i], layout});
            // A pair that never met gets a dash. That is not the same as 0%, which stands for
            // attacks that were made and brought no 3-star result.
            if (it == pairs.constEnd()) {
                const BlockPtr dash = paragraph(kDash, m_report.text(7.5, false, palette::muted), Qt::AlignHCenter, false);
                // Equal padding above and below brings the cell to the height of the filled ones:
                // a dash 10 points high gets 8 on each side. The lower bound of 0 keeps the
                // padding from going negative when the text is taller than the cell.
                const qreal pad = std::max<qreal>(0, (kCellHeight - dash->height(20)) / 2);
                line.cells.append(box(dash, {std::nullopt, std::nullopt, 0, 0, QMarginsF(0, pad, 0, pad)}));
                continue;
            }
            const TacticStat stat = it->result();
            const double rate = stat.hitRate();
            const BlockPtr value =
                paragraph(Format::pct(rate), m_report.text(8, true, rateText(rate)), Qt::AlignHCenter, false);
            const BlockPtr count = paragraph(QString::number(stat.attacks) + QLatin1Char(' ')
                                                 + L10n::tr("atq.", "att.", "atq."),
                                             m_report.text(6, false, palette::muted), Qt::AlignHCenter, false);
            // Leaves room for the outer margin of 1.5 points above and below, so 23 of the 26
            // points remain. Lines of 11 and 8 points then leave 2 points of padding on each side.
            const qreal inner = kCellHeight - 3;
            const qreal pad = std::max<qreal>(0, (inner - value->height(20) - count->height(20)) / 2);
            const BlockPtr filled =
                box(column({value, count}), {rateFill(rate), std::nullopt, 0, 4, QMarginsF(0, pad, 0, pad)});
            // The outer box has no fill; its margin separates neighbouring coloured cells and lets
            // the row's stripe show between them.
            line.cells.append(box(filled, {std::nullopt, std::nullopt, 0, 0, QMarginsF(1.5, 1.5, 1.5, 1.5)}));
        }
        line.fill = ReportBase::zebra(i);
        rows.append(line);
    }
    return m_report.table(columns, rows);
}

BlockPtr TacticalSections::statRateCell(const TacticStat &stat) const
{
    // The colour follows the rate alone, so a cell can be green and still carry the star for few
    // attacks.
    return m_report.cell(statRate(stat), Qt::AlignRight, true, rateText(stat.hitRate()));
}

// For each layout, the army that did best and the one that did worst, as picked by the caller. The
// rows keep the order of the picks.
std::shared_ptr<const Table> TacticalSections::counters(const QList<CounterPick> &picks,
                                                        const QHash<QString, qint64> &layoutAttacks) const
{
    const QString rateLabel = L10n::tr("Taxa 3★", "3★ rate", "Tasa 3★");
    const QList<TableColumn> columns{{0, 2}, {40, 0}, {0, 2.2}, {58, 0}, {0, 2.2}, {58, 0}};
    QList<TableRow> rows{tacticHeader({L10n::tr("Layout", "Layout", "Diseño"), L10n::tr("Ataques", "Attacks", "Ataques"),
                                       L10n::tr("Melhor exército", "Best army", "Mejor ejército"), rateLabel,
                                       L10n::tr("Pior exército", "Worst army", "Peor ejército"), rateLabel},
                                      {0, 2, 4})};
    for (int i = 0; i < picks.size(); ++i) {
        const CounterPick &pick = picks[i];
        TableRow line;
        // The attacks column shows the layout's total over all its armies, falling back to the
        // best army's own attacks if the layout is not in the hash. A pick without a worst army
        // shows dashes in both of its columns, so the row keeps its six cells.
        line.cells = {
            m_report.cell(tactic(pick.base), Qt::AlignLeft, true),
            m_report.cell(QString::number(layoutAttacks.value(pick.base, pick.bestStat.attacks))),
            m_report.cell(tactic(pick.bestArmy), Qt::AlignLeft, true, palette::good),
            statRateCell(pick.bestStat),
            pick.worst ? m_report.cell(tactic(pick.worst->army), Qt::AlignLeft)
                       : m_report.cell(kDash, Qt::AlignLeft, false, palette::muted),
            pick.worst ? statRateCell(pick.worst->stat) : m_report.cell(kDash, Qt::AlignRight, false, palette::muted),
        };
        line.fill = ReportBase::zebra(i);
        rows.append(line);
    }
    return m_report.table(columns, rows);
}

// One line of entries; what does not fit is cut at the cell's edge (several runs are clipped,
// not ellipsed).
BlockPtr TacticalSections::armiesCell(const QStringList &entries) const
{
    const TextStyle style = m_report.text(7.5);
    QList<TextRun> runs;
    for (int i = 0; i < entries.size(); ++i)
        runs.append({(i > 0 ? QStringLiteral("  ·  ") : QString()) + entries[i], style, {}});
    // A single run would be cut with an ellipsis, so a lone entry gets an empty second run and is
    // clipped like the longer lists. With no entries, the empty run still gives the paragraph
    // something to hold.
    if (runs.size() < 2)
        runs.append({QString(), style, {}});
    return paragraph(runs, Qt::AlignLeft, false);
}

std::shared_ptr<const Table> TacticalSections::playerArmies(const QList<PlayerArmyRow> &list) const
{
    const QList<TableColumn> columns{{0, 2.2}, {40, 0}, {44, 0}, {0, 4.5}};
    QList<TableRow> rows{tacticHeader({L10n::tr("Jogador", "Player", "Jugador"), L10n::tr("Ataques", "Attacks", "Ataques"),
                                       MetricLabels::tripleRateShort(),
                                       L10n::tr("Exércitos (3★ / ataques)", "Armies (3★ / attacks)",
                                                "Ejércitos (3★ / ataques)")},
                                      {0, 3})};
    const QString best = L10n::tr("melhor", "best", "mejor");
    // Players beyond the limit are left out, and nothing is sorted here: the order of the incoming
    // list decides who is shown.
    for (int i = 0; i < std::min<qsizetype>(list.size(), kPlayerRows); ++i) {
        const PlayerArmyRow &p = list[i];
        QStringList entries;
        for (const ArmyLine &a : p.armies) {
            // An entry reads as 3-star results over attacks: 3 out of 5 gives the army's name,
            // then "3/5", then "(best)" in the report's language if it is the player's best army.
            QString entry = tactic(a.army) + QLatin1Char(' ') + QString::number(a.stat.triples) + QLatin1Char('/')
                            + QString::number(a.stat.attacks);
            if (p.bestArmy && *p.bestArmy == a.army)
                entry += QStringLiteral(" (") + best + QLatin1Char(')');
            entries.append(entry);
        }
        // Taken over all the player's armies, so it can differ from the rate of each single entry
        // beside it.
        const double rate = p.overall.hitRate();
        TableRow line;
        line.cells = {
            m_report.cell(m_report.clean(p.name, p.tag), Qt::AlignLeft, true),
            m_report.cell(QString::number(p.overall.attacks)),
            m_report.cell(Format::pct(rate), Qt::AlignRight, true, rateText(rate)),
            armiesCell(entries),
        };
        line.fill = ReportBase::zebra(i);
        rows.append(line);
    }
    return m_report.table(columns, rows);
}

BlockPtr TacticalSections::findingsList(const QList<TacticalFinding> &findings) const
{
    const TextStyle bulletStyle = m_report.text(9, true, palette::accent);
    const QString bullet = QStringLiteral("•  ");
    // Measuring the bullet gives its column a fixed width, so the wrapped lines of a finding align
    // with the text and not with the bullet.
    const qreal bulletWidth = textWidth(bullet, bulletStyle);
    BlockList lines;
    // At most six findings are listed, the first ones in the order received. The caller keeps this
    // list in one block with the section header, so its length also decides how much must fit on
    // one page.
    for (int i = 0; i < std::min<qsizetype>(findings.size(), 6); ++i) {
        const TacticalFinding &f = findings[i];
        QString sentence = tactical_text::tacticalFindingText(f);
        // A finding about coverage stands without a confidence label; the others get one derived
        // from the number of attacks behind them.
        if (f.kind != FindingKind::coverage)
            sentence += QStringLiteral(" (")
                        + tactical_text::tacticalConfidenceLabel(tactical_text::confidenceOf(f.stat.attacks))
                        + QLatin1Char(')');
        lines.append(row({{paragraph(bullet, bulletStyle, Qt::AlignLeft, false), bulletWidth, 0},
                          {m_report.wrappedWithStars(m_report.clean(sentence, {}, true), m_report.text(9)), 0, 1}}));
        lines.append(spacer(4));
    }
    return named(column(lines), QStringLiteral("findings"));
}

// ---------------------------------------------------------------------------------------------
// The section

BlockList TacticalSections::tacticalSection(const QList<TacticalAttackRecord> &records, bool perWar) const
{
    // Two nested sets. The classified attacks feed the tables that look at one thing at a time,
    // such as armies or layouts; the tagged ones, a subset, feed the matrix and the counters,
    // where army and layout are crossed.
    QList<TacticalAttackRecord> classified, tagged;
    for (const TacticalAttackRecord &r : records) {
        if (!r.isClassified())
            continue;
        classified.append(r);
        if (isFullyTagged(r))
            tagged.append(r);
    }
    // Counts classified attacks against all records, so with 40 of 55 the reader sees how much of
    // the period the section rests on.
    const BlockPtr header = m_report.section(
        L10n::tr("Inteligência Tática", "Tactical Intelligence", "Inteligencia Táctica"),
        QString::number(classified.size())
            + L10n::tr(" de ", " of ", " de ") + QString::number(records.size())
            + L10n::tr(" ataques com exército ou base informados", " attacks with army or base set",
                       " ataques con ejército o base informados"));

    // Returns early with the header and a hint, kept together on one page. The code below can
    // therefore count on at least one classified attack.
    if (classified.isEmpty()) {
        const BlockPtr empty = paragraph(
            L10n::tr("Nenhum ataque do período tem exército ou base informados. Para ver esta análise, informe o "
                     "exército e a base atacada nos ataques das guerras, no app.",
                     "No attack in the period has an army or base set. To see this analysis, set the army and "
                     "attacked base on the war attacks, in the app.",
                     "Ningún ataque del período tiene ejército o base informados. Para ver este análisis, indica el "
                     "ejército y la base atacada en los ataques de las guerras, en la app."),
            m_report.text(9, false, palette::muted));
        return {spacer(18), named(keep({header, empty}), QStringLiteral("tactical"))};
    }

    const auto byArmy = [](const TacticalAttackRecord &r) { return r.army; };
    const auto byLayout = [](const TacticalAttackRecord &r) { return r.baseStyle; };
    const QList<TacticGroupRow> armyRows = groupBy(classified, byArmy);
    const QList<TacticGroupRow> layoutRows = groupBy(classified, byLayout);
    // Ranked again on the tagged attacks only. Taken from armyRows, the matrix could give one of
    // its rows to an army whose attacks all lack a layout, and that row would hold nothing but
    // dashes.
    const QList<TacticGroupRow> taggedArmies = groupBy(tagged, byArmy);
    const QList<TacticGroupRow> taggedLayouts = groupBy(tagged, byLayout);
    QStringList matrixArmies, matrixLayouts;
    // Taking the first names is enough, since groupBy() puts the groups with the most attacks
    // first.
    for (int i = 0; i < std::min<qsizetype>(taggedArmies.size(), kMatrixArmies); ++i)
        matrixArmies.append(taggedArmies[i].name);
    for (int i = 0; i < std::min<qsizetype>(taggedLayouts.size(), kMatrixLayouts); ++i)
        matrixLayouts.append(taggedLayouts[i].name);
    // Only decides whether the subtitle mentions the limits; with exactly 10 armies and 6 layouts
    // nothing was cut, so it stays silent.
    const bool capped = taggedArmies.size() > kMatrixArmies || taggedLayouts.size() > kMatrixLayouts;

    // The calls below do not share one input: counters take the tagged attacks, findings and gaps
    // all records, and the rest the classified ones. Swapping the lists compiles without complaint
    // but changes the figures.
    const QList<CounterPick> picks = TacticalInsights::counters(tagged);
    const QList<TacticalFinding> findings = TacticalInsights::findings(records);
    const QList<TestGap> gaps = TacticalInsights::gaps(records);
    const QList<PlayerArmyRow> players = TacticalInsights::playerArmies(classified);
    const bool confounded = TacticalInsights::orderTargetConfounded(classified);
    const QList<TacticGroupRow> orderRows = orderTargetRows(classified);
    const QList<TacticGroupRow> timing = timingRows(classified);

    // Tables are gathered first and placed later, because the first and the last one are treated
    // differently and which ones they are depends on the data. A block marked whole is kept in one
    // piece instead of being sliced across pages.
    struct TableBlock {
        BlockPtr heading;
        std::shared_ptr<const Table> table;
        bool whole = false;
    };
    QList<TableBlock> blocks;
    if (!armyRows.isEmpty())
        blocks.append({sub(L10n::tr("Por exército", "By army", "Por ejército")),
                       tacticTable(L10n::tr("Exército", "Army", "Ejército"), armyRows)});
    if (!layoutRows.isEmpty())
        blocks.append({sub(L10n::tr("Por layout de base", "By base layout", "Por diseño de base")),
                       tacticTable(L10n::tr("Layout", "Layout", "Diseño"), layoutRows)});
    // Both lists are needed: without armies there would be no rows, and without layouts no columns
    // beside the name.
    if (!matrixArmies.isEmpty() && !matrixLayouts.isEmpty())
        blocks.append(
            {sub(L10n::tr("Exército x layout de base", "Army x base layout", "Ejército x diseño de base"),
                 capped ? L10n::tr("Taxa de 3★ de cada combinação · os 10 exércitos e 6 layouts com mais ataques",
                                   "3★ rate of each pairing · the 10 armies and 6 layouts with the most attacks",
                                   "Tasa de 3★ de cada combinación · los 10 ejércitos y 6 diseños con más ataques")
                        : L10n::tr("Taxa de 3★ de cada combinação", "3★ rate of each pairing",
                                   "Tasa de 3★ de cada combinación")),
             matrix(tagged, matrixArmies, matrixLayouts), true});
    if (!picks.isEmpty()) {
        // Totals over every tagged attack on the layout, which the picks do not carry.
        QHash<QString, qint64> layoutAttacks;
        for (const TacticGroupRow &r : taggedLayouts)
            layoutAttacks.insert(r.name, r.n);
        blocks.append({sub(L10n::tr("Counters por layout", "Counters by layout", "Counters por diseño"),
                           L10n::tr("O exército que mais rendeu e o que menos rendeu contra cada layout",
                                    "The army that did best and the one that did worst against each layout",
                                    "El ejército que más rindió y el que menos rindió contra cada diseño")),
                       counters(picks, layoutAttacks)});
    }
    // Left out when the caller asks for the per-war form, and when there is only one player, as
    // there is nobody to compare with.
    if (!perWar && players.size() >= 2)
        blocks.append({sub(L10n::tr("Quem ataca com o quê", "Who attacks with what", "Quién ataca con qué"),
                           L10n::tr("Cada jogador com os exércitos que usou · \"melhor\" só com pelo menos 2 ataques",
                                    "Each player with the armies they used · \"best\" only with at least 2 attacks",
                                    "Cada jugador con los ejércitos que usó · \"mejor\" solo con al menos 2 ataques")),
                       playerArmies(players)});
    // When order and target position coincide, the rows are still shown; only the subtitle
    // changes, to warn that the cuts repeat one effect.
    if (!orderRows.isEmpty())
        blocks.append(
            {sub(L10n::tr("Ordem e alvo", "Order and target", "Orden y objetivo"),
                 confounded
                     ? L10n::tr("Neste formato a ordem do ataque e a posição do alvo coincidem: os recortes mostram "
                                "o mesmo efeito",
                                "In this format attack order and target position coincide: the cuts show the same "
                                "effect",
                                "En este formato el orden del ataque y la posición del objetivo coinciden: los cortes "
                                "muestran el mismo efecto")
                     : L10n::tr("Só guerras com a ordem dos ataques gravada", "Only wars with the attack order recorded",
                                "Solo guerras con el orden de los ataques grabado")),
             tacticTable(L10n::tr("Recorte", "Cut", "Corte"), orderRows, true)});
    // A single duration band would have nothing to be compared with, so at least two are required.
    if (timing.size() >= 2)
        blocks.append({sub(L10n::tr("Tempo dos ataques", "Attack timing", "Tiempo de los ataques"),
                           L10n::tr("Quanto tempo cada ataque levou e o que rendeu",
                                    "How long each attack took and what it returned", "Cuánto tardó cada ataque y qué rindió")),
                       tacticTable(L10n::tr("Duração", "Duration", "Duración"), timing, true)});

    BlockList out;
    const bool hasFindings = !findings.isEmpty();
    // The findings open the section and carry its header. The loop below checks the same flag, so
    // the header appears once, either here or over the first table.
    if (hasFindings) {
        out.append(spacer(18));
        out.append(named(keep({header, sub(L10n::tr("Achados", "Findings", "Hallazgos")), findingsList(findings)}),
                         QStringLiteral("tactical")));
    }
    // Repeats in words the limits used in code: 75% and 50% from rateText() and rateFill(), and
    // fewer than 3 attacks from statRate(). A change there needs a change in all three languages
    // here.
    QString legend = L10n::tr(
        "Taxa de 3★: ataques de 3 estrelas, do total. Cores: verde a partir de 75%, âmbar de 50% a 75%, vermelho "
        "abaixo de 50%. Entre parênteses, o número de ataques. Nos counters, quem tem poucos ataques pesa menos (1 de "
        "1 não passa na frente de 9 de 10) e * marca menos de 3 ataques: ainda não é uma recomendação firme.",
        "3★ rate: 3-star attacks, out of the total. Colors: green from 75%, amber from 50% to 75%, red under 50%. In "
        "parentheses, the number of attacks. In the counters, armies with few attacks weigh less (1 of 1 does not "
        "beat 9 of 10) and * marks fewer than 3 attacks: not a firm recommendation yet.",
        "Tasa de 3★: ataques de 3 estrellas, del total. Colores: verde desde 75%, ámbar de 50% a 75%, rojo bajo 50%. "
        "Entre paréntesis, el número de ataques. En los counters, quien tiene pocos ataques pesa menos (1 de 1 no "
        "supera a 9 de 10) y * marca menos de 3 ataques: aún no es una recomendación firme.");
    // Looks at all records, including those without army or layout. An attack order of 0 stands
    // for a war recorded without the order, and one such record is enough to add the sentence.
    if (std::any_of(records.begin(), records.end(), [](const TacticalAttackRecord &r) { return r.attackOrder == 0; }))
        legend += QLatin1Char(' ')
                  + L10n::tr("Nas guerras gravadas sem a ordem dos ataques, cada jogador conta como um ataque por "
                             "guerra, com a média das estrelas.",
                             "In wars recorded without the attack order, each player counts as one attack per war, "
                             "with the average of the stars.",
                             "En las guerras grabadas sin el orden de los ataques, cada jugador cuenta como un ataque "
                             "por guerra, con la media de las estrellas.");
    // The note's stars are icons, so it is wrapped here rather than as a plain paragraph. It goes with
    // the section's last block, so that it never stands alone at the top of a page.
    const BlockPtr note = named(column({spacer(2), m_report.wrappedWithStars(legend, m_report.text(6.5, false, palette::muted))}),
                                QStringLiteral("tactical-note"));
    for (int i = 0; i < blocks.size(); ++i) {
        const TableBlock &b = blocks[i];
        // The note goes under the last table only when no block of untested pairs follows;
        // otherwise that block carries it, so it is not printed twice.
        const BlockPtr footer = i + 1 == blocks.size() && gaps.isEmpty() ? note : BlockPtr();
        // The wider space separates the section from what precedes it, and is used here only if
        // the findings have not already added it.
        out.append(spacer(i == 0 && !hasFindings ? 18 : 12));
        // Without findings the section's heading travels with the first table's heading.
        const BlockPtr heading = i == 0 && !hasFindings ? column({header, b.heading}) : b.heading;
        // A whole block is kept together with its heading, while the others may run over several
        // pages with the heading on the first slice. The footer is passed to keep() only when
        // there is one, so its list holds no null block.
        if (b.whole)
            out.append(footer ? keep({heading, b.table, footer}) : keep({heading, b.table}));
        else
            out.append(m_report.titledTable(heading, b.table, footer));
    }
    // Closes the section with the pairs that were never tried, each written as army x layout and
    // joined into one wrapping paragraph. The note sits in the same kept block, so it follows the
    // pairs to whichever page they land on.
    if (!gaps.isEmpty()) {
        QStringList pairs;
        for (const TestGap &g : gaps)
            pairs.append(tactic(g.army) + QStringLiteral(" x ") + tactic(g.base));
        out.append(spacer(10));
        out.append(keep({sub(L10n::tr("Ainda não testado", "Not tested yet", "Aún sin probar"),
                             L10n::tr("Exércitos e layouts muito usados que nunca foram cruzados",
                                      "Armies and layouts used a lot but never paired",
                                      "Ejércitos y diseños muy usados que nunca se cruzaron")),
                         paragraph(pairs.join(QStringLiteral("   ·   ")), m_report.text(8.5)), note}));
    }
    return out;
}

} // namespace report
