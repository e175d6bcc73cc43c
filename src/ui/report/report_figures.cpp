// The report blocks that open a report and draw its figures: the cover with its brand block and
// chips, the period summary tiles and table, line graphs, donuts and change lines.

#include "ui/report/report_base.h"

#include "core/format.h"
#include "core/l10n.h"
#include "data/models/date_period.h"
#include "data/models/performance.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace report {

namespace {

// Serves between columns and between rows; kpiTileSize must subtract the same gap that kpis gives
// to the flow.
constexpr qreal kTileGap = 8;
constexpr qreal kKpiTileHeight = 98;
// The side is a full width, while the hole below is a radius. With the 1 point inset in donut the
// outer radius is 45, so the ring is 45 - 26 = 19 thick.
constexpr qreal kDonutSide = 92;
constexpr qreal kDonutHole = 26;

// A value's text by the metric's kind, as the period table writes it.
QString byKind(const HubMetric &metric, double value)
{
    switch (metric.kind()) {
    case MetricKind::pct:
        return Format::pct(value);
    case MetricKind::dec:
        return Format::dec2(value);
    case MetricKind::count:
        return Format::intf(value);
    case MetricKind::duration:
        return Format::duration(value);
    }
    // Reached only for a kind outside the cases above; it is then written as a whole number.
    return Format::intf(value);
}

// An absent metric reads as 0, the same as a real zero, so callers test contains before they treat
// two values as comparable.
double valueIn(const MetricMap &map, const HubMetric &metric)
{
    const double *v = map.find(metric);
    return v ? *v : 0.0;
}

// The ring of one slice, from `start` degrees over `span` degrees (counter-clockwise positive).
QPainterPath ringSlice(const QRectF &outer, const QRectF &inner, qreal start, qreal span)
{
    QPainterPath path;
    // A single slice spans the whole circle, and an arc path would then show a seam where its ends
    // meet. Two ellipses with the odd-even rule give a closed ring with the hole left empty.
    if (std::abs(span) >= 359.999) {
        path.addEllipse(outer);
        path.addEllipse(inner);
        path.setFillRule(Qt::OddEvenFill);
        return path;
    }
    // The path runs along the outer arc, then back along the inner one from the end angle, hence
    // the negated span. arcTo adds the straight edge between the arcs and closeSubpath adds the
    // last one.
    path.arcMoveTo(outer, start);
    path.arcTo(outer, start, span);
    path.arcTo(inner, start + span, -span);
    path.closeSubpath();
    return path;
}

} // namespace

// Three tiles and two gaps fill the width: a width of 500 gives (500 - 16) / 3, about 161.3 for
// each tile.
QSizeF ReportBase::kpiTileSize()
{
    return {(width() - 2 * kTileGap) / 3, kKpiTileHeight};
}

// Pads only 0 to 9, so 7 gives "07"; larger and negative numbers are written as they are.
QString ReportBase::two(int n)
{
    return n >= 0 && n < 10 ? QStringLiteral("0") + QString::number(n) : QString::number(n);
}

// The order is day, month, year whatever the language, as in "04/03/2025".
QString ReportBase::date(const QDate &day)
{
    return two(day.day()) + QLatin1Char('/') + two(day.month()) + QLatin1Char('/') + QString::number(day.year());
}

QString ReportBase::range(const DatePeriod &period)
{
    return date(period.from().date()) + QStringLiteral(" – ") + date(period.to().date());
}

// The count is recovered from the fraction, so it must be rounded: 0.333 of 3 is 0.999 and prints
// as 1.
QString ReportBase::share(qint64 total, double fraction)
{
    return Format::pct(fraction) + QStringLiteral(" (") + QString::number(std::llround(fraction * double(total)))
           + QLatin1Char(')');
}

