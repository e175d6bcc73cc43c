/*
 * Checks who may view or edit a clan's tactical data: access comes from a verified account whose
 * tag matches a player or war participant, or from the service confirming clan leadership. A test
 * first verifies accounts and, where it needs them, stores the clan's wars. It then calls
 * TacticalAccess and compares both the answer and the number of requests sent. The accounts live
 * in a singleton shared by the tests, and the request log also records what the setup fetches, so
 * the log is reset between setup and the counted calls wherever the setup has sent requests.
 */
#include "core/app_config.h"
#include "core/json/json_read.h"
#include "core/time/clock.h"
#include "data/api_client.h"
#include "data/cache/stats_cache.h"
#include "data/repositories/stats_repository.h"
#include "data/repositories/tactical_access.h"
#include "platform/app_paths.h"
#include "platform/memory_preferences_store.h"
#include "platform/protected_store.h"
#include "state/verified_accounts.h"

#include "support/await_task.h"
#include "support/road_fixture.h"
#include "support/sample_service.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace tactical_access_test {

namespace {

using testsupport::await;

// The request paths below spell this tag out as %232PQ8, and the war keys in the tests start with
// it, so a change here must be made there too.
const QString kClan = QStringLiteral("#2PQ8");

struct Member {
    QString tag;
    QString role;
};

class TacticalAccessTest : public testsupport::RoadFixture {
protected:
    TacticalAccessTest() : RoadFixture(QDateTime::currentDateTime()) {}

    // Declared before the override, which is built from it: members are constructed in this order
    // and destroyed in reverse, so the store outlives the override.
    MemoryProtectedStore secrets;
    ScopedProtectedStoreOverride secretsOverride{secrets};
    StatsRepository repo;
    RawRecords wars; // the clan's ended wars, as stored

    void SetUp() override
    {
        RoadFixture::SetUp();
        // The singleton outlives a single test, so it is loaded for each one, by which time the
        // store override is already in place.
        await(VerifiedAccounts::instance().load());
    }

    // The expiry counts from the fixture's clock. The default is one day; 0 makes the account
    // expire at this very moment.
    void verify(const QString &tag, qint64 validSecs = 86400)
    {
        await(VerifiedAccounts::instance().upsert(tag, QStringLiteral("vp1.") + tag.mid(1),
                                                  clock.now().addSecs(validSecs)));
    }

    QList<Member> members()
    {
        // %23 is the encoded '#'. A bare '#' in a URL would start the fragment and cut the tag off
        // the path.
        const json::Document reply = await(repo.api().get(QStringLiteral("/clans/%232PQ8/profile")));
        QList<Member> out;
        for (const json::Element m : json::objects(json::member(reply.root(), "memberList")))
            out.append({json::readText(m, "tag"), json::readText(m, "role")});
        return out;
    }

    void storeClanWars()
    {
        const json::Document reply = await(repo.api().get(QStringLiteral("/clans/%232PQ8/wars")));
        const json::Value ended = json::member(reply.root(), "ended");
        for (const json::Element war : json::objects(ended ? json::member(*ended, "wars") : json::Value())) {
            if (auto r = RawRecord::fromElement(reply, war))
                wars.push_back(*r);
        }
        // A fatal assertion needs a function that returns void, so the records go into the member
        // instead of being returned. On failure nothing is saved.
        ASSERT_FALSE(wars.empty());
        await(StatsCacheManager::mergeAndSaveClanWars(kClan, wars, DatePeriod::currentMonth(clock.now()),
                                                      true));
    }

    static QSet<QString> playersOf(const RawRecord &war)
    {
        QSet<QString> out;
        for (const RawLine &line : war.facts().players)
            out.insert(json::toQString(line.tag));
        return out;
    }

    // Counts since the last resetService(), so a test can tell an answer from local data (0) from
    // one the service gave.
    static qsizetype leadershipRequests()
    {
        qsizetype n = 0;
        for (const auto &r : testsupport::requestLog())
            n += r.path.endsWith(QStringLiteral("/leadership")) ? 1 : 0;
        return n;
    }
};

} // namespace

