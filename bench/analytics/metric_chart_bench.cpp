// The metric detail's day chart and page: a frame of the chart with both sides over two months, the
// lines painted afresh, a hover that moves to the next day (tooltip found and frame painted), and
// the page from the click that opens it to its first painted frame when its data answers at once
// (as from the cache): opened over a shown 1400 × 900 window as the metric row's click opens it,
// until the window has painted a frame with it, then the rest of the opening, with its longest event.

#include "page_opening.h"

#include "data/hub/hub_loader.h"
#include "platform/memory_preferences_store.h"
#include "ui/analytics/metric_detail_screen.h"
#include "ui/charts/metric_chart.h"
#include "ui/nav/hub_page.h"
#include "ui/design/fonts.h"
#include "ui/design/paint_warm_up.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

namespace {

QList<PerformanceSeriesPoint> twoMonths(int firstMonth, double base)
{
    QList<PerformanceSeriesPoint> out;
    for (int m = 0; m < 2; ++m) {
        for (int day = 1; day <= 28; day += 1) {
            PerformanceSeriesPoint p;
            p.date = QDateTime(QDate(2026, firstMonth + m, day), QTime(10 + day % 5, 0));
            p.hitRate = base + 0.2 * std::sin(day * 0.7 + m);
            p.destruction = p.hitRate * 100;
            p.attacks = 3;
            p.wars = out.size() + 1;
            out.append(p);
        }
    }
    return out;
}

MetricChartData chartData()
{
    MetricChartData d;
    d.metric = HubMetric::hitRate;
    d.snapshot.series = twoMonths(2, 0.6);
    d.snapshot.compareSeries = twoMonths(1, 0.5);
    return d;
}

// The chart widget as the screen paints it: its lines kept between frames, the frame draws them
// from the cache (what every frame but the first and those of a transition does).
void BM_MetricChartFrameTwoSidesTwoMonths(benchmark::State &state)
{
    MetricChart chart(chartData());
    chart.resize(900, 250);
    QImage image(1800, 500, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    chart.render(&image);
    for (auto _ : state) {
        image.fill(Qt::white);
        chart.render(&image);
    }
    if (chart.layerPaints() != 1)
        state.SkipWithError("the lines were painted again");
    state.counters["budget_ms"] = 4;
}
BENCHMARK(BM_MetricChartFrameTwoSidesTwoMonths)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The lines themselves: the first frame, a new size, and each frame of a transition.
void BM_MetricChartLinesPaintedTwoSidesTwoMonths(benchmark::State &state)
{
    const metric_chart::View view(chartData(), QSizeF(900, 250));
    QImage image(1800, 500, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    for (auto _ : state) {
        image.fill(Qt::transparent);
        QPainter p(&image);
        view.paintLayer(p);
    }
}
BENCHMARK(BM_MetricChartLinesPaintedTwoSidesTwoMonths)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The pointer moves to the next day: the event finds the day's points, the frame draws the cached
// lines and the new tooltip.
void BM_MetricChartHoverToTheNextDay(benchmark::State &state)
{
    MetricChart chart(chartData());
    chart.resize(900, 250);
    QImage image(1800, 500, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    chart.render(&image);
    int day = 1;
    for (auto _ : state) {
        const QPointF at(chart.view().scale().mapX(day), 120);
        QMouseEvent move(QEvent::MouseMove, at, chart.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&chart, &move);
        chart.render(&image);
        day = day % 28 + 1;
    }
    if (chart.layerPaints() != 1)
        state.SkipWithError("the lines were painted again");
    state.counters["budget_ms"] = 2;
}
BENCHMARK(BM_MetricChartHoverToTheNextDay)->Unit(benchmark::kMillisecond)->MinTime(1.0);

template <typename T>
QCoro::Task<T> now(T value)
{
    co_return value;
}

void BM_MetricDetailPageToFirstFrame(benchmark::State &state)
{
    MemoryPreferencesStore prefs;
    ScopedPreferencesOverride prefsOverride(prefs);
    const MetricChartData data = chartData();
    HubSource source;
    source.clanSummary = [](QString tag, DatePeriod, ClanSummaryOptions) {
        ClanSummary c;
        c.tag = tag;
        return now(c);
    };
    source.clanPerformance = [series = data.snapshot.series, compare = data.snapshot.compareSeries](
                                 QString, DatePeriod, ClanPerformanceOptions) {
        ClanPerformance p;
        p.series = series;
        p.compareSeries = compare;
        return now(p);
    };
    MetricDetailArgs args;
    args.tag = QStringLiteral("#2PQ8");
    args.name = QStringLiteral("Alpha");
    // What the metric row's click runs.
    page_opening::time<MetricDetailScreen>(
        state,
        [args, source](QWidget *context) {
            HubPage::open(context, [args, source] { return new MetricDetailScreen(args, source); });
        },
        [](MetricDetailScreen &screen) { return screen.controller().status() == MetricDetailController::Status::ready; });
}
BENCHMARK(BM_MetricDetailPageToFirstFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Frames follow their update request at once, as a display's next refresh would.
    qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
    event_probe::ProbingApplication<QApplication> app(argc, argv);
    fonts::registerAll();
    // The application's start warms the fonts up after its first frame, before a click can open
    // a page: the same here, to its end.
    paint_warm_up::start();
    page_opening::spinUntil([] { return paint_warm_up::finished(); });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
