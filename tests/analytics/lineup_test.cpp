// The lineup simulator: the figures of a lineup, presets, the bench, swaps and removals with their
// change labels, compare mode's winners, and the figure grid's widths; the card driven by clicks.

#include "core/l10n.h"
#include "ui/analytics/kpi_grid.h"
#include "ui/analytics/lineup_model.h"
#include "ui/analytics/lineup_simulator_card.h"
#include "ui/analytics/visual_analytics_widgets.h"
#include "ui/design/animation.h"
#include "ui/design/hub.h"
#include "ui/design/motion.h"
#include "ui/widgets/text_label.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QVBoxLayout>

namespace lineup_test {

namespace {

using lineup_model::LineupStats;
using lineup_model::Side;

// Each test runs in English because several expectations compare literal interface text, such as
// "+1 on bench" and "Swapping Member 0:".
class LineupTest : public ::testing::Test {
protected:
    void SetUp() override { L10n::setLang(QStringLiteral("en")); }
    // This sets Portuguese outright instead of restoring the language found before, so whatever
    // runs next in the process starts from "pt".
    void TearDown() override { L10n::setLang(QStringLiteral("pt")); }
};

// Builds a member whose tag "#M<i>" is the handle the tests select, remove and look up by. The
// destruction of 80 is on a percentage scale, which matters for how the hit rate is read. The fail
// count is not set here; tests about fails set it themselves.
ClanMemberScouting member(int i, double hitRate = 0.5, qint64 attacks = 4)
{
    ClanMemberScouting m;
    m.tag = QStringLiteral("#M%1").arg(i);
    m.name = QStringLiteral("Member %1").arg(i);
    m.attacks = attacks;
    m.wars = attacks;
    m.hitRate = hitRate;
    m.avgDestruction = 80;
    m.avgStars = 2.0;
    m.avgDurationSeconds = 120;
    return m;
}

// Hit rates fall by one point per index (0.90, 0.89, 0.88 and so on), so the list is already
// ranked, no two members tie, and the top n are exactly #M0 to #M(n-1).
QList<ClanMemberScouting> clan(int n)
{
    QList<ClanMemberScouting> out;
    for (int i = 0; i < n; ++i)
        out << member(i, 0.9 - 0.01 * i);
    return out;
}

// Finds descendants by type and optional object name; a null name matches any name.
// isVisibleTo(root) ignores whether root itself is on screen, and leaves out children hidden below
// it, which findChildren alone would count.
template <typename T>
QList<T *> visible(QWidget *root, const QString &name = QString())
{
    QList<T *> out;
    for (T *w : root->findChildren<T *>(name))
        if (w->isVisibleTo(root))
            out << w;
    return out;
}

} // namespace

TEST_F(LineupTest, FiguresOfALineup)
{
    // Average stars 2.5, 2.1, 1.9, 2.8 and one member without attacks, who counts 2.0.
    QList<ClanMemberScouting> five;
    const double avg[] = {2.5, 2.1, 1.9, 2.8};
    for (int i = 0; i < 4; ++i) {
        ClanMemberScouting m = member(i);
        m.avgStars = avg[i];
        // With four attacks each, 0 to 3 fails give fail rates of 0, 25, 50 and 75 percent.
        m.fails = i;
        five << m;
    }
    five << member(4, 0, 0);
    const LineupStats s = LineupStats::of(five);
    EXPECT_EQ(s.count, 5);
    // 2.5 + 2.1 + 1.9 + 2.8 + 2.0 = 11.3. Comparing the text at one decimal keeps floating-point
    // error in the sum out of the test.
    EXPECT_EQ(QString::number(s.expectedStars, 'f', 1), QStringLiteral("11.3"));
    // Fails per attack × 100 averaged over five, the member without attacks counting 0.
    EXPECT_NEAR(s.failRate, (0 + 25 + 50 + 75 + 0) / 5.0, 1e-9);
    // Four members at a hit rate of 0.5 count 50 each and the one without attacks counts 0, but
    // still divides: 200 / 5 = 40.
    EXPECT_NEAR(s.starEfficiency, (4 * 50 + 0) / 5.0, 1e-9);
    EXPECT_EQ(LineupChip::efficiencyText(five[4]), QStringLiteral("—"));
    EXPECT_EQ(LineupChip::holdText(five[4]), QStringLiteral("—"));
    // An empty lineup must give the default figures, so averaging may not divide by its zero
    // count.
    EXPECT_EQ(LineupStats::of({}), LineupStats());

    // Stored rates read as fractions or percentages, not clamped.
    struct Case {
        double hitRate, destruction, percent;
    };
    // The hit rate alone does not settle its scale: 1.03 beside a destruction of 80 is a fraction
    // and gives 103, while 1.03 beside 1.2 is already a percentage and stays 1.03.
    for (const Case c : {Case{0.98, 70, 98}, Case{1.03, 80, 103}, Case{1.03, 1.2, 1.03}, Case{61, 70, 61}}) {
        ClanMemberScouting m = member(0, c.hitRate);
        m.avgDestruction = c.destruction;
        EXPECT_NEAR(lineup_model::starEfficiency(m), c.percent, 1e-9) << c.hitRate;
    }
}

TEST_F(LineupTest, PresetsBenchAndSwaps)
{
    // A preset is offered once the clan has at least that many members: 9 gives only 5, while
    // exactly 10 adds the 10.
    EXPECT_EQ(lineup_model::presets(9), QList<int>({5}));
    EXPECT_EQ(lineup_model::presets(10), QList<int>({5, 10}));
    EXPECT_EQ(lineup_model::presets(15), QList<int>({5, 10, 15}));

    // Eighteen members split into the default lineup of five and a bench of thirteen. There are no
    // previous figures until the lineup first changes.
    Side side(clan(18));
    EXPECT_EQ(side.lineup().size(), 5);
    EXPECT_EQ(side.lineup().first().tag, QStringLiteral("#M0"));
    EXPECT_EQ(side.benchMembers().size(), 13);
    EXPECT_FALSE(side.previous().has_value());

    // A swap: the first lineup member out, the sixth member in; the previous figures are those before.
    const LineupStats before = side.stats();
    // The first tap only marks the member as going out; the selection changes when a bench member
    // is tapped.
    side.tapLineup(QStringLiteral("#M0"));
    ASSERT_TRUE(side.swapping().has_value());
    // hitWith is the change in star efficiency if this bench member took the marked one's place.
    // The lineup 90, 89, 88, 87, 86 averages 88; with 85 in for 90 it averages 87, so the result
    // is -1.
    const double delta = side.hitWith(side.benchMembers().first());
    EXPECT_NEAR(delta, (before.starEfficiency * 5 - 90 + 85) / 5 - before.starEfficiency, 1e-9);
    side.tapBench(QStringLiteral("#M5"));
    EXPECT_FALSE(side.swapTag().has_value());
    EXPECT_FALSE(side.selection().contains(QStringLiteral("#M0")));
    EXPECT_TRUE(side.selection().contains(QStringLiteral("#M5")));
    EXPECT_EQ(side.previous(), before);
    // Tapping the swapping chip again clears the swap without a change.
    side.tapLineup(QStringLiteral("#M1"));
    side.tapLineup(QStringLiteral("#M1"));
    EXPECT_FALSE(side.swapTag().has_value());
    EXPECT_EQ(side.previous(), before);

    // Without a swap a bench tap adds the member.
    side.tapBench(QStringLiteral("#M7"));
    EXPECT_EQ(side.lineup().size(), 6);
    side.selectTopN(10);
    EXPECT_EQ(side.lineup().size(), 10);
    // The previous figures are those just before the latest change: the lineup of six, not the
    // five from before the swap.
    EXPECT_EQ(side.previous()->count, 6);

    // The last member cannot be removed.
    Side one(clan(3));
    one.remove(QStringLiteral("#M0"));
    one.remove(QStringLiteral("#M1"));
    EXPECT_FALSE(one.canRemove());
    // The refusal has to sit in remove itself, since this call goes ahead although canRemove is
    // false.
    one.remove(QStringLiteral("#M2"));
    EXPECT_EQ(one.lineup().size(), 1);

    // A new list drops the vanished tags, and selects the first five again when none is left.
    side.setMembers(clan(4));
    // Of the ten selected, #M0 to #M3 survive. The lineup stays at four and is not filled up to
    // five, and the previous figures are dropped with the old list.
    EXPECT_EQ(side.lineup().size(), 4);
    EXPECT_FALSE(side.previous().has_value());
    QList<ClanMemberScouting> others;
    for (int i = 20; i < 27; ++i)
        others << member(i);
    // Tags #M20 to #M26 share nothing with the old selection, so the default five are chosen
    // again. Their hit rates are equal, and #M20, the first in the list, still leads.
    side.setMembers(others);
    EXPECT_EQ(side.lineup().size(), 5);
    EXPECT_EQ(side.lineup().first().tag, QStringLiteral("#M20"));
}

TEST_F(LineupTest, ChangeLabelsAndWinners)
{
    using visual_analytics_widgets::change;
    using visual_analytics_widgets::winner;
    // The old value comes first and the new one last. 50.0 and 50.04 both read 50.0 at one
    // decimal, so there is no label; 50.06 reads 50.1 and gets one.
    EXPECT_FALSE(change(50.0, &lineup_model::percent, true, 50.04));
    const auto rise = change(50.0, &lineup_model::percent, true, 50.06);
    ASSERT_TRUE(rise);
    EXPECT_EQ(rise->text, QStringLiteral("+0.1%"));
    EXPECT_EQ(rise->color, Hub::good());
    // With the flag false a lower figure is better, so a fall takes the good colour. The sign is
    // U+2212, not a hyphen.
    const auto fall = change(10.0, &lineup_model::percent, false, 9.94);
    ASSERT_TRUE(fall);
    EXPECT_EQ(fall->text, QStringLiteral("\u22120.1%"));
    EXPECT_EQ(fall->color, Hub::good());
    // A gap of 0.03 vanishes at one decimal and counts as a tie, so neither side is marked.
    // Otherwise the result is the index of the better side.
    EXPECT_FALSE(winner(61.23, 61.20, true));
    EXPECT_EQ(winner(61.30, 61.20, true), 0);
    EXPECT_EQ(winner(95, 100, false), 0);

    // A difference that rounds to 0.0 gives no text at all, rather than "+0.0".
    EXPECT_EQ(LineupChip::deltaText(0.04), QString());
    EXPECT_EQ(LineupChip::deltaText(0.06), QStringLiteral("+0.1"));
    EXPECT_EQ(LineupChip::deltaText(-0.26), QStringLiteral("\u22120.3"));
}

TEST_F(LineupTest, TheFigureGridStandsTwoByTwoBelow620)
{
    EXPECT_EQ(KpiGridLayout::rows(4, true), QList<QList<int>>({{0, 1, 2, 3}}));
    EXPECT_EQ(KpiGridLayout::rows(4, false), QList<QList<int>>({{0, 1}, {2, 3}}));
    // An odd count on a narrow grid gives the first box a row of its own and pairs the rest.
    EXPECT_EQ(KpiGridLayout::rows(3, false), QList<QList<int>>({{0}, {1, 2}}));
    QWidget host;
    auto *grid = new KpiGridLayout(620, &host);
    QList<QWidget *> boxes;
    for (int i = 0; i < 4; ++i) {
        boxes << new QWidget;
        // Minimum heights of 40, 50, 60 and 70 differ on purpose, so equal heights later show that
        // a row stretches its boxes to the tallest.
        boxes.last()->setMinimumHeight(40 + 10 * i);
        grid->addWidget(boxes.last());
    }
    // 619 is one pixel under the breakpoint, so two rows are expected; at 620 exactly the boxes
    // already stand in one, 70 high.
    grid->setGeometry(QRect(0, 0, 619, grid->heightForWidth(619)));
    EXPECT_EQ(boxes[0]->y(), boxes[1]->y());
    EXPECT_GT(boxes[2]->y(), boxes[0]->y());
    EXPECT_EQ(boxes[0]->height(), boxes[1]->height());
    grid->setGeometry(QRect(0, 0, 620, grid->heightForWidth(620)));
    for (QWidget *b : boxes) {
        EXPECT_EQ(b->y(), 0);
        EXPECT_EQ(b->height(), 70);
    }
}

TEST_F(LineupTest, TheCardFollowsRealClicks)
{
    LineupSimulatorCard card({clan(18), std::nullopt, std::nullopt, std::nullopt});
    card.resize(700, 900);
    card.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));
    QWidget *block = card.block(0);
    EXPECT_EQ(visible<LineupChip>(block, QStringLiteral("lineup_chip")).size(), 5);
    // The folded bench shows twelve of its thirteen chips; the toggle counts the one left over.
    EXPECT_EQ(visible<LineupChip>(block, QStringLiteral("bench_chip")).size(), 12);
    auto *more = block->findChild<QWidget *>(QStringLiteral("bench_toggle"));
    ASSERT_TRUE(more);
    EXPECT_EQ(static_cast<PillChip *>(more)->labelText(), QStringLiteral("+1 on bench"));
    QTest::mouseClick(more, Qt::LeftButton);
    // The block is fetched again after each click, so the test does not depend on earlier widgets
    // outliving the change.
    block = card.block(0);
    EXPECT_EQ(visible<LineupChip>(block, QStringLiteral("bench_chip")).size(), 13);
    EXPECT_EQ(static_cast<PillChip *>(block->findChild<QWidget *>(QStringLiteral("bench_toggle")))->labelText(),
              QStringLiteral("Show less"));

    // A lineup chip starts a swap; a bench chip finishes it, and every figure shows its change.
    QTest::mouseClick(visible<LineupChip>(block, QStringLiteral("lineup_chip")).first(), Qt::LeftButton);
    block = card.block(0);
    auto *hint = block->findChild<TextLabel *>(QStringLiteral("lineup_hint"));
    EXPECT_TRUE(hint->text().startsWith(QStringLiteral("Swapping Member 0:")));
    EXPECT_TRUE(visible<LineupChip>(block, QStringLiteral("lineup_chip")).first()->fields().swapping);
    const QList<LineupChip *> bench = visible<LineupChip>(block, QStringLiteral("bench_chip"));
    // The last bench chip is #M17, which is on show only because the bench was unfolded above.
    QTest::mouseClick(bench.last(), Qt::LeftButton, {}, QPoint(8, bench.last()->height() / 2));
    EXPECT_FALSE(card.side(0).swapTag().has_value());
    EXPECT_TRUE(card.side(0).selection().contains(QStringLiteral("#M17")));
    EXPECT_FALSE(visible<QWidget>(card.figures(), QStringLiteral("change_label")).isEmpty());

    // The close mark removes a member; keyboard focus and Delete do too.
    LineupChip *first = visible<LineupChip>(card.block(0), QStringLiteral("lineup_chip")).first();
    // closeRect is in the chip's own coordinates, which is also what mouseClick expects.
    const QPoint close = first->closeRect().center().toPoint();
    QTest::mouseClick(first, Qt::LeftButton, {}, close);
    EXPECT_EQ(card.side(0).lineup().size(), 4);
    LineupChip *next = visible<LineupChip>(card.block(0), QStringLiteral("lineup_chip")).first();
    next->setFocus(Qt::TabFocusReason);
    QTest::keyClick(next, Qt::Key_Delete);
    EXPECT_EQ(card.side(0).lineup().size(), 3);
    // Space on a preset selects the top ten.
    QWidget *top10 = card.block(0)->findChild<QWidget *>(QStringLiteral("lineup_preset_10"));
    ASSERT_TRUE(top10);
    top10->setFocus(Qt::TabFocusReason);
    QTest::keyClick(top10, Qt::Key_Space);
    EXPECT_EQ(card.side(0).lineup().size(), 10);
}

