#pragma once

// Times the top-level event deliveries of the application's thread while armed: the longest one in
// wall time and in the thread's CPU time (which a loaded machine moves less), and what each was (the
// receiver's class and the event's type, as "QWidget/12"). The application object must be a
// ProbingApplication, whose notify() goes through the probe.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <string>
#include <vector>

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
        if (m_traceGapMs > 0)
            startTurnWatch();
    }
    // The worst events since arm().
    Worst disarm()
    {
        m_armed = false;
        if (m_turns) {
            endTurn();
            m_turns->stop();
        }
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
        // Taken before the delivery, which may delete the receiver.
        const std::string receiverName = m_turns && receiver ? receiver->objectName().toStdString() : std::string();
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
        if (m_turns && receiver == m_turns)
            return handled;
        if (m_turns)
            m_turn.push_back({receiverClass, receiverName, type, wallMs, cpuMs,
                              double(m_turnClock.nsecsElapsed()) / 1e6 - wallMs});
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
    struct Delivery {
        const char *receiverClass;
        std::string name;
        int type;
        double wallMs;
        double cpuMs;
        double atMs;
    };

    // A 1 ms timer whose fires end the loop's turns: a turn longer than the trace threshold is
    // printed with the deliveries it held, and the time spent outside any of them.
    void startTurnWatch()
    {
        if (!m_turns) {
            m_turns = new QTimer;
            m_turns->setInterval(1);
            m_turns->setTimerType(Qt::PreciseTimer);
            QObject::connect(m_turns, &QTimer::timeout, [this] { endTurn(); });
        }
        m_turn.clear();
        m_turnClock.start();
        m_turns->start();
    }
    void endTurn()
    {
        const double turnMs = double(m_turnClock.nsecsElapsed()) / 1e6;
        m_turnClock.start();
        if (turnMs >= m_traceGapMs) {
            double inEvents = 0;
            for (const Delivery &d : m_turn)
                inEvents += d.wallMs;
            std::fprintf(stderr, "turn of %.1f ms, %zu events, %.1f ms outside them:\n", turnMs, m_turn.size(),
                         turnMs - inEvents);
            // Short deliveries are summed by event type.
            std::map<int, std::pair<int, double>> shortOnes;
            for (const Delivery &d : m_turn) {
                if (d.wallMs >= 0.5) {
                    std::fprintf(stderr, "  @%.1f %s/%d %s: %.1f ms wall, %.1f ms cpu\n", d.atMs, d.receiverClass,
                                 d.type, d.name.c_str(), d.wallMs, d.cpuMs);
                } else {
                    shortOnes[d.type].first += 1;
                    shortOnes[d.type].second += d.wallMs;
                }
            }
            for (const auto &[type, sum] : shortOnes) {
                if (sum.second >= 0.2)
                    std::fprintf(stderr, "  %d short ones of type %d: %.1f ms wall\n", sum.first, type, sum.second);
            }
        }
        m_turn.clear();
    }

    // Counts a delivery under way, also when it throws.
    struct Nested {
        explicit Nested(int &depth) : m_depth(depth) { ++m_depth; }
        ~Nested() { --m_depth; }
        Nested(const Nested &) = delete;
        Nested &operator=(const Nested &) = delete;
        int &m_depth;
    };

    Probe()
        : m_traceMs(qEnvironmentVariableIntValue("VELLORAN_BENCH_TRACE_EVENT_MS")),
          m_traceGapMs(qEnvironmentVariableIntValue("VELLORAN_BENCH_TRACE_TURN_MS"))
    {
    }

    // VELLORAN_BENCH_TRACE_EVENT_MS: events of at least that much CPU are printed as they end.
    int m_traceMs = 0;
    // VELLORAN_BENCH_TRACE_TURN_MS: turns of the loop of at least that much wall time are printed
    // with their events.
    int m_traceGapMs = 0;
    QTimer *m_turns = nullptr; // never destroyed: the probe outlives the application
    QElapsedTimer m_turnClock;
    std::vector<Delivery> m_turn;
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

// Runs the loop until done() holds; false when timeoutMs pass first.
template <typename Done>
bool spinUntil(Done done, int timeoutMs = 10000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

} // namespace event_probe
