// The group standings panel: its rules as tables (order, shared ranks, uncertain projections,
// counts, cut lines, bar zones, texts in three languages), then the panel under real events (the
// view switch, the jump to the own row, the explanation dialog, hover repaints).

#include "core/l10n.h"
#include "support/overlay_window.h"
#include "support/paint_recorder.h"
#include "ui/design/animation.h"
#include "ui/design/motion.h"
#include "ui/hub/hub_segmented.h"
#include "services/ranked/ranked_group_logic.h"
#include "ui/ranked/ranked_group_panel.h"
#include "ui/widgets/pressable.h"
#include "ui/widgets/text_button.h"
#include "ui/widgets/text_label.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace ranked_group_panel_test {

namespace {

using namespace ranked_league_screen;
using ranked_group::Inputs;
using ranked_group::Zone;

// The defaults of 30 attacks and 8 defenses leave nothing to play under the cap of 30 that
// sixMembers() sets. A member built without them is therefore neither uncertain nor still active,
// and the tests pass other numbers to make one so.
RankedStanding member(const char *tag, qint64 trophies, qint64 projected, qint64 attacks = 30, qint64 defenses = 8)
{
    RankedStanding s;
    s.tag = QString::fromLatin1(tag);
    s.name = QStringLiteral("Name %1").arg(s.tag);
    s.trophies = trophies;
    s.projected = projected;
    s.attacks = attacks;
    s.defenses = defenses;
    return s;
}

QStringList tagsOf(const QList<RankedStanding> &list)
{
    QStringList out;
    for (const RankedStanding &s : list)
        out << s.tag;
    return out;
}

// Six members; #C is the player. Now: A 100, C 90, B 90, D 80, E 70, F 10; at the end the order turns.
Inputs sixMembers()
{
    Inputs in;
    // B and C tie at 90 so that shared ranks and the order within a tie can be checked. The
    // projections 120, 200, 150, 160, 90 and 60 sort to B, D, C, A, E, F. Under the cap of 30, B
    // has 20 attacks left, D 16, E 15 and F 30, while A and C have none. Many expected values
    // below come from these numbers, so a change here moves them.
    in.standings = {member("#A", 100, 120), member("#B", 90, 200, 10), member("#C", 90, 150),
                    member("#D", 80, 160, 14), member("#E", 70, 90, 15), member("#F", 10, 60, 0, 1)};
    // Lower case and without the '#', unlike the "#C" of the standing: the tests that expect #C as
    // the own row also check that the two forms match.
    in.playerTag = QStringLiteral("c");
    in.battleCap = 30;
    in.promotionSlots = 2;
    // Safe slots are counted from the top of the order, not from the promotion line: 4 of 6
    // members are safe, so 6 - 4 = 2 are demoted.
    in.safeSlots = 4;
    return in;
}

class GroupLogic : public ::testing::Test {
protected:
    // English texts whatever the test before left.
    void SetUp() override { L10n::setLang(QStringLiteral("en")); }
    // The language is global, and TextsInThreeLanguages can stop at an ASSERT with Portuguese or
    // Spanish in force. Resetting it here keeps that from reaching tests outside this fixture.
    void TearDown() override { L10n::setLang(QStringLiteral("en")); }
};

} // namespace

TEST_F(GroupLogic, OrdersByValueThenTagAndSharesRanks)
{
    const Inputs in = sixMembers();
    const QList<RankedStanding> now = ranked_group::ordered(in.standings, false);
    EXPECT_EQ(tagsOf(now), (QStringList{"#A", "#B", "#C", "#D", "#E", "#F"}));
    // Tied rows share the rank of the first of them and the next rank skips: B and C are both 2,
    // so D is 4, not 3. The flag must be the one the list was ordered with, because ties are
    // looked for in that same value.
    EXPECT_EQ(ranked_group::ranks(now, false), (QList<int>{1, 2, 2, 4, 5, 6}));
    const QList<RankedStanding> end = ranked_group::ordered(in.standings, true);
    EXPECT_EQ(tagsOf(end), (QStringList{"#B", "#D", "#C", "#A", "#E", "#F"}));
    EXPECT_EQ(ranked_group::ranks(end, true), (QList<int>{1, 2, 3, 4, 5, 6}));
    // The ordinal sign is expected even with English set.
    EXPECT_EQ(ranked_group::rankText(2), QStringLiteral("2º"));
}

