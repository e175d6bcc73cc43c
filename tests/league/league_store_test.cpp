/*
 * Drives a LeagueStore through its opens, loads, pushes and clears, then checks the returned
 * values, the entries left in storage and the revision counter. Most cases share one fixture,
 * which stacks the store on a counting layer and a file store in a temporary folder, with a manual
 * clock in place of real time. Seeds go straight to the file layer, so the counters and the
 * revision show just what the store itself did. Scripted fetches stand in for the server and log
 * their arguments, which lets a test check the order of cached callback and request. The last part
 * feeds pushed wars into stored seasons, and one case repeats the basics over a preferences store.
 */
#include "data/league/league_store.h"

#include "core/time/clock.h"
#include "data/api_exception.h"
#include "data/cache/file_cache_blob_store.h"
#include "data/cache/prefs_cache_blob_store.h"
#include "data/models/live_war.h"
#include "platform/memory_preferences_store.h"
#include "platform/preferences_store.h"

#include "league/league_fixture.h"
#include "support/await_task.h"

#include <gtest/gtest.h>

#include <QCoroTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QTimer>

namespace league_store_test {

namespace {

using league_fixture::doc;
using league_fixture::Ordered;
using league_fixture::rounds;
using league_fixture::side;
using league_fixture::war;
using testsupport::await;

// Start time of the manual clock. It makes "2024-06" the current UTC month, and the marker ages
// below are offsets from it.
const QDateTime kJune3(QDate(2024, 6, 3), QTime(9, 0), QTimeZone::utc());

// Counts what reaches the store under it.
class CountingBlobStore final : public CacheBlobStore {
public:
    explicit CountingBlobStore(std::unique_ptr<CacheBlobStore> inner) : m_inner(std::move(inner)) {}

    // Counts both write and writeUtf8. The count rises before the call is passed on, so a write
    // that then fails is counted too.
    int writes = 0;
    // Counts remove calls alone; clear and removeLeftovers pass through without touching it.
    int removes = 0;

    QCoro::Task<std::optional<QString>> read(QString key) override { return m_inner->read(std::move(key)); }
    QCoro::Task<std::optional<QString>> readHead(QString key) override
    {
        return m_inner->readHead(std::move(key));
    }
    QCoro::Task<std::optional<QByteArray>> readUtf8(QString key) override
    {
        return m_inner->readUtf8(std::move(key));
    }
    QCoro::Task<void> write(QString key, QString text) override
    {
        // This is a plain function returning the inner task, not a coroutine, so the count changes
        // at the call itself and not when the task is awaited.
        ++writes;
        return m_inner->write(std::move(key), std::move(text));
    }
    QCoro::Task<void> writeUtf8(QString key, QByteArray bytes) override
    {
        ++writes;
        return m_inner->writeUtf8(std::move(key), std::move(bytes));
    }
    QCoro::Task<void> remove(QString key) override
    {
        ++removes;
        return m_inner->remove(std::move(key));
    }
    QCoro::Task<QStringList> keys() override { return m_inner->keys(); }
    QCoro::Task<void> clear() override { return m_inner->clear(); }
    QCoro::Task<void> removeLeftovers() override { return m_inner->removeLeftovers(); }

private:
    std::unique_ptr<CacheBlobStore> m_inner;
};

// By default the group has two rounds, #W1 with #W2 and then #W3. A push is matched against these
// tags, so tests that need another war pass their own list.
Ordered groupFor(const std::string &season,
                 const std::vector<std::vector<std::string>> &warTags = {{"#W1", "#W2"}, {"#W3"}})
{
    return {{"state", "inWar"},
            {"season", season},
            {"clans", league_fixture::clans({"#2ABC", "#9XYZ"})},
            {"rounds", rounds(warTags)}};
}

// The stars go to #2ABC, the first side, and act as a fingerprint: a test gives each version of a
// war another number and reads it back to see which version won.
Ordered plainWar(const char *state, int stars = 0)
{
    return war(state, 15, side("#2ABC", stars, 50), side("#9XYZ", 0, 0));
}

// Ownership runs store, then counter, then file store. The two raw pointers reach into that chain
// and are valid only while the store lives.
class LeagueStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto files = std::make_unique<FileCacheBlobStore>(folder());
        // Taken before the move below, after which the local unique_ptr is null.
        m_files = files.get();
        auto counting = std::make_unique<CountingBlobStore>(std::move(files));
        blobs = counting.get();
        store = std::make_shared<LeagueStore>(std::move(counting));
    }

