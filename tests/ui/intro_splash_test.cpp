/*
 * Checks the loaded intro picture and its seven part pictures against the part table, by geometry
 * and by pixel colour. The pixel tests read the assets built into the program. The failure and
 * folder tests first copy the same files to a temporary directory, which lets one file be damaged
 * without touching the rest. Loading is asynchronous, so the tests wait for the task through
 * testsupport::await, which also brings a load failure back as an exception.
 */
#include "support/await_task.h"
#include "ui/intro/intro_splash.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <stdexcept>

namespace intro_splash_test {

namespace {

const QString kResources = QStringLiteral(":/assets");
// These eight files are enough for a load from a folder, so the tests below can copy exactly this
// list and leave out or damage one entry.
const QStringList kRelativePaths = {
    QStringLiteral("splash/splash_android.png"), QStringLiteral("splash/android/rim.png"),
    QStringLiteral("splash/android/panel.png"),  QStringLiteral("splash/android/arrow.png"),
    QStringLiteral("splash/android/bar1.png"),   QStringLiteral("splash/android/bar2.png"),
    QStringLiteral("splash/android/bar3.png"),   QStringLiteral("splash/android/bar4.png"),
};

// Shading may lighten or darken a part a little; anything further off is another colour.
bool near(QColor pixel, QRgb colour)
{
    // The limit holds for each channel separately, and alpha is ignored. For bar1's colour
    // 0xFF19DCE9 the red channel is 25, so a red of 73 still matches and 74 does not.
    constexpr int kTolerance = 48;
    return std::abs(pixel.red() - qRed(colour)) <= kTolerance &&
           std::abs(pixel.green() - qGreen(colour)) <= kTolerance &&
           std::abs(pixel.blue() - qBlue(colour)) <= kTolerance;
}

std::shared_ptr<IntroSplash> loadFromResources()
{
    return testsupport::await(IntroSplash::load());
}

// The message of the failure of load(root), or empty when it succeeded or failed otherwise.
QString failureOf(const QString &root)
{
    try {
        testsupport::await(IntroSplash::load(root));
    } catch (const std::runtime_error &e) {
        return QString::fromStdString(e.what());
    }
    // Reached when nothing was thrown. An empty text cannot contain a path, so a load that wrongly
    // succeeds fails the caller's check.
    return {};
}

TEST(IntroSplashTest, LoadsTheWholePictureAndSevenPartsInTableOrderEachTheSizeOfItsRectangle)
{
    const auto splash = loadFromResources();
    ASSERT_TRUE(splash);
    // This is not the pixel width of the picture: the rim's rectangle alone reaches to x = 37 +
    // 502 = 539 and must lie inside the image.
    EXPECT_EQ(splash->size, 192);
    ASSERT_FALSE(splash->image.isNull());

    const QStringList names = {"rim", "panel", "arrow", "bar1", "bar2", "bar3", "bar4"};
    ASSERT_EQ(splash->parts.size(), names.size());
    for (qsizetype i = 0; i < names.size(); ++i) {
        const IntroPart &part = splash->parts[i];
        SCOPED_TRACE(part.spec.name.toStdString());
        EXPECT_EQ(part.spec.name, names[i]);
        EXPECT_EQ(part.spec.rect, IntroSplash::partTable()[i].rect);
        EXPECT_EQ(part.image.size(), part.spec.rect.size());
        EXPECT_TRUE(splash->image.rect().contains(part.spec.rect));
    }
    // Spot checks of the table against its left, top, right, bottom form.
    EXPECT_EQ(splash->parts[0].spec.rect, QRect(QPoint(37, 9), QSize(502, 559)));
    // Given as corner and size because QRect counts its right edge as left + width − 1. A left of
    // 351 and a width of 53 mean an outer edge at 404.
    EXPECT_EQ(splash->parts[6].spec.rect, QRect(QPoint(351, 217), QSize(53, 192)));
    EXPECT_EQ(splash->parts[3].spec.colour, 0xFF19DCE9u);
}

TEST(IntroSplashTest, EachPartPictureIsMostlyItsColourWhereItIsOpaque)
{
    const auto splash = loadFromResources();
    for (const IntroPart &part : splash->parts) {
        SCOPED_TRACE(part.spec.name.toStdString());
        qsizetype opaque = 0;
        qsizetype matching = 0;
        for (int y = 0; y < part.image.height(); ++y) {
            for (int x = 0; x < part.image.width(); ++x) {
                const QColor pixel = part.image.pixelColor(x, y);
                // Partly transparent pixels, such as smoothed edges, are left out of both counts.
                if (pixel.alpha() < 255)
                    continue;
                ++opaque;
                matching += near(pixel, part.spec.colour) ? 1 : 0;
            }
        }
        const qsizetype area = qsizetype(part.image.width()) * part.image.height();
        // Without this minimum a fully transparent part would pass the next check with 0 of 0. The
        // rim covers 502 × 559 = 280618 pixels, so more than 28061 must be opaque.
        EXPECT_GT(opaque, area / 10) << "the part is hardly drawn";
        EXPECT_GE(matching, opaque * 8 / 10) << matching << " of " << opaque << " opaque pixels match";
    }
}

TEST(IntroSplashTest, TheWholePictureShowsEachPartsColourWhereThatPartIsOnTop)
{
    const auto splash = loadFromResources();
    const QList<IntroPart> &parts = splash->parts;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const IntroPart &part = parts[i];
        SCOPED_TRACE(part.spec.name.toStdString());
        // Points where this part is opaque and no later part (drawn above it) paints anything.
        QList<QPoint> visible;
        for (int y = 0; y < part.image.height(); ++y) {
            for (int x = 0; x < part.image.width(); ++x) {
                if (part.image.pixelColor(x, y).alpha() < 255)
                    continue;
                // Moves the point from the part's own pixels to those of the whole picture: (0, 0)
                // in the rim is (37, 9) there.
                const QPoint at = part.spec.rect.topLeft() + QPoint(x, y);
                bool covered = false;
                for (qsizetype j = i + 1; j < parts.size() && !covered; ++j) {
                    const IntroPart &above = parts[j];
                    // The rectangle is tested first, since pixelColor is only valid inside the
                    // image. Any alpha above 0 counts as covering, as even a faint layer changes
                    // the colour below.
                    covered = above.spec.rect.contains(at) &&
                              above.image.pixelColor(at - above.spec.rect.topLeft()).alpha() > 0;
                }
                if (!covered)
                    visible.append(at);
            }
        }
        ASSERT_FALSE(visible.isEmpty()) << "the part is hidden everywhere";
        qsizetype opaque = 0;
        qsizetype matching = 0;
        for (const QPoint &at : visible) {
            const QColor shown = splash->image.pixelColor(at);
            opaque += shown.alpha() == 255 ? 1 : 0;
            matching += near(shown, part.spec.colour) ? 1 : 0;
        }
        // An opaque part with nothing above it must leave the whole picture opaque at that point,
        // with no exceptions; the colour needs to match at only 80 % of the points.
        EXPECT_EQ(opaque, visible.size());
        EXPECT_GE(matching, visible.size() * 8 / 10)
            << matching << " of " << visible.size() << " points match";
    }
}

TEST(IntroSplashTest, FailsNamingTheAssetThatCannotBeReadOrDecoded)
{
    // Three ways to fail: no file to open, a file that is no picture, and one that begins as a
    // picture but ends early. The last catches a loader that is content with a readable header.
    enum class Damage { Missing, NotAPicture, Truncated };
    const struct {
        QString file;
        Damage damage;
    } cases[] = {
        {QStringLiteral("splash/android/bar3.png"), Damage::Missing},
        {QStringLiteral("splash/splash_android.png"), Damage::NotAPicture},
        {QStringLiteral("splash/android/rim.png"), Damage::Truncated},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        // A new folder for each case, deleted at the end of the turn, so the damage of one case
        // cannot reach the next.
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("splash/android")));
        for (const QString &relative : kRelativePaths) {
            if (relative == c.file && c.damage == Damage::Missing)
                continue;
            QFile source(kResources + '/' + relative);
            ASSERT_TRUE(source.open(QIODevice::ReadOnly));
            QByteArray bytes = source.readAll();
            if (relative == c.file && c.damage == Damage::NotAPicture)
                bytes = "<html>not found</html>";
            if (relative == c.file && c.damage == Damage::Truncated)
                bytes.truncate(bytes.size() / 3);
            // The file object ends with each turn of the loop, which closes it and writes out its
            // buffer before the load reads the folder.
            QFile target(root.filePath(relative));
            ASSERT_TRUE(target.open(QIODevice::WriteOnly));
            target.write(bytes);
        }
        const QString message = failureOf(root.path());
        // The other seven files are intact, so the message has to name the damaged one, with its
        // full path in the temporary folder.
        EXPECT_TRUE(message.contains(root.filePath(c.file))) << message.toStdString();
    }
}

