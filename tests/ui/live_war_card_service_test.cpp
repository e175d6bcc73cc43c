// A live war card following one of the sample service's wars through preparation, battle and end,
// on the service's own clock, painted in both themes and the three languages.

#include "core/bool_notifier.h"
#include "core/json/json_read.h"
#include "core/l10n.h"
#include "core/time/aligned_ticker.h"
#include "data/repositories/stats_repository.h"
#include "services/live/live_war_scan.h"
#include "services/live/live_war_source.h"
#include "services/live/live_war_tracker.h"
#include "services/live/war_pair_stats.h"
#include "support/await_task.h"
#include "support/live_control.h"
#include "support/road_fixture.h"
#include "ui/design/app_palette.h"
#include "ui/live/live_war_card.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>

namespace live_war_card_service_test {

namespace {

using testsupport::await;

// Both clocks start at this instant. It is given in UTC so that the zone of the machine running
// the test does not shift it against the war's times.
const QDateTime kServiceAt(QDate(2026, 12, 15), QTime(10, 0), Qt::UTC);

// Members initialise in declaration order, and source is built from repo, so repo has to stay
// declared above it.
class LiveWarCardServiceTest : public testsupport::RoadFixture {
protected:
    LiveWarCardServiceTest() : RoadFixture(kServiceAt) {}
    StatsRepository repo;
    RepositoryLiveSource source{repo};
    testsupport::LiveControlState service;

    void SetUp() override
    {
        RoadFixture::SetUp();
        AlignedTicker::resetInstancesForTests();
        WarPairStats::reset();
        // The returned state lists the clans the service knows. A failed assertion here keeps the
        // test body from running, so its first() never meets an empty list.
        service = testsupport::setLiveClock(kServiceAt);
        ASSERT_FALSE(service.clans.isEmpty());
    }

    void TearDown() override
    {
        AlignedTicker::resetInstancesForTests();
        // A failed ASSERT leaves the test body early, possibly between setting the light palette
        // and clearing it. Clearing it here keeps that palette out of the tests that follow.
        AppPalette::setPaintOverride(nullptr);
        RoadFixture::TearDown();
    }

    // The service's clock and the fixture's clock have to move together. If one stayed behind, the
    // war's state and the countdown would be worked out from different times.
    void moveTo(const QDateTime &at)
    {
        testsupport::setLiveClock(at);
        clock.set(at);
    }

    std::optional<LiveWar> fetch(const QString &tag) { return await(repo.getLiveWar(tag, true)); }

