/*
 * Tests two stores that keep cache texts by key, one in a folder of files and one in the
 * preferences. Their calls return tasks, and await() runs a task to its end, so most tests read as
 * plain steps; the tests of overlapping calls start several tasks before awaiting the first. The
 * file tests also look into the folder directly, to check file names and leftovers the store
 * itself would not list. The two stores differ on purpose in places: the head is cut by bytes in
 * one and by characters in the other, and the preferences store shares its space with keys that
 * are not its own.
 */
#include "data/cache/file_cache_blob_store.h"
#include "data/cache/prefs_cache_blob_store.h"
#include "platform/app_paths.h"
#include "platform/memory_preferences_store.h"

#include "support/await_task.h"

#include <gtest/gtest.h>

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <exception>

namespace cache_blob_store_test {

namespace {

// Contains a "#", which becomes "%23" in a file name, so tests using it cover the encoding as
// well.
const QString kRankedKey = QStringLiteral("cache_ranked_overview_v1_#2PQ8");

// Neither a folder nor a store promises an order, so lists are sorted before they are compared.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

class FileCacheBlobStoreTest : public ::testing::Test {
protected:
    // Has to come before the store, whose initializer calls folder() and so reads this member.
    QTemporaryDir root;
    QString folder() const { return root.filePath(QStringLiteral("stats_cache")); }
    // Only the root exists at this point; creating the folder is left to the first write.
    FileCacheBlobStore store{folder()};

