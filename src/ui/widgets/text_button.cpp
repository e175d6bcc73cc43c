/*
 * Implements a flat text button that paints itself and a row that wraps its children onto several
 * lines. The button caches its text, asks its style and colour functions afresh when it measures
 * or paints, and shares the width arithmetic between both, so the space it requests matches what
 * it draws. Mouse, key and enabled events update the hover and press flags, and a completed tap
 * emits clicked. The row breaks its children into lines in one routine, which serves both to
 * measure the height for a width and to place them.
 */
#include "ui/widgets/text_button.h"

#include "ui/design/app_theme.h"
#include "ui/design/decoration.h"
#include "ui/design/focus_ring.h"
#include "ui/design/icons.h"
#include "ui/design/ui_events.h"

#include <QEnterEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

int ceilInt(qreal v)
{
    // The small tolerance absorbs floating-point noise: 40.0000001 gives 40, not 41, while 40.2
    // still gives 41.
    return int(std::ceil(v - 1e-6));
}

} // namespace

TextButton::TextButton(TextFn text, StyleFn style, QWidget *parent)
    : QWidget(parent), m_source(std::move(text)), m_style(std::move(style))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    m_text = m_source ? m_source() : QString();
    connect(&UiEvents::instance(), &UiEvents::languageChanged, this, &TextButton::retranslate);
    connect(&UiEvents::instance(), &UiEvents::textScaleChanged, this, [this] { updateGeometry(); });
    connect(&UiEvents::instance(), &UiEvents::paletteChanged, this, [this] { update(); });
}

void TextButton::retranslate()
{
    const QString text = m_source ? m_source() : QString();
    if (text == m_text)
        return;
    m_text = text;
    updateGeometry();
    update();
}

void TextButton::setIcon(const QString &name, qreal size)
{
    m_icon = name;
    // Zeroed with the name, because the height methods take the larger of label and m_iconSize and
    // would otherwise keep room for a removed icon.
    m_iconSize = name.isEmpty() ? 0 : size;
    updateGeometry();
    update();
}

void TextButton::setColorSource(ColorFn color)
{
    m_color = std::move(color);
    update();
}

QColor TextButton::color() const
{
    return m_color ? m_color() : m_style().color;
}

qreal TextButton::iconSpace() const
{
    if (m_icon.isEmpty())
        return 0;
    return m_iconSize + (m_text.isEmpty() ? 0 : kIconGap);
}

qreal TextButton::labelWidth(qreal width) const
{
    return std::max<qreal>(1, width - 2 * kPadH - iconSpace());
}

QSize TextButton::sizeHint() const
{
    const TextStyle &style = m_style();
    // The width of 1e6 leaves the label no reason to wrap. A label of 60 by 20 without an icon
    // gives a width of 84, and its height of 20 + 16 = 36 is raised to 40.
    const QSizeF label = m_text.isEmpty() ? QSizeF() : measureText(style, m_text, 1e6, 1);
    const qreal w = std::max(kMinWidth, label.width() + iconSpace() + 2 * kPadH);
    const qreal h = std::max(kMinHeight, std::max(label.height(), m_iconSize) + 2 * kPadV);
    return {ceilInt(w), ceilInt(h)};
}

QSize TextButton::minimumSizeHint() const
{
    // The widest single word decides how narrow the button may get.
    const TextStyle &style = m_style();
    qreal word = 0;
    for (const QString &part : m_text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        word = std::max(word, measureText(style, part, 1e6, 1).width());
    // kMinWidth is not applied here, so a layout may squeeze the button below its preferred width:
    // a widest word of 20 without an icon gives 44, less than 64.
    return {ceilInt(std::max<qreal>(word + iconSpace() + 2 * kPadH, 2 * kPadH + m_iconSize)),
            ceilInt(kMinHeight)};
}

int TextButton::heightForWidth(int width) const
{
    const TextStyle &style = m_style();
    const qreal label = m_text.isEmpty() ? 0 : measureText(style, m_text, labelWidth(width)).height();
    return ceilInt(std::max(kMinHeight, std::max(label, m_iconSize) + 2 * kPadV));
}

void TextButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    const bool enabled = isEnabled();
    const AppTheme theme = AppTheme::current();
    // The reference is used until the end of the method, so the style function must return a style
    // that outlives the call, not a temporary.
    const TextStyle &style = m_style();
    const QColor ink = color();

    // Overlay: splash while pressed, highlight while hovered; the ring while focused from the keyboard.
    if (enabled && (m_pressed || m_hovered)) {
        BoxDecoration overlay{m_pressed ? theme.splash : theme.highlight, CornerRadii::all(kRadius),
                              std::nullopt, std::nullopt};
        overlay.paint(p, QRectF(rect()));
    }

    p.setOpacity(enabled ? 1.0 : kDisabledOpacity);
    const qreal lw = labelWidth(width());
    const QSizeF label = m_text.isEmpty() ? QSizeF() : measureText(style, m_text, lw);
    const qreal contentW = iconSpace() + label.width();
    const qreal left = std::max(kPadH, (width() - contentW) / 2);
    if (!m_icon.isEmpty()) {
        const QRectF iconRect(left, (height() - m_iconSize) / 2, m_iconSize, m_iconSize);
        icons::paint(p, iconRect, m_icon, ink, m_iconSize);
    }
    if (!m_text.isEmpty()) {
        // Lines of a wrapped label are centred on each other.
        const QRectF labelRect(left + iconSpace(), (height() - label.height()) / 2,
                               std::min(lw, label.width() + 1), label.height());
        drawText(p, labelRect, style.withColor(ink), m_text, Qt::AlignHCenter | Qt::AlignTop);
    }
    if (enabled && m_focus->ringShown()) {
        p.setOpacity(1);
        focus_ring::paint(p, QRectF(rect()), kRadius);
    }
}

void TextButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_pressed = true;
    update();
}

void TextButton::mouseMoveEvent(QMouseEvent *event)
{
    const bool inside = rect().contains(event->position().toPoint());
    // Leaving cancels the press for good: coming back with the button still held does not set
    // m_pressed again.
    if (m_pressed && !inside) {
        m_pressed = false;
        update();
    }
}

void TextButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // Kept because the flag is cleared before clicked is emitted; a slot then finds the button
    // already released.
    const bool wasPressed = m_pressed;
    m_pressed = false;
    update();
    if (wasPressed && rect().contains(event->position().toPoint()))
        emit clicked();
}

void TextButton::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A held key clicks once. Its repeats are still consumed, so they do not reach the parent.
        if (!event->isAutoRepeat())
            emit clicked();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void TextButton::enterEvent(QEnterEvent *)
{
    m_hovered = true;
    update();
}

void TextButton::leaveEvent(QEvent *)
{
    m_hovered = false;
    m_pressed = false;
    update();
}

void TextButton::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange) {
        // A disabled widget gets no release event, so the flag is cleared here; otherwise the
        // splash would be back when the button is enabled again.
        m_pressed = false;
        setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
        update();
    }
    QWidget::changeEvent(event);
}

TextButtonRow::TextButtonRow(Qt::Alignment align, QWidget *parent) : QWidget(parent), m_align(align)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void TextButtonRow::addWidget(QWidget *widget)
{
    widget->setParent(this);
    m_items.append(widget);
    // A reparented widget is hidden and arrange skips hidden ones, so it must be shown before
    // relayout.
    widget->show();
    updateGeometry();
    relayout();
}

void TextButtonRow::setSpacing(int horizontal, int vertical)
{
    m_hSpacing = horizontal;
    m_vSpacing = vertical;
    updateGeometry();
    relayout();
}

int TextButtonRow::arrange(int width, QList<QRect> *out) const
{
    struct Placed {
        QWidget *widget;
        int w;
        int h;
    };
    QList<QList<Placed>> lines;
    QList<int> lineWidths;
    int x = 0;
    for (QWidget *widget : m_items) {
        // isHidden is false for a child that merely waits for its parent to be shown, so the row
        // can be measured before it appears.
        if (widget->isHidden())
            continue;
        // A child wider than the row is cut to the row's width; a button then wraps its label and
        // reports the greater height.
        const int w = std::min(widget->sizeHint().width(), std::max(1, width));
        const int h = widget->hasHeightForWidth() ? widget->heightForWidth(w) : widget->sizeHint().height();
        // A widget at the start of a line stays there however wide it is. With width 200 and
        // spacing 8, widths of 90, 90 and 60 put two on the first line (90 + 8 + 90 = 188) and the
        // third on the next, as 188 + 8 + 60 = 256 is too much.
        if (lines.isEmpty() || (x > 0 && x + m_hSpacing + w > width)) {
            lines.append(QList<Placed>());
            lineWidths.append(0);
            x = 0;
        } else if (x > 0) {
            x += m_hSpacing;
        }
        lines.last().append({widget, w, h});
        x += w;
        lineWidths.last() = x;
    }
    int y = 0;
    for (int i = 0; i < lines.size(); ++i) {
        int lineHeight = 0;
        for (const Placed &item : lines[i])
            lineHeight = std::max(lineHeight, item.h);
        int left = 0;
        if (m_align & Qt::AlignRight)
            left = std::max(0, width - lineWidths[i]);
        else if (m_align & Qt::AlignHCenter)
            left = std::max(0, (width - lineWidths[i]) / 2);
        if (i > 0)
            y += m_vSpacing;
        for (const Placed &item : lines[i]) {
            if (out)
                out->append(QRect(left, y, item.w, item.h));
            left += item.w + m_hSpacing;
        }
        y += lineHeight;
    }
    return y;
}

void TextButtonRow::relayout()
{
    QList<QRect> rects;
    arrange(width(), &rects);
    int i = 0;
    // Must skip the same widgets as arrange, which appends one rectangle for each child that is
    // not hidden, in the order of m_items; otherwise rectangles would go to the wrong widgets.
    for (QWidget *widget : m_items) {
        if (widget->isHidden())
            continue;
        widget->setGeometry(rects.value(i++));
    }
}

QSize TextButtonRow::sizeHint() const
{
    int w = 0;
    int h = 0;
    int n = 0;
    for (QWidget *widget : m_items) {
        if (widget->isHidden())
            continue;
        const QSize hint = widget->sizeHint();
        w += hint.width() + (n++ > 0 ? m_hSpacing : 0);
        h = std::max(h, hint.height());
    }
    return {w, h};
}

QSize TextButtonRow::minimumSizeHint() const
{
    int w = 0;
    for (QWidget *widget : m_items)
        if (!widget->isHidden())
            w = std::max(w, widget->minimumSizeHint().width());
    return {w, heightForWidth(w)};
}

int TextButtonRow::heightForWidth(int width) const
{
    return arrange(width, nullptr);
}

void TextButtonRow::resizeEvent(QResizeEvent *)
{
    relayout();
}

bool TextButtonRow::event(QEvent *event)
{
    // Qt posts this when a child's size hint changes or a child is shown or hidden. updateGeometry
    // passes the news on to the row's own parent, since a different number of lines changes the
    // height needed.
    if (event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        relayout();
        return true;
    }
    return QWidget::event(event);
}
