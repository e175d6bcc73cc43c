/*
 * Draws a sword from a pointed blade, a crossbar, a grip and a round end, all sized as fractions
 * of one side length. The static paint works on any painter and restores its state, while the
 * widget merely calls it with its own box and a colour fetched at each paint.
 */
#include "ui/hub/hub_sword_icon.h"

#include "ui/design/hub.h"
#include "ui/design/ui_events.h"

#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace hub_widgets {

SwordIcon::SwordIcon(qreal size, ColorFn color, QWidget *parent)
    : QWidget(parent), m_size(size), m_color(std::move(color))
{
    setFixedSize(sizeHint());
    // Clicks pass through to whatever the icon sits on.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(&UiEvents::instance(), &UiEvents::paletteChanged, this, qOverload<>(&QWidget::update));
}

void SwordIcon::paint(QPainter &p, const QRectF &box, const QColor &color)
{
    const qreal L = std::min(box.width(), box.height());
    // The tip lies 0.65 L above the centre; after the turn that is about 0.46 L to the right and
    // up, inside the half side of 0.5 L.
    const qreal D = 1.3 * L;
    const qreal F = 0.09 * L;

    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(box.center());
    p.rotate(kAngle);
    p.setPen(Qt::NoPen);
    p.setBrush(color);

    const QPolygonF blade{
        {0, -D / 2}, {F, -D / 2 + 2 * F}, {F, 0.15 * D}, {-F, 0.15 * D}, {-F, -D / 2 + 2 * F}};
    p.drawPolygon(blade);
    const QSizeF guard(0.42 * L, F);
    p.drawRoundedRect(QRectF(QPointF(-guard.width() / 2, 0.18 * D - F / 2), guard), 0.04 * L, 0.04 * L);
    p.drawRect(QRectF(QPointF(-0.65 * F, 0.2 * D), QPointF(0.65 * F, 0.42 * D)));
    p.drawEllipse(QPointF(0, 0.44 * D), 1.3 * F, 1.3 * F);
    p.restore();
}

QSize SwordIcon::sizeHint() const
{
    // A size of 18.5 reserves 19 px, while the sword is still drawn in a box of 18.5.
    const int s = int(std::ceil(m_size));
    return {s, s};
}

void SwordIcon::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paint(p, QRectF(0, 0, m_size, m_size), m_color ? m_color() : Hub::text());
}

} // namespace hub_widgets
