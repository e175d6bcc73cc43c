// The live overlay's transition views on manual animation time, driven by real mouse events: the
// overlay's open and close runs and covered report, the keyed cross-fade, the reveal of one card,
// the size report and the header controls.

#include "core/l10n.h"
#include "ui/design/animation.h"
#include "ui/design/app_palette.h"
#include "ui/design/hub.h"
#include "ui/design/icons.h"
#include "ui/live/live_header_controls.h"
#include "ui/live/live_overlay.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>

namespace live_overlay_test {

namespace {

// A page that counts the presses it receives. Presses go to the window, which finds the widget under
// the pointer as a real press does.
class CountingPage : public QWidget {
public:
    using QWidget::QWidget;
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        ++presses;
        // QWidget's own handler would ignore the press and pass it up to the parent, so it is
        // accepted here and the count stays with this page.
        event->accept();
    }
};

// Each test moves the animations by hand and then looks at three records: the presses that reached
// the page, how often the content was built, and the covered reports in the order they came.
class LiveOverlayTest : public ::testing::Test {
protected:
    void SetUp() override { AnimationDriver::setManualTimeForTesting(true); }
    // The manual clock is a process-wide switch. Left on, it would hold still the animations of
    // tests that run later.
    void TearDown() override { AnimationDriver::setManualTimeForTesting(false); }

    // This moves animation time only. Work that waits for the event loop, such as a report due
    // after a frame, still needs processEvents().
    static void advance(qint64 ms) { AnimationDriver::advanceForTesting(ms); }

    // A tab of 400 × 300: the page, then the overlay over it.
    LiveOverlayTransition *overlayOver(bool open)
    {
        tab.resize(400, 300);
        page = new CountingPage(&tab);
        page->setGeometry(tab.rect());
        // The overlay is created after the page under the same parent, and Qt stacks later
        // siblings on top. Created first, it would lie beneath the page and the press checks would
        // mean nothing.
        auto *o = new LiveOverlayTransition(
            open, [] { return Hub::bg(); },
            [this](QWidget *parent) {
                // Counting here shows when the overlay asks for its content: not at all while it
                // stays closed, and once when it starts to open.
                ++builds;
                return new QLabel(QStringLiteral("board"), parent);
            },
            [this](bool covered) { reports.append(covered); }, &tab);
        o->setGeometry(tab.rect());
        tab.show();
        return o;
    }

    QWidget tab;
    CountingPage *page = nullptr;
    int builds = 0;
    // The order matters as much as the values: an opening reports false when it starts and true
    // once it has come to rest.
    QList<bool> reports;
};

} // namespace

TEST_F(LiveOverlayTest, OpeningFadesTheScrimAndTheContentByTheirIntervalsAndReportsCoveredAtRest)
{
    LiveOverlayTransition *o = overlayOver(false);
    EXPECT_EQ(o->phase(), LiveOverlayTransition::Phase::closed);
    EXPECT_FALSE(o->isVisible());
    EXPECT_EQ(builds, 0) << "a closed overlay builds nothing";

    o->setOpen(true);
    EXPECT_EQ(o->phase(), LiveOverlayTransition::Phase::opening);
    EXPECT_EQ(builds, 1);
    EXPECT_EQ(reports, QList<bool>{false});
    // 380 ms in all: the content shows from 57 ms, the scrim is opaque from 228 ms.
    advance(50);
    // The flag picks the set of curves: true for the opening ones, false for the closing ones. At
    // 50 ms the content's interval has not begun, so its opacity is exactly 0.
    EXPECT_EQ(live_overlay::contentOpacity(o->position(), true), 0);
    // Until its interval starts the content waits at the full shift, 12 % of the 400 px width,
    // which is 48 px.
    EXPECT_NEAR(o->contentShift(), 0.12 * 400, 0.5);
    advance(20);
    EXPECT_GT(live_overlay::contentOpacity(o->position(), true), 0);
    // The steps add up to 50, 70, 230 and 390 ms. Here the scrim has just passed its 228 ms while
    // the content is still fading in.
    advance(160);
    EXPECT_EQ(live_overlay::scrimOpacity(o->position(), true), 1);
    EXPECT_LT(live_overlay::contentOpacity(o->position(), true), 1);
    QTest::mousePress(tab.windowHandle(), Qt::LeftButton, {}, QPoint(200, 150));
    EXPECT_EQ(page->presses, 0) << "an opening overlay takes the input";
    advance(160);
    EXPECT_EQ(o->phase(), LiveOverlayTransition::Phase::open);
    EXPECT_EQ(o->contentShift(), 0);
    EXPECT_EQ(reports, (QList<bool>{false, true}));
}

