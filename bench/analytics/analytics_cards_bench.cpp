// The analytics cards at 1000 px wide on a screen at 2×: a frame of each card (as the screen paints
// it, the charts' layers kept between frames), the first frame of each card (every layer painted),
// and a hover that moves to another bar, dot, radar point or slice (the event and the frame the
// card's window paints after it: only what the hover marked dirty, as on screen).

#include "ui/analytics/ceiling_floor_chart.h"
#include "ui/analytics/consistency_bar_chart.h"
#include "ui/analytics/donut_card.h"
#include "ui/analytics/radar_card.h"
#include "ui/analytics/scatter_card.h"
#include "ui/analytics/war_evolution_card.h"
#include "ui/charts/bar_chart.h"
#include "ui/design/fonts.h"
#include "ui/design/ui_events.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>

#include <functional>
#include <memory>

namespace {

constexpr int kWidth = 1000;

QList<ScatterPoint> scatter()
{
    QList<ScatterPoint> out;
    for (int i = 0; i < 30; ++i)
        out.append({60.0 + (i * 37) % 110, 55.0 + (i * 17) % 46, qint64(i % 4)});
    return out;
}

QList<RecentPlayerWar> wars()
{
    QList<RecentPlayerWar> out;
    for (int i = 0; i < 30; ++i) {
        RecentPlayerWar w;
        w.date = QDateTime(QDate(2026, 3, 1).addDays(30 - i), QTime(12, 0));
        w.attacks = 2;
        w.stars = (i * 5) % 7;
        w.avgDestruction = 40 + (i * 13) % 60;
        out.append(w);
    }
    return out;
}

QList<ClanMemberScouting> members()
{
    QList<ClanMemberScouting> out;
    for (int i = 0; i < 30; ++i) {
        ClanMemberScouting m;
        m.name = QStringLiteral("Member %1").arg(i);
        m.attacks = 1 + i % 6;
        m.avgDestruction = 50 + (i * 7) % 50;
        m.worstDestruction = 20 + (i * 5) % 30;
        m.townhallLevel = 10 + i % 7;
        out.append(m);
    }
    return out;
}

using Make = std::function<QWidget *()>;

Make card(int which)
{
    switch (which) {
    case 0:
        return [] {
            TimeVsDestructionScatterCard::Fields f;
            f.points = scatter();
            return new TimeVsDestructionScatterCard(f);
        };
    case 1:
        return [] { return new PlayerWarEvolutionBarCard({wars(), false, std::nullopt}); };
    case 2:
        return [] {
            PlayerConsistencyBarChart::Fields f;
            f.consistency = {0.88, 0.64, 0.33, 98, 81.5, 52};
            return new PlayerConsistencyBarChart(f);
        };
    case 3:
        return [] {
            CompetitivenessRadarCard::Fields f;
            f.values = {61, 78, 84, 46, 55, 72, 80, 50, std::nullopt, std::nullopt, std::nullopt};
            return new CompetitivenessRadarCard(f);
        };
    case 4:
        return [] { return new StarDistributionDonutCard({{14, 9, 5}, false, false, std::nullopt}); };
    default:
        return [] { return new ConsistencyCeilingFloorChart(members()); };
    }
}

const char *const kNames[] = {"scatter", "war_evolution", "consistency", "radar", "donut", "ceiling_floor"};

std::unique_ptr<QWidget> shown(int which)
{
    std::unique_ptr<QWidget> w(card(which)());
    w->setFixedWidth(kWidth);
    w->resize(kWidth, w->heightForWidth(kWidth) > 0 ? w->heightForWidth(kWidth) : w->sizeHint().height());
    w->show();
    QCoreApplication::processEvents();
    return w;
}

void BM_AnalyticsCardFrame(benchmark::State &state)
{
    const std::unique_ptr<QWidget> w = shown(int(state.range(0)));
    QImage image(w->size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    w->render(&image);
    for (auto _ : state)
        w->render(&image);
    state.SetLabel(kNames[state.range(0)]);
    state.counters["budget_ms"] = 4;
}
BENCHMARK(BM_AnalyticsCardFrame)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->MinTime(0.5);

void BM_AnalyticsCardFirstFrame(benchmark::State &state)
{
    const std::unique_ptr<QWidget> w = shown(int(state.range(0)));
    QImage image(w->size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    for (auto _ : state) {
        state.PauseTiming();
        // A new card, and a new palette: every chart layer is painted.
        std::unique_ptr<QWidget> fresh = shown(int(state.range(0)));
        emit UiEvents::instance().paletteChanged();
        state.ResumeTiming();
        fresh->render(&image);
    }
    state.SetLabel(kNames[state.range(0)]);
}
BENCHMARK(BM_AnalyticsCardFirstFrame)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->MinTime(0.5);

// Counts the frames of the watched window (its update requests, on which it paints what is dirty)
// and adds up the area its paint events cover, in its own pixels.
class PaintedArea : public QObject {
public:
    explicit PaintedArea(QWidget *window) : m_window(window) { window->installEventFilter(this); }
    qint64 area = 0;
    int frames = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_window)
            return false;
        if (event->type() == QEvent::UpdateRequest)
            ++frames;
        if (event->type() == QEvent::Paint)
            for (const QRect &r : static_cast<QPaintEvent *>(event)->region())
                area += qint64(r.width()) * r.height();
        return false;
    }

private:
    QWidget *m_window;
};

// The pointer moves between two targets of the chart; each move changes what is shown.
void BM_AnalyticsCardHover(benchmark::State &state)
{
    const std::unique_ptr<QWidget> w = shown(int(state.range(0)));
    QWidget *target = nullptr;
    QPointF a;
    QPointF b;
    if (auto *s = w->findChild<ScatterChart *>()) {
        target = s;
        a = s->pixelOf(s->dots()[0]);
        b = s->pixelOf(s->dots()[1]);
    } else if (auto *bar = w->findChild<BarChart *>()) {
        target = bar;
        // The middles of the first rods' tracks of the first two groups.
        const QList<bar_chart::Group> &groups = bar->groups();
        const QRectF plot = bar_chart::plotRect(bar->size(), bar->style(), groups);
        const auto middle = [&](int group) {
            return bar_chart::rodRect(plot, bar->style(), int(groups.size()), group, int(groups[group].rods.size()), 0,
                                      bar->style().track)
                .center();
        };
        if (groups.size() < 2) {
            state.SkipWithError("fewer than two bar groups");
            return;
        }
        a = middle(0);
        b = middle(1);
    } else if (auto *r = w->findChild<RadarChart *>()) {
        target = r;
        a = r->pointOf(0, false);
        b = r->pointOf(1, false);
    } else if (auto *d = w->findChild<DonutChart *>()) {
        target = d;
        a = d->pointIn(StarSlice::three);
        b = d->pointIn(StarSlice::two);
    }
    if (!target) {
        state.SkipWithError("no chart");
        return;
    }
    // Both targets shown once, so that what a first hover builds is there.
    for (const QPointF &at : {a, b, a}) {
        QMouseEvent move(QEvent::MouseMove, at, target->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &move);
        QCoreApplication::processEvents();
    }
    PaintedArea painted(w.get());
    bool flip = false;
    qint64 hovers = 0;
    for (auto _ : state) {
        const QPointF at = flip ? a : b;
        flip = !flip;
        QMouseEvent move(QEvent::MouseMove, at, target->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &move);
        // The layouts and the update request the hover posted: the window paints what changed (a
        // move that changes nothing shown paints nothing).
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
        ++hovers;
    }
    state.SetLabel(kNames[state.range(0)]);
    state.counters["budget_ms"] = 2;
    // The share of the card's area painted per hover (1: the whole card), and the frames per hover.
    if (hovers > 0) {
        state.counters["repainted_share"] =
            double(painted.area) / double(hovers) / (double(w->width()) * double(w->height()));
        state.counters["frames_per_hover"] = double(painted.frames) / double(hovers);
    }
}
BENCHMARK(BM_AnalyticsCardHover)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->MinTime(0.5);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The screen at twice the density: the shown cards paint at the ratio of the pictures taken here.
    qputenv("QT_SCALE_FACTOR", "2");
    // Frames follow their update request at once, as a display's next refresh would.
    qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
    QApplication app(argc, argv);
    fonts::registerAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
