#pragma once

// Plays a caller's animation controller on every attention tick (AlignedTicker::attention()):
// `repeats` passes (round trips with `reverse`), then, when given, an ease to `rest` over 250 ms.
// The controller belongs to the caller, which disposes the burst before the controller.
// Event-loop thread only.

#include <QMetaObject>
#include <QPointer>

#include <optional>

class AnimationController;

class AnimationBurst {
public:
    static constexpr int kRestMs = 250;

    AnimationBurst(AnimationController *controller, int repeats, bool reverse, std::optional<qreal> rest);
    // Disposes.
    ~AnimationBurst();
    AnimationBurst(const AnimationBurst &) = delete;
    AnimationBurst &operator=(const AnimationBurst &) = delete;

    // Subscribes to the attention ticker and plays at once unless that ticker is paused; nothing
    // when already running.
    void start();
    // Unsubscribes and stops the controller where it is (also when idle).
    void stop();
    // Unsubscribes; the controller is left as it is.
    void dispose();
    bool running() const { return m_running; }

private:
    // The tick handler: plays unless idle or the controller is still animating.
    void run();
    void onControllerFinished();

    QPointer<AnimationController> m_controller;
    int m_repeats;
    bool m_reverse;
    std::optional<qreal> m_rest;
    bool m_running = false;
    // A pass of this burst is playing; its end eases to the rest value.
    bool m_passPlaying = false;
    QMetaObject::Connection m_finished;
};
