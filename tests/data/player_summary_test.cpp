/*
 * Checks how raw war records become the numbers shown for a player: selection by period and
 * filters, totals and rounded rates, the identity taken from the newest record, the scouting split
 * and the list of clans. The helpers build a record as JSON, change single keys and parse it, so
 * each expected number can be worked out from the literals in the test. PlayerSummaryTest works on
 * records in memory under a fixed clock. PlayerCacheTest adds a temporary folder and merges
 * records into StatsCacheManager before it asks StatsRepository about them.
 */
#include "core/json/json_write.h"
#include "core/time/clock.h"
#include "core/time/iso8601.h"
#include "data/cache/stats_cache.h"
#include "data/engines/member_scouting.h"
#include "data/engines/player_metrics.h"
#include "data/engines/war_filter.h"
#include "data/repositories/stats_repository.h"
#include "platform/app_paths.h"
#include "platform/memory_preferences_store.h"

#include "support/await_task.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <string>

namespace player_summary_test {

namespace {

using json::Ordered;
using testsupport::await;

// Noon keeps "n days ago" on the same calendar day in every zone the tests run in.
// Made at each use, so that the local time is read by the test that uses it.
QDateTime localNow()
{
    return QDateTime(QDate(2026, 3, 15), QTime(12, 0));
}
const QString kTag = QStringLiteral("#P0LAR");

RawRecord rec(const Ordered &o)
{
    return RawRecord::parse(json::dump(o)).value();
}

std::string at(const QDateTime &t)
{
    return iso8601::write(t).toStdString();
}

// A player war record of a random two-attack war, ended at `when`.
Ordered playerWar(const std::string &warKey, const QDateTime &when, int attacks, int stars,
                  double destruction)
{
    // attacksPerMember stays 2 whatever attacks says, so a call with attacks 1 describes a war
    // with one missed attack. No modality key is set, which the filters read as a normal war.
    return Ordered{{"tag", kTag.toStdString()},
                   {"name", "Polar"},
                   {"townhallLevel", 15},
                   {"clanTag", "#2PQ8"},
                   {"clanName", "Tropa do Trovão"},
                   {"warKey", warKey},
                   {"timestamp", at(when)},
                   {"warType", "RANDOM"},
                   {"teamSize", 15},
                   {"attacksPerMember", 2},
                   {"attacks", attacks},
                   {"stars", stars},
                   {"avgDestructionPercentage", destruction}};
}

// Takes the record by value, so a shared base stays as it was for the next case. A null in changes
// removes the key instead of storing null: {"timestamp", nullptr} gives a record without a
// timestamp.
Ordered with(Ordered o, const Ordered &changes)
{
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        if (it.value().is_null())
            o.erase(it.key());
        else
            o[it.key()] = it.value();
    }
    return o;
}

class PlayerSummaryTest : public ::testing::Test {
protected:
    // Declared before the override that refers to it: members are built in order and destroyed in
    // reverse, so the override is gone before its clock. The preferences below follow the same
    // order.
    ManualClock clock{localNow()};
    ScopedClockOverride clockOverride{clock};
    MemoryPreferencesStore prefs;
    ScopedPreferencesOverride prefsOverride{prefs};
    DatePeriod month = DatePeriod::currentMonth(localNow());

    PlayerSummary summarize(const RawRecords &records, const QString &clanTag = QString(),
                            const QStringList &clanTags = {},
                            std::optional<DatePeriod> compare = std::nullopt,
                            std::optional<WarTypeFilter> warType = std::nullopt,
                            std::optional<Modality> modality = std::nullopt,
                            std::optional<int> teamSize = std::nullopt)
    {
        return player_metrics::buildPlayerSummaryFromRecords(records, clanTag, clanTags, compare, modality,
                                                              kTag, month, teamSize, warType);
    }
};

} // namespace

