/*
 * Checks the clan league replies of the sample service at fixed instants of December 2026. The
 * fixture resets the service and sets the live clock before each test, then resets again
 * afterwards so that a moved clock does not carry over. Tests pick clan tags from the state saved
 * in SetUp and send them through league(), which checks the status and parses the body. What a
 * reply holds depends on the clock at that moment, so a test that needs another day has to move
 * the clock before it asks.
 */
#include "core/json/json_write.h"
#include "support/live_control.h"
#include "support/sample_service.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>
#include <QUrl>

#include <map>
#include <set>
#include <string>

namespace league_routes_test {

namespace {

using Json = json::Ordered;

QString encoded(const QString &text)
{
    // A raw # in a route would start a URL fragment, so it has to travel as %23; a comma becomes
    // %2C in the same way.
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QDateTime utc(int day, int hour)
{
    // Year and month are fixed, so utc(3, 20) is 2026-12-03T20:00Z.
    return QDateTime(QDate(2026, 12, day), QTime(hour, 0), QTimeZone::utc());
}

class LeagueRoutesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::resetService();
        // At this instant round 1 has ended, round 2 is at war and round 3 is in preparation, so
        // one reply shows all three states.
        service = testsupport::setLiveClock(utc(3, 20));
    }
    void TearDown() override { testsupport::resetService(); }

    // A status other than the expected one is recorded as a failure, but the body is still parsed
    // and returned. Tests of refusals pass 404 and then read the reason from the same result.
    Json league(const QString &tag, const QString &query = QString(), int status = 200)
    {
        QString route = QStringLiteral("/clans/") + encoded(tag) + QStringLiteral("/league");
        if (!query.isEmpty())
            route += QLatin1Char('?') + query;
        const testsupport::ServiceReply reply = testsupport::sendToApi("GET", route);
        EXPECT_EQ(reply.status, status) << reply.body.constData();
        // With exceptions switched off, a body that is not JSON gives a discarded value instead of
        // throwing; is_object() is false for it, which is what callers assert.
        return Json::parse(reply.body.toStdString(), nullptr, false);
    }

