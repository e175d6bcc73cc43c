/*
 * Checks how war records turn into the points, rates and shares of a performance series, for a
 * clan and for a player. The first part writes records as JSON objects, sends them through text
 * into raw records, calls the builders directly and compares the result with figures worked out by
 * hand. The second part goes through the repository, with wars stored in the cache beforehand or
 * fetched from the sample service, and uses the request log to tell which of the two answered.
 * Both parts fix the time, because the periods are derived from it.
 */
#include "core/app_config.h"
#include "core/json/json_write.h"
#include "core/time/clock.h"
#include "data/api_exception.h"
#include "data/cache/stats_cache.h"
#include "data/engines/performance_series.h"
#include "data/engines/player_metrics.h"
#include "data/engines/record_readings.h"
#include "data/engines/war_filter.h"
#include "data/models/war_attack_detail.h"
#include "data/repositories/stats_repository.h"
#include "platform/app_paths.h"
#include "platform/memory_preferences_store.h"

#include "support/await_task.h"
#include "support/road_fixture.h"
#include "support/sample_service.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QTemporaryDir>
#include <QTime>

#include <algorithm>
#include <string>
#include <vector>

namespace performance_series_test {

namespace {

using json::Ordered;
using testsupport::await;

// Instants are written in UTC with a zone designator; days are local, so every case means the same
// calendar days in any zone.
std::string iso(const QDateTime &t)
{
    // Milliseconds are kept because the period test places wars one millisecond on either side of
    // a day's edge; whole seconds would blur those cases.
    return t.toUTC().toString(Qt::ISODateWithMs).toStdString();
}

QDateTime local(int y, int m, int d, int h = 12, int min = 0)
{
    // The time is taken in the system's zone. Noon as the default hour keeps a date well away from
    // midnight, where another zone or a clock change could move it to a neighbouring day.
    return QDateTime(QDate(y, m, d), QTime(h, min));
}

RawRecord rec(const Ordered &o)
{
    // The object goes through JSON text, so the builders work on what parse() makes of it, as they
    // would with a stored or received record.
    return RawRecord::parse(json::dump(o)).value();
}

RawRecords recs(const std::vector<Ordered> &objects)
{
    RawRecords out;
    // The order given is kept. Some tests pass the newest war first and rely on the builder to
    // turn it round.
    for (const Ordered &o : objects)
        out.push_back(rec(o));
    return out;
}

Ordered line(int attacks, int stars)
{
    // The tag is made from the two figures, so line(2, 4) is "#P24" and line(1, 3) is "#P13". Two
    // lines with equal figures in one war would share a tag.
    return Ordered{{"tag", "#P" + std::to_string(attacks) + std::to_string(stars)},
                   {"attacks", attacks},
                   {"stars", stars}};
}

// An attack detail that counts (clan order above 0).
Ordered detail(int clanOrder, int stars)
{
    // The destruction rises with the stars, from 50 for none to 95 for three.
    return Ordered{{"clanOrder", clanOrder}, {"stars", stars}, {"destructionPercentage", 50 + 15 * stars}};
}

// An ended war; `opponentStars` are won by the opponent on the first member's base, so the result
// is decided by the stars.
Ordered war(const QDateTime &end, int clanStars, int clanAttacks, int opponentStars)
{
    // The single member holds all the clan's stars and a fixed two attacks, whatever clanAttacks
    // says, so callers pass 2 to keep the war consistent. One member with two attacks also means
    // two possible attacks, so such a war has none missed.
    Ordered players = Ordered::array();
    players.push_back({{"tag", "#A"},
                       {"attacks", 2},
                       {"stars", clanStars},
                       {"opponentAttacks", 1},
                       {"bestOpponentAttackStars", opponentStars}});
    return Ordered{{"clanTag", "#2PQ8"},
                   {"state", "warEnded"},
                   {"startTime", iso(end.addSecs(-86400))},
                   {"endTime", iso(end)},
                   {"teamSize", 1},
                   {"attacksPerMember", 2},
                   {"clanStars", clanStars},
                   {"clanAttacks", clanAttacks},
                   {"players", players}};
}

// A player's war; the members given override the defaults.
Ordered playerWar(const QDateTime &at, int attacks, int stars, const Ordered &extra = Ordered::object())
{
    // The key comes from the time in seconds, so wars at different times of a test get different
    // keys.
    Ordered o{{"warKey", "K" + std::to_string(at.toSecsSinceEpoch())},
              {"timestamp", iso(at)},
              {"tag", "#PLAYER"},
              {"clanTag", "#2PQ8"},
              {"attacksPerMember", 2},
              {"attacks", attacks},
              {"stars", stars}};
    // Assigning by key replaces a default instead of adding a second member of the same name: an
    // extra attacksPerMember of 0 takes the place of the 2 above.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        o[it.key()] = it.value();
    return o;
}

// Pins the time to noon on 15 March 2026 for tests that call the builders directly. The order of
// the members matters: each one is built from those declared before it, and destruction in reverse
// order ends the override while its clock still exists.
class PerformanceSeriesTest : public ::testing::Test {
protected:
    const QDateTime now = local(2026, 3, 15);
    ManualClock clock{now};
    ScopedClockOverride useClock{clock};
    // Runs from the 1st of the month up to the day of the pinned time, so a war ending on 16 March
    // already lies after it.
    const DatePeriod month = DatePeriod::currentMonth(now);
};

} // namespace

TEST_F(PerformanceSeriesTest, ClanSeriesHasOnePointPerWarOldestFirstWithRunningRates)
{
    // Given newest first, as the cache keeps them: won, lost, won (oldest to newest: won, lost, won).
    const RawRecords records = recs(
        {war(local(2026, 3, 9), 6, 2, 0), war(local(2026, 3, 5), 1, 2, 3), war(local(2026, 3, 2), 5, 2, 0)});
    // The result must come out reversed, oldest first, because the running figures of a point
    // build on the wars before it.
    const auto series = performance_series::buildClanSeries(records);
    ASSERT_EQ(series.size(), 3);
    EXPECT_EQ(series[0].date, local(2026, 3, 2));
    EXPECT_EQ(series[1].date, local(2026, 3, 5));
    EXPECT_EQ(series[2].date, local(2026, 3, 9));
    // Running shares of wars won: 1 of 1, 1 of 2, then 2 of 3, rounded to two decimals.
    const double winRates[] = {1, 0.5, 0.67};
    // Each war on its own, as stars over three per attack: 5/6, 1/6 and 6/6.
    const double hitRates[] = {0.83, 0.17, 1};
    const double cumulative[] = {0.83, 0.5, 0.67}; // 5/6, 6/12, 12/18
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // This is the number of wars up to and including this point, not the wars on its date.
        EXPECT_EQ(series[i].wars, i + 1);
        EXPECT_DOUBLE_EQ(series[i].winRate, winRates[i]);
        EXPECT_DOUBLE_EQ(series[i].hitRate, hitRates[i]);
        EXPECT_DOUBLE_EQ(series[i].cumulativeHitRate, cumulative[i]);
        EXPECT_EQ(series[i].attacks, 2);
    }
}