// Values above 0 and up to 1 are taken as fractions, the rest as percents already: 0.85 gives 85,
// 85 stays 85 and 1 gives 100. Zero and negative values pass unchanged.
double ReportBase::percent(double x)
{
    return x > 0 && x <= 1 ? x * 100 : x;
}

QString ReportBase::sameAsBefore()
{
    return L10n::tr("igual ao anterior", "same as before", "igual al anterior");
}

// ---------------------------------------------------------------------------------------------
// Cover

namespace {

// cover measures this line to size the brand column and brand prints it. Both pass job().now, so
// the measured and the printed text are the same.
QString generatedLine(const QDateTime &now)
{
    const QString clock = ReportBase::two(now.time().hour()) + QLatin1Char(':') + ReportBase::two(now.time().minute());
    return L10n::tr(QStringLiteral("Gerado em %1 às %2"), QStringLiteral("Generated on %1 at %2"),
                    QStringLiteral("Generado el %1 a las %2"))
        .arg(ReportBase::date(now.date()), clock);
}

} // namespace

BlockPtr ReportBase::brand() const
{
    BlockList parts;
    // The stretching empty cell pushes the 44 wide icon to the right edge, in line with the
    // right-aligned text below. Without an icon the row is left out.
    if (!m_icon.isNull())
        parts.append(row({{spacer(0), 0, 1}, {image(m_icon, 44, 10), 44, 0}}));
    parts.append(paragraph(QStringLiteral("Velloran"), title(11, palette::accent), Qt::AlignRight, false));
    parts.append(paragraph(generatedLine(job().now), text(7, false, palette::muted), Qt::AlignRight, false));
    return column(parts, 3);
}

BlockPtr ReportBase::chips(const CoverRows &rows) const
{
    QList<FlowItem> items;
    const TextStyle label = text(8, false, palette::muted);
    const TextStyle value = text(8, true);
    for (const auto &[name, shown] : rows) {
        QList<InlinePiece> pieces;
        // A row without a name becomes a chip with the value alone, without a stray colon.
        if (!name.isEmpty())
            pieces.append({name + QStringLiteral(": "), label, 0, 0, 0});
        // Star characters in the value are replaced by drawn gold stars. Splitting gives one part
        // more than there are stars, so a star goes after each part but the last: "3★ 2" gives
        // "3", a star and " 2". Empty parts add no text, so a value of two stars alone still
        // yields two.
        const QStringList parts = shown.split(QChar(kStar));
        for (int i = 0; i < parts.size(); ++i) {
            if (!parts[i].isEmpty())
                pieces.append({parts[i], value, 0, 0, 0});
            if (i + 1 < parts.size())
                pieces.append({{}, {value.font, palette::gold}, 7, -1, 0});
        }
        const BoxStyle style{palette::white, palette::hairline, 0.6, 6, QMarginsF(7, 4, 7, 4)};
        // The flow needs the chip's width in advance: the text, 7 points of padding on either side
        // and 1 point to spare. A change to the padding above must be carried into the 15.
        items.append({box(inlineRow(pieces), style), inlineRowWidth(pieces) + 15, 0});
    }
    return flow(items, 6, 6);
}

BlockPtr ReportBase::cover(const CoverRows &rows, const QString &subject, const QString &kind, const QString &name,
                           BlockPtr pictureBlock) const
{
    const BlockPtr brandBlock = brand();
    const TextStyle generatedStyle = text(7, false, palette::muted);
    // The brand texts do not wrap, so their column gets the widest of the two lines and the 44
    // point icon. Font sizes or the icon width changed in brand must be changed here as well.
    const qreal brandWidth = std::max<qreal>({textWidth(QStringLiteral("Velloran"), title(11)),
                                              textWidth(generatedLine(job().now), generatedStyle), 44});
    const BlockPtr identity = column({paragraph(kind, text(8, true, palette::accent), Qt::AlignLeft, false),
                                      paragraph(name, title(22), Qt::AlignLeft, true, 2),
                                      paragraph(subject, text(9, true, palette::muted), Qt::AlignLeft, true)},
                                     3);
    // The picture and the brand have fixed widths; the identity column takes what is left, so a
    // long name wraps instead of pushing the brand out.
    const BlockPtr top = row({{std::move(pictureBlock), 64, 0}, {identity, 0, 1}, {brandBlock, brandWidth, 0}}, 14,
                             Qt::AlignTop);
    BlockList parts{top};
    // Without rows nothing is appended, which also avoids the gap of 14 under the top row.
    if (!rows.isEmpty())
        parts.append(chips(rows));
    return named(box(column(parts, 14), card(16)), QStringLiteral("cover"));
}

