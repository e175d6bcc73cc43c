#pragma once

// The centred message block of a profile tab: a large icon on a faint accent disc, a title, an
// explanation and a row of up to three actions that wraps when narrow. The primary action is
// always there (a gold button with a refresh icon, whatever it does); the second (outlined, swap
// icon) and the third (text in Hub::info, filter-off icon) only when both their label and their
// action are given.
//
//   kMargin ┌ AppCard, at most kMaxWidth, centred ───────────┐
//           │            ( icon kIcon on a kDisc disc )       │
//           │                    title                        │
//           │                    text                         │
//           │     [↻ primary]  [⇄ second]  [⌽ third]          │
//           └─────────────────────────────────────────────────┘

#include "ui/widgets/keyboard_focus.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>

class TextLabel;

// One action of a message: filled, outlined or flat.
class MessageButton : public QAbstractButton {
    Q_OBJECT

public:
    enum class Look { filled, outlined, flat };
    static constexpr qreal kHeight = 44;
    static constexpr qreal kPadX = 16;
    static constexpr qreal kIconSize = 18;
    static constexpr qreal kIconGap = 8;
    static constexpr qreal kRadius = 14;

    MessageButton(Look look, const QString &icon, const QString &label, QWidget *parent = nullptr);

    Look look() const { return m_look; }
    QString icon() const { return m_icon; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QColor ink() const;

    Look m_look;
    QString m_icon;
    bool m_hovered = false;
    KeyboardFocus *m_focus = new KeyboardFocus(this);
};

class Message : public QWidget {
    Q_OBJECT

public:
    using Action = std::function<void()>;
    static constexpr int kMaxWidth = 460;
    static constexpr int kMargin = 16;
    static constexpr int kPad = 24;
    static constexpr qreal kIcon = 36;
    static constexpr qreal kDisc = 72;

    struct Fields {
        QString icon;
        QString title;
        QString text;
        QString actionLabel;
        Action action;
        QString secondLabel;
        Action secondAction;
        QString thirdLabel;
        Action thirdAction;
    };

    explicit Message(Fields fields, QWidget *parent = nullptr);

    const Fields &fields() const { return m_fields; }
    // The buttons shown, in order.
    QList<MessageButton *> buttons() const { return m_buttons; }
    QWidget *card() const { return m_card; }

private:
    Fields m_fields;
    QWidget *m_card;
    QList<MessageButton *> m_buttons;
};
