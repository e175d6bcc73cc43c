/*
 * Leaves all drawing to the stored callback: the widget's own rendering is never requested, so
 * only what m_paint draws appears on screen.
 */
#include "ui/design/overflow_layer.h"

#include <QPainter>

OverflowLayer::OverflowLayer(int margin, std::function<void(QPainter &)> paint, QObject *parent)
    : QGraphicsEffect(parent), m_margin(margin), m_paint(std::move(paint))
{
}

QRectF OverflowLayer::boundingRectFor(const QRectF &rect) const
{
    return rect.adjusted(-m_margin, -m_margin, m_margin, m_margin);
}

void OverflowLayer::draw(QPainter *painter)
{
    painter->save();
    m_paint(*painter);
    painter->restore();
}
