// One pushed live war through the whole card: the JSON read, the tracker's take (win chance and
// commentary) and the repaint of its card. Target: under 8 ms (half a frame) for a war of 50
// members a side; the team size stays five, the only one the win chance and the commentary speak
// of, so that both run over every member.

#include "support/fake_live_source.h"

#include "core/async/worker.h"
#include "core/json/json_document.h"
#include "core/json/json_write.h"
#include "core/time/iso8601.h"
#include "data/engines/live_reading.h"
#include "data/engines/live_timeline.h"
#include "data/engines/stable_random.h"
#include "data/engines/war_insights.h"
#include "services/live/live_war_tracker.h"
#include "ui/design/fonts.h"
#include "ui/design/hub.h"
#include "ui/live/live_war_card.h"
#include "ui/live/score_ticker.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QSemaphore>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <functional>

namespace {

QString benchTag(char side, int i)
{
    return QStringLiteral("#") + QLatin1Char(side) + QString::number(i + 1);
}

// `size` a side, two attacks each, the first `made` attacks made in turn, as the service sends it.
std::string warJson(int size, int made, const QDateTime &dataAt)
{
    stable_random::SplitMix64 random(7);
    json::Ordered sides[2] = {json::Ordered::object(), json::Ordered::object()};
    qint64 stars[2] = {0, 0};
    json::Ordered members[2] = {json::Ordered::array(), json::Ordered::array()};
    std::vector<json::Ordered> attacks[2];
    for (int s = 0; s < 2; ++s)
        attacks[s].assign(std::size_t(size), json::Ordered::array());
    for (int order = 1; order <= made; ++order) {
        const int s = order % 2 == 1 ? 0 : 1;
        const int k = (order - 1) / 2;
        const qint64 st = qint64(random.below(4));
        stars[s] += st;
        attacks[s][std::size_t(k % size)].push_back({{"stars", st},
                                                      {"destructionPercentage", double(random.below(101))},
                                                      {"duration", 60 + qint64(random.below(121))},
                                                      {"defenderTag", json::toStd(benchTag(s == 0 ? 'O' : 'C', k % size))},
                                                      {"order", order}});
    }
    for (int s = 0; s < 2; ++s) {
        for (int i = 0; i < size; ++i)
            members[s].push_back({{"tag", json::toStd(benchTag(s == 0 ? 'C' : 'O', i))},
                                  {"townhallLevel", 16},
                                  {"name", json::toStd(QStringLiteral("Player %1").arg(i + 1))},
                                  {"mapPosition", i + 1},
                                  {"attacks", attacks[s][std::size_t(i)]}});
        sides[s] = {{"tag", s == 0 ? "#CLAN" : "#OPP"},
                    {"name", s == 0 ? "Lobos do Norte" : "Tempestade Rubra"},
                    {"stars", stars[s]},
                    {"destructionPercentage", 40.0},
                    {"members", members[s]}};
    }
    const QDateTime end = dataAt.addSecs(6 * 3600);
    json::Ordered war = {{"clan", sides[0]},
                         {"opponent", sides[1]},
                         {"state", "inWar"},
                         {"endTime", json::toStd(iso8601::write(end.toUTC()))},
                         {"startTime", json::toStd(iso8601::write(end.addSecs(-24 * 3600).toUTC()))},
                         {"attacksPerMember", 2},
                         {"teamSize", 5},
                         {"battleModifier", "hardMode"},
                         {"dataAt", json::toStd(iso8601::write(dataAt.toUTC()))},
                         {"nextDataAt", json::toStd(iso8601::write(dataAt.addSecs(60).toUTC()))}};
    return war.dump();
}

AttackHistory liveBenchHistory(int size, int samples)
{
    AttackHistory h;
    stable_random::SplitMix64 random(11);
    for (char side : {'C', 'O'})
        for (int i = 0; i < size; ++i) {
            QList<AttackSample> list;
            for (int s = 0; s < samples; ++s) {
                const qint64 count = 6 + qint64(random.below(5));
                list.append(AttackSample{qint64(random.below(4)), double(random.below(101)),
                                         30 + qint64(random.below(151)), qint64(random.below(std::uint64_t(count) + 1)),
                                         count});
            }
            // Keyed as the repository keys its reply (the letter O read as a zero).
            h.insert(live_reading::historyKey(benchTag(side, i)), list);
        }
    return h;
}

// `busy` short jobs hold the application's workers meanwhile: one worker stays free for the
// prediction of each push. With `timelines`, every thread of that pool builds the war's timeline
// with its chances over and over (the match centre's job) while the pushes land. Besides the timed
// push and repaint, "prediction_max_ms" is the longest wait from a push to its win chance.
void pushThroughCard(benchmark::State &state, int busy, QThreadPool *timelines = nullptr)
{
    const int size = int(state.range(0));
    QSemaphore release;
    for (int i = 0; i < busy; ++i)
        worker::post([&release] { release.acquire(); });
    const QDateTime at = QDateTime::currentDateTime();
    // Two snapshots two attacks apart, pushed in turn.
    const std::string snapshots[2] = {warJson(size, size + size / 5, at), warJson(size, size + size / 5 + 2, at)};
    testsupport::FakeLiveSource source;
    const AttackHistory history = liveBenchHistory(size, 30);
    std::atomic<bool> stop{false};
    std::atomic<int> timelinesBuilt{0};
    const int timelineThreads = timelines ? timelines->maxThreadCount() : 0;
    // Each build is one job that queues the next when it ends, as the match centre queues one per
    // change of its war.
    std::function<void()> buildTimeline;
    LiveWar timelineWar;
    if (timelines) {
        timelineWar = LiveWar::fromJson(json::Document::parse(snapshots[1])->root());
        buildTimeline = [&] {
            benchmark::DoNotOptimize(live_timeline::LiveTimeline::build(timelineWar, &history));
            timelinesBuilt.fetch_add(1);
            if (!stop.load())
                timelines->start(buildTimeline);
        };
        for (int i = 0; i < timelineThreads; ++i)
            timelines->start(buildTimeline);
    }
    source.historyAnswer = [&](const QStringList &) { return history; };
    LiveCardParams params;
    params.war.state = params.war.result = QStringLiteral("IN_WAR");
    params.war.date = at.addSecs(6 * 3600);
    params.war.teamSize = 5;
    params.war.opponentTag = QStringLiteral("#OPP");
    params.clanTag = QStringLiteral("#CLAN");
    QSet<QString> seen;
    params.seenInsightKeys = &seen;
    int predictions = 0;
    LiveEngines engines = LiveEngines::real();
    const auto predict = engines.predict;
    engines.predict = [&](const LiveWar &w, const AttackHistory &h) {
        ++predictions;
        return predict(w, h);
    };
    LiveWarTracker tracker(params, source, engines);
    tracker.start();
    LiveWarCard card(tracker, source, LiveCardForm{});
    card.resize(440, card.heightForWidth(440));
    QImage canvas(card.size(), QImage::Format_ARGB32_Premultiplied);
    int turn = 0;
    double predictionMaxMs = 0;
    const auto pushAndPaint = [&] {
        const std::optional<json::Document> doc = json::Document::parse(snapshots[turn++ % 2]);
        const LiveWar war = LiveWar::fromJson(doc->root());
        source.push(params.clanTag, war);
        QPainter p(&canvas);
        card.render(&p);
        p.end();
        benchmark::DoNotOptimize(canvas.constBits());
    };
    const auto awaitPrediction = [&] {
        while (tracker.predicting())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    };
    // The card's first paint (fonts, glyph caches) and the first history read, outside the timing.
    pushAndPaint();
    awaitPrediction();
    for (auto _ : state) {
        QElapsedTimer sincePush;
        sincePush.start();
        pushAndPaint();
        // The prediction runs on a worker meanwhile; its landing (the commentary and a repaint)
        // is timed on its own below.
        state.PauseTiming();
        awaitPrediction();
        predictionMaxMs = std::max(predictionMaxMs, double(sincePush.nsecsElapsed()) / 1e6);
        state.ResumeTiming();
    }
    if (!tracker.winChance())
        state.SkipWithError("no win chance");
    state.counters["predictions_per_push"] = double(predictions) / double(std::max<int64_t>(1, state.iterations()));
    state.counters["target_ms"] = 8;
    state.counters["prediction_max_ms"] = predictionMaxMs;
    if (timelines) {
        stop.store(true);
        timelines->waitForDone();
        state.counters["timelines_built"] = timelinesBuilt.load();
        state.counters["timeline_threads"] = timelineThreads;
    }
    release.release(busy);
    worker::waitForDone();
}

void BM_PushThroughCard(benchmark::State &state)
{
    pushThroughCard(state, 0);
}
// Fixed iterations: each waits, untimed, for its prediction to land.
BENCHMARK(BM_PushThroughCard)->ArgName("members")->Arg(5)->Arg(50)->Iterations(10)->Unit(benchmark::kMillisecond);

// The same while every other worker of the application runs a long job: Qt's painting splits large
// fills over Qt's own pool and waits for them, so the card stays as fast only while the
// application's jobs keep off that pool.
void BM_PushThroughCardWhileJobsRun(benchmark::State &state)
{
    pushThroughCard(state, std::max(0, worker::pool().maxThreadCount() - 1));
}
BENCHMARK(BM_PushThroughCardWhileJobsRun)->ArgName("members")->Arg(50)->Iterations(10)->Unit(benchmark::kMillisecond);

// The same while every thread of the long jobs' pool builds a 50-member war's timeline with the
// chance after each play: the pushes' predictions keep a pool of their own.
// pool: 0 the long jobs' pool, where the timelines run; 1 the short jobs' pool, where they ran
// before it existed, for comparison.
void BM_PushThroughCardWhileTimelinesRun(benchmark::State &state)
{
    pushThroughCard(state, 0, state.range(1) == 0 ? &worker::longPool() : &worker::pool());
}
BENCHMARK(BM_PushThroughCardWhileTimelinesRun)
    ->ArgNames({"members", "pool"})
    ->ArgsProduct({{50}, {0, 1}})
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

// The stages alone, to see where a push spends its time.
void BM_PushStage(benchmark::State &state)
{
    const int size = int(state.range(0));
    const int stage = int(state.range(1)); // 0 read, 1 prediction, 2 commentary
    const QDateTime at = QDateTime::currentDateTime();
    const std::string before = warJson(size, size + size / 5, at);
    const std::string after = warJson(size, size + size / 5 + 2, at);
    const LiveWar a = LiveWar::fromJson(json::Document::parse(before)->root());
    const LiveWar b = LiveWar::fromJson(json::Document::parse(after)->root());
    const AttackHistory history = liveBenchHistory(size, 30);
    const auto chance = win_predictor::WinPredictor::predict(b, history);
    for (auto _ : state) {
        if (stage == 0)
            benchmark::DoNotOptimize(LiveWar::fromJson(json::Document::parse(after)->root()));
        else if (stage == 1)
            benchmark::DoNotOptimize(win_predictor::WinPredictor::predict(b, history));
        else
            benchmark::DoNotOptimize(
                win_predictor::WarInsights::diff(&a, chance, chance, win_predictor::WarContext{}, history, b));
    }
}
BENCHMARK(BM_PushStage)->ArgNames({"members", "stage"})->ArgsProduct({{50}, {0, 1, 2}})->Unit(benchmark::kMillisecond);

// One frame of the focus view's scrolling score line, 1200 px wide: the row moved, the text not
// changed. Target: well under 1 ms, as it runs on every animation frame.
void BM_ScoreTickerFrame(benchmark::State &state)
{
    QObject owner;
    ScoreTicker ticker(&owner, nullptr);
    QList<ScoreTicker::Run> span;
    for (int i = 0; i < 4; ++i) {
        span.append({QStringLiteral("Clã %1 12 ").arg(i), Hub::title(14, Hub::accent())});
        span.append({QStringLiteral("× 9 Rubra %1   •   ").arg(i), Hub::title(14, Hub::info())});
    }
    ticker.setSpan(span);
    QImage frame(1200, 40, QImage::Format_ARGB32_Premultiplied);
    frame.fill(Qt::black);
    for (auto _ : state) {
        QPainter p(&frame);
        ticker.paint(p, QRectF(0, 0, 1200, 40));
    }
}
BENCHMARK(BM_ScoreTickerFrame)->Unit(benchmark::kMicrosecond);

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
