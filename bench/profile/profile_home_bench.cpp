// The clan tab switched to, with the service out of reach: from the switch to the clan's home page
// built from the cached wars, laid out and painted once. Target: under 50 ms of event-loop time for
// a clan with 300 cached wars. Also reported: the longest stretch the loop stays blocked from the
// switch until the tab's load has given up on the service.

#include "support/await_task.h"
#include "support/loop_gap_probe.h"

#include "bench_support.h"
#include "event_probe.h"

#include "core/app_config.h"
#include "core/l10n.h"
#include "data/cache/stats_cache.h"
#include "data/repositories/stats_repository.h"
#include "platform/app_paths.h"
#include "platform/memory_preferences_store.h"
#include "services/hub/hub_profile_tab_state.h"
#include "state/filter_state.h"
#include "state/saved_tags_state.h"
#include "ui/design/fonts.h"
#include "ui/hub/profile_content.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <memory>

namespace {

QApplication &guiApp()
{
    static int argc = 1;
    static char name[] = "velloran_profile_bench";
    static char *argv[] = {name, nullptr};
    // Never destroyed: pool threads may still run at exit.
    static QApplication *instance = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        auto *a = new event_probe::ProbingApplication<QApplication>(argc, argv);
        fonts::registerAll();
        return a;
    }();
    return *instance;
}

void BM_ClanTabSwitchToCachedHomePage(benchmark::State &state)
{
    guiApp();
    L10n::setLang(QStringLiteral("en"));
    QTemporaryDir root;
    MemoryPreferencesStore prefs;
    ScopedPreferencesOverride prefsOverride(prefs);
    app_paths::setAppSupportDirForTesting(root.path());
    // A closed local port: every request is refused at once, as with the service stopped.
    AppConfig::setApiBaseUrl(QStringLiteral("http://127.0.0.1:9/api"));
    StatsCacheManager::resetForTesting();

    const int count = int(state.range(0));
    const QDateTime now = QDateTime::currentDateTime();
    const QString tag = bench_support::clanTag(7);
    const DatePeriod window = DatePeriod::lastDays(62);
    testsupport::await(StatsCacheManager::mergeAndSaveClanWars(tag, bench_support::clanWars(count, 7, now), window,
                                                               true));
    // As at start: the stored entries read back and preloaded for the saved clan.
    StatsCacheManager::resetForTesting();
    testsupport::await(StatsCacheManager::init());
    testsupport::await(StatsCacheManager::preload({tag}, {}));

    MemoryPreferencesStore storeBacking;
    SavedTagsState clans(storeBacking, SavedTagsState::kClanStorageKey, SavedTagsState::kClanMaxItems);
    SavedTagsState players(storeBacking, SavedTagsState::kPlayerStorageKey);
    clans.add(tag, QStringLiteral("Clan 7"));
    FilterState filters(storeBacking);
    filters.period = window;
    StatsRepository repository;

    const bool tracing = qEnvironmentVariableIsSet("VELLORAN_BENCH_TRACE_TURN_MS") ||
                         qEnvironmentVariableIsSet("VELLORAN_BENCH_TRACE_EVENT_MS");
    double worstSwitchMs = 0;
    double sumSwitchMs = 0;
    qint64 worstBlockMs = 0;
    int warsShown = 0;
    for (auto _ : state) {
        auto tab = std::make_unique<HubProfileTabState>(HubProfileTabDeps{
            true, clans, players, nullptr, filters, std::make_shared<RepositoryHubSource>(repository)});
        QWidget window;
        window.resize(1500, 900);
        auto *box = new QVBoxLayout(&window);
        box->setContentsMargins(0, 0, 0, 0);
        window.show();
        QApplication::processEvents();

        testsupport::LoopGapProbe probe;
        probe.start();
        // Only to print the long turns: the probe's clock reads lengthen every delivery.
        if (tracing)
            event_probe::Probe::instance().arm();
        QElapsedTimer clock;
        clock.start();
        // The switch: the tab turns active and loads the active clan; memory shows at once.
        tab->setActive(true);
        SharedTask<HomeData> load = tab->load(tag);
        if (!tab->shownData()) {
            state.SkipWithError("nothing shown from the cache");
            break;
        }
        auto *page = buildProfileContent(*tab, *tab->shownData(), ProfileEnv{}, &window);
        box->addWidget(page);
        QApplication::processEvents();
        QPixmap frame(window.size());
        window.render(&frame);
        const double switchMs = double(clock.nsecsElapsed()) / 1e6;
        state.SetIterationTime(switchMs / 1000.0);
        worstSwitchMs = std::max(worstSwitchMs, switchMs);
        sumSwitchMs += switchMs;
        warsShown = int(tab->shownData()->clanSummary ? tab->shownData()->clanSummary->metrics.wars : 0);

        // The rest of the load: the refused requests and the fall-back to the stored wars.
        auto settle = [](SharedTask<HomeData> running) -> QCoro::Task<void> {
            try {
                co_await running;
            } catch (...) {
            }
        };
        testsupport::await(settle(load));
        QApplication::processEvents();
        probe.stop();
        if (tracing)
            event_probe::Probe::instance().disarm();
        worstBlockMs = std::max(worstBlockMs, probe.longestGapMs());
        tab->dispose();
    }
    if (warsShown != count)
        state.SkipWithError("the page did not count every cached war");
    state.counters["wars"] = count;
    state.counters["switch_ms_max"] = worstSwitchMs;
    state.counters["switch_ms_mean"] = sumSwitchMs / double(std::max<qint64>(state.iterations(), 1));
    state.counters["longest_block_ms"] = double(worstBlockMs);
    state.counters["target_ms"] = 50;
    StatsCacheManager::resetForTesting();
    app_paths::setAppSupportDirForTesting(QString());
}
BENCHMARK(BM_ClanTabSwitchToCachedHomePage)->Arg(300)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