TEST_F(GroupLogic, UncertainNeedsMoreThanHalfTheCapLeftAtTheEndOfSeason)
{
    Inputs in = sixMembers();
    // Half of the cap of 30 is 15. With 14 attacks made, 30 - 14 = 16 are left, which is more than
    // half; with 15 made exactly 15 are left, which is not. The two members stand on either side
    // of that limit.
    const RankedStanding sixteenLeft = member("#X", 1, 1, 14);
    const RankedStanding fifteenLeft = member("#Y", 1, 1, 15);
    EXPECT_TRUE(ranked_group::uncertain(in, sixteenLeft, true));
    EXPECT_FALSE(ranked_group::uncertain(in, fifteenLeft, true));
    EXPECT_FALSE(ranked_group::uncertain(in, sixteenLeft, false)) << "never in the Now view";
    RankedStanding own = sixteenLeft;
    // Only the tag changes, so the different answer comes from the match with the player's tag
    // alone.
    own.tag = QStringLiteral("#C");
    EXPECT_FALSE(ranked_group::uncertain(in, own, true)) << "never on the own row";
    in.preparing = true;
    EXPECT_FALSE(ranked_group::uncertain(in, sixteenLeft, true)) << "never in a group in preparation";
    in.preparing = false;
    // Without a cap no number of attacks left can be worked out. The flag is then off, and the
    // status line says the attacks are done although this member has made just 14.
    in.battleCap = 0;
    EXPECT_FALSE(ranked_group::uncertain(in, sixteenLeft, true));
    EXPECT_EQ(ranked_group::statusLine(in, sixteenLeft, true), QStringLiteral("attacks done · 8 defenses"));
}

TEST_F(GroupLogic, CountsLinesAndZonesFollowTheSlots)
{
    Inputs in = sixMembers();
    ranked_group::Counts c = ranked_group::counts(in);
    EXPECT_EQ(c.members, 6);
    EXPECT_EQ(c.promote, 2);
    EXPECT_EQ(c.demoted, 2);
    EXPECT_EQ(c.stillActive, 4) << "B (20 left), D (16), E (15), F (30)";
    // Both functions return how many rows stand above the line, counted from one. The list's
    // cutLines() gives the index of the row before the line instead, so the same 2 and 4 appear
    // there as 1 and 3.
    EXPECT_EQ(ranked_group::promotionLineAfter(in), 2);
    EXPECT_EQ(ranked_group::demotionLineAfter(in), 4);

    // barZone() takes a position along with the row, so the rows must come from an ordered list.
    // The position picks the zone: indexes 0 and 1 are promoted, 2 and 3 are safe, 4 and 5 are
    // demoted. The own row overrides this, which is why index 2 shows as own and not as safe.
    const QList<RankedStanding> now = ranked_group::ordered(in.standings, false);
    QList<Zone> zones;
    for (int i = 0; i < now.size(); ++i)
        zones << ranked_group::barZone(in, i, now[i]);
    // B and C tie at 90: B sits above the promotion line by tag, C is the own bar.
    EXPECT_EQ(zones, (QList<Zone>{Zone::promote, Zone::promote, Zone::own, Zone::safe, Zone::demote, Zone::demote}));

    // An empty input means the group has no such slots; an empty expected line means that none is
    // drawn. The demoted count is a plain number, 0 when nobody goes down.
    struct Case {
        std::optional<qint64> promotion, safe;
        std::optional<int> promotionLine, demotionLine;
        qint64 demoted;
    };
    const Case cases[] = {
        {6, 4, 6, 4, 2},                       // promotion equal to the group: the line follows the last row
        {7, 4, std::nullopt, 4, 2},            // larger than the group: no line
        {2, 6, 2, std::nullopt, 0},            // safe slots at the group size: no demotion
        {2, std::nullopt, 2, std::nullopt, 0}, // no safe slots
        {std::nullopt, 4, std::nullopt, 4, 2},
    };
    // Each case sets both slots, so nothing carries over from the case before. The same Inputs
    // object stays in use after the loop, and the checks there set the slots again for themselves.
    for (const Case &k : cases) {
        in.promotionSlots = k.promotion;
        in.safeSlots = k.safe;
        EXPECT_EQ(ranked_group::promotionLineAfter(in), k.promotionLine);
        EXPECT_EQ(ranked_group::demotionLineAfter(in), k.demotionLine);
        EXPECT_EQ(ranked_group::counts(in).demoted, k.demoted);
    }
    // Seven slots for six members give no promotion line, yet the bars still count as promoted,
    // all but the own one at index 2. A bar's zone depends on the slots, not on whether a line is
    // drawn.
    in.promotionSlots = 7;
    in.safeSlots = std::nullopt;
    for (int i = 0; i < now.size(); ++i)
        EXPECT_EQ(ranked_group::barZone(in, i, now[i]), i == 2 ? Zone::own : Zone::promote);
    in.promotionSlots = std::nullopt;
    EXPECT_EQ(ranked_group::barZone(in, 5, now[5]), Zone::safe) << "no safe slots: grey beyond the promotion zone";
    // With no cap nobody has attacks left to count, not even F with none made.
    in.battleCap = 0;
    EXPECT_EQ(ranked_group::counts(in).stillActive, 0);
}

