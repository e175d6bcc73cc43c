/*
 * Turns the daily values of a metric into one line per month, lays out and paints the chart, and
 * runs it as a widget with hover and animated changes. lines(), spots() and drawnLines() prepare
 * the data; a View works out legend, scale and ticks once in its constructor, and its paint
 * methods only read them. MetricChart builds its View on demand and drops it when data, palette,
 * language or size change. While a change runs, a second View of the old data feeds
 * setTransition() on a copy of the target, so hovering keeps working on the final geometry.
 */
#include "ui/charts/metric_chart.h"

#include "core/l10n.h"
#include "data/engines/series_fill.h"
#include "ui/charts/translucent_paint.h"
#include "ui/design/animation.h"
#include "ui/design/app_text.h"
#include "ui/design/hub.h"
#include "ui/design/ui_events.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace metric_chart {

namespace {

constexpr qreal kCurrentWidth = 3.4;
constexpr qreal kComparisonWidth = 2.8;
constexpr qreal kDot = 4;
constexpr qreal kFullScreenDot = 5;
constexpr qreal kCurrentArea = 0.10;
constexpr qreal kComparisonArea = 0.06;
constexpr qreal kShadowOpacity = 0.35;
constexpr int kMaxAreaLines = 2;
constexpr qreal kDayTitleGap = 5;

// Steers both valueOfDay() in spots() and the suffix in tooltipText(): the two must use the same
// choice, or a tooltip would call a value an average that is not one.
bool lastOfDay(HubMetric metric)
{
    return metric.value() == HubMetric::wars || metric.value() == HubMetric::winRate;
}

// Multiplies the colour's own alpha instead of replacing it, so fades add up: a colour at 0.5 with
// opacity 0.35 ends at 0.175.
QColor withOpacity(QColor c, qreal opacity)
{
    c.setAlphaF(float(c.alphaF() * opacity));
    return c;
}

QString currentLabel()
{
    return L10n::tr("Período Atual", "Current Period", "Período Actual");
}

QString comparisonLabel()
{
    return L10n::tr("Período Comparação", "Comparison Period", "Período de Comparación");
}

QString rivalFallback()
{
    return L10n::tr("Comparado", "Compared", "Comparado");
}

QString two(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// Appends one line per month bucket. The index goes straight into monthOpacity(), so the buckets
// have to come oldest first. The month is added to the label only when the side spans two or more
// months, as in "Current Period · 03/25"; a single month keeps the plain label.
void addSide(QList<ChartLine> &out, const QList<PerformanceSeriesPoint> &points, HubMetric metric,
             const QString &label, const QColor &color, bool secondary)
{
    const QList<evolution_axis::MonthSeries> months = evolution_axis::bucketByMonth(points, metric.pointReader());
    const int n = int(months.size());
    for (int i = 0; i < n; ++i) {
        const evolution_axis::MonthSeries &m = months[i];
        ChartLine line;
        line.label = n >= 2 ? label + QStringLiteral(" · ") + two(m.month) + QLatin1Char('/') + two(m.year % 100)
                            : label;
        line.series = m;
        line.color = withOpacity(color, monthOpacity(i, n));
        line.dashed = secondary;
        line.secondary = secondary;
        out.append(std::move(line));
    }
}

const TextStyle &legendText()
{
    return AppText::nunito(700, Hub::text(), 12, 0);
}

} // namespace

// With five months the opacities are 0.3, 0.35, 0.5, 0.65 and 1: the oldest would get 0.65 - 3 *
// 0.15 = 0.2 and is held at 0.3. A single month is its own newest and gets 1.
qreal monthOpacity(int i, int n)
{
    if (i >= n - 1)
        return 1;
    return std::max(0.3, 0.65 - (n - i - 2) * 0.15);
}

QList<ChartLine> lines(const MetricChartData &data)
{
    // In a duel a missing first name leaves the label empty, while a missing second name falls
    // back to a translated word.
    const QString current = data.duel ? data.nameA.value_or(QString()) : currentLabel();
    const QString comparison = data.duel ? data.nameB.value_or(rivalFallback()) : comparisonLabel();
    QList<ChartLine> out;
    // The order matters beyond painting: it is also the order of the legend and of the tooltip
    // items, and setTransition() pairs lines by their position in it.
    addSide(out, data.snapshot.compareSeries, data.metric, comparison, Hub::info(), true);
    addSide(out, data.snapshot.series, data.metric, current, Hub::accent(), false);
    return out;
}

QList<QPointF> spots(const evolution_axis::MonthSeries &month, HubMetric metric)
{
    QList<std::optional<double>> values;
    values.reserve(month.days.size());
    for (const evolution_axis::DayBucket &d : month.days)
        values.append(d.valueOfDay(lastOfDay(metric)));
    // The filled list is read with the same index as month.days, so it must keep one entry per
    // day. Values 50, none, 60 on days 3, 4, 5 give the points (3, 50), (4, 50), (5, 60).
    const QList<std::optional<double>> filled = series_fill::carryForward(values);
    QList<QPointF> out;
    for (int i = 0; i < filled.size(); ++i) {
        if (filled[i])
            out.append(QPointF(month.days[i].day, *filled[i]));
    }
    return out;
}

QList<DrawnLine> drawnLines(const MetricChartData &data)
{
    QList<DrawnLine> out;
    // The list from lines() lives until the loop ends and nobody else holds it, so its elements
    // can be moved out. Lines dropped here get no legend entry either, and no index in m_drawn.
    for (ChartLine &line : lines(data)) {
        if (!line.series.hasValues())
            continue;
        QList<QPointF> s = spots(line.series, data.metric);
        if (s.isEmpty())
            continue;
        out.append({std::move(line), std::move(s)});
    }
    return out;
}

double maxY(HubMetric metric, const QList<DrawnLine> &drawn)
{
    // Percent metrics keep a fixed range, so charts of different data can be compared by height.
    if (metric.kind() == MetricKind::pct)
        return 100;
    double top = 0;
    for (const DrawnLine &d : drawn) {
        for (const QPointF &p : d.spots)
            top = std::max(top, p.y());
    }
    // A largest value of 50 gives a top of 60, which leaves air above the highest point. The 1
    // keeps the range from collapsing to zero height when all values are 0.
    return top > 0 ? top * 1.2 : 1;
}

QList<double> valueTicks(HubMetric metric, double top)
{
    QList<double> ticks = chart_kit::niceTicks(0, top, 5);
    if (metric.kind() == MetricKind::count) {
        // Whole counts only.
        QList<double> whole;
        for (const double t : ticks) {
            // The tolerance absorbs rounding in the computed ticks, and the comparison with the
            // last one keeps the list strictly rising. Ticks 0, 0.5, 1, 1.5, 2 leave 0, 1, 2.
            if (std::abs(t - std::round(t)) < 1e-9 && (whole.isEmpty() || t > whole.last()))
                whole.append(t);
        }
        ticks = whole;
    }
    // Only a tick that sits on the very top is dropped: with a top of 120 a last tick of 120 goes,
    // but one of 100 stays. A percent axis ends at exactly 100, so it keeps its top label.
    if (top > 100 && !ticks.isEmpty() && std::abs(ticks.last() - top) < 1e-9)
        ticks.removeLast();
    return ticks;
}

// Builds texts such as "07/03: " plus the formatted value, or, when the line has to be named,
// "Current Period (07/03 · avg of 3 wars): " plus the value. The name appears in a duel or when at
// least two lines are drawn.
QString tooltipText(const MetricChartData &data, const DrawnLine &line, const QPointF &spot, int drawnCount)
{
    const int day = int(std::lround(spot.x()));
    const QString date = two(day) + QLatin1Char('/') + two(line.line.series.month);
    const evolution_axis::DayBucket *bucket = line.line.series.bucket(day);
    // A day without a bucket counts as one value, which suppresses the average suffix.
    const qsizetype count = bucket ? bucket->values.size() : 1;
    QString suffix;
    if (count >= 2 && !lastOfDay(data.metric))
        suffix = QStringLiteral(" · ") + L10n::tr("média de", "avg of", "media de") + QLatin1Char(' ') +
                 QString::number(count) + QLatin1Char(' ') + L10n::tr("guerras", "wars", "guerras");
    QString head = date + suffix;
    if (data.duel || drawnCount >= 2)
        head = line.line.label + QStringLiteral(" (") + head + QLatin1Char(')');
    return head + QStringLiteral(": ") + data.metric.format(spot.y());
}

View::View(MetricChartData data, QSizeF size) : m_data(std::move(data)), m_size(size)
{
    // Reads m_data, not the parameter, which has already been moved from.
    m_drawn = drawnLines(m_data);
    // Without lines the legend, scale and ticks stay unset, which is why the paint methods test
    // m_drawn before they use them.
    if (m_drawn.isEmpty())
        return;
    // One entry per drawn line in the same order; paintLayer() relies on the shared index to
    // recolour the labels.
    for (const DrawnLine &d : m_drawn)
        m_legend.append({d.line.label, d.line.color, d.line.secondary ? d.line.color : Hub::text()});
    chart_kit::LegendStyle legendStyle;
    legendStyle.font = legendText().font;
    m_legendLayout = chart_kit::legendLayout(m_legend, legendStyle, size.width());
    // The legend is laid out first because its wrapped height decides where the plot starts. A
    // legend 16 high gives a top of 16 + 12 + 6 = 34, and a 400 x 250 chart then has a plot of 348
    // x 174. The max() calls below keep a very small widget from getting a negative plot.
    const qreal top = chart_kit::legendHeight(m_legendLayout) + kLegendGap + kTopRoom;
    m_scale.plot = QRectF(kLeftBand, top, std::max(0.0, size.width() - kLeftBand - kRightRoom),
                          std::max(0.0, size.height() - top - kDayTitles - kAxisName));
    // The range runs from 0.5 to 31.5, so days 1 and 31 stand half a day inside the plot's edges.
    m_scale.minX = kMinX;
    m_scale.maxX = kMaxX;
    m_scale.minY = 0;
    m_scale.maxY = maxY(m_data.metric, m_drawn);
    m_ticks = valueTicks(m_data.metric, m_scale.maxY);
    m_dayLabels = evolution_axis::axisDayLabels(size.width() - kLeftBand);
    // Until setTransition() is called, the shown points and scale are the final ones.
    for (const DrawnLine &d : m_drawn)
        m_shown.append(d.spots);
    m_shownScale = m_scale;
}

namespace {

// The value of a line at a day: its own point, else between its neighbours, else its nearest end.
double valueAt(const QList<QPointF> &spots, double day)
{
    if (spots.isEmpty())
        return 0;
    // The two end checks hold a line flat beyond its first and last point, and they guarantee that
    // the loop below finds a neighbour on each side. The points must be in ascending day order.
    if (day <= spots.first().x())
        return spots.first().y();
    if (day >= spots.last().x())
        return spots.last().y();
    for (int i = 1; i < spots.size(); ++i) {
        if (spots[i].x() >= day) {
            const QPointF a = spots[i - 1];
            const QPointF b = spots[i];
            // Linear between the neighbours: from (3, 40) to (7, 60), day 4 gives 40 + 20 * 1 / 4
            // = 45. The test on x avoids dividing by zero when two points share a day.
            return b.x() > a.x() ? a.y() + (b.y() - a.y()) * (day - a.x()) / (b.x() - a.x()) : b.y();
        }
    }
    return spots.last().y();
}

} // namespace

// Changes only m_shown and m_shownScale; m_drawn and m_scale keep the final state. The days are
// those of the target, and lines that only the other chart has are not shown.
void View::setTransition(const View &from, qreal t)
{
    t = std::clamp(t, 0.0, 1.0);
    m_shown.clear();
    for (int i = 0; i < m_drawn.size(); ++i) {
        const QList<QPointF> *old = i < from.m_drawn.size() ? &from.m_drawn[i].spots : nullptr;
        QList<QPointF> line;
        line.reserve(m_drawn[i].spots.size());
        for (const QPointF &s : m_drawn[i].spots) {
            const double y0 = old ? valueAt(*old, s.x()) : 0;
            // A value going from 20 to 50 is drawn at 35 when t is 0.5.
            line.append(QPointF(s.x(), y0 + (s.y() - y0) * t));
        }
        m_shown.append(std::move(line));
    }
    m_shownScale = m_scale;
    // An empty chart never set its scale, so then the target's range is used from the start and
    // the lines grow from 0 inside it.
    if (!from.m_drawn.isEmpty())
        m_shownScale.maxY = from.m_scale.maxY + (m_scale.maxY - from.m_scale.maxY) * t;
}

// Works on the final points and scale, not on the shown ones, so during a transition the tooltip
// already gives the new values. Each line adds at most one item, its nearest point within
// kHoverReach pixels. The anchor is the highest of these points, and it is left untouched when
// there is none.
QList<chart_kit::TooltipItem> View::tooltipAt(qreal x, QPointF *anchor) const
{
    QList<chart_kit::TooltipItem> items;
    std::optional<QPointF> top;
    for (const DrawnLine &d : m_drawn) {
        QList<qreal> xs;
        for (const QPointF &s : d.spots)
            xs.append(m_scale.mapX(s.x()));
        if (const std::optional<int> i = chart_kit::nearestWithin(xs, x, kHoverReach)) {
            const QPointF spot = d.spots[*i];
            items.append({tooltipText(m_data, d, spot, int(m_drawn.size())), d.line.color.toRgb()});
            const QPointF px = m_scale.map(spot.x(), spot.y());
            if (!top || px.y() < top->y())
                top = px;
        }
    }
    // Older months have faded colours; the tooltip shows them at full opacity.
    for (chart_kit::TooltipItem &item : items)
        item.color.setAlphaF(1);
    if (anchor && top)
        *anchor = *top;
    return items;
}

void View::paint(QPainter &p, std::optional<qreal> hoverX) const
{
    paintLayer(p);
    paintOverlay(p, hoverX);
}

void View::paintLayer(QPainter &p) const
{
    if (m_drawn.isEmpty())
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);

