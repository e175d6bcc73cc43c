// The other half of the start-up benchmark: "prepare API CLANS PLAYERS" fills the app folder (under
// XDG_DATA_HOME, where the app looks) with the saved clans and players (tags joined by ",") and
// their cached wars, fetched from the statistics service at API as the app fetches them, and fails
// when saving refuses one or a fetch fails; "empty" shows an empty 1280 × 720 window and prints, like the app under
// VELLORAN_STARTUP_REPORT, the monotonic time at the end of its first frame and the resident
// memory after 2 s of idling.
#include "core/app_config.h"
#include "core/async/worker.h"
#include "data/cache/stats_cache.h"
#include "data/models/clan_summary.h"
#include "data/models/date_period.h"
#include "data/models/player_summary.h"
#include "data/repositories/stats_repository.h"
#include "main/preferences_file.h"
#include "platform/file_preferences_store.h"
#include "state/saved_tags_state.h"

#include <QApplication>
#include <QCoroTimer>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdio>

namespace {

double residentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

class FirstPaint : public QObject {
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            QTimer::singleShot(0, this, [] {
                const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                    std::chrono::steady_clock::now().time_since_epoch())
                                    .count();
                QTimer::singleShot(2000, [ns] {
                    std::printf("{\"frameMonotonicNs\":%lld,\"rssMB\":%.1f}\n",
                                static_cast<long long>(ns), residentMegabytes());
                    std::fflush(stdout);
                    QCoreApplication::quit();
                });
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_seen = false;
};

// Whether the stores took every tag: a profile that saving refused would time an empty start.
QCoro::Task<bool> prepare(QString api, QStringList clanTags, QStringList playerTags)
{
    AppConfig::setApiBaseUrl(api);
    SavedTagsState clans(SavedTagsState::kClanStorageKey, SavedTagsState::kClanMaxItems);
    SavedTagsState players(SavedTagsState::kPlayerStorageKey);
    co_await clans.init();
    co_await players.init();
    co_await StatsCacheManager::init();
    StatsRepository repository;
    const DatePeriod period = DatePeriod::lastDays(62);
    try {
        // A summary's road syncs the wars into the stats cache as the app's first visit does.
        for (const QString &tag : clanTags) {
            clans.add(tag, tag);
            co_await repository.getClanSummary(tag, period);
        }
        for (const QString &tag : playerTags) {
            players.add(tag, tag);
            co_await repository.getPlayerSummary(tag, period);
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "fetch failed: %s\n", e.what());
        co_return false;
    }
    clans.select(clanTags.value(0));
    players.select(playerTags.value(0));
    QTimer settle;
    settle.setSingleShot(true);
    settle.start(300);
    co_await settle;
    worker::waitForDone();
    co_return clans.items().size() == clanTags.size() && players.items().size() == playerTags.size();
}

} // namespace

int main(int argc, char **argv)
{
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if ((mode != "prepare" || argc != 5) && mode != "empty") {
        std::fprintf(stderr, "usage: %s prepare API CLANS PLAYERS | empty\n", argv[0]);
        return 2;
    }
    QApplication app(argc, argv);
    if (mode == "empty") {
        FirstPaint probe;
        QWidget window;
        window.setGeometry(10, 10, 1280, 720);
        window.installEventFilter(&probe);
        window.show();
        return app.exec();
    }
    QApplication::setOrganizationName(QStringLiteral("Velloran"));
    QApplication::setApplicationName(QStringLiteral("Velloran"));
    auto prefs = openUserPreferences();
    PreferencesStore::setInstance(prefs.get());
    const QString api = QString::fromLocal8Bit(argv[2]);
    const QStringList clanTags = QString::fromLocal8Bit(argv[3]).split(u',', Qt::SkipEmptyParts);
    const QStringList playerTags = QString::fromLocal8Bit(argv[4]).split(u',', Qt::SkipEmptyParts);
    // The closure outlives its coroutine: it is a local of main.
    auto run = [&]() -> QCoro::Task<void> {
        const bool saved = co_await prepare(api, clanTags, playerTags);
        if (!saved)
            std::fprintf(stderr, "the saved profile was refused\n");
        QCoreApplication::exit(saved ? 0 : 1);
    };
    auto task = run();
    const int code = app.exec();
    PreferencesStore::setInstance(nullptr);
    return code;
}
