// The ranked overview's tolerant readers, its defaults and its getters.

#include "core/app_config.h"
#include "core/json/json_document.h"
#include "data/ranked/ranked_overview.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

#include <limits>

namespace ranked_overview_test {

namespace {

// The same microsecond scale as the instants of the overview: the milliseconds of QDateTime times
// 1000.
RankedInstant utcAt(int y, int mo, int d, int h = 0, int mi = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi), QTimeZone::utc()).toMSecsSinceEpoch() * 1000;
}

// Text that isn't JSON fails here by itself. A slip in a test's literal therefore can't pass for a
// refused overview in the tests that expect nullopt.
std::optional<RankedOverview> read(const std::string &json)
{
    const auto doc = json::Document::parse(json);
    EXPECT_TRUE(doc.has_value()) << json;
    return doc ? RankedOverview::fromJson(doc->root()) : std::nullopt;
}

// An overview whose current season has these members (others default).
std::optional<RankedOverview> withSeason(const std::string &season, const std::string &more = {})
{
    // The second text is pasted in right after the season, so it must bring its own leading comma,
    // and its members land beside current, not inside it.
    return read(R"({"current":)" + season + more + "}");
}

} // namespace

TEST(RankedOverviewRead, OnlyAnObjectWithAnObjectCurrentIsAnOverview)
{
    // Refused are a root that is an array, a current of the wrong kind, a missing current and a
    // null root. An empty object is enough for current.
    EXPECT_FALSE(read("[]").has_value());
    EXPECT_FALSE(read(R"({"current":[]})").has_value());
    EXPECT_FALSE(read(R"({"tag":"#A"})").has_value());
    EXPECT_FALSE(read("null").has_value());
    const auto o = read(R"({"current":{}})");
    ASSERT_TRUE(o.has_value());
    // Defaults: supported, a 7-day weekly cycle from now, week 1 spanning it.
    EXPECT_TRUE(o->supported);
    EXPECT_EQ(o->current.cycle.kind, QStringLiteral("WEEKLY"));
    // The default start is the present moment, so the test compares differences between the
    // members and no fixed instant.
    EXPECT_EQ(o->current.cycle.end - o->current.cycle.start, ranked_cycle::kWeek);
    EXPECT_EQ(o->current.cycle.days, 7);
    EXPECT_EQ(o->current.cycle.weekIndex, 1);
    EXPECT_EQ(o->current.cycle.weekStart, o->current.cycle.start);
    EXPECT_EQ(o->current.cycle.weekEnd, o->current.cycle.end);
    EXPECT_EQ(o->defense.count, 0);
    EXPECT_FALSE(o->previous.has_value());
}

TEST(RankedOverviewRead, SupportedIsFalseOnlyForTheJsonFalse)
{
    EXPECT_FALSE(read(R"({"current":{},"supported":false})")->supported);
    // A null, a zero and even the text "false" leave the overview supported, because a value of
    // the wrong kind falls back to the default of true.
    for (const char *v : {"null", R"("false")", "0", "true"})
        EXPECT_TRUE(read(std::string(R"({"current":{},"supported":)") + v + "}")->supported) << v;
}

TEST(RankedOverviewRead, InstantsNumbersAndTextsReadTolerantly)
{
    // A date without a time is midnight in UTC, not in the local zone.
    EXPECT_EQ(read(R"({"current":{},"trackedSince":"2025-10-06"})")->trackedSince, utcAt(2025, 10, 6));
    // 07:00 at two hours ahead of UTC is 05:00 UTC.
    EXPECT_EQ(read(R"({"current":{},"trackedSince":"2025-10-06T07:00:00+02:00"})")->trackedSince,
              utcAt(2025, 10, 6, 5));
    EXPECT_FALSE(read(R"({"current":{},"trackedSince":"someday"})")->trackedSince.has_value());
    EXPECT_EQ(withSeason(R"({"trophies":"12"})")->current.trophies, 12);
    // A JSON number loses its fraction, so 27.9 gives 27, but the text "27.9" is no whole number
    // and gives the default 0. A field that holds a double accepts the same text.
    EXPECT_EQ(withSeason(R"({"trophies":27.9})")->current.trophies, 27);
    EXPECT_EQ(withSeason(R"({"trophies":"27.9"})")->current.trophies, 0);
    EXPECT_DOUBLE_EQ(withSeason(R"({"attacks":{"avgTrophies":"27.9"}})")->current.attacks.avgTrophies, 27.9);
    // Non-finite texts read as the default; numbers beyond 64 bits saturate.
    for (const char *v : {R"("NaN")", R"("Infinity")", R"("1e999")", R"("-inf")"}) {
        // Each v carries its own quotes, so it is pasted in as a JSON string, once for a whole
        // number and once for a double.
        const auto o = withSeason(std::string(R"({"trophies":)") + v + R"(,"attacks":{"avgTrophies":)" + v + "}}");
        EXPECT_EQ(o->current.trophies, 0) << v;
        EXPECT_EQ(o->current.attacks.avgTrophies, 0) << v;
        // An optional field ends up without a value here, which keeps "no rank" apart from a rank
        // of 0.
        EXPECT_FALSE(withSeason(std::string(R"({"rank":)") + v + "}")->current.rank.has_value()) << v;
    }
    EXPECT_EQ(withSeason(R"({"trophies":1e300})")->current.trophies, std::numeric_limits<qint64>::max());
    EXPECT_EQ(withSeason(R"({"trophies":-1e300})")->current.trophies, std::numeric_limits<qint64>::min());
    // This is 2^64 - 1, which fits an unsigned 64-bit number. Cast straight to qint64 it would
    // turn into -1, so the reader has to check the range first.
    EXPECT_EQ(withSeason(R"({"trophies":18446744073709551615})")->current.trophies,
              std::numeric_limits<qint64>::max());
    // Saturation is for JSON numbers. A text with too many digits counts as unreadable and gives
    // the default.
    EXPECT_EQ(withSeason(R"({"trophies":"99999999999999999999"})")->current.trophies, 0);
}

TEST(RankedOverviewRead, FieldsOfTheWrongKindReadAsNone)
{
    const auto o = withSeason(
        R"({"projection":{"basis":3,"points":[{"day":"3","cumulative":100.7},7]},)"
        R"("standings":[{"tag":"#A","avgAttack":"12.5","avgDefense":12.5,"source":1}],"cycle":{"days":0,)"
        R"("start":"2025-10-06T05:00Z","end":"2025-10-13T05:00Z"}})",
        R"(,"attackArmies":[{"army":{"troops":[{"id":1,"count":0},{"id":2}],"heroes":[{"id":0,"pet":[],)"
        R"("equipment":[{"id":3,"count":"x"}]}]}}])");
    ASSERT_TRUE(o.has_value());
    EXPECT_FALSE(o->current.projection->basis.has_value());
    // The point holds the cumulative first and the day second: 100.7 is cut to 100 and the text
    // "3" is read as 3. The bare 7 in the list is no object and is dropped.
    EXPECT_EQ(o->current.projection->points, (QList<RankedPoint>{{100, 3}}));
    // These averages take JSON numbers only, so the text "12.5" gives none while the number 12.5
    // beside it is kept.
    EXPECT_FALSE(o->current.standings[0].avgAttack.has_value());
    EXPECT_EQ(o->current.standings[0].avgDefense, 12.5);
    EXPECT_FALSE(o->current.standings[0].source.has_value());
    // A cycle of 0 days is not accepted as given and reads as 7, which also fits the start and end
    // in the text.
    EXPECT_EQ(o->current.cycle.days, 7);
    const ArmyComposition &army = *o->attackArmies[0].army;
    // A count of 0, a missing count and the text "x" further down all read as 1, so a listed unit
    // has at least one.
    EXPECT_EQ(army.troops[0].count, 1);
    EXPECT_EQ(army.troops[1].count, 1);
    // Without a name the label falls back to the id behind a hash.
    EXPECT_EQ(army.troops[1].label(), QStringLiteral("#2"));
    EXPECT_FALSE(army.heroes[0].pet.has_value());
    EXPECT_EQ(army.heroes[0].equipment[0].count, 1);
}

TEST(RankedOverviewRead, OnlySafeAddressesAreKept)
{
    // The link is built from the configured base, so the test still holds when that base changes.
    const QString game = AppConfig::gameLinkBase() + QStringLiteral("/en?action=CopyArmy&army=u1x0");
    const auto o = read(std::string(R"({"current":{},"leagueTier":{"name":"Legend II","iconUrl":"file:///etc/passwd"},)") +
                        R"("history":[{"leagueTier":{"iconUrl":"https://a.example/l.png"}}],)" +
                        R"("attackArmies":[{"link":")" + game.toStdString() + R"(","variations":[{"link":"javascript:x"}]},)" +
                        R"({"link":"https://evil.example/en?action=CopyArmy"}]})");
    ASSERT_TRUE(o.has_value());
    // The tier itself is kept and loses just its icon. A file address is dropped, while the https
    // one in the history stays.
    EXPECT_FALSE(o->leagueTier->iconUrl.has_value());
    EXPECT_EQ(o->history[0].leagueTier->iconUrl, QStringLiteral("https://a.example/l.png"));
    EXPECT_EQ(o->attackArmies[0].link, game);
    EXPECT_FALSE(o->attackArmies[0].variations[0].link.has_value());
    // The path and the action look like a game link, but the host is another one, so the link is
    // dropped and its army remains in the list.
    EXPECT_FALSE(o->attackArmies[1].link.has_value());
}

TEST(RankedOverviewRead, ProjectedRankBreaksTiesByTag)
{
    const std::string standings = R"({"standings":[{"tag":"#B","projected":500},{"tag":"#A","projected":500,"me":true},{"tag":"#D","projected":520}]})";
    // #D is ahead with 520. #A and #B tie at 500, and #A comes first by tag, so the rank is 2.
    EXPECT_EQ(withSeason(standings)->current.projectedRank(), 2);
    const std::string asC = R"({"standings":[{"tag":"#B","projected":500},{"tag":"#C","projected":500,"me":true},{"tag":"#D","projected":520}]})";
    // With the tag #C the player comes after #B in the same tie, so the rank is 3.
    EXPECT_EQ(withSeason(asC)->current.projectedRank(), 3);
    EXPECT_FALSE(withSeason(R"({"standings":[]})")->current.projectedRank().has_value());
}

TEST(RankedOverviewRead, TheCurveStartsBeforeTheFirstDayWithACumulative)
{
    const auto o = withSeason(
        R"({"days":[{"day":1,"trophies":40,"cumulative":null},{"day":2,"trophies":30,"cumulative":130},{"day":3,"trophies":-10,"cumulative":120}]})");
    // Day 2 is the first with a cumulative. The curve starts one day earlier at 130 - 30 = 100,
    // the trophies held before that day, and then follows 130 and 120. Day 1 adds no point of its
    // own.
    EXPECT_EQ(o->current.curve(), (QList<RankedPoint>{{100, 1}, {130, 2}, {120, 3}}));
    // With no cumulative at all there is nothing to start from, so the curve is empty.
    EXPECT_TRUE(withSeason(R"({"days":[{"day":1}]})")->current.curve().isEmpty());
}

TEST(RankedOverviewRead, BattlesOfASeasonIncludeItsStartAndExcludeItsEnd)
{
    const auto o = read(
        R"({"current":{"cycle":{"start":"2025-10-06T05:00:00.000Z","end":"2025-10-13T05:00:00.000Z"}},"battles":[)"
        R"({"timestamp":"2025-10-13T05:00:00.000Z","stars":1},{"timestamp":"2025-10-13T04:59:59.999999Z","stars":2},)"
        R"({"timestamp":"2025-10-06T05:00:00.000Z","stars":3},{"timestamp":null,"stars":0}]})");
    // The battle at the end instant belongs to the next season, the one a microsecond earlier to
    // this one. A battle without a time belongs to none.
    const QList<RankedBattle> in = o->battlesOf(o->current);
    // Two battles must be there before the list is indexed. They keep the order of the reply,
    // latest first here.
    ASSERT_EQ(in.size(), 2);
    EXPECT_EQ(in[0].stars, 2);
    EXPECT_EQ(in[1].stars, 3);
}

TEST(RankedOverviewRead, CycleWeeksRoundHalfAwayAndHoldToOneToFour)
{
    // 10 / 7 is 1.43 and gives 1, 11 / 7 is 1.57 and gives 2. 0 days are raised to 1 week and 70
    // days, which would be 10 weeks, are held at 4. Whole days never give an exact half.
    for (auto [days, weeks] : std::initializer_list<std::pair<int, int>>{{7, 1}, {28, 4}, {10, 1}, {11, 2}, {0, 1}, {70, 4}}) {
        RankedCycle c;
        c.days = days;
        EXPECT_EQ(c.weeks(), weeks) << days;
    }
}

TEST(RankedOverviewRead, TheCompareEntryNeedsACurrentSeason)
{
    // A null tier is no obstacle: the entry is read as long as current is an object.
    const auto doc = json::Document::parse(R"({"tag":"#A","name":"Ana","townHallLevel":17,"leagueTier":null,"current":{"trophies":5}})");
    const auto e = RankedCompareEntry::fromJson(doc->root());
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->tag, QStringLiteral("#A"));
    EXPECT_EQ(e->current.trophies, 5);
    EXPECT_FALSE(RankedCompareEntry::fromJson(json::Document::parse(R"({"current":7})")->root()).has_value());
}

} // namespace ranked_overview_test
