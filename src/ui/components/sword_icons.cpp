/*
 * Draws two sword shapes from plain geometry, with every length derived from the box so that they
 * scale without image files. One is built upright around the origin and turned by the painter, the
 * other is placed point by point on a grid. Both save and restore the painter, so the caller's
 * pen, brush and transform survive.
 */
#include "ui/components/sword_icons.h"

#include <QColor>
#include <QPainter>
#include <QPen>
#include <QPolygonF>
#include <QRectF>

#include <algorithm>

namespace sword_icons {

void paintTurned(QPainter &p, const QRectF &box, const QColor &color)
{
    const qreal L = std::min(box.width(), box.height());
    // The sword may be longer than the side because it lies along the diagonal. For a side of 20,
    // D is 26 and the tip lies 13 px from the centre, about 9.2 px up and to the right once
    // turned.
    const qreal D = 1.3 * L;
    const qreal F = 0.09 * L;

    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Puts the origin at the centre of the box, so the rotation turns about it and negative y
    // points towards the tip.
    p.translate(box.center());
    p.rotate(kTurnedAngle);
    p.setPen(Qt::NoPen);
    p.setBrush(color);

    const QPolygonF blade{
        {0, -D / 2}, {F, -D / 2 + 2 * F}, {F, 0.15 * D}, {-F, 0.15 * D}, {-F, -D / 2 + 2 * F}};
    p.drawPolygon(blade);
    const QSizeF guard(0.42 * L, F);
    p.drawRoundedRect(QRectF(QPointF(-guard.width() / 2, 0.18 * D - F / 2), guard), 0.04 * L, 0.04 * L);
    p.drawRect(QRectF(QPointF(-0.65 * F, 0.2 * D), QPointF(0.65 * F, 0.42 * D)));
    p.drawEllipse(QPointF(0, 0.44 * D), 1.3 * F, 1.3 * F);
    p.restore();
}

void paintGrid(QPainter &p, const QRectF &box, const QColor &color)
{
    // Only the width sets the scale: at 20 px a unit is 0.83 px, and in a taller box the drawing
    // stays at the top.
    const qreal u = box.width() / 24;
    const auto at = [&](qreal x, qreal y) { return QPointF(box.x() + x * u, box.y() + y * u); };

    p.save();
    p.setRenderHint(QPainter::Antialiasing);

    // Blade.
    const QPolygonF blade{at(10.4, 15.4), at(20.5, 3.5), at(8.6, 13.6)};
    // The outline in the same colour thickens the thin triangle and rounds its corners.
    p.setPen(QPen(color, 1.2 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(color);
    p.drawPolygon(blade);

    // Guard and grip.
    p.setPen(QPen(color, 1.9 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawLine(at(6.6, 11.6), at(12.4, 17.4));
    p.drawLine(at(9.2, 14.8), at(6.2, 17.8));

    // Pommel.
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(at(5.2, 18.8), 1.3 * u, 1.3 * u);
    p.restore();
}

} // namespace sword_icons
