#include "data/models/date_period.h"

#include "core/time/clock.h"

#include <gtest/gtest.h>

namespace date_period_test {

// Every instant is built from a local date and time, so the expectations hold in any zone; under
// TZ=Europe/Berlin and TZ=America/Sao_Paulo the daylight-saving cases below cross real transitions.

namespace {

QDateTime local(int y, int m, int d, int h = 0, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min));
}

void expectMidnight(const QDateTime &value, const QDate &date)
{
    EXPECT_EQ(value.date(), date);
    EXPECT_EQ(value.time(), QTime(0, 0)) << value.toString(Qt::ISODate).toStdString();
}

} // namespace

TEST(DatePeriod, CurrentMonthRunsFromTheFirstToTodayAtMidnight)
{
    struct Case {
        QDate today;
        int days;
    } cases[] = {
        {QDate(2026, 12, 15), 15}, {QDate(2026, 12, 1), 1},  {QDate(2026, 3, 31), 31},
        {QDate(2026, 10, 31), 31}, {QDate(2024, 2, 29), 29},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.today.toString(Qt::ISODate).toStdString());
        const DatePeriod p = DatePeriod::currentMonth(QDateTime(c.today, QTime(15, 42, 7)));
        expectMidnight(p.from(), QDate(c.today.year(), c.today.month(), 1));
        expectMidnight(p.to(), c.today);
        EXPECT_EQ(p.days(), c.days);
    }
}

TEST(DatePeriod, PreviousMonthCoversTheWholePreviousMonth)
{
    struct Case {
        QDate today;
        QDate first;
        QDate last;
    } cases[] = {
        {QDate(2026, 1, 10), QDate(2025, 12, 1), QDate(2025, 12, 31)},
        {QDate(2026, 3, 1), QDate(2026, 2, 1), QDate(2026, 2, 28)},
        {QDate(2024, 3, 31), QDate(2024, 2, 1), QDate(2024, 2, 29)},
        {QDate(2026, 4, 30), QDate(2026, 3, 1), QDate(2026, 3, 31)},
        {QDate(2026, 11, 2), QDate(2026, 10, 1), QDate(2026, 10, 31)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.today.toString(Qt::ISODate).toStdString());
        const DatePeriod p = DatePeriod::previousMonth(QDateTime(c.today, QTime(9, 0)));
        expectMidnight(p.from(), c.first);
        expectMidnight(p.to(), c.last);
        EXPECT_EQ(p.days(), c.first.daysInMonth());
    }
}

TEST(DatePeriod, LastSevenDaysAndTheSevenBeforeThemKeepTheTimeOfDay)
{
    // Berlin moves its clocks forward on 29 March 2026 inside both weeks' reach.
    const QDateTime now = local(2026, 4, 2, 12, 30);
    const DatePeriod week = DatePeriod::lastDays(7, now);
    EXPECT_EQ(week.from(), local(2026, 3, 27, 12, 30));
    EXPECT_EQ(week.to(), now);
    EXPECT_EQ(week.days(), 7);

    const DatePeriod before = week.previousPeriod();
    EXPECT_EQ(before.from(), local(2026, 3, 20, 12, 30));
    EXPECT_EQ(before.to(), local(2026, 3, 26, 12, 30));
    EXPECT_EQ(before.to(), now.addDays(-7));
    EXPECT_EQ(before.days(), 7);
}

TEST(DatePeriod, LastDaysOfOneIsToday)
{
    const QDateTime now = local(2026, 12, 15, 8, 5);
    const DatePeriod p = DatePeriod::lastDays(1, now);
    EXPECT_EQ(p.from(), now);
    EXPECT_EQ(p.days(), 1);
    EXPECT_EQ(DatePeriod::lastDays(30, now).from(), local(2026, 11, 16, 8, 5));
}

TEST(DatePeriod, PreviousPeriodOfTheCurrentMonthOnTheFourteenthEndsOnTheLastDayBefore)
{
    // Berlin moves its clocks back on 25 October 2026: stepping by 14 × 24 hours would land at 01:00.
    const DatePeriod month = DatePeriod::currentMonth(local(2026, 11, 14, 18));
    ASSERT_EQ(month.days(), 14);
    const DatePeriod before = month.previousPeriod();
    expectMidnight(before.from(), QDate(2026, 10, 18));
    expectMidnight(before.to(), QDate(2026, 10, 31));
    EXPECT_EQ(before.days(), 14);
}

