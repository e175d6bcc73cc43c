#pragma once

// Cumulative trophies against the day of the ranked cycle: one line per series, dashed projections,
// horizontal cut lines and the pinned values in one tooltip.
//
//   ┌44┬──────────────────────────────── plot ─┐   [reset] [−] [+] over the plot (interactive)
//   │5K│  ───────●      - - - - -              │   grid: every step / every day (< 8) or 7 days
//   │  │ ─ ─ ─ cut label ─ ─ ─ ─ ─ ─ ─ ─ ─ ─ ─ │
//   └──┴────────────────────────────────────────┘
//      │ 1   2   3 … day labels (22)           │
//      │          Cycle day                     │
//
// In a card (not interactive) the chart has a fixed height and pins while the pointer is pressed
// or dragged; a click leaves no pins. In the fullscreen page it fills its parent, zooms (wheel,
// buttons, 1 … 8×), pans by dragging, and pins on tap or long press only.

#include "ui/charts/layer_cache.h"
#include "ui/ranked/ranked_chart_logic.h"

#include <QColor>
#include <QList>
#include <QPixmap>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <optional>
#include <utility>

class AnimationController;
class QAbstractButton;
class QPainter;

namespace ranked_league_screen {

struct ChartSeries {
    QString label;
    QColor color;
    QList<ChartPoint> points;
    bool dashed = false;
};

struct ChartCut {
    qint64 trophies = 0;
    QString label;
    QColor color;
};

struct TrophyChartData {
    QList<ChartSeries> series;
    qint64 days = 7;
    qreal height = 240;
    bool interactive = false;
    QList<ChartCut> cuts;
    std::optional<QColor> highlight;
};

// Where the chart's parts sit in a rectangle.
struct TrophyChartLayout {
    QRectF plot;
    QRectF leftBand;
    QRectF bottomBand;
    QRectF axisTitle;
    ValueRange range;
    int days = 1;
    ZoomTransform zoom;

    // A value's place in the plot before the zoom, then after it.
    QPointF unzoomed(double x, double y) const;
    QPointF map(double x, double y) const;
};

// The series with at least one point, in order; pins and touches count these.
QList<ChartSeries> visibleSeries(const QList<ChartSeries> &series);
TrophyChartLayout layoutTrophyChart(const QRectF &rect, const TrophyChartData &data, const ZoomTransform &zoom);
// For every visible series, its point nearest to px horizontally if within 28 px.
QList<Pin> touchedAt(const TrophyChartLayout &layout, const QList<ChartSeries> &visible, qreal px);
// The tooltip's lines, one per valid pin.
QStringList tooltipLines(const QList<ChartSeries> &visible, const QList<Pin> &pins);
// Paints the whole chart (no widget needed, so a report can draw it too): the background layer
// (grid, labels, series, cut lines), then the pins layer (guides, pinned dots, tooltip).
void paintTrophyChartBase(QPainter &p, const QRectF &rect, const TrophyChartData &data, const ZoomTransform &zoom);
void paintTrophyChartPins(QPainter &p, const QRectF &rect, const TrophyChartData &data, const QList<Pin> &pins,
                          const ZoomTransform &zoom);
void paintTrophyChart(QPainter &p, const QRectF &rect, const TrophyChartData &data, const QList<Pin> &pins,
                      const ZoomTransform &zoom);
// The left axis labels at every step below the top: compact, or in full when compact texts clash.
QList<std::pair<double, QString>> valueLabels(const ValueRange &range);

// The chart painted in two layers: the background is kept in a pixmap at the device pixel ratio
// and painted again only after invalidate() or a change of size, ratio or zoom; the pins layer is
// painted over it every time.
class TrophyChartFrame {
public:
    void paint(QPainter &p, const QRectF &rect, const TrophyChartData &data, const QList<Pin> &pins,
               const ZoomTransform &zoom, qreal dpr);
    // The data, the palette or the language changed.
    void invalidate() { m_base.invalidate(); }
    bool isCached() const { return m_base.isCached(); }

private:
    chart_kit::LayerCache<ZoomTransform> m_base;
};

class TrophyLineChart : public QWidget {
    Q_OBJECT

public:
    static constexpr int kTouchRadius = 28;
    static constexpr int kLongPressMs = 500;
    static constexpr int kDataMs = 150;

    explicit TrophyLineChart(TrophyChartData data, QWidget *parent = nullptr);
    ~TrophyLineChart() override;

    // Replaces the data; pins are kept unless the number of series changed. Animates the lines.
    void setData(TrophyChartData data);
    const TrophyChartData &data() const { return m_data; }
    const QList<Pin> &pins() const { return m_pins; }
    const ZoomTransform &zoom() const { return m_zoom; }
    TrophyChartLayout layout() const;
    // The zoom buttons (interactive only): reset (hidden at 1×), out, in.
    QAbstractButton *resetButton() const { return m_reset; }
    QAbstractButton *zoomOutButton() const { return m_out; }
    QAbstractButton *zoomInButton() const { return m_in; }
    void zoomBy(double factor);
    void resetZoom();
    // How many times the chart was painted (tests of repaints).
    int paintCount() const { return m_paints; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void pinsChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void touch(TouchEvent event, qreal x);
    void setZoom(const ZoomTransform &zoom);
    void applyMode();
    void placeButtons();
    TrophyChartData shownData() const;

    TrophyChartData m_data;
    TrophyChartData m_from;
    QList<Pin> m_pins;
    ZoomTransform m_zoom;
    AnimationController *m_change;
    QAbstractButton *m_reset = nullptr;
    QAbstractButton *m_out = nullptr;
    QAbstractButton *m_in = nullptr;
    QTimer m_longPress;
    QPointF m_pressAt;
    QPointF m_lastAt;
    bool m_pressed = false;
    bool m_moved = false;
    bool m_longPressing = false;
    int m_paints = 0;
    TrophyChartFrame m_frame;
};

} // namespace ranked_league_screen
