#include "data/engines/stable_hash.h"
#include "data/engines/stable_random.h"
#include "data/engines/tolerance.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <string_view>

namespace stable_numbers_test {

using stable_hash::Fnv1a64;
using stable_random::SplitMix64;

TEST(StableHashTest, MatchesTheFnv1aReferenceValues)
{
    struct Case {
        std::string_view text;
        std::uint64_t hash;
    };
    // From the FNV reference test suite.
    const Case cases[] = {
        {"", 0xcbf29ce484222325ULL},
        {"a", 0xaf63dc4c8601ec8cULL},
        {"foobar", 0x85944171f73967e8ULL},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Fnv1a64().addUtf8(c.text).value(), c.hash) << c.text;
}

TEST(StableHashTest, NumbersHashAsTheirLittleEndianBytes)
{
    // An integer is its eight bytes, least significant first; a real is its bit pattern.
    EXPECT_EQ(Fnv1a64().addInt(0x0102030405060708).value(),
              Fnv1a64().addUtf8(std::string_view("\x08\x07\x06\x05\x04\x03\x02\x01", 8)).value());
    EXPECT_EQ(Fnv1a64().addReal(1.0).value(), Fnv1a64().addWord(0x3FF0000000000000ULL).value());
    EXPECT_EQ(Fnv1a64().addReal(-0.0).value(), Fnv1a64().addReal(0.0).value());
    EXPECT_EQ(Fnv1a64().addReal(std::numeric_limits<double>::quiet_NaN()).value(),
              Fnv1a64().addReal(-std::numeric_limits<double>::quiet_NaN()).value());
    EXPECT_NE(Fnv1a64().addInt(1).addInt(2).value(), Fnv1a64().addInt(2).addInt(1).value());
}

TEST(StableRandomTest, MatchesTheSplitMix64ReferenceSequence)
{
    // The first outputs for seed 1234567 of the reference implementation.
    SplitMix64 random(1234567);
    EXPECT_EQ(random.next(), 6457827717110365317ULL);
    EXPECT_EQ(random.next(), 3203168211198807973ULL);
    EXPECT_EQ(random.next(), 9817491932198370423ULL);
}

TEST(StableRandomTest, BoundedDrawsStayInRangeAndAreEven)
{
    SplitMix64 random(42);
    EXPECT_EQ(random.below(0), 0U);
    EXPECT_EQ(random.below(1), 0U);
    for (std::uint64_t n : {2ULL, 3ULL, 7ULL, 305ULL, (1ULL << 63) + 1, ~0ULL}) {
        for (int i = 0; i < 1000; ++i)
            ASSERT_LT(random.below(n), n) << n;
    }
    // 60000 draws in 6 buckets: each within 4 standard deviations of 10000.
    std::array<int, 6> counts{};
    for (int i = 0; i < 60000; ++i)
        ++counts[random.below(6)];
    for (int c : counts)
        EXPECT_NEAR(c, 10000, 4 * 91.3);
    // n = 3 × 2^62. Taking a draw modulo n gives the low half of the range 62.5 % of the draws;
    // multiplying without the redraw gives the values 0 mod 3 half of them. The unbiased draw
    // keeps both at their share.
    const std::uint64_t n = 3ULL << 62;
    int low = 0;
    int zeroModThree = 0;
    for (int i = 0; i < 30000; ++i) {
        const std::uint64_t v = random.below(n);
        low += v < n / 2;
        zeroModThree += v % 3 == 0;
    }
    EXPECT_NEAR(low, 15000, 4 * 86.6);
    EXPECT_NEAR(zeroModThree, 10000, 4 * 81.6);
}

TEST(ToleranceTest, ExactThresholdsCountDespiteRounding)
{
    EXPECT_FALSE(0.6 - 0.5 >= 0.1); // why the helper exists
    EXPECT_TRUE(tolerance::geq(0.6 - 0.5, 0.1));
    EXPECT_TRUE(tolerance::leq(0.1, 0.6 - 0.5));
    // Every chance pair exactly 0.15 apart on the predictor's 2000 rounds.
    for (int k = 0; k + 300 <= 2000; ++k)
        ASSERT_TRUE(tolerance::geq(double(k + 300) / 2000 - double(k) / 2000, 0.15)) << k;
    EXPECT_FALSE(tolerance::geq(0.1499, 0.15));
    EXPECT_FALSE(tolerance::gt(0.1 + 5e-10, 0.1));
    EXPECT_TRUE(tolerance::gt(0.1 + 2e-9, 0.1));
    EXPECT_FALSE(tolerance::lt(0.1 - 5e-10, 0.1));
    EXPECT_TRUE(tolerance::lt(0.1 - 2e-9, 0.1));
}

} // namespace stable_numbers_test
