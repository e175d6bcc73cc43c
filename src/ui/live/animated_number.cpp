/*
 * Blends a start and a target value by one controller running from 0 to 1. shown() works the
 * number out on demand, so no frame is stored.
 */
#include "ui/live/animated_number.h"

#include "ui/design/animation.h"

AnimatedNumber::AnimatedNumber(QObject *owner, std::function<void()> changed)
    : m_glide(new AnimationController(kGlideMs, owner))
{
    m_glide->setValue(1);
    QObject::connect(m_glide, &AnimationController::valueChanged, m_glide, [changed = std::move(changed)] {
        if (changed)
            changed();
    });
}

void AnimatedNumber::setValue(double value)
{
    if (!m_to) {
        m_to = value;
        m_from = value;
        m_glide->setValue(1);
        return;
    }
    if (value == *m_to)
        return;
    // Read before m_to changes, because shown() blends towards the old target: at 50 on the way
    // from 0 to 100, a new target of 40 glides from 50.
    m_from = shown();
    m_to = value;
    m_glide->setValue(0);
    m_glide->animateTo(1, kGlideMs, anim::Curve::easeOutCubic);
}

void AnimatedNumber::clear()
{
    m_to.reset();
    m_glide->setValue(1);
}

double AnimatedNumber::shown() const
{
    if (!m_to)
        return 0;
    return anim::lerp(m_from, *m_to, m_glide->value());
}

bool AnimatedNumber::isGliding() const
{
    return m_glide->isAnimating();
}
