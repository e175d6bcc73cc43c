// Start-up, preload, cached profiles, ranked overviews and reset of StatsCacheManager.

#include "core/async/worker.h"
#include "core/json/json_read.h"
#include "core/json/json_write.h"
#include "core/time/clock.h"
#include "core/time/iso8601.h"
#include "data/cache/stats_cache.h"
#include "data/cache/stats_cache_state.h"
#include "platform/preferences_store.h"

#include <algorithm>
#include <exception>

using namespace stats_cache;

namespace {

struct Noted {
    QString key;
    std::optional<QDateTime> savedAt;
};

// Removes what lies beyond the cap after sorting: with 32 clan entries and a cap of 30, those at
// index 30 and 31 go. The list is taken by value, so the keys referred to below stay alive in the
// coroutine's frame across each await.
QCoro::Task<void> enforceCap(CacheBlobStore &store, std::vector<Noted> list, int cap, bool clanGroup)
{
    if (int(list.size()) <= cap)
        co_return;
    // Newest first; an entry without a saved time counts as the oldest.
    std::stable_sort(list.begin(), list.end(), [](const Noted &a, const Noted &b) {
        const qint64 ta = a.savedAt ? a.savedAt->toMSecsSinceEpoch() : 0;
        const qint64 tb = b.savedAt ? b.savedAt->toMSecsSinceEpoch() : 0;
        return ta > tb;
    });
    CacheState &s = state();
    for (size_t i = size_t(cap); i < list.size(); ++i) {
        const QString &key = list[i].key;
        try {
            co_await store.remove(key);
        } catch (...) {
            // The entry is still stored, so its sync day and saved time stay in memory too. No
            // other entry is removed in its place.
            continue;
        }
        (clanGroup ? s.memClanSyncTo : s.memPlayerSyncTo).remove(key);
        (clanGroup ? s.memClanSavedAt : s.memPlayerSavedAt).remove(key);
    }
}

std::optional<QString> prefString(PreferencesStore &prefs, const QString &key)
{
    try {
        return prefs.getString(key);
    } catch (const PreferencesError &) {
        return std::nullopt;
    }
}

// The profile of an entry text, with its saved time; none when the text is not an entry.
struct ReadProfile {
    json::Document data;
    std::optional<QDateTime> savedAt;
};
std::optional<ReadProfile> profileOfEntry(const QString &text)
{
    // This counts UTF-16 units while saveProfile counts UTF-8 bytes. A text has at least as many
    // bytes as units, so an entry accepted there is not refused here.
    if (text.size() > StatsCacheManager::kMaxProfileBytes)
        return std::nullopt;
    const QByteArray utf8 = text.toUtf8();
    const auto doc = json::Document::parse(std::string_view(utf8.constData(), size_t(utf8.size())));
    if (!doc)
        return std::nullopt;
    const json::Value data = json::member(doc->root(), "data");
    if (!json::isObject(data))
        return std::nullopt;
    // The member is written out and parsed again so that the root of the result is the profile
    // itself, not the entry around it.
    const auto profile = json::Document::parse(json::compact(*data));
    if (!profile)
        return std::nullopt;
    return ReadProfile{*profile, StatsCacheManager::readMeta(text).savedAt};
}

// Builds the entry text first, since the size limit applies to the whole entry and a refusal must
// leave both memory and store as they were. Memory is updated before the write is awaited, so the
// getters give the new profile while it is still being stored. The result is true even when that
// write fails.
QCoro::Task<bool> saveProfile(QString key, json::Document profile, bool clan)
{
    CacheState &s = state();
    const QDateTime now = Clock::current().now();
    // The saved time comes before the data so that readMeta finds it in the head, however long the
    // profile is.
    const std::string text = "{\"savedAt\":" + json::Ordered(iso8601::write(now).toStdString()).dump() +
                             ",\"data\":" + profile.compact() + "}";
    if (qsizetype(text.size()) > StatsCacheManager::kMaxProfileBytes)
        co_return false;
    (clan ? s.clanProfiles : s.playerProfiles).insert(key, profile);
    (clan ? s.clanProfileSavedAt : s.playerProfileSavedAt).insert(key, now);
    try {
        co_await blobs().write(key, QString::fromStdString(text));
    } catch (...) {
        // Memory keeps the new profile.
    }
    co_return true;
}

std::optional<json::Document> heldProfile(const QHash<QString, json::Document> &map, const QString &key)
{
    auto it = map.constFind(key);
    if (it == map.constEnd())
        return std::nullopt;
    return *it;
}

std::optional<QDateTime> heldTime(const QHash<QString, QDateTime> &map, const QString &key)
{
    auto it = map.constFind(key);
    if (it == map.constEnd())
        return std::nullopt;
    return *it;
}

} // namespace

