// Replies of the size limits: a 20 MB and a 50 MiB body refused while they download (peak memory
// above idle, the longest event), a valid war list of 10 MB read, merged and stored (the longest
// the event loop stays blocked), and a valid 15 MiB reply of each list route read up to its cap.

#include "bench_support.h"

#include "core/app_config.h"
#include "core/async/worker.h"
#include "core/gzip_inflate.h"
#include "data/api_client.h"
#include "data/api_exception.h"
#include "data/cache/stats_cache.h"
#include "data/models/date_period.h"
#include "data/models/attack_sample.h"
#include "data/models/profiles.h"
#include "data/ranked/ranked_overview.h"
#include "data/models/schedule.h"
#include "data/league/cwl_model.h"
#include "data/ranked/ranked_catalog.h"
#include "data/repositories/live_war_road.h"
#include "data/repositories/ranked_road.h"
#include "data/repositories/stats_repository.h"
#include "data/repositories/war_records_road.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QEventLoop>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QCoroTimer>

#include <functional>
#include <future>
#include <iterator>

#include <memory>

namespace {

using bench_support::await;

// A local HTTP server that answers every request with the same body, on a thread of its own so that
// its writes do not count against the loop under measure.
class FixedReplyServer {
public:
    // `headers`: more header lines, each ending in "\r\n".
    explicit FixedReplyServer(QByteArray body, QByteArray headers = {})
        : m_body(std::move(body)), m_headers(std::move(headers))
    {
        std::promise<quint16> port;
        auto ready = port.get_future();
        m_thread = QThread::create([this, &port] {
            QTcpServer server;
            server.listen(QHostAddress::LocalHost, 0);
            QObject::connect(&server, &QTcpServer::newConnection, [this, &server] {
                while (QTcpSocket *socket = server.nextPendingConnection()) {
                    auto request = std::make_shared<QByteArray>();
                    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
                        *request += socket->readAll();
                        if (!request->contains("\r\n\r\n"))
                            return;
                        request->clear();
                        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                                      QByteArray::number(m_body.size()) + "\r\n" + m_headers + "\r\n");
                        socket->write(m_body);
                    });
                    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                }
            });
            port.set_value(server.serverPort());
            // QThread::quit() ends this loop too.
            QEventLoop loop;
            loop.exec();
        });
        m_thread->start();
        m_port = ready.get();
    }
    ~FixedReplyServer()
    {
        m_thread->quit();
        m_thread->wait();
        delete m_thread;
    }
    QString apiBase() const { return QStringLiteral("http://127.0.0.1:%1/api").arg(m_port); }

private:
    QByteArray m_body;
    QByteArray m_headers;
    QThread *m_thread = nullptr;
    quint16 m_port = 0;
};

// A 20 MB reply: the client stops it at the cap; the peak above idle stays near the cap, far from
// the 100 MB bound.
void BM_TooLargeReplyRefused(benchmark::State &state)
{
    bench_support::app();
    QByteArray body = "{\"pad\":\"" + QByteArray(20 * 1000 * 1000, 'x') + "\"}";
    FixedReplyServer server(std::move(body));
    AppConfig::setApiBaseUrl(server.apiBase());
    double peakAboveIdle = 0;
    bool refused = true;
    for (auto _ : state) {
        ApiClient client;
        const double idle = bench_support::statusKiB("VmRSS");
        bench_support::resetPeak();
        try {
            await(client.get(QStringLiteral("/big")));
            refused = false;
        } catch (const ApiException &) {
        }
        peakAboveIdle = std::max(peakAboveIdle, (bench_support::statusKiB("VmHWM") - idle) / 1024.0);
    }
    if (!refused)
        state.SkipWithError("the 20 MB reply was accepted");
    state.counters["peak_above_idle_MB"] = peakAboveIdle;
    state.counters["bound_MB"] = 100;
}
BENCHMARK(BM_TooLargeReplyRefused)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// A 50 MiB reply announced with its length: refused with its headers, it costs the loop nothing.
void BM_FiftyMiBReplyRefusedLoopBlock(benchmark::State &state)
{
    bench_support::app();
    QByteArray body = "{\"pad\":\"" + QByteArray(50 * 1024 * 1024, 'x') + "\"}";
    FixedReplyServer server(std::move(body));
    AppConfig::setApiBaseUrl(server.apiBase());
    double maxEvent = 0, maxEventCpu = 0, peakAboveIdle = 0;
    bool refused = true;
    for (auto _ : state) {
        ApiClient client;
        const double idle = bench_support::statusKiB("VmRSS");
        bench_support::resetPeak();
        auto run = [&]() -> QCoro::Task<void> {
            try {
                co_await client.get(QStringLiteral("/big"));
                refused = false;
            } catch (const ApiException &) {
            }
        };
        const bench_support::LoopProbe probe = bench_support::probeWhile(run);
        maxEvent = std::max(maxEvent, probe.maxEventMs);
        maxEventCpu = std::max(maxEventCpu, probe.maxEventCpuMs);
        peakAboveIdle = std::max(peakAboveIdle, (bench_support::statusKiB("VmHWM") - idle) / 1024.0);
    }
    if (!refused)
        state.SkipWithError("the 50 MiB reply was accepted");
    state.counters["max_event_ms"] = maxEvent;
    state.counters["max_event_cpu_ms"] = maxEventCpu;
    state.counters["peak_above_idle_MB"] = peakAboveIdle;
    state.counters["target_ms"] = 16;
}
BENCHMARK(BM_FiftyMiBReplyRefusedLoopBlock)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The list routes, in the order of the benchmark's argument.
enum ListRoute {
    kClanSearch,
    kPlayerSearch,
    kNews,
    kSchedule,
    kUpcoming,
    kCommunityStats,
    kCommunityHighlights,
    kRankedCompare,
    kAttackHistory,
    kLeague,
    kArmyCatalog,
    kLiveWars,
    kRouteCount
};
const char *const kListRoutes[] = {"clan search",          "player search",  "news",
                                   "schedule",             "upcoming matches", "community stats",
                                   "community highlights", "ranked compare", "attack history",
                                   "league",               "army catalog",   "live wars"};
