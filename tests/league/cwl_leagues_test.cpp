/*
 * Checks the fixed table of leagues, the zone a row of a standings table falls into, and the start
 * of the next season with its countdown. Zones join two inputs: the league gives the numbers of
 * promotion and relegation places, and the rows built by tableOf give the points from which the
 * gaps are taken. The display language is shared state that the league tests change, so their
 * fixture puts it back after each test.
 */
#include "data/league/cwl_leagues.h"
#include "data/league/cwl_next.h"

#include "core/l10n.h"

#include <gtest/gtest.h>

#include <QTimeZone>

namespace cwl_leagues_test {

namespace {

// Ranks follow the order given and nothing is sorted, so callers must pass the points from highest
// to lowest. The other fields keep their defaults.
QList<CwlStanding> tableOf(const QList<qint64> &points)
{
    QList<CwlStanding> rows;
    for (qsizetype i = 0; i < points.size(); ++i) {
        CwlStanding r;
        r.rank = int(i) + 1;
        r.points = points[i];
        rows.append(r);
    }
    return rows;
}

class CwlLeaguesTest : public ::testing::Test {
protected:
    // GoogleTest runs this even when an ASSERT leaves the test early, so a language switched
    // halfway does not leak into later tests.
    void TearDown() override { L10n::setLang(QStringLiteral("pt")); }
};

TEST_F(CwlLeaguesTest, TheTableHoldsTheTwentyThreeLeaguesWithTheirNamesAndPlaces)
{
    int count = 0;
    // The range starts below 48000000 and runs past 48000022, so a stray entry just outside the
    // expected ids would raise the count as well. Comparing the id catches a lookup that returns a
    // neighbouring league.
    for (qint64 id = 47999990; id < 48000040; ++id) {
        if (const CwlLeague *league = CwlLeagues::byId(id)) {
            ++count;
            EXPECT_EQ(league->id, id);
        }
    }
    EXPECT_EQ(count, 23);
    EXPECT_EQ(CwlLeagues::byId(48000023), nullptr);

    const CwlLeague *bronze3 = CwlLeagues::byId(48000001);
    ASSERT_NE(bronze3, nullptr);
    EXPECT_EQ(bronze3->namePt, QStringLiteral("Liga de Bronze III"));
    EXPECT_EQ(bronze3->nameEn, QStringLiteral("Bronze League III"));
    EXPECT_EQ(bronze3->nameEs, QStringLiteral("Liga de Bronce III"));
    EXPECT_EQ(bronze3->promotion, 3);
    // 0 places is a known number and differs from the empty value that the league with id 48000022
    // has below: with 0 the table still splits into zones, without a number it does not.
    EXPECT_EQ(bronze3->relegation, 0);
    const CwlLeague *titan1 = CwlLeagues::byId(48000021);
    EXPECT_EQ(titan1->namePt, QStringLiteral("Liga de Titãs I"));
    EXPECT_EQ(titan1->nameEs, QStringLiteral("Liga de Titanes I"));
    EXPECT_EQ(CwlLeagues::byId(48000004)->relegation, 1); // Silver III
    EXPECT_EQ(CwlLeagues::byId(48000015)->promotion, 1);  // Master I
    EXPECT_EQ(CwlLeagues::byId(48000014)->promotion, 2);  // Master II
    EXPECT_EQ(CwlLeagues::byId(48000016)->nameEn, QStringLiteral("Champion League III"));
    EXPECT_EQ(CwlLeagues::byId(48000016)->namePt, QStringLiteral("Liga de Campeão III"));

    const CwlLeague *legend = CwlLeagues::byId(48000022);
    EXPECT_EQ(legend->promotion, std::nullopt);
    EXPECT_EQ(legend->relegation, std::nullopt);
    // name() picks the language at the time of the call, so the same pointer gives another text
    // after each switch.
    L10n::setLang(QStringLiteral("es"));
    EXPECT_EQ(legend->name(), QStringLiteral("Liga Leyenda"));
    L10n::setLang(QStringLiteral("en"));
    EXPECT_EQ(CwlLeagues::byId(48000000)->name(), QStringLiteral("Unranked"));
    L10n::setLang(QStringLiteral("pt"));
    EXPECT_EQ(legend->name(), QStringLiteral("Liga Lendária"));
}

TEST_F(CwlLeaguesTest, ZonesSplitTheTableAtTheLeaguesPlaces)
{
    // Collects the zone of each row in a table where all rows have 10 points. Because the points
    // are equal, the zones can come only from the row index and the league's places. A row without
    // a zone becomes an empty entry.
    const auto kinds = [](qint64 id, int rows) {
        QList<std::optional<CwlZoneKind>> out;
        const QList<CwlStanding> table = tableOf(QList<qint64>(rows, 10));
        for (int i = 0; i < rows; ++i) {
            const auto zone = cwl_leagues::cwlZoneOf(CwlLeagues::byId(id), table, i);
            out.append(zone ? std::optional<CwlZoneKind>(zone->kind) : std::nullopt);
        }
        return out;
    };
    using K = CwlZoneKind;
    // Bronze II: 3 up, 1 down.
    EXPECT_EQ(kinds(48000002, 8),
              (QList<std::optional<K>>{K::promotion, K::promotion, K::promotion, K::middle, K::middle,
                                       K::middle, K::middle, K::relegation}));
    // Master I with 3 rows: 1 + 2 places leave no middle.
    EXPECT_EQ(kinds(48000015, 3), (QList<std::optional<K>>{std::nullopt, std::nullopt, std::nullopt}));
    // This league has no numbers of places, so no row gets a zone however long the table is.
    EXPECT_EQ(kinds(48000022, 2), (QList<std::optional<K>>{std::nullopt, std::nullopt}));
    // A missing league and a row index outside the table are accepted and give no zone. Five rows
    // have the indexes 0 to 4, so -1 and 5 lie just outside at either end.
    EXPECT_EQ(cwl_leagues::cwlZoneOf(nullptr, tableOf({1, 2, 3, 4}), 0), std::nullopt);
    EXPECT_EQ(cwl_leagues::cwlZoneOf(CwlLeagues::byId(48000002), tableOf({4, 3, 2, 1, 0}), -1), std::nullopt);
    EXPECT_EQ(cwl_leagues::cwlZoneOf(CwlLeagues::byId(48000002), tableOf({4, 3, 2, 1, 0}), 5), std::nullopt);

    // Bronze III relegates nobody: its last row is in the middle, with no gap below.
    const auto last =
        cwl_leagues::cwlZoneOf(CwlLeagues::byId(48000001), tableOf({8, 7, 6, 5, 4, 3, 2, 1}), 7);
    ASSERT_TRUE(last.has_value());
    EXPECT_EQ(last->kind, K::middle);
    // The gap runs to the last row that is promoted: three places go up, the third row has 6
    // points and the last has 1, so it is 5 behind.
    EXPECT_EQ(last->behindPromotion, 5);
    EXPECT_EQ(last->aboveRelegation, std::nullopt);

    // Champion III: 1 up, 2 down.
    const QList<CwlStanding> table = tableOf({60, 55, 55, 50, 40});
    const CwlLeague *champion3 = CwlLeagues::byId(48000016);
    // The dereference needs a zone to exist. Five rows are more than the 1 + 2 places, so there is
    // a middle, and the calls below keep to the indexes 0 to 4.
    const auto zone = [&](int i) { return *cwl_leagues::cwlZoneOf(champion3, table, i); };
    EXPECT_EQ(zone(0).kind, K::promotion);
    // Gaps are measured to the nearest row across the border: 60 − 55 = 5 for the lead. A middle
    // row has one on each side, 60 − 55 up and 55 − 50 down. For relegated rows safety is the last
    // middle row, so the bottom one is 55 − 40 = 15 behind. Gaps that do not apply to a zone stay
    // empty.
    EXPECT_EQ(zone(0).lead, 5);
    EXPECT_EQ(zone(0).behindPromotion, std::nullopt);
    EXPECT_EQ(zone(1).kind, K::middle);
    EXPECT_EQ(zone(1).behindPromotion, 5);
    EXPECT_EQ(zone(1).aboveRelegation, 5);
    EXPECT_EQ(zone(2).aboveRelegation, 5);
    EXPECT_EQ(zone(3).kind, K::relegation);
    EXPECT_EQ(zone(3).behindSafety, 5);
    EXPECT_EQ(zone(4).behindSafety, 15);
    EXPECT_EQ(zone(4).lead, std::nullopt);
}

// The start must lie strictly after the given time: one minute before eight still gives the same
// day, eight o'clock sharp gives the next month, and December rolls over into the next year.
TEST(CwlNextTest, TheNextSeasonStartsOnTheFirstAtEightUtc)
{
    const auto utc = [](int y, int m, int d, int h, int min) {
        return QDateTime(QDate(y, m, d), QTime(h, min), QTimeZone::utc());
    };
    EXPECT_EQ(CwlNext::startAfter(utc(2024, 5, 1, 7, 59)), utc(2024, 5, 1, 8, 0));
    EXPECT_EQ(CwlNext::startAfter(utc(2024, 5, 1, 8, 0)), utc(2024, 6, 1, 8, 0));
    EXPECT_EQ(CwlNext::startAfter(utc(2024, 12, 20, 0, 0)), utc(2025, 1, 1, 8, 0));
    // The UTC month counts, not the local one: 30 April 23:00 in UTC−3 is 1 May 02:00 UTC.
    const QDateTime local(QDate(2024, 4, 30), QTime(23, 0), QTimeZone(-3 * 3600));
    EXPECT_EQ(CwlNext::startAfter(local), utc(2024, 5, 1, 8, 0));
    // Comparing two QDateTime values compares instants whatever their offsets, so the offset of
    // the result needs a check of its own.
    EXPECT_EQ(CwlNext::startAfter(local).offsetFromUtc(), 0);
}

// Takes milliseconds and cuts off instead of rounding: 45 minutes and 59 seconds stay 45min, and
// 59 minutes behind 3d 5h are dropped. Less than a minute, including a time already past, gives
// the same short text.
TEST(CwlNextTest, TheCountdownNamesTheTwoLargestUnits)
{
    const qint64 minute = 60 * 1000, hour = 60 * minute;
    EXPECT_EQ(CwlNext::remaining(59 * 1000), QStringLiteral("<1min"));
    EXPECT_EQ(CwlNext::remaining(-5 * minute), QStringLiteral("<1min"));
    EXPECT_EQ(CwlNext::remaining(minute), QStringLiteral("1min"));
    EXPECT_EQ(CwlNext::remaining(45 * minute + 59 * 1000), QStringLiteral("45min"));
    EXPECT_EQ(CwlNext::remaining(90 * minute), QStringLiteral("1h 30min"));
    EXPECT_EQ(CwlNext::remaining(2 * hour + 7 * minute), QStringLiteral("2h 7min"));
    EXPECT_EQ(CwlNext::remaining(25 * hour), QStringLiteral("1d 1h"));
    EXPECT_EQ(CwlNext::remaining(3 * 24 * hour + 5 * hour + 59 * minute), QStringLiteral("3d 5h"));
}

} // namespace

} // namespace cwl_leagues_test
