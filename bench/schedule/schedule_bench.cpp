// The esports schedule: one character typed in the search field until the refiltered list is
// painted, over a thousand matches in memory and over the most the service's road reads.

#include "core/app_config.h"
#include "platform/app_paths.h"
#include "data/repositories/stats_repository.h"
#include "services/schedule/esports_schedule_state.h"
#include "services/schedule/schedule_source.h"
#include "ui/design/fonts.h"
#include "ui/design/motion.h"
#include "ui/schedule/esports_schedule_screen.h"
#include "ui/schedule/lazy_row_list.h"

#include "bench_support.h"

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// `count` matches over the next day between teams named in three languages, most of them
// streamed on one to three platforms.
QList<UpcomingMatch> matches(int count)
{
    // The 22 names include accented letters stored as UTF-8, so they must be read with fromUtf8;
    // fromLatin1 would turn each accent into two wrong characters.
    const char *teams[] = {"Tribe Gaming", "Queen Walkers", "Team Vitality", "MGP Esports", "Nova Esports",
                           "Spacestation Gaming", "ATN aTTaX", "Vivo Keyd Stars", "Los Grandes", "Fluxo Esports",
                           "Águias do Norte", "Dragões de São Paulo", "Los Cóndores", "Leones de Peñarol",
                           "Jaguares Ñandú", "Guerreiros da Amazônia", "Os Invictos", "Tropa do Trovão",
                           "Guerreiros do Norte", "Lobos del Sur", "Falcões Dourados", "Tigres de Bengala"};
    const char *competitions[] = {"Tarvok World Championship", "Tarvok Pro League", "Liga Brasileira de Tarvok",
                                  "Copa América de Clanes", "Open Qualifier", ""};
    const char *platforms[] = {"youtube", "twitch", "tiktok", "kick", "x"};
    // The fixed seed gives the same teams, streams and links on each run, so two runs are
    // comparable. Only the start times follow the clock.
    bench_support::SplitMix64 rng(62);
    // The list begins half an hour before now. With 1000 matches about 86 s apart, the first 21
    // have already started when the screen opens.
    const QDateTime start = QDateTime::currentDateTime().addSecs(-1800);
    const int teamCount = int(std::size(teams));
    QList<UpcomingMatch> out;
    for (int i = 0; i < count; ++i) {
        UpcomingMatch m;
        const int a = rng.below(teamCount);
        // The offset from a is between 1 and teamCount - 1, so a team never meets itself. With a =
        // 21 and a draw of 0 the sum is 22, which wraps to team 0.
        const int b = (a + 1 + rng.below(teamCount - 1)) % teamCount;
        m.matchId = QStringLiteral("M%1").arg(i);
        // The matches are spread evenly over 86400 s, plus up to 59 s of jitter: match 500 of 1000
        // starts about 43200 s after the first. The product is widened to 64 bits because an int
        // would overflow from i = 24856 on.
        m.startsAt = start.addSecs(qint64(i) * 86400 / count + rng.below(60));
        m.teamA = QString::fromUtf8(teams[a]);
        m.teamB = QString::fromUtf8(teams[b]);
        m.eloA = 1500 + rng.below(700);
        m.competition = QString::fromUtf8(competitions[rng.below(int(std::size(competitions)))]);
        // The draw is 0 to 3, so about a quarter of the matches have no stream.
        const int streamCount = rng.below(4);
        for (int k = 0; k < streamCount; ++k) {
            MatchStream s;
            s.name = QStringLiteral("Caster %1").arg(rng.below(12));
            // The bound is drawn afresh at each test. The first link is always added, a second
            // follows in two cases of three, and a third then in one of three, so a stream ends
            // with one to three links.
            for (int l = 0; l <= rng.below(3); ++l) {
                const QString p = QString::fromLatin1(platforms[rng.below(int(std::size(platforms)))]);
                s.links.append(StreamLink{p, QStringLiteral("https://example.org/%1/%2").arg(p).arg(i)});
            }
            m.streams.append(s);
        }
        // Derived from the list rather than drawn, so the flag and the streams cannot disagree.
        m.streamed = !m.streams.isEmpty();
        out.append(m);
    }
    return out;
}

