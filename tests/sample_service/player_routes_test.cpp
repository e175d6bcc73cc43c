/*
 * Checks the player records route of the sample service against the clan wars route, which reports
 * the same lines grouped by war. clanWars() and linesOf() build the expected records from the
 * clan's reply, and playerRecords() fetches the actual ones; both sides are reduced to compact
 * JSON text, so a comparison covers fields, values and order. SetUp freezes the live clock at the
 * present moment, which both routes then share, and TearDown resets the service. Further tests
 * cover the first-day filter, the spelling of tags and the refusals.
 */
#include "core/json/json_document.h"
#include "core/json/json_read.h"
#include "core/time/iso8601.h"
#include "support/live_control.h"
#include "support/sample_service.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <string>
#include <vector>

namespace player_routes_test {

namespace {

// Already encoded, so it goes into a route as it stands; passing it through encoded() would turn
// the % into %25.
const QString kClan = QStringLiteral("%232PQ8");

using Reply = testsupport::ServiceReply;

QString encoded(const QString &tag)
{
    // Covers the # of a tag and also blanks, which the test of loosely written tags puts in front.
    return QString::fromLatin1(QUrl::toPercentEncoding(tag));
}

class PlayerRoutesTest : public ::testing::Test {
protected:
    // The live clock stands still, so that the war under way and the days of "from" read the same
    // throughout a test, however long its requests take.
    void SetUp() override
    {
        testsupport::resetService();
        // The instant is taken from the state the service returns, so tests count days from the
        // clock it really holds.
        at = testsupport::setLiveClock(QDateTime::currentDateTimeUtc()).at;
        ASSERT_TRUE(at.isValid());
    }
    void TearDown() override { testsupport::resetService(); }

    Reply get(const QString &route) { return testsupport::sendToApi("GET", route); }

    // The parsed 200 reply of a route; a test failure and null otherwise.
    json::Document document(const QString &route)
    {
        // Only the first 200 bytes of the body go into the failure message, as these replies can
        // be long.
        const Reply r = get(route);
        EXPECT_EQ(r.status, 200) << route.toStdString() << ": " << r.body.left(200).constData();
        return json::Document::parseOrNull(r.body.toStdString());
    }

    static QString withFrom(QString route, const QString &from)
    {
        // Adds its own question mark, so the route must not have a query yet. An empty day leaves
        // the route unfiltered.
        if (!from.isEmpty())
            route += QStringLiteral("?from=") + from;
        return route;
    }

    // The clan's war records as the clan wars route sends them: the current war first, then the
    // ended ones, newest first. The elements live as long as doc.
    static std::vector<json::Element> clanWars(const json::Document &doc)
    {
        std::vector<json::Element> out;
        // There is not always a current war. Without one the list simply starts with the newest
        // ended war.
        if (const json::Value current = json::member(doc.root(), "current"); json::isObject(current))
            out.push_back(*current);
        const json::Value ended = json::member(doc.root(), "ended");
        if (ended) {
            for (const json::Element war : json::objects(json::member(*ended, "wars")))
                out.push_back(war);
        }
        return out;
    }

    // The compact lines of the player in the wars, in the wars' order.
    static std::vector<std::string> linesOf(const std::vector<json::Element> &wars, const QString &tag)
    {
        // A player missing from a war adds nothing for it, so the result can be shorter than the
        // list of wars.
        std::vector<std::string> out;
        for (const json::Element war : wars) {
            for (const json::Element line : json::objects(json::member(war, "players"))) {
                if (json::readText(line, "tag") == tag)
                    out.push_back(json::compact(line));
            }
        }
        return out;
    }

    // Fetches the records through the player route, in the same compact form as linesOf(), so the
    // two lists can be compared directly.
    std::vector<std::string> playerRecords(const QString &tag, const QString &from = QString())
    {
        const json::Document doc = document(withFrom(QStringLiteral("/players/") + encoded(tag), from));
        std::vector<std::string> out;
        // Checked on its own, because a reply that is not an array could otherwise pass for a
        // player without records.
        EXPECT_TRUE(doc.root().is_array());
        for (const json::Element record : json::objects(doc.root()))
            out.push_back(json::compact(record));
        return out;
    }

