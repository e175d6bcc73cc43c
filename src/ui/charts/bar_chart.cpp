/*
 * Draws groups of vertical rods on a percentage scale, each over a paler track, with a tooltip for
 * the rod under the pointer. The free functions compute all geometry from the size, style and
 * groups; painting and hit testing both use them, so what is drawn and what responds stay aligned.
 * New data from setGroups() is blended in from the values on show, and every step of that
 * animation invalidates the layer. Hovering changes only m_hover and asks for a plain repaint, in
 * which paintOverlay() adds the tooltip.
 */
#include "ui/charts/bar_chart.h"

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

namespace bar_chart {

namespace {

QPainterPath topRounded(const QRectF &r, qreal radius)
{
    QPainterPath path;
    // The radius is limited by half the width and by the height, so the curves cannot cross:
    // radius 6 on an 8 × 3 rectangle becomes 3.
    const qreal rr = std::min({radius, r.width() / 2, r.height()});
    path.moveTo(r.bottomLeft());
    path.lineTo(r.left(), r.top() + rr);
    path.quadTo(r.topLeft(), QPointF(r.left() + rr, r.top()));
    path.lineTo(r.right() - rr, r.top());
    path.quadTo(r.topRight(), QPointF(r.right(), r.top() + rr));
    path.lineTo(r.bottomRight());
    path.closeSubpath();
    return path;
}

// A rod: the rounded top antialiased, the straight body filled without (tall antialiased shapes
// cost far more to blend), and a thin outline.
void paintRod(QPainter &p, const QRectF &r, const QColor &fill, const std::optional<QColor> &outline, qreal radius)
{
    qreal cap = std::min({radius, r.width() / 2, r.height()});
    // The body starts on a whole pixel, so that the two parts meet without a seam.
    const qreal split = std::min(r.bottom(), std::ceil(r.top() + cap));
    // The cap is stretched to reach the split. With top 10.4, radius 6 and a wide, tall rod, the
    // split is ceil(16.4) = 17 and the cap grows from 6 to 6.6. On a rod shorter than that the
    // split stops at the bottom and there is no body.
    cap = split - r.top();
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.drawPath(topRounded(QRectF(r.left(), r.top(), r.width(), cap), radius));
    if (r.bottom() > split) {
        p.setRenderHint(QPainter::Antialiasing, false);
        p.fillRect(QRectF(r.left(), split, r.width(), r.bottom() - split), fill);
    }
    if (outline) {
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(*outline, 0.8));
        // The outline follows the two sides and the top but leaves the base open, where the rod
        // stands on the axis.
        QPainterPath edge;
        const qreal rr = cap;
        edge.moveTo(r.left(), r.top() + rr);
        edge.quadTo(r.topLeft(), QPointF(r.left() + rr, r.top()));
        edge.lineTo(r.right() - rr, r.top());
        edge.quadTo(r.topRight(), QPointF(r.right(), r.top() + rr));
        p.drawPath(edge);
        if (r.height() > rr) {
            p.setRenderHint(QPainter::Antialiasing, false);
            p.drawLine(QPointF(r.left(), r.top() + rr), QPointF(r.left(), r.bottom()));
            p.drawLine(QPointF(r.right(), r.top() + rr), QPointF(r.right(), r.bottom()));
        }
    }
    p.restore();
}

// Values outside 0 to maxY are held at the edges. With maxY 100, bottom 200 and height 180, a
// value of 25 maps to 155, and 130 maps to the top at 20. maxY must be above zero because it is
// the divisor.
qreal mapY(const QRectF &plot, const Style &style, double v)
{
    return plot.bottom() - std::clamp(v, 0.0, style.maxY) / style.maxY * plot.height();
}

} // namespace

QRectF plotRect(QSizeF size, const Style &style, const QList<Group> &groups)
{
    qreal band = style.bottomBand;
    const qreal width = std::max(0.0, size.width() - style.leftBand - 4);
    if (!groups.isEmpty()) {
        const QFontMetricsF fm(style.strongLabels ? Hub::body(12, Hub::text(), 600).font : Hub::body(12).font);
        // Leaves out the same 4 px that paintLayer() takes from each label's box, so the width
        // tested here is the width the label gets.
        const qreal gw = width / groups.size() - 4;
        for (const Group &g : groups) {
            if (fm.horizontalAdvance(g.label) > gw) {
                // One label that is too wide reserves two lines under all groups, since they share
                // a baseline. The style's own band is kept if it is already larger.
                band = std::max(band, style.labelGap + 2 * fm.height());
                break;
            }
        }
    }
    return QRectF(style.leftBand, 6, width, std::max(0.0, size.height() - 6 - band));
}