TEST_F(PerformanceSeriesTest, ClanSeriesReadsTheWarsFigures)
{
    Ordered players = Ordered::array();
    players.push_back({{"tag", "#A"}, {"attacks", 2}, {"stars", 5}, {"avgDuration", 100}});
    players.push_back({{"tag", "#B"}, {"attacks", 1}, {"stars", 1}, {"durationSeconds", 55.5}});
    // A member without attacks must not weigh in the duration. If the three members counted alike,
    // the 999 would lift the result to about 384.8 instead of 85.2.
    players.push_back({{"tag", "#C"}, {"attacks", 0}, {"stars", 0}, {"avgDuration", 999}});
    // The record carries two destruction figures, to show which one is taken, and leaves out the
    // team size and the attacks per member, so the missed attacks have to come from the list of
    // players.
    const Ordered record{
        {"state", "warEnded"}, {"endTime", iso(local(2026, 3, 10))}, {"clanStars", 6},
        {"clanAttacks", 3},    {"avgDestruction", 70.456},           {"clanDestructionPercentage", 80},
        {"avgStars", 2.006},   {"opponentAvgDestruction", 64.333},   {"players", players}};
    const auto series = performance_series::buildClanSeries(recs({record}));
    ASSERT_EQ(series.size(), 1);
    const PerformanceSeriesPoint &p = series[0];
    EXPECT_DOUBLE_EQ(p.destruction, 70.46); // "avgDestruction" comes first here
    // The averages stored in the record are rounded to two decimals: 2.006 becomes 2.01, and
    // 64.333 becomes 64.33 below.
    EXPECT_DOUBLE_EQ(p.stars, 2.01);
    EXPECT_DOUBLE_EQ(p.defense, 64.33);
    EXPECT_DOUBLE_EQ(p.duration, 85.2); // (2 × 100 + 55.5) / 3, one decimal
    // Buckets: a 2-star and a 3-star attack, and a 1-star one.
    EXPECT_DOUBLE_EQ(p.failRate, 0.33);
    // The share of attacks that are not low: two of three here, next to the one-star attack
    // counted in the fail rate.
    EXPECT_DOUBLE_EQ(p.safetyFloor, 0.67);
    // Uses the clan's totals, 6 stars of the 9 that three attacks could win.
    EXPECT_DOUBLE_EQ(p.hitRate, 0.67);
    EXPECT_EQ(p.missed, 0); // 1 per member × 3 members − 3
}

