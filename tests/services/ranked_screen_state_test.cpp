// The ranked league page's state against the sample service: the cached overview first and the
// fresh one after it, only the latest load applied, failures over shown data, the visit delta
// computed once, and the compare list with its colour slots and its stored form.

#include "core/int_notifier.h"
#include "data/cache/stats_cache.h"
#include "data/repositories/stats_repository.h"
#include "services/ranked/ranked_screen_state.h"
#include "state/ranked_prefs.h"
#include "state/saved_tags_state.h"

#include "support/await_task.h"
#include "support/road_fixture.h"
#include "support/sample_service.h"

#include <gtest/gtest.h>

namespace ranked_screen_state_test {

namespace {

using testsupport::await;
using testsupport::requestsTo;

// Made at each use, so that the local time is read by the test that uses it.
QDateTime localNow()
{
    return QDateTime(QDate(2026, 12, 15), QTime(12, 0));
}
const QString kPlayer = QStringLiteral("#2PQ8YV");
// The tag's # is written %23 here because a bare # would start the URL's fragment. The same text
// serves to script a delay and to count requests.
const QString kRawPath = QStringLiteral("/api/players/%232PQ8YV/ranked/raw");
const QString kComparePath = QStringLiteral("/api/players/ranked/compare/raw");

class RankedScreenStateTest : public testsupport::RoadFixture {
protected:
    // RoadFixture gets one fixed noon instead of the machine's date, so what the page derives from
    // the time is the same on each run.
    RankedScreenStateTest() : RoadFixture(localNow()) {}
    void SetUp() override
    {
        RoadFixture::SetUp();
        // RankedPrefs works through static functions, so its state outlives a fixture. It is reset
        // before it loads this test's prefs, otherwise a list from an earlier test could show up
        // here.
        RankedPrefs::resetForTesting();
        RankedPrefs::load(&prefs);
    }
    void TearDown() override
    {
        // RankedPrefs was given a pointer to this fixture's prefs, so it is reset before the base
        // fixture is torn down.
        RankedPrefs::resetForTesting();
        RoadFixture::TearDown();
    }
    // The default tag is lower case and lacks the #, so each test that uses it also goes through
    // the normalising that turns 2pq8yv into kPlayer.
    std::unique_ptr<RankedScreenState> page(const QString &tag = QStringLiteral("2pq8yv"))
    {
        return std::make_unique<RankedScreenState>(tag, QString(), repo, players);
    }

