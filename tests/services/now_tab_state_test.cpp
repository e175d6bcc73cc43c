// The Now tab's state against the sample service: the loading of a player's clan war, its live
// follow-up (poll and push), the visibility rule, the saved-clan fallback and widget requests.

#include "services/now/now_tab_state.h"

#include "core/json/json_read.h"
#include "core/json/json_write.h"
#include "core/tag_form.h"
#include "data/repositories/stats_repository.h"
#include "services/usage/usage.h"
#include "state/saved_tags_state.h"
#include "support/await_task.h"
#include "support/live_control.h"
#include "support/road_fixture.h"
#include "support/sample_service.h"

#include <gtest/gtest.h>

#include <QUrl>

namespace now_tab_state_test {

namespace {

using testsupport::await;
using testsupport::spinUntil;

// The fixture starts at this instant and SetUp gives it to the service's live clock too. It is
// UTC, so the war's times relative to it do not depend on the machine's time zone.
const QDateTime kServiceAt(QDate(2026, 12, 15), QTime(10, 0), Qt::UTC);
const QString kClan = QStringLiteral("#2PQ8");

// Whether a connection of the push channel has received a subscription naming the tag.
bool subscribedOnService(const QString &tag)
{
    // The whole log is searched as text, so a subscription counts even if the same connection
    // dropped it later. The quotes around Subscribe make it match as a complete string value, not
    // as part of a longer word.
    const json::Document log = testsupport::getControl(QStringLiteral("/_control/live-hub/log"));
    for (const json::Element &connection : json::objects(json::member(log.root(), "connections"))) {
        for (const json::Element &message : json::elements(json::member(connection, "received"))) {
            const QString text = json::textForm(message);
            if (text.contains(QLatin1String("\"Subscribe\"")) && text.contains(tag))
                return true;
        }
    }
    return false;
}

QString livePath(const QString &tag)
{
    // The leading # must be percent-encoded, or it would start a URL fragment: #2PQ8 gives
    // /api/clans/%232PQ8/war/live. Both the request counts and the failure scenario are keyed by
    // this form.
    return QStringLiteral("/api/clans/") + QString::fromLatin1(QUrl::toPercentEncoding(tag)) +
           QStringLiteral("/war/live");
}

class NowTabStateTest : public testsupport::RoadFixture {
protected:
    NowTabStateTest() : RoadFixture(kServiceAt) {}

    MemoryPreferencesStore usagePrefs;
    Usage usage{usagePrefs};
    SavedTagsState players{prefs, SavedTagsState::kPlayerStorageKey};
    SavedTagsState clans{prefs, SavedTagsState::kClanStorageKey, SavedTagsState::kClanMaxItems};
    // Held by pointer because both are made only after the fixture's SetUp has run, and must go in
    // a fixed order in TearDown.
    std::unique_ptr<StatsRepository> repo;
    std::unique_ptr<NowTabState> state;
    // Tags handed to the callback that opens a live view, in call order.
    QStringList opened;
    // Start of the battle day as the service reports it. The tests place themselves relative to
    // it: before it the war is in preparation, after it in battle.
    QDateTime warStart;
    QString player;

    void SetUp() override
    {
        RoadFixture::SetUp();
        testsupport::setLiveClock(kServiceAt);
        // The shortened delay is a static setting that outlives this test, which is why TearDown
        // clears it again.
        StatsRepository::setLiveRetryDelayForTesting(5);
        repo = std::make_unique<StatsRepository>();
        // The clan's war around the service's start, or the next one; a player of its lineup.
        std::optional<LiveWar> war = await(repo->getLiveWar(kClan, true));
        // With no war, or one already over, both clocks go 14 hours ahead, from 10:00 to midnight
        // UTC, and the service is asked a second time.
        if (!war || war->isEnded()) {
            moveTo(kServiceAt.addSecs(14 * 3600));
            war = await(repo->getLiveWar(kClan, true));
        }
        // A fatal failure in SetUp keeps the test body from running, so no test sees an unset
        // start time or player. TearDown still runs.
        ASSERT_TRUE(war && war->startTime && !war->clan.members.isEmpty());
        warStart = *war->startTime;
        player = war->clan.members.first().tag;
    }
    void TearDown() override
    {
        // The state holds a reference to the repository, so it has to be destroyed first.
        state.reset();
        repo.reset();
        StatsRepository::setLiveRetryDelayForTesting(std::nullopt);
        RoadFixture::TearDown();
    }

    // Moves the service's clock and the app's clock together. If only one moved, the service would
    // answer for another phase of the war than the one the app's own time suggests.
    void moveTo(const QDateTime &at)
    {
        testsupport::setLiveClock(at);
        clock.set(at);
    }

