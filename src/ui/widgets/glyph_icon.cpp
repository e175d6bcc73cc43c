#include "ui/widgets/glyph_icon.h"

#include "ui/design/icons.h"

#include <QPainter>

#include <cmath>

GlyphIcon::GlyphIcon(const QString &name, qreal size, ColorFn color, QWidget *parent)
    : QWidget(parent), m_name(name), m_size(size), m_color(std::move(color))
{
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void GlyphIcon::setName(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    update();
}

void GlyphIcon::setColorSource(ColorFn color)
{
    m_color = std::move(color);
    update();
}

QSize GlyphIcon::sizeHint() const
{
    const int s = int(std::ceil(m_size));
    return {s, s};
}

void GlyphIcon::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    icons::paint(p, rect(), m_name, m_color(), m_size);
}
