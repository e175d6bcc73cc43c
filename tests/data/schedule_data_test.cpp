/*
 * Feeds literal JSON replies to the readers for upcoming matches, news posts, community
 * statistics, medals and the extra army catalogue, and checks what they keep, convert or reject.
 * Most cases go from doc() through root() into a static reader and then inspect the value it
 * returns. Some match fields are strict and fail the whole reply, while the other readers mostly
 * drop a bad element or use a default. Two kinds of shared state need care: the clock, overridden
 * inside a test, and the catalogue tables, which stay in place between calls.
 */
#include "core/json/json_document.h"
#include "core/time/clock.h"
#include "data/api_exception.h"
#include "data/models/schedule.h"
#include "data/ranked/ranked_catalog.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace schedule_data_test {

namespace {

// A text that does not parse is recorded as a failure and replaced by an empty document, so the
// test can go on. In a call such as doc(x).root() the temporary document lives until the end of
// the full expression, long enough for the reader called in it.
json::Document doc(const std::string &text)
{
    const auto parsed = json::Document::parse(text);
    EXPECT_TRUE(parsed.has_value()) << text;
    return parsed ? *parsed : json::Document();
}

// Made at each use, so that the local time is read by the test that uses it.
QDateTime localNow()
{
    // Without a zone argument QDateTime takes local time, the form in which a match start is
    // expected below.
    return QDateTime(QDate(2026, 12, 15), QTime(12, 0));
}

} // namespace

TEST(UpcomingMatchTest, ReadsEveryFieldAndFallsBackOnMissingOnes)
{
    // Stops "now" at one moment, so that a start that falls back to it can be compared exactly.
    // The override is declared after the clock and therefore ends before it.
    ManualClock clock{localNow()};
    ScopedClockOverride over{clock};
    const auto d = doc(R"([
      {"matchId":"TWC-1","startsAt":"2026-12-16T18:00:00Z","teamA":"Tribe Gaming","teamB":"Queen Walkers",
       "eloA":2140.9,"eloB":-1890.7,"competition":"Tarvok Pro League","competitionLogoUrl":"https://x/l.png",
       "streamed":true,"url":"https://x/m/1",
       "streams":[{"name":"Tarvok Esports","links":[{"platform":"twitch","url":"https://t"},7,{"platform":"kick"}]},
                  "stray",{"links":null}]},
      42,
      {"startsAt":"not a date","eloA":null,"streamed":"true","competition":12,"streams":null},
      {"startsAt":"2026-12-16T18:00:00"}
    ])");
    const QList<UpcomingMatch> list = UpcomingMatch::listFrom(d.root());
    // Four elements were sent. The 42 is no object and is dropped, while the two sparse objects
    // stay.
    ASSERT_EQ(list.size(), 3);

    const UpcomingMatch &full = list[0];
    EXPECT_EQ(full.matchId, QStringLiteral("TWC-1"));
    // QDateTime compares moments, so the expected UTC value equals the local one; the next check
    // then proves that the result was converted to local time.
    EXPECT_EQ(full.startsAt, QDateTime(QDate(2026, 12, 16), QTime(18, 0), Qt::UTC));
    EXPECT_EQ(full.startsAt.timeSpec(), Qt::LocalTime);
    // Ratings are cut to whole numbers: 2140.9 gives 2140, not 2141.
    EXPECT_EQ(full.eloA, 2140);
    EXPECT_EQ(full.eloB, -1890); // truncated toward zero
    EXPECT_EQ(full.competitionLogoUrl, QStringLiteral("https://x/l.png"));
    EXPECT_TRUE(full.streamed);
    // The "stray" text is skipped, but the object whose links are null still counts as a stream.
    ASSERT_EQ(full.streams.size(), 2);
    EXPECT_EQ(full.streams[0].name, QStringLiteral("Tarvok Esports"));
    // The 7 between the two links is skipped without failing the reply.
    ASSERT_EQ(full.streams[0].links.size(), 2);
    EXPECT_EQ(full.streams[0].links[0], (StreamLink{QStringLiteral("twitch"), QStringLiteral("https://t")}));
    // A link without an address is kept with an empty one.
    EXPECT_EQ(full.streams[0].links[1], (StreamLink{QStringLiteral("kick"), QString()}));
    EXPECT_TRUE(full.streams[1].links.isEmpty());

    const UpcomingMatch &sparse = list[1];
    EXPECT_EQ(sparse.startsAt, localNow()); // an unparsable start counts as now
    // A null rating and a missing one both read as none, which stays distinct from a rating of 0.
    EXPECT_EQ(sparse.eloA, std::nullopt);
    EXPECT_EQ(sparse.eloB, std::nullopt);
    EXPECT_FALSE(sparse.streamed); // only the JSON value true counts
    // The competition name tolerates a number and turns it into text. The logo address is
    // stricter, and a number there fails the reply.
    EXPECT_EQ(sparse.competition, QStringLiteral("12"));
    EXPECT_EQ(sparse.competitionLogoUrl, std::nullopt);
    // Null means no streams. A value of another kind, such as an object, would be an error.
    EXPECT_TRUE(sparse.streams.isEmpty());

    // Without an offset the time is local.
    EXPECT_EQ(list[2].startsAt, QDateTime(QDate(2026, 12, 16), QTime(18, 0)));
}

