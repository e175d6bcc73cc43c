/*
 * Joins the shared ticker to the caller's controller: a tick leads to run(), which starts a
 * repeat, and the controller's finished signal leads to the ease towards the rest value. One flag
 * tracks the subscription, the other whether the current run was started by run().
 */
#include "ui/design/animation_burst.h"

#include "core/time/aligned_ticker.h"
#include "ui/design/animation.h"

AnimationBurst::AnimationBurst(AnimationController *controller, int repeats, bool reverse,
                               std::optional<qreal> rest)
    : m_controller(controller), m_repeats(repeats), m_reverse(reverse), m_rest(rest)
{
    if (m_controller) {
        m_finished = QObject::connect(m_controller, &AnimationController::finished, m_controller,
                                      [this] { onControllerFinished(); });
    }
}

AnimationBurst::~AnimationBurst()
{
    dispose();
    // The connection's context is the controller, which may outlive the burst, so the captured
    // `this` must be cut off by hand.
    QObject::disconnect(m_finished);
}

void AnimationBurst::start()
{
    if (m_running)
        return;
    m_running = true;
    AlignedTicker &ticker = AlignedTicker::attention();
    ticker.add(this, [this] { run(); });
    if (!ticker.paused())
        run();
}

void AnimationBurst::stop()
{
    m_running = false;
    m_passPlaying = false;
    AlignedTicker::attention().remove(this);
    if (m_controller)
        m_controller->stop();
}

void AnimationBurst::dispose()
{
    m_running = false;
    m_passPlaying = false;
    AlignedTicker::attention().remove(this);
}

void AnimationBurst::run()
{
    if (!m_running || !m_controller)
        return;
    if (m_controller->isAnimating())
        return;
    // Set before repeat(): under reduced motion the controller finishes inside the call.
    m_passPlaying = true;
    m_controller->repeat(m_repeats, m_reverse);
}

void AnimationBurst::onControllerFinished()
{
    // The signal also comes from the ease to rest and from the caller's own runs. Without this
    // test the end of the ease would start another ease, again and again.
    if (!m_passPlaying)
        return;
    m_passPlaying = false;
    if (m_running && m_rest && m_controller)
        m_controller->animateTo(*m_rest, kRestMs);
}
