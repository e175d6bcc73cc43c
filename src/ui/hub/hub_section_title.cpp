/*
 * Draws one wrapped title whose string comes from a callback, so that a language change can fetch
 * it again. The size hints, the height for a width and the paint rectangle all use the same two
 * space constants, which keeps the measured and the drawn text in step.
 */
#include "ui/hub/hub_section_title.h"

#include "ui/design/app_text.h"
#include "ui/design/hub.h"

#include <QPainter>

#include <cmath>

namespace {

const TextStyle &titleStyle()
{
    return AppText::title(Hub::text());
}

} // namespace

HubSectionTitle::HubSectionTitle(TextFn text, QWidget *parent) : PaintedWidget(parent), m_source(std::move(text))
{
    setHeightForWidth(true);
    m_text = m_source ? m_source() : QString();
}

void HubSectionTitle::onLanguageChanged()
{
    m_text = m_source ? m_source() : QString();
    PaintedWidget::onLanguageChanged();
}

QSize HubSectionTitle::sizeHint() const
{
    const QSizeF text = measureText(titleStyle(), m_text);
    return {int(std::ceil(text.width())), int(std::ceil(text.height())) + kSpaceAbove + kSpaceBelow};
}

QSize HubSectionTitle::minimumSizeHint() const
{
    // One line: the height for a width comes from heightForWidth.
    return {0, int(std::ceil(titleStyle().lineSpacing())) + kSpaceAbove + kSpaceBelow};
}

int HubSectionTitle::resizeGetHeight(int width) const
{
    // A width of 0 or less is measured as 1, so the wrapping width stays positive.
    const QSizeF text = measureText(titleStyle(), m_text, std::max(1, width));
    return int(std::ceil(text.height())) + kSpaceAbove + kSpaceBelow;
}

void HubSectionTitle::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Below 44 px of height the text rectangle becomes empty instead of negative.
    drawText(p, QRectF(0, kSpaceAbove, width(), std::max(0, height() - kSpaceAbove - kSpaceBelow)),
             titleStyle(), m_text);
}
