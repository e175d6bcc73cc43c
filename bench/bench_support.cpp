/*
 * Makes repeatable war data and backup codes for the benchmarks, and measures memory, a service
 * process and the event loop. The war makers build on each other: a seeded SplitMix64 feeds the
 * shape of a war, then its player lines, then the whole JSON text or parsed record, so the order
 * of the draws decides the data. The loop measurement rests on one shared probe state: the
 * application's notify fills it while it is armed, and probeWhile resets, arms and reads it around
 * a nested loop. The application object must therefore come from app(), or event times stay at
 * zero.
 */
#include "bench_support.h"

#include "core/app_config.h"
#include "core/json/json_write.h"
#include "core/time/iso8601.h"
#include "data/cache/stats_cache.h"
#include "platform/app_paths.h"
#include "services/tags_backup_service.h"
#include "state/saved_tags_state.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cmath>
#include <ctime>

namespace bench_support {

// Finds the field's line in the process status and takes its first number: "VmRSS:   1234 kB"
// gives 1234. Returns 0 when the file cannot be opened or the field is absent.
double statusKiB(const char *name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // The colon makes the whole field name match, not just the start of a longer one.
    const QByteArray prefix = QByteArray(name) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toDouble();
    }
    return 0;
}

// On Linux, writing 5 here lowers the peak resident size (VmHWM) to the current one. Call it
// before the measured work, else VmHWM still holds an earlier peak. If the file cannot be opened,
// nothing is reset.
void resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

