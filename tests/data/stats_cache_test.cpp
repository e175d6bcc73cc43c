/*
 * Checks the cache of clan wars, player records, profiles and ranked overviews: its keys, the text
 * of its entries, and what memory, disk and preferences hold after each step. StatsCacheManager
 * keeps static state, so the fixture resets it around each test and points it at a temporary
 * folder. Tests put entries on disk with storeEntry or store, then load, merge or start up through
 * the manager and read the files back with a store of their own. A call of restart() between the
 * two makes the manager read from disk what it would otherwise hold in memory. Ages are measured
 * against a manual clock that stands at noon.
 */
#include "core/json/json_write.h"
#include "core/time/clock.h"
#include "core/time/iso8601.h"
#include "data/cache/file_cache_blob_store.h"
#include "data/cache/stats_cache.h"
#include "data/cache/stats_cache_entry.h"
#include "platform/app_paths.h"
#include "platform/memory_preferences_store.h"

#include "support/await_task.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

namespace stats_cache_test {

namespace {

using testsupport::await;

// Noon keeps the calendar day of "n days ago" the same in every zone the tests run in.
// Made at each use, so that the local time is read by the test that uses it.
QDateTime localNow()
{
    return QDateTime(QDate(2026, 12, 15), QTime(12, 0));
}

RawRecord record(const json::Ordered &object)
{
    // The result of the parse is dereferenced at once, so `object` must be one that RawRecord
    // accepts.
    return *RawRecord::parse(json::dump(object));
}

json::Ordered clanWar(const QString &warKey, const QDateTime &end,
                      json::Ordered players = json::Ordered::array())
{
    json::Ordered o = json::Ordered::object();
    // An empty key leaves the member out altogether, which gives a war that has to be identified
    // by other means: by its player lines or by clan tag and start time.
    if (!warKey.isEmpty())
        o["warKey"] = warKey.toStdString();
    o["clanTag"] = "#2PQ8";
    // The start is derived from the end, one day earlier, so two wars built with the same end also
    // agree in their start time.
    o["startTime"] = iso8601::write(end.addDays(-1)).toStdString();
    o["endTime"] = iso8601::write(end).toStdString();
    o["teamSize"] = 15;
    o["opponentName"] = "Rivals";
    o["players"] = std::move(players);
    return o;
}

json::Ordered line(const QString &tag, const QString &warKey)
{
    // The line has no "timestamp" of its own; a test that depends on one has to get it from the
    // war around it.
    return {{"tag", tag.toStdString()}, {"warKey", warKey.toStdString()}, {"attacks", 2}, {"stars", 5}};
}

QStringList keysOf(const RawRecords &records)
{
    QStringList keys;
    // A record without "warKey" gives an empty text, so the list has one element for each record
    // and shows their order.
    for (const RawRecord &r : records)
        keys.append(r.text("warKey"));
    return keys;
}

// Gives each test an empty folder, a fixed clock and preferences held in memory. The overrides are
// declared after the objects they refer to, so they end before those objects are destroyed.
class StatsCacheTest : public ::testing::Test {
protected:
    QTemporaryDir root;
    ManualClock clock{localNow()};
    ScopedClockOverride clockOverride{clock};
    MemoryPreferencesStore prefs;
    ScopedPreferencesOverride prefsOverride{prefs};

    StatsCacheTest()
    {
        // The folder is set before the manager is used, so that nothing is read from or written to
        // the real application folder.
        app_paths::setAppSupportDirForTesting(root.path());
        StatsCacheManager::resetForTesting();
    }
    ~StatsCacheTest() override
    {
        // Runs before the members are destroyed: the manager forgets its state while the folder
        // and the clock still exist.
        StatsCacheManager::resetForTesting();
        app_paths::setAppSupportDirForTesting(QString());
    }