// Centres the rods of a group within an equal share of the plot. With left 40, width 200 and two
// groups, group 1 is centred at 190; two rods of 20 with a gap of 4 take 44, so rod 1 runs from
// 192 to 212. A value of 0 gives a rectangle without height.
QRectF rodRect(const QRectF &plot, const Style &style, int groups, int group, int rods, int rod, double value)
{
    const qreal gw = groups > 0 ? plot.width() / groups : plot.width();
    const qreal centre = plot.left() + (group + 0.5) * gw;
    const qreal total = rods * style.rodWidth + std::max(0, rods - 1) * style.rodGap;
    const qreal left = centre - total / 2 + rod * (style.rodWidth + style.rodGap);
    const qreal top = mapY(plot, style, value);
    return QRectF(QPointF(left, top), QPointF(left + style.rodWidth, plot.bottom()));
}

// Only the horizontal position selects a rod, and the height merely has to be within 4 px of the
// plot, so rods with small or zero values can be hit too. Neighbouring rods each take half the gap
// between them; on the shared edge the first one wins.
std::optional<Hit> hitAt(const QRectF &plot, const Style &style, const QList<Group> &groups, QPointF at)
{
    if (at.y() < plot.top() - 4 || at.y() > plot.bottom() + 4)
        return std::nullopt;
    for (int g = 0; g < groups.size(); ++g) {
        const int rods = int(groups[g].rods.size());
        for (int r = 0; r < rods; ++r) {
            const QRectF track = rodRect(plot, style, int(groups.size()), g, rods, r, style.track);
            if (at.x() >= track.left() - style.rodGap / 2 && at.x() <= track.right() + style.rodGap / 2)
                return Hit{g, r};
        }
    }
    return std::nullopt;
}

QList<double> valueTicks(const Style &style)
{
    QList<double> out;
    // The tolerance keeps the last tick despite rounding: three steps of 0.1 add up to slightly
    // more than 0.3. The step must be above zero for the loop to end.
    for (double v = 0; v <= style.track + 1e-9; v += style.step)
        out.append(v);
    return out;
}

} // namespace bar_chart

BarChart::BarChart(QList<bar_chart::Group> groups, bar_chart::Style style, TooltipFn tooltip, QWidget *parent)
    : CachedChart(parent), m_groups(std::move(groups)), m_style(style), m_tooltip(std::move(tooltip)),
      m_change(new AnimationController(kChangeMs, this))
{
    // Without tracking, Qt sends move events only while a button is held, and hovering would show
    // nothing.
    setMouseTracking(true);
    // Starts in the finished state, so the first groups appear at full value without an animation.
    m_change->setValue(1);
    connect(m_change, &AnimationController::valueChanged, this, [this] { invalidateLayer(); });
}

BarChart::~BarChart() = default;

void BarChart::setGroups(QList<bar_chart::Group> groups)
{
    // Equal labels, values and colours return early, so a refresh with the same data does not
    // restart the animation.
    if (groups.size() == m_groups.size()) {
        bool same = true;
        for (int g = 0; g < groups.size() && same; ++g) {
            same = groups[g].label == m_groups[g].label && groups[g].rods.size() == m_groups[g].rods.size();
            for (int r = 0; same && r < groups[g].rods.size(); ++r)
                same = groups[g].rods[r].value == m_groups[g].rods[r].value &&
                       groups[g].rods[r].color == m_groups[g].rods[r].color;
        }
        if (same)
            return;
    }
    // Takes the values on screen before m_groups is replaced, because shownValue() still needs the
    // old targets. If a change from 20 to 60 is interrupted halfway, the next one starts at 40
    // rather than jumping.
    QList<bar_chart::Group> from = m_groups;
    for (int g = 0; g < from.size(); ++g) {
        for (int r = 0; r < from[g].rods.size(); ++r)
            from[g].rods[r].value = shownValue(g, r);
    }
    m_from = std::move(from);
    m_groups = std::move(groups);
    m_change->setValue(0);
    m_change->animateTo(1, kChangeMs, anim::Curve::linear);
    invalidateLayer();
}

// Blends from the old value to the target by the animation's progress. Indexes outside the current
// groups give 0.
double BarChart::shownValue(int group, int rod) const
{
    if (group < 0 || group >= m_groups.size() || rod < 0 || rod >= m_groups[group].rods.size())
        return 0;
    const double to = m_groups[group].rods[rod].value;
    const qreal t = m_change->value();
    if (t >= 1)
        return to;
    // Old and new rods are matched by position, not by label. A rod with no predecessor grows from
    // 0.
    double from = 0;
    if (group < m_from.size() && rod < m_from[group].rods.size())
        from = m_from[group].rods[rod].value;
    return anim::lerp(from, to, t);
}

QList<chart_kit::TooltipItem> BarChart::tooltipItems() const
{
    if (!m_hover || !m_tooltip)
        return {};
    return m_tooltip(*m_hover);
}

