#include "ui/components/fit_text.h"

#include "ui/design/ui_events.h"

#include <QPainter>

#include <cmath>

FitText::FitText(TextFn text, StyleFn style, QWidget *parent)
    : QWidget(parent), m_source(std::move(text)), m_style(std::move(style))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_text = m_source ? m_source() : QString();
    connect(&UiEvents::instance(), &UiEvents::paletteChanged, this, [this] { update(); });
    connect(&UiEvents::instance(), &UiEvents::languageChanged, this, [this] {
        m_text = m_source ? m_source() : QString();
        updateGeometry();
        update();
    });
    connect(&UiEvents::instance(), &UiEvents::textScaleChanged, this, [this] { updateGeometry(); });
}

qreal FitText::fitScale() const
{
    const qreal natural = measureText(m_style(), m_text).width();
    if (natural <= 0 || natural <= width())
        return 1;
    return std::max(0.0, qreal(width()) / natural);
}

QSize FitText::sizeHint() const
{
    const QSizeF natural = measureText(m_style(), m_text);
    return {int(std::ceil(natural.width())), int(std::ceil(m_style().lineSpacing()))};
}

QSize FitText::minimumSizeHint() const
{
    return {0, int(std::ceil(m_style().lineSpacing()))};
}

void FitText::paintEvent(QPaintEvent *)
{
    const TextStyle &style = m_style();
    const QSizeF natural = measureText(style, m_text);
    const qreal k = fitScale();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const qreal w = natural.width() * k;
    const qreal h = natural.height() * k;
    qreal x = 0;
    if (m_align & Qt::AlignRight)
        x = width() - w;
    else if (m_align & Qt::AlignHCenter)
        x = (width() - w) / 2;
    qreal y = (height() - h) / 2;
    if (m_align & Qt::AlignBottom)
        y = height() - h;
    p.translate(x, y);
    p.scale(k, k);
    drawText(p, QRectF(QPointF(0, 0), natural), style, m_text);
}