TEST(TacticalAccessWarKeyTest, ClanTagIsTheTagInFrontOfExactlyTenDigits)
{
    // The last ten digits are cut off and what remains must be a valid tag: 2PQ82612141830 splits
    // into 2PQ8 and 2612141830. Case, outer spaces and stray '#' don't matter. With one digit
    // more, the cut moves right by one, so 2PQ826121418301 gives 2PQ82, while 2PQC16121418301
    // leaves 2PQC1 and fails on the 1.
    const std::pair<const char *, const char *> cases[] = {
        {"2PQ82612141830", "#2PQ8"},
        {"#2PQ82612141830", "#2PQ8"},
        {"  2pq82612141830 ", "#2PQ8"},
        {"#2#PQ8#2612141830", "#2PQ8"},
        {"LQ9GUVCJR0P22612141830", "#LQ9GUVCJR0P2"}, // twelve characters
        {"PQ2612141830", ""},                        // two
        {"2PQC261214183", ""},                       // nine digits
        {"2PQC16121418301", ""},                     // eleven, the first not of the alphabet
        {"2PQ826121418301", "#2PQ82"},               // eleven, the first taken into the tag
        {"2PQ826121418X0", ""},
        {"2PQA2612141830", ""}, // A is not of the tag alphabet
        {"2PQO2612141830", "#2PQO"},
        {"", ""},
    };
    for (const auto &[key, tag] : cases)
        EXPECT_EQ(TacticalAccess::clanTagFromWarKey(QString::fromLatin1(key)), QString::fromLatin1(tag))
            << key;
}

TEST_F(TacticalAccessTest, WithoutAnActiveAccountNothingIsAllowedAndNothingIsAsked)
{
    storeClanWars();
    const QString warKey = wars.front().text("warKey");
    // A set has no fixed order, so this may be any player of the war. The tag is copied before the
    // temporary set is destroyed.
    const QString player = *playersOf(wars.front()).begin();
    // Expired exactly now: not active.
    verify(player, 0);
    testsupport::resetService();

    // The player is passed as a participant or as the player itself in these calls, so the expiry
    // is what must turn the answers to no.
    EXPECT_FALSE(await(TacticalAccess::canViewClan(repo, kClan, {player})));
    EXPECT_FALSE(await(TacticalAccess::canViewPlayer(repo, player, {warKey})));
    EXPECT_FALSE(await(TacticalAccess::editorFor(repo, {player}, player, warKey)).has_value());
    EXPECT_TRUE(testsupport::requestLog().isEmpty());
}

TEST_F(TacticalAccessTest, EditorIsAPlayerOfTheWarBeforeAnEarlierLeader)
{
    storeClanWars();
    const QList<Member> all = members();
    // A war that one of the leadership did not play, and one of its players.
    QString leader, warKey, participant;
    for (const RawRecord &war : wars) {
        const QSet<QString> players = playersOf(war);
        for (const Member &m : all) {
            // A leader who played the war would qualify as a participant too, and the test could
            // not tell the two grounds apart.
            if ((m.role == QLatin1String("leader") || m.role == QLatin1String("coLeader")) &&
                !players.contains(m.tag)) {
                leader = m.tag;
                warKey = war.text("warKey");
                participant = json::toQString(war.facts().players.back().tag);
                break;
            }
        }
        // The inner break leaves just the member loop; the filled leader tag ends the search
        // through the wars.
        if (!leader.isEmpty())
            break;
    }
    ASSERT_FALSE(leader.isEmpty());
    // The leader is verified first on purpose: taking the first account that qualifies would pick
    // the leader, not the participant.
    verify(leader);
    verify(participant);
    testsupport::resetService();

    // With no participants or player passed in, the match has to come from the stored war that
    // warKey names.
    const auto editor = await(TacticalAccess::editorFor(repo, {}, std::nullopt, warKey));
    ASSERT_TRUE(editor.has_value());
    EXPECT_EQ(editor->tag, participant);
    EXPECT_EQ(leadershipRequests(), 0);

    // Without the player, the leader may edit, as the service says.
    await(VerifiedAccounts::instance().remove(participant));
    const auto byLeadership = await(TacticalAccess::editorFor(repo, {}, std::nullopt, warKey));
    ASSERT_TRUE(byLeadership.has_value());
    EXPECT_EQ(byLeadership->tag, leader);
    EXPECT_EQ(leadershipRequests(), 1);
}