TEST_F(LineupTest, FailRateTurnsBadAbove15AndCompareModeMarksWinners)
{
    for (const auto &[fails, bad] : {std::pair<qint64, bool>{3, false}, std::pair<qint64, bool>{4, true}}) {
        // 20 attacks each: 3 fails are 15.0 %, 4 are 20 %.
        QList<ClanMemberScouting> ms;
        for (int i = 0; i < 5; ++i) {
            ClanMemberScouting m = member(i);
            m.attacks = 20;
            m.fails = fails;
            ms << m;
        }
        LineupSimulatorCard card({ms, std::nullopt, std::nullopt, std::nullopt});
        // The limit itself is not bad: 15.0 passes and only more turns the flag on. The figures
        // exist from construction, so the card need not be shown.
        EXPECT_EQ(card.figures()->findChild<QWidget *>(QStringLiteral("lineup_fail"))->property("bad").toBool(), bad) << fails;
    }

    QList<ClanMemberScouting> a = clan(6), b = clan(6);
    // The suffix keeps the two clans' tags apart. Only the hit rate differs, 88 against 68 on
    // average, so side 0 wins the first box and the second is a tie.
    for (ClanMemberScouting &m : b) {
        m.tag += QStringLiteral("B");
        m.hitRate -= 0.2;
    }
    LineupSimulatorCard card({a, b, QStringLiteral("Alpha"), QStringLiteral("Beta")});
    card.resize(900, 900);
    card.show();
    ASSERT_TRUE(card.compareMode());
    const QList<CompareKpiBox *> boxes = card.figures()->findChildren<CompareKpiBox *>();
    ASSERT_EQ(boxes.size(), 4);
    EXPECT_EQ(boxes[0]->winner(), 0);
    EXPECT_FALSE(boxes[1]->winner().has_value());
    EXPECT_TRUE(card.figures()->findChild<QWidget *>(QStringLiteral("lineup_score")));
    // A change of one side leaves the other's previous figures alone.
    card.selectTopN(1, 6);
    EXPECT_TRUE(card.side(1).previous().has_value());
    EXPECT_FALSE(card.side(0).previous().has_value());
    EXPECT_EQ(card.figures()->findChild<TextLabel *>(QStringLiteral("lineup_defences")), nullptr);
    // A change keeps the figure boxes and writes the new figures into them.
    const QList<CompareKpiBox *> kept = card.figures()->findChildren<CompareKpiBox *>();
    card.remove(0, a[0].tag);
    // Comparing the pointers shows that the same boxes stay in place, not equal-looking new ones.
    ASSERT_EQ(card.figures()->findChildren<CompareKpiBox *>(), kept);
    const QString efficiency = lineup_model::percent(card.side(0).stats().starEfficiency);
    EXPECT_TRUE(kept[0]->findChild<TextLabel *>(QStringLiteral("kpi_first"))->text().endsWith(efficiency)) << efficiency.toStdString();
    EXPECT_FALSE(visible<QWidget>(kept[0], QStringLiteral("change_label")).isEmpty()) << "the change since the last lineup";

    // An empty member list gives no card.
    LineupSimulatorCard empty({{}, std::nullopt, std::nullopt, std::nullopt});
    EXPECT_TRUE(empty.isHidden());
}

