#pragma once

// The buttons in the corner of a chart card: download (only inside a capture scope) and maximise
// (only with an action), in a row with 6 px between them.
//
//   [ download 36×36 ] 6 [ maximise 36×36 ]
//
// Without a scope and without an action the row is empty and takes no space. While the scope is
// capturing, the buttons are hidden but keep their place, so the picture leaves them out and the
// card does not move.

#include "ui/capture/chart_capture_scope.h"
#include "ui/widgets/keyboard_focus.h"

#include <QAbstractButton>
#include <QPointer>

#include <functional>

class AnimationController;

// One 36 × 36 icon button of a card's corner: the glyph at 22 px in Hub::textDim, a tooltip, and an
// ink splash from the press point clipped to 8-px corners on a transparent face. Used by
// CardMaximizeButton.
class CardIconButton : public QAbstractButton {
    Q_OBJECT

public:
    using TextFn = std::function<QString()>;
    using TapFn = std::function<void()>;

    static constexpr int kSize = 36;
    static constexpr qreal kIconSize = 22;
    static constexpr qreal kInkRadius = 8;

    // tooltip is re-read when the language changes; it is also the accessible name.
    CardIconButton(const QString &icon, TextFn tooltip, TapFn onTap, QWidget *parent = nullptr);
    ~CardIconButton() override;

    QString icon() const { return m_icon; }
    // Strength of the press ink now, 0 (none) to 1.
    qreal inkOpacity() const;
    // A small round control instead: the glyph at iconSize in a side × side circle.
    void setCompact(qreal iconSize, int side);
    qreal iconSize() const { return m_iconSize; }

    QSize sizeHint() const override { return {m_side, m_side}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void retranslate();
    void releaseInk();

    QString m_icon;
    qreal m_iconSize = kIconSize;
    int m_side = kSize;
    qreal m_inkRadius = kInkRadius;
    TextFn m_tooltip;
    TapFn m_onTap;
    QPointF m_inkCentre;
    KeyboardFocus *m_focus = new KeyboardFocus(this);
    AnimationController *m_grow;
    AnimationController *m_fade;
};

class CardMaximizeButton : public QWidget {
    Q_OBJECT

public:
    using TapFn = std::function<void()>;

    static constexpr int kGap = 6;

    // The scope is looked up on every show and reparenting.
    explicit CardMaximizeButton(TapFn onMaximize = {}, QWidget *parent = nullptr);
    ~CardMaximizeButton() override;

    // nullptr without an action.
    CardIconButton *maximizeButton() const { return m_maximize; }
    CardIconButton *downloadButton() const { return m_download; }
    ChartCaptureScope *scope() const { return m_scope; }

protected:
    bool event(QEvent *event) override;

private:
    void resolveScope();
    void apply();

    CardIconButton *m_download;
    CardIconButton *m_maximize = nullptr;
    QPointer<ChartCaptureScope> m_scope;
};