    // Filled once in SetUp. Tests that move the clock later do not refresh it and use it only for
    // its clan tags.
    testsupport::LiveControlState service;
};

TEST_F(LeagueRoutesTest, TwoGroupsOfEightClansShareOneGroupDocumentPerGroup)
{
    const Json a = league(service.clans[1]);
    ASSERT_TRUE(a.is_object());
    EXPECT_EQ(a["fetchedAt"], "2026-12-03T20:00:00.000Z");
    const Json &group = a["group"];
    EXPECT_EQ(group["season"], "2026-12");
    ASSERT_EQ(group["clans"].size(), 8u);
    // Eight clans that each meet the seven others need seven rounds of four wars, which gives the
    // 28 wars counted at the end of the season.
    ASSERT_EQ(group["rounds"].size(), 7u);
    std::set<std::string> tags;
    for (const Json &clan : group["clans"]) {
        tags.insert(clan["tag"].get<std::string>());
        EXPECT_GE(clan["members"].size(), 15u);
        EXPECT_TRUE(clan["badgeUrls"].contains("small"));
    }
    EXPECT_EQ(tags.size(), 8u);
    for (int i = 1; i <= 4; ++i)
        EXPECT_TRUE(tags.count(service.clans[i].toStdString())) << i;
    // Every clan of the group gets the same group document; the Legend group holds three others.
    const Json b = league(service.clans[3]);
    // The whole group is compared, not just its tags. Both requests run at the same clock, so the
    // round states must agree too.
    EXPECT_EQ(b["group"], group);
    const Json legend = league(service.clans[5]);
    std::set<std::string> legendTags;
    for (const Json &clan : legend["group"]["clans"])
        legendTags.insert(clan["tag"].get<std::string>());
    EXPECT_EQ(legendTags.size(), 8u);
    for (int i = 5; i <= 7; ++i)
        EXPECT_TRUE(legendTags.count(service.clans[i].toStdString())) << i;
    // The two groups must be disjoint: no tag of the first may turn up in the second.
    for (const std::string &tag : tags)
        EXPECT_FALSE(legendTags.count(tag));

    // Over the season every clan meets every other once.
    std::map<std::string, std::set<std::string>> met;
    // By 20 December all seven rounds are over, so the reply holds every war of the season in its
    // final state.
    testsupport::setLiveClock(utc(20, 12));
    const Json ended = league(service.clans[1]);
    EXPECT_EQ(ended["group"]["state"], "ended");
    for (const auto &[warTag, war] : ended["wars"].items()) {
        EXPECT_EQ(war["state"], "warEnded") << warTag;
        EXPECT_EQ(war["teamSize"], 15);
        // Each war is entered from both sides, so it does not matter which clan is listed as the
        // opponent. A repeated pairing adds nothing to a set: with 28 wars and seven different
        // opponents for each of eight clans, 8 * 7 / 2 = 28 leaves no room for one.
        met[war["clan"]["tag"].get<std::string>()].insert(war["opponent"]["tag"].get<std::string>());
        met[war["opponent"]["tag"].get<std::string>()].insert(war["clan"]["tag"].get<std::string>());
    }
    EXPECT_EQ(ended["wars"].size(), 28u);
    for (const std::string &tag : tags)
        EXPECT_EQ(met[tag].size(), 7u) << tag;
}

TEST_F(LeagueRoutesTest, RoundsMoveThroughPreparationWarAndEndOverTheFirstDays)
{
    // One instant with the season and the seven round states expected then: e is ended, w is at
    // war, p is in preparation.
    struct Case {
        QDateTime at;
        const char *season;
        std::vector<const char *> states; // of the rounds; "" for a round not drawn
    };
    // The first two rows straddle the change of season: at 07:00 on 1 December the finished
    // November season is still shown, and at 09:00 the December one has its first round in
    // preparation. Later rows show each round following one day behind the one before.
    const Case cases[] = {
        {utc(1, 7), "2026-11", {"e", "e", "e", "e", "e", "e", "e"}},
        {utc(1, 9), "2026-12", {"p", "", "", "", "", "", ""}},
        {utc(3, 20), "2026-12", {"e", "w", "p", "", "", "", ""}},
        {utc(8, 9), "2026-12", {"e", "e", "e", "e", "e", "e", "w"}},
        {utc(28, 9), "2026-12", {"e", "e", "e", "e", "e", "e", "e"}},
    };
    for (const Case &c : cases) {
        testsupport::setLiveClock(c.at);
        const Json reply = league(service.clans[2]);
        EXPECT_EQ(reply["group"]["season"], c.season) << c.at.toString().toStdString();
        const Json &rounds = reply["group"]["rounds"];
        ASSERT_EQ(rounds.size(), 7u);
        for (std::size_t r = 0; r < 7; ++r) {
            const Json &warTags = rounds[r]["warTags"];
            ASSERT_EQ(warTags.size(), 4u);
            // Held as a std::string so that the comparisons below look at the text and not at
            // pointers.
            const std::string want = c.states[r];
            for (const Json &warTag : warTags) {
                const std::string t = warTag.get<std::string>();
                // A round that is not drawn still lists four war tags, each the placeholder #0, so
                // there is no war to look up.
                if (want.empty()) {
                    EXPECT_EQ(t, "#0");
                    continue;
                }
                // The reply carries the wars of the whole group, so all four tags of a drawn round
                // must be found, including wars the requested clan does not fight in.
                ASSERT_TRUE(reply["wars"].contains(t)) << t;
                const std::string state = reply["wars"][t]["state"].get<std::string>();
                EXPECT_EQ(state, want == "e"   ? "warEnded"
                                 : want == "w" ? "inWar"
                                               : "preparation")
                    << c.at.toString().toStdString() << " round " << r + 1;
            }
        }
    }
}

TEST_F(LeagueRoutesTest, WarsCarryTheGameFormAndKnownEndedWarsAreLeftOut)
{
    const Json reply = league(service.clans[1]);
    // Three rounds are drawn at the fixture's clock, one each ended, at war and in preparation: 3
    // * 4 = 12 wars.
    ASSERT_EQ(reply["wars"].size(), 12u);
    std::vector<std::string> endedTags;
    int defended = 0, attacks = 0;
    for (const auto &[tag, war] : reply["wars"].items()) {
        // Twenty characters is the length of the compact form yyyyMMddTHHmmss.zzzZ: 8 + 1 + 6 + 1
        // + 3 + 1.
        for (const char *key : {"preparationStartTime", "startTime", "endTime"})
            EXPECT_EQ(war[key].get<std::string>().size(), 20u) << key;
        for (const char *side : {"clan", "opponent"}) {
            const Json &s = war[side];
            EXPECT_TRUE(s.contains("badgeUrls") && s.contains("clanLevel") && s.contains("attacks"));
            EXPECT_EQ(s["members"].size(), 15u);
            for (const Json &m : s["members"]) {
                EXPECT_TRUE(m.contains("opponentAttacks"));
                // A member may lack these fields, so they are counted over all wars and only the
                // totals have to be above zero.
                defended += m.contains("bestOpponentAttack") ? 1 : 0;
                if (m.contains("attacks")) {
                    attacks += int(m["attacks"].size());
                    // Reading element 0 relies on the attacks array being left out, not sent
                    // empty, for a member without attacks.
                    EXPECT_EQ(m["attacks"][0]["attackerTag"], m["tag"]);
                }
            }
        }
        if (war["state"] == "warEnded")
            endedTags.push_back(tag);
    }
    EXPECT_GT(defended, 0);
    EXPECT_GT(attacks, 0);
    ASSERT_EQ(endedTags.size(), 4u);

    // Known ended wars are left out; a known war that has not ended is still sent.
    std::string inWar;
    // Keeps the last war found in this state; any of the four in round 2 would serve.
    for (const auto &[tag, war] : reply["wars"].items()) {
        if (war["state"] == "inWar")
            inWar = tag;
    }
    // The commas are encoded together with the tags, so the three tags arrive as one query value.
    // Two of them have ended and drop out, which leaves 12 - 2 = 10 wars.
    const QString known = encoded(QString::fromStdString(endedTags[0] + "," + endedTags[1] + "," + inWar));
    const Json again = league(service.clans[1], QStringLiteral("known=") + known);
    EXPECT_EQ(again["wars"].size(), 10u);
    EXPECT_FALSE(again["wars"].contains(endedTags[0]));
    EXPECT_TRUE(again["wars"].contains(inWar));
}

TEST_F(LeagueRoutesTest, ClansInNoLeagueAnswerNotInLeague)
{
    // A clan without a league and an unknown clan both answer 404, so the client can only tell
    // them apart by the reason.
    const Json notIn = league(service.clans[0], QString(), 404);
    EXPECT_EQ(notIn["reason"], "notInLeague");
    EXPECT_EQ(league(service.clans[8], QString(), 404)["reason"], "notInLeague");
    EXPECT_EQ(league(QStringLiteral("#QQQQQQQQ"), QString(), 404)["reason"], "CLAN_NOT_FOUND");
}

TEST_F(LeagueRoutesTest, EveryClanOfAGroupHasTheGroupsLeagueInItsProfileAndSearchHit)
{
    // The clan range includes both ends: 1 to 4 are in the first group and 5 to 7 in the second.
    struct Case {
        int firstClan, lastClan;
        qint64 id;
        const char *name;
    };
    for (const Case &c : {Case{1, 4, 48000016, "Champion League III"}, Case{5, 7, 48000022, "Legend League"}}) {
        for (int i = c.firstClan; i <= c.lastClan; ++i) {
            const QString tag = service.clans[i];
            SCOPED_TRACE(tag.toStdString());
            // Confirms that the clan is in a league at this clock before its profile and search
            // hit are held to that league.
            ASSERT_TRUE(league(tag).is_object());
            const testsupport::ServiceReply profile =
                testsupport::sendToApi("GET", QStringLiteral("/clans/") + encoded(tag) + QStringLiteral("/profile"));
            ASSERT_EQ(profile.status, 200);
            const Json p = Json::parse(profile.body.toStdString(), nullptr, false);
            EXPECT_EQ(p["warLeague"]["id"], c.id);
            EXPECT_EQ(p["warLeague"]["name"], c.name);
            const testsupport::ServiceReply search =
                testsupport::sendToApi("GET", QStringLiteral("/clans/search?q=") + encoded(tag));
            ASSERT_EQ(search.status, 200);
            const Json hits = Json::parse(search.body.toStdString(), nullptr, false);
            ASSERT_FALSE(hits.empty());
            EXPECT_EQ(hits[0]["tag"], tag.toStdString());
            // The search hit carries the league as a plain name, where the profile has an object
            // with id and name.
            EXPECT_EQ(hits[0]["warLeague"], c.name);
        }
    }
}

} // namespace

} // namespace league_routes_test