    chart_kit::LegendStyle legendStyle;
    legendStyle.font = legendText().font;
    // The current side's labels in the text colour of the palette in force.
    QList<chart_kit::LegendEntry> legend = m_legend;
    for (int i = 0; i < legend.size() && i < m_drawn.size(); ++i) {
        if (!m_drawn[i].line.secondary)
            legend[i].text = Hub::text();
    }
    chart_kit::paintLegend(p, QPointF(0, 0), legend, m_legendLayout, legendStyle);

    const QRectF plot = m_scale.plot;
    // Grid, titles and lines share the shown scale, so they move together while the value range
    // changes.
    const chart_kit::Scale &scale = m_shownScale;
    QList<double> days;
    // The day labels are kept in an unordered set; counting from 1 to 31 puts them in ascending
    // order.
    for (int d = 1; d <= 31; ++d) {
        if (m_dayLabels.contains(d))
            days.append(d);
    }
    chart_kit::paintGrid(p, scale, m_ticks, {withOpacity(Hub::outline(), 0.35), 1, 4, 4}, days,
                         {withOpacity(Hub::outline(), 0.20), 1, 4, 4});
    chart_kit::paintFrame(p, plot, withOpacity(Hub::outline(), 0.70), 1.5);

    // Left titles.
    const TextStyle &valueStyle = AppText::nunito(500, Hub::textDim(), 10, 0);
    p.setFont(valueStyle.font);
    p.setPen(valueStyle.color);
    for (const double t : m_ticks) {
        const qreal y = scale.mapY(t);
        // The ticks belong to the target range. While the shown range is still smaller, say 60
        // with a tick at 100, that tick lies above the plot and its title would run into the
        // legend. The 1 px allows for rounding on the top edge.
        if (y < plot.top() - 1)
            continue;
        p.drawText(QRectF(0, y - 8, kLeftBand - 6, 16), Qt::AlignRight | Qt::AlignVCenter, m_data.metric.format(t));
    }
    // Bottom titles and the axis name.
    const TextStyle &dayStyle = AppText::nunito(500, Hub::textDim(), 12, 0);
    p.setFont(dayStyle.font);
    p.setPen(dayStyle.color);
    for (const double d : days) {
        const qreal x = scale.mapX(d);
        p.drawText(QRectF(x - 16, plot.bottom() + kDayTitleGap, 32, kDayTitles - kDayTitleGap),
                   Qt::AlignHCenter | Qt::AlignTop, QString::number(int(d)));
    }
    const TextStyle &nameStyle = AppText::nunito(600, Hub::textDim(), 12, 0);
    p.setFont(nameStyle.font);
    p.setPen(nameStyle.color);
    p.drawText(QRectF(plot.left(), plot.bottom() + kDayTitles, plot.width(), kAxisName), Qt::AlignCenter,
               L10n::tr("Dia do mês", "Day of the month", "Día del mes"));

