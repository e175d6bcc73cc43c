#pragma once

// Live wars: one short-lived entry per clan (fresh for 25 s), shared fetches under way, a pause of
// 20, 40 or 60 s after failures, one batch request when several clans are due, and the push
// channel, whose wars refresh the same entries.

#include "core/async/shared_task.h"
#include "data/models/live_war.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

class ApiClient;
class BoolNotifier;
class LiveWarHub;

// What LiveWarRoad::liveWarsWithFailures answers, keyed by normalised tag.
struct LiveWarsResult {
    QSet<QString> failed;
    QMap<QString, LiveWar> wars;
};

class LiveWarRoad : public QObject {
public:
    explicit LiveWarRoad(ApiClient &api);
    ~LiveWarRoad() override;

    // The war, or none when the service answered without one. Fails with the fetch's ApiException,
    // or at once with the recorded one while the clan is paused (unless forced).
    QCoro::Task<std::optional<LiveWar>> liveWar(QString clanTag, bool force);
    // Never fails as a whole: failing clans are in `failed`. Wars in preparation or in battle are
    // kept; ended ones only when they ended less than `endedWithin` ago.
    QCoro::Task<LiveWarsResult> liveWarsWithFailures(QStringList clanTags,
                                                     std::optional<std::chrono::milliseconds> endedWithin);
    // Subscribes to pushed wars of the clan; the function returned ends this subscription. Creates
    // the push channel on first use.
    std::function<void()> watch(const QString &clanTag, std::function<void(const LiveWar &)> callback);
    // True while the push connection is up. Creates the push channel on first use.
    BoolNotifier &hubConnected();
    // Pushed league wars go here (failures ignored).
    void setLeagueWarSink(std::function<void(const LiveWar &)> sink);
    // The wait before the one retry of a failed single fetch (1500 ms); none restores it.
    static void setRetryDelayForTesting(std::optional<qint64> ms);

private:
    struct LiveEntry {
        QDateTime at;
        std::optional<LiveWar> war;
    };
    struct LiveFailure {
        QDateTime at;
        int count = 0; // failures since the last success
        std::exception_ptr error;
    };
    // Per normalised tag: the war or none; absent when the map does not name the tag.
    using LiveBatch = std::optional<QHash<QString, std::optional<LiveWar>>>;
    using LiveFetch = SharedTask<std::optional<LiveWar>>;

    QCoro::Task<std::optional<LiveWar>> fetchLiveWar(QString tag);
    QCoro::Task<void> fetchLiveWarsBatch(QStringList tags);
    QCoro::Task<LiveBatch> requestLiveBatch(QStringList tags);
    QCoro::Task<std::optional<LiveWar>> liveFromBatch(QString tag, SharedTask<LiveBatch> batch);
    // Enters the task as the clan's fetch under way until it settles.
    LiveFetch enterLiveFetch(const QString &tag, QCoro::Task<std::optional<LiveWar>> task);
    bool needsLiveFetch(const QString &tag, const QDateTime &now) const;
    bool isLiveFresh(const QString &tag, const QDateTime &now) const;
    bool isLivePaused(const QString &tag, const QDateTime &now) const;
    void storeLiveWar(const QString &tag, std::optional<LiveWar> war);
    void recordLiveFailure(const QString &tag, std::exception_ptr error);
    void onPushedLiveWar(const QString &tag, const LiveWar &war);
    LiveWarHub &liveHub();

    ApiClient &m_api;
    QHash<QString, LiveEntry> m_liveWars;
    QHash<QString, LiveFetch> m_liveFetches;
    QHash<QString, LiveFailure> m_liveFailures;
    bool m_liveBatchUnsupported = false;
    std::function<void(const LiveWar &)> m_leagueWarSink;
    // Declared last of these: it goes first, before the state its push handler writes.
    std::shared_ptr<LiveWarHub> m_liveHub;
};
