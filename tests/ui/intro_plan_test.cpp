/*
 * Checks how the seven parts of an icon are sent to places on a page. Two tests build real widgets
 * and run the walks findCards and findIntroElements over them; the planner tests skip the walks
 * and give planIntroFlights its rectangles directly. Parts left without a target get a random
 * place in the scatter area, so those tests pass a scripted random source and can check exact
 * rectangles and the number of draws. Parts are addressed by index, which ties the name list, the
 * part rectangles and the part table to one common order.
 */
#include "ui/components/cards.h"
#include "ui/components/painted_box.h"
#include "ui/design/hub.h"
#include "ui/intro/intro_plan.h"
#include "ui/widgets/tarvok_3d_button.h"
#include "ui/widgets/text_label.h"

#include <gtest/gtest.h>

#include <QGraphicsOpacityEffect>
#include <QStackedWidget>

namespace intro_plan_test {

namespace {

// The position of a name is its part index, so the order must match IntroSplash::partTable();
// expected rectangles and colours are looked up through indexOf.
const QStringList kNames = {"rim", "panel", "arrow", "bar1", "bar2", "bar3", "bar4"};

// The parts' rectangles in the icon: distinct, so that a flight's start tells its parts.
QList<QRectF> partRects()
{
    QList<QRectF> rects;
    // Each step goes 10 right, 5 down and 1 larger: the rim gets (400, 300, 20, 30) and bar4,
    // index 6, gets (460, 330, 26, 36).
    for (int i = 0; i < 7; ++i)
        rects.append(QRectF(400 + 10 * i, 300 + 5 * i, 20 + i, 30 + i));
    return rects;
}

QList<IntroPartSpec> specs()
{
    return IntroSplash::partTable();
}

// Hands out the given numbers in turn and counts the draws; a draw past the end fails the test.
struct ScriptedRandom {
    QList<double> numbers;
    // Shared with the functions that source() hands out, so a test can read the count after the
    // planner has finished with its copy.
    std::shared_ptr<int> draws = std::make_shared<int>(0);

