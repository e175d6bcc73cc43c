#pragma once

// One hub metric of a snapshot over the days of the month: every calendar month of a side is a
// line of its own over the same 1..31 axis, older months faded. The current side is accent, solid
// and thicker; the comparison side (previous period, or the rival in a duel) info blue, thinner
// and dashed, drawn under it. Hovering the plot shows the values of the nearest day.
//
//   legend  [▬ Comparison Period · 02/25] 12 [▬ Current Period · 03/25] …   wraps, 12 below
//   ┌ 44 ┬──────────────────────────────────────────────┐
//   │100%│ - - - - - - - - - - - - - - - - - - - - - -  │  dashed grid, outline 35 % / 20 %
//   │ 50%│      ●───●╌╌╌●                               │  dots r 4 (5 full screen), ringed 2.5
//   │  0%└──────────────────────────────────────────────┘  frame 1.5 left and bottom
//   │      1   3   6 …   day labels at axisDayLabels(width − 44)    24
//   │                 Day of the month                              18

#include "data/hub/hub_snapshot.h"
#include "ui/charts/cached_chart.h"
#include "ui/charts/chart_kit.h"
#include "services/analytics/evolution_axis.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QString>
#include <QSet>
#include <QWidget>

#include <memory>
#include <optional>

class AnimationController;

struct MetricChartData {
    HubMetric metric = HubMetric::hitRate;
    HubSnapshot snapshot;
    // The comparison side is a rival, not a previous period.
    bool duel = false;
    std::optional<QString> nameA;
    std::optional<QString> nameB;
    bool fullScreen = false;
};

namespace metric_chart {

inline constexpr int kLeftBand = 44;
inline constexpr int kDayTitles = 24;
inline constexpr int kAxisName = 18;
inline constexpr int kLegendGap = 12;
inline constexpr int kTopRoom = 6;
inline constexpr int kRightRoom = 8;
inline constexpr qreal kHoverReach = 10;
inline constexpr qreal kMinX = 0.5;
inline constexpr qreal kMaxX = 31.5;

struct ChartLine {
    QString label;
    evolution_axis::MonthSeries series;
    QColor color;
    bool dashed = false;
    bool secondary = false;
};

// A line that is drawn, with its points (x = day, y = value).
struct DrawnLine {
    ChartLine line;
    QList<QPointF> spots;
};

// The opacity of month i of n (0 the oldest): 1 for the newest, else 0.65 − (n − i − 2) × 0.15,
// at least 0.3.
qreal monthOpacity(int i, int n);
// The comparison side's lines, then the current side's, one per month.
QList<ChartLine> lines(const MetricChartData &data);
// The month's (day, value of the day) with gaps carried forward; days before the first value and
// days without points are left out.
QList<QPointF> spots(const evolution_axis::MonthSeries &month, HubMetric metric);
// The lines with at least one value.
QList<DrawnLine> drawnLines(const MetricChartData &data);
// 100 for percent metrics, else the largest value × 1.2, or 1 when that is not above 0.
double maxY(HubMetric metric, const QList<DrawnLine> &drawn);
// The value axis' ticks; the top one is left out when maxY is above 100.
QList<double> valueTicks(HubMetric metric, double maxY);
// The tooltip line of a touched point of a drawn line.
QString tooltipText(const MetricChartData &data, const DrawnLine &line, const QPointF &spot, int drawnCount);

// The chart's geometry and painting for a size; no widget needed.
class View {
public:
    View(MetricChartData data, QSizeF size);

    const MetricChartData &data() const { return m_data; }
    const QList<DrawnLine> &drawn() const { return m_drawn; }
    bool isEmpty() const { return m_drawn.isEmpty(); }
    QRectF plot() const { return m_scale.plot; }
    const chart_kit::Scale &scale() const { return m_scale; }
    QList<chart_kit::LegendEntry> legend() const { return m_legend; }
    QSizeF size() const { return m_size; }
    // The items shown for a pointer at x (pixels), with the point they stand over.
    QList<chart_kit::TooltipItem> tooltipAt(qreal x, QPointF *anchor = nullptr) const;
    // Draws the lines a fraction t of the way from another chart's values to these (matched by
    // line and day; a value the other chart lacks rises from 0), the value range likewise.
    void setTransition(const View &from, qreal t);
    // The points drawn now (the drawn lines' spots, or those of a transition).
    const QList<QList<QPointF>> &shownSpots() const { return m_shown; }

    // Everything but the tooltip.
    void paintLayer(QPainter &p) const;
    void paintOverlay(QPainter &p, std::optional<qreal> hoverX) const;
    void paint(QPainter &p, std::optional<qreal> hoverX = std::nullopt) const;

private:
    MetricChartData m_data;
    QSizeF m_size;
    QList<DrawnLine> m_drawn;
    QList<QList<QPointF>> m_shown;
    chart_kit::Scale m_shownScale;
    QList<chart_kit::LegendEntry> m_legend;
    QList<QRectF> m_legendLayout;
    chart_kit::Scale m_scale;
    QList<double> m_ticks;
    QSet<int> m_dayLabels;
};

} // namespace metric_chart

class MetricChart : public CachedChart {
    Q_OBJECT

public:
    static constexpr int kChangeMs = 150;

    explicit MetricChart(MetricChartData data, QWidget *parent = nullptr);
    ~MetricChart() override;

    const MetricChartData &data() const { return m_data; }
    // Moves from what is drawn now to the new data over 150 ms (at once under reduced motion).
    void setData(MetricChartData data);
    // Moves from another chart's data (the chart this one replaces) to its own.
    void animateFrom(MetricChartData previous);
    bool isChanging() const;
    // The geometry of the current size.
    const metric_chart::View &view() const;
    // The pointer's x while it is over the plot, else none.
    std::optional<qreal> hoverX() const { return m_hoverX; }
    QList<chart_kit::TooltipItem> tooltipItems() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintLayer(QPainter &p, QSizeF size) const override;
    void paintOverlay(QPainter &p, QSizeF size) const override;
    void prepareLayer() override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void hoverTo(std::optional<qreal> x);

    MetricChartData m_data;
    std::optional<MetricChartData> m_from;
    AnimationController *m_change;
    mutable std::unique_ptr<metric_chart::View> m_view;
    // The geometry of m_from, kept over the frames of a transition.
    mutable std::unique_ptr<metric_chart::View> m_fromView;
    std::optional<qreal> m_hoverX;
};
