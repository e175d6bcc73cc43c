// What the ranked league screen's add-player sheet decides (matches, the pause before a search,
// the typed tag, the league test of a pick), the embedded ranked card's load and state table
// against the sample service, and the main army summaries.

#include "core/int_notifier.h"
#include "core/time/clock.h"
#include "data/repositories/stats_repository.h"
#include "services/ranked/add_player_sheet_state.h"
#include "services/ranked/army_summary.h"
#include "services/ranked/ranked_card_state.h"

#include "support/await_task.h"
#include "support/road_fixture.h"
#include "support/sample_service.h"

#include <gtest/gtest.h>

#include <QCoroTimer>

namespace ranked_embeds_test {

namespace {

using testsupport::await;
using testsupport::requestsTo;

// Made at each use, so that the local time is read by the test that uses it.
QDateTime localNow()
{
    return QDateTime(QDate(2026, 12, 15), QTime(12, 0));
}

TagItem saved(const QString &tag, const QString &name, bool favorite = false, const QString &clan = {})
{
    TagItem item;
    item.tag = tag;
    item.name = name;
    item.favorite = favorite;
    item.clanName = clan;
    return item;
}

PlayerProfile profileIn(const QString &league)
{
    PlayerProfile p;
    p.leagueName = league;
    return p;
}

// A scripted source: recorded searches and cache reads, profiles by tag, and a query whose answer
// takes 200 ms.
class ScriptedPlayerSource final : public AddPlayerSource {
public:
    QStringList searched;
    QStringList cacheReads;
    // What a fetch returns. A tag that is not listed gives an empty optional, which stands for a
    // player without a profile.
    QHash<QString, std::optional<PlayerProfile>> profiles;
    // What a cache read returns, kept apart from the fetched profiles so that a test can tell the
    // two routes apart.
    QHash<QString, PlayerProfile> stored;
    QList<SearchHit> hits;
    QString slowQuery;

    QCoro::Task<QList<SearchHit>> searchPlayers(QString query) override
    {
        // Noted before the wait, so the list shows searches that have started, not those that have
        // been answered.
        searched << query;
        // This wait runs in real time on the event loop. Advancing the manual scheduler does not
        // shorten it, so tests have to spin for it.
        if (query == slowQuery)
            co_await QCoro::sleepFor(std::chrono::milliseconds(200));
        co_return hits;
    }
    QCoro::Task<std::optional<PlayerProfile>> playerProfile(QString tag) override { co_return profiles.value(tag); }
    std::optional<PlayerProfile> cachedPlayerProfile(const QString &tag) override
    {
        // Misses are noted too, which lets a test see whether an unknown tag is asked for again.
        cacheReads << tag;
        if (const auto it = stored.constFind(tag); it != stored.cend())
            return *it;
        return std::nullopt;
    }
};

// The sheet's inputs over a scripted source.
struct SheetWorld {
    // Shared, because a search under way may outlive both the sheet and this struct.
    std::shared_ptr<ScriptedPlayerSource> source = std::make_shared<ScriptedPlayerSource>();