    // A subfolder of the temporary directory, so that a test can check that clearing removes the
    // folder itself.
    QString folder() const { return m_dir.path() + QStringLiteral("/league_cache"); }
    QString fileOf(const QString &key) const { return m_files->fileOf(key); }
    // A file that can't be opened gives an empty array, the same as an empty file.
    QByteArray bytesOf(const QString &key) const
    {
        QFile f(fileOf(key));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Sorted by name, so expected lists must be in that order too. A folder that does not exist
    // gives an empty list.
    QStringList files() const { return QDir(folder()).entryList(QDir::Files, QDir::Name); }

    // Stores a season entry as an earlier run left it.
    void seed(const QString &tag, const std::string &season, const Ordered &wars = Ordered::object(),
              const std::vector<std::vector<std::string>> &warTags = {{"#W1", "#W2"}, {"#W3"}})
    {
        LeagueSnapshot s;
        s.tag = tag;
        s.season = QString::fromStdString(season);
        // One day before the clock's start, so a stored time can be told from one taken from the
        // clock.
        s.savedAt = kJune3.addDays(-1);
        s.group = doc(groupFor(season, warTags));
        const json::Document w = doc(wars);
        // Skips simdjson's error check, so `wars` must be an object; "no wars" is passed as an
        // empty object. The view points into `w`, which has to outlive the loop.
        const simdjson::dom::object fields = w.root().get_object().value_unsafe();
        for (const auto field : fields)
            s.wars[json::toQString(field.key)] = w.sub(field.value);
        // Written beneath the counting layer: the seed raises neither `writes` nor the revision,
        // and tests can demand zero writes after seeding.
        await(m_files->writeUtf8(league_entry::seasonKey(tag, s.season), league_entry::encode(s)));
    }

    // A fetch answering `reply` (none: not in a league), recording how it was called.
    LeagueStore::Fetch fetchGiving(std::optional<Ordered> reply)
    {
        // The captures live in the lambda object and not in the coroutine frame, so the Fetch has
        // to outlive the task it returns. The parameters are taken by value, which puts them in
        // the frame.
        return [this, reply](QString tag, QStringList known) -> QCoro::Task<std::optional<LeagueResponse>> {
            calls.append({tag, known});
            events.append(QStringLiteral("fetch"));
            if (!reply)
                co_return std::nullopt;
            co_return LeagueResponse::fromJson(doc(*reply));
        };
    }
    LeagueStore::OnCached recordCached()
    {
        // Keeps a copy of the snapshot, since the reference is only known to be good during the
        // call.
        return [this](const LeagueSnapshot &s) {
            cached.append(s);
            events.append(QStringLiteral("cached"));
        };
    }

    LeagueOpen open(const QString &tag, std::optional<Ordered> reply)
    {
        // The await is part of the same full expression, so the temporary Fetch and callback live
        // until the open has finished.
        return await(store->open(tag, fetchGiving(std::move(reply)), recordCached()));
    }

    // Declared before the store, so it is destroyed after it and the folder outlasts the store's
    // use of it.
    QTemporaryDir m_dir;
    ManualClock clock{kJune3};
    // Must follow `clock`, which it refers to; members are destroyed in reverse, so the override
    // ends before the clock does.
    ScopedClockOverride clockOverride{clock};
    // Not owned. Used to seed entries, to find file names and to make writes fail.
    FileCacheBlobStore *m_files = nullptr;
    CountingBlobStore *blobs = nullptr;
    std::shared_ptr<LeagueStore> store;
    // The tag and the list of known wars that each scripted fetch received, in call order.
    QList<QPair<QString, QStringList>> calls;
    QList<LeagueSnapshot> cached;
    // One log shared by fetch and cached callback, as the separate lists can't show which of the
    // two came first.
    QStringList events;
};

// The tag " 2abc" and the war key "w1" are sloppy on purpose: the fetch must see #2ABC and the war
// must be stored as #W1. The saved time has to be the reply's 08:30, not the clock's 09:00.
TEST_F(LeagueStoreTest, AFirstOpenSendsNoKnownWarsStoresTheSeasonAndRaisesTheRevisionOnce)
{
    const LeagueOpen out =
        open(QStringLiteral(" 2abc"), Ordered{{"fetchedAt", "2024-06-03T08:30:00Z"},
                                              {"group", groupFor("2024-06")},
                                              {"wars", {{"w1", plainWar("warEnded", 3)}}}});
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].first, QStringLiteral("#2ABC"));
    EXPECT_TRUE(calls[0].second.isEmpty());
    EXPECT_TRUE(cached.isEmpty());
    EXPECT_EQ(out.error, nullptr);
    EXPECT_FALSE(out.notInLeague);
    ASSERT_TRUE(out.snapshot.has_value());
    EXPECT_EQ(out.snapshot->season, QStringLiteral("2024-06"));
    EXPECT_EQ(out.snapshot->savedAt, QDateTime(QDate(2024, 6, 3), QTime(8, 30), QTimeZone::utc()));
    EXPECT_EQ(store->revision().value(), 1);
    EXPECT_EQ(files(), QStringList{QStringLiteral("cwl.2ABC.2024-06.json")});
    const QByteArray text = bytesOf(QStringLiteral("cwl.2ABC.2024-06"));
    // Checks the start of the raw text, which fixes the key order: the saved time, then the group
    // with its own keys in the order they arrived.
    EXPECT_TRUE(text.startsWith(R"({"savedAt":"2024-06-03T08:30:00.000Z","group":{"state":"inWar")"))
        << text.constData();
    EXPECT_TRUE(text.contains(R"("wars":{"#W1":{"state":"warEnded")")) << text.constData();

    // Loading with a lower case tag must find the same entry, so load normalises its argument as
    // well.
    const auto loaded = await(store->load(QStringLiteral("#2abc")));
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->data().war(QStringLiteral("#W1"))->clan.stars, 3);
}

