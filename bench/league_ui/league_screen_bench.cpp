// The league page of a clan of an 8-clan group with 7 rounds, the service out of reach: opened with
// its season in the league store, from the page's creation to its first painted frame with the
// league (target 50 ms); and a pushed war of the group written into the store, from the end of the
// page's 250 ms wait to the repainted page (target 8 ms). Both report the longest event-loop block
// (wall) and the most CPU one event delivery took, from the opening until the failed refresh ended
// and from the push until the page was repainted (target 16 ms). The first opening of the process
// is reported apart (cold_*): fonts, glyphs and styles are made for the first time in it.

#include "event_probe.h"
#include "support/loop_gap_probe.h"

#include "core/app_config.h"
#include "core/l10n.h"
#include "data/league/league_store.h"
#include "data/models/live_war.h"
#include "data/repositories/stats_repository.h"
#include "platform/app_paths.h"
#include "platform/memory_preferences_store.h"
#include "platform/preferences_store.h"
#include "platform/tls_warm_up.h"
#include "services/league/league_screen_state.h"
#include "ui/design/fonts.h"
#include "ui/design/paint_warm_up.h"
#include "ui/league/league_screen.h"

#include "league/league_fixture.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>
#include <memory>

namespace {

using namespace clan_war_league_screen;

qint64 threadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// Notes the most CPU time one top-level event delivery takes while armed: unlike wall time it does
// not grow while the thread waits for a core on a shared machine. Counts the frames: the window's
// update requests, on which the top-level widget paints what changed into its backing store.
class ProbeApp final : public event_probe::ProbingApplication<QApplication> {
public:
    using ProbingApplication::ProbingApplication;
    bool armed = false;
    qint64 maxEventCpuNs = 0;
    int frames = 0;
    // A timer whose firing starts `fired`, before any of its slots runs.
    QObject *watched = nullptr;
    QElapsedTimer fired;
    bool hasFired = false;

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (receiver == watched && event->type() == QEvent::Timer) {
            fired.start();
            hasFired = true;
        }
        // Widgets post the request to their top-level widget, which paints its dirty parts then.
        const bool frame = event->type() == QEvent::UpdateRequest && receiver
            && (receiver->isWindowType()
                || (receiver->isWidgetType() && static_cast<QWidget *>(receiver)->isWindow()));
        if (!armed || QThread::currentThread() != thread() || m_depth > 0) {
            const bool handled = ProbingApplication::notify(receiver, event);
            frames += frame && m_depth == 0 ? 1 : 0;
            return handled;
        }
        ++m_depth;
        const char *receiverClass = receiver ? receiver->metaObject()->className() : "none";
        const int type = int(event->type());
        const qint64 start = threadCpuNs();
        const bool handled = ProbingApplication::notify(receiver, event);
        const qint64 cpu = threadCpuNs() - start;
        maxEventCpuNs = std::max(maxEventCpuNs, cpu);
        --m_depth;
        // VELLORAN_BENCH_TRACE_EVENT_MS: events of at least that much CPU are printed as they end.
        if (m_traceMs > 0 && cpu >= qint64(m_traceMs) * 1'000'000)
            std::fprintf(stderr, "event %s/%d: %.1f ms cpu\n", receiverClass, type, double(cpu) / 1e6);
        frames += frame ? 1 : 0;
        return handled;
    }

private:
    int m_depth = 0;
    int m_traceMs = qEnvironmentVariableIntValue("VELLORAN_BENCH_TRACE_EVENT_MS");
};

ProbeApp &guiApp()
{
    static int argc = 1;
    static char name[] = "velloran_league_screen_bench";
    static char *argv[] = {name, nullptr};
    // Never destroyed: pool threads may still run at exit.
    static ProbeApp *instance = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // Frames follow their update request at once, as a display's next refresh would.
        qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
        auto *a = new ProbeApp(argc, argv);
        // As the application's start does: the pictures' first HTTPS request then finds TLS loaded.
        tls_warm_up::start();
        fonts::registerAll();
        return a;
    }();
    return *instance;
}

