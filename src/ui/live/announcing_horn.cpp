/*
 * Turns a periodic timer and a controller running from 0 to 1 into the tilt of a painted icon.
 * start() plays a swing and books the repeats, and paint() reads the controller's value to get the
 * angle. At rest the value is 1, where the angle is zero.
 */
#include "ui/live/announcing_horn.h"

#include "core/time/clock.h"
#include "ui/design/animation.h"
#include "ui/design/hub.h"
#include "ui/design/icons.h"

#include <QPainter>

#include <cmath>

AnnouncingHorn::AnnouncingHorn(qreal size, QObject *owner, std::function<void()> changed)
    : m_size(size), m_swing(new AnimationController(kSwingMs, owner))
{
    m_swing->setValue(1);
    QObject::connect(m_swing, &AnimationController::valueChanged, m_swing, [changed = std::move(changed)] {
        if (changed)
            changed();
    });
}

AnnouncingHorn::~AnnouncingHorn()
{
    // stop() uses the controller, a child of the owner, so the horn has to go before the owner
    // deletes its children.
    stop();
}

void AnnouncingHorn::start()
{
    if (m_timer != 0)
        return;
    const auto swingOnce = [swing = m_swing] { swing->forward(anim::Curve::linear, 0.0); };
    swingOnce();
    m_timer = Scheduler::current().schedulePeriodic(kPeriodMs, swingOnce);
}

void AnnouncingHorn::stop()
{
    if (m_timer != 0)
        Scheduler::current().cancel(m_timer);
    m_timer = 0;
    m_swing->stop();
    m_swing->setValue(1);
}

QString AnnouncingHorn::glyph()
{
    // The megaphone came late to the icon font; older fonts have the announcement sign only.
    static const QString name = icons::has(QStringLiteral("campaign")) ? QStringLiteral("campaign")
                                                                       : QStringLiteral("announcement");
    return name;
}

qreal AnnouncingHorn::swing() const
{
    return m_swing->value();
}

qreal AnnouncingHorn::angleAt(qreal t)
{
    // At t = 0.125 the sine is 1 and the angle 0.18 × 0.875 = 0.1575 radians, about 9 degrees.
    return std::sin(4 * M_PI * t) * 0.18 * (1 - t);
}

void AnnouncingHorn::paint(QPainter &p, const QPointF &topLeft) const
{
    const qreal e = extent();
    const QRectF square(topLeft, QSizeF(e, e));
    const QRectF icon(square.center() - QPointF(m_size / 2, m_size / 2), QSizeF(m_size, m_size));
    p.save();
    // QPainter rotates about its origin, so the origin moves to the pivot and back again.
    const QPointF pivot(icon.right(), icon.center().y());
    p.translate(pivot);
    p.rotate(qRadiansToDegrees(angleAt(swing())));
    p.translate(-pivot);
    icons::paint(p, icon, glyph(), Hub::onAccent(), m_size);
    p.restore();
}