    StatsRepository repo;
    SavedTagsState players{prefs, SavedTagsState::kPlayerStorageKey};
};

} // namespace

TEST_F(RankedScreenStateTest, TheStoredCompareListRestoresWithFreshSlotsNeverThree)
{
    // The entries are two tags that both ask for slot 3, one with the out-of-range slot 9, a
    // repeat in lower case, the page's own tag, a tag that is too short, and a valid one without
    // its #. Only four of the seven may survive.
    prefs.seed(QStringLiteral("ranked.compare.#2PQ8YV"),
               QStringLiteral("#AAA1:3,#BBB2:3,#CCC3:9,#bbb2,#2pq8yv:1,#AB:2,cc0c:5"));
    auto state = page();
    state->restore();
    EXPECT_EQ(state->mainTag(), kPlayer);
    EXPECT_EQ(state->others(), (QStringList{"#AAA1", "#BBB2", "#CCC3", "#CC0C"}));
    // A valid stored slot is kept: cc0c:5 stays at 5. The three refused slots are replaced by the
    // lowest free ones in list order, so #AAA1 gets 0, #BBB2 gets 1 and #CCC3 gets 2.
    EXPECT_EQ(state->colorSlots().value("#CC0C"), 5);
    EXPECT_EQ(state->colorSlots().value("#AAA1"), 0);
    EXPECT_EQ(state->colorSlots().value("#BBB2"), 1);
    EXPECT_EQ(state->colorSlots().value("#CCC3"), 2);
    ASSERT_TRUE(state->compare().has_value());
    // restore() starts the comparison itself. The event loop has not run since, so the load must
    // still be pending here.
    EXPECT_EQ(state->compare()->state, RankedCompareLoad::State::pending);
    ASSERT_TRUE(testsupport::spinUntil([&] { return state->compare()->state != RankedCompareLoad::State::pending; }));
    // The four restored tags are fetched with a single request, not one for each player.
    EXPECT_EQ(requestsTo(kComparePath), 1);
}

TEST_F(RankedScreenStateTest, AddingPastSevenShowsTheNoticeAndRemovingTheLastDeletesTheKey)
{
    auto state = page();
    QStringList notices;
    QObject::connect(state.get(), &RankedScreenState::notice, [&notices](const QString &text, int ms) {
        EXPECT_EQ(ms, 4000);
        notices << text;
    });
    state->addToCompare(QStringLiteral("2pq8yv"));
    state->addToCompare(QStringLiteral("#AB"));
    EXPECT_TRUE(state->others().isEmpty()) << "the main tag and short tags are refused";
    const QStringList tags{"#P2PP", "#P2PQ", "#P2PY", "#P2PL", "#P2PG", "#P2PR", "#P2PJ"};
    for (const QString &t : tags)
        state->addToCompare(t.toLower());
    EXPECT_EQ(state->others(), tags);
    // The revision rises once for each accepted tag. The two refused ones above did not move it,
    // otherwise it would be 9.
    EXPECT_EQ(state->compareRevision().value(), 7);
    QList<int> given;
    for (const QString &t : tags)
        given << state->colorSlots().value(t);
    // Seven players fill the slots from 0 to 7 with 3 left out, so the fourth tag gets 4.
    EXPECT_EQ(given, (QList<int>{0, 1, 2, 4, 5, 6, 7}));
    // An eighth tag leaves the list as it is and only raises the notice.
    state->addToCompare(QStringLiteral("#P2PC"));
    EXPECT_EQ(notices, QStringList{"Compare up to 7 players with the one on screen."});
    EXPECT_EQ(state->others().size(), 7);

    // Removing #P2PQ frees slot 1. The tag added next goes to the end of the list but takes that
    // slot, while the other players keep theirs.
    state->removeFromCompare(QStringLiteral("#P2PQ"));
    state->addToCompare(QStringLiteral("#P2PC"));
    EXPECT_EQ(state->colorSlots().value("#P2PC"), 1) << "the lowest free slot";
    // The stored form is tag:slot in list order, which is why #P2PC:1 stands last although its
    // slot is low.
    const QString stored = QStringLiteral("#P2PP:0,#P2PY:2,#P2PL:4,#P2PG:5,#P2PR:6,#P2PJ:7,#P2PC:1");
    // The write reaches the store some time after the call, so the stored value is polled. get_if
    // gives null when the value has another type, which counts as not yet there.
    ASSERT_TRUE(testsupport::spinUntil([&] {
        const auto persisted = prefs.persistedValue(QStringLiteral("ranked.compare.#2PQ8YV"));
        return persisted && std::get_if<QString>(&*persisted) && *std::get_if<QString>(&*persisted) == stored;
    }));

    // Across a restart the list comes back as it was stored.
    prefs.restart();
    auto again = page(QStringLiteral("#2PQ8YV"));
    again->restore();
    EXPECT_EQ(again->others(), state->others());
    // The tags are copied first, as each removal shortens others().
    const QStringList all = state->others();
    for (const QString &t : all)
        state->removeFromCompare(t);
    // With nobody left to compare, the comparison itself is dropped, and the key is deleted
    // instead of being kept with an empty list.
    EXPECT_FALSE(state->compare().has_value());
    ASSERT_TRUE(testsupport::spinUntil([&] { return !prefs.persistedValue(QStringLiteral("ranked.compare.#2PQ8YV")); }));
}

TEST_F(RankedScreenStateTest, OpeningShowsTheCachedOverviewThenTheFreshOneAndNotesTheVisitOnce)
{
    // A first page leaves the stored overview and a visit snapshot.
    qint64 thenTrophies = 0;
    std::optional<qint64> thenRank;
    {
        // The block ends the first page before the second one opens, so the second can learn about
        // this visit only from what was stored.
        auto first = page();
        await(first->open());
        ASSERT_TRUE(first->overview().has_value());
        thenTrophies = first->overview()->current.trophies;
        thenRank = first->overview()->current.rank;
        EXPECT_FALSE(first->isLoading());
        EXPECT_EQ(first->usageResult(), QStringLiteral("ok"));
        EXPECT_FALSE(first->visitDelta().has_value()) << "nothing stored before";
    }
    // open() may return before the overview has been written to the cache, so the test waits until
    // it can be read back.
    ASSERT_TRUE(testsupport::spinUntil([] {
        return await(StatsCacheManager::loadRankedOverview(QStringLiteral("#2PQ8YV"))).has_value();
    }));
    ASSERT_TRUE(prefs.contains(QStringLiteral("ranked.visit.#2PQ8YV")));
    // The next app start: a new repository with nothing in memory, the service slow to answer.
    StatsRepository later;
    // The 400 ms delay leaves time to see the cached overview while the fresh one is still on its
    // way.
    testsupport::addScenario({{"method", "GET"}, {"path", kRawPath.toStdString()}, {"delayMs", 400}});
    RankedScreenState state(QStringLiteral("#2PQ8YV"), QString(), later, players);
    int changes = 0;
    QObject::connect(&state, &RankedScreenState::changed, [&] { ++changes; });
    auto opening = state.open();
    // Awaiting the opening here would run on to the fresh reply, so the test spins only until the
    // cached overview appears.
    ASSERT_TRUE(testsupport::spinUntil([&] { return state.overview().has_value(); }));
    EXPECT_TRUE(state.isLoading()) << "the cached one shows while the fresh one loads";
    // isLoading() follows the running request, whereas usageLoading() is already false because
    // there is an overview to show.
    EXPECT_TRUE(state.usageLoading() == false);
    await(opening);
    EXPECT_FALSE(state.isLoading());
    // One request for each of the two pages: the cached overview came without one.
    EXPECT_EQ(requestsTo(kRawPath), 2);
    EXPECT_GE(changes, 2);
    // Same trophies and rank: nothing to tell. The service plays battles on the real clock, so one
    // may have landed between the two fetches; then there is.
    const RankedSeason &now = state.overview()->current;
    // A rank counts as moved only when both visits have one, so gaining or losing a rank is not a
    // change by itself.
    const bool moved = now.trophies != thenTrophies || (thenRank && now.rank && *thenRank != *now.rank);
    EXPECT_EQ(state.visitDelta().has_value(), moved);
    await(state.fetch(true));
    EXPECT_EQ(state.requestCounter(), 2);
}

TEST_F(RankedScreenStateTest, OnlyTheLatestLoadIsAppliedAndFailuresKeepTheShownOverview)
{
    auto state = page();
    await(state->open());
    ASSERT_TRUE(state->overview().has_value());

    // Two quick refreshes: the first one's reply is dropped, the second one's applied.
    testsupport::addScenario({{"method", "GET"}, {"path", kRawPath.toStdString()}, {"delayMs", 300}, {"count", 1}});
    // Connected after the first load, so the counter sees only the two refreshes.
    int changes = 0;
    QObject::connect(state.get(), &RankedScreenState::changed, [&changes] { ++changes; });
    // Both loads are started before either is awaited. Awaiting the first one straight away would
    // keep them from overlapping.
    auto first = state->fetch(true);
    auto second = state->fetch(true);
    await(first);
    await(second);
    EXPECT_EQ(changes, 1) << "only the latest load's reply is applied";
    // The counter numbers the loads as they start, dropped ones included: one from open() and two
    // refreshes make 3.
    EXPECT_EQ(state->requestCounter(), 3);

    // A failing network leaves the shown overview and records the failure.
    serviceDown();
    await(state->pullToRefresh());
    ASSERT_TRUE(state->error().has_value());
    EXPECT_TRUE(state->errorIsNetwork());
    EXPECT_TRUE(state->overview().has_value());
    // The usage result tells whether there is something to show, so it stays ok next to a recorded
    // error as long as the overview is kept.
    EXPECT_EQ(state->usageResult(), QStringLiteral("ok"));
    serviceUp();
    await(state->pullToRefresh());
    EXPECT_FALSE(state->error().has_value());
}

TEST_F(RankedScreenStateTest, AFirstLoadFailureShowsTheErrorAndRetryRecovers)
{
    // The service goes down before the page exists and nothing is cached in this test, so there is
    // no overview to fall back on.
    serviceDown();
    auto state = page();
    await(state->open());
    EXPECT_FALSE(state->overview().has_value());
    EXPECT_TRUE(state->error().has_value());
    EXPECT_FALSE(state->isLoading());
    EXPECT_EQ(state->usageResult(), QStringLiteral("error"));
    serviceUp();
    state->reload();
    // reload() is not awaited: it must set the loading flag and clear the old error at once,
    // before any reply can arrive.
    EXPECT_TRUE(state->isLoading());
    EXPECT_FALSE(state->error().has_value());
    ASSERT_TRUE(testsupport::spinUntil([&] { return state->overview().has_value(); }));
    EXPECT_FALSE(state->isLoading());
    EXPECT_EQ(state->usageResult(), QStringLiteral("ok"));
}

TEST_F(RankedScreenStateTest, SavedNamesAndTheTabInView)
{
    players.add(QStringLiteral("#2PQ8YC"), QStringLiteral("Torko"));
    players.add(QStringLiteral("#2PQ8YR"));
    auto state = page();
    EXPECT_EQ(state->savedName(QStringLiteral("#2PQ8YC")), QStringLiteral("Torko"));
    // A player saved without a name shows as its tag. nameForSwitch() gives an empty string for
    // the same player, so its caller can tell that no name is known.
    EXPECT_EQ(state->savedName(QStringLiteral("#2PQ8YR")), QStringLiteral("#2PQ8YR"));
    EXPECT_EQ(state->nameForSwitch(QStringLiteral("#2PQ8YR")), QString());
    EXPECT_FALSE(state->usageSub().has_value());
    state->onTab(QStringLiteral("group"));
    EXPECT_EQ(state->tabName(), QStringLiteral("group"));
}

} // namespace ranked_screen_state_test
