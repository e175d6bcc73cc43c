/*
 * Drives a real home shell in a window and checks what a desktop user meets: layout at small
 * sizes, the scrolling rail, keyboard focus, focus rings, tooltips and two icons. A shell test
 * calls openWithButtons, which builds window, shell and overlay host, then sends events and reads
 * back geometry, the focus widget or grabbed pixels. The palette flag is process-wide state, so a
 * test that changes it sets light again, in its own body or in TearDown. The usage object is
 * handed to the shell as a raw pointer and has to outlive it.
 */
#include "shell_fixture.h"

#include "core/l10n.h"
#include "core/palette_flag.h"
#include "services/usage/usage.h"
#include "support/contrast.h"
#include "ui/design/app_theme.h"
#include "ui/design/focus_ring.h"
#include "ui/design/icons.h"
#include "ui/nav/nav_item.h"
#include "ui/shell/nav_bar.h"
#include "ui/shell/nav_rail.h"
#include "ui/shell/shell_focus_order.h"
#include "ui/widgets/text_button.h"
#include "ui/widgets/themed_tooltip.h"
#include "ui/widgets/usage_notice_banner.h"

#include <QHelpEvent>
#include <QImage>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>

namespace shell_desktop_test {

using shelltest::ShellFixture;

namespace {

// A shell whose tabs hold one focusable button each, with the usage notice showing.
class DesktopShellTest : public ShellFixture {
protected:
    // The base goes first because it prepares the stores and manual time that the shell needs. A
    // failed assertion here keeps the test body from running, so no test measures a layout without
    // its notice.
    void SetUp() override
    {
        ShellFixture::SetUp();
        // A recorder of the test's own whose notice has not been seen: the notice shows.
        usage = std::make_unique<Usage>(usageStore);
        testsupport::await(usage->start(false));
        ASSERT_TRUE(usage->noticeVisible());
    }
    // The order matters: the shell holds a raw pointer to usage, so the window goes first and
    // usage last. The base also drains events and lets late coroutines finish while usage is still
    // there; its own window reset then finds nothing left to do.
    void TearDown() override
    {
        window.reset();
        PaletteFlag::setLight(true);
        ShellFixture::TearDown();
        usage.reset();
    }

    // Declared before usage, which is built on it, so it is destroyed after it.
    MemoryPreferencesStore usageStore;
    std::unique_ptr<Usage> usage;

    // Can be called repeatedly in one test. Assigning the new window destroys the previous one
    // together with its shell and host, so widget pointers taken before the call are dead after
    // it.
    void openWithButtons(int width, int height)
    {
        window = std::make_unique<QWidget>();
        HomeShell::TabBuilder tabs = [](int tab, HomeShellState &, QWidget *parent) -> QWidget * {
            auto *content = new QWidget(parent);
            auto *column = new QVBoxLayout(content);
            // The deep top margin leaves free space above the button, where a test can place
            // another control by hand.
            column->setContentsMargins(24, 96, 24, 24);
            // Created without a parent; adding it to the layout makes content its owner.
            auto *button = new TextButton([] { return QStringLiteral("content"); },
                                          []() -> const TextStyle & { return Hub::body(15, Hub::text(), 800); });
            button->setObjectName(QStringLiteral("content_%1").arg(tab));
            column->addWidget(button);
            column->addStretch();
            return content;
        };
        shell = new HomeShell(HomeShellDeps{*session.playerTags, *session.clanTags, *session.filters,
                                            *session.repository, session.settings.get(), nullptr, nullptr,
                                            usage.get()},
                              window.get(), tabs);
        host = new OverlayHost(window.get());
        // Must follow the creation of the shell: the window has no layout, and resize fits the
        // shell to the window by hand.
        resize(width, height);
        window->show();
        // The keyboard tests read QApplication::focusWidget(), which needs an active window.
        window->activateWindow();
        settle();
    }

    // Brings widgets at different depths into one coordinate system, so that their rectangles can
    // be compared directly.
    QRect inWindow(const QWidget *widget) const
    {
        return QRect(widget->mapTo(window.get(), QPoint(0, 0)), widget->size());
    }