TEST_F(PerformanceSeriesTest, MissedAttacksAreThePossibleAttacksNotMade)
{
    // Each member has made one attack, so the sum over the members differs from clanAttacks in the
    // cases below. With 15 members the record's 26 gives 30 − 26 = 4, while the members' own sum
    // would give 15.
    const auto members = [](int n) {
        Ordered players = Ordered::array();
        for (int i = 0; i < n; ++i)
            players.push_back({{"tag", "#M" + std::to_string(i)}, {"attacks", 1}, {"stars", 1}});
        return players;
    };
    const struct {
        const char *name;
        Ordered record;
        qint64 missed;
    } cases[] = {
        {"15 members × 2 attacks, 26 made",
         {{"teamSize", 15}, {"attacksPerMember", 2}, {"clanAttacks", 26}, {"players", members(15)}},
         4},
        {"team size and attacks per member missing: members × 1",
         {{"clanAttacks", 1}, {"players", members(3)}},
         2},
        {"more made than possible is not negative",
         {{"teamSize", 5}, {"attacksPerMember", 2}, {"clanAttacks", 12}, {"players", members(5)}},
         0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Ordered record = c.record;
        // The cases leave out the end of the war, so all of them get the same one here, inside the
        // pinned month.
        record["endTime"] = iso(local(2026, 3, 10));
        const auto series = performance_series::buildClanSeries(recs({record}));
        ASSERT_EQ(series.size(), 1);
        EXPECT_EQ(series[0].missed, c.missed);
    }
}

TEST_F(PerformanceSeriesTest, WithoutAttacksTheClanTakesTheWarsHitRateAndThePlayerStartsAtZero)
{
    // No attack figures at all, only a stored rate. The clan's running rate has no attacks to
    // divide by and takes over that 0.4 as well.
    const Ordered clanWar{{"endTime", iso(local(2026, 3, 10))}, {"hitRate", 0.4}};
    const auto clan = performance_series::buildClanSeries(recs({clanWar}));
    ASSERT_EQ(clan.size(), 1);
    EXPECT_DOUBLE_EQ(clan[0].hitRate, 0.4);
    EXPECT_DOUBLE_EQ(clan[0].cumulativeHitRate, 0.4);

    // The player's war without attacks shows its stored 0.4 as its own rate but adds nothing to
    // the running one, which starts at 0. The next war then gives 3 stars of 6, so 0.5, untouched
    // by the 0.4.
    const auto player = performance_series::buildPlayerSeries(
        recs({playerWar(local(2026, 3, 11), 2, 3), playerWar(local(2026, 3, 10), 0, 0, {{"hitRate", 0.4}})}));
    ASSERT_EQ(player.size(), 2);
    EXPECT_DOUBLE_EQ(player[0].hitRate, 0.4);
    EXPECT_DOUBLE_EQ(player[0].cumulativeHitRate, 0);
    EXPECT_DOUBLE_EQ(player[1].hitRate, 0.5);
    EXPECT_DOUBLE_EQ(player[1].cumulativeHitRate, 0.5);
}

TEST_F(PerformanceSeriesTest, MemberLinesFallIntoStarBuckets)
{
    // The expected buckets follow from counting at most two attacks and spreading the stars over
    // them as evenly as possible, with 0 to 3 for each. Three attacks with 5 stars count as two: 5
    // = 2 × 2 + 1, so one gets 3 and the other 2. Surplus stars are dropped, as in {1, 4}, and
    // negative ones count as none, as in {1, -1}.
    const struct {
        int attacks, stars;
        qint64 three, two, one, zero;
    } cases[] = {
        {2, 5, 1, 1, 0, 0}, {3, 5, 1, 1, 0, 0}, {1, 0, 0, 0, 0, 1}, {0, 3, 0, 0, 0, 0},
        {1, 4, 1, 0, 0, 0}, {1, 2, 0, 1, 0, 0}, {1, 1, 0, 0, 1, 0}, {1, -1, 0, 0, 0, 1},
        {2, 0, 0, 0, 0, 2}, {2, 1, 0, 0, 1, 1}, {2, 2, 0, 0, 2, 0}, {2, 3, 0, 1, 1, 0},
        {2, 4, 0, 2, 0, 0}, {2, 6, 2, 0, 0, 0}, {5, 9, 2, 0, 0, 0}, {2, -4, 0, 0, 0, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.attacks << " attacks, " << c.stars << " stars");
        Ordered players = Ordered::array();
        players.push_back(line(c.attacks, c.stars));
        const Ordered record{{"endTime", iso(local(2026, 3, 10))}, {"players", players}};
        const ClanPerformance perf = performance_series::buildClanPerformance(recs({record}), month, {});
        const StarDistribution &d = perf.distribution;
        // The sum of the buckets, not the attacks in the record: {5, 9} stands for two attacks
        // here.
        const qint64 total = c.three + c.two + c.one + c.zero;
        EXPECT_EQ(d.attacks, total);
        // Without attacks there is nothing to divide by, so the whole distribution must equal a
        // default one, and the loop goes on before the divisions below.
        if (total == 0) {
            EXPECT_EQ(d, StarDistribution{});
            continue;
        }
        // The cast comes before the division; between integers, 1 of 2 would become 0.
        EXPECT_DOUBLE_EQ(d.threeStarShare, double(c.three) / total);
        EXPECT_DOUBLE_EQ(d.twoStarShare, double(c.two) / total);
        EXPECT_DOUBLE_EQ(d.oneStarShare, double(c.one) / total);
        EXPECT_DOUBLE_EQ(d.zeroStarShare, double(c.zero) / total);
    }
}

TEST_F(PerformanceSeriesTest, TripleRateIsAbsentWithoutAttackDetailsAndUnrounded)
{
    // Passing null leaves the key out of the member altogether. The second member has no details
    // in any case, so its three-star attack must not enter the rate.
    const auto clanWar = [](const Ordered &details) {
        Ordered member = line(2, 4);
        if (!details.is_null())
            member["attackDetails"] = details;
        Ordered players = Ordered::array();
        players.push_back(member);
        players.push_back(line(1, 3));
        return Ordered{{"endTime", iso(local(2026, 3, 10))}, {"players", players}};
    };
    const auto none = performance_series::buildClanSeries(recs({clanWar(nullptr)}));
    ASSERT_EQ(none.size(), 1);
    EXPECT_FALSE(none[0].tripleRate);
    // Details without a clan order are no attacks.
    const auto unordered = performance_series::buildClanSeries(recs({clanWar(Ordered::array({detail(0, 3)}))}));
    EXPECT_FALSE(unordered[0].tripleRate);
    const auto detailed = performance_series::buildClanSeries(
        recs({clanWar(Ordered::array({detail(1, 3), detail(2, 2), detail(3, 1)}))}));
    ASSERT_TRUE(detailed[0].tripleRate);
    // Compared with the exact third; a rate rounded to two decimals, as the hit rate is, would
    // fail here.
    EXPECT_DOUBLE_EQ(*detailed[0].tripleRate, 1.0 / 3.0);

    const auto player = performance_series::buildPlayerSeries(
        recs({playerWar(local(2026, 3, 11), 2, 4),
              playerWar(local(2026, 3, 10), 2, 4,
                        {{"attackDetails", Ordered::array({detail(4, 1), detail(9, 3), detail(12, 0)})}})}));
    ASSERT_EQ(player.size(), 2);
    ASSERT_TRUE(player[0].tripleRate);
    // The record says 2 attacks but lists 3 details, one of them with three stars. The rate
    // divides by the details, since dividing by the attacks would give 1/2.
    EXPECT_DOUBLE_EQ(*player[0].tripleRate, 1.0 / 3.0);
    EXPECT_FALSE(player[1].tripleRate);
}

TEST(WarAttackDetailCountTest, CountsWhatTheListHolds)
{
    // Written as raw text because some cases, such as the same key twice in one object, could not
    // be built as an Ordered object.
    const std::vector<std::pair<const char *, std::string>> cases = {
        {"not an array", R"({"attackDetails": {"clanOrder": 1, "stars": 3}})"},
        {"missing", R"({})"},
        {"empty", R"({"attackDetails": []})"},
        {"no clan order, zero, negative", R"({"attackDetails": [{"stars": 3}, {"clanOrder": 0, "stars": 3},
            {"clanOrder": -2, "stars": 3}, {"clanOrder": 1, "stars": 3}]})"},
        {"no objects", R"({"attackDetails": [3, "x", null, [], {"clanOrder": 2, "stars": 2}]})"},
        {"numbers as text, nulls", R"({"attackDetails": [{"clanOrder": "3", "stars": "3"},
            {"clanOrder": 4, "stars": null}, {"clanOrder": null, "stars": 3}]})"},
        {"stars above three, the last key wins", R"({"attackDetails": [{"clanOrder": 1, "stars": 7},
            {"clanOrder": 2, "stars": 3, "stars": 1}, {"clanOrder": 0, "clanOrder": 5, "stars": 3.0}]})"},
    };
    for (const auto &[name, text] : cases) {
        SCOPED_TRACE(name);
        const RawRecord r = RawRecord::parse(text).value();
        const QList<WarAttackDetail> list = WarAttackDetail::listFrom(r.member("attackDetails"));
        // The count must match the list that listFrom() builds from the same member. No expected
        // numbers are written down, so a change to which details listFrom() accepts, or how it
        // reads their stars, has to be made in countFrom() too.
        const WarAttackDetail::Count count = WarAttackDetail::countFrom(r.member("attackDetails"));
        EXPECT_EQ(count.attacks, list.size());
        EXPECT_EQ(count.triples,
                  std::count_if(list.begin(), list.end(), [](const WarAttackDetail &d) { return d.stars == 3; }));
    }
}

