#pragma once

// Two crossed swords that swing open, strike with a spark and rebound, once on every attention
// tick while `animate` is set (1500 ms, one pass). They keep moving under reduced motion. At rest
// (v = 0 or 1) the swords stand at 40 degrees from the vertical.

#include "ui/design/animation_burst.h"

#include <QWidget>

#include <functional>

class AnimationController;

struct SwordsPose {
    qreal angle = 40;       // half-angle between the swords, degrees
    qreal sparkOpacity = 0; // drawn when above 0.05
    qreal sparkScale = 0;
};

class AnimatedCrossedSwords : public QWidget {
    Q_OBJECT

public:
    using ColorFn = std::function<QColor()>;
    static constexpr int kDurationMs = 1500;

    // Empty colour sources default to Hub::text() (blades) and Hub::accent() (guards, pommels,
    // spark).
    AnimatedCrossedSwords(qreal size, bool animate, ColorFn bladeColor = {}, ColorFn accentColor = {},
                          QWidget *parent = nullptr);
    ~AnimatedCrossedSwords() override;

    // The pose at controller value v.
    static SwordsPose poseAt(qreal v);
    // The grip: black in the light theme, 0xFF26262A in the dark one.
    static QColor gripColor();
    static void paint(QPainter &p, const QRectF &box, qreal v, const QColor &blade, const QColor &accent,
                      const QColor &grip);

    bool animate() const { return m_animate; }
    // Starts (true) or stops (false, freezing the swords where they are) the burst.
    void setAnimate(bool animate);
    SwordsPose pose() const { return poseAt(value()); }
    qreal value() const;
    AnimationController *controller() const { return m_controller; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_size;
    ColorFn m_blade;
    ColorFn m_accent;
    bool m_animate;
    AnimationController *m_controller;
    AnimationBurst m_burst;
};
