#pragma once

// The application's lifecycle state and the floating-window flag, as the process-wide values that
// timers follow. The interface layer feeds the state from the main window (visible and not minimised
// is resumed; minimised or hidden is paused). Event-loop thread only.

#include <QObject>

class AppLifecycle : public QObject {
    Q_OBJECT

public:
    enum class State { resumed, inactive, hidden, paused };
    Q_ENUM(State)

    // The one instance, created on first use; it lives until the process ends.
    static AppLifecycle &instance();

    // Resumed until set.
    State state() const { return m_state; }
    bool isResumed() const { return m_state == State::resumed; }
    // Emits stateChanged only when the state changes.
    void setState(State state);

    // Whether the floating window is showing; false until set.
    bool floatingWindowActive() const { return m_floatingWindowActive; }
    // Emits floatingWindowChanged only when the flag changes.
    void setFloatingWindowActive(bool active);

signals:
    void stateChanged(AppLifecycle::State state);
    void floatingWindowChanged(bool active);

private:
    AppLifecycle() = default;

    State m_state = State::resumed;
    bool m_floatingWindowActive = false;
};
