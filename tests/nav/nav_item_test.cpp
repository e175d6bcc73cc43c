/*
 * The tests drive a navigation item and an indexed stack on manual animation time, so values and
 * pixels can be read at an exact moment of a transition. The item tests share a fixture that
 * builds one item on a page and counts its taps. The stack tests build their own windows and put
 * the global settings back themselves. Reduced motion, manual time and language are all global, so
 * a test that left one changed would affect those that run after it.
 */
#include "core/l10n.h"
#include "ui/design/animation.h"
#include "ui/design/hub.h"
#include "ui/design/motion.h"
#include "ui/design/ui_events.h"
#include "ui/nav/nav_item.h"
#include "ui/shell/animated_indexed_stack.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QPainter>
#include <QTest>

#include <memory>

namespace nav_item_test {

namespace {

// The page owns the item, so resetting the page ends both. The tap callback writes to the
// fixture's counter.
class NavItemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        motion::setReducedOverride(false);
        // Manual time starts before the item exists, so no animation of it can begin on real time.
        AnimationDriver::setManualTimeForTesting(true);
        page = std::make_unique<QWidget>();
        // The label is a function and not a string, so its text can be asked for again after the
        // language changes.
        item = new NavItem(
            QStringLiteral("bolt_rounded"), [] { return L10n::tr("Agora", "Now", "Ahora"); },
            [this] { ++taps; }, page.get());
        page->resize(120, 80);
        item->setGeometry(0, 0, 120, item->sizeHint().height());
        page->show();
    }
    void TearDown() override
    {
        // The widgets go while manual time is still on, and before the settings they were built
        // under are put back.
        page.reset();
        // One test switches to Spanish. Going back to Portuguese here lets the next test find
        // "Agora" again.
        L10n::setLang(QStringLiteral("pt"));
        AnimationDriver::setManualTimeForTesting(false);
        motion::setReducedOverride(std::nullopt);
    }

    std::unique_ptr<QWidget> page;
    // Owned by the page, so it dangles once the page is reset.
    NavItem *item = nullptr;
    int taps = 0;
};

TEST_F(NavItemTest, AClickTapsOnlyWhenReleasedInside)
{
    QTest::mouseClick(item, Qt::LeftButton, {}, item->rect().center());
    EXPECT_EQ(taps, 1);
    QTest::mousePress(item, Qt::LeftButton, {}, item->rect().center());
    EXPECT_TRUE(item->isPressed());
    // The item is 120 wide, so x = 500 lies well outside it. The release there must leave the
    // count at 1.
    QTest::mouseMove(item, QPoint(500, 10));
    QTest::mouseRelease(item, Qt::LeftButton, {}, QPoint(500, 10));
    EXPECT_EQ(taps, 1);
    QTest::keyClick(item, Qt::Key_Space);
    EXPECT_EQ(taps, 2);
}

// The pixel is checked beside the animated value, so a pill that counts up but isn't painted still
// fails.
TEST_F(NavItemTest, TheGoldPillFillsOver180MsAndTheLabelTurnsStrong)
{
    const QRectF pill = item->pillRect();
    EXPECT_EQ(pill.size(), QSizeF(56, 32));
    // A point of the pill away from the icon.
    const QPoint probe(int(pill.left()) + 6, int(pill.center().y()));
    auto colourAt = [&] {
        QImage image(item->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Hub::bg());
        QPainter p(&image);
        // DrawChildren alone leaves out the window background, so a probe that the pill doesn't
        // cover keeps the colour the image was filled with.
        item->render(&p, {}, {}, QWidget::DrawChildren);
        p.end();
        return image.pixelColor(probe);
    };
    EXPECT_EQ(colourAt(), Hub::bg());

    item->setSelected(true);
    AnimationDriver::advanceForTesting(90);
    // The wide band around one half leaves the easing curve free, while an instant jump or a late
    // start still fails.
    EXPECT_GT(item->pillValue(), 0.3);
    EXPECT_LT(item->pillValue(), 0.7);
    AnimationDriver::advanceForTesting(90);
    EXPECT_EQ(item->pillValue(), 1);
    EXPECT_EQ(colourAt(), Hub::gold());

    item->setSelected(false);
    // The way back takes its length from the style. The way in used 90 + 90 ms, which is what ties
    // the fill to 180 ms.
    AnimationDriver::advanceForTesting(NavItemStyle::standard().pillMs);
    EXPECT_EQ(colourAt(), Hub::bg());
}

TEST_F(NavItemTest, ALabelWiderThanTheItemShrinksToFit)
{
    // This second item has an empty tap callback and shares the fixture's page, which deletes it.
    auto *wide = new NavItem(
        QStringLiteral("leaderboard_outlined"), [] { return QStringLiteral("Comunidade"); }, {}, page.get());
    wide->setGeometry(0, 0, 200, wide->sizeHint().height());
    EXPECT_EQ(wide->labelScale(), 1);
    wide->setGeometry(0, 0, 40, wide->sizeHint().height());
    EXPECT_LT(wide->labelScale(), 1);
    // The lower bound catches a label that collapses to almost nothing instead of shrinking to
    // fit.
    EXPECT_GT(wide->labelScale(), 0.3);
}

