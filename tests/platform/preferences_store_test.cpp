/*
 * Exercises the file-backed and in-memory preference stores, and the switch that selects the
 * active store. The file tests share a fixture with a temporary folder: one store writes through
 * awaited tasks, then a second store opened on the same path shows what reached the disk. The
 * memory tests drive failing reads, failing writes and restarts through the store's own controls.
 * In both stores a getter sees a change at once while the setter's task completes later, so a test
 * awaits the task, or destroys the file store, before it looks at saved data.
 */
#include "platform/file_preferences_store.h"
#include "platform/memory_preferences_store.h"

#include "support/await_task.h"

#include <gtest/gtest.h>

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <exception>
#include <memory>

namespace preferences_store_test {

namespace {

// GoogleTest builds a new fixture object for each test, so no test sees another's file, and
// QTemporaryDir removes the folder when the fixture is destroyed.
class FilePreferencesStoreTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // QTemporaryDir creates only its own folder, not "prefs" inside it. Tests that begin without a
    // file therefore also depend on the store creating the parent folder when it first writes.
    QString path() const { return dir.filePath(QStringLiteral("prefs/preferences.json")); }

    // Loads a new store from the fixture's path and checks the load status. The default makes a
    // plain open() also assert that an earlier store left a readable file. EXPECT is needed here
    // because ASSERT macros only work in functions that return void.
    std::unique_ptr<FilePreferencesStore>
    open(FilePreferencesStore::LoadStatus expected = FilePreferencesStore::LoadStatus::Loaded)
    {
        auto store = std::make_unique<FilePreferencesStore>(path());
        EXPECT_EQ(store->load(), expected);
        return store;
    }

