#pragma once

// Watches the event loop while it runs: a 1 ms timer notes the longest time between two of its
// fires, which is how long the loop was kept from running anything else, and the most CPU its
// thread spent between two fires: a long gap with little CPU is the thread waiting for a core on a
// loaded machine, a long gap full of CPU is work that held the loop.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <ctime>

namespace testsupport {

class LoopGapProbe {
public:
    LoopGapProbe()
    {
        m_timer.setInterval(1);
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_longestMs = std::max(m_longestMs, m_sinceFire.restart());
            const double cpu = threadCpuMs();
            m_busiestMs = std::max(m_busiestMs, cpu - m_cpuAtFire);
            m_cpuAtFire = cpu;
        });
    }

    // Starts watching afresh.
    void start()
    {
        m_longestMs = 0;
        m_busiestMs = 0;
        m_cpuAtFire = threadCpuMs();
        m_sinceFire.start();
        m_timer.start();
    }
    void stop()
    {
        if (m_timer.isActive())
            m_busiestMs = std::max(m_busiestMs, threadCpuMs() - m_cpuAtFire);
        m_timer.stop();
    }
    // The longest gap seen since start(), in milliseconds, the time since the last fire included.
    qint64 longestGapMs() const
    {
        return m_timer.isActive() ? std::max(m_longestMs, m_sinceFire.elapsed()) : m_longestMs;
    }

    // The most CPU time, in milliseconds, the loop's thread spent between two fires since start(), the
    // stretch from the last fire to stop() included.
    double busiestGapCpuMs() const { return m_busiestMs; }

private:
    static double threadCpuMs()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
    }

    QTimer m_timer;
    QElapsedTimer m_sinceFire;
    qint64 m_longestMs = 0;
    double m_busiestMs = 0;
    double m_cpuAtFire = 0;
};

} // namespace testsupport
