/*
 * Sizes and paints a button whose text and colours come from functions called anew each time.
 * sizeHint and paintEvent use the same style, padding and icon constants and must be changed
 * together, or the label no longer fits the width that was asked for. Pressing and clicking are
 * left to QAbstractButton; painting only reads isDown() and the focus helper.
 */
#include "ui/widgets/hub_filled_button.h"

#include "ui/design/decoration.h"
#include "ui/design/focus_ring.h"
#include "ui/design/hub.h"
#include "ui/design/icons.h"

#include <QFocusEvent>
#include <QPainter>

#include <cmath>

HubFilledButton::HubFilledButton(TextFn text, ColorFn face, ColorFn ink, const QString &icon, QWidget *parent)
    : QAbstractButton(parent), m_text(std::move(text)), m_face(std::move(face)), m_ink(std::move(ink)), m_icon(icon)
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

const TextStyle &HubFilledButton::labelStyle() const
{
    return Hub::body(15, m_ink(), 800);
}

QSize HubFilledButton::sizeHint() const
{
    const QSizeF label = measureText(labelStyle(), m_text(), std::numeric_limits<qreal>::max(), 1);
    const qreal icon = m_icon.isEmpty() ? 0 : kIconSize + kIconGap;
    // The label gets 12 px above and below, but the button never falls under kMinHeight: a label
    // 18 px high gives 42, raised to 48, and one 30 px high gives 54.
    const int h = std::max<int>(kMinHeight, int(std::ceil(label.height())) + 2 * 12);
    return {int(std::ceil(label.width() + icon)) + 2 * kPadH, h};
}

QSize HubFilledButton::minimumSizeHint() const
{
    // The width covers the padding alone, so a layout may squeeze the label; the height stays that
    // of sizeHint.
    return {2 * kPadH, sizeHint().height()};
}

void HubFilledButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor face = m_face();
    if (isDown()) {
        face = QColor::fromRgbF(face.redF() * (1 - kPressedDarken), face.greenF() * (1 - kPressedDarken),
                                face.blueF() * (1 - kPressedDarken), face.alphaF());
    }
    const QRectF box(rect());
    BoxDecoration{face, CornerRadii::all(kRadius), std::nullopt, std::nullopt}.paint(p, box);

    const TextStyle &st = labelStyle();
    const qreal avail = box.width() - 2 * kPadH;
    const qreal icon = m_icon.isEmpty() ? 0 : kIconSize + kIconGap;
    // In a button narrower than its padding and icon the remaining width would be negative, so it
    // is kept at 1 or more.
    const QSizeF label = measureText(st, m_text(), std::max<qreal>(1, avail - icon), 1);
    // Icon, gap and label are centred as one group: in a 200 px box with an 80 px label and an
    // icon, x is (200 - 80 - 28) / 2 = 46 and the label starts at 74.
    const qreal x = box.left() + (box.width() - label.width() - icon) / 2;
    if (!m_icon.isEmpty())
        icons::paint(p, QRectF(x, (box.height() - kIconSize) / 2, kIconSize, kIconSize), m_icon, m_ink(), kIconSize);
    drawText(p, QRectF(x + icon, (box.height() - label.height()) / 2, label.width() + 1, label.height()), st,
             m_text(), Qt::AlignLeft | Qt::AlignTop, 1);
    if (m_focus->ringShown())
        focus_ring::paint(p, box, kRadius);
}
