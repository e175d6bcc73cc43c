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

QSize TextLabel::sizeHint() const
{
    return measureText(m_style(), m_text, 1e6, 1).toSize().expandedTo(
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
    return int(measureText(m_style(), m_text, std::max(1, width), m_maxLines).height());
}

void TextLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    drawText(p, rect(), m_style(), m_text, m_align, m_maxLines);
}