static_assert(std::size(kListRoutes) == kRouteCount);

// The i-th of distinct clan tags that read as tags.
QByteArray clanTagOf(int i)
{
    static const char kAlphabet[] = "0289PYLQGRJCUV";
    QByteArray out = "#";
    for (int n = i + 14 * 14; n > 0; n /= 14)
        out += kAlphabet[n % 14];
    return out;
}

// A valid reply of about 15 MiB for one list route: the route's list of many elements, the i-th
// made by `element(i)`.
QByteArray listReply(int route)
{
    constexpr int kBytes = 15 * 1024 * 1024;
    QByteArray head = "[", tail = "]";
    std::function<QByteArray(int)> element;
    switch (route) {
    case kClanSearch:
        element = [](int) {
            return QByteArray(R"({"tag":"#2PQ8","name":"Tropa do Trovao","clanLevel":12,"members":40,"badgeUrl":"https://x/b.png"})");
        };
        break;
    case kPlayerSearch:
        element = [](int) {
            return QByteArray(R"({"tag":"#2PQ8YV","name":"Ana","townhallLevel":15,"clanTag":"#2PQ8","clanName":"Tropa"})");
        };
        break;
    case kNews:
        element = [](int) {
            return QByteArray(R"({"title":"Update notes","url":"https://tarvokofclans.com/en/blog/notes","publishedAt":"2026-12-15T15:00:00Z"})");
        };
        break;
    case kSchedule:
    case kUpcoming:
        element = [](int) {
            return QByteArray(R"({"matchId":"m1","startsAt":"2026-12-16T18:00:00Z","teamA":"Alfa","teamB":"Beta","eloA":1500,"eloB":1480,"competition":"Cup","streamed":true,"url":"https://x/m1","streams":[{"name":"Main","links":[{"platform":"twitch","url":"https://twitch.tv/x"}]}]})");
        };
        break;
    case kCommunityStats:
        head = R"({"scopes":{"competitive":{"computedAt":"2026-12-16T00:00:00Z","data":{"clans":[)";
        element = [](int) {
            return QByteArray(R"({"rank":1,"tag":"#2PQ8","name":"Tropa","wars":30,"starsPerAttack":2.4,"averageDestruction":81.5})");
        };
        tail = "]}}}}";
        break;
    case kCommunityHighlights:
        // One medal list per tag, every tag another.
        head = R"({"computedAt":"2026-12-16T00:00:00Z","players":{)";
        element = [](int i) {
            return "\"#P" + QByteArray::number(i) +
                   R"(":[{"scope":"competitive","category":"attackers","rank":3,"season":"current"}])";
        };
        tail = "}}";
        break;
    case kRankedCompare:
        head = R"({"failed":[],"players":[)";
        element = [](int i) {
            return R"({"tag":"#R)" + QByteArray::number(i) +
                   R"(","name":"Ana","current":{"trophies":5120,"rank":40,"groupSize":100}})";
        };
        tail = "]}";
        break;
    case kLeague:
        // The group's wars by war tag.
        head = R"({"fetchedAt":"2026-12-16T00:00:00Z","group":{"state":"inWar","season":"2026-12","clans":[],"rounds":[]},"wars":{)";
        element = [](int i) {
            return "\"#W" + QByteArray::number(i) +
                   R"(":{"state":"inWar","teamSize":15,"clan":{"tag":"#2PQ8","name":"Alfa","stars":20},"opponent":{"tag":"#9YV","name":"Beta","stars":18}})";
        };
        tail = "}}";
        break;
    case kArmyCatalog:
        head = R"({"extras":[)";
        element = [](int i) {
            return R"({"id":)" + QByteArray::number(i) + R"(,"name":"Unit","category":"troop","housingSpace":5})";
        };
        tail = "]}";
        break;
    case kLiveWars:
        // One live war per clan tag, every tag another.
        head = R"({"wars":{)";
        element = [](int i) {
            return '"' + clanTagOf(i) +
                   R"(":{"state":"inWar","teamSize":15,"clan":{"tag":"#2PQ8","name":"Alfa","stars":20},"opponent":{"tag":"#9YV","name":"Beta","stars":18}})";
        };
        tail = "}}";
        break;
    default: // attack history: one player's samples
        head = R"({"players":{"#2PQ8YV":[)";
        element = [](int) {
            return QByteArray(R"({"stars":2,"destructionPercentage":78.5,"duration":141,"clanOrder":3,"clanAttackCount":1})");
        };
        tail = "]}}";
        break;
    }
    QByteArray out;
    out.reserve(kBytes + 512);
    out += head;
    for (int i = 0; out.size() < kBytes; ++i) {
        if (i > 0)
            out += ',';
        out += element(i);
    }
    out += tail;
    return out;
}