// ---------------------------------------------------------------------------------------------
// Period summary

BlockPtr ReportBase::tile(const QString &heading, const QString &subtitle, BlockList body) const
{
    BlockList parts{paragraph(heading, text(8, true), Qt::AlignLeft, false)};
    parts.append(wrappedWithStars(subtitle, text(6.5, false, palette::muted)));
    parts.append(spacer(4));
    // Appending the list adds its blocks one by one, so the column's spacing of 2 also applies
    // between the value, the extra line and the change line.
    parts.append(body);
    // Title, a subtitle of up to two lines, the value, an extra line and a change line fit the
    // shortest tile (92 pt).
    BoxStyle style = card(9);
    style.padding = QMarginsF(9, 7, 9, 7);
    return box(column(parts, 2), style);
}

BlockPtr ReportBase::kpis(const QList<HubMetric> &metrics, const MetricMap &current,
                          const std::optional<MetricMap> &compare, const QHash<int, QString> &extra,
                          const QList<MoreTile> &more) const
{
    const QSizeF size = kpiTileSize();
    QList<FlowItem> items;
    for (const HubMetric &metric : metrics) {
        // A metric missing from the current period still gets its tile, showing the value for 0,
        // but no change line, because contains is tested below.
        const double now = valueIn(current, metric);
        BlockList body;
        const TextStyle big = num(18);
        if (metric.value() == HubMetric::stars)
            body.append(stars(metric.format(now), big, 13, Qt::AlignLeft));
        else
            body.append(paragraph(metric.format(now), big, Qt::AlignLeft, false));
        // The extra lines are keyed by the metric's index, not by its position in the list, so
        // reordering the metrics does not mix them up.
        if (const auto it = extra.constFind(metric.index()); it != extra.constEnd())
            body.append(paragraph(*it, text(7.5, true, palette::muted), Qt::AlignLeft, false));
        if (compare && current.contains(metric) && compare->contains(metric)) {
            // The difference is taken between normalized values, and the same number feeds both
            // the text and the direction. They cannot disagree about a rise or a fall.
            const double diff = metric.normalize(now) - metric.normalize(valueIn(*compare, metric));
            body.append(change(metric.formatDelta(diff), metric.higherIsBetter(), diff));
        }
        items.append({tile(metric.label(), metric.subtitle(), body), size.width(), size.height()});
    }
    // The additional tiles have the same size and follow in the same flow, so they fill up the
    // last row of metrics before starting a new one.
    for (const MoreTile &extraTile : more)
        items.append({tile(extraTile.title, extraTile.subtitle, {extraTile.value}), size.width(), size.height()});
    return named(flow(items, kTileGap, kTileGap), QStringLiteral("kpis"));
}

