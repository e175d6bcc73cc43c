/*
 * Keeps the league seasons of clans in a blob store and brings them up to date from fetched
 * replies and pushed wars. Coroutines that touch the blobs take a turn from m_turns first, so
 * one's read and write are not interleaved with another's; the helpers seasonKeys, read,
 * loadNewest, write and purge take none and count on the caller holding it. open shows the stored
 * season, fetches with no turn held, then reads the store again and merges the reply into it.
 * After a change to a season, open and ingestLiveWar raise m_revision through notify.
 */
#include "data/league/league_store.h"

#include "core/time/clock.h"
#include "data/api_exception.h"
#include "data/cache/cache_blob_store.h"
#include "data/cache/file_cache_blob_store.h"
#include "data/cache/prefs_cache_blob_store.h"
#include "data/models/live_war.h"
#include "platform/app_paths.h"

#include <algorithm>
#include <functional>

using cwl_analyzer::normalizeTag;

LeagueStore::LeagueStore(std::unique_ptr<CacheBlobStore> blobs) : m_blobs(std::move(blobs)) {}

LeagueStore::~LeagueStore() = default;

// Files under the app's support directory are preferred; when there is no such directory the
// preferences are used, with ownsKey to tell this store's keys by their prefix.
std::shared_ptr<LeagueStore> LeagueStore::standard()
{
    const QString dir = app_paths::appSupportDir();
    std::unique_ptr<CacheBlobStore> blobs;
    if (!dir.isEmpty())
        blobs = std::make_unique<FileCacheBlobStore>(dir + QStringLiteral("/league_cache"));
    else
        blobs = std::make_unique<PrefsCacheBlobStore>(&LeagueStore::ownsKey);
    return std::make_shared<LeagueStore>(std::move(blobs));
}

bool LeagueStore::ownsKey(const QString &key)
{
    return key.startsWith(league_entry::kPrefix);
}

void LeagueStore::notify()
{
    m_revision.increment();
}

// Taking the tag by value matters: the copy lives in the coroutine's frame, while a reference
// could dangle after the first co_await.
QCoro::Task<QStringList> LeagueStore::seasonKeys(QString tag)
{
    const QString prefix = league_entry::clanPrefix(tag);
    const QStringList all = co_await m_blobs->keys();
    QStringList out;
    for (const QString &key : all) {
        // The not-in-league marker has the same prefix as the seasons and would otherwise pass for
        // one.
        if (key.startsWith(prefix) && !key.endsWith(QLatin1String(".none")))
            out.append(key);
    }
    // Season texts are year, hyphen, two-digit month: the newest sorts first.
    std::sort(out.begin(), out.end(), std::greater<QString>());
    co_return out;
}

// A failed read gives none just like a missing or unreadable entry, so callers have one case to
// handle.
QCoro::Task<std::optional<LeagueSnapshot>> LeagueStore::read(QString key, QString tag, QString season)
{
    std::optional<QByteArray> bytes;
    try {
        bytes = co_await m_blobs->readUtf8(key);
    } catch (...) {
        co_return std::nullopt;
    }
    if (!bytes)
        co_return std::nullopt;
    co_return league_entry::decode(std::string_view(bytes->constData(), std::size_t(bytes->size())), tag,
                                   season, Clock::current().now());
}

// Only the newest key is tried: when its entry does not read, the result is none and no older
// season takes its place.
QCoro::Task<std::optional<LeagueSnapshot>> LeagueStore::loadNewest(QString tag)
{
    const QStringList keys = co_await seasonKeys(tag);
    if (keys.isEmpty())
        co_return std::nullopt;
    // What follows the prefix is the season: "cwl.2PP.2024-05" without the 8 characters of
    // "cwl.2PP." leaves "2024-05".
    const QString season = keys.first().mid(league_entry::clanPrefix(tag).size());
    std::optional<LeagueSnapshot> newest = co_await read(keys.first(), tag, season);
    co_return newest;
}

QCoro::Task<void> LeagueStore::write(LeagueSnapshot snapshot)
{
    if (!m_swept) {
        // Set before the wait, so the sweep is tried once per store even when it fails.
        m_swept = true;
        try {
            co_await m_blobs->removeLeftovers();
        } catch (...) {
            // They are only files that no key names.
        }
    }
    const QString key = league_entry::seasonKey(snapshot.tag, snapshot.season);
    QByteArray bytes = league_entry::encode(snapshot);
    // An error here is not caught and reaches the caller, so open neither purges nor notifies
    // after a failed write.
    co_await m_blobs->writeUtf8(key, std::move(bytes));
}

