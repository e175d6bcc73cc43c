/*
 * Draws groups of stacked rods against a value axis, with a tooltip over the rod under the
 * pointer. Free functions work out the geometry from a size, an Axis and the groups; painting, hit
 * testing and the tooltip go through the same plotRect() and rodRect(), so they agree on where a
 * rod stands. New data is blended in: setData() keeps the values drawn at that moment in m_from
 * and m_fromTop, and shownValue() and shownTop() mix them with the new ones by the controller's
 * value.
 */
#include "ui/charts/segment_bar_chart.h"

#include "platform/haptics.h"
#include "ui/design/animation.h"
#include "ui/design/hub.h"
#include "ui/widgets/color_mix.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace segment_bars {

namespace {

constexpr qreal kPlotTop = 8;
constexpr qreal kLabelGap = 8;

// The outline of a rod: rounded at the top, square at the bottom.
QPainterPath rodPath(const QRectF &r, qreal radius)
{
    QPainterPath path;
    // Held to half the width and the full height, so the two corners cannot overlap or reach below
    // the base: radius 10 on a rod 12 wide and 3 high becomes 3.
    const qreal rr = std::max(0.0, std::min({radius, r.width() / 2, r.height()}));
    path.moveTo(r.bottomLeft());
    path.lineTo(r.left(), r.top() + rr);
    // Qt measures angles counter-clockwise from three o'clock, so 180 with a sweep of -90 goes
    // from the left side up to the top; the second arc goes on from the top to the right side.
    path.arcTo(QRectF(r.left(), r.top(), 2 * rr, 2 * rr), 180, -90);
    path.lineTo(r.right() - rr, r.top());
    path.arcTo(QRectF(r.right() - 2 * rr, r.top(), 2 * rr, 2 * rr), 90, -90);
    path.lineTo(r.bottomRight());
    path.closeSubpath();
    return path;
}

// Values outside 0 to the top end at the plot's edge, and a top of 0 or less counts as 1 to avoid
// a division by zero. With a top of 10 and a plot 200 high, 4 lies 80 px above the bottom.
qreal mapY(const QRectF &plot, const Axis &axis, double v)
{
    const double top = axis.top > 0 ? axis.top : 1;
    return plot.bottom() - std::clamp(v, 0.0, top) / top * plot.height();
}

// Shared by measuring, thinning and drawing, so the widths worked out for the labels fit the text
// that is painted.
const TextStyle &groupLabelStyle()
{
    return Hub::body(12, Hub::text(), 600);
}

} // namespace

// Negative values count as 0, just as paintLayer() skips them, so the outline is as high as the
// stack inside it.
double Rod::total() const
{
    double sum = 0;
    for (const Segment &s : segments)
        sum += std::max(0.0, s.value);
    return sum;
}

QRectF plotRect(QSizeF size, const Axis &axis)
{
    return QRectF(axis.leftBand, kPlotTop, std::max(0.0, size.width() - axis.leftBand - 4),
                  std::max(0.0, size.height() - kPlotTop - axis.bottomBand));
}

QList<double> ticks(const Axis &axis)
{
    QList<double> out;
    // A step of 0 or less would never end the loop below, so it becomes 1.
    const double step = axis.step > 0 ? axis.step : 1;
    const double last = std::min(axis.labelMax, axis.top);
    // The small tolerance keeps the last tick when the repeated additions end slightly above it.
    // Step 5, labelMax 20 and top 22 give 0, 5, 10, 15, 20.
    for (double v = 0; v <= last + 1e-9; v += step)
        out.append(v);
    return out;
}