    // With three or more lines none gets a filled area.
    const bool area = m_drawn.size() <= kMaxAreaLines;
    p.save();
    // The clip is 8 px wider than the plot, so that dots on its edge, such as a value of 0, are
    // not cut in half.
    p.setClipRect(plot.adjusted(-8, -8, 8, 8));
    QList<chart_kit::SeriesPixels> series;
    for (int i = 0; i < m_drawn.size(); ++i) {
        const DrawnLine &d = m_drawn[i];
        chart_kit::SeriesStyle style;
        style.color = d.line.color;
        style.width = d.line.secondary ? kComparisonWidth : kCurrentWidth;
        if (d.line.dashed)
            style.dash = {6, 4};
        style.dotRadius = m_data.fullScreen ? kFullScreenDot : kDot;
        style.dotFill = Hub::surfaceHi();
        style.shadowOpacity = kShadowOpacity;
        if (area)
            style.areaOpacity = d.line.secondary ? kComparisonArea : kCurrentArea;
        QList<QPointF> pixels;
        const QList<QPointF> &spots = i < m_shown.size() ? m_shown[i] : d.spots;
        pixels.reserve(spots.size());
        for (const QPointF &s : spots)
            pixels.append(scale.map(s.x(), std::min(s.y(), scale.maxY)));
        series.append({std::move(pixels), style});
    }
    chart_kit::paintSeriesSet(p, plot, series);
    p.restore();
    p.restore();
}

