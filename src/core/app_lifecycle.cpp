/*
 * Holds two process-wide values and signals real changes only. Each value is stored before its
 * signal, so a slot that reads it back gets the new one.
 */
#include "core/app_lifecycle.h"

AppLifecycle &AppLifecycle::instance()
{
    static AppLifecycle *lifecycle = new AppLifecycle;
    return *lifecycle;
}

void AppLifecycle::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged(state);
}

void AppLifecycle::setFloatingWindowActive(bool active)
{
    if (m_floatingWindowActive == active)
        return;
    m_floatingWindowActive = active;
    emit floatingWindowChanged(active);
}