// Known wars are those whose state is ended, in whatever letter case: "WarEnded" puts #W2 on the
// list, while #W3 (inWar) and #2Q8V (preparation) are left out and so may be sent again.
TEST_F(LeagueStoreTest, ASecondOpenSendsTheEndedWarsAndKeepsThemWhenTheReplyLeavesThemOut)
{
    open(QStringLiteral("#2ABC"), Ordered{{"group", groupFor("2024-06")},
                                          {"wars",
                                           {{"#W1", plainWar("warEnded", 3)},
                                            {"#W2", plainWar("WarEnded", 2)},
                                            {"#W3", plainWar("inWar", 1)},
                                            {"2q8v", plainWar("preparation")}}}});
    EXPECT_EQ(store->revision().value(), 1);
    // The first open has already logged its "fetch", which would spoil the order check below.
    events.clear();
    const LeagueOpen out =
        open(QStringLiteral("#2ABC"),
             Ordered{{"group", groupFor("2024-06")}, {"wars", {{"#W3", plainWar("warEnded", 9)}}}});
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[1].second, (QStringList{"#W1", "#W2"}));
    // The stored season reaches the screen before the request.
    EXPECT_EQ(events, (QStringList{"cached", "fetch"}));
    // One entry after two opens: the first found nothing stored and so did not call back.
    ASSERT_EQ(cached.size(), 1);
    EXPECT_EQ(cached[0].wars.size(), 4);
    ASSERT_TRUE(out.snapshot.has_value());
    const CwlData data = out.snapshot->data();
    EXPECT_EQ(data.war(QStringLiteral("#W1"))->clan.stars, 3);
    EXPECT_EQ(data.war(QStringLiteral("#W2"))->clan.stars, 2);
    EXPECT_EQ(data.war(QStringLiteral("#W3"))->clan.stars, 9);
    // A war key sent in lower case is kept under its normalised tag.
    EXPECT_NE(data.war(QStringLiteral("#2Q8V")), nullptr);
    // #W3 joins the list because the second reply turned it from inWar to warEnded.
    EXPECT_EQ(out.snapshot->endedWarTags(), (QStringList{"#W1", "#W2", "#W3"}));
    EXPECT_EQ(store->revision().value(), 2);
}

