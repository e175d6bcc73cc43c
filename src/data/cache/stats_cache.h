#pragma once

// The process-wide cache of raw war records on disk: one entry per followed clan and per player,
// the records of the last 62 days, with a small memory layer in front. It decides how a tag is
// synchronised with the service (not at all, incrementally, or in full), merges what came back,
// and prunes old records. It also keeps the cached profiles (in the preferences) and the ranked
// overviews (in the same store as the war records), and wipes all of it on reset.
//
// Everything runs on the event loop; JSON work above fixed sizes runs on background workers over
// copies. No operation fails towards its caller except updateCachedAttackInfo when the store cannot
// be listed and clearAll: a cache that cannot be read behaves as empty, failed writes are ignored.

#include "core/json/json_document.h"
#include "data/models/date_period.h"
#include "data/models/raw_record.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

class CacheBlobStore;

class StatsCacheManager {
public:
    static constexpr qint64 kKeepWindowSecs = 5356800; // 62 days
    static constexpr qint64 kOverlapSecs = 1209600;    // 14 days
    static constexpr qint64 kSkipWindowSecs = 45;
    static constexpr int kMemoryEntries = 6;
    // Entry texts are encoded and decoded on the event loop up to these many bytes.
    static constexpr qsizetype kInlineEncodeBytes = 65536;
    static constexpr qsizetype kInlineDecodeBytes = 65536;
    static constexpr int kClanEntryCap = 30;
    static constexpr int kOtherEntryCap = 80;
    // A profile entry larger than this is refused: neither held nor stored.
    static constexpr qsizetype kMaxProfileBytes = 256 * 1024;

    static inline const QString kClanPrefix = QStringLiteral("cache_raw_clan_v3_");
    static inline const QString kPlayerPrefix = QStringLiteral("cache_raw_player_v3_");
    static inline const QString kRankedPrefix = QStringLiteral("cache_ranked_overview_v1_");
    static inline const QString kClanProfilePrefix = QStringLiteral("cache_profile_clan_v1_");
    static inline const QString kPlayerProfilePrefix = QStringLiteral("cache_profile_player_v1_");

    StatsCacheManager() = delete;

    // --- War record entries and sync.

    // "SKIP", "FULL" or the day (yyyy-MM-dd) to request from.
    static QCoro::Task<QString> resolveSyncMode(QString tag, bool force, bool clan);
    // The day 62 days ago.
    static QString fullSyncFrom();
    static QCoro::Task<std::optional<SharedRawRecords>> getCachedClanWars(QString tag);
    static QCoro::Task<std::optional<SharedRawRecords>> getCachedPlayerRecords(QString tag);
    // The entry's records after the merge, newest first and pruned.
    static QCoro::Task<SharedRawRecords> mergeAndSaveClanWars(QString tag, RawRecords records,
                                                              DatePeriod period, bool replace);
    static QCoro::Task<SharedRawRecords> mergeAndSavePlayerRecords(QString tag, RawRecords records,
                                                                   DatePeriod period, bool replace);
    // The held lists; never read the store.
    static std::optional<SharedRawRecords> getMemoryClanWars(const QString &tag);
    static std::optional<SharedRawRecords> getMemoryPlayerRecords(const QString &tag);
    static std::optional<QDateTime> savedAt(const QString &tag, bool clan);
    // A player's lines found in the cached clan entries, as player war records.
    static QCoro::Task<RawRecords> extractPlayerRecordsFromCachedClans(QString tag);
    // Sets "army" and "baseStyle" (null when absent) of one player's attack in every cached entry.
    // Fails only when the store cannot be listed.
    static QCoro::Task<void> updateCachedAttackInfo(std::optional<QString> army,
                                                    std::optional<QString> baseStyle, QString playerTag,
                                                    QString warKey);

    // --- Start-up, profiles, ranked overviews and reset.

    // Removes leftovers of interrupted writes, moves old preference entries (profiles too) into the
    // file store, loads the profiles, reads the metadata of every war record entry from its head,
    // drops entries older than 62 days and enforces the caps.
    static QCoro::Task<void> init();
    // Loads the entries of the tags into memory, one after another.
    static QCoro::Task<void> preload(QStringList clanTags, QStringList playerTags);
    // A profile whose entry would exceed kMaxProfileBytes is refused; false then.
    static QCoro::Task<bool> savePlayerProfile(QString tag, json::Document profile);
    static QCoro::Task<bool> saveClanProfile(QString tag, json::Document profile);
    static std::optional<json::Document> getMemoryPlayerProfile(const QString &tag);
    static std::optional<json::Document> getMemoryClanProfile(const QString &tag);
    static std::optional<QDateTime> playerProfileSavedAt(const QString &tag);
    static std::optional<QDateTime> clanProfileSavedAt(const QString &tag);
    static QCoro::Task<void> saveRankedOverview(QString tag, json::Document overview);
    static QCoro::Task<std::optional<json::Document>> loadRankedOverview(QString tag);
    // Empties memory, the cache keys of the preferences and the store; fails when either of the
    // last two could not be emptied.
    static QCoro::Task<void> clearAll();

    // --- Keys and helpers.

    static QString clanKey(const QString &tag);
    static QString playerKey(const QString &tag);
    static QString rankedKey(const QString &tag);
    static QString clanProfileKey(const QString &tag);
    static QString playerProfileKey(const QString &tag);
    // Raw clan, raw player and ranked overview keys.
    static bool isRawKey(const QString &key);
    // Raw and profile keys (not the ranked overviews).
    static bool isCacheKey(const QString &key);
    // The keys the stats cache store holds: raw keys and profile keys.
    static bool isStoreKey(const QString &key);
    // The key under which a clan record is merged: its war key, else its first line's, else the
    // fallback key ("clanTag" "_" "startTime" or "timestamp").
    static QString extractClanWarKey(const RawRecord &record);
    static QString fallbackClanWarKey(const RawRecord &record);
    // "warKey" "_" "timestamp".
    static QString playerRecordKey(json::Element record);

    struct Meta {
        std::optional<QDateTime> savedAt;
        std::optional<QString> syncTo;
    };
    // "savedAt" and "lastSyncTo" as the entry's decoding reads them, from the members that lie whole
    // within its first 240 characters.
    static Meta readMeta(const QString &text);

    // The entry text a merge writes (exposed so that inline and worker encoding can be compared).
    static std::string encodeEntry(const QString &lastSyncTo, const QString &savedAt, bool fullHistory,
                                   const RawRecords &records);
    static QCoro::Task<void> writeEntryForTesting(QString key, QString lastSyncTo, QString savedAt,
                                                  bool fullHistory, RawRecords records);
    // How many entry encodings and decodings ran on a worker (a diagnostic counter).
    static int workerEncodes();
    static int workerDecodes();
    // Forgets memory and the chosen store, as at process start.
    static void resetForTesting();
    // Uses this store instead of choosing one (not owned; nullptr restores the choice); `fileForm`
    // says whether it stands for the folder form.
    static void setStoreForTesting(CacheBlobStore *store, bool fileForm);
};