// Reads the route's list through the repository; how many entries came out.
QCoro::Task<size_t> readRoute(StatsRepository &repo, int route)
{
    switch (route) {
    case kClanSearch:
        co_return size_t((co_await repo.searchClans(QStringLiteral("tropa"))).size());
    case kPlayerSearch:
        co_return size_t((co_await repo.searchPlayers(QStringLiteral("ana"))).size());
    case kNews:
        co_return size_t((co_await repo.getTarvokNews()).size());
    case kSchedule: {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        co_return size_t((co_await repo.getScheduleBetween(now.addDays(-1), now.addDays(7))).size());
    }
    case kUpcoming:
        co_return size_t((co_await repo.getUpcomingMatches(QStringLiteral("Alfa"))).size());
    case kCommunityStats: {
        const std::optional<CommunityStats> stats = co_await repo.getCommunityStats();
        co_return stats && stats->scopes.contains(QStringLiteral("competitive"))
            ? size_t(stats->scopes.value(QStringLiteral("competitive")).clans.size())
            : 0;
    }
    case kCommunityHighlights: {
        const SharedTask<CommunityHighlights> highlights = repo.getCommunityHighlights();
        co_return size_t((co_await highlights).players.size());
    }
    case kRankedCompare:
        co_return size_t((co_await repo.getRankedCompare({QStringLiteral("#R0"), QStringLiteral("#R1")})).players.size());
    case kLeague: {
        const std::optional<LeagueResponse> league = co_await repo.fetchLeague(QStringLiteral("#2PQ8"), {});
        co_return league ? size_t(league->wars.size()) : 0;
    }
    case kArmyCatalog: {
        co_await repo.ensureArmyCatalog();
        co_return size_t(ArmyCatalogExtras::troops().size());
    }
    case kLiveWars: {
        const QStringList tags{QString::fromLatin1(clanTagOf(0)), QString::fromLatin1(clanTagOf(1))};
        co_return size_t((co_await repo.getLiveWarsWithFailures(tags)).wars.size());
    }
    case kAttackHistory:
    default: {
        const QMap<QString, QList<AttackSample>> history = co_await repo.getAttackHistory({QStringLiteral("#2PQ8YV")});
        co_return history.isEmpty() ? 0 : size_t(history.first().size());
    }
    }
}

