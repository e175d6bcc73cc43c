// The ranked routes of the sample service: generated raw replies shifted to the request's time, the
// "at" knob that the checked-in fixtures come from, the comparison, and the scenarios.

#include "core/json/json_document.h"
#include "core/json/json_read.h"
#include "core/time/iso8601.h"
#include "support/fixture_files.h"
#include "support/sample_service.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>

namespace ranked_routes_test {

namespace {

// Pins the generator to one instant. A reply without it is made for the current time, so it could
// not equal a file saved earlier.
const QString kAt = QStringLiteral("at=2025-10-08T12:00:00Z");

// A body that is not JSON records a failure here and gives an empty document, and the caller goes
// on. ASSERT_ cannot be used in a function that returns a value, so callers check the status
// themselves before they parse.
json::Document parsed(const QByteArray &body)
{
    auto doc = json::Document::parse(std::string_view(body.constData(), size_t(body.size())));
    EXPECT_TRUE(doc.has_value());
    return doc.value_or(json::Document());
}

} // namespace

TEST(RankedRoutes, ARawReplyIsGeneratedAsOfTheRequest)
{
    testsupport::resetService();
    // "%23" is the encoded '#'; a bare one would start the URL's fragment and cut the tag off the
    // path. The tag is sent in lower case and must come back in upper case.
    const auto reply = testsupport::sendToApi("GET", QStringLiteral("/players/%232pq8yv/ranked/raw"));
    ASSERT_EQ(reply.status, 200);
    const json::Document doc = parsed(reply.body);
    EXPECT_EQ(json::readText(doc.root(), "tag"), QStringLiteral("#2PQ8YV"));
    const json::Value player = json::member(doc.root(), "player");
    EXPECT_EQ(json::readText(*json::member(*player, "leagueTier"), "name"), QStringLiteral("Legend II"));
    EXPECT_EQ(json::objects(json::member(*json::member(doc.root(), "currentGroup"), "members")).size(), 100u);
    // The current week is the week of now.
    const auto fetched = iso8601::parse(json::readText(doc.root(), "fetchedAt"));
    // Has to stop the test on failure, because the next check dereferences the value.
    ASSERT_TRUE(fetched.has_value());
    // secsTo() is signed, so abs() accepts a clock difference in either direction, up to but not
    // including ten minutes.
    EXPECT_LT(std::abs(fetched->secsTo(QDateTime::currentDateTimeUtc())), 600);
    EXPECT_EQ(testsupport::sendToApi("GET", QStringLiteral("/players/%23%3F%3F/ranked/raw")).status, 404);
    EXPECT_EQ(testsupport::sendToApi("GET", QStringLiteral("/players/%232PQ8YV/ranked/raw?at=soon")).status, 400);
}

TEST(RankedRoutes, TheFixturesAreTheGeneratorsRepliesAsOfTheirInstant)
{
    const std::pair<const char *, const char *> fixtures[] = {{"2PQ8YV", "legend2"}, {"2PQ8YC", "legend3_preparing"},
                                                              {"2PQ8YR", "legend1"}, {"2PQ8YG", "low_tier"},
                                                              {"2PQ8YJ", "minimal"}, {"2PQ8YU", "sequential"}};
    for (const auto &[tag, name] : fixtures) {
        // To arg() "%23" is also a place marker, number 23. Two arguments given in one call fill
        // the two lowest markers, %1 and %2, so "%23" stays as the encoded '#'. A third argument
        // would overwrite it.
        const auto reply = testsupport::sendToApi(
            "GET", QStringLiteral("/players/%23%1/ranked/raw?%2").arg(QLatin1String(tag), kAt));
        ASSERT_EQ(reply.status, 200) << name;
        QFile f(testsupport::fixturePath(QStringLiteral("ranked/raw_%1.json").arg(QLatin1String(name))));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name;
        // The comparison is byte for byte, so key order and spacing count too. Only the file is
        // trimmed, which lets it end in a newline that the reply does not have.
        EXPECT_EQ(reply.body, f.readAll().trimmed()) << name << ": run make_fixtures.sh";
    }
}

TEST(RankedRoutes, TheComparisonServesPlayersAndNamesTheFailures)
{
    // One tag that cannot be served does not fail the request: of the three asked for, two come
    // back under "players" in the order asked, the third under "failed" as its decoded text, and
    // the status is still 200.
    const auto reply =
        testsupport::sendToApi("GET", QStringLiteral("/players/ranked/compare/raw?tags=%232PQ8YV,%232PQ8YR,%23%3F%3F&") + kAt);
    ASSERT_EQ(reply.status, 200);
    const json::Document doc = parsed(reply.body);
    const auto players = json::objects(json::member(doc.root(), "players"));
    ASSERT_EQ(players.size(), 2u);
    EXPECT_EQ(json::readText(players[1], "tag"), QStringLiteral("#2PQ8YR"));
    const auto failed = json::elements(json::member(doc.root(), "failed"));
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(json::textForm(failed[0]), QStringLiteral("#??"));
}

// The tag is taken from a war roster that the service itself generated, so the ranked routes must
// agree with the wars route about a player who is not named here.
TEST(RankedRoutes, AWarRosterMemberKeepsHisNameTownHallAndClan)
{
    testsupport::resetService();
    const auto wars = testsupport::sendToApi("GET", QStringLiteral("/clans/%232PQ8/wars"));
    ASSERT_EQ(wars.status, 200);
    const json::Document warsDoc = parsed(wars.body);
    const json::Value endedPart = json::member(warsDoc.root(), "ended");
    ASSERT_TRUE(endedPart);
    const auto ended = json::objects(json::member(*endedPart, "wars"));
    // Both this check and the one on the lines must end the test, since front() of an empty list
    // is undefined.
    ASSERT_FALSE(ended.empty());
    const auto lines = json::objects(json::member(ended.front(), "players"));
    ASSERT_FALSE(lines.empty());
    const QString tag = json::readText(lines.front(), "tag");

    for (const QString &route : {QStringLiteral("/players/%1/ranked/raw"), QStringLiteral("/players/ranked/compare/raw?tags=%1")}) {
        // replace() changes its string in place, hence the copy of the tag. "#2PQ8" goes into the
        // route as "%232PQ8".
        const auto reply = testsupport::sendToApi("GET", route.arg(QString(tag).replace(u'#', QStringLiteral("%23"))));
        ASSERT_EQ(reply.status, 200) << route.toStdString();
        const json::Document doc = parsed(reply.body);
        json::Element root = doc.root();
        // The comparison wraps its replies in a "players" list, and the single route answers with
        // the reply itself. Stepping into the first entry lets the same checks run on both.
        if (const auto players = json::objects(json::member(root, "players")); !players.empty())
            root = players.front();
        const json::Value player = json::member(root, "player");
        ASSERT_TRUE(player) << route.toStdString();
        EXPECT_EQ(json::readText(*player, "name"), json::readText(lines.front(), "name"));
        // The two replies spell this key differently: capital H in the ranked one, small h in the
        // war line.
        EXPECT_EQ(json::readInt(*player, "townHallLevel"), json::readInt(lines.front(), "townhallLevel"));
        EXPECT_EQ(json::readText(*json::member(*player, "clan"), "tag"), QStringLiteral("#2PQ8"));
        EXPECT_EQ(json::readText(*json::member(*player, "clan"), "name"), json::readText(ended.front(), "clanName"));
    }
}

TEST(RankedRoutes, ScenariosReachTheRankedRoutes)
{
    testsupport::resetService();
    // Scenarios match the path as it goes over the wire, so they include "/api" and keep "%23"
    // encoded, while sendToApi() takes the route without "/api".
    testsupport::addScenario({{"path", "/api/players/ranked/compare/raw"}, {"status", 500}, {"message", "Falhou"}});
    // Without a status the route still runs, and its reply is altered afterwards: the number 17
    // becomes the text " +17 ".
    testsupport::addScenario({{"path", "/api/players/%232PQ8YV/ranked/raw"}, {"mangle", "numbersAsText"}});
    EXPECT_EQ(testsupport::sendToApi("GET", QStringLiteral("/players/ranked/compare/raw?tags=%232PQ8YV")).status, 500);
    const auto mangled = testsupport::sendToApi("GET", QStringLiteral("/players/%232PQ8YV/ranked/raw"));
    ASSERT_EQ(mangled.status, 200);
    EXPECT_TRUE(mangled.body.contains("\"townHallLevel\":\" +17 \""));
    // These tests have no fixture that resets for them, so whatever is left in the service would
    // reach the next test.
    testsupport::resetService();
}

} // namespace ranked_routes_test
