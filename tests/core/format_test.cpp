#include "core/format.h"
#include "core/l10n.h"

#include <gtest/gtest.h>

#include <limits>

namespace format_test {

namespace {

class FormatTest : public ::testing::Test {
protected:
    void TearDown() override { L10n::setLang(QStringLiteral("pt")); }
};

} // namespace

TEST_F(FormatTest, PctScalesFractionsAndRoundsHalfAwayFromZero)
{
    struct Case {
        double value;
        const char *expected;
    } cases[] = {
        {0.125, "13%"}, {0, "0%"},       {1, "100%"},     {1.2, "1%"},    {75, "75%"},      {0.5, "50%"},
        {50, "50%"},    {0.145, "15%"},  {0.005, "1%"},   {0.0049, "0%"}, {-0.5, "-1%"},    {-0.4, "0%"},
        {99.5, "100%"}, {-12.5, "-13%"}, {0.999, "100%"}, {1e-9, "0%"},   {250.49, "250%"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Format::pct(c.value), QLatin1String(c.expected)) << c.value;
}

TEST_F(FormatTest, PercentNeverScalesAValueOnThePercentScale)
{
    struct Case {
        double value;
        const char *expected;
    } cases[] = {
        {0.5, "1%"},   {0.4, "0%"},    {1, "1%"},          {0, "0%"},       {50, "50%"},
        {72.5, "73%"}, {-0.5, "-1%"},  {-0.4, "0%"},       {99.5, "100%"},  {100, "100%"},
        {1.005, "1%"}, {0.999, "1%"},  {std::numeric_limits<double>::quiet_NaN(), "NaN%"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Format::percent(c.value), QLatin1String(c.expected)) << c.value;
    // The dual-scale writing reads the same small values as fractions.
    EXPECT_EQ(Format::pct(0.5), QLatin1String("50%"));
}

TEST_F(FormatTest, FractionPctAlwaysScalesOnTheDecimalDigits)
{
    struct Case {
        double value;
        const char *expected;
    } cases[] = {
        {0.145, "15%"}, {0.285, "29%"}, {0.575, "58%"}, {0, "0%"},     {1, "100%"},
        {1.5, "150%"},  {0.0049, "0%"}, {0.005, "1%"},  {-0.145, "-15%"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Format::fractionPct(c.value), QLatin1String(c.expected)) << c.value;
}

TEST_F(FormatTest, DurationIsMinutesAndSecondsWithoutHours)
{
    struct Case {
        double seconds;
        const char *expected;
    } cases[] = {
        {59.5, "01:00"},
        {0, "00:00"},
        {3700, "61:40"},
        {6000, "100:00"},
        {59.4, "00:59"},
        {61, "01:01"},
        {9.5, "00:10"},
        {179.49, "02:59"},
        {-0.4, "00:00"},
        {-61, "-1:59"},
        {std::numeric_limits<double>::quiet_NaN(), "00:00"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Format::duration(c.seconds), QLatin1String(c.expected)) << c.seconds;
}

TEST_F(FormatTest, DecimalsUseTheCommaExceptInEnglish)
{
    struct Case {
        double value;
        const char *dec1;
        const char *dec2;
    } cases[] = {
        {0.5, "0.5", "0.50"},     {3.14159, "3.1", "3.14"},  {1.005, "1.0", "1.01"},
        {2.675, "2.7", "2.68"},   {0.05, "0.1", "0.05"},     {0.25, "0.3", "0.25"},
        {-0.25, "-0.3", "-0.25"}, {-0.04, "0.0", "-0.04"},   {-0.001, "0.0", "0.00"},
        {9.995, "10.0", "10.00"}, {99.96, "100.0", "99.96"}, {1234567.891, "1234567.9", "1234567.89"},
        {0, "0.0", "0.00"},       {-1.15, "-1.2", "-1.15"},  {1e-7, "0.0", "0.00"},
    };
    const std::pair<const char *, bool> langs[] = {{"pt", true}, {"en", false}, {"es", true}, {"fr", true}};
    for (const auto &[code, comma] : langs) {
        L10n::setLang(QLatin1String(code));
        for (const auto &c : cases) {
            QString d1 = QLatin1String(c.dec1);
            QString d2 = QLatin1String(c.dec2);
            if (comma) {
                d1.replace(QLatin1Char('.'), QLatin1Char(','));
                d2.replace(QLatin1Char('.'), QLatin1Char(','));
            }
            EXPECT_EQ(Format::dec1(c.value), d1) << code << " " << c.value;
            EXPECT_EQ(Format::dec2(c.value), d2) << code << " " << c.value;
        }
    }
}

TEST_F(FormatTest, NonFiniteValuesReadAsTheirNames)
{
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(Format::dec2(std::numeric_limits<double>::quiet_NaN()), QStringLiteral("NaN"));
    EXPECT_EQ(Format::intf(inf), QStringLiteral("Infinity"));
    EXPECT_EQ(Format::intf(-inf), QStringLiteral("-Infinity"));
}

TEST_F(FormatTest, IntfRoundsHalfAwayFromZeroInEveryLanguage)
{
    struct Case {
        double value;
        const char *expected;
    } cases[] = {
        {2.5, "3"},
        {-2.5, "-3"},
        {734.4, "734"},
        {0.49999999999999994, "0"},
        {-0.4, "0"},
        {1234567, "1234567"},
        {1e21, "1000000000000000000000"},
        {-999.5, "-1000"},
    };
    for (const char *code : {"pt", "en", "es"}) {
        L10n::setLang(QLatin1String(code));
        for (const auto &c : cases)
            EXPECT_EQ(Format::intf(c.value), QLatin1String(c.expected)) << code << " " << c.value;
    }
}

TEST_F(FormatTest, DatesAreDayAndMonthInDigits)
{
    for (const char *code : {"pt", "en", "es"}) {
        L10n::setLang(QLatin1String(code));
        EXPECT_EQ(Format::dateShort(QDate(2026, 3, 5)), QStringLiteral("05/03"));
        EXPECT_EQ(Format::dateShort(QDate(2025, 12, 31)), QStringLiteral("31/12"));
        EXPECT_EQ(Format::dateRange(QDate(2026, 3, 1), QDate(2026, 3, 15)),
                  QStringLiteral("01/03 \u2013 15/03"));
        EXPECT_EQ(Format::dateRange(QDate(2026, 3, 1), QDate(2026, 3, 1)),
                  QStringLiteral("01/03 \u2013 01/03"));
        // Not reordered.
        EXPECT_EQ(Format::dateRange(QDate(2026, 3, 15), QDate(2026, 2, 1)),
                  QStringLiteral("15/03 \u2013 01/02"));
        EXPECT_EQ(Format::dateRange(QDateTime(QDate(2026, 1, 9), QTime(23, 59)),
                                    QDateTime(QDate(2026, 2, 10), QTime(0, 0))),
                  QStringLiteral("09/01 \u2013 10/02"));
    }
}

TEST_F(FormatTest, GroupingIsDoneByHandPerLanguage)
{
    struct Case {
        qint64 n;
        const char *dotted;
    } cases[] = {
        {1234567, "1.234.567"},
        {999, "999"},
        {-1234, "-1.234"},
        {0, "0"},
        {1000, "1.000"},
        {-999, "-999"},
        {100000, "100.000"},
        {-1000000, "-1.000.000"},
        {std::numeric_limits<qint64>::min(), "-9.223.372.036.854.775.808"},
    };
    const std::pair<const char *, char> langs[] = {{"pt", '.'}, {"en", ','}, {"es", '.'}};
    for (const auto &[code, sep] : langs) {
        L10n::setLang(QLatin1String(code));
        for (const auto &c : cases) {
            QString expected = QLatin1String(c.dotted);
            expected.replace(QLatin1Char('.'), QLatin1Char(sep));
            EXPECT_EQ(Format::groupedForLanguage(c.n), expected) << code << " " << c.n;
        }
    }
    EXPECT_EQ(Format::grouped(1234567, QChar(0x202F)), QStringLiteral("1\u202F234\u202F567"));
}

} // namespace format_test
