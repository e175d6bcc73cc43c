// Tests that the zone probe must sort: those that read the machine's time zone through Qt and those
// that stay in UTC or in a named zone.
#include "support/zone_probe.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QTimeZone>

namespace {

constexpr qint64 kMoment = 1'780'000'000'000;

TEST(Reads, LocalTimeOfAUtcMoment)
{
    EXPECT_TRUE(QDateTime::fromMSecsSinceEpoch(kMoment, Qt::UTC).toLocalTime().time().isValid());
}

TEST(Reads, TheSystemZone)
{
    EXPECT_TRUE(QTimeZone::systemTimeZone().isValid());
}

TEST(Reads, TheClockInLocalTime)
{
    EXPECT_TRUE(QDateTime::currentDateTime().date().isValid());
}

TEST(Reads, ALocalDateAndTime)
{
    EXPECT_GT(QDateTime(QDate(2026, 3, 1), QTime(12, 0)).toMSecsSinceEpoch(), 0);
}

TEST(Stays, InUtc)
{
    const QDateTime moment = QDateTime::fromMSecsSinceEpoch(kMoment, Qt::UTC).addDays(1);
    EXPECT_EQ(moment.toString(Qt::ISODate), QStringLiteral("2026-05-29T20:26:40Z"));
}

TEST(Stays, WithAnOffset)
{
    const QDateTime moment = QDateTime::fromMSecsSinceEpoch(kMoment, Qt::OffsetFromUTC, -3 * 3600);
    EXPECT_EQ(moment.time(), QTime(17, 26, 40));
}

// A suite whose set-up reads the zone: all of its tests count, whatever each does itself.
class SetUpReads : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { s_day = QDateTime::fromMSecsSinceEpoch(kMoment, Qt::LocalTime).date(); }
    static inline QDate s_day;
};

TEST_F(SetUpReads, ADayOfTheSuite)
{
    EXPECT_TRUE(s_day.isValid());
}

TEST_F(SetUpReads, NothingItself)
{
    EXPECT_EQ(1 + 1, 2);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    if (!zone_probe::install())
        return 1;
    return RUN_ALL_TESTS();
}
