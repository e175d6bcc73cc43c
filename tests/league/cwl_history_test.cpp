/*
 * Feeds stored war records to CwlHistory::seasons and checks how they are filtered, grouped into
 * months, ordered and totalled. record builds a complete JSON record, a test may then remove or
 * replace keys, and recordsOf turns the result into the RawRecords that seasons takes. The season
 * totals are derived from the wars kept in each season, so the tests look at both the list of wars
 * and the sums.
 */
#include "data/league/cwl_history.h"

#include "core/json/json_write.h"

#include <gtest/gtest.h>

#include <QTimeZone>

namespace cwl_history_test {

namespace {

using json::Ordered;

// Writes each object out as text and parses it again, because seasons works on RawRecords and not
// on the Ordered values built here. Input order is kept, which lets the tests hand over records
// out of date order.
RawRecords recordsOf(const std::vector<Ordered> &records)
{
    RawRecords out;
    for (const Ordered &r : records)
        out.push_back(*RawRecord::parse(json::dump(r)));
    return out;
}

// The best attack's destruction is derived from its stars, 30 for each, so 3 stars give 90. By
// default the player was not attacked and the record is of a type that counts as a league war.
Ordered record(const char *timestamp, int attacks, int stars, double destruction, int received = 0,
               int bestStars = 0, const char *type = "CWL")
{
    return {{"warType", type},
            {"timestamp", timestamp},
            {"clanName", "Alpha"},
            {"opponentClanName", "Beta"},
            {"attacks", attacks},
            {"stars", stars},
            {"avgDestructionPercentage", destruction},
            {"opponentAttacks", received},
            {"bestOpponentAttackStars", bestStars},
            {"bestOpponentAttackDestructionPercentage", bestStars * 30}};
}

// Ten records go in and eight remain: REGULAR is no league type and "yesterday" is no date. Types
// match without regard to case or outer spaces. 31 December 23:00 at UTC−3 is 1 January 02:00 UTC,
// so that war opens a season in 2024 instead of 2023.
TEST(CwlHistoryTest, LeagueRecordsGroupByUtcMonthNewestSeasonFirstOldestWarFirst)
{
    const QList<CwlPastSeason> seasons = CwlHistory::seasons(recordsOf({
        record("2024-05-05T10:00:00Z", 1, 2, 80),
        record("2024-06-02T10:00:00Z", 1, 3, 100),
        record("2024-05-03T10:00:00Z", 1, 3, 100),
        // UTC counts: this war of the May season lands in June.
        record("2024-06-01T02:00:00Z", 1, 1, 40),
        record("2024-05-04T10:00:00Z", 1, 3, 100, 0, 0, "REGULAR"),
        record("2024-05-04T10:00:00Z", 1, 3, 100, 0, 0, " cwl "),
        record("2024-05-04T12:00:00Z", 1, 3, 100, 0, 0, "WarLeague"),
        record("2024-05-04T12:00:00Z", 1, 3, 100, 0, 0, "LEAGUE"),
        record("yesterday", 1, 3, 100),
        record("2023-12-31T23:00:00-03:00", 1, 3, 100),
    }));
    ASSERT_EQ(seasons.size(), 3);
    EXPECT_EQ(std::pair(seasons[0].year, seasons[0].month), std::pair(2024, 6));
    EXPECT_EQ(std::pair(seasons[1].year, seasons[1].month), std::pair(2024, 5));
    EXPECT_EQ(std::pair(seasons[2].year, seasons[2].month), std::pair(2024, 1));
    ASSERT_EQ(seasons[0].wars.size(), 2);
    EXPECT_EQ(seasons[0].wars[0].timestamp, QDateTime(QDate(2024, 6, 1), QTime(2, 0), QTimeZone::utc()));
    // The three wars of 4 May have different spellings of the league type; with those of 3 and 5
    // May they make five. The record of 5 May was given first and must end up last.
    ASSERT_EQ(seasons[1].wars.size(), 5);
    EXPECT_EQ(seasons[1].wars[0].timestamp.date(), QDate(2024, 5, 3));
    EXPECT_EQ(seasons[1].wars[4].timestamp.date(), QDate(2024, 5, 5));
    EXPECT_EQ(seasons[1].wars[0].clanName, QStringLiteral("Alpha"));
    EXPECT_EQ(seasons[1].wars[0].opponentClanName, QStringLiteral("Beta"));
}

// The third record claims 2 stars and 90 % with 0 attacks, and 3 stars conceded with 0 attacks
// received; both claims are ignored, though the war stays in the list. That leaves 3 + 1 stars and
// (100 + 40) / 2 = 70.
TEST(CwlHistoryTest, SeasonTotalsCountOnlyWarsWithAttacksAndAverageOnlyWhatExists)
{
    std::vector<Ordered> records = {
        record("2024-05-02T10:00:00Z", 1, 3, 100, 2, 3),
        record("2024-05-03T10:00:00Z", 1, 1, 40, 1, 1),
        record("2024-05-04T10:00:00Z", 0, 2, 90, 0, 3),
    };
    const QList<CwlPastSeason> seasons = CwlHistory::seasons(recordsOf(records));
    ASSERT_EQ(seasons.size(), 1);
    const CwlPastSeason &s = seasons[0];
    EXPECT_EQ(s.stars(), 4);
    EXPECT_EQ(s.attacks(), 2);
    EXPECT_EQ(s.threeStars(), 1);
    EXPECT_DOUBLE_EQ(s.destruction(), 140);
    EXPECT_EQ(s.avgDestruction(), 70.0);
    // Averaged over the wars in which he was attacked, (3 + 1) / 2 = 2, not over the 3 attacks
    // received.
    EXPECT_EQ(s.avgDefenseStars(), 2.0);
    // Not attacked: no best attack read.
    EXPECT_FALSE(s.wars[2].defended);
    EXPECT_EQ(s.wars[2].bestOpponentAttackStars, 0);
    EXPECT_EQ(s.wars[2].stars, 0);

    const QList<CwlPastSeason> idle =
        CwlHistory::seasons(recordsOf({record("2024-05-04T10:00:00Z", 0, 0, 0)}));
    // With no attack made or received there is nothing to divide by, so the averages are empty
    // instead of 0, which would read as a real result.
    EXPECT_EQ(idle[0].avgDestruction(), std::nullopt);
    EXPECT_EQ(idle[0].avgDefenseStars(), std::nullopt);
    EXPECT_TRUE(CwlHistory::seasons({}).isEmpty());
}

// A key wins by being present, not by having a value other than zero: the first record keeps its 0
// although destruction says 80. The second key is read once the first has been erased.
TEST(CwlHistoryTest, FieldsReadTolerantlyWithTheFirstKeyPresentWinning)
{
    Ordered zeroFirst = record("2024-05-04T10:00:00Z", 1, 2, 0);
    zeroFirst["destruction"] = 80;
    Ordered onlySecond = record("2024-05-05T10:00:00Z", 1, 2, 0);
    onlySecond.erase("avgDestructionPercentage");
    onlySecond["destruction"] = "80";
    onlySecond.erase("opponentClanName");
    onlySecond["opponentName"] = "Gamma";
    // The entry with clanOrder 0 comes first but is passed over; the position is taken from the
    // one with clanOrder 1, which gives 4 and not 9.
    onlySecond["attackDetails"] = Ordered::array(
        {{{"clanOrder", 0}, {"defenderMapPosition", 9}}, {{"clanOrder", 1}, {"defenderMapPosition", 4}}});
    Ordered position0 = record("2024-05-06T10:00:00Z", 1, 2, 50);
    position0["attacks"] = "1";
    position0["stars"] = "2";
    // Positions count from 1, so a 0 means that no position is known and reads as empty.
    position0["attackDetails"] = Ordered::array({{{"clanOrder", 1}, {"defenderMapPosition", 0}}});
    const QList<CwlPastWar> wars = CwlHistory::seasons(recordsOf({zeroFirst, onlySecond, position0}))[0].wars;
    ASSERT_EQ(wars.size(), 3);
    EXPECT_DOUBLE_EQ(wars[0].destruction, 0);
    EXPECT_EQ(wars[0].defenderPosition, std::nullopt);
    EXPECT_DOUBLE_EQ(wars[1].destruction, 80);
    EXPECT_EQ(wars[1].opponentClanName, QStringLiteral("Gamma"));
    EXPECT_EQ(wars[1].defenderPosition, 4);
    // Also shows that attacks given as the text "1" was read as a number: with 0 attacks the stars
    // would have been dropped to 0.
    EXPECT_EQ(wars[2].stars, 2);
    EXPECT_EQ(wars[2].defenderPosition, std::nullopt);
}

} // namespace

} // namespace cwl_history_test