// The request goes out before the new season is known, so it still names the ended wars of
// 2024-05. The reply is for 2024-06, so none of those may be merged in, even though #W1 is also a
// tag of the new group.
TEST_F(LeagueStoreTest, ANewSeasonStartsFromNoStoredWarsAndOnlyTheTwoNewestSeasonsStay)
{
    seed(QStringLiteral("#2ABC"), "2024-03", {{"#W1", plainWar("warEnded")}});
    seed(QStringLiteral("#2ABC"), "2024-04", {{"#W1", plainWar("warEnded")}});
    seed(QStringLiteral("#2ABC"), "2024-05", {{"#W1", plainWar("warEnded")}, {"#W9", plainWar("warEnded")}});
    seed(QStringLiteral("#9XYZ"), "2024-03");
    const LeagueOpen out = open(QStringLiteral("#2ABC"), Ordered{{"group", groupFor("2024-06")},
                                                                 {"wars", {{"#W2", plainWar("inWar")}}}});
    EXPECT_EQ(calls[0].second, (QStringList{"#W1", "#W9"}));
    ASSERT_TRUE(out.snapshot.has_value());
    // Just #W2 from the reply. Merging the stored wars would have given three.
    EXPECT_EQ(out.snapshot->wars.size(), 1);
    // Storing 2024-06 pushes out 2024-03 and 2024-04 of #2ABC. The 2024-03 entry of #9XYZ stays,
    // because seasons are counted per clan.
    EXPECT_EQ(files(),
              (QStringList{"cwl.2ABC.2024-05.json", "cwl.2ABC.2024-06.json", "cwl.9XYZ.2024-03.json"}));
    EXPECT_EQ(await(store->load(QStringLiteral("#2ABC")))->season, QStringLiteral("2024-06"));

    // The same with a reply of the newest stored season.
    seed(QStringLiteral("#9XYZ"), "2024-04");
    seed(QStringLiteral("#9XYZ"), "2024-05");
    // Rewrites 2024-05 and adds no season, yet the purge still runs: of 03, 04 and 05 the oldest
    // goes.
    open(QStringLiteral("#9XYZ"), Ordered{{"group", groupFor("2024-05")}, {"wars", Ordered::object()}});
    EXPECT_EQ(files(), (QStringList{"cwl.2ABC.2024-05.json", "cwl.2ABC.2024-06.json", "cwl.9XYZ.2024-04.json",
                                    "cwl.9XYZ.2024-05.json"}));
}

// A fetch error is handed back in the result and not thrown, so the caller can show the stored
// season and the error together.
TEST_F(LeagueStoreTest, AFailedFetchGivesTheStoredSeasonWithTheErrorAndWritesNothing)
{
    seed(QStringLiteral("#2ABC"), "2024-06", {{"#W1", plainWar("warEnded")}});
    const LeagueStore::Fetch failing = [](QString,
                                          QStringList) -> QCoro::Task<std::optional<LeagueResponse>> {
        throw ApiException(QStringLiteral("offline"), std::nullopt, std::nullopt, true);
        // Never reached, but a co_return in the body makes the lambda a coroutine. Without one the
        // exception would leave the call itself and not come out of the task.
        co_return std::nullopt;
    };
    const LeagueOpen out = await(store->open(QStringLiteral("#2ABC"), failing, recordCached()));
    ASSERT_TRUE(out.snapshot.has_value());
    ASSERT_EQ(cached.size(), 1);
    EXPECT_EQ(cached[0].season, out.snapshot->season);
    ASSERT_NE(out.error, nullptr);
    try {
        std::rethrow_exception(out.error);
    } catch (const ApiException &e) {
        EXPECT_TRUE(e.network());
    }
    EXPECT_EQ(blobs->writes + blobs->removes, 0);
    EXPECT_EQ(store->revision().value(), 0);

    // Nothing stored: no snapshot, the error, and still nothing written.
    const LeagueOpen empty = await(store->open(QStringLiteral("#9XYZ"), failing));
    EXPECT_FALSE(empty.snapshot.has_value());
    EXPECT_NE(empty.error, nullptr);
    EXPECT_EQ(blobs->writes, 0);
}