    QString folder() const { return root.filePath(QStringLiteral("stats_cache")); }
    // A new store at each call reads the files themselves and not the manager's memory, so it
    // shows what has really been written.
    FileCacheBlobStore files() const { return FileCacheBlobStore(folder()); }
    std::optional<QString> stored(const QString &key) { return await(files().read(key)); }
    void store(const QString &key, const QString &text) { await(files().write(key, text)); }
    QStringList storedKeys()
    {
        QStringList keys = await(files().keys());
        // Sorted, so that expected lists do not depend on the order in which the folder is read.
        keys.sort();
        return keys;
    }
    // An entry as an earlier process left it: on disk only, nothing in memory.
    void storeEntry(const QString &key, const QDateTime &savedAt, bool fullHistory, const RawRecords &records,
                    const QString &syncTo = QStringLiteral("2026-12-14"))
    {
        // Uses the manager's own encoder, so the text has the layout the manager writes itself,
        // with a saved time and a mark chosen by the test.
        store(key, QString::fromStdString(StatsCacheManager::encodeEntry(syncTo, iso8601::write(savedAt),
                                                                         fullHistory, records)));
    }
    // Forgets memory, as a new process would.
    void restart() { StatsCacheManager::resetForTesting(); }
};

} // namespace

// Keys of raw entries and profiles are built from the cleaned tag, so differently typed tags meet
// in one file. The ranked key keeps the tag with its hash.
TEST(StatsCacheKeys, TagsMapToOneKeyWithoutHashCaseOrBlanks)
{
    EXPECT_EQ(StatsCacheManager::clanKey(QStringLiteral("#2pq8")), QStringLiteral("cache_raw_clan_v3_2PQ8"));
    EXPECT_EQ(StatsCacheManager::clanKey(QStringLiteral("2PQ8 ")), QStringLiteral("cache_raw_clan_v3_2PQ8"));
    // The letter O stays as it is in a key, whereas the search for player lines, tested further
    // down, treats it like a zero.
    EXPECT_EQ(StatsCacheManager::playerKey(QStringLiteral("#abO")),
              QStringLiteral("cache_raw_player_v3_ABO"));
    EXPECT_EQ(StatsCacheManager::rankedKey(QStringLiteral("#2PQ8")),
              QStringLiteral("cache_ranked_overview_v1_#2PQ8"));
    // The two questions differ: a ranked overview counts as raw but not as a cache key, while a
    // profile is a cache key.
    EXPECT_TRUE(StatsCacheManager::isRawKey(QStringLiteral("cache_ranked_overview_v1_#2PQ8")));
    EXPECT_FALSE(StatsCacheManager::isCacheKey(QStringLiteral("cache_ranked_overview_v1_#2PQ8")));
    EXPECT_TRUE(StatsCacheManager::isCacheKey(QStringLiteral("cache_profile_clan_v1_2PQ8")));
}

// Start-up reads only the head of each entry; it must find what the whole entry's decoding finds.
TEST(StatsCacheHead, TheHeadReadsItsMembersAsTheWholeEntryDoes)
{
    const QString day = QStringLiteral("2026-12-15");
    const QString saved = QStringLiteral("\"savedAt\":\"2026-12-15T12:00:00.000Z\"");
    // A record whose emoji straddles the head's last character.
    QString straddling = QStringLiteral("{\"lastSyncTo\":\"2026-12-15\",") + saved +
                         QStringLiteral(",\"records\":[{\"name\":\"");
    // Fills the text up to 239 characters, so that the first emoji takes the indexes 239 and 240.
    // QString counts UTF-16 units, and an emoji of this kind has two.
    straddling += QString(239 - straddling.size(), u'x');
    for (int i = 0; i < 10; ++i)
        straddling += QString::fromUtf8("\xf0\x9f\x98\x80");
    straddling += QStringLiteral("\"}]}");
    // Guards the set-up: if the text before the name changed its length, the cut would no longer
    // fall inside a pair and the case would test nothing.
    ASSERT_TRUE(straddling[239].isHighSurrogate());
    const struct {
        const char *name;
        QString text;
        QString syncTo;
    } cases[] = {
        {"a pair cut by the head", straddling, day},
        {"blanks around the members",
         QStringLiteral("{ \"lastSyncTo\" : \"2026-12-15\" , ") + saved +
             QStringLiteral(" , \"records\" : [ ] }"),
         day},
        {"an escape in the text",
         QStringLiteral("{\"lastSyncTo\":\"2026-12-\\u00315\",") + saved + QStringLiteral(",\"records\":[]}"),
         day},
        {"a quote in the text",
         QStringLiteral("{\"lastSyncTo\":\"a\\\"b\",") + saved + QStringLiteral(",\"records\":[]}"),
         QStringLiteral("a\"b")},
        {"an escape in the key",
         QStringLiteral("{\"last\\u0053yncTo\":\"2026-12-15\",") + saved + QStringLiteral(",\"records\":[]}"),
         day},
        {"the same keys inside an earlier member",
         QStringLiteral("{\"note\":{\"lastSyncTo\":\"1999-01-01\",\"savedAt\":\"1999-01-01T00:00:00.000Z\"},"
                        "\"lastSyncTo\":\"2026-12-15\",") +
             saved + QStringLiteral(",\"records\":[]}"),
         day},
        {"a key twice",
         QStringLiteral("{\"lastSyncTo\":\"2026-12-15\",\"lastSyncTo\":\"1999-01-01\",") + saved +
             QStringLiteral(",\"records\":[]}"),
         day},
    };
    // The saved text ends in "Z", so it is compared with a UTC time; the entries written through
    // iso8601::write from local times have no such ending.
    const QDateTime savedAt(QDate(2026, 12, 15), QTime(12, 0), QTimeZone::utc());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const stats_cache::DecodedEntry entry = stats_cache::decodeEntryText(c.text);
        ASSERT_TRUE(entry.ok);
        EXPECT_EQ(entry.syncTo, c.syncTo);
        EXPECT_EQ(entry.savedAt, savedAt);
        // The head is compared with the full decoding as well as with the fixed values, so a
        // change to just one of the two readers shows up here.
        const StatsCacheManager::Meta meta = StatsCacheManager::readMeta(c.text);
        EXPECT_EQ(meta.syncTo, entry.syncTo);
        EXPECT_EQ(meta.savedAt, entry.savedAt);
    }

    // A member that the head's end cuts is not read, the ones before it are.
    const QString cut = QStringLiteral("{") + saved + QStringLiteral(",\"lastSyncTo\":\"") +
                        QString(300, u'x') + QStringLiteral("\",\"records\":[]}");
    // The saved time stands within the head, while the 300 characters of the sync day run past its
    // end. A half-read day must come back as missing and not as a shortened text.
    const StatsCacheManager::Meta meta = StatsCacheManager::readMeta(cut);
    EXPECT_EQ(meta.savedAt, savedAt);
    EXPECT_EQ(meta.syncTo, std::nullopt);
}

