/*
 * Opens a sheet over the fixture's window and checks how it is placed, painted, dragged and
 * closed, and which result its task delivers. openSheet starts it with a coloured block as content
 * and remembers the block and the layer; the tests then advance the clock, as entry and exit take
 * 260 ms each. A sheet is closed through a widget inside it, and the first close decides the
 * result, while the layer lives on until it has faded out. The colours of content, surface and
 * barrier differ where a test has to tell from a pixel which one was painted.
 */
#include "nav_fixture.h"

#include "support/await_task.h"
#include "ui/nav/hub_sheet.h"

#include <QPointer>

namespace hub_sheet_test {

using namespace navtest;

namespace {

class HubSheetTest : public NavFixture {
protected:
    // Opens a sheet with a block of content and lets its entry run to the end.
    QCoro::Task<QVariant> openSheet(QColor background, QColor contentColor, int contentHeight = 300)
    {
        // The builder writes through this pointer to the member. Capturing it by value keeps it
        // usable after this method has returned.
        Block **made = &block;
        SheetOptions options;
        options.builder = [made, contentColor, contentHeight] {
            *made = new Block(contentColor, contentHeight);
            return *made;
        };
        options.backgroundColor = background;
        // No time passes in this method: the sheet stands at the start of its entry until the
        // caller advances the clock, so a test can also stop midway.
        auto task = showHubSheet(content, std::move(options));
        // Replaced by each call, so a test with two sheets has to save the first layer and block
        // before it opens the second.
        layer = qobject_cast<HubSheetLayer *>(host->topLayer());
        return task;
    }

    QRect panelInWindow() const
    {
        QWidget *panel = layer->panel();
        return QRect(panel->mapTo(window.get(), QPoint(0, 0)), panel->size());
    }