TEST_F(GroupLogic, BarFractionsAgainstTheFirstValue)
{
    Inputs in = sixMembers();
    const QList<qreal> f = ranked_group::barFractions(ranked_group::ordered(in.standings, false), false);
    // Each value is divided by the first one, here 100. The exact comparison holds for a single
    // division, since 90 / 100 rounds to the same double as the literal 0.9; a fraction worked out
    // in more steps could miss it by the last bit.
    EXPECT_EQ(f, (QList<qreal>{1.0, 0.9, 0.9, 0.8, 0.7, 0.1}));
    // With every value at -5 a plain ratio would be -5 / -5 = 1 and draw full bars. A first value
    // that is not positive has to give 0 for all rows.
    for (RankedStanding &s : in.standings)
        s.trophies = -5;
    for (qreal v : ranked_group::barFractions(ranked_group::ordered(in.standings, false), false))
        EXPECT_EQ(v, 0.0);
}

TEST_F(GroupLogic, SourcesLegendAndAveragesLine)
{
    QList<RankedStanding> list = sixMembers().standings;
    // Rows without a source add nothing to the legend, so a list with none has no legend at all.
    EXPECT_TRUE(ranked_group::sourceLegend(list).isEmpty());
    list[0].source = QStringLiteral("group");
    list[1].source = QStringLiteral("week");
    list[2].source = QStringLiteral("week");
    list[3].source = QStringLiteral("other");
    // One row has the group source, two have the week source and one has a source without a name.
    // The week line is expected first although a group row leads the list, and "other" gets no
    // line.
    const QList<ranked_group::LegendLine> legend = ranked_group::sourceLegend(list);
    ASSERT_EQ(legend.size(), 2);
    EXPECT_EQ(legend[0].text, QStringLiteral("this week's averages · 2"));
    EXPECT_EQ(legend[0].icon, QStringLiteral("today"));
    EXPECT_EQ(legend[1].text, QStringLiteral("group average (no data on them) · 1"));
    EXPECT_TRUE(ranked_group::sourceName(QStringLiteral("other")).isEmpty());
    EXPECT_TRUE(ranked_group::sourceIcon(std::nullopt).isEmpty());

    // A copy of a row with the week source but no averages yet. The source alone is not enough for
    // hasAverages().
    RankedStanding s = list[1];
    EXPECT_FALSE(ranked_group::hasAverages(s));
    s.avgAttack = 31.25;
    s.avgDefense = 12;
    EXPECT_TRUE(ranked_group::hasAverages(s));
    // 31.25 is exact in binary and lies halfway between 31.2 and 31.3, so this also fixes that
    // halves round up. The whole number 12 still shows one decimal.
    EXPECT_EQ(ranked_group::averagesAccessible(s), QStringLiteral("31.3 trophies per attack, 12.0 per defense"));
    // The numbers stay but the source is now the group's average, which does not count as the
    // member's own averages.
    s.source = QStringLiteral("group");
    EXPECT_FALSE(ranked_group::hasAverages(s));
}

