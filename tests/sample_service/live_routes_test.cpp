/*
 * Checks the live war replies of the sample service, for one clan and for a batch, by moving its
 * clock through the life of a war. Tests first fetch some war through someWar(), read its start
 * and end, and derive from them the instants they ask about next. The helpers outside the fixture
 * rebuild attack order, stars and destruction from the member lists, so that the totals in a reply
 * can be checked against its own attacks. The clock is shared state: warAt() moves it and leaves
 * it there, so a request sent directly afterwards runs at that instant.
 */
#include "core/json/json_write.h"
#include "support/live_control.h"
#include "support/sample_service.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QRegularExpression>
#include <QUrl>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace live_routes_test {

namespace {

using Json = json::Ordered;

// The clock at the start of each test; SetUp sets it after the reset, which would otherwise leave
// the clock running with real time.
const QDateTime kServiceAt(QDate(2026, 12, 15), QTime(10, 0), Qt::UTC);

QString encoded(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// The game's compact form is UTC: read it as such.
QDateTime utcCompact(const Json &value)
{
    // The quoted Z is matched as plain text, so the parsed value counts as local time. Setting the
    // spec afterwards relabels it without shifting the hours: 10:00 stays 10:00, now in UTC.
    QDateTime t = QDateTime::fromString(QString::fromStdString(value.get<std::string>()),
                                        QStringLiteral("yyyyMMddTHHmmss.zzz'Z'"));
    t.setTimeSpec(Qt::UTC);
    return t;
}

// Counts the attacks of one side; a member without the attacks field adds nothing.
int attacksOf(const Json &side)
{
    int n = 0;
    for (const Json &m : side["members"])
        n += m.contains("attacks") ? int(m["attacks"].size()) : 0;
    return n;
}

// order → (attacker tag, defender tag, stars, destruction) of both sides.
using AttackKey = std::tuple<std::string, std::string, int, int>;
// Collects both sides into one map because they share a single run of order numbers. The map is
// sorted by order, so a test can walk it from the first attack to the last and compare two
// instants entry by entry.
std::map<int, AttackKey> attacksByOrder(const Json &war)
{
    std::map<int, AttackKey> out;
    for (const char *side : {"clan", "opponent"}) {
        for (const Json &m : war[side]["members"]) {
            if (!m.contains("attacks"))
                continue;
            for (const Json &a : m["attacks"]) {
                // emplace() leaves an existing entry alone and returns false for it, so an order
                // used twice, even by different sides, is reported.
                const bool fresh =
                    out.emplace(a["order"].get<int>(),
                                AttackKey{m["tag"].get<std::string>(), a["defenderTag"].get<std::string>(),
                                          a["stars"].get<int>(), a["destructionPercentage"].get<int>()})
                        .second;
                EXPECT_TRUE(fresh) << "order " << a["order"] << " twice";
            }
        }
    }
    return out;
}

// A side's stars and destruction are those of its best attack on each base.
void expectSideFollowsItsAttacks(const Json &war, const char *side, const char *other)
{
    std::map<std::string, int> bestStars, bestDestruction;
    for (const Json &m : war[side]["members"]) {
        if (!m.contains("attacks"))
            continue;
        for (const Json &a : m["attacks"]) {
            const std::string base = a["defenderTag"].get<std::string>();
            // A base not seen before starts at 0. Attacks of 1 star at 60% and then 2 stars at 80%
            // on the same base leave 2 and 80, so a repeated attack is not added twice.
            bestStars[base] = std::max(bestStars[base], a["stars"].get<int>());
            bestDestruction[base] = std::max(bestDestruction[base], a["destructionPercentage"].get<int>());
        }
    }
    std::set<std::string> bases;
    for (const Json &m : war[other]["members"])
        bases.insert(m["tag"].get<std::string>());
    int stars = 0;
    double destruction = 0;
    // Runs over attacked bases only; the others add nothing to either sum.
    for (const auto &[base, s] : bestStars) {
        EXPECT_TRUE(bases.count(base)) << side << " attacked " << base << ", not a base of the other side";
        stars += s;
        destruction += bestDestruction[base];
    }
    EXPECT_EQ(war[side]["stars"].get<int>(), stars) << side;
    const double teamSize = war["teamSize"].get<double>();
    // Destruction is averaged over the whole team, bases not attacked included: 100% and 50% on
    // two of 15 bases give 150 / 15 = 10. The tolerance leaves room for a value rounded to two
    // decimals.
    EXPECT_NEAR(war[side]["destructionPercentage"].get<double>(), destruction / teamSize, 0.005) << side;
}

class LiveRoutesTest : public ::testing::Test {
protected:
    testsupport::LiveControlState service;

    void SetUp() override
    {
        testsupport::resetService();
        service = testsupport::setLiveClock(kServiceAt);
    }

    // The parsed reply of a 200; a test failure otherwise.
    static Json get(const QString &route)
    {
        const auto reply = testsupport::sendToApi("GET", route);
        EXPECT_EQ(reply.status, 200) << route.toStdString() << ": " << reply.body.constData();
        return Json::parse(reply.body.toStdString(), nullptr, false);
    }
    static Json warAt(const QString &tag, const QDateTime &at)
    {
        // The clock stays at this instant after the call. The reply is JSON null while the clan
        // has no war to show.
        testsupport::setLiveClock(at);
        return get(QStringLiteral("/clans/") + encoded(tag) + QStringLiteral("/war/live"));
    }
    // A war of the clan shown at kServiceAt or 12 h later (no gap between wars is that long).
    static Json someWar(const QString &tag)
    {
        // A war is shown until 13 h after its end and the next one appears at 25 h, so the gap
        // lasts 12 h. If the first instant falls into it, the second is already past it. The clock
        // is left at whichever instant was asked last.
        Json war = warAt(tag, kServiceAt);
        if (!war.is_object())
            war = warAt(tag, kServiceAt.addSecs(12 * 3600));
        EXPECT_TRUE(war.is_object()) << tag.toStdString();
        return war;
    }
};

TEST_F(LiveRoutesTest, AWarMovesThroughPreparationBattleDayAndEndThenTheClanIsBetweenWars)
{
    const QString tag = QStringLiteral("#2PQ8");
    const Json seen = someWar(tag);
    ASSERT_TRUE(seen.is_object());
    // Anchored at both ends, so the milliseconds and the Z are required, as in
    // 20261215T100000.000Z.
    const QRegularExpression compact(QStringLiteral("^\\d{8}T\\d{6}\\.\\d{3}Z$"));
    for (const char *key : {"preparationStartTime", "startTime", "endTime"})
        EXPECT_TRUE(compact.match(QString::fromStdString(seen[key].get<std::string>())).hasMatch()) << key;
    // Every later instant is counted from the war's own times, so the test holds whichever phase
    // the war was found in.
    const QDateTime preparation = utcCompact(seen["preparationStartTime"]);
    const QDateTime start = utcCompact(seen["startTime"]);
    const QDateTime end = utcCompact(seen["endTime"]);
    EXPECT_EQ(preparation.secsTo(start), 23 * 3600);
    EXPECT_EQ(start.secsTo(end), 24 * 3600);

    const Json preparing = warAt(tag, preparation.addSecs(3600));
    EXPECT_EQ(preparing["state"], "preparation");
    EXPECT_EQ(attacksOf(preparing["clan"]) + attacksOf(preparing["opponent"]), 0);
    EXPECT_EQ(preparing["clan"]["stars"], 0);
    // The time of fetching follows the service's set clock, not real time.
    EXPECT_EQ(preparing["fetchedAt"], preparation.addSecs(3600).toString(Qt::ISODateWithMs).toStdString());

    const Json early = warAt(tag, start.addSecs(3 * 3600));
    const Json late = warAt(tag, start.addSecs(20 * 3600));
    const Json ended = warAt(tag, end.addSecs(3600));
    EXPECT_EQ(early["state"], "inWar");
    EXPECT_EQ(late["state"], "inWar");
    EXPECT_EQ(ended["state"], "warEnded");

    // Attacks arrive over the day: every earlier attack is still there under its order, orders count
    // 1, 2, 3 … over both sides.
    const auto earlyAttacks = attacksByOrder(early), lateAttacks = attacksByOrder(late),
               endedAttacks = attacksByOrder(ended);
    // Growth must be strict between 3 h and 20 h into the battle day. The final count may equal
    // the late one, since the last four hours need not bring an attack.
    EXPECT_GT(earlyAttacks.size(), 0u);
    EXPECT_GT(lateAttacks.size(), earlyAttacks.size());
    EXPECT_GE(endedAttacks.size(), lateAttacks.size());
    // at() throws on a missing order, so an attack that vanished fails the test just as a changed
    // one does.
    for (const auto &[order, attack] : earlyAttacks)
        EXPECT_EQ(lateAttacks.at(order), attack) << order;
    for (const auto &[order, attack] : lateAttacks)
        EXPECT_EQ(endedAttacks.at(order), attack) << order;
    // The map yields its orders ascending, so comparing with a counter from 1 finds gaps as well
    // as a wrong start.
    int expectedOrder = 1;
    for (const auto &[order, attack] : endedAttacks)
        EXPECT_EQ(order, expectedOrder++);

    // Preparation is left out, as it has no attacks to add up.
    for (const Json *war : {&early, &late, &ended}) {
        expectSideFollowsItsAttacks(*war, "clan", "opponent");
        expectSideFollowsItsAttacks(*war, "opponent", "clan");
    }

    // The lineup: the clan's members on map positions 1 … teamSize, nobody over their attacks.
    const int teamSize = ended["teamSize"].get<int>();
    const int perMember = ended["attacksPerMember"].get<int>();
    ASSERT_EQ(int(ended["clan"]["members"].size()), teamSize);
    // As many different positions as the team has members, the lowest 1 and the highest teamSize,
    // can only be the full run without a gap.
    std::set<int> positions;
    for (const Json &m : ended["clan"]["members"]) {
        positions.insert(m["mapPosition"].get<int>());
        EXPECT_FALSE(m["name"].get<std::string>().empty());
        EXPECT_GE(m["townhallLevel"].get<int>(), 9);
        EXPECT_LE(m.contains("attacks") ? int(m["attacks"].size()) : 0, perMember);
    }
    EXPECT_EQ(int(positions.size()), teamSize);
    EXPECT_EQ(*positions.begin(), 1);
    EXPECT_EQ(*positions.rbegin(), teamSize);
    EXPECT_EQ(ended["clan"]["name"], "Tropa do Trovão");

    // Shown 13 h after its end, then no war until the next preparation.
    EXPECT_TRUE(warAt(tag, end.addSecs(13 * 3600 - 60)).is_object());
    // The limit itself is already outside: one minute earlier the war is still shown, at exactly
    // 13 h it is gone. With preparation starting 25 h after the end, a full cycle is 23 + 24 + 25
    // = 72 h.
    EXPECT_TRUE(warAt(tag, end.addSecs(13 * 3600)).is_null());
    const Json next = warAt(tag, end.addSecs(25 * 3600));
    EXPECT_EQ(next["state"], "preparation");
    EXPECT_EQ(utcCompact(next["preparationStartTime"]), end.addSecs(25 * 3600));
}

TEST_F(LiveRoutesTest, TheLeagueClanFightsLeagueWarsOfOneAttackPerMember)
{
    const Json war = someWar(service.leagueClan);
    ASSERT_TRUE(war.is_object());
    EXPECT_EQ(war["warType"], "league");
    // League wars leave this field out, so the limit of one attack is checked on the member lists
    // below.
    EXPECT_FALSE(war.contains("attacksPerMember"));
    EXPECT_TRUE(war["warTag"].get<std::string>().starts_with("#"));
    EXPECT_GE(war["round"].get<int>(), 1);
    EXPECT_LE(war["round"].get<int>(), 7);
    // The season is the month in which the war starts, taken in UTC.
    EXPECT_EQ(war["season"], utcCompact(war["startTime"]).toString(QStringLiteral("yyyy-MM")).toStdString());

    // One minute after the end the war is still shown and all its attacks are in, so the limit is
    // tested on the complete lists.
    const Json ended = warAt(service.leagueClan, utcCompact(war["endTime"]).addSecs(60));
    for (const char *side : {"clan", "opponent"}) {
        for (const Json &m : ended[side]["members"])
            EXPECT_LE(m.contains("attacks") ? m["attacks"].size() : 0u, 1u);
    }
    // The other clans' wars are not league wars.
    EXPECT_NE(someWar(QStringLiteral("#2PQ8"))["warType"], "league");
}

TEST_F(LiveRoutesTest, TheBatchAnswersEveryKnownClanAsTheSingleRouteDoesAndLeavesUnknownOnesOut)
{
    // Three clans at an instant where at least one is between wars.
    const QString between = service.clans.value(0);
    // 14 h after the end lies inside the gap from 13 h to 25 h, so this clan has no war to show.
    const QDateTime at = utcCompact(someWar(between)["endTime"]).addSecs(14 * 3600);
    const QStringList tags{between, service.clans.value(1), service.clans.value(2)};
    // someWar() has left the clock elsewhere, so it is set again before the batch is requested.
    testsupport::setLiveClock(at);
    // The added piece is already encoded: a comma and a fourth tag that belongs to no clan. Four
    // tags are asked for and three come back.
    const Json batch = get(QStringLiteral("/clans/live-wars?tags=") + encoded(tags.join(u',')) +
                           QStringLiteral("%2C%23QQQQQQQQ"));
    ASSERT_TRUE(batch["wars"].is_object());
    EXPECT_EQ(batch["wars"].size(), 3u);
    EXPECT_FALSE(batch["wars"].contains("#QQQQQQQQ"));
    // A known clan between wars keeps its key with a null value, while an unknown clan has no key
    // at all.
    EXPECT_TRUE(batch["wars"][between.toStdString()].is_null());
    // The replies include the fetch time, so they can only be equal because warAt() sets the same
    // instant the batch ran at.
    for (const QString &tag : tags)
        EXPECT_EQ(batch["wars"][tag.toStdString()], warAt(tag, at)) << tag.toStdString();

    // A lower-case tag with the letter O is read as the game's tag.
    const Json lower = get(QStringLiteral("/clans/live-wars?tags=2pq8"));
    // The key comes back in the game's form, with the # and in capitals, not as it was written in
    // the query.
    EXPECT_TRUE(lower["wars"].contains("#2PQ8"));

    const auto unknown = testsupport::sendToApi("GET", QStringLiteral("/clans/%23QQQQQQQQ/war/live"));
    EXPECT_EQ(unknown.status, 404);
    EXPECT_TRUE(unknown.body.contains("CLAN_NOT_FOUND"));
}

TEST_F(LiveRoutesTest, TheBatchSwitchAnswers404Or405UntilClearedOrReset)
{
    const QString route = QStringLiteral("/clans/live-wars?tags=%232PQ8");
    for (const int status : {404, 405}) {
        EXPECT_EQ(testsupport::setLiveControl({{"batch", status}}).batch, status);
        EXPECT_EQ(testsupport::sendToApi("GET", route).status, status);
        // The single route is not switched.
        EXPECT_EQ(testsupport::sendToApi("GET", QStringLiteral("/clans/%232PQ8/war/live")).status, 200);
    }
    // Null clears the switch, and the returned state then holds no status for the batch.
    EXPECT_EQ(testsupport::setLiveControl({{"batch", nullptr}}).batch, std::nullopt);
    EXPECT_EQ(testsupport::sendToApi("GET", route).status, 200);

    // Switched on once more, so that the next 200 can only come from the reset.
    testsupport::setLiveControl({{"batch", 404}});
    testsupport::resetService();
    EXPECT_EQ(testsupport::sendToApi("GET", route).status, 200);
    // The reset let the live clock run with real time again.
    const testsupport::LiveControlState state = testsupport::setLiveControl(Json::object());
    // No switch is named in this call; it serves to read the state. The allowance of two minutes
    // in either direction covers the time between the reply and this reading of the local clock.
    EXPECT_LT(std::abs(state.at.secsTo(QDateTime::currentDateTimeUtc())), 120);
}

} // namespace

} // namespace live_routes_test
