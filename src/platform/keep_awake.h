#pragma once

// The platform's keep-screen-awake switch. On Linux it inhibits the desktop's screen saver over the
// session bus (org.freedesktop.ScreenSaver) when there is one; on Windows it asks the system to keep
// the display on; elsewhere, and without a session bus, it is a no-op that says it is unavailable.
// Switching never throws: a failure is only reported through the answer.

class KeepAwake {
public:
    virtual ~KeepAwake() = default;

    // Turns the lock on or off. True when the platform took the request; false when the switch is
    // missing or the request failed. Repeating the current state is harmless.
    virtual bool set(bool on) = 0;
    // Whether this platform has a switch at all.
    virtual bool available() const = 0;

    // The process-wide switch: the platform's, created on first use, unless one was set.
    static KeepAwake &current();
    // Not owned; nullptr restores the platform's.
    static void setCurrent(KeepAwake *keepAwake);
};

// No switch: every request is refused.
class NoKeepAwake final : public KeepAwake {
public:
    bool set(bool) override { return false; }
    bool available() const override { return false; }
};

// Makes a switch the current one for its lifetime, then restores the previous one.
class ScopedKeepAwakeOverride {
public:
    explicit ScopedKeepAwakeOverride(KeepAwake &keepAwake);
    ~ScopedKeepAwakeOverride();
    ScopedKeepAwakeOverride(const ScopedKeepAwakeOverride &) = delete;
    ScopedKeepAwakeOverride &operator=(const ScopedKeepAwakeOverride &) = delete;

private:
    KeepAwake *m_previous;
};