TEST_F(PerformanceSeriesTest, ClanPeriodHoldsItsFirstAndLastLocalDaysWhole)
{
    // Days of a daylight-saving change in the zones the tests run under lie inside.
    const DatePeriod period(local(2026, 3, 1, 0), local(2026, 4, 30, 23, 59));
    // startOfDay() gives the first valid moment of the date, also in a zone where a clock change
    // skips midnight.
    const QDateTime firstStart = QDate(2026, 3, 1).startOfDay();
    // The first moment that no longer belongs to the period; one millisecond earlier is still 30
    // April.
    const QDateTime afterLast = QDate(2026, 5, 1).startOfDay();
    const struct {
        const char *name;
        QDateTime end;
        bool in;
    } cases[] = {
        {"the first day's start", firstStart, true},
        {"a ms before it", firstStart.addMSecs(-1), false},
        {"the last day's end", afterLast.addMSecs(-1), true},
        {"the next day's start", afterLast, false},
        {"in the middle", local(2026, 4, 1), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const ClanPerformance perf =
            performance_series::buildClanPerformance(recs({war(c.end, 3, 2, 0)}), period, {});
        ASSERT_EQ(perf.series.size(), c.in ? 1 : 0);
        if (c.in)
            EXPECT_EQ(perf.series[0].date, c.end);
    }
}

TEST_F(PerformanceSeriesTest, ComparePeriodUsesTheSameRecordsAndIsEmptyBeforeThem)
{
    const RawRecords records = recs(
        {war(local(2026, 3, 9), 6, 2, 0), war(local(2026, 2, 20), 1, 2, 3), war(local(2026, 2, 5), 5, 2, 0)});

    const ClanPerformance plain = performance_series::buildClanPerformance(records, month, {});
    EXPECT_EQ(plain.series.size(), 1);
    // Without a compare period the metrics are absent, which differs from a compare period that
    // holds no wars: that one gives metrics with default values, as checked at the end.
    EXPECT_TRUE(plain.compareSeries.isEmpty());
    EXPECT_FALSE(plain.compareMetrics);

    ClanPerformanceOptions previous;
    previous.comparePeriod = DatePeriod::previousMonth(now);
    const ClanPerformance compared = performance_series::buildClanPerformance(records, month, previous);
    // The February wars come from the same list of records as the main series. One was won with 5
    // stars to 0, the other lost with 1 to 3, hence one win in two.
    ASSERT_EQ(compared.compareSeries.size(), 2);
    EXPECT_EQ(compared.compareSeries[0].date, local(2026, 2, 5));
    ASSERT_TRUE(compared.compareMetrics);
    EXPECT_EQ(compared.compareMetrics->wars, 2);
    EXPECT_EQ(compared.compareMetrics->wins, 1);

    ClanPerformanceOptions longAgo;
    longAgo.comparePeriod = DatePeriod(local(2025, 11, 1, 0), local(2025, 11, 30, 0));
    const ClanPerformance empty = performance_series::buildClanPerformance(records, month, longAgo);
    EXPECT_TRUE(empty.compareSeries.isEmpty());
    ASSERT_TRUE(empty.compareMetrics);
    EXPECT_EQ(*empty.compareMetrics, ClanStatMetrics{});
    // Choosing a compare period must leave the main series as it was.
    EXPECT_EQ(empty.series, plain.series);
}

TEST_F(PerformanceSeriesTest, ClanPeriodTakesNoLiveWarThatEndsAfterIt)
{
    // It ends a day after the pinned time and has not ended yet, so its end lies outside the
    // month.
    Ordered live = war(local(2026, 3, 16), 2, 2, 0);
    live["state"] = "inWar";
    const RawRecords records = recs({live, war(local(2026, 3, 9), 6, 2, 0)});
    // The summary's filter lets the live war in; the series does not.
    EXPECT_EQ(war_filter::filterClanWars(records, month).size(), 2u);
    const ClanPerformance perf = performance_series::buildClanPerformance(records, month, {});
    ASSERT_EQ(perf.series.size(), 1);
    EXPECT_EQ(perf.series[0].date, local(2026, 3, 9));
    // Metrics and distribution follow the series and not the wider filter. With the live war
    // included there would be two wars and four attacks.
    EXPECT_EQ(perf.metrics.wars, 1);
    EXPECT_EQ(perf.distribution.attacks, 2);
}

TEST_F(PerformanceSeriesTest, ClanFiltersApplyToSeriesMetricsAndDistribution)
{
    // Has neither a modality nor a war type of its own, so it shows how the filters treat a plain
    // war.
    Ordered small = war(local(2026, 3, 9), 6, 2, 0);
    Ordered esport = war(local(2026, 3, 8), 3, 2, 0);
    esport["modality"] = "ESPORT";
    Ordered league = war(local(2026, 3, 7), 4, 2, 0);
    league["warType"] = "CWL";
    // Replaces the team size of 1 that war() sets, so that the size filter picks out this war
    // alone.
    league["teamSize"] = 15;
    const RawRecords records = recs({small, esport, league});

    ClanPerformanceOptions normal;
    normal.modality = Modality::normal;
    // Two of the three wars remain although none of them names the normal modality: a war without
    // one can pass as normal.
    EXPECT_EQ(performance_series::buildClanPerformance(records, month, normal).series.size(), 2);
    ClanPerformanceOptions fifteen;
    fifteen.teamSize = 15;
    const ClanPerformance big = performance_series::buildClanPerformance(records, month, fifteen);
    ASSERT_EQ(big.series.size(), 1);
    EXPECT_EQ(big.metrics.wars, 1);
    EXPECT_EQ(big.series[0].date, local(2026, 3, 7));
    ClanPerformanceOptions random;
    random.warType = WarTypeFilter::random;
    const ClanPerformance randomOnly = performance_series::buildClanPerformance(records, month, random);
    // One war of the three is left, and the distribution below holds just its two attacks.
    EXPECT_EQ(randomOnly.series.size(), 1);
    EXPECT_EQ(randomOnly.distribution.attacks, 2);
}

TEST_F(PerformanceSeriesTest, PlayerSeriesSortsByTimestampAndKeepsWarsOfOneDay)
{
    // Neither oldest nor newest first, so that merely reversing the list would not pass. The two
    // wars of 10 March must remain two points.
    const RawRecords records =
        recs({playerWar(local(2026, 3, 10, 20), 2, 6), playerWar(local(2026, 3, 10, 9), 1, 1),
              playerWar(local(2026, 3, 12), 2, 2)});
    const auto series = performance_series::buildPlayerSeries(records);
    ASSERT_EQ(series.size(), 3);
    EXPECT_EQ(series[0].date, local(2026, 3, 10, 9));
    EXPECT_EQ(series[1].date, local(2026, 3, 10, 20));
    EXPECT_EQ(series[2].date, local(2026, 3, 12));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(series[i].wars, i + 1);
        // For a player the win rate repeats the war's own hit rate. Unlike the clan's, it is not a
        // running share of wars won.
        EXPECT_DOUBLE_EQ(series[i].winRate, series[i].hitRate);
    }
    EXPECT_EQ(series[0].missed, 1); // 2 possible, 1 made
    EXPECT_DOUBLE_EQ(series[0].failRate, 1);
    EXPECT_DOUBLE_EQ(series[0].safetyFloor, 0);
    // Stars and attacks are summed before dividing; the mean of the two wars' rates, 1/3 and 1,
    // would give 0.67.
    EXPECT_DOUBLE_EQ(series[1].cumulativeHitRate, 0.78); // 7 / 9
    EXPECT_DOUBLE_EQ(series[2].failRate, 1);             // two 1-star attacks
}

