#pragma once

// Times the top-level event deliveries of the application's thread while armed: the longest one in
// wall time and in the thread's CPU time (which a loaded machine moves less), and what each was (the
// receiver's class and the event's type, as "QWidget/12"). The application object must be a
// ProbingApplication, whose notify() goes through the probe.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>

namespace event_probe {

struct Worst {
    double wallMs = 0;
    double cpuMs = 0;
    std::string wallEvent;
    std::string cpuEvent;
    int events = 0;

    void merge(const Worst &other)
    {
        if (other.wallMs > wallMs) {
            wallMs = other.wallMs;
            wallEvent = other.wallEvent;
        }
        if (other.cpuMs > cpuMs) {
            cpuMs = other.cpuMs;
            cpuEvent = other.cpuEvent;
        }
        events += other.events;
    }
};

inline qint64 threadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

class Probe {
public:
    static Probe &instance()
    {
        static Probe probe;
        return probe;
    }

    void arm()
    {
        m_worst = Worst();
        m_armed = true;
    }
    // The worst events since arm().
    Worst disarm()
    {
        m_armed = false;
        return m_worst;
    }
    bool armed() const { return m_armed; }

    template <typename Deliver>
    bool around(QObject *receiver, QEvent *event, Deliver &&deliver)
    {
        // Other threads deliver their own events at the same time: they must not touch the depth,
        // a plain count of the application thread's deliveries (a lost update left it above 0 for
        // good, and the probe blind).
        if (QThread::currentThread() != QCoreApplication::instance()->thread())
            return deliver();
        if (!m_armed || m_depth > 0) {
            const Nested nested(m_depth);
            return deliver();
        }
        // Class names live as long as the program: safe to keep after the receiver is gone.
        const char *receiverClass = receiver ? receiver->metaObject()->className() : "none";
        const int type = int(event->type());
        QElapsedTimer wall;
        wall.start();
        const qint64 cpuStart = threadCpuNs();
        bool handled = false;
        {
            const Nested nested(m_depth);
            handled = deliver();
        }
        const double cpuMs = double(threadCpuNs() - cpuStart) / 1e6;
        const double wallMs = double(wall.nsecsElapsed()) / 1e6;
        ++m_worst.events;
        if (m_traceMs > 0 && cpuMs >= m_traceMs)
            std::fprintf(stderr, "event %s/%d %s: %.1f ms cpu, %.1f ms wall\n", receiverClass, type,
                         receiver ? receiver->objectName().toUtf8().constData() : "", cpuMs, wallMs);
        if (wallMs > m_worst.wallMs) {
            m_worst.wallMs = wallMs;
            m_worst.wallEvent = std::string(receiverClass) + "/" + std::to_string(type);
        }
        if (cpuMs > m_worst.cpuMs) {
            m_worst.cpuMs = cpuMs;
            m_worst.cpuEvent = std::string(receiverClass) + "/" + std::to_string(type);
        }
        return handled;
    }

private:
    // Counts a delivery under way, also when it throws.
    struct Nested {
        explicit Nested(int &depth) : m_depth(depth) { ++m_depth; }
        ~Nested() { --m_depth; }
        Nested(const Nested &) = delete;
        Nested &operator=(const Nested &) = delete;
        int &m_depth;
    };

    Probe() : m_traceMs(qEnvironmentVariableIntValue("VELLORAN_BENCH_TRACE_EVENT_MS")) {}

    // VELLORAN_BENCH_TRACE_EVENT_MS: events of at least that much CPU are printed as they end.
    int m_traceMs = 0;
    bool m_armed = false;
    int m_depth = 0;
    Worst m_worst;
};

// An application class whose event deliveries the probe sees.
template <typename Base>
class ProbingApplication : public Base {
public:
    using Base::Base;

    bool notify(QObject *receiver, QEvent *event) override
    {
        return Probe::instance().around(receiver, event, [&] { return Base::notify(receiver, event); });
    }
};

} // namespace event_probe