QCoro::Task<void> LeagueStore::purge(QString tag)
{
    const QStringList keys = co_await seasonKeys(tag);
    // The keys come newest first, so starting at kSeasonsKept spares that many of the latest
    // seasons.
    for (qsizetype i = kSeasonsKept; i < keys.size(); ++i) {
        const QString key = keys[i];
        co_await m_blobs->remove(key);
    }
}

QCoro::Task<std::optional<LeagueSnapshot>> LeagueStore::load(QString tag)
{
    // Holds the store alive while this coroutine is suspended, even if the last outside owner lets
    // go. It is null when no shared_ptr owns the store.
    const std::shared_ptr<LeagueStore> keep = weak_from_this().lock();
    const QString clan = normalizeTag(tag);
    auto wait = m_turns.lock();
    const AsyncMutex::Turn turn = co_await wait;
    std::optional<LeagueSnapshot> newest = co_await loadNewest(clan);
    co_return newest;
}

// A marker that is missing, unreadable or fails to load answers false, so a storage problem is not
// taken for "not in league".
QCoro::Task<bool> LeagueStore::knownNotInLeague(QString tag)
{
    const std::shared_ptr<LeagueStore> keep = weak_from_this().lock();
    const QString clan = normalizeTag(tag);
    auto wait = m_turns.lock();
    const AsyncMutex::Turn turn = co_await wait;
    std::optional<QByteArray> bytes;
    try {
        const QString key = league_entry::noneKey(clan);
        bytes = co_await m_blobs->readUtf8(key);
    } catch (...) {
        co_return false;
    }
    if (!bytes)
        co_return false;
    const auto checkedAt =
        league_entry::markerTime(std::string_view(bytes->constData(), std::size_t(bytes->size())));
    if (!checkedAt)
        co_return false;
    // Positive when the marker lies in the past, negative when it is dated ahead of the clock.
    const qint64 ageMs = checkedAt->msecsTo(Clock::current().now());
    // A marker from a clock that ran far ahead would otherwise hold for hours beyond its life.
    co_return ageMs >= -kMarkerLifeSecs * 1000 && ageMs < kMarkerLifeSecs * 1000;
}

QCoro::Task<LeagueOpen> LeagueStore::open(QString tag, Fetch fetch, OnCached onCached)
{
    const std::shared_ptr<LeagueStore> keep = weak_from_this().lock();
    const QString clan = normalizeTag(tag);
    std::optional<LeagueSnapshot> stored;
    {
        // The inner block ends the turn before the callback and the request, so other calls are
        // not held up by the network.
        auto wait = m_turns.lock();
        const AsyncMutex::Turn turn = co_await wait;
        stored = co_await loadNewest(clan);
    }
    if (stored && onCached)
        onCached(*stored);

    // The request runs outside the turn: a push meanwhile is merged, and kept unless the reply
    // brings the same war again.
    const QStringList known = stored ? stored->endedWarTags() : QStringList();
    std::optional<LeagueResponse> response;
    try {
        // The call itself is inside the try too: a fetch that throws before it returns a task is
        // handled like a failed request.
        auto request = fetch(clan, known);
        response = co_await std::move(request);
    } catch (...) {
        co_return LeagueOpen{stored, std::current_exception(), false};
    }

    auto wait = m_turns.lock();
    const AsyncMutex::Turn turn = co_await wait;
    const QDateTime now = Clock::current().now();
    // Read again because a push may have changed the entry during the request; merging into
    // `stored` would lose that change.
    const std::optional<LeagueSnapshot> current = co_await loadNewest(clan);
    // A request that succeeds without a response means the clan is in no league.
    if (!response) {
        // A season of this UTC month is trusted over the answer.
        if (current && current->season.startsWith(league_entry::monthPrefix(now)))
            co_return LeagueOpen{current, nullptr, false};
        const QString key = league_entry::noneKey(clan);
        QByteArray marker = league_entry::encodeMarker(now);
        co_await m_blobs->writeUtf8(key, std::move(marker));
        co_return LeagueOpen{std::nullopt, nullptr, true};
    }

    const QString season = json::readText(response->group.root(), "season");
    // Without a season there is no key to write under, so the store stays as it is and the caller
    // gets the earlier snapshot with an error.
    if (season.isEmpty()) {
        const ApiException noSeason(QStringLiteral("grupo sem temporada"));
        co_return LeagueOpen{stored, std::make_exception_ptr(noSeason), false};
    }
    // The known ended wars are not sent again: they stay as stored. A new season starts empty.
    CwlRawWars wars;
    // With A, B and C stored and C and D in the reply, the result holds A and B as stored, C as
    // replied, and D.
    if (current && current->season == season)
        wars = current->wars;
    for (const auto &[key, doc] : response->wars)
        wars[normalizeTag(key)] = doc;
    LeagueSnapshot fresh;
    fresh.tag = clan;
    fresh.season = season;
    fresh.savedAt = response->fetchedAt.value_or(now);
    fresh.group = response->group;
    fresh.wars = std::move(wars);
    co_await write(fresh);
    // Comes after the write, so the season just stored counts among those kept.
    co_await purge(clan);
    try {
        const QString key = league_entry::noneKey(clan);
        co_await m_blobs->remove(key);
    } catch (...) {
        // A marker left behind stops counting after its life.
    }
    notify();
    co_return LeagueOpen{std::move(fresh), nullptr, false};
}

