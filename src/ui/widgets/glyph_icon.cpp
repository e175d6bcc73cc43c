/*
 * Draws a named icon through icons::paint in a square widget of fixed size; the setters store a
 * value and schedule a repaint, and the colour function is called only while painting.
 */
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

void GlyphIcon::setTurns(qreal turns)
{
    if (turns == m_turns)
        return;
    m_turns = turns;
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
    if (m_turns != 0) {
        // QRect::center() works in whole pixels (12 for a 25 px box); QRectF gives 12.5, so a
        // turning glyph does not wobble.
        const QPointF centre = QRectF(rect()).center();
        p.translate(centre);
        p.rotate(360 * m_turns);
        p.translate(-centre);
    }
    icons::paint(p, rect(), m_name, m_color(), m_size);
}