    // Looked up afresh on each call, because the card belongs to the current shell and goes with
    // it.
    QWidget *noticeCard() const
    {
        return shell->notices()->usageBanner()->findChild<QWidget *>(QStringLiteral("usage_notice"));
    }
};

// What a widget looks like now.
QImage look(QWidget *widget)
{
    return widget->grab().toImage();
}

// Compares channel by channel and ignores alpha, so pixels softened by antialiasing still count. A
// red of 200 matches 223 (difference 23) but not 224.
bool closeTo(QColor a, QColor b)
{
    return std::abs(a.red() - b.red()) < 24 && std::abs(a.green() - b.green()) < 24 &&
           std::abs(a.blue() - b.blue()) < 24;
}

using testsupport::contrast;

} // namespace

// --- Small windows with the notice showing ---

TEST_F(DesktopShellTest, TheNoticeStaysWholeInsideTheWindowAndBelowTheHeaderAtEverySize)
{
    struct Case {
        int width, height;
        bool rail;
    };
    // The shape decides as well as the width: 360x280 expects the rail, while the equally narrow
    // 360x640 expects the bar.
    for (const Case c : {Case{700, 300, true}, Case{1000, 480, true}, Case{1280, 720, false},
                         Case{360, 280, true}, Case{360, 640, false}}) {
        openWithButtons(c.width, c.height);
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        // Fatal, because c.rail picks which of the two layouts is measured below.
        ASSERT_EQ(shell->usesRail(), c.rail);
        const QRect card = inWindow(noticeCard());
        ASSERT_TRUE(noticeCard()->isVisible());
        EXPECT_TRUE(window->rect().contains(card)) << "cut by the window's edge";
        // QRect::bottom() is the last row inside the rectangle, so the first free row is one
        // further. A header 56 high at the top has bottom 55, and the card may start at 56.
        EXPECT_GE(card.top(), shell->header()->geometry().bottom() + 1) << "under the header";
        // Inset from the sides, and from the bottom edge when the notices end the window.
        EXPECT_GE(card.left(), NoticesColumn::kInset);
        if (c.rail) {
            // The last row of the window is height - 1: at a height of 300 the card may reach row
            // 299 less the inset.
            EXPECT_LE(card.bottom(), c.height - 1 - NoticesColumn::kInset);
        } else {
            // Inside the bar, under its top border, above its tab items.
            const QRect bar = shell->bar()->geometry();
            EXPECT_EQ(card.top(), bar.top() + NoticesColumn::kInset);
            EXPECT_LT(card.bottom(), inWindow(shell->bar()->items().first()).top());
        }
    }
}

TEST_F(DesktopShellTest, TheBarsTopBorderShowsAboveTheNoticeAndTheLightCardHasAnEdge)
{
    // Set before the shell is built, so that the frame is drawn in light colours from the start.
    PaletteFlag::setLight(true);
    openWithButtons(480, 900);
    const QImage frame = look(window.get());
    const QRect bar = shell->bar()->geometry();
    const QRect card = inWindow(noticeCard());
    EXPECT_EQ(frame.pixelColor(bar.center().x(), bar.top()), Hub::outline()) << "the bar's top border";
    // The card's left edge, halfway down, is the outline colour blended in, not the bar's white.
    const QColor edge = frame.pixelColor(card.left(), card.center().y());
    EXPECT_NE(edge, QColor(Qt::white));
    // White has lightness 255. The inequality above would accept a shade of 254; this bound asks
    // for an edge at least 6 steps darker than white.
    EXPECT_LT(edge.lightness(), 250);
}

// Starts with a rail that fits, then shrinks the same window until it has to scroll. The later
// steps build on each other's scroll offset: the wheel takes it to the end, focus on the first
// item brings it back.
TEST_F(DesktopShellTest, TheRailKeepsEveryItemReachableAtAnyHeight)
{
    openWithButtons(1000, 480);
    NavRail *rail = shell->rail();
    ASSERT_TRUE(rail->isVisible());
    ASSERT_GE(rail->height(), rail->naturalHeight());
    EXPECT_EQ(rail->maxScrollOffset(), 0);
    for (NavItem *item : rail->items())
        EXPECT_TRUE(rail->rect().contains(item->geometry()));

    // Resizes the open shell instead of building a new one, so the rail has to work out its scroll
    // range again.
    resize(700, 300);
    ASSERT_TRUE(rail->isVisible());
    // Guards the rest of the test: with enough room there would be nothing to scroll and the
    // checks below would prove nothing.
    ASSERT_LT(rail->height(), rail->naturalHeight()) << "the notice leaves the rail too little room";
    EXPECT_GT(rail->maxScrollOffset(), 0);
    // Packed without gaps, the first item at the top.
    EXPECT_EQ(rail->items().first()->y(), NavRail::kPadV);
    // bottom() + 1 equals y plus height, so equality rules out both a gap and an overlap between
    // neighbours.
    for (int i = 1; i < rail->items().size(); ++i)
        EXPECT_EQ(rail->items()[i]->y(), rail->items()[i - 1]->geometry().bottom() + 1);

    // The wheel brings the last item in.
    QWheelEvent wheel(QPointF(40, 40), rail->mapToGlobal(QPointF(40, 40)), QPoint(), QPoint(0, -120 * 10),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // Ten downward notches of 120 in one event, delivered synchronously. The offset must come to
    // rest exactly at its maximum.
    QCoreApplication::sendEvent(rail, &wheel);
    EXPECT_EQ(rail->scrollOffset(), rail->maxScrollOffset());
    EXPECT_TRUE(rail->rect().contains(rail->items().last()->geometry()));

    // Keyboard focus brings an item in, and a click on it still selects its tab.
    NavItem *first = rail->items().first();
    first->setFocus(Qt::BacktabFocusReason);
    // The wheel left the offset at its maximum, so a smaller value shows that focus itself
    // scrolled the rail.
    EXPECT_LT(rail->scrollOffset(), rail->maxScrollOffset());
    EXPECT_TRUE(rail->rect().contains(first->geometry()));
    rail->items().last()->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(rail->rect().contains(rail->items().last()->geometry()));
    click(rail->items().last());
    EXPECT_EQ(state().selectedTab(), HomeShellState::kTabCount - 1);
}

// --- Keyboard ---

TEST_F(DesktopShellTest, TabWalksHeaderContentNoticesThenTabsAndShiftTabWalksBack)
{
    openWithButtons(1280, 720);
    // Where each focused widget lives, in reading order.
    const auto zoneOf = [this](QWidget *w) {
        // isAncestorOf is false for the widget itself, so focus on the bare header gives -1, not
        // 0.
        if (shell->header()->isAncestorOf(w))
            return 0;
        if (shell->stack()->isAncestorOf(w))
            return 1;
        // Asked before the bar, because the notice is shown within the bar's area: its controls
        // count as notices even if they are also descendants of the bar.
        if (shell->notices()->isAncestorOf(w))
            return 2;
        if (shell->bar()->isAncestorOf(w))
            return 3;
        // A stop outside the four zones cannot slip through: after the rotation the list begins
        // with 0, so a later -1 breaks the sorted check.
        return -1;
    };
    shell->header()->setFocus(Qt::OtherFocusReason);
    QWidget *start = nullptr;
    std::vector<QWidget *> forward;
    // The bound ends the walk if focus never comes back to the first stop.
    for (int step = 0; step < 40; ++step) {
        // QTest delivers the key to the widget it is given, so each step has to ask again who has
        // focus. The window serves when nobody has it.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window.get(), Qt::Key_Tab);
        QWidget *now = QApplication::focusWidget();
        ASSERT_NE(now, nullptr);
        if (now == start)
            break;
        if (!start)
            start = now;
        forward.push_back(now);
    }
    // Keeps the order checks from passing on a nearly empty walk.
    ASSERT_GE(forward.size(), 8u);
    std::vector<int> zones;
    for (QWidget *w : forward)
        zones.push_back(zoneOf(w));
    // One pass through the four zones in order (the walk may start anywhere in the cycle).
    const auto firstHeader = std::find(zones.begin(), zones.end(), 0);
    ASSERT_NE(firstHeader, zones.end());
    // Turns the cycle so that it begins in the header: 2, 3, 3, 0, 0, 1 becomes 0, 0, 1, 2, 3, 3.
    std::rotate(zones.begin(), firstHeader, zones.end());
    // Rotating zones moved its values but not its storage, so firstHeader still marks the old
    // index and the widgets turn by the same amount.
    std::rotate(forward.begin(), forward.begin() + (firstHeader - zones.begin()), forward.end());
    EXPECT_TRUE(std::is_sorted(zones.begin(), zones.end())) << testing::PrintToString(zones);
    // Being sorted is not enough: 0, 0, 3 is sorted too, yet skips two zones.
    for (int zone : {0, 1, 2, 3})
        EXPECT_NE(std::find(zones.begin(), zones.end(), zone), zones.end()) << "zone " << zone;

    // Shift+Tab visits the same widgets backwards.
    forward.back()->setFocus(Qt::TabFocusReason);
    // Starts at the second to last widget, since the last one already has focus.
    for (auto it = forward.rbegin() + 1; it != forward.rend(); ++it) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        EXPECT_EQ(QApplication::focusWidget(), *it) << (*it)->objectName().toStdString();
    }
}

TEST_F(DesktopShellTest, AControlMadeLaterInTheShownTabIsReachedWithItsTabNotAfterTheTabItems)
{
    openWithButtons(1280, 720);
    QWidget *content = shell->tabContent(state().selectedTab());
    auto *late = new TextButton([] { return QStringLiteral("late"); },
                                []() -> const TextStyle & { return Hub::body(15, Hub::text(), 800); }, content);
    late->setObjectName(QStringLiteral("late"));
    late->setGeometry(24, 70, 120, 40); // above the tab's own button
    // A child added to a parent that is already visible stays hidden until it is shown, and hidden
    // widgets are no focus stops.
    late->show();
    const QList<QWidget *> order = shell->focusOrder();
    const qsizetype at = order.indexOf(late);
    // Covers a missing widget (index -1) and makes order[at - 1] valid.
    ASSERT_GE(at, 1);
    QWidget *before = order[at - 1];
    EXPECT_TRUE(shell->header()->isAncestorOf(before)) << "right after the header's last control";
    EXPECT_EQ(order[at + 1]->objectName(), QStringLiteral("content_%1").arg(state().selectedTab()));

    before->setFocus(Qt::TabFocusReason);
    QTest::keyClick(before, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), late);
    QTest::keyClick(late, Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), before);

    // The header reads left to right, in the window's own chain too (the first Tab into the
    // window follows it): the account chip, made later than the buttons, comes first.
    EXPECT_EQ(order.first()->objectName(), QStringLiteral("header_account"));
    QWidget *support = shell->header()->findChild<QWidget *>(QStringLiteral("header_support"));
    ASSERT_NE(support, nullptr);
    QWidget *walk = window.get();
    QWidget *firstMet = nullptr;
    // The focus chain is circular, so the walk needs a bound. If neither control turns up,
    // firstMet stays null and the comparison below fails.
    for (int i = 0; i < 5000 && !firstMet; ++i) {
        walk = walk->nextInFocusChain();
        if (walk == order.first() || walk == support)
            firstMet = walk;
    }
    EXPECT_EQ(firstMet, order.first());
}