// The rod's rectangle from the plot's bottom up to value. Both indices must be valid. In a plot
// 300 wide with three groups a slot is 100; two rods of 20 with a gap of 4 take 44, so in the
// first group they start 28 and 52 px from the plot's left.
QRectF rodRect(const QRectF &plot, const Axis &axis, const QList<Group> &groups, int group, int rod, double value)
{
    const int n = int(groups.size());
    const qreal slot = n > 0 ? plot.width() / n : plot.width();
    const QList<Rod> &rods = groups[group].rods;
    qreal natural = 0;
    for (const Rod &r : rods)
        natural += r.width;
    // The max() keeps a group without rods from adding a negative gap.
    natural += std::max<qsizetype>(0, rods.size() - 1) * axis.rodGap;
    // Crowded groups keep 20 % of their slot free rather than overlap.
    const qreal scale = natural > 0 ? std::min(1.0, slot * 0.8 / natural) : 1.0;
    qreal left = plot.left() + (group + 0.5) * slot - natural * scale / 2;
    for (int i = 0; i < rod; ++i)
        left += (rods[i].width + axis.rodGap) * scale;
    const qreal width = rods[rod].width * scale;
    return QRectF(QPointF(left, mapY(plot, axis, value)), QPointF(left + width, plot.bottom()));
}

// Tests columns as high as the whole axis, so a short or empty rod is also found from the space
// above it. Half a gap on each side closes the space between neighbours; where two columns meet,
// the first match wins. A further 4 px below the plot still count.
std::optional<Hit> hitAt(const QRectF &plot, const Axis &axis, const QList<Group> &groups, QPointF at)
{
    if (at.y() < plot.top() || at.y() > plot.bottom() + 4)
        return std::nullopt;
    for (int g = 0; g < groups.size(); ++g) {
        for (int r = 0; r < groups[g].rods.size(); ++r) {
            const QRectF rod = rodRect(plot, axis, groups, g, r, axis.top);
            const qreal half = axis.rodGap / 2;
            if (at.x() >= rod.left() - half && at.x() <= rod.right() + half)
                return Hit{g, r};
        }
    }
    return std::nullopt;
}

QRectF labelRect(QSizeF size, const Axis &axis, const QList<Group> &groups, int g)
{
    const QRectF plot = plotRect(size, axis);
    const qreal slot = plot.width() / std::max<qsizetype>(1, groups.size());
    const qreal w = std::max(slot, measureText(groupLabelStyle(), groups.value(g).label).width() + 2);
    const qreal centred = plot.left() + (g + 0.5) * slot - w / 2;
    // A label at the edge is moved inside the chart: 80 wide with its centred left at 240 in a
    // chart of 300, it starts at 220. The limit to 0 comes last, so a label wider than the chart
    // starts at its left edge.
    const qreal left = std::max<qreal>(0, std::min(centred, size.width() - w));
    return QRectF(left, plot.bottom() + kLabelGap, w, axis.bottomBand - kLabelGap);
}

QList<int> shownLabels(QSizeF size, const Axis &axis, const QList<Group> &groups)
{
    const QFontMetricsF fm(groupLabelStyle().font);
    QList<qreal> centres;
    QList<qreal> widths;
    for (int g = 0; g < groups.size(); ++g) {
        // Uses the centre after labelRect() has moved the label in from an edge, because that is
        // where the text is drawn.
        centres << labelRect(size, axis, groups, g).center().x();
        widths << fm.horizontalAdvance(groups[g].label);
    }
    return chart_kit::thinLabels(centres, widths, 4);
}

} // namespace segment_bars

using namespace segment_bars;

SegmentBarChart::SegmentBarChart(QList<Group> groups, Axis axis, TooltipFn tooltip, QWidget *parent)
    : CachedChart(parent), m_groups(std::move(groups)), m_axis(axis), m_fromTop(axis.top),
      m_tooltip(std::move(tooltip)), m_change(new AnimationController(kChangeMs, this))
{
    setObjectName(QStringLiteral("segment_bar_chart"));
    setMouseTracking(true);
    // Starts at rest, before the signal is connected; with the value at 1 the empty m_from is not
    // consulted.
    m_change->setValue(1);
    connect(m_change, &AnimationController::valueChanged, this, [this] { invalidateLayer(); });
}

SegmentBarChart::~SegmentBarChart() = default;

