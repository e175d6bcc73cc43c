/*
 * Drives the sample service over HTTP and checks player verification, the tagging of attacks in
 * wars, leadership and attack history. A tagging runs through a chain: tokenOf computes a player's
 * token, the verify route exchanges it for a proof, and the attack-info route takes that proof
 * together with the editor's tag. The tests then read the clan and player routes again to see what
 * was stored. Expected values are mostly derived from the service's own profile and war replies.
 * The fixture resets the service before each test, since taggings would otherwise carry over.
 */
#include "core/json/json_document.h"
#include "core/json/json_read.h"
#include "core/time/iso8601.h"
#include "support/sample_service.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSet>
#include <QUrl>

namespace account_routes_test {

namespace {

using Reply = testsupport::ServiceReply;

// A raw # would start the fragment of a URL and never reach the service, so "#2PQ8" has to travel
// as "%232PQ8".
QString encoded(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// The service's documented in-game token of a player.
QString tokenOf(const QString &tag)
{
    quint64 hash = 0xCBF29CE484222325ull;
    for (const char c : QByteArray("tarvok-token|") + tag.toUtf8()) {
        // The cast keeps a byte above 127 from being sign-extended over the upper bits where char
        // is signed. The multiplication below wraps modulo 2^64, which unsigned arithmetic
        // defines.
        hash ^= quint8(c);
        hash *= 0x100000001B3ull;
    }
    // Padding to 16 digits comes before the cut to 8. Without it a hash with leading zero digits
    // would lose them, and the cut would take digits from further right.
    return QStringLiteral("%1").arg(hash, 16, 16, QLatin1Char('0')).left(8);
}

// Sends any verb with any body and blocks until the reply has finished. The body goes out as it
// is, so the tests can also send text that is not JSON under the JSON content type.
Reply send(const QByteArray &verb, const QString &route, const QByteArray &body)
{
    QNetworkAccessManager manager;
    // The route is percent-encoded already, so it is parsed as encoded text and its %23 stays an
    // escape.
    QNetworkRequest request(
        QUrl::fromEncoded((testsupport::apiBaseUrl() + route).toUtf8(), QUrl::StrictMode));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    // A stalled request is aborted after 30 seconds, which also emits finished and so ends the
    // loop below.
    request.setTransferTimeout(30000);
    QNetworkReply *reply = manager.sendCustomRequest(request, verb, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    // Without an HTTP answer the attribute is invalid and the status becomes 0, which matches no
    // expected status. The body must be read before the reply is deleted.
    Reply out{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
    delete reply;
    return out;
}

// Gives an empty text for a body that does not parse or has no reason, so tables can expect "" for
// accepted requests.
QString reasonOf(const Reply &r)
{
    const auto doc = json::Document::parse(r.body.toStdString());
    return doc ? json::readText(doc->root(), "reason") : QString();
}

struct Member {
    QString tag;
    QString role;
};

class AccountRoutesTest : public ::testing::Test {
protected:
    void SetUp() override { testsupport::resetService(); }

    // Fetches a route that must answer 200. A helper that returns a value cannot use ASSERT, so
    // after a failure the test goes on with whatever parseOrNull makes of the body.
    json::Document ok(const QString &route)
    {
        const Reply r = testsupport::sendToApi("GET", route);
        EXPECT_EQ(r.status, 200) << route.toStdString() << ": " << r.body.constData();
        return json::Document::parseOrNull(r.body.toStdString());
    }

    // Keeps the order of the profile, on which the tests rely: they take index 0 as a leader and
    // indexes 4 and 5 as two different players.
    QList<Member> members()
    {
        const json::Document clan = ok(QStringLiteral("/clans/%232PQ8/profile"));
        QList<Member> out;
        for (const json::Element m : json::objects(json::member(clan.root(), "memberList")))
            out.append({json::readText(m, "tag"), json::readText(m, "role")});
        return out;
    }

    // The clan's ended wars, newest first.
    std::vector<json::Element> wars(const json::Document &reply)
    {
        // Either level may be missing; an absent "ended" leads to an empty value and so to no
        // wars.
        const json::Value ended = json::member(reply.root(), "ended");
        return json::objects(ended ? json::member(*ended, "wars") : json::Value());
    }

    static QSet<QString> playersOf(json::Element war)
    {
        QSet<QString> out;
        for (const json::Element line : json::objects(json::member(war, "players")))
            out.insert(json::readText(line, "tag"));
        return out;
    }

    // The token is put into the JSON text unescaped, which suits the hexadecimal digits of
    // tokenOf.
    static Reply verify(const QString &tag, const QString &token)
    {
        return send("POST", QStringLiteral("/players/") + encoded(tag) + QStringLiteral("/verify"),
                    QByteArrayLiteral(R"({"token":")") + token.toUtf8() + "\"}");
    }
    // Runs the whole exchange for a player. A failed verification is reported here and yields an
    // empty proof, which the tagging route then refuses as missing credentials.
    static QString proofFor(const QString &tag)
    {
        const Reply r = verify(tag, tokenOf(tag));
        EXPECT_EQ(r.status, 200) << r.body.constData();
        const auto doc = json::Document::parse(r.body.toStdString());
        return doc ? json::readText(doc->root(), "proof") : QString();
    }
    // Tries to tag one player's line in a war on behalf of an editor. The tags themselves are
    // fixed and valid, so the outcome depends on the war, the player, the editor and the proof.
    // The path carries the player without the leading #, while the editor keeps it in the body.
    static Reply tag(const QString &warKey, const QString &player, const QString &editor,
                     const QString &proof)
    {
        const QByteArray body = QByteArrayLiteral(R"({"army":"hybrid","baseStyle":"ring","editorTag":")") +
                                editor.toUtf8() + R"(","editorProof":")" + proof.toUtf8() + "\"}";
        return send("PUT",
                    QStringLiteral("/wars/") + warKey + QStringLiteral("/players/") + encoded(player.mid(1)) +
                        QStringLiteral("/attack-info"),
                    body);
    }
};

} // namespace

TEST_F(AccountRoutesTest, VerificationIssuesAProofForThePlayersOwnTokenOnly)
{
    const QString player = members().value(4).tag;
    const Reply accepted = verify(player, tokenOf(player));
    ASSERT_EQ(accepted.status, 200) << accepted.body.constData();
    const json::Document doc = json::Document::parseOrNull(accepted.body.toStdString());
    EXPECT_EQ(json::readText(doc.root(), "tag"), player);
    EXPECT_FALSE(json::readText(doc.root(), "proof").isEmpty());
    const auto expiresAt = iso8601::parse(json::readText(doc.root(), "expiresAt"));
    ASSERT_TRUE(expiresAt.has_value());
    // The bound is a lower one: a proof must stay valid for more than 29 days from now.
    EXPECT_GT(*expiresAt, QDateTime::currentDateTimeUtc().addDays(29));
    // Every verification issues a proof of its own.
    EXPECT_NE(proofFor(player), json::readText(doc.root(), "proof"));

    struct Case {
        const char *name;
        QString tag;
        QByteArray body;
        int status;
        const char *reason;
    };
    // The unknown player also sends a wrong token, so its 404 shows that the tag is looked up
    // before the token is judged. A token of blanks and a body that is not JSON both count as a
    // missing token.
    const Case cases[] = {
        {"another player's token", player, R"({"token":")" + tokenOf(members().value(5).tag).toUtf8() + "\"}",
         403, "invalidToken"},
        {"no token", player, R"({"token":"  "})", 400, "missingToken"},
        {"no object", player, "token", 400, "missingToken"},
        {"unknown player", QStringLiteral("#QQQQQQQQQ"), R"({"token":"abc"})", 404, "PLAYER_NOT_FOUND"},
    };
    for (const Case &c : cases) {
        const Reply r =
            send("POST", QStringLiteral("/players/") + encoded(c.tag) + QStringLiteral("/verify"), c.body);
        EXPECT_EQ(r.status, c.status) << c.name;
        EXPECT_EQ(reasonOf(r), QString::fromLatin1(c.reason)) << c.name;
    }
}

TEST_F(AccountRoutesTest, AttackInfoIsAcceptedFromPlayersAndLeadershipAndRefusedWithItsReason)
{
    const QList<Member> all = members();
    const json::Document reply = ok(QStringLiteral("/clans/%232PQ8/wars"));
    const std::vector<json::Element> ended = wars(reply);
    // The first and the last war must be far apart: one is still open to tagging, the other
    // locked.
    ASSERT_GE(ended.size(), 20u);
    const json::Element recent = ended.front();
    const json::Element old = ended.back(); // weeks ago
    const QString recentKey = json::readText(recent, "warKey");
    const QString oldKey = json::readText(old, "warKey");
    const QSet<QString> players = playersOf(recent);
    const QString target = json::readText(json::objects(json::member(recent, "players")).front(), "tag");

    // Picks the editors from live data. The player fought in the recent war but is not the target,
    // so the accepted case tags somebody else's line. The outsider must be a plain member, because
    // a leader may tag without having taken part.
    QString player, outsider, leader;
    for (const Member &m : all) {
        if (players.contains(m.tag) && m.tag != target && player.isEmpty())
            player = m.tag;
        if (!players.contains(m.tag) && m.role == QLatin1String("member") && outsider.isEmpty())
            outsider = m.tag;
    }
    leader = all.value(0).tag;
    // Without both editors the refusals below would fail or pass for the wrong reason, so the test
    // stops here.
    ASSERT_FALSE(player.isEmpty());
    ASSERT_FALSE(outsider.isEmpty());
    const QString playerProof = proofFor(player);
    const QString outsiderProof = proofFor(outsider);
    const QString leaderProof = proofFor(leader);
    const QString oldTarget = json::readText(json::objects(json::member(old, "players")).front(), "tag");

    struct Case {
        const char *name;
        QString warKey, target, editor, proof;
        int status;
        const char *reason;
    };
    // Each refused row departs from an accepted one in as few points as possible. The old war is
    // tried with a leader and a player of that war, so only its age can explain "locked". The
    // outsider's proof appears twice: under the player's tag it is invalid, under its own tag it
    // is valid but gives no right to this war.
    const Case cases[] = {
        {"player of the war", recentKey, target, player, playerProof, 200, ""},
        {"leader", recentKey, target, leader, leaderProof, 200, ""},
        {"lower-case editor tag", recentKey, target, player.toLower(), playerProof, 200, ""},
        {"no proof", recentKey, target, player, QString(), 401, "missingCredentials"},
        {"no editor", recentKey, target, QString(), playerProof, 401, "missingCredentials"},
        {"forged proof", recentKey, target, player, QStringLiteral("vp1.forged"), 401, "invalidProof"},
        {"someone else's proof", recentKey, target, player, outsiderProof, 401, "invalidProof"},
        {"not in the war", recentKey, target, outsider, outsiderProof, 401, "notParticipant"},
        {"old war", oldKey, oldTarget, leader, leaderProof, 401, "locked"},
        {"unknown war", QStringLiteral("2PQ80001010000"), target, player, playerProof, 404, "notFound"},
        {"player not in the war", recentKey, QStringLiteral("#QQQQQQQQQ"), player, playerProof, 404,
         "notFound"},
    };
    for (const Case &c : cases) {
        const Reply r = tag(c.warKey, c.target, c.editor, c.proof);
        EXPECT_EQ(r.status, c.status) << c.name << ": " << r.body.constData();
        EXPECT_EQ(reasonOf(r), QString::fromLatin1(c.reason)) << c.name;
        // A 401 must also carry a message that is not empty, besides the reason that programs
        // compare.
        if (c.status == 401) {
            const auto doc = json::Document::parse(r.body.toStdString());
            ASSERT_TRUE(doc) << c.name;
            EXPECT_FALSE(json::readText(doc->root(), "message").isEmpty()) << c.name;
        }
    }
    // A body that is no object.
    EXPECT_EQ(send("PUT",
                   QStringLiteral("/wars/") + recentKey + QStringLiteral("/players/") + target.mid(1) +
                       QStringLiteral("/attack-info"),
                   "army=hybrid")
                  .status,
              400);
}

// The player's line of the war with that key on the clan wars route, or none.
std::optional<json::Element> lineIn(const json::Document &clanWars, const QString &warKey, const QString &player)
{
    std::vector<json::Element> all;
    if (const json::Value ended = json::member(clanWars.root(), "ended"))
        all = json::objects(json::member(*ended, "wars"));
    // The war under way may be missing or null, so it is dereferenced only once it is known to be
    // an object.
    if (const json::Value current = json::member(clanWars.root(), "current"); json::isObject(current))
        all.push_back(*current);
    for (const json::Element war : all) {
        if (json::readText(war, "warKey") != warKey)
            continue;
        for (const json::Element line : json::objects(json::member(war, "players"))) {
            if (json::readText(line, "tag") == player)
                return line;
        }
    }
    // Reached both when no war has the key and when the war has no line for the player.
    return std::nullopt;
}

// "army" and "baseStyle" of a line: the text, "null" for a null, "-" when missing.
std::pair<QString, QString> tagsOf(std::optional<json::Element> line)
{
    // The readers take a null member for a missing one: the text tells them apart.
    const std::string text = line ? json::compact(*line) : std::string();
    // A present value is returned as text. Otherwise the compact form, which has no spaces, is
    // searched for the key followed by null: {"army":null} gives "null" and {} gives "-".
    const auto one = [&line, &text](const std::string &key) {
        if (const json::Value v = line ? json::member(*line, key) : json::Value())
            return json::toText(v);
        return text.find('"' + key + "\":null") != std::string::npos ? QStringLiteral("null")
                                                                      : QStringLiteral("-");
    };
    return {one("army"), one("baseStyle")};
}

// Tags lines through the service and reads them back on both routes after each step. The steps
// build on each other, so their order matters: three accepted taggings, refused values, a refused
// editor, then the reset.
TEST_F(AccountRoutesTest, AcceptedTagsAreServedInThePlayersLineOnEveryWarRouteUntilAReset)
{
    const json::Document before = ok(QStringLiteral("/clans/%232PQ8/wars"));
    // The newest ended war, and the war under way when there is one.
    QList<std::pair<QString, QString>> targets; // war key, player
    const json::Element recent = wars(before).front();
    const std::vector<json::Element> recentLines = json::objects(json::member(recent, "players"));
    // One line is tagged and a second one serves as the control that must not change.
    ASSERT_GE(recentLines.size(), 2u);
    targets.append({json::readText(recent, "warKey"), json::readText(recentLines[0], "tag")});
    if (const json::Value current = json::member(before.root(), "current"); json::isObject(current))
        targets.append({json::readText(*current, "warKey"),
                        json::readText(json::objects(json::member(*current, "players")).front(), "tag")});
    const QString untouched = json::readText(recentLines[1], "tag");
    // Taken before the first tagging, as the value to compare with later.
    const std::pair<QString, QString> untouchedTags = tagsOf(lineIn(before, targets[0].first, untouched));
    const QString leaderProof = proofFor(members().value(0).tag);

    // The army and base arguments are raw JSON, quotes included, so the same helper can send a
    // text, null, a number or an array. The player's tag goes into the path in lower case, which
    // the service must accept as well.
    const auto put = [&](const std::pair<QString, QString> &target, const QByteArray &army,
                         const QByteArray &base) {
        const QByteArray body = R"({"army":)" + army + R"(,"baseStyle":)" + base + R"(,"editorTag":")" +
                                members().value(0).tag.toUtf8() + R"(","editorProof":")" +
                                leaderProof.toUtf8() + "\"}";
        return send("PUT",
                    QStringLiteral("/wars/") + target.first + QStringLiteral("/players/") +
                        target.second.mid(1).toLower() + QStringLiteral("/attack-info"),
                    body);
    };
    // Every route that serves the player's line of that war.
    const auto served = [&](const std::pair<QString, QString> &target) {
        // Holds two entries in a fixed order: the line on the clan's wars route, then the one on
        // the player's own route.
        QList<std::pair<QString, QString>> out;
        out.append(tagsOf(lineIn(ok(QStringLiteral("/clans/%232PQ8/wars")), target.first, target.second)));
        std::optional<json::Element> own;
        const json::Document player = ok(QStringLiteral("/players/") + encoded(target.second));
        for (const json::Element line : json::objects(player.root())) {
            // If no line has the war's key, own stays empty and tagsOf reports "-" for both tags,
            // which no expectation below matches.
            if (json::readText(line, "warKey") == target.first)
                own = line;
        }
        out.append(tagsOf(own));
        return out;
    };
    // Builds the expectation for served: the same pair once for each of its two routes.
    const auto both = [](const char *army, const char *base) {
        const std::pair<QString, QString> one{QString::fromLatin1(army), QString::fromLatin1(base)};
        return QList<std::pair<QString, QString>>{one, one};
    };

    for (const auto &target : targets) {
        const std::string name = (target.first + u' ' + target.second).toStdString();
        // Stops the test on failure, since the reads that follow would only repeat the same error.
        ASSERT_EQ(put(target, R"("super-bowler")", R"("ring")").status, 200) << name;
        EXPECT_EQ(served(target), both("super-bowler", "ring")) << name;
        // A later tagging replaces the earlier; an empty or null tag clears it.
        ASSERT_EQ(put(target, R"("root-rider")", R"("")").status, 200) << name;
        // The empty base style sent above is stored as no tag and served as null, not as an empty
        // text.
        EXPECT_EQ(served(target), both("root-rider", "null")) << name;
        ASSERT_EQ(put(target, "null", R"("box-2")").status, 200) << name;
        EXPECT_EQ(served(target), both("null", "box-2")) << name;
    }
    // The other lines of the war keep what they had.
    EXPECT_EQ(tagsOf(lineIn(ok(QStringLiteral("/clans/%232PQ8/wars")), targets[0].first, untouched)),
              untouchedTags);

    // Tags that are not slugs are refused and change nothing.
    const QByteArray hostile[] = {
        R"("../../etc")", R"("Super Bowler")", R"("-hybrid")", R"("root--rider")", R"(12)", R"({"a":1})",
        R"(["hybrid"])",  R"(true)",
        "\"" + QByteArray(101, 'a') + "\"",
    };
    // Each value is tried once as army and once as base style, with a valid partner, so neither
    // field can hide behind the check of the other.
    for (const QByteArray &value : hostile) {
        const Reply asArmy = put(targets[0], value, R"("ring")");
        EXPECT_EQ(asArmy.status, 400) << value.constData();
        EXPECT_EQ(reasonOf(asArmy), QStringLiteral("invalidBody")) << value.constData();
        EXPECT_EQ(put(targets[0], R"("hybrid")", value).status, 400) << value.constData();
    }
    // A slug of 100 characters is accepted while the one of 101 above is refused, which fixes the
    // limit from both sides.
    EXPECT_EQ(put(targets[0], "\"" + QByteArray(100, 'a') + "\"", R"("box-2")").status, 200);
    EXPECT_EQ(served(targets[0]), both(QByteArray(100, 'a').constData(), "box-2"));

    // A refused editor changes nothing.
    QString outsider;
    const QSet<QString> players = playersOf(recent);
    for (const Member &m : members()) {
        if (!players.contains(m.tag) && m.role == QLatin1String("member"))
            outsider = m.tag;
    }
    ASSERT_FALSE(outsider.isEmpty());
    // The outsider holds a valid proof of its own, so the refusal comes from its missing right to
    // this war.
    EXPECT_EQ(tag(targets[0].first, targets[0].second, outsider, proofFor(outsider)).status, 401);
    EXPECT_EQ(served(targets[0]), both(QByteArray(100, 'a').constData(), "box-2"));

    // A reset service holds its generated data again.
    testsupport::resetService();
    const json::Document after = ok(QStringLiteral("/clans/%232PQ8/wars"));
    // The comparison is with the first reply, because generated lines may carry tags of their own
    // and need not be empty.
    EXPECT_EQ(tagsOf(lineIn(after, targets[0].first, targets[0].second)),
              tagsOf(lineIn(before, targets[0].first, targets[0].second)));
}

TEST_F(AccountRoutesTest, LeadershipFollowsTheRolesOfTheClanProfile)
{
    int leaders = 0;
    for (const Member &m : members()) {
        const json::Document r =
            ok(QStringLiteral("/clans/%232PQ8/leadership?playerTag=") + encoded(m.tag.toLower()));
        const bool expected = m.role == QLatin1String("leader") || m.role == QLatin1String("coLeader");
        // The fallback is the opposite of the expected value, so a reply without the field fails
        // instead of agreeing by chance.
        EXPECT_EQ(json::toBool(json::member(r.root(), "isLeaderOrCoLeader"), !expected), expected)
            << m.tag.toStdString() << " " << m.role.toStdString();
        leaders += expected ? 1 : 0;
    }
    // At least two members must lead, or the loop could pass having hardly tried the positive
    // answer.
    EXPECT_GE(leaders, 2);
    // An unknown player is answered with false, not with an error. The fallback is true, so a
    // missing field would fail.
    EXPECT_FALSE(
        json::toBool(json::member(ok(QStringLiteral("/clans/%232PQ8/leadership?playerTag=%23QQQQ")).root(),
                                  "isLeaderOrCoLeader"),
                     true));
    EXPECT_EQ(testsupport::sendToApi("GET", QStringLiteral("/clans/%232PQ8/leadership")).status, 400);
    EXPECT_EQ(
        testsupport::sendToApi("GET", QStringLiteral("/clans/%23QQQQ/leadership?playerTag=%23A")).status,
        404);
}

// Rebuilds the history from the clan's wars and compares it with the route's answer, so order and
// content must both agree.
TEST_F(AccountRoutesTest, AttackHistoryHoldsEachKnownPlayersAttacksInWarsOfTheSize)
{
    const QList<Member> all = members();
    const json::Document reply = ok(QStringLiteral("/clans/%232PQ8/wars"));
    // The attacks of the first players in five-a-side wars, by tag, newest war first.
    QMap<QString, QList<std::array<qint64, 4>>> expected;
    // The empty lists serve two ends: they name the players to collect, and they let a player
    // without such attacks be expected as an empty array.
    for (const Member &m : all.mid(0, 6))
        expected.insert(m.tag, {});
    for (const json::Element war : wars(reply)) {
        if (json::readInt(war, "teamSize") != 5)
            continue;
        for (const json::Element line : json::objects(json::member(war, "players"))) {
            const QString t = json::readText(line, "tag");
            if (!expected.contains(t))
                continue;
            for (const json::Element a : json::objects(json::member(line, "attackDetails"))) {
                // Wars are visited newest first, so stopping at 50 keeps a player's latest attacks
                // and drops the older ones.
                if (expected[t].size() < 50)
                    expected[t].append({json::readInt(a, "stars"), json::readInt(a, "duration"),
                                        json::readInt(a, "clanOrder"), json::readInt(a, "clanAttackCount")});
            }
        }
    }

    // The unknown tag rides along with the known ones and must not spoil the answer for them. The
    // tags are sent in lower case, joined by commas that are percent-encoded too.
    QStringList tags = expected.keys();
    tags.append(QStringLiteral("#QQQQQQQQQ"));
    const json::Document history = ok(QStringLiteral("/players/attack-history?tags=") +
                                      encoded(tags.join(u',').toLower()) + QStringLiteral("&teamSize=5"));
    const json::Value players = json::member(history.root(), "players");
    ASSERT_TRUE(json::isObject(players));
    qsizetype attacks = 0;
    for (const QString &t : expected.keys()) {
        // The reply is keyed by the tag in its usual upper case although the request used lower
        // case.
        const json::Value list = json::member(*players, t.toStdString());
        ASSERT_TRUE(json::isArray(list)) << t.toStdString();
        QList<std::array<qint64, 4>> got;
        for (const json::Element a : json::objects(list)) {
            // Checked for its type only; the values compared below are the four integers of each
            // attack.
            EXPECT_TRUE(json::isNumber(json::member(a, "destructionPercentage")));
            got.append({json::readInt(a, "stars"), json::readInt(a, "duration"),
                        json::readInt(a, "clanOrder"), json::readInt(a, "clanAttackCount")});
        }
        EXPECT_EQ(got, expected.value(t)) << t.toStdString();
        attacks += got.size();
    }
    // If each list were empty the comparisons would all hold, so at least one attack must have
    // been seen.
    EXPECT_GT(attacks, 0);
    // An unknown player is left out of the reply, unlike a known one without attacks, who has an
    // empty list.
    EXPECT_FALSE(json::member(*players, "#QQQQQQQQQ").has_value());
    EXPECT_EQ(testsupport::sendToApi("GET", QStringLiteral("/players/attack-history?tags=%23A&teamSize=big"))
                  .status,
              400);
}

} // namespace account_routes_test
