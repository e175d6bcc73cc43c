/*
 * Checks how raw live data is normalised before other code relies on it. Tags written in different
 * ways must give one key, and attacks must come out within 0 to 3 stars and 0 to 100 %, whatever
 * was sent.
 */
#include "data/engines/live_reading.h"

#include <gtest/gtest.h>

#include <limits>

namespace live_reading_test {

TEST(LiveReadingTest, TagKeysAreTrimmedUpperCasedAndPrefixed)
{
    struct Case {
        QString in;
        QString key;
    };
    const Case cases[] = {
        {QStringLiteral("#2PQ0LVY8"), QStringLiteral("#2PQ0LVY8")},
        {QStringLiteral("  2pq0lvy8 "), QStringLiteral("#2PQ0LVY8")},
        {QStringLiteral(" #lqoy"), QStringLiteral("#LQOY")}, // the letter O stays a letter
        {QString(), QStringLiteral("#")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(live_reading::tagKey(c.in), c.key) << c.in.toStdString();
}

TEST(LiveReadingTest, AttacksAreReadWithinThreeStarsAndFullDestruction)
{
    struct Case {
        qint64 stars;
        double destruction;
        qint64 readStars;
        double readDestruction;
    };
    // Not-a-number needs its own handling, since every comparison with it is false and a plain
    // clamp would let it through. It is read as 0, while infinity is cut to 100.
    const Case cases[] = {
        {2, 87.5, 2, 87.5},
        {3, 100, 3, 100},
        {7, 250, 3, 100},
        {-1, -4, 0, 0},
        {0, 0, 0, 0},
        {1, std::numeric_limits<double>::quiet_NaN(), 1, 0},
        {3, std::numeric_limits<double>::infinity(), 3, 100},
    };
    for (const Case &c : cases) {
        const LiveAttack a =
            live_reading::readAttack(LiveAttack{c.stars, c.destruction, 95, QStringLiteral("#X"), 4});
        EXPECT_EQ(a.stars, c.readStars) << c.stars;
        EXPECT_EQ(a.destructionPercentage, c.readDestruction) << c.destruction;
        // Only stars and destruction are corrected; duration, tag and order pass through
        // unchanged.
        EXPECT_EQ(a.duration, 95);
        EXPECT_EQ(a.defenderTag, QStringLiteral("#X"));
        EXPECT_EQ(a.order, 4);
    }
}

} // namespace live_reading_test
