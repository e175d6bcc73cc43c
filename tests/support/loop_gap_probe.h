#pragma once

// Watches the event loop while it runs: a 1 ms timer notes the longest time between two of its
// fires, which is how long the loop was kept from running anything else.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>

namespace testsupport {

class LoopGapProbe {
public:
    LoopGapProbe()
    {
        m_timer.setInterval(1);
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_longestMs = std::max(m_longestMs, m_sinceFire.restart());
        });
    }

    // Starts watching afresh.
    void start()
    {
        m_longestMs = 0;
        m_sinceFire.start();
        m_timer.start();
    }
    void stop() { m_timer.stop(); }
    // The longest gap seen since start(), in milliseconds, the time since the last fire included.
    qint64 longestGapMs() const
    {
        return m_timer.isActive() ? std::max(m_longestMs, m_sinceFire.elapsed()) : m_longestMs;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_sinceFire;
    qint64 m_longestMs = 0;
};

} // namespace testsupport