// The result is one of three: "SKIP" for a list saved moments ago, "FULL" for a complete fetch, or
// the day from which to fetch. That day lies 14 days before the last sync, so 2024-03-01 gives
// 2024-02-16, as 2024 has a 29 February.
TEST_F(StatsCacheTest, SyncDecisionFollowsSavedTimeSyncDayAndFullHistoryMark)
{
    // The war is recent enough not to be pruned on loading. An entry whose list is empty asks for
    // a full fetch whatever its other members say.
    const RawRecords one{record(clanWar(QStringLiteral("2PQ81"), localNow().addDays(-3)))};
    struct Case {
        const char *name;
        qint64 savedSecsAgo; // negative: ahead of the clock
        // The full-history mark: without it a stale entry cannot be topped up from its sync day,
        // since older wars may never have been fetched.
        bool mark;
        QString syncTo;
        bool force;
        QString expected;
    } cases[] = {
        {"saved 30 s ago", 30, false, QStringLiteral("2024-03-01"), false, QStringLiteral("SKIP")},
        {"saved 30 s ago, marked", 30, true, QStringLiteral("2024-03-01"), false, QStringLiteral("SKIP")},
        {"saved 50 s ago, unmarked", 50, false, QStringLiteral("2024-03-01"), false, QStringLiteral("FULL")},
        {"saved 50 s ago, marked", 50, true, QStringLiteral("2024-03-01"), false,
         QStringLiteral("2024-02-16")},
        {"saved 30 s ahead", -30, true, QStringLiteral("2024-03-01"), false, QStringLiteral("SKIP")},
        {"saved an hour ahead (clock set back)", -3600, true, QStringLiteral("2024-03-01"), false,
         QStringLiteral("2024-02-16")},
        {"sync day unreadable", 30, true, QStringLiteral("soon"), false, QStringLiteral("FULL")},
        {"forced", 30, true, QStringLiteral("2024-03-01"), true, QStringLiteral("FULL")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case overwrites the same key on disk, so memory must be dropped or the case would
        // be decided by the entry before it.
        restart();
        // Subtracting a negative age gives a time ahead of the clock. Thirty seconds ahead still
        // counts as just saved, an hour ahead does not, or a clock set back would block syncing
        // until it caught up.
        storeEntry(StatsCacheManager::clanKey(QStringLiteral("#2PQ8")), localNow().addSecs(-c.savedSecsAgo), c.mark,
                   one, c.syncTo);
        EXPECT_EQ(await(StatsCacheManager::resolveSyncMode(QStringLiteral("#2PQ8"), c.force, true)),
                  c.expected);
    }

    restart();
    // Saved ten seconds ago and marked, yet without records: the empty list outweighs the recent
    // save.
    storeEntry(StatsCacheManager::clanKey(QStringLiteral("#EMPTY")), localNow().addSecs(-10), true, {});
    EXPECT_EQ(await(StatsCacheManager::resolveSyncMode(QStringLiteral("#EMPTY"), false, true)),
              QStringLiteral("FULL"));
    EXPECT_EQ(await(StatsCacheManager::resolveSyncMode(QStringLiteral("#NONE"), false, false)),
              QStringLiteral("FULL"));
    // 62 days before 2026-12-15: 15 days lead to 30 November, 30 more to 31 October and the last
    // 17 to 14 October.
    EXPECT_EQ(StatsCacheManager::fullSyncFrom(), QStringLiteral("2026-10-14"));
}

// Follows two merges into one clan entry. The second must find the first one's wars, replace the
// one it repeats and keep the rest.
TEST_F(StatsCacheTest, MergeReplacesByWarKeySortsNewestFirstPrunesAndWritesAReadableHead)
{
    const QString tag = QStringLiteral("#2PQ8");
    // Stored without a war key: kept under "clanTag_startTime".
    const RawRecord oldForm = record(clanWar(QString(), localNow().addDays(-5)));
    json::Ordered undated = clanWar(QStringLiteral("2PQ8UNDATED"), localNow());
    // Without start and end the war has no age, so it can neither be pruned as too old nor be
    // placed by date.
    undated.erase("startTime");
    undated.erase("endTime");
    // The last argument marks the history as complete. Besides the war without a key and the
    // undated one, the batch holds wars 10, exactly 62 and 70 days old, to probe the age limit.
    await(StatsCacheManager::mergeAndSaveClanWars(
        tag,
        {oldForm, record(clanWar(QStringLiteral("2PQ8A"), localNow().addDays(-10))),
         record(clanWar(QStringLiteral("2PQ8EDGE"), localNow().addSecs(-StatsCacheManager::kKeepWindowSecs))),
         record(clanWar(QStringLiteral("2PQ8OLD"), localNow().addDays(-70))), record(undated)},
        DatePeriod::lastDays(62, localNow()), true));

    // The same war again, now with its key on the first line; and a newer one.
    json::Ordered sameWar =
        clanWar(QString(), localNow().addDays(-5),
                json::Ordered::array({line(QStringLiteral("#P1"), QStringLiteral("2PQ8B"))}));
    // The period ends seven days ahead of the clock, to show that the stored sync day is capped at
    // today. A day in the future would make later syncs start too late.
    const DatePeriod endsNextWeek(localNow().addDays(-30), localNow().addDays(7));
    // Merged with the mark set to false; the text checked below still says true, so a partial
    // fetch does not take away a mark once earned.
    const SharedRawRecords merged = await(StatsCacheManager::mergeAndSaveClanWars(
        tag, {record(sameWar), record(clanWar(QStringLiteral("2PQ8C"), localNow().addDays(-1)))}, endsNextWeek,
        false));

    // Exactly 62 days old and 70 days old are gone; the undated one stays, last.
    EXPECT_EQ(keysOf(*merged), (QStringList{QStringLiteral("2PQ8C"), QString(), QStringLiteral("2PQ8A"),
                                            QStringLiteral("2PQ8UNDATED")}));
    // The war itself still has no "warKey", which is why its place in the list above is empty. The
    // key is taken from its first player line.
    EXPECT_EQ(StatsCacheManager::extractClanWarKey((*merged)[1]), QStringLiteral("2PQ8B"));

    const auto text = stored(StatsCacheManager::clanKey(tag));
    ASSERT_TRUE(text);
    const auto meta = StatsCacheManager::readMeta(*text);
    // Today, not the period's end a week ahead.
    EXPECT_EQ(meta.syncTo, QStringLiteral("2026-12-15"));
    EXPECT_EQ(meta.savedAt, localNow());
    // The members stand in this order, with the records last, so that start-up finds sync day and
    // saved time in the head without reading the list.
    EXPECT_TRUE(text->startsWith(
        QStringLiteral("{\"lastSyncTo\":\"2026-12-15\",\"savedAt\":\"2026-12-15T12:00:00.000\","
                       "\"fullHistory\":true,\"records\":[{")));
    EXPECT_EQ(StatsCacheManager::savedAt(tag, true), localNow());
}

// A player can have several records in one war, so the war key alone does not identify a record;
// the time belongs to it.
TEST_F(StatsCacheTest, PlayerMergeKeysByWarKeyAndTimestamp)
{
    const auto rec = [](const char *key, const QDateTime &t, int stars) {
        return record({{"warKey", key}, {"timestamp", iso8601::write(t).toStdString()}, {"stars", stars}});
    };
    await(StatsCacheManager::mergeAndSavePlayerRecords(
        QStringLiteral("#P1"), {rec("W1", localNow().addDays(-2), 1), rec("W1", localNow().addDays(-3), 2)},
        DatePeriod::lastDays(62, localNow()), true));
    const SharedRawRecords merged = await(StatsCacheManager::mergeAndSavePlayerRecords(
        QStringLiteral("#P1"), {rec("W1", localNow().addDays(-2), 3)}, DatePeriod::lastDays(62, localNow()), false));
    // The record of two days ago is replaced, its stars going from 1 to 3, while the one of three
    // days ago has another timestamp and keeps its 2.
    ASSERT_EQ(merged->size(), 2u);
    EXPECT_EQ(json::toInt((*merged)[0].member("stars")), 3);
    EXPECT_EQ(json::toInt((*merged)[1].member("stars")), 2);
}

TEST_F(StatsCacheTest, LoadingDropsNonObjectRecordsAndOldOnesAndWritesTheEntryBack)
{
    const QString key = StatsCacheManager::clanKey(QStringLiteral("#2PQ8"));
    const std::string fresh = json::dump(clanWar(QStringLiteral("2PQ8A"), localNow().addDays(-1)));
    const std::string old = json::dump(clanWar(QStringLiteral("2PQ8OLD"), localNow().addDays(-63)));
    // The list mixes a number, a text and a war of 63 days ago with one good war. The unknown
    // member "extra" is there to show that rewriting the entry does not lose it.
    store(key,
          QString::fromStdString("{\"lastSyncTo\":\"2026-12-14\",\"savedAt\":\"2026-12-15T11:00:00.000\","
                                 "\"extra\":[1],\"records\":[7," +
                                 fresh + ",\"x\"," + old + "]}"));

    const auto loaded = await(StatsCacheManager::getCachedClanWars(QStringLiteral("2pq8")));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(keysOf(**loaded), QStringList{QStringLiteral("2PQ8A")});
    // Only the list has changed: the saved time is still 11:00 although the clock says 12:00.
    // Moving it forward would make the entry look freshly synced.
    EXPECT_EQ(*stored(key),
              QString::fromStdString("{\"lastSyncTo\":\"2026-12-14\",\"savedAt\":\"2026-12-15T11:00:00."
                                     "000\",\"extra\":[1],\"records\":[" +
                                     fresh + "]}"));

    // Wrong member types make the load give nothing and leave the text alone.
    const QString bad = QStringLiteral("{\"lastSyncTo\":5,\"records\":[]}");
    store(StatsCacheManager::clanKey(QStringLiteral("#BAD")), bad);
    EXPECT_FALSE(await(StatsCacheManager::getCachedClanWars(QStringLiteral("#BAD"))));
    store(StatsCacheManager::clanKey(QStringLiteral("#BAD2")), QStringLiteral("<html>"));
    EXPECT_FALSE(await(StatsCacheManager::getCachedClanWars(QStringLiteral("#BAD2"))));
    // The refused text is still on disk as it was, so a failed load neither repairs nor deletes an
    // entry.
    EXPECT_EQ(*stored(StatsCacheManager::clanKey(QStringLiteral("#BAD"))), bad);
}

// The lists are limited in number because they are large; the small saved times are not, so a sync
// decision does not depend on which lists happen to be held.
TEST_F(StatsCacheTest, MemoryHoldsSixListsButKeepsEverySavedTime)
{
    // Each clan gets its own saved time, i minutes ago, so that a time mixed up between clans
    // would be noticed.
    for (int i = 1; i <= 7; ++i) {
        storeEntry(StatsCacheManager::clanKey(QStringLiteral("#C%1").arg(i)), localNow().addSecs(-i * 60), true,
                   {record(clanWar(QStringLiteral("W%1").arg(i), localNow().addDays(-1)))});
    }
    for (int i = 1; i <= 7; ++i)
        ASSERT_TRUE(await(StatsCacheManager::getCachedClanWars(QStringLiteral("#C%1").arg(i))));

    // Loading the seventh list pushed out the first one loaded, and "#C2" is now the oldest still
    // held.
    EXPECT_FALSE(StatsCacheManager::getMemoryClanWars(QStringLiteral("#C1")));
    EXPECT_TRUE(StatsCacheManager::getMemoryClanWars(QStringLiteral("#C2")));
    EXPECT_EQ(StatsCacheManager::savedAt(QStringLiteral("#C1"), true), localNow().addSecs(-60));
    // Being pushed out of memory costs only another read: the entry on disk was not touched.
    const auto again = await(StatsCacheManager::getCachedClanWars(QStringLiteral("#C1")));
    ASSERT_TRUE(again);
    EXPECT_EQ(keysOf(**again), QStringList{QStringLiteral("W1")});
}

// One clan is held in memory and the other lies on disk only, and the search has to cover both.
// The lines found are completed with the war's team size and opponent.
TEST_F(StatsCacheTest, PlayerLinesAreFoundInHeldAndStoredClanEntries)
{
    json::Ordered first =
        clanWar(QStringLiteral("A1"), localNow().addDays(-2),
                json::Ordered::array({line(QStringLiteral("#PO1"), QStringLiteral("A1")),
                                      line(QStringLiteral("#OTHER"), QStringLiteral("A1"))}));
    // The tag is written "p01" here and "#PO1" in the other war; both must match "#P01", so hash,
    // case and the letter O for zero make no difference.
    json::Ordered second = clanWar(QStringLiteral("B1"), localNow().addDays(-4),
                                   json::Ordered::array({line(QStringLiteral("p01"), QStringLiteral("B1"))}));
    second["teamSize"] = 30;
    second.erase("opponentName");
    second["opponentClanName"] = "Second Rivals";
    // A blank name on the line must not hide the war's own, which this record has under
    // "opponentClanName" instead of "opponentName".
    second["players"][0]["opponentName"] = "";
    await(StatsCacheManager::mergeAndSaveClanWars(QStringLiteral("#A"), {record(first)},
                                                  DatePeriod::lastDays(62, localNow()), true));
    // Written past the manager, so it knows nothing of "#B" until the search reads the file.
    storeEntry(StatsCacheManager::clanKey(QStringLiteral("#B")), localNow(), true, {record(second)});

    const RawRecords found =
        await(StatsCacheManager::extractPlayerRecordsFromCachedClans(QStringLiteral("#P01")));
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].text("warKey"), QStringLiteral("A1"));
    EXPECT_EQ(json::toInt(found[0].member("teamSize")), 15);
    EXPECT_EQ(found[0].text("opponentName"), QStringLiteral("Rivals"));
    EXPECT_EQ(found[1].text("warKey"), QStringLiteral("B1"));
    EXPECT_EQ(json::toInt(found[1].member("teamSize")), 30);
    EXPECT_EQ(found[1].text("opponentName"), QStringLiteral("Second Rivals"));
}