void View::paintOverlay(QPainter &p, std::optional<qreal> hoverX) const
{
    if (m_drawn.isEmpty() || !hoverX)
        return;
    // Set whenever the item list is not empty, since each item comes from a point.
    QPointF anchor;
    const QList<chart_kit::TooltipItem> items = tooltipAt(*hoverX, &anchor);
    if (items.isEmpty())
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    chart_kit::TooltipStyle tip;
    tip.font = AppText::nunito(700, Hub::text(), 11, 0).font;
    tip.fill = Hub::surfaceHi();
    tip.border = Hub::outline();
    const QRectF box = chart_kit::tooltipRect(items, tip, anchor, QRectF(QPointF(0, 0), m_size));
    chart_kit::paintTooltip(p, items, tip, box);
    p.restore();
}

} // namespace metric_chart

MetricChart::MetricChart(MetricChartData data, QWidget *parent)
    : CachedChart(parent), m_data(std::move(data)), m_change(new AnimationController(kChangeMs, this))
{
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover, true);
    setFocusPolicy(Qt::NoFocus);
    // 1 is the resting state, meaning no change is running. It is set before the signals are
    // connected, so the constructor does not invalidate anything through them.
    m_change->setValue(1);
    connect(m_change, &AnimationController::valueChanged, this, [this] { invalidateLayer(); });
    connect(m_change, &AnimationController::finished, this, [this] {
        // Once the old data is gone, isChanging() is false, and the last invalidation has the
        // layer painted from the target alone.
        m_from.reset();
        m_fromView.reset();
        invalidateLayer();
    });
    connect(&UiEvents::instance(), &UiEvents::paletteChanged, this, [this] {
        // A View stores the line and legend colours it was built with, so both have to be built
        // again for the new palette.
        m_view.reset();
        m_fromView.reset();
    });
    connect(&UiEvents::instance(), &UiEvents::languageChanged, this, [this] {
        // The labels are translated while a View is built and are stored in it.
        m_view.reset();
        m_fromView.reset();
    });
}