void SegmentBarChart::setData(QList<Group> groups, Axis axis, TooltipFn tooltip)
{
    // Taken over before the comparison, so a new callback counts even when the data is the same
    // and nothing is animated.
    m_tooltip = std::move(tooltip);
    if (groups == m_groups && axis == m_axis)
        return;
    // The shown values and top have to be read before m_groups, m_axis and m_from are overwritten,
    // since they are computed from them. A rod stopped at 15 on its way from 10 to 20 then goes on
    // from 15 without a jump.
    QList<Group> from = shownGroups();
    m_fromTop = shownTop();
    m_from = std::move(from);
    m_groups = std::move(groups);
    m_axis = axis;
    // Drops a hover on a rod that the new data no longer has. The group is checked first because
    // the second test indexes with it.
    if (m_hover && (m_hover->group >= m_groups.size() || m_hover->rod >= m_groups[m_hover->group].rods.size()))
        m_hover.reset();
    m_change->setValue(0);
    m_change->animateTo(1, kChangeMs, anim::Curve::linear);
    invalidateLayer();
}

// Old and new segments are paired by position, and one without a counterpart grows from 0. Going
// from 4 to 10, a quarter of the way gives 5.5. Indices outside the current data give 0.
double SegmentBarChart::shownValue(int group, int rod, int segment) const
{
    if (group < 0 || group >= m_groups.size() || rod < 0 || rod >= m_groups[group].rods.size() || segment < 0 ||
        segment >= m_groups[group].rods[rod].segments.size())
        return 0;
    const double to = m_groups[group].rods[rod].segments[segment].value;
    const qreal t = m_change->value();
    if (t >= 1)
        return to;
    double from = 0;
    if (group < m_from.size() && rod < m_from[group].rods.size() &&
        segment < m_from[group].rods[rod].segments.size())
        from = m_from[group].rods[rod].segments[segment].value;
    return anim::lerp(from, to, t);
}

double SegmentBarChart::shownTop() const
{
    const qreal t = m_change->value();
    return t >= 1 ? m_axis.top : anim::lerp(m_fromTop, m_axis.top, t);
}

// Only the values are blended. Rods, labels and colours are those of the new data from the first
// frame, and groups that it lacks vanish at once.
QList<Group> SegmentBarChart::shownGroups() const
{
    QList<Group> out = m_groups;
    for (int g = 0; g < out.size(); ++g)
        for (int r = 0; r < out[g].rods.size(); ++r)
            for (int s = 0; s < out[g].rods[r].segments.size(); ++s)
                out[g].rods[r].segments[s].value = shownValue(g, r, s);
    return out;
}

// Only the top moves; step, label limit and bands are the new ones at once.
Axis SegmentBarChart::shownAxis() const
{
    Axis a = m_axis;
    a.top = shownTop();
    return a;
}

QList<chart_kit::TooltipItem> SegmentBarChart::tooltipItems() const
{
    if (!m_hover || !m_tooltip || m_groups.isEmpty())
        return {};
    // The group index is kept inside the list before it is read.
    Hit hit = *m_hover;
    hit.group = std::clamp(hit.group, 0, int(m_groups.size()) - 1);
    return m_tooltip(hit);
}