// Sync days are remembered apart from the lists. When a list is loaded anew, a missing day has to
// clear the remembered one, or the decision would rest on a day that the entry no longer has.
TEST_F(StatsCacheTest, AnEntryLoadedWithoutSyncDayForgetsTheOneHeldBefore)
{
    const QString tag = QStringLiteral("#2PQ8");
    const QString key = StatsCacheManager::clanKey(tag);
    const RawRecords one{record(clanWar(QStringLiteral("2PQ81"), localNow().addDays(-3)))};
    storeEntry(key, localNow().addSecs(-3600), true, one, QStringLiteral("2026-12-10"));
    // The entry was saved an hour ago and is marked, so the answer is a day: 2026-12-10 less 14
    // days is 2026-11-26. This call also brings the day into memory.
    ASSERT_EQ(await(StatsCacheManager::resolveSyncMode(tag, false, true)), QStringLiteral("2026-11-26"));

    // Six other lists push it out of memory; meanwhile its text lost the sync day.
    for (int i = 1; i <= 6; ++i) {
        storeEntry(StatsCacheManager::clanKey(QStringLiteral("#C%1").arg(i)), localNow(), true,
                   {record(clanWar(QStringLiteral("W%1").arg(i), localNow().addDays(-1)))});
        ASSERT_TRUE(await(StatsCacheManager::getCachedClanWars(QStringLiteral("#C%1").arg(i))));
    }
    // Guards the set-up: were the list still held, the changed text would not be read and the last
    // check would say nothing about loading.
    ASSERT_FALSE(StatsCacheManager::getMemoryClanWars(tag));
    store(key, QString::fromStdString("{\"savedAt\":\"" + iso8601::write(localNow().addSecs(-3600)).toStdString() +
                                      "\",\"fullHistory\":true,\"records\":[" + one[0].compact() + "]}"));
    // With the old day still remembered the answer would again be 2026-11-26, and wars missing
    // from the entry would not be asked for.
    EXPECT_EQ(await(StatsCacheManager::resolveSyncMode(tag, false, true)), QStringLiteral("FULL"));
}

