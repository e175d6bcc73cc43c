/*
 * Sends requests to the clan war routes of a sample service and checks the parsed JSON, the raw
 * bytes or the error replies. The fixture resets the service around a test and pins its live
 * clock; clockAtState() then moves that clock until the live war is in a wanted state, after which
 * wars() and liveWar() describe the same instant and can be compared field by field. Elements
 * point into their json::Document, so a test keeps the document in a local for as long as it reads
 * from them. Other tests cover the from filter, tag spelling, registration, scripted failures and
 * the client's view of an error.
 */
#include "core/app_config.h"
#include "core/json/json_document.h"
#include "core/json/json_read.h"
#include "core/l10n.h"
#include "core/time/iso8601.h"
#include "data/api_client.h"
#include "data/api_exception.h"
#include "support/await_task.h"
#include "support/live_control.h"
#include "support/sample_service.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

namespace war_routes_test {

namespace {

// The tag as it stands in a path: a bare "#" would begin the URL fragment, so it is sent as "%23".
// Replies carry the decoded "#2PQ8", so this constant cannot be compared with their clanTag.
const QString kClan = QStringLiteral("%232PQ8");

using Reply = testsupport::ServiceReply;

// The UTC day a war counts for: its end, or its start when it has no end.
QDate warDay(json::Element war)
{
    QString text = json::readText(war, "endTime");
    if (text.isEmpty())
        text = json::readText(war, "startTime");
    // Converted to UTC before the date is taken: an end of 2026-03-09T22:30-03:00 counts for 10
    // March. Text that does not parse gives a null date, which sorts before any valid one.
    const auto at = iso8601::parse(text);
    return at ? at->toUTC().date() : QDate();
}

std::optional<QDateTime> dateOf(json::Element obj, std::string_view key)
{
    // Has no value when the text is not a readable time, so callers either assert on it or supply
    // a fallback before comparing.
    return iso8601::parse(json::readText(obj, key));
}

class WarRoutesTest : public ::testing::Test {
protected:
    // The live clock stands still, so that the war under way reads the same throughout a test.
    void SetUp() override
    {
        // The reset comes before the clock is set, so that nothing it does to the service can undo
        // the pinned time.
        testsupport::resetService();
        testsupport::setLiveClock(QDateTime::currentDateTimeUtc());
    }
    void TearDown() override { testsupport::resetService(); }

    // Routes are given without the "/api" prefix, which the request log does show, and with
    // reserved characters already percent-encoded.
    Reply send(const QByteArray &verb, const QString &route) { return testsupport::sendToApi(verb, route); }
    Reply get(const QString &route) { return send("GET", route); }

    // The parsed 200 reply of the clan's wars; a test failure and null otherwise.
    json::Document wars(const QString &tag, const QString &from = QString())
    {
        // The tag goes into the route unchanged, so callers pass the encoded form, such as kClan.
        QString route = QStringLiteral("/clans/") + tag + QStringLiteral("/wars");
        if (!from.isEmpty())
            route += QStringLiteral("?from=") + from;
        const Reply r = get(route);
        // EXPECT rather than ASSERT, because googletest's fatal assertions cannot be used in a
        // function that returns a value. The body is parsed whatever the status was.
        EXPECT_EQ(r.status, 200) << route.toStdString() << ": " << r.body.constData();
        return json::Document::parseOrNull(r.body.toStdString());
    }

    // The elements live as long as doc.
    static std::vector<json::Element> ended(const json::Document &doc)
    {
        const json::Value endedPart = json::member(doc.root(), "ended");
        // A reply without an "ended" part gives an empty list, so tests assert on the size before
        // they use front() or back().
        return endedPart ? json::objects(json::member(*endedPart, "wars")) : std::vector<json::Element>();
    }

    static json::Document liveWar(const QString &tag)
    {
        // Between wars the service still answers 200, but the root is then not an object;
        // clockAtState() relies on this for the empty state.
        const Reply r = testsupport::sendToApi("GET", QStringLiteral("/clans/") + tag + QStringLiteral("/war/live"));
        EXPECT_EQ(r.status, 200) << r.body.constData();
        return json::Document::parseOrNull(r.body.toStdString());
    }

