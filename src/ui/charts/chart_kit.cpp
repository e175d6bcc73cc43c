/*
 * Measuring and drawing are separate steps: legendLayout and tooltipRect work out rectangles from
 * the font, then paintLegend and paintTooltip draw into them, so both steps need the same entries
 * and style. Scale turns data values into pixels for the grid, while the series painters take
 * points that are already pixels and build their curves with smoothPath. Nothing is kept between
 * calls, and the painters restore the painter state they change.
 */
#include "ui/charts/chart_kit.h"

#include "ui/charts/soft_shadow.h"
#include "ui/charts/translucent_paint.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace chart_kit {

namespace {

QPen dashedPen(const DashedLine &line)
{
    // Qt counts dash lengths in pen widths, so pixel lengths are divided by the width: 4 px on at
    // width 2 becomes 2. A zero width skips the division and leaves a solid line. Flat caps keep
    // the dashes from growing into the gaps.
    QPen pen(line.color, line.width);
    pen.setCapStyle(Qt::FlatCap);
    if (line.width > 0)
        pen.setDashPattern({line.on / line.width, line.off / line.width});
    return pen;
}

int textFlags()
{
    return Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;
}

} // namespace

QPainterPath smoothPath(const QList<QPointF> &points, qreal smoothness)
{
    QPainterPath path;
    if (points.isEmpty())
        return path;
    path.moveTo(points.first());
    const qsizetype n = points.size();
    for (qsizetype i = 0; i + 1 < n; ++i) {
        const QPointF a = points[i];
        const QPointF b = points[i + 1];
        // At either end the missing neighbour is replaced by the segment's own end point. For
        // (0,0), (10,10), (20,0) at smoothness 0.25, the first segment gets c1 = (2.5, 2.5) and c2
        // = (5, 10).
        const QPointF before = points[std::max<qsizetype>(i - 1, 0)];
        const QPointF after = points[std::min<qsizetype>(i + 2, n - 1)];
        QPointF c1 = a + (b - before) * smoothness;
        QPointF c2 = b - (after - a) * smoothness;
        // Control points held inside the segment's box keep the curve inside it.
        const qreal loY = std::min(a.y(), b.y());
        const qreal hiY = std::max(a.y(), b.y());
        // std::clamp needs its low bound first. The y bounds are sorted above, but the x bounds
        // are used as given, so the points must come with x ascending.
        c1 = {std::clamp(c1.x(), a.x(), b.x()), std::clamp(c1.y(), loY, hiY)};
        c2 = {std::clamp(c2.x(), a.x(), b.x()), std::clamp(c2.y(), loY, hiY)};
        path.cubicTo(c1, c2, b);
    }
    return path;
}

double Scale::mapX(double x) const
{
    const double span = maxX - minX;
    // An empty span maps every x to the left edge instead of dividing by zero. Values outside the
    // range are not clamped and land outside the plot.
    return plot.left() + (span > 0 ? (x - minX) / span : 0) * plot.width();
}

double Scale::mapY(double y) const
{
    const double span = maxY - minY;
    // Pixel y grows downwards, so the share is taken off the bottom: with bottom 200, height 200
    // and a range of 0 to 100, the value 25 lands at 150.
    return plot.bottom() - (span > 0 ? (y - minY) / span : 0) * plot.height();
}

QPointF Scale::map(double x, double y) const
{
    return {mapX(x), mapY(y)};
}

double Scale::unmapX(double px) const
{
    return plot.width() > 0 ? minX + (px - plot.left()) / plot.width() * (maxX - minX) : minX;
}

