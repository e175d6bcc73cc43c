#pragma once

// The press behaviour of every tappable surface. With a tap action the surface is a Tab stop: a
// completed click (press and release inside the rectangle), Space, Return or Enter calls the
// action, and focus that the keyboard gave draws the focus ring over the children, with corners of
// cornerRadius. Leaving the rectangle while pressed cancels the tap. Without an action the surface
// is inert: presses pass to the parent, nothing is drawn and it takes no focus.
//
// The feedback while pressed is the surface's: the standard ink splash over the whole rectangle
// (over the children, clipped to the rounded corners), or none where a subclass shows its own
// (Pressable scales its child).

#include <QPointF>
#include <QWidget>

#include <functional>

class AnimationController;
class InkOverlay;
class KeyboardFocus;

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
    // An empty function makes the surface inert (a press under way is cancelled).
    void setOnTap(TapFn onTap);
    bool isPressed() const { return m_pressed; }

    qreal cornerRadius() const { return m_radius; }
    void setCornerRadius(qreal radius);
    // Strength of the press ink now, 0 (none) to 1.
    qreal inkOpacity() const;
    bool showsFocusRing() const;

protected:
    enum class Feedback { ink, none };
    TapSurface(TapFn onTap, qreal cornerRadius, Feedback feedback, QWidget *parent);

    // Called when a press starts or ends (released, cancelled, disabled, hidden).
    virtual void pressChanged(bool) {}
    // Called after setOnTap.
    virtual void tappableChanged() {}
    // Plays the selection click before each tap.
    void setSelectionClick(bool on) { m_selectionClick = on; }

    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    friend class InkOverlay;
    void paintOverlay(QPainter &p) const;
    void applyTappable();
    void setPressed(bool pressed);
    void tap();

    // First: the controllers' creation below already sends child events to event().
    InkOverlay *m_overlay = nullptr;
    TapFn m_onTap;
    qreal m_radius;
    Feedback m_feedback;
    bool m_pressed = false;
    bool m_selectionClick = false;
    QPointF m_inkCentre;
    AnimationController *m_grow;
    AnimationController *m_fade;
    KeyboardFocus *m_focus;
};
