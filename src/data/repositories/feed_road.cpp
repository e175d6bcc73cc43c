/*
 * Loads match schedules, news, community figures and the army catalog from the service. Except for
 * scheduleBetween, which keeps nothing, a load normally starts only when no kept result is fresh
 * enough; the reply is then checked and its content read on a worker. The object may be destroyed
 * while a request runs, so results are stored only after a QPointer check. communityStats waits
 * for the army catalog before anything else, and callers that overlap share one load of the
 * highlights or the catalog.
 */
#include "data/repositories/feed_road.h"
#include "data/repositories/road_support.h"

#include "core/async/worker.h"
#include "core/json/json_read.h"
#include "core/l10n.h"
#include "core/time/clock.h"
#include "data/api_client.h"
#include "data/api_exception.h"
#include "data/ranked/ranked_catalog.h"

#include <QPointer>

#include <exception>

using road_support::requireArray;
using road_support::requireObject;
using road_support::youngerThan;

namespace {

constexpr qint64 kUpcomingLifetimeMs = 60 * 1000;
constexpr qint64 kNewsLifetimeSecs = 1800;
constexpr qint64 kNewsShortLifetimeSecs = 120;
constexpr qsizetype kNewsPosts = 3;
constexpr qint64 kCommunityLifetimeMs = 300 * 1000;
constexpr qint64 kCommunityNoneLifetimeMs = 60 * 1000;
constexpr qint64 kHighlightsLifetimeSecs = 1800;
// Empty highlights are kept only this long: their time is moved back so that they expire sooner.
constexpr qint64 kHighlightsEmptyLifetimeSecs = 60;
constexpr qint64 kCatalogLifetimeSecs = 1800;
constexpr qint64 kCatalogRetrySecs = 120;
constexpr std::chrono::milliseconds kCatalogLimit{5000};

// The UTC form the schedule route reads: 2026-12-15T12:00:00.000Z.
QString utcIso(const QDateTime &t)
{
    // The format writes no zone of its own, so the time must be converted before the Z is added:
    // 09:00 at UTC-3 becomes 12:00:00.000Z.
    return t.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
}

// The matches of a reply, read on a worker so that a long reply never holds the loop.
QCoro::Task<QList<UpcomingMatch>> matchesOf(json::Document reply)
{
    const auto read = [reply] { return UpcomingMatch::listFrom(reply.root()); };
    co_return co_await worker::run(read);
}

} // namespace

FeedRoad::FeedRoad(ApiClient &api) : m_api(api) {}

FeedRoad::~FeedRoad() = default;

QCoro::Task<QList<UpcomingMatch>> FeedRoad::scheduleBetween(QDateTime from, QDateTime to)
{
    const QString path = QStringLiteral("/schedule/matches");
    ApiClient::Query query{{QStringLiteral("from"), utcIso(from)}, {QStringLiteral("to"), utcIso(to)}};
    const json::Document reply = co_await m_api.get(path, std::move(query));
    requireArray(reply);
    co_return co_await matchesOf(reply);
}

QCoro::Task<QList<UpcomingMatch>> FeedRoad::upcomingMatches(QString teamName)
{
    const QString team = teamName.trimmed();
    if (team.isEmpty())
        co_return {};
    const QString key = team.toLower();
    if (const auto it = m_upcoming.constFind(key);
        it != m_upcoming.constEnd() && youngerThan(it->at, kUpcomingLifetimeMs))
        co_return it->matches;

    QPointer<FeedRoad> self(this);
    const QString path = QStringLiteral("/schedule/upcoming");
    ApiClient::Query query{{QStringLiteral("team"), team}};
    const json::Document reply = co_await m_api.get(path, std::move(query));
    // A failed request or a reply that is no list throws before the insert, so nothing is stored
    // and the next call asks again. An empty list is stored like any other.
    requireArray(reply);
    QList<UpcomingMatch> matches = co_await matchesOf(reply);
    if (self)
        m_upcoming.insert(key, UpcomingEntry{Clock::current().now(), matches});
    co_return matches;
}