    // Stops the live clock at the first whole six hours from now at which the clan's live war is in
    // the state; the instant, or none within a cycle.
    static std::optional<QDateTime> clockAtState(const QString &tag, const QString &state)
    {
        // The search starts from the real time and not from the pinned clock, so successive calls
        // in one test do not build on each other.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // Thirteen probes, from 0 to 72 hours ahead. Each probe moves the service's clock, and the
        // clock stays where the last one put it, which is what leaves the wanted state in place
        // for the caller.
        for (int step = 0; step <= 12; ++step) {
            const QDateTime at = now.addSecs(step * 6 * 3600);
            testsupport::setLiveClock(at);
            const json::Document war = liveWar(tag);
            if (json::readText(war.root(), "state") == state) {
                if (state != QLatin1String("inWar"))
                    return at;
                // Halfway through the battle day, so that both sides have attacked.
                const std::optional<QDateTime> start = iso8601::parse(json::readText(war.root(), "startTime"));
                if (!start)
                    return std::nullopt;
                // The instant is counted from the war's start and not from the probe, so it may
                // lie before the probe or even before now: a war found 20 hours after its start
                // puts the clock 8 hours back.
                testsupport::setLiveClock(start->addSecs(12 * 3600));
                return start->addSecs(12 * 3600);
            }
            if (state.isEmpty() && !war.root().is_object())
                return at;
        }
        return std::nullopt;
    }