// Held and stored entries are searched in different ways, and both must give a line the same
// identity. Otherwise a war recorded under two clans would be counted twice.
TEST_F(StatsCacheTest, PlayerLinesOfStoredEntriesAreKeyedAsThoseHeldInMemory)
{
    // The same war in two clan entries, its line without "timestamp": keyed by the war's end.
    json::Ordered untimed = line(QStringLiteral("#P1"), QStringLiteral("SHARED"));
    const json::Ordered war = clanWar(QStringLiteral("SHARED"), localNow().addDays(-2), json::Ordered::array({untimed}));
    await(StatsCacheManager::mergeAndSaveClanWars(QStringLiteral("#A"), {record(war)},
                                                  DatePeriod::lastDays(62, localNow()), true));
    storeEntry(StatsCacheManager::clanKey(QStringLiteral("#B")), localNow(), true, {record(war)});
    // Makes sure that the comparison really spans both ways: "#A" comes from memory and "#B" from
    // its file.
    ASSERT_TRUE(StatsCacheManager::getMemoryClanWars(QStringLiteral("#A")));
    ASSERT_FALSE(StatsCacheManager::getMemoryClanWars(QStringLiteral("#B")));
    // Both lines take the end of the same war as their time, so they share key and time and become
    // one.
    EXPECT_EQ(await(StatsCacheManager::extractPlayerRecordsFromCachedClans(QStringLiteral("#P1"))).size(), 1u);

    // Two wars of one key in stored entries stay apart by their ends.
    restart();
    const json::Ordered later = clanWar(QStringLiteral("SHARED"), localNow().addDays(-1), json::Ordered::array({untimed}));
    storeEntry(StatsCacheManager::clanKey(QStringLiteral("#C")), localNow(), true, {record(war), record(later)});
    // Three files are searched now. The war of two days ago stands in all three and counts once;
    // the one of yesterday has the same key but another end, which makes two.
    EXPECT_EQ(await(StatsCacheManager::extractPlayerRecordsFromCachedClans(QStringLiteral("#P1"))).size(), 2u);
}

// The search needs only the records, so a wrong sync day or saved time does not stop it. Loading
// the list is stricter and gives nothing for a numeric "lastSyncTo".
TEST_F(StatsCacheTest, AStoredEntryWithAHeadOfTheWrongKindStillGivesItsPlayerLines)
{
    const std::string war = json::dump(clanWar(QStringLiteral("K1"), localNow().addDays(-2),
                                               json::Ordered::array({line(QStringLiteral("#P1"), QStringLiteral("K1"))})));
    store(StatsCacheManager::clanKey(QStringLiteral("#S")),
          QString::fromStdString("{\"lastSyncTo\":5,\"savedAt\":\"2026-12-15T11:00:00.000\",\"records\":[" + war +
                                 "]}"));
    store(StatsCacheManager::clanKey(QStringLiteral("#T")),
          QString::fromStdString("{\"lastSyncTo\":\"2026-12-14\",\"savedAt\":[],\"records\":[" + war + "]}"));
    const RawRecords found =
        await(StatsCacheManager::extractPlayerRecordsFromCachedClans(QStringLiteral("#P1")));
    // Both entries hold the same war, so their lines come down to one record.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].text("warKey"), QStringLiteral("K1"));
}

TEST_F(StatsCacheTest, AttackPatchSetsArmyAndBaseInClanAndPlayerEntries)
{
    // The first line writes the war key with a hash, and the number 42 stands between the lines
    // where an object is expected. Both must be coped with while the second player's line stays
    // unchanged.
    json::Ordered war =
        clanWar(QStringLiteral("2PQ8W"), localNow().addDays(-1),
                json::Ordered::array({line(QStringLiteral("#P1"), QStringLiteral("#2PQ8W")), 42,
                                      line(QStringLiteral("#P2"), QStringLiteral("2PQ8W"))}));
    storeEntry(StatsCacheManager::clanKey(QStringLiteral("#2PQ8")), localNow(), true, {record(war)});
    // The player's own entry repeats the war and adds another, so that a patch applied to too many
    // records would be noticed.
    storeEntry(StatsCacheManager::playerKey(QStringLiteral("#P1")), localNow(), true,
               {record({{"warKey", "2PQ8W"}, {"timestamp", "2026-12-14T12:00:00"}}),
                record({{"warKey", "OTHER"}, {"timestamp", "2026-12-13T12:00:00"}})});

    // Tag and key are passed without hash and with a leading blank, to show that they are cleaned
    // before they are compared. The missing base style is a value to be written and not a request
    // to leave it alone.
    await(StatsCacheManager::updateCachedAttackInfo(QStringLiteral("hybrid"), std::nullopt,
                                                    QStringLiteral("p1"), QStringLiteral(" 2PQ8W")));

    const auto clan = await(StatsCacheManager::getCachedClanWars(QStringLiteral("#2PQ8")));
    ASSERT_TRUE(clan);
    const RawRecord &patched = (**clan)[0];
    ASSERT_EQ(patched.facts().playersArraySize, 2); // the non-object element is gone
    EXPECT_EQ(json::toText(json::member(patched.facts().players[0].object, "army")),
              QStringLiteral("hybrid"));
    // The absent base style is written as an explicit null, so the member exists after the patch.
    EXPECT_TRUE(json::compact(patched.facts().players[0].object).find("\"baseStyle\":null") !=
                std::string::npos);
    EXPECT_FALSE(json::member(patched.facts().players[1].object, "army"));

    const auto own = await(StatsCacheManager::getCachedPlayerRecords(QStringLiteral("#P1")));
    ASSERT_TRUE(own);
    EXPECT_EQ((**own)[0].text("army"), QStringLiteral("hybrid"));
    // Same player but another war, so the record keeps its members as they were.
    EXPECT_FALSE((**own)[1].member("army"));
}