TEST_F(GroupLogic, TextsInThreeLanguages)
{
    Inputs in = sixMembers();
    // 29 of 30 attacks and a single defense bring out both singular forms. The other member has 30
    // - 10 = 20 left, more than the half of 15, so its line has the plurals and the uncertain
    // mark. Neither tag is the player's, which would suppress that mark.
    const RankedStanding one = member("#Q", 1, 1, 29, 1);
    const RankedStanding many = member("#R", 1, 1, 10, 3);
    struct Case {
        // The last two are fragments looked for in the second and fifth step of the explanation;
        // the others must equal the whole text. They hold accented letters as UTF-8, so they are
        // read with fromUtf8, not fromLatin1.
        const char *lang, *heading, *oneLeft, *manyLeft, *promote, *step2, *step5;
    };
    const Case cases[] = {
        {"en", "All 6 in the group", "1 attack left · 1 defense", "20 attacks left · 3 defenses · uncertain",
         "2 promote", "weekly limit (30)", "the top 2 are promoted"},
        {"pt", "Os 6 do grupo", "faltam 1 ataque · 1 defesa", "faltam 20 ataques · 3 defesas · incerta", "sobem 2",
         "limite da semana (30)", "sobem os 2 primeiros"},
        {"es", "Los 6 del grupo", "faltan 1 ataque · 1 defensa", "faltan 20 ataques · 3 defensas · incierta",
         "ascienden 2", "límite semanal (30)", "ascienden los 2 primeros"},
    };
    for (const Case &k : cases) {
        // Set before any text is asked for, as each text is built in the language in force at the
        // call.
        L10n::setLang(QString::fromLatin1(k.lang));
        SCOPED_TRACE(k.lang);
        EXPECT_EQ(ranked_group::heading(6), QString::fromUtf8(k.heading));
        EXPECT_EQ(ranked_group::statusLine(in, one, true), QString::fromUtf8(k.oneLeft));
        EXPECT_EQ(ranked_group::statusLine(in, many, true), QString::fromUtf8(k.manyLeft));
        EXPECT_EQ(ranked_group::promoteText(2), QString::fromUtf8(k.promote));
        const QList<ranked_group::Step> steps = ranked_group::howSteps(30, 2);
        ASSERT_EQ(steps.size(), 5);
        EXPECT_TRUE(steps[1].body.contains(QString::fromUtf8(k.step2))) << steps[1].body.toStdString();
        EXPECT_TRUE(steps[4].body.contains(QString::fromUtf8(k.step5))) << steps[4].body.toStdString();
        // Without promotion slots the fifth step must leave the number out rather than show an old
        // or default one.
        EXPECT_FALSE(ranked_group::howSteps(30, std::nullopt)[4].body.contains(QStringLiteral("2")));
        EXPECT_TRUE(ranked_group::explanationLine().contains(QLatin1Char('"')));
    }
    L10n::setLang(QStringLiteral("en"));
    // A cap of zero is still printed as a number in the second step.
    EXPECT_TRUE(ranked_group::howSteps(0, 2)[1].body.contains(QStringLiteral("(0)")));
}

namespace {

class GroupPanel : public ::testing::Test, public testsupport::OverlayWindow {
protected:
    void SetUp() override
    {
        // With reduced motion a jump ends within the event processing that follows it, so the
        // tests can read the final position. The test of the animation itself lifts this override.
        motion::setReducedOverride(true);
        L10n::setLang(QStringLiteral("en"));
    }
    void TearDown() override { motion::setReducedOverride(std::nullopt); }

    // The panel in a scroll area of the window.
    RankedGroupPanel *shownPanel(Inputs in, QSize size = {640, 480})
    {
        // The window comes first because the scroll area takes its parent and its size from
        // content.
        showWindow(size);
        area = new QScrollArea(content);
        area->setGeometry(content->rect());
        area->setWidgetResizable(true);
        // Opening a row only records the tag, so a test can check which rows were opened and in
        // what order. setWidget() below makes the scroll area the owner of the panel, so no test
        // deletes it.
        auto *panel = new RankedGroupPanel(std::move(in), [this](const QString &tag) { opened << tag; });
        area->setWidget(panel);
        area->show();
        // Lets the layout run, since row positions and the scroll range are read right after this
        // returns.
        QApplication::processEvents();
        return panel;
    }

    // Reads the rows held by the list widget rather than the inputs, so it shows the order the
    // panel really passed on.
    static QStringList listedTags(const RankedGroupPanel *panel)
    {
        QStringList out;
        for (const GroupStandingsList::Row &r : panel->list()->rows())
            out << r.standing.tag;
        return out;
    }

