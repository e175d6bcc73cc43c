/*
 * Builds a centred card with an icon, a title, a text and one to three action buttons, and paints
 * those buttons itself. The constructor of Message copies the fields, stacks the widgets in a
 * column and puts the column in the card; nothing is updated later, so a change of wording needs a
 * new Message. Each button carries its own copy of its action and runs it on a click. The look of
 * a button decides both its face and its ink.
 */
#include "ui/hub/hub_message.h"

#include "ui/components/cards.h"
#include "ui/design/focus_ring.h"
#include "ui/design/hub.h"
#include "ui/design/icons.h"
#include "ui/widgets/text_button.h"
#include "ui/widgets/text_label.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// The dark ink of a gold face, whatever the theme.

const TextStyle &messageButtonStyle()
{
    // sizeHint() measures with this style and paintEvent() draws with it, so the two must go on
    // sharing it or labels would be cut. It sets no colour; ink() supplies that when painting.
    return Hub::body(14, std::nullopt, 800);
}

// The message's symbol, in Hub::accent on a disc of Hub::accent at 14 %.
class MessageIcon : public QWidget {
public:
    MessageIcon(QString name, QWidget *parent) : QWidget(parent), m_name(std::move(name))
    {
        setFixedSize(int(Message::kDisc), int(Message::kDisc));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor disc = Hub::accent();
        disc.setAlphaF(0.14);
        p.setPen(Qt::NoPen);
        p.setBrush(disc);
        p.drawEllipse(QRectF(rect()));
        icons::paint(p, QRectF(rect()), m_name, Hub::accent(), Message::kIcon);
    }

private:
    QString m_name;
};

} // namespace

MessageButton::MessageButton(Look look, const QString &icon, const QString &label, QWidget *parent)
    : QAbstractButton(parent), m_look(look), m_icon(icon)
{
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

QSize MessageButton::sizeHint() const
{
    const QSizeF label = measureText(messageButtonStyle(), text());
    // Rounded up, since cutting the fraction would leave the label too narrow: a label of 70.3
    // gives 32 + 18 + 8 + 70.3 = 128.3, so 129.
    return QSize(int(std::ceil(kPadX * 2 + kIconSize + kIconGap + label.width())), int(kHeight));
}

QColor MessageButton::ink() const
{
    switch (m_look) {
    case Look::filled:
        return Hub::onGold();
    case Look::outlined:
        return Hub::text();
    case Look::flat:
        return Hub::info();
    }
    // Reached only by a value outside the enum.
    return Hub::text();
}

void MessageButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The outline's stroke straddles the edge of the face; the half-pixel inset keeps most of its
    // outer half inside the widget.
    const QRectF face = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (m_look == Look::filled) {
        p.setPen(Qt::NoPen);
        p.setBrush(isDown() ? Hub::gold().darker(112) : Hub::gold());
        p.drawRoundedRect(face, kRadius, kRadius);
    } else if (m_look == Look::outlined) {
        p.setPen(QPen(Hub::outline(), 1.5));
        p.setBrush(m_hovered || hasFocus() ? Hub::surfaceHi() : QColor(Qt::transparent));
        p.drawRoundedRect(face, kRadius, kRadius);
    } else if (m_hovered || hasFocus()) {
        p.setPen(Qt::NoPen);
        p.setBrush(Hub::surfaceHi());
        p.drawRoundedRect(face, kRadius, kRadius);
    }
    const TextStyle &st = messageButtonStyle();
    const qreal labelWidth = measureText(st, text()).width();
    const qreal contentWidth = kIconSize + kIconGap + labelWidth;
    // Icon and label are centred as one group but start no further left than kPadX. For a label of
    // 70 the group is 96 wide: a width of 200 puts x at 52, while a width of 110 would give 7 and
    // is held at 16.
    const qreal x = std::max(kPadX, (width() - contentWidth) / 2);
    icons::paint(p, QRectF(x, 0, kIconSize, height()), m_icon, ink(), kIconSize);
    const QRectF labelRect(x + kIconSize + kIconGap, 0, width() - x - kIconSize - kIconGap - kPadX, height());
    drawText(p, labelRect, st.withColor(ink()), text(), Qt::AlignLeft | Qt::AlignVCenter, 1);
    // Painted last, so that the ring lies over the face.
    if (m_focus->ringShown())
        focus_ring::paint(p, QRectF(rect()), kRadius);
}

void MessageButton::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void MessageButton::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

Message::Message(Fields fields, QWidget *parent) : QWidget(parent), m_fields(std::move(fields))
{
    auto *column = new QWidget;
    auto *inner = new QVBoxLayout(column);
    inner->setContentsMargins(kPad - 20, 8, kPad - 20, 8);
    inner->setSpacing(12);
    inner->addWidget(new MessageIcon(m_fields.icon, column), 0, Qt::AlignHCenter);
    const QString title = m_fields.title;
    // The label asks a function for its text, and this one returns the copied title whatever the
    // language is.
    auto *titleLabel = new TextLabel([title] { return title; }, []() -> const TextStyle & { return Hub::title(18); },
                                     column);
    titleLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    inner->addWidget(titleLabel);
    // The text layout breaks lines only at line separators.
    QString text = m_fields.text;
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    auto *textLabel = new TextLabel([text] { return text; }, []() -> const TextStyle & { return Hub::body(14); },
                                    column);
    textLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    inner->addWidget(textLabel);

    auto *row = new TextButtonRow(Qt::AlignHCenter, column);
    row->setSpacing(8, 8);
    const auto addButton = [this, row](MessageButton::Look look, const QString &icon, const QString &label,
                                       const Action &action) {
        auto *button = new MessageButton(look, icon, label);
        // The action is copied into the connection, which ends with the button, so a click does
        // not depend on m_fields.
        QObject::connect(button, &QAbstractButton::clicked, button, [action] { action(); });
        row->addWidget(button);
        m_buttons.append(button);
    };
    // Calling an empty std::function throws, so a missing primary action becomes one that does
    // nothing.
    addButton(MessageButton::Look::filled, QStringLiteral("refresh"), m_fields.actionLabel,
              m_fields.action ? m_fields.action : Action([] {}));
    if (!m_fields.secondLabel.isEmpty() && m_fields.secondAction)
        addButton(MessageButton::Look::outlined, QStringLiteral("swap_horiz"), m_fields.secondLabel,
                  m_fields.secondAction);
    if (!m_fields.thirdLabel.isEmpty() && m_fields.thirdAction)
        addButton(MessageButton::Look::flat, QStringLiteral("filter_alt_off"), m_fields.thirdLabel,
                  m_fields.thirdAction);
    inner->addSpacing(4);
    inner->addWidget(row);

    m_card = new AppCard(column, components::contentCardPadding(), {}, this);
    m_card->setMaximumWidth(kMaxWidth);
    // Expanding lets the card take the width offered up to its maximum instead of stopping at its
    // hint.
    m_card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    outer->addStretch(1);
    auto *centre = new QHBoxLayout;
    // These stretches only get what the card cannot take: a Message 600 wide has 568 inside its
    // margins, the card stops at 460 and 54 is left on each side.
    centre->addStretch(0);
    centre->addWidget(m_card, 1);
    centre->addStretch(0);
    outer->addLayout(centre);
    outer->addStretch(1);
}
