#pragma once

// A grouped bar chart of percentages: every rod rounded on top and square at the bottom, standing
// in a full-height track, over a fixed 0..maxY scale with left labels every 25 ("0%" … "100%"),
// dashed grid lines at the same steps, the category of each group under it and the left and bottom
// axis lines. A new set of values moves there over 150 ms (linear). Hovering or pressing a rod
// shows its tooltip; the chart repaints only when the rod under the pointer changes.
//
//   ┌36┬────────────────────────────────────┐
//   │100%│ - - ▆ - - - - ▆ - - - - ▆ - - -  │  tracks to 100 in surfaceHi
//   │ 50%│    █▆        █▆        █▆        │  rods rounded on top, 0.8 px outline
//   │  0%└─────────────────────────────────┘
//   │      category    category   category     28

#include "ui/charts/cached_chart.h"
#include "ui/charts/chart_kit.h"

#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>

#include <functional>
#include <optional>

class AnimationController;

namespace bar_chart {

struct Rod {
    double value = 0;
    QColor color;
};

struct Group {
    QString label;
    QList<Rod> rods;
};

struct Style {
    double maxY = 105;
    double track = 100;
    double step = 25;
    qreal rodWidth = 18;
    qreal rodGap = 6;
    qreal radius = 7;
    qreal trackOpacity = 0.65;
    int leftBand = 36;
    int bottomBand = 28;
    qreal labelGap = 6;
    // The category labels: semi-bold in text, or regular in textDim.
    bool strongLabels = true;
    // Between a rod's top and its tooltip.
    qreal tooltipLift = 8;
};

struct Hit {
    int group = -1;
    int rod = -1;
    bool operator==(const Hit &) const = default;
};

// The plot rectangle of a chart of that size; the bottom band grows to two lines when a group's
// label does not fit its width.
QRectF plotRect(QSizeF size, const Style &style, const QList<Group> &groups);
// The rod's rectangle from 0 to its value, groups spread evenly across the plot.
QRectF rodRect(const QRectF &plot, const Style &style, int groups, int group, int rods, int rod, double value);
// The rod whose track holds the point.
std::optional<Hit> hitAt(const QRectF &plot, const Style &style, const QList<Group> &groups, QPointF at);
// The value labels of the left axis: every step up to the track value.
QList<double> valueTicks(const Style &style);

} // namespace bar_chart

class BarChart : public CachedChart {
    Q_OBJECT

public:
    using TooltipFn = std::function<QList<chart_kit::TooltipItem>(bar_chart::Hit)>;

    static constexpr int kChangeMs = 150;

    BarChart(QList<bar_chart::Group> groups, bar_chart::Style style, TooltipFn tooltip, QWidget *parent = nullptr);
    ~BarChart() override;

    // Moves to new values over 150 ms (at once under reduced motion).
    void setGroups(QList<bar_chart::Group> groups);
    const QList<bar_chart::Group> &groups() const { return m_groups; }
    const bar_chart::Style &style() const { return m_style; }
    std::optional<bar_chart::Hit> hovered() const { return m_hover; }
    QList<chart_kit::TooltipItem> tooltipItems() const;
    // The value drawn now for a rod (between the old and the new during a change).
    double shownValue(int group, int rod) const;

    QSize sizeHint() const override { return {400, 200}; }
    QSize minimumSizeHint() const override { return {120, 100}; }

protected:
    void paintLayer(QPainter &p, QSizeF size) const override;
    void paintOverlay(QPainter &p, QSizeF size) const override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void hoverAt(std::optional<QPointF> at);

    QList<bar_chart::Group> m_groups;
    QList<bar_chart::Group> m_from;
    bar_chart::Style m_style;
    TooltipFn m_tooltip;
    AnimationController *m_change;
    std::optional<bar_chart::Hit> m_hover;
};
