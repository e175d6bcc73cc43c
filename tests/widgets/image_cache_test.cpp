/*
 * Exercises the in-memory image cache through its two limits, the number of images and their total
 * bytes. Inserting beyond either limit drops the entries unused for longest, and a successful find
 * counts as a use. Entries are keyed by name and pixel size together.
 */
#include "ui/widgets/image_cache.h"

#include <gtest/gtest.h>

namespace image_cache_test {

namespace {

QImage picture(int side)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    return image;
}

} // namespace

TEST(ImageCacheTest, DropsTheLeastRecentlyUsedWhenTheCountIsReached)
{
    // The byte bound of 1 GiB is far out of reach for these small images, so only the count limit
    // acts.
    ImageCache cache(3, 1 << 30);
    const QSize px(10, 10);
    cache.insert(QStringLiteral("a"), px, picture(10));
    cache.insert(QStringLiteral("b"), px, picture(10));
    cache.insert(QStringLiteral("c"), px, picture(10));
    ASSERT_TRUE(cache.find(QStringLiteral("a"), px)) << "a becomes the most recently used";
    cache.insert(QStringLiteral("d"), px, picture(10));
    EXPECT_EQ(cache.count(), 3);
    EXPECT_TRUE(cache.find(QStringLiteral("a"), px));
    EXPECT_FALSE(cache.find(QStringLiteral("b"), px)) << "b was the least recently used";
    EXPECT_TRUE(cache.find(QStringLiteral("c"), px));
    EXPECT_TRUE(cache.find(QStringLiteral("d"), px));
    EXPECT_FALSE(cache.find(QStringLiteral("a"), QSize(20, 20))) << "the pixel size is part of the key";
}

TEST(ImageCacheTest, KeepsTheByteTotalWithinItsBound)
{
    // ARGB32 takes 4 bytes a pixel, so one picture is 10 x 10 x 4 = 400 bytes and the bound 1000.
    // Two fit with 800; a third would make 1200 and pushes out a.
    const qint64 one = picture(10).sizeInBytes();
    ImageCache cache(100, 2 * one + one / 2);
    const QSize px(10, 10);
    cache.insert(QStringLiteral("a"), px, picture(10));
    cache.insert(QStringLiteral("b"), px, picture(10));
    EXPECT_EQ(cache.bytes(), 2 * one);
    cache.insert(QStringLiteral("c"), px, picture(10));
    EXPECT_EQ(cache.count(), 2);
    EXPECT_LE(cache.bytes(), cache.maxBytes());
    EXPECT_FALSE(cache.find(QStringLiteral("a"), px));

    // Replacing an entry does not count it twice; an image above the bound alone is not kept.
    cache.insert(QStringLiteral("c"), px, picture(10));
    EXPECT_EQ(cache.bytes(), 2 * one);
    // 100 x 100 x 4 = 40000 bytes, far above the bound. It must be turned away without emptying
    // the cache to make room.
    cache.insert(QStringLiteral("huge"), QSize(100, 100), picture(100));
    EXPECT_FALSE(cache.find(QStringLiteral("huge"), QSize(100, 100)));
    EXPECT_EQ(cache.count(), 2);

    // A tighter bound applies at once, not at the next insert.
    cache.setBounds(1, cache.maxBytes());
    EXPECT_EQ(cache.count(), 1);
    cache.clear();
    EXPECT_EQ(cache.bytes(), 0);
}

} // namespace image_cache_test