TEST_F(PerformanceSeriesTest, PlayerSeriesReadsTheRecordsFigures)
{
    const auto series =
        performance_series::buildPlayerSeries(recs({playerWar(local(2026, 3, 10), 3, 5,
                                                           {{"attacksPerMember", 0},
                                                            {"warType", "COMPETITIVE"},
                                                            {"avgStars", 1.666},
                                                            {"avgDestruction", 77.777},
                                                            {"durationSeconds", 91.25},
                                                            {"defenseDestruction", 55.556}})}));
    ASSERT_EQ(series.size(), 1);
    const PerformanceSeriesPoint &p = series[0];
    EXPECT_DOUBLE_EQ(p.stars, 1.67);
    EXPECT_DOUBLE_EQ(p.destruction, 77.78);
    // 91.25 lies exactly between two tenths and must go up.
    EXPECT_DOUBLE_EQ(p.duration, 91.3);
    EXPECT_DOUBLE_EQ(p.defense, 55.56);
    // Three attacks were made against an attacksPerMember of 0, and the result must not turn
    // negative.
    EXPECT_EQ(p.missed, 0);
    EXPECT_DOUBLE_EQ(p.hitRate, 0.56);
    // 3 attacks and 5 stars bucket as a 2-star and a 3-star attack: no low attack of the three.
    EXPECT_DOUBLE_EQ(p.failRate, 0);
    // Even though the buckets hold two attacks and the record has three, the floor is what remains
    // after the low ones, so 1 and not 2/3.
    EXPECT_DOUBLE_EQ(p.safetyFloor, 1);
    EXPECT_EQ(p.attacks, 3);
}