// Collects the stops from the window's focus chain, then pictures each one without and with
// keyboard focus. Both palettes are tried, each with a newly built shell.
TEST_F(DesktopShellTest, EveryFocusStopShowsTheRingAndReturnOnATabItemOpensItsTab)
{
    for (const bool light : {true, false}) {
        PaletteFlag::setLight(light);
        openWithButtons(1280, 720);
        std::vector<QWidget *> stops;
        QWidget *w = shell->header();
        for (int i = 0; i < 5000; ++i) {
            w = w->nextInFocusChain();
            if (w == shell->header())
                break;
            // Keeps what Tab could really land on: visible, enabled, accepting Tab, inside the
            // shell and not yet collected.
            if (w->isVisibleTo(window.get()) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) &&
                shell->isAncestorOf(w) && std::find(stops.begin(), stops.end(), w) == stops.end())
                stops.push_back(w);
        }
        ASSERT_GE(stops.size(), 8u);
        for (QWidget *stop : stops) {
            SCOPED_TRACE(stop->metaObject()->className() + std::string(" ") + stop->objectName().toStdString());
            // Takes focus off the previous stop and makes sure this one is pictured without it.
            window->setFocus(Qt::OtherFocusReason);
            const QImage plain = look(stop);
            stop->setFocus(Qt::TabFocusReason);
            ASSERT_TRUE(stop->hasFocus());
            const QImage focused = look(stop);
            // The ring's blue is in the picture of the focused widget only.
            const QColor ring = focus_ring::current().ring;
            const auto ringPixels = [&ring](const QImage &img) {
                int n = 0;
                for (int y = 0; y < img.height(); ++y)
                    for (int x = 0; x < img.width(); ++x)
                        n += closeTo(img.pixelColor(x, y), ring);
                return n;
            };
            EXPECT_GT(ringPixels(focused), 20);
            // Also demands that no widget uses a colour near the ring's for anything else, or the
            // count above would mean nothing.
            EXPECT_EQ(ringPixels(plain), 0);
        }
    }
    PaletteFlag::setLight(true);

    // Uses the shell left open by the last pass of the loop.
    NavItem *more = shell->bar()->items().last();
    more->setFocus(Qt::TabFocusReason);
    QTest::keyClick(more, Qt::Key_Return);
    EXPECT_EQ(state().selectedTab(), HomeShellState::kTabCount - 1);
    EXPECT_TRUE(more->hasFocus());
}