    // Includes hidden entries and folders, so that any leftover makes a comparison fail.
    QStringList filesInFolder() const
    {
        return sorted(
            QDir(folder()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden));
    }
    // Writes past the store, for names and bytes that the store would not produce itself. The
    // ASSERT leaves only this helper, not the test that called it.
    void putFile(const QString &name, const QByteArray &bytes) const
    {
        QDir().mkpath(folder());
        QFile f(folder() + QLatin1Char('/') + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    std::optional<QString> read(const QString &key) { return testsupport::await(store.read(key)); }
    std::optional<QString> head(const QString &key) { return testsupport::await(store.readHead(key)); }
    void write(const QString &key, const QString &text) { testsupport::await(store.write(key, text)); }
    QStringList keys() { return sorted(testsupport::await(store.keys())); }
};

} // namespace

TEST(FileCacheBlobStoreNames, KeysArePercentEncodedAsUriComponentsWithTheStarEncodedToo)
{
    // Letters, digits and -_.!~'() stay as they are. Other characters are encoded byte by byte
    // from their UTF-8 form, so "ç" gives two escapes, %C3%A7, and the emoji gives four. The star
    // is encoded too, since Windows does not allow it in file names.
    struct Case {
        QString key;
        QString name;
    } cases[] = {
        {QStringLiteral("cache_raw_clan_v3_2PQ8"), QStringLiteral("cache_raw_clan_v3_2PQ8")},
        {kRankedKey, QStringLiteral("cache_ranked_overview_v1_%232PQ8")},
        {QStringLiteral("cwl.2026-03.#ABC"), QStringLiteral("cwl.2026-03.%23ABC")},
        {QStringLiteral("-_.!~'()"), QStringLiteral("-_.!~'()")},
        {QStringLiteral("a*b"), QStringLiteral("a%2Ab")},
        {QStringLiteral("a b/c\\d:e?"), QStringLiteral("a%20b%2Fc%5Cd%3Ae%3F")},
        {QStringLiteral("ação"), QStringLiteral("a%C3%A7%C3%A3o")},
        {QStringLiteral("😀"), QStringLiteral("%F0%9F%98%80")},
        {QString(), QString()},
    };
    // Checked in both directions, because keys() can give back the original keys only if decoding
    // exactly undoes the encoding.
    for (const auto &c : cases) {
        EXPECT_EQ(FileCacheBlobStore::encodeKey(c.key), c.name) << c.key.toStdString();
        EXPECT_EQ(FileCacheBlobStore::decodeKey(c.name), c.key) << c.name.toStdString();
    }
    // Any %XX decodes, also lower-case hex and characters that need no escape.
    EXPECT_EQ(FileCacheBlobStore::decodeKey(QStringLiteral("%2a%41")), QStringLiteral("*A"));
    // Digits that are not hex, escapes that are cut short, and bytes that do not form complete
    // UTF-8 give no key at all, rather than a key with replaced characters.
    for (const char *broken : {"bad%zz", "%", "end%4", "%C3", "%FF%FE"})
        EXPECT_FALSE(FileCacheBlobStore::decodeKey(QString::fromLatin1(broken)).has_value()) << broken;
}

TEST_F(FileCacheBlobStoreTest, AKeyWithAHashLivesInAnEncodedFileAndListsAsWritten)
{
    write(kRankedKey, QStringLiteral("{\"savedAt\":1}"));
    write(QStringLiteral("cache_raw_clan_v3_2PQ8"), QStringLiteral("[]"));
    EXPECT_EQ(filesInFolder(), (QStringList{QStringLiteral("cache_ranked_overview_v1_%232PQ8.json"),
                                            QStringLiteral("cache_raw_clan_v3_2PQ8.json")}));
    // Listed keys come back decoded and without ".json", so they can be passed to read() as they
    // are.
    EXPECT_EQ(keys(), sorted({kRankedKey, QStringLiteral("cache_raw_clan_v3_2PQ8")}));
    EXPECT_EQ(read(kRankedKey), QStringLiteral("{\"savedAt\":1}"));
}

TEST_F(FileCacheBlobStoreTest, WriteReplacesAndKeepsUnicodeText)
{
    write(QStringLiteral("k"), QStringLiteral("first"));
    write(QStringLiteral("k"), QStringLiteral("ação 日本 😀"));
    EXPECT_EQ(read(QStringLiteral("k")), QStringLiteral("ação 日本 😀"));
    // The second write replaces the file and leaves no other beside it.
    EXPECT_EQ(filesInFolder(), QStringList{QStringLiteral("k.json")});
}

TEST_F(FileCacheBlobStoreTest, MissingFolderAndMissingKeysAreNoErrors)
{
    EXPECT_TRUE(keys().isEmpty());
    EXPECT_FALSE(read(QStringLiteral("never")).has_value());
    EXPECT_FALSE(head(QStringLiteral("never")).has_value());
    // Removing a missing key and clearing a missing folder both end without an error.
    testsupport::await(store.remove(QStringLiteral("never")));
    testsupport::await(store.clear());
    // None of these calls may create the folder as a side effect.
    EXPECT_FALSE(QDir(folder()).exists());
}

TEST_F(FileCacheBlobStoreTest, ClearDeletesTheFolderAndTheNextWriteCreatesItAgain)
{
    write(QStringLiteral("a"), QStringLiteral("1"));
    // A leftover the store does not list as a key; clearing has to take it away with the folder.
    putFile(QStringLiteral("a.json.1.tmp"), "stray");
    testsupport::await(store.clear());
    EXPECT_FALSE(QDir(folder()).exists());
    EXPECT_TRUE(keys().isEmpty());
    write(QStringLiteral("b"), QStringLiteral("2"));
    EXPECT_EQ(keys(), QStringList{QStringLiteral("b")});
}

// The result follows the order of the calls, not the order in which the work happens to finish.
TEST_F(FileCacheBlobStoreTest, AClearWinsOverTheWritesCalledBeforeItAndNotOverThoseAfter)
{
    // Large enough for a write to take some time, so that the three operations can overlap.
    const QString text(200'000, QLatin1Char('x'));
    // A wrong order might come out right by luck in a single round, hence the repeats.
    for (int round = 0; round < 20; ++round) {
        auto before = store.write(QStringLiteral("old"), text);
        auto clearing = store.clear();
        auto after = store.write(QStringLiteral("new"), text);
        // All three tasks exist before the first is awaited; awaiting each one directly would put
        // them in order and prove nothing.
        testsupport::await(before);
        testsupport::await(clearing);
        testsupport::await(after);
        ASSERT_EQ(keys(), QStringList{QStringLiteral("new")}) << round;
        // Empties the folder, so a "new" left from this round cannot hide a lost write in the
        // next.
        testsupport::await(store.remove(QStringLiteral("new")));
    }
    // The folders moved aside are gone.
    EXPECT_EQ(QDir(root.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{QStringLiteral("stats_cache")});
}

TEST_F(FileCacheBlobStoreTest, RemoveDeletesOnlyThatKey)
{
    write(QStringLiteral("a"), QStringLiteral("1"));
    write(QStringLiteral("b"), QStringLiteral("2"));
    testsupport::await(store.remove(QStringLiteral("a")));
    EXPECT_FALSE(read(QStringLiteral("a")).has_value());
    EXPECT_EQ(keys(), QStringList{QStringLiteral("b")});
}

TEST_F(FileCacheBlobStoreTest, AWriteFailingBeforeTheReplaceKeepsTheOldTextAndLeavesNoTemporaryFile)
{
    write(kRankedKey, QStringLiteral("old"));
    // Makes the write fail after its preparation but before the old file is replaced, the point
    // where a half-done write could do harm.
    store.setFailBeforeReplaceForTesting(true);
    EXPECT_TRUE(testsupport::failsWith<CacheStoreError>(store.write(kRankedKey, QStringLiteral("new"))));
    // Switched off again, so that the checks below see a store in its normal state.
    store.setFailBeforeReplaceForTesting(false);

    EXPECT_EQ(read(kRankedKey), QStringLiteral("old"));
    // The single file is the old one; the temporary file of the failed write has been removed.
    EXPECT_EQ(filesInFolder(), QStringList{QStringLiteral("cache_ranked_overview_v1_%232PQ8.json")});
    EXPECT_EQ(keys(), QStringList{kRankedKey});
}

TEST_F(FileCacheBlobStoreTest, AWriteThatCannotCreateTheFolderFails)
{
    // A plain file already has the folder's name, so the folder cannot be created. The failure
    // must reach the caller instead of the text being dropped in silence.
    QFile blocker(folder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    EXPECT_TRUE(
        testsupport::failsWith<CacheStoreError>(store.write(QStringLiteral("k"), QStringLiteral("v"))));
}

TEST_F(FileCacheBlobStoreTest, TwoWritesOfOneKeyInFlightLeaveOneWholeText)
{
    // Each text repeats one letter, so a mixture of the two or a shortened text would equal
    // neither.
    const QString a(5000, QLatin1Char('a'));
    const QString b(5000, QLatin1Char('b'));
    auto first = store.write(QStringLiteral("k"), a);
    auto second = store.write(QStringLiteral("k"), b);
    testsupport::await(first);
    testsupport::await(second);
    const auto text = read(QStringLiteral("k"));
    ASSERT_TRUE(text.has_value());
    // Which write wins is left open; what counts is that the stored text is one of them in full.
    EXPECT_TRUE(*text == a || *text == b);
    EXPECT_EQ(filesInFolder(), QStringList{QStringLiteral("k.json")});
}

TEST_F(FileCacheBlobStoreTest, KeysListOnlyDecodableJsonFiles)
{
    write(QStringLiteral("good"), QStringLiteral("1"));
    // These two names end in ".json" but do not decode: one has no hex digits after the "%", the
    // other stops in the middle of a UTF-8 character.
    putFile(QStringLiteral("bad%zz.json"), "{}");
    putFile(QStringLiteral("bad%C3.json"), "{}");
    putFile(QStringLiteral("notes.txt"), "x");
    // Named like the remains of an interrupted write. It contains ".json" but does not end in it.
    putFile(QStringLiteral("good.json.1712345678901234.tmp"), "partial");
    // The name would fit, but it is a folder, so the kind of the entry has to be checked as well.
    QDir().mkpath(folder() + QStringLiteral("/folder.json"));
    EXPECT_EQ(keys(), QStringList{QStringLiteral("good")});
}

TEST_F(FileCacheBlobStoreTest, ReadHeadGivesAtMostTheFirst240BytesWithCutCharactersReplaced)
{
    const QByteArray small(100, 'x');
    putFile(QStringLiteral("small.json"), small);
    EXPECT_EQ(head(QStringLiteral("small")), QString::fromLatin1(small));

    // Bytes 239 and 240 (1-based) hold "é": the head ends inside it.
    const QByteArray cut = QByteArray(239, 'y') + "\xC3\xA9" + QByteArray(50, 'z');
    putFile(QStringLiteral("cut.json"), cut);
    const auto h = head(QStringLiteral("cut"));
    ASSERT_TRUE(h.has_value());
    EXPECT_EQ(h->left(239), QString(239, QLatin1Char('y')));
    EXPECT_TRUE(h->endsWith(QChar(0xFFFD)));
    // 239 letters plus one replacement character.
    EXPECT_EQ(h->size(), 240);

    // One letter fewer: 238 + 2 = 240, so "é" fits completely and nothing is replaced.
    const QByteArray exact = QByteArray(238, 'w') + "\xC3\xA9" + QByteArray(50, 'z');
    putFile(QStringLiteral("exact.json"), exact);
    EXPECT_EQ(head(QStringLiteral("exact")), QString(238, QLatin1Char('w')) + QStringLiteral("é"));

    // The literal is split because "c" and "d" are hex digits too and would otherwise be read as
    // part of the \xFF escape.
    putFile(QStringLiteral("malformed.json"), "ab\xFF"
                                              "cd");
    EXPECT_EQ(head(QStringLiteral("malformed")), QStringLiteral("ab\uFFFDcd"));
}

// A full read is strict where the head is lenient: the same bytes that readHead() passes with a
// replacement character make read() fail.
TEST_F(FileCacheBlobStoreTest, ReadFailsOnInvalidUtf8)
{
    putFile(QStringLiteral("broken.json"), "ab\xFF"
                                           "cd");
    EXPECT_TRUE(testsupport::failsWith<CacheStoreError>(store.read(QStringLiteral("broken"))));
}

TEST(AppPaths, AppSupportDirCanBeOverriddenForTests)
{
    // Asked from Qt at run time, so the test holds on every platform. The first check also relies
    // on no earlier test having left an override in place.
    const QString platform = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    EXPECT_EQ(app_paths::appSupportDir(), platform);
    app_paths::setAppSupportDirForTesting(QStringLiteral("/tmp/velloran-test-support"));
    EXPECT_EQ(app_paths::appSupportDir(), QStringLiteral("/tmp/velloran-test-support"));
    // Ends the override, which is process-wide and would otherwise redirect later tests.
    app_paths::setAppSupportDirForTesting(QString());
    EXPECT_EQ(app_paths::appSupportDir(), platform);
}

namespace {

// Decides which preferences belong to the cache. Starting with "cache_" is not enough:
// "cache_profile_clan_v1_" is not among the accepted prefixes.
bool statsCacheKey(const QString &key)
{
    return key.startsWith(QStringLiteral("cache_raw_player_v3_")) ||
           key.startsWith(QStringLiteral("cache_raw_clan_v3_")) ||
           key.startsWith(QStringLiteral("cache_ranked_overview_v1_"));
}

class PrefsCacheBlobStoreTest : public ::testing::Test {
protected:
    MemoryPreferencesStore prefs;
    // The store is not handed the preferences; it reaches them through this override, which is
    // therefore declared before the store and after the object it refers to.
    ScopedPreferencesOverride scope{prefs};
    PrefsCacheBlobStore store{statsCacheKey};

    // Two of the seeded keys pass the filter and three do not. "saved_clan_tags" holds a list
    // instead of a string, which the test of read failures makes use of.
    void SetUp() override
    {
        prefs.seed(QStringLiteral("app_lang_code_v1"), QStringLiteral("en"));
        prefs.seed(QStringLiteral("saved_clan_tags"), QStringList{QStringLiteral("{}")});
        prefs.seed(QStringLiteral("cache_profile_clan_v1_2PQ8"), QStringLiteral("{}"));
        prefs.seed(QStringLiteral("cache_raw_clan_v3_2PQ8"), QStringLiteral("[1]"));
        prefs.seed(kRankedKey, QStringLiteral("{}"));
    }
};

} // namespace

TEST_F(PrefsCacheBlobStoreTest, ReadHeadCutsTo240Characters)
{
    const QString long241 = QString(240, QLatin1Char('a')) + QStringLiteral("b");
    // 240 characters but 241 bytes in UTF-8. It comes back whole, which shows that this store
    // counts characters, not bytes.
    const QString exact240 = QString(239, QLatin1Char('c')) + QStringLiteral("é");
    testsupport::await(store.write(QStringLiteral("cache_raw_player_v3_A"), long241));
    testsupport::await(store.write(QStringLiteral("cache_raw_player_v3_B"), exact240));
    EXPECT_EQ(testsupport::await(store.readHead(QStringLiteral("cache_raw_player_v3_A"))),
              QString(240, QLatin1Char('a')));
    EXPECT_EQ(testsupport::await(store.readHead(QStringLiteral("cache_raw_player_v3_B"))), exact240);
    // Only the head is cut; the stored text keeps its last character.
    EXPECT_EQ(testsupport::await(store.read(QStringLiteral("cache_raw_player_v3_A"))), long241);
    EXPECT_FALSE(testsupport::await(store.readHead(QStringLiteral("cache_raw_player_v3_none"))).has_value());
}

TEST_F(PrefsCacheBlobStoreTest, KeysAndClearLeaveKeysTheFilterRejects)
{
    EXPECT_EQ(sorted(testsupport::await(store.keys())),
              sorted({kRankedKey, QStringLiteral("cache_raw_clan_v3_2PQ8")}));
    testsupport::await(store.clear());
    EXPECT_TRUE(testsupport::await(store.keys()).isEmpty());
    // Everything the filter rejects is still there, so clearing the cache cannot take the user's
    // settings with it.
    EXPECT_EQ(sorted(prefs.keys()),
              sorted({QStringLiteral("app_lang_code_v1"), QStringLiteral("saved_clan_tags"),
                      QStringLiteral("cache_profile_clan_v1_2PQ8")}));
    // Looks at the persisted side as well, since a key could be gone from the listing and still be
    // stored.
    EXPECT_FALSE(prefs.persistedValue(kRankedKey).has_value());
}

// The filter guards only keys() and clear(). A key it rejects can be written, read and removed,
// but it is neither listed nor cleared.
TEST_F(PrefsCacheBlobStoreTest, ReadWriteAndRemoveDoNotConsultTheFilter)
{
    testsupport::await(store.write(QStringLiteral("other"), QStringLiteral("x")));
    EXPECT_EQ(testsupport::await(store.read(QStringLiteral("other"))), QStringLiteral("x"));
    EXPECT_EQ(prefs.persistedValue(QStringLiteral("other")), PreferencesValue(QStringLiteral("x")));
    testsupport::await(store.remove(QStringLiteral("other")));
    // Removing a key that does not exist is no error, as in the file store.
    testsupport::await(store.remove(QStringLiteral("never_written")));
    EXPECT_FALSE(prefs.contains(QStringLiteral("other")));
}

TEST_F(PrefsCacheBlobStoreTest, FailuresOfThePreferencesReachTheCaller)
{
    // Another kind under the key is a read failure.
    EXPECT_TRUE(testsupport::failsWith<PreferencesTypeError>(store.read(QStringLiteral("saved_clan_tags"))));
    // The failure comes out of the awaited task with its own type; the store does not turn it into
    // a CacheStoreError.
    prefs.setFailWrites(true);
    EXPECT_TRUE(testsupport::failsWith<PreferencesError>(
        store.write(QStringLiteral("cache_raw_clan_v3_X"), QStringLiteral("x"))));
    // Listing the keys needs a read, so it must fail too instead of reporting an empty cache.
    prefs.setFailReads(true);
    EXPECT_TRUE(testsupport::failsWith<PreferencesError>(store.keys()));
}

} // namespace cache_blob_store_test
