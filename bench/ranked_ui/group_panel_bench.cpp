// The group standings panel with 100 members: building it and painting it once, and a hover that
// moves from one row to the next (the two rows painted again).

#include "ui/design/fonts.h"
#include "ui/design/motion.h"
#include "ui/ranked/ranked_group_panel.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

namespace {

using namespace ranked_league_screen;

ranked_group::Inputs hundred()
{
    ranked_group::Inputs in;
    for (int i = 0; i < 100; ++i) {
        RankedStanding s;
        s.tag = QStringLiteral("#P%1").arg(i, 3, 10, QLatin1Char('0'));
        s.name = QStringLiteral("Player with a long name %1").arg(i);
        s.trophies = 6000 - i * 11;
        s.projected = 6000 - ((i * 37) % 100) * 12;
        s.attacks = i % 31;
        s.defenses = i % 9;
        if (i % 2 == 0) {
            s.avgAttack = 30.5 - i * 0.1;
            s.avgDefense = 11.2;
            s.source = i % 4 == 0 ? QStringLiteral("week") : QStringLiteral("last");
        }
        in.standings.append(s);
    }
    in.playerTag = QStringLiteral("#P042");
    in.battleCap = 30;
    in.promotionSlots = 10;
    in.safeSlots = 80;
    return in;
}

// Built as the Group tab builds it (a group under way opens on "Now"), laid out at 720 px and its
// first screen (720 × 1200, as a scroll area shows it) painted.
void BM_GroupPanelBuildsAndPaints(benchmark::State &state)
{
    const ranked_group::Inputs in = hundred();
    QImage image(720, 1200, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        RankedGroupPanel panel(in, [](const QString &) {});
        panel.resize(720, panel.heightForWidth(720));
        panel.render(&image, QPoint(), QRegion(0, 0, 720, 1200));
        benchmark::DoNotOptimize(image.bits());
    }
    state.counters["budget_ms"] = 8;
}
BENCHMARK(BM_GroupPanelBuildsAndPaints)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The same panel switched to "End of season" (reordered, the explanation and legend shown) and its
// first screen painted again.
void BM_GroupPanelSwitchesToEndOfSeason(benchmark::State &state)
{
    const ranked_group::Inputs in = hundred();
    QImage image(720, 1200, QImage::Format_ARGB32_Premultiplied);
    RankedGroupPanel panel(in, [](const QString &) {});
    panel.resize(720, panel.heightForWidth(720));
    panel.render(&image, QPoint(), QRegion(0, 0, 720, 1200));
    bool atEnd = false;
    for (auto _ : state) {
        atEnd = !atEnd;
        panel.setAtEnd(atEnd);
        panel.resize(720, panel.heightForWidth(720));
        panel.render(&image, QPoint(), QRegion(0, 0, 720, 1200));
        benchmark::DoNotOptimize(image.bits());
    }
}
BENCHMARK(BM_GroupPanelSwitchesToEndOfSeason)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// For comparison: all 100 rows painted at once.
void BM_GroupPanelPaintsAllRows(benchmark::State &state)
{
    const ranked_group::Inputs in = hundred();
    RankedGroupPanel panel(in, [](const QString &) {});
    panel.setAtEnd(true);
    panel.resize(720, panel.heightForWidth(720));
    QImage image(panel.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        panel.render(&image);
        benchmark::DoNotOptimize(image.bits());
    }
}
BENCHMARK(BM_GroupPanelPaintsAllRows)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_GroupPanelHoverRepaint(benchmark::State &state)
{
    const ranked_group::Inputs in = hundred();
    RankedGroupPanel panel(in, [](const QString &) {});
    panel.setAtEnd(true);
    panel.resize(720, panel.sizeHint().height());
    GroupStandingsList *list = panel.list();
    list->resize(720, list->heightForWidth(720));
    QImage image(list->size(), QImage::Format_ARGB32_Premultiplied);
    int row = 0;
    for (auto _ : state) {
        // The pointer moves to the next row: the list repaints the row it left and the one it entered.
        const QRectF left = list->rowRect(row % 100);
        const QRectF entered = list->rowRect((row + 1) % 100);
        QMouseEvent move(QEvent::MouseMove, entered.center(), entered.center(), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list, &move);
        QPainter p(&image);
        p.setClipRect(left);
        list->paintRows(p, left);
        p.setClipRect(entered);
        list->paintRows(p, entered);
        ++row;
    }
    state.counters["budget_ms"] = 2;
}
BENCHMARK(BM_GroupPanelHoverRepaint)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    fonts::registerAll();
    motion::setReducedOverride(true);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
