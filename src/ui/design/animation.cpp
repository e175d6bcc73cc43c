/*
 * Moves values along timed segments, all stepped from one shared list of running controllers. Each
 * method that starts a run stops the old one first, then sets up a segment and registers with the
 * driver. On each timeout tickAll() passes a single time stamp to the running controllers, and
 * tick() turns the elapsed time into a value, chains the passes of a repeat, or ends the run. The
 * timer stops once the list is empty, and the next add() starts it again.
 */
#include "ui/design/animation.h"

#include "ui/design/motion.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <vector>

namespace anim {

qreal ease(Curve curve, qreal t)
{
    // t can fall slightly below 0: a run started by a slot during a tick may begin later than the
    // time stamp that tick carries.
    t = std::clamp<qreal>(t, 0, 1);
    switch (curve) {
    case Curve::linear:
        return t;
    case Curve::easeIn: // cubic-bezier(0.42, 0, 1, 1) is close to t^2 here; ours is the quadratic
        return t * t;
    case Curve::easeOut:
        return 1 - (1 - t) * (1 - t);
    case Curve::easeInOut:
        return t < 0.5 ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2) / 2;
    case Curve::easeInCubic:
        return t * t * t;
    case Curve::easeOutCubic:
        return 1 - std::pow(1 - t, 3);
    case Curve::easeInOutCubic:
        return t < 0.5 ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3) / 2;
    // Overshoots the target before settling: t = 0.5 gives 1 - 2.70158 * 0.125 + 1.70158 * 0.25,
    // about 1.088, so a run from 0 to 1 passes above 1 on its way.
    case Curve::easeOutBack: {
        const qreal c1 = 1.70158, c3 = c1 + 1;
        return 1 + c3 * std::pow(t - 1, 3) + c1 * std::pow(t - 1, 2);
    }
    }
    return t;
}

qreal lerp(qreal a, qreal b, qreal t)
{
    return a + (b - a) * t;
}

} // namespace anim

namespace {

struct DriverState {
    // Guarded pointers, because a slot called during a tick may delete a controller that the
    // copied list still holds.
    std::vector<QPointer<AnimationController>> running;
    QElapsedTimer clock;
    QTimer *timer = nullptr;
    bool manual = false;
    qint64 manualNow = 0;
};

DriverState &driver()
{
    static DriverState s;
    if (!s.clock.isValid())
        s.clock.start();
    return s;
}

void tickAll()
{
    auto &d = driver();
    const qint64 now = AnimationDriver::now();
    // Controllers may add or remove controllers while ticking: tick a copy.
    const auto copy = d.running;
    for (const auto &c : copy) {
        if (c && c->isAnimating())
            c->tick(now);
    }
    // Sweeps what ended or died during the loop. A controller that a slot started meanwhile is
    // animating, so it stays and keeps the timer alive.
    d.running.erase(std::remove_if(d.running.begin(), d.running.end(),
                                   [](const auto &c) { return !c || !c->isAnimating(); }),
                    d.running.end());
    if (d.running.empty() && d.timer)
        d.timer->stop();
}

void ensureTimer()
{
    auto &d = driver();
    // In manual time only advanceForTesting() ticks, so no timer may start.
    if (d.manual)
        return;
    if (!d.timer) {
        d.timer = new QTimer;
        d.timer->setTimerType(Qt::PreciseTimer);
        d.timer->setInterval(16);
        QObject::connect(d.timer, &QTimer::timeout, d.timer, [] { tickAll(); });
    }
    if (!d.timer->isActive())
        d.timer->start();
}

} // namespace

qint64 AnimationDriver::now()
{
    auto &d = driver();
    return d.manual ? d.manualNow : d.clock.elapsed();
}

void AnimationDriver::add(AnimationController *controller)
{
    auto &d = driver();
    // A second entry would tick the controller twice per frame. Restarting a run therefore keeps
    // one entry.
    if (std::find(d.running.begin(), d.running.end(), controller) == d.running.end())
        d.running.emplace_back(controller);
    ensureTimer();
}

void AnimationDriver::remove(AnimationController *controller)
{
    auto &d = driver();
    d.running.erase(std::remove(d.running.begin(), d.running.end(), controller), d.running.end());
}

int AnimationDriver::runningCount()
{
    auto &d = driver();
    return int(std::count_if(d.running.begin(), d.running.end(),
                             [](const auto &c) { return c && c->isAnimating(); }));
}

void AnimationDriver::setManualTimeForTesting(bool manual)
{
    auto &d = driver();
    d.manual = manual;
    // Manual time takes over at the real clock's reading, so segments already under way keep their
    // elapsed time.
    d.manualNow = d.clock.elapsed();
    if (manual && d.timer)
        d.timer->stop();
    if (!manual && !d.running.empty())
        ensureTimer();
}

void AnimationDriver::advanceForTesting(qint64 ms)
{
    auto &d = driver();
    // Step in frames so that chained runs start on time.
    while (ms > 0) {
        // 40 ms become steps of 16, 16 and 8, each followed by a tick.
        const qint64 step = std::min<qint64>(ms, 16);
        d.manualNow += step;
        ms -= step;
        tickAll();
    }
    // The loop leaves ms at 0, so one more tick follows at the final time. Passing 0 ticks once
    // without moving time, and a negative value does nothing.
    if (ms == 0)
        tickAll();
}

AnimationController::AnimationController(int durationMs, QObject *parent)
    : QObject(parent), m_duration(durationMs)
{
}

AnimationController::~AnimationController()
{
    AnimationDriver::remove(this);
}