    QScrollArea *area = nullptr;
    QStringList opened;
};

// Enough rows to need scrolling. Trophies fall by 10 a row, so member i stands at index i in the
// Now view. As 37 and 100 share no factor, (i * 37) % 100 takes each value from 0 to 99 once: the
// projections are all different but in another order, for example 6000 - 370 = 5630 for member 1.
Inputs hundredMembers()
{
    Inputs in;
    for (int i = 0; i < 100; ++i) {
        // Padding to three digits turns 7 into "#P007", so the tags sort as the numbers do. The
        // temporary byte array lives until the end of the whole statement, and member() copies the
        // text into a QString before that.
        RankedStanding s = member(QStringLiteral("#P%1").arg(i, 3, 10, QLatin1Char('0')).toLatin1().constData(),
                                  6000 - i * 10, 6000 - ((i * 37) % 100) * 10, i % 31, i % 9);
        if (i % 3 == 0) {
            s.avgAttack = 30.5;
            s.avgDefense = 11.2;
            s.source = QStringLiteral("week");
        }
        in.standings << s;
    }
    // In the Now view this is index 80, the first row below the 80 safe slots and far enough down
    // that the panel has to scroll to it.
    in.playerTag = QStringLiteral("#P080");
    in.battleCap = 30;
    in.promotionSlots = 10;
    in.safeSlots = 80;
    return in;
}

} // namespace

TEST_F(GroupPanel, TheSelectorReordersAndShowsTheEndOfSeasonParts)
{
    RankedGroupPanel *panel = shownPanel(sixMembers());
    EXPECT_FALSE(panel->atEnd());
    EXPECT_EQ(listedTags(panel), (QStringList{"#A", "#B", "#C", "#D", "#E", "#F"}));
    EXPECT_FALSE(panel->infoButton()->isVisible());
    EXPECT_FALSE(panel->explanation()->isVisible());
    const QList<std::pair<QString, int>> lines = panel->list()->cutLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], (std::pair<QString, int>{QStringLiteral("Promotion line"), 1}));
    EXPECT_EQ(lines[1], (std::pair<QString, int>{QStringLiteral("Demotion line"), 3}));

    // A real click on the segment, not setAtEnd(), so the path from the selector to the panel is
    // covered as well. Segment 0 is Now and segment 1 is the end of the season.
    QTest::mouseClick(panel->selector()->segment(1), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(panel->atEnd());
    EXPECT_EQ(listedTags(panel), (QStringList{"#B", "#D", "#C", "#A", "#E", "#F"}));
    EXPECT_TRUE(panel->infoButton()->isVisible());
    EXPECT_TRUE(panel->explanation()->isVisible());
    // Taken after the switch and used only until the click back to Now, which reorders the list.
    const QList<GroupStandingsList::Row> &rows = panel->list()->rows();
    EXPECT_TRUE(rows[0].uncertain) << "B has 20 of 30 left";
    EXPECT_TRUE(rows[1].uncertain) << "D has 16 left";
    EXPECT_FALSE(rows[4].uncertain) << "E has 15 left";
    // At the end of the season a row's value is its projection: B leads with 200, and its bar is
    // full because the bars are measured against the first row.
    EXPECT_EQ(rows[0].value, 200);
    EXPECT_EQ(panel->bars()->fractions().first(), 1.0);

    QTest::mouseClick(panel->selector()->segment(0), Qt::LeftButton);
    EXPECT_FALSE(panel->atEnd());
    EXPECT_EQ(listedTags(panel).first(), QStringLiteral("#A"));
}

TEST_F(GroupPanel, EveryActionIsReachedByTabAndRunsOnTheKeyboard)
{
    RankedGroupPanel *panel = shownPanel(sixMembers(), {640, 1400});
    panel->selector()->segment(0)->setFocus(Qt::TabFocusReason);
    QWidget *w = QApplication::focusWidget();
    ASSERT_EQ(w, panel->selector()->segment(0));
    QTest::keyClick(w, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), panel->selector()->segment(1));
    // The switch has to come before the next Tab: the info button is hidden in the Now view, and a
    // hidden widget takes no focus.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QApplication::processEvents();
    EXPECT_TRUE(panel->atEnd());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), panel->infoButton());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), panel->myPositionButton());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), panel->list());
    // No arrow key comes first, so this also checks that the list starts on its first row when the
    // focus arrives.
    QTest::keyClick(panel->list(), Qt::Key_Return);
    EXPECT_EQ(opened, QStringList{QStringLiteral("#B")}) << "the first row at the end of season";
}