TEST_F(LeagueStoreTest, AGroupWithoutSeasonIsAFormatErrorThatLeavesTheStoreAsItWas)
{
    seed(QStringLiteral("#2ABC"), "2024-06");
    const QByteArray before = bytesOf(QStringLiteral("cwl.2ABC.2024-06"));
    // The season is absent, then empty, then null. Each must be refused before the reply's #W1 can
    // reach the stored entry.
    for (const Ordered &group :
         {Ordered{{"clans", Ordered::array()}}, Ordered{{"season", ""}}, Ordered{{"season", nullptr}}}) {
        const LeagueOpen out = open(QStringLiteral("#2ABC"),
                                    Ordered{{"group", group}, {"wars", {{"#W1", plainWar("warEnded")}}}});
        ASSERT_NE(out.error, nullptr);
        try {
            std::rethrow_exception(out.error);
        } catch (const ApiException &e) {
            EXPECT_EQ(e.message(), QStringLiteral("grupo sem temporada"));
        }
        EXPECT_EQ(out.snapshot->season, QStringLiteral("2024-06"));
    }
    EXPECT_EQ(blobs->writes + blobs->removes, 0);
    // Compared byte by byte, so even a rewrite that changed nothing but the saved time would show.
    EXPECT_EQ(bytesOf(QStringLiteral("cwl.2ABC.2024-06")), before);
    EXPECT_EQ(store->revision().value(), 0);
}

// A "not in a league" reply is overruled by a stored season of the current UTC month. At June 3
// the 2024-06 entry of #2ABC wins and no marker is written, while the 2024-05 entry of #9XYZ is
// too old, so the result has no snapshot and a marker is stored.
TEST_F(LeagueStoreTest, NotInLeagueTrustsASeasonOfThisUtcMonthElseWritesTheMarker)
{
    seed(QStringLiteral("#2ABC"), "2024-06");
    const LeagueOpen trusted = open(QStringLiteral("#2ABC"), std::nullopt);
    EXPECT_TRUE(trusted.snapshot.has_value());
    EXPECT_FALSE(trusted.notInLeague);
    EXPECT_EQ(blobs->writes, 0);
    EXPECT_FALSE(await(store->knownNotInLeague(QStringLiteral("#2ABC"))));

    seed(QStringLiteral("#9XYZ"), "2024-05");
    const LeagueOpen out = open(QStringLiteral("#9XYZ"), std::nullopt);
    EXPECT_FALSE(out.snapshot.has_value());
    EXPECT_EQ(out.error, nullptr);
    EXPECT_TRUE(out.notInLeague);
    // The marker holds the clock's time of the check, from which its age is counted.
    EXPECT_EQ(bytesOf(QStringLiteral("cwl.9XYZ.none")),
              QByteArray(R"({"checkedAt":"2024-06-03T09:00:00.000Z"})"));
    // A marker is not a season, so listeners of the revision hear nothing.
    EXPECT_EQ(store->revision().value(), 0);

    // 10,740 seconds in milliseconds, which is one minute short of three hours. The 60 seconds
    // added next reach three hours exactly, where the marker no longer counts.
    clock.advance((2 * 3600 + 59 * 60) * 1000LL);
    EXPECT_TRUE(await(store->knownNotInLeague(QStringLiteral("9xyz"))));
    clock.advance(60 * 1000LL);
    EXPECT_FALSE(await(store->knownNotInLeague(QStringLiteral("#9XYZ"))));

    // A good fetch removes the marker.
    clock.set(kJune3);
    open(QStringLiteral("#9XYZ"), Ordered{{"group", groupFor("2024-06")}});
    EXPECT_FALSE(QFile::exists(fileOf(QStringLiteral("cwl.9XYZ.none"))));
    EXPECT_FALSE(await(store->knownNotInLeague(QStringLiteral("#9XYZ"))));
}

// Age must be below three hours, while a date ahead of the clock is accepted up to and including
// three hours: 3 h ahead counts, 3 h 1 min ahead does not, and 3 h old does not.
TEST_F(LeagueStoreTest, AMarkerCountsUntilThreeHoursOldAndNotWhenDatedFarAheadOrUnreadable)
{
    // Overwrites the same marker each time, so a case never sees the text of the one before.
    const auto marker = [this](const QByteArray &text) {
        await(m_files->writeUtf8(league_entry::noneKey(QStringLiteral("#2ABC")), text));
        return await(store->knownNotInLeague(QStringLiteral("#2ABC")));
    };
    EXPECT_TRUE(marker(league_entry::encodeMarker(kJune3.addSecs(-60))));
    EXPECT_TRUE(marker(league_entry::encodeMarker(kJune3.addSecs(2 * 3600))));
    EXPECT_TRUE(marker(league_entry::encodeMarker(kJune3.addSecs(3 * 3600))));
    EXPECT_FALSE(marker(league_entry::encodeMarker(kJune3.addSecs(3 * 3600 + 60))));
    EXPECT_FALSE(marker(league_entry::encodeMarker(kJune3.addSecs(-3 * 3600))));
    // Valid JSON with a date that can't be parsed, then a root that is no object, then text that
    // is cut off. None of them may throw; they read as no marker.
    EXPECT_FALSE(marker(R"({"checkedAt":"soon"})"));
    EXPECT_FALSE(marker(R"(["2024-06-03T09:00:00Z"])"));
    EXPECT_FALSE(marker("{"));
    EXPECT_FALSE(await(store->knownNotInLeague(QStringLiteral("#NONE"))));
}