    // A clan tag that no earlier run of this service has seen.
    static QString freshTag()
    {
        static const QString kAlphabet = QStringLiteral("0289PYLQGRJCUV");
        // Successive milliseconds move n by 977, which is 11 modulo 14, so the first generated
        // digit already differs between them. The product stays far below the 64-bit limit.
        quint64 n =
            quint64(QDateTime::currentMSecsSinceEpoch()) * 977 + quint64(QCoreApplication::applicationPid());
        QString tag = QStringLiteral("#0"); // a zero, so that typing it as "o" is tried
        // Takes the seven lowest base-14 digits of n, lowest first, one for each of the 14 letters
        // of the alphabet. With the leading zero the tag has eight characters after the "#".
        for (int i = 0; i < 7; ++i, n /= 14)
            tag += kAlphabet[int(n % 14)];
        return tag;
    }
};

TEST_F(WarRoutesTest, FromKeepsExactlyTheEndedWarsOfThatDayAndLater)
{
    // The unfiltered reply is the reference: the expected result of each from value is worked out
    // from it here and compared with what the service returns.
    const json::Document all = wars(kClan);
    const std::vector<json::Element> allWars = ended(all);
    // Guards the back() below and makes sure there is enough history for the filter to cut.
    ASSERT_GT(allWars.size(), 30u);

    // The history reaches more than 62 days back and is ordered newest first.
    const QDate today = QDateTime::currentDateTimeUtc().date();
    EXPECT_LT(warDay(allWars.back()), today.addDays(-62));
    for (std::size_t i = 1; i < allWars.size(); ++i)
        EXPECT_GE(dateOf(allWars[i - 1], "endTime").value_or(QDateTime()),
                  dateOf(allWars[i], "endTime").value_or(QDateTime()))
            << i;

    // Starts at the full count; the loop then moves the from day forward, so the number of kept
    // wars may fall or stay but not grow.
    std::size_t previous = allWars.size();
    for (const int daysBack : {60, 30, 10, 1}) {
        const QDate from = today.addDays(-daysBack);
        SCOPED_TRACE(from.toString(Qt::ISODate).toStdString());
        const json::Document reply = wars(kClan, from.toString(Qt::ISODate));
        const std::vector<json::Element> kept = ended(reply);
        std::vector<std::string> expected;
        for (const json::Element war : allWars) {
            // The day itself is included: from 2026-03-09 keeps a war that ended at 00:00 UTC that
            // day and drops one that ended a minute earlier.
            if (warDay(war) >= from)
                expected.push_back(json::compact(war));
        }
        std::vector<std::string> got;
        for (const json::Element war : kept)
            got.push_back(json::compact(war));
        // Compares the whole compact text of the records in order, so a changed field or a
        // different order fails as well as a missing war.
        EXPECT_EQ(got, expected);
        EXPECT_LE(got.size(), previous); // a later day keeps a subset
        previous = got.size();
    }
    // Here previous is the count for one day back. Without this check a service that ignored from
    // could satisfy the subset comparison above, as equal sizes pass it.
    EXPECT_LT(previous, allWars.size());
}

TEST_F(WarRoutesTest, RepeatedRequestsGiveTheSameBytes)
{
    const QString route = QStringLiteral("/clans/") + kClan + QStringLiteral("/wars");
    // Equal bytes can be asked for because the live clock is pinned; with a running clock the war
    // under way could change between the two requests.
    const Reply first = get(route);
    const Reply second = get(route);
    ASSERT_EQ(first.status, 200);
    // Rules out two short replies that are equal merely because they hold no wars.
    EXPECT_GT(first.body.size(), 10000);
    EXPECT_EQ(first.body, second.body);
}

TEST_F(WarRoutesTest, RecordsAreConsistentWithTheirLinesAndAttacks)
{
    // Puts the clock in the battle day, so that the reply has a current war and that war already
    // has attacks to check.
    ASSERT_TRUE(clockAtState(kClan, QStringLiteral("inWar")));
    const json::Document doc = wars(kClan);
    std::vector<json::Element> records = ended(doc);
    ASSERT_FALSE(records.empty());
    const json::Value current = json::member(doc.root(), "current");
    ASSERT_TRUE(json::isObject(current));
    // The war under way joins the ended ones, so the checks below hold for both kinds of record.
    // Its state is checked separately at the end.
    records.push_back(*current);

    // A war key is the clan's tag without "#", followed by ten digits.
    const QRegularExpression warKeyForm(QStringLiteral("^2PQ8\\d{10}$"));
    const QRegularExpression playerTagForm(QStringLiteral("^#[0289PYLQGRJCUV]{9}$"));
    // The sizes of the ended wars and of the live clock's wars.
    const QSet<qint64> teamSizes = {5, 10, 15, 20, 25, 30, 40, 50};
    const QSet<QString> warTypes = {"CWL",         "WARLEAGUE", "LEAGUE", "FRIENDLY",
                                    "COMPETITIVE", "ESPORT",    "RANDOM", "REGULAR"};
    // Collects tags over all the records; being a set, it counts a member who returns in later
    // wars once.
    QSet<QString> roster;
    qint64 largestTeam = 0;
    for (const json::Element war : records) {
        const QString warKey = json::readText(war, "warKey");
        SCOPED_TRACE(warKey.toStdString());
        EXPECT_TRUE(warKeyForm.match(warKey).hasMatch());
        EXPECT_EQ(json::readText(war, "clanTag"), QStringLiteral("#2PQ8"));
        // The opponent's name may stand under either of the two keys.
        EXPECT_FALSE(json::toText(json::member(war, {"opponentName", "opponentClanName"})).isEmpty());
        // Spelling varies between records, so the type is trimmed and upper-cased before the
        // lookup: "cwl" matches "CWL".
        EXPECT_TRUE(warTypes.contains(json::readText(war, "warType").trimmed().toUpper()));
        const auto start = dateOf(war, "startTime");
        const auto end = dateOf(war, "endTime");
        // Fatal, because the next check dereferences both times. The timestamp merely has to be
        // readable.
        ASSERT_TRUE(start && end && dateOf(war, "timestamp"));
        EXPECT_GT(*end, *start);

        const qint64 teamSize = json::readInt(war, "teamSize");
        EXPECT_TRUE(teamSizes.contains(teamSize)) << teamSize;
        largestTeam = std::max(largestTeam, teamSize);
        const std::vector<json::Element> players = json::objects(json::member(war, "players"));
        ASSERT_EQ(qint64(players.size()), teamSize);

        const qint64 clanAttacks = json::readInt(war, "clanAttacks");
        // Two different star totals. If one base is hit for 2 stars and then for 3, newStars is 2
        // + 1 = 3 and must equal clanStars, while attackStars is 5 and gives avgStars 5 / 2 = 2.5.
        qint64 attacks = 0, newStars = 0, attackStars = 0;
        // Sets drop repeats, so comparing their sizes with the expected counts below shows that no
        // position or attack number occurs twice.
        QSet<qint64> positions, clanOrders, orders;
        for (const json::Element line : players) {
            const QString tag = json::readText(line, "tag");
            EXPECT_TRUE(playerTagForm.match(tag).hasMatch()) << tag.toStdString();
            roster.insert(tag);
            EXPECT_EQ(json::readText(line, "warKey"), warKey);
            positions.insert(json::readInt(line, "mapPosition"));
            const qint64 th = json::readInt(line, "townhallLevel");
            EXPECT_TRUE(th >= 9 && th <= 17) << th;

            const std::vector<json::Element> details = json::objects(json::member(line, "attackDetails"));
            qint64 stars = 0;
            double destruction = 0;
            for (const json::Element attack : details) {
                const qint64 s = json::readInt(attack, "stars");
                stars += s;
                destruction += json::readReal(attack, "destructionPercentage");
                newStars += json::readInt(attack, "newStars");
                // New stars are those beyond the earlier best: 3 after a best of 2 gives 1, and 1
                // after a best of 2 gives 0, not -1.
                EXPECT_EQ(json::readInt(attack, "newStars"),
                          std::max<qint64>(0, s - json::readInt(attack, "previousBestStars")));
                // The attack entry repeats the war's total number of clan attacks; it is not a
                // running count.
                EXPECT_EQ(json::readInt(attack, "clanAttackCount"), clanAttacks);
                // Holds in both directions: three stars need exactly 100 percent, and 100 percent
                // must give three stars.
                EXPECT_EQ(s == 3, json::readReal(attack, "destructionPercentage") == 100.0);
                clanOrders.insert(json::readInt(attack, "clanOrder"));
                orders.insert(json::readInt(attack, "order"));
            }
            EXPECT_EQ(json::readInt(line, "attacks"), qint64(details.size()));
            EXPECT_LE(json::readInt(line, "attacks"), 2);
            EXPECT_EQ(json::readInt(line, "stars"), stars);
            attackStars += stars;
            // A member without attacks has no average to check, and the division would be by zero.
            // Attacks of 100 and 71 percent average 85.5; the tolerance leaves room for a value
            // rounded to two decimals.
            if (!details.empty()) {
                EXPECT_NEAR(json::readReal(line, "avgDestructionPercentage"), destruction / details.size(),
                            0.01);
            }
            attacks += qint64(details.size());
        }
        EXPECT_EQ(positions.size(), teamSize); // 1..N, each once
        EXPECT_EQ(*std::max_element(positions.begin(), positions.end()), teamSize);
        EXPECT_EQ(attacks, clanAttacks);
        EXPECT_EQ(json::readInt(war, "clanStars"), newStars);
        // The clan's stars per attack, as the clan series charts them.
        EXPECT_NEAR(json::readReal(war, "avgStars"), clanAttacks > 0 ? double(attackStars) / clanAttacks : 0.0,
                    0.0005);
        // Both numberings are unique within the war: clanOrder and order each give as many
        // distinct values as the clan has attacks.
        EXPECT_EQ(clanOrders.size(), clanAttacks);
        EXPECT_EQ(orders.size(), clanAttacks);
    }
    // A member plays for one clan, so every lineup comes from the same 15-30 members.
    EXPECT_GE(roster.size(), 15);
    EXPECT_LE(roster.size(), 30);
    EXPECT_LE(largestTeam, roster.size());

    EXPECT_EQ(json::readText(*current, "state"), QStringLiteral("inWar"));
    for (const json::Element war : ended(doc))
        EXPECT_EQ(json::readText(war, "state"), QStringLiteral("warEnded"));
}

// The clan's war tells one story on every route: the wars route's war under way is the live war
// (the same opponent, lineup, attacks and times) in each state of the live clock, it becomes the
// newest ended war once the live routes no longer show it, and no ended war overlaps it.
TEST_F(WarRoutesTest, TheWarUnderWayIsTheLiveWarInEveryState)
{
    // The decoded tag, for comparison with reply fields; the requests themselves use kClan.
    const QString tag = QStringLiteral("#2PQ8");
    // The empty string stands for the gap between wars, when the live route shows none.
    for (const char *state : {"preparation", "inWar", "warEnded", ""}) {
        SCOPED_TRACE(*state ? state : "between wars");
        const std::optional<QDateTime> at = clockAtState(kClan, QString::fromLatin1(state));
        ASSERT_TRUE(at);
        const json::Document doc = wars(kClan);
        const json::Value current = json::member(doc.root(), "current");
        const std::vector<json::Element> past = ended(doc);
        ASSERT_FALSE(past.empty());

        if (!*state) {
            // Between wars: the last live war is the newest ended one.
            EXPECT_FALSE(json::isObject(current));
            // Steps back to one minute before the newest ended war finished, so that the live
            // route shows it again. The past list still comes from the reply taken at the later
            // instant, and the two must describe the same war.
            testsupport::setLiveClock(dateOf(past.front(), "endTime").value_or(QDateTime()).addSecs(-60));
            const json::Document live = liveWar(kClan);
            EXPECT_EQ(json::readText(live.root(), "state"), QStringLiteral("inWar"));
            EXPECT_EQ(json::readText(*json::member(live.root(), "opponent"), "tag"),
                      json::readText(past.front(), "opponentTag"));
            const auto liveStart = iso8601::parse(json::readText(live.root(), "startTime"));
            EXPECT_EQ(liveStart, dateOf(past.front(), "startTime"));
            EXPECT_EQ(json::readText(past.front(), "state"), QStringLiteral("warEnded"));
            // There is no current war in this state, so the comparisons below do not apply.
            continue;
        }
        // Read under the same stopped clock as the wars reply, so a difference between them cannot
        // come from time passing.
        const json::Document live = liveWar(kClan);
        ASSERT_TRUE(json::isObject(current));
        const json::Element war = *current;
        const json::Element clan = *json::member(live.root(), "clan");
        const json::Element opponent = *json::member(live.root(), "opponent");
        EXPECT_EQ(json::readText(war, "state"), QString::fromLatin1(state));
        EXPECT_EQ(json::readText(war, "clanTag"), tag);
        EXPECT_EQ(json::readText(war, "opponentTag"), json::readText(opponent, "tag"));
        EXPECT_EQ(json::toText(json::member(war, {"opponentName", "opponentClanName"})),
                  json::readText(opponent, "name"));
        EXPECT_EQ(json::readInt(war, "teamSize"), json::readInt(live.root(), "teamSize"));
        // Compared as parsed instants and not as text, so the two routes may write the same time
        // differently.
        for (const char *key : {"startTime", "endTime"})
            EXPECT_EQ(dateOf(war, key), iso8601::parse(json::readText(live.root(), key))) << key;
        EXPECT_EQ(json::readInt(war, "clanStars"), json::readInt(clan, "stars"));

        // Line by line: the same members at the same positions with the same attacks.
        const std::vector<json::Element> lines = json::objects(json::member(war, "players"));
        const std::vector<json::Element> members = json::objects(json::member(clan, "members"));
        ASSERT_EQ(lines.size(), members.size());
        qint64 liveAttacks = 0;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const json::Element member = members[i];
            // Pairs a live member with its line by map position, because the two lists need not be
            // in the same order. The equal sizes asserted above keep an extra line from going
            // unnoticed.
            const json::Element line = *std::find_if(lines.begin(), lines.end(), [&](json::Element l) {
                return json::readInt(l, "mapPosition") == json::readInt(member, "mapPosition");
            });
            EXPECT_EQ(json::readText(line, "tag"), json::readText(member, "tag"));
            // The lists are compared as sequences, so both routes must also give a member's
            // attacks in the same order.
            std::vector<std::pair<qint64, qint64>> got, expected; // order, stars
            for (const json::Element a : json::objects(json::member(line, "attackDetails")))
                got.emplace_back(json::readInt(a, "order"), json::readInt(a, "stars"));
            for (const json::Element a : json::objects(json::member(member, "attacks")))
                expected.emplace_back(json::readInt(a, "order"), json::readInt(a, "stars"));
            EXPECT_EQ(got, expected) << json::readText(member, "tag").toStdString();
            liveAttacks += qint64(expected.size());
        }
        EXPECT_EQ(json::readInt(war, "clanAttacks"), liveAttacks);
        // Wrapped in QByteArray to compare the characters; == between two C strings would compare
        // their addresses.
        if (QByteArray(state) == "preparation")
            EXPECT_EQ(liveAttacks, 0);
        else
            EXPECT_GT(liveAttacks, 0);

        // No ended war reaches into the live war's preparation.
        const auto preparation = iso8601::parse(json::readText(live.root(), "preparationStartTime"));
        ASSERT_TRUE(preparation);
        // Strictly before: a war that ended at the very moment the preparation began would fail.
        for (const json::Element e : past)
            EXPECT_LT(dateOf(e, "endTime").value_or(QDateTime()), *preparation);
    }
}

TEST_F(WarRoutesTest, LeagueWarsAllowOneAttackAndCarryTheirRound)
{
    std::map<QString, int> leagueWars; // by upper-cased war type
    const json::Document doc = wars(kClan);
    for (const json::Element war : ended(doc)) {
        // Upper-casing merges spellings that differ only in case, so the final count is of really
        // different names.
        const QString type = json::readText(war, "warType").toUpper();
        if (type != "CWL" && type != "WARLEAGUE" && type != "LEAGUE")
            continue;
        ++leagueWars[type];
        const qint64 round = json::readInt(war, "round");
        EXPECT_TRUE(round >= 1 && round <= 7) << round;
        EXPECT_EQ(json::readInt(war, "attacksPerMember"), 1);
        EXPECT_TRUE(json::readInt(war, "teamSize") == 15 || json::readInt(war, "teamSize") == 30);
        EXPECT_TRUE(json::member(war, "leagueGroup").has_value());
    }
    // Also fails when the history holds no league war at all, in which case the loop would have
    // checked nothing.
    EXPECT_GE(leagueWars.size(), 2u); // the type is written in more than one way
}

TEST_F(WarRoutesTest, ErrorsCarryAStatusAndAReason)
{
    struct Case {
        const char *route;
        int status;
        const char *reason;
    };
    // The from values fail in different ways: "2026-13-01" has the right shape but no such month,
    // and "yesterday" has no date shape at all. A tag of "%20" is blank once decoded.
    const Case cases[] = {
        {"/clans/%23ZZZZ9999/wars", 404, "CLAN_NOT_FOUND"},
        {"/clans/%23ZZZZ9999/wars?from=2026-01-01", 404, "CLAN_NOT_FOUND"},
        {"/clans/%232PQ8/wars?from=2026-13-01", 400, "INVALID_FROM"},
        {"/clans/%232PQ8/wars?from=yesterday", 400, "INVALID_FROM"},
        {"/clans/%20/wars", 400, "INVALID_TAG"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.route);
        // The blank tag is sent to the registering POST route, while the other rows read with GET.
        const QByteArray verb = QByteArray(c.reason) == "INVALID_TAG" ? "POST" : "GET";
        const Reply r = send(verb, QString::fromLatin1(c.route));
        EXPECT_EQ(r.status, c.status);
        const json::Document body = json::Document::parseOrNull(r.body.toStdString());
        EXPECT_EQ(json::readText(body.root(), "reason"), QString::fromLatin1(c.reason));
        EXPECT_FALSE(json::readText(body.root(), "message").isEmpty());
    }
}

TEST_F(WarRoutesTest, TheClientShowsTheUnknownClanMessage)
{
    AppConfig::setApiBaseUrl(testsupport::apiBaseUrl());
    L10n::setLang(QStringLiteral("en"));
    ApiClient client;
    std::optional<ApiException> failure;
    // The exception is copied out so that the language can be put back before anything is checked.
    // If nothing is thrown, failure stays empty and the assertion below reports it.
    try {
        testsupport::await(client.get(QStringLiteral("/clans/%23ZZZZ9999/wars")));
    } catch (const ApiException &e) {
        failure = e;
    }
    // Comes before the fatal assertion, which would otherwise leave the test with English still
    // set. The message is therefore read with Portuguese as the language.
    L10n::setLang(QStringLiteral("pt"));
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->message(), QStringLiteral("Clã não encontrado"));
    EXPECT_EQ(failure->statusCode(), 404);
    EXPECT_EQ(failure->reason(), QStringLiteral("CLAN_NOT_FOUND"));
}

