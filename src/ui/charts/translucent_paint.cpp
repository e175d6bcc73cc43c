#include "ui/charts/translucent_paint.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace translucent_paint {

namespace {

// A scratch picture of up to this many pixels is kept for the next shape on the same thread: a
// fresh one costs its page faults on every shape.
constexpr qint64 kKeptPixels = qint64(1) << 21;

bool paintsDirectly(const QPainter &p, const QColor &color)
{
    const QPaintEngine *engine = p.paintEngine();
    return color.alpha() == 255 || color.alpha() == 0 || !engine || engine->type() != QPaintEngine::Raster ||
           p.compositionMode() != QPainter::CompositionMode_SourceOver || p.opacity() < 1;
}

// The opacity that blends as the colour's own alpha does: the raster engine keeps an opacity in
// 1/256 steps and blends it in 1/255 ones, rounding down.
qreal opacityOf(const QColor &color)
{
    return std::ceil(color.alpha() * 256 / 255.0) / 256;
}

QImage &keptScratch()
{
    thread_local QImage s_image;
    return s_image;
}

// Grows the kept scratch to hold size; false when that is more than is kept.
bool fitKept(QSize size)
{
    if (qint64(size.width()) * size.height() > kKeptPixels)
        return false;
    QImage &kept = keptScratch();
    if (kept.width() < size.width() || kept.height() < size.height()) {
        kept = QImage(size.expandedTo(kept.size()), QImage::Format_ARGB32_Premultiplied);
        kept.fill(Qt::transparent);
    }
    return true;
}

// Paints paintOpaque's shape (inside bounds, in p's coordinates) through a scratch picture laid
// over p at the given opacity. The scratch holds only what p's clip shows when cropped; the pixel
// lines of a dashed pen need all of their length, or their dashes start at the crop.
template <typename PaintOpaque>
void throughScratch(QPainter &p, const QRectF &bounds, qreal opacity, bool cropped, PaintOpaque &&paintOpaque)
{
    const QTransform device = p.deviceTransform();
    QRect box = device.mapRect(bounds).toAlignedRect();
    if (cropped && p.hasClipping())
        box &= device.mapRect(p.clipBoundingRect()).toAlignedRect();
    if (box.isEmpty())
        return;
    QImage own;
    QImage *scratch = &keptScratch();
    if (!fitKept(box.size())) {
        own = QImage(box.size(), QImage::Format_ARGB32_Premultiplied);
        scratch = &own;
    }
    const QRect area(QPoint(0, 0), box.size());
    {
        QPainter sp(scratch);
        sp.setCompositionMode(QPainter::CompositionMode_Source);
        sp.fillRect(area, Qt::transparent);
        sp.setCompositionMode(QPainter::CompositionMode_SourceOver);
        sp.setClipRect(area);
        sp.setRenderHints(p.renderHints());
        sp.setTransform(device * QTransform::fromTranslate(-box.left(), -box.top()));
        paintOpaque(sp);
    }
    p.save();
    // In device pixels, one to one: the picture is blended in line, not through spans.
    p.setWorldTransform((p.worldTransform().inverted() * device).inverted());
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.setOpacity(opacity);
    p.drawImage(box.topLeft(), *scratch, area);
    p.restore();
}

QColor opaque(QColor color)
{
    color.setAlpha(255);
    return color;
}

} // namespace

void reserve(QSize pixels)
{
    fitKept(pixels);
}

void strokePath(QPainter &p, const QPainterPath &path, const QPen &pen)
{
    const QColor color = pen.color();
    if (paintsDirectly(p, color) || pen.brush().style() != Qt::SolidPattern || pen.isCosmetic() ||
        pen.style() == Qt::NoPen) {
        p.strokePath(path, pen);
        return;
    }
    const bool miter = pen.joinStyle() == Qt::MiterJoin || pen.joinStyle() == Qt::SvgMiterJoin;
    const qreal reach = pen.widthF() * (miter ? std::max<qreal>(pen.miterLimit(), 1) : 1) + 1;
    QPen solid = pen;
    solid.setColor(opaque(color));
    throughScratch(p, path.controlPointRect().adjusted(-reach, -reach, reach, reach), opacityOf(color), true,
                   [&](QPainter &sp) { sp.strokePath(path, solid); });
}

void drawLines(QPainter &p, const QList<QLineF> &lines, const QPen &pen)
{
    const QColor color = pen.color();
    if (paintsDirectly(p, color) || pen.brush().style() != Qt::SolidPattern || pen.isCosmetic() ||
        pen.style() == Qt::NoPen) {
        p.setPen(pen);
        p.drawLines(lines);
        return;
    }
    QRectF bounds;
    for (const QLineF &l : lines)
        bounds |= QRectF(l.p1(), l.p2()).normalized();
    const qreal reach = pen.widthF() * 2 + 1;
    QPen solid = pen;
    solid.setColor(opaque(color));
    throughScratch(p, bounds.adjusted(-reach, -reach, reach, reach), opacityOf(color), false, [&](QPainter &sp) {
        sp.setPen(solid);
        sp.drawLines(lines);
    });
}

void fillPath(QPainter &p, const QPainterPath &path, const QColor &color)
{
    if (paintsDirectly(p, color)) {
        p.fillPath(path, color);
        return;
    }
    throughScratch(p, path.controlPointRect().adjusted(-1, -1, 1, 1), opacityOf(color), true,
                   [&](QPainter &sp) { sp.fillPath(path, opaque(color)); });
}

} // namespace translucent_paint