// Load picks the newest season by its key and does not fall back to 2024-05, so an older season is
// never shown as the current one.
TEST_F(LeagueStoreTest, AnUnreadableNewestSeasonLoadsAsNoneEvenWithAnOlderOneStored)
{
    seed(QStringLiteral("#2ABC"), "2024-05");
    // The JSON is well formed, but the group is an array and so carries no season.
    await(m_files->writeUtf8(QStringLiteral("cwl.2ABC.2024-06"), R"({"savedAt":"x","group":[]})"));
    EXPECT_FALSE(await(store->load(QStringLiteral("#2ABC"))).has_value());
    await(m_files->writeUtf8(QStringLiteral("cwl.2ABC.2024-06"), "{"));
    EXPECT_FALSE(await(store->load(QStringLiteral("#2ABC"))).has_value());
    // A missing saved time reads as now; wars that are no object as none.
    await(m_files->writeUtf8(QStringLiteral("cwl.2ABC.2024-06"),
                             R"({"group":{"season":"2024-06"},"wars":[1]})"));
    const auto snapshot = await(store->load(QStringLiteral("#2ABC")));
    ASSERT_TRUE(snapshot.has_value());
    EXPECT_EQ(snapshot->savedAt, kJune3);
    EXPECT_TRUE(snapshot->wars.isEmpty());
    // The text written above holds no tag, so it has to come from the tag asked for or the entry's
    // key.
    EXPECT_EQ(snapshot->tag, QStringLiteral("#2ABC"));
}

// Unlike a failed fetch, a failed write leaves open as an exception. The new entry is written
// first and older ones are removed after it, so a failure costs no stored season.
TEST_F(LeagueStoreTest, AFailedWriteEndsTheOpenBeforeThePurgeAndTheRevision)
{
    seed(QStringLiteral("#2ABC"), "2024-03");
    seed(QStringLiteral("#2ABC"), "2024-04");
    seed(QStringLiteral("#2ABC"), "2024-05");
    // Switched on after the seeds, which write through this same file store and would fail as
    // well.
    m_files->setFailBeforeReplaceForTesting(true);
    EXPECT_TRUE(testsupport::failsWith<CacheStoreError>(
        store->open(QStringLiteral("#2ABC"), fetchGiving(Ordered{{"group", groupFor("2024-06")}}))));
    // A successful open would have left 04...
    EXPECT_EQ(files(),
              (QStringList{"cwl.2ABC.2024-03.json", "cwl.2ABC.2024-04.json", "cwl.2ABC.2024-05.json"}));
    EXPECT_EQ(store->revision().value(), 0);
}

LiveWar pushedWar(Ordered war, const std::string &warTag, const std::string &season)
{
    war["warType"] = "league";
    war["warTag"] = warTag;
    war["round"] = 2;
    war["season"] = season;
    war["fetchedAt"] = "2024-06-03T10:00:00Z";
    return LiveWar::fromJson(doc(war).root());
}

// A stored war in the game's form: badges, levels, attack counts and received attacks.
Ordered gameWar(int stars)
{
    Ordered member = {{"tag", "#P1"},
                      {"name", "Ana"},
                      {"townhallLevel", 16},
                      {"mapPosition", 1},
                      {"attacks", {league_fixture::attack("#P1", "#Q1", 2, 70, 3)}},
                      {"opponentAttacks", 1},
                      {"bestOpponentAttack", league_fixture::attack("#Q1", "#P1", 1, 40, 2)}};
    Ordered own = side("#2ABC", stars, 35, Ordered::array({member}));
    own["clanLevel"] = 18;
    own["badgeUrls"] = {{"small", "https://img/2abc.png"}};
    own["attacks"] = 1;
    Ordered other = side("#9XYZ", 1, 40, Ordered::array({{{"tag", "#Q1"}, {"mapPosition", 1}}}));
    other["badgeUrls"] = {{"small", "https://img/9xyz.png"}};
    return war("inWar", 1, own, other);
}