TEST_F(PerformanceSeriesTest, PlayerWithoutAttacksHasNoScatterAndZeroConsistency)
{
    const RawRecords records =
        recs({playerWar(local(2026, 3, 12), 0, 0), playerWar(local(2026, 3, 3), 0, 0)});
    const PlayerPerformance perf = performance_series::buildPlayerPerformance(records, month, {});
    EXPECT_TRUE(perf.scatter.isEmpty());
    EXPECT_EQ(perf.consistency, PlayerConsistency{});
    ASSERT_EQ(perf.series.size(), 2);
    // The wars stay in the series as points even though the player did not attack in them.
    for (const PerformanceSeriesPoint &p : perf.series) {
        EXPECT_EQ(p.attacks, 0);
        EXPECT_DOUBLE_EQ(p.failRate, 0);
        // With attacks, this and the fail rate add up to 1 in these tests. Without any, both are
        // 0.
        EXPECT_DOUBLE_EQ(p.safetyFloor, 0);
        EXPECT_DOUBLE_EQ(p.cumulativeHitRate, 0);
    }
    EXPECT_EQ(perf.metrics.wars, 2);
    // Two wars with two possible attacks each, and none made.
    EXPECT_EQ(perf.metrics.missedAttacks, 4);
}

TEST_F(PerformanceSeriesTest, PlayerScatterAndConsistencyCoverTheWarsWithAttacks)
{
    const RawRecords records =
        recs({playerWar(local(2026, 3, 12), 2, 5,
                        {{"avgStars", 2.5}, {"avgDuration", 80.25}, {"avgDestruction", 90}}),
              playerWar(local(2026, 3, 10), 0, 0, {{"avgDestruction", 0}}),
              playerWar(local(2026, 3, 8), 1, 1,
                        {{"avgStars", 1}, {"durationSeconds", 120}, {"avgDestructionPercentage", 45.5}}),
              playerWar(local(2026, 3, 5), 2, 6,
                        {{"avgStars", 3}, {"avgDuration", 60}, {"avgDestruction", 100}})});
    // The consistency below holds the highest, mean and lowest value, first of the efficiencies
    // and then of the destruction. The mean is taken over wars, (5/6 + 1/3 + 1) / 3 = 0.72, while
    // pooling the attacks would give 12/15 = 0.8. Had the war without attacks been counted, both
    // lowest values would be 0.
    const PlayerPerformance perf = performance_series::buildPlayerPerformance(records, month, {});
    ASSERT_EQ(perf.scatter.size(), 3); // newest first, the war without attacks left out
    // The duration keeps its two decimals, unlike in the series, while the average of 2.5 stars is
    // rounded up to a whole 3.
    EXPECT_EQ(perf.scatter[0], (ScatterPoint{80.25, 90, 3}));
    // Here the duration and the destruction come from the other field names, durationSeconds and
    // avgDestructionPercentage.
    EXPECT_EQ(perf.scatter[1], (ScatterPoint{120, 45.5, 1}));
    EXPECT_EQ(perf.scatter[2], (ScatterPoint{60, 100, 3}));
    // Efficiencies 5/6, 1/3, 1.
    EXPECT_EQ(perf.consistency, (PlayerConsistency{1, 0.72, 0.33, 100, 78.5, 45.5}));
    EXPECT_FALSE(perf.compareScatter);
    EXPECT_FALSE(perf.compareConsistency);
    // The series does keep the war without attacks, so it has one point more than the scatter.
    EXPECT_EQ(perf.series.size(), 4);
    EXPECT_EQ(perf.metrics, player_metrics::aggregatePlayerMetrics(records));
}

