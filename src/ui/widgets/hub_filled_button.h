#pragma once

// A filled button: a rounded face in a colour read at paint time, an optional icon and a one-line
// label in the ink colour, centred. Darkened while held; the keyboard focus draws the ring.
//
//   ┌─ kPadH ─ icon kIconSize ─ kIconGap ─ label ─ kPadH ─┐  at least kMinHeight tall, radius kRadius

#include "ui/design/text_style.h"
#include "ui/widgets/keyboard_focus.h"

#include <QAbstractButton>

#include <functional>

class HubFilledButton : public QAbstractButton {
    Q_OBJECT

public:
    using TextFn = std::function<QString()>;
    using ColorFn = std::function<QColor()>;

    static constexpr int kPadH = 20;
    static constexpr int kMinHeight = 48;
    static constexpr qreal kRadius = 14;
    static constexpr qreal kIconSize = 20;
    static constexpr int kIconGap = 8;
    static constexpr qreal kPressedDarken = 0.12;

    // The text is read at every layout and paint, so it follows the language in force.
    HubFilledButton(TextFn text, ColorFn face, ColorFn ink, const QString &icon = {}, QWidget *parent = nullptr);

    QString label() const { return m_text(); }
    QString iconName() const { return m_icon; }
    QColor faceColor() const { return m_face(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const TextStyle &labelStyle() const;

    TextFn m_text;
    ColorFn m_face;
    ColorFn m_ink;
    QString m_icon;
    KeyboardFocus *m_focus = new KeyboardFocus(this);
};
