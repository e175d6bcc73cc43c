/*
 * Checks pull-to-refresh on a list: dragging the list down past its top grows a round badge, and
 * letting go decides whether the refresh task runs. The badge is full at 90 px; a release short of
 * that hides it, a full one starts the task as the list springs back. Two states then follow one
 * another, refreshing() while the task runs and finishing() while the loader completes its lap.
 * Animation time is moved on by hand through advance(), so a phase can be read at a chosen moment.
 */
#include "support/await_task.h"
#include "support/band_screen.h"

#include "ui/band/band_fold.h"
#include "ui/design/animation.h"
#include "ui/design/band_style.h"
#include "ui/design/motion.h"
#include "ui/widgets/velloran_loader.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace tarvok_refresh_test {

using testsupport::BandScreen;
using testsupport::MouseDrag;

class TarvokRefreshTest : public testsupport::BandTest {
protected:
    // Pulls the list down by `by` pixels from its top with the mouse, in 5-px steps, and holds.
    static void pull(MouseDrag &drag, QPoint at, int by)
    {
        // The button stays down: the caller releases, at the same offset from `at`, once it has
        // looked at the held state.
        drag.press(at);
        for (int dy = 5; dy <= by; dy += 5)
            drag.move(at + QPoint(0, dy));
        // Brings the pointer to exactly `by`, also when that is not a multiple of 5.
        drag.move(at + QPoint(0, by));
    }
};

TEST_F(TarvokRefreshTest, TheBadgeGrowsWithThePullAndIsFullFromNinetyPixels)
{
    struct Case {
        int pull;
        qreal progress;
        qreal scale;
    };
    // Progress is pull / 90, capped at 1: 45 px gives 0.5, and 140 px gives the same as 90.
    const Case cases[] = {{45, 0.5, 0.8}, {90, 1, 1}, {140, 1, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pull);
        BandScreen s;
        MouseDrag drag{s.window.get()};
        const QPoint at = s.onList(150);
        pull(drag, at, c.pull);
        EXPECT_EQ(s.list()->pull(), c.pull) << "the list follows the pointer past its top";
        EXPECT_EQ(s.refresh->pull(), c.pull);
        EXPECT_NEAR(s.refresh->badgeOpacity(), c.progress, 1e-9);
        EXPECT_NEAR(s.refresh->badgeScale(), c.scale, 1e-9);
        // The shift runs from -28 with no pull to 44 - 28 = 16 at full progress.
        EXPECT_NEAR(s.refresh->badgeShift(), 44 * anim::ease(anim::Curve::easeOut, c.progress) - 28, 1e-9);
        ASSERT_NE(s.refresh->badgeLoader(), nullptr);
        EXPECT_FALSE(s.refresh->badgeLoader()->isVisible()) << "the layer draws the mark, scaled with the disc";
        EXPECT_FALSE(s.fold->folded()) << "pulling down at the top is not folding";
        if (c.pull == 45) {
            const QString dir = QDir::temp().filePath(QStringLiteral("velloran-band"));
            QDir().mkpath(dir);
            EXPECT_TRUE(s.window->grab().toImage().save(dir + QStringLiteral("/refresh_pull_45.png")));
        }
        drag.release(at + QPoint(0, c.pull), 200);
    }
}

