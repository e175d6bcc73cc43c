// The home shell with its real tabs, in a 1500 × 900 window on real time, and the longest event the
// loop delivers (wall and thread CPU) while a user:
//   - switches from the More tab to the Clan tab of a clan with 300 cached wars, the service out of
//     reach (the page shown from the cache);
//   - restores a large backup code (50 clans, 500 players) from the backup sheet's state, with the
//     shell listening to the stores;
//   - clicks through the live board of the sample service's clans at war: the board, a maximised
//     card and back, focus mode on and off (and, for comparison, only watches the board).
// Target for every one: no event over 16 ms.

#include "event_probe.h"

#include "bench_support.h"

#include "core/app_config.h"
#include "core/l10n.h"
#include "data/cache/stats_cache.h"
#include "data/repositories/stats_repository.h"
#include "platform/app_paths.h"
#include "platform/memory_preferences_store.h"
#include "platform/protected_store.h"
#include "services/backup_restore_modal_state.h"
#include "services/home_shell_state.h"
#include "services/hub/hub_profile_tab_state.h"
#include "services/live/live_hub_state.h"
#include "services/tags_backup_service.h"
#include "state/filter_state.h"
#include "state/saved_tags_state.h"
#include "ui/design/fonts.h"
#include "ui/design/scroll_bar_style.h"
#include "ui/hub/hub_profile_tab.h"
#include "ui/live/live_header_controls.h"
#include "ui/live/live_mosaic.h"
#include "ui/live/live_overlay.h"
#include "ui/live/live_overlay_content.h"
#include "ui/live/live_war_card.h"
#include "ui/nav/overlay_host.h"
#include "ui/shell/home_shell.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

using event_probe::Probe;
using event_probe::Worst;

QApplication &guiApp()
{
    static int argc = 1;
    static char name[] = "velloran_shell_bench";
    static char *argv[] = {name, nullptr};
    // Never destroyed: pool threads may still run at exit.
    static QApplication *instance = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        auto *a = new event_probe::ProbingApplication<QApplication>(argc, argv);
        fonts::registerAll();
        AppScrollBarStyle::install();
        return a;
    }();
    return *instance;
}

// Runs the loop for `ms` of real time.
void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the loop until `done` holds (looked at every 5 ms) or `ms` pass; whether it held.
bool runUntil(const std::function<bool()> &done, int ms)
{
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > ms)
            return false;
        runFor(5);
    }
    return true;
}

// A throwaway app folder and in-memory stores, the service at `api`.
class World {
public:
    explicit World(const QString &api)
    {
        L10n::setLang(QStringLiteral("en"));
        app_paths::setAppSupportDirForTesting(m_root.path());
        AppConfig::setApiBaseUrl(api);
        StatsCacheManager::resetForTesting();
        testsupport::await(StatsCacheManager::init());
    }
    ~World()
    {
        closeShell();
        repository.reset();
        runFor(200);
        StatsCacheManager::resetForTesting();
        app_paths::setAppSupportDirForTesting(QString());
    }

    // The shell with its real tabs, shown, on the tab.
    HomeShell &openShell(int tab)
    {
        window = std::make_unique<QWidget>();
        window->resize(1500, 900);
        shell = new HomeShell(HomeShellDeps{players, clans, filters, *repository, nullptr}, window.get());
        new OverlayHost(window.get());
        shell->setGeometry(window->rect());
        window->show();
        shell->state().selectTab(tab);
        return *shell;
    }
    void closeShell()
    {
        window.reset();
        shell = nullptr;
    }

    // First: the stores and the repository below are made after the application.
    QApplication &m_app = guiApp();
    QTemporaryDir m_root;
    MemoryPreferencesStore prefs;
    ScopedPreferencesOverride prefsOverride{prefs};
    MemoryProtectedStore secrets;
    ScopedProtectedStoreOverride secretsOverride{secrets};
    SavedTagsState players{prefs, SavedTagsState::kPlayerStorageKey};
    SavedTagsState clans{prefs, SavedTagsState::kClanStorageKey, SavedTagsState::kClanMaxItems};
    FilterState filters{prefs};
    std::unique_ptr<StatsRepository> repository = std::make_unique<StatsRepository>();
    std::unique_ptr<QWidget> window;
    HomeShell *shell = nullptr;
};