void AnimationController::applyValue(qreal v)
{
    if (v == m_value)
        return;
    // Stored before the signal, so that a slot reading value() sees the new one. Setting an equal
    // value emits nothing.
    m_value = v;
    emit valueChanged(v);
}

void AnimationController::setStatus(Status s)
{
    if (s == m_status)
        return;
    m_status = s;
    emit statusChanged(s);
}

void AnimationController::setValue(qreal value)
{
    stop();
    applyValue(value);
    // A value strictly between 0 and 1 reports forward although nothing runs.
    setStatus(value <= 0 ? Status::dismissed : value >= 1 ? Status::completed : Status::forward);
}

void AnimationController::stop()
{
    // Value and status stay as they were, so a run stopped midway still reports its direction.
    // Clearing the repeat count keeps a later single run from chaining passes.
    m_running = false;
    m_repeatLeft = 0;
    AnimationDriver::remove(this);
}

void AnimationController::startSegment(const Segment &segment, qint64 now)
{
    m_segment = segment;
    m_segmentStart = now;
    setStatus(segment.to >= segment.from ? Status::forward : Status::reverse);
}

void AnimationController::run(const Segment &segment)
{
    // Nothing to play: the value jumps to the target and `finished` is emitted before the call
    // returns. Callers must have their own state ready before they start a run.
    if ((m_followsReducedMotion && motion::reduced()) || segment.durationMs <= 0 ||
        segment.from == segment.to) {
        m_running = false;
        m_repeatLeft = 0;
        AnimationDriver::remove(this);
        applyValue(segment.to);
        setStatus(segment.to >= segment.from ? Status::forward : Status::reverse);
        complete();
        return;
    }
    // With an explicit `from`, the value jumps there at once instead of waiting for the first
    // tick.
    applyValue(segment.from);
    startSegment(segment, AnimationDriver::now());
    m_running = true;
    AnimationDriver::add(this);
}

void AnimationController::complete()
{
    // A run that ends between the bounds, such as animateTo(0.5), keeps the direction status it
    // had while running.
    setStatus(m_value >= 1 ? Status::completed : m_value <= 0 ? Status::dismissed : m_status);
    emit finished();
}

void AnimationController::forward(anim::Curve curve, std::optional<qreal> from)
{
    stop();
    const qreal start = from.value_or(m_value);
    // Scaling by the distance keeps the average speed equal: with a duration of 200, starting at
    // 0.25 takes 150 ms.
    run({start, 1, qint64(std::lround(m_duration * std::abs(1 - start))), curve});
}

void AnimationController::reverse(anim::Curve curve, std::optional<qreal> from)
{
    stop();
    const qreal start = from.value_or(m_value);
    // The distance to 0 is the start value itself: with a duration of 200, starting at 0.25 takes
    // 50 ms.
    run({start, 0, qint64(std::lround(m_duration * std::abs(start))), curve});
}

void AnimationController::animateTo(qreal target, std::optional<int> durationMs, anim::Curve curve)
{
    stop();
    run({m_value, target, durationMs.value_or(m_duration), curve});
}

void AnimationController::repeat(int count, bool reverse)
{
    stop();
    if (m_followsReducedMotion && motion::reduced()) {
        // A repeat ends where its last pass ends.
        applyValue(reverse ? 0 : 1);
        // This holds for an endless repeat too: it finishes inside the call instead of running on.
        complete();
        return;
    }
    m_repeatReverse = reverse;
    // A round trip is two passes, so count 3 with reverse makes 6; -1 marks an endless repeat.
    const int halves = count <= 0 ? -1 : (reverse ? 2 * count : count);
    // The first pass runs from the current value to its end; later passes start at 0.
    const qreal start = m_value >= 1 ? 0 : m_value;
    const Segment first{start, 1, qint64(std::lround(m_duration * (1 - start))), anim::Curve::linear};
    applyValue(first.from);
    startSegment(first, AnimationDriver::now());
    m_running = true;
    // The pass just started is already counted: 6 passes leave 5.
    m_repeatLeft = halves < 0 ? -1 : halves - 1;
    AnimationDriver::add(this);
}

void AnimationController::tick(qint64 now)
{
    // A late tick may cover several passes. With a duration of 200 and a start at 0, a tick at 450
    // finishes the passes ending at 200 and 400, then shows the third at 50 / 200 = 0.25.
    while (m_running) {
        const qint64 elapsed = now - m_segmentStart;
        if (elapsed < m_segment.durationMs) {
            const qreal t = m_segment.durationMs > 0 ? qreal(elapsed) / m_segment.durationMs : 1;
            applyValue(anim::lerp(m_segment.from, m_segment.to, anim::ease(m_segment.curve, t)));
            return;
        }
        applyValue(m_segment.to);
        const qint64 segmentEnd = m_segmentStart + m_segment.durationMs;
        if (m_repeatLeft != 0) {
            if (m_repeatLeft > 0)
                --m_repeatLeft;
            // The duration is read afresh here, so setDuration() during a repeat takes effect from
            // the next pass. Without reverse the value drops from 1 back to 0 between passes.
            Segment next{0, 1, m_duration, anim::Curve::linear};
            if (m_repeatReverse && m_segment.to == 1)
                next = {1, 0, m_duration, anim::Curve::linear};
            // Starts at the exact end of the last pass, not at `now`; otherwise each late frame
            // would lengthen the repeat.
            startSegment(next, segmentEnd);
            continue;
        }
        // Cleared before `finished` goes out, so that a slot can start the next run without this
        // code undoing it.
        m_running = false;
        AnimationDriver::remove(this);
        complete();
    }
}