// A background passes if either stroke reaches the contrast, so ring and halo may each fail where
// the other succeeds. There is no fixture here, so the test sets the palette back itself.
TEST(FocusRingToken, OneOfItsTwoStrokesStandsOutOnBlackOnWhiteAndOnEveryPageOrCardColour)
{
    for (const bool light : {true, false}) {
        PaletteFlag::setLight(light);
        // Read again in each pass, after the palette has been switched.
        const FocusRingStyle st = focus_ring::current();
        const AppPalette &p = AppPalette::current();
        for (QRgb bg : {QRgb(0xFF000000), QRgb(0xFFFFFFFF), p.bg, p.surface, p.nav, p.surfaceHi, p.tile}) {
            const QColor back = QColor::fromRgba(bg);
            EXPECT_GE(std::max(contrast(st.ring, back), contrast(st.halo, back)), 3.0)
                << (light ? "light " : "dark ") << back.name().toStdString();
        }
    }
    PaletteFlag::setLight(true);
}

TEST_F(DesktopShellTest, AClickGivesNoRingOnlyTheKeyboardDoes)
{
    openWithButtons(1280, 720);
    NavItem *item = shell->bar()->items()[HomeShellState::kClanTab];
    window->setFocus(Qt::OtherFocusReason);
    const QImage before = look(item);
    item->setFocus(Qt::MouseFocusReason);
    const QImage clicked = look(item);
    item->setFocus(Qt::OtherFocusReason);
    // Focus has to leave first: setting it on a widget that already has it sends no new focus
    // event, and the Tab reason would go unnoticed.
    window->setFocus(Qt::OtherFocusReason);
    item->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(clicked, before);
    EXPECT_NE(look(item), before);
}

