#pragma once

// Schedule, news, community rankings, medals and the army catalog: read-only content kept in
// memory for a short while (nothing on disk), so that switching tabs does not repeat requests.

#include "core/async/shared_task.h"
#include "data/models/schedule.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class ApiClient;

class FeedRoad : public QObject {
public:
    explicit FeedRoad(ApiClient &api);
    ~FeedRoad() override;

    // Never kept; fails with the client's ApiException, with the unexpected-reply text when the reply
    // is no array, and with an ApiException without status when a match's strict field is of the
    // wrong kind.
    QCoro::Task<QList<UpcomingMatch>> scheduleBetween(QDateTime from, QDateTime to);
    // Kept 60 s under the trimmed, lower-cased name; a blank name gives none without a request.
    // Fails like scheduleBetween and then keeps nothing.
    QCoro::Task<QList<UpcomingMatch>> upcomingMatches(QString teamName);
    // At most the first 3 posts when served from memory. A failed request gives the previous posts or
    // none; a reply that is no list of posts (or that the client could not decode) gives the previous
    // posts, and with none it fails.
    QCoro::Task<QList<NewsPost>> tarvokNews();
    // After the army catalog; none for a 404. A reply that is no object (or a page turned into
    // {"status": …}) fails with the unexpected-reply text; other failures reach the caller.
    QCoro::Task<std::optional<CommunityStats>> communityStats(CommunityStatsOptions options);
    // Callers within the lifetime get the same task, finished or not. A failed request gives empty
    // highlights; a reply that is no object (or that the client could not decode) fails. Either is
    // kept as briefly as empty highlights.
    SharedTask<CommunityHighlights> communityHighlights();
    // Completes when the army catalog is loaded or was tried (at most 5 s); never fails.
    QCoro::Task<void> ensureArmyCatalog();

private:
    QCoro::Task<CommunityHighlights> loadCommunityHighlights(quint64 generation);
    QCoro::Task<bool> loadArmyCatalog();

    struct UpcomingEntry {
        QDateTime at;
        QList<UpcomingMatch> matches;
    };
    struct NewsEntry {
        QDateTime at;
        QList<NewsPost> posts;
        qint64 ttlSecs = 0;
    };
    struct CommunityStatsEntry {
        QDateTime at;
        std::optional<CommunityStats> data;
    };
    struct HighlightsEntry {
        QDateTime at;
        SharedTask<CommunityHighlights> task;
        quint64 generation = 0;
    };

    ApiClient &m_api;
    QHash<QString, UpcomingEntry> m_upcoming;          // by lower-cased team
    QHash<QString, NewsEntry> m_news;                  // by language code
    QHash<bool, CommunityStatsEntry> m_communityStats; // by the previous-season flag
    std::optional<HighlightsEntry> m_highlights;
    quint64 m_highlightsGeneration = 0;
    std::optional<QDateTime> m_armyCatalogLoadedAt;
    qint64 m_armyCatalogLifetimeSecs = 1800;
    SharedTask<bool> m_armyCatalogLoad; // valid while a load is under way
    // The army catalog's own client: its whole request is limited to 5 s. Shared with the load under
    // way, so that a road going away does not abort the load that its callers still await.
    std::shared_ptr<ApiClient> m_catalogApi;
};