TEST_F(PlayerSummaryTest, TwoRecordsGiveTheWeightedRatesAndTheIdentityOfTheNewestRecordOutsideThePeriod)
{
    const DatePeriod previous = DatePeriod::previousMonth(localNow());
    const RawRecords records{
        // Newest, this month: outside the period asked for, yet it names the player.
        rec(with(
            playerWar("W3", localNow().addDays(-1), 2, 6, 100),
            {{"name", "Polar Rei"}, {"townhallLevel", 16}, {"clanTag", "#L0S"}, {"clanName", "Los Pibes"}})),
        rec(playerWar("W2", previous.to().addSecs(-3600), 2, 5, 80)),
        rec(playerWar("W1", previous.from().addDays(3), 1, 3, 100)),
    };
    const PlayerSummary s = player_metrics::buildPlayerSummaryFromRecords(
        records, QString(), {}, std::nullopt, std::nullopt, kTag, previous, std::nullopt, std::nullopt);
    EXPECT_EQ(s.metrics.wars, 2);
    EXPECT_EQ(s.metrics.attacks, 3);
    EXPECT_EQ(s.metrics.stars, 8);
    // 8 stars over 3 attacks give 2.67, and over the 9 stars those attacks could win, 0.89.
    // Destruction is weighed by attacks: (2 x 80 + 1 x 100) / 3 = 86.67, where a plain mean of the
    // two wars would be 90. Two wars with two attacks each make 4 possible, so 1 was missed.
    EXPECT_DOUBLE_EQ(s.metrics.avgStars, 2.67);
    EXPECT_DOUBLE_EQ(s.metrics.hitRate, 0.89);
    EXPECT_DOUBLE_EQ(s.metrics.avgDestruction, 86.67);
    EXPECT_EQ(s.metrics.missedAttacks, 1);
    EXPECT_EQ(s.tag, kTag);
    EXPECT_EQ(s.name, QStringLiteral("Polar Rei"));
    EXPECT_EQ(s.townhallLevel, 16);
    EXPECT_EQ(s.clanTag, QStringLiteral("#L0S"));
    EXPECT_EQ(s.clanName, QStringLiteral("Los Pibes"));
    ASSERT_EQ(s.recentWars.size(), 2);
    EXPECT_EQ(s.recentWars[0].warKey, QStringLiteral("W2"));
    EXPECT_FALSE(s.compareMetrics);

    // A clan filter that drops the newest record leaves the identity alone.
    const PlayerSummary filtered =
        player_metrics::buildPlayerSummaryFromRecords(records, QStringLiteral("#2PQ8"), {}, std::nullopt,
                                                       std::nullopt, kTag, month, std::nullopt, std::nullopt);
    // The only war of this month was fought for #L0S, so the filter on #2PQ8 leaves nothing to
    // count, while the name still comes from that dropped record.
    EXPECT_EQ(filtered.metrics.wars, 0);
    EXPECT_EQ(filtered.name, QStringLiteral("Polar Rei"));
}

TEST_F(PlayerSummaryTest, APlayerWithoutRecordsIsNamedByTheTagWithZeroMetricsAndZeroCompareMetrics)
{
    const PlayerSummary s = summarize({}, QString(), {}, month.previousPeriod());
    EXPECT_EQ(s.tag, kTag);
    EXPECT_EQ(s.name, kTag);
    EXPECT_EQ(s.townhallLevel, 0);
    EXPECT_TRUE(s.clanTag.isEmpty());
    EXPECT_TRUE(s.clanName.isEmpty());
    EXPECT_EQ(s.metrics, PlayerStatMetrics::empty());
    ASSERT_TRUE(s.compareMetrics);
    EXPECT_EQ(*s.compareMetrics, PlayerStatMetrics::empty());
    EXPECT_TRUE(s.recentWars.isEmpty());
}