// The same war as the push channel sends it: the pushed clan first, none of the game's extras.
Ordered liveWar(int stars)
{
    Ordered member = {{"tag", "#P1"},
                      {"townhallLevel", 16},
                      {"name", "Ana"},
                      {"mapPosition", 1},
                      {"attacks",
                       {{{"stars", 3},
                         {"destructionPercentage", 100},
                         {"duration", 99},
                         {"defenderTag", "#Q1"},
                         {"order", 3}}}}};
    Ordered w = {{"clan",
                  {{"tag", "#9XYZ"},
                   {"name", "Beta"},
                   {"stars", 1},
                   {"destructionPercentage", 40},
                   {"members", {{{"tag", "#Q1"}, {"mapPosition", 1}}}}}},
                 {"opponent",
                  {{"tag", "#2ABC"},
                   {"name", "Alpha"},
                   {"stars", stars},
                   {"destructionPercentage", 100},
                   {"members", {member}}}},
                 {"state", "inWar"},
                 {"teamSize", 1},
                 {"dataAt", "2024-06-03T10:00:00Z"}};
    return w;
}

TEST_F(LeagueStoreTest, APushUpdatesEveryStoredClanOfTheGroupOnceKeepingWhatThePushLacks)
{
    const std::vector<std::vector<std::string>> warTags = {{"#W1"}, {"#W2"}, {"#W5"}};
    seed(QStringLiteral("#2ABC"), "2024-06", {{"#W5", gameWar(2)}}, warTags);
    seed(QStringLiteral("#9XYZ"), "2024-06", {{"#W5", gameWar(2)}}, warTags);
    seed(QStringLiteral("#7QQQ"), "2024-06", Ordered::object(), {{"#W1"}});
    seed(QStringLiteral("#8LLL"), "2024-05", Ordered::object(), warTags);
    int heard = 0;
    QObject::connect(&store->revision(), &IntNotifier::changed, [&heard](qint64) { ++heard; });

    await(store->ingestLiveWar(pushedWar(liveWar(3), "w5", "2024-06")));
    EXPECT_EQ(blobs->writes, 2);
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(store->revision().value(), 1);
    for (const QString &tag : {QStringLiteral("#2ABC"), QStringLiteral("#9XYZ")}) {
        const auto snapshot = await(store->load(tag));
        ASSERT_TRUE(snapshot.has_value());
        EXPECT_EQ(snapshot->savedAt, QDateTime(QDate(2024, 6, 3), QTime(10, 0), QTimeZone::utc()));
        const json::Document stored = *snapshot->wars.find(QStringLiteral("#W5"));
        for (const char *key : {"warType", "warTag", "round", "season", "fetchedAt"})
            EXPECT_FALSE(json::member(stored.root(), key).has_value()) << key;
        const CwlData data = snapshot->data();
        const CwlWar *w = data.war(QStringLiteral("#W5"));
        ASSERT_NE(w, nullptr);
        const CwlWarSide *own = w->side(QStringLiteral("#2ABC"));
        EXPECT_EQ(own->stars, 3);
        EXPECT_EQ(own->badge, QStringLiteral("https://img/2abc.png"));
        EXPECT_EQ(own->clanLevel, 18);
        EXPECT_EQ(own->attacks, 1);
        ASSERT_EQ(own->members.size(), 1);
        const CwlWarMember &p1 = own->members[0];
        ASSERT_EQ(p1.attacks.size(), 1);
        EXPECT_EQ(p1.attacks[0].stars, 3);
        EXPECT_EQ(p1.attacks[0].attackerTag, QStringLiteral("#P1"));
        EXPECT_EQ(p1.opponentAttacks, 1);
        ASSERT_TRUE(p1.bestOpponentAttack.has_value());
        EXPECT_EQ(p1.bestOpponentAttack->attackerTag, QStringLiteral("#Q1"));
        EXPECT_EQ(w->side(QStringLiteral("#9XYZ"))->badge, QStringLiteral("https://img/9xyz.png"));
    }
    EXPECT_EQ(bytesOf(QStringLiteral("cwl.2ABC.2024-06")).size(),
              bytesOf(QStringLiteral("cwl.9XYZ.2024-06")).size());

    // The same push again, a war no stored group lists, a season not stored, a war of no league.
    await(store->ingestLiveWar(pushedWar(liveWar(3), "#W5", "2024-06")));
    await(store->ingestLiveWar(pushedWar(liveWar(3), "#W7", "2024-06")));
    await(store->ingestLiveWar(pushedWar(liveWar(3), "#W5", "2024-07")));
    Ordered random = liveWar(3);
    random["warType"] = "random";
    await(store->ingestLiveWar(LiveWar::fromJson(doc(random).root())));
    EXPECT_EQ(blobs->writes, 2);
    EXPECT_EQ(heard, 1);
}

