#pragma once

// A bar chart of groups of rods, each rod a stack of coloured segments from 0 upwards with its own
// width and top radius, optionally in front of a track, over a value axis from 0 to a given top:
// dashed horizontal grid lines and whole-number labels every step on the left, the groups' labels
// under them, the left and bottom axis lines. New data moves there over 150 ms (linear, at once
// under reduced motion); hovering or pressing a rod shows its tooltip, and the chart repaints only
// when the rod under the pointer changes.
//
//   ┌left┬──────────────────────────────────┐
//   │ 12 │ - - - - ▆ - - - - - - - - - - -  │  dashed grid every step
//   │  8 │    ██   █▆        ██             │  rods rounded on top, 0.8 px outline
//   │  0 └──────────────────────────────────┘
//   │       label   label    label            bottom band

#include "ui/charts/cached_chart.h"
#include "ui/charts/chart_kit.h"

#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>

#include <functional>
#include <optional>

class AnimationController;

namespace segment_bars {

struct Segment {
    double value = 0; // the segment's own height in axis units
    QColor color;
    bool operator==(const Segment &) const = default;
};

struct Rod {
    QList<Segment> segments; // bottom to top
    qreal width = 28;
    qreal radius = 6;
    // A full-height rod behind this one, to this value, in surfaceHi at the opacity.
    std::optional<double> track;
    qreal trackOpacity = 0.6;

    double total() const;
    bool operator==(const Rod &) const = default;
};

struct Group {
    QString label;
    QList<Rod> rods;
    bool operator==(const Group &) const = default;
};

struct Axis {
    double top = 4;       // the largest value the plot shows
    double step = 1;      // grid lines and labels
    double labelMax = 4;  // no label above this value
    int leftBand = 30;
    int bottomBand = 34;
    qreal rodGap = 4;
    bool operator==(const Axis &) const = default;
};

struct Hit {
    int group = -1;
    int rod = -1;
    bool operator==(const Hit &) const = default;
};

QRectF plotRect(QSizeF size, const Axis &axis);
// 0, step, 2 × step … up to labelMax and the top.
QList<double> ticks(const Axis &axis);
// The rod's rectangle from 0 to value; groups share the plot's width evenly, the rods of a group
// centred in its slot, narrowed when the slot is too small for them.
QRectF rodRect(const QRectF &plot, const Axis &axis, const QList<Group> &groups, int group, int rod, double value);
// The rod whose column (its width and half the gap each side, the plot's height) holds the point.
std::optional<Hit> hitAt(const QRectF &plot, const Axis &axis, const QList<Group> &groups, QPointF at);
// Where group g's label is drawn: centred under its slot, moved inward where it would pass an
// edge of the chart, so the outer labels are not cut.
QRectF labelRect(QSizeF size, const Axis &axis, const QList<Group> &groups, int g);
// The indices of the group labels drawn at that size: those that keep 4 px from the last one.
QList<int> shownLabels(QSizeF size, const Axis &axis, const QList<Group> &groups);

} // namespace segment_bars

class SegmentBarChart : public CachedChart {
    Q_OBJECT

public:
    using TooltipFn = std::function<QList<chart_kit::TooltipItem>(segment_bars::Hit)>;

    static constexpr int kChangeMs = 150;

    SegmentBarChart(QList<segment_bars::Group> groups, segment_bars::Axis axis, TooltipFn tooltip,
                    QWidget *parent = nullptr);
    ~SegmentBarChart() override;

    // Moves to the new values and axis over 150 ms.
    void setData(QList<segment_bars::Group> groups, segment_bars::Axis axis, TooltipFn tooltip);
    const QList<segment_bars::Group> &groups() const { return m_groups; }
    const segment_bars::Axis &axis() const { return m_axis; }
    std::optional<segment_bars::Hit> hovered() const { return m_hover; }
    QList<chart_kit::TooltipItem> tooltipItems() const;
    // Hovers the rod as the pointer would (none clears).
    void hoverRod(std::optional<segment_bars::Hit> hit);
    // The value drawn now for a segment (between the old and the new during a change).
    double shownValue(int group, int rod, int segment) const;
    double shownTop() const;

    QSize sizeHint() const override { return {400, 220}; }
    QSize minimumSizeHint() const override { return {120, 100}; }

protected:
    void paintLayer(QPainter &p, QSizeF size) const override;
    void paintOverlay(QPainter &p, QSizeF size) const override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    // The groups with the values and the axis drawn now.
    QList<segment_bars::Group> shownGroups() const;
    segment_bars::Axis shownAxis() const;
    void hoverAt(std::optional<QPointF> at);

    QList<segment_bars::Group> m_groups;
    QList<segment_bars::Group> m_from;
    segment_bars::Axis m_axis;
    double m_fromTop = 0;
    TooltipFn m_tooltip;
    AnimationController *m_change;
    std::optional<segment_bars::Hit> m_hover;
};
