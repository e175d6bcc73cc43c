/*
 * Checks the arithmetic behind the window rules and the custom layouts, and then that real widgets
 * land where the arithmetic says. The layout sections run a plain placement function over a table
 * of sizes first, then put stub widgets of known natural size into the matching layout on a shown
 * window and read back their geometry. Pixel results in the widget tests therefore follow from the
 * numbers in the tables. A window must be exposed before positions are read or clicks are sent,
 * and a property changed on a live layout is followed by activate(), so that the new placement is
 * there for the next check.
 */
#include "ui/design/app_layout.h"
#include "ui/hub/hub_flex_weight_row.h"
#include "ui/widgets/center_in_gap.h"
#include "ui/widgets/equal_height_row.h"
#include "ui/widgets/fit_column.h"
#include "ui/widgets/masonry.h"

#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

namespace layout_rules_test {

namespace {

// Tolerance for placements computed in floating point, where thirds of a width have no exact
// value. Tables of whole numbers are compared exactly instead.
constexpr qreal kNear = 1e-6;

// A widget of a chosen natural size that counts the presses it receives.
class Probe : public QWidget {
public:
    // Without a parent the probe belongs to nobody until its layout is installed on a host widget,
    // which then adopts it.
    explicit Probe(QSize hint, QWidget *parent = nullptr) : QWidget(parent), m_hint(hint) {}
    QSize sizeHint() const override { return m_hint; }
    int presses = 0;

protected:
    // The base handler is not called, so the event stays accepted and does not travel on to the
    // parent: one click counts on one probe.
    void mousePressEvent(QMouseEvent *) override { ++presses; }

private:
    QSize m_hint;
};

// Only the height is pinned; the width stays a hint, so a layout can still stretch the probe
// across its column. Tests where the layout itself must change the height use a plain Probe.
Probe *fixedProbe(int width, int height)
{
    auto *probe = new Probe(QSize(width, height));
    probe->setFixedHeight(height);
    return probe;
}

// The host takes over the layout and its widgets, so the caller must keep the returned pointer for
// as long as it uses the probes.
std::unique_ptr<QWidget> shownHost(QLayout *layout, QSize size)
{
    auto host = std::make_unique<QWidget>();
    host->setLayout(layout);
    host->resize(size);
    host->show();
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this function has to
    // return the host.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    return host;
}

// Window rules

struct ColumnsCase {
    QSizeF size;
    int columns;
};

TEST(AppLayoutRules, ColumnCountFollowsTheWindowSize)
{
    // The sums take 24 off the width and divide by 316. 700 x 700 gives floor(676 / 316) = 2,
    // while 700 x 500 has the same width but stays at one column. 1500 x 700 would give floor(1476
    // / 316) = 4 and is cut to 3.
    const ColumnsCase cases[] = {
        {{599, 900}, 1},  // narrower than 600
        {{700, 500}, 1},  // the shorter side is below 600
        {{1000, 700}, 3}, // floor(976 / 316) = 3, landscape cap 3
        {{940, 1000}, 2}, // portrait cap 2
        {{1500, 700}, 3}, // landscape cap 3
        {{600, 600}, 1},  // floor(576 / 316) = 1, square counts as portrait
        {{700, 700}, 2},
    };
    for (const ColumnsCase &c : cases)
        EXPECT_EQ(AppLayout::columnsFor(c.size), c.columns) << c.size.width() << " x " << c.size.height();
}

TEST(AppLayoutRules, ShortLandscapeNeedsWiderThanHighAndBelow520High)
{
    // Both limits are strict: 519 passes and 520 does not, and a 500 x 500 square is low enough
    // but not wider than high.
    const std::pair<QSizeF, bool> cases[] = {{{900, 519}, true},
                                             {{900, 520}, false},
                                             {{500, 400}, true},
                                             {{400, 500}, false},
                                             {{500, 500}, false}};
    for (const auto &[size, expected] : cases)
        EXPECT_EQ(AppLayout::shortLandscape(size), expected) << size.width() << " x " << size.height();
}

TEST(AppLayoutRules, WindowRulesOfAWidgetUseItsTopLevelWindow)
{
    QWidget window;
    window.resize(1000, 480);
    auto *inner = new QWidget(&window);
    inner->resize(100, 100);
    // The inner widget is a 100 x 100 square, which would give false by itself, so true can only
    // come from the 1000 x 480 window.
    EXPECT_TRUE(AppLayout::shortLandscapeOf(inner));
    window.resize(1000, 700);
    EXPECT_FALSE(AppLayout::shortLandscapeOf(inner));
    EXPECT_EQ(AppLayout::columnsOf(inner), 3);
    // A null widget has no window to ask and falls back to the narrow answers: not short
    // landscape, one column.
    EXPECT_FALSE(AppLayout::shortLandscapeOf(nullptr));
    EXPECT_EQ(AppLayout::columnsOf(nullptr), 1);
}

TEST(AppLayoutRules, LimitWidthIs640And1040And1440ForAnyOtherCount)
{
    // Counts above 3, zero and negative counts share the widest limit, so an unexpected count
    // widens the column instead of collapsing it.
    const std::pair<int, int> cases[] = {{1, 640}, {2, 1040}, {3, 1440}, {4, 1440}, {0, 1440}, {-1, 1440}};
    for (const auto &[columns, width] : cases)
        EXPECT_EQ(AppLayout::limitWidth(columns), width) << columns;
}

TEST(AppLayoutRules, LimitCentresTheColumnWithPaddingInsideItsWidth)
{
    struct Case {
        int columns;
        qreal areaWidth;
        QRectF child;
    };
    // The column is centred first and padded by 20 on both sides afterwards. For one column in
    // 2000, x = (2000 - 640) / 2 + 20 = 700 and the width is 640 - 40 = 600. In 30 the padding
    // alone needs 40, and the width stops at 0 instead of going to -10.
    const Case cases[] = {
        {0, 2000, {300, 0, 1400, 50}}, // 1440 wide at most, less 2 x 20
        {1, 2000, {700, 0, 600, 50}},  // 640 wide at most
        {1, 500, {20, 0, 460, 50}},    // narrower than the limit: padding only
        {2, 30, {20, 0, 0, 50}},       // narrower than the padding: no width left
    };
    for (const Case &c : cases)
        EXPECT_EQ(AppLayout::limitRect(c.columns, QRectF(0, 0, c.areaWidth, 50)), c.child)
            << c.columns << " in " << c.areaWidth;
}

TEST(AppLayoutRules, LimitContainerPlacesItsChildInTheCentredColumn)
{
    auto *child = new Probe(QSize(100, 30));
    std::unique_ptr<QWidget> container(AppLayout::limit(1, child));
    container->resize(2000, 80);
    container->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(container.get()));
    // Same numbers as the one-column case of limitRect. The child also fills the full 80 of
    // height, whatever its 100 x 30 hint says.
    EXPECT_EQ(child->geometry(), QRect(700, 0, 600, 80));
}

// Masonry

struct MasonryCase {
    const char *name;
    int columns;
    qreal width;
    // In the order the children are added, which also decides their placement.
    QList<qreal> heights;
    // One entry for each child, zero-height ones included, so indexes match those of the heights.
    QList<QPointF> offsets;
    qreal height;
};

TEST(MasonryPlacementRules, ChildrenGoToTheShortestColumnLeftmostOnNearTies)
{
    // Distance from one column's left edge to the next: a width of 968 / 3, about 322.67, plus the
    // gap of 16.
    const qreal third = (1000.0 - 32) / 3 + 16;
    // In the first case the three columns all continue at 100 + 32 = 132, so the fourth child goes
    // to the leftmost. That column then continues at 132 + 50 + 32 = 214, which sends the fifth to
    // the second column. The total is 132 + 60 = 192, with no gap after the last child. The two
    // cases after it put the tie tolerance somewhere between 0.4 and 1.
    const MasonryCase cases[] = {
        {"three columns fill, then the shortest",
         3,
         1000,
         {100, 100, 100, 50, 60},
         {{0, 0}, {third, 0}, {2 * third, 0}, {0, 132}, {third, 132}},
         192},
        {"a column lower by 0.4 does not win",
         2,
         416,
         {100.4, 100, 50},
         {{0, 0}, {216, 0}, {0, 132.4}},
         182.4},
        {"a column lower by 1 wins", 2, 416, {101, 100, 50}, {{0, 0}, {216, 0}, {216, 132}}, 182},
        {"zero-height children take no room",
         2,
         416,
         {0, 100, 0, 50},
         {{0, 0}, {0, 0}, {0, 0}, {216, 0}},
         100},
        {"no columns count as one", 0, 300, {10, 20}, {{0, 0}, {0, 42}}, 62},
        {"no children", 3, 300, {}, {}, 0},
    };
    for (const MasonryCase &c : cases) {
        SCOPED_TRACE(c.name);
        const MasonryPlacement placement = placeMasonry(c.width, c.columns, 16, 32, c.heights);
        // Fatal on a mismatch, because the loop below indexes both lists by the expected size.
        ASSERT_EQ(placement.offsets.size(), c.offsets.size());
        for (qsizetype i = 0; i < c.offsets.size(); ++i) {
            EXPECT_NEAR(placement.offsets[i].x(), c.offsets[i].x(), kNear) << "child " << i;
            EXPECT_NEAR(placement.offsets[i].y(), c.offsets[i].y(), kNear) << "child " << i;
        }
        EXPECT_NEAR(placement.height, c.height, kNear);
    }
}

TEST(MasonryPlacementRules, ColumnWidthSharesTheWidthLessTheGapsAndIsNeverNegative)
{
    EXPECT_NEAR(masonryColumnWidth(1000, 3, 16), 968.0 / 3, kNear);
    EXPECT_NEAR(masonryColumnWidth(300, 1, 16), 300, kNear);
    // Two gaps of 16 already exceed 20, so the share would be -4 and is held at 0.
    EXPECT_EQ(masonryColumnWidth(20, 3, 16), 0);
}

TEST(MasonryWidget, ThreeColumnsPlaceFixedHeightChildrenAfterResize)
{
    auto *masonry = new Masonry(3, 16, 32);
    QList<Probe *> children;
    for (const int height : {100, 100, 100, 50, 60}) {
        children.append(fixedProbe(50, height));
        masonry->addWidget(children.last());
    }
    auto host = shownHost(masonry, QSize(500, 400));
    // The first layout was made for 500, so the positions below hold only if the resize places the
    // children again.
    host->resize(1000, 400);

    // The exact steps of 338.67 and 677.33 round to whole pixels, 339 and 677.
    const QList<QPoint> expected = {{0, 0}, {339, 0}, {677, 0}, {0, 132}, {339, 132}};
    for (qsizetype i = 0; i < children.size(); ++i) {
        EXPECT_EQ(children[i]->pos(), expected[i]) << "child " << i;
        // One pixel of tolerance, since a widget's width is a whole number and the column's is
        // 322.67.
        EXPECT_NEAR(children[i]->width(), 968.0 / 3, 1) << "child " << i;
    }
    EXPECT_EQ(masonry->heightForWidth(1000), 192);

    masonry->setColumns(2);
    // A changed layout is normally redone by a later event; activate() does it at once, before the
    // position is read.
    masonry->activate();
    EXPECT_EQ(children[2]->pos(), QPoint(0, 132)); // the third child now goes below the first
}

TEST(MasonryWidget, HiddenChildrenTakeNoRoom)
{
    auto *masonry = new Masonry(2, 16, 32);
    auto *first = fixedProbe(50, 100);
    auto *hidden = fixedProbe(50, 100);
    auto *third = fixedProbe(50, 40);
    masonry->addWidget(first);
    masonry->addWidget(hidden);
    masonry->addWidget(third);
    // Hidden explicitly before the host is shown, so showing the host does not bring it back.
    hidden->hide();
    auto host = shownHost(masonry, QSize(416, 300));
    // If the hidden child counted, both columns would continue at 132 and this one would go to (0,
    // 132).
    EXPECT_EQ(third->pos(), QPoint(216, 0));
}

// Fitting column

struct FitCase {
    const char *name;
    qreal maxHeight;
    QList<qreal> heights;
    // The first and last children are the fixed part and are shown even when they do not fit; only
    // those between them can be false.
    QList<bool> shown;
    // A hidden child has a top too: the place where the next shown child begins.
    QList<qreal> tops;
    qreal height;
    bool overflows;
};

TEST(FitColumnPlacementRules, MiddleChildrenShowWhileTheyFitAndTheFirstMisfitHidesTheRest)
{
    // The fixed children are taken off first: 130 - 40 - 20 leaves 70, which holds two rows of 30
    // but not three. In the second case 40 is left, the 80 does not fit, and the 10 after it is
    // not tried. In the third, 20.5 is let into a room of 20, yet the total of 100.5 still reports
    // an overflow.
    const FitCase cases[] = {
        {"two middle rows fit, the third does not",
         130,
         {40, 30, 30, 30, 20},
         {true, true, true, false, true},
         {0, 40, 70, 100, 100},
         120,
         false},
        {"a smaller row after a misfit stays hidden",
         100,
         {40, 80, 10, 20},
         {true, false, false, true},
         {0, 40, 40, 40},
         60,
         false},
        {"half a pixel of slack", 100, {40, 20.5, 40}, {true, true, true}, {0, 40, 60.5}, 100.5, true},
        {"first and last alone overflow", 100, {80, 10, 80}, {true, false, true}, {0, 80, 80}, 160, true},
        {"a single child is the fixed part", 50, {70}, {true}, {0}, 70, true},
        {"no children", 50, {}, {}, {}, 0, false},
    };
    for (const FitCase &c : cases) {
        SCOPED_TRACE(c.name);
        const FitColumnPlacement placement = placeFitColumn(c.maxHeight, c.heights);
        EXPECT_EQ(placement.shown, c.shown);
        ASSERT_EQ(placement.tops.size(), c.tops.size());
        for (qsizetype i = 0; i < c.tops.size(); ++i)
            EXPECT_NEAR(placement.tops[i], c.tops[i], kNear) << "child " << i;
        EXPECT_NEAR(placement.height, c.height, kNear);
        EXPECT_EQ(placement.overflows, c.overflows);
    }
}

TEST(FitColumnWidget, HidesTheRowThatDoesNotFitAndClicksThereReachTheLastRow)
{
    auto *column = new FitColumn;
    QList<Probe *> rows;
    for (const int height : {40, 30, 30, 30, 20}) {
        rows.append(fixedProbe(50, height));
        column->addWidget(rows.last());
    }
    auto host = shownHost(column, QSize(200, 130));

    EXPECT_FALSE(rows[3]->isVisible());
    EXPECT_TRUE(rows[2]->isVisible());
    EXPECT_EQ(rows[4]->geometry(), QRect(0, 100, 200, 20));
    EXPECT_FALSE(column->overflows());

    // Sent to the window rather than to a row, so Qt picks the receiver. At y = 105 that is the
    // last row, in the place the hidden fourth row would have started.
    QTest::mouseClick(host->windowHandle(), Qt::LeftButton, {}, QPoint(100, 105));
    EXPECT_EQ(rows[3]->presses, 0);
    EXPECT_EQ(rows[4]->presses, 1);

    // Now 40 + 3 x 30 + 20 = 150 fits, so the hidden row returns and pushes the last one down from
    // 100 to 130.
    host->resize(200, 200);
    EXPECT_TRUE(rows[3]->isVisible());
    EXPECT_EQ(rows[4]->geometry(), QRect(0, 130, 200, 20));
}

TEST(FitColumnWidget, WhenOverflowingNothingOutsideItsBoundsIsHit)
{
    auto host = std::make_unique<QWidget>();
    // Created first, so it lies below the column's rows.
    auto *below = new Probe(QSize(200, 200), host.get());
    // Takes 200 of the host's 300 and so leaves the column 100, less than the 160 its first and
    // last rows need.
    below->setFixedHeight(200);
    auto *column = new FitColumn;
    auto *first = fixedProbe(50, 80);
    auto *middle = fixedProbe(50, 10);
    auto *last = fixedProbe(50, 80);
    column->addWidget(first);
    column->addWidget(middle);
    column->addWidget(last);
    auto *stack = new QVBoxLayout(host.get());
    // No margins or spacing, so that the column's lower edge is exactly y = 100, where the widget
    // below begins.
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addLayout(column);
    stack->addWidget(below);
    host->resize(200, 300);
    host->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));

    ASSERT_EQ(column->geometry(), QRect(0, 0, 200, 100));
    EXPECT_TRUE(column->overflows());
    EXPECT_FALSE(middle->isVisible());
    // The last row keeps its full height and reaches down to 160, 60 pixels past the column's own
    // bounds.
    EXPECT_EQ(last->geometry(), QRect(0, 80, 200, 80));

    // Both points lie inside the last row's geometry, but only y = 90 is inside the column. The
    // press at 130 must pass through to the widget below, although the row is stacked above it.
    QTest::mouseClick(host->windowHandle(), Qt::LeftButton, {}, QPoint(100, 90));
    QTest::mouseClick(host->windowHandle(), Qt::LeftButton, {}, QPoint(100, 130));
    EXPECT_EQ(last->presses, 1);
    EXPECT_EQ(below->presses, 1);
}