// --- Tooltips ---

TEST_F(DesktopShellTest, TooltipsAreTheThemesBoxInsideTheWindowAndGoWithThePointer)
{
    for (const bool light : {true, false}) {
        PaletteFlag::setLight(light);
        openWithButtons(480, 900);
        ThemedToolTips::install();
        NavItem *item = shell->bar()->items()[HomeShellState::kCommunityTab];
        // Carries the same point twice, in the item's own coordinates and in the screen's.
        QHelpEvent help(QEvent::ToolTip, item->rect().center(), item->mapToGlobal(item->rect().center()));
        QCoreApplication::sendEvent(item, &help);
        QWidget *bubble = ThemedToolTips::shownBubble();
        ASSERT_NE(bubble, nullptr);
        EXPECT_EQ(bubble->window(), window.get()) << "painted inside the window, no frame of its own";
        const QRect box(bubble->mapTo(window.get(), QPoint(0, 0)), bubble->size());
        EXPECT_TRUE(window->rect().contains(box));
        // No room below a bottom tab item: the box sits above it, centred on it.
        EXPECT_LT(box.bottom(), inWindow(item).top());
        // Centres are whole pixels, so an even and an odd width can differ by one.
        EXPECT_LE(std::abs(box.center().x() - inWindow(item).center().x()), 1);

        // Drawn alone on a transparent canvas, without what lies behind it.
        QImage picture(bubble->size(), QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined contents; without the fill the corner's alpha could be
        // anything.
        picture.fill(Qt::transparent);
        // DrawChildren without DrawWindowBackground keeps the widget's background from being
        // painted first, which would fill the corners checked below.
        bubble->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
        const AppTheme theme = AppTheme::current();
        EXPECT_EQ(picture.pixelColor(picture.width() / 2, 2), theme.tooltipBackground);
        // Rounded corners: the very corner is not filled.
        EXPECT_EQ(picture.pixelColor(0, 0).alpha(), 0);
        bool hasText = false;
        // Scans the middle row for one pixel in the exact text colour, which needs a spot that a
        // letter covers fully.
        for (int x = 0; x < picture.width() && !hasText; ++x)
            hasText = picture.pixelColor(x, picture.height() / 2) == theme.tooltipText;
        EXPECT_TRUE(hasText) << "the label in the tooltip's text colour";

        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(item, &leave);
        EXPECT_EQ(ThemedToolTips::shownBubble(), nullptr);
    }
}

TEST_F(DesktopShellTest, AWidgetWithoutTooltipPassesTheRequestToItsParentAndAKeyHidesTheBox)
{
    openWithButtons(1280, 720);
    ThemedToolTips::install();
    auto *parent = new QWidget(window.get());
    parent->setToolTip(QStringLiteral("outer"));
    parent->setGeometry(100, 100, 200, 80);
    auto *child = new QWidget(parent);
    child->setGeometry(10, 10, 50, 50);
    // Shows the child as well, since it was added before its parent became visible.
    parent->show();
    QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), child->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(child, &help);
    QWidget *bubble = ThemedToolTips::shownBubble();
    ASSERT_NE(bubble, nullptr);
    // The parent covers rows 100 to 179, so the box must start at 180 or lower. Placed under the
    // child instead, which ends at row 159, it could start too high.
    EXPECT_GT(bubble->y(), parent->geometry().bottom()) << "under the widget that has the tooltip";

    QTest::keyClick(window.get(), Qt::Key_A);
    EXPECT_EQ(ThemedToolTips::shownBubble(), nullptr);

    QCoreApplication::sendEvent(child, &help);
    ASSERT_NE(ThemedToolTips::shownBubble(), nullptr);
    // Deletes the child too and takes the parent out of the window's children, so the window will
    // not delete it again.
    delete parent;
    EXPECT_EQ(ThemedToolTips::shownBubble(), nullptr) << "the widget went";
}

