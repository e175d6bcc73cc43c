/*
 * Wraps, measures and paints text whose style is fetched from a callback at each measurement and
 * paint. After construction, text changes go through setText, which asks for a new layout; the
 * size methods then answer from a small cache of measurements. The style callback is called
 * unchecked and so must be set, while the text callback may be empty.
 */
#include "ui/widgets/text_label.h"

#include "ui/design/ui_events.h"

#include <QPainter>

TextLabel::TextLabel(TextFn text, StyleFn style, QWidget *parent)
    : QWidget(parent), m_source(std::move(text)), m_style(std::move(style))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_text = m_source ? m_source() : QString();
    connect(&UiEvents::instance(), &UiEvents::languageChanged, this, &TextLabel::retranslate);
    connect(&UiEvents::instance(), &UiEvents::textScaleChanged, this, [this] { updateGeometry(); });
}

void TextLabel::retranslate()
{
    if (m_source)
        setText(m_source());
}

void TextLabel::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    // The cache key has no text in it, so sizes of the old text must go. A blank entry's width of
    // -1 matches no request, as callers pass at least 1.
    m_measures.fill(Measure{});
    updateGeometry();
    update();
}

void TextLabel::setTextSource(TextFn text)
{
    m_source = std::move(text);
    retranslate();
}

void TextLabel::setStyleSource(StyleFn style)
{
    m_style = std::move(style);
    updateGeometry();
    update();
}

void TextLabel::setAlignment(Qt::Alignment align)
{
    m_align = align;
    update();
}

void TextLabel::setMaxLines(int lines)
{
    m_maxLines = lines;
    updateGeometry();
    update();
}

QSizeF TextLabel::measured(qreal width, int lines) const
{
    const TextStyle &style = m_style();
    const qreal spacing = style.lineSpacing();
    for (const Measure &m : m_measures) {
        if (m.width == width && m.lines == lines && m.spacing == spacing && m.font == style.font)
            return m.size;
    }
    Measure &slot = m_measures[m_nextMeasure];
    // Slots are reused in turn: a fifth distinct request overwrites the oldest of the four.
    m_nextMeasure = (m_nextMeasure + 1) % m_measures.size();
    slot = Measure{width, lines, style.font, spacing, measureText(style, m_text, width, lines)};
    return slot.size;
}

QSize TextLabel::sizeHint() const
{
    // The huge width leaves the line unwrapped, and empty text still gets one line of height.
    return measured(1e6, 1).toSize().expandedTo(
        QSize(0, int(std::ceil(m_style().lineSpacing()))));
}

QSize TextLabel::minimumSizeHint() const
{
    return QSize(0, int(std::ceil(m_style().lineSpacing())));
}

int TextLabel::heightForWidth(int width) const
{
    if (m_text.isEmpty())
        return int(std::ceil(m_style().lineSpacing()));
    // A width of 0 or less is measured as 1.
    return int(measured(std::max(1, width), m_maxLines).height());
}

void TextLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    drawText(p, rect(), m_style(), m_text, m_align, m_maxLines);
}