void BarChart::paintLayer(QPainter &p, QSizeF size) const
{
    using namespace bar_chart;
    p.setRenderHint(QPainter::Antialiasing, true);
    const QRectF plot = plotRect(size, m_style, m_groups);
    chart_kit::Scale scale{plot, 0, 1, 0, m_style.maxY};
    const QList<double> ticks = valueTicks(m_style);
    QColor grid = Hub::outline();
    // Scales the alpha the colour already has instead of replacing it, so a translucent outline
    // colour gives an even fainter grid.
    grid.setAlphaF(0.35f * grid.alphaF());
    chart_kit::paintGrid(p, scale, ticks, {grid, 1, 4, 4}, {}, {grid, 1, 4, 4});
    const TextStyle &left = Hub::body(12, Hub::textDim());
    p.setFont(left.font);
    p.setPen(left.color);
    for (const double t : ticks) {
        const qreal y = scale.mapY(t);
        // Each label is centred on its grid line in a 16 px box that ends 4 px before the plot.
        // Ticks are rounded to whole numbers, so 12.5 reads as 13%.
        p.drawText(QRectF(0, y - 8, m_style.leftBand - 4, 16), Qt::AlignRight | Qt::AlignVCenter,
                   QString::number(int(std::lround(t))) + QLatin1Char('%'));
    }
    const TextStyle &bottom = m_style.strongLabels ? Hub::body(12, Hub::text(), 600) : Hub::body(12, Hub::textDim());
    p.setFont(bottom.font);
    p.setPen(bottom.color);
    const int n = int(m_groups.size());
    // Uses the same division as rodRect(), which keeps each label under its own rods.
    const qreal gw = n > 0 ? plot.width() / n : plot.width();
    for (int g = 0; g < n; ++g) {
        // A label wider than its group wraps under it.
        const QRectF r(plot.left() + g * gw + 2, plot.bottom() + m_style.labelGap, gw - 4,
                       size.height() - plot.bottom() - m_style.labelGap);
        p.drawText(r, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, m_groups[g].label);
    }
    const QColor track = faded(Hub::surfaceHi(), m_style.trackOpacity);
    const QColor outline(0, 0, 0, int(255 * 0.15));
    for (int g = 0; g < n; ++g) {
        const int rods = int(m_groups[g].rods.size());
        for (int r = 0; r < rods; ++r) {
            // The track goes first so that the value covers it from the base upwards.
            paintRod(p, rodRect(plot, m_style, n, g, rods, r, m_style.track), track, std::nullopt, m_style.radius);
            const QRectF rod = rodRect(plot, m_style, n, g, rods, r, shownValue(g, r));
            // A zero value draws nothing, not even an outline, and leaves just the track.
            if (rod.height() > 0)
                paintRod(p, rod, m_groups[g].rods[r].color, outline, m_style.radius);
        }
    }
    // Drawn last so that the rods do not cover the frame.
    chart_kit::paintFrame(p, plot, Hub::outline(), 1);
}

void BarChart::paintOverlay(QPainter &p, QSizeF size) const
{
    // An empty list also covers the case without a hovered rod, so m_hover can be dereferenced
    // below this check.
    const QList<chart_kit::TooltipItem> items = tooltipItems();
    if (items.isEmpty())
        return;
    const QRectF plot = bar_chart::plotRect(size, m_style, m_groups);
    const int rods = int(m_groups[m_hover->group].rods.size());
    const QRectF rod = bar_chart::rodRect(plot, m_style, int(m_groups.size()), m_hover->group, rods, m_hover->rod,
                                          shownValue(m_hover->group, m_hover->rod));
    chart_kit::TooltipStyle tip;
    tip.font = Hub::body(12, Hub::text(), 700).font;
    tip.fill = Hub::surfaceHi();
    tip.border = Hub::outline();
    tip.padding = 8;
    tip.paddingX = 16;
    tip.lift = m_style.tooltipLift;
    // Anchored to the top centre of the rod at its shown value, so the tooltip moves with the rod
    // during an animation. The whole chart area is given as the bounds, not just the plot.
    const QRectF box = chart_kit::tooltipRect(items, tip, QPointF(rod.center().x(), rod.top()), QRectF(QPointF(), size));
    chart_kit::paintTooltip(p, items, tip, box);
}

void BarChart::hoverAt(std::optional<QPointF> at)
{
    std::optional<bar_chart::Hit> hit;
    if (at)
        hit = bar_chart::hitAt(bar_chart::plotRect(QSizeF(size()), m_style, m_groups), m_style, m_groups, *at);
    // Moves within the same rod stop here, which avoids a repaint and another haptic click for
    // every mouse event.
    if (hit == m_hover)
        return;
    // The click marks arrival on a rod; leaving one for empty space is silent.
    if (hit)
        haptics::selectionClick();
    m_hover = hit;
    update();
}

void BarChart::mouseMoveEvent(QMouseEvent *event)
{
    hoverAt(event->position());
    QWidget::mouseMoveEvent(event);
}

void BarChart::mousePressEvent(QMouseEvent *event)
{
    hoverAt(event->position());
    // An ignored press goes on to the parent widget, so a surrounding card can still react to it
    // after the tooltip has been updated.
    event->ignore();
}

void BarChart::leaveEvent(QEvent *event)
{
    hoverAt(std::nullopt);
    QWidget::leaveEvent(event);
}