void SegmentBarChart::paintLayer(QPainter &p, QSizeF size) const
{
    p.setRenderHint(QPainter::Antialiasing, true);
    const Axis axis = shownAxis();
    const QList<Group> groups = shownGroups();
    const QRectF plot = plotRect(size, axis);
    chart_kit::Scale scale{plot, 0, 1, 0, axis.top > 0 ? axis.top : 1};
    // The ticks come from the final axis, and those above the top shown now are left out, so lines
    // enter the plot as the range grows instead of being renumbered at every step.
    const QList<double> values = ticks(m_axis);
    QList<double> lines;
    for (double v : values)
        if (v <= axis.top + 1e-9)
            lines << v;
    const QColor grid = faded(Hub::outline(), 0.35 * Hub::outline().alphaF());
    chart_kit::paintGrid(p, scale, lines, {grid, 1, 4, 4}, {}, {grid, 1, 4, 4});
    const TextStyle &left = Hub::body(12, Hub::textDim());
    for (const double v : lines) {
        const qreal y = scale.mapY(v);
        drawText(p, QRectF(0, y - 9, axis.leftBand - 6, 18), left, QString::number(qint64(std::llround(v))),
                 Qt::AlignRight | Qt::AlignVCenter, 1);
    }
    const int n = int(groups.size());
    for (const int g : shownLabels(size, axis, groups))
        drawText(p, labelRect(size, axis, groups, g), groupLabelStyle(), groups[g].label,
                 Qt::AlignHCenter | Qt::AlignTop, 1);
    const QColor outline(0, 0, 0, int(255 * 0.15));
    for (int g = 0; g < n; ++g) {
        for (int r = 0; r < groups[g].rods.size(); ++r) {
            const Rod &rod = groups[g].rods[r];
            // Painted before the rod so that it lies behind it, and also for a rod whose total is
            // 0.
            if (rod.track) {
                const QRectF track = rodRect(plot, axis, groups, g, r, *rod.track);
                p.fillPath(rodPath(track, rod.radius), faded(Hub::surfaceHi(), rod.trackOpacity));
            }
            const double total = rod.total();
            const QRectF whole = rodRect(plot, axis, groups, g, r, total);
            if (whole.height() <= 0)
                continue;
            const QPainterPath shape = rodPath(whole, rod.radius);
            p.save();
            // The segments are plain rectangles; the clip gives the stack its rounded top and cuts
            // whatever reaches above the axis.
            p.setClipPath(shape);
            double base = 0;
            for (const Segment &s : rod.segments) {
                if (s.value <= 0)
                    continue;
                // Each segment starts where the one before it ended: values 3 and 2 fill 0 to 3
                // and 3 to 5.
                const qreal y0 = scale.mapY(base);
                const qreal y1 = scale.mapY(base + s.value);
                p.fillRect(QRectF(QPointF(whole.left(), y1), QPointF(whole.right(), y0)), s.color);
                base += s.value;
            }
            // The clip has to go before the outline is drawn, or the outer half of its stroke
            // would be cut off.
            p.restore();
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(outline, 0.8));
            p.drawPath(shape);
        }
    }
    // Painted last, so the frame stays visible over the feet of the rods.
    chart_kit::paintFrame(p, plot, Hub::outline(), 1);
}

void SegmentBarChart::paintOverlay(QPainter &p, QSizeF size) const
{
    const QList<chart_kit::TooltipItem> items = tooltipItems();
    if (items.isEmpty())
        return;
    const Axis axis = shownAxis();
    const QList<Group> groups = shownGroups();
    const QRectF plot = plotRect(size, axis);
    // There are items only while m_hover has a value and a group exists, so it can be read here
    // without another test.
    const int g = std::clamp(m_hover->group, 0, int(groups.size()) - 1);
    const int r = std::clamp(m_hover->rod, 0, int(groups[g].rods.size()) - 1);
    // Uses the shown values, so the tooltip follows the rod's top while the data changes.
    const QRectF rod = rodRect(plot, axis, groups, g, r, groups[g].rods[r].total());
    chart_kit::TooltipStyle tip;
    tip.font = Hub::body(11, Hub::text()).font;
    tip.fill = Hub::surfaceHi();
    tip.border = Hub::outline();
    tip.maxWidth = 120;
    tip.padding = 6;
    tip.lift = 8;
    const QRectF box = chart_kit::tooltipRect(items, tip, QPointF(rod.center().x(), rod.top()), QRectF(QPointF(), size));
    chart_kit::paintTooltip(p, items, tip, box);
}

// The early return limits the haptic click to a change of rod, not to every mouse move; leaving
// the rods gives none.
void SegmentBarChart::hoverRod(std::optional<Hit> hit)
{
    if (hit == m_hover)
        return;
    if (hit)
        haptics::selectionClick();
    m_hover = hit;
    update();
}

void SegmentBarChart::hoverAt(std::optional<QPointF> at)
{
    std::optional<Hit> hit;
    // The final groups are enough here, because a rod's column does not depend on its values.
    if (at)
        hit = hitAt(plotRect(QSizeF(size()), shownAxis()), shownAxis(), m_groups, *at);
    hoverRod(hit);
}

void SegmentBarChart::mouseMoveEvent(QMouseEvent *event)
{
    hoverAt(event->position());
    QWidget::mouseMoveEvent(event);
}

void SegmentBarChart::mousePressEvent(QMouseEvent *event)
{
    hoverAt(event->position());
    // The press shows the tooltip but stays available to the parent widget.
    event->ignore();
}

void SegmentBarChart::leaveEvent(QEvent *event)
{
    hoverAt(std::nullopt);
    QWidget::leaveEvent(event);
}