TEST_F(PerformanceSeriesTest, PlayerPeriodFollowsTheClanSetAndTheComparePeriod)
{
    Ordered noClan = playerWar(local(2026, 3, 11), 1, 3);
    // A record that names no clan passes whichever clan is asked for, as both clan filters below
    // show.
    noClan.erase("clanTag");
    const RawRecords records = recs({playerWar(local(2026, 3, 12), 2, 4, {{"clanTag", "#9YY"}}), noClan,
                                     playerWar(local(2026, 3, 9), 2, 2), playerWar(local(2026, 2, 9), 2, 6)});

    PlayerPerformanceOptions clan;
    // Spaces, small letters and the missing # must not matter: this has to match "#2PQ8" in the
    // records.
    clan.clanTag = QStringLiteral(" 2pq8 ");
    clan.comparePeriod = DatePeriod::previousMonth(now);
    const PlayerPerformance perf = performance_series::buildPlayerPerformance(records, month, clan);
    ASSERT_EQ(perf.series.size(), 2);
    EXPECT_EQ(perf.series[0].date, local(2026, 3, 9));
    EXPECT_EQ(perf.series[1].date, local(2026, 3, 11));
    ASSERT_EQ(perf.compareSeries.size(), 1);
    EXPECT_EQ(perf.compareSeries[0].date, local(2026, 2, 9));
    ASSERT_TRUE(perf.compareMetrics);
    // The February war is the one with 6 stars, so the clan filter and the compare period work
    // together.
    EXPECT_EQ(perf.compareMetrics->stars, 6);

    // The clan tags replace the clan tag.
    clan.clanTags = {QStringLiteral("#9YY")};
    // The two are the war for #9YY and the one without a clan. If the tag set before still counted
    // as well, the #2PQ8 war of 9 March would make it three.
    EXPECT_EQ(performance_series::buildPlayerPerformance(records, month, clan).series.size(), 2);

    PlayerPerformanceOptions longAgo;
    longAgo.comparePeriod = DatePeriod(local(2025, 11, 1, 0), local(2025, 11, 30, 0));
    const PlayerPerformance empty = performance_series::buildPlayerPerformance(records, month, longAgo);
    // No clan is set here, so all three wars of March count.
    EXPECT_EQ(empty.series.size(), 3);
    EXPECT_TRUE(empty.compareSeries.isEmpty());
    ASSERT_TRUE(empty.compareMetrics);
    EXPECT_EQ(*empty.compareMetrics, PlayerStatMetrics{});
}

// --- Through the repository: stored entries and the sample service.

namespace {

// Made at each use, so that the local time is read by the test that uses it.
QDateTime localNow()
{
    return QDateTime(QDate(2026, 12, 15), QTime(12, 0));
}

// Runs the same figures through the repository. Wars are either put into the cache with store() or
// left for the sample service to deliver, and requestsTo() shows whether the service was asked.
class PerformanceRoadTest : public testsupport::RoadFixture {
protected:
    PerformanceRoadTest() : RoadFixture(localNow()) {}

    DatePeriod month = DatePeriod::currentMonth(localNow());

    // Stored just now, so the next unforced fetch of the clan sends no request.
    void store(const QString &tag, const std::vector<Ordered> &wars)
    {
        // Waits until the wars are saved, so that a repository call made afterwards finds them.
        await(StatsCacheManager::mergeAndSaveClanWars(tag, recs(wars), month, true));
    }

    static qsizetype requestsTo(const QString &pathPart)
    {
        qsizetype n = 0;
        // Matches any part of the path, so "/clans/" counts the requests for every clan together.
        // A tag has to be given in its encoded form, with %23 for the #.
        for (const auto &r : testsupport::requestLog())
            n += r.path.contains(pathPart) ? 1 : 0;
        return n;
    }

    static Ordered clanWar(const char *clanTag, const QDateTime &end, int stars)
    {
        // The opponent gets no stars, and the two attacks match those of the single member that
        // war() adds.
        Ordered w = war(end, stars, 2, 0);
        w["clanTag"] = clanTag;
        return w;
    }
};

} // namespace

TEST_F(PerformanceRoadTest, AWarInTwoClansListsCountsOnce)
{
    // The very same record goes into the lists of both clans, and in both it names #AAAA as its
    // clan.
    const Ordered shared = clanWar("#AAAA", local(2026, 12, 10), 4);
    store(QStringLiteral("#AAAA"), {shared, clanWar("#AAAA", local(2026, 12, 3), 6)});
    store(QStringLiteral("#BBBB"), {clanWar("#BBBB", local(2026, 12, 12), 2), shared});

    StatsRepository repo;
    ClanPerformanceOptions both;
    // The small letters must still lead to the entry stored as #AAAA; otherwise a request would go
    // out and the check on the log would fail.
    both.clanTags = {QStringLiteral("#aaaa"), QStringLiteral("#BBBB")};
    const ClanPerformance perf = await(repo.getClanPerformance(QString(), month, both));
    EXPECT_EQ(requestsTo(QStringLiteral("/clans/")), 0);
    ASSERT_EQ(perf.series.size(), 3);
    EXPECT_EQ(perf.series[0].date, local(2026, 12, 3));
    EXPECT_EQ(perf.series[1].date, local(2026, 12, 10));
    EXPECT_EQ(perf.series[2].date, local(2026, 12, 12));
    // Three wars with two attacks each. Counting the shared war once per list would give four wars
    // and eight attacks.
    EXPECT_EQ(perf.distribution.attacks, 6);
    EXPECT_EQ(perf.metrics.wars, 3);
}