QList<double> niceTicks(double minY, double maxY, int targetTicks)
{
    QList<double> ticks;
    const double span = maxY - minY;
    // Written as a negation so that a NaN span is caught too, along with an empty or reversed
    // range.
    if (!(span > 0) || targetTicks < 1)
        return {minY};
    const double raw = span / targetTicks;
    // For 0 to 105 with 5 intervals, raw is 21 and power is 10; 10 and 20 are too small, so the
    // step is 25. The ticks run 0 to 100, and 105 gets none because the 5 left over is under half
    // a step.
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    double step = power * 10;
    for (const double m : {1.0, 2.0, 2.5, 5.0, 10.0}) {
        if (m * power >= raw - 1e-12) {
            step = m * power;
            break;
        }
    }
    for (int i = 0;; ++i) {
        // Multiplying from minY keeps rounding errors from adding up, and the small allowance
        // below keeps a last tick that should equal maxY. The first pass always appends minY, so
        // last() has an element to return.
        const double v = minY + i * step;
        if (v > maxY + step * 1e-9)
            break;
        ticks.append(v);
    }
    if (maxY - ticks.last() >= step / 2)
        ticks.append(maxY);
    return ticks;
}

void paintGrid(QPainter &p, const Scale &scale, const QList<double> &ys, const DashedLine &horizontal,
               const QList<double> &xs, const DashedLine &vertical)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(dashedPen(horizontal));
    for (const double y : ys) {
        // Rounding and adding a half puts the line in the middle of a pixel row, so a 1 px line
        // fills one row at pixel ratio 1.
        const double py = std::round(scale.mapY(y)) + 0.5;
        p.drawLine(QPointF(scale.plot.left(), py), QPointF(scale.plot.right(), py));
    }
    // Each vertical line is a span per row: together through one scratch picture.
    QList<QLineF> columns;
    for (const double x : xs) {
        const double px = std::round(scale.mapX(x)) + 0.5;
        columns.append(QLineF(px, scale.plot.top(), px, scale.plot.bottom()));
    }
    translucent_paint::drawLines(p, columns, dashedPen(vertical));
    p.restore();
}