void report(benchmark::State &state, const Worst &worst)
{
    if (worst.events == 0) {
        state.SkipWithError("the probe saw no event");
        return;
    }
    state.counters["max_event_ms"] = worst.wallMs;
    state.counters["max_event_cpu_ms"] = worst.cpuMs;
    state.counters["target_ms"] = 16;
    state.SetLabel(worst.cpuEvent + " (cpu), " + worst.wallEvent + " (wall)");
}

// --- The tab switch.

// Selects the tab from an event of its own, so that the switch's own work is inside the probe.
void selectLater(HomeShell &shell, int tab)
{
    QMetaObject::invokeMethod(&shell.state(), [&shell, tab] { shell.state().selectTab(tab); }, Qt::QueuedConnection);
}

void BM_ShellSwitchToClanTabWithCachedWars(benchmark::State &state)
{
    const int count = int(state.range(0));
    // A closed local port: every request is refused at once, as with the service stopped.
    World world(QStringLiteral("http://127.0.0.1:9/api"));
    const QString tag = bench_support::clanTag(7);
    const DatePeriod window = DatePeriod::lastDays(62);
    testsupport::await(StatsCacheManager::mergeAndSaveClanWars(
        tag, bench_support::clanWars(count, 7, QDateTime::currentDateTime()), window, true));
    // As at start: the stored entries read back and preloaded for the saved clan.
    StatsCacheManager::resetForTesting();
    testsupport::await(StatsCacheManager::init());
    testsupport::await(StatsCacheManager::preload({tag}, {}));
    world.clans.add(tag, QStringLiteral("Clan 7"));
    world.filters.period = window;

    Worst all;
    for (auto _ : state) {
        HomeShell &shell = world.openShell(HomeShellState::kMoreTab);
        runFor(1500);
        Probe::instance().arm();
        selectLater(shell, HomeShellState::kClanTab);
        runFor(1200);
        const Worst worst = Probe::instance().disarm();
        state.SetIterationTime(worst.wallMs / 1000);
        all.merge(worst);
        // Then back and again: the page is built by now.
        shell.state().selectTab(HomeShellState::kMoreTab);
        runFor(600);
        Probe::instance().arm();
        selectLater(shell, HomeShellState::kClanTab);
        runFor(800);
        const Worst again = Probe::instance().disarm();
        state.counters["again_max_event_cpu_ms"] = std::max(double(state.counters["again_max_event_cpu_ms"]), again.cpuMs);
        all.merge(again);
        world.closeShell();
        runFor(100);
    }
    report(state, all);
}
BENCHMARK(BM_ShellSwitchToClanTabWithCachedWars)->Arg(300)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

// --- A large backup code restored.

void BM_ShellRestoresALargeBackupCode(benchmark::State &state)
{
    World world(QStringLiteral("http://127.0.0.1:9/api"));
    const QString code = bench_support::largeBackupCode();
    Worst all;
    int restored = 0;
    for (auto _ : state) {
        for (SavedTagsState *store : {&world.clans, &world.players}) {
            const QList<TagItem> saved = store->items();
            store->batch([&] {
                for (const TagItem &item : saved)
                    store->remove(item.tag);
            });
        }
        HomeShell &shell = world.openShell(int(state.range(0)));
        runFor(1000);
        BackupRestoreModalState sheet(&world.clans, &world.players);
        QObject::connect(&sheet, &BackupRestoreModalState::restored, [&restored](const BackupRestoreCounts &counts) {
            restored = counts.players;
        });
        sheet.setCode(code);
        Probe::instance().arm();
        auto restore = sheet.restore();
        runFor(1500);
        const Worst worst = Probe::instance().disarm();
        state.SetIterationTime(worst.wallMs / 1000);
        all.merge(worst);
        (void)shell;
        world.closeShell();
        runFor(100);
    }
    if (restored != 500)
        state.SkipWithError("the stores did not take every player");
    report(state, all);
}
// tab: the Clan tab (kClanTab) or the Now tab (kNowTab, the shell's first).
BENCHMARK(BM_ShellRestoresALargeBackupCode)
    ->ArgName("tab")
    ->Arg(HomeShellState::kClanTab)
    ->Arg(HomeShellState::kNowTab)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// --- The live board, against the sample service.

// Posts to a control route of the service; the reply's JSON object.
QJsonObject control(bench_support::ServiceProcess &service, const QString &route, const QJsonObject &body)
{
    const std::optional<QByteArray> reply = service.post(route, QJsonDocument(body).toJson());
    return reply ? QJsonDocument::fromJson(*reply).object() : QJsonObject();
}

