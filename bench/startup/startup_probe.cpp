// The other half of the start-up benchmark: "prepare" fills the app folder (under XDG_DATA_HOME,
// where the app looks) with 3 saved clans, 2 saved players and their cached wars, and fails when
// saving refuses one; "empty" shows an empty 1280 × 720 window and prints, like the app under
// VELLORAN_STARTUP_REPORT, the monotonic time at the end of its first frame and the resident
// memory after 2 s of idling.
#include "bench_support.h"
#include "data/cache/stats_cache.h"
#include "data/models/date_period.h"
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
QCoro::Task<bool> prepare()
{
    SavedTagsState clans(SavedTagsState::kClanStorageKey, SavedTagsState::kClanMaxItems);
    SavedTagsState players(SavedTagsState::kPlayerStorageKey);
    co_await clans.init();
    co_await players.init();
    co_await StatsCacheManager::init();
    const QDateTime now = QDateTime::currentDateTime();
    for (int i = 0; i < 3; ++i) {
        const QString tag = bench_support::clanTag(i);
        clans.add(tag, QStringLiteral("Clan %1").arg(i));
        co_await StatsCacheManager::mergeAndSaveClanWars(tag, bench_support::clanWars(300, i, now),
                                                         DatePeriod::currentMonth(), true);
    }
    for (int i = 0; i < 2; ++i) {
        const QString tag = bench_support::playerTag(i);
        players.add(tag, QStringLiteral("Player %1").arg(i));
        co_await StatsCacheManager::mergeAndSavePlayerRecords(
            tag, bench_support::playerRecords(300, i, now), DatePeriod::currentMonth(), true);
    }
    clans.select(bench_support::clanTag(0));
    players.select(bench_support::playerTag(0));
    QTimer settle;
    settle.setSingleShot(true);
    settle.start(300);
    co_await settle;
    co_return clans.items().size() == 3 && players.items().size() == 2;
}

} // namespace

int main(int argc, char **argv)
{
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (mode != "prepare" && mode != "empty") {
        std::fprintf(stderr, "usage: %s prepare | empty\n", argv[0]);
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
    // The closure outlives its coroutine: it is a local of main.
    auto run = []() -> QCoro::Task<void> {
        const bool saved = co_await prepare();
        if (!saved)
            std::fprintf(stderr, "the saved profile was refused\n");
        QCoreApplication::exit(saved ? 0 : 1);
    };
    auto task = run();
    const int code = app.exec();
    PreferencesStore::setInstance(nullptr);
    return code;
}