MetricChart::~MetricChart() = default;

void MetricChart::setData(MetricChartData data)
{
    MetricChartData previous = std::move(m_data);
    m_data = std::move(data);
    // Needed because view() compares only size and full screen mode and would not notice other
    // data.
    m_view.reset();
    animateFrom(std::move(previous));
}

void MetricChart::animateFrom(MetricChartData previous)
{
    m_from = std::move(previous);
    m_fromView.reset();
    // Going back to 0 first makes the change start at the old data even if an earlier one was
    // still under way.
    m_change->setValue(0);
    m_change->animateTo(1, kChangeMs, anim::Curve::linear);
    // The animation may already be at its end here, under reduced motion; the old data is then of
    // no more use.
    if (m_change->value() >= 1)
        m_from.reset();
    invalidateLayer();
}

bool MetricChart::isChanging() const
{
    // paintLayer() reads *m_from only after this returned true, so the test for a value must stay.
    return m_from.has_value() && m_change->value() < 1;
}

// Builds the geometry on first use and again when size or full screen mode differ. The reference
// holds only until the View is next replaced, so it should not be stored.
const metric_chart::View &MetricChart::view() const
{
    if (!m_view || m_view->data().fullScreen != m_data.fullScreen || m_view->size() != QSizeF(size()))
        m_view = std::make_unique<metric_chart::View>(m_data, QSizeF(size()));
    return *m_view;
}

