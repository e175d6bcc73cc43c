#pragma once

// A layer that paints a widget's content itself, over the widget's box grown by a margin, so that
// a scaled or displaced drawing (a beating heart, a nudging arrow) is not cut at the box.

#include <QGraphicsEffect>

#include <functional>

class OverflowLayer : public QGraphicsEffect {
public:
    OverflowLayer(int margin, std::function<void(QPainter &)> paint, QObject *parent);

    QRectF boundingRectFor(const QRectF &rect) const override;

protected:
    void draw(QPainter *painter) override;

private:
    int m_margin;
    std::function<void(QPainter &)> m_paint;
};
