// The probe report rendered on a worker against a plain baseline on the same run: ten pages of
// plain text written with QPdfWriter. Counters: the minimum and the median of both times, the ratio
// of the medians (the target is at most 5), and the longest stretch the event loop was kept busy
// while the report rendered (at most 16 ms), beside the longest one while the loop only waited as long
// (what the machine's load alone costs), and the most CPU the event loop's thread used during one
// render (its own work, whatever the load). Then the clan report of a clan with 50 members and 30
// wars, without and with its tactical section (target 300 ms, with its peak memory above idle at
// most 60 MB; the first run of a fresh process is the figure, later ones reuse its heap), and the
// comparison of two such clans (target 400 ms), on a worker.

#include "support/await_task.h"
#include "support/loop_gap_probe.h"
#include "support/report_fixtures.h"
#include "support/report_probe.h"

#include "core/async/worker.h"
#include "core/l10n.h"
#include "ui/design/fonts.h"
#include "ui/report/report_entries.h"
#include "ui/report/report_pdf.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTimer>

#include <QFile>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <vector>

namespace {

double minOf(std::vector<double> v)
{
    return v.empty() ? 0 : *std::min_element(v.begin(), v.end());
}

// CPU time of the calling thread, in milliseconds.
double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The longest loop gap while the event loop only waits for `ms`: what the machine's load alone costs
// the loop, the baseline of the gaps seen during a render.
qint64 idleGapMs(double ms)
{
    testsupport::LoopGapProbe gaps;
    QEventLoop loop;
    QTimer::singleShot(int(std::ceil(ms)), &loop, &QEventLoop::quit);
    gaps.start();
    loop.exec();
    gaps.stop();
    return gaps.longestGapMs();
}

double medianOf(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

QByteArray plainTenPages()
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(72);
    writer.setPageSize(QPageSize(QPageSize::A4));
    QFont font(QStringLiteral("Nunito"));
    font.setPointSizeF(9);
    font.setStyleStrategy(QFont::NoFontMerging);
    QPainter p(&writer);
    p.setFont(font);
    const QString line = QStringLiteral("Wars are counted from the first attack to the last; a draw counts for neither side.");
    for (int page = 0; page < 10; ++page) {
        if (page > 0)
            writer.newPage();
        for (int i = 0; i < 60; ++i)
            p.drawText(QPointF(32, 40 + i * 12.5), line);
    }
    p.end();
    return buffer.data();
}

void BM_ProbeReportAgainstPlainPages(benchmark::State &state)
{
    std::vector<double> probeMs, plainMs;
    qint64 worstGap = 0, idleGap = 0;
    double guiCpu = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        benchmark::DoNotOptimize(plainTenPages());
        plainMs.push_back(timer.nsecsElapsed() / 1e6);

        testsupport::LoopGapProbe gaps;
        const report::ReportFactory factory = testsupport::probeFactory();
        auto renderJob = [job = testsupport::probeJob(), factory] { return report::render(job, factory); };
        timer.restart();
        const double cpuBefore = threadCpuMs();
        gaps.start();
        const QByteArray bytes = testsupport::await(worker::run(renderJob));
        gaps.stop();
        probeMs.push_back(timer.nsecsElapsed() / 1e6);
        guiCpu = std::max(guiCpu, threadCpuMs() - cpuBefore);
        worstGap = std::max(worstGap, gaps.longestGapMs());
        benchmark::DoNotOptimize(bytes);
        state.PauseTiming();
        idleGap = std::max(idleGap, idleGapMs(probeMs.back()));
        state.ResumeTiming();
    }
    state.counters["probe_min_ms"] = minOf(probeMs);
    state.counters["probe_median_ms"] = medianOf(probeMs);
    state.counters["plain_min_ms"] = minOf(plainMs);
    state.counters["plain_median_ms"] = medianOf(plainMs);
    state.counters["ratio"] = medianOf(probeMs) / medianOf(plainMs);
    state.counters["loop_gap_ms"] = double(worstGap);
    state.counters["idle_gap_ms"] = double(idleGap);
    state.counters["gui_cpu_ms"] = guiCpu;
}
BENCHMARK(BM_ProbeReportAgainstPlainPages)->Unit(benchmark::kMillisecond)->Iterations(15);

// A field of /proc/self/status in kB ("VmRSS", "VmHWM").
double statusKb(const char *field)
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : file.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field)) + 1).trimmed().split(' ').constFirst().toDouble();
    return 0;
}