TEST_F(TacticalAccessTest, EditorComesFromTheGivenParticipantsAndPlayerWithoutAClanInTheKey)
{
    const QString other = QStringLiteral("#YRQ2CL8U0");
    verify(other);
    verify(QStringLiteral("#P0G9L2UJ"));
    // Does not end in ten digits, so no clan tag can be read from it.
    const QString oddKey = QStringLiteral("friendly-cup-7");

    // The other account was verified earlier but doesn't match, so order alone does not decide.
    // The tag matches despite lower case and the missing '#'.
    const auto byPlayer = await(TacticalAccess::editorFor(repo, {}, QStringLiteral("p0g9l2uj"), oddKey));
    ASSERT_TRUE(byPlayer.has_value());
    EXPECT_EQ(byPlayer->tag, QStringLiteral("#P0G9L2UJ"));
    const auto byList =
        await(TacticalAccess::editorFor(repo, {QStringLiteral("yrq2cl8u0")}, std::nullopt, oddKey));
    ASSERT_TRUE(byList.has_value());
    EXPECT_EQ(byList->tag, other);
    // No clan in the key: nobody to ask about leadership.
    EXPECT_FALSE(await(TacticalAccess::editorFor(repo, {}, QString(), oddKey)).has_value());
    EXPECT_TRUE(testsupport::requestLog().isEmpty());
}

TEST_F(TacticalAccessTest, OwnVerifiedPlayerIsViewableWithoutARequest)
{
    verify(QStringLiteral("#YRQ2CL8U0"));
    // The last character is the letter o, which has to match the zero in the verified tag, along
    // with the spaces, lower case and missing '#'.
    EXPECT_TRUE(await(TacticalAccess::canViewPlayer(repo, QStringLiteral(" yrq2cl8uo "), {})));
    EXPECT_TRUE(testsupport::requestLog().isEmpty());
}

TEST_F(TacticalAccessTest, ClanIsViewableByItsPlayersOrItsLeadership)
{
    const QList<Member> all = members();
    const QString leader = all.value(0).tag;
    // value(0) gives an empty Member for an empty list, so a failed fetch ends here instead of
    // reading out of range.
    ASSERT_EQ(all.value(0).role, QStringLiteral("leader"));
    const QString stranger = QStringLiteral("#99UUVVCC");

    // Nothing stored yet: a stranger listed as a participant, else the service says no.
    verify(stranger);
    testsupport::resetService();
    EXPECT_TRUE(await(TacticalAccess::canViewClan(repo, kClan, {QStringLiteral("99uuvvcc")})));
    EXPECT_EQ(leadershipRequests(), 0);
    // Without the participant list the stranger has no local ground left, which is why this call
    // costs a request.
    EXPECT_FALSE(await(TacticalAccess::canViewClan(repo, kClan)));
    EXPECT_EQ(leadershipRequests(), 1);
    EXPECT_FALSE(await(TacticalAccess::canViewClan(repo, QStringLiteral("  "))));

    // The leader, asked after the stranger, opens the clan's players by their war keys; the clan
    // named twice is asked about once, and junk keys name none.
    verify(leader);
    testsupport::resetService();
    EXPECT_TRUE(await(TacticalAccess::canViewPlayer(
        repo, all.value(5).tag,
        {QStringLiteral("junk"), QStringLiteral("2PQ82612141830"), QStringLiteral("#2pq82612131200")})));
    EXPECT_EQ(leadershipRequests(), 1);
    EXPECT_FALSE(await(TacticalAccess::canViewPlayer(repo, all.value(5).tag, {QStringLiteral("junk")})));

    // A player of the stored wars, without asking.
    await(VerifiedAccounts::instance().remove(leader));
    await(VerifiedAccounts::instance().remove(stranger));
    storeClanWars();
    verify(*playersOf(wars.front()).begin());
    testsupport::resetService();
    EXPECT_TRUE(await(TacticalAccess::canViewClan(repo, QStringLiteral("2pq8"))));
    EXPECT_EQ(leadershipRequests(), 0);
}

} // namespace tactical_access_test