    // Gives up after ten seconds and returns false, so callers wrap it in ASSERT_TRUE before they
    // read what they waited for.
    static bool waitFor(const std::function<bool()> &done) { return testsupport::spinUntil(done, 10'000); }

    static void shoot(LiveWarCard &card, const QString &name)
    {
        const QString dir = QDir::temp().filePath(QStringLiteral("velloran-live-service"));
        QDir().mkpath(dir);
        // The height follows from the fixed width and the current content, so it is worked out
        // again for each picture.
        card.resize(440, card.heightForWidth(440));
        EXPECT_TRUE(card.grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"))) << name.toStdString();
    }
};

} // namespace

TEST_F(LiveWarCardServiceTest, FollowsAServiceWarThroughPreparationAttacksAndTheEnd)
{
    const QString tag = service.clans.first();
    // The war around the service's start, or the next one.
    std::optional<LiveWar> war = fetch(tag);
    if (!war) {
        // With no war at 10:00 the clock goes to 22:00 of the same day and the clan is asked once
        // more.
        moveTo(kServiceAt.addSecs(12 * 3600));
        war = fetch(tag);
    }
    ASSERT_TRUE(war && war->startTime && war->endTime);
    const QDateTime start = *war->startTime;
    const QDateTime end = *war->endTime;

    // The other moments are offsets from the war's own start or end, so the test does not depend
    // on when the service schedules it. A war starting at 14:00 would be read here at 12:00.
    moveTo(start.addSecs(-2 * 3600));
    war = fetch(tag);
    ASSERT_TRUE(war);
    ASSERT_TRUE(war->isPreparation());
    LiveCardParams params;
    params.clanTag = tag;
    params.clanName = war->clan.name;
    params.war = live_scan::recentFromLive(*war, tag, war->clan.name);
    int ended = 0;
    QList<qint64> attacksSeen;
    // The callbacks hold references to these locals, which are declared before the tracker and so
    // outlive it.
    params.onEnded = [&] { ++ended; };
    // Records the attacks of both sides together at each delivery. The list's growth later shows
    // that a push arrived, and its order is checked at the end.
    params.onLive = [&](const LiveWar &w) { attacksSeen.append(w.clan.attacksUsed() + w.opponent.attacksUsed()); };
    LiveWarTracker tracker(params, source);
    LiveCardForm form;
    form.onOpenClan = [] {};
    form.onOpenOpponent = [] {};
    form.onToggleMaximize = [] {};
    form.canRecap = [](const LiveWar &) { return true; };
    form.onOpenRecap = [](const LiveWar &) {};
    LiveWarCard card(tracker, source, form);
    tracker.start();
    // Preparation: the lineup read at once, no polling and no subscription.
    ASSERT_TRUE(waitFor([&] { return bool(tracker.live()); }));
    EXPECT_FALSE(tracker.polling());
    EXPECT_FALSE(tracker.watching());
    shoot(card, "1_preparation_en_dark");

    // Battle day, six hours in: the scan's row turns in war and the card polls and subscribes.
    moveTo(start.addSecs(6 * 3600));
    war = fetch(tag);
    ASSERT_TRUE(war && war->state.toLower() == QLatin1String("inwar"));
    params.war = live_scan::recentFromLive(*war, tag, war->clan.name);
    tracker.setParams(params);
    // Checked straight after setParams, before any wait: the new row alone has to switch polling
    // and watching on.
    EXPECT_TRUE(tracker.polling());
    EXPECT_TRUE(tracker.watching());
    // Until the new load lands the tracker can still hold the preparation war, so having a live
    // war is not enough to go on.
    ASSERT_TRUE(waitFor([&] { return !tracker.loading() && tracker.live() && !tracker.live()->isPreparation(); }));
    const qint64 early = tracker.live()->clan.attacksUsed() + tracker.live()->opponent.attacksUsed();
    EXPECT_GT(early, 0);
    for (const char *lang : {"en", "pt", "es"}) {
        L10n::setLang(lang);
        card.update();
        shoot(card, QStringLiteral("2_battle_%1_dark").arg(lang));
        AppPalette::setPaintOverride(&AppPalette::light());
        shoot(card, QStringLiteral("2_battle_%1_light").arg(lang));
        AppPalette::setPaintOverride(nullptr);
    }
    L10n::setLang("en");

    // A push from the service's hub stands for a load: three hours on, its war replaces the card's.
    moveTo(start.addSecs(9 * 3600));
    const qint64 beforePush = attacksSeen.size();
    int delivered = 0;
    ASSERT_TRUE(waitFor([&] {
        // Nothing is sent before the hub is connected, and a push that reached nobody is sent
        // again on the next turn. Once one is delivered, the wait is only for the card's side to
        // receive it.
        if (repo.liveHubConnected().value() && delivered == 0)
            delivered = int(json::readInt(
                testsupport::postControl(QStringLiteral("/_control/live-hub/push"), {{"tag", tag.toStdString()}})
                    .root(),
                "delivered"));
        return delivered > 0 && attacksSeen.size() > beforePush;
    }));
    const qint64 pushed = tracker.live()->clan.attacksUsed() + tracker.live()->opponent.attacksUsed();
    // A push that brought the six-hour war again would end the wait above, but it would fail here.
    EXPECT_GT(pushed, early);
    // The expected value is worked out from the pushed war and the same clock, so the push has to
    // restart the countdown as a load would.
    EXPECT_EQ(tracker.countdown(),
              LiveWarTracker::secondsUntil(LiveWarTracker::nextRefreshFor(tracker.live().get(), clock.now()),
                                           clock.now()));
    shoot(card, "2_battle_pushed_en_dark");

    // Later the same war holds more attacks.
    moveTo(start.addSecs(18 * 3600));
    await(tracker.load(true));
    const qint64 later = tracker.live()->clan.attacksUsed() + tracker.live()->opponent.attacksUsed();
    EXPECT_GT(later, pushed);
    shoot(card, "3_battle_later_en_dark");

    // The end: reported once; the card keeps the final state and stops polling.
    moveTo(end.addSecs(60));
    await(tracker.load(true));
    ASSERT_TRUE(tracker.live()->isEnded());
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(tracker.polling());
    EXPECT_FALSE(tracker.watching());
    // Loading an ended war again must leave the count at one.
    await(tracker.load(true));
    EXPECT_EQ(ended, 1);
    shoot(card, "4_ended_en_dark");
    AppPalette::setPaintOverride(&AppPalette::light());
    L10n::setLang("pt");
    shoot(card, "4_ended_pt_light");
    L10n::setLang("es");
    shoot(card, "4_ended_es_light");
    L10n::setLang("en");
    AppPalette::setPaintOverride(nullptr);
    // Equal neighbours pass, since two deliveries may carry the same war; only a drop in the total
    // fails.
    for (qsizetype i = 1; i < attacksSeen.size(); ++i)
        EXPECT_GE(attacksSeen[i], attacksSeen[i - 1]);
}

} // namespace live_war_card_service_test
