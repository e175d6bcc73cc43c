/*
 * Keeps lists of clan and player records in memory with a copy in a blob store, merges newly
 * fetched records into them and works out from which day the next sync must ask. A load tries
 * memory, then the stored text, which is decoded, pruned by age and put in memory. A merge loads
 * the list, combines it with the new records by key, swaps the result into memory and then writes
 * the text. All of this shares one CacheState, whose record lists are replaced and not edited.
 * Long decodes, merges and encodes run on workers, so other calls can change the state during
 * those waits.
 */
#include "data/cache/stats_cache.h"

#include "core/async/worker.h"
#include "core/json/json_read.h"
#include "core/json/json_write.h"
#include "core/tag_form.h"
#include "core/time/clock.h"
#include "core/time/iso8601.h"
#include "data/cache/file_cache_blob_store.h"
#include "data/cache/prefs_cache_blob_store.h"
#include "data/cache/stats_cache_state.h"
#include "platform/app_paths.h"

#include <QHash>

#include <algorithm>
#include <atomic>
#include <memory>

namespace stats_cache {

namespace {

// Count the entries whose encoding or decoding was handed to a worker; work done inline leaves
// them alone.
std::atomic<int> g_workerEncodes{0};
std::atomic<int> g_workerDecodes{0};

} // namespace

// The one state of the process, built on first use. Nothing here locks it: work sent to a worker
// gets its data through captures, and the results are stored after the await.
CacheState &state()
{
    static CacheState s;
    return s;
}

// Picks the store on first use and keeps it: files when there is an app support folder, else the
// preferences. A test store goes before both, and while it is set the real one is not created.
CacheBlobStore &blobs()
{
    CacheState &s = state();
    if (s.testStore)
        return *s.testStore;
    if (!s.store) {
        const QString dir = app_paths::appSupportDir();
        if (!dir.isEmpty())
            s.store = std::make_unique<FileCacheBlobStore>(dir + QStringLiteral("/stats_cache"));
        else
            s.store = std::make_unique<PrefsCacheBlobStore>(&StatsCacheManager::isStoreKey);
        // Set together with the store, so that the flag describes the store in use.
        s.fileForm = !dir.isEmpty();
    }
    return *s.store;
}

bool isFileForm()
{
    // Called for its side effect: fileForm has its real value only after the store was chosen.
    blobs();
    CacheState &s = state();
    return s.testStore ? s.testStoreIsFileForm : s.fileForm;
}

QString dayText(const QDate &day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

qint64 cutoffMs()
{
    return Clock::current().msecsSinceEpoch() - StatsCacheManager::kKeepWindowSecs * 1000;
}

// The date by which a record is pruned and sorted: "endTime", else "timestamp" (clan records), or
// "timestamp" alone (player records). Present but unparsable gives none.
std::optional<qint64> entryDate(const RawRecord &record, bool clan)
{
    const auto &f = record.facts();
    if (clan && f.hasEnd)
        return f.endMs;
    if (f.hasTimestamp)
        return f.timestampMs;
    return std::nullopt;
}

// Keeps records strictly newer than the cutoff; one dated exactly at it goes. A record with no
// usable date stays, since its age cannot be judged. The order is unchanged.
RawRecords pruneRecordsBefore(const RawRecords &records, bool clan, qint64 cutoff)
{
    RawRecords kept;
    kept.reserve(records.size());
    for (const RawRecord &r : records) {
        const auto date = entryDate(r, clan);
        if (!date || *date > cutoff)
            kept.push_back(r);
    }
    return kept;
}

RawRecords pruneRecords(const RawRecords &records, bool clan)
{
    return pruneRecordsBefore(records, clan, cutoffMs());
}

// Decodes texts up to and including kInlineDecodeBytes on the spot and longer ones on a worker,
// where the parse does not hold up the loop.
QCoro::Task<DecodedEntry> decodeEntry(QByteArray utf8)
{
    // Captures the byte array by value: the string view points into its buffer, which must live
    // until the worker is done.
    const auto decode = [utf8] { return decodeEntryText(std::string_view(utf8.constData(), size_t(utf8.size()))); };
    if (utf8.size() <= StatsCacheManager::kInlineDecodeBytes)
        co_return decode();
    ++g_workerDecodes;
    co_return co_await worker::run(decode);
}

int workerEncodes()
{
    return g_workerEncodes.load();
}
int workerDecodes()
{
    return g_workerDecodes.load();
}

// Builds the entry text and stores it. The arguments are taken by value because the coroutine can
// still be running after the caller's temporaries, such as a head from otherMembers(), are gone.
QCoro::Task<void> writeEntry(QString key, EntryHead head, RawRecords records)
{
    try {
        // The records that start within the first bytes are encoded here, the rest on a worker.
        std::string text = entryTextStart(head);
        // The result is the index of the first record not yet encoded. With 10 records of which 3
        // were started within the limit it is 3, and the worker goes on from there; 10 means that
        // only the end of the text is missing.
        const size_t left =
            appendEntryRecords(text, records, 0, size_t(StatsCacheManager::kInlineEncodeBytes));
        QByteArray bytes;
        if (left < records.size()) {
            ++g_workerEncodes;
            // The copy into bytes is the size of the entry: made on the worker too.
            auto job = [text = std::move(text), records, left]() mutable {
                // No byte limit this time, so this call encodes the whole rest.
                appendEntryRecords(text, records, left, std::string::npos);
                finishEntryText(text);
                return QByteArray::fromStdString(text);
            };
            bytes = co_await worker::run(job);
        } else {
            finishEntryText(text);
            bytes = QByteArray::fromStdString(text);
        }
        co_await blobs().writeUtf8(key, std::move(bytes));
    } catch (...) {
        // A failed write leaves the previous text; memory already holds the new state.
    }
}

// Marks a key as the most recently used and evicts the oldest ones above kMemoryEntries. Clan and
// player entries share this one order and limit. Only record lists are dropped; sync days, saved
// times and history marks stay in their maps.
void touch(const QString &key)
{
    CacheState &s = state();
    // Removed before it is appended, so a key stands in the order once and the size equals the
    // number of distinct keys.
    s.loadedOrder.removeAll(key);
    s.loadedOrder.append(key);
    while (s.loadedOrder.size() > StatsCacheManager::kMemoryEntries) {
        const QString oldest = s.loadedOrder.takeFirst();
        s.memClan.remove(oldest);
        s.memPlayer.remove(oldest);
    }
}

// Returns the list from memory, or reads, decodes and prunes the stored text and keeps the result.
// A missing, unreadable or undecodable text gives nullopt, which callers treat as nothing cached.
QCoro::Task<std::optional<SharedRawRecords>> loadEntry(QString key, bool clan)
{
    CacheState &s = state();
    auto &mem = clan ? s.memClan : s.memPlayer;
    if (auto it = mem.constFind(key); it != mem.constEnd()) {
        // Copied before touch(), which can erase other entries and so invalidate the iterator.
        SharedRawRecords held = *it;
        touch(key);
        co_return held;
    }
    std::optional<QByteArray> text;
    try {
        text = co_await blobs().readUtf8(key);
    } catch (...) {
        text.reset();
    }
    if (!text)
        co_return std::nullopt;
    DecodedEntry entry = co_await decodeEntry(*text);
    if (!entry.ok)
        co_return std::nullopt;
    // Looked up a second time because the read and the decode suspend: another load or a merge may
    // have filled the key meanwhile, and its list must not be overwritten by this older text.
    if (auto it = mem.constFind(key); it != mem.constEnd()) {
        SharedRawRecords held = *it;
        touch(key);
        co_return held;
    }
    auto &syncTo = clan ? s.memClanSyncTo : s.memPlayerSyncTo;
    auto &saved = clan ? s.memClanSavedAt : s.memPlayerSavedAt;
    // An entry without a sync day must not keep the day of an older text.
    if (entry.syncTo)
        syncTo.insert(key, *entry.syncTo);
    else
        syncTo.remove(key);
    if (entry.savedAt)
        saved.insert(key, *entry.savedAt);
    if (entry.fullHistory)
        s.fullHistory.insert(key);
    auto pruned = std::make_shared<const RawRecords>(pruneRecords(entry.records, clan));
    mem.insert(key, pruned);
    touch(key);
    // Something had expired, so the shorter list is written back. The other members of the entry,
    // such as its sync day, are carried over from the decoded text, as no sync took place.
    if (pruned->size() < entry.records.size())
        co_await writeEntry(key, otherMembers(entry.doc), *pruned);
    co_return pruned;
}

// Gives nullopt without a readable sync day, "SKIP" close to the last save, and otherwise the day
// to sync from as yyyy-MM-dd.
std::optional<QString> evaluateSyncMode(const std::optional<QString> &syncTo,
                                        const std::optional<QDateTime> &saved)
{
    if (!syncTo)
        return std::nullopt;
    const auto day = iso8601::parse(*syncTo);
    if (!day)
        return std::nullopt;
    if (saved) {
        // Saved within 45 s either way. A saved time further ahead (the clock was set back) does
        // not block syncing.
        const qint64 elapsed = saved->msecsTo(Clock::current().now());
        // Both bounds are exclusive: 44,999 ms after the save still skips, 45,000 ms does not.
        if (elapsed < StatsCacheManager::kSkipWindowSecs * 1000 &&
            elapsed > -StatsCacheManager::kSkipWindowSecs * 1000)
            return QStringLiteral("SKIP");
    }
    // Steps back from the start of the sync day so that the next request overlaps the last one. An
    // overlap of one hour would turn 2024-05-10 into 2024-05-09. Records fetched twice do no harm,
    // as the merge finds them by key.
    const QDateTime midnight = day->date().startOfDay();
    return dayText(midnight.addSecs(-StatsCacheManager::kOverlapSecs).date());
}

// Insertion-ordered map of records by key.
class RecordMap {
public:
    bool contains(const QString &key) const { return m_index.contains(key); }
    // Empties the slot but leaves it in place, so the positions held for other keys stay right. A
    // key put again later goes to the end: A, B, remove A, put A reads back as B, A.
    void remove(const QString &key)
    {
        auto it = m_index.find(key);
        if (it == m_index.end())
            return;
        m_slots[*it].reset();
        m_index.erase(it);
    }
    // Replaces in place a record with the same key, else appends.
    void put(const QString &key, const RawRecord &record)
    {
        if (auto it = m_index.constFind(key); it != m_index.constEnd()) {
            m_slots[*it] = record;
            return;
        }
        m_index.insert(key, m_slots.size());
        m_slots.emplace_back(record);
        m_keys.push_back(key);
    }
    // The records with their keys, in insertion order.
    std::vector<std::pair<QString, RawRecord>> entries() const
    {
        // Sized by the index, which counts the live records; the slots also include the emptied
        // ones.
        std::vector<std::pair<QString, RawRecord>> out;
        out.reserve(size_t(m_index.size()));
        for (size_t i = 0; i < m_slots.size(); ++i) {
            if (m_slots[i])
                out.emplace_back(m_keys[i], *m_slots[i]);
        }
        return out;
    }
    RawRecords values() const
    {
        RawRecords out;
        out.reserve(size_t(m_index.size()));
        for (const auto &slot : m_slots) {
            if (slot)
                out.push_back(*slot);
        }
        return out;
    }

private:
    // Runs parallel to m_keys: both grow together and never shrink, and m_index gives the position
    // of each live key in them.
    std::vector<std::optional<RawRecord>> m_slots;
    std::vector<QString> m_keys; // of each slot
    QHash<QString, size_t> m_index;
};

void sortNewestFirst(RawRecords &records, bool clan)
{
    // A record without a usable date counts as 0, the start of 1970, and so lands behind the dated
    // ones. The sort is stable, so equal dates keep their insertion order.
    std::stable_sort(records.begin(), records.end(), [clan](const RawRecord &a, const RawRecord &b) {
        return entryDate(a, clan).value_or(0) > entryDate(b, clan).value_or(0);
    });
}

// Merges of more records than this run on a worker.
constexpr size_t kInlineMergeRecords = 400;

// The stored records with the incoming ones merged in by key, newest first, pruned at `cutoff`.
RawRecords mergedRecords(const RawRecords &start, const RawRecords &incoming, bool clan, qint64 cutoff)
{
    RecordMap map;
    // Start records go in first, so an incoming one with the same key takes over its place and
    // content.
    for (const RawRecord &r : start) {
        map.put(clan ? StatsCacheManager::extractClanWarKey(r)
                     : StatsCacheManager::playerRecordKey(r.object()),
                r);
    }
    for (const RawRecord &r : incoming) {
        if (clan) {
            // A war may have been stored before it had a war key, under its clan tag and start
            // time. If it now arrives with the key W1, the old form is removed first; otherwise
            // the same war would stand in the list twice.
            map.remove(StatsCacheManager::fallbackClanWarKey(r));
            map.put(StatsCacheManager::extractClanWarKey(r), r);
        } else {
            map.put(StatsCacheManager::playerRecordKey(r.object()), r);
        }
    }
    RawRecords merged = map.values();
    sortNewestFirst(merged, clan);
    return pruneRecordsBefore(merged, clan, cutoff);
}

// Hands the last references of a list to a worker: freeing thousands of records, or the parsed
// reply that even a few hundred of them may share (megabytes of it), takes milliseconds that the
// loop must not spend. A list held elsewhere too only loses a reference there.
void releaseOffLoop(SharedRawRecords list)
{
    if (!list || list->empty())
        return;
    worker::post([held = std::move(list)]() mutable { held.reset(); });
}

// Merges incoming records into the stored list, or with `replace` lets them stand alone, then
// updates memory and the stored text. Returns the pruned list now held in memory.
QCoro::Task<SharedRawRecords> mergeAndSave(QString key, RawRecords incoming, bool replace, bool clan)
{
    RawRecords start;
    SharedRawRecords startHeld;
    if (!replace) {
        auto loaded = co_await loadEntry(key, clan);
        if (loaded) {
            // Kept beside the copy in `start` as the identity of the list this merge began from,
            // for the comparison after the worker's run.
            startHeld = *loaded;
            start = **loaded;
        }
    }
    // Pure work over copies: on a worker when the lists are long.
    const qint64 cutoff = cutoffMs();
    // By reference: the lists outlive the worker's run (awaited below), and no copy of the stored
    // records is left for the loop to release.
    const auto merge = [&start, &incoming, clan, cutoff] { return mergedRecords(start, incoming, clan, cutoff); };
    SharedRawRecords pruned;
    // Counts both lists: 400 records together merge here, 401 go to the worker.
    if (start.size() + incoming.size() > kInlineMergeRecords) {
        pruned = std::make_shared<const RawRecords>(co_await worker::run(merge));
        // Another merge of the key ended meanwhile: merged again onto its result, so that none is lost.
        const auto &mem = clan ? state().memClan : state().memPlayer;
        // Lists are swapped and not edited, so a different pointer is enough to tell that the
        // records changed. startHeld keeps the first list alive, so its address cannot be reused
        // by a newer one.
        if (!replace && startHeld && mem.value(key) && mem.value(key) != startHeld)
            pruned = std::make_shared<const RawRecords>(mergedRecords(*mem.value(key), incoming, clan, cutoff));
    } else {
        pruned = std::make_shared<const RawRecords>(merge());
    }

    CacheState &s = state();
    const QDateTime now = Clock::current().now();
    // Today, never a later period end: the request asks only for a start day, so the records
    // reach up to now and wars after today have not been seen yet.
    const QString syncTo = dayText(now.date());
    auto &memory = clan ? s.memClan : s.memPlayer;
    // Held across the insert, which would otherwise free the old list right here on the loop.
    SharedRawRecords replaced = memory.value(key);
    memory.insert(key, pruned);
    // The copies of the old list go first, so that the worker holds its last reference.
    start = RawRecords();
    startHeld.reset();
    releaseOffLoop(std::move(replaced));
    touch(key);
    (clan ? s.memClanSyncTo : s.memPlayerSyncTo).insert(key, syncTo);
    (clan ? s.memClanSavedAt : s.memPlayerSavedAt).insert(key, now);
    // A replacing sync marks the history as complete, and resolveSyncMode() asks for that mark
    // before it allows a sync from a later day. A plain merge adds no mark but writes an existing
    // one into the head again.
    if (replace)
        s.fullHistory.insert(key);
    // Memory already has the new list, so other callers see it while this write is pending, and
    // also if the write fails.
    co_await writeEntry(key, entryHead(syncTo, iso8601::write(now), s.fullHistory.contains(key)), *pruned);
    // The records the prune left out, and the reply they came from when none is kept.
    releaseOffLoop(std::make_shared<const RawRecords>(std::move(incoming)));
    co_return pruned;
}

// A player record's key: "warKey" "_" its "timestamp", else the clan record's "endTime".
QString extractedRecordKey(const RawRecord &made, const RawRecord &clanRecord)
{
    const json::Value timestamp = made.member("timestamp");
    const QString when = timestamp ? json::toText(timestamp) : json::toText(clanRecord.member("endTime"));
    return json::toText(made.member("warKey")) + QLatin1Char('_') + when;
}

// Copies of one player's lines in a list of clan records, by record key.
void playerRecordsIn(const QString &tag, const RawRecords &clanRecords, RecordMap &into)
{
    for (const RawRecord &record : clanRecords) {
        const auto &f = record.facts();
        if (!f.hasPlayersArray)
            continue;
        const json::Value teamSize = record.member("teamSize");
        const QString opponent = json::toText(record.member({"opponentName", "opponentClanName"}));
        for (const RawLine &line : f.players) {
            if (tag_form::bare(json::toText(json::member(line.object, "tag"))) != tag)
                continue;
            json::Ordered copy = json::Ordered::parse(json::compact(line.object));
            // The team size of the war overrides one on the line, whereas the opponent's name
            // below only fills a gap: a member that is absent, null or an empty string.
            if (teamSize)
                copy["teamSize"] = json::Ordered::parse(json::compact(*teamSize));
            if (!opponent.isEmpty()) {
                auto it = copy.find("opponentName");
                if (it == copy.end() || it->is_null() || (it->is_string() && it->get<std::string>().empty()))
                    copy["opponentName"] = opponent.toStdString();
            }
            auto made = RawRecord::parse(json::dump(copy));
            if (!made)
                continue;
            into.put(extractedRecordKey(*made, record), *made);
        }
    }
}

// The player's records found in stored entry texts, with their keys, in the order found. The
// records of an entry count whatever kind its head members have.
std::vector<std::pair<QString, RawRecord>> playerRecordsInRawClans(const QString &tag,
                                                                   const std::vector<QByteArray> &texts)
{
    RecordMap map;
    for (const QByteArray &text : texts) {
        const RawRecords records = entryRecords(std::string_view(text.constData(), size_t(text.size())));
        // These texts have not passed through loadEntry(), so expired wars are still in them and
        // must be dropped here.
        playerRecordsIn(tag, pruneRecords(records, true), map);
    }
    return map.entries();
}

// A record with "army" and "baseStyle" set on the lines that match; nullopt when none matched.
// Non-object elements of "players" are dropped either way when `clean` is set.
std::optional<RawRecord> patchedClanRecord(const RawRecord &record, const QString &tag, const QString &warKey,
                                           const json::Ordered &army, const json::Ordered &base,
                                           bool &changed)
{
    const auto &f = record.facts();
    if (!f.hasPlayersArray)
        return std::nullopt;
    // Looks for a match on the parsed lines first, so that records that stay as they are cost no
    // copy and no reparse.
    bool matches = false;
    for (const RawLine &line : f.players) {
        if (tag_form::warKey(json::toText(json::member(line.object, "warKey"))) == warKey &&
            tag_form::bare(json::toText(json::member(line.object, "tag"))) == tag) {
            matches = true;
            break;
        }
    }
    // `players` holds fewer lines than the array had elements when some were left out; such a
    // record is rebuilt even without a match.
    const bool dropsElements = f.playersArraySize != qsizetype(f.players.size());
    if (!matches && !dropsElements)
        return std::nullopt;
    json::Ordered copy = json::Ordered::parse(record.compact());
    json::Ordered players = json::Ordered::array();
    for (const RawLine &line : f.players) {
        json::Ordered p = json::Ordered::parse(json::compact(line.object));
        if (tag_form::warKey(json::toText(json::member(line.object, "warKey"))) == warKey &&
            tag_form::bare(json::toText(json::member(line.object, "tag"))) == tag) {
            p["army"] = army;
            p["baseStyle"] = base;
            // Set for a match only, not for dropped elements; the caller uses it to decide whether
            // to write the entry at all.
            changed = true;
        }
        players.push_back(std::move(p));
    }
    copy["players"] = std::move(players);
    return RawRecord::parse(json::dump(copy));
}

// Forgets everything loaded, profiles included, but leaves the stores and their contents alone.
// The wipe counter goes up instead of back to 0, so a value noted earlier differs afterwards.
void resetMemory()
{
    CacheState &s = state();
    s.loadedOrder.clear();
    s.memPlayer.clear();
    s.memClan.clear();
    s.memClanSyncTo.clear();
    s.memPlayerSyncTo.clear();
    s.memClanSavedAt.clear();
    s.memPlayerSavedAt.clear();
    s.fullHistory.clear();
    s.clanProfiles.clear();
    s.playerProfiles.clear();
    s.clanProfileSavedAt.clear();
    s.playerProfileSavedAt.clear();
    ++s.wipes;
}

} // namespace stats_cache

using namespace stats_cache;

QString StatsCacheManager::clanKey(const QString &tag)
{
    return kClanPrefix + tag_form::cacheKey(tag);
}
QString StatsCacheManager::playerKey(const QString &tag)
{
    return kPlayerPrefix + tag_form::cacheKey(tag);
}
// Uses the tag as given, while the other key builders pass it through tag_form::cacheKey() first.
QString StatsCacheManager::rankedKey(const QString &tag)
{
    return kRankedPrefix + tag;
}
QString StatsCacheManager::clanProfileKey(const QString &tag)
{
    return kClanProfilePrefix + tag_form::cacheKey(tag);
}
QString StatsCacheManager::playerProfileKey(const QString &tag)
{
    return kPlayerProfilePrefix + tag_form::cacheKey(tag);
}

bool StatsCacheManager::isRawKey(const QString &key)
{
    return key.startsWith(kClanPrefix) || key.startsWith(kPlayerPrefix) || key.startsWith(kRankedPrefix);
}

// Also the filter of the preferences store, where it decides which entries keys() lists and
// clear() deletes. A new key prefix must be added here, or its entries would survive a clear
// there.
bool StatsCacheManager::isStoreKey(const QString &key)
{
    return isRawKey(key) || key.startsWith(kPlayerProfilePrefix) || key.startsWith(kClanProfilePrefix);
}

// Differs from isStoreKey() in one point: ranked entries are not included.
bool StatsCacheManager::isCacheKey(const QString &key)
{
    return key.startsWith(kPlayerPrefix) || key.startsWith(kClanPrefix) ||
           key.startsWith(kPlayerProfilePrefix) || key.startsWith(kClanProfilePrefix);
}

// Joins the clan tag and the start time, or the timestamp when there is no start time: #ABC and
// 20240510T120000.000Z give #ABC_20240510T120000.000Z.
QString StatsCacheManager::fallbackClanWarKey(const RawRecord &record)
{
    json::Value when = record.member("startTime");
    if (!when)
        when = record.member("timestamp");
    return record.text("clanTag") + QLatin1Char('_') + json::toText(when);
}

// Tries the record's own war key, then that of its first player line, then the fallback of clan
// tag and time. mergedRecords() identifies clan wars by the result.
QString StatsCacheManager::extractClanWarKey(const RawRecord &record)
{
    const QString own = record.text("warKey");
    if (!own.isEmpty())
        return own;
    const json::Value players = record.member("players");
    if (players && players->is_array()) {
        const simdjson::dom::array arr = players->get_array().value_unsafe();
        // The unchecked access to element 0 below relies on this test.
        if (arr.size() > 0) {
            const json::Element first = arr.at(0).value_unsafe();
            const QString key = json::toText(json::member(first, "warKey"));
            if (first.is_object() && !key.isEmpty())
                return key;
        }
    }
    return fallbackClanWarKey(record);
}

QString StatsCacheManager::playerRecordKey(json::Element record)
{
    return json::toText(json::member(record, "warKey")) + QLatin1Char('_') +
           json::toText(json::member(record, "timestamp"));
}

// Reaches back as far as records are kept; anything older would be pruned right after the merge.
QString StatsCacheManager::fullSyncFrom()
{
    return dayText(Clock::current().now().addSecs(-kKeepWindowSecs).date());
}

// Answers "FULL", "SKIP" or the day to sync from. Forced calls, and entries that are missing,
// empty or without a usable sync day, get "FULL".
QCoro::Task<QString> StatsCacheManager::resolveSyncMode(QString tag, bool force, bool clan)
{
    if (force)
        co_return QStringLiteral("FULL");
    const QString key = clan ? clanKey(tag) : playerKey(tag);
    // Must come before the maps below are read, because loading an entry is what fills in its sync
    // day and saved time.
    const auto records = co_await loadEntry(key, clan);
    if (!records || (*records)->empty())
        co_return QStringLiteral("FULL");
    CacheState &s = state();
    const auto &syncTo = clan ? s.memClanSyncTo : s.memPlayerSyncTo;
    const auto &saved = clan ? s.memClanSavedAt : s.memPlayerSavedAt;
    const auto mode =
        evaluateSyncMode(syncTo.contains(key) ? std::optional<QString>(syncTo.value(key)) : std::nullopt,
                         saved.contains(key) ? std::optional<QDateTime>(saved.value(key)) : std::nullopt);
    if (!mode)
        co_return QStringLiteral("FULL");
    // Asking from a recent day is enough only when the older records are already here; without the
    // history mark they could be missing for good. "SKIP" passes, as it requests nothing.
    if (*mode != QStringLiteral("SKIP") && !s.fullHistory.contains(key))
        co_return QStringLiteral("FULL");
    co_return *mode;
}

QCoro::Task<std::optional<SharedRawRecords>> StatsCacheManager::getCachedClanWars(QString tag)
{
    return loadEntry(clanKey(tag), true);
}

QCoro::Task<std::optional<SharedRawRecords>> StatsCacheManager::getCachedPlayerRecords(QString tag)
{
    return loadEntry(playerKey(tag), false);
}

// The period has no influence: mergeAndSave() notes today as the sync day.
QCoro::Task<SharedRawRecords> StatsCacheManager::mergeAndSaveClanWars(QString tag, RawRecords records,
                                                                      DatePeriod, bool replace)
{
    return mergeAndSave(clanKey(tag), std::move(records), replace, true);
}

QCoro::Task<SharedRawRecords> StatsCacheManager::mergeAndSavePlayerRecords(QString tag, RawRecords records,
                                                                           DatePeriod, bool replace)
{
    return mergeAndSave(playerKey(tag), std::move(records), replace, false);
}

// Answers from memory alone, without waiting, and counts as a use, so the entry moves to the safe
// end of the eviction order.
std::optional<SharedRawRecords> StatsCacheManager::getMemoryClanWars(const QString &tag)
{
    const QString key = clanKey(tag);
    auto it = state().memClan.constFind(key);
    if (it == state().memClan.constEnd())
        return std::nullopt;
    SharedRawRecords held = *it;
    touch(key);
    return held;
}

std::optional<SharedRawRecords> StatsCacheManager::getMemoryPlayerRecords(const QString &tag)
{
    const QString key = playerKey(tag);
    auto it = state().memPlayer.constFind(key);
    if (it == state().memPlayer.constEnd())
        return std::nullopt;
    SharedRawRecords held = *it;
    touch(key);
    return held;
}

// Knows only the times that a load or a merge has put in memory; it does not read the store.
std::optional<QDateTime> StatsCacheManager::savedAt(const QString &tag, bool clan)
{
    const CacheState &s = state();
    const QString key = clan ? clanKey(tag) : playerKey(tag);
    const auto &saved = clan ? s.memClanSavedAt : s.memPlayerSavedAt;
    if (!saved.contains(key))
        return std::nullopt;
    return saved.value(key);
}

// Collects a player's lines from all cached clan wars: first the lists in memory, then the stored
// texts of clans that are not loaded. Those texts are neither put in memory nor counted as used,
// so the search evicts nothing.
QCoro::Task<RawRecords> StatsCacheManager::extractPlayerRecordsFromCachedClans(QString tag)
{
    const QString wanted = tag_form::bare(tag);
    RecordMap result;
    CacheState &s = state();
    // There is no await inside this loop, so the map cannot change under the iterator.
    for (auto it = s.memClan.constBegin(); it != s.memClan.constEnd(); ++it)
        playerRecordsIn(wanted, **it, result);

    std::vector<QByteArray> texts;
    try {
        const QStringList keys = co_await blobs().keys();
        // The reads are started together and awaited afterwards in key order, so that they can
        // overlap while the order of the results stays fixed.
        std::vector<QCoro::Task<std::optional<QByteArray>>> reads;
        for (const QString &key : keys) {
            if (key.startsWith(kClanPrefix) && !state().memClan.contains(key))
                reads.push_back(blobs().readUtf8(key));
        }
        std::vector<QByteArray> collected;
        for (auto &read : reads) {
            if (auto text = co_await std::move(read))
                collected.push_back(std::move(*text));
        }
        texts = std::move(collected);
    } catch (...) {
        // A failed listing or read drops all the stored texts, and the answer then rests on memory
        // alone.
        texts.clear();
    }
    if (!texts.empty()) {
        qsizetype total = 0;
        for (const QByteArray &t : texts)
            total += t.size();
        std::vector<std::pair<QString, RawRecord>> found;
        // The limit applies to the sum of the texts, since many small ones take as long as one
        // large one.
        if (total <= kInlineDecodeBytes) {
            found = playerRecordsInRawClans(wanted, texts);
        } else {
            auto job = [wanted, texts] { return playerRecordsInRawClans(wanted, texts); };
            found = co_await worker::run(job);
        }
        // A record under a key already found in memory replaces that one in its place; new keys
        // follow at the end.
        for (const auto &[key, r] : found)
            result.put(key, r);
    }
    co_return result.values();
}

// Writes the army and base style of one attack into each stored clan entry that has the player's
// line for that war, then into the player's own entry. An absent value is written as null and so
// overwrites an earlier one.
QCoro::Task<void> StatsCacheManager::updateCachedAttackInfo(std::optional<QString> army,
                                                            std::optional<QString> baseStyle,
                                                            QString playerTag, QString warKey)
{
    const QString key = tag_form::warKey(warKey);
    const QString tag = tag_form::bare(playerTag);
    const json::Ordered armyValue = army ? json::Ordered(army->toStdString()) : json::Ordered(nullptr);
    const json::Ordered baseValue =
        baseStyle ? json::Ordered(baseStyle->toStdString()) : json::Ordered(nullptr);

    // A failure to list the store reaches the caller.
    const QStringList keys = co_await blobs().keys();
    for (const QString &entryKey : keys) {
        if (!entryKey.startsWith(kClanPrefix))
            continue;
        try {
            const auto text = co_await blobs().readUtf8(entryKey);
            if (!text)
                continue;
            DecodedEntry entry = co_await decodeEntry(*text);
            if (!entry.ok)
                continue;
            bool changed = false;
            RawRecords patched;
            patched.reserve(entry.records.size());
            for (const RawRecord &r : entry.records) {
                auto p = patchedClanRecord(r, tag, key, armyValue, baseValue, changed);
                patched.push_back(p ? *p : r);
            }
            if (!changed)
                continue;
            // Only a list that is already loaded is swapped, so patching many entries neither
            // fills the memory nor changes the eviction order.
            if (state().memClan.contains(entryKey))
                state().memClan.insert(entryKey, std::make_shared<const RawRecords>(patched));
            // Keeps the entry's other members, so the patch does not count as a sync and the next
            // one still starts from the same day.
            co_await writeEntry(entryKey, otherMembers(entry.doc), patched);
        } catch (...) {
            // This entry is skipped.
        }
    }

    const QString ownKey = playerKey(tag);
    // Gives nullopt for records of other wars, and callers then keep the record they have.
    const auto patchRecord = [&](const RawRecord &r) -> std::optional<RawRecord> {
        if (tag_form::warKey(r.text("warKey")) != key)
            return std::nullopt;
        json::Ordered copy = json::Ordered::parse(r.compact());
        copy["army"] = armyValue;
        copy["baseStyle"] = baseValue;
        return RawRecord::parse(json::dump(copy));
    };
    std::optional<QByteArray> text;
    try {
        text = co_await blobs().readUtf8(ownKey);
    } catch (...) {
        text.reset();
    }
    // With no stored text the list in memory is patched alone and nothing is written.
    if (!text) {
        if (auto it = state().memPlayer.constFind(ownKey); it != state().memPlayer.constEnd()) {
            // Works on a copy, as the shared list is const and others may hold it.
            RawRecords held = **it;
            bool changed = false;
            for (RawRecord &r : held) {
                if (auto p = patchRecord(r)) {
                    r = *p;
                    changed = true;
                }
            }
            if (changed)
                state().memPlayer.insert(ownKey, std::make_shared<const RawRecords>(std::move(held)));
        }
        co_return;
    }
    try {
        DecodedEntry entry = co_await decodeEntry(*text);
        if (!entry.ok)
            co_return;
        bool changed = false;
        RawRecords patched = entry.records;
        for (RawRecord &r : patched) {
            if (auto p = patchRecord(r)) {
                r = *p;
                changed = true;
            }
        }
        if (!changed)
            co_return;
        if (state().memPlayer.contains(ownKey))
            state().memPlayer.insert(ownKey, std::make_shared<const RawRecords>(patched));
        co_await writeEntry(ownKey, otherMembers(entry.doc), patched);
    } catch (...) {
        // Ignored, as every failure after the listing.
    }
}

// Takes the normal write path with a head of the caller's choice. Memory is not updated, and a
// failed write is swallowed as in writeEntry().
QCoro::Task<void> StatsCacheManager::writeEntryForTesting(QString key, QString lastSyncTo, QString savedAt,
                                                          bool fullHistory, RawRecords records)
{
    co_await writeEntry(key, entryHead(lastSyncTo, savedAt, fullHistory), std::move(records));
}

int StatsCacheManager::workerEncodes()
{
    return stats_cache::workerEncodes();
}

int StatsCacheManager::workerDecodes()
{
    return stats_cache::workerDecodes();
}

// Drops the chosen store as well, so the next blobs() call chooses afresh. A store set for testing
// stays in force.
void StatsCacheManager::resetForTesting()
{
    resetMemory();
    state().store.reset();
    state().fileForm = false;
}

// The store stays the caller's and must outlive its use here; null goes back to the real one.
// Lists already in memory are kept, so a test that needs an empty start also calls
// resetForTesting().
void StatsCacheManager::setStoreForTesting(CacheBlobStore *store, bool fileForm)
{
    state().testStore = store;
    state().testStoreIsFileForm = fileForm;
}
