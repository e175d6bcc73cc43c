#pragma once

// A flat painted button: an optional icon and a label, no fill at rest. Hover (and focus by Tab)
// lays the theme's highlight tint under it, a press the splash tint, both in a box with 8-px
// corners. Disabled, icon and label are drawn at 38 % opacity and nothing reacts. The label wraps
// when the button is given less width than it wants (height-for-width).
//
//   ┌──────────────── kPadH ─ icon ─ kIconGap ─ label ─ kPadH ───────────────┐
//   │ kPadV above and below the taller of icon and label; at least kMinHeight │
//   └──────────────────────────────────────────────────────────────────────────┘

#include "ui/design/text_style.h"
#include "ui/widgets/keyboard_focus.h"

#include <QWidget>

#include <functional>

class TextButton : public QWidget {
    Q_OBJECT

public:
    using TextFn = std::function<QString()>;
    using StyleFn = std::function<const TextStyle &()>;
    using ColorFn = std::function<QColor()>;

    static constexpr qreal kPadH = 12;
    static constexpr qreal kPadV = 8;
    static constexpr qreal kIconGap = 8;
    static constexpr qreal kMinHeight = 40;
    static constexpr qreal kMinWidth = 64;
    static constexpr qreal kRadius = 8;
    static constexpr qreal kDisabledOpacity = 0.38;

    // The text function is re-read when the language changes; the style function at every layout
    // and paint.
    TextButton(TextFn text, StyleFn style, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    // Icon drawn before the label at `size` pixels; an empty name removes it.
    void setIcon(const QString &name, qreal size);
    QString iconName() const { return m_icon; }
    // Colour of the icon and the label; the style's colour when none is set.
    void setColorSource(ColorFn color);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    qreal iconSpace() const;
    // Width left to the label inside a button `width` wide.
    qreal labelWidth(qreal width) const;
    QColor color() const;

    TextFn m_source;
    StyleFn m_style;
    ColorFn m_color;
    QString m_text;
    QString m_icon;
    qreal m_iconSize = 0;
    bool m_hovered = false;
    bool m_pressed = false;
    KeyboardFocus *m_focus = new KeyboardFocus(this);
};

// A row of buttons that wraps onto more lines when narrow, each line packed to the start or the
// end; buttons narrower than their wish wrap their own labels. Takes ownership of what it holds.
class TextButtonRow : public QWidget {
    Q_OBJECT

public:
    explicit TextButtonRow(Qt::Alignment align = Qt::AlignLeft, QWidget *parent = nullptr);

    void addWidget(QWidget *widget);
    void setSpacing(int horizontal, int vertical);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    // Places the visible children in lines of `width`; returns the height used.
    int arrange(int width, QList<QRect> *out) const;
    void relayout();

    QList<QWidget *> m_items;
    Qt::Alignment m_align;
    int m_hSpacing = 8;
    int m_vSpacing = 4;
};
