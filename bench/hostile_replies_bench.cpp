// Replies of the size limits: a 20 MB body refused while it downloads (peak memory above idle), and
// a valid war list of 10 MB read, merged and stored (the longest the event loop stays blocked).

#include "bench_support.h"

#include "core/app_config.h"
#include "core/gzip_inflate.h"
#include "data/api_client.h"
#include "data/api_exception.h"
#include "data/cache/stats_cache.h"
#include "data/models/date_period.h"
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

#include <future>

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