TEST_F(PerformanceRoadTest, OneClanWithoutRecordsOrServiceFailsTheCall)
{
    // Only #AAAA gets an entry. With the service down, nothing can supply the wars of #CCCC.
    store(QStringLiteral("#AAAA"), {clanWar("#AAAA", local(2026, 12, 10), 4)});
    serviceDown();
    StatsRepository repo;
    ClanPerformanceOptions both;
    both.clanTags = {QStringLiteral("#AAAA"), QStringLiteral("#CCCC")};
    // The call fails as a whole, so figures of #AAAA alone are not returned as if they covered
    // both clans.
    EXPECT_TRUE(testsupport::failsWith<ApiException>(repo.getClanPerformance(QString(), month, both)));
    // The stored clan alone still stands.
    const ClanPerformance one = await(repo.getClanPerformance(QStringLiteral("#AAAA"), month));
    EXPECT_EQ(one.series.size(), 1);
}

TEST_F(PerformanceRoadTest, ServiceClanGivesOnePointPerWarOfThePeriod)
{
    StatsRepository repo;
    ClanPerformanceOptions options;
    options.comparePeriod = DatePeriod(localNow().addDays(-120), localNow().addDays(-90));
    const ClanPerformance perf = await(repo.getClanPerformance(QStringLiteral("#2pq8"), month, options));
    // Asked for in small letters, but requested in capitals with the # encoded, and just once
    // although a compare period is set.
    EXPECT_EQ(requestsTo(QStringLiteral("/clans/%232PQ8/wars")), 1);

    // The expected number of points is counted separately, from the records that the fetch left in
    // memory.
    const auto held = StatsCacheManager::getMemoryClanWars(QStringLiteral("#2PQ8"));
    ASSERT_TRUE(held);
    qsizetype inMonth = 0;
    for (const RawRecord &r : **held) {
        const QDate day = record_readings::clanWarDate(r).date();
        // Going back by the day of the month less one gives the 1st: from 15 December, 14 days
        // back. Days after today do not count.
        inMonth += (day >= localNow().date().addDays(1 - localNow().date().day()) && day <= localNow().date()) ? 1 : 0;
    }
    // Guards the comparison that follows, which would prove little if the sample clan had hardly
    // any wars this month.
    ASSERT_GT(inMonth, 3);
    ASSERT_EQ(perf.series.size(), inMonth);
    for (qsizetype i = 0; i < perf.series.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(perf.series[i].wars, i + 1);
        if (i > 0) {
            // Equal dates are allowed, as two wars may end at the same moment.
            EXPECT_LE(perf.series[i - 1].date, perf.series[i].date);
        }
        EXPECT_GE(perf.series[i].hitRate, 0);
        EXPECT_LE(perf.series[i].hitRate, 1);
    }
    EXPECT_GT(perf.distribution.attacks, 0);
    EXPECT_FALSE(perf.scouting.isEmpty());
    // The fetched records reach back 62 days: an older compare period finds nothing.
    EXPECT_TRUE(perf.compareSeries.isEmpty());
    ASSERT_TRUE(perf.compareMetrics);
    EXPECT_EQ(*perf.compareMetrics, ClanStatMetrics{});
}

TEST_F(PerformanceRoadTest, PerformanceSharesTheFetchOfAnUnforcedSummaryUnderWay)
{
    StatsRepository repo;
    auto summary = repo.getClanSummary(QStringLiteral("#2PQ8"), month);
    // Started before the summary is awaited. Awaiting the summary first could let its stored
    // result answer this call, and the test would no longer show that a running fetch is shared.
    auto clan = repo.getClanPerformance(QStringLiteral("#2PQ8"), month);
    const ClanSummary clanSummary = await(std::move(summary));
    const ClanPerformance clanPerformance = await(std::move(clan));
    EXPECT_EQ(requestsTo(QStringLiteral("/clans/%232PQ8/wars")), 1);
    // Both read the one fetch (the summary also counts a war under way, the series does not).
    EXPECT_FALSE(clanPerformance.series.isEmpty());
    // Must stop the test when it fails, because front() below needs at least one entry.
    ASSERT_FALSE(clanSummary.scouting.isEmpty());

    const QString player = clanSummary.scouting.front().tag;
    // An unencoded # would start the fragment of an address and drop out of the path. The
    // replacement works on a copy, since it changes the string in place and the plain tag is still
    // needed for the calls below.
    const QString path = QStringLiteral("/players/") + QString(player).replace(QLatin1Char('#'), "%23");
    auto playerSummary = repo.getPlayerSummary(player, month);
    auto playerPerformance = repo.getPlayerPerformance(player, month);
    const PlayerSummary ps = await(std::move(playerSummary));
    const PlayerPerformance pp = await(std::move(playerPerformance));
    // As with the clan, both calls were under way together and lead to a single request for this
    // player.
    EXPECT_EQ(requestsTo(path), 1);
    EXPECT_EQ(pp.metrics, ps.metrics);
    // Each war counted in the summary has its own point in the player's series.
    EXPECT_EQ(pp.series.size(), ps.metrics.wars);
    EXPECT_GT(pp.series.size(), 0);
}

} // namespace performance_series_test