TEST_F(LineupTest, AChipThatChangesStateMovesItsFillOver150Ms)
{
    // The test moves the animation clock itself, so the fill can be checked partway without real
    // waiting.
    AnimationDriver::setManualTimeForTesting(true);
    for (const bool reduced : {false, true}) {
        motion::setReducedOverride(reduced);
        LineupSimulatorCard card({clan(8), std::nullopt, std::nullopt, std::nullopt});
        // Chips are looked up by tag each time, since a tap can move a member between bench and
        // lineup.
        const auto chipOf = [&card](const QString &tag) -> LineupChip * {
            for (LineupChip *c : card.block(0)->findChildren<LineupChip *>())
                if (c->fields().member.tag == tag)
                    return c;
            return nullptr;
        };
        ASSERT_EQ(chipOf(QStringLiteral("#M6"))->fill(), LineupChip::fillOf(false, false));
        card.tapBench(0, QStringLiteral("#M6"));
        LineupChip *moved = chipOf(QStringLiteral("#M6"));
        ASSERT_TRUE(moved->fields().selected);
        const QColor lineup = LineupChip::fillOf(true, false);
        if (reduced) {
            EXPECT_EQ(moved->fill(), lineup);
        } else {
            // The chip is already marked selected, but its fill still starts from the bench
            // colour.
            EXPECT_EQ(moved->fill(), LineupChip::fillOf(false, false));
            AnimationDriver::advanceForTesting(75);
            EXPECT_NE(moved->fill(), lineup);
            // 75 + 80 = 155 ms, just past the 150 ms the fill takes.
            AnimationDriver::advanceForTesting(80);
            EXPECT_EQ(moved->fill(), lineup);
        }
        // A chip that kept its state is drawn in its own fill at once.
        EXPECT_EQ(chipOf(QStringLiteral("#M0"))->fill(), lineup);
        // The swap mark fills the same way.
        card.tapLineup(0, QStringLiteral("#M1"));
        if (!reduced)
            AnimationDriver::advanceForTesting(200);
        EXPECT_EQ(chipOf(QStringLiteral("#M1"))->fill(), LineupChip::fillOf(true, true));
    }
    // Both settings live outside the card, so they are put back for the tests that follow.
    motion::setReducedOverride(std::nullopt);
    AnimationDriver::setManualTimeForTesting(false);
}

} // namespace lineup_test
