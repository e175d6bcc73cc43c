#pragma once

// Times the opening of a page over a shown 1400 × 900 window, as a tap or click opens it: the
// opening runs inside an event of its own (the tap), and the time runs until the window has painted
// its next frame with the page (its update request, on which it paints what is dirty). Then the
// rest of the opening runs (the parts built on later turns, the entry transition), and the longest
// event delivery of the whole opening is noted. The first opening of the page in the process (fonts,
// glyphs and caches not warm yet) is reported on its own, in every repetition: run the program
// again for more samples of it. The application must be an event_probe::ProbingApplication.

#include "event_probe.h"

#include "ui/analytics/visual_analytics_widgets.h"
#include "ui/nav/overlay_host.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

namespace page_opening {

// Counts the frames of a window.
class FrameCounter : public QObject {
public:
    explicit FrameCounter(QWidget *window) : m_window(window) { window->installEventFilter(this); }
    int frames = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::UpdateRequest)
            ++frames;
        return false;
    }

private:
    QWidget *m_window;
};

using event_probe::spinUntil;

inline double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// open(context) opens the page over the window's overlay; Page is its class. ready(page), when
// given, says whether the page showed what it was opened for (else the benchmark fails).
template <typename Page>
void time(benchmark::State &state, const std::function<void(QWidget *context)> &open,
          const std::function<bool(Page &)> &ready = {})
{
    QWidget window;
    window.resize(1400, 900);
    auto *host = new OverlayHost(&window);
    host->setGeometry(window.rect());
    auto *context = new QWidget(&window);
    context->setGeometry(0, 0, 10, 10);
    window.show();
    spinUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); });
    QApplication::processEvents();
    FrameCounter counter(&window);
    std::vector<double> frameMs;
    event_probe::Worst worst;
    // Per page class: the longest event of the process' first opening of it.
    static std::optional<event_probe::Worst> firstOpening;
    for (auto _ : state) {
        const int before = counter.frames;
        event_probe::Probe::instance().arm();
        QElapsedTimer clock;
        clock.start();
        QMetaObject::invokeMethod(context, [context, open] { open(context); }, Qt::QueuedConnection);
        if (!spinUntil([&] { return counter.frames > before && host->findChild<Page *>(); })) {
            event_probe::Probe::instance().disarm();
            state.SkipWithError("the page painted no frame");
            break;
        }
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        state.SetIterationTime(ms / 1000.0);
        frameMs.push_back(ms);
        Page *page = host->findChild<Page *>();
        if (ready && !ready(*page)) {
            event_probe::Probe::instance().disarm();
            state.SkipWithError("the page did not show its data at once");
            break;
        }
        spinUntil([&] {
            const auto *layer = dynamic_cast<const FadeScaleLayer *>(host->topLayer());
            return StagedParts::allDone(*page) && layer && !layer->isShowingSnapshot();
        });
        for (int k = 0; k < 40; ++k)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        const event_probe::Worst opening = event_probe::Probe::instance().disarm();
        if (!firstOpening)
            firstOpening = opening;
        worst.merge(opening);
        state.PauseTiming();
        host->dismissTop();
        spinUntil([&] { return host->findChild<Page *>() == nullptr; });
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    if (!frameMs.empty()) {
        state.counters["first_frame_ms_min"] = *std::min_element(frameMs.begin(), frameMs.end());
        state.counters["first_frame_ms_median"] = median(frameMs);
    }
    state.counters["longest_event_ms"] = worst.wallMs;
    state.counters["longest_event_cpu_ms"] = worst.cpuMs;
    if (firstOpening) {
        state.counters["first_opening_longest_event_ms"] = firstOpening->wallMs;
        state.counters["first_opening_longest_event_cpu_ms"] = firstOpening->cpuMs;
    }
    state.SetLabel("longest on CPU: " + worst.cpuEvent);
    state.counters["budget_ms"] = 50;
}

} // namespace page_opening