// The same matches as the service sends them.
std::string replyOf(const QList<UpcomingMatch> &list)
{
    // Made an array explicitly, because a default json value is null and an empty list would then
    // be sent as null instead of [].
    nlohmann::json out = nlohmann::json::array();
    for (const UpcomingMatch &m : list) {
        nlohmann::json streams = nlohmann::json::array();
        for (const MatchStream &s : m.streams) {
            nlohmann::json links = nlohmann::json::array();
            for (const StreamLink &l : s.links)
                links.push_back({{"platform", l.platform.toStdString()}, {"url", l.url.toStdString()}});
            streams.push_back({{"name", s.name.toStdString()}, {"links", links}});
        }
        // Start times go out in UTC to the whole second. A missing eloA becomes null, while eloB
        // is null for every match, as the generator never sets it.
        out.push_back({{"matchId", m.matchId.toStdString()},
                       {"startsAt", m.startsAt.toUTC().toString(Qt::ISODate).toStdString()},
                       {"teamA", m.teamA.toStdString()},
                       {"teamB", m.teamB.toStdString()},
                       {"eloA", m.eloA ? nlohmann::json(*m.eloA) : nlohmann::json(nullptr)},
                       {"eloB", nullptr},
                       {"competition", m.competition.toStdString()},
                       {"competitionLogoUrl", nullptr},
                       {"streamed", m.streamed},
                       {"url", ""},
                       {"streams", streams}});
    }
    return out.dump();
}

void key(QWidget *target, int code, const QString &text)
{
    // The line edit inserts the event's text, while Backspace works through the key code and needs
    // none. sendEvent delivers at once and takes no ownership, so the events can live on the stack
    // and the field has changed when key() returns.
    QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &release);
}

// Types "e" into the empty search field or erases it again, then paints the window as the next
// frame shows it.
void typeAndPaint(benchmark::State &state, QWidget &window, EsportsScheduleScreen *screen)
{
    // Handles what showing and loading left in the queue, so that the first timed keystroke does
    // not pay for it.
    QCoreApplication::processEvents();
    QLineEdit *field = screen->searchField();
    field->setFocus();
    QImage frame(window.size(), QImage::Format_ARGB32_Premultiplied);
    bool typed = false;
    for (auto _ : state) {
        // The iterations alternate between narrowing the list and restoring it, so the reported
        // time is an average of both directions.
        if (typed)
            key(field, Qt::Key_Backspace, QString());
        else
            key(field, Qt::Key_E, QStringLiteral("e"));
        typed = !typed;
        // The list is rebuilt on the next turn of the loop.
        QCoreApplication::processEvents();
        // A second turn gives work queued during the first a chance to run before the paint.
        QCoreApplication::processEvents();
        // render() draws the window and its children into the image straight away, without waiting
        // for a repaint from the platform.
        window.render(&frame);
        benchmark::DoNotOptimize(frame.bits());
    }
    state.counters["budget_ms"] = 16;
    // Read after the loop, so these counts describe the list as the last iteration left it:
    // filtered by "e" after an odd number of iterations, whole after an even one.
    state.counters["built_rows"] = screen->rows()->builtCount();
    state.counters["rows"] = screen->rows()->count();
    state.counters["matches"] = double(screen->state().data().size());
}

// A schedule of matches in memory; nothing else is found.
class ListSource final : public ScheduleSource {
public:
    explicit ListSource(QList<UpcomingMatch> list) : m_list(std::move(list)) {}

    // A copy: co_return moves from what it is given.
    QCoro::Task<QList<UpcomingMatch>> matchesBetween(QDateTime, QDateTime) override
    {
        // The two dates are ignored: each request gets the whole list, whatever period the screen
        // asks for.
        co_return QList<UpcomingMatch>(m_list);
    }
    QCoro::Task<QList<UpcomingMatch>> upcomingMatches(QString) override { co_return {}; }
    QCoro::Task<QList<SearchHit>> searchClans(QString) override { co_return {}; }
    QCoro::Task<bool> registerClanWars(QString) override { co_return false; }

private:
    QList<UpcomingMatch> m_list;
};

