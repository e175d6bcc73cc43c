/*
 * Asks m_factor for the scale at each draw, then either passes the source straight through or
 * paints its pixmap under a transform.
 */
#include "ui/widgets/press_scale_effect.h"

#include <QPainter>

PressScaleEffect::PressScaleEffect(std::function<qreal()> factor, QObject *parent)
    : QGraphicsEffect(parent), m_factor(std::move(factor))
{}

void PressScaleEffect::draw(QPainter *painter)
{
    const qreal factor = m_factor();
    if (qFuzzyCompare(factor, qreal(1))) {
        drawSource(painter);
        return;
    }
    QPoint offset;
    const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    if (pixmap.isNull())
        return;
    const QPointF centre = sourceBoundingRect(Qt::LogicalCoordinates).center();
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->translate(centre);
    painter->scale(factor, factor);
    // With the centre at (50, 20) and factor 0.98, the corner (0, 0) lands on (1, 0.4) and the
    // centre stays put.
    painter->translate(-centre);
    painter->drawPixmap(offset, pixmap);
    painter->restore();
}
