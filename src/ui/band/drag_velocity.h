#pragma once

// The vertical speed of a mouse drag at its release, from the pointer's positions over the last
// kWindowMs (Qt's mouse events carry time stamps but no velocity).

#include <QtGlobal>

#include <deque>

namespace band_fold {

class DragVelocity {
public:
    static constexpr qint64 kWindowMs = 100;

    // A new drag starts at y.
    void start(qint64 ms, qreal y)
    {
        m_samples.clear();
        add(ms, y);
    }
    void add(qint64 ms, qreal y)
    {
        m_samples.push_back({ms, y});
        while (m_samples.size() > kKept)
            m_samples.pop_front();
    }
    // Pixels per second, down positive; 0 without two samples in the window.
    qreal velocity() const
    {
        if (m_samples.size() < 2)
            return 0;
        const Sample &last = m_samples.back();
        const Sample *first = &m_samples.front();
        for (const Sample &s : m_samples) {
            if (last.ms - s.ms <= kWindowMs) {
                first = &s;
                break;
            }
        }
        const qint64 dt = last.ms - first->ms;
        return dt > 0 ? (last.y - first->y) * 1000.0 / dt : 0;
    }

private:
    static constexpr size_t kKept = 32;
    struct Sample {
        qint64 ms;
        qreal y;
    };
    std::deque<Sample> m_samples;
};

} // namespace band_fold
