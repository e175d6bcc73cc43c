/*
 * Checks that a war pushed by the service reaches a repository's listeners and becomes the clan's
 * stored entry, so that the next getLiveWar needs no request. A test listens first and waits for
 * the service to hold the subscription, then posts the war through a control route and spins until
 * the callback has heard it. League wars also go to a separate sink, whose failure must not keep
 * the entry from being refreshed.
 */
#include "core/app_config.h"
#include "core/bool_notifier.h"
#include "core/json/json_document.h"
#include "core/json/json_read.h"
#include "core/json/json_write.h"
#include "core/time/clock.h"
#include "data/api_exception.h"
#include "data/models/live_war.h"
#include "data/repositories/stats_repository.h"

#include "support/await_task.h"
#include "support/live_control.h"
#include "support/road_fixture.h"
#include "support/sample_service.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QUrl>

#include <functional>
#include <stdexcept>
#include <vector>

namespace live_push_test {

namespace {

using testsupport::await;

const QDateTime kServiceAt(QDate(2026, 12, 15), QTime(10, 0), Qt::UTC);
// Not a sample clan: its single route answers 404, so a fetch fails and pauses it.
const QString kPushedClan = QStringLiteral("#2PQ0");
const QString kPushedClanPath = QStringLiteral("/api/clans/%232PQ0/war/live");

using testsupport::requestsTo;
using testsupport::spinUntil;

// Whether a connection of the push channel has received a subscription naming the tag.
bool subscribedOnService(const QString &tag)
{
    const json::Document log = testsupport::getControl(QStringLiteral("/_control/live-hub/log"));
    for (const json::Element &connection : json::objects(json::member(log.root(), "connections"))) {
        for (const json::Element &message : json::elements(json::member(connection, "received"))) {
            // Each message is searched as text, whatever its structure. The quotes around
            // Subscribe are part of the search, so a longer name such as Unsubscribe does not
            // count.
            const QString text = json::textForm(message);
            if (text.contains(QLatin1String("\"Subscribe\"")) && text.contains(tag))
                return true;
        }
    }
    return false;
}

// The service's own live war of a sample clan, as JSON.
json::Ordered serviceWar(const QString &clanTag)
{
    const auto reply = testsupport::sendToApi(
        "GET", QStringLiteral("/clans/") + QString::fromLatin1(QUrl::toPercentEncoding(clanTag)) +
                   QStringLiteral("/war/live"));
    // With the last argument false, bad JSON does not throw but gives a value that is no object,
    // which the next check reports together with the body.
    json::Ordered war = json::Ordered::parse(reply.body.toStdString(), nullptr, false);
    EXPECT_TRUE(war.is_object()) << reply.body.constData();
    return war;
}

LiveWar readWar(const json::Ordered &war)
{
    // Writes the war out and reads it again, so that expected wars come from JSON text just as
    // pushed ones do.
    const json::Document doc = json::Document::parseOrNull(json::dump(war));
    return LiveWar::fromJson(doc.root());
}

class LivePushTest : public testsupport::RoadFixture {
protected:
    LivePushTest() : RoadFixture(kServiceAt) {}

    testsupport::LiveControlState service;
    // Held by pointer so that SetUp can build it once the service's clock is set and TearDown can
    // destroy it before the base fixture ends.
    std::unique_ptr<StatsRepository> repo;

    void SetUp() override
    {
        RoadFixture::SetUp();
        service = testsupport::setLiveClock(kServiceAt);
        StatsRepository::setLiveRetryDelayForTesting(5);
        repo = std::make_unique<StatsRepository>();
    }
    void TearDown() override
    {
        repo.reset();
        StatsRepository::setLiveRetryDelayForTesting(std::nullopt);
        RoadFixture::TearDown();
    }