TEST_F(LeagueStoreTest, APushDuringARefreshStaysUnlessTheReplyBringsTheWarAgain)
{
    seed(QStringLiteral("#2ABC"), "2024-06", {{"#W1", plainWar("inWar", 1)}, {"#W3", plainWar("inWar", 1)}});
    bool release = false;
    const LeagueStore::Fetch slow = [&release](QString,
                                               QStringList) -> QCoro::Task<std::optional<LeagueResponse>> {
        QTimer tick;
        while (!release) {
            tick.start(5);
            co_await tick;
        }
        co_return LeagueResponse::fromJson(
            doc(Ordered{{"group", groupFor("2024-06")}, {"wars", {{"#W1", plainWar("inWar", 2)}}}}));
    };
    // The refresh reads what is stored, then waits for its reply outside its turn.
    auto opening = store->open(QStringLiteral("#2ABC"), slow);
    await(store->ingestLiveWar(pushedWar(plainWar("inWar", 7), "#W3", "2024-06")));
    await(store->ingestLiveWar(pushedWar(plainWar("inWar", 7), "#W1", "2024-06")));
    EXPECT_EQ(store->revision().value(), 2);
    release = true;
    const LeagueOpen out = await(std::move(opening));
    ASSERT_TRUE(out.snapshot.has_value());
    const CwlData data = out.snapshot->data();
    EXPECT_EQ(data.war(QStringLiteral("#W3"))->clan.stars, 7);
    EXPECT_EQ(data.war(QStringLiteral("#W1"))->clan.stars, 2);
    EXPECT_EQ(store->revision().value(), 3);
}

TEST(LeagueStorePrefsTest, ThePreferencesFormClearsOnlyItsOwnKeys)
{
    MemoryPreferencesStore prefs;
    ScopedPreferencesOverride over(prefs);
    await(prefs.setString(QStringLiteral("theme"), QStringLiteral("dark")));
    await(prefs.setString(QStringLiteral("cache_x"), QStringLiteral("y")));
    LeagueStore store(std::make_unique<PrefsCacheBlobStore>(&LeagueStore::ownsKey));
    const LeagueStore::Fetch fetch = [](QString, QStringList) -> QCoro::Task<std::optional<LeagueResponse>> {
        co_return LeagueResponse::fromJson(doc(Ordered{{"group", groupFor("2024-06")}}));
    };
    ASSERT_TRUE(await(store.open(QStringLiteral("#2ABC"), fetch)).snapshot.has_value());
    EXPECT_TRUE(prefs.getString(QStringLiteral("cwl.2ABC.2024-06")).has_value());
    EXPECT_TRUE(await(store.load(QStringLiteral("#2ABC"))).has_value());
    await(store.clear());
    EXPECT_FALSE(prefs.getString(QStringLiteral("cwl.2ABC.2024-06")).has_value());
    EXPECT_EQ(prefs.getString(QStringLiteral("theme")), QStringLiteral("dark"));
    EXPECT_EQ(prefs.getString(QStringLiteral("cache_x")), QStringLiteral("y"));
}

TEST_F(LeagueStoreTest, ClearRemovesTheFolder)
{
    seed(QStringLiteral("#2ABC"), "2024-06");
    await(store->clear());
    EXPECT_FALSE(QDir(folder()).exists());
    EXPECT_FALSE(await(store->load(QStringLiteral("#2ABC"))).has_value());
}

} // namespace

} // namespace league_store_test