    QDateTime at; // the service's frozen now
};

} // namespace

TEST_F(PlayerRoutesTest, ThePlayerRecordsAreHisLinesInHisClansWarsNewestFirst)
{
    const json::Document clan = document(QStringLiteral("/clans/") + kClan + QStringLiteral("/wars"));
    const std::vector<json::Element> wars = clanWars(clan);
    // Enough wars to keep the three samples below well apart: 31 wars would give the indexes 0, 15
    // and 30.
    ASSERT_GT(wars.size(), 30u);

    // Members from the newest war, a middle one and the oldest one, so that players who sat out
    // recent wars are covered too.
    QStringList tags;
    for (const size_t w : {size_t(0), wars.size() / 2, wars.size() - 1}) {
        // Takes the last player listed in each sampled war; the assertion guards back() against an
        // empty list.
        const auto lines = json::objects(json::member(wars[w], "players"));
        ASSERT_FALSE(lines.empty());
        tags << json::readText(lines.back(), "tag");
    }
    for (const QString &tag : tags) {
        SCOPED_TRACE(tag.toStdString());
        // The clan's document gives the expectation and the player route the result, so a missing
        // line, an extra one or a different order all fail.
        const std::vector<std::string> expected = linesOf(wars, tag);
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(playerRecords(tag), expected);

        // Each record names the player, his clan and the war, as the client reads them.
        const json::Document doc = document(QStringLiteral("/players/") + encoded(tag));
        // Empty for the first record, which has nothing before it to be compared with.
        std::optional<QDateTime> previous;
        for (const json::Element record : json::objects(doc.root())) {
            EXPECT_EQ(json::readText(record, "tag"), tag);
            EXPECT_EQ(json::readText(record, "clanTag"), QStringLiteral("#2PQ8"));
            EXPECT_FALSE(json::readText(record, "name").isEmpty());
            EXPECT_GE(json::readInt(record, "townhallLevel"), 9);
            EXPECT_FALSE(json::readText(record, "warKey").isEmpty());
            // This local time belongs to the record and hides the fixture's frozen now inside the
            // loop.
            const auto at = iso8601::parse(json::readText(record, "timestamp"));
            ASSERT_TRUE(at);
            if (previous) {
                // Equal times are allowed; a record must only not be later than the one before it.
                EXPECT_LE(*at, *previous);
            }
            previous = at;
        }
    }
}

TEST_F(PlayerRoutesTest, FromKeepsTheLinesOfWarsEndingOnThatDayOrLater)
{
    const json::Document all = document(QStringLiteral("/clans/") + kClan + QStringLiteral("/wars"));
    // The list of wars is a temporary, but its elements belong to the document, so the lines stay
    // usable as long as that is kept.
    const auto lines = json::objects(json::member(clanWars(all).front(), "players"));
    ASSERT_FALSE(lines.empty());
    const QString tag = json::readText(lines.front(), "tag");

    // The day comes from the frozen clock, so it cannot change at midnight while the loop is
    // running.
    const QDate today = at.toUTC().date();
    // Starts from the unfiltered count. The days move forward from 60 days back to today, so each
    // reply may only be as long as the last or shorter.
    size_t previous = playerRecords(tag).size();
    for (const int daysBack : {60, 20, 5, 0}) {
        const QString from = today.addDays(-daysBack).toString(Qt::ISODate);
        SCOPED_TRACE(from.toStdString());
        const json::Document clan =
            document(withFrom(QStringLiteral("/clans/") + kClan + QStringLiteral("/wars"), from));
        const std::vector<std::string> got = playerRecords(tag, from);
        // Both routes get the same first day, so they must agree on which wars it keeps, the one
        // under way included.
        EXPECT_EQ(got, linesOf(clanWars(clan), tag));
        EXPECT_LE(got.size(), previous);
        previous = got.size();
    }
}

TEST_F(PlayerRoutesTest, TagsAreNormalisedLikeTheClanTags)
{
    const json::Document all = document(QStringLiteral("/clans/") + kClan + QStringLiteral("/wars"));
    const auto lines = json::objects(json::member(clanWars(all).front(), "players"));
    ASSERT_FALSE(lines.empty());
    const QString tag = json::readText(lines.front(), "tag");
    const Reply exact = get(QStringLiteral("/players/") + encoded(tag));
    ASSERT_EQ(exact.status, 200);
    // The # is dropped, the rest is lowered and a blank is put in front: a tag #ABC would be sent
    // as a blank followed by abc. The reply must match the exact spelling byte for byte.
    const Reply loose =
        get(QStringLiteral("/players/") + encoded(QStringLiteral(" ") + tag.mid(1).toLower()));
    EXPECT_EQ(loose.status, 200);
    EXPECT_EQ(loose.body, exact.body);
}

TEST_F(PlayerRoutesTest, UnknownPlayersAndBadDaysAreRefusedWithTheirReasons)
{
    const json::Document all = document(QStringLiteral("/clans/") + kClan + QStringLiteral("/wars"));
    const auto lines = json::objects(json::member(clanWars(all).front(), "players"));
    ASSERT_FALSE(lines.empty());
    // A player who exists, so that the 400 answers below can only be due to the day.
    const QString known = encoded(json::readText(lines.front(), "tag"));
    // The two bad days differ in kind: one has the shape of a date but month 13 and day 40, the
    // other is no date at all. Unknown tags answer 404, bad days 400.
    const struct {
        QString route;
        int status;
        const char *reason;
    } cases[] = {
        {QStringLiteral("/players/%23NOBODY"), 404, "PLAYER_NOT_FOUND"},
        // A clan's tag is no player's.
        {QStringLiteral("/players/") + kClan, 404, "PLAYER_NOT_FOUND"},
        {QStringLiteral("/players/") + known + QStringLiteral("?from=2026-13-40"), 400, "INVALID_FROM"},
        {QStringLiteral("/players/") + known + QStringLiteral("?from=yesterday"), 400, "INVALID_FROM"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.route.toStdString());
        const Reply r = get(c.route);
        EXPECT_EQ(r.status, c.status);
        const json::Document body = json::Document::parseOrNull(r.body.toStdString());
        // The reason is compared as well as the status, since a 404 for an unknown route would
        // otherwise pass too.
        EXPECT_EQ(json::readText(body.root(), "reason"), QString::fromLatin1(c.reason));
    }
}

} // namespace player_routes_test