TEST_F(LiveOverlayTest, ClosingMidwayReversesWithoutCoveringAndLetsTapsThroughToThePage)
{
    LiveOverlayTransition *o = overlayOver(false);
    o->setOpen(true);
    // 190 ms is half of the 380 ms opening, so the position is near 0.5 when the direction turns.
    advance(190);
    const qreal half = o->position();
    EXPECT_NEAR(half, 0.5, 0.05);
    o->setOpen(false);
    EXPECT_EQ(o->phase(), LiveOverlayTransition::Phase::closing);
    // The opening curves stay: the content keeps the opacity it had.
    EXPECT_NEAR(live_overlay::contentOpacity(o->position(), true), live_overlay::contentOpacity(half, true), 0.02);
    QTest::mousePress(tab.windowHandle(), Qt::LeftButton, {}, QPoint(200, 150));
    EXPECT_EQ(page->presses, 1) << "a closing overlay lets taps reach the page";
    // Half of the 240 ms closing is left.
    advance(110);
    EXPECT_EQ(o->phase(), LiveOverlayTransition::Phase::closing);
    // 110 and 20 ms make 130 ms, just past the 120 ms that half a closing takes. The two steps
    // together pin the length of the run from both sides.
    advance(20);
    EXPECT_EQ(o->phase(), LiveOverlayTransition::Phase::closed);
    EXPECT_FALSE(o->isVisible());
    // At rest the closed overlay holds no content; the next opening has to build it again.
    EXPECT_EQ(o->content(), nullptr);
    // The run turned back before it reached rest, so the page was never reported as covered.
    EXPECT_FALSE(reports.contains(true));
}

TEST_F(LiveOverlayTest, ReopeningWhileClosingRunsForwardWithTheClosingCurvesUntilRest)
{
    LiveOverlayTransition *o = overlayOver(true);
    o->setOpen(false);
    // Half of the 240 ms closing, so the content is partly faded when the direction turns.
    advance(120);
    const qreal t = o->position();
    o->setOpen(true);
    // Both sides use the closing curves. Changing to the opening curves at this moment would make
    // the content's opacity jump.
    EXPECT_NEAR(live_overlay::contentOpacity(o->position(), false), live_overlay::contentOpacity(t, false), 0.02);
    // The test has not run the event loop, so the first-frame report of an overlay built open has
    // not come, and turning back adds no true before rest.
    EXPECT_EQ(reports.count(true), 0);
    // More than a whole opening of 380 ms, so the run ends wherever it started from.
    advance(400);
    EXPECT_EQ(o->phase(), LiveOverlayTransition::Phase::open);
    EXPECT_EQ(reports.last(), true);
}

