/*
 * Checks the profile and search routes of the sample service for clans and players, mostly by
 * holding one reply against another. A clan's member list is compared with the profiles of some of
 * its members, and search hits with the profiles behind them. ok() fetches and parses a reply that
 * must be a 200, while get() keeps the raw status and body for the tests of refusals and of equal
 * bytes. Each test starts from a freshly reset service and sets no clock.
 */
#include "core/json/json_document.h"
#include "core/json/json_read.h"
#include "support/sample_service.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QMap>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSet>
#include <QUrl>

#include <vector>

namespace profile_routes_test {

namespace {

// Holds %23 for the # already, so it is put into routes without a call to encoded().
const QString kClan = QStringLiteral("%232PQ8");

using Reply = testsupport::ServiceReply;

QString encoded(const QString &text)
{
    // Encodes the text as UTF-8 bytes, so accented letters in a search survive as well as the # of
    // a tag.
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

class ProfileRoutesTest : public ::testing::Test {
protected:
    void SetUp() override { testsupport::resetService(); }

    Reply get(const QString &route) { return testsupport::sendToApi("GET", route); }

    // The parsed 200 reply; a test failure and null otherwise.
    json::Document ok(const QString &route)
    {
        // A wrong status does not stop the test here; the body is still parsed, and a body that is
        // not JSON gives a null document.
        const Reply r = get(route);
        EXPECT_EQ(r.status, 200) << route.toStdString() << ": " << r.body.constData();
        return json::Document::parseOrNull(r.body.toStdString());
    }

    // Pictures are served by the service itself, at the address the request reached.
    static bool isServiceAsset(const json::Value &v)
    {
        // The type is checked first, so a missing or non-text value gives false. The prefix is
        // built from the address in use, which keeps the check independent of host and port.
        return json::isString(v) &&
               json::toText(v).startsWith(testsupport::serviceUrl() + QStringLiteral("/api/assets/"));
    }

    // Every clan that a few one-letter searches find, by tag.
    QMap<QString, QString> someClans()
    {
        // Keyed by tag, so a clan found by several letters is kept once. The values are the names
        // from the search hits, which a test later compares with the profiles.
        QMap<QString, QString> out;
        for (const char *letter : {"a", "e", "i", "o", "r"}) {
            const json::Document hits = ok(QStringLiteral("/clans/search?q=") + QLatin1String(letter));
            for (const json::Element hit : json::objects(hits.root()))
                out.insert(json::readText(hit, "tag"), json::readText(hit, "name"));
        }
        return out;
    }
};

} // namespace

TEST_F(ProfileRoutesTest, ClanProfileListsItsMembersUnderOneLeaderAndTheirProfilesAgree)
{
    const json::Document clan = ok(QStringLiteral("/clans/") + kClan + QStringLiteral("/profile"));
    const json::Element c = clan.root();
    EXPECT_EQ(json::readText(c, "tag"), QStringLiteral("#2PQ8"));
    EXPECT_EQ(json::readText(c, "name"), QStringLiteral("Tropa do Trovão"));
    EXPECT_GE(json::readInt(c, "clanLevel"), 1);
    // The fallback is false, so a profile without this field fails instead of passing as public.
    EXPECT_EQ(json::toBool(json::member(c, "isWarLogPublic"), false), true);
    const json::Value warLeague = json::member(c, "warLeague");
    ASSERT_TRUE(json::isObject(warLeague));
    // The lower bound is excluded and the upper one included, so ids 48000001 to 48000018 pass.
    EXPECT_GT(json::readInt(*warLeague, "id"), 48000000);
    EXPECT_LE(json::readInt(*warLeague, "id"), 48000018);
    EXPECT_TRUE(json::readText(*warLeague, "name").contains(QStringLiteral(" League ")));
    const json::Value badges = json::member(c, "badgeUrls");
    for (const char *size : {"small", "medium", "large"})
        EXPECT_TRUE(isServiceAsset(json::member(*badges, size))) << size;

    const auto members = json::objects(json::member(c, "memberList"));
    ASSERT_GE(members.size(), 15u);
    // The count in the profile must match the length of the list sent with it.
    EXPECT_EQ(json::readInt(c, "members"), qint64(members.size()));
    QMap<QString, int> roles;
    QSet<QString> tags;
    for (const json::Element m : members) {
        ++roles[json::readText(m, "role")];
        tags.insert(json::readText(m, "tag"));
    }
    // A set keeps one of each tag, so equal sizes mean that no member is listed twice.
    EXPECT_EQ(tags.size(), qsizetype(members.size()));
    // value() gives 0 for a role nobody has, so a missing leader fails here as clearly as a second
    // one.
    EXPECT_EQ(roles.value(QStringLiteral("leader")), 1);
    EXPECT_GE(roles.value(QStringLiteral("coLeader")), 1);
    EXPECT_GE(roles.value(QStringLiteral("admin")), 1);
    EXPECT_GT(roles.value(QStringLiteral("member")), roles.value(QStringLiteral("coLeader")));

    // Three members stand for the whole list, the first two and the last, which keeps the number
    // of profile requests small.
    for (const json::Element m : {members[0], members[1], members.back()}) {
        const QString tag = json::readText(m, "tag");
        SCOPED_TRACE(tag.toStdString());
        const json::Document player =
            ok(QStringLiteral("/players/") + encoded(tag) + QStringLiteral("/profile"));
        const json::Element p = player.root();
        EXPECT_EQ(json::readText(p, "name"), json::readText(m, "name"));
        EXPECT_EQ(json::readText(p, "role"), json::readText(m, "role"));
        // These fields appear in both replies under the same names, so the list and the player's
        // own profile must tell the same story.
        EXPECT_EQ(json::readInt(p, "townHallLevel"), json::readInt(m, "townHallLevel"));
        EXPECT_EQ(json::readInt(p, "trophies"), json::readInt(m, "trophies"));
        EXPECT_GE(json::readInt(p, "bestTrophies"), json::readInt(p, "trophies"));
        EXPECT_GT(json::readInt(p, "expLevel"), 100);
        const json::Value playerClan = json::member(p, "clan");
        EXPECT_EQ(json::readText(*playerClan, "tag"), QStringLiteral("#2PQ8"));
        EXPECT_EQ(json::readInt(*playerClan, "clanLevel"), json::readInt(c, "clanLevel"));
        // Compared as compact text, which covers all picture sizes at once and also the order of
        // the keys.
        EXPECT_EQ(json::compact(*json::member(*playerClan, "badgeUrls")), json::compact(*badges));
        // The league is accepted under either of the two keys.
        const json::Value league = json::member(p, {"league", "leagueTier"});
        ASSERT_TRUE(json::isObject(league));
        EXPECT_TRUE(isServiceAsset(json::member(*json::member(*league, "iconUrls"), "medium")));
        const qint64 trophies = json::readInt(p, "trophies");
        const QString leagueName = json::readText(*league, "name");
        // Compares two truth values, so it works in both directions: 5000 trophies must mean
        // Legend League, and 4999 must not.
        EXPECT_EQ(leagueName == QStringLiteral("Legend League"), trophies >= 5000) << trophies;
    }
}

TEST_F(ProfileRoutesTest, AFewClansKeepTheirWarLogPrivate)
{
    // The searches give a broad sample of clans, whose profiles are then read one by one.
    const QMap<QString, QString> clans = someClans();
    ASSERT_GE(clans.size(), 10);
    int privateLogs = 0;
    for (auto it = clans.cbegin(); it != clans.cend(); ++it) {
        const json::Document profile =
            ok(QStringLiteral("/clans/") + encoded(it.key()) + QStringLiteral("/profile"));
        // Ties the search to the profile: the name in the hit must be the one the profile gives
        // for that tag.
        EXPECT_EQ(json::readText(profile.root(), "name"), it.value());
        const json::Value log = json::member(profile.root(), "isWarLogPublic");
        // The field must be present and a real boolean, or the count below would rest on a
        // default.
        ASSERT_TRUE(log && log->is_bool()) << it.key().toStdString();
        if (!json::toBool(log))
            ++privateLogs;
    }
    EXPECT_GE(privateLogs, 1);
    // Private logs must occur but stay in the minority: among 10 clans, 1 to 5 may be private.
    EXPECT_LE(privateLogs, clans.size() / 2);
}

TEST_F(ProfileRoutesTest, SearchPutsTheExactTagFirstAndMatchesNamesWithoutCase)
{
    // Sent without the # and in lower case, yet the clan with exactly this tag has to come first.
    const json::Document byTag = ok(QStringLiteral("/clans/search?q=2pq8"));
    const auto tagHits = json::objects(byTag.root());
    ASSERT_FALSE(tagHits.empty());
    EXPECT_EQ(json::readText(tagHits[0], "tag"), QStringLiteral("#2PQ8"));

    // The capital Ã checks that case is ignored beyond the plain Latin letters. Exactly one clan
    // may match.
    const json::Document byName = ok(QStringLiteral("/clans/search?q=") + encoded(QStringLiteral("TROVÃO")));
    const auto nameHits = json::objects(byName.root());
    ASSERT_EQ(nameHits.size(), 1u);
    EXPECT_EQ(json::readText(nameHits[0], "name"), QStringLiteral("Tropa do Trovão"));

    const json::Document clan = ok(QStringLiteral("/clans/") + kClan + QStringLiteral("/profile"));
    // at() throws if the list has fewer than four members, so a short list fails the test instead
    // of reading past the end.
    const json::Element member = json::objects(json::member(clan.root(), "memberList")).at(3);
    const QString tag = json::readText(member, "tag");
    // Only the case is changed here; the # stays and is sent as %23.
    const json::Document players = ok(QStringLiteral("/players/search?q=") + encoded(tag.toLower()));
    const auto playerHits = json::objects(players.root());
    ASSERT_FALSE(playerHits.empty());
    EXPECT_EQ(json::readText(playerHits[0], "tag"), tag);
    EXPECT_EQ(json::readText(playerHits[0], "clanName"), QStringLiteral("Tropa do Trovão"));
    // The search hit spells this key townhallLevel, while the member list has townHallLevel; the
    // values must still agree.
    const json::Value level = json::member(playerHits[0], "townhallLevel");
    ASSERT_TRUE(json::isNumber(level));
    EXPECT_EQ(json::toInt(level), json::readInt(member, "townHallLevel"));
}

TEST_F(ProfileRoutesTest, SearchIsLimitedAndABlankQueryFindsNothing)
{
    for (const char *route : {"/players/search?q=a", "/clans/search?q=a"}) {
        const json::Document hits = ok(QString::fromLatin1(route));
        ASSERT_TRUE(hits.root().is_array()) << route;
        const auto items = json::objects(hits.root());
        EXPECT_GE(items.size(), 1u) << route;
        // A single common letter can match many names, so this query puts the upper limit of 20
        // hits to the test.
        EXPECT_LE(items.size(), 20u) << route;
        for (const json::Element hit : items)
            EXPECT_TRUE(json::readText(hit, "name").contains(QStringLiteral("a"), Qt::CaseInsensitive));
    }
    // A blank is sent as %20, and the clan search below has no q at all. ok() also demands a 200,
    // so both count as empty results and not as errors.
    EXPECT_EQ(json::objects(ok(QStringLiteral("/players/search?q=%20")).root()).size(), 0u);
    EXPECT_EQ(json::objects(ok(QStringLiteral("/clans/search")).root()).size(), 0u);
}

TEST_F(ProfileRoutesTest, UnknownTagsAnswerNotFoundWithTheirReason)
{
    struct Case {
        const char *route;
        const char *reason;
    };
    // Both tags are well formed but belong to nobody, so the status is the same and the reason has
    // to name what was not found.
    for (const Case &c : {Case{"/clans/%23QQQQQQQQ/profile", "CLAN_NOT_FOUND"},
                          Case{"/players/%23QQQQQQQQ/profile", "PLAYER_NOT_FOUND"}}) {
        const Reply r = get(QString::fromLatin1(c.route));
        EXPECT_EQ(r.status, 404) << c.route;
        const json::Document body = json::Document::parseOrNull(r.body.toStdString());
        EXPECT_EQ(json::readText(body.root(), "reason"), QString::fromLatin1(c.reason)) << c.route;
        // The wording of the message is left open; it only has to be there.
        EXPECT_FALSE(json::readText(body.root(), "message").isEmpty()) << c.route;
    }
}

TEST_F(ProfileRoutesTest, RepeatedRequestsGiveTheSameBytes)
{
    const QString route = QStringLiteral("/clans/") + kClan + QStringLiteral("/profile");
    const Reply first = get(route);
    const Reply second = get(route);
    EXPECT_EQ(first.status, 200);
    // The raw bodies are compared without parsing, so even a changed order of keys between two
    // requests would show.
    EXPECT_EQ(first.body, second.body);
}

} // namespace profile_routes_test