    // Builds the state but does not start it, so that a test can choose when to call start and
    // what is selected or requested around it. The reference is valid until TearDown or the next
    // call, which destroys the former state.
    NowTabState &makeState()
    {
        NowTabDeps deps{players, clans, *repo, &usage, [this](const QString &tag) { opened.append(tag); }, {}};
        state = std::make_unique<NowTabState>(std::move(deps));
        return *state;
    }

    // Shows the tab and waits for the full load it starts.
    void showAndLoad(NowTabState &s)
    {
        // The count is read before the tab is shown, so a load that ends at once is noticed too.
        // If the tab is already visible nothing is triggered here, and the wait relies on a load
        // that is still running.
        const int before = s.loadsFinished();
        if (!s.isVisible())
            s.setVisible(true);
        // A failed assertion leaves only this helper; the calling test goes on with its next line.
        ASSERT_TRUE(spinUntil([&] { return s.loadsFinished() > before; }));
    }

    void selectPlayer(const QString &tag, const QString &clanName = QString())
    {
        // The player must be in the list before being selected, and the selection uses the stored
        // form of the tag. The clan name saved here is what the saved-clan fallback compares when
        // no profile can be had.
        players.add(tag, QString(), 0, clanName);
        players.select(tag_form::store(tag));
    }
};

} // namespace

TEST_F(NowTabStateTest, AWarInPreparationIsPolledEvery45SecondsWithoutAPushSubscription)
{
    moveTo(warStart.addSecs(-2 * 3600));
    // The override is in place before the state starts, so the poll timer lands on this scheduler
    // and runs only when the test advances it.
    ManualScheduler scheduler(clock);
    ScopedSchedulerOverride schedulerOverride(scheduler);
    selectPlayer(player);
    NowTabState &s = makeState();
    s.start(false);
    showAndLoad(s);

    EXPECT_EQ(s.clanTag(), kClan);
    ASSERT_TRUE(s.liveWar());
    EXPECT_TRUE(s.liveWar()->isPreparation());
    EXPECT_TRUE(s.liveLoaded());
    EXPECT_TRUE(s.profileLoaded());
    EXPECT_TRUE(s.polling());
    EXPECT_FALSE(s.pushSubscribed());
    // During preparation the follow-up consists of the poll alone.
    EXPECT_FALSE(s.subscribedTag());

    // Requests are counted from here, because SetUp and the first load have already asked for this
    // clan's live war.
    const int sent = testsupport::requestsTo(livePath(kClan));
    // The number of timers while a poll is waiting. Reaching it again after a poll shows that the
    // next one has been set.
    const int timers = scheduler.pendingCount();
    scheduler.advance(44'999);
    // Gives a request sent too early the chance to go out and be counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(testsupport::requestsTo(livePath(kClan)), sent);
    // This completes the interval: 44,999 + 1 = 45,000 ms.
    scheduler.advance(1);
    // The next poll is set once the answer of this one is in.
    ASSERT_TRUE(spinUntil([&] {
        return testsupport::requestsTo(livePath(kClan)) == sent + 1 && scheduler.pendingCount() == timers;
    }));
    scheduler.advance(45'000);
    ASSERT_TRUE(spinUntil([&] { return testsupport::requestsTo(livePath(kClan)) == sent + 2; }));

    // Hidden: the poll stops.
    s.setVisible(false);
    EXPECT_FALSE(s.polling());
    // Two whole intervals pass, so a timer left behind by the hidden tab would show as extra
    // requests.
    scheduler.advance(90'000);
    QCoreApplication::processEvents();
    EXPECT_EQ(testsupport::requestsTo(livePath(kClan)), sent + 2);
}

TEST_F(NowTabStateTest, ABattleDayWarIsPolledAndTakesEveryPush)
{
    moveTo(warStart.addSecs(3600));
    selectPlayer(player);
    NowTabState &s = makeState();
    s.start(false);
    showAndLoad(s);
    ASSERT_TRUE(s.liveWar());
    EXPECT_EQ(s.liveWar()->state, QStringLiteral("inWar"));
    EXPECT_TRUE(s.polling());
    EXPECT_TRUE(s.pushSubscribed());
    EXPECT_EQ(s.subscribedTag(), kClan);
    // The state's flag says only what the app intends. The push below would reach nobody until the
    // service has received the subscription, so the test waits for its log.
    ASSERT_TRUE(spinUntil([&] { return subscribedOnService(kClan); }));

    // A pushed war replaces the shown one.
    json::Ordered war = json::Ordered::parse(
        testsupport::sendToApi("GET", QStringLiteral("/clans/%232PQ8/war/live")).body.toStdString());
    // The pushed war is the service's own answer with one value changed, so seeing 77 stars proves
    // that the push was applied.
    war["clan"]["stars"] = 77;
    const json::Document reply = testsupport::postControl(QStringLiteral("/_control/live-hub/push"),
                                                          {{"tag", kClan.toStdString()}, {"war", war}});
    // Exactly one connection received the push: the tab holds a single subscription for the clan.
    EXPECT_EQ(json::readInt(reply.root(), "delivered"), 1);
    ASSERT_TRUE(spinUntil([&] { return s.liveWar() && s.liveWar()->clan.stars == 77; }));
}

TEST_F(NowTabStateTest, AWarMovingFromPreparationToBattleDaySubscribesAtTheNextSync)
{
    moveTo(warStart.addSecs(-60));
    selectPlayer(player);
    NowTabState &s = makeState();
    s.start(false);
    showAndLoad(s);
    ASSERT_TRUE(s.liveWar() && s.liveWar()->isPreparation());
    EXPECT_FALSE(s.pushSubscribed());

    // The battle day starts; the poll brings the war in battle, then the tab is shown again within
    // 120 s of the load, which only syncs the follow-up.
    moveTo(warStart.addSecs(30));
    // From 60 s before the start to 30 s after it is 90 s, still inside the 120 s in which showing
    // the tab again does not reload.
    await(s.loadLive(false));
    ASSERT_EQ(s.liveWar()->state, QStringLiteral("inWar"));
    // Fetching a war in battle does not subscribe by itself; that is decided when the follow-up is
    // synced, here by hiding and showing the tab.
    EXPECT_FALSE(s.pushSubscribed());
    s.setVisible(false);
    s.setVisible(true);
    // Still the first load, so the subscription below comes from the sync and not from a reload.
    EXPECT_EQ(s.loadCount(), 1);
    EXPECT_TRUE(s.pushSubscribed());
    EXPECT_EQ(s.subscribedTag(), kClan);
    EXPECT_TRUE(spinUntil([&] { return subscribedOnService(kClan); }));
}

TEST_F(NowTabStateTest, ShownAgainWithin120SecondsOnlySyncsAndAt121ReloadsWithANewLeagueRevision)
{
    moveTo(warStart.addSecs(3600));
    selectPlayer(player);
    NowTabState &s = makeState();
    s.start(false);
    showAndLoad(s);
    EXPECT_EQ(s.loadCount(), 1);
    EXPECT_EQ(s.leagueRevision(), 0);

    s.setVisible(false);
    EXPECT_FALSE(s.polling());
    EXPECT_FALSE(s.pushSubscribed());
    // The limit is inclusive: at exactly 120,000 ms the load still counts as recent.
    clock.advance(120'000);
    s.setVisible(true);
    EXPECT_EQ(s.loadCount(), 1);
    EXPECT_TRUE(s.polling());
    EXPECT_TRUE(s.pushSubscribed());

    s.setVisible(false);
    // Now 121 s after the load. The showing at 120 s did not restart the count, otherwise this one
    // would only sync as well.
    clock.advance(1000);
    int revisions = 0;
    // Connected after the first load, so only the signal of the reload is counted.
    QObject::connect(&s, &NowTabState::leagueRevisionChanged, [&] { ++revisions; });
    showAndLoad(s);
    EXPECT_EQ(s.loadCount(), 2);
    EXPECT_EQ(s.leagueRevision(), 1);
    EXPECT_EQ(revisions, 1);
}

TEST_F(NowTabStateTest, AFailedLiveFetchKeepsTheWarShown)
{
    moveTo(warStart.addSecs(3600));
    selectPlayer(player);
    NowTabState &s = makeState();
    s.start(false);
    showAndLoad(s);
    ASSERT_TRUE(s.liveWar());
    // A copy, so that the comparison below is against the war as it was before the failed fetch.
    const LiveWar shown = *s.liveWar();

    // Up to five requests are answered with 500, so a retry after the first failure fails too.
    testsupport::addScenario({{"path", livePath(kClan).toStdString()}, {"count", 5}, {"status", 500}});
    await(s.loadLive(true));
    ASSERT_TRUE(s.liveWar());
    EXPECT_EQ(*s.liveWar(), shown);
    EXPECT_TRUE(s.liveLoaded());
}

TEST_F(NowTabStateTest, WithoutAProfileTheClanComesFromTheSavedClanOfTheSameName)
{
    const QString tag = QStringLiteral("#PLAYER0");
    // Each player lookup gets a 404, which leaves the name saved with the player as the only trace
    // of his clan.
    testsupport::addScenario({{"path", "/api/players/*"}, {"count", 20}, {"status", 404}});
    clans.add(QStringLiteral("#CLAN22"), QStringLiteral("Other"));
    // The names differ in letter case and outer spaces, which the match has to ignore. The other
    // clan was added first, so simply taking the first saved clan would give the wrong tag.
    clans.add(QStringLiteral("#CL0B"), QStringLiteral("  Blue   Owls "));
    selectPlayer(tag, QStringLiteral("blue   owls"));
    NowTabState &s = makeState();
    s.start(false);
    // No clan is known yet, so the request is kept as pending until the load finds one.
    s.onWidgetRequest(QStringLiteral("cwl"));
    QStringList leagues;
    QObject::connect(&s, &NowTabState::leagueRequested, [&](const QString &tag) { leagues.append(tag); });
    showAndLoad(s);
    EXPECT_FALSE(s.profile());
    // Loaded means that the profile step has ended, not that a profile exists.
    EXPECT_TRUE(s.profileLoaded());
    EXPECT_EQ(s.clanTag(), QStringLiteral("#CL0B"));
    // The name shown is the one saved with the player, not the saved clan's spelling.
    EXPECT_EQ(s.clanName(), QStringLiteral("blue   owls"));
    // The league request went out once the clan was known.
    EXPECT_EQ(leagues, QStringList{QStringLiteral("#CL0B")});
    EXPECT_FALSE(s.pendingWidget());
}

TEST_F(NowTabStateTest, WithoutAClanWarAndLeagueRequestsAreDroppedOnceTheProfileStepEnds)
{
    testsupport::addScenario({{"path", "/api/players/*"}, {"count", 20}, {"status", 404}});
    clans.add(QStringLiteral("#CLAN22"), QStringLiteral("Other"));
    selectPlayer(QStringLiteral("#PLAYER0"), QStringLiteral("Nobody We Follow"));
    NowTabState &s = makeState();
    s.start(false);
    s.onWidgetRequest(QStringLiteral("war"));
    EXPECT_EQ(s.pendingWidget(), QStringLiteral("war")); // the profile step has not run yet
    showAndLoad(s);
    EXPECT_EQ(s.clanTag(), QString());
    EXPECT_FALSE(s.pendingWidget());
    EXPECT_TRUE(opened.isEmpty());
    // The live step counts as done without a clan, so it is not left waiting for a war that cannot
    // be asked for.
    EXPECT_TRUE(s.liveLoaded());
}

TEST_F(NowTabStateTest, ARankedRequestBeforeAnyPlayerWaitsForTheFirstLoad)
{
    NowTabState &s = makeState();
    // Started with true, the state needs no setVisible call: selecting a player below is enough to
    // begin the load.
    s.start(true);
    QStringList ranked;
    QObject::connect(&s, &NowTabState::rankedRequested, [&](const QString &tag) { ranked.append(tag); });
    s.onWidgetRequest(QStringLiteral("ranked"));
    EXPECT_EQ(s.pendingWidget(), QStringLiteral("ranked"));
    EXPECT_EQ(s.loadCount(), 0);
    EXPECT_TRUE(ranked.isEmpty());

    moveTo(warStart.addSecs(3600));
    selectPlayer(player);
    ASSERT_TRUE(spinUntil([&] { return s.loadsFinished() == 1; }));
    // Sent once, with the tag in its stored form.
    EXPECT_EQ(ranked, QStringList{tag_form::store(player)});

    // A war request with a clan at war opens the live view of that clan.
    s.onWidgetRequest(QStringLiteral("war"));
    EXPECT_EQ(opened, QStringList{kClan});
}

TEST_F(NowTabStateTest, APlayerChangeResetsThePlayersDataButKeepsTheNews)
{
    moveTo(warStart.addSecs(3600));
    selectPlayer(player);
    NowTabState &s = makeState();
    s.start(false);
    showAndLoad(s);
    ASSERT_TRUE(s.newsLoaded());
    EXPECT_FALSE(s.news().isEmpty());
    EXPECT_TRUE(s.tops().mainTop);
    EXPECT_TRUE(s.tops().competitiveClansTop);
    // Copied before the change of player, to compare the posts and not just the loaded flag.
    const QList<NewsPost> news = s.news();

    // Hidden first, so that the change only resets; a visible tab would start loading and fill the
    // fields again.
    s.setVisible(false);
    selectPlayer(QStringLiteral("#PLAYER0"));
    ASSERT_TRUE(spinUntil([&] { return s.playerTag() == QStringLiteral("#PLAYER0"); }));
    EXPECT_FALSE(s.profileLoaded());
    EXPECT_FALSE(s.liveWar());
    EXPECT_EQ(s.clanTag(), QString());
    EXPECT_FALSE(s.tops().mainTop);
    // A load time kept from the former player would count towards the 120 s rule for the new one.
    EXPECT_FALSE(s.lastLoadAt());
    EXPECT_EQ(s.news(), news);
    EXPECT_TRUE(s.newsLoaded());
}

} // namespace now_tab_state_test
