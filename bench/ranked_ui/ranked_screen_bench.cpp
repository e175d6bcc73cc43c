// The ranked league page opened for a player whose size-L overview (5,000 stored battles, 100 × 120
// group battles, 520 weeks) is in the local cache and not in memory, with the service out of reach:
// from the page's creation to its first painted frame showing the cached overview (band, header
// card and the Group tab of 100 standings) at 1400 × 900. Target: 60 ms. The page is made inside an
// event, as a tap makes it, and the frame is the window's own (no extra paint of the bench's). Also
// reported, from the creation until the refused fetch has been shown and the other tabs built: the
// longest gap of a 1 ms timer (in wall and in the main thread's CPU time), and the longest single
// event in both.

#include "support/await_task.h"
#include "event_probe.h"
#include "support/loop_gap_probe.h"

#include "core/app_config.h"
#include "core/json/json_document.h"
#include "core/l10n.h"
#include "data/cache/stats_cache.h"
#include "data/ranked/ranked_analyzer.h"
#include "data/ranked/ranked_army.h"
#include "data/repositories/stats_repository.h"
#include "platform/app_paths.h"
#include "platform/memory_preferences_store.h"
#include "platform/tls_warm_up.h"
#include "ranked_data.h"
#include "services/ranked/ranked_screen_state.h"
#include "state/ranked_prefs.h"
#include "state/saved_tags_state.h"
#include "ui/design/fonts.h"
#include "ui/design/paint_warm_up.h"
#include "ui/ranked/ranked_league_screen.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QTimeZone>

#include <ctime>

#include <memory>

namespace {

using ranked_league_screen::RankedLeagueScreen;

const QString kTag = QStringLiteral("#2PQ8YQ");

// Calls onFrame after each frame: an update request of a top-level widget, on which it paints what
// changed into its backing store.
class FrameApp final : public event_probe::ProbingApplication<QApplication> {
public:
    using ProbingApplication::ProbingApplication;
    std::function<void()> onFrame;

    bool notify(QObject *receiver, QEvent *event) override
    {
        const bool frame = event->type() == QEvent::UpdateRequest && receiver && receiver->isWidgetType() &&
                           static_cast<QWidget *>(receiver)->isWindow();
        const bool handled = ProbingApplication::notify(receiver, event);
        if (frame && onFrame)
            onFrame();
        return handled;
    }
};

FrameApp &guiApp()
{
    static int argc = 1;
    static char name[] = "velloran_ranked_screen_bench";
    static char *argv[] = {name, nullptr};
    // Never destroyed: pool threads may still run at exit.
    static FrameApp *instance = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        auto *a = new FrameApp(argc, argv);
        // As the application's start does: the pictures' first HTTPS request then finds TLS loaded.
        tls_warm_up::start();
        fonts::registerAll();
        return a;
    }();
    return *instance;
}

// Runs the loop until the condition holds or 10 s have passed.
bool spinUntil(const std::function<bool()> &done)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > 10000)
            return false;
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 1);
    }
    return true;
}

struct Opening {
    bool shown = false;
    double overviewMs = 0; // until the cached overview is in the page's state
    double frameMs = 0;    // until the first frame with it is painted
    qint64 longestGapMs = 0;
    double busiestGapCpuMs = 0; // the most CPU between two timer fires: a loaded machine moves it less
    qsizetype standings = 0;
    event_probe::Worst worst; // the longest event deliveries of the opening
};

// One opening of the page in a 1400 × 900 window, until the refused fetch is shown and every tab
// is built.
Opening openOnce(SavedTagsState &players)
{
    Opening out;
    StatsRepository repository;
    QWidget window;
    window.resize(1400, 900);
    window.show();
    QApplication::processEvents();

    testsupport::LoopGapProbe probe;
    probe.start();
    event_probe::Probe::instance().arm();
    QElapsedTimer clock;
    clock.start();
    // Opened inside an event, as a tap opens it; the first frame is the window's first one painted
    // with the overview and its tabs.
    RankedLeagueScreen *screen = nullptr;
    FrameApp &app = guiApp();
    app.onFrame = [&] {
        if (!out.shown && screen && screen->state()->overview() && screen->tabs()) {
            out.shown = true;
            out.frameMs = double(clock.nsecsElapsed()) / 1e6;
        }
    };
    QTimer::singleShot(0, &window, [&] {
        screen = new RankedLeagueScreen(kTag, QStringLiteral("Heavy"), repository, players, &window);
        screen->setGeometry(window.rect());
        screen->show();
    });
    spinUntil([&] { return screen && screen->state()->overview().has_value(); });
    out.overviewMs = double(clock.nsecsElapsed()) / 1e6;
    spinUntil([&] { return out.shown; });
    if (out.shown) {
        out.standings = screen->state()->overview()->current.standings.size();
        // The rest of the opening: the refused fetch, its connection note and the other tabs.
        spinUntil([&] {
            if (screen->state()->isLoading() || !screen->tabs())
                return false;
            for (int i = 0; i < screen->tabs()->tabs().size(); ++i) {
                if (screen->tabs()->views(i).isEmpty())
                    return false;
            }
            return true;
        });
        for (int k = 0; k < 4; ++k)
            QApplication::processEvents();
    }
    app.onFrame = nullptr;
    probe.stop();
    out.worst = event_probe::Probe::instance().disarm();
    out.longestGapMs = probe.longestGapMs();
    out.busiestGapCpuMs = probe.busiestGapCpuMs();
    delete screen;
    QApplication::processEvents();
    return out;
}