// Each list route over a valid 15 MiB reply: fetched, decoded on a worker, read up to the route's cap;
// the longest loop event and the peak memory above idle.
void BM_HugeListReplyLoopBlock(benchmark::State &state)
{
    bench_support::ScratchApp scratch;
    const int route = int(state.range(0));
    const QByteArray body = listReply(route);
    FixedReplyServer server(body);
    AppConfig::setApiBaseUrl(server.apiBase());
    double maxEvent = 0, maxEventCpu = 0, maxStall = 0, peakAboveIdle = 0;
    size_t read = 0;
    std::string cpuEvent;
    for (auto _ : state) {
        StatsRepository repo;
        const double idle = bench_support::statusKiB("VmRSS");
        bench_support::resetPeak();
        auto run = [&]() -> QCoro::Task<void> { read = co_await readRoute(repo, route); };
        const bench_support::LoopProbe probe = bench_support::probeWhile(run);
        maxEvent = std::max(maxEvent, probe.maxEventMs);
        maxStall = std::max(maxStall, probe.maxStallMs);
        if (route == kArmyCatalog) {
            // The next runs read their armies against the built-in tables; the finished jobs' copies
            // of the read tables go first, so that the worker frees the last one.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            worker::release(ArmyCatalogExtras::install(std::make_shared<const ArmyCatalogExtras::Maps>()));
        }
        if (probe.maxEventCpuMs > maxEventCpu) {
            maxEventCpu = probe.maxEventCpuMs;
            cpuEvent = probe.maxCpuEvent;
        }
        peakAboveIdle = std::max(peakAboveIdle, (bench_support::statusKiB("VmHWM") - idle) / 1024.0);
    }
    if (read == 0)
        state.SkipWithError("nothing was read");
    state.SetLabel(std::string(kListRoutes[route]) + ", longest on CPU: " + cpuEvent);
    state.counters["reply_MB"] = double(body.size()) / (1024.0 * 1024.0);
    state.counters["read"] = double(read);
    state.counters["max_event_ms"] = maxEvent;
    state.counters["max_event_cpu_ms"] = maxEventCpu;
    state.counters["max_stall_ms"] = maxStall;
    state.counters["peak_above_idle_MB"] = peakAboveIdle;
    state.counters["target_ms"] = 16;
}
BENCHMARK(BM_HugeListReplyLoopBlock)
    ->DenseRange(0, kRouteCount - 1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// A valid war list of 10 MB through the clan road: decoded, read, merged and stored; sent as it is
// (0) or gzip-compressed (1), which the network library inflates as the body is read.
void BM_LargeValidWarListLoopBlock(benchmark::State &state)
{
    bench_support::ScratchApp scratch;
    const QDateTime now = QDateTime::currentDateTime();
    int wars = 0;
    const QByteArray body = QByteArray::fromStdString(bench_support::warListBody(10 * 1000 * 1000, now, &wars));
    const bool compressed = state.range(0) == 1;
    FixedReplyServer server(compressed ? gzip::compress(body) : body,
                            compressed ? QByteArray("Content-Encoding: gzip\r\n") : QByteArray());
    AppConfig::setApiBaseUrl(server.apiBase());
    ApiClient api;
    WarRecordsRoad road(api);
    const QString tag = bench_support::clanTag(1);
    double maxBusy = 0, maxGap = 0, maxEvent = 0, maxEventCpu = 0, maxStall = 0;
    std::string cpuEvent;
    size_t stored = 0;
    for (auto _ : state) {
        auto run = [&]() -> QCoro::Task<void> {
            const RawRecords records = co_await road.clanWars(tag, DatePeriod::lastDays(60, now), true);
            stored = records.size();
        };
        const bench_support::LoopProbe probe = bench_support::probeWhile(run);
        maxBusy = std::max(maxBusy, probe.maxBusyMs);
        maxGap = std::max(maxGap, probe.maxTickGapMs);
        maxEvent = std::max(maxEvent, probe.maxEventMs);
        maxStall = std::max(maxStall, probe.maxStallMs);
        if (probe.maxEventCpuMs > maxEventCpu) {
            maxEventCpu = probe.maxEventCpuMs;
            cpuEvent = probe.maxCpuEvent;
        }
    }
    if (stored == 0)
        state.SkipWithError("no war was stored");
    state.SetLabel("longest on CPU: " + cpuEvent);
    state.counters["wars"] = double(wars);
    state.counters["stored"] = double(stored);
    state.counters["max_block_ms"] = maxBusy;
    state.counters["max_tick_gap_ms"] = maxGap;
    state.counters["max_event_ms"] = maxEvent;
    state.counters["max_event_cpu_ms"] = maxEventCpu;
    state.counters["max_stall_ms"] = maxStall;
    state.counters["target_ms"] = 16;
}
BENCHMARK(BM_LargeValidWarListLoopBlock)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The same probe over a loop with nothing to do for about as long as a 10 MB read takes: what the
// machine's load alone does to the gaps, the floor under the figures above.
void BM_IdleLoopTickGap(benchmark::State &state)
{
    bench_support::app();
    double maxGap = 0, maxEvent = 0, maxEventCpu = 0, maxStall = 0;
    for (auto _ : state) {
        auto idle = []() -> QCoro::Task<void> {
            QTimer wait;
            wait.setSingleShot(true);
            wait.start(1500);
            co_await wait;
        };
        const bench_support::LoopProbe probe = bench_support::probeWhile(idle);
        maxGap = std::max(maxGap, probe.maxTickGapMs);
        maxEvent = std::max(maxEvent, probe.maxEventMs);
        maxEventCpu = std::max(maxEventCpu, probe.maxEventCpuMs);
        maxStall = std::max(maxStall, probe.maxStallMs);
    }
    state.counters["max_tick_gap_ms"] = maxGap;
    state.counters["max_event_ms"] = maxEvent;
    state.counters["max_event_cpu_ms"] = maxEventCpu;
    state.counters["max_stall_ms"] = maxStall;
}
BENCHMARK(BM_IdleLoopTickGap)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