BlockPtr ReportBase::periodTable(const QList<HubMetric> &metrics, const MetricMap &current,
                                 const MetricMap &compare) const
{
    QList<TableRow> rows;
    rows.append({{tableCell(L10n::tr("Métrica", "Metric", "Métrica"), true, palette::ink, false),
                  tableCell(L10n::tr("Período atual", "Current period", "Período actual"), true),
                  tableCell(L10n::tr("Período anterior", "Previous period", "Período anterior"), true),
                  tableCell(L10n::tr("Variação", "Change", "Variación"), true)},
                 palette::headerFill});
    for (const HubMetric &metric : metrics) {
        const double now = valueIn(current, metric);
        const double before = valueIn(compare, metric);
        // The table needs a cell in every column, so a metric missing from either period gets a
        // difference of 0 and reads as unchanged; kpis leaves the change line out instead.
        const double diff = current.contains(metric) && compare.contains(metric)
                                ? metric.normalize(now) - metric.normalize(before)
                                : 0.0;
        rows.append({{paragraph(metric.label(), text(8), Qt::AlignLeft, true),
                      paragraph(byKind(metric, now), text(8, true), Qt::AlignRight, false),
                      paragraph(byKind(metric, before), text(8, false, palette::muted), Qt::AlignRight, false),
                      change(metric.formatDelta(diff), metric.higherIsBetter(), diff, Qt::AlignRight)},
                     std::nullopt});
    }
    return table({{0, 2.2}, {0, 1.4}, {0, 1.4}, {0, 1.2}}, rows, 0.5, false);
}

BlockList ReportBase::summarySections(const QList<HubMetric> &metrics, const MetricMap &current,
                                      const std::optional<MetricMap> &compare, const QHash<int, QString> &extra,
                                      const QList<MoreTile> &more) const
{
    const QString subtitle = compare ? L10n::tr("Variação contra o período anterior", "Change vs the previous period",
                                                "Variación frente al período anterior")
                                     : QString();
    // The heading and the tiles go into one kept block, so the section title belongs with its
    // content. The table below is grouped with its own heading in the same way.
    BlockList out{named(keep({section(L10n::tr("Resumo do período", "Period summary", "Resumen del período"), subtitle),
                              kpis(metrics, current, compare, extra, more)}),
                        QStringLiteral("summary"))};
    // The table takes a plain map, so the optional is opened only inside this check; kpis gets the
    // optional itself and decides tile by tile.
    if (compare) {
        out.append(spacer(10));
        out.append(named(keep({section(L10n::tr("Comparação com o período anterior",
                                                "Comparison with the previous period",
                                                "Comparación con el período anterior")),
                               periodTable(metrics, current, *compare)}),
                         QStringLiteral("period table")));
    }
    return out;
}

BlockPtr ReportBase::fewWars() const
{
    return paragraph(L10n::tr("Poucas guerras no período para mostrar a evolução.",
                              "Too few wars in the period to show the trend.",
                              "Pocas guerras en el período para mostrar la evolución."),
                     text(9, false, palette::muted));
}

// ---------------------------------------------------------------------------------------------
// Graphs

QStringList ReportBase::dateLabels(const QList<QDateTime> &dates)
{
    const int n = int(dates.size());
    // Aims at about six labels. With 14 dates the step is 3, so indexes 0, 3, 6 and 9 are shown;
    // 12 is dropped because it is only 1 away from the last, less than half a step, and 13 closes
    // the axis.
    const int step = std::max(1, int(std::ceil(n / 6.0)));
    QStringList out;
    for (int i = 0; i < n; ++i) {
        const bool shown = i == 0 || i == n - 1 || (i % step == 0 && double(n - 1 - i) >= step / 2.0);
        // Hidden dates leave an empty string, not a shorter list, because lineChart derives the
        // number of positions from the number of labels.
        out.append(shown ? two(dates[i].date().day()) + QLatin1Char('/') + two(dates[i].date().month()) : QString());
    }
    return out;
}

BlockPtr ReportBase::legend(const QColor &color, const QString &label) const
{
    const TextStyle style = text(7.5, true, palette::muted);
    // The row is 10 for the swatch, 4 for the gap and the measured label; lineChart adds up the
    // same 14 when it places the entries.
    return row({{painted(QSizeF(10, 3), [color](QPainter &p, const QRectF &r) { p.fillRect(r, color); }), 10, 0},
                {paragraph(label, style, Qt::AlignLeft, false), textWidth(label, style), 0}},
               4, Qt::AlignVCenter);
}