TEST(UpcomingMatchTest, MissingStartIsNowAndNonArrayReplyIsEmpty)
{
    ManualClock clock{localNow()};
    ScopedClockOverride over{clock};
    // A start that is absent is treated like one that cannot be parsed.
    EXPECT_EQ(UpcomingMatch::fromJson(doc(R"({"eloA":3.7})").root()).startsAt, localNow());
    EXPECT_EQ(UpcomingMatch::fromJson(doc(R"({"eloA":3.7})").root()).eloA, 3);
    // The list has to be the reply itself; an array wrapped in an object is not looked for.
    EXPECT_TRUE(UpcomingMatch::listFrom(doc(R"({"matches":[{"matchId":"a"}]})").root()).isEmpty());
    EXPECT_TRUE(UpcomingMatch::listFrom(doc("null").root()).isEmpty());
}

TEST(UpcomingMatchTest, StrictFieldOfTheWrongKindFailsTheWholeReplyWithApiException)
{
    // Each case has one member of the wrong kind, including "links" one level down inside a
    // stream.
    const char *const cases[] = {
        R"({"eloA":"2100"})",
        R"({"eloB":true})",
        R"({"competitionLogoUrl":5})",
        R"({"competitionLogoUrl":{}})",
        R"({"streams":{}})",
        R"({"streams":"twitch"})",
        R"({"streams":[{"links":{}}]})",
        R"({"streams":[{"links":"https://t"}]})",
    };
    for (const char *bad : cases) {
        // A good element stands first, to show that one bad element fails the whole list and is
        // not just dropped from it.
        const auto d = doc(std::string(R"([{"matchId":"ok"},)") + bad + "]");
        // EXPECT_THROW would check the type alone. Catching by hand lets the test look into the
        // exception as well.
        try {
            UpcomingMatch::listFrom(d.root());
            ADD_FAILURE() << "no failure for " << bad;
        } catch (const ApiException &e) {
            // The reply did arrive and its content is at fault, so the exception has neither a
            // status code nor the network mark, but it does carry a message.
            EXPECT_EQ(e.statusCode(), std::nullopt) << bad;
            EXPECT_FALSE(e.network()) << bad;
            EXPECT_FALSE(e.message().isEmpty()) << bad;
        } catch (...) {
            // Catches other types here so that the failure names the case and the loop goes on to
            // the next.
            ADD_FAILURE() << "another error type for " << bad;
        }
    }
}

TEST(UpcomingMatchTest, OpponentOfComparesTrimmedAndLowerCased)
{
    UpcomingMatch m;
    m.teamA = QStringLiteral("Tribe Gaming");
    m.teamB = QStringLiteral("Queen Walkers");
    EXPECT_EQ(m.opponentOf(QStringLiteral("  tRIBE gaming ")), QStringLiteral("Queen Walkers"));
    EXPECT_EQ(m.opponentOf(QStringLiteral("Queen Walkers")), QStringLiteral("Tribe Gaming"));
    // A name that matches neither side gives teamA, because teamB is returned just for a match
    // with teamA. A caller cannot tell this from a real match with teamB.
    EXPECT_EQ(m.opponentOf(QStringLiteral("Nova Esports")), QStringLiteral("Tribe Gaming"));
}

