#pragma once

// Draws its widget scaled by a factor about the centre of the widget's rectangle, the factor read
// at every paint. At factor 1 the source is drawn as is.

#include <QGraphicsEffect>

#include <functional>

class PressScaleEffect : public QGraphicsEffect {
public:
    explicit PressScaleEffect(std::function<qreal()> factor, QObject *parent = nullptr);

protected:
    void draw(QPainter *painter) override;

private:
    std::function<qreal()> m_factor;
};
