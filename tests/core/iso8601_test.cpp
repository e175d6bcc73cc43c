#include "core/time/iso8601.h"

#include <gtest/gtest.h>

#include <QTimeZone>

namespace iso8601_test {

namespace {

QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), QTimeZone::utc());
}

QDateTime local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::LocalTime);
}

} // namespace

TEST(Iso8601, ReadsTextsWithAZoneAsThatInstantInUtc)
{
    struct Case {
        const char *text;
        QDateTime expected;
    } cases[] = {
        {"2026-03-05T14:07:09Z", utc(2026, 3, 5, 14, 7, 9)},
        {"20260305T140709Z", utc(2026, 3, 5, 14, 7, 9)},
        {"20260305T140709.000Z", utc(2026, 3, 5, 14, 7, 9)},
        {"20260305T140709.5Z", utc(2026, 3, 5, 14, 7, 9, 500)},
        {"2026-03-05T14:07:09.123456789Z", utc(2026, 3, 5, 14, 7, 9, 123)},
        {"2026-03-05T14:07:09,25z", utc(2026, 3, 5, 14, 7, 9, 250)},
        {"2026-03-05 14:07:09Z", utc(2026, 3, 5, 14, 7, 9)},
        {"2026-03-05T14:07:09+02:00", utc(2026, 3, 5, 12, 7, 9)},
        {"2026-03-05T14:07:09+0530", utc(2026, 3, 5, 8, 37, 9)},
        {"2026-03-05T14:07:09-03", utc(2026, 3, 5, 17, 7, 9)},
        {"2026-03-05T23:30:00-03:00", utc(2026, 3, 6, 2, 30, 0)},
        {"2026-03-05T14:07 +01:00", utc(2026, 3, 5, 13, 7, 0)},
        {"2026-03-05T14Z", utc(2026, 3, 5, 14, 0, 0)},
    };
    for (const auto &c : cases) {
        const auto parsed = iso8601::parse(QString::fromLatin1(c.text));
        ASSERT_TRUE(parsed.has_value()) << c.text;
        EXPECT_EQ(parsed->timeSpec(), Qt::UTC) << c.text;
        EXPECT_EQ(parsed->toMSecsSinceEpoch(), c.expected.toMSecsSinceEpoch()) << c.text;
    }
}

TEST(Iso8601, ReadsTextsWithoutAZoneAsLocalTime)
{
    struct Case {
        const char *text;
        QDateTime expected;
    } cases[] = {
        {"2026-03-05T14:07:09", local(2026, 3, 5, 14, 7, 9)},
        {"20260305T140709", local(2026, 3, 5, 14, 7, 9)},
        {"20260305T1407", local(2026, 3, 5, 14, 7)},
        {"2026-03-05 14:07:09.042", local(2026, 3, 5, 14, 7, 9, 42)},
        {"2026-03-05T14:07", local(2026, 3, 5, 14, 7)},
        {"2026-03-05", local(2026, 3, 5)},
        {"20260305", local(2026, 3, 5)},
        {"2024-02-29T00:00:00", local(2024, 2, 29)},
        {"2026-12-31T23:59:59.999", local(2026, 12, 31, 23, 59, 59, 999)},
    };
    for (const auto &c : cases) {
        const auto parsed = iso8601::parse(QString::fromLatin1(c.text));
        ASSERT_TRUE(parsed.has_value()) << c.text;
        EXPECT_EQ(parsed->timeSpec(), Qt::LocalTime) << c.text;
        EXPECT_EQ(*parsed, c.expected) << c.text;
        EXPECT_EQ(parsed->date(), c.expected.date()) << c.text;
        EXPECT_EQ(parsed->time(), c.expected.time()) << c.text;
    }
}

TEST(Iso8601, RefusesInvalidTexts)
{
    const char *cases[] = {
        "",
        "garbage",
        "2026-13-05",
        "2026-00-05",
        "2026-02-30",
        "2025-02-29",
        "2026-03-05T24:00:00",
        "2026-03-05T14:60:00",
        "2026-03-05T14:07:60",
        "2026-03-05T14:07:09Zjunk",
        "2026-03-05T14:07:09 ",
        " 2026-03-05",
        "2026-03-05T",
        "2026-03-05T14:07:09.",
        "2026-03-05T14:07:09+25:00",
        "2026-03-05T14:07:09+02:7",
        "2026-3-5",
        "202603051",
        "2026-0305",
        "26-03-05",
        "2026-03-05X14:07:09",
    };
    for (const char *text : cases)
        EXPECT_FALSE(iso8601::parse(QString::fromLatin1(text)).has_value()) << text;
}