// The disc is black like the band over which it opens; its rim keeps it in sight there.
TEST_F(TarvokRefreshTest, TheBadgesRimShowsOverABlackBand)
{
    BandScreen s;
    MouseDrag drag{s.window.get()};
    const QPoint at = s.onList(150);
    pull(drag, at, 140);
    QWidget *layer = s.refresh->badgeLayer();
    QImage image(layer->size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    // DrawChildren without DrawWindowBackground leaves the layer's own background out, so the
    // black fill stays wherever the badge paints nothing.
    layer->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    const RefreshStyle &st = RefreshStyle::standard();
    const qreal radius = st.loaderSize / 2 + st.padding;
    const int cx = layer->width() / 2;
    // badgeShift() is the disc's top edge, so its centre lies one radius lower.
    const int cy = int(std::lround(s.refresh->badgeShift() + radius));
    int brightest = 0;
    // The disc's edge may fall between pixels, so three columns around it are read and the
    // brightest one counts.
    for (int x = int(cx - radius) - 1; x <= int(cx - radius) + 1; ++x)
        brightest = std::max(brightest, qGray(image.pixel(x, cy)));
    EXPECT_GT(brightest, 40) << "the disc's edge is lost in the black";
    EXPECT_EQ(qGray(image.pixel(int(cx - radius + 4), cy)), 0) << "inside the rim the disc stays black";
    drag.release(at + QPoint(0, 140), 200);
}

TEST_F(TarvokRefreshTest, AShortReleaseHidesTheBadgeWithoutRefreshing)
{
    BandScreen s;
    MouseDrag drag{s.window.get()};
    const QPoint at = s.onList(150);
    // 60 px is two thirds of the full pull, so the badge is partly visible but the release must
    // not refresh.
    pull(drag, at, 60);
    drag.release(at + QPoint(0, 60), 200);
    EXPECT_EQ(s.refreshes, 0);
    advance(400); // the list springs back
    EXPECT_EQ(s.list()->pull(), 0);
    EXPECT_EQ(s.refresh->pull(), 0);
    EXPECT_EQ(s.refresh->badgeOpacity(), 0);
    EXPECT_EQ(s.refresh->badgeLoader(), nullptr);
    EXPECT_EQ(s.refreshes, 0);
}

TEST_F(TarvokRefreshTest, AfterTheRefreshTheBadgeStaysToTheEndOfTheLoadersLap)
{
    BandScreen s;
    MouseDrag drag{s.window.get()};
    const QPoint at = s.onList(150);
    pull(drag, at, 100);
    drag.release(at + QPoint(0, 100), 200);
    advance(16); // the list starts back up: the pull is let go
    EXPECT_EQ(s.refreshes, 1);
    EXPECT_TRUE(s.refresh->refreshing());
    advance(400);
    EXPECT_EQ(s.list()->pull(), 0);
    EXPECT_EQ(s.refresh->badgeOpacity(), 1) << "full while the refresh runs";
    // The refresh has now run for about 1650 ms, longer than one lap of 1000 ms, and must still be
    // going: it ends with the task, not with the loader.
    advance(1250);
    ASSERT_TRUE(s.refresh->refreshing());

    s.finishRefresh();
    ASSERT_TRUE(testsupport::spinUntil([&s] { return !s.refresh->refreshing(); }));
    EXPECT_TRUE(s.refresh->finishing());
    ASSERT_NE(s.refresh->badgeLoader(), nullptr);
    const qreal lapLeft = 1 - s.refresh->badgeLoader()->progress();
    // Keeps the wait below positive: with 0.1 of a lap left it is 100 - 40 = 60 ms.
    ASSERT_GT(lapLeft, 0.1);
    // A lap takes 1000 ms. With 0.35 of it left this stops after 310 ms, 40 ms before the end, and
    // the 80 ms that follow go 40 ms past it.
    advance(int(lapLeft * 1000) - 40);
    EXPECT_TRUE(s.refresh->finishing());
    EXPECT_EQ(s.refresh->badgeOpacity(), 1);
    advance(80);
    EXPECT_FALSE(s.refresh->finishing());
    EXPECT_EQ(s.refresh->badgeOpacity(), 0);
    EXPECT_EQ(s.refreshes, 1);
}

TEST_F(TarvokRefreshTest, UnderReducedMotionTheBadgeLeavesAsSoonAsTheRefreshEnds)
{
    BandScreen s;
    MouseDrag drag{s.window.get()};
    const QPoint at = s.onList(150);
    pull(drag, at, 100);
    // Turned on while the pull is held, so the badge has already grown as usual and the setting
    // acts from the release on.
    motion::setReducedOverride(true);
    drag.release(at + QPoint(0, 100), 200);
    advance(400);
    ASSERT_TRUE(s.refresh->refreshing());
    s.finishRefresh();
    ASSERT_TRUE(testsupport::spinUntil([&s] { return !s.refresh->refreshing(); }));
    EXPECT_FALSE(s.refresh->finishing());
    EXPECT_EQ(s.refresh->badgeOpacity(), 0);
}

TEST_F(TarvokRefreshTest, AFailingRefreshEndsTheRefreshAndPassesTheErrorOn)
{
    auto *content = new QWidget;
    // The co_return after the throw makes the lambda a coroutine, so the error is kept in its task
    // and comes out where that is awaited, not at the call.
    TarvokRefresh refresh([]() -> QCoro::Task<void> { throw std::runtime_error("offline"); co_return; }, content);
    EXPECT_THROW(testsupport::await(refresh.refresh()), std::runtime_error);
    EXPECT_FALSE(refresh.refreshing());
    EXPECT_TRUE(refresh.finishing()) << "the badge still finishes its lap";
}

TEST_F(TarvokRefreshTest, APullNoticedWhileAFrameIsPaintedShowsJustAfterIt)
{
    TarvokRefresh refresh([]() -> QCoro::Task<void> { co_return; }, new QWidget);
    ScrollNote note;
    note.kind = ScrollNote::Kind::update;
    note.fromDrag = true;
    // A negative offset is the distance past the top: -45 becomes a pull of 45.
    note.offset = -45;
    {
        // While this object lives, a frame counts as being painted and the new pull is put off.
        // The inner braces end it before the event loop delivers the change.
        band_fold::FrameScope frame;
        refresh.onScrollNote(note);
        EXPECT_EQ(refresh.pull(), 0);
    }
    QApplication::processEvents();
    EXPECT_EQ(refresh.pull(), 45);
}

TEST_F(TarvokRefreshTest, PullsOfNestedScrollAreasMoveNeitherTheBadgeNorTheRefresh)
{
    QWidget window;
    auto *outer = new BandScrollArea;
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    auto *inner = new BandScrollArea;
    auto *innerContent = new QWidget;
    innerContent->setFixedHeight(900);
    inner->setContent(innerContent);
    inner->setFixedHeight(300);
    column->addWidget(inner);
    auto *rest = new QWidget;
    rest->setFixedHeight(900);
    column->addWidget(rest);
    outer->setContent(content);
    int refreshes = 0;
    auto *refresh = new TarvokRefresh(
        [&refreshes]() -> QCoro::Task<void> {
            ++refreshes;
            co_return;
        },
        outer);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(refresh);
    window.resize(400, 700);
    window.show();
    QApplication::processEvents();

    MouseDrag drag{&window};
    const QPoint onInner = inner->viewport()->mapTo(&window, QPoint(100, 100));
    // 120 px is beyond the 90 that start a refresh, so a pull counted for the outer list would
    // show in both the badge and the counter.
    pull(drag, onInner, 120);
    EXPECT_EQ(inner->pull(), 120);
    EXPECT_EQ(outer->pull(), 0);
    EXPECT_EQ(refresh->pull(), 0);
    drag.release(onInner + QPoint(0, 120), 200);
    advance(400);
    EXPECT_EQ(refreshes, 0);

    // The outer list's own pull counts.
    const QPoint onOuter = outer->viewport()->mapTo(&window, QPoint(100, 400));
    // The point at y = 400 is below the inner list's 300 px, so this drag starts on the plain
    // widget and moves the outer list.
    pull(drag, onOuter, 45);
    EXPECT_EQ(refresh->pull(), 45);
    drag.release(onOuter + QPoint(0, 45), 200);
}

} // namespace tarvok_refresh_test