QCoro::Task<void> StatsCacheManager::init()
{
    try {
        PreferencesStore &prefs = PreferencesStore::instance();
        CacheBlobStore &store = blobs();
        try {
            co_await store.removeLeftovers();
        } catch (...) {
            // Left for the next start.
        }
        // The window constant is 64 bits wide, which the product needs: 5356800 * 1000 is
        // 5356800000 milliseconds, more than 32 bits can hold.
        const qint64 cutoff = Clock::current().msecsSinceEpoch() - kKeepWindowSecs * 1000;
        // An entry without a saved time is not dropped for its age; enforceCap merely ranks it
        // last.
        const auto beforeCutoff = [cutoff](const std::optional<QDateTime> &t) {
            return t && t->toMSecsSinceEpoch() < cutoff;
        };

        if (isFileForm()) {
            for (const QString &key : prefs.keys()) {
                if (!isRawKey(key))
                    continue;
                const auto text = prefString(prefs, key);
                if (!text)
                    continue;
                try {
                    // The order matters: a failed write skips the remove, so the text is not lost
                    // and the next start tries again.
                    co_await store.write(key, *text);
                    co_await prefs.remove(key);
                } catch (...) {
                    // Stays in the preferences.
                }
            }
        }

        CacheState &s = state();
        const auto isProfileKey = [](const QString &key) {
            return key.startsWith(kClanProfilePrefix) || key.startsWith(kPlayerProfilePrefix);
        };
        // Profiles kept in the preferences by earlier versions move into the file store, read once
        // from there; one too large to be a profile is dropped.
        if (isFileForm()) {
            for (const QString &key : prefs.keys()) {
                if (!isProfileKey(key))
                    continue;
                try {
                    const auto text = prefString(prefs, key);
                    if (text && text->size() <= kMaxProfileBytes)
                        co_await store.write(key, *text);
                    // Runs whether or not the text was written, but a write that throws skips it.
                    co_await prefs.remove(key);
                } catch (...) {
                    // Stays in the preferences.
                }
            }
        }

        // Listed after both moves, so that entries just moved are loaded, aged and capped in this
        // same start. If the listing fails, the outer handler ends the step with no profile or
        // metadata loaded.
        const QStringList storedKeys = co_await store.keys();
        for (const QString &key : storedKeys) {
            if (!isProfileKey(key))
                continue;
            const bool clan = key.startsWith(kClanProfilePrefix);
            try {
                const auto text = co_await store.read(key);
                if (!text)
                    continue;
                const Meta meta = readMeta(*text);
                if (beforeCutoff(meta.savedAt) || text->size() > kMaxProfileBytes) {
                    co_await store.remove(key);
                    continue;
                }
                const auto profile = profileOfEntry(*text);
                // An entry that does not read as a profile is neither held nor removed.
                if (!profile)
                    continue;
                (clan ? s.clanProfiles : s.playerProfiles).insert(key, profile->data);
                // Without a saved time the profile is still held, and the getter for its time then
                // gives none.
                if (profile->savedAt)
                    (clan ? s.clanProfileSavedAt : s.playerProfileSavedAt).insert(key, *profile->savedAt);
            } catch (...) {
                // Left stored.
            }
        }

        QStringList rawKeys;
        for (const QString &key : storedKeys) {
            if (isRawKey(key))
                rawKeys.append(key);
        }
        // A QCoro task starts running when it is created, so the head reads are all under way
        // before the first one is awaited below.
        std::vector<QCoro::Task<std::optional<QString>>> reads;
        reads.reserve(size_t(rawKeys.size()));
        for (const QString &key : rawKeys)
            reads.push_back(store.readHead(key));
        std::vector<std::optional<QString>> heads;
        heads.reserve(reads.size());
        for (auto &read : reads) {
            try {
                heads.push_back(co_await std::move(read));
            } catch (...) {
                // A failed read still takes its place, because heads and rawKeys are matched by
                // index in the next loop.
                heads.push_back(std::nullopt);
            }
        }

        std::vector<Noted> clans;
        std::vector<Noted> others;
        for (qsizetype i = 0; i < rawKeys.size(); ++i) {
            // An entry whose head could not be read stays stored and does not count towards a cap.
            if (!heads[size_t(i)])
                continue;
            const QString &key = rawKeys[i];
            const Meta meta = readMeta(*heads[size_t(i)]);
            if (beforeCutoff(meta.savedAt)) {
                try {
                    co_await store.remove(key);
                } catch (...) {
                }
                // Also reached when the removal failed, so no metadata of an expired entry is
                // noted.
                continue;
            }
            // Ranked overviews are raw keys too, and here they fall in with the player entries,
            // sharing their cap and their maps.
            const bool clanGroup = key.startsWith(kClanPrefix);
            if (meta.syncTo)
                (clanGroup ? s.memClanSyncTo : s.memPlayerSyncTo).insert(key, *meta.syncTo);
            if (meta.savedAt)
                (clanGroup ? s.memClanSavedAt : s.memPlayerSavedAt).insert(key, *meta.savedAt);
            (clanGroup ? clans : others).push_back({key, meta.savedAt});
        }

        // The groups are capped apart, so a surplus of player entries does not push out a clan.
        // This has to follow the loop above, which fills the lists and the maps that enforceCap
        // trims.
        co_await enforceCap(store, std::move(clans), kClanEntryCap, true);
        co_await enforceCap(store, std::move(others), kOtherEntryCap, false);
    } catch (...) {
        // The step ends here, silently.
    }
}

