// The ranked calendar (league day, week, Legend I tournament), season ids, tier rules, trophy
// estimates and the two roundings.

#include "data/ranked/ranked_cycle.h"
#include "data/ranked/ranked_read.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

#include <cmath>
#include <limits>

namespace ranked_cycle_test {

namespace {

using namespace ranked_cycle;

// A RankedInstant counts microseconds since 1970 in UTC. QDateTime gives milliseconds, hence the
// factor of 1000, and tests add finer parts as plain numbers: + 123456 is 0.123456 s.
RankedInstant utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), QTimeZone::utc()).toMSecsSinceEpoch() * 1000;
}

} // namespace

TEST(RankedCycle, LeagueDaysWeeksAndTournamentsStartAtFiveUtc)
{
    // One second before 05:00 still belongs to the day that opened on the 5th, while 05:00 itself
    // opens the next one. The start of a span is part of it.
    EXPECT_EQ(leagueDayStart(utc(2025, 10, 6, 4, 59, 59)), utc(2025, 10, 5, 5));
    EXPECT_EQ(leagueDayStart(utc(2025, 10, 6, 5)), utc(2025, 10, 6, 5));
    const RankedSpan week{utc(2025, 10, 6, 5), utc(2025, 10, 13, 5)};
    // 2025-10-06 is a Monday. Sunday the 12th and the following Monday up to 04:59 stay in its
    // week, although the calendar week has already turned.
    EXPECT_EQ(weekOf(utc(2025, 10, 12, 4)), week);
    EXPECT_EQ(weekOf(utc(2025, 10, 13, 4, 59)), week);
    EXPECT_EQ(weekOf(utc(2025, 10, 13, 5)).start, utc(2025, 10, 13, 5));
    EXPECT_EQ(week.days(), 7);
    EXPECT_EQ(tournamentOf(utc(2025, 11, 3, 5)), (RankedSpan{utc(2025, 11, 3, 5), utc(2025, 12, 1, 5)}));
    // Just before the anchor the previous 28-day period must come out, from 8 September to 6
    // October. A division that truncates toward zero would put this instant in the anchor's own
    // period.
    EXPECT_EQ(tournamentOf(kLegendAnchor - kSecond).start, utc(2025, 9, 8, 5));
    EXPECT_EQ(tournamentOf(kLegendAnchor).days(), 28);
    EXPECT_EQ(cycleOf(true, utc(2025, 10, 8)), tournamentOf(utc(2025, 10, 8)));
    EXPECT_EQ(cycleOf(false, utc(2025, 10, 8)), weekOf(utc(2025, 10, 8)));
    EXPECT_EQ(dayOfCycle(week, week.start), 1);
    // Days count from 1: 6 days and 23 hours after the start is 6 whole days, so day 7.
    EXPECT_EQ(dayOfCycle(week, week.start + 6 * kDay + 23 * 3600 * kSecond), 7);
    // The end would count as day 8 and the day before the start as day 0. Both are held to the
    // cycle, at 7 and 1.
    EXPECT_EQ(dayOfCycle(week, week.end), 7);
    EXPECT_EQ(dayOfCycle(week, week.start - kDay), 1);
}

TEST(RankedCycle, SeasonIdsAreSecondsMillisecondsOrValidDates)
{
    const RankedInstant monday = utc(2025, 10, 6, 5);
    // The same Monday 05:00 UTC is given in seconds, in milliseconds and as the digits of a date,
    // so the size of the number decides how it is read.
    EXPECT_EQ(seasonInstant(1759726800), monday);
    EXPECT_EQ(seasonInstant(1759726800000), monday);
    EXPECT_EQ(seasonInstant(20251006), monday);
    // 31 February does not exist, so the eight digits give no instant instead of rolling over into
    // March.
    EXPECT_EQ(seasonInstant(20250231), std::nullopt);
    // This is the last second of 2019 in UTC, which is too early to be taken as a season.
    EXPECT_EQ(seasonInstant(1577836799), std::nullopt);
    EXPECT_EQ(seasonInstant(0), std::nullopt);
    EXPECT_EQ(seasonInstant(std::nullopt), std::nullopt);
    // A small sequential id names no instant by itself. Such ids have to be placed by counting
    // weeks from a known one.
    EXPECT_EQ(seasonInstant(46), std::nullopt);
    // For the same id seasonStart is 17:00, twelve hours after the 05:00 that seasonInstant gives,
    // so the two can't be swapped.
    EXPECT_EQ(seasonStart(20251006), utc(2025, 10, 6, 17));
    // Here the id marks the end of the tournament, and the start lies 28 days before it.
    EXPECT_EQ(legendTournamentEndingAt(1759726800), (RankedSpan{utc(2025, 9, 8, 5), utc(2025, 10, 6, 5)}));
}