TEST_F(PlayerSummaryTest, MissedAttacksFollowThePossibleAttacksOfEachWar)
{
    const struct {
        const char *name;
        Ordered record;
        qint64 missed;
    } cases[] = {
        {"two per member, one made", {{"attacksPerMember", 2}, {"attacks", 1}}, 1},
        {"normal random war without a count, none made", {{"warType", "RANDOM"}, {"attacks", 0}}, 2},
        {"esport war, none made", {{"modality", "ESPORT"}, {"attacks", 0}}, 1},
        {"competitive war, none made", {{"warType", "COMPETITIVE"}, {"attacks", 0}}, 1},
        {"more made than possible never goes below 0", {{"attacksPerMember", 1}, {"attacks", 2}}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(player_metrics::aggregatePlayerMetrics({rec(c.record)}).missedAttacks, c.missed);
    }
    // Clamped once over the totals, not per war: 3 possible, 3 made.
    EXPECT_EQ(
        player_metrics::aggregatePlayerMetrics({rec(cases[4].record), rec(cases[0].record)}).missedAttacks,
        0);
}

TEST_F(PlayerSummaryTest, OnlyAttackedBasesAreDefencesAndOnlyBestAttacksBelowThreeStarsHold)
{
    const RawRecords records{
        // Not attacked: its defence values count for nothing.
        rec({{"opponentAttacks", 0},
             {"bestOpponentAttackStars", 3},
             {"bestOpponentAttackDestructionPercentage", 100}}),
        // Attacked, best attack three stars: a defence, not a hold.
        rec({{"opponentAttacks", 2},
             {"bestOpponentAttackStars", 3},
             {"bestOpponentAttackDestructionPercentage", 100}}),
        // Attacked, read through the fallback keys, numbers as text: a hold.
        rec({{"opponentAttacks", "1"}, {"defenseStars", "2"}, {"defenseDestruction", 71.5}}),
    };
    // The averages run over the 2 attacked bases: stars (3 + 2) / 2 = 2.5 and destruction (100 +
    // 71.5) / 2 = 85.75. Had the base without attacks counted, the stars would be 8 / 3.
    const PlayerStatMetrics m = player_metrics::aggregatePlayerMetrics(records);
    EXPECT_EQ(m.wars, 3);
    EXPECT_EQ(m.defenses, 2);
    EXPECT_EQ(m.defenseHolds, 1);
    EXPECT_DOUBLE_EQ(m.avgDefenseStars, 2.5);
    EXPECT_DOUBLE_EQ(m.avgDefenseDestruction, 85.75);
}

TEST_F(PlayerSummaryTest, RatesWeighDestructionAndDurationByAttacksAndRoundHalfAwayFromZero)
{
    const RawRecords records{
        rec({{"attacks", 2}, {"stars", 4}, {"avgDestruction", 70.0}, {"durationSeconds", 100.0}}),
        rec({{"attacks", 1}, {"stars", 3}, {"avgDestructionPercentage", 100.0}, {"avgDuration", 151.0}}),
        // No attacks: its destruction and duration stay out of the averages.
        rec({{"attacks", 0}, {"avgDestructionPercentage", 5.0}, {"avgDuration", 10.0}}),
    };
    // Weighed by attacks, destruction is (2 x 70 + 1 x 100) / 3 = 80 and duration (2 x 100 + 1 x
    // 151) / 3 = 117; plain means of the two wars would be 85 and 125.5. 7 stars over 3 attacks
    // give 2.33, and over 9 possible stars 0.78.
    const PlayerStatMetrics m = player_metrics::aggregatePlayerMetrics(records);
    EXPECT_EQ(m.attacks, 3);
    EXPECT_DOUBLE_EQ(m.avgDestruction, 80.0);
    EXPECT_DOUBLE_EQ(m.avgDurationSeconds, 117.0);
    EXPECT_DOUBLE_EQ(m.avgStars, 2.33);
    EXPECT_DOUBLE_EQ(m.hitRate, 0.78);

    // 0.125 rounds up to 0.13 and a duration of .25 to .3.
    const PlayerStatMetrics half = player_metrics::aggregatePlayerMetrics(
        {rec({{"attacks", 8}, {"stars", 1}, {"avgDuration", 30.25}})});
    // Both ties are exact in binary, 1 / 8 and 30.25, so the rounding rule alone decides; rounding
    // half to even would give 0.12 and 30.2. Rates keep two decimals and durations one.
    EXPECT_DOUBLE_EQ(half.avgStars, 0.13);
    EXPECT_DOUBLE_EQ(half.avgDurationSeconds, 30.3);
}

TEST_F(PlayerSummaryTest, ClanFilterRulesKeepClanlessRecordsAndPreferTheClanTagList)
{
    const RawRecord own = rec({{"clanTag", " 2pq8 "}});
    const RawRecord other = rec({{"clanTag", "#LOS"}}); // the letter O reads as 0
    const RawRecord clanless = rec({{"name", "no clan"}});
    const RawRecord blank = rec({{"clanTag", "  "}});
    const struct {
        const char *name;
        QString clanTag;
        QStringList clanTags;
        bool own, other;
    } cases[] = {
        {"no filter", QString(), {}, true, true},
        {"a blank clan tag alone is no filter", QStringLiteral("  "), {}, true, true},
        {"the clan tag, normalised", QStringLiteral("2PQ8"), {}, true, false},
        {"the list replaces the clan tag", QStringLiteral("#2PQ8"), {QStringLiteral("los")}, false, true},
        {"every tag of the list", QString(), {QStringLiteral("#L0S"), QStringLiteral("#2PQ8")}, true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto set = war_filter::resolveClanFilterSet(c.clanTag, c.clanTags);
        EXPECT_EQ(war_filter::matchesClanSet(own, set), c.own);
        EXPECT_EQ(war_filter::matchesClanSet(other, set), c.other);
        EXPECT_TRUE(war_filter::matchesClanSet(clanless, set));
        EXPECT_TRUE(war_filter::matchesClanSet(blank, set));
    }
    // No filter is an absent set rather than an empty one, and matchesClanSet then lets the
    // records of any clan through.
    EXPECT_FALSE(war_filter::resolveClanFilterSet(QString(), {}));
}

TEST_F(PlayerSummaryTest, PeriodAndFiltersSelectTheRecordsByTheirTimestampDay)
{
    const QDate first = month.from().date();
    // Passes all the filters used below, so each case changes one key and the count shows the
    // effect of that key alone.
    const Ordered base = playerWar("W", localNow(), 2, 4, 75);
    const struct {
        const char *name;
        Ordered changes;
        bool counted;
    } cases[] = {
        {"the first minute of the period", {{"timestamp", at(first.startOfDay())}}, true},
        {"the last minute before it", {{"timestamp", at(first.startOfDay().addSecs(-60))}}, false},
        {"late on the last day", {{"timestamp", at(QDateTime(localNow().date(), QTime(23, 59)))}}, true},
        {"the next day", {{"timestamp", at(localNow().date().addDays(1).startOfDay())}}, false},
        {"no timestamp dates the record now", {{"timestamp", nullptr}}, true},
        {"another clan", {{"clanTag", "#L0S"}}, false},
        {"a league war", {{"warType", "CWL"}}, false},
        {"another modality", {{"modality", "LEGEND_2"}}, false},
        {"another team size", {{"teamSize", 30}}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const PlayerSummary s = summarize({rec(with(base, c.changes))}, QStringLiteral("#2PQ8"), {},
                                          std::nullopt, WarTypeFilter::random, Modality::normal, 15);
        EXPECT_EQ(s.metrics.wars, c.counted ? 1 : 0);
        EXPECT_EQ(s.recentWars.size(), c.counted ? 1 : 0);
    }
}

TEST_F(PlayerSummaryTest, ComparePeriodCountsItsOwnWarsUnderTheSameFilters)
{
    const DatePeriod previous = month.previousPeriod();
    const RawRecords records{
        rec(playerWar("W3", localNow().addDays(-1), 2, 6, 100)),
        rec(playerWar("W2", previous.from().addDays(2), 2, 3, 60)),
        rec(with(playerWar("W1", previous.from().addDays(1), 2, 2, 40), {{"clanTag", "#L0S"}})),
    };
    // W1 also lies in the compare period but belongs to #L0S. Counting it would give 2 wars and 5
    // stars instead of 1 and 3, so the numbers show the clan filter at work on the compare period.
    const PlayerSummary s = summarize(records, QStringLiteral("#2PQ8"), {}, previous);
    EXPECT_EQ(s.metrics.wars, 1);
    ASSERT_TRUE(s.compareMetrics);
    EXPECT_EQ(s.compareMetrics->wars, 1);
    EXPECT_EQ(s.compareMetrics->stars, 3);
}

TEST_F(PlayerSummaryTest, FortyFiveWarsGiveTheNewestThirtyRowsAndCountAll)
{
    RawRecords records;
    // War i ends i + 1 hours before noon, so W0 is the newest and W44 falls on 13 March at 15:00,
    // still inside the month.
    for (int i = 0; i < 45; ++i)
        records.push_back(
            rec(playerWar("W" + std::to_string(i), localNow().addSecs(-3600LL * (i + 1)), 2, i % 7, 50)));
    const PlayerSummary s = summarize(records);
    EXPECT_EQ(s.metrics.wars, 45);
    ASSERT_EQ(s.recentWars.size(), 30);
    EXPECT_EQ(s.recentWars.front().warKey, QStringLiteral("W0"));
    EXPECT_EQ(s.recentWars.back().warKey, QStringLiteral("W29"));
}

TEST_F(PlayerSummaryTest, MetricsJsonHoldsTheTwelveFieldsInOrder)
{
    PlayerStatMetrics m;
    m.wars = 1;
    m.hitRate = 0.5;
    m.defenseHolds = 2;
    const Ordered j = m.toJson();
    std::vector<std::string> keys;
    for (auto it = j.begin(); it != j.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys,
              (std::vector<std::string>{"wars", "attacks", "missedAttacks", "stars", "avgStars", "hitRate",
                                        "avgDestruction", "avgDurationSeconds", "avgDefenseDestruction",
                                        "avgDefenseStars", "defenses", "defenseHolds"}));
    EXPECT_EQ(j["wars"], 1);
    EXPECT_EQ(j["hitRate"], 0.5);
    EXPECT_EQ(j["defenseHolds"], 2);
}

TEST_F(PlayerSummaryTest, ScoutingOfASummaryCopiesItsMetricsAndSplitsItsRecentWars)
{
    const RawRecords records{
        rec(playerWar("W3", localNow().addDays(-1), 2, 5, 95)), // a triple and a high two
        rec(playerWar("W2", localNow().addDays(-2), 1, 2, 80)), // a low two
        rec(playerWar("W1", localNow().addDays(-3), 2, 1, 30)), // a one-star and a fail
        rec(playerWar("W0", localNow().addDays(-4), 0, 0, 0)),  // no attacks: no split, no extremes
    };
    const PlayerSummary s = summarize(records);
    // The split is worked out from each war's totals, because a record holds no single attacks: 5
    // stars in 2 attacks can only be 3 + 2, while 1 star in 2 attacks is a one-star and a fail.
    const ClanMemberScouting c =
        member_scouting::buildScoutingForPlayerSummary(s, QStringLiteral("Polar Shown"), 14);
    EXPECT_EQ(c.tag, kTag);
    EXPECT_EQ(c.name, QStringLiteral("Polar Shown"));
    EXPECT_EQ(c.townhallLevel, 14);
    EXPECT_EQ(c.wars, 4);
    EXPECT_EQ(c.attacks, s.metrics.attacks);
    EXPECT_EQ(c.missedAttacks, s.metrics.missedAttacks);
    EXPECT_DOUBLE_EQ(c.avgDestruction, s.metrics.avgDestruction);
    EXPECT_EQ(c.triples, 1);
    EXPECT_EQ(c.highTwos, 1);
    EXPECT_EQ(c.lowTwos, 1);
    EXPECT_EQ(c.fails, 2);
    EXPECT_DOUBLE_EQ(c.bestDestruction, 95);
    // W0 has a destruction of 0 but no attacks, so it must not become the worst; W1 with 30 is.
    EXPECT_DOUBLE_EQ(c.worstDestruction, 30);
    // W3 has 5 of the 6 stars its two attacks could win. W2 lies between with 2 of 3, and W1 is
    // the worst with 1 of 6.
    EXPECT_DOUBLE_EQ(c.bestHitRate, 5.0 / 6.0); // not rounded
    EXPECT_DOUBLE_EQ(c.worstHitRate, 1.0 / 6.0);
}

TEST_F(PlayerSummaryTest, ScoutingFallsBackToTheSummaryThenTheTagAndLevelEighteen)
{
    const PlayerSummary noWars = summarize({});
    // An empty name and level 0 mean not given. The summary has no name beyond the tag and no
    // level either, so the tag and 18 remain.
    const ClanMemberScouting bare = member_scouting::buildScoutingForPlayerSummary(noWars, QString(), 0);
    EXPECT_EQ(bare.name, kTag);
    EXPECT_EQ(bare.townhallLevel, 18);

    PlayerSummary named = summarize({rec(playerWar("W1", localNow().addDays(-1), 0, 0, 0))});
    // Set by hand, since a war without attacks yields no rates; the distinct values show that the
    // extremes are copied from the metrics and not worked out from the war.
    named.metrics.avgDestruction = 61.5;
    named.metrics.hitRate = 0.4;
    const ClanMemberScouting fromSummary =
        member_scouting::buildScoutingForPlayerSummary(named, QString(), 0);
    EXPECT_EQ(fromSummary.name, QStringLiteral("Polar"));
    EXPECT_EQ(fromSummary.townhallLevel, 15);
    // No war with attacks: the extremes are the averages.
    EXPECT_DOUBLE_EQ(fromSummary.bestDestruction, 61.5);
    EXPECT_DOUBLE_EQ(fromSummary.worstDestruction, 61.5);
    EXPECT_DOUBLE_EQ(fromSummary.bestHitRate, 0.4);
    EXPECT_DOUBLE_EQ(fromSummary.worstHitRate, 0.4);
}

namespace {

// The repository's stored-record operations over a cache in a temporary folder.
class PlayerCacheTest : public PlayerSummaryTest {
protected:
    // QTemporaryDir deletes its folder when the fixture is destroyed, which is after TearDown, so
    // the cache has left this folder by then.
    QTemporaryDir root;

    void SetUp() override
    {
        app_paths::setAppSupportDirForTesting(root.path());
        // The cache is static and outlives a single test, so it is reset on both sides: no entry
        // of an earlier test is seen here and none is left behind.
        StatsCacheManager::resetForTesting();
    }
    void TearDown() override
    {
        StatsCacheManager::resetForTesting();
        app_paths::setAppSupportDirForTesting(QString());
    }
};

} // namespace

TEST_F(PlayerCacheTest, PlayerClansMergeSpellingsOfOneTagNameItByTheNewestNameAndSortByWars)
{
    // A larger i is an older war, one hour for each step, so the index alone fixes which name is
    // the newest. A null clanName removes the key; a blank one stays in the record.
    const auto clanWar = [](int i, const char *clanTag, const char *clanName) {
        Ordered o = playerWar("W" + std::to_string(i), localNow().addSecs(-3600LL * (i + 1)), 2, 4, 70);
        o["clanTag"] = clanTag;
        if (clanName)
            o["clanName"] = clanName;
        else
            o.erase("clanName");
        return rec(o);
    };
    const RawRecords records{
        clanWar(0, "#ABC", "  "),            // newest, blank name
        clanWar(1, " abc ", "Águias Reais"), // the same clan: its newest name
        clanWar(2, "ABC", "Old Name"),
        clanWar(3, "#N0RTE", nullptr), // never named: listed by its tag
        clanWar(4, "#nOrte", nullptr),
        clanWar(5, "#nortE", nullptr),
        clanWar(6, "#NORTE", nullptr),
        clanWar(7, "", "Clanless"), // no clan: skipped
        clanWar(8, "#L0S", "Los Pibes"),
    };
    await(StatsCacheManager::mergeAndSavePlayerRecords(kTag, records, month, true));

    StatsRepository repo;
    const QList<PlayerClan> clans = await(
        repo.getPlayerClans(QStringLiteral("p0lar"), month, std::nullopt, std::nullopt, WarTypeFilter::all));
    // Rows are name, tag and wars. The O and 0 spellings of wars 3 to 6 fold into #N0RTE with 4,
    // wars 0 to 2 make #ABC with 3 although the newest has a blank name, and war 7 is in no row.
    const QList<PlayerClan> expected{
        {QStringLiteral("#N0RTE"), QStringLiteral("#N0RTE"), 4},
        {QStringLiteral("Águias Reais"), QStringLiteral("#ABC"), 3},
        {QStringLiteral("Los Pibes"), QStringLiteral("#L0S"), 1},
    };
    EXPECT_EQ(clans, expected);

    // The war type, modality and team size filters apply to the count.
    const QList<PlayerClan> league =
        await(repo.getPlayerClans(kTag, month, std::nullopt, std::nullopt, WarTypeFilter::league));
    // All stored wars are RANDOM, have no modality key and are 15 a side, so league and esport
    // each leave none, and the last query, with every filter set, must give the full list again.
    EXPECT_TRUE(league.isEmpty());
    const QList<PlayerClan> esport =
        await(repo.getPlayerClans(kTag, month, Modality::esport, std::nullopt, WarTypeFilter::all));
    EXPECT_TRUE(esport.isEmpty());
    const QList<PlayerClan> fifteen =
        await(repo.getPlayerClans(kTag, month, Modality::normal, 15, WarTypeFilter::random));
    EXPECT_EQ(fifteen, expected);
}

TEST_F(PlayerCacheTest, ImmediateSummaryComesFromMemoryAndIsNoneOnceEvicted)
{
    StatsRepository repo;
    EXPECT_FALSE(repo.getImmediateCachedPlayerSummary(kTag, month));

    const RawRecords records{rec(playerWar("W1", localNow().addDays(-1), 2, 5, 80))};
    await(StatsCacheManager::mergeAndSavePlayerRecords(kTag, records, month, true));
    const auto held = repo.getImmediateCachedPlayerSummary(QStringLiteral("p0lar"), month);
    ASSERT_TRUE(held);
    // Compared with the engine's own result over the same records, so the quick way must use the
    // same defaults: no filters and no compare period.
    EXPECT_EQ(*held, player_metrics::buildPlayerSummaryFromRecords(records, QString(), {}, std::nullopt,
                                                                    std::nullopt, kTag, month, std::nullopt,
                                                                    std::nullopt));

    for (int i = 0; i < StatsCacheManager::kMemoryEntries; ++i) {
        // Each entry needs a tag of its own. As many others as kMemoryEntries allows push out the
        // player's entry, which was there first.
        const QString other = QStringLiteral("#OTHER%1").arg(i);
        await(StatsCacheManager::mergeAndSavePlayerRecords(other, records, month, true));
    }
    ASSERT_FALSE(StatsCacheManager::getMemoryPlayerRecords(kTag));
    EXPECT_FALSE(repo.getImmediateCachedPlayerSummary(kTag, month));
    // Still on disk.
    const auto stored = await(StatsCacheManager::getCachedPlayerRecords(kTag));
    ASSERT_TRUE(stored);
    EXPECT_EQ((*stored)->size(), 1u);
}

} // namespace player_summary_test