BlockPtr ReportBase::lineChart(const QStringList &labels, const QList<ChartSeries> &series, bool framed,
                               qreal height) const
{
    const TextStyle axis = text(6.5, false, palette::muted);
    const qreal pad = framed ? 8 : 0;
    // The height given covers the frame: with a height of 100 a framed graph gets 84, as the card
    // takes 8 above and 8 below. The legend comes on top of this height.
    const qreal graphHeight = height - 2 * pad;
    // Labels, series and style are captured by copy, so the drawing does not depend on the
    // caller's lists still existing.
    BlockPtr graph = canvas(graphHeight, [labels, series, axis](QPainter &p, const QRectF &r) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setFont(axis.font);
        const QFontMetricsF metrics(axis.font, measureDevice());
        // "100%" is the widest axis text; the extra 4 points are the gap to the plot, taken off
        // again when the numbers are drawn.
        const qreal axisWidth = metrics.horizontalAdvance(QStringLiteral("100%")) + 4;
        const qreal labelHeight = metrics.height() + 4;
        // Half a text line is kept free above the plot so that "100%", centred on the top grid
        // line, is not cut. The space below it holds the ticks and dates.
        const QRectF plot(r.left() + axisWidth, r.top() + metrics.height() / 2, r.width() - axisWidth,
                          r.height() - labelHeight - metrics.height() / 2);
        // The inset keeps the first and last dots, which have a radius of 2, away from the ends of
        // the grid lines.
        const qreal left = plot.left() + 6;
        const qreal right = plot.right() - 6;
        // Values outside the scale are held at its edge, so 120 is drawn on the 100% line and
        // nothing leaves the plot.
        auto yOf = [&](double v) { return plot.bottom() - plot.height() * std::clamp(v, 0.0, 100.0) / 100.0; };
        const int n = int(labels.size());
        // A single position goes to the middle, which also avoids dividing by n - 1 = 0.
        auto xOf = [&](int i) { return n <= 1 ? (left + right) / 2 : left + (right - left) * i / (n - 1); };
        for (int v = 0; v <= 100; v += 25) {
            const qreal y = yOf(v);
            p.fillRect(QRectF(plot.left(), y - 0.2, plot.width(), 0.4), palette::hairline);
            p.setPen(axis.color);
            p.drawText(QRectF(r.left(), y - metrics.height() / 2, axisWidth - 4, metrics.height()),
                       Qt::AlignRight | Qt::AlignVCenter, QString::number(v) + QLatin1Char('%'));
        }
        // Labels that would touch a later one are left out, so the last always shows.
        QList<QPair<QRectF, QString>> shownLabels;
        // Runs from right to left so that the last date is placed first and wins any conflict. The
        // tick is drawn before the checks, so a position without a label still has its mark.
        for (int i = n - 1; i >= 0; --i) {
            const qreal x = xOf(i);
            p.fillRect(QRectF(x - 0.2, plot.bottom(), 0.4, 2.5), palette::hairline);
            if (labels[i].isEmpty())
                continue;
            const qreal w = metrics.horizontalAdvance(labels[i]) + 2;
            const QRectF box(x - w / 2, plot.bottom() + 3, w, metrics.height());
            // The last accepted box is the nearest one to the right, so comparing with it alone is
            // enough; 2 points must stay free between them.
            if (!shownLabels.isEmpty() && box.right() + 2 > shownLabels.last().first.left())
                continue;
            shownLabels.append({box, labels[i]});
        }
        p.setPen(axis.color);
        for (const auto &[box, label] : shownLabels)
            p.drawText(box, Qt::AlignCenter, label);
        for (const ChartSeries &s : series) {
            QList<QPointF> points;
            // Values beyond the labels are ignored; with no labels at all, one value may still be
            // drawn in the middle. Missing and non-finite values are skipped, so 40, none, 60
            // becomes a straight line from the first position to the third.
            for (int i = 0; i < s.values.size() && i < std::max(n, 1); ++i)
                if (s.values[i] && std::isfinite(*s.values[i]))
                    points.append(QPointF(xOf(i), yOf(*s.values[i])));
            // One point makes no line; such a series shows only its dot, if points are on.
            if (s.line && points.size() >= 2) {
                QPen pen(s.color, s.width);
                pen.setCapStyle(Qt::RoundCap);
                pen.setJoinStyle(Qt::RoundJoin);
                p.setPen(pen);
                p.setBrush(Qt::NoBrush);
                p.drawPolyline(points.constData(), int(points.size()));
            }
            // Drawn after the line so the dots lie on top of it. The pen is cleared because the
            // line's pen would otherwise outline them and make them larger.
            if (s.points) {
                p.setPen(Qt::NoPen);
                p.setBrush(s.color);
                for (const QPointF &pt : points)
                    p.drawEllipse(pt, 2, 2);
            }
        }
    });
    named(graph, QStringLiteral("line chart"));
    BlockPtr body = framed ? box(graph, card(pad)) : graph;
    QList<FlowItem> entries;
    const TextStyle legendStyle = text(7.5, true, palette::muted);
    for (const ChartSeries &s : series)
        entries.append({legend(s.color, s.label), 14 + textWidth(s.label, legendStyle), 0});
    return column({body, spacer(4), flow(entries, 14, 4)});
}