// Small entries are coded on the calling thread and larger ones by a worker. The choice may change
// the speed but not one byte of the result, so sizes on both sides of each limit are compared.
TEST_F(StatsCacheTest, InlineAndWorkerCodingGiveTheSameTextsAndRecords)
{
    // Records with a non-ASCII name, so that bytes and characters differ.
    const QString saved = iso8601::write(localNow());
    const auto encoded = [&](const RawRecords &slice) {
        return StatsCacheManager::encodeEntry(QStringLiteral("2026-12-15"), saved, true, slice);
    };
    RawRecords records;
    // Adds records until the whole text is just over the limit. The number in the key is padded to
    // three digits, W000, W001 and so on, so the records are equally long.
    while (encoded(records).size() <= size_t(StatsCacheManager::kInlineEncodeBytes)) {
        json::Ordered war =
            clanWar(QStringLiteral("W%1").arg(records.size(), 3, 10, QLatin1Char('0')), localNow().addSecs(-60));
        war["clanName"] = "Águias do Norte ★";
        records.push_back(record(war));
    }
    // With `fits` records the whole text is within the limit; the last record of `fits + 1` still
    // starts within it; with `fits + 3` the last starts beyond it and goes to a worker.
    const size_t fits = records.size() - 1;
    // At this point there are `fits + 1` records; the two copies bring the list to the `fits + 3`
    // that the last case needs.
    records.push_back(records.back());
    records.push_back(records.back());
    ASSERT_GT(fits, 100u); // bytes count, not records
    for (const size_t n : {fits, fits + 1, fits + 3}) {
        SCOPED_TRACE(n);
        const RawRecords slice(records.begin(), records.begin() + qsizetype(n));
        // The counter runs on through the whole process, so only its increase over this one write
        // has a meaning.
        const int before = StatsCacheManager::workerEncodes();
        const QString key = StatsCacheManager::clanKey(QStringLiteral("#N%1").arg(n));
        await(StatsCacheManager::writeEntryForTesting(key, QStringLiteral("2026-12-15"), saved, true, slice));
        EXPECT_EQ(StatsCacheManager::workerEncodes() - before, n == fits + 3 ? 1 : 0);
        // Compared as UTF-8 bytes with the encoder's direct output, so a text split in the middle
        // of a character would show.
        EXPECT_EQ(stored(key)->toUtf8(), QByteArray::fromStdString(encoded(slice)));
    }

    // Entries of exactly 65536 and 65537 bytes, padded by an unread member.
    const std::string war = json::dump(clanWar(QStringLiteral("W"), localNow()));
    // The limit itself still belongs to the direct way; one byte more goes to the worker.
    for (qsizetype length : {qsizetype(65536), qsizetype(65537)}) {
        SCOPED_TRACE(length);
        // Both lengths use the same key, so without this the second load would be answered from
        // memory and decode nothing.
        restart();
        const std::string prefix =
            "{\"lastSyncTo\":\"2026-12-15\",\"savedAt\":\"2026-12-15T12:00:00.000\",\"pad\":\"";
        const std::string suffix = "\",\"records\":[" + war + "]}";
        // The padding takes up what prefix and suffix leave free. All of it is ASCII, so the
        // number of bytes is also the number of characters.
        const std::string text =
            prefix + std::string(size_t(length) - prefix.size() - suffix.size(), 'x') + suffix;
        ASSERT_EQ(qsizetype(text.size()), length);
        store(StatsCacheManager::clanKey(QStringLiteral("#L")), QString::fromStdString(text));
        const int before = StatsCacheManager::workerDecodes();
        const auto loaded = await(StatsCacheManager::getCachedClanWars(QStringLiteral("#L")));
        EXPECT_EQ(StatsCacheManager::workerDecodes() - before, length > 65536 ? 1 : 0);
        ASSERT_TRUE(loaded);
        ASSERT_EQ((*loaded)->size(), 1u);
        EXPECT_EQ((**loaded)[0].compact(), war);
    }
}

// Start-up first applies the age limit and then the count limits, one for clan entries and another
// for the rest. Players and ranked overviews share the second one.
TEST_F(StatsCacheTest, StartUpDropsOldEntriesAndKeepsThirtyClansAndEightyOthers)
{
    const RawRecords one{record(clanWar(QStringLiteral("W"), localNow().addDays(-1)))};
    // "#C0" is one hour old and "#C30" is 31 hours old, so the higher number is the older entry.
    for (int i = 0; i < 31; ++i)
        storeEntry(StatsCacheManager::clanKey(QStringLiteral("#C%1").arg(i)), localNow().addSecs(-3600 * (i + 1)),
                   true, one);
    // Eighty players, one to eighty minutes old, fill the second limit exactly, so anything added
    // beside them pushes something out.
    for (int i = 0; i < 80; ++i)
        storeEntry(StatsCacheManager::playerKey(QStringLiteral("#P%1").arg(i)), localNow().addSecs(-60 * (i + 1)),
                   true, one);
    // The overviews have no saved time. With 82 entries for 80 places, entries without a time
    // count as the oldest and are the ones to go.
    store(StatsCacheManager::rankedKey(QStringLiteral("#R1")),
          QStringLiteral("{\"tag\":\"#R1\",\"current\":{}}"));
    store(StatsCacheManager::rankedKey(QStringLiteral("#R2")),
          QStringLiteral("{\"tag\":\"#R2\",\"current\":{}}"));
    // Age limit: exactly 62 days stays (and then is the oldest clan entry), a moment more goes.
    const QDateTime limit = localNow().addSecs(-StatsCacheManager::kKeepWindowSecs);
    storeEntry(StatsCacheManager::clanKey(QStringLiteral("#EDGE")), limit, true, one);
    storeEntry(StatsCacheManager::clanKey(QStringLiteral("#GONE")), limit.addMSecs(-1), true, one);
    restart();

    await(StatsCacheManager::init());

    const QStringList keys = storedKeys();
    // "#C0" to "#C30" and "#EDGE" make 32; "#EDGE" at 62 days and "#C30" at 31 hours are dropped
    // to reach 30.
    EXPECT_EQ(keys.filter(StatsCacheManager::kClanPrefix).size(), 30);
    EXPECT_EQ(keys.filter(StatsCacheManager::kPlayerPrefix).size(), 80);
    EXPECT_EQ(keys.filter(StatsCacheManager::kRankedPrefix).size(), 0);
    EXPECT_FALSE(keys.contains(StatsCacheManager::clanKey(QStringLiteral("#GONE"))));
    // 32 clan entries were left after the age limit: the two oldest went, metadata included.
    EXPECT_FALSE(keys.contains(StatsCacheManager::clanKey(QStringLiteral("#EDGE"))));
    EXPECT_FALSE(keys.contains(StatsCacheManager::clanKey(QStringLiteral("#C30"))));
    EXPECT_FALSE(StatsCacheManager::savedAt(QStringLiteral("#C30"), true));
    // The oldest clan that stays is "#C29" at 30 hours. Its time is known although its list has
    // not been loaded.
    EXPECT_EQ(StatsCacheManager::savedAt(QStringLiteral("#C29"), true), localNow().addSecs(-3600 * 30));
    EXPECT_EQ(StatsCacheManager::savedAt(QStringLiteral("#P79"), false), localNow().addSecs(-60 * 80));
    // Only heads were read: nothing is in memory.
    EXPECT_FALSE(StatsCacheManager::getMemoryClanWars(QStringLiteral("#C0")));
}

