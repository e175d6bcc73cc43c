#pragma once

// Shared pieces of the benchmarks: a reproducible generator of raw war records shaped like the
// service's, a lazily made application object, an awaiting helper, a throwaway app folder, and an
// event-loop probe that measures how long the loop stays busy without a break.

#include "data/models/raw_record.h"
#include "support/await_task.h"
#include "platform/memory_preferences_store.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>

namespace bench_support {

// A line of /proc/self/status in KiB ("VmHWM", "VmRSS"); 0 when it cannot be read.
double statusKiB(const char *name);
// Makes the peak resident size start again from the current one.
void resetPeak();

// SplitMix64: the same numbers on every compiler.
class SplitMix64 {
public:
    explicit SplitMix64(std::uint64_t seed) : m_state(seed) {}
    std::uint64_t next();
    // In [0, n).
    int below(int n) { return int(next() % std::uint64_t(n)); }
    // In [lo, hi).
    double real(double lo, double hi) { return lo + (hi - lo) * double(next() >> 11) / double(1ULL << 53); }

private:
    std::uint64_t m_state;
};

// `count` ended wars of clan number `clan`, newest first, the newest ending an hour before `now`,
// spaced so that all of them fall within the last `spanDays` days.
RawRecords clanWars(int count, int clan, const QDateTime &now, int spanDays = 60);
// The compact JSON texts of the same wars.
std::vector<std::string> clanWarTexts(int count, int clan, const QDateTime &now, int spanDays = 60);
// `count` war records of one player (a line with the war's members), newest first.
RawRecords playerRecords(int count, int player, const QDateTime &now, int spanDays = 60);
// A war-list reply {"ended":{"wars":[...]}} of at least `minBytes` bytes; `wars` gets their count.
std::string warListBody(std::size_t minBytes, const QDateTime &now, int *wars = nullptr);
// The generator's tags: distinct for distinct numbers, of the game's alphabet and length, so that
// the stores and the merge of several clans take them as real tags.
QString clanTag(int clan);
QString playerTag(int player);

// The process's application object, made on first use (a ProbeApplication).
QCoreApplication &app();

// A backup code of the most clans the store keeps and 500 players, with tags of the game's alphabet.
QString largeBackupCode();

// The sample service (the program at `program`) in a process of its own on a free port; base() is
// its address ("http://127.0.0.1:N"), empty when it did not start.
class ServiceProcess {
public:
    explicit ServiceProcess(const QString &program);
    ~ServiceProcess();
    ServiceProcess(const ServiceProcess &) = delete;
    ServiceProcess &operator=(const ServiceProcess &) = delete;
    QString base() const { return m_base; }
    // Posts the JSON body to a control route ("/_control/..."); the reply's body, none on an error.
    std::optional<QByteArray> post(const QString &route, const QByteArray &json);

private:
    QProcess m_process;
    QString m_base;
};

// Measures the event loop while armed: the longest stretch of top-level event deliveries with
// no idle break longer than a fraction of a millisecond (the loop blocked), the longest gap
// between ticks of a 16 ms probe timer, and how late a 1 ms timer came at worst.
struct LoopProbe {
    double maxBusyMs = 0;
    double maxEventMs = 0; // the longest single top-level event delivery
    double maxTickGapMs = 0;
    // The longest gap between ticks of a 1 ms timer, less that millisecond: the longest the loop
    // served nothing, whatever held it (an event, the dispatcher, or the thread waiting for a core).
    double maxStallMs = 0;
    // The most CPU time the loop's thread spent in one top-level event delivery: unlike the wall
    // times above it does not grow while the thread waits for a core on a loaded machine.
    double maxEventCpuMs = 0;
    // That event's receiver class and event type, as "QObject/43".
    std::string maxCpuEvent;
};
// Runs the loop until the task that `start` makes has ended; `start` is called from inside the
// loop, so the task's synchronous part counts. Rethrows the task's exception.
LoopProbe probeWhile(const std::function<QCoro::Task<void>()> &start);

// Runs a task to its end in a nested event loop (the tests' helper), once the application exists.
template <typename T>
T await(QCoro::Task<T> &&task)
{
    app();
    return testsupport::await(std::move(task));
}

// A throwaway app-support folder and in-memory preferences for the cache, with the service
// pointed at a closed local port so that no road reaches a network; restored on destruction.
class ScratchApp {
public:
    ScratchApp();
    ~ScratchApp();
    ScratchApp(const ScratchApp &) = delete;
    ScratchApp &operator=(const ScratchApp &) = delete;

    QString cacheFolder() const { return m_root.filePath(QStringLiteral("stats_cache")); }

private:
    QTemporaryDir m_root;
    MemoryPreferencesStore m_prefs;
    ScopedPreferencesOverride m_prefsOverride{m_prefs};
};

} // namespace bench_support
