#pragma once

// Press feedback for any tappable surface: wraps a child, draws it scaled about its centre while
// the mouse button is down, and on a completed tap plays the selection click, then calls onTap.
// Without onTap it is exactly the child: no event handling, no scaling, no click.
//
// The whole rectangle is hit-testable: presses on painted children that ignore them (and on
// transparent parts) reach the Pressable. Leaving the rectangle while pressed cancels the tap.
// A focused Pressable is tapped with Space or Enter; focus reached by the keyboard shows the focus
// ring over the child, with corners of focusRadius (14 unless set).

#include <QWidget>

#include <functional>

class AnimationController;
class PressScaleEffect;

class Pressable : public QWidget {
    Q_OBJECT

public:
    using TapFn = std::function<void()>;

    // Takes ownership of child. scale: 0.98 for cards, tiles and rows, 0.96 for chips and
    // segments, 1.0 where only the click and the tap are wanted.
    explicit Pressable(QWidget *child, TapFn onTap, qreal scale = 0.98, QWidget *parent = nullptr);
    ~Pressable() override;

    QWidget *child() const { return m_child; }
    qreal scale() const { return m_scale; }
    bool isPressed() const { return m_pressed; }
    bool isTappable() const { return bool(m_onTap); }

    // An empty function makes the Pressable inert (a press under way is cancelled).
    void setOnTap(TapFn onTap);

    // The factor the child is drawn with now (1 at rest, scale() at the end of a press).
    qreal currentFactor() const;

    void setFocusRadius(qreal radius);
    qreal focusRadius() const { return m_focusRadius; }
    bool showsFocusRing() const;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void setPressed(bool pressed);
    void tap();
    void applyTappable();

    // The child sits in a stage of our own, which carries the scaling effect, so that an effect
    // the caller put on the child stays untouched.
    QWidget *m_stage;
    QWidget *m_child;
    TapFn m_onTap;
    qreal m_scale;
    bool m_pressed = false;
    AnimationController *m_press;
    PressScaleEffect *m_effect = nullptr;
    QWidget *m_ring;
    qreal m_focusRadius = 14;
};