// Both lists are taken by value because tag refers into them while the loads are awaited. The
// returned records are dropped; the calls are made for what they leave in memory.
QCoro::Task<void> StatsCacheManager::preload(QStringList clanTags, QStringList playerTags)
{
    for (const QString &tag : clanTags)
        co_await getCachedClanWars(tag);
    for (const QString &tag : playerTags)
        co_await getCachedPlayerRecords(tag);
}

// Not a coroutine itself: it hands on the task of saveProfile, which takes key and profile by
// value because the save can outlast this call.
QCoro::Task<bool> StatsCacheManager::savePlayerProfile(QString tag, json::Document profile)
{
    return saveProfile(playerProfileKey(tag), std::move(profile), false);
}

QCoro::Task<bool> StatsCacheManager::saveClanProfile(QString tag, json::Document profile)
{
    return saveProfile(clanProfileKey(tag), std::move(profile), true);
}

// Looks in the map that init and saveProfile fill, so a profile that is stored but not yet loaded
// gives none.
std::optional<json::Document> StatsCacheManager::getMemoryPlayerProfile(const QString &tag)
{
    return heldProfile(state().playerProfiles, playerProfileKey(tag));
}

std::optional<json::Document> StatsCacheManager::getMemoryClanProfile(const QString &tag)
{
    return heldProfile(state().clanProfiles, clanProfileKey(tag));
}

std::optional<QDateTime> StatsCacheManager::playerProfileSavedAt(const QString &tag)
{
    return heldTime(state().playerProfileSavedAt, playerProfileKey(tag));
}

std::optional<QDateTime> StatsCacheManager::clanProfileSavedAt(const QString &tag)
{
    return heldTime(state().clanProfileSavedAt, clanProfileKey(tag));
}

namespace {

// The overview's text is encoded and decoded on a worker: an overview with thousands of battles is
// megabytes of JSON.
struct EncodeOverview {
    // The text is the overview alone, with no envelope added. When init reads the head of such an
    // entry, it finds a saved time only if the overview has a "savedAt" of its own there.
    json::Document overview;
    QByteArray operator()() const { return QByteArray::fromStdString(overview.compact()); }
};

struct DecodeOverview {
    QByteArray text;
    std::optional<json::Document> operator()() const
    {
        auto doc = json::Document::parse(std::string_view(text.constData(), size_t(text.size())));
        if (!doc || !doc->root().is_object())
            return std::nullopt;
        return doc;
    }
};

} // namespace

QCoro::Task<void> StatsCacheManager::saveRankedOverview(QString tag, json::Document overview)
{
    try {
        // Has to be read before the first await: if it is 3 here and 4 once the encoding is done,
        // the function ends without writing.
        const quint64 wipes = state().wipes;
        EncodeOverview job{std::move(overview)};
        QByteArray text = co_await worker::run(job);
        worker::release(std::move(job.overview));
        // A wipe during the encoding keeps the overview out of the emptied store.
        if (state().wipes != wipes)
            co_return;
        co_await blobs().writeUtf8(rankedKey(tag), std::move(text));
    } catch (...) {
        // Ignored.
    }
}

// A missing entry, a failed read and a text that is not a JSON object all give the same empty
// result, so the caller cannot tell them apart.
QCoro::Task<std::optional<json::Document>> StatsCacheManager::loadRankedOverview(QString tag)
{
    std::optional<QByteArray> text;
    try {
        text = co_await blobs().readUtf8(rankedKey(tag));
    } catch (...) {
        text.reset();
    }
    if (!text)
        co_return std::nullopt;
    DecodeOverview job{std::move(*text)};
    std::optional<json::Document> doc = co_await worker::run(job);
    worker::release(std::move(job.text));
    co_return doc;
}

QCoro::Task<void> StatsCacheManager::clearAll()
{
    // Done before the first await, so the held entries are gone before the slower removals begin.
    resetMemory();
    // Both halves are tried; the first failure then reaches the caller, so that the reset reports
    // it like its other steps.
    std::exception_ptr failure;
    // The first key that cannot be removed ends this half and leaves the keys after it in place;
    // the store is cleared all the same.
    try {
        PreferencesStore &prefs = PreferencesStore::instance();
        for (const QString &key : prefs.keys()) {
            if (isCacheKey(key))
                co_await prefs.remove(key);
        }
    } catch (...) {
        // Kept for later instead of being rethrown here, since the store must still be cleared and
        // C++ allows no co_await inside a handler.
        failure = std::current_exception();
    }
    try {
        co_await blobs().clear();
    } catch (...) {
        // When both halves fail, the caller gets the failure of the preferences.
        if (!failure)
            failure = std::current_exception();
    }
    if (failure)
        std::rethrow_exception(failure);
}