    // Listens to the clan and waits until the service holds the subscription.
    std::function<void()> listen(const QString &tag, std::function<void(const LiveWar &)> callback)
    {
        auto stop = repo->watchLiveWar(tag, std::move(callback));
        // A push made before the subscription arrives would find no receiver, so the connection
        // and the service's log are both awaited.
        EXPECT_TRUE(spinUntil([&] { return repo->liveHubConnected().value() && subscribedOnService(tag); }));
        return stop;
    }

    // Returns how many deliveries the service reports. The tag is the one the push is sent under
    // and may differ from the clan inside the war.
    static int push(const QString &sentTag, const json::Ordered &war)
    {
        const json::Document reply = testsupport::postControl(QStringLiteral("/_control/live-hub/push"),
                                                              {{"tag", sentTag.toStdString()}, {"war", war}});
        return int(json::readInt(reply.root(), "delivered"));
    }
};

TEST_F(LivePushTest, APushedWarReachesTheListenersAndAnswersTheNextGetWithoutARequestOrPause)
{
    // A failed fetch pauses the clan first.
    EXPECT_TRUE(testsupport::failsWith<ApiException>(repo->getLiveWar(kPushedClan)));
    const int sent = requestsTo(kPushedClanPath);
    EXPECT_EQ(sent, 2);

    // Asking for a war does not open the channel; listening does.
    EXPECT_FALSE(repo->liveHubConnected().value());
    std::vector<LiveWar> heard;
    const auto stop = listen(QStringLiteral("#2PQ0"), [&](const LiveWar &war) { heard.push_back(war); });

    const json::Ordered war = serviceWar(QStringLiteral("#2PQ8"));
    // The push uses lower case, no # and the letter o for the zero, and must still be matched to
    // #2PQ0.
    ASSERT_EQ(push(QStringLiteral("2pqo"), war), 1);
    ASSERT_TRUE(spinUntil([&] { return !heard.empty(); }));
    const LiveWar expected = readWar(war);
    EXPECT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard.front(), expected);

    // Within the entry's 25 s and within the pause: the pushed war, no request.
    clock.advance(24000);
    // This clan's own route answers 404, so the war can only come from the entry the push made.
    const auto got = await(repo->getLiveWar(kPushedClan));
    EXPECT_EQ(got, expected);
    EXPECT_EQ(requestsTo(kPushedClanPath), sent);
    // Ends the listening while heard still exists, as the callback holds a reference to it and the
    // repository lives on until TearDown.
    stop();
}

TEST_F(LivePushTest, OnlyPushedLeagueWarsReachTheLeagueSinkAndAFailingSinkStillRefreshesTheEntry)
{
    std::vector<LiveWar> sunk;
    repo->setLeagueWarSink([&](const LiveWar &war) {
        sunk.push_back(war);
        // Thrown after the war is recorded, so the test sees both that the sink was called and
        // that its failure goes no further.
        throw std::runtime_error("league store unavailable");
    });
    std::vector<LiveWar> heard;
    const auto stop = listen(kPushedClan, [&](const LiveWar &war) { heard.push_back(war); });

    const json::Ordered random = serviceWar(QStringLiteral("#2PQ8"));
    ASSERT_EQ(push(kPushedClan, random), 1);
    ASSERT_TRUE(spinUntil([&] { return heard.size() == 1; }));
    EXPECT_TRUE(sunk.empty());

    const json::Ordered league = serviceWar(service.leagueClan);
    ASSERT_EQ(push(kPushedClan, league), 1);
    ASSERT_TRUE(spinUntil([&] { return heard.size() == 2; }));
    const LiveWar expected = readWar(league);
    // Without a league war the sink checks would prove nothing, so the sample itself is checked
    // first.
    ASSERT_TRUE(expected.isLeague());
    ASSERT_EQ(sunk.size(), 1u);
    EXPECT_EQ(sunk.front(), expected);

    EXPECT_EQ(await(repo->getLiveWar(kPushedClan)), expected);
    EXPECT_EQ(requestsTo(kPushedClanPath), 0);
    stop();
}

} // namespace

} // namespace live_push_test