// The times of the iterations: their least, median and most.
struct Samples {
    std::vector<double> ms;
    void report(benchmark::State &state, const std::string &name) const
    {
        if (ms.empty())
            return;
        std::vector<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        const size_t n = sorted.size();
        state.counters[name + "_min"] = sorted.front();
        state.counters[name + "_median"] = n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
        state.counters[name + "_max"] = sorted.back();
    }
};

using event_probe::spinUntil;

// A throwaway app folder whose league store holds the season, the service on a closed port.
class LeagueScratch {
public:
    LeagueScratch()
    {
        app_paths::setAppSupportDirForTesting(m_root.path());
        // Every request is refused at once, as with the service stopped.
        AppConfig::setApiBaseUrl(QStringLiteral("http://127.0.0.1:9/api"));
        repository = std::make_unique<StatsRepository>();
        const json::Document reply = league_fixture::doc({{"group", season.group}, {"wars", season.wars}});
        const LeagueStore::Fetch fetch = [reply](QString, QStringList) -> QCoro::Task<std::optional<LeagueResponse>> {
            co_return LeagueResponse::fromJson(reply);
        };
        bool stored = false;
        auto seed = [](LeagueStore &store, QString tag, LeagueStore::Fetch fetch, bool &done) -> QCoro::Task<void> {
            co_await store.open(tag, fetch);
            done = true;
        };
        auto task = seed(repository->leagueStore(), tag, fetch, stored);
        spinUntil([&] { return stored; });
    }
    ~LeagueScratch()
    {
        repository.reset();
        app_paths::setAppSupportDirForTesting(QString());
    }

    // The war of round 4, on its battle day, as the push channel sends it, with its first
    // attack's stars set to `stars`.
    LiveWar pushed(int stars) const
    {
        const std::string warTag = season.warTags[3][0];
        json::Ordered war = season.wars.at(warTag);
        war["warType"] = "league";
        war["warTag"] = warTag;
        war["round"] = 4;
        war["season"] = "2024-05";
        war["clan"]["members"][0]["attacks"] =
            json::Ordered::array({league_fixture::attack(season.clanTags[0], "#Q0000", stars, 50.0 + stars)});
        return LiveWar::fromJson(league_fixture::doc(war).root());
    }

    const league_fixture::Season season = league_fixture::fullSeason("2024-05", 3);
    const QString tag = QString::fromStdString(season.clanTags[0]);
    std::unique_ptr<StatsRepository> repository;

private:
    QTemporaryDir m_root;
    MemoryPreferencesStore m_prefs;
    ScopedPreferencesOverride m_prefsOverride{m_prefs};
};

// The page of the scratch's clan in a shown window, its refresh over.
struct OpenPage {
    OpenPage(LeagueScratch &scratch, int width)
    {
        window.resize(width, 900);
        auto *box = new QVBoxLayout(&window);
        box->setContentsMargins(0, 0, 0, 0);
        screen = new ClanWarLeagueScreen(scratch.tag, QString(), *scratch.repository, nullptr);
        box->addWidget(screen);
        window.show();
        opened = spinUntil([&] { return screen->state()->data().has_value() && !screen->state()->isLoading(); });
    }
    QWidget window;
    ClanWarLeagueScreen *screen = nullptr;
    bool opened = false;
};

// One opening of the page in a shown window of the width, from the page's creation until the
// refused refresh is shown and every section is built.
struct Opening {
    bool shown = false;
    double frameMs = 0;    // until the first frame with the league is painted
    qint64 longestGapMs = 0;
    double eventCpuMs = 0; // the most CPU one event delivery took
};

