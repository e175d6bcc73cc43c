/*
 * Paints a dot and, around it, a halo that grows and fades with the pulse. Showing the widget
 * starts the pulse through follow() unless motion is reduced, hiding it stops the pulse, and each
 * change of the pulse's value asks for a repaint that derives the halo from it.
 */
#include "ui/now/live_dot.h"

#include "ui/design/animation.h"
#include "ui/design/motion.h"

#include <QPainter>

LiveDot::LiveDot(std::function<QColor()> color, QWidget *parent)
    : QWidget(parent), m_color(std::move(color)), m_pulse(new AnimationController(kPulseMs, this))
{
    setFixedSize(kBox, kBox);
    // The pulse decides itself whether it runs under reduced motion (follow()).
    m_pulse->setFollowsReducedMotion(false);
    connect(m_pulse, &AnimationController::valueChanged, this, [this] { update(); });
}

void LiveDot::follow()
{
    // The setting is read on each show, the only place follow() is called from. A pulse that is
    // already running is left alone rather than restarted.
    if (motion::reduced())
        m_pulse->stop();
    else if (!m_pulse->isAnimating())
        m_pulse->repeat(0);
}

void LiveDot::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    follow();
}

void LiveDot::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_pulse->stop();
}

void LiveDot::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor color = m_color();
    const QPointF centre = QRectF(rect()).center();
    const qreal t = m_pulse->value();
    // The halo: the blur of radius 2 drawn as a soft outer ring around the spread circle.
    if (t > 0 && t < 1) {
        // At t = 0.5 the radius is 4 + 3.5 = 7.5 and the alpha 0.275; the gradient holds that
        // alpha up to 7.5 / 9.5, about 0.79, and fades over the last 2 px.
        const qreal radius = kDot / 2 + 7 * t;
        QColor halo = color;
        halo.setAlphaF((1 - t) * 0.55);
        QRadialGradient gradient(centre, radius + 2);
        gradient.setColorAt(0, halo);
        gradient.setColorAt(radius / (radius + 2), halo);
        QColor clear = halo;
        clear.setAlphaF(0);
        gradient.setColorAt(1, clear);
        p.setPen(Qt::NoPen);
        p.setBrush(gradient);
        p.drawEllipse(centre, radius + 2, radius + 2);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(centre, kDot / 2, kDot / 2);
}
