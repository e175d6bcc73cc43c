#pragma once

// Press feedback by scale: wraps a child and draws it scaled about its centre while the mouse
// button is down; a completed tap plays the selection click, then calls onTap. The press, key and
// focus rules are TapSurface's; without onTap it is exactly the child: no event handling, no
// scaling, no click.
//
// The whole rectangle is hit-testable: presses on painted children that ignore them (and on
// transparent parts) reach the Pressable. The focus ring has corners of focusRadius (14 unless set).

#include "ui/widgets/tap_surface.h"

class PressScaleEffect;

class Pressable : public TapSurface {
    Q_OBJECT

public:
    // Takes ownership of child. scale: 0.98 for cards, tiles and rows, 0.96 for chips and
    // segments, 1.0 where only the click and the tap are wanted.
    explicit Pressable(QWidget *child, TapFn onTap, qreal scale = 0.98, QWidget *parent = nullptr);
    ~Pressable() override;

    QWidget *child() const { return m_child; }
    qreal scale() const { return m_scale; }

    // The factor the child is drawn with now (1 at rest, scale() at the end of a press).
    qreal currentFactor() const;

    void setFocusRadius(qreal radius) { setCornerRadius(radius); }
    qreal focusRadius() const { return cornerRadius(); }

protected:
    void pressChanged(bool pressed) override;
    void tappableChanged() override { applyEffect(); }

private:
    void applyEffect();

    // The child sits in a stage of our own, which carries the scaling effect, so that an effect
    // the caller put on the child stays untouched.
    QWidget *m_stage;
    QWidget *m_child;
    qreal m_scale;
    AnimationController *m_press;
    PressScaleEffect *m_effect = nullptr;
};
