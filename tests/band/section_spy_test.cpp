#include "support/await_task.h"
#include "support/band_screen.h"

#include "ui/band/band_scroll_area.h"
#include "ui/band/section_rail.h"
#include "ui/band/section_spy.h"
#include "ui/design/animation.h"
#include "ui/design/motion.h"
#include "ui/nav/nav_item.h"
#include "ui/widgets/scroll_note.h"

#include <gtest/gtest.h>

#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace section_spy_test {

// A window with one list of sections of the given heights; the spy hears the list's notes.
struct SpiedList {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    BandScrollArea *area = new BandScrollArea;
    QList<QWidget *> sections;
    QList<int> changes;
    // This lambda and the one given to the hook keep `this`, so the struct has to stay where it
    // was built.
    SectionSpy spy{[this](int index) { changes.append(index); }};

    explicit SpiedList(const QList<int> &heights, int viewportHeight = 600, QWidget *insideFirst = nullptr)
    {
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        for (int h : heights) {
            auto *section = new QWidget;
            section->setFixedHeight(h);
            column->addWidget(section);
            sections.append(section);
        }
        // Takes up the spare height when the sections are shorter than the viewport. They stay
        // packed from the top, so their tops are plain sums: 0, 40, 80, 120 for four of 40.
        column->addStretch(1);
        if (insideFirst) {
            // setParent() hides a widget, hence the show() after it. The section has no layout, so
            // the widget keeps the geometry it came with.
            insideFirst->setParent(sections.first());
            insideFirst->show();
        }
        area->setContent(content);
        auto *hook = new ScrollNoteHook(area, [this](const ScrollNote &note) { return spy.onScroll(note); });
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(hook);
        window->resize(400, viewportHeight);
        window->show();
        QApplication::processEvents();
        // The sections are handed over after the window is shown and its events have run, when
        // they have been laid out and their positions can be measured.
        spy.setKeys(sections);
    }
    QScrollBar *bar() const { return area->verticalScrollBar(); }
    void scrollTo(int y) { area->scrollTo(y, 0); }
};

class SectionSpyTest : public testsupport::BandTest {};

TEST_F(SectionSpyTest, TheCurrentSectionIsTheLastWhoseTopIsWithin96PixelsOfTheListsTop)
{
    SpiedList s({400, 600, 500, 80});
    struct Case {
        int offset;
        int active;
    };
    // Section tops: 0, 400, 1000, 1500.
    const Case cases[] = {{0, 0}, {303, 0}, {304, 1}, {903, 1}, {904, 2}, {0, 0}};
    // The limit is inclusive: at 303 section 1's top is 97 px down and does not count, at 304 it
    // is 96 px down and does. 903 and 904 test the same for section 2 at 1000.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.offset);
        s.scrollTo(c.offset);
        EXPECT_EQ(s.spy.active(), c.active);
    }
    // Neither the starting 0 nor an unchanged index is reported, and the leap from 904 back to 0
    // gives one change with no 1 in between.
    EXPECT_EQ(s.changes, (QList<int>{1, 2, 0}));
}

TEST_F(SectionSpyTest, WithinFourPixelsOfTheEndTheShortLastSectionIsCurrent)
{
    SpiedList s({400, 600, 500, 80});
    const int max = s.bar()->maximum();
    // Section 3 begins at 1500, still 520 px down at the largest offset of 980, so the 96 px rule
    // alone could not reach it; the last 4 px of the range select it instead.
    ASSERT_EQ(max, 1580 - 600);
    s.scrollTo(max - 5);
    EXPECT_EQ(s.spy.active(), 2) << "its top is 575 px below the list's top";
    s.scrollTo(max - 4);
    EXPECT_EQ(s.spy.active(), 3);
    s.scrollTo(max);
    EXPECT_EQ(s.spy.active(), 3);
}

TEST_F(SectionSpyTest, AListThatCannotScrollFollowsOnlyThe96PixelRule)
{
    SpiedList s({40, 40, 40, 40});
    ASSERT_EQ(s.bar()->maximum(), 0);
    // The list has no range to move in, so the note is made by hand. With an extent of 0 the top
    // is also the end, and the end rule would pick section 3 if it applied.
    ScrollNote note;
    note.kind = ScrollNote::Kind::update;
    note.fromDrag = true;
    note.viewport = s.area->viewport();
    note.maxExtent = 0;
    s.spy.onScroll(note);
    EXPECT_EQ(s.spy.active(), 2) << "tops 0, 40, 80 are within 96 px; 120 is not";
}

