/*
 * Checks 64-bit arithmetic that stops at the limits of qint64 instead of wrapping round, and the
 * conversion from double that does the same.
 */
#include "core/saturating.h"

#include <gtest/gtest.h>

#include <limits>

namespace saturating_test {

// Products are tested right at the edge: 3037000499 squared is 9223372030926249001 and still fits,
// while 3037000500 squared does not, so its negative stops at min.
TEST(Saturating, SumsAndProductsStopAtTheEndsOfTheRange)
{
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    constexpr qint64 min = std::numeric_limits<qint64>::min();
    struct Case {
        qint64 a, b, sum, product;
    } cases[] = {
        {3, -4, -1, -12},
        {0, min, min, 0},
        {max, 1, max, max},
        {max, max, max, max},
        {min, -1, min, max},
        {min, 1, min + 1, min},
        {max, min, -1, min},
        {max, -2, max - 2, min},
        {-3037000500, 3037000500, 0, min},
        {3037000499, 3037000499, 6074000998, 9223372030926249001},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << ", " << c.b);
        EXPECT_EQ(saturating::add(c.a, c.b), c.sum);
        // Swapped operands must give the same result.
        EXPECT_EQ(saturating::add(c.b, c.a), c.sum);
        EXPECT_EQ(saturating::mul(c.a, c.b), c.product);
        EXPECT_EQ(saturating::mul(c.b, c.a), c.product);
    }
}

TEST(Saturating, RealsBecomeWholeNumbersTruncatedAndHeldToTheRange)
{
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    constexpr qint64 min = std::numeric_limits<qint64>::min();
    EXPECT_EQ(saturating::fromReal(27.9), 27);
    EXPECT_EQ(saturating::fromReal(-27.9), -27);
    EXPECT_EQ(saturating::fromReal(9.3e18), max);
    // This is 2^63, one above max. No double equals max itself, so a check for "greater than max"
    // made in doubles would let this value through.
    EXPECT_EQ(saturating::fromReal(9223372036854775808.0), max);
    EXPECT_EQ(saturating::fromReal(-9223372036854775808.0), min);
    EXPECT_EQ(saturating::fromReal(-1e300), min);
    EXPECT_EQ(saturating::fromReal(std::numeric_limits<double>::infinity()), max);
    EXPECT_EQ(saturating::fromReal(-std::numeric_limits<double>::infinity()), min);
    // NaN has no nearest limit and becomes 0.
    EXPECT_EQ(saturating::fromReal(std::numeric_limits<double>::quiet_NaN()), 0);
}

} // namespace saturating_test
