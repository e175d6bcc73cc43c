/*
 * Exercises a widget that loads a picture from an address, shows a painted placeholder until it is
 * there and then fades it in. Most addresses lead to a local sample service that counts its
 * requests, which is how the tests tell a download from a hit in memory or on disk. Each test
 * begins with a reset service, an empty memory cache and a disk folder of its own. Loading runs in
 * real time and is waited for with spinUntil(), while the fade moves only when a test advances the
 * animation time.
 */
#include "platform/app_paths.h"
#include "support/await_task.h"
#include "support/sample_service.h"
#include "ui/design/animation.h"
#include "ui/widgets/network_image.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPainter>
#include <QTemporaryDir>

namespace network_image_test {

namespace {

using testsupport::requestsTo;
using testsupport::spinUntil;

// Compared exactly with single grabbed pixels, so it has to be opaque and unlike the pictures used
// here.
const QColor kPlaceholder(0x20, 0xC0, 0x40);

void paintPlaceholder(QPainter &p, const QRectF &box)
{
    p.fillRect(box, kPlaceholder);
}

class NetworkImageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::resetService();
        // The pictures' disk copies go to a folder of this test.
        app_paths::setAppSupportDirForTesting(m_root.path());
        // The memory cache is shared by all images of the process. A picture left from an earlier
        // test would be ready at once and spoil the request counts.
        NetworkImage::clearCacheForTesting();
        AnimationDriver::setManualTimeForTesting(true);
    }
    void TearDown() override
    {
        AnimationDriver::setManualTimeForTesting(false);
        app_paths::setAppSupportDirForTesting(QString());
    }

    // True for every status except loading, so empty and failed count too. Callers check the
    // status they want after waiting.
    static bool settled(const NetworkImage &image) { return image.status() != NetworkImage::Status::loading; }

    // Removed with the fixture, which is after TearDown has turned the application away from this
    // folder.
    QTemporaryDir m_root;
};

} // namespace

TEST_F(NetworkImageTest, DecodesAtTheShownSizeFadesInAndServesRepeatsFromMemory)
{
    const QString path = QStringLiteral("/api/assets/badges/512/2PQ8.png");
    NetworkImage image(QSize(42, 42), paintPlaceholder);
    image.setUrl(testsupport::serviceUrl() + path);
    EXPECT_EQ(image.status(), NetworkImage::Status::loading);
    ASSERT_TRUE(spinUntil([&] { return settled(image); }));
    ASSERT_EQ(image.status(), NetworkImage::Status::ready);
    // A 512-pixel file, decoded at the box times the pixel ratio.
    EXPECT_EQ(image.image().size(), image.decodeSize());
    // The decode size is the box times the pixel ratio, so 42 x 42 holds on a screen with ratio 1.
    EXPECT_EQ(image.decodeSize(), QSize(42, 42));

    // The picture is ready but animation time has not moved since, so the fade is still at its
    // start.
    EXPECT_EQ(image.opacity(), 0);
    // The wide range from 0.3 to 0.7 checks that the fade is under way without fixing its curve.
    AnimationDriver::advanceForTesting(NetworkImage::kFadeMs / 2);
    EXPECT_GT(image.opacity(), 0.3);
    EXPECT_LT(image.opacity(), 0.7);
    // Together with the first step this makes one and a half fades, safely past the end.
    AnimationDriver::advanceForTesting(NetworkImage::kFadeMs);
    EXPECT_EQ(image.opacity(), 1);
    // The shield's middle is painted, not the placeholder's colour.
    EXPECT_NE(image.grab().toImage().pixelColor(21, 21), kPlaceholder);

    NetworkImage repeat(QSize(42, 42), paintPlaceholder);
    repeat.setUrl(testsupport::serviceUrl() + path);
    // Ready straight after setUrl(), with no waiting in between, and fully opaque: a picture from
    // memory skips the fade.
    EXPECT_EQ(repeat.status(), NetworkImage::Status::ready);
    EXPECT_EQ(repeat.opacity(), 1);
    EXPECT_EQ(requestsTo(path), 1);

    // Another size is another decode, of the file kept on disk.
    NetworkImage larger(QSize(84, 84), paintPlaceholder);
    larger.setUrl(testsupport::serviceUrl() + path);
    ASSERT_TRUE(spinUntil([&] { return settled(larger); }));
    EXPECT_EQ(larger.image().size(), QSize(84, 84));
    EXPECT_EQ(requestsTo(path), 1);
}

// Both addresses are set before any events run, so the second view asks while the first load is
// still open and has to join it.
TEST_F(NetworkImageTest, TwoViewsLoadingOneAddressShareOneRequest)
{
    const QString path = QStringLiteral("/api/assets/leagues/gold-2-288.png");
    NetworkImage a(QSize(42, 42), paintPlaceholder);
    NetworkImage b(QSize(42, 42), paintPlaceholder);
    a.setUrl(testsupport::serviceUrl() + path);
    b.setUrl(testsupport::serviceUrl() + path);
    ASSERT_TRUE(spinUntil([&] { return settled(a) && settled(b); }));
    EXPECT_EQ(a.status(), NetworkImage::Status::ready);
    EXPECT_EQ(b.status(), NetworkImage::Status::ready);
    EXPECT_EQ(requestsTo(path), 1);
}

TEST_F(NetworkImageTest, FailuresKeepThePlaceholder)
{
    struct Case {
        const char *what;
        QString url;
    };
    // The cases fail at different steps: the service's answer, decoding a reply that is no image,
    // the connection, the certificate check and the address scheme.
    const Case cases[] = {
        {"not found", testsupport::serviceUrl() + QStringLiteral("/api/assets/badges/70/NOSUCH.png")},
        {"no picture", testsupport::serviceUrl() + QStringLiteral("/api/health")},
        {"refused", QStringLiteral("http://127.0.0.1:%1/x.png").arg(testsupport::unusedLocalPort())},
        {"self-signed certificate",
         testsupport::tlsApiBaseUrl() + QStringLiteral("/assets/badges/70/2PQ8.png")},
        {"other scheme", QStringLiteral("file:///etc/hostname")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        NetworkImage image(QSize(42, 42), paintPlaceholder);
        image.setUrl(c.url);
        ASSERT_TRUE(spinUntil([&] { return settled(image); }));
        EXPECT_EQ(image.status(), NetworkImage::Status::failed);
        // The middle pixel of the 42 px box, where a loaded picture would have covered the
        // placeholder.
        EXPECT_EQ(image.grab().toImage().pixelColor(21, 21), kPlaceholder);
    }
    // Failures leave nothing in memory, so they can't be served to a later view as if they were
    // pictures.
    EXPECT_EQ(NetworkImage::cachedCountForTesting(), 0);
}

// The first address would fail and the second succeeds. Ending in ready shows that the abandoned
// load does not overwrite the newer one.
TEST_F(NetworkImageTest, OnlyTheNewestAddressApplies)
{
    NetworkImage image(QSize(42, 42), paintPlaceholder);
    image.setUrl(testsupport::serviceUrl() + QStringLiteral("/api/assets/badges/70/NOSUCH.png"));
    image.setUrl(testsupport::serviceUrl() + QStringLiteral("/api/assets/badges/70/2PQ8.png"));
    ASSERT_TRUE(spinUntil([&] { return settled(image); }));
    EXPECT_EQ(image.status(), NetworkImage::Status::ready);
    image.setUrl(QString());
    // Clearing the address takes effect without waiting and drops the picture that was shown.
    EXPECT_EQ(image.status(), NetworkImage::Status::empty);
    EXPECT_TRUE(image.image().isNull());
}

} // namespace network_image_test
