/*
 * Draws a sword from filled and stroked shapes whose coordinates and pen widths all scale with one
 * unit. The colour source is asked at each paint, so a palette change needs no more than a
 * repaint.
 */
#include "ui/widgets/sword_icon.h"

#include "ui/design/hub.h"
#include "ui/design/ui_events.h"

#include <QPainter>
#include <QPolygonF>

namespace sword_icon {

SwordIcon::SwordIcon(ColorFn color, QWidget *parent) : QWidget(parent), m_color(std::move(color))
{
    setFixedSize(kSize, kSize);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(&UiEvents::instance(), &UiEvents::paletteChanged, this, qOverload<>(&QWidget::update));
}

void SwordIcon::paint(QPainter &p, const QRectF &box, const QColor &color)
{
    // A 20-pixel box gives u = 0.833, so grid x 12 lands at 10. The width sets the vertical unit
    // too, which keeps the proportions.
    const qreal u = box.width() / 24;
    const auto at = [&](qreal x, qreal y) { return QPointF(box.x() + x * u, box.y() + y * u); };

    p.save();
    p.setRenderHint(QPainter::Antialiasing);

    // Blade.
    const QPolygonF blade{at(10.4, 15.4), at(20.5, 3.5), at(8.6, 13.6)};
    p.setPen(QPen(color, 1.2 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(color);
    p.drawPolygon(blade);

    // Guard and grip.
    p.setPen(QPen(color, 1.9 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawLine(at(6.6, 11.6), at(12.4, 17.4));
    p.drawLine(at(9.2, 14.8), at(6.2, 17.8));

    // Pommel.
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    // The grip ends 1.41 units from this centre; the radius of 1.3 and the grip's round cap of
    // 0.95 overlap, leaving no gap.
    p.drawEllipse(at(5.2, 18.8), 1.3 * u, 1.3 * u);
    p.restore();
}

void SwordIcon::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paint(p, QRectF(0, 0, kSize, kSize), m_color ? m_color() : Hub::text());
}

} // namespace sword_icon