    // Creates the parent folder first, since QFile does not, and truncates any earlier content.
    // The file is flushed and closed when f goes out of scope. A failed ASSERT leaves only this
    // helper, so the calling test would carry on.
    void writeFile(const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path()).absolutePath());
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // A missing file and an empty one both give an empty result, so a caller that must tell them
    // apart has to check for existence itself.
    QByteArray fileBytes() const
    {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

} // namespace

TEST_F(FilePreferencesStoreTest, KindsSurviveARestart)
{
    const QString slashKey = QStringLiteral("saved/clan/tags");
    const QString unicodeKey = QStringLiteral("chave_ação_日本_😀");
    {
        // The inner block destroys this store before the next one is opened, so the values checked
        // below can only come from the file.
        auto store = open(FilePreferencesStore::LoadStatus::Missing);
        testsupport::await(store->setBool(QStringLiteral("flag"), true));
        testsupport::await(store->setBool(QStringLiteral("off"), false));
        testsupport::await(store->setString(QStringLiteral("one"), QStringLiteral("1")));
        testsupport::await(store->setString(QStringLiteral("empty"), QString()));
        // This is 2 to the power of 40, too large for 32 bits, so a narrowed integer would show up
        // after the restart.
        testsupport::await(store->setInt(QStringLiteral("big"), 1099511627776LL));
        testsupport::await(store->setInt(QStringLiteral("negative"), -42));
        testsupport::await(store->setStringList(QStringLiteral("list0"), {}));
        testsupport::await(store->setStringList(QStringLiteral("list1"), {QStringLiteral("a")}));
        testsupport::await(
            store->setStringList(QStringLiteral("list2"), {QStringLiteral("#2PQ8"), QStringLiteral("ç")}));
        testsupport::await(store->setString(slashKey, QStringLiteral("x/y")));
        testsupport::await(store->setString(unicodeKey, QStringLiteral("värde \"quoted\"\n")));
    }
    auto store = open();
    EXPECT_EQ(store->getBool(QStringLiteral("flag")), true);
    EXPECT_EQ(store->getBool(QStringLiteral("off")), false);
    EXPECT_EQ(store->getString(QStringLiteral("one")), QStringLiteral("1"));
    // The getter returns an optional, and one without a value does not equal QString(). This line
    // therefore shows that the key was saved with an empty text rather than dropped.
    EXPECT_EQ(store->getString(QStringLiteral("empty")), QString());
    EXPECT_EQ(store->getInt(QStringLiteral("big")), 1099511627776LL);
    EXPECT_EQ(store->getInt(QStringLiteral("negative")), -42);
    EXPECT_EQ(store->getStringList(QStringLiteral("list0")), QStringList());
    EXPECT_EQ(store->getStringList(QStringLiteral("list1")), QStringList{QStringLiteral("a")});
    EXPECT_EQ(store->getStringList(QStringLiteral("list2")),
              (QStringList{QStringLiteral("#2PQ8"), QStringLiteral("ç")}));
    EXPECT_EQ(store->getString(slashKey), QStringLiteral("x/y"));
    EXPECT_EQ(store->getString(unicodeKey), QStringLiteral("värde \"quoted\"\n"));
    // Eleven different keys were set above. The key with slashes counts as one entry and is not
    // split into levels.
    EXPECT_EQ(store->keys().size(), 11);

    // A kind never turns into another one across the restart.
    EXPECT_THROW(store->getString(QStringLiteral("flag")), PreferencesTypeError);
    EXPECT_THROW(store->getBool(QStringLiteral("one")), PreferencesTypeError);
    EXPECT_THROW(store->getInt(QStringLiteral("one")), PreferencesTypeError);
    EXPECT_THROW(store->getStringList(QStringLiteral("one")), PreferencesTypeError);
    EXPECT_THROW(store->getString(QStringLiteral("list1")), PreferencesTypeError);
    // A key that is absent gives no value, whereas a key of another kind throws.
    EXPECT_FALSE(store->getString(QStringLiteral("missing")).has_value());
}

TEST_F(FilePreferencesStoreTest, WrongKindIsARuntimeError)
{
    auto store = open(FilePreferencesStore::LoadStatus::Missing);
    testsupport::await(store->setInt(QStringLiteral("n"), 3));
    // Catching by the base class is the point: it shows that a handler for std::runtime_error is
    // enough. The cast then confirms the precise type, which EXPECT_THROW with the derived type
    // alone would not separate from the base.
    try {
        store->getString(QStringLiteral("n"));
        FAIL() << "no error";
    } catch (const std::runtime_error &e) {
        EXPECT_NE(dynamic_cast<const PreferencesTypeError *>(&e), nullptr);
    }
}

TEST_F(FilePreferencesStoreTest, ChangesOfOneTurnShareOneWrite)
{
    auto store = open(FilePreferencesStore::LoadStatus::Missing);
    // None of these four tasks is awaited yet, so the changes pile up before the event loop gets a
    // turn.
    auto a = store->setString(QStringLiteral("a"), QStringLiteral("A"));
    auto b = store->setBool(QStringLiteral("b"), true);
    auto c = store->remove(QStringLiteral("a"));
    auto d = store->setInt(QStringLiteral("d"), 4);

    // Memory follows at once; the file comes later.
    EXPECT_FALSE(store->contains(QStringLiteral("a")));
    EXPECT_EQ(store->getBool(QStringLiteral("b")), true);
    EXPECT_FALSE(QFile::exists(path()));
    EXPECT_FALSE(a.isReady());

    testsupport::await(a);
    // Every change of the turn was in the one write that completed the first task.
    EXPECT_TRUE(b.isReady());
    EXPECT_TRUE(c.isReady());
    EXPECT_TRUE(d.isReady());
    // The file holds the final state, not the steps: "a" was set and removed within the turn and
    // leaves no trace, so only "b" and "d" remain.
    EXPECT_EQ(fileBytes(),
              FilePreferencesStore::serialize({{QStringLiteral("b"), PreferencesValue(true)},
                                               {QStringLiteral("d"), PreferencesValue(qint64(4))}}));
    testsupport::await(d);
}

TEST_F(FilePreferencesStoreTest, RemoveAndClearPersist)
{
    {
        auto store = open(FilePreferencesStore::LoadStatus::Missing);
        testsupport::await(store->setString(QStringLiteral("a"), QStringLiteral("A")));
        testsupport::await(store->setString(QStringLiteral("b"), QStringLiteral("B")));
        testsupport::await(store->remove(QStringLiteral("a")));
        // Removing a key that was never set must still complete its task.
        testsupport::await(store->remove(QStringLiteral("never")));
    }
    {
        auto store = open();
        EXPECT_EQ(store->keys(), QStringList{QStringLiteral("b")});
        testsupport::await(store->clear());
        EXPECT_TRUE(store->keys().isEmpty());
    }
    // The default argument expects Loaded, so clear() has to leave a valid file without entries
    // rather than no file at all.
    EXPECT_TRUE(open()->keys().isEmpty());
}

TEST_F(FilePreferencesStoreTest, ChangesNotYetWrittenAreWrittenWhenTheStoreGoes)
{
    auto store = open(FilePreferencesStore::LoadStatus::Missing);
    auto pending = store->setString(QStringLiteral("late"), QStringLiteral("kept"));
    // The store is destroyed before the test lets the event loop run, so the change must be on
    // disk by the time reset() returns. The task outlives its store and still has to complete,
    // which the last line checks.
    store.reset();
    EXPECT_EQ(open()->getString(QStringLiteral("late")), QStringLiteral("kept"));
    testsupport::await(pending);
}

TEST_F(FilePreferencesStoreTest, AFailedWriteFailsItsTasksButMemoryKeepsTheChange)
{
    // The parent "folder" is a file, so the store's file cannot be created.
    const QString blocker = dir.filePath(QStringLiteral("blocker"));
    {
        QFile f(blocker);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    FilePreferencesStore store(blocker + QStringLiteral("/preferences.json"));
    // A path that cannot exist counts as Missing on load; the trouble only surfaces once a write
    // is tried.
    EXPECT_EQ(store.load(), FilePreferencesStore::LoadStatus::Missing);
    auto first = store.setString(QStringLiteral("k"), QStringLiteral("v"));
    auto second = store.setBool(QStringLiteral("b"), true);
    // Both changes were made before any wait, and the failure has to reach each of their tasks,
    // not just the first.
    EXPECT_TRUE(testsupport::failsWith<PreferencesError>(std::move(first)));
    EXPECT_TRUE(testsupport::failsWith<PreferencesError>(std::move(second)));
    EXPECT_EQ(store.getString(QStringLiteral("k")), QStringLiteral("v"));
    EXPECT_EQ(store.getBool(QStringLiteral("b")), true);
}

TEST_F(FilePreferencesStoreTest, ACorruptFileStartsEmptyAndIsReported)
{
    // The cases are broken JSON, two valid JSON values that are not objects, and a file of zero
    // bytes. The last one is Corrupt, not Missing, because the file exists.
    const QByteArray cases[] = {"{not json", "[1,2]", "\"text\"", ""};
    for (const QByteArray &bytes : cases) {
        writeFile(bytes);
        auto store = open(FilePreferencesStore::LoadStatus::Corrupt);
        EXPECT_TRUE(store->keys().isEmpty()) << bytes.constData();
        EXPECT_EQ(store->loadStatus(), FilePreferencesStore::LoadStatus::Corrupt);
        // Loading alone leaves the file as it was.
        store.reset();
        EXPECT_EQ(fileBytes(), bytes);
    }
}

TEST_F(FilePreferencesStoreTest, AFileThatCannotBeReadIsReported)
{
    QDir().mkpath(path()); // a folder where the file should be
    FilePreferencesStore store(path());
    const auto status = store.load();
    // Either status passes. What matters is that the folder is not mistaken for a missing file or
    // a successful load.
    EXPECT_TRUE(status == FilePreferencesStore::LoadStatus::Unreadable ||
                status == FilePreferencesStore::LoadStatus::Corrupt);
    EXPECT_TRUE(store.keys().isEmpty());
}

TEST_F(FilePreferencesStoreTest, EntriesOfUnknownKindAreSkipped)
{
    // An entry is an object with its kind in "t" and its value in "v". The text "true" under kind
    // "b" is dropped rather than converted, one number spoils the whole of "badlist", and "bare"
    // is no object. Two of the six entries survive.
    writeFile(R"({"ok":{"t":"s","v":"yes"},"odd":{"t":"x","v":1},"mismatch":{"t":"b","v":"true"},)"
              R"("badlist":{"t":"l","v":["a",1]},"bare":5,"int":{"t":"i","v":7}})");
    // Skipped entries do not make the file Corrupt: the status is still Loaded. The keys come back
    // sorted, although "ok" stands first in the file.
    auto store = open();
    EXPECT_EQ(store->keys(), (QStringList{QStringLiteral("int"), QStringLiteral("ok")}));
    EXPECT_EQ(store->getInt(QStringLiteral("int")), 7);
}

TEST(MemoryPreferencesStore, WritesCompleteOnALaterTurn)
{
    MemoryPreferencesStore store;
    auto task = store.setString(QStringLiteral("k"), QStringLiteral("v"));
    EXPECT_EQ(store.getString(QStringLiteral("k")), QStringLiteral("v"));
    EXPECT_FALSE(task.isReady());
    // The memory store keeps live and persisted values apart, so a test can see the gap between a
    // change and its write.
    EXPECT_FALSE(store.persistedValue(QStringLiteral("k")).has_value());
    testsupport::await(task);
    EXPECT_EQ(store.persistedValue(QStringLiteral("k")), PreferencesValue(QStringLiteral("v")));
    EXPECT_EQ(store.writeCount(), 1);
}

TEST(MemoryPreferencesStore, FailsReadsAndWritesOnDemand)
{
    MemoryPreferencesStore store;
    // Seeding sets the live and the persisted value together and does not count as a write.
    store.seed(QStringLiteral("k"), QStringLiteral("old"));
    EXPECT_EQ(store.writeCount(), 0);

    store.setFailWrites(true);
    EXPECT_TRUE(testsupport::failsWith<PreferencesError>(
        store.setString(QStringLiteral("k"), QStringLiteral("new"))));
    EXPECT_EQ(store.getString(QStringLiteral("k")), QStringLiteral("new"));
    EXPECT_EQ(store.persistedValue(QStringLiteral("k")), PreferencesValue(QStringLiteral("old")));
    // A restart drops the live values and goes back to the persisted ones: the failed "new" is
    // lost and "old" returns.
    store.restart();
    EXPECT_EQ(store.getString(QStringLiteral("k")), QStringLiteral("old"));

    store.setFailReads(true);
    EXPECT_THROW(store.getString(QStringLiteral("k")), PreferencesError);
    EXPECT_THROW(store.getStringList(QStringLiteral("k")), PreferencesError);
    EXPECT_THROW(store.keys(), PreferencesError);
    EXPECT_THROW(store.contains(QStringLiteral("k")), PreferencesError);
    store.setFailReads(false);
    // Writes must work again before clear(), or its task would fail like the one above.
    store.setFailWrites(false);
    testsupport::await(store.clear());
    EXPECT_FALSE(store.persistedValue(QStringLiteral("k")).has_value());
}

TEST(PreferencesStoreInstance, IsReplacedForTheLifetimeOfAnOverride)
{
    PreferencesStore &fallback = PreferencesStore::instance();
    MemoryPreferencesStore store;
    {
        ScopedPreferencesOverride scope(store);
        EXPECT_EQ(&PreferencesStore::instance(), &store);
    }
    EXPECT_EQ(&PreferencesStore::instance(), &fallback);
    PreferencesStore::setInstance(&store);
    EXPECT_EQ(&PreferencesStore::instance(), &store);
    // The instance is held by address, so it has to be reset before the local store goes out of
    // scope. A null pointer brings the fallback back.
    PreferencesStore::setInstance(nullptr);
    EXPECT_EQ(&PreferencesStore::instance(), &fallback);
}

} // namespace preferences_store_test