TEST_F(WarRoutesTest, TagsInThePathAreNormalised)
{
    // The variants try lower case, a missing "#", and surrounding blanks with mixed case. They
    // must give the same bytes as this spelling, not merely a reply for the same clan.
    const QByteArray canonical = get(QStringLiteral("/clans/%232PQ8/wars")).body;
    for (const char *spelling : {"%232pq8", "2PQ8", "%20%232Pq8%20"}) {
        SCOPED_TRACE(spelling);
        const Reply r =
            get(QStringLiteral("/clans/") + QString::fromLatin1(spelling) + QStringLiteral("/wars"));
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(r.body, canonical);
    }
}

TEST_F(WarRoutesTest, RegisteringAClanGivesItWarsOnce)
{
    const QString tag = freshTag();
    QString encoded = tag;
    encoded.replace(u'#', QStringLiteral("%23"));
    // Written in lower case with "o" for zeros, it still names the same clan.
    QString typed = encoded.toLower();
    // The "%23" escape contains no zero, so it survives this: "%2308PY0L2Q" becomes "%23o8pyol2q".
    typed.replace(u'0', u'o');
    // The clan must be unknown at first, and this read must not create it, or the POST below would
    // not report a new registration.
    ASSERT_EQ(get(QStringLiteral("/clans/") + encoded + QStringLiteral("/wars")).status, 404);

    const Reply first = send("POST", QStringLiteral("/clans/") + typed + QStringLiteral("/wars"));
    ASSERT_EQ(first.status, 200) << first.body.constData();
    const json::Document firstBody = json::Document::parseOrNull(first.body.toStdString());
    EXPECT_TRUE(json::toBool(json::member(firstBody.root(), "ok")));
    // The reply gives the canonical tag, with upper case and zeros, although the request used the
    // typed form.
    EXPECT_EQ(json::readText(firstBody.root(), "clanTag"), tag);
    EXPECT_TRUE(json::toBool(json::member(firstBody.root(), "registered")));

    // The other spelling is used on purpose: it must find the clan registered through the typed
    // one. The repeat still succeeds but reports registered as false.
    const Reply again = send("POST", QStringLiteral("/clans/") + encoded + QStringLiteral("/wars"));
    const json::Document againBody = json::Document::parseOrNull(again.body.toStdString());
    EXPECT_EQ(again.status, 200);
    // The fallback is true, so a reply that lacks the field fails instead of passing as false.
    EXPECT_FALSE(json::toBool(json::member(againBody.root(), "registered"), true));

    const json::Document doc = wars(encoded);
    const std::vector<json::Element> records = ended(doc);
    ASSERT_GT(records.size(), 30u);
    for (const json::Element war : records) {
        EXPECT_EQ(json::readText(war, "clanTag"), tag);
        // mid(1) drops the "#", which war keys do not carry.
        EXPECT_TRUE(json::readText(war, "warKey").startsWith(tag.mid(1)));
    }
    // Generated once: a later request gives the same records.
    const json::Document later = wars(encoded);
    EXPECT_EQ(later.compact(), doc.compact());
}