    app_intro::RandomSource source() const
    {
        // The function holds its own copy of the numbers; changing them in the struct afterwards
        // has no effect on it.
        return [numbers = numbers, draws = draws] {
            if (*draws >= numbers.size()) {
                // ADD_FAILURE does not leave the function, so a value still has to be returned. A
                // default ScriptedRandom has no numbers, which makes even a single draw a failure.
                ADD_FAILURE() << "more random draws than scripted";
                return 0.0;
            }
            return numbers[(*draws)++];
        };
    }
};

// Reads the part indexes against the full table, so it fits flights planned with specs() itself,
// not with a shortened list.
QStringList namesOf(const IntroFlight &flight)
{
    QStringList names;
    for (const int part : flight.parts)
        names.append(specs()[part].name);
    return names;
}

// Bounding box of the named parts, the expected start of a flight that carries several. Rim and
// panel give (400, 300, 31, 36), since the panel reaches to 431 and 336. The names must be in
// kNames, as indexOf gives -1 otherwise.
QRectF unionOf(const QStringList &names)
{
    QRectF from;
    for (const QString &name : names) {
        const QRectF r = partRects()[kNames.indexOf(name)];
        from = from.isNull() ? r : from.united(r);
    }
    return from;
}

// Scattered rectangles come from products with fractions such as 0.9, which floating point may
// miss by a little, so the sides are compared with a tolerance.
void expectRectNear(const QRectF &actual, const QRectF &expected, const char *what)
{
    EXPECT_NEAR(actual.left(), expected.left(), 1e-6) << what;
    EXPECT_NEAR(actual.top(), expected.top(), 1e-6) << what;
    EXPECT_NEAR(actual.width(), expected.width(), 1e-6) << what;
    EXPECT_NEAR(actual.height(), expected.height(), 1e-6) << what;
}

} // namespace

TEST(IntroPlanTest, FallbackCardsAreCentredAtMost520WideAndStopBeforeTheBottomMargin)
{
    struct Case {
        QSizeF size;
        qreal topInset;
        QList<QRectF> expected;
    };
    // A card is as wide as the page less 16 on both sides, at most 520: a page of 1280 puts it at
    // (1280 − 520) / 2 = 380. The first top is 96 plus the inset, and the next cards follow with a
    // gap of 14: 96 + 150 + 14 = 260 and 260 + 120 + 14 = 394. A page 30 wide leaves no width,
    // hence no cards.
    const QList<Case> cases = {
        {{1280, 720}, 0, {{380, 96, 520, 150}, {380, 260, 520, 120}, {380, 394, 520, 170}}},
        {{400, 900}, 0, {{16, 96, 368, 150}, {16, 260, 368, 120}, {16, 394, 368, 170}}},
        {{400, 900}, 40, {{16, 136, 368, 150}, {16, 300, 368, 120}, {16, 434, 368, 170}}},
        // 260 + 120 passes 300 − 24: only the first fits.
        {{600, 300}, 0, {{40, 96, 520, 150}}},
        // Exactly at the margin still fits.
        {{600, 270}, 0, {{40, 96, 520, 150}}},
        {{600, 269}, 0, {}},
        {{30, 900}, 0, {}},
    };
    // The bottom limit is the height less 24. A height of 270 allows 246, just where the first
    // card ends (96 + 150), while 269 allows only 245.
    for (const Case &c : cases) {
        const QList<QRectF> cards = app_intro::fallbackCards(c.size, QMarginsF(0, c.topInset, 0, 0));
        EXPECT_EQ(cards, c.expected) << c.size.width() << "x" << c.size.height() << " inset " << c.topInset;
    }
}

TEST(IntroPlanTest, TheScatterAreaKeepsItsMarginsAndAtLeast112OfHeight)
{
    // The top and bottom margins of 88 come on top of the insets: 30 + 88 = 118 and 900 − 20 − 88
    // = 792. At a height of 250 the bottom would be 162, leaving 74, so it moves down to 88 + 112
    // = 200.
    EXPECT_EQ(app_intro::scatterArea({800, 900}, {}), QRectF(QPointF(16, 88), QPointF(784, 812)));
    EXPECT_EQ(app_intro::scatterArea({800, 900}, QMarginsF(0, 30, 0, 20)), QRectF(QPointF(16, 118), QPointF(784, 792)));
    EXPECT_EQ(app_intro::scatterArea({800, 250}, {}), QRectF(QPointF(16, 88), QPointF(784, 200)));
}

TEST(IntroPlanTest, NoCardsPlansNoFlights)
{
    // With no numbers scripted, the test also fails if the planner draws before it notices that
    // there are no cards.
    ScriptedRandom random;
    EXPECT_TRUE(app_intro::planIntroFlights({16, 88, 768, 724}, {}, {}, partRects(), specs(), random.source()).isEmpty());
}

TEST(IntroPlanTest, WithThreeCardsTheRimTakesTheLargestAndArrowAndBar1TheOthersInOrder)
{
    // The areas of a and c are equal, 30000 each against 120000 for b. As b comes last in the
    // list, the rim can only get it by size, not by position.
    const QRectF a(16, 100, 300, 100);
    const QRectF c(330, 100, 300, 100);
    const QRectF b(16, 220, 600, 200); // the largest
    const QRectF area = app_intro::scatterArea({800, 900}, {});
    // One group of four for each scattered part: zeros for bar2, halves for bar3, mixed values for
    // bar4 and 0.99 for the panel.
    ScriptedRandom random{{0, 0, 0, 0, 0.5, 0.5, 0.5, 0.5, 0.25, 0.75, 0.9, 0.1, 0.99, 0.99, 0.99, 0.99}};
    const QList<IntroFlight> flights =
        app_intro::planIntroFlights(area, {a, c, b}, {}, partRects(), specs(), random.source());

    struct Expected {
        QString name;
        std::optional<QRectF> to; // none: scattered, checked below
    };
    // The order is checked too: parts with a small card first, then the scattered ones, and the
    // rim last.
    const QList<Expected> expected = {
        {"arrow", a}, {"bar1", c}, {"bar2", {}}, {"bar3", {}}, {"bar4", {}}, {"panel", {}}, {"rim", b},
    };
    ASSERT_EQ(flights.size(), expected.size());
    for (qsizetype i = 0; i < flights.size(); ++i) {
        const IntroFlight &f = flights[i];
        const int part = int(kNames.indexOf(expected[i].name));
        EXPECT_EQ(f.parts, QList<int>{part}) << i;
        EXPECT_EQ(f.from, partRects()[part]) << i;
        EXPECT_EQ(f.color, QColor::fromRgba(specs()[part].colour)) << i;
        // Flights to a card or a scattered place have radius 22 and no end colour; flights to an
        // element take both from their target.
        EXPECT_EQ(f.radius, 22) << i;
        EXPECT_FALSE(f.end) << i;
        EXPECT_EQ(f.container, expected[i].name == "rim") << i;
        if (expected[i].to) {
            EXPECT_EQ(f.to, *expected[i].to) << i;
        }
    }
    // Four draws a scattered piece, in the order width, height, left, top; the widest card is 600.
    EXPECT_EQ(*random.draws, 16);
    // For a draw r the width is 600 × (0.45 + 0.45r) and the height 64 + 64r; left and top then
    // divide the room that remains. For bar3, r = 0.5 gives 405 by 96, left 16 + (768 − 405) × 0.5
    // = 197.5 and top 88 + (724 − 96) × 0.5 = 402. Since the size is drawn first, the place can be
    // limited to keep the piece inside the area.
    expectRectNear(flights[2].to, {16, 88, 270, 64}, "bar2");
    expectRectNear(flights[3].to, {197.5, 402, 405, 96}, "bar3");
    expectRectNear(flights[4].to, {403.45, 149.2, 337.5, 112}, "bar4");
    // Draws of 0.99 push the panel towards the far corner, where a wrong limit would first let it
    // leave the area.
    EXPECT_TRUE(area.contains(flights[5].to)) << "panel";
}

TEST(IntroPlanTest, OneCardWithoutElementsSendsAllSevenPartsAloneAndScattersSixInsideTheArea)
{
    const QRectF card(40, 120, 500, 300);
    const QRectF area = app_intro::scatterArea({800, 900}, {});
    QList<double> numbers;
    // Gives 0, 0.37, 0.74, 0.11 and so on, a repeatable spread below 1. Six scattered parts at
    // four draws each need 24 numbers.
    for (int i = 0; i < 24; ++i)
        numbers.append(double((i * 37) % 100) / 100.0);
    ScriptedRandom random{numbers};
    const QList<IntroFlight> flights = app_intro::planIntroFlights(area, {card}, {}, partRects(), specs(), random.source());
    ASSERT_EQ(flights.size(), 7);
    EXPECT_EQ(*random.draws, 24);
    // The rim takes the card and its flight comes last, so the first six are the scattered ones.
    for (qsizetype i = 0; i < 6; ++i) {
        EXPECT_EQ(flights[i].parts.size(), 1);
        EXPECT_FALSE(flights[i].container);
        EXPECT_TRUE(area.contains(flights[i].to)) << i;
        // At most 0.9 of the widest card's width, at most 128 high.
        EXPECT_LE(flights[i].to.width(), 0.9 * card.width() + 1e-9);
        EXPECT_LE(flights[i].to.height(), 128 + 1e-9);
    }
    EXPECT_EQ(namesOf(flights[6]), QStringList{"rim"});
    EXPECT_TRUE(flights[6].container);
    EXPECT_EQ(flights[6].to, card);
}

TEST(IntroPlanTest, InsideASingleCardTheArrowTakesTheLeadAndTheBarsSplitOverTheOtherElements)
{
    const QRectF card(20, 100, 600, 400);
    // The index changes the place, the red channel and the radius, so a flight sent to the wrong
    // element fails on more than one value.
    auto element = [](int i, bool text) {
        return IntroElement{QRectF(40 + i, 120 + 40 * i, 100, 30), QColor::fromRgb(10 * i, 100, 200), qreal(i), text};
    };
    struct Case {
        const char *what;
        QList<bool> text;                               // one element each, in order
        QStringList container;                          // the parts that become the card
        int lead;                                       // the element the arrow lands on
        QList<QPair<QStringList, int>> bars;            // bar groups and their element
    };
    // The arrow takes the first element that is not text, or the first of all when there is only
    // text. The four bars are divided over the others in order, the last one getting the surplus:
    // three others get 1, 1 and 2. Out of six elements, the arrow and the bars use five, and
    // element 5 gets no flight. A single element leaves nothing for the bars, so they join rim and
    // panel in becoming the card.
    const QList<Case> cases = {
        {"one element", {false}, {"rim", "panel", "bar1", "bar2", "bar3", "bar4"}, 0, {}},
        {"two others", {true, false, true}, {"rim", "panel"}, 1, {{{"bar1", "bar2"}, 0}, {{"bar3", "bar4"}, 2}}},
        {"three others split 1-1-2",
         {false, true, true, true},
         {"rim", "panel"},
         0,
         {{{"bar1"}, 1}, {{"bar2"}, 2}, {{"bar3", "bar4"}, 3}}},
        {"text only: the first line leads", {true, true}, {"rim", "panel"}, 0, {{{"bar1", "bar2", "bar3", "bar4"}, 1}}},
        {"at most four others",
         {false, false, false, false, false, false},
         {"rim", "panel"},
         0,
         {{{"bar1"}, 1}, {{"bar2"}, 2}, {{"bar3"}, 3}, {{"bar4"}, 4}}},
    };
    for (const Case &c : cases) {
        QList<IntroElement> elements;
        for (qsizetype i = 0; i < c.text.size(); ++i)
            elements.append(element(int(i), c.text[i]));
        // Here no part is scattered, so an empty script is enough.
        ScriptedRandom random;
        const QList<IntroFlight> flights = app_intro::planIntroFlights(app_intro::scatterArea({800, 900}, {}), {card},
                                                                       elements, partRects(), specs(), random.source());
        // One flight for the container, one for the arrow and one for each bar group. It must stop
        // the test on failure, as the checks below index the list by these positions.
        ASSERT_EQ(flights.size(), 2 + c.bars.size()) << c.what;
        EXPECT_EQ(*random.draws, 0) << c.what;

        // With elements the container comes first in the list; without them it comes last.
        EXPECT_EQ(namesOf(flights[0]), c.container) << c.what;
        EXPECT_TRUE(flights[0].container) << c.what;
        EXPECT_EQ(flights[0].to, card) << c.what;
        EXPECT_EQ(flights[0].from, unionOf(c.container)) << c.what;
        EXPECT_EQ(flights[0].color, QColor::fromRgba(specs()[0].colour)) << c.what;
        EXPECT_EQ(flights[0].radius, 22) << c.what;
        EXPECT_FALSE(flights[0].end) << c.what;

        QList<QPair<QStringList, int>> targets{{{"arrow"}, c.lead}};
        targets += c.bars;
        for (qsizetype i = 0; i < targets.size(); ++i) {
            const IntroFlight &f = flights[1 + i];
            const IntroElement &target = elements[targets[i].second];
            EXPECT_EQ(namesOf(f), targets[i].first) << c.what << " flight " << i;
            EXPECT_FALSE(f.container) << c.what;
            EXPECT_EQ(f.to, target.rect) << c.what << " flight " << i;
            EXPECT_EQ(f.end, target.color) << c.what << " flight " << i;
            EXPECT_EQ(f.radius, target.radius) << c.what << " flight " << i;
            // A group flies in the colour of its first part, so bar1 and bar2 together start in
            // the colour of bar1.
            EXPECT_EQ(f.color, QColor::fromRgba(specs()[kNames.indexOf(targets[i].first.first())].colour)) << c.what;
        }
    }
}

TEST(IntroPlanTest, AFlightWhoseLeadPartIsMissingTakesTheColourOfItsFirstPart)
{
    // Without the rim each index moves down by one. Both lists are cut alike because one part
    // index reads the rectangle and the spec.
    QList<IntroPartSpec> withoutRim = specs().mid(1);
    QList<QRectF> rects = partRects().mid(1);
    // A single element makes the container out of all parts but the arrow, so the panel is now its
    // first part.
    const IntroElement only{QRectF(50, 150, 80, 40), Qt::red, 4, false};
    ScriptedRandom random;
    const QList<IntroFlight> flights =
        app_intro::planIntroFlights({16, 88, 768, 724}, {QRectF(20, 100, 600, 400)}, {only}, rects, withoutRim, random.source());
    ASSERT_FALSE(flights.isEmpty());
    EXPECT_TRUE(flights[0].container);
    EXPECT_EQ(flights[0].parts.first(), 0); // the panel, first of this list
    EXPECT_EQ(flights[0].color, QColor::fromRgba(withoutRim[0].colour));
}

// A screen laid out by hand: the cards the walk must find, and those it must not.
TEST(IntroPlanTest, TheWalkFindsTheVisibleCardsOfTheTreeSortedAndElementsInsideOneCard)
{
    QWidget window;
    window.resize(800, 900);
    auto *app = new QWidget(&window);
    app->setGeometry(0, 0, 800, 900);
    // It covers the same rectangle as app, so positions relative to it equal those in the window.
    auto *overlay = new QWidget(&window);
    overlay->setGeometry(0, 0, 800, 900);

    auto card = [](QWidget *parent, const QRect &geometry) {
        auto *c = new AppCard(new QWidget, components::contentCardPadding());
        c->setParent(parent);
        c->setGeometry(geometry);
        return c;
    };
    // A page-high rounded background is searched, not taken.
    auto *background = new PaintedBox([] { return Hub::bg(); }, 12, {}, 1, {}, app);
    background->setGeometry(0, 0, 800, 880);
    // Created before the left card, so that tree order differs from the sorted order expected
    // below.
    AppCard *right = card(background, {340, 100, 300, 120});
    AppCard *left = card(background, {16, 100, 300, 120});
    // Too low to be a card: searched, holds nothing.
    card(background, {16, 240, 200, 40});
    // Less than 60 % visible in width: neither taken nor searched.
    AppCard *offRight = card(background, {600, 400, 400, 100});
    // This child spans 600 to 750 and is wholly in view. What keeps it out is its parent, which
    // shows only 200 of its 400.
    card(offRight, {0, 0, 150, 60});
    card(background, {16, 520, 300, 100})->hide();
    AppCard *faded = card(background, {340, 520, 300, 100});
    auto *zero = new QGraphicsOpacityEffect(faded);
    zero->setOpacity(0);
    // Zero opacity does not hide a widget as far as isVisible() is concerned, so the walk has to
    // look at the effect as well.
    faded->setGraphicsEffect(zero);
    // A see-through box is no card: the card inside it is.
    auto *glass = new PaintedBox(
        [] {
            QColor c = Qt::white;
            c.setAlphaF(0.3);
            return c;
        },
        10, {}, 1, {}, background);
    glass->setGeometry(16, 640, 600, 200);
    AppCard *inGlass = card(glass, {20, 20, 200, 100});
    // Only the current page of a stack.
    auto *pages = new QStackedWidget(background);
    pages->setGeometry(400, 240, 300, 120);
    pages->addWidget(new AppCard(new QWidget, components::contentCardPadding()));
    auto *current = new AppCard(new QWidget, components::contentCardPadding());
    pages->addWidget(current);
    // The first page added becomes the current one, so without this call the expected page would
    // be hidden.
    pages->setCurrentIndex(1);
    // Cut to 30 px by the bottom edge.
    card(app, {16, 870, 300, 100});
    window.show();

    const QList<IntroCard> cards = app_intro::findCards(app, overlay);
    // Sorted from top to bottom, then from left to right. The card in the see-through box is
    // mapped through its parent: 16 + 20 = 36 and 640 + 20 = 660.
    const QList<QPair<QWidget *, QRectF>> expected = {
        {left, {16, 100, 300, 120}},
        {right, {340, 100, 300, 120}},
        {current, {400, 240, 300, 120}},
        {inGlass, {36, 660, 200, 100}},
    };
    ASSERT_EQ(cards.size(), expected.size());
    for (qsizetype i = 0; i < cards.size(); ++i) {
        EXPECT_EQ(cards[i].widget, expected[i].first) << i;
        EXPECT_EQ(cards[i].rect, expected[i].second) << i;
    }

    // The elements of one card: boxes with a fill, buttons and lines of text, each big enough;
    // a small box is searched, a box without a fill is only searched.
    AppCard *single = card(app, {16, 100, 400, 320});
    single->raise();
    auto *iconBox = new PaintedBox([] { return Hub::accentLight(); }, 20, {}, 1, {}, single);
    iconBox->setGeometry(20, 20, 48, 48);
    auto *title = new TextLabel([] { return QStringLiteral("Who are you?"); }, []() -> const TextStyle & { return Hub::title(22); }, single);
    title->setGeometry(84, 24, 200, 22);
    auto *tiny = new PaintedBox([] { return Hub::accent(); }, 4, {}, 1, {}, single);
    tiny->setGeometry(300, 20, 20, 20);
    auto *rowArea = paintedTapArea(new QWidget, [] {});
    rowArea->setParent(single);
    rowArea->setGeometry(20, 90, 360, 60);
    // The row around it has no fill and gives no element, yet this box is found through it, at 16
    // + 20 = 36 and 100 + 90 = 190.
    auto *inRow = new PaintedBox([] { return Hub::good(); }, 8, {}, 1, {}, rowArea);
    inRow->setGeometry(0, 0, 100, 40);
    auto *narrow = new TextLabel([] { return QStringLiteral("x"); }, []() -> const TextStyle & { return Hub::title(12); }, single);
    narrow->setGeometry(300, 160, 30, 16);
    auto *button = new Tarvok3DButton(QStringLiteral("Search"), [] {}, [] { return Hub::accent(); },
                                      [] { return Hub::onAccent(); }, 48, single);
    button->setGeometry(20, 220, 360, 48);
    // The window is already on screen, and Qt leaves widgets added to a visible parent hidden
    // until they are shown.
    single->show();
    rowArea->show();

    const QList<IntroElement> elements = app_intro::findIntroElements(single, overlay);
    // A line of text is represented by the text colour at 12 % opacity, not by its glyphs.
    QColor ink = Hub::text();
    ink.setAlphaF(0.12);
    const QList<IntroElement> want = {
        {{36, 120, 48, 48}, Hub::accentLight(), 20, false},
        {{100, 124, 200, 22}, ink, 8, true},
        {{36, 190, 100, 40}, Hub::good(), 8, false},
        {{36, 320, 360, 48}, Hub::accent(), Hub::snapCardRadius(Tarvok3DButton::kRadius), false},
    };
    ASSERT_EQ(elements.size(), want.size());
    for (qsizetype i = 0; i < elements.size(); ++i) {
        EXPECT_EQ(elements[i].rect, want[i].rect) << i;
        // Compared as 8-bit channels, because QColor stores alpha more finely and == would compare
        // that too.
        EXPECT_EQ(elements[i].color.rgba(), want[i].color.rgba()) << i;
        EXPECT_EQ(elements[i].radius, want[i].radius) << i;
        EXPECT_EQ(elements[i].isText, want[i].isText) << i;
    }
}

TEST(IntroPlanTest, ACardGivesAtMostSixElements)
{
    QWidget window;
    window.resize(800, 900);
    auto *overlay = new QWidget(&window);
    overlay->setGeometry(0, 0, 800, 900);
    auto *single = new AppCard(new QWidget, components::contentCardPadding(), {}, &window);
    single->setGeometry(16, 100, 700, 300);
    // Box 0 stands rightmost at 570 and box 7 leftmost at 10. Taking the first six of the tree
    // keeps 170 to 570; sorting before the cut would keep 10 to 410 instead.
    for (int i = 0; i < 8; ++i)
        (new PaintedBox([] { return Hub::gold(); }, 6, {}, 1, {}, single))->setGeometry(10 + 80 * (7 - i), 20, 60, 60);
    window.show();
    const QList<IntroElement> elements = app_intro::findIntroElements(single, overlay);
    ASSERT_EQ(elements.size(), 6);
    // Six are taken in tree order, then sorted by their left edge.
    for (qsizetype i = 0; i < elements.size(); ++i)
        EXPECT_EQ(elements[i].rect.left(), 16 + 10 + 80 * (2 + i)) << i;
}

TEST(IntroPlanTest, ACardIsARoundedBoxWithAMostlyOpaqueColourOrAGradient)
{
    struct Case {
        SurfaceLook look;
        bool card;
    };
    QColor half = Qt::white;
    half.setAlphaF(0.45);
    QColor more = Qt::white;
    more.setAlphaF(0.55);
    // The alphas 0.45 and 0.55 lie on either side of the limit. An invalid colour passes only
    // together with the gradient flag, and text is refused even with a full colour and round
    // corners.
    const QList<Case> cases = {
        {{SurfaceLook::Kind::box, Qt::white, false, 20}, true},
        {{SurfaceLook::Kind::box, Qt::white, false, 0}, false},
        {{SurfaceLook::Kind::box, half, false, 20}, false},
        {{SurfaceLook::Kind::box, more, false, 20}, true},
        {{SurfaceLook::Kind::box, QColor(), true, 8}, true},
        {{SurfaceLook::Kind::box, QColor(), false, 8}, false},
        {{SurfaceLook::Kind::text, Qt::white, false, 8}, false},
    };
    for (qsizetype i = 0; i < cases.size(); ++i)
        EXPECT_EQ(app_intro::isCard(cases[i].look), cases[i].card) << i;
}

} // namespace intro_plan_test
