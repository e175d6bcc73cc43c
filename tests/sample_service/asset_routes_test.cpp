/*
 * Checks the pictures that the sample service serves: badges and league icons. Addresses are taken
 * from profile and search replies, cut down to a route by routeOf and fetched again, so the names
 * the service hands out are tested together with the files behind them. Sizes are read straight
 * from the PNG header, without decoding any picture.
 */
#include "core/json/json_document.h"
#include "core/json/json_read.h"
#include "support/sample_service.h"

#include <gtest/gtest.h>

#include <QSize>
#include <QtEndian>

namespace asset_routes_test {

namespace {

using Reply = testsupport::ServiceReply;

Reply get(const QString &route)
{
    return testsupport::sendToApi("GET", route);
}

// The picture's size from its PNG header; invalid when the bytes are no PNG.
QSize pngSize(const QByteArray &bytes)
{
    // The length is given explicitly, so exactly these eight bytes are compared.
    static const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
    // The 24 bytes are the signature (8), the chunk's length (4), its type IHDR (4), and width and
    // height (4 each). The size test comes first, so the reads at offsets 16 and 20 stay within
    // the data.
    if (bytes.size() < 24 || !bytes.startsWith(signature) || bytes.mid(12, 4) != "IHDR")
        return {};
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
    return QSize(int(qFromBigEndian<quint32>(data + 16)), int(qFromBigEndian<quint32>(data + 20)));
}

// The route under the API base of an address the service sent.
QString routeOf(const QString &address)
{
    // An address outside the API base is reported here; the text returned is then not a usable
    // route.
    const QString base = testsupport::apiBaseUrl();
    EXPECT_TRUE(address.startsWith(base)) << address.toStdString();
    return address.mid(base.size());
}

class AssetRoutesTest : public ::testing::Test {
protected:
    void SetUp() override { testsupport::resetService(); }
};

} // namespace

TEST_F(AssetRoutesTest, EveryPictureAProfileNamesIsAPngOfItsNamedSize)
{
    const Reply clan = get(QStringLiteral("/clans/%232PQ8/profile"));
    ASSERT_EQ(clan.status, 200);
    const json::Document doc = json::Document::parseOrNull(clan.body.toStdString());
    const json::Value badges = json::member(doc.root(), "badgeUrls");
    const json::Value warIcons = json::member(*json::member(doc.root(), "warLeague"), "iconUrls");
    const auto members = json::objects(json::member(doc.root(), "memberList"));
    // The league icons come from the first member, so an empty list has to stop the test before
    // front() is called.
    ASSERT_FALSE(members.empty());
    const json::Value leagueIcons = json::member(*json::member(members.front(), "league"), "iconUrls");

    struct Case {
        json::Value pictures;
        const char *key;
        int side;
    };
    // The same key means different sides in different sets: "small" is 70 for a badge but 72 for a
    // league icon.
    const Case cases[] = {
        {badges, "small", 70},      {badges, "medium", 200},      {badges, "large", 512},
        {warIcons, "tiny", 36},     {warIcons, "small", 72},      {warIcons, "medium", 288},
        {leagueIcons, "small", 72}, {leagueIcons, "medium", 288},
    };
    for (const Case &c : cases) {
        const QString address = json::readText(*c.pictures, c.key);
        SCOPED_TRACE(address.toStdString());
        const Reply picture = get(routeOf(address));
        EXPECT_EQ(picture.status, 200);
        EXPECT_EQ(pngSize(picture.body), QSize(c.side, c.side));
    }
}

TEST_F(AssetRoutesTest, BadgesAreTheSameBytesEveryTimeAndDifferBetweenClans)
{
    const Reply first = get(QStringLiteral("/assets/badges/70/2PQ8.png"));
    const Reply again = get(QStringLiteral("/assets/badges/70/2PQ8.png"));
    ASSERT_EQ(first.status, 200);
    EXPECT_EQ(first.body, again.body);

    const Reply hits = get(QStringLiteral("/clans/search?q=a"));
    const json::Document list = json::Document::parseOrNull(hits.body.toStdString());
    const auto clans = json::objects(list.root());
    // The second hit is used as the other clan, so two are needed.
    ASSERT_GE(clans.size(), 2u);
    const Reply other = get(routeOf(json::readText(clans[1], "badgeUrl")));
    ASSERT_EQ(other.status, 200);
    // Both badges have a side of 70, so the difference checked next lies in the picture and not in
    // its size.
    EXPECT_EQ(pngSize(other.body), QSize(70, 70));
    EXPECT_NE(other.body, first.body);
}

TEST_F(AssetRoutesTest, SidesAreLimitedAndPathsOfAnotherFormAreNotFound)
{
    // A side beyond the limits is clamped and still answered with a picture: 4000 becomes 512 and
    // 1 becomes 8, while 36 lies between them and is kept.
    EXPECT_EQ(pngSize(get(QStringLiteral("/assets/badges/4000/2PQ8.png")).body), QSize(512, 512));
    EXPECT_EQ(pngSize(get(QStringLiteral("/assets/leagues/gold-2-1.png")).body), QSize(8, 8));
    EXPECT_EQ(pngSize(get(QStringLiteral("/assets/leagues/legend-36.png")).body), QSize(36, 36));

    // Each path breaks the form in one way, such as an unknown clan, a side that is no number,
    // another file type or a capital letter in the league's name.
    for (const char *route :
         {"/assets/badges/70/NOSUCH.png", "/assets/badges/big/2PQ8.png", "/assets/badges/70/2PQ8.gif",
          "/assets/leagues/Gold-72.png", "/assets/war-leagues/cwl-3-72.jpg", "/assets/unknown/x-72.png"}) {
        SCOPED_TRACE(route);
        EXPECT_EQ(get(QLatin1String(route)).status, 404);
    }
}

} // namespace asset_routes_test