TEST(NewsPostTest, KeepsOnlyTitledDatedHttpsPosts)
{
    struct Case {
        const char *element;
        bool kept;
    };
    // The second row shows two allowances: the scheme is compared without regard to case, and a
    // date without a time is enough. A title made of blanks counts as missing, and so does a null
    // date.
    const Case cases[] = {
        {R"({"title":" Winter update ","url":"https://tarvok.com/blog/a","publishedAt":"2026-12-14T15:00:00Z"})",
         true},
        {R"({"title":"Upper","url":"HTTPS://Tarvok.COM/b","publishedAt":"2026-12-14"})", true},
        {R"({"title":"Plain","url":"http://tarvok.com/c","publishedAt":"2026-12-14T15:00:00Z"})", false},
        {R"({"title":"Other","url":"ftp://tarvok.com/c","publishedAt":"2026-12-14T15:00:00Z"})", false},
        {R"({"title":"No scheme","url":"tarvok.com/c","publishedAt":"2026-12-14T15:00:00Z"})", false},
        {R"({"title":"   ","url":"https://tarvok.com/d","publishedAt":"2026-12-14T15:00:00Z"})", false},
        {R"({"url":"https://tarvok.com/d","publishedAt":"2026-12-14T15:00:00Z"})", false},
        {R"({"title":"Undated","url":"https://tarvok.com/e"})", false},
        {R"({"title":"Null date","url":"https://tarvok.com/e","publishedAt":null})", false},
        {R"({"title":"Bad date","url":"https://tarvok.com/e","publishedAt":"yesterday"})", false},
        {R"(["title","https://tarvok.com/f"])", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(NewsPost::tryParse(doc(c.element).root()).has_value(), c.kept) << c.element;

    // Parses the first row again to look at the values: the blanks around the title are gone and
    // the date is in local time.
    const auto first = NewsPost::tryParse(doc(cases[0].element).root());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->title, QStringLiteral("Winter update"));
    EXPECT_EQ(first->publishedAt, QDateTime(QDate(2026, 12, 14), QTime(15, 0), Qt::UTC));
    EXPECT_EQ(first->publishedAt.timeSpec(), Qt::LocalTime);
    const auto upper = NewsPost::tryParse(doc(cases[1].element).root());
    ASSERT_TRUE(upper);
    // The address comes back with scheme and host in lower case, so it can differ from the text
    // that was sent.
    EXPECT_EQ(upper->url, QStringLiteral("https://tarvok.com/b"));
}

TEST(NewsPostTest, ListDropsUnusableElementsAndNonArrayRepliesGiveNone)
{
    const auto d = doc(R"([{"title":"A","url":"https://t/a","publishedAt":"2026-12-14T10:00:00Z"},
        {"title":"B","url":"http://t/b","publishedAt":"2026-12-13T10:00:00Z"}, 3, "x",
        {"title":"C","url":"https://t/c","publishedAt":"2026-12-12T10:00:00Z"}])");
    const QList<NewsPost> posts = NewsPost::listFrom(d.root());
    // "B" goes for its http address, the 3 and the "x" for not being objects. The others keep the
    // order of the reply.
    ASSERT_EQ(posts.size(), 2);
    EXPECT_EQ(posts[0].title, QStringLiteral("A"));
    EXPECT_EQ(posts[1].title, QStringLiteral("C"));
    EXPECT_TRUE(NewsPost::listFrom(doc(R"({"posts":[]})").root()).isEmpty());
}

TEST(CommunityStatsTest, ReadsScopesWithTheirFallbacksAndTolerantEntries)
{
    // The scopes go from complete to unusable: numbers sent as text, a list replaced by an object,
    // parts of the wrong kind, and finally a scope that is just a number.
    const auto d = doc(R"({"scopes":{
      "competitive":{"computedAt":"2026-12-15T09:00:00+01:00","closed":true,
        "sample":{"players":365,"clans":null},
        "data":{"seasonStart":"2026-12-01T00:00:00Z","seasonEnd":"bad","sampleClans":13,"samplePlayers":1,
          "clans":[{"rank":"2","tag":"#2PQ8","name":"Guerreiros","wars":"14","starsPerAttack":"2.41",
                    "averageDestruction":88.5}, 7],
          "attackers":[{"rank":1.9,"tag":"#P1","attacks":20,"averageStars":2.8,"threeStarRate":"0.75"}],
          "defenders":{"not":"a list"}}},
      "ranked:legend1":{"closed":"true","sample":{},"data":{"samplePlayers":"120",
          "players":[{"rank":1,"tag":"#P2","name":"Ana","clanTag":"#C","clanName":null,"trophies":5601.8,
                      "attacks":"x","globalRank":41.9},
                     {"rank":2,"tag":"#P3","globalRank":"12"}],
          "armiesMostUsed":[{"shareCode":"u10x11","label":"Hog Rider","attacks":9,"threeStarRate":0.5,
                             "averageStars":2.5}]}},
      "ranked:legend2":{"data":"none","sample":[1]},
      "broken":5
    }})");
    const auto stats = CommunityStats::fromJson(d.root());
    ASSERT_TRUE(stats);
    // "broken" is dropped because its value is no object. "ranked:legend2" is an object whose
    // parts are unusable, and it stays as an empty scope.
    EXPECT_EQ(stats->scopes.keys(),
              (QStringList{QStringLiteral("competitive"), QStringLiteral("ranked:legend1"),
                           QStringLiteral("ranked:legend2")}));

    const CommunityScope &comp = stats->scopes[QStringLiteral("competitive")];
    // 09:00 at an offset of +01:00 is 08:00 UTC. These times stay in UTC, unlike the start of a
    // match or the date of a news post.
    EXPECT_EQ(comp.computedAt, QDateTime(QDate(2026, 12, 15), QTime(8, 0), Qt::UTC));
    EXPECT_EQ(comp.computedAt->timeSpec(), Qt::UTC);
    EXPECT_EQ(comp.seasonStart, QDateTime(QDate(2026, 12, 1), QTime(0, 0), Qt::UTC));
    // A season end that cannot be parsed reads as none; it does not fall back to now as a match
    // start does.
    EXPECT_EQ(comp.seasonEnd, std::nullopt);
    EXPECT_TRUE(comp.closed);
    EXPECT_EQ(comp.samplePlayers, 365); // sample wins over data
    EXPECT_EQ(comp.sampleClans, 13);    // null in sample falls back to data
    ASSERT_EQ(comp.clans.size(), 1);
    // Rank, wars and stars per attack were sent as texts and are read as numbers. The 7 after this
    // entry is no object and adds nothing.
    EXPECT_EQ(comp.clans[0],
              (CommunityClanEntry{2, QStringLiteral("#2PQ8"), QStringLiteral("Guerreiros"), 14, 2.41, 88.5}));
    ASSERT_EQ(comp.attackers.size(), 1);
    // A rank of 1.9 is cut to 1, not rounded to 2.
    EXPECT_EQ(comp.attackers[0].rank, 1);
    EXPECT_EQ(comp.attackers[0].name, std::nullopt);
    EXPECT_DOUBLE_EQ(comp.attackers[0].threeStarRate, 0.75);
    // An object where a list belongs gives an empty list and raises no error, in contrast to the
    // strict "streams" of a match.
    EXPECT_TRUE(comp.defenders.isEmpty());
    EXPECT_FALSE(comp.isEmpty());

    const CommunityScope &legend = stats->scopes[QStringLiteral("ranked:legend1")];
    EXPECT_FALSE(legend.closed);          // the text "true" is not true
    EXPECT_EQ(legend.samplePlayers, 120); // sample without "players" takes data's
    ASSERT_EQ(legend.players.size(), 2);
    const CommunityPlayerEntry &ana = legend.players[0];
    EXPECT_EQ(ana.name, QStringLiteral("Ana"));
    EXPECT_EQ(ana.clanTag, QStringLiteral("#C"));
    EXPECT_EQ(ana.clanName, std::nullopt);
    EXPECT_EQ(ana.trophies, 5601);
    // A text that is no number counts as 0 for this field, which has no "unknown" state.
    EXPECT_EQ(ana.attacks, 0);
    // The global rank does have one: a real number is cut to 41, and anything but a number leaves
    // it empty.
    EXPECT_EQ(ana.globalRank, 41);
    EXPECT_EQ(legend.players[1].globalRank, std::nullopt); // a text is no global rank
    ASSERT_EQ(legend.armiesMostUsed.size(), 1);
    EXPECT_EQ(legend.armiesMostUsed[0].shareCode, QStringLiteral("u10x11"));

    const CommunityScope &empty = stats->scopes[QStringLiteral("ranked:legend2")];
    // The scope exists but is empty, so a caller has to ask isEmpty() and not just whether the key
    // is there.
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_EQ(empty.samplePlayers, 0);
    EXPECT_EQ(empty.seasonStart, std::nullopt);
}

TEST(CommunityStatsTest, ReplyThatIsNotAnObjectGivesNone)
{
    EXPECT_FALSE(CommunityStats::fromJson(doc("[]").root()));
    EXPECT_FALSE(CommunityStats::fromJson(doc("null").root()));
    // An object without usable scopes still gives statistics, with none in them. No result at all
    // is reserved for a reply that is not an object.
    const auto noScopes = CommunityStats::fromJson(doc(R"({"scopes":[1]})").root());
    ASSERT_TRUE(noScopes);
    EXPECT_TRUE(noScopes->scopes.isEmpty());
}

TEST(CommunityHighlightsTest, NormalisesKeysWithoutTheLetterORuleAndDropsTagsWithoutMedals)
{
    const auto d = doc(R"({"computedAt":"2026-12-15T08:00:00Z",
      "players":{" #abo ":[{"scope":"competitive","category":"attackers","rank":"2"}],
                 "poo":[{"scope":"ranked:legend1","category":"trophies","rank":1,"season":"previous"}, 5],
                 "#EMPTY":[], "#JUNK":[1,"x"], "#NOLIST":{"rank":1}},
      "clans":[{"tag":"#2PQ8"}]})");
    const CommunityHighlights h = CommunityHighlights::fromJson(d.root());
    // Keys are trimmed, put in upper case and given a missing "#": " #abo " becomes "#ABO" and
    // "poo" becomes "#POO". The letter O stays and is not turned into a zero. The other three tags
    // have no medal that can be read, so they get no entry.
    EXPECT_EQ(h.players.keys(), (QStringList{QStringLiteral("#ABO"), QStringLiteral("#POO")}));
    // "clans" came as a list, not as an object keyed by tag, and reads as empty.
    EXPECT_TRUE(h.clans.isEmpty());
    EXPECT_EQ(h.computedAt, QDateTime(QDate(2026, 12, 15), QTime(8, 0), Qt::UTC));

    const CommunityBadge current = h.players.value(QStringLiteral("#ABO")).at(0);
    // The rank was sent as the text "2".
    EXPECT_EQ(current.rank, 2);
    EXPECT_EQ(current.season, QStringLiteral("current")); // the default
    EXPECT_FALSE(current.isPrevious());
    EXPECT_FALSE(current.isRanked());
    const CommunityBadge previous = h.players.value(QStringLiteral("#POO")).at(0);
    EXPECT_TRUE(previous.isPrevious());
    // What differs from the badge above is the scope: "ranked:legend1" counts as ranked and
    // "competitive" does not.
    EXPECT_TRUE(previous.isRanked());

    // A reply of the wrong kind gives an empty value here, so the caller has no missing result to
    // handle as with CommunityStats.
    EXPECT_TRUE(CommunityHighlights::fromJson(doc("[1]").root()).isEmpty());
    EXPECT_FALSE(CommunityHighlights::fromJson(doc("[1]").root()).computedAt);
}

TEST(CommunityHighlightsTest, ForTagsTakesEachTagOnceAndPutsCurrentMedalsFirstByRank)
{
    const auto d = doc(R"({
      "players":{"#ABC":[{"scope":"ranked:legend1","category":"trophies","rank":1,"season":"previous"},
                         {"scope":"competitive","category":"attackers","rank":3},
                         {"scope":"competitive","category":"defenders","rank":2,"season":"current"}],
                 "#DEF":[{"scope":"ranked:legend2","category":"attackers","rank":1,"season":"previous"}]},
      "clans":{"#ABC":[{"scope":"competitive","category":"clans","rank":1}]}})");
    const CommunityHighlights h = CommunityHighlights::fromJson(d.root());

    // "#abc" and " ABC" normalise to the same tag, so its three medals appear once and not twice.
    // The previous rank 1 goes last, since the season is compared before the rank; the medal
    // without a season counts as current.
    const QList<CommunityBadge> mine = h.forTags({QStringLiteral("#abc"), QStringLiteral(" ABC")}, false);
    ASSERT_EQ(mine.size(), 3);
    EXPECT_EQ(mine[0].category, QStringLiteral("defenders")); // current rank 2
    EXPECT_EQ(mine[1].category, QStringLiteral("attackers")); // current rank 3
    EXPECT_EQ(mine[2].category, QStringLiteral("trophies"));  // previous rank 1

    // "#DEF" brings one medal and "#ABC" three, four together. The two from the previous season
    // both have rank 1 and follow the order of the tags asked for.
    const QList<CommunityBadge> both = h.forTags({QStringLiteral("def"), QStringLiteral("#ABC")}, false);
    ASSERT_EQ(both.size(), 4);
    EXPECT_TRUE(both[2].isPrevious());
    EXPECT_TRUE(both[3].isPrevious());
    EXPECT_EQ(both[2].scope, QStringLiteral("ranked:legend2")); // ties keep their order

    // The flag chooses between the clan medals and the player medals. "#ABC" is in both, so a
    // mix-up would give three medals instead of one.
    const QList<CommunityBadge> clan = h.forTags({QStringLiteral("#ABC")}, true);
    ASSERT_EQ(clan.size(), 1);
    EXPECT_EQ(clan[0].category, QStringLiteral("clans"));
    EXPECT_TRUE(h.forTags({QStringLiteral("#NONE")}, false).isEmpty());
}

TEST(ArmyCatalogExtrasTest, ApplyRebuildsAllTablesFromValidRowsOnly)
{
    ArmyCatalogExtras::apply(doc(R"({"extras":[
      {"id":0,"name":"Barbarian Prime","category":"troop"},
      {"id":11,"name":"Hog Rider","category":"troop","housingSpace":5},
      {"id":11,"name":"Hog Rider II","category":"troop","housingSpace":6},
      {"id":12,"name":"Valkyrie","category":"troop","housingSpace":"8"},
      {"id":13,"name":"Golem","category":"troop","housingSpace":30.0},
      {"id":2,"name":"Rage Spell","category":"spell","housingSpace":2},
      {"id":7,"name":" Dragon Duke ","category":"hero"},
      {"id":4,"name":"Phoenix","category":"pet","housingSpace":9},
      {"id":40,"name":"Electro Boots","category":"equipment"},
      {"id":3.0,"name":"Giant","category":"troop"},
      {"id":"5","name":"Balloon","category":"troop"},
      {"id":6,"name":"   ","category":"troop"},
      {"id":8,"name":8,"category":"troop"},
      {"id":9,"name":"P.E.K.K.A","category":"Troop"},
      {"id":10,"name":"Minion","category":"siege"},
      "row", 17
    ]})")
                                 .root());
    // Ids 0, 11, 12 and 13 remain. A row falls out if its id is a real or a text, if its name is
    // blank or no text, or if its category is not one of the exact lower-case words; an id of 0 is
    // valid.
    EXPECT_EQ(ArmyCatalogExtras::troops().size(), 4);
    // A missing housing space reads as 0.
    EXPECT_EQ(ArmyCatalogExtras::troops().value(0), (ArmyCatalogUnit{QStringLiteral("Barbarian Prime"), 0}));
    // When an id comes twice, the later row replaces the earlier one: "Hog Rider II" with 6.
    EXPECT_EQ(ArmyCatalogExtras::troops().value(11), (ArmyCatalogUnit{QStringLiteral("Hog Rider II"), 6}));
    EXPECT_EQ(ArmyCatalogExtras::troops().value(12).housingSpace, 0); // a text is no integer
    EXPECT_EQ(ArmyCatalogExtras::troops().value(13).housingSpace, 0); // nor is a real
    EXPECT_EQ(ArmyCatalogExtras::spells().value(2), (ArmyCatalogUnit{QStringLiteral("Rage Spell"), 2}));
    EXPECT_EQ(ArmyCatalogExtras::heroes().value(7), QStringLiteral(" Dragon Duke ")); // kept as received
    EXPECT_EQ(ArmyCatalogExtras::pets().value(4), QStringLiteral("Phoenix"));
    EXPECT_EQ(ArmyCatalogExtras::equipment().value(40), QStringLiteral("Electro Boots"));

    // Replies without an "extras" list change nothing.
    for (const char *ignored : {R"([{"id":1,"name":"Archer","category":"troop"}])", R"({"extras":{}})",
                                "null", R"({"units":[]})"}) {
        // The first of these is a valid list of rows but lacks the object with "extras" around it,
        // so it too leaves the four troops in place.
        ArmyCatalogExtras::apply(doc(ignored).root());
        EXPECT_EQ(ArmyCatalogExtras::troops().size(), 4) << ignored;
    }

    // A later reply replaces every table, an empty list clears them.
    ArmyCatalogExtras::apply(
        doc(R"({"extras":[{"id":1,"name":"Archer","category":"troop","housingSpace":1}]})").root());
    EXPECT_EQ(ArmyCatalogExtras::troops().keys(), (QList<qint64>{1}));
    // The new reply has no hero, and the one from the first reply is gone: the tables are replaced
    // together, not merged one by one.
    EXPECT_TRUE(ArmyCatalogExtras::heroes().isEmpty());
    // An empty "extras" list is a valid reply and clears the tables, unlike a reply where the list
    // is missing.
    ArmyCatalogExtras::apply(doc(R"({"extras":[]})").root());
    EXPECT_TRUE(ArmyCatalogExtras::troops().isEmpty());
    EXPECT_TRUE(ArmyCatalogExtras::spells().isEmpty());
    EXPECT_TRUE(ArmyCatalogExtras::pets().isEmpty());
    EXPECT_TRUE(ArmyCatalogExtras::equipment().isEmpty());
}

// Reading a reply installs nothing; installing hands back the maps it replaces.
TEST(ArmyCatalogExtrasTest, ReadLeavesTheTablesAloneAndInstallHandsBackTheReplacedOnes)
{
    // Puts a known troop in the tables, so the checks below can tell a table left alone from one
    // that was replaced.
    ArmyCatalogExtras::apply(doc(R"({"extras":[{"id":1,"name":"Archer","category":"troop"}]})").root());
    // A null result means there is nothing to install, which differs from maps that are present
    // but empty.
    for (const char *ignored : {R"([{"id":1,"name":"Archer","category":"troop"}])", R"({"extras":{}})", "null"})
        EXPECT_EQ(ArmyCatalogExtras::read(doc(ignored).root()), nullptr) << ignored;

    std::shared_ptr<const ArmyCatalogExtras::Maps> read =
        ArmyCatalogExtras::read(doc(R"({"extras":[{"id":2,"name":"Rage Spell","category":"spell"}]})").root());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->spells.keys(), (QList<qint64>{2}));
    EXPECT_TRUE(read->troops.isEmpty());
    // After read() the tables still hold the Archer and no spell; the new maps exist in the
    // returned pointer alone.
    EXPECT_EQ(ArmyCatalogExtras::troops().keys(), (QList<qint64>{1}));
    EXPECT_TRUE(ArmyCatalogExtras::spells().isEmpty());

    // Installing puts the new maps in place and returns the old ones. The shared pointer keeps
    // them alive, so whoever receives them decides when they are released.
    const std::shared_ptr<const ArmyCatalogExtras::Maps> replaced = ArmyCatalogExtras::install(read);
    ASSERT_NE(replaced, nullptr);
    EXPECT_EQ(replaced->troops.keys(), (QList<qint64>{1}));
    // Compares pointers: the installed object is the very one that was read, not a copy.
    EXPECT_EQ(ArmyCatalogExtras::snapshot(), read);
    EXPECT_EQ(ArmyCatalogExtras::spells().keys(), (QList<qint64>{2}));
    // The tables outlive the test, so they are emptied for whatever runs next in the same process.
    ArmyCatalogExtras::apply(doc(R"({"extras":[]})").root());
}

} // namespace schedule_data_test