TEST_F(GroupPanel, APreparingGroupOpensAtTheEndWithoutUncertainFlagsAndKeepsTheViewOnNewInputs)
{
    Inputs in = sixMembers();
    in.preparing = true;
    RankedGroupPanel *panel = shownPanel(in);
    EXPECT_TRUE(panel->atEnd());
    EXPECT_FALSE(panel->explanation()->isVisible());
    // B has 20 of its 30 attacks left and would be marked in a running group; preparation alone
    // turns the mark off.
    for (const GroupStandingsList::Row &r : panel->list()->rows())
        EXPECT_FALSE(r.uncertain);
    in.preparing = false;
    // The view is switched first, so the new inputs arrive while the panel stands at Now. The list
    // has to follow the current trophies again, with #A in front instead of #B.
    panel->setAtEnd(false);
    panel->setInputs(in);
    EXPECT_FALSE(panel->atEnd()) << "the view survives a rebuild";
    EXPECT_EQ(listedTags(panel).first(), QStringLiteral("#A"));
}

TEST_F(GroupPanel, RowsOpenRivalsButNotTheOwnRow)
{
    RankedGroupPanel *panel = shownPanel(sixMembers());
    GroupStandingsList *list = panel->list();
    // rowRect() is in the list's own coordinates, which is what mouseClick expects. Index 1 is #B
    // in the Now view; the click on the own row must add nothing to opened.
    QTest::mouseClick(list, Qt::LeftButton, {}, list->rowRect(1).center().toPoint());
    QTest::mouseClick(list, Qt::LeftButton, {}, list->rowRect(list->ownIndex()).center().toPoint());
    EXPECT_EQ(opened, QStringList{QStringLiteral("#B")});
    list->setFocus(Qt::TabFocusReason);
    // Counted from the first row, three steps end on index 3, which is #D, so the own row at index
    // 2 takes up a step although it cannot be opened.
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(opened, (QStringList{QStringLiteral("#B"), QStringLiteral("#D")}));
}