    Block *block = nullptr;
    HubSheetLayer *layer = nullptr;
};

TEST_F(HubSheetTest, DocksBelowSixHundredPixelsAndFloatsFromSixHundred)
{
    struct Case {
        int windowWidth;
        bool floating;
        QRect panel;
    };
    // Docked, the sheet takes the full width at the bottom: 700 - 300 = 400. Floating, it keeps 24
    // px at each side, 600 - 48 = 552, up to a width of 680, which centres it at (1400 - 680) / 2
    // = 360. Its top is then (700 - 300) / 2 = 200.
    const Case cases[] = {
        {599, false, {0, 400, 599, 300}},
        {600, true, {24, 200, 552, 300}},
        {700, true, {24, 200, 652, 300}},
        {1400, true, {360, 200, 680, 300}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.windowWidth);
        open(c.windowWidth, 700);
        auto task = openSheet(Qt::white, Qt::green);
        ASSERT_NE(layer, nullptr);
        advance(300);
        EXPECT_EQ(layer->isFloating(), c.floating);
        EXPECT_FALSE(layer->isShowingSnapshot());
        EXPECT_EQ(panelInWindow(), c.panel);
        // The block is enough to name the sheet; the call finds the layer that holds it.
        closeHubSheet(block);
        advance(300);
        // Closing without a value gives the same invalid result as a dismissal.
        EXPECT_FALSE(testsupport::await(std::move(task)).isValid());
        settle();
        EXPECT_EQ(host->topLayer(), nullptr);
    }
}

TEST_F(HubSheetTest, PanelFollowsTheWindowWhenItIsResized)
{
    open(1400);
    auto task = openSheet(Qt::white, Qt::green);
    advance(300);
    window->resize(700, 600);
    // The width follows the window, 700 - 48 = 652, and the sheet is centred again: (600 - 300) /
    // 2 = 150.
    EXPECT_EQ(panelInWindow(), QRect(24, 150, 652, 300));
    window->resize(700, 200);
    // The content wants 300 px, but 200 - 2 * 24 leaves 152.
    EXPECT_EQ(panelInWindow(), QRect(24, 24, 652, 152)) << "capped to the window less its margins";
    closeHubSheet(block);
    testsupport::await(std::move(task));
}

TEST_F(HubSheetTest, DockedSheetTakesItsContentsHeightCappedToTheWindow)
{
    open(400, 500);
    auto task = openSheet(Qt::white, Qt::green, 800);
    advance(300);
    // The 800 px content is cut to the 500 px window. Docked, the sheet keeps no margin, so it
    // covers the window completely.
    EXPECT_EQ(panelInWindow(), QRect(0, 0, 400, 500));
    closeHubSheet(block);
    testsupport::await(std::move(task));
}

TEST_F(HubSheetTest, BarrierClickDismissesOnceWithNoResult)
{
    for (const int width : {400, 1000}) {
        SCOPED_TRACE(width);
        open(width, 700);
        auto task = openSheet(Qt::white, Qt::green);
        advance(300);
        QPointer<HubSheetLayer> guard(layer);
        // At y = 20 the point lies above the panel in both forms, which starts at 400 when docked
        // and at 200 when floating.
        click({width / 2, 20});
        // A later close cannot change what was delivered.
        closeHubSheet(block, 7);
        const QVariant result = testsupport::await(std::move(task));
        EXPECT_FALSE(result.isValid());
        advance(300);
        settle();
        EXPECT_TRUE(guard.isNull());
    }
}

TEST_F(HubSheetTest, ClickOnThePanelDoesNotDismiss)
{
    open(1000);
    auto task = openSheet(Qt::white, Qt::green);
    advance(300);
    click(panelInWindow().center());
    // The click landed on the panel and not on the barrier, so the sheet is still waiting for its
    // result.
    EXPECT_FALSE(layer->isClosing());
    closeHubSheet(block, 7);
    // A valid 7 also proves that the click had not already resolved the task with nothing.
    EXPECT_EQ(testsupport::await(std::move(task)), QVariant(7));
}

TEST_F(HubSheetTest, EscapeDismissesTheTopSheetOnly)
{
    open(1000);
    auto outer = openSheet(Qt::white, Qt::green);
    advance(300);
    // Saved now, because the second openSheet below overwrites both members.
    HubSheetLayer *outerLayer = layer;
    Block *outerBlock = block;
    auto inner = openSheet(Qt::white, Qt::red, 200);
    advance(300);
    ASSERT_NE(layer, outerLayer);
    // The layers are listed from the bottom to the top.
    EXPECT_EQ(host->layers(), (QList<OverlayLayer *>{outerLayer, layer}));
    pressEscape();
    EXPECT_FALSE(testsupport::await(std::move(inner)).isValid());
    EXPECT_FALSE(outerLayer->isClosing());
    // The inner sheet must have left the stack at once: the clock has not moved since Escape, so
    // its fade cannot have ended.
    EXPECT_EQ(host->topLayer(), outerLayer);
    closeHubSheet(outerBlock, QStringLiteral("done"));
    EXPECT_EQ(testsupport::await(std::move(outer)), QVariant(QStringLiteral("done")));
}

TEST_F(HubSheetTest, OpeningTransitionIsUnderWayAtHalfTimeAndCompleteAt260Ms)
{
    open(1000);
    // Surface and content have the same colour, so the centre pixel depends on the transition and
    // not on what is painted there.
    auto task = openSheet(Qt::green, Qt::green);
    // The final panel in a 1000 px window: 680 wide, so it starts at (1000 - 680) / 2 = 160.
    const QPoint centre = QRect(160, 200, 680, 300).center();

    // Half of 260 ms.
    advance(130);
    const qreal progress = layer->progress();
    EXPECT_GT(progress, 0);
    EXPECT_LT(progress, 1);
    EXPECT_GT(layer->panelOpacity(), 0);
    EXPECT_LT(layer->panelOpacity(), 1);
    EXPECT_GT(layer->panelScale(), 0.95);
    EXPECT_LT(layer->panelScale(), 1);
    EXPECT_TRUE(layer->isShowingSnapshot());
    // The painted panel is a partly faded green over a partly shown barrier.
    const QColor mid = grabWindow().pixelColor(centre);
    EXPECT_GT(mid.green(), mid.red() + 20);
    EXPECT_GT(mid.red(), 10) << "not yet opaque";

    advance(130);
    EXPECT_EQ(layer->progress(), 1);
    EXPECT_EQ(layer->panelScale(), 1);
    EXPECT_FALSE(layer->isShowingSnapshot());
    EXPECT_TRUE(near(grabWindow().pixelColor(centre), Qt::green));
    // Outside the panel, where the barrier must now have its full strength over the window.
    EXPECT_TRUE(near(grabWindow().pixelColor(QPoint(100, 100)), barrierOverWindow()));
    closeHubSheet(block);
    testsupport::await(std::move(task));
}

TEST_F(HubSheetTest, ClosingFadesOutBeforeTheLayerGoes)
{
    open(1000);
    auto task = openSheet(Qt::green, Qt::green);
    advance(300);
    QPointer<HubSheetLayer> guard(layer);
    closeHubSheet(block, 3);
    // Halfway through the 260 ms exit: the close has been accepted, but the layer must still be
    // there to paint the fade.
    advance(130);
    ASSERT_FALSE(guard.isNull());
    EXPECT_GT(layer->progress(), 0);
    EXPECT_LT(layer->progress(), 1);
    EXPECT_TRUE(window->childAt(QPoint(100, 100)) != layer) << "a closing layer lets the mouse through";
    advance(130);
    settle();
    EXPECT_TRUE(guard.isNull());
    // Awaited after the layer is gone, which shows that the result does not depend on the layer's
    // life.
    EXPECT_EQ(testsupport::await(std::move(task)), QVariant(3));
}

TEST_F(HubSheetTest, DraggingTheDockedSheetDownClosesPastAThirdOrOnAFling)
{
    struct Case {
        const char *name;
        int distance;
        int steps;
        int stepMs;
        bool closes;
    };
    // The panel is 300 px high, so a third is 100. 150 px is past it and closes at any speed. 60
    // px over 3 steps of 100 ms is too short and too slow. 40 px over 4 steps of 1 ms is short as
    // well, but fast enough to count as a fling.
    const Case cases[] = {
        {"slow drag past a third", 150, 5, 100, true},
        {"slow short drag", 60, 3, 100, false},
        {"fast short fling", 40, 4, 1, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        open(400, 700);
        auto task = openSheet(Qt::white, Qt::green, 300);
        advance(300);
        // The resting place, against which the return after an unfinished drag is measured.
        const QRect rest = panelInWindow();
        ASSERT_EQ(rest, QRect(0, 400, 400, 300));
        QPointer<HubSheetLayer> guard(layer);

        // Mid-drag the sheet follows the pointer.
        dragDown({200, 420}, 30, 1, 100, [this] { EXPECT_EQ(panelInWindow().top(), 430); });
        // The release starts an animation back to rest, so the clock must run before the place is
        // compared.
        advance(300);
        ASSERT_EQ(panelInWindow(), rest) << "springs back after a slow, short drag";

        // Starts from rest again, so the first drag adds nothing to the distance of this one.
        dragDown({200, 420}, c.distance, c.steps, c.stepMs);
        advance(300);
        settle();
        if (c.closes) {
            EXPECT_TRUE(guard.isNull());
            // A sheet dragged away gives no result, just like one dismissed by the barrier.
            EXPECT_FALSE(testsupport::await(std::move(task)).isValid());
        } else {
            ASSERT_FALSE(guard.isNull());
            EXPECT_FALSE(layer->isClosing());
            EXPECT_EQ(panelInWindow(), rest);
            closeHubSheet(block, 1);
            // Receiving the 1 proves that the short drag left the task open.
            EXPECT_EQ(testsupport::await(std::move(task)), QVariant(1));
        }
        advance(300);
        settle();
    }
}

TEST_F(HubSheetTest, ChildThatTakesThePressDoesNotDragTheSheet)
{
    class Button : public QWidget {
    protected:
        // An accepted mouse event is not passed on to the parent, so the sheet never sees the
        // press that would begin a drag.
        void mousePressEvent(QMouseEvent *e) override { e->accept(); }
        void mouseMoveEvent(QMouseEvent *e) override { e->accept(); }
        void mouseReleaseEvent(QMouseEvent *e) override { e->accept(); }
    };
    open(400, 700);
    auto task = openSheet(Qt::white, Qt::green, 300);
    advance(300);
    auto *button = new Button;
    button->setParent(block);
    // Covers the top 100 px of the block, which is y = 400 to 500 in the window, so the press at
    // 450 lands on it.
    button->setGeometry(0, 0, 400, 100);
    button->show();
    // 200 px is well past a third of the 300 px panel and would close the sheet if it took the
    // drag.
    dragDown({200, 450}, 200, 4, 100);
    advance(300);
    EXPECT_FALSE(layer->isClosing());
    EXPECT_EQ(panelInWindow(), QRect(0, 400, 400, 300));
    closeHubSheet(block);
    testsupport::await(std::move(task));
}

TEST_F(HubSheetTest, TransparentSheetPaintsNoSurfaceAndClipsItsContentToTheCorners)
{
    struct Case {
        int windowWidth;
        QRect panel;
    };
    const Case cases[] = {{1000, {160, 200, 680, 300}}, {400, {0, 400, 400, 300}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.windowWidth);
        open(c.windowWidth, 700);
        auto task = openSheet(Qt::transparent, Qt::red);
        // Leaves the right half of the block unpainted, so that whatever lies beneath the content
        // can be seen there.
        block->leftHalfOnly = true;
        advance(300);
        ASSERT_EQ(panelInWindow(), c.panel);
        const QImage image = grabWindow();
        // The corner circle has its centre 28 px in from both edges. The point (10, 10) is about
        // 25 px from that centre and so inside it, while (2, 2) is about 37 px away and so
        // outside.
        const QPoint corner = c.panel.topLeft();
        // Inside the 28-px rounding the content's own colour...
        EXPECT_TRUE(near(image.pixelColor(corner + QPoint(10, 10)), Qt::red));
        // ...outside it the barrier, and where the content paints nothing no surface either.
        EXPECT_TRUE(near(image.pixelColor(corner + QPoint(2, 2)), barrierOverWindow()));
        // A quarter of the width to the right of the centre falls in the middle of the unpainted
        // half.
        EXPECT_TRUE(
            near(image.pixelColor(c.panel.center() + QPoint(c.panel.width() / 4, 0)), barrierOverWindow()));
        closeHubSheet(block);
        testsupport::await(std::move(task));
        advance(300);
        settle();
    }
}

TEST_F(HubSheetTest, OpaqueSheetPaintsItsSurfaceUnderTheContent)
{
    open(1000);
    auto task = openSheet(Qt::blue, Qt::red);
    block->leftHalfOnly = true;
    advance(300);
    const QRect panel = panelInWindow();
    const QImage image = grabWindow();
    // The same point as in the transparent case now shows the sheet's own background.
    EXPECT_TRUE(near(image.pixelColor(panel.center() + QPoint(panel.width() / 4, 0)), Qt::blue));
    // The surface is rounded too: an opaque sheet must not fill the corner beyond the curve.
    EXPECT_TRUE(near(image.pixelColor(panel.topLeft() + QPoint(2, 2)), barrierOverWindow()));
    closeHubSheet(block);
    testsupport::await(std::move(task));
}

TEST_F(HubSheetTest, WithoutAHostTheSheetResolvesAtOnceWithNoResult)
{
    // A plain widget outside the fixture's window, with no overlay host above it.
    QWidget orphan;
    bool built = false;
    SheetOptions options;
    options.builder = [&built] {
        built = true;
        return new QWidget;
    };
    EXPECT_FALSE(testsupport::await(showHubSheet(&orphan, std::move(options))).isValid());
    // The builder is not called at all, so no content is created that nobody would own.
    EXPECT_FALSE(built);
}

TEST_F(HubSheetTest, HostLetsTheMouseThroughOnlyWhileNothingIsOpen)
{
    open(1000);
    // The point (500, 100) lies above the place of the panel, so while a sheet is open it hits the
    // layer's barrier and not the content of the sheet.
    EXPECT_EQ(window->childAt(QPoint(500, 100)), content);
    auto task = openSheet(Qt::white, Qt::green);
    advance(300);
    EXPECT_EQ(window->childAt(QPoint(500, 100)), layer);
    closeHubSheet(block);
    advance(300);
    settle();
    // With the sheet gone the host must stop catching the mouse, or the page beneath would stay
    // unreachable.
    EXPECT_EQ(window->childAt(QPoint(500, 100)), content);
    testsupport::await(std::move(task));
}

} // namespace

} // namespace hub_sheet_test
