#pragma once

// An icon button of the header band: a st.size square holding an icon view, with a round ink of
// st.ink on hover, keyboard focus and press; an optional painter draws over the icon (badges, dots).

#include "ui/design/shell_style.h"
#include "ui/widgets/keyboard_focus.h"

#include <QAbstractButton>

#include <functional>

class HeaderIconButton : public QAbstractButton {
    Q_OBJECT

public:
    using OverlayFn = std::function<void(QPainter &, const QRectF &icon)>;

    // Takes ownership of icon, centred in the button; its size hint is the icon's box.
    HeaderIconButton(QWidget *icon, std::function<QString()> tooltip, std::function<void()> onTap,
                     QWidget *parent = nullptr, const HeaderButtonStyle &st = HeaderButtonStyle::standard());

    const HeaderButtonStyle &buttonStyle() const { return m_st; }

    QWidget *icon() const { return m_icon; }
    // The icon's box in the button.
    QRectF iconRect() const;
    void setOverlay(OverlayFn overlay);
    // Repaints the overlay (its painter reads state of its own).
    void updateOverlay();
    void retranslate();
    QSize sizeHint() const override { return {m_st.size, m_st.size}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    const HeaderButtonStyle &m_st;
    QWidget *m_icon;
    QWidget *m_overlay;
    OverlayFn m_overlayFn;
    std::function<QString()> m_tooltip;
    bool m_hovered = false;
    KeyboardFocus *m_focus = new KeyboardFocus(this);
};