TEST(IntroSplashTest, LoadsFromAFolderHoldingAllTheAssets)
{
    QTemporaryDir root;
    // QFile::copy does not create directories, so the deepest folder must exist before the first
    // copy.
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("splash/android")));
    for (const QString &relative : kRelativePaths)
        ASSERT_TRUE(QFile::copy(kResources + '/' + relative, root.filePath(relative)));
    const auto splash = testsupport::await(IntroSplash::load(root.path()));
    ASSERT_EQ(splash->parts.size(), 7);
    // QImage compares by content, so the arrow read from the folder must equal the one from the
    // resources pixel for pixel.
    EXPECT_EQ(splash->parts[2].image, loadFromResources()->parts[2].image);
}

TEST(IntroSplashTest, DisposeReleasesTheWholePictureAndEveryPartPicture)
{
    const auto splash = loadFromResources();
    // The pointer is const but the object is not, so dispose() can change it in place.
    splash->dispose();
    EXPECT_TRUE(splash->image.isNull());
    // The list keeps its entries and their specs; only the pictures are released. The count also
    // keeps the loop below from passing on an empty list.
    ASSERT_EQ(splash->parts.size(), 7);
    for (const IntroPart &part : splash->parts) {
        EXPECT_TRUE(part.image.isNull()) << part.spec.name.toStdString();
        EXPECT_FALSE(part.spec.rect.isEmpty());
    }
}

} // namespace

} // namespace intro_splash_test
