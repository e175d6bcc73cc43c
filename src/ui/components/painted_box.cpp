/*
 * Draws a rounded box on top of the tap handling inherited from TapSurface, wraps a view in such a
 * box without fill or border, and turns a small arc on a timer. Box colours are functions called
 * at each paint, so replacing one needs only a repaint.
 */
#include "ui/components/painted_box.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <cmath>

PaintedBox::PaintedBox(ColorFn fill, qreal radius, ColorFn border, qreal borderWidth, TapFn onTap, QWidget *parent)
    : TapSurface(std::move(onTap), radius, parent), m_fill(std::move(fill)), m_border(std::move(border)),
      m_radius(radius), m_borderWidth(borderWidth)
{
}

void PaintedBox::setBorder(ColorFn border, qreal width)
{
    m_border = std::move(border);
    m_borderWidth = width;
    update();
}

void PaintedBox::setFill(ColorFn fill)
{
    m_fill = std::move(fill);
    update();
}

std::optional<SurfaceLook> PaintedBox::surfaceLook() const
{
    if (!m_fill)
        return std::nullopt;
    return SurfaceLook{SurfaceLook::Kind::box, m_fill(), false, m_radius};
}

void PaintedBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A stroke is centred on its path, so the path moves in by half the border width, 0.5 px for a
    // 1 px border, to keep the whole line inside the widget.
    const qreal inset = m_border ? m_borderWidth / 2 : 0;
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), m_radius, m_radius);
    p.fillPath(shape, m_fill ? m_fill() : QColor(Qt::transparent));
    if (m_border)
        p.strokePath(shape, QPen(m_border(), m_borderWidth));
}

QWidget *paintedTapArea(QWidget *content, TapSurface::TapFn onTap, qreal radius)
{
    // Returned without a parent, so the caller has to place it; the content becomes its child
    // through the layout.
    auto *box = new PaintedBox({}, radius, {}, 1, std::move(onTap));
    auto *l = new QHBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(content);
    return box;
}

SmallSpinner::SmallSpinner(qreal size, std::function<QColor()> color, QWidget *parent)
    : QWidget(parent), m_size(size), m_color(std::move(color))
{
    setFixedSize(int(std::ceil(size)), int(std::ceil(size)));
    auto *timer = new QTimer(this);
    timer->setInterval(16);
    connect(timer, &QTimer::timeout, this, [this] {
        m_angle = std::fmod(m_angle + 8, 360);
        update();
    });
    timer->start();
}

void SmallSpinner::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(m_color(), 2);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    // The inset of 1 is half the pen's width. Qt counts angles counter-clockwise in sixteenths of
    // a degree, so negating the growing angle turns the arc clockwise.
    p.drawArc(QRectF(1, 1, m_size - 2, m_size - 2), int(-m_angle * 16), 270 * 16);
}
