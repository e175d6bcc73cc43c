// The esports schedule over a thousand matches served by the sample service: one character typed
// in the search field until the refiltered list is painted.

#include "core/app_config.h"
#include "platform/app_paths.h"
#include "data/repositories/stats_repository.h"
#include "services/schedule/esports_schedule_state.h"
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

// The sample service in a process of its own, on a free port.
class ServiceProcess {
public:
    ServiceProcess()
    {
        m_process.start(QStringLiteral(VELLORAN_SAMPLE_SERVICE), {QStringLiteral("--port"), QStringLiteral("0")});
        m_process.waitForStarted();
        while (m_base.isEmpty() && m_process.waitForReadyRead(10000)) {
            const QByteArray line = m_process.readLine().trimmed();
            if (line.startsWith("listening http://"))
                m_base = QString::fromLatin1(line.mid(10));
        }
    }
    ~ServiceProcess()
    {
        m_process.terminate();
        m_process.waitForFinished(5000);
    }
    QString base() const { return m_base; }

    // Posts a scenario to the control route and waits for the answer.
    bool addScenario(const nlohmann::json &scenario)
    {
        QNetworkAccessManager manager;
        QNetworkRequest request(QUrl(m_base + QStringLiteral("/_control/scenario")));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        QNetworkReply *reply = manager.post(request, QByteArray::fromStdString(scenario.dump()));
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        const bool ok = reply->error() == QNetworkReply::NoError;
        reply->deleteLater();
        return ok;
    }

private:
    QProcess m_process;
    QString m_base;
};

// A thousand matches over the next day between teams named in three languages, most of them
// streamed on one to three platforms.
std::string thousandMatches()
{
    const char *teams[] = {"Tribe Gaming", "Queen Walkers", "Team Vitality", "MGP Esports", "Nova Esports",
                           "Spacestation Gaming", "ATN aTTaX", "Vivo Keyd Stars", "Los Grandes", "Fluxo Esports",
                           "Águias do Norte", "Dragões de São Paulo", "Los Cóndores", "Leones de Peñarol",
                           "Jaguares Ñandú", "Guerreiros da Amazônia", "Os Invictos", "Tropa do Trovão",
                           "Guerreiros do Norte", "Lobos del Sur", "Falcões Dourados", "Tigres de Bengala"};
    const char *competitions[] = {"Tarvok World Championship", "Tarvok Pro League", "Liga Brasileira de Tarvok",
                                  "Copa América de Clanes", "Open Qualifier", ""};
    const char *platforms[] = {"youtube", "twitch", "tiktok", "kick", "x"};
    bench_support::SplitMix64 rng(62);
    const QDateTime start = QDateTime::currentDateTimeUtc().addSecs(-1800);
    nlohmann::json out = nlohmann::json::array();
    const int teamCount = int(std::size(teams));
    for (int i = 0; i < 1000; ++i) {
        const int a = rng.below(teamCount);
        const int b = (a + 1 + rng.below(teamCount - 1)) % teamCount;
        const QDateTime at = start.addSecs(qint64(i) * 86 + rng.below(60));
        nlohmann::json streams = nlohmann::json::array();
        const int streamCount = rng.below(4);
        for (int s = 0; s < streamCount; ++s) {
            nlohmann::json links = nlohmann::json::array();
            for (int l = 0; l <= rng.below(3); ++l) {
                const char *p = platforms[rng.below(int(std::size(platforms)))];
                links.push_back({{"platform", p}, {"url", std::string("https://example.org/") + p + "/" + std::to_string(i)}});
            }
            streams.push_back({{"name", "Caster " + std::to_string(rng.below(12))}, {"links", links}});
        }
        out.push_back({{"matchId", "M" + std::to_string(i)},
                       {"startsAt", at.toString(Qt::ISODate).toStdString()},
                       {"teamA", teams[a]},
                       {"teamB", teams[b]},
                       {"eloA", 1500 + rng.below(700)},
                       {"eloB", nullptr},
                       {"competition", competitions[rng.below(int(std::size(competitions)))]},
                       {"competitionLogoUrl", nullptr},
                       {"streamed", !streams.empty()},
                       {"url", ""},
                       {"streams", streams}});
    }
    return out.dump();
}

void key(QWidget *target, int code, const QString &text)
{
    QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &release);
}

// The schedule at 1400 × 900 (three columns) with a thousand matches loaded; each step types "e"
// into the empty search field or erases it again, then paints the window as the next frame shows it.
void BM_ScheduleKeystrokeToPaintedFrame(benchmark::State &state)
{
    // A throwaway app folder for the cache.
    QTemporaryDir root;
    app_paths::setAppSupportDirForTesting(root.path());
    ServiceProcess service;
    if (service.base().isEmpty() ||
        !service.addScenario({{"path", "/api/schedule/matches"}, {"count", 100}, {"status", 200}, {"body", "raw"},
                              {"rawBody", thousandMatches()}})) {
        state.SkipWithError("the sample service did not start");
        return;
    }
    AppConfig::setApiBaseUrl(service.base() + QStringLiteral("/api"));
    StatsRepository repository;
    QWidget window;
    window.resize(1400, 900);
    auto *screen = new EsportsScheduleScreen(repository, {}, {}, {}, 16, &window);
    screen->setGeometry(window.rect());
    window.show();
    QElapsedTimer waited;
    waited.start();
    while (screen->state().status() == EsportsScheduleState::Status::loading && waited.elapsed() < 15000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (screen->state().data().size() != 1000) {
        state.SkipWithError("the thousand matches did not load");
        return;
    }
    QCoreApplication::processEvents();
    QLineEdit *field = screen->searchField();
    field->setFocus();
    QImage frame(window.size(), QImage::Format_ARGB32_Premultiplied);
    bool typed = false;
    qint64 shown = 0;
    for (auto _ : state) {
        if (typed)
            key(field, Qt::Key_Backspace, QString());
        else
            key(field, Qt::Key_E, QStringLiteral("e"));
        typed = !typed;
        // The list is rebuilt on the next turn of the loop.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        window.render(&frame);
        benchmark::DoNotOptimize(frame.bits());
        shown += screen->state().filtered().size();
    }
    app_paths::setAppSupportDirForTesting(QString());
    state.counters["budget_ms"] = 16;
    state.counters["built_rows"] = screen->rows()->builtCount();
    state.counters["rows"] = screen->rows()->count();
    state.counters["matches_shown"] = benchmark::Counter(double(shown), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ScheduleKeystrokeToPaintedFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    fonts::registerAll();
    motion::setReducedOverride(true);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