TEST_F(LiveOverlayTest, AnOverlayBuiltOpenShowsAtOnceAndReportsCoveredAfterTheFirstFrame)
{
    LiveOverlayTransition *o = overlayOver(true);
    EXPECT_EQ(o->phase(), LiveOverlayTransition::Phase::open);
    EXPECT_EQ(o->contentShift(), 0);
    EXPECT_TRUE(reports.isEmpty());
    QApplication::processEvents();
    EXPECT_EQ(reports, QList<bool>{true});
    QTest::mousePress(tab.windowHandle(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(page->presses, 0);
}

TEST_F(LiveOverlayTest, TheBoardsPageTakesTheThemesBackgroundAtOnce)
{
    LiveOverlayTransition *o = overlayOver(true);
    QApplication::processEvents();
    // The list returns to dark at the end, so a change in each direction is checked on the same
    // overlay.
    for (const AppPalette *palette : {&AppPalette::dark(), &AppPalette::light(), &AppPalette::dark()}) {
        // No palette signal is sent here. The background follows because the overlay was given a
        // function that calls Hub::bg() when asked, not a colour stored when it was built.
        AppPalette::setPaintOverride(palette);
        // Outside the content's label: the page itself.
        EXPECT_EQ(o->grab().toImage().pixelColor(o->width() - 2, o->height() - 2), Hub::bg());
    }
    // The override is global; without this reset the last palette would stay in force for the
    // tests that follow.
    AppPalette::setPaintOverride(nullptr);
}

TEST_F(LiveOverlayTest, TheFadeSwitchCrossFadesOnlyWhenTheKeyChanges)
{
    QWidget host;
    host.resize(300, 200);
    auto *sw = new LiveFadeSwitch(&host);
    sw->setGeometry(host.rect());
    host.show();
    sw->setChild(QStringLiteral("live-scroll"), new QLabel(QStringLiteral("one")), true);
    EXPECT_FALSE(sw->switching());
    // A QPointer turns null when its widget is destroyed, which makes the end of the old child
    // visible below.
    QPointer<QWidget> first = sw->child();
    sw->setChild(QStringLiteral("live-scroll"), new QLabel(QStringLiteral("two")), true);
    EXPECT_FALSE(sw->switching()) << "the same key swaps in place";
    // No event loop has run since the swap, so the old child was deleted on the spot and not by a
    // deferred delete.
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(sw->child()->geometry(), sw->rect());

    sw->setChild(QStringLiteral("live-fit"), new QLabel(QStringLiteral("three")), true);
    EXPECT_TRUE(sw->switching());
    EXPECT_FALSE(sw->child()->isVisible()) << "the picture stands in during the fade";
    // Still fading at 270 ms and finished at 290 ms: the two steps bracket the end of the fade.
    advance(270);
    EXPECT_TRUE(sw->switching());
    advance(20);
    EXPECT_FALSE(sw->switching());
    EXPECT_TRUE(sw->child()->isVisible());
}

TEST_F(LiveOverlayTest, ARevealedCardSlidesInFromItsSideAndAHiddenOneStaysAliveUnpaintedAndUntouchable)
{
    QWidget host;
    host.resize(200, 100);
    auto *counting = new CountingPage;
    auto *r = new RevealOnShow(QStringLiteral("pip|#A|#B"), counting, false, 1, &host);
    r->setGeometry(host.rect());
    host.show();
    EXPECT_FALSE(counting->isVisible());
    QTest::mousePress(host.windowHandle(), Qt::LeftButton, {}, QPoint(100, 50));
    EXPECT_EQ(counting->presses, 0);

    struct Case {
        int direction;
        qreal shift;
    };
    // Each pass ends with the card hidden, so the second one starts from the same state and
    // differs in its direction alone. The width is 200 px, so the shift is 12 px, positive for
    // direction 1 and negative for -1.
    for (const Case c : {Case{1, 12.0}, Case{-1, -12.0}}) {
        SCOPED_TRACE(c.direction);
        r->setShown(true, c.direction);
        EXPECT_TRUE(counting->isVisible());
        EXPECT_NEAR(r->shift(), c.shift, 0.01) << "6 % of the width, from the side given";
        advance(170);
        EXPECT_GT(r->value(), 0.8);
        advance(180);
        EXPECT_EQ(r->value(), 1);
        EXPECT_EQ(r->shift(), 0);
        r->setShown(false, c.direction);
        // No time has been advanced since setShown(false), so the value falls to 0 in the call
        // itself.
        EXPECT_EQ(r->value(), 0) << "no fade out";
        EXPECT_FALSE(counting->isVisible());
    }
    QPointer<CountingPage> alive(counting);
    EXPECT_FALSE(alive.isNull());

    auto *already = new RevealOnShow(QStringLiteral("pip|#C|#D"), new QLabel, true, 1, &host);
    EXPECT_EQ(already->value(), 1) << "a card created shown is drawn at once";
}

TEST_F(LiveOverlayTest, ReportSizeReportsAfterTheFrameOnlyWhenTheHeightChanges)
{
    QList<double> heights;
    QWidget host;
    auto *rs = new ReportSize([&](double h) { heights.append(h); }, 26.8, new QLabel(QStringLiteral("x")), &host);
    host.resize(200, 100);
    host.show();
    QApplication::processEvents();
    // Showing the host may already have reported a height; clearing the list leaves just the
    // reports the steps below cause.
    heights.clear();
    rs->resize(100, 50);
    EXPECT_TRUE(heights.isEmpty()) << "never during layout";
    QApplication::processEvents();
    // The reported figure is the widget's height plus the extra: 50 + 26.8 = 76.8.
    EXPECT_EQ(heights, QList<double>{76.8});
    rs->resize(120, 50);
    QApplication::processEvents();
    EXPECT_EQ(heights.size(), 1) << "an equal height reports nothing";
    // A new extra changes the total to 50 + 62.8 = 112.8 although the widget keeps its size. The
    // second, equal call adds no report.
    rs->setExtra(62.8);
    rs->setExtra(62.8);
    QApplication::processEvents();
    EXPECT_EQ(heights, (QList<double>{76.8, 112.8}));
    rs->resize(120, 40);
    QApplication::processEvents();
    EXPECT_EQ(heights.last(), 102.8);
}

TEST_F(LiveOverlayTest, TheHeaderRowHoldsWhatTheBoardAllowsAndEveryControlActs)
{
    L10n::setLang(QStringLiteral("en"));
    LiveHeaderModel model;
    QStringList acted;
    LiveHeaderActions actions;
    // The row gets its model through this call. Changes made to the model below are followed by
    // rebuild() so that the row reads them.
    actions.read = [&] { return model; };
    actions.toggleAlerts = [&] { acted << "alerts"; };
    actions.enterPip = [&] { acted << "pip"; };
    actions.toggleFocus = [&] { acted << "focus"; };
    actions.showFocus = [&](int i, int d) { acted << QStringLiteral("dot %1 %2").arg(i).arg(d); };
    actions.nextWar = [&] { acted << "next"; };
    LiveHeaderControls row(actions);
    row.resize(row.sizeHint());
    row.show();
    using Item = LiveHeaderControls::Item;
    const auto items = [&] {
        QList<Item> out;
        for (const auto &h : row.hits())
            out.append(h.item);
        return out;
    };
    const auto click = [&](Item item, int index = 0) {
        const QRectF r = row.rectOf(item, index);
        // A fatal assertion inside a lambda leaves the lambda, not the test, so a missing control
        // is also noticed later, as a gap in the list of actions.
        ASSERT_FALSE(r.isEmpty());
        QTest::mouseClick(&row, Qt::LeftButton, {}, r.center().toPoint());
    };

    // One war: only the alerts switch (no floating window on this build).
    EXPECT_EQ(items(), QList<Item>{Item::alerts});
    EXPECT_EQ(row.hits()[0].tooltip, QStringLiteral("Turn off live alerts"));
    click(Item::alerts);
    model.alertsOn = false;
    row.rebuild();
    EXPECT_EQ(row.hits()[0].tooltip, QStringLiteral("Turn on live alerts"));

    model.multi = true;
    row.rebuild();
    EXPECT_EQ(items(), (QList<Item>{Item::alerts, Item::focus}));
    // The row has gained an item, so its natural width has grown; at the old width it would be
    // drawn scaled down.
    row.resize(row.sizeHint());
    click(Item::focus);

    model.focusOn = true;
    model.focusKeys = {"#A|#B", "#C|#D", "#E|#F"};
    model.currentIndex = 1;
    model.pipSupported = true;
    row.rebuild();
    row.resize(row.sizeHint());
    EXPECT_EQ(items(), (QList<Item>{Item::alerts, Item::pip, Item::focus, Item::dot, Item::dot, Item::dot,
                                    Item::next}));
    // The current dot is the wide one. On its first appearance it has its full width at once; the
    // glide is for later changes.
    EXPECT_EQ(row.rectOf(Item::dot, 1).width(), 18);
    EXPECT_EQ(row.rectOf(Item::dot, 0).width(), 8);
    click(Item::pip);
    // The second number is the direction. With index 1 current, dot 0 gives -1, and dots 1 and 2
    // give 1, the current dot included. The action merely records, so the index stays 1
    // throughout.
    click(Item::dot, 0);
    click(Item::dot, 1);
    click(Item::dot, 2);
    click(Item::next);
    // The dot's tap area reaches 14 px above the dot.
    const QRectF dot = row.rectOf(Item::dot, 2);
    // 10 px above the dot's top edge lies inside the 14 px reach, so this click adds a second "dot
    // 2 1" at the end of the list.
    QTest::mouseClick(&row, Qt::LeftButton, {}, QPoint(int(dot.center().x()), int(dot.top()) - 10));
    EXPECT_EQ(acted, (QStringList{"alerts", "focus", "pip", "dot 0 -1", "dot 1 1", "dot 2 1", "next", "dot 2 1"}));

    // The current dot glides to its new width over 280 ms.
    model.currentIndex = 2;
    row.rebuild();
    EXPECT_EQ(row.dotWidth(2), 8);
    advance(140);
    EXPECT_GT(row.dotWidth(2), 8);
    EXPECT_LT(row.dotWidth(2), 18);
    // 140 + 150 = 290 ms, past the 280 ms of the glide.
    advance(150);
    EXPECT_EQ(row.dotWidth(2), 18);

    // A narrower place scales the whole row down, never up.
    const int natural = row.sizeHint().width();
    // Half the natural width gives a scale of 0.5; twice the width, further down, leaves it at 1.
    row.resize(natural / 2, 34);
    EXPECT_NEAR(row.fitScale(), 0.5, 0.01);
    row.resize(natural * 2, 34);
    EXPECT_EQ(row.fitScale(), 1);
    L10n::setLang(QStringLiteral("pt"));
}

TEST_F(LiveOverlayTest, TheHeaderIconsAreInTheFont)
{
    // EXPECT lets the loop go on after a miss, so one run names every icon that is absent.
    for (const char *name : {"campaign_rounded", "picture_in_picture_alt_rounded", "center_focus_strong_rounded",
                             "grid_view_rounded", "skip_next_rounded"})
        EXPECT_TRUE(icons::has(QString::fromLatin1(name))) << name;
}

// Tab walks the header row item by item and then leaves it; Return and Space run the item the
// ring is on.
TEST_F(LiveOverlayTest, TheHeaderRowIsWalkedAndRunByTheKeyboard)
{
    L10n::setLang(QStringLiteral("en"));
    LiveHeaderModel model;
    model.multi = true;
    model.focusOn = true;
    model.focusKeys = {"#A|#B", "#C|#D"};
    model.pipSupported = true;
    QStringList acted;
    LiveHeaderActions actions;
    actions.read = [&] { return model; };
    actions.toggleAlerts = [&] { acted << "alerts"; };
    actions.enterPip = [&] { acted << "pip"; };
    actions.toggleFocus = [&] { acted << "focus"; };
    actions.showFocus = [&](int i, int) { acted << QStringLiteral("dot %1").arg(i); };
    actions.nextWar = [&] { acted << "next"; };
    QWidget window;
    auto *before = new QLabel(QStringLiteral("before"), &window);
    // A QLabel takes no focus by default. With this policy the labels can hold the focus before
    // and after the row.
    before->setFocusPolicy(Qt::StrongFocus);
    before->setGeometry(0, 0, 60, 20);
    // Qt's tab order follows the order of creation, so the row has to be made between the two
    // labels.
    auto *row = new LiveHeaderControls(actions, &window);
    row->setGeometry(0, 30, row->sizeHint().width(), row->sizeHint().height());
    auto *after = new QLabel(QStringLiteral("after"), &window);
    after->setFocusPolicy(Qt::StrongFocus);
    after->setGeometry(0, 80, 60, 20);
    window.resize(400, 120);
    window.show();
    // Key focus needs an active window; without one the hasFocus() checks would fail.
    QApplication::setActiveWindow(&window);
    before->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_TRUE(row->hasFocus());
    for (int i = 0; i < row->hits().size(); ++i) {
        // Even items are run with Return and odd ones with Space, so both keys are tried on the
        // six items: Return on alerts, focus and dot 1, Space on pip, dot 0 and next.
        QTest::keyClick(row, i % 2 ? Qt::Key_Space : Qt::Key_Return);
        // No Tab follows the last item: the next one would leave the row, and that step is checked
        // by itself below.
        if (i + 1 < row->hits().size()) {
            QTest::keyClick(row, Qt::Key_Tab);
            ASSERT_TRUE(row->hasFocus()) << "item " << i;
        }
    }
    EXPECT_EQ(acted, (QStringList{"alerts", "pip", "focus", "dot 0", "dot 1", "next"}));
    QTest::keyClick(row, Qt::Key_Tab);
    EXPECT_TRUE(after->hasFocus()) << "past the last item the focus leaves the row";
    QTest::keyClick(after, Qt::Key_Backtab);
    EXPECT_TRUE(row->hasFocus());
    QTest::keyClick(row, Qt::Key_Return);
    EXPECT_EQ(acted.last(), QStringLiteral("next")) << "Shift+Tab comes back to the last item";
}

} // namespace live_overlay_test