void clickAt(QWidget *w, const QRectF &rect)
{
    if (!rect.isEmpty())
        QTest::mouseClick(w, Qt::LeftButton, {}, rect.center().toPoint());
}

void click(QWidget *w)
{
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

// clicks: 0 only watches the board; 1 maximises a card, goes back, turns focus mode on and off.
void BM_LiveBoardClickThrough(benchmark::State &state)
{
    bench_support::ServiceProcess service{QStringLiteral(VELLORAN_SAMPLE_SERVICE)};
    if (service.base().isEmpty()) {
        state.SkipWithError("the sample service did not start");
        return;
    }
    World world(service.base() + QStringLiteral("/api"));
    // The service's clans, its live clock where several are in their battle day.
    const QJsonObject live = control(service, QStringLiteral("/_control/live"), QJsonObject());
    const QJsonArray tags = live.value(QStringLiteral("clans")).toArray();
    for (const QJsonValue &t : tags)
        world.clans.addKeepingActive(t.toString(), t.toString());
    if (!tags.isEmpty())
        world.clans.select(tags.first().toString());
    const bool clicks = state.range(0) == 1;
    Worst all;
    int cardsSeen = 0, maximised = 0, focused = 0;
    for (auto _ : state) {
        HomeShell &shell = world.openShell(HomeShellState::kClanTab);
        auto *tab = qobject_cast<HubProfileTab *>(shell.tabContent(HomeShellState::kClanTab));
        LiveHubState *hub = tab ? tab->state().liveHub() : nullptr;
        if (!hub || !runUntil([&] { return hub->liveEntries().size() >= 2 && shell.state().liveAvailable(); }, 20000)) {
            state.SkipWithError("no live wars found");
            break;
        }
        shell.state().openLive();
        runUntil([&] { return hub->overlayCovers(); }, 5000);
        runFor(1500);
        LiveOverlayContent *content = tab->liveLayers()->content();
        if (!content) {
            state.SkipWithError("the live overlay has no content");
            break;
        }
        // Fill the board's empty squares with the wars offered.
        for (int i = 0; i < 4; ++i) {
            const QList<LiveMosaicOption *> options = content->findChildren<LiveMosaicOption *>();
            if (options.isEmpty())
                break;
            click(options.first());
            runFor(600);
        }
        Probe::instance().arm();
        if (clicks) {
            for (int round = 0; round < 2; ++round) {
                // A card maximised with its control, then back to the board by a tap beside it.
                const QList<LiveWarCard *> cards = content->findChildren<LiveWarCard *>();
                cardsSeen = std::max(cardsSeen, int(cards.size()));
                for (LiveWarCard *card : cards) {
                    const QRectF toggle = card->hitRect(LiveWarCard::Hit::toggle);
                    if (card->isVisible() && !toggle.isEmpty()) {
                        clickAt(card, toggle);
                        ++maximised;
                        break;
                    }
                }
                runFor(900);
                QTest::mouseClick(content, Qt::LeftButton, {}, QPoint(4, content->height() - 4));
                runFor(900);
                // Focus mode on, then off, with the live header's control.
                LiveHeaderControls *controls = tab->liveLayers()->controls();
                clickAt(controls, controls->rectOf(LiveHeaderControls::Item::focus));
                focused += hub->liveAuto();
                runFor(1500);
                clickAt(controls, controls->rectOf(LiveHeaderControls::Item::focus));
                runFor(900);
            }
        } else {
            runFor(7000);
        }
        const Worst worst = Probe::instance().disarm();
        cardsSeen = std::max(cardsSeen, int(content->findChildren<LiveWarCard *>().size()));
        state.SetIterationTime(worst.wallMs / 1000);
        all.merge(worst);
        shell.state().closeLive();
        runFor(400);
        world.closeShell();
        runFor(200);
    }
    state.counters["cards"] = cardsSeen;
    if (clicks && (maximised == 0 || focused == 0))
        state.SkipWithError("the clicks did not reach the maximise or focus control");
    state.counters["maximised"] = maximised;
    state.counters["focus_on"] = focused;
    report(state, all);
}
BENCHMARK(BM_LiveBoardClickThrough)
    ->ArgName("clicks")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
