#pragma once

// The chart kit: plain painters over a QPainter and a rectangle, shared by every chart of the data
// screens and the reports (no QWidget needed, so a worker can paint into an image or a PDF page).
//
//   legend   [▬ label] 12 [▬ label] …      wraps, 4 px between rows
//   plot     dashed grid, left/bottom frame, series (smooth, dashed, ringed dots, soft shadow, fill)
//   tooltip  one box of items centred over a point, kept inside the bounds

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVector>

#include <functional>
#include <optional>

class QPainter;

namespace chart_kit {

// A smooth curve through the points (in drawing order, x ascending) that never leaves the vertical
// range of the two points of a segment, so it neither overshoots nor undershoots; smoothness 0 is
// the polyline.
QPainterPath smoothPath(const QList<QPointF> &points, qreal smoothness = 0.25);

// Maps values to pixels inside a plot rectangle; y grows upwards.
struct Scale {
    QRectF plot;
    double minX = 0;
    double maxX = 1;
    double minY = 0;
    double maxY = 1;

    QPointF map(double x, double y) const;
    double mapX(double x) const;
    double mapY(double y) const;
    double unmapX(double px) const;
};

// A value axis: ticks from minY by a "nice" step (1, 2, 2.5 or 5 times a power of ten) chosen for
// about `targetTicks` intervals; maxY is a tick of its own when it is not a multiple of the step
// and stands at least half a step above the last one.
QList<double> niceTicks(double minY, double maxY, int targetTicks = 5);

struct DashedLine {
    QColor color;
    qreal width = 1;
    qreal on = 4;
    qreal off = 4;
};

// Horizontal lines at the given y values and vertical ones at the given x values (data units).
void paintGrid(QPainter &p, const Scale &scale, const QList<double> &ys, const DashedLine &horizontal,
               const QList<double> &xs, const DashedLine &vertical);
// The left and bottom borders of the plot.
void paintFrame(QPainter &p, const QRectF &plot, const QColor &color, qreal width);

struct SeriesStyle {
    QColor color;
    qreal width = 3;
    // Empty for a solid line.
    QVector<qreal> dash;
    qreal smoothness = 0.25;
    qreal dotRadius = 4;
    QColor dotFill;
    qreal ringWidth = 2.5;
    // The area down to the plot's bottom, at this opacity of the colour; none for no area.
    std::optional<qreal> areaOpacity;
    // A soft shadow of the line in its colour: opacity, offset and blur radius.
    qreal shadowOpacity = 0;
    QPointF shadowOffset{0, 4};
    qreal shadowBlur = 8;
};

// One line through points in pixels, x ascending.
void paintSeries(QPainter &p, const QRectF &plot, const QList<QPointF> &pixels, const SeriesStyle &style);

struct SeriesPixels {
    QList<QPointF> pixels;
    SeriesStyle style;
};
// Several lines: every area first, then the shadows of all of them in one blurred layer, then each
// line with its dots, in order.
void paintSeriesSet(QPainter &p, const QRectF &plot, const QList<SeriesPixels> &series);

// Which of the labels centred at `centres` (ascending) with the given widths are drawn: the first,
// then each that keeps `gap` pixels from the last one kept.
QList<int> thinLabels(const QList<qreal> &centres, const QList<qreal> &widths, qreal gap);

// The index of the x (pixels) nearest to `x` when it lies within `within` pixels; none otherwise.
std::optional<int> nearestWithin(const QList<qreal> &xs, qreal x, qreal within);

struct LegendEntry {
    QString label;
    QColor swatch;
    QColor text;
};

struct LegendStyle {
    QFont font;
    QSizeF swatch{14, 5};
    qreal swatchGap = 6;
    qreal entryGap = 12;
    qreal rowGap = 4;
    qreal maxLabelWidth = 190;
};

// The entries' rectangles when the legend wraps inside `width`, from (0, 0).
QList<QRectF> legendLayout(const QList<LegendEntry> &entries, const LegendStyle &style, qreal width);
// The height of the legend of those rectangles (0 without entries).
qreal legendHeight(const QList<QRectF> &layout);
void paintLegend(QPainter &p, QPointF origin, const QList<LegendEntry> &entries, const QList<QRectF> &layout,
                 const LegendStyle &style);

struct TooltipItem {
    QString text;
    QColor color;
    bool operator==(const TooltipItem &) const = default;
};

struct TooltipStyle {
    QFont font;
    QColor fill;
    QColor border;
    qreal maxWidth = 120;
    qreal padding = 8;
    // Left and right when they differ from the top and bottom padding.
    std::optional<qreal> paddingX;
    qreal radius = 8;
    qreal itemGap = 2;
    // Between the box and the point it stands over.
    qreal lift = 10;
};

// The box of the items, centred over `anchor` and kept inside `bounds` (below the point when there
// is no room above).
QRectF tooltipRect(const QList<TooltipItem> &items, const TooltipStyle &style, QPointF anchor, const QRectF &bounds);
void paintTooltip(QPainter &p, const QList<TooltipItem> &items, const TooltipStyle &style, const QRectF &box);

// A picture of `size` logical pixels painted at `ratio` device pixels per pixel (3 for a shared
// capture), on a transparent background.
QImage render(QSizeF size, qreal ratio, const std::function<void(QPainter &)> &paint);

} // namespace chart_kit