BlockPtr ReportBase::donut(const QString &heading, const QList<DonutSlice> &slices,
                           std::optional<QColor> titleColor) const
{
    // Only positive, finite values enter the ring and its total, as others would spoil the angles.
    // The legend below goes through the full list, so a slice of 0 still has its line.
    QList<DonutSlice> drawn;
    double total = 0;
    for (const DonutSlice &s : slices)
        if (s.value > 0 && std::isfinite(s.value)) {
            drawn.append(s);
            total += s.value;
        }
    BlockPtr ring = painted(QSizeF(kDonutSide, kDonutSide), [drawn, total](QPainter &p, const QRectF &r) {
        // With nothing to draw the ring stays blank but keeps its space, so the legend does not
        // move.
        if (drawn.isEmpty() || total <= 0)
            return;
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF outer(r.left() + 1, r.top() + 1, kDonutSide - 2, kDonutSide - 2);
        const QPointF c = outer.center();
        const QRectF inner(c.x() - kDonutHole, c.y() - kDonutHole, 2 * kDonutHole, 2 * kDonutHole);
        qreal start = 90; // from the top, clockwise
        for (const DonutSlice &s : drawn) {
            // Qt counts angles counter-clockwise, so a negative span goes clockwise. Values 1 and
            // 3 give spans of -90 and -270: the first slice runs from 90 to 0 and the second from
            // 0 to -270, back at the top.
            const qreal span = -360.0 * s.value / total;
            const QPainterPath path = ringSlice(outer, inner, start, span);
            p.setBrush(s.color);
            // The white outline separates neighbouring slices; on a white slice it would only make
            // the slice look wider.
            if (s.color == palette::white)
                p.setPen(Qt::NoPen);
            else
                p.setPen(QPen(palette::white, 1.5));
            p.drawPath(path);
            start += span;
        }
    });
    BlockList lines;
    const TextStyle valueStyle = text(8, true);
    for (const DonutSlice &s : slices) {
        // The value gets exactly its measured width and the label takes the rest, which lines the
        // values up at the right edge. The 1 point spacer lowers the dot slightly beside the text.
        lines.append(row({{column({spacer(1), dot(7, s.color)}), 7, 0},
                          {s.label, 0, 1},
                          {paragraph(s.valueText, valueStyle, Qt::AlignRight, false), textWidth(s.valueText, valueStyle), 0}},
                         6, Qt::AlignVCenter));
    }
    const BlockPtr legendColumn = column({spacer(6), column(lines, 6)});
    return box(column({paragraph(heading, text(9, true, titleColor.value_or(palette::ink)), Qt::AlignLeft, false),
                       row({{ring, kDonutSide, 0}, {legendColumn, 0, 1}}, 14, Qt::AlignVCenter)},
                      8),
               card(10));
}

