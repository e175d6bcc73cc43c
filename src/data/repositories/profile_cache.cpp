#include "data/repositories/profile_cache.h"
#include "data/repositories/road_support.h"

#include "core/async/wait_at_most.h"
#include "core/async/worker.h"
#include "core/json/json_read.h"
#include "core/tag_form.h"
#include "core/time/clock.h"
#include "data/api_client.h"
#include "data/api_exception.h"
#include "data/cache/stats_cache.h"
#include "data/models/profiles.h"

#include <QPointer>

#include <memory>
#include <utility>

using road_support::pathSegment;
using road_support::unexpectedReplyMessage;

namespace {

QString profilePath(const QString &kind, const QString &normalizedTag)
{
    return QLatin1Char('/') + kind + QLatin1Char('/') +
           pathSegment(normalizedTag) + QStringLiteral("/profile");
}

QCoro::Task<bool> saveProfile(QString tag, json::Document reply, bool clan)
{
    const bool saved = clan ? co_await StatsCacheManager::saveClanProfile(std::move(tag), std::move(reply))
                            : co_await StatsCacheManager::savePlayerProfile(std::move(tag), std::move(reply));
    co_return saved;
}

// A profile reply: an object (no page turned into {"status": …}) that names a tag of the game.
bool isProfileReply(const json::Document &reply)
{
    return reply.root().is_object() && !road_support::isTextPage(reply) &&
           tag_form::looksLikeTag(json::readText(reply.root(), "tag"));
}

// The stored reply, converted; a reply that no longer converts counts as absent.
template <typename Profile>
std::optional<Profile> storedProfile(const QString &tag, bool clan)
{
    const auto stored =
        clan ? StatsCacheManager::getMemoryClanProfile(tag) : StatsCacheManager::getMemoryPlayerProfile(tag);
    if (!stored)
        return std::nullopt;
    return Profile::fromJson(stored->root());
}

// Never fails: every failure gives `cached`. Only a profile reply that converts and is small enough to
// store is saved and served, so that one bad reply cannot break every later call for the tag.
template <typename Profile>
QCoro::Task<std::optional<Profile>> fetchProfile(QPointer<ProfileCache> repo, QString path, QString tag,
                                                 bool clan, std::optional<Profile> cached)
{
    if (!repo)
        co_return cached;
    std::optional<Profile> out = cached;
    try {
        ApiClient::Query none;
        const json::Document reply = co_await repo->api().get(path, std::move(none));
        if (isProfileReply(reply)) {
            // A profile too large to store is refused like any reply that is not one.
            if (auto converted = Profile::fromJson(reply.root()); converted && co_await saveProfile(tag, reply, clan))
                out = std::move(converted);
        }
    } catch (...) {
        // The stored profile, or none, stands in.
    }
    co_return out;
}

template <typename Profile>
QCoro::Task<std::optional<Profile>> liveProfile(QPointer<ProfileCache> repo, QString path, QString tag,
                                                bool clan, bool forceRefresh)
{
    const std::optional<Profile> cached = storedProfile<Profile>(tag, clan);
    const auto savedAt =
        clan ? StatsCacheManager::clanProfileSavedAt(tag) : StatsCacheManager::playerProfileSavedAt(tag);
    const bool fresh = savedAt && Clock::current().msecsSinceEpoch() - savedAt->toMSecsSinceEpoch() <
                                      ProfileCache::kFreshSecs * 1000;
    if (!forceRefresh && cached && fresh)
        co_return cached;

    auto fetch = fetchProfile<Profile>(repo, std::move(path), tag, clan, cached);
    std::optional<Profile> result;
    if (cached) {
        auto raced = waitAtMost(std::move(fetch), ProfileCache::kWaitMs, cached);
        result = co_await std::move(raced);
    } else {
        result = co_await std::move(fetch);
    }
    co_return result;
}

} // namespace

ProfileCache::ProfileCache(ApiClient &api) : m_api(api) {}

QCoro::Task<std::optional<PlayerProfile>> ProfileCache::playerProfile(QString tag, bool forceRefresh)
{
    const QString normalized = tag_form::request(tag);
    return liveProfile<PlayerProfile>(QPointer<ProfileCache>(this),
                                      profilePath(QStringLiteral("players"), normalized), normalized, false,
                                      forceRefresh);
}

QCoro::Task<std::optional<ClanProfile>> ProfileCache::clanProfile(QString tag, bool forceRefresh)
{
    const QString normalized = tag_form::request(tag);
    return liveProfile<ClanProfile>(QPointer<ProfileCache>(this),
                                    profilePath(QStringLiteral("clans"), normalized), normalized, true,
                                    forceRefresh);
}

std::optional<PlayerProfile> ProfileCache::storedPlayerProfile(const QString &tag) const
{
    return storedProfile<PlayerProfile>(tag_form::request(tag), false);
}

namespace {

// The hits of a search reply, at most SearchHit::kMaxHits of them.
QList<SearchHit> searchHits(const json::Document &reply, bool clan)
{
    if (!reply.root().is_array())
        throw ApiException(unexpectedReplyMessage());
    QList<SearchHit> hits;
    for (const json::Element e : json::objects(reply.root(), SearchHit::kMaxHits)) {
        if (clan) {
            hits.append(SearchHit::fromClanJson(e));
            continue;
        }
        auto hit = SearchHit::fromPlayerJson(e);
        // A level of the wrong kind fails the whole search, as the one error type of data access.
        if (!hit)
            throw ApiException(unexpectedReplyMessage());
        hits.append(std::move(*hit));
    }
    return hits;
}

QCoro::Task<QList<SearchHit>> search(ApiClient &api, QString path, QString query, bool clan)
{
    ApiClient::Query q{{QStringLiteral("q"), query}};
    const json::Document reply = co_await api.get(path, std::move(q));
    // Read on a worker, so that a long reply never holds the loop.
    const auto read = [reply, clan] { return searchHits(reply, clan); };
    co_return co_await worker::run(read);
}

} // namespace

QCoro::Task<QList<SearchHit>> ProfileCache::searchClans(QString query)
{
    return search(m_api, QStringLiteral("/clans/search"), std::move(query), true);
}

QCoro::Task<QList<SearchHit>> ProfileCache::searchPlayers(QString query)
{
    return search(m_api, QStringLiteral("/players/search"), std::move(query), false);
}