// --- Icons ---

TEST(ShellIcons, TheShieldAndTheRankingBarsAreDrawnAsOutlinesLikeTheOtherTabIcons)
{
    ASSERT_TRUE(icons::has(QStringLiteral("shield_outlined")));
    QImage canvas(96, 96, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter p(&canvas);
    icons::paint(p, QRectF(0, 0, 96, 96), QStringLiteral("shield_outlined"), Qt::black, 96);
    // Ends painting before the pixels are read, and frees the canvas for the second painter: an
    // image takes one active painter at a time.
    p.end();
    EXPECT_EQ(canvas.pixelColor(48, 44).alpha(), 0) << "hollow inside";
    // Asks for nearly full alpha rather than 255, leaving room for antialiased edges.
    EXPECT_GT(canvas.pixelColor(48, 10).alpha(), 200) << "the outline at the top";
    EXPECT_GT(canvas.pixelColor(17, 30).alpha(), 200) << "the outline on the left";
    EXPECT_EQ(canvas.pixelColor(4, 90).alpha(), 0) << "nothing outside the shield";

    // The ranking bars are outlines too: hollow middle bar, walls filled.
    ASSERT_TRUE(icons::has(QStringLiteral("leaderboard_outlined")));
    // Wipes the shield, whose strokes would otherwise show up in the samples of the next icon.
    canvas.fill(Qt::transparent);
    QPainter bars(&canvas);
    icons::paint(bars, QRectF(0, 0, 96, 96), QStringLiteral("leaderboard_outlined"), Qt::black, 96);
    bars.end();
    EXPECT_EQ(canvas.pixelColor(48, 48).alpha(), 0) << "hollow middle bar";
    EXPECT_GT(canvas.pixelColor(48, 14).alpha(), 200) << "its top wall";
    EXPECT_GT(canvas.pixelColor(34, 60).alpha(), 200) << "the wall it shares with the left bar";
    EXPECT_EQ(canvas.pixelColor(80, 30).alpha(), 0) << "above the short right bar";
}

} // namespace shell_desktop_test