TEST_F(NavItemTest, ItIsOneButtonNamedByItsLabelThatFollowsTheLanguage)
{
    // The interface is queried once and read again after each change, so it has to report the
    // item's current state and not a copy from the start.
    QAccessibleInterface *a11y = QAccessible::queryAccessibleInterface(item);
    ASSERT_NE(a11y, nullptr);
    EXPECT_EQ(a11y->role(), QAccessible::Button);
    EXPECT_EQ(a11y->text(QAccessible::Name), QStringLiteral("Agora"));
    EXPECT_FALSE(a11y->state().selected);
    item->setSelected(true);
    EXPECT_TRUE(a11y->state().selected);
    EXPECT_EQ(item->toolTip(), QStringLiteral("Agora"));

    L10n::setLang(QStringLiteral("es"));
    // The language is set before the signal goes out, so a label function run in response already
    // returns the new text.
    emit UiEvents::instance().languageChanged();
    EXPECT_EQ(a11y->text(QAccessible::Name), QStringLiteral("Ahora"));
    EXPECT_EQ(item->toolTip(), QStringLiteral("Ahora"));

    QAccessibleActionInterface *action = a11y->actionInterface();
    ASSERT_NE(action, nullptr);
    // Pressing through accessibility involves no pointer, yet has to reach the same callback as a
    // click: taps goes from 0 to 1.
    action->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(taps, 1);
}

TEST(AnimatedIndexedStack, ShowsOnlyTheChildAtTheIndexAndJumpsUnderReducedMotion)
{
    motion::setReducedOverride(true);
    QWidget window;
    auto *stack = new AnimatedIndexedStack(&window);
    QList<QWidget *> children;
    for (int i = 0; i < 3; ++i) {
        children.append(new QWidget);
        stack->addWidget(children.last());
    }
    window.resize(300, 200);
    stack->resize(300, 200);
    window.show();
    EXPECT_TRUE(children[0]->isVisible());
    EXPECT_FALSE(children[1]->isVisible());

    stack->setIndex(2);
    // No time is advanced after setIndex, so slide and fade must already hold their final values.
    EXPECT_FALSE(stack->isAnimating());
    EXPECT_EQ(stack->slide(), 0);
    EXPECT_EQ(stack->fade(), 1);
    EXPECT_TRUE(children[2]->isVisible());
    EXPECT_FALSE(children[0]->isVisible());
    EXPECT_EQ(stack->widget(0), children[0]);

    stack->setIndex(7); // out of range
    // With three children, ignoring 7 and clamping it to the last index both leave 2, so this
    // check accepts either.
    EXPECT_EQ(stack->index(), 2);
    motion::setReducedOverride(std::nullopt);
}

// A child filled with one colour.
QWidget *filled(const QColor &colour, QWidget *parent = nullptr)
{
    auto *w = new QWidget(parent);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, colour);
    w->setPalette(pal);
    // A plain child widget doesn't paint its palette's window colour unless this is on.
    w->setAutoFillBackground(true);
    return w;
}

TEST(AnimatedIndexedStack, AWidgetThatJoinsTheFadingChildAppearsBeforeTheFadeEnds)
{
    motion::setReducedOverride(false);
    AnimationDriver::setManualTimeForTesting(true);
    QWidget window;
    window.resize(300, 200);
    QPalette pal = window.palette();
    pal.setColor(QPalette::Window, Qt::black);
    window.setPalette(pal);
    window.setAutoFillBackground(true);
    auto *stack = new AnimatedIndexedStack(&window);
    stack->resize(300, 200);
    stack->addWidget(filled(Qt::blue));
    QWidget *page = filled(Qt::white);
    stack->addWidget(page);
    window.show();

    stack->setIndex(1);
    AnimationDriver::advanceForTesting(60);
    QCoreApplication::processEvents();
    ASSERT_TRUE(stack->isAnimating());
    // slide() is a fraction of the width: 0.1 of 300 would move the page by 30, putting the probes
    // at x = 180. Adding the shift keeps them on the middle of the moving page.
    const int shift = int(std::lround(stack->slide() * stack->width()));
    const QPoint inside(shift + 150, 50), joined(shift + 150, 150);
    QImage frame = window.grab().toImage();
    // The page is drawn faded: neither the window below nor its own white.
    EXPECT_NE(frame.pixelColor(inside), QColor(Qt::black));
    EXPECT_NE(frame.pixelColor(inside), QColor(Qt::white));

    // A part built on a later turn, as a page's staged parts are, shows in the next frame.
    QWidget *part = filled(Qt::red, page);
    // The part covers the page from y = 100 to 199, so the probe at y = 150 falls on it and the
    // one at y = 50 doesn't.
    part->setGeometry(0, 100, 300, 100);
    part->show();
    AnimationDriver::advanceForTesting(20);
    QCoreApplication::processEvents();
    ASSERT_TRUE(stack->isAnimating());
    frame = window.grab().toImage();
    const QColor seen = frame.pixelColor(joined);
    // White faded over black stays grey, with red equal to green. Only the new red part can put
    // red well ahead, and a red below 255 shows that it fades with the page.
    EXPECT_GT(seen.red(), seen.green() + 40) << seen.name().toStdString();
    EXPECT_LT(seen.red(), 255);

    // 80 ms have passed already, so a full duration more surely ends the transition. The page is
    // then unshifted and plain window coordinates will do.
    AnimationDriver::advanceForTesting(AnimatedIndexedStack::kDurationMs);
    QCoreApplication::processEvents();
    frame = window.grab().toImage();
    EXPECT_EQ(frame.pixelColor(150, 150), QColor(Qt::red));
    EXPECT_EQ(frame.pixelColor(150, 50), QColor(Qt::white));
    AnimationDriver::setManualTimeForTesting(false);
    motion::setReducedOverride(std::nullopt);
}

} // namespace

} // namespace nav_item_test