TEST_F(GroupPanel, MyPositionScrollsTheOwnRowToFortyPercentOfTheView)
{
    RankedGroupPanel *panel = shownPanel(hundredMembers(), {640, 600});
    // Without a scroll range the jump would have nothing to move and the checks below would mean
    // nothing.
    ASSERT_GT(area->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(area->verticalScrollBar()->value(), 0);
    panel->myPositionButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(panel->myPositionButton(), Qt::Key_Space);
    QApplication::processEvents();
    const int value = area->verticalScrollBar()->value();
    EXPECT_GT(value, 0);
    const QRectF row = panel->list()->rowRect(panel->list()->ownIndex());
    // Mapped to the viewport, the position already includes the scrolling: it gets smaller as the
    // bar moves down.
    const int rowTopInView = panel->list()->mapTo(area->viewport(), row.topLeft().toPoint()).y();
    // The share applies to the height left over beside the row. With a view of 600 and a row of
    // 50, for example, the top would stand at 0.4 * 550 = 220. The two pixels of tolerance absorb
    // rounding to whole pixels.
    const double expected = 0.4 * (area->viewport()->height() - row.height());
    EXPECT_NEAR(rowTopInView, expected, 2.0);

    // Without the player in the group nothing moves.
    Inputs stranger = hundredMembers();
    stranger.playerTag = QStringLiteral("#NOBODY");
    panel->setInputs(stranger);
    QApplication::processEvents();
    // The jump before left the view far down, so it is put back to the top to make any movement
    // visible.
    area->verticalScrollBar()->setValue(0);
    panel->goToMine();
    QApplication::processEvents();
    EXPECT_EQ(area->verticalScrollBar()->value(), 0);
    EXPECT_EQ(panel->list()->ownIndex(), -1);
}

TEST_F(GroupPanel, MyPositionAnimatesOverItsDurationWhenMotionIsAllowed)
{
    motion::setReducedOverride(false);
    // From here time moves only through advanceForTesting(), so the midway position does not
    // depend on the speed of the machine.
    AnimationDriver::setManualTimeForTesting(true);
    RankedGroupPanel *panel = shownPanel(hundredMembers(), {640, 600});
    // Read before the jump starts, so that the end position is known independently of the
    // animation.
    const std::optional<int> target = panel->mineScrollTarget(area);
    ASSERT_TRUE(target);
    panel->goToMine();
    AnimationDriver::advanceForTesting(100);
    QApplication::processEvents();
    const int midway = area->verticalScrollBar()->value();
    EXPECT_GT(midway, 0);
    EXPECT_LT(midway, *target);
    // 400 ms in all. The end must be hit exactly, with no tolerance as in the test without
    // animation.
    AnimationDriver::advanceForTesting(300);
    QApplication::processEvents();
    EXPECT_EQ(area->verticalScrollBar()->value(), *target);
    // The manual clock is static and would outlast this test; the fixture's TearDown resets only
    // the motion override.
    AnimationDriver::setManualTimeForTesting(false);
}

TEST_F(GroupPanel, TheHowDialogFillsInTheCapAndThePromotionSlots)
{
    Inputs in = sixMembers();
    // Both numbers differ from those of sixMembers(), 30 and 2, so the dialog can pass only with
    // the values of this panel.
    in.battleCap = 24;
    in.promotionSlots = 3;
    RankedGroupPanel *panel = shownPanel(in);
    // The info button appears only at the end of the season, so the view is switched before it
    // gets the focus.
    panel->setAtEnd(true);
    QApplication::processEvents();
    panel->infoButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(panel->infoButton(), Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_NE(host->topLayer(), nullptr);
    QStringList bodies;
    // The indexes below rely on the labels being found in the order of the steps.
    for (TextLabel *label : host->topLayer()->findChildren<TextLabel *>(QStringLiteral("how-step-body")))
        bodies << label->text();
    ASSERT_EQ(bodies.size(), 5);
    EXPECT_TRUE(bodies[1].contains(QStringLiteral("weekly limit (24)")));
    EXPECT_TRUE(bodies[4].contains(QStringLiteral("the top 3 are promoted")));
    auto *ok = host->topLayer()->findChild<TextButton *>(QStringLiteral("how-ok"));
    ASSERT_NE(ok, nullptr);
    QTest::mouseClick(ok, Qt::LeftButton, {}, ok->rect().center());
    QApplication::processEvents();
    // The closing layer may still be there for a while, so either state counts as closed.
    EXPECT_TRUE(host->topLayer() == nullptr || host->topLayer()->isClosing());
}

TEST_F(GroupPanel, HoverRepaintsOnlyTheRowsItLeavesAndEnters)
{
    RankedGroupPanel *panel = shownPanel(sixMembers(), {640, 1400});
    GroupStandingsList *list = panel->list();
    // The pointer enters the first row before the recorder is attached; otherwise the repaint of
    // that first entry would be counted too.
    QTest::mouseMove(list, list->rowRect(0).center().toPoint());
    QApplication::processEvents();
    testsupport::PaintRecorder paints(list);
    QTest::mouseMove(list, list->rowRect(0).center().toPoint() + QPoint(5, 0));
    QApplication::processEvents();
    EXPECT_EQ(paints.count(), 0) << "the same row stays hovered";
    QTest::mouseMove(list, list->rowRect(1).center().toPoint());
    QApplication::processEvents();
    EXPECT_EQ(list->hoveredIndex(), 1);
    // The two rows may be painted in one event or in several, so only the area matters: the loop
    // joins all painted rectangles into one.
    ASSERT_GE(paints.count(), 1);
    QRect painted;
    for (const QRect &r : paints.rects())
        painted |= r;
    // toAlignedRect() rounds outwards to whole pixels, and one more pixel on each side allows for
    // edges. The third row is shrunk by two in the next check, so that merely touching its border
    // does not count as painting it.
    const QRect both = (list->rowRect(0) | list->rowRect(1)).toAlignedRect().adjusted(-1, -1, 1, 1);
    EXPECT_TRUE(both.contains(painted)) << "only the row left and the row entered";
    EXPECT_FALSE(painted.intersects(list->rowRect(2).toAlignedRect().adjusted(2, 2, -2, -2)));
}
} // namespace ranked_group_panel_test