bool loaded(EsportsScheduleScreen *screen)
{
    QElapsedTimer waited;
    waited.start();
    // No event loop runs inside a benchmark, so the load can only advance while events are pumped
    // here. The wait ends after 15 s, and a failed load and a timeout both return false.
    while (screen->state().status() == EsportsScheduleState::Status::loading && waited.elapsed() < 15000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return screen->state().status() == EsportsScheduleState::Status::loaded;
}

// The schedule at 1400 × 900 (three columns) over matches in memory.
void BM_ScheduleKeystrokeToPaintedFrame(benchmark::State &state)
{
    const QList<UpcomingMatch> list = matches(int(state.range(0)));
    QWidget window;
    window.resize(1400, 900);
    // The window owns the screen as its child and deletes it on leaving the function, including
    // through the early return.
    auto *screen = new EsportsScheduleScreen(std::make_shared<ListSource>(list), {}, {}, {}, 16, &window);
    screen->setGeometry(window.rect());
    window.show();
    // The size is checked as well, since a shortened list would give a figure that is too good.
    if (!loaded(screen) || screen->state().data().size() != list.size()) {
        state.SkipWithError("the matches did not load");
        return;
    }
    typeAndPaint(state, window, screen);
}
BENCHMARK(BM_ScheduleKeystrokeToPaintedFrame)->Arg(1000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Only the painting of that frame, nothing typed: what the keystroke's figure owes to the paint.
void BM_ScheduleFrameOnly(benchmark::State &state)
{
    // The same number of matches as the keystroke benchmark's argument, so that the two figures
    // can be set against each other.
    const QList<UpcomingMatch> list = matches(1000);
    QWidget window;
    window.resize(1400, 900);
    auto *screen = new EsportsScheduleScreen(std::make_shared<ListSource>(list), {}, {}, {}, 16, &window);
    screen->setGeometry(window.rect());
    window.show();
    if (!loaded(screen)) {
        state.SkipWithError("the matches did not load");
        return;
    }
    QCoreApplication::processEvents();
    QImage frame(window.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        window.render(&frame);
        benchmark::DoNotOptimize(frame.bits());
    }
}
BENCHMARK(BM_ScheduleFrameOnly)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The same over the sample service's road, which reads at most UpcomingMatch::kMaxMatches of a reply.
void BM_ScheduleKeystrokeToPaintedFrameFromTheService(benchmark::State &state)
{
    // A throwaway app folder for the cache.
    QTemporaryDir root;
    // Set before the repository exists, so that it starts out with the temporary folder.
    app_paths::setAppSupportDirForTesting(root.path());
    bench_support::ServiceProcess service{QStringLiteral(VELLORAN_SAMPLE_SERVICE)};
    // Exactly the limit: the whole reply should be kept, which the size check after loading
    // confirms.
    const int count = int(UpcomingMatch::kMaxMatches);
    if (service.base().isEmpty() ||
        !service.post(QStringLiteral("/_control/scenario"),
                      QByteArray::fromStdString(nlohmann::json({{"path", "/api/schedule/matches"},
                                                                {"count", 100},
                                                                {"status", 200},
                                                                {"body", "raw"},
                                                                {"rawBody", replyOf(matches(count))}})
                                                    .dump()))) {
        state.SkipWithError("the sample service did not start");
        return;
    }
    AppConfig::setApiBaseUrl(service.base() + QStringLiteral("/api"));
    // Declared before the window, so it is destroyed after it and outlives the screen that uses
    // it.
    StatsRepository repository;
    QWidget window;
    window.resize(1400, 900);
    auto *screen = new EsportsScheduleScreen(repository, {}, {}, {}, 16, &window);
    screen->setGeometry(window.rect());
    window.show();
    if (!loaded(screen) || screen->state().data().size() != count) {
        state.SkipWithError("the matches did not load");
        return;
    }
    typeAndPaint(state, window, screen);
    app_paths::setAppSupportDirForTesting(QString());
}
BENCHMARK(BM_ScheduleKeystrokeToPaintedFrameFromTheService)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char **argv)
{
    // Qt chooses its platform plugin while the application is constructed, so this must come
    // first. The offscreen plugin lets the benchmark run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    fonts::registerAll();
    // Forced before any screen is built, so that animations do not mix clock-driven work into the
    // timings.
    motion::setReducedOverride(true);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