TEST_F(SectionSpyTest, AJumpHighlightsAtOnceAndKeepsItsSectionWhileTheListAnimatesPastOthers)
{
    SpiedList s({400, 600, 500, 900});
    // The call itself sets the highlight and starts the scroll; both are checked before the task
    // is awaited.
    auto jump = s.spy.jumpTo(2);
    EXPECT_TRUE(s.spy.jumping());
    EXPECT_EQ(s.spy.active(), 2);
    EXPECT_TRUE(s.area->isScrollAnimating());
    AnimationDriver::advanceForTesting(60);
    const int midway = s.bar()->value();
    EXPECT_GT(midway, 304) << "section 1 is under the read line now";
    EXPECT_LT(midway, 1000);
    EXPECT_EQ(s.spy.active(), 2);
    AnimationDriver::advanceForTesting(400);
    testsupport::await(std::move(jump));
    EXPECT_EQ(s.bar()->value(), 1000) << "the section's top is at the list's top";
    EXPECT_EQ(s.spy.active(), 2);
    EXPECT_EQ(s.changes, (QList<int>{2}));
    EXPECT_TRUE(s.spy.jumping()) << "until the user scrolls";
}

TEST_F(SectionSpyTest, AJumpWithoutAnimationScrollsAtOnce)
{
    SpiedList s({400, 600, 500, 900});
    testsupport::await(s.spy.jumpTo(1, false));
    EXPECT_EQ(s.bar()->value(), 400);
    EXPECT_EQ(s.spy.active(), 1);
}

TEST_F(SectionSpyTest, AWheelAfterAJumpResumesTracking)
{
    SpiedList s({400, 600, 500, 900});
    testsupport::await(s.spy.jumpTo(2, false));
    ASSERT_EQ(s.bar()->value(), 1000);
    // Three notches up (180 px): section 1's top is then 780 px above, section 2's 180 below.
    ulong t = 1000;
    for (int i = 0; i < 3; ++i)
        testsupport::wheel(s.window.get(), QPoint(200, 300), 120, t += 100);
    // The hold of the jump must be gone: at 820 the read line is at 916, short of section 2's top
    // at 1000, so tracking gives section 1.
    EXPECT_FALSE(s.spy.jumping());
    EXPECT_EQ(s.bar()->value(), 820);
    EXPECT_EQ(s.spy.active(), 1);
}

TEST_F(SectionSpyTest, AJumpOutOfRangeDoesNothing)
{
    SpiedList s({400, 600, 500, 900});
    // Valid indices are 0 to 3, so these are one past the end and one before the start; both tasks
    // still complete.
    testsupport::await(s.spy.jumpTo(4));
    testsupport::await(s.spy.jumpTo(-1));
    EXPECT_FALSE(s.spy.jumping());
    EXPECT_EQ(s.spy.active(), 0);
    EXPECT_EQ(s.bar()->value(), 0);
    EXPECT_TRUE(s.changes.isEmpty());
}

TEST_F(SectionSpyTest, NestedAndHorizontalScrollingChangesNothing)
{
    auto *inner = new BandScrollArea;
    auto *innerContent = new QWidget;
    innerContent->setFixedHeight(2000);
    inner->setContent(innerContent);
    inner->setGeometry(0, 0, 400, 300);
    SpiedList s({400, 600, 500, 900}, 600, inner);
    // If the spy took this for its own list's offset, section 3 would become current, as its top
    // is at 1500.
    inner->scrollTo(1500, 0);
    EXPECT_EQ(inner->verticalScrollBar()->value(), 1500);
    EXPECT_EQ(s.spy.active(), 0);
    EXPECT_TRUE(s.changes.isEmpty());

    ScrollNote sideways;
    sideways.kind = ScrollNote::Kind::update;
    sideways.axis = Qt::Horizontal;
    // 5000 of 5000 would count as the end of the list and select the last section if the axis were
    // ignored.
    sideways.offset = 5000;
    sideways.maxExtent = 5000;
    sideways.viewport = s.area->viewport();
    s.spy.onScroll(sideways);
    EXPECT_EQ(s.spy.active(), 0);
}

TEST_F(SectionSpyTest, TheRailHighlightsTheActiveEntryAndATapAsksForItsSection)
{
    QList<RailSection> sections;
    // The label callbacks keep just the pointer, which is enough because string literals live as
    // long as the program.
    for (const char *name : {"Summary", "Standings", "Rounds", "Players"})
        sections.append({[name] { return QString::fromLatin1(name); }, QStringLiteral("dashboard_rounded"), {}, {}});
    QList<int> asked;
    SectionRail rail(sections, 1, [&asked](int i) { asked.append(i); });
    rail.resize(rail.width(), 480);
    rail.show();
    QApplication::processEvents();
    EXPECT_EQ(rail.width(), 84);
    ASSERT_EQ(rail.count(), 4);
    EXPECT_TRUE(rail.item(1)->isSelected());
    EXPECT_FALSE(rail.item(2)->isSelected());
    QTest::mouseClick(rail.item(2), Qt::LeftButton, {}, rail.item(2)->rect().center());
    EXPECT_EQ(asked, QList<int>{2});
    rail.setActive(2);
    EXPECT_TRUE(rail.item(2)->isSelected());
    EXPECT_FALSE(rail.item(1)->isSelected());
    // The entries are spread over the height.
    const int first = rail.item(0)->mapTo(&rail, QPoint()).y();
    const int last = rail.item(3)->mapTo(&rail, QPoint()).y();
    EXPECT_GT(last - first, 240);
}

} // namespace section_spy_test