// Equal-height rows

TEST(EqualHeightRowPlacementRules, RowHeightIsTheTallestOrTheFirstWithAHeight)
{
    struct Case {
        const char *name;
        bool matchFirst;
        QList<QSizeF> sizes;
        QList<QRectF> rects;
        QSizeF size;
    };
    // Shared by the first two cases, so that only the flag differs: the height is 90 by the
    // tallest child and 40 by the first child that has any. A child of zero height keeps it either
    // way.
    const QList<QSizeF> zeroFirst = {{50, 0}, {60, 40}, {70, 90}};
    const Case cases[] = {
        {"tallest rules, zero-height children stay empty",
         false,
         zeroFirst,
         {{0, 0, 50, 0}, {50, 0, 60, 90}, {110, 0, 70, 90}},
         {180, 90}},
        {"matchFirst with a zero-height first child: the second rules",
         true,
         zeroFirst,
         {{0, 0, 50, 0}, {50, 0, 60, 40}, {110, 0, 70, 40}},
         {180, 40}},
        {"matchFirst without any height", true, {{30, 0}, {20, 0}}, {{0, 0, 30, 0}, {30, 0, 20, 0}}, {50, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const EqualHeightRowPlacement placement = placeEqualHeightRow(c.sizes, 1000, c.matchFirst);
        EXPECT_EQ(placement.rects, c.rects);
        EXPECT_EQ(placement.size, c.size);
    }
}

TEST(EqualHeightRowWidget, MatchFirstGivesLaterChildrenTheReferenceHeight)
{
    auto *row = new EqualHeightRow(true);
    // Plain probes, since a fixed height would keep the row from stretching or shrinking them.
    auto *empty = new Probe(QSize(50, 0));
    auto *reference = new Probe(QSize(60, 40));
    auto *tall = new Probe(QSize(70, 90));
    row->addWidget(empty);
    row->addWidget(reference);
    row->addWidget(tall);
    auto host = shownHost(row, QSize(300, 200));
    EXPECT_EQ(row->sizeHint(), QSize(180, 40));
    // Cut from its natural 90 to the reference height; the host's 200 does not stretch the row
    // either.
    EXPECT_EQ(tall->geometry(), QRect(110, 0, 70, 40));

    row->setMatchFirst(false);
    row->activate();
    EXPECT_EQ(reference->geometry(), QRect(50, 0, 60, 90));
}

TEST(FlexWeightRowPlacementRules, WeightedRowSharesTheRoomByFlexes)
{
    struct Case {
        const char *name;
        QList<int> flexes;
        qsizetype count;
        QList<qreal> widths;
    };
    // Gaps are counted by children, not by weights: three children in 424 share 424 - 2 x 12 =
    // 400, even when the third has no weight. Surplus weights stay out of the sum, so {1, 1, 5}
    // with two children splits 412 into 206 and 206.
    const Case cases[] = {
        {"1, 2, 1 with gap 12 in 424", {1, 2, 1}, 3, {100, 200, 100}},
        {"a child without a weight gets none", {1, 1}, 3, {200, 200, 0}},
        {"a weight without a child is ignored", {1, 1, 5}, 2, {206, 206}},
        {"all weights zero", {0, 0, 0}, 3, {0, 0, 0}},
        {"negative weights count as zero", {-1, 1}, 2, {0, 412}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(hub_widgets::rowWidths(424, c.flexes, c.count, 12), c.widths);
    }
    EXPECT_EQ(hub_widgets::rowWidths(10, {1, 1}, 2, 12), QList<qreal>({0, 0})); // room below 0

    // The lefts add up widths and gaps, 100 + 12 = 112 and 112 + 200 + 12 = 324, and the tallest
    // child sets the common height.
    const hub_widgets::RowPlacement placement = hub_widgets::placeRow(424, {100, 200, 100}, 12, {30, 50, 10});
    const QList<QRectF> rects = {{0, 0, 100, 50}, {112, 0, 200, 50}, {324, 0, 100, 50}};
    EXPECT_EQ(placement.rects, rects);
    EXPECT_EQ(placement.size, QSizeF(424, 50));
}

TEST(FlexWeightRowWidget, WeightedRowStretchesEveryChildToTheTallest)
{
    auto *row = new hub_widgets::FlexWeightRow({1, 2, 1}, 12);
    QList<Probe *> children;
    for (const int height : {30, 50, 10}) {
        children.append(new Probe(QSize(40, height)));
        row->addWidget(children.last());
    }
    auto host = shownHost(row, QSize(424, 200));
    EXPECT_EQ(children[0]->geometry(), QRect(0, 0, 100, 50));
    EXPECT_EQ(children[1]->geometry(), QRect(112, 0, 200, 50));
    EXPECT_EQ(children[2]->geometry(), QRect(324, 0, 100, 50));
    EXPECT_EQ(row->heightForWidth(424), 50);

    row->setFlexes({1, 1, 2});
    row->activate();
    // The third child now has half of the 400 and starts at 100 + 12 + 100 + 12 = 224.
    EXPECT_EQ(children[2]->geometry(), QRect(224, 0, 200, 50));
}

// Centred header

TEST(CenterInGapPlacementRules, MiddleContentIsCentredWithinTheGapBetweenTheGroups)
{
    struct Case {
        const char *name;
        QSizeF header;
        QSizeF child;
        qreal left;
        qreal right;
        QRectF placed;
    };
    // The title is centred in the whole header and moves only if it would come within 10 px of a
    // group. 100 wide gives (400 - 100) / 2 = 150. 200 wide would end at 300, past 400 - 124 - 10
    // = 266, so it shifts left to 66. 300 wide is cut to 400 - 46 - 124 - 20 = 210 and starts at
    // 46 + 10 = 56.
    const Case cases[] = {
        {"a 100-px title sits at its centred position", {400, 40}, {100, 20}, 46, 124, {150, 10, 100, 20}},
        {"a 200-px title keeps 10 px to the right group", {400, 40}, {200, 20}, 46, 124, {66, 10, 200, 20}},
        {"a too wide title gets the whole gap", {400, 40}, {300, 20}, 46, 124, {56, 10, 210, 20}},
        {"less than 20 px between the groups", {100, 40}, {50, 20}, 46, 40, {56, 10, 0, 20}},
        {"a title taller than the header", {400, 40}, {100, 60}, 46, 124, {150, 0, 100, 40}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(placeCenterInGap(c.header, c.child, c.left, c.right, CenterInGapLayout::kMargin), c.placed);
    }
    EXPECT_EQ(centerInGapMaxWidth(400, 46, 124, 10), 210);
    EXPECT_EQ(centerInGapMaxWidth(100, 46, 40, 10), 0);
}

TEST(CenterInGapWidget, HeaderPlacesItsTitleByTheWidthsMeasuredInTheSamePass)
{
    const std::pair<int, int> cases[] = {{100, 150}, {200, 66}};
    for (const auto &[titleWidth, titleX] : cases) {
        SCOPED_TRACE(titleWidth);
        // Starting values far from the real widths: a stale probe would misplace the 200-px title.
        WidthProbe left(0);
        WidthProbe right(0);
        auto *back = new Probe(QSize(46, 40));
        back->setFixedSize(46, 40);
        auto *actions = new Probe(QSize(124, 40));
        actions->setFixedSize(124, 40);
        auto *title = new Probe(QSize(titleWidth, 20));

        auto *row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        row->addLayout(new MeasureWidth(&left, back));
        // Pushes the actions to the right edge, at 400 - 124 = 276.
        row->addStretch();
        row->addLayout(new MeasureWidth(&right, actions));
        auto host = shownHost(new CenterInGapLayout(&left, &right, row, title), QSize(400, 40));
        EXPECT_EQ(left.width, 46);
        EXPECT_EQ(right.width, 124);
        EXPECT_EQ(actions->geometry(), QRect(276, 0, 124, 40));
        // With the right width still at 0, the 200-px title would stay centred at 100 instead of
        // moving to 66; the 100-px title is at 150 either way.
        EXPECT_EQ(title->geometry(), QRect(titleX, 10, titleWidth, 20));
    }
}

} // namespace

} // namespace layout_rules_test
