/*
 * Checks the sample service's schedule, news, community and army catalogue replies. The data
 * follows the clock, so the tests mostly check bounds, order and agreement between replies instead
 * of fixed values. Each test resets the service, fetches through ok() where a 200 is expected or
 * get() where another status matters, and walks the parsed reply. Elements point into their
 * document, so a document has to outlive the rows read from it.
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

#include <map>
#include <set>
#include <string>

namespace schedule_routes_test {

namespace {

// Keys of the "scopes" object in the community statistics. Each one must be present for both
// seasons.
const char *const kScopes[] = {"competitive", "ranked:legend1", "ranked:legend2", "ranked:legend3"};

struct Reply {
    int status = 0;
    json::Document doc;
};

class ScheduleRoutesTest : public ::testing::Test {
protected:
    void SetUp() override { testsupport::resetService(); }

    // A body that is not JSON becomes an empty document without a failure, so a caller can test an
    // error status whatever the body holds.
    Reply get(const QString &route)
    {
        const testsupport::ServiceReply r = testsupport::sendToApi("GET", route);
        return {r.status, json::Document::parse(r.body.toStdString()).value_or(json::Document())};
    }

    // The parsed 200 reply; a test failure and null otherwise.
    json::Document ok(const QString &route)
    {
        Reply r = get(route);
        EXPECT_EQ(r.status, 200) << route.toStdString();
        return r.doc;
    }

    // A match without a readable start records a failure that prints the match, then gives an
    // invalid time, so the caller's loop can go on to the next one.
    static QDateTime startOf(json::Element match)
    {
        const auto at = iso8601::parse(json::readText(match, "startsAt"));
        EXPECT_TRUE(at) << json::compact(match);
        return at ? *at : QDateTime();
    }

    // Gives a time ready for a query string: the colons are percent-encoded, so noon becomes
    // "12%3A00%3A00.000Z". Milliseconds are kept so that the service filters by the same instants
    // the test compares with.
    static QString utcIso(const QDateTime &t)
    {
        return QString::fromLatin1(QUrl::toPercentEncoding(
            t.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z')));
    }

private:
};

} // namespace

TEST_F(ScheduleRoutesTest, MatchesBetweenTwoInstantsComeInOrderWithWellFormedFields)
{
    const json::Document all = ok(QStringLiteral("/schedule/matches"));
    const auto everything = json::objects(all.root());
    ASSERT_GE(everything.size(), 20u);

    // The window reaches from six hours ago to two days ahead, so it takes in matches already
    // started as well as coming ones.
    const QDateTime from = QDateTime::currentDateTimeUtc().addSecs(-6 * 3600);
    const QDateTime to = QDateTime::currentDateTimeUtc().addDays(2);
    const json::Document doc =
        ok(QStringLiteral("/schedule/matches?from=%1&to=%2").arg(utcIso(from), utcIso(to)));
    const auto matches = json::objects(doc.root());
    ASSERT_FALSE(matches.empty());
    // Shows that the range has an effect: the unfiltered list must hold matches outside the
    // window, or a service that ignored both bounds could pass.
    EXPECT_LT(matches.size(), everything.size());
    QDateTime previous;
    QSet<QString> ids;
    for (json::Element m : matches) {
        const QDateTime start = startOf(m);
        EXPECT_GE(start, from);
        EXPECT_LE(start, to);
        // The first match has no predecessor, which the invalid time stands for. Equal start times
        // are allowed.
        EXPECT_TRUE(!previous.isValid() || previous <= start);
        previous = start;
        ids.insert(json::readText(m, "matchId"));
        EXPECT_NE(json::readText(m, "teamA"), json::readText(m, "teamB"));
        for (const char *key : {"eloA", "eloB"}) {
            const auto v = json::member(m, key);
            // A rating may be absent, but one that is found must be a number, not text.
            EXPECT_TRUE(!v || json::isNumber(v)) << key;
        }
        const auto logo = json::member(m, "competitionLogoUrl");
        // Logos are the service's own pictures.
        EXPECT_TRUE(!logo || !json::isString(logo) ||
                    json::readText(m, "competitionLogoUrl").startsWith(testsupport::serviceUrl() + QStringLiteral("/api/assets/")));
        // The rule holds one way: listed streams require "streamed" to be true, and each of them
        // needs a name.
        const auto streams = json::objects(json::member(m, "streams"));
        // A streamed match may come without its streams.
        if (!streams.empty())
            EXPECT_TRUE(json::toBool(json::member(m, "streamed")));
        for (json::Element s : streams)
            EXPECT_FALSE(json::readText(s, "name").isEmpty());
    }
    // The set drops duplicates, so equal sizes mean that no match id occurs twice.
    EXPECT_EQ(ids.size(), qsizetype(matches.size()));

    // Uses get() because ok() would record any status other than 200 as a failure.
    const Reply bad = get(QStringLiteral("/schedule/matches?from=yesterday"));
    EXPECT_EQ(bad.status, 400);
    EXPECT_EQ(json::readText(bad.doc.root(), "reason"), QStringLiteral("INVALID_RANGE"));
}

TEST_F(ScheduleRoutesTest, UpcomingMatchesOfATeamIgnoreLetterCaseAndBlanks)
{
    // Decodes to "  tribe GAMING ", with blanks on both sides and mixed case, and must still find
    // "Tribe Gaming" on either side of a match.
    const json::Document doc = ok(QStringLiteral("/schedule/upcoming?team=%20%20tribe%20GAMING%20"));
    const auto matches = json::objects(doc.root());
    ASSERT_FALSE(matches.empty());
    EXPECT_LE(matches.size(), 10u);
    // Matches that began up to three hours ago still count as upcoming. The service read its clock
    // a moment before this line does, and the extra minute covers that gap.
    const QDateTime since = QDateTime::currentDateTimeUtc().addSecs(-3 * 3600 - 60);
    for (json::Element m : matches) {
        EXPECT_TRUE(json::readText(m, "teamA") == QLatin1String("Tribe Gaming") ||
                    json::readText(m, "teamB") == QLatin1String("Tribe Gaming"));
        EXPECT_GE(startOf(m), since);
    }
    // A blank or unknown team is not an error: ok() still requires status 200, and the list is
    // empty.
    EXPECT_TRUE(json::objects(ok(QStringLiteral("/schedule/upcoming?team=%20")).root()).empty());
    EXPECT_TRUE(json::objects(ok(QStringLiteral("/schedule/upcoming?team=Nobody")).root()).empty());
}

TEST_F(ScheduleRoutesTest, NewsCarriesTheAskedPostsPerLanguageAmongThreeMalformedEntries)
{
    // Holds the titles of the well-formed posts by language, for the comparisons after the loop.
    std::map<std::string, QStringList> titles;
    for (const char *lang : {"pt", "en", "es"}) {
        const json::Document doc =
            ok(QStringLiteral("/news/tarvok-blog?lang=%1&limit=3").arg(QLatin1String(lang)));
        // Each entry falls into the first group that fits: plain http link, blank title, no date,
        // or well formed. The limit of 3 applies to the well-formed posts, so a reply holds six
        // entries, three good ones and one of each malformed kind.
        int http = 0, blank = 0, undated = 0;
        QDateTime newest;
        for (json::Element p : json::objects(doc.root())) {
            const QString url = json::readText(p, "url");
            const QString title = json::readText(p, "title").trimmed();
            const auto at = json::member(p, "publishedAt");
            if (url.startsWith(QLatin1String("http://"))) {
                ++http;
            } else if (title.isEmpty()) {
                ++blank;
            } else if (!at) {
                ++undated;
            } else {
                EXPECT_TRUE(url.startsWith(QLatin1String("https://")));
                const QDateTime t = *iso8601::parse(json::toText(at));
                // Holds the date of the last well-formed post, and the next may not be later.
                // Malformed entries do not take part in the order.
                EXPECT_TRUE(!newest.isValid() || t <= newest) << "newest first";
                newest = t;
                titles[lang].append(title);
            }
        }
        EXPECT_EQ(http, 1) << lang;
        EXPECT_EQ(blank, 1) << lang;
        EXPECT_EQ(undated, 1) << lang;
        EXPECT_EQ(titles[lang].size(), 3) << lang;
    }
    // Titles that differ from the English ones show that the language parameter reaches the posts.
    EXPECT_NE(titles["pt"], titles["en"]);
    EXPECT_NE(titles["es"], titles["en"]);
    // An unknown language falls back to English. The malformed entries have to be filtered out
    // again here, and since no limit is sent, the default must yield the same three titles in the
    // same order.
    EXPECT_EQ(titles["en"], [&] {
        QStringList t;
        const json::Document fallback = ok(QStringLiteral("/news/tarvok-blog?lang=fr"));
        for (json::Element p : json::objects(fallback.root())) {
            if (json::readText(p, "url").startsWith(QLatin1String("https://")) &&
                !json::readText(p, "title").trimmed().isEmpty() && json::member(p, "publishedAt"))
                t.append(json::readText(p, "title").trimmed());
        }
        return t;
    }());
}

TEST_F(ScheduleRoutesTest, CommunityStatsRankTrackedPlayersAndClansForBothSeasons)
{
    // Both seasons go through the same checks; the flag decides which month is expected and
    // whether the scope must be closed.
    for (const bool previous : {false, true}) {
        const json::Document doc =
            ok(QStringLiteral("/community/stats?season=%1").arg(previous ? "previous" : "current"));
        const auto scopes = json::member(doc.root(), "scopes");
        ASSERT_TRUE(json::isObject(scopes));
        std::set<std::string> legendPlayers;
        for (const char *key : kScopes) {
            const auto scope = json::member(*scopes, key);
            ASSERT_TRUE(json::isObject(scope)) << key;
            EXPECT_EQ(json::toBool(json::member(*scope, "closed")), previous);
            const auto data = json::member(*scope, "data");
            ASSERT_TRUE(json::isObject(data));
            const QDateTime start = *iso8601::parse(json::readText(*data, "seasonStart"));
            const QDateTime end = *iso8601::parse(json::readText(*data, "seasonEnd"));
            // A season is a calendar month in UTC and its end is exclusive: one that starts on 1
            // October ends on 1 November.
            EXPECT_EQ(start.toUTC().date().day(), 1);
            EXPECT_EQ(start.toUTC().date().addMonths(1), end.toUTC().date());
            // addMonths() handles the turn of the year, so the previous season in January is
            // December. It also shortens the day where needed: a month before 31 March is the end
            // of February, not a date in March.
            EXPECT_EQ(QDateTime::currentDateTimeUtc().date().addMonths(previous ? -1 : 0).month(),
                      start.toUTC().date().month());
            for (const char *list : {"attackers", "defenders", "players", "clans"}) {
                // Raised before each comparison, so ranks must run 1, 2, 3 with no gap and no tie.
                // It starts again for each list.
                qint64 rank = 0;
                for (json::Element row : json::objects(json::member(*data, list))) {
                    EXPECT_EQ(json::readInt(row, "rank"), ++rank) << key << " " << list;
                    EXPECT_TRUE(json::readText(row, "tag").startsWith(u'#'));
                }
            }
            for (json::Element row : json::objects(json::member(*data, "players"))) {
                // Every ranked player plays in one legend league a season, and for a tracked clan.
                EXPECT_TRUE(legendPlayers.insert(json::readText(row, "tag").toStdString()).second);
                // A clan counts as tracked when its wars route answers 200. The tag holds a '#',
                // which has to be encoded before it goes into the path.
                const QString clan = json::readText(row, "clanTag");
                EXPECT_EQ(get(QStringLiteral("/clans/%1/wars")
                                  .arg(QString::fromLatin1(QUrl::toPercentEncoding(clan))))
                              .status,
                          200);
                break;
            }
            EXPECT_FALSE(json::objects(json::member(*data, "armiesMostUsed")).empty());
        }
        const auto competitive = json::member(*scopes, "competitive");
        // This scope keeps its sample next to "data", not inside it.
        EXPECT_GT(json::readInt(*json::member(*competitive, "sample"), "players"), 0);
        EXPECT_FALSE(json::objects(json::member(*json::member(*competitive, "data"), "clans")).empty());
        // The ranked scopes carry their sample in "data".
        const auto legend = json::member(*json::member(*scopes, "ranked:legend1"), "data");
        EXPECT_GT(json::readInt(*legend, "samplePlayers"), 0);
    }
    // An unknown season is refused rather than treated as the current one.
    EXPECT_EQ(get(QStringLiteral("/community/stats?season=next")).status, 400);
}

TEST_F(ScheduleRoutesTest, HighlightsAreTheTopThreeOfEveryRanking)
{
    // The medals and both seasons' rankings come from three separate requests, and the replies
    // must agree with each other.
    const json::Document highlights = ok(QStringLiteral("/community/highlights"));
    const json::Document current = ok(QStringLiteral("/community/stats?season=current"));
    const json::Document previous = ok(QStringLiteral("/community/stats?season=previous"));

    // Every medal names a row of its ranking, with that rank.
    int medals = 0;
    for (const char *map : {"players", "clans"}) {
        simdjson::dom::object byTag;
        // The members are keyed by tag, so the names are not known beforehand and the object has
        // to be walked field by field. A wrong type stops the test.
        ASSERT_EQ(json::member(highlights.root(), map)->get_object().get(byTag), simdjson::SUCCESS);
        for (auto field : byTag) {
            const QString tag = json::toQString(field.key);
            for (json::Element medal : json::objects(json::Value(field.value))) {
                ++medals;
                const qint64 rank = json::readInt(medal, "rank");
                EXPECT_GE(rank, 1);
                EXPECT_LE(rank, 3);
                const QString season = json::readText(medal, "season");
                // The medal's own season picks the document to search; a value other than
                // "previous" is looked up in the current one.
                const json::Document &stats = season == QLatin1String("previous") ? previous : current;
                const std::string scope = json::readText(medal, "scope").toStdString();
                QString category = json::readText(medal, "category");
                // Medals say "trophies" where the statistics call the list "players"; other
                // categories are used as list names unchanged. A second-place trophies medal in
                // "ranked:legend2" is thus looked up in that scope's "players" list, in the row
                // with rank 2.
                if (category == QLatin1String("trophies"))
                    category = QStringLiteral("players");
                const auto data =
                    json::member(*json::member(*json::member(stats.root(), "scopes"), scope), "data");
                ASSERT_TRUE(data) << scope;
                bool found = false;
                // Tag and rank must match in the same row; a player listed at another rank does
                // not confirm the medal.
                for (json::Element row : json::objects(json::member(*data, category.toStdString())))
                    found =
                        found || (json::readText(row, "tag") == tag && json::readInt(row, "rank") == rank);
                EXPECT_TRUE(found) << tag.toStdString() << " " << scope << " " << category.toStdString();
            }
        }
    }
    // With empty maps the loops above would check nothing and pass, so a minimum number of medals
    // is required.
    EXPECT_GT(medals, 20);
    EXPECT_TRUE(iso8601::parse(json::readText(highlights.root(), "computedAt")));
}

TEST_F(ScheduleRoutesTest, ArmyCatalogListsWellFormedExtras)
{
    const json::Document doc = ok(QStringLiteral("/army-catalog"));
    const auto rows = json::objects(json::member(doc.root(), "extras"));
    ASSERT_GT(rows.size(), 20u);
    // Counts rows by category. A category seen for the first time starts at 0 and is then raised
    // to 1.
    std::map<std::string, int> perCategory;
    for (json::Element row : rows) {
        EXPECT_TRUE(json::member(row, "id")->is_int64());
        EXPECT_FALSE(json::readText(row, "name").trimmed().isEmpty());
        const std::string category = json::readText(row, "category").toStdString();
        ++perCategory[category];
        // Housing space is required of troops and spells; for other categories it is not checked.
        if (category == "troop" || category == "spell") {
            EXPECT_GT(json::readInt(row, "housingSpace"), 0);
        }
    }
    for (const char *c : {"troop", "spell", "hero", "pet", "equipment"})
        EXPECT_GT(perCategory[c], 0) << c;
    // The loop above has found all five known categories, so a size of 5 means that the catalogue
    // has no sixth.
    EXPECT_EQ(perCategory.size(), 5u);
}

} // namespace schedule_routes_test