std::uint64_t SplitMix64::next()
{
    // The state only steps by a constant, wrapping at 64 bits, and the shifts and multiplications
    // below scramble a copy of it. The sequence thus depends on the seed alone.
    std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

namespace {

constexpr std::array<int, 6> kTeamSizes{15, 20, 25, 30, 40, 50};
// Not smaller than the largest team size, so a war never lists the same member twice.
constexpr int kRoster = 50;

std::string tagText(const QString &tag)
{
    return tag.toStdString();
}

std::string memberTag(int clan, int member)
{
    return "#C" + std::to_string(clan) + "M" + std::to_string(member);
}

double round2(double v)
{
    return std::round(v * 100.0) / 100.0;
}

// The facts that a war and its player lines have in common, drawn once so that both carry the same
// key, tags and times.
struct WarShape {
    std::string warKey, clanTag, clanName, opponentTag, opponentName, warType, start, end;
    int teamSize = 15;
    int attacksPerMember = 2;
};

WarShape shapeOf(SplitMix64 &rng, int clan, int index, const QDateTime &end)
{
    WarShape w;
    w.clanTag = tagText(clanTag(clan));
    w.clanName = "Clan " + std::to_string(clan);
    // One number serves both tag and name, so the two agree.
    const int opponent = rng.below(100000);
    w.opponentTag = "#OP" + std::to_string(opponent);
    w.opponentName = "Opponent " + std::to_string(opponent);
    // Draws 0 to 6 give random wars, 7 and 8 CWL, 9 friendly: 70, 20 and 10 percent.
    const int kind = rng.below(10);
    w.warType = kind < 7 ? "random" : (kind < 9 ? "CWL" : "friendly");
    // CWL wars have 15 or 30 members with one attack each; the other types take any listed size
    // with two attacks.
    w.teamSize =
        w.warType == "CWL" ? (rng.below(2) ? 15 : 30) : kTeamSizes[size_t(rng.below(int(kTeamSizes.size())))];
    w.attacksPerMember = w.warType == "CWL" ? 1 : 2;
    w.start = iso8601::write(end.addSecs(-24 * 3600)).toStdString();
    w.end = iso8601::write(end).toStdString();
    // The clan tag without its "#", the end in whole seconds and the index. The index keeps two
    // wars of a clan apart even when they end in the same second.
    w.warKey = w.clanTag.substr(1) + "_" + std::to_string(end.toMSecsSinceEpoch() / 1000) + "_" +
               std::to_string(index);
    return w;
}

// One player line of a war, with its attack details.
json::Ordered lineOf(SplitMix64 &rng, const WarShape &w, int clan, int member, int position, int *order)
{
    const int th = 11 + rng.below(7);
    // 88 percent use all their attacks. The rest draw from 0 up to and including the full number,
    // so with two attacks about 8 percent of lines end up with fewer.
    const int attacks = rng.below(100) < 88 ? w.attacksPerMember : rng.below(w.attacksPerMember + 1);
    json::Ordered details = json::Ordered::array();
    int stars = 0;
    double destruction = 0, duration = 0;
    for (int a = 0; a < attacks; ++a) {
        const int defender = 1 + rng.below(w.teamSize);
        const int s = std::min(3, rng.below(100) < 55 ? 3 : rng.below(3));
        // Three stars go with 100 percent destruction; fewer stars get a value between 30 and 99.
        const double d = s == 3 ? 100.0 : round2(rng.real(30.0, 99.0));
        const int secs = 60 + rng.below(121);
        // The second draw can give 0 as well, so about 80 percent of attacks are the first on
        // their target.
        const int previous = rng.below(100) < 70 ? 0 : rng.below(3);
        stars += s;
        destruction += d;
        duration += secs;
        // Braced lists are evaluated from left to right, so clanOrder reads the number that
        // ++*order has just set. The caller owns the counter, which lets the numbering run on
        // across the players of a war.
        details.push_back({{"order", ++*order},
                           {"clanOrder", *order},
                           {"clanAttackCount", a + 1},
                           {"defenderTag", "#D" + std::to_string(rng.below(1000000))},
                           {"defenderMapPosition", defender},
                           {"defenderTownhallLevel", std::clamp(th + rng.below(3) - 1, 1, 17)},
                           {"stars", s},
                           {"destructionPercentage", d},
                           {"duration", secs},
                           {"previousBestStars", previous},
                           {"newStars", std::max(0, s - previous)},
                           {"firstOnTarget", previous == 0}});
    }
    // Without an opponent attack the three best-attack fields below stay 0 and take no draws.
    const int opponentAttacks = rng.below(3);
    json::Ordered line = json::Ordered::object();
    line["tag"] = memberTag(clan, member);
    line["name"] = "Member " + std::to_string(member);
    line["townhallLevel"] = th;
    line["mapPosition"] = position;
    line["attacks"] = attacks;
    line["stars"] = stars;
    // A player without attacks gets 0 here instead of a division by zero.
    line["avgDestructionPercentage"] = attacks ? round2(destruction / attacks) : 0.0;
    line["avgDuration"] = attacks ? round2(duration / attacks) : 0.0;
    line["opponentAttacks"] = opponentAttacks;
    line["bestOpponentAttackStars"] = opponentAttacks ? rng.below(4) : 0;
    line["bestOpponentAttackDestructionPercentage"] = opponentAttacks ? round2(rng.real(20.0, 100.0)) : 0.0;
    line["bestOpponentAttackDuration"] = opponentAttacks ? 60 + rng.below(121) : 0;
    line["warKey"] = w.warKey;
    line["clanTag"] = w.clanTag;
    line["clanName"] = w.clanName;
    line["attackDetails"] = std::move(details);
    return line;
}

// Draws the shape first, then one line per position, and sums the lines into the clan's totals, so
// stars and attack counts follow from the players listed.
json::Ordered clanWar(SplitMix64 &rng, int clan, int index, const QDateTime &end)
{
    const WarShape w = shapeOf(rng, clan, index, end);
    json::Ordered players = json::Ordered::array();
    // The line-up starts at a random member and wraps around the roster: offset 45 with 15 players
    // takes members 45 to 49, then 0 to 9.
    const int offset = rng.below(kRoster);
    int order = 0, stars = 0, attacks = 0;
    double destruction = 0;
    for (int p = 0; p < w.teamSize; ++p) {
        json::Ordered line = lineOf(rng, w, clan, (offset + p) % kRoster, p + 1, &order);
        stars += line["stars"].get<int>();
        attacks += line["attacks"].get<int>();
        destruction += line["avgDestructionPercentage"].get<double>();
        players.push_back(std::move(line));
    }
    json::Ordered o = json::Ordered::object();
    o["warKey"] = w.warKey;
    o["clanTag"] = w.clanTag;
    o["clanName"] = w.clanName;
    o["opponentTag"] = w.opponentTag;
    o["opponentName"] = w.opponentName;
    o["state"] = "warEnded";
    o["warType"] = w.warType;
    o["battleModifier"] = "none";
    o["startTime"] = w.start;
    o["endTime"] = w.end;
    o["teamSize"] = w.teamSize;
    o["attacksPerMember"] = w.attacksPerMember;
    // Repeated attacks on one base add up in the sum, so it is capped at three stars per base: 15
    // players with two triples each sum to 90, stored as 45.
    o["clanStars"] = std::min(stars, 3 * w.teamSize);
    o["clanAttacks"] = attacks;
    // Drawn on its own between 30 and 80, not computed from the attacks; only a war without
    // attacks is fixed at 0.
    o["hitRate"] = round2(attacks ? 100.0 * rng.real(0.3, 0.8) : 0.0);
    // The mean over the whole team, in which players without attacks count as 0.
    o["clanDestructionPercentage"] = round2(destruction / w.teamSize);
    o["opponentStars"] = rng.below(3 * w.teamSize + 1);
    o["opponentAvgDestruction"] = round2(rng.real(40.0, 100.0));
    o["players"] = std::move(players);
    return o;
}

// Spreads the ends evenly backwards from one hour before now, newest first. With 4 wars in 30 days
// the span is 2,584,800 s, so war 1 ends 649,800 s before now. The two hours taken off keep the
// oldest end inside the period. The max avoids dividing by zero.
QDateTime endOf(const QDateTime &now, int i, int count, int spanDays)
{
    const qint64 span = qint64(spanDays) * 24 * 3600 - 7200;
    return now.addSecs(-3600 - span * i / std::max(count, 1));
}

} // namespace

namespace {

// "#", the lead character, then n in base 14 over the game's tag alphabet, six characters.
QString gameTag(QChar lead, int n)
{
    static const char kAlphabet[] = "0289PYLQGRJCUV";
    QString tag = QStringLiteral("#") + lead;
    // The lowest digit comes first: n = 15 gives "22" and then four zeros. Tags repeat after 14^6
    // numbers, and n must not be negative, as it indexes the alphabet.
    for (int i = 0; i < 6; ++i, n /= 14)
        tag.append(QLatin1Char(kAlphabet[n % 14]));
    return tag;
}

} // namespace

// Fills real stores held in memory and exports them, so the code has the format the service itself
// writes.
QString largeBackupCode()
{
    const auto tagOf = [](int n) {
        static const char kAlphabet[] = "0289PYLQGRJCUV";
        QString tag = QStringLiteral("#");
        for (int i = 0; i < 7; ++i, n /= 14)
            tag.append(QLatin1Char(kAlphabet[n % 14]));
        return tag;
    };
    // Declared before the stores that are built on it, so it is destroyed after them.
    MemoryPreferencesStore prefs;
    SavedTagsState clans(prefs, SavedTagsState::kClanStorageKey, SavedTagsState::kClanMaxItems);
    SavedTagsState players(prefs, SavedTagsState::kPlayerStorageKey);
    for (int i = 0; i < SavedTagsState::kClanMaxItems; ++i)
        clans.add(tagOf(i), QStringLiteral("Clã %1").arg(i));
    // Starting at 100,000 keeps the player tags apart from the clan tags above, which count from
    // 0. The accented names put non-ASCII text into the code.
    for (int i = 0; i < 500; ++i)
        players.add(tagOf(100'000 + i), QStringLiteral("Jogador %1").arg(i), 10 + i % 7, QStringLiteral("Clã"));
    return TagsBackupService::exportBackup(clans, players);
}

// Starts the program on port 0, which lets the system choose a free port, and learns the address
// from its output. The base stays empty when no such line arrives before a 10 second wait runs
// out.
ServiceProcess::ServiceProcess(const QString &program)
{
    m_process.start(program, {QStringLiteral("--port"), QStringLiteral("0")});
    m_process.waitForStarted();
    while (m_base.isEmpty() && m_process.waitForReadyRead(10000)) {
        const QByteArray line = m_process.readLine().trimmed();
        if (line.startsWith("listening http://"))
            m_base = QString::fromLatin1(line.mid(10));
    }
}

// Asks the program to end and gives it up to 5 seconds to do so.
ServiceProcess::~ServiceProcess()
{
    m_process.terminate();
    m_process.waitForFinished(5000);
}

// Blocks the caller in a loop of its own until the reply is finished, so it needs an application
// object. A network error or an HTTP error status gives nullopt; an empty body is still a value.
std::optional<QByteArray> ServiceProcess::post(const QString &route, const QByteArray &json)
{
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(m_base + route));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    QNetworkReply *reply = manager.post(request, json);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The finished signal of a reply that is already done would not come again, and the loop would
    // wait for ever.
    if (!reply->isFinished())
        loop.exec();
    std::optional<QByteArray> body;
    if (reply->error() == QNetworkReply::NoError)
        body = reply->readAll();
    reply->deleteLater();
    return body;
}

QString clanTag(int clan)
{
    return gameTag(QLatin1Char('C'), clan);
}

QString playerTag(int player)
{
    return gameTag(QLatin1Char('P'), player);
}

// The seed comes from the clan number, so the same arguments give the same texts, and each clan
// has its own sequence.
std::vector<std::string> clanWarTexts(int count, int clan, const QDateTime &now, int spanDays)
{
    SplitMix64 rng(0x5EED0000ULL + std::uint64_t(clan));
    std::vector<std::string> out;
    out.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        out.push_back(json::dump(clanWar(rng, clan, i, endOf(now, i, count, spanDays))));
    return out;
}

RawRecords clanWars(int count, int clan, const QDateTime &now, int spanDays)
{
    RawRecords out;
    out.reserve(size_t(count));
    // Parsed from the same texts that clanWarTexts returns, so benchmarks on text and on records
    // work on equal wars.
    for (const std::string &text : clanWarTexts(count, clan, now, spanDays))
        out.push_back(*RawRecord::parse(text));
    return out;
}

// One player line per war, widened with the fields that otherwise stand on the war itself. The
// player stays in one clan, 1000 to 1006, chosen by the player number modulo 7.
RawRecords playerRecords(int count, int player, const QDateTime &now, int spanDays)
{
    SplitMix64 rng(0xB1A7E400ULL + std::uint64_t(player));
    RawRecords out;
    out.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        const QDateTime end = endOf(now, i, count, spanDays);
        const WarShape w = shapeOf(rng, 1000 + player % 7, i, end);
        // Restarts for each record, as each one is a war of its own.
        int order = 0;
        json::Ordered r = lineOf(rng, w, 1000 + player % 7, player, 1 + rng.below(w.teamSize), &order);
        // Replaces the member tag that lineOf wrote, so the records carry the tag that playerTag
        // gives for this player.
        r["tag"] = tagText(playerTag(player));
        r["opponentTag"] = w.opponentTag;
        r["opponentName"] = w.opponentName;
        r["state"] = "warEnded";
        r["warType"] = w.warType;
        r["teamSize"] = w.teamSize;
        r["attacksPerMember"] = w.attacksPerMember;
        r["startTime"] = w.start;
        r["endTime"] = w.end;
        r["timestamp"] = w.end;
        out.push_back(*RawRecord::parse(json::dump(r)));
    }
    return out;
}

// Adds whole wars until the text reaches minBytes, so it can run over by part of the last war. The
// number of wars goes to the caller when a pointer is given.
std::string warListBody(std::size_t minBytes, const QDateTime &now, int *wars)
{
    SplitMix64 rng(0xB0D1ULL + minBytes);
    std::string body = "{\"ended\":{\"wars\":[";
    int count = 0;
    // The 3 stands for the closing "]}}". With minBytes 20 the 18 opening characters already
    // suffice, and the list stays empty at 21 bytes.
    while (body.size() + 3 < minBytes) {
        if (count)
            body += ',';
        // Wars end five hours apart going back from now, and the clans rotate through 0 to 39.
        body += json::dump(clanWar(rng, count % 40, count, now.addSecs(-3600LL * 5 * (count + 1))));
        ++count;
    }
    body += "]}}";
    if (wars)
        *wars = count;
    return body;
}

namespace {

// Times are nanoseconds on the clock that probeWhile starts; the CPU fields are on the thread's
// own CPU clock.
struct ProbeState {
    bool armed = false;
    // How many deliveries are nested right now; only the outermost one is timed.
    int depth = 0;
    QElapsedTimer clock;
    qint64 lastEndNs = 0;
    qint64 stretchStartNs = 0;
    qint64 maxBusyNs = 0;
    qint64 eventStartNs = 0;
    qint64 maxEventNs = 0;
    qint64 eventCpuStartNs = 0;
    qint64 maxEventCpuNs = 0;
    std::string maxCpuEvent;
};

// CPU time of the calling thread. It leaves out time spent waiting or preempted, so a busy machine
// distorts it less than wall time.
qint64 threadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

ProbeState &probe()
{
    static ProbeState s;
    return s;
}

// Idle breaks shorter than this do not end a busy stretch.
constexpr qint64 kIdleBreakNs = 200'000;

// Times event deliveries by wrapping notify, through which Qt passes each event.
class ProbeApplication final : public QCoreApplication {
public:
    using QCoreApplication::QCoreApplication;

    bool notify(QObject *receiver, QEvent *event) override
    {
        ProbeState &s = probe();
        // Objects in other threads get their events through notify too; those pass untimed, so
        // only the application's thread changes the figures.
        if (!s.armed || QThread::currentThread() != thread())
            return QCoreApplication::notify(receiver, event);
        // An event sent from inside a handler arrives here again and counts as part of the outer
        // one.
        if (s.depth++ == 0) {
            const qint64 start = s.clock.nsecsElapsed();
            s.eventStartNs = start;
            s.eventCpuStartNs = threadCpuNs();
            // After a delivery that ended at 1.00 ms, one starting at 1.15 ms continues the
            // stretch, and one at 1.30 ms begins a new one.
            if (start - s.lastEndNs > kIdleBreakNs)
                s.stretchStartNs = start;
        }
        const QEvent::Type eventType = event->type();
        // Class names live as long as the program: safe to keep after the receiver is gone.
        const char *receiverClass = receiver ? receiver->metaObject()->className() : "none";
        const bool handled = QCoreApplication::notify(receiver, event);
        if (--s.depth == 0) {
            s.lastEndNs = s.clock.nsecsElapsed();
            // Measured from the start of the stretch, so many short events in close succession add
            // up, short breaks included.
            s.maxBusyNs = std::max(s.maxBusyNs, s.lastEndNs - s.stretchStartNs);
            s.maxEventNs = std::max(s.maxEventNs, s.lastEndNs - s.eventStartNs);
            const qint64 cpu = threadCpuNs() - s.eventCpuStartNs;
            // The name kept belongs to the event with the most CPU time, which need not be the one
            // with the longest wall time.
            if (cpu > s.maxEventCpuNs) {
                s.maxEventCpuNs = cpu;
                s.maxCpuEvent = std::string(receiverClass) + "/" + std::to_string(int(eventType));
            }
        }
        return handled;
    }
};

} // namespace

// Creates the application on the first call and returns the same one afterwards. The arguments are
// static because Qt keeps referring to them.
QCoreApplication &app()
{
    static int argc = 1;
    static char name[] = "velloran_bench";
    static char *argv[] = {name, nullptr};
    // Never destroyed: pool threads may still run at exit.
    static QCoreApplication *instance = new ProbeApplication(argc, argv);
    return *instance;
}

// Runs the coroutine in a nested event loop to its end and reports how long the loop was held up:
// by gaps between timer ticks and by the times notify records. An exception from the coroutine is
// passed on to the caller.
LoopProbe probeWhile(const std::function<QCoro::Task<void>()> &start)
{
    app();
    ProbeState &s = probe();
    QEventLoop loop;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(16);
    QElapsedTimer sinceTick;
    LoopProbe out;
    QObject::connect(&ticker, &QTimer::timeout, &loop, [&] {
        // The gap includes the 16 ms interval itself, so an idle loop reports about 16 and not 0.
        out.maxTickGapMs = std::max(out.maxTickGapMs, double(sinceTick.nsecsElapsed()) / 1e6);
        sinceTick.restart();
    });
    constexpr int kFineTickMs = 1;
    QTimer fineTicker;
    fineTicker.setTimerType(Qt::PreciseTimer);
    fineTicker.setInterval(kFineTickMs);
    QElapsedTimer sinceFineTick;
    const auto noteStall = [&] {
        // The interval is taken off here, so 9 ms between fine ticks counts as a stall of 8 ms.
        out.maxStallMs = std::max(out.maxStallMs, double(sinceFineTick.nsecsElapsed()) / 1e6 - kFineTickMs);
    };
    QObject::connect(&fineTicker, &QTimer::timeout, &loop, [&] {
        noteStall();
        sinceFineTick.restart();
    });

    bool done = false;
    std::exception_ptr error;
    // Holds the task until the function returns, so it outlives the loop that runs it.
    std::optional<QCoro::Task<void>> running;
    auto runner = [&]() -> QCoro::Task<void> {
        try {
            co_await start();
        } catch (...) {
            // Kept for after the loop: it must still quit, and the timers and the probe must still
            // be stopped.
            error = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    // Started from within the loop, so the part before the first suspension is timed as an event
    // too. A coroutine that finished before exec() would have its quit ignored, and the loop would
    // never end.
    QTimer::singleShot(0, &loop, [&] { running.emplace(runner()); });

    s.clock.start();
    // Far enough before zero that the first event always opens a new stretch.
    s.lastEndNs = -kIdleBreakNs * 2;
    s.stretchStartNs = 0;
    s.maxBusyNs = 0;
    s.maxEventNs = 0;
    s.maxEventCpuNs = 0;
    s.maxCpuEvent.clear();
    s.depth = 0;
    // Armed only after the reset, so no figure of an earlier run is carried over.
    s.armed = true;
    sinceTick.start();
    ticker.start();
    sinceFineTick.start();
    fineTicker.start();
    loop.exec();
    ticker.stop();
    fineTicker.stop();
    // Catches a stall that ended with the loop, before another fine tick could come.
    noteStall();
    // The last gap, up to the end, counts too.
    out.maxTickGapMs = std::max(out.maxTickGapMs, double(sinceTick.nsecsElapsed()) / 1e6);
    s.armed = false;
    out.maxBusyMs = double(s.maxBusyNs) / 1e6;
    out.maxEventMs = double(s.maxEventNs) / 1e6;
    out.maxEventCpuMs = double(s.maxEventCpuNs) / 1e6;
    out.maxCpuEvent = s.maxCpuEvent;
    if (error)
        std::rethrow_exception(error);
    (void)done;
    return out;
}

// Points the app's storage at a temporary directory and then resets the cache manager, so a
// benchmark leaves the user's own data alone.
ScratchApp::ScratchApp()
{
    app();
    app_paths::setAppSupportDirForTesting(m_root.path());
    // A closed local port: a road that tries the service fails at once instead of leaving the host.
    AppConfig::setApiBaseUrl(QStringLiteral("http://127.0.0.1:9/api"));
    StatsCacheManager::resetForTesting();
}

ScratchApp::~ScratchApp()
{
    // The cache is reset while the temporary directory still exists, since members are destroyed
    // after this body. The empty path then ends the override.
    StatsCacheManager::resetForTesting();
    app_paths::setAppSupportDirForTesting(QString());
}

} // namespace bench_support