// With few entries the count limits play no part, so this shows the age limit alone: it drops what
// is older than 62 days, not what is exactly that old.
TEST_F(StatsCacheTest, StartUpKeepsAnEntryExactlySixtyTwoDaysOldAndOneWithoutSavedTime)
{
    const RawRecords one{record(clanWar(QStringLiteral("W"), localNow().addDays(-1)))};
    storeEntry(StatsCacheManager::clanKey(QStringLiteral("#EDGE")),
               localNow().addSecs(-StatsCacheManager::kKeepWindowSecs), true, one);
    // Without a saved time there is no age to judge by, so the entry stays as long as there is
    // room.
    store(StatsCacheManager::clanKey(QStringLiteral("#UNDATED")), QStringLiteral("{\"records\":[]}"));
    restart();
    await(StatsCacheManager::init());
    EXPECT_EQ(storedKeys(), (QStringList{StatsCacheManager::clanKey(QStringLiteral("#EDGE")),
                                         StatsCacheManager::clanKey(QStringLiteral("#UNDATED"))}));
}

// Entries found in the preferences are moved into the file store and removed there. Each of the
// seeded ones takes another way: kept unchanged, dropped for its age, stored but not loaded, or
// stored and loaded.
TEST_F(StatsCacheTest, StartUpMovesPreferenceEntriesAndProfilesIntoTheStoreAndLoadsFreshProfiles)
{
    const QString legacy = StatsCacheManager::clanKey(QStringLiteral("#LEG"));
    const QString legacyText = QString::fromStdString(
        StatsCacheManager::encodeEntry(QStringLiteral("2026-12-14"), iso8601::write(localNow()), true, {}));
    prefs.seed(legacy, legacyText);
    prefs.seed(StatsCacheManager::clanProfileKey(QStringLiteral("#OLD")),
               QString(QStringLiteral("{\"savedAt\":\"%1\",\"data\":{\"name\":\"Old\"}}"))
                   .arg(iso8601::write(localNow().addDays(-70))));
    prefs.seed(StatsCacheManager::playerProfileKey(QStringLiteral("#NODATA")),
               QStringLiteral("{\"savedAt\":\"2026-12-14T10:00:00.000\"}"));
    prefs.seed(StatsCacheManager::playerProfileKey(QStringLiteral("#FRESH")),
               QStringLiteral("{\"savedAt\":\"2026-12-14T10:00:00.000\",\"data\":{\"name\":\"Fresh\"}}"));
    // Holds a list and not a text and is no cache entry; start-up has to pass over it.
    prefs.seed(QStringLiteral("saved_clan_tags"), QStringList{QStringLiteral("#2PQ8")});

    await(StatsCacheManager::init());

    EXPECT_EQ(stored(legacy), legacyText);
    EXPECT_FALSE(prefs.contains(legacy));
    // Profiles leave the preferences once; the old one is dropped, the one without data kept unread.
    const QString noData = StatsCacheManager::playerProfileKey(QStringLiteral("#NODATA"));
    const QString fresh = StatsCacheManager::playerProfileKey(QStringLiteral("#FRESH"));
    EXPECT_FALSE(prefs.contains(StatsCacheManager::clanProfileKey(QStringLiteral("#OLD"))));
    EXPECT_FALSE(prefs.contains(noData));
    EXPECT_FALSE(prefs.contains(fresh));
    // The list is complete: the profile of 70 days ago has left the preferences without reaching
    // the store.
    EXPECT_EQ(storedKeys(), (QStringList{fresh, noData, legacy}));
    EXPECT_EQ(stored(noData), QStringLiteral("{\"savedAt\":\"2026-12-14T10:00:00.000\"}"));
    EXPECT_FALSE(StatsCacheManager::getMemoryPlayerProfile(QStringLiteral("#NODATA")));
    // Looked up with another case than it was saved under. What is held is the content of "data",
    // without the saved time around it.
    const auto held = StatsCacheManager::getMemoryPlayerProfile(QStringLiteral("#fresh"));
    ASSERT_TRUE(held);
    EXPECT_EQ(held->compact(), "{\"name\":\"Fresh\"}");
    // The saved text names no zone and is therefore read as local time.
    EXPECT_EQ(StatsCacheManager::playerProfileSavedAt(QStringLiteral("#FRESH")),
              QDateTime(QDate(2026, 12, 14), QTime(10, 0)));

    // The next start reads them from the store.
    restart();
    // The preferences no longer hold the profile, so this start can only find it in the store.
    await(StatsCacheManager::init());
    EXPECT_TRUE(StatsCacheManager::getMemoryPlayerProfile(QStringLiteral("#FRESH")));
}