TEST(Iso8601, WritesLocalTimeWithMillisecondsAndNoZone)
{
    EXPECT_EQ(iso8601::write(local(2026, 3, 5, 14, 7, 9, 42)), QStringLiteral("2026-03-05T14:07:09.042"));
    const QDateTime instant = utc(2026, 7, 1, 12, 0, 0, 5);
    EXPECT_EQ(iso8601::write(instant),
              instant.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")));
    EXPECT_EQ(iso8601::write(QDateTime()), QString());
}

TEST(Iso8601, WrittenTextsReadBackAsTheSameMoment)
{
    const QDateTime moments[] = {local(2026, 1, 15, 8, 30, 1, 999), local(2026, 7, 15, 23, 59, 59, 1),
                                 utc(2026, 10, 25, 0, 30, 0, 250)};
    for (const QDateTime &t : moments) {
        const auto back = iso8601::parse(iso8601::write(t));
        ASSERT_TRUE(back.has_value()) << iso8601::write(t).toStdString();
        EXPECT_EQ(back->toMSecsSinceEpoch(), t.toMSecsSinceEpoch());
    }
}

TEST(Iso8601, AWallTimeSkippedByDaylightSavingStillReads)
{
    // Skipped in Berlin (2026-03-29) and in Sao Paulo's old rules at midnight; a plain time elsewhere.
    for (const char *text : {"2026-03-29T02:30:00", "2018-11-04T00:30:00"}) {
        const auto parsed = iso8601::parse(QString::fromLatin1(text));
        ASSERT_TRUE(parsed.has_value()) << text;
        EXPECT_TRUE(parsed->isValid()) << text;
        EXPECT_EQ(parsed->date(), QDate::fromString(QString::fromLatin1(text).left(10), Qt::ISODate)) << text;
    }
}

TEST(Iso8601, MicrosecondsAreReadFromTheSameFormsInBothTextKinds)
{
    const qint64 base = utc(2026, 3, 5, 14, 7, 9).toMSecsSinceEpoch() * 1000;
    EXPECT_EQ(iso8601::parseMicros(QStringLiteral("2026-03-05T14:07:09.123456789Z")), base + 123456);
    EXPECT_EQ(iso8601::parseMicros(std::string_view("20260305T140709.5Z")), base + 500000);
    EXPECT_EQ(iso8601::parseMicros(std::string_view("2026-03-05T16:07:09.000001+02:00")), base + 1);
    EXPECT_EQ(iso8601::parseMicros(std::string_view("2026-03-05 14:07:09Z")), base);
    EXPECT_EQ(iso8601::parseMicros(std::string_view("1969-12-31T23:59:59.999999Z")), -1);
    EXPECT_FALSE(iso8601::parseMicros(std::string_view("2026-02-30T00:00:00Z")).has_value());
    EXPECT_FALSE(iso8601::parseMicros(std::string_view("2026-03-05T14:07:09Zx")).has_value());
    EXPECT_FALSE(iso8601::parseMicros(std::string_view("")).has_value());
    // Without a zone: local time, the fraction kept.
    EXPECT_EQ(iso8601::parseMicros(std::string_view("2026-03-05T14:07:09.000250")),
              local(2026, 3, 5, 14, 7, 9).toMSecsSinceEpoch() * 1000 + 250);
}

// Local texts read as the local QDateTime of the same wall time, every quarter hour through days
// with and without a change of offset (the test zones change in March, October and November).
TEST(Iso8601, LocalTextsReadAsTheLocalDateTimeOnDaysWithAndWithoutAChangeOfOffset)
{
    for (const QDate &first : {QDate(2026, 3, 27), QDate(2026, 10, 23), QDate(2018, 11, 2), QDate(2026, 6, 1)}) {
        for (int day = 0; day < 4; ++day) {
            const QDate date = first.addDays(day);
            for (int minute = 0; minute < 24 * 60; minute += 15) {
                const QTime time(minute / 60, minute % 60, 7, 125);
                const QString text = QStringLiteral("%1T%2").arg(date.toString(Qt::ISODate),
                                                                 time.toString(QStringLiteral("HH:mm:ss.zzz")));
                const auto micros = iso8601::parseMicros(std::string_view(text.toStdString()));
                ASSERT_TRUE(micros.has_value()) << text.toStdString();
                EXPECT_EQ(*micros / 1000, iso8601::parse(text)->toMSecsSinceEpoch()) << text.toStdString();
                const QDateTime wall(date, time, Qt::LocalTime);
                if (wall.isValid())
                    EXPECT_EQ(*micros, wall.toMSecsSinceEpoch() * 1000) << text.toStdString();
            }
        }
    }
}

} // namespace iso8601_test