report::ClanReportData bigClan(const QString &tag, bool tactical = false)
{
    testsupport::ClanShape shape;
    shape.members = 50;
    shape.wars = 30;
    shape.compare = true;
    report::ClanReportData data = testsupport::clanFixture(shape);
    data.tag = tag;
    if (tactical) {
        // Every attack tagged, over twelve armies and five layouts: every tactical table prints.
        const QStringList armies{QStringLiteral("super-bowler"), QStringLiteral("lancer"), QStringLiteral("hybrid"),
                                 QStringLiteral("hera"), QStringLiteral("root-rider"), QStringLiteral("lalo"),
                                 QStringLiteral("mass-dragons"), QStringLiteral("electro-titan"), QStringLiteral("ruim-witch"),
                                 QStringLiteral("super-archer"), QStringLiteral("rocket-loons"), QStringLiteral("queen-charge")};
        const QStringList layouts{QStringLiteral("box"), QStringLiteral("ring"), QStringLiteral("ant-3"),
                                  QStringLiteral("island"), QStringLiteral("teaser")};
        int k = 0;
        for (RecentClanWar &war : data.summary.recentWars)
            for (ClanWarMemberPerformance &m : war.members) {
                m.army = armies[k % armies.size()];
                m.baseStyle = layouts[(k / 3) % layouts.size()];
                ++k;
            }
        data.includeTactical = true;
    }
    return data;
}

void renderOnWorker(benchmark::State &state, const report::ReportRecord &record, bool memory)
{
    // Writing 5 to clear_refs resets the peak to the present size.
    if (QFile refs(QStringLiteral("/proc/self/clear_refs")); refs.open(QIODevice::WriteOnly))
        refs.write("5");
    const double idleKb = statusKb("VmRSS");
    std::vector<double> ms, cpu;
    qint64 worstGap = 0, idleGap = 0;
    double guiCpu = 0;
    for (auto _ : state) {
        testsupport::LoopGapProbe gaps;
        auto renderJob = [job = testsupport::probeJob(record)] { return report::render(job, report::makeReport); };
        QElapsedTimer timer;
        timer.start();
        const double cpuBefore = threadCpuMs();
        gaps.start();
        const QByteArray bytes = testsupport::await(worker::run(renderJob));
        gaps.stop();
        ms.push_back(timer.nsecsElapsed() / 1e6);
        cpu.push_back(threadCpuMs() - cpuBefore);
        guiCpu = std::max(guiCpu, cpu.back());
        worstGap = std::max(worstGap, gaps.longestGapMs());
        benchmark::DoNotOptimize(bytes);
        state.PauseTiming();
        idleGap = std::max(idleGap, idleGapMs(ms.back()));
        state.ResumeTiming();
    }
    state.counters["report_min_ms"] = minOf(ms);
    state.counters["report_median_ms"] = medianOf(ms);
    state.counters["loop_gap_ms"] = double(worstGap);
    state.counters["idle_gap_ms"] = double(idleGap);
    state.counters["gui_cpu_ms"] = guiCpu;
    state.counters["gui_cpu_median_ms"] = medianOf(cpu);
    if (memory)
        state.counters["peak_above_idle_mb"] = (statusKb("VmHWM") - idleKb) / 1024.0;
}

void BM_ClanReport50Members30Wars(benchmark::State &state)
{
    renderOnWorker(state, bigClan(QStringLiteral("#2PQ8")), true);
}
BENCHMARK(BM_ClanReport50Members30Wars)->Unit(benchmark::kMillisecond)->Iterations(15);

void BM_ClanReport50Members30WarsWithTactical(benchmark::State &state)
{
    renderOnWorker(state, bigClan(QStringLiteral("#2PQ8"), true), true);
}
BENCHMARK(BM_ClanReport50Members30WarsWithTactical)->Unit(benchmark::kMillisecond)->Iterations(15);

void BM_CompareReportTwo50MemberClans(benchmark::State &state)
{
    const report::ClanReportData a = bigClan(QStringLiteral("#2PQ8")), b = bigClan(QStringLiteral("#B0OQ"));
    report::ClanCompareReportData data;
    data.sideA = {a.name, a.tag, a.leagueName, a.levelText, std::nullopt, a.summary, a.performance};
    data.sideB = {QStringLiteral("Beta Ravens"), b.tag, b.leagueName, b.levelText, std::nullopt, b.summary, b.performance};
    data.period = a.period;
    data.filters = a.filters;
    renderOnWorker(state, data, false);
}
BENCHMARK(BM_CompareReportTwo50MemberClans)->Unit(benchmark::kMillisecond)->Iterations(15);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    fonts::registerAll();
    L10n::setLang(QStringLiteral("en"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    worker::waitForDone();
    return 0;
}
