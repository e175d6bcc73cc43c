// The trophy line chart of the fullscreen page with 16 series of 29 points (eight players' curves
// and projections over a 28-day tournament, two cut lines): one frame while a pin is dragged, that
// is the pins moved to the next day and the frame painted: the cached background and the pins layer
// as the widget does, and, for comparison, the whole chart painted from scratch.

#include "ui/design/fonts.h"
#include "ui/ranked/trophy_line_chart.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

namespace {

using namespace ranked_league_screen;

TrophyChartData sixteenSeries()
{
    TrophyChartData d;
    d.days = 28;
    d.interactive = true;
    for (int s = 0; s < 16; ++s) {
        ChartSeries series{QStringLiteral("Player %1").arg(s / 2 + 1), QColor::fromHsv(s * 22, 200, 220), {}, s % 2 == 1};
        for (int k = 0; k < 29; ++k)
            series.points.append(ChartPoint{double(k), 5000 + s * 15 + k * (20 + s) - (k % 3) * 9});
        d.series.append(series);
    }
    d.cuts = {ChartCut{5400, QStringLiteral("Demotion"), Qt::red}, ChartCut{5900, QStringLiteral("Promotion"), Qt::green}};
    return d;
}

void BM_TrophyChartFrameWhileAPinIsDragged(benchmark::State &state)
{
    const TrophyChartData data = sixteenSeries();
    QImage image(1200, 640, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    const QRectF rect(0, 0, 600, 320);
    const TrophyChartLayout layout = layoutTrophyChart(rect, data, ZoomTransform{});
    const QList<ChartSeries> visible = visibleSeries(data.series);
    TrophyChartFrame frame;
    int day = 0;
    for (auto _ : state) {
        // The pointer moves one day: find the touched points, then paint the frame.
        const qreal x = layout.map(day % 29, 0).x();
        const QList<Pin> pins = touchedAt(layout, visible, x);
        QPainter p(&image);
        p.fillRect(rect, Qt::white);
        frame.paint(p, rect, data, pins, ZoomTransform{}, 2);
        ++day;
        benchmark::DoNotOptimize(pins);
    }
    state.counters["budget_ms"] = 4;
}
BENCHMARK(BM_TrophyChartFrameWhileAPinIsDragged)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_TrophyChartPaintedWhole(benchmark::State &state)
{
    const TrophyChartData data = sixteenSeries();
    QImage image(1200, 640, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    const QRectF rect(0, 0, 600, 320);
    const TrophyChartLayout layout = layoutTrophyChart(rect, data, ZoomTransform{});
    const QList<ChartSeries> visible = visibleSeries(data.series);
    int day = 0;
    for (auto _ : state) {
        const QList<Pin> pins = touchedAt(layout, visible, layout.map(day % 29, 0).x());
        QPainter p(&image);
        p.fillRect(rect, Qt::white);
        paintTrophyChart(p, rect, data, pins, ZoomTransform{});
        ++day;
    }
}
BENCHMARK(BM_TrophyChartPaintedWhole)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    fonts::registerAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