Opening openOnce(ProbeApp &app, LeagueScratch &scratch, int width)
{
    Opening out;
    QWidget window;
    window.resize(width, 900);
    auto *box = new QVBoxLayout(&window);
    box->setContentsMargins(0, 0, 0, 0);
    window.show();
    QApplication::processEvents();

    // The turns of the loop are printed (VELLORAN_BENCH_TRACE_TURN_MS) through the event probe, which
    // otherwise stays off: its clocks would add to what is measured.
    const bool tracing = qEnvironmentVariableIntValue("VELLORAN_BENCH_TRACE_TURN_MS") > 0;
    testsupport::LoopGapProbe gaps;
    gaps.start();
    app.maxEventCpuNs = 0;
    app.armed = true;
    if (tracing)
        event_probe::Probe::instance().arm();
    QElapsedTimer clock;
    clock.start();
    // Opened inside an event, as a tap opens it: what the page sends while it is built counts
    // within that event.
    ClanWarLeagueScreen *screen = nullptr;
    QTimer::singleShot(0, &window, [&] {
        screen = new ClanWarLeagueScreen(scratch.tag, QString(), *scratch.repository, nullptr);
        box->addWidget(screen);
    });
    if (spinUntil([&] { return screen && screen->state()->data().has_value(); })) {
        // The next frame paints the league.
        const int framesBefore = app.frames;
        out.shown = spinUntil([&] { return app.frames > framesBefore; });
        out.frameMs = double(clock.nsecsElapsed()) / 1e6;
    }
    if (out.shown) {
        // The rest of the opening: the sections built after the first frame, the refused refresh and
        // the warning strip.
        spinUntil([&] {
            return !screen->state()->isLoading() && screen->state()->error() &&
                   screen->findChild<PlayersPanel *>(QStringLiteral("league-players"));
        });
        QApplication::processEvents();
    }
    app.armed = false;
    if (tracing)
        event_probe::Probe::instance().disarm();
    gaps.stop();
    out.longestGapMs = gaps.longestGapMs();
    out.eventCpuMs = double(app.maxEventCpuNs) / 1e6;
    return out;
}