TEST_F(WarRoutesTest, ScenariosAndTheLogCoverTheWarRoutes)
{
    // The scenario names the path with "/api" and without a query, yet it applies to a request
    // that has one. It answers one request; the identical second one reaches the normal route.
    testsupport::addScenario({{"method", "GET"},
                              {"path", "/api/clans/%232PQ8/wars"},
                              {"status", 503},
                              {"reason", "upstreamUnavailable"}});
    EXPECT_EQ(get(QStringLiteral("/clans/%232PQ8/wars?from=2026-01-05")).status, 503);
    EXPECT_EQ(get(QStringLiteral("/clans/%232PQ8/wars?from=2026-01-05")).status, 200);

    const QList<testsupport::LoggedRequest> log = testsupport::requestLog();
    // The log covers the whole test, so another request added above would change this count. The
    // request answered by the scenario is logged too.
    ASSERT_EQ(log.size(), 2);
    for (const testsupport::LoggedRequest &entry : log) {
        EXPECT_EQ(entry.method, QStringLiteral("GET"));
        // The logged path keeps its percent-encoding, and the query is held apart from it without
        // the "?".
        EXPECT_EQ(entry.path, QStringLiteral("/api/clans/%232PQ8/wars"));
        EXPECT_EQ(entry.query, QStringLiteral("from=2026-01-05"));
    }
}

} // namespace

} // namespace war_routes_test