QCoro::Task<QList<NewsPost>> FeedRoad::tarvokNews()
{
    // Read once, before the request, so that the posts are stored under the language they were
    // asked in even if it changes meanwhile.
    const QString lang = L10n::lang();
    if (const auto it = m_news.constFind(lang);
        it != m_news.constEnd() && youngerThan(it->at, it->ttlSecs * 1000) && it->posts.size() >= kNewsPosts)
        co_return it->posts.mid(0, kNewsPosts);

    QPointer<FeedRoad> self(this);
    std::optional<json::Document> reply;
    std::exception_ptr failure;
    try {
        const QString path = QStringLiteral("/news/tarvok-blog");
        ApiClient::Query query{{QStringLiteral("lang"), lang},
                               {QStringLiteral("limit"), QString::number(kNewsPosts)}};
        reply = co_await m_api.get(path, std::move(query));
        requireArray(*reply);
    } catch (...) {
        reply.reset();
        failure = std::current_exception();
    }
    if (reply) {
        const auto read = [doc = *reply] { return NewsPost::listFrom(doc.root()); };
        QList<NewsPost> posts = co_await worker::run(read);
        if (self) {
            const qint64 ttl = posts.isEmpty() ? kNewsShortLifetimeSecs : kNewsLifetimeSecs;
            m_news.insert(lang, NewsEntry{Clock::current().now(), posts, ttl});
        }
        co_return posts;
    }
    if (!self)
        co_return {};
    const QList<NewsPost> previous = m_news.value(lang).posts;
    // The earlier posts are stamped anew with 120 s to live: three kept posts are shown again
    // after a failure and requested anew only once that time is over.
    m_news.insert(lang, NewsEntry{Clock::current().now(), previous, kNewsShortLifetimeSecs});
    // With nothing to stand in, a reply that is no news is reported, not shown as "no news".
    if (previous.isEmpty() && road_support::isReplyFault(failure))
        std::rethrow_exception(failure);
    co_return previous.mid(0, kNewsPosts);
}