    AddPlayerSheetState::Inputs inputs(bool switching, QList<TagItem> candidates, QSet<QString> excluded) const
    {
        AddPlayerSheetState::Inputs in;
        in.switching = switching;
        in.candidates = candidates;
        in.excluded = excluded;
        in.source = source;
        return in;
    }
};

class AddPlayerSheetStateTest : public ::testing::Test {
protected:
    // The tests compare English texts; TearDown goes back to Portuguese.
    void SetUp() override { L10n::setLang(QStringLiteral("en")); }
    void TearDown() override { L10n::setLang(QStringLiteral("pt")); }
    // The order of these members matters: the scheduler runs on the clock, and each override is
    // destroyed before the object it points to.
    ManualClock clock{localNow()};
    ScopedClockOverride clockOverride{clock};
    ManualScheduler scheduler{clock};
    ScopedSchedulerOverride schedulerOverride{scheduler};
    SheetWorld world;
};

} // namespace

TEST_F(AddPlayerSheetStateTest, TheQueryFiltersSavedPlayersAndOffersATypedTag)
{
    const QList<TagItem> candidates{saved("#2PQ8YC", "Ana", true, "Clan Torvo"), saved("#2PQ8YR", "Bo")};
    AddPlayerSheetState state(world.inputs(false, candidates, {"#2PQ8YV"}));
    EXPECT_EQ(state.localMatches().size(), 2) << "an empty query lists every candidate";
    ASSERT_TRUE(state.hint().has_value() == false);

    // The word occurs only in Ana's clan name, so the match cannot come from a player's name.
    state.onChanged(QStringLiteral("torvo"));
    ASSERT_EQ(state.localMatches().size(), 1) << "the clan name matches";
    EXPECT_EQ(state.localMatches().first().name, QStringLiteral("Ana"));

    state.onChanged(QStringLiteral("#ab"));
    // The # is not counted: "#ab" has a search length of 2.
    EXPECT_EQ(state.searchLength(), 2);
    EXPECT_FALSE(state.searching()) << "two characters start no search";
    EXPECT_EQ(state.hint(), QStringLiteral("No player found. Type the full #tag to add."));

    state.onChanged(QStringLiteral("2ppq"));
    EXPECT_TRUE(state.looksLikeTag());
    EXPECT_TRUE(state.showTypedTag());
    // The # is added and the letters are raised, so the tag can be typed without either.
    EXPECT_EQ(state.typedTag(), QStringLiteral("#2PPQ"));
    state.onChanged(QStringLiteral("#2PPO"));
    // The letter O becomes the digit 0.
    EXPECT_EQ(state.typedTag(), QStringLiteral("#2PP0"));
    state.onChanged(QStringLiteral("#2pq8yv"));
    // Typed in lower case, so the exclusion has to be tested on the normalized tag.
    EXPECT_FALSE(state.showTypedTag()) << "an excluded tag is not offered";
    state.onChanged(QStringLiteral("#2PQ8YC"));
    EXPECT_FALSE(state.showTypedTag()) << "already listed among the saved players";

    // With no candidates and an empty query, a switching sheet shows its own hint and title.
    AddPlayerSheetState switching(world.inputs(true, {}, {"#2PQ8YV"}));
    EXPECT_EQ(switching.hint(), QStringLiteral("No other saved players. Search by name or type the #tag."));
    EXPECT_EQ(switching.title(), QStringLiteral("Switch player"));
}

TEST_F(AddPlayerSheetStateTest, OnlyTheQueryAfterThePauseIsSearchedAndOlderAnswersAreDropped)
{
    SearchHit savedHit{QStringLiteral("#2PQ8YC"), QStringLiteral("Ana"), {}, 15};
    SearchHit other{QStringLiteral("#9QQ2"), QStringLiteral("Abcd Lima"), QStringLiteral("Clan"), 14};
    world.source->hits = {savedHit, other};
    AddPlayerSheetState state(world.inputs(false, {saved("#2PQ8YC", "Ana")}, {}));
    state.onChanged(QStringLiteral("abc"));
    EXPECT_TRUE(state.searching());
    // The pause is 450 ms from the last edit. "abc" is typed at 0 and "abcd" at 300, so a search
    // for "abc" would have run at 450. At 749 nothing has been sent, and at 750 only "abcd" goes
    // out.
    scheduler.advance(300);
    state.onChanged(QStringLiteral("abcd"));
    scheduler.advance(449);
    EXPECT_TRUE(world.source->searched.isEmpty());
    scheduler.advance(1);
    EXPECT_EQ(world.source->searched, QStringList{"abcd"}) << "only abcd is searched";
    ASSERT_TRUE(testsupport::spinUntil([&] { return !state.searching(); }));
    // A saved player found by the service is listed nowhere, even when the text misses him.
    ASSERT_EQ(state.remoteMatches().size(), 1);
    EXPECT_EQ(state.remoteMatches().first().tag, QStringLiteral("#9QQ2"));
    // Ana is a saved player, so she is removed from the service's results, and "abcd" does not
    // match her name either.
    EXPECT_TRUE(state.localMatches().isEmpty());

    // An answer that arrives after the query moved on is dropped; the newer search keeps the flag.
    SheetWorld slow;
    slow.source->hits = {other};
    slow.source->slowQuery = QStringLiteral("abc");
    AddPlayerSheetState late(slow.inputs(false, {}, {}));
    late.onChanged(QStringLiteral("abc"));
    // The search for "abc" starts now and needs 200 ms of real time, during which the query
    // changes.
    scheduler.advance(450);
    late.onChanged(QStringLiteral("abcd"));
    // 300 ms is enough for the old answer to arrive. The manual scheduler stands still meanwhile,
    // so the search for "abcd" has not begun.
    testsupport::spinFor(300);
    EXPECT_TRUE(late.searching()) << "the answer for abc is dropped";
    EXPECT_FALSE(late.remoteResults().has_value());
    scheduler.advance(450);
    ASSERT_TRUE(testsupport::spinUntil([&] { return !late.searching(); }));
    EXPECT_EQ(slow.source->searched, (QStringList{"abc", "abcd"}));

    // A sheet closed while its search runs: the answer finds no state and is dropped.
    SheetWorld closing;
    closing.source->slowQuery = QStringLiteral("abcde");
    // Watches the source without owning it, so its expiry shows when the last owner has let go.
    std::weak_ptr<ScriptedPlayerSource> held = closing.source;
    auto gone = std::make_unique<AddPlayerSheetState>(closing.inputs(false, {}, {}));
    gone->onChanged(QStringLiteral("abcde"));
    scheduler.advance(450);
    gone.reset();
    // With the sheet and this pointer gone, only the running search still owns the source.
    closing.source.reset();
    EXPECT_FALSE(held.expired()) << "the search under way keeps its source";
    // The source is released once the delayed answer has come and the search has ended.
    ASSERT_TRUE(testsupport::spinUntil([&] { return held.expired(); }));
}

TEST_F(AddPlayerSheetStateTest, APickOutsideTheLegendLeaguesIsRefusedAndOthersCloseTheSheet)
{
    // Outer spaces and letter case are ignored, and the English, Portuguese and Spanish names are
    // accepted, with or without a numeral.
    EXPECT_TRUE(AddPlayerSheetState::isLegendLeague(QStringLiteral(" Legend League")));
    EXPECT_TRUE(AddPlayerSheetState::isLegendLeague(QStringLiteral("LENDA II")));
    EXPECT_TRUE(AddPlayerSheetState::isLegendLeague(QStringLiteral("leyenda iii")));
    EXPECT_FALSE(AddPlayerSheetState::isLegendLeague(QStringLiteral("Titan League I")));

    world.source->profiles.insert("#2PQ8YC", profileIn("Titan League I"));
    world.source->profiles.insert("#2PQ8YR", profileIn("Legend League"));
    AddPlayerSheetState state(world.inputs(false, {saved("#2PQ8YC", "Ana"), saved("#2PQ8YR", "Bo")}, {}));
    // An entry holds the picked tag, or nothing when the sheet closes without a result.
    QList<std::optional<QString>> closed;
    QObject::connect(&state, &AddPlayerSheetState::closeWith, [&](std::optional<QString> tag) { closed << tag; });
    // Picked in lower case, yet the notice and the kept profile use the normalized tag.
    await(state.pick(QStringLiteral("#2pq8yc")));
    EXPECT_TRUE(closed.isEmpty());
    EXPECT_EQ(state.noticeTag(), QStringLiteral("#2PQ8YC"));
    EXPECT_EQ(state.noticeText(), QStringLiteral("#2PQ8YC is not in Legend I, II or III: there is no ranked league data "
                                                 "for them. Pick another player."));
    // The refusal keeps the sheet open, and the profile fetched to decide it stays available for
    // the row.
    ASSERT_TRUE(state.cachedProfile(QStringLiteral("#2PQ8YC")).has_value()) << "the row then shows his league";
    EXPECT_FALSE(world.source->cacheReads.contains(QStringLiteral("#2PQ8YC"))) << "the fetched profile is kept";
    // Other rows show the profile at hand, read from the source once per tag.
    world.source->stored.insert(QStringLiteral("#2PQ8YG"), profileIn("Legend League"));
    ASSERT_TRUE(state.cachedProfile(QStringLiteral("#2pq8yg")).has_value());
    EXPECT_EQ(state.cachedProfile(QStringLiteral("#2PQ8YG"))->leagueName, QStringLiteral("Legend League"));
    EXPECT_FALSE(state.cachedProfile(QStringLiteral("#2PQ8YU")).has_value());
    state.cachedProfile(QStringLiteral("#2PQ8YU"));
    // Both tags were asked for twice and read once. The second has no profile, so a miss is
    // remembered as well, and the lower-case form shares its entry with the upper-case one.
    EXPECT_EQ(world.source->cacheReads, (QStringList{"#2PQ8YG", "#2PQ8YU"}));
    EXPECT_EQ(AddPlayerSheetState::leagueText(QString()), QStringLiteral("unranked"));
    state.onChanged(QStringLiteral("b"));
    EXPECT_FALSE(state.noticeTag().has_value()) << "the next edit clears the notice";

    // The search action with exactly one match picks it; a player without a profile is accepted.
    state.onChanged(QStringLiteral("bo"));
    // "bo" leaves one match, whose profile is in Legend League, so he passes the league test.
    state.submit();
    ASSERT_TRUE(testsupport::spinUntil([&] { return !closed.isEmpty(); }));
    EXPECT_EQ(closed.first(), QStringLiteral("#2PQ8YR"));
    // No saved player has this tag and the source has no profile for it. Only a known league
    // outside Legend leads to a refusal, so the typed tag is accepted.
    state.onChanged(QStringLiteral("#2PLQ"));
    state.submit();
    ASSERT_TRUE(testsupport::spinUntil([&] { return closed.size() == 2; }));
    EXPECT_EQ(closed.last(), QStringLiteral("#2PLQ"));

    // Switching: the quick pick of the player on screen closes without a result.
    AddPlayerSheetState switching(world.inputs(true, {}, {"#2PQ8YV"}));
    // The outer optional tells whether the signal came at all, the inner one whether it carried a
    // tag.
    std::optional<std::optional<QString>> result;
    QObject::connect(&switching, &AddPlayerSheetState::closeWith, [&](std::optional<QString> tag) { result = tag; });
    switching.quickPick(QStringLiteral("#2PQ8YV"));
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(result->has_value());
}

namespace {

class RankedCardStateTest : public testsupport::RoadFixture {
protected:
    RankedCardStateTest() : RoadFixture(localNow()) {}
    StatsRepository repo;
};

const QString kPlayer = QStringLiteral("#2PQ8YV");
// The # of the tag is written as %23, the form in which the service's requests are counted.
const QString kRawPath = QStringLiteral("/api/players/%232PQ8YV/ranked/raw");

} // namespace

TEST_F(RankedCardStateTest, TheCardFollowsItsStateTableAndReloadsOnARevisionWithoutARequest)
{
    RankedCardState card(kPlayer, repo);
    // The argument changes only what is shown in place of an overview: with true the card says
    // that it is loading or not ranked, with false it shows nothing. A loaded overview is detailed
    // either way.
    EXPECT_EQ(card.face(true), RankedCardState::Face::loading);
    EXPECT_EQ(card.face(false), RankedCardState::Face::nothing);
    await(card.load());
    ASSERT_TRUE(card.overview().has_value());
    EXPECT_EQ(card.face(true), RankedCardState::Face::detailed);
    EXPECT_EQ(card.face(false), RankedCardState::Face::detailed);
    // Taken after the first load, so later checks can tell a reload that changes the card from one
    // that does not.
    const int changes = card.shownChanges();
    const int requests = requestsTo(kRawPath);

    // A revision bump (another screen's fresh overview) reloads from the repository's memory.
    repo.rankedRevision().setValue(repo.rankedRevision().value() + 1);
    // A fixed wait, because the expected outcome is that nothing happens and there is no event to
    // wait for.
    testsupport::spinFor(200);
    EXPECT_EQ(requestsTo(kRawPath), requests) << "answered within 120 s from memory";
    EXPECT_EQ(card.shownChanges(), changes) << "the same overview is not shown again";

    // A fresh fetch elsewhere (a second later on the service's clock) is shown.
    testsupport::spinFor(1100);
    // 200 s puts the stored overview beyond the 120 s for which memory answers.
    clock.set(localNow().addSecs(200));
    await(repo.getRankedOverview(kPlayer, true));
    // The card is not asked to load here: the forced fetch in the repository makes it reload by
    // itself.
    ASSERT_TRUE(testsupport::spinUntil([&] { return card.shownChanges() > changes; }));

    // A failing reload keeps the overview.
    serviceDown();
    // Another 200 s on, so memory cannot answer and the load has to ask the service, which is
    // down.
    clock.set(localNow().addSecs(400));
    await(card.load());
    EXPECT_EQ(card.face(false), RankedCardState::Face::detailed);
    // The failure is not reported while there is an earlier overview to show.
    EXPECT_FALSE(card.failed());
}

TEST_F(RankedCardStateTest, UnsupportedPlayersFailuresAndATagChange)
{
    RankedCardState low(QStringLiteral("#2PQ8YG"), repo);
    await(low.load());
    // For an unsupported player the service does answer, so the card has an overview and still
    // counts as not ranked.
    ASSERT_TRUE(low.overview().has_value());
    EXPECT_EQ(low.face(true), RankedCardState::Face::notRanked);
    EXPECT_EQ(low.face(false), RankedCardState::Face::nothing);

    serviceDown();
    RankedCardState failing(kPlayer, repo);
    await(failing.load());
    // A new card has no earlier overview to fall back on, so here the failure is reported, and the
    // card shows nothing even with true.
    EXPECT_TRUE(failing.failed());
    EXPECT_EQ(failing.face(true), RankedCardState::Face::nothing);

    // A late reply for the first tag is dropped after a switch to another.
    serviceUp();
    // Only one request is delayed, by 300 ms. This player has not been loaded successfully in this
    // test, so memory cannot answer in place of the slow request.
    testsupport::addScenario({{"method", "GET"}, {"path", kRawPath.toStdString()}, {"delayMs", 300}, {"count", 1}});
    RankedCardState switching(kPlayer, repo);
    auto first = switching.load();
    // The tag changes while the first load is still waiting. No second load is called here, so
    // setTag must start one itself.
    switching.setTag(QStringLiteral("#2PQ8YG"));
    // Waits until the late reply is in, so that it has had its chance to overwrite the new
    // player's data.
    await(first);
    ASSERT_TRUE(testsupport::spinUntil([&] { return switching.loaded(); }));
    ASSERT_TRUE(switching.overview().has_value());
    EXPECT_EQ(switching.overview()->tag, QStringLiteral("#2PQ8YG"));
}

TEST(ArmySummaryTest, TheRankedMainArmyAndItsTies)
{
    EXPECT_FALSE(ArmySummary::fromRanked(std::nullopt).has_value());
    RankedOverview o;
    auto usage = [](const char *key, const char *label, qint64 count, qint64 three, std::optional<QString> code = {}) {
        RankedArmyUsage u;
        u.key = QLatin1String(key);
        u.label = QLatin1String(label);
        u.count = count;
        u.threeStars = three;
        u.avgTrophies = 31.5;
        u.shareCode = code;
        return u;
    };
    // The unknown army is passed over despite its 40 attacks, and so is the one with no attacks.
    // Hogs and the miner army tie at 12, and the three-star rate decides: 4 of 12 is 33 %, 6 of 12
    // is 50 %, so the miner army wins.
    o.previousAttackArmies = {usage("unknown", "Desconhecido", 40, 40), usage("zero", "Zero", 0, 0),
                              usage("hog", "Hogs", 12, 4, QStringLiteral("  ")), usage("miner", " ", 12, 6, QStringLiteral("u1x2"))};
    const std::optional<ArmySummary> s = ArmySummary::fromRanked(o);
    ASSERT_TRUE(s.has_value()) << "the previous armies when the current list is empty";
    L10n::setLang(QStringLiteral("en"));
    EXPECT_EQ(s->main.triples, 6) << "equal counts: the higher three-star rate";
    EXPECT_EQ(s->main.trophiesPerAttack, 31.5);
    EXPECT_EQ(s->main.shareCode, QStringLiteral("u1x2"));
    EXPECT_TRUE(s->breakdown.isEmpty());
    // The miner army's label is blank, so a general word in the current language takes its place.
    // The summary is made anew because the language was changed after the first one.
    EXPECT_EQ(ArmySummary::fromRanked(o)->main.label, QStringLiteral("Army"));
    // With one attack left the miner army falls behind Hogs, whose share code consists of spaces
    // only.
    o.previousAttackArmies[3].count = 1;
    EXPECT_EQ(ArmySummary::fromRanked(o)->main.shareCode, std::nullopt) << "a blank code gives no copy control";
    // The armies are still there, but an unsupported overview gives no summary.
    o.supported = false;
    EXPECT_FALSE(ArmySummary::fromRanked(o).has_value());
    // 12.5 % is rounded up at the half.
    EXPECT_EQ(ArmySummary::pct(1.0 / 8), QStringLiteral("13%"));
    L10n::setLang(QStringLiteral("pt"));
}

TEST(ArmySummaryTest, TheWarMainArmyWithItsLayouts)
{
    auto rec = [](const char *army, const char *base, qint64 stars) {
        TacticalAttackRecord r;
        r.army = QLatin1String(army);
        r.baseStyle = QLatin1String(base);
        r.stars = stars;
        return r;
    };
    QList<TacticalAttackRecord> records;
    // Army-b has 5 attacks with one triple, a rate of 20 %. It is recorded first, so winning by
    // order alone would pick it.
    for (int i = 0; i < 5; ++i)
        records << rec("army-b", "anti-3", i == 0 ? 3 : 1);
    // Army-a also has 5 attacks: two on ring with 3 stars, two on box with 3 and 2, and one on an
    // untagged layout with 2. Three triples of 5 make 60 %, which breaks the tie.
    for (int i = 0; i < 5; ++i)
        records << rec("army-a", i < 2 ? "ring" : (i < 4 ? "box" : "a-classificar"), i < 3 ? 3 : 2);
    // The untagged army has a perfect rate from its single attack and still must not become the
    // main army.
    records << rec("a-classificar", "ring", 3);
    const std::optional<ArmySummary> s = ArmySummary::fromWar(records);
    ASSERT_TRUE(s.has_value());
    // The label is made from the key: the hyphen becomes a space and the words are capitalized.
    EXPECT_EQ(s->main.label, QStringLiteral("Army A"));
    EXPECT_EQ(ArmySummary::pct(s->main.hitRate()), QStringLiteral("60%"));
    ASSERT_EQ(s->breakdown.size(), 2) << "the untagged layout is left out";
    // Ring and box have two attacks each; ring comes first with two triples against one.
    EXPECT_EQ(s->breakdown[0].label, QStringLiteral("Ring"));
    EXPECT_EQ(s->breakdown[0].triples, 2);
    // When only untagged attacks remain there is no main army, and so no summary.
    EXPECT_FALSE(ArmySummary::fromWar({rec("a-classificar", "ring", 3)}).has_value());
}

} // namespace ranked_embeds_test