BlockPtr ReportBase::resultsDonut(const QString &heading, qint64 wins, qint64 losses, qint64 draws,
                                  std::optional<QColor> titleColor) const
{
    const TextStyle label = text(8, true, palette::muted);
    // The counts travel as double because the ring works on fractions of a total; the cast back to
    // an integer prints them without decimals.
    auto slice = [&](double n, const QColor &color, const QString &name) {
        return DonutSlice{n, color, paragraph(name, label, Qt::AlignLeft, false), QString::number(qint64(n))};
    };
    return donut(heading,
                 {slice(double(wins), palette::good, L10n::tr("Vitórias", "Wins", "Victorias")),
                  slice(double(losses), palette::bad, L10n::tr("Derrotas", "Losses", "Derrotas")),
                  slice(double(draws), palette::muted, L10n::tr("Empates", "Draws", "Empates"))},
                 titleColor);
}

BlockPtr ReportBase::starsDonut(const QString &heading, const StarDistribution &d,
                                std::optional<QColor> titleColor) const
{
    const TextStyle label = text(8, true, palette::muted);
    // The fraction sizes the slice, and share turns it back into a count for the text: 0.25 of 40
    // attacks gives "(10)". The four fractions need not add up to 1, since donut divides by their
    // sum.
    auto slice = [&](double fraction, const QColor &color, const QString &digit) {
        return DonutSlice{fraction, color, stars(digit, label, 7, Qt::AlignLeft), share(d.attacks, fraction)};
    };
    return donut(heading,
                 {slice(d.threeStarShare, palette::good, QStringLiteral("3")),
                  slice(d.twoStarShare, palette::gold, QStringLiteral("2")),
                  slice(d.oneStarShare, palette::warn, QStringLiteral("1")),
                  slice(d.zeroStarShare, palette::bad, QStringLiteral("0"))},
                 titleColor);
}

BlockPtr ReportBase::arrow(bool up, const QColor &color) const
{
    return painted(QSizeF(6, 6), [up, color](QPainter &p, const QRectF &r) { paintArrow(p, r, up, color); });
}

BlockPtr ReportBase::change(const QString &value, bool higherIsBetter, double difference, Qt::Alignment align) const
{
    // Half of the smallest step visible at two decimals: 0.004 counts as no change, 0.01 does not.
    // NaN and infinity end here too, and the value text passed in is then not used.
    if (!std::isfinite(difference) || std::abs(difference) < 0.005)
        return named(paragraph(sameAsBefore(), text(7, false, palette::muted), align, false),
                     QStringLiteral("same"));
    // The colour tells whether the change is good, the arrow only which way it went. With
    // higherIsBetter false and a difference of -0.3 the line is green with an arrow down, and the
    // block is named "better down". The difference cannot be 0 here, as the check above has
    // already returned.
    const bool improves = higherIsBetter ? difference > 0 : difference < 0;
    const QColor color = improves ? palette::good : palette::bad;
    const TextStyle style = text(7.5, true, color);
    InlinePiece icon{{}, style, 6, 0, 2};
    icon.icon = difference > 0 ? InlinePiece::Icon::arrowUp : InlinePiece::Icon::arrowDown;
    return named(inlineRow({icon, {value, style, 0, 0, 0}}, align),
                 QString::fromLatin1(improves ? "better" : "worse") + QString::fromLatin1(difference > 0 ? " up" : " down"));
}

} // namespace report