QCoro::Task<std::optional<CommunityStats>> FeedRoad::communityStats(CommunityStatsOptions options)
{
    QPointer<FeedRoad> self(this);
    // loadArmyCatalog turns a failed load into false, so a missing catalog may delay the figures
    // but does not stop them. Members are touched again only after the check of self below.
    co_await ensureArmyCatalog();
    if (!self)
        co_return std::nullopt;
    if (!options.force) {
        if (const auto it = m_communityStats.constFind(options.previous); it != m_communityStats.constEnd()) {
            // An empty optional is a kept answer too, stored after a 404, but for 60 s instead of
            // 300 s.
            const qint64 lifetime = it->data ? kCommunityLifetimeMs : kCommunityNoneLifetimeMs;
            if (youngerThan(it->at, lifetime))
                co_return it->data;
        }
    }

    std::optional<CommunityStats> stats;
    std::exception_ptr failure;
    try {
        const QString path = QStringLiteral("/community/stats");
        ApiClient::Query query{{QStringLiteral("season"),
                                options.previous ? QStringLiteral("previous") : QStringLiteral("current")}};
        const json::Document reply = co_await m_api.get(path, std::move(query));
        requireObject(reply);
        const auto read = [reply] { return CommunityStats::fromJson(reply.root()); };
        stats = co_await worker::run(read);
    } catch (const ApiException &e) {
        // A 404 is taken as "no figures for this season", not as a failure. Other failures are
        // thrown on and leave the kept entry as it was.
        if (e.statusCode() != 404)
            failure = std::current_exception();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        std::rethrow_exception(failure);
    if (self)
        m_communityStats.insert(options.previous, CommunityStatsEntry{Clock::current().now(), stats});
    co_return stats;
}

SharedTask<CommunityHighlights> FeedRoad::communityHighlights()
{
    if (m_highlights && youngerThan(m_highlights->at, kHighlightsLifetimeSecs * 1000))
        return m_highlights->task;
    // The entry exists before the load starts, so that a load ending at once still finds it.
    const quint64 generation = ++m_highlightsGeneration;
    m_highlights = HighlightsEntry{Clock::current().now(), {}, generation};
    SharedTask<CommunityHighlights> task(loadCommunityHighlights(generation));
    // The load may already have ended here and moved the entry's time back; only the task is set,
    // so that earlier expiry stays.
    if (m_highlights && m_highlights->generation == generation)
        m_highlights->task = task;
    return task;
}

QCoro::Task<CommunityHighlights> FeedRoad::loadCommunityHighlights(quint64 generation)
{
    QPointer<FeedRoad> self(this);
    CommunityHighlights highlights;
    std::exception_ptr failure;
    try {
        const QString path = QStringLiteral("/community/highlights");
        const json::Document reply = co_await m_api.get(path);
        requireObject(reply);
        const auto read = [reply] { return CommunityHighlights::fromJson(reply.root()); };
        highlights = co_await worker::run(read);
    } catch (...) {
        failure = std::current_exception();
    }
    // A failure is kept as briefly as empty highlights, then asked again. A failed request gives empty
    // highlights; a reply that is no highlights fails.
    if (self && highlights.isEmpty() && m_highlights && m_highlights->generation == generation) {
        // The time is set to 1800 - 60 = 1740 s ago, which leaves the entry 60 s. The generation
        // check above keeps a slow load from shortening the life of a newer entry.
        m_highlights->at =
            Clock::current().now().addSecs(-(kHighlightsLifetimeSecs - kHighlightsEmptyLifetimeSecs));
    }
    if (road_support::isReplyFault(failure))
        std::rethrow_exception(failure);
    co_return highlights;
}

QCoro::Task<void> FeedRoad::ensureArmyCatalog()
{
    if (m_armyCatalogLoadedAt && youngerThan(*m_armyCatalogLoadedAt, m_armyCatalogLifetimeSecs * 1000))
        co_return;
    // The running load is copied because loadArmyCatalog clears the member when it ends, while
    // callers may still be waiting on it.
    if (m_armyCatalogLoad.isValid() && !m_armyCatalogLoad.isDone()) {
        const SharedTask<bool> running = m_armyCatalogLoad;
        co_await running;
        co_return;
    }
    const SharedTask<bool> load(loadArmyCatalog());
    // A load that ended at once has already cleared the member; storing it now would put a
    // finished task back.
    if (!load.isDone())
        m_armyCatalogLoad = load;
    co_await load;
}

namespace {

// The worker's job: the catalog's maps read from its reply.
struct ReadCatalog {
    json::Document reply;

    std::shared_ptr<const ArmyCatalogExtras::Maps> operator()() const { return ArmyCatalogExtras::read(reply.root()); }
};

} // namespace

QCoro::Task<bool> FeedRoad::loadArmyCatalog()
{
    // The catalog has a client of its own, made at the first load and kept, so that its 5000 ms
    // limit does not touch the requests of m_api.
    if (!m_catalogApi) {
        ApiClient::Timeouts limits;
        limits.get = kCatalogLimit;
        m_catalogApi = std::make_shared<ApiClient>(limits);
    }
    // This copy keeps the client alive through the request if the object is destroyed meanwhile.
    const std::shared_ptr<ApiClient> client = m_catalogApi;
    QPointer<FeedRoad> self(this);
    bool loaded = false;
    try {
        const QString path = QStringLiteral("/army-catalog");
        ReadCatalog job{co_await client->get(path)};
        // Only a reply carrying the "extras" list counts as loaded; anything else is unreadable.
        std::shared_ptr<const ArmyCatalogExtras::Maps> maps = co_await worker::runLong(job);
        worker::release(std::move(job.reply));
        if (maps) {
            worker::release(ArmyCatalogExtras::install(std::move(maps)));
            loaded = true;
        }
    } catch (...) {
        loaded = false;
    }
    // A failure is stamped too, so that a failed load is tried again after 120 s rather than at
    // each call.
    if (self) {
        m_armyCatalogLifetimeSecs = loaded ? kCatalogLifetimeSecs : kCatalogRetrySecs;
        m_armyCatalogLoadedAt = Clock::current().now();
        m_armyCatalogLoad = SharedTask<bool>();
    }
    co_return loaded;
}
