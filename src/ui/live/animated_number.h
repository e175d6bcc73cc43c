#pragma once

// A number that glides to each new value: the first value shows at once, a later different one
// moves from the number on screen at that moment to the new value over 700 ms on an ease-out cubic
// curve. The owner paints shown() (rounding it as it needs) and repaints on every change.

#include <QObject>

#include <functional>
#include <optional>

class AnimationController;

class AnimatedNumber {
public:
    static constexpr int kGlideMs = 700;

    // The controller becomes a child of owner; changed runs on every frame of a glide.
    AnimatedNumber(QObject *owner, std::function<void()> changed);

    // The target. The first call shows it at once, as does a call after clear().
    void setValue(double value);
    // Forgets the value: the next setValue shows at once.
    void clear();
    bool hasValue() const { return m_to.has_value(); }
    // The number on screen: the target while idle, the glide's number while it runs.
    double shown() const;
    double target() const { return m_to.value_or(0.0); }
    bool isGliding() const;

private:
    AnimationController *m_glide;
    double m_from = 0;
    std::optional<double> m_to;
};
