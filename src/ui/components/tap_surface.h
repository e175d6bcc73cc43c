#pragma once

// A surface that may be tapped: with a tap action, a press shows the standard ink splash over the
// whole rectangle (over the children, clipped to the surface's rounded corners) and a release
// inside the rectangle calls the action. Without an action the surface is inert: presses pass to
// the parent and no ink is drawn.

#include <QWidget>

#include <functional>

class AnimationController;
class InkOverlay;

class TapSurface : public QWidget {
    Q_OBJECT

public:
    using TapFn = std::function<void()>;

    static constexpr int kGrowMs = 200;
    static constexpr int kFadeMs = 200;
    static constexpr qreal kInkAlpha = 0.12;

    explicit TapSurface(TapFn onTap = {}, qreal cornerRadius = 0, QWidget *parent = nullptr);
    ~TapSurface() override;

    bool isTappable() const { return bool(m_onTap); }
    qreal cornerRadius() const { return m_radius; }
    // Strength of the press ink now, 0 (none) to 1.
    qreal inkOpacity() const;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    friend class InkOverlay;
    void paintInk(QPainter &p) const;

    // First: the controllers' creation below already sends child events to event().
    InkOverlay *m_overlay = nullptr;
    TapFn m_onTap;
    qreal m_radius;
    bool m_pressed = false;
    QPointF m_inkCentre;
    AnimationController *m_grow;
    AnimationController *m_fade;
};
