#pragma once

// Soft coloured shadows of strokes: the strokes are painted into a picture at a fraction of the
// resolution, blurred there and laid over the target scaled up. Painting wide translucent strokes
// at full resolution instead costs far more (every span of them is blended on the painting
// threads), and a blur looks softer than layered strokes.

#include <QColor>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

class QImage;
class QPainter;

namespace soft_shadow {

struct Stroke {
    QPainterPath path;
    QColor color;
    qreal width = 1;
};

// Pixels of the low-resolution picture per logical pixel.
inline constexpr qreal kScale = 0.5;

// Paints the shadows of the strokes, moved by offset and blurred by `blur` logical pixels, inside area.
void paint(QPainter &p, const QRectF &area, const QList<Stroke> &strokes, QPointF offset, qreal blur);

// A box blur of the given radius (pixels), three passes each way, in place; premultiplied ARGB.
void blur(QImage &image, int radius);

} // namespace soft_shadow
