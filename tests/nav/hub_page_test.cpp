/*
 * Pushes a settings-like page over the fixture's window and checks its layout, its painting, its
 * transitions and the result delivered when it is popped. pushPage starts the push and remembers
 * the page and its layer, but leaves the clock alone, so a test can stop halfway through the
 * entry. The entry takes 300 ms and the exit 250 ms of the time the tests advance. Each push gives
 * a task that is resolved by a pop, the back arrow or Escape, and the tests await it before they
 * end.
 */
#include "nav_fixture.h"

#include "support/await_task.h"
#include "ui/design/hub.h"
#include "ui/nav/hub_page.h"

#include <QPointer>

namespace hub_page_test {

using namespace navtest;

namespace {

class HubPageTest : public NavFixture {
protected:
    QCoro::Task<QVariant> pushPage(qreal maxWidth, QList<QWidget *> actions = {})
    {
        // The builder stores the new page through this pointer to the member. It is captured by
        // value, so it stays valid after this method has returned.
        HubPage **made = &page;
        auto task = HubPage::push(content, [made, maxWidth, actions] {
            *made = new HubPage(QStringLiteral("Settings"), new Block(Qt::green, 100), actions, maxWidth);
            return *made;
        });
        layer = qobject_cast<HubPageLayer *>(host->topLayer());
        return task;
    }

    QRect inWindow(QWidget *w) const { return QRect(w->mapTo(window.get(), QPoint(0, 0)), w->size()); }

    HubPage *page = nullptr;
    HubPageLayer *layer = nullptr;
};

TEST_F(HubPageTest, BodyIsAtMostMaxWidthCentredAndAsTallAsTheSpaceUnderTheBar)
{
    struct Case {
        int windowWidth;
        qreal maxWidth;
        QRect body;
    };
    // The upper edge of the surface: the bar and the strip below it come first.
    const int top = HubPage::kBarHeight + HubPage::kStrip;
    // Centred bodies start at (1200 - 720) / 2 = 240 and (1600 - 1180) / 2 = 210. The 600 px
    // window is narrower than the maximum of 720, so its body fills the whole width from 0.
    const Case cases[] = {
        {1200, 720, {240, top, 720, 800 - top}},
        {600, 720, {0, top, 600, 800 - top}},
        {1600, 1180, {210, top, 1180, 800 - top}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.windowWidth);
        open(c.windowWidth, 800);
        auto task = pushPage(c.maxWidth);
        advance(300);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(inWindow(page), window->rect()) << "the page covers the window";
        EXPECT_EQ(inWindow(page->body()), c.body);
        EXPECT_EQ(inWindow(page->surface()), QRect(0, top, c.windowWidth, 800 - top));
        // Popped through the body, not the page: the call finds its page from a widget inside it.
        HubPage::pop(page->body());
        advance(300);
        settle();
        EXPECT_FALSE(testsupport::await(std::move(task)).isValid());
    }
}

TEST_F(HubPageTest, PaintsABlackBarAndRoundsTheTopCornersOfTheSurface)
{
    open(1200, 800);
    auto task = pushPage(720);
    advance(300);
    const QImage image = grabWindow();
    const int top = HubPage::kBarHeight + HubPage::kStrip;
    EXPECT_TRUE(near(image.pixelColor(600, 5), Qt::black));
    EXPECT_TRUE(near(image.pixelColor(600, top - 4), Qt::black)) << "the strip";
    EXPECT_TRUE(near(image.pixelColor(2, top + 2), Qt::black)) << "outside the rounded corner";
    EXPECT_TRUE(near(image.pixelColor(100, top + 100), QColor(Hub::bg())));
    EXPECT_TRUE(near(image.pixelColor(600, top + 50), Qt::green)) << "the body";
    HubPage::pop(page);
    testsupport::await(std::move(task));
}

TEST_F(HubPageTest, PopResolvesThePushWithItsResult)
{
    open(1200, 800);
    auto task = pushPage(720);
    advance(300);
    // The guard becomes null with the layer, so the test can tell a fading layer from a deleted
    // one.
    QPointer<HubPageLayer> guard(layer);
    HubPage::pop(page->body(), 42);
    // The result is delivered at the pop, while the page has yet to fade out.
    EXPECT_EQ(testsupport::await(std::move(task)), QVariant(42));
    // Half of the 250 ms exit; the second half below ends it, and settle then lets the layer be
    // deleted.
    advance(125);
    ASSERT_FALSE(guard.isNull()) << "the page fades out first";
    EXPECT_TRUE(layer->isShowingSnapshot());
    EXPECT_GT(layer->panelOpacity(), 0);
    EXPECT_LT(layer->panelOpacity(), 1);
    advance(125);
    settle();
    EXPECT_TRUE(guard.isNull());
}

TEST_F(HubPageTest, PushFadesAndScalesTheSnapshotIn)
{
    open(1200, 800);
    auto task = pushPage(720);
    advance(150);
    EXPECT_TRUE(layer->isShowingSnapshot());
    // The real page stays hidden while its snapshot is drawn scaled and faded, and it appears when
    // the entry is complete.
    EXPECT_FALSE(page->isVisible());
    EXPECT_GT(layer->panelScale(), 0.94);
    EXPECT_LT(layer->panelScale(), 1);
    advance(150);
    EXPECT_FALSE(layer->isShowingSnapshot());
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(layer->panelOpacity(), 1);
    HubPage::pop(page);
    testsupport::await(std::move(task));
}

TEST_F(HubPageTest, BackArrowAndEscapePopWithNoResult)
{
    for (const bool useEscape : {false, true}) {
        SCOPED_TRACE(useEscape ? "escape" : "back arrow");
        open(1200, 800);
        auto task = pushPage(720);
        advance(300);
        if (useEscape) {
            pressEscape();
        } else {
            QWidget *back = page->findChild<QWidget *>(QStringLiteral("hub_page_back"));
            ASSERT_NE(back, nullptr);
            // The click goes to the window at the arrow's centre, so the arrow must really lie
            // there uncovered.
            click(back->mapTo(window.get(), back->rect().center()));
        }
        EXPECT_FALSE(testsupport::await(std::move(task)).isValid());
        advance(300);
        settle();
        // After the exit no layer may be left, or the next pass would find the old page still on
        // top.
        EXPECT_EQ(host->topLayer(), nullptr);
    }
}

TEST_F(HubPageTest, ActionsSitAtTheRightEndOfTheBarBeforeAFourPixelGap)
{
    open(1200, 800);
    auto *a = new Block(Qt::red, 40);
    a->setFixedSize(40, 40);
    auto *b = new Block(Qt::blue, 40);
    b->setFixedSize(48, 48);
    auto task = pushPage(720, {a, b});
    advance(300);
    // The last action ends 4 px before the edge: 1200 - 4 - 48 = 1148. The other one ends where
    // this one begins, at 1148 - 40 = 1108. With heights 48 and 40 at tops 8 and 12, both are
    // centred on the same line, y = 32.
    EXPECT_EQ(inWindow(b), QRect(1200 - 4 - 48, 8, 48, 48));
    EXPECT_EQ(inWindow(a), QRect(1200 - 4 - 48 - 40, 12, 40, 40));
    HubPage::pop(page);
    testsupport::await(std::move(task));
}

} // namespace

} // namespace hub_page_test