QList<chart_kit::TooltipItem> MetricChart::tooltipItems() const
{
    if (!m_hoverX)
        return {};
    return view().tooltipAt(*m_hoverX);
}

QSize MetricChart::sizeHint() const
{
    return {400, 250};
}

QSize MetricChart::minimumSizeHint() const
{
    return {120, 120};
}

void MetricChart::paintLayer(QPainter &p, QSizeF size) const
{
    const metric_chart::View &target = view();
    if (!isChanging()) {
        target.paintLayer(p);
        return;
    }
    if (!m_fromView || m_fromView->size() != size)
        m_fromView = std::make_unique<metric_chart::View>(*m_from, size);
    // Works on a copy: setTransition() changes the shown points, and m_view must stay at the final
    // state for the next frame.
    metric_chart::View shown = target;
    shown.setTransition(*m_fromView, m_change->value());
    shown.paintLayer(p);
}

void MetricChart::paintOverlay(QPainter &p, QSizeF) const
{
    // The target's View is used even during a change, so the tooltip stands at the final
    // positions.
    view().paintOverlay(p, m_hoverX);
}

void MetricChart::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_view.reset();
    prepareLayerSoon();
}

void MetricChart::prepareLayer()
{
    // Called for its side effect: the geometry is ready before the first paint asks for it.
    view();
    // The translucent lines go through a scratch picture up to the plot's size.
    translucent_paint::reserve((view().plot().size() * devicePixelRatioF()).toSize() + QSize(32, 32));
}

void MetricChart::hoverTo(std::optional<qreal> x)
{
    if (x == m_hoverX)
        return;
    // Only a change of the points under the pointer repaints.
    const bool same = x && m_hoverX && view().tooltipAt(*x) == view().tooltipAt(*m_hoverX);
    // Stored even when nothing is repainted, so tooltipItems() and the next comparison use the
    // latest position.
    m_hoverX = x;
    if (!same)
        update();
}

void MetricChart::mouseMoveEvent(QMouseEvent *event)
{
    hoverTo(event->position().x());
    QWidget::mouseMoveEvent(event);
}

void MetricChart::mousePressEvent(QMouseEvent *event)
{
    hoverTo(event->position().x());
    // Shows the tooltip on a press but leaves the event to the parent widget, which can still act
    // on the click.
    event->ignore();
}

void MetricChart::leaveEvent(QEvent *event)
{
    hoverTo(std::nullopt);
    QWidget::leaveEvent(event);
}

void MetricChart::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        update();
}
