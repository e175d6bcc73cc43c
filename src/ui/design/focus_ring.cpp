/*
 * Paints the focus ring as two tones taken from the palette at each call, so a theme change shows
 * at the next repaint. Boxes get two filled bands nested inside the bounds, and a circle is a box
 * whose radius is half its side. Free shapes get two strokes centred on the outline, so half of
 * each falls outside the shape.
 */
#include "ui/design/focus_ring.h"

#include "ui/design/app_palette.h"

#include <QFocusEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

FocusRingStyle focus_ring::current()
{
    const AppPalette &palette = AppPalette::current();
    FocusRingStyle st;
    st.ring = QColor::fromRgba(palette.info);
    st.halo = palette.isLight ? QColor(Qt::white) : QColor::fromRgba(0xFF111114);
    return st;
}

bool focus_ring::byKeyboard(const QFocusEvent *event)
{
    return event && (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason);
}

namespace {

// Cuts a smaller rounded rectangle out of the outer one. The hole's radius shrinks by the width to
// keep the corners evenly thick: radius 8 and width 2 leave a hole of radius 6. If no room is left
// for a hole, the whole shape is filled.
QPainterPath roundedBand(const QRectF &outer, qreal radius, qreal width)
{
    QPainterPath path;
    path.addRoundedRect(outer, radius, radius);
    const QRectF inner = outer.adjusted(width, width, -width, -width);
    if (inner.isValid()) {
        const qreal innerRadius = std::max<qreal>(0, radius - width);
        QPainterPath hole;
        hole.addRoundedRect(inner, innerRadius, innerRadius);
        path = path.subtracted(hole);
    }
    return path;
}

} // namespace

void focus_ring::paint(QPainter &p, const QRectF &bounds, qreal radius)
{
    const FocusRingStyle st = current();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const qreal r = std::min({radius, bounds.width() / 2, bounds.height() / 2});
    p.fillPath(roundedBand(bounds, r, st.width), st.ring);
    // The halo starts where the ring ends, so with widths 2 and 1 it covers the third pixel
    // inwards.
    const QRectF haloBox = bounds.adjusted(st.width, st.width, -st.width, -st.width);
    if (haloBox.isValid())
        p.fillPath(roundedBand(haloBox, std::max<qreal>(0, r - st.width), st.haloWidth), st.halo);
    p.restore();
}

void focus_ring::paintCircle(QPainter &p, QPointF centre, qreal outerRadius)
{
    const QRectF box(centre - QPointF(outerRadius, outerRadius), QSizeF(2 * outerRadius, 2 * outerRadius));
    paint(p, box, outerRadius);
}

void focus_ring::paintOutline(QPainter &p, const QPainterPath &shape)
{
    const FocusRingStyle st = current();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    // The halo goes first at 2 + 2 × 1 = 4 wide; the ring then covers its middle 2, leaving 1 on
    // either side.
    p.setPen(QPen(st.halo, st.width + 2 * st.haloWidth));
    p.drawPath(shape);
    p.setPen(QPen(st.ring, st.width));
    p.drawPath(shape);
    p.restore();
}
