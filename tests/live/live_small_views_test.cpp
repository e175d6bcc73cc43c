// The live card's small views on manual animation time: the gliding number, the score ticker and
// the swinging horn, checked by their numbers and by pictures of what they paint.

#include "core/time/clock.h"
#include "ui/design/animation.h"
#include "ui/design/hub.h"
#include "ui/design/icons.h"
#include "ui/live/animated_number.h"
#include "ui/live/announcing_horn.h"
#include "ui/live/score_ticker.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPainter>

#include <cmath>

namespace live_small_views_test {

namespace {

class LiveSmallViewsTest : public ::testing::Test {
protected:
    void SetUp() override { AnimationDriver::setManualTimeForTesting(true); }
    void TearDown() override { AnimationDriver::setManualTimeForTesting(false); }

    static void advance(qint64 ms) { AnimationDriver::advanceForTesting(ms); }

    static QString pictures()
    {
        const QString dir = QDir::temp().filePath(QStringLiteral("velloran-live-card"));
        QDir().mkpath(dir);
        return dir;
    }

    QObject owner;
    int changes = 0;
};

} // namespace

TEST_F(LiveSmallViewsTest, AnimatedNumberShowsTheFirstValueAtOnceAndGlidesFromWhatIsOnScreen)
{
    AnimatedNumber n(&owner, [this] { ++changes; });
    n.setValue(5);
    EXPECT_EQ(n.shown(), 5.0);
    EXPECT_FALSE(n.isGliding());

    n.setValue(8);
    EXPECT_EQ(n.shown(), 5.0);
    QList<double> seen;
    for (int i = 0; i < 7; ++i) {
        advance(100);
        seen.append(n.shown());
    }
    EXPECT_GT(changes, 0);
    for (qsizetype i = 1; i < seen.size(); ++i)
        EXPECT_GT(seen[i], seen[i - 1]);
    // Ease-out cubic: 1 - (1 - 0.5)^3 of the way at the half.
    EXPECT_NEAR(n.shown(), 8.0, 1e-9);
    EXPECT_NEAR(seen[2], 5 + 3 * (1 - std::pow(1 - 0.3 / 0.7, 3)), 0.05);

    // Retargeted halfway: the new glide starts where the number stands on screen.
    n.setValue(20);
    advance(350);
    const double halfway = n.shown();
    n.setValue(0);
    EXPECT_NEAR(n.shown(), halfway, 1e-9);
    advance(700);
    EXPECT_EQ(n.shown(), 0.0);

    // Cleared, the next value shows at once again.
    n.clear();
    n.setValue(42);
    EXPECT_EQ(n.shown(), 42.0);
}

TEST_F(LiveSmallViewsTest, ScoreTickerCoversTheSpaceAndRepeatsItselfAfterOneTextWidthAndGap)
{
    // A text of 300 px in a 500 px space needs 3 copies; after 8.7 s the row moved 348 px, a whole
    // step, which looks as at the start.
    EXPECT_EQ(ScoreTicker::copies(500, 300), 3);
    EXPECT_NEAR(ScoreTicker::offset(8.7, 300), 0.0, 1e-6);
    EXPECT_NEAR(ScoreTicker::offset(1.0, 300), 40.0, 1e-9);
    EXPECT_EQ(ScoreTicker::copies(100, 300), 2);

    ScoreTicker ticker(&owner, [this] { ++changes; });
    ticker.setSpan({{QStringLiteral("Lobos 12 "), Hub::title(14, Hub::accent())},
                    {QStringLiteral("× 9 Rubra"), Hub::title(14, Hub::info())}});
    const QSizeF size = ticker.textSize();
    ASSERT_GT(size.width(), 20);
    EXPECT_EQ(ticker.elapsed(), 0.0);
    const QRectF box(0, 0, 420, size.height() + 4);
    const auto picture = [&] {
        QImage image(box.size().toSize(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Hub::card().color);
        QPainter p(&image);
        ticker.paint(p, box);
        return image;
    };
    ticker.start();
    const QImage start = picture();
    start.save(pictures() + QStringLiteral("/ticker_start.png"));
    advance(500);
    EXPECT_GT(changes, 0);
    EXPECT_NEAR(ticker.elapsed(), 0.5, 1e-9);
    const QImage moved = picture();
    moved.save(pictures() + QStringLiteral("/ticker_moved.png"));
    EXPECT_NE(moved, start);
    // One whole step (text width and gap) after the start, the picture is the start's again.
    const qint64 stepMs = qint64(std::llround((size.width() + ScoreTicker::kGap) / ScoreTicker::kSpeed * 1000));
    advance(stepMs - 500);
    const QImage again = picture();
    int differing = 0;
    for (int y = 0; y < start.height(); ++y)
        for (int x = 0; x < start.width(); ++x)
            differing += start.pixel(x, y) != again.pixel(x, y);
    // Rounding the step to whole milliseconds moves the row by at most 0.02 px.
    EXPECT_LT(differing, start.width() * start.height() / 50);

    ticker.stop();
    const int stopped = changes;
    advance(500);
    EXPECT_EQ(changes, stopped);
    EXPECT_FALSE(ticker.isRunning());
}

TEST_F(LiveSmallViewsTest, HornSwingsTwiceDyingOutThenRestsUntilTheNextPeriod)
{
    ManualClock clock{QDateTime(QDate(2026, 5, 10), QTime(12, 0))};
    ScopedClockOverride useClock{clock};
    ManualScheduler scheduler{clock};
    ScopedSchedulerOverride useScheduler{scheduler};

    EXPECT_NEAR(AnnouncingHorn::angleAt(0), 0, 1e-12);
    EXPECT_NEAR(AnnouncingHorn::angleAt(0.125), 0.18 * 0.875, 1e-12);
    EXPECT_NEAR(AnnouncingHorn::angleAt(0.375), -0.18 * 0.625, 1e-12);
    EXPECT_NEAR(AnnouncingHorn::angleAt(1), 0, 1e-12);
    EXPECT_TRUE(icons::has(AnnouncingHorn::glyph()));

    AnnouncingHorn horn(18, &owner, [this] { ++changes; });
    EXPECT_NEAR(horn.extent(), 23.4, 1e-9);
    EXPECT_EQ(horn.swing(), 1.0);
    const auto picture = [&] {
        QImage image(24, 24, QImage::Format_ARGB32_Premultiplied);
        image.fill(Hub::accent());
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        horn.paint(p, QPointF(0.3, 0.3));
        return image;
    };
    const QImage rest = picture();
    horn.start();
    EXPECT_EQ(horn.swing(), 0.0);
    advance(90); // t = 0.125: the first swing at its widest
    EXPECT_NEAR(horn.swing(), 0.125, 1e-9);
    const QImage swung = picture();
    swung.scaled(96, 96).save(pictures() + QStringLiteral("/horn_swung.png"));
    rest.scaled(96, 96).save(pictures() + QStringLiteral("/horn_rest.png"));
    EXPECT_NE(swung, rest);
    advance(700);
    EXPECT_EQ(horn.swing(), 1.0);
    EXPECT_EQ(picture(), rest);

    // Resting until 2400 ms after the start, then the next swing.
    const int atRest = changes;
    advance(1000);
    EXPECT_EQ(changes, atRest);
    scheduler.advance(2400);
    EXPECT_EQ(horn.swing(), 0.0);
    advance(90);
    EXPECT_NEAR(horn.swing(), 0.125, 1e-9);

    // Removed: the period stops.
    horn.stop();
    EXPECT_FALSE(horn.isRunning());
    scheduler.advance(2400);
    EXPECT_EQ(horn.swing(), 1.0);
}

} // namespace live_small_views_test
