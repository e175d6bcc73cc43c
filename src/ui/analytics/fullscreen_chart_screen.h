#pragma once

// One metric of a loaded snapshot on a page of its own: four summary badges, then two tabs, a
// zoomable chart and a war table (newest war on top). Loads nothing; reads the snapshot it is
// handed.
//
//   [←] icon label / subtitle                       [reset zoom] [×]
//   [ Wars ][ Average ][ Peak (Max) ][ Floor (Min) ]         StatBadge × 4
//   [ Interactive 3D Chart ][ War Table ]                    TabButton × 2
//   chart: hint, card (16) → strip max(868, W − 32) wide, scrolls; wheel zooms 0.8…4.5, drag pans
//   table: #N … #1 row cards (16 padding, 8 between)

#include "data/hub/hub_snapshot.h"
#include "ui/charts/metric_chart.h"
#include "ui/widgets/keyboard_focus.h"

#include <QAbstractButton>
#include <QStringList>
#include <QTransform>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QScrollArea;
class QStackedWidget;

namespace fullscreen_chart {

inline constexpr qreal kMinScale = 0.8;
inline constexpr qreal kMaxScale = 4.5;
inline constexpr qreal kBoundaryMargin = 32;
inline constexpr int kMinStripWidth = 868;
inline constexpr int kStripInset = 32;

struct Stats {
    qsizetype wars = 0;
    double average = 0;
    double peak = 0;
    double floor = 0;
    // Whether any value went in.
    bool any = false;
};

// The values of the metric over a series (points without a value left out).
QList<double> valuesOf(HubMetric metric, const QList<PerformanceSeriesPoint> &series);
Stats statsOf(const QList<double> &values);
// The strip's width in a window `width` wide.
int stripWidth(int width);

// One row of the war table, top first.
struct TableRow {
    int number = 0; // k + 1
    QString date;
    // Empty without a subject point.
    QString detail;
    QString value;
    QString rivalValue;
};
QList<TableRow> tableRows(HubMetric metric, const HubSnapshot &snapshot);

// A zoom transform held to the scale limits and to the content (size) plus the margin inside the
// viewport.
QTransform clamped(const QTransform &t, QSizeF content, QSizeF viewport);

} // namespace fullscreen_chart

// The shared zoom of one page: kept while the tabs change.
struct ZoomState {
    QTransform transform;
};

// The chart strip under the zoom: wheel zooms about the pointer, a drag pans, hover shows the
// chart's tooltip through the inverse transform.
class ZoomChartCanvas : public QWidget {
    Q_OBJECT

public:
    ZoomChartCanvas(MetricChartData data, std::shared_ptr<ZoomState> zoom, QWidget *parent = nullptr);

    const metric_chart::View &view() const { return *m_view; }
    // The chart's tooltip items at the pointer's place, none away from the plot.
    QList<chart_kit::TooltipItem> tooltipItems() const;
    qreal scale() const;
    void resetZoom();
    void zoomBy(qreal factor, QPointF around);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void apply(const QTransform &t);
    void hoverAt(QPointF pos);

    MetricChartData m_data;
    std::unique_ptr<metric_chart::View> m_view;
    std::shared_ptr<ZoomState> m_zoom;
    std::optional<QPointF> m_dragFrom;
    std::optional<qreal> m_hoverX;
};

class ChartTabButton : public QAbstractButton {
    Q_OBJECT

public:
    ChartTabButton(QString icon, std::function<QString()> label, QWidget *parent = nullptr);
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_icon;
    std::function<QString()> m_label;
    bool m_selected = false;
    KeyboardFocus *m_focus = new KeyboardFocus(this);
};

class FullscreenChartScreen : public QWidget {
    Q_OBJECT

public:
    struct Fields {
        HubMetric metric = HubMetric::hitRate;
        HubSnapshot snapshot;
        bool duel = false;
        QString subjectName;
        std::optional<QString> rivalLabel;
    };

    explicit FullscreenChartScreen(Fields fields, QWidget *parent = nullptr);

    // Pushes the page (inside the usage screen "fullscreen_chart") over the context's window.
    static void open(QWidget *context, Fields fields);

    int tab() const { return m_tab; }
    void setTab(int tab);
    void resetZoom();
    const ZoomState &zoom() const { return *m_zoom; }
    QWidget *resetButton() const { return m_reset; }
    ZoomChartCanvas *canvas() const { return m_canvas; }
    QWidget *table() const { return m_table; }
    QString subtitle() const;
    // The badge texts in order: value, and " / rival" when shown.
    QStringList badgeTexts() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fitStrip();
    QWidget *buildBar();
    QWidget *buildBadges();
    QWidget *buildChartTab();
    QWidget *buildTable();
    void syncTabs();

    Fields m_fields;
    std::shared_ptr<ZoomState> m_zoom;
    int m_tab = 0;
    QWidget *m_reset = nullptr;
    ChartTabButton *m_chartTab = nullptr;
    ChartTabButton *m_tableTab = nullptr;
    QStackedWidget *m_stack = nullptr;
    QScrollArea *m_strip = nullptr;
    ZoomChartCanvas *m_canvas = nullptr;
    QWidget *m_table = nullptr;
    QStringList m_badgeTexts;
};