void BM_LeagueScreenFromStoreToFirstFrame(benchmark::State &state)
{
    ProbeApp &app = guiApp();
    L10n::setLang(QStringLiteral("en"));
    LeagueScratch scratch;
    const int width = int(state.range(0));
    // The first opening of the process (fonts, glyphs, images and styles made for the first time),
    // apart: only the first run of the process has one, later repetitions open warm.
    static bool openedBefore = false;
    const bool cold = !openedBefore;
    // The application's start warms the fonts up after its first frame, before any tap can open
    // the page: the same here, to its end.
    paint_warm_up::start();
    spinUntil([] { return paint_warm_up::finished(); });
    const Opening first = openOnce(app, scratch, width);
    openedBefore = true;
    if (!first.shown) {
        state.SkipWithError("the stored season did not show");
        return;
    }
    qint64 worstGapMs = 0;
    Samples frames, cpu, blocks;
    for (auto _ : state) {
        const Opening o = openOnce(app, scratch, width);
        if (!o.shown) {
            state.SkipWithError("the stored season did not show");
            break;
        }
        state.SetIterationTime(o.frameMs / 1000.0);
        frames.ms.push_back(o.frameMs);
        worstGapMs = std::max(worstGapMs, o.longestGapMs);
        blocks.ms.push_back(double(o.longestGapMs));
        cpu.ms.push_back(o.eventCpuMs);
    }
    frames.report(state, "first_frame_ms");
    cpu.report(state, "event_cpu_ms");
    blocks.report(state, "block_ms");
    state.counters["cold"] = cold ? 1 : 0;
    state.counters["cold_first_frame_ms"] = first.frameMs;
    state.counters["cold_longest_block_ms"] = double(first.longestGapMs);
    state.counters["cold_event_cpu_ms"] = first.eventCpuMs;
    state.counters["longest_block_ms"] = double(worstGapMs);
    state.counters["target_ms"] = 50;
}
BENCHMARK(BM_LeagueScreenFromStoreToFirstFrame)
    ->Arg(500)
    ->Arg(1400)
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_LeaguePushedWarToRepaintedPage(benchmark::State &state)
{
    ProbeApp &app = guiApp();
    L10n::setLang(QStringLiteral("en"));
    LeagueScratch scratch;
    const int width = int(state.range(0));
    OpenPage page(scratch, width);
    ClanWarLeagueScreen *screen = page.screen;
    QWidget &window = page.window;
    if (!page.opened) {
        state.SkipWithError("the page did not open");
        return;
    }
    // The refresh's own store write is reloaded once more after the wait: let it pass.
    QTimer *debounce = screen->state()->findChild<QTimer *>(QStringLiteral("league-store-debounce"));
    if (!debounce) {
        state.SkipWithError("no store wait to time from");
        return;
    }
    spinUntil([&] { return !debounce->isActive(); });
    QApplication::processEvents();

    // Timed from the wait's timer event, before the page's own slot reloads the store.
    app.watched = debounce;
    bool changed = false;
    int framesAtChange = 0;
    qint64 changedNs = 0;
    // Connected after the page's own slot: runs once the page is built again.
    QObject::connect(screen->state(), &LeagueScreenState::changed, &window, [&] {
        if (!app.hasFired)
            return;
        changed = true;
        framesAtChange = app.frames;
        changedNs = app.fired.nsecsElapsed();
    });
    qint64 worstGapMs = 0;
    Samples repaint, reload, cpu;
    int stars = 0;
    LeagueStore &store = scratch.repository->leagueStore();
    for (auto _ : state) {
        const LiveWar war = scratch.pushed(1 + stars++ % 3);
        testsupport::LoopGapProbe gaps;
        gaps.start();
        app.maxEventCpuNs = 0;
        app.armed = true;
        app.hasFired = changed = false;
        bool ingested = false;
        auto ingest = [](LeagueStore &store, LiveWar war, bool &done) -> QCoro::Task<void> {
            co_await store.ingestLiveWar(std::move(war));
            done = true;
        };
        auto task = ingest(store, war, ingested);
        if (!spinUntil([&] { return ingested && changed && app.frames > framesAtChange; })) {
            state.SkipWithError("the push did not reach the page");
            break;
        }
        const double ms = double(app.fired.nsecsElapsed()) / 1e6;
        app.armed = false;
        gaps.stop();
        state.SetIterationTime(ms / 1000.0);
        repaint.ms.push_back(ms);
        reload.ms.push_back(double(changedNs) / 1e6);
        worstGapMs = std::max(worstGapMs, gaps.longestGapMs());
        cpu.ms.push_back(double(app.maxEventCpuNs) / 1e6);
    }
    app.watched = nullptr;
    repaint.report(state, "repaint_ms");
    reload.report(state, "reload_and_update_ms");
    cpu.report(state, "event_cpu_ms");
    state.counters["longest_block_ms"] = double(worstGapMs);
    state.counters["target_ms"] = 8;
}
BENCHMARK(BM_LeaguePushedWarToRepaintedPage)
    ->Arg(500)
    ->Arg(1400)
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Another round chosen on the timeline to the repainted page: the Rounds section shows the round in
// its views, the circles start moving, the rest of the page stays.
void BM_LeagueRoundChosenToRepaintedPage(benchmark::State &state)
{
    ProbeApp &app = guiApp();
    L10n::setLang(QStringLiteral("en"));
    LeagueScratch scratch;
    const int width = int(state.range(0));
    OpenPage page(scratch, width);
    ClanWarLeagueScreen *screen = page.screen;
    if (!page.opened) {
        state.SkipWithError("the page did not open");
        return;
    }
    QElapsedTimer settle;
    settle.start();
    spinUntil([&] { return settle.elapsed() > 400; });
    int round = 0;
    qint64 buildNs = 0, frameNs = 0;
    Samples total;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const int framesBefore = app.frames;
        screen->state()->chooseRound(1 + round++ % 5);
        const qint64 built = clock.nsecsElapsed();
        if (!spinUntil([&] { return app.frames > framesBefore; })) {
            state.SkipWithError("no frame was painted");
            break;
        }
        buildNs += built;
        frameNs += clock.nsecsElapsed() - built;
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        total.ms.push_back(double(clock.nsecsElapsed()) / 1e6);
        // The loop's turn after the frame: the old views go, the rest of the posted work runs.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    const double n = double(std::max<qint64>(state.iterations(), 1));
    state.counters["build_ms"] = double(buildNs) / 1e6 / n;
    state.counters["layout_and_paint_ms"] = double(frameNs) / 1e6 / n;
    total.report(state, "frame_ms");
}
BENCHMARK(BM_LeagueRoundChosenToRepaintedPage)->Arg(500)->Arg(1400)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