void BM_RankedScreenFromTheCacheToTheFirstFrame(benchmark::State &state)
{
    guiApp();
    L10n::setLang(QStringLiteral("en"));
    QTemporaryDir root;
    MemoryPreferencesStore prefs;
    ScopedPreferencesOverride prefsOverride(prefs);
    app_paths::setAppSupportDirForTesting(root.path());
    // A closed local port: the fresh fetch is refused at once, as with the service stopped.
    AppConfig::setApiBaseUrl(QStringLiteral("http://127.0.0.1:9/api"));
    StatsCacheManager::resetForTesting();
    RankedPrefs::resetForTesting();
    RankedPrefs::load(&prefs);

    // The size-L overview, analysed as the road does and stored as the road stores it.
    const QDateTime at = QDateTime::currentDateTimeUtc();
    const sample_service::RankedPlayer player{kTag, sample_service::RankedKind::legend2,
                                              sample_service::RankedSize::large()};
    const auto raw = json::Document::parse(sample_service::rankedRaw(player, at).dump());
    const auto text = json::dump(ranked_analyzer::analyzeRanked(*RankedRawData::fromJson(*raw), ArmyCatalog::builtIn()));
    const json::Document overview = json::Document::parseOrNull(text);
    const double bytes = double(text.size());
    testsupport::await(StatsCacheManager::saveRankedOverview(kTag, overview));
    if (!testsupport::await(StatsCacheManager::loadRankedOverview(kTag))) {
        state.SkipWithError("the overview was not stored");
        return;
    }

    MemoryPreferencesStore storeBacking;
    SavedTagsState players(storeBacking, SavedTagsState::kPlayerStorageKey);
    // The application's start warms the fonts up after its first frame, before any tap can open
    // the page: the same here, to its end.
    paint_warm_up::start();
    spinUntil([] { return paint_warm_up::finished(); });
    // The first opening of the process (fonts, images and styles made for the first time), apart.
    const Opening cold = openOnce(players);
    if (!cold.shown) {
        state.SkipWithError("the cached overview did not show");
        return;
    }
    event_probe::Worst worst;
    double worstMs = 0, sumMs = 0, sumOverviewMs = 0;
    qint64 worstBlockMs = 0;
    double busiestGapCpuMs = 0;
    for (auto _ : state) {
        const Opening o = openOnce(players);
        if (!o.shown) {
            state.SkipWithError("the cached overview did not show");
            break;
        }
        state.SetIterationTime(o.frameMs / 1000.0);
        worstMs = std::max(worstMs, o.frameMs);
        sumMs += o.frameMs;
        sumOverviewMs += o.overviewMs;
        worstBlockMs = std::max(worstBlockMs, o.longestGapMs);
        busiestGapCpuMs = std::max(busiestGapCpuMs, o.busiestGapCpuMs);
        worst.merge(o.worst);
    }
    const double n = double(std::max<qint64>(state.iterations(), 1));
    state.counters["cold_first_frame_ms"] = cold.frameMs;
    state.counters["cold_longest_block_ms"] = double(cold.longestGapMs);
    state.counters["cold_busiest_gap_cpu_ms"] = cold.busiestGapCpuMs;
    state.counters["cached_overview_ms_mean"] = sumOverviewMs / n;
    state.counters["first_frame_ms_max"] = worstMs;
    state.counters["first_frame_ms_mean"] = sumMs / n;
    state.counters["longest_block_ms"] = double(worstBlockMs);
    state.counters["busiest_gap_cpu_ms"] = busiestGapCpuMs;
    state.counters["longest_event_ms"] = worst.wallMs;
    state.counters["longest_event_cpu_ms"] = worst.cpuMs;
    state.SetLabel("longest on CPU: " + worst.cpuEvent);
    state.counters["standings"] = double(cold.standings);
    state.counters["overview_kb"] = bytes / 1024.0;
    state.counters["target_ms"] = 60;
    RankedPrefs::resetForTesting();
    StatsCacheManager::resetForTesting();
    app_paths::setAppSupportDirForTesting(QString());
}
BENCHMARK(BM_RankedScreenFromTheCacheToTheFirstFrame)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
