#pragma once

// One animation controller for every animated component: a value driven from a start to a target
// over a duration through a named curve, ticked by one app-wide frame driver. Reading value()
// while idle gives the value where the last run ended, so paint code never asks whether an
// animation runs.
//
// Under reduced motion (motion::reduced()) a controller that follows it jumps to each target at
// once; the few decorations that keep moving regardless call setFollowsReducedMotion(false).

#include <QObject>

#include <functional>
#include <optional>

namespace anim {

enum class Curve {
    linear,
    easeIn,
    easeOut,
    easeInOut,
    easeInCubic,
    easeOutCubic,
    easeInOutCubic,
    easeOutBack,
};

// The curve's value at t in [0, 1] (t is clamped).
qreal ease(Curve curve, qreal t);
qreal lerp(qreal a, qreal b, qreal t);

} // namespace anim

class AnimationController : public QObject {
    Q_OBJECT

public:
    enum class Status { dismissed, forward, reverse, completed };

    explicit AnimationController(int durationMs, QObject *parent = nullptr);
    ~AnimationController() override;

    qreal value() const { return m_value; }
    int duration() const { return m_duration; }
    void setDuration(int ms) { m_duration = ms; }
    bool isAnimating() const { return m_running; }
    Status status() const { return m_status; }

    // Stops any run and jumps.
    void setValue(qreal value);
    // From the current value (or `from`) to 1 / to 0, over the duration scaled by the distance.
    void forward(anim::Curve curve = anim::Curve::linear, std::optional<qreal> from = std::nullopt);
    void reverse(anim::Curve curve = anim::Curve::linear, std::optional<qreal> from = std::nullopt);
    // From the current value to target over durationMs (the controller's duration by default),
    // the whole duration whatever the distance.
    void animateTo(qreal target, std::optional<int> durationMs = std::nullopt,
                   anim::Curve curve = anim::Curve::linear);
    // Passes from 0 to 1 (with reverse: round trips 0 → 1 → 0), `count` times (0 = endless),
    // starting from the current value; each half-pass lasts the duration.
    void repeat(int count, bool reverse = false);
    // Stops where it is; `finished` is not emitted.
    void stop();

    bool followsReducedMotion() const { return m_followsReducedMotion; }
    void setFollowsReducedMotion(bool follows) { m_followsReducedMotion = follows; }

    // Called by the driver with the driver's time.
    void tick(qint64 nowMs);

signals:
    void valueChanged(qreal value);
    void statusChanged(Status status);
    // A run (or a whole repeat) reached its target.
    void finished();

private:
    struct Segment {
        qreal from;
        qreal to;
        qint64 durationMs;
        anim::Curve curve;
    };
    void run(const Segment &segment);
    void startSegment(const Segment &segment, qint64 now);
    void applyValue(qreal v);
    void setStatus(Status s);
    void complete();

    int m_duration;
    qreal m_value = 0;
    bool m_running = false;
    bool m_followsReducedMotion = true;
    Status m_status = Status::dismissed;
    Segment m_segment{0, 0, 0, anim::Curve::linear};
    qint64 m_segmentStart = 0;
    // Remaining half-passes of a repeat (-1 endless); 0 outside a repeat.
    int m_repeatLeft = 0;
    bool m_repeatReverse = false;
};

// The one frame driver: ticks running controllers at about 60 frames a second on the event loop.
// Tests switch it to manual time and advance it themselves.
class AnimationDriver {
public:
    static qint64 now();
    static void add(AnimationController *controller);
    static void remove(AnimationController *controller);
    static int runningCount();

    // Manual time: timers stop, now() returns the manual time, advance() ticks every controller.
    static void setManualTimeForTesting(bool manual);
    static void advanceForTesting(qint64 ms);
};