TEST(DatePeriod, SpringForwardNeitherShortensTheMonthNorMovesItsMidnights)
{
    // March 2026 has a 23-hour day in Berlin (29 March).
    const DatePeriod march = DatePeriod::currentMonth(local(2026, 3, 31, 10));
    expectMidnight(march.from(), QDate(2026, 3, 1));
    expectMidnight(march.to(), QDate(2026, 3, 31));
    EXPECT_EQ(march.days(), 31);

    const DatePeriod before = march.previousPeriod();
    expectMidnight(before.from(), QDate(2026, 1, 29));
    expectMidnight(before.to(), QDate(2026, 2, 28));
    EXPECT_EQ(before.days(), 31);
}

TEST(DatePeriod, EndOfSaoPauloSummerTimeDoesNotShiftThePreviousPeriod)
{
    // São Paulo left summer time on 17 February 2019; 25 × 24 hours before 1 March is 01:00 there.
    const DatePeriod month = DatePeriod::currentMonth(local(2019, 3, 25, 20));
    const DatePeriod before = month.previousPeriod();
    expectMidnight(before.from(), QDate(2019, 2, 4));
    expectMidnight(before.to(), QDate(2019, 2, 28));
    EXPECT_EQ(before.days(), 25);
}

TEST(DatePeriod, ADayWithoutMidnightStillStartsThatDay)
{
    // 4 November 2018 began at 01:00 in São Paulo; elsewhere it began at midnight.
    const DatePeriod p = DatePeriod::currentMonth(local(2018, 11, 4, 12));
    ASSERT_TRUE(p.to().isValid());
    EXPECT_EQ(p.to().date(), QDate(2018, 11, 4));
    EXPECT_EQ(p.to(), QDate(2018, 11, 4).startOfDay());
    EXPECT_EQ(p.toQuery(), QStringLiteral("2018-11-04"));
    EXPECT_EQ(p.days(), 4);
}

TEST(DatePeriod, DayTextsAreYearTwoDigitMonthAndTwoDigitDay)
{
    const DatePeriod p(local(2025, 3, 3, 23, 59), local(2025, 12, 31));
    EXPECT_EQ(p.fromQuery(), QStringLiteral("2025-03-03"));
    EXPECT_EQ(p.toQuery(), QStringLiteral("2025-12-31"));
    // The local date counts, whatever zone the value was given in.
    const QDateTime utc = local(2025, 7, 9, 23, 30).toUTC();
    EXPECT_EQ(DatePeriod(utc, utc).fromQuery(), QStringLiteral("2025-07-09"));
}

TEST(DatePeriod, PresetsWithoutAnInstantUseTheCurrentDay)
{
    const DatePeriod month = DatePeriod::currentMonth();
    EXPECT_EQ(month.from().date().day(), 1);
    EXPECT_EQ(month.from().date().month(), month.to().date().month());
    EXPECT_EQ(month.days(), month.to().date().day());

    const DatePeriod previous = DatePeriod::previousMonth();
    EXPECT_EQ(previous.from().date().day(), 1);
    EXPECT_EQ(previous.days(), previous.from().date().daysInMonth());
    EXPECT_EQ(previous.to().date().addDays(1).day(), 1);

    const DatePeriod week = DatePeriod::lastDays(7);
    EXPECT_EQ(week.days(), 7);
    EXPECT_EQ(week.from().time(), week.to().time());
}

TEST(DatePeriod, PresetsWithoutAnInstantReadTheCurrentClock)
{
    ManualClock clock(QDateTime(QDate(2025, 3, 3), QTime(15, 30)));
    ScopedClockOverride use(clock);
    EXPECT_EQ(DatePeriod::currentMonth().fromQuery(), QStringLiteral("2025-03-01"));
    EXPECT_EQ(DatePeriod::currentMonth().toQuery(), QStringLiteral("2025-03-03"));
    EXPECT_EQ(DatePeriod::previousMonth().toQuery(), QStringLiteral("2025-02-28"));
    EXPECT_EQ(DatePeriod::lastDays(7).fromQuery(), QStringLiteral("2025-02-25"));
    EXPECT_EQ(DatePeriod::lastDays(7).to(), clock.now());
}

} // namespace date_period_test