void paintFrame(QPainter &p, const QRectF &plot, const QColor &color, qreal width)
{
    p.save();
    p.setPen(QPen(color, width, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(plot.topLeft(), plot.bottomLeft());
    p.drawLine(plot.bottomLeft(), plot.bottomRight());
    p.restore();
}

void paintSeries(QPainter &p, const QRectF &plot, const QList<QPointF> &pixels, const SeriesStyle &style)
{
    paintSeriesSet(p, plot, {{pixels, style}});
}

void paintSeriesSet(QPainter &p, const QRectF &plot, const QList<SeriesPixels> &series)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    QList<QPainterPath> lines;
    lines.reserve(series.size());
    // An empty series still adds an empty path, so that lines[i] belongs to series[i] in the three
    // passes below.
    for (const SeriesPixels &s : series)
        lines.append(s.pixels.isEmpty() ? QPainterPath() : smoothPath(s.pixels, s.style.smoothness));

    for (int i = 0; i < series.size(); ++i) {
        const SeriesStyle &style = series[i].style;
        const QList<QPointF> &pixels = series[i].pixels;
        // Tests whether an opacity is set, not whether it is above zero.
        if (!style.areaOpacity || pixels.size() < 2)
            continue;
        QPainterPath area = lines[i];
        // The curve is closed down to the plot's bottom under the last point and back to under the
        // first.
        area.lineTo(pixels.last().x(), plot.bottom());
        area.lineTo(pixels.first().x(), plot.bottom());
        area.closeSubpath();
        QColor fill = style.color;
        // The opacities multiply: a colour at 0.5 with an area at 0.2 is filled at 0.1.
        fill.setAlphaF(float(style.color.alphaF() * *style.areaOpacity));
        translucent_paint::fillPath(p, area, fill);
    }

    QList<soft_shadow::Stroke> shadows;
    QPointF offset;
    qreal blur = 0;
    for (int i = 0; i < series.size(); ++i) {
        const SeriesStyle &style = series[i].style;
        if (style.shadowOpacity <= 0 || series[i].pixels.size() < 2)
            continue;
        QColor c = style.color;
        c.setAlphaF(float(style.color.alphaF() * style.shadowOpacity));
        shadows.append({lines[i], c, style.width});
        // All shadows share one layer, so the last series with a shadow decides the offset and the
        // largest blur applies to all.
        offset = style.shadowOffset;
        blur = std::max(blur, style.shadowBlur);
    }
    if (!shadows.isEmpty()) {
        QRectF bounds;
        for (const soft_shadow::Stroke &s : shadows)
            bounds |= s.path.boundingRect();
        soft_shadow::paint(p, bounds.adjusted(-8, -8, 8, 8).translated(offset), shadows, offset, blur);
    }

    for (int i = 0; i < series.size(); ++i) {
        const SeriesStyle &style = series[i].style;
        const QList<QPointF> &pixels = series[i].pixels;
        if (pixels.isEmpty())
            continue;
        QPen pen(style.color, style.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        if (!style.dash.isEmpty()) {
            // Round caps would lengthen each dash by the line width and close short gaps. The
            // pattern is again in pen widths: 6 px at width 3 becomes 2.
            pen.setCapStyle(Qt::FlatCap);
            QVector<qreal> pattern;
            for (const qreal d : style.dash)
                pattern.append(d / style.width);
            pen.setDashPattern(pattern);
        }
        if (pixels.size() > 1)
            translucent_paint::strokePath(p, lines[i], pen);
        if (style.dotRadius > 0) {
            // The ring is centred on the dot's edge, so radius 4 with a 2.5 ring reaches 5.25 px
            // from the point.
            p.setPen(QPen(style.color, style.ringWidth));
            p.setBrush(style.dotFill);
            for (const QPointF &pt : pixels)
                p.drawEllipse(pt, style.dotRadius, style.dotRadius);
        }
    }
    p.restore();
}

QList<int> thinLabels(const QList<qreal> &centres, const QList<qreal> &widths, qreal gap)
{
    QList<int> kept;
    qreal lastRight = 0;
    for (int i = 0; i < centres.size(); ++i) {
        const qreal w = i < widths.size() ? widths[i] : 0;
        const qreal left = centres[i] - w / 2;
        // With centres 0, 30, 60, widths of 40 and a gap of 6, the first label ends at 20; the
        // second starts at 10 and is dropped, and the third starts at 40 and is kept.
        if (kept.isEmpty() || left >= lastRight + gap) {
            kept.append(i);
            lastRight = centres[i] + w / 2;
        }
    }
    return kept;
}

std::optional<int> nearestWithin(const QList<qreal> &xs, qreal x, qreal within)
{
    std::optional<int> best;
    qreal bestDistance = within;
    for (int i = 0; i < xs.size(); ++i) {
        const qreal d = std::abs(xs[i] - x);
        // A distance of exactly `within` still counts, and on a tie the earlier index stays: for
        // xs 10 and 20, x 15 and within 5, the result is index 0.
        if (d <= bestDistance && (!best || d < bestDistance)) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

QList<QRectF> legendLayout(const QList<LegendEntry> &entries, const LegendStyle &style, qreal width)
{
    const QFontMetricsF fm(style.font);
    const qreal rowHeight = std::max(fm.height(), style.swatch.height());
    QList<QRectF> out;
    qreal x = 0;
    qreal y = 0;
    for (const LegendEntry &e : entries) {
        const qreal label = std::min(fm.horizontalAdvance(e.label), style.maxLabelWidth);
        const qreal w = std::min(style.swatch.width() + style.swatchGap + label, std::max(width, 1.0));
        // The first entry of a row never wraps, so a wide one leaves no empty row above it. At
        // width 200, entries of 110 and 90 px take two rows, since 110 + 12 + 90 is 212.
        if (x > 0 && x + w > width) {
            x = 0;
            y += rowHeight + style.rowGap;
        }
        out.append(QRectF(x, y, w, rowHeight));
        x += w + style.entryGap;
    }
    return out;
}

qreal legendHeight(const QList<QRectF> &layout)
{
    qreal bottom = 0;
    for (const QRectF &r : layout)
        bottom = std::max(bottom, r.bottom());
    return bottom;
}

void paintLegend(QPainter &p, QPointF origin, const QList<LegendEntry> &entries, const QList<QRectF> &layout,
                 const LegendStyle &style)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setFont(style.font);
    const QFontMetricsF fm(style.font);
    for (int i = 0; i < entries.size() && i < layout.size(); ++i) {
        const QRectF r = layout[i].translated(origin);
        const QRectF swatch(r.left(), r.center().y() - style.swatch.height() / 2, style.swatch.width(),
                            style.swatch.height());
        p.setPen(Qt::NoPen);
        p.setBrush(entries[i].swatch);
        p.drawRoundedRect(swatch, style.swatch.height() / 2, style.swatch.height() / 2);
        const QRectF text(swatch.right() + style.swatchGap, r.top(), r.right() - swatch.right() - style.swatchGap,
                          r.height());
        p.setPen(entries[i].text);
        // The layout may have cut the label's width to maxLabelWidth or to the legend's width; the
        // text is shortened with an ellipsis to fit what remains beside the swatch.
        p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, fm.elidedText(entries[i].label, Qt::ElideRight, text.width()));
    }
    p.restore();
}

QRectF tooltipRect(const QList<TooltipItem> &items, const TooltipStyle &style, QPointF anchor, const QRectF &bounds)
{
    const QFontMetricsF fm(style.font);
    const qreal padX = style.paddingX.value_or(style.padding);
    const qreal inner = style.maxWidth - 2 * padX;
    qreal w = 0;
    qreal h = 0;
    for (int i = 0; i < items.size(); ++i) {
        // The huge height leaves only the width to limit the text, so the result is its full
        // wrapped height.
        const QRectF r = fm.boundingRect(QRectF(0, 0, inner, 1e6), textFlags(), items[i].text);
        w = std::max(w, r.width());
        h += r.height() + (i > 0 ? style.itemGap : 0);
    }
    // Rounding up keeps the inner width at least as wide as the widest measured line, so
    // paintTooltip can wrap the text in the same way.
    const QSizeF size(std::ceil(w + 2 * padX), std::ceil(h + 2 * style.padding));
    qreal x = anchor.x() - size.width() / 2;
    // With the anchor at y 20, a height of 30, a lift of 10 and bounds from 0, the top would be
    // -20, so the box moves below the point to 30.
    qreal y = anchor.y() - style.lift - size.height();
    if (y < bounds.top())
        y = anchor.y() + style.lift;
    // The inner max keeps the clamp's bounds in order when the box is larger than the bounds; it
    // then starts at their left or top edge and runs over the far side.
    x = std::clamp(x, bounds.left(), std::max(bounds.left(), bounds.right() - size.width()));
    y = std::clamp(y, bounds.top(), std::max(bounds.top(), bounds.bottom() - size.height()));
    return QRectF(QPointF(x, y), size);
}

void paintTooltip(QPainter &p, const QList<TooltipItem> &items, const TooltipStyle &style, const QRectF &box)
{
    if (items.isEmpty())
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(style.border, 1));
    p.setBrush(style.fill);
    // The half pixel inset keeps the 1 px border inside the box.
    p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), style.radius, style.radius);
    p.setFont(style.font);
    const QFontMetricsF fm(style.font);
    const qreal padX = style.paddingX.value_or(style.padding);
    const qreal inner = box.width() - 2 * padX;
    qreal y = box.top() + style.padding;
    for (const TooltipItem &item : items) {
        // Each item is measured again to find its height, so the box must come from tooltipRect
        // with the same items and style.
        const QRectF r = fm.boundingRect(QRectF(0, 0, inner, 1e6), textFlags(), item.text);
        p.setPen(item.color);
        p.drawText(QRectF(box.left() + padX, y, inner, r.height()), textFlags(), item.text);
        y += r.height() + style.itemGap;
    }
    p.restore();
}

QImage render(QSizeF size, qreal ratio, const std::function<void(QPainter &)> &paint)
{
    // The image is sized in device pixels, 300 by 150 for 100 by 50 at ratio 3, and setting the
    // ratio lets the callback draw in logical pixels.
    QImage image((size * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    // A new QImage holds uninitialised memory, so it must be cleared before painting.
    image.fill(Qt::transparent);
    QPainter p(&image);
    if (paint)
        paint(p);
    return image;
}

} // namespace chart_kit