TEST(RankedCycle, TierNamesDecideLegendTournamentsAndWeeklyCaps)
{
    EXPECT_TRUE(isLegendTournamentTier(QStringLiteral("Legend League")));
    EXPECT_TRUE(isLegendTournamentTier(QStringLiteral("Legend I")));
    EXPECT_FALSE(isLegendTournamentTier(QStringLiteral("Legend II")));
    EXPECT_FALSE(isLegendTournamentTier(QStringLiteral("LEGEND III")));
    EXPECT_FALSE(isLegendTournamentTier(QStringLiteral("Legend 2")));
    EXPECT_FALSE(isLegendTournamentTier(QString()));
    EXPECT_FALSE(isLegendTournamentTier(std::nullopt));
    EXPECT_FALSE(isLegendTournamentTier(QStringLiteral("Gold III")));
    EXPECT_TRUE(isLegendTier(QStringLiteral("Legend II")));
    EXPECT_FALSE(isLegendTier(QStringLiteral("Gold III")));
    EXPECT_EQ(weeklyBattles(105000001, QStringLiteral("Bronze")), 6);
    EXPECT_EQ(weeklyBattles(105000023, QStringLiteral("Gold")), 12);
    EXPECT_EQ(weeklyBattles(105000033, QStringLiteral("Titan")), 30);
    // The ids just outside the known tiers, 105000034 and 105000000, have no cap, even with a name
    // that has one elsewhere.
    EXPECT_EQ(weeklyBattles(105000034, QStringLiteral("Titan")), std::nullopt);
    EXPECT_EQ(weeklyBattles(105000000, QStringLiteral("Titan")), std::nullopt);
    // For the Legend tiers the name is enough: the id 1 belongs to no known tier, yet the cap is
    // found.
    EXPECT_EQ(weeklyBattles(1, QStringLiteral("Legend II")), 30);
    EXPECT_EQ(weeklyBattles(1, QStringLiteral("Legend III")), 24);
    // The name also wins over a known id. 105000033 gave 30 above, but a tournament tier has no
    // weekly cap.
    EXPECT_EQ(weeklyBattles(105000033, QStringLiteral("Legend League")), std::nullopt);
}

TEST(RankedCycle, TrophiesOfAnAttackFollowStarsAndDestruction)
{
    // The rows sit on both sides of a step where they can: one star gives 5 at 8 percent and 6 at
    // 9, no star gives 0 at 9 percent and 1 at 10.
    const struct {
        qint64 stars, destruction, trophies;
    } cases[] = {{3, 0, 40}, {2, 50, 16}, {2, 53, 17}, {2, 100, 32}, {1, 8, 5},  {1, 9, 6},
                 {1, 99, 15}, {0, 9, 0},  {0, 10, 1},  {0, 100, 4},  {-1, 50, 4}, {2, 74, 24}};
    for (const auto &c : cases)
        EXPECT_EQ(trophiesAttack(c.stars, c.destruction), c.trophies) << c.stars << " " << c.destruction;
    // Out-of-range destruction stays within the table.
    EXPECT_EQ(trophiesAttack(2, std::numeric_limits<qint64>::max()), 32);
    // This is the lowest one-star value, the same 5 that 8 percent gives.
    EXPECT_EQ(trophiesAttack(1, std::numeric_limits<qint64>::min()), 5);
}

TEST(RankedCycle, RoundingIsHalfToEvenAndConversionsSaturate)
{
    // A tie goes to the even neighbour: 2.5 falls to 2 and 3.5 rises to 4. Rounding ties away from
    // zero would give 3 for the first.
    EXPECT_EQ(roundEven(2.5), 2);
    EXPECT_EQ(roundEven(3.5), 4);
    EXPECT_EQ(roundEven(-2.5), -2);
    EXPECT_EQ(roundEven(12.5), 12);
    EXPECT_EQ(roundEven(13.5), 14);
    EXPECT_EQ(roundEven(0.4999), 0);
    // 0.125 is exact in binary, so 12.5 hundredths is a true tie and goes to the even 12.
    EXPECT_DOUBLE_EQ(round2(0.125), 0.12);
    EXPECT_DOUBLE_EQ(round2(26.666666), 26.67);
    EXPECT_EQ(roundAwayWhole(700.5), 701);
    EXPECT_EQ(roundEvenWhole(700.5), 700);
    // Converting a double outside the 64-bit range is undefined in C++, so the value has to be
    // clamped before the cast. NaN has no nearest end and becomes 0.
    EXPECT_EQ(roundEvenWhole(1e300), std::numeric_limits<qint64>::max());
    EXPECT_EQ(roundAwayWhole(-1e300), std::numeric_limits<qint64>::min());
    EXPECT_EQ(roundEvenWhole(std::nan("")), 0);
    EXPECT_EQ(roundAwayWhole(INFINITY), std::numeric_limits<qint64>::max());
}

