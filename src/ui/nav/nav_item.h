#pragma once

// One tab item of the home shell's bottom bar and side rail (also the section rail's item): a pill
// with the icon over a one-line label. Selecting fills the pill with st.pill over st.pillMs; the
// whole item reacts to presses with a round ink of st.inkRadius, shows its label as a tooltip and is
// announced to accessibility as one selected or unselected button named by its label.
//
//          st.padV
//   ┌──── pill st.pillWidth × st.pillHeight, radius st.pillRadius ────┐
//   │            icon st.iconSize (or the icon painter)               │
//   └─────────────────────────────────────────────────────────────────┘
//          st.labelGap
//     label: Hub::body st.labelSize, one line, shrunk to fit the width
//          st.padV

#include "ui/design/shell_style.h"
#include "ui/widgets/keyboard_focus.h"

#include <QWidget>

#include <functional>

class AnimationController;
class QPainter;

class NavItem : public QWidget {
    Q_OBJECT

public:
    using TextFn = std::function<QString()>;
    // Paints the icon into the rect in the given colour; used instead of the named icon.
    using IconPainter = std::function<void(QPainter &, const QRectF &, const QColor &)>;

    // label is re-read when the language changes.
    NavItem(QString icon, TextFn label, std::function<void()> onTap, QWidget *parent = nullptr,
            const NavItemStyle &st = NavItemStyle::standard());

    const NavItemStyle &itemStyle() const { return m_st; }
    QString icon() const { return m_icon; }
    QString label() const { return m_label; }
    void setIconPainter(IconPainter painter);
    bool isSelected() const { return m_selected; }
    // Animates the pill towards the new state.
    void setSelected(bool selected);
    // The pill's fill share now (0 idle, 1 selected).
    qreal pillValue() const;
    bool isPressed() const { return m_pressed; }
    void tap();

    // The pill's rectangle in the item, and the label's line.
    QRectF pillRect() const;
    QRectF labelRect() const;
    // The factor the label is drawn with to fit its width (1 when it fits).
    qreal labelScale() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void retranslate();
    void setPressed(bool pressed);
    qreal labelLineHeight() const;

    const NavItemStyle &m_st;
    QString m_icon;
    TextFn m_labelSource;
    QString m_label;
    std::function<void()> m_onTap;
    IconPainter m_iconPainter;
    bool m_selected = false;
    bool m_pressed = false;
    KeyboardFocus *m_focus = new KeyboardFocus(this);
    AnimationController *m_pill;
};