// A profile too large to be one is refused: neither held nor stored, and the stored one stays.
TEST_F(StatsCacheTest, AProfileOverTheSizeLimitIsRefused)
{
    const auto small = json::Document::parseOrNull("{\"name\":\"A\"}");
    EXPECT_TRUE(await(StatsCacheManager::savePlayerProfile(QStringLiteral("#P"), small)));
    const QString key = StatsCacheManager::playerProfileKey(QStringLiteral("#P"));
    const auto before = stored(key);
    ASSERT_TRUE(before);

    // The filling alone has as many bytes as the limit allows, and the wrapping around it takes
    // the profile over the limit.
    const std::string big = "{\"name\":\"" + std::string(size_t(StatsCacheManager::kMaxProfileBytes), 'x') + "\"}";
    EXPECT_FALSE(await(StatsCacheManager::savePlayerProfile(QStringLiteral("#P"), json::Document::parseOrNull(big))));
    // The refusal happens before anything is changed: memory and file still agree on the small
    // profile.
    EXPECT_EQ(StatsCacheManager::getMemoryPlayerProfile(QStringLiteral("#P"))->compact(), small.compact());
    EXPECT_EQ(stored(key), before);
    EXPECT_TRUE(prefs.keys().filter(QStringLiteral("cache_")).isEmpty());

    // An oversized entry left in the preferences by an earlier version is dropped, not moved.
    const QString legacy = StatsCacheManager::clanProfileKey(QStringLiteral("#BIG"));
    // The same limit applies on the way from the preferences to the store. The entry is removed
    // there all the same, so it is not met again at each start.
    prefs.seed(legacy, QString::fromStdString("{\"savedAt\":\"2026-12-14T10:00:00.000\",\"data\":" + big + "}"));
    restart();
    await(StatsCacheManager::init());
    EXPECT_FALSE(prefs.contains(legacy));
    EXPECT_FALSE(stored(legacy));
    EXPECT_FALSE(StatsCacheManager::getMemoryClanProfile(QStringLiteral("#BIG")));
}

// Temporary files of writes that an earlier run never finished go at start-up; the entries stay.
TEST_F(StatsCacheTest, StartUpRemovesLeftoversOfInterruptedWrites)
{
    const QString key = StatsCacheManager::clanKey(QStringLiteral("#2PQ8"));
    storeEntry(key, localNow().addDays(-1), true, {record(clanWar(QStringLiteral("W"), localNow().addDays(-1)))});
    QDir().mkpath(folder());
    // The name follows the pattern of a temporary file: the encoded key, ".json", a number and
    // ".tmp". Its place beside the real entry shows that only the leftover is picked out.
    const QString leftover = folder() + QStringLiteral("/") + FileCacheBlobStore::encodeKey(key) +
                             QStringLiteral(".json.1765800000000000.tmp");
    QFile half(leftover);
    ASSERT_TRUE(half.open(QIODevice::WriteOnly));
    half.write("{\"savedAt\":\"2026-12-14T");
    // Written out before the time is set; a later write would give the file the present time
    // again.
    half.flush();
    // Aged by an hour of real time, so that it looks like a leftover and not like a write that is
    // still going on.
    half.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600), QFileDevice::FileModificationTime);
    half.close();
    restart();
    await(StatsCacheManager::init());
    EXPECT_FALSE(QFile::exists(leftover));
    // The unfinished file is not listed as an entry, and the real one under the same key is still
    // there and can be loaded.
    EXPECT_EQ(storedKeys(), QStringList{key});
    EXPECT_TRUE(await(StatsCacheManager::getCachedClanWars(QStringLiteral("#2PQ8"))));
}

TEST_F(StatsCacheTest, ProfilesRankedOverviewsAndReset)
{
    await(StatsCacheManager::saveClanProfile(QStringLiteral("#2PQ8"),
                                             json::Document::parseOrNull("{\"name\":\"A\"}")));
    EXPECT_EQ(StatsCacheManager::getMemoryClanProfile(QStringLiteral("2pq8"))->compact(), "{\"name\":\"A\"}");
    EXPECT_EQ(StatsCacheManager::clanProfileSavedAt(QStringLiteral("#2PQ8")), localNow());
    // A profile is wrapped with its saved time on disk, whereas an overview is read back exactly
    // as it was given.
    EXPECT_EQ(stored(StatsCacheManager::clanProfileKey(QStringLiteral("#2PQ8"))),
              QStringLiteral("{\"savedAt\":\"2026-12-15T12:00:00.000\",\"data\":{\"name\":\"A\"}}"));
    EXPECT_FALSE(prefs.contains(StatsCacheManager::clanProfileKey(QStringLiteral("#2PQ8"))));

    await(StatsCacheManager::saveRankedOverview(
        QStringLiteral("#2PQ8"), json::Document::parseOrNull("{\"tag\":\"#2PQ8\",\"current\":{\"a\":1.0}}")));
    const auto overview = await(StatsCacheManager::loadRankedOverview(QStringLiteral("#2PQ8")));
    ASSERT_TRUE(overview);
    // The number is still 1.0 and has not become 1, so the overview's text survives the way to
    // disk and back unchanged.
    EXPECT_EQ(overview->compact(), "{\"tag\":\"#2PQ8\",\"current\":{\"a\":1.0}}");
    EXPECT_FALSE(await(StatsCacheManager::loadRankedOverview(QStringLiteral("#NONE"))));

    await(StatsCacheManager::mergeAndSaveClanWars(QStringLiteral("#2PQ8"),
                                                  {record(clanWar(QStringLiteral("W"), localNow().addDays(-1)))},
                                                  DatePeriod::lastDays(62, localNow()), true));
    // Not an entry of the store, so a wipe that deleted only known keys would leave it and the
    // folder behind.
    QFile stray(folder() + QStringLiteral("/leftover.json.tmp"));
    ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
    stray.close();
    prefs.seed(QStringLiteral("saved_clan_tags"), QStringList{QStringLiteral("#2PQ8")});

    await(StatsCacheManager::clearAll());

    EXPECT_FALSE(QDir(folder()).exists());
    EXPECT_FALSE(StatsCacheManager::getMemoryClanProfile(QStringLiteral("#2PQ8")));
    EXPECT_FALSE(StatsCacheManager::getMemoryClanWars(QStringLiteral("#2PQ8")));
    EXPECT_FALSE(StatsCacheManager::savedAt(QStringLiteral("#2PQ8"), true));
    EXPECT_FALSE(prefs.contains(StatsCacheManager::clanProfileKey(QStringLiteral("#2PQ8"))));
    // The wipe is limited to the cache: the user's list of saved clans is not part of it.
    EXPECT_TRUE(prefs.contains(QStringLiteral("saved_clan_tags")));
    // Has to finish although the folder is gone and there is nothing to load.
    await(StatsCacheManager::preload({}, {}));

    // An overview still on its way to the store when the data is wiped stays out of it.
    auto late = StatsCacheManager::saveRankedOverview(QStringLiteral("#2PQ8"),
                                                      json::Document::parseOrNull("{\"tag\":\"#2PQ8\"}"));
    await(StatsCacheManager::clearAll());
    await(late);
    EXPECT_FALSE(await(StatsCacheManager::loadRankedOverview(QStringLiteral("#2PQ8"))));
}

} // namespace stats_cache_test