TEST(RankedCycle, InstantsAreWrittenInUtcWithMillisecondsAndMicrosecondsWhenPresent)
{
    EXPECT_EQ(iso(utc(2025, 10, 6, 5)), QStringLiteral("2025-10-06T05:00:00.000Z"));
    EXPECT_EQ(iso(utc(2025, 10, 6, 5) + 123456), QStringLiteral("2025-10-06T05:00:00.123456Z"));
    // This instant is negative, -500000. It must still read as half a second before midnight of
    // the previous day, with no minus sign in the time.
    EXPECT_EQ(iso(utc(1969, 12, 31, 23, 59, 59) + 500000), QStringLiteral("1969-12-31T23:59:59.500Z"));
    // The date is that of the UTC calendar. At 04:00 the league day is still the one that began on
    // the 5th.
    EXPECT_EQ(dateText(utc(2025, 10, 6, 4)), QStringLiteral("2025-10-06"));

    // The hand-written digits read as printf's, to the ends of the range of instants.
    const qint64 edge = kMaxAbsSeconds * kSecond;
    // The list mixes years of one to five digits and both signs. Its elements must share one type
    // for the loop to deduce it, hence the qint64 around 0 and -1.
    for (const RankedInstant t : {utc(2025, 10, 6, 5) + 7, utc(1, 1, 1, 0) - 1, utc(999, 3, 4, 5, 6, 7) + 89000,
                                  utc(12345, 6, 7, 8, 9, 10) + 999999, edge, -edge, qint64(0), qint64(-1)}) {
        // floorDiv keeps the time of day from going negative: -1 is day -1 with 86399999999
        // microseconds, where plain division would give day 0 and -1.
        const qint64 micros = t - floorDiv(t, kDay) * kDay;
        const QDate day = QDate(1970, 1, 1).addDays(floorDiv(t, kDay));
        QString printed = QString::asprintf("%04d-%02d-%02dT%02d:%02d:%02d.%03d", day.year(), day.month(), day.day(),
                                            int(micros / kSecond / 3600), int(micros / kSecond / 60 % 60),
                                            int(micros / kSecond % 60), int(micros % kSecond / 1000));
        // The last three digits appear only when they aren't all zero: 7 microseconds print as
        // .000007, 89000 as .089.
        if (micros % 1000 != 0)
            printed += QString::asprintf("%03d", int(micros % 1000));
        printed += QLatin1Char('Z');
        EXPECT_EQ(iso(t), printed) << t;
        EXPECT_EQ(isoText(t), printed.toStdString()) << t;
    }
}

TEST(RankedCycle, TimesOfTheReplyAreGameStampsOrIsoTexts)
{
    auto read = [](const char *json) {
        const auto doc = json::Document::parse(json);
        return ranked_read::time(doc->root());
    };
    // The fraction is a decimal part of a second, so .5 is 500000 microseconds and not 5
    // milliseconds.
    EXPECT_EQ(read(R"("20251006T053012.5Z")"), utc(2025, 10, 6, 5, 30, 12) + 500000);
    EXPECT_EQ(read(R"("20251006T050000.000Z")"), utc(2025, 10, 6, 5));
    EXPECT_EQ(read(R"("2025-10-06T05:30:12+02:00")"), utc(2025, 10, 6, 3, 30, 12));
    // Spaces around the text are ignored. QDateTime holds no more than milliseconds, so the final
    // 456 microseconds have to be read apart from it.
    EXPECT_EQ(read(R"(" 2025-10-06T05:30:12.123456Z ")"), utc(2025, 10, 6, 5, 30, 12) + 123456);
    EXPECT_EQ(read(R"("")"), std::nullopt);
    EXPECT_EQ(read(R"("soon")"), std::nullopt);
    EXPECT_EQ(read(R"("20251306T050000Z")"), std::nullopt);
    // A text without a zone is local time.
    const QDateTime local(QDate(2025, 10, 6), QTime(5, 30), Qt::LocalTime);
    // The expected value goes through the same local zone, so the check holds whatever zone the
    // machine is set to.
    EXPECT_EQ(read(R"("2025-10-06T05:30:00")"), local.toMSecsSinceEpoch() * 1000);
}

TEST(RankedCycle, TheRankedTagRuleKeepsTheLetterO)
{
    // Spaces go, repeated hashes become one and letters are raised, but the O stays a letter and
    // does not become a zero.
    EXPECT_EQ(ranked_read::normalizeRankedTag(QStringLiteral("  ##2pq8yo ")), QStringLiteral("#2PQ8YO"));
    // A blank text stays empty, so no tag made of a lone hash can arise.
    EXPECT_EQ(ranked_read::normalizeRankedTag(QStringLiteral("   ")), QString());
    EXPECT_EQ(ranked_read::normalizeRankedTag(QStringLiteral("abc")), QStringLiteral("#ABC"));
}

} // namespace ranked_cycle_test