// One pushed war can change several entries, since each stored clan of the group has its own copy
// of the season. All keys are therefore searched by season, and an entry is changed only when its
// group lists the war.
QCoro::Task<void> LeagueStore::ingestLiveWar(LiveWar war)
{
    const std::shared_ptr<LeagueStore> keep = weak_from_this().lock();
    // Without a war tag, a season and the raw document the push cannot be placed or merged.
    if (!war.isLeague() || war.warTag.isEmpty() || war.season.isEmpty() || !war.leagueJson)
        co_return;
    const QString warTag = normalizeTag(war.warTag);
    const QString ending = QLatin1Char('.') + war.season;
    auto wait = m_turns.lock();
    const AsyncMutex::Turn turn = co_await wait;
    const QStringList keys = co_await m_blobs->keys();
    bool changed = false;
    for (const QString &key : keys) {
        const qsizetype prefixLength = league_entry::kPrefix.size();
        // The size test covers prefix and ending sharing a dot: "cwl.2024-05" passes both text
        // tests but has 11 characters, fewer than 4 + 8, and the length for mid would be -1.
        if (!key.startsWith(league_entry::kPrefix) || !key.endsWith(ending) ||
            key.size() < prefixLength + ending.size())
            continue;
        // For "cwl.2PP.2024-05" the middle is 15 - 4 - 8 = 3 characters, "2PP", and normalizeTag
        // puts back the "#" that tagKey removed.
        const QString clan = normalizeTag(key.mid(prefixLength, key.size() - prefixLength - ending.size()));
        const std::optional<LeagueSnapshot> snapshot = co_await read(key, clan, war.season);
        if (!snapshot)
            continue;
        // CwlGroup normalises the war tags of its rounds, so they can be compared with the
        // normalised warTag.
        const CwlGroup group = CwlGroup::fromJson(snapshot->group.root());
        const bool listed = std::any_of(group.rounds.begin(), group.rounds.end(),
                                        [&](const QStringList &round) { return round.contains(warTag); });
        if (!listed)
            continue;
        const json::Document *storedWar = snapshot->wars.find(warTag);
        const json::Document entry = league_entry::liveEntry(*war.leagueJson, storedWar);
        // A push that brings nothing new is neither written nor announced, and the entry keeps its
        // savedAt.
        if (storedWar && storedWar->compact() == entry.compact())
            continue;
        LeagueSnapshot updated = *snapshot;
        updated.savedAt = war.fetchedAt.value_or(Clock::current().now());
        updated.wars[warTag] = entry;
        co_await write(updated);
        changed = true;
    }
    // One notice covers all the entries changed in the loop.
    if (changed)
        notify();
}

QCoro::Task<void> LeagueStore::clear()
{
    const std::shared_ptr<LeagueStore> keep = weak_from_this().lock();
    auto wait = m_turns.lock();
    // Waiting for the turn keeps the wipe from falling between the read and the write of another
    // call's turn.
    const AsyncMutex::Turn turn = co_await wait;
    co_await m_blobs->clear();
}
