#pragma once

// A painted on/off switch: a 52 × 32 track with fully rounded ends and a round thumb that slides
// from one end to the other and grows from 16 px (off) to 24 px (on) over 150 ms. Colours are the
// theme's switch colours (AppTheme), read at paint time; an active colour, when set, replaces the
// track colour of the on state. A click or Space flips it and emits toggled; setChecked does not.

#include "ui/widgets/painted_widget.h"

#include <functional>

class AnimationController;

class HubSwitch : public PaintedWidget {
    Q_OBJECT

public:
    using ColorFn = std::function<QColor()>;

    static constexpr int kTrackWidth = 52;
    static constexpr int kTrackHeight = 32;
    static constexpr qreal kThumbOff = 16;
    static constexpr qreal kThumbOn = 24;
    static constexpr int kSlideMs = 150;

    explicit HubSwitch(QWidget *parent = nullptr);

    bool isChecked() const { return m_checked; }
    // Slides the thumb to the new state (jumps while not visible) without emitting toggled.
    void setChecked(bool checked);
    void setActiveColor(ColorFn color);

    // 0 with the thumb at the off end, 1 at the on end (animated).
    qreal position() const;

    QSize sizeHint() const override { return {kTrackWidth, kTrackHeight}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void toggled(bool checked);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void flip();

    AnimationController *m_slide;
    ColorFn m_activeColor;
    bool m_checked = false;
    bool m_pressed = false;
};
