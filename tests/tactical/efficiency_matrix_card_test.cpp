// The efficiency matrix: its bands, geometry, texts and counters, and real clicks on the metric
// switch and on a cell, whose sheet lists the cell's first attacks.

#include "core/l10n.h"
#include "support/await_task.h"
#include "support/overlay_window.h"
#include "ui/design/hub.h"
#include "ui/design/motion.h"
#include "ui/tactical/tactical_efficiency_matrix_card.h"
#include "ui/widgets/text_label.h"

#include <gtest/gtest.h>

#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

namespace efficiency_matrix_card_test {

namespace {

using namespace efficiency_matrix;

// This value in either the army or the layout field makes a record untagged: derive() then counts
// it as left out and gives it no row, column or cell.
const QString kUntagged = TacticalAttackRecord::kUnclassified;

// Builds a record from just the fields a case cares about. All records share one war, and the tag
// is the name behind a #, so two records with the same player name are the same player.
TacticalAttackRecord rec(const QString &army, const QString &base, qint64 stars, double destruction = 80,
                         qint64 seconds = 100, const QString &player = QStringLiteral("Ana"))
{
    TacticalAttackRecord r;
    r.warKey = QStringLiteral("W");
    r.playerTag = QStringLiteral("#") + player;
    r.playerName = player;
    r.army = army;
    r.baseStyle = base;
    r.stars = stars;
    r.destruction = destruction;
    r.durationSeconds = seconds;
    return r;
}

// Language and reduced motion are process-wide settings, so the fixture sets both before each test
// and puts them back afterwards. The overlay window is there for tests that call showWindow(); the
// others leave it unused.
class EfficiencyMatrixTest : public ::testing::Test, public testsupport::OverlayWindow {
protected:
    void SetUp() override
    {
        L10n::setLang(QStringLiteral("en"));
        motion::setReducedOverride(true);
    }
    void TearDown() override
    {
        // The window goes first, then the deletions its widgets queued with deleteLater() are
        // carried out by hand, because no event loop runs between tests to do it.
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        L10n::setLang(QStringLiteral("pt"));
        motion::setReducedOverride(std::nullopt);
    }
};

TEST_F(EfficiencyMatrixTest, BandsGeometryAndRowHeights)
{
    // Each limit belongs to the better band. Star efficiency turns green at 75 and amber at 50,
    // destruction green at 90 and amber at 75, so the same 75.0 is green for one metric and amber
    // for the other.
    const struct {
        double value;
        bool destruction;
        Band band;
    } bands[] = {{75.0, false, Band::green}, {74.9, false, Band::amber}, {50.0, false, Band::amber},
                 {49.9, false, Band::red},   {90.0, true, Band::green},  {75.0, true, Band::amber},
                 {74.9, true, Band::red},    {100, true, Band::green}};
    for (const auto &c : bands)
        EXPECT_EQ(band(c.value, c.destruction), c.band) << c.value << " destruction " << c.destruction;
    EXPECT_EQ(bandTextColor(Band::green), Hub::good());
    EXPECT_EQ(bandTextColor(Band::red), Hub::bad());

    // Five columns sharing 600 - 26 - 145 = 429 px would get about 86 px each, below the 135 px
    // minimum. The table therefore grows to 26 + 145 + 5 × 135 = 846 px and scrolls.
    const TableGeometry narrow = tableGeometry(600, 5);
    EXPECT_EQ(narrow.rowHeader, 145);
    EXPECT_EQ(narrow.width, 846);
    EXPECT_EQ(narrow.column, 135);
    EXPECT_TRUE(narrow.scrolls);
    // With room to spare the columns share what is left, (1000 - 26 - 190) / 3 = 261.3 px, and the
    // table fills the width exactly.
    const TableGeometry wide = tableGeometry(1000, 3);
    EXPECT_EQ(wide.rowHeader, 190);
    EXPECT_EQ(wide.width, 1000);
    EXPECT_NEAR(wide.column, (1000 - 26 - 190) / 3.0, 1e-9);
    EXPECT_FALSE(wide.scrolls);
    // The row header changes width at exactly 700 px, with 700 itself on the wide side.
    EXPECT_EQ(tableGeometry(699.9, 1).rowHeader, 145);
    EXPECT_EQ(tableGeometry(700, 1).rowHeader, 190);

    // Rows stretch only in fullscreen with a known size, and stay between 54 and 96 px. Seven
    // armies get 88 px each, four reach the upper limit and twelve the lower one; zero armies must
    // also give 54 rather than divide by zero.
    const struct {
        bool fullscreen;
        std::optional<QSizeF> size;
        qsizetype armies;
        qreal height;
    } rows[] = {{false, QSizeF(800, 1000), 4, 54}, {true, std::nullopt, 4, 54},   {true, QSizeF(800, 1000), 4, 96},
                {true, QSizeF(800, 1000), 12, 54}, {true, QSizeF(800, 1000), 0, 54}, {true, QSizeF(800, 1000), 7, 88}};
    for (const auto &c : rows)
        EXPECT_EQ(rowHeight(c.fullscreen, c.size, c.armies), c.height) << c.armies << " armies";
}

TEST_F(EfficiencyMatrixTest, DerivedArmiesCellsAndTexts)
{
    // The last two records each lack one tag, which makes the two left out. "lalo" occurs only in
    // one of them, so it must not become a row.
    const MatrixData d = derive({rec(QStringLiteral("hybrid"), QStringLiteral("ring"), 3),
                                 rec(QStringLiteral("hybrid"), QStringLiteral("box"), 3),
                                 rec(QStringLiteral("hybrid"), QStringLiteral("box"), 2),
                                 rec(QStringLiteral("dragons"), QStringLiteral("ring"), 1),
                                 rec(QStringLiteral("lalo"), kUntagged, 3), rec(kUntagged, QStringLiteral("ring"), 3)});
    // Text order, not attack counts.
    EXPECT_EQ(d.armies, (QStringList{QStringLiteral("dragons"), QStringLiteral("hybrid")}));
    EXPECT_EQ(d.layouts, (QStringList{QStringLiteral("box"), QStringLiteral("ring")}));
    EXPECT_EQ(d.armyCounts.value(QStringLiteral("hybrid")), 3);
    EXPECT_EQ(d.leftOut, 2);
    // A pair without attacks has no entry in the map at all, so code that reads the cells must
    // test for the key.
    EXPECT_FALSE(d.cells.contains({QStringLiteral("dragons"), QStringLiteral("box")}));

    // Stars are 5 of a possible 9, or 55.6%, and destruction is 225 / 3 = 75.0%. The attack of 0
    // seconds counts in the average time: 330 / 3 = 110, where skipping it would give 165.
    const CellNumbers c = cellNumbers({rec(QStringLiteral("a"), QStringLiteral("b"), 3, 100, 150),
                                       rec(QStringLiteral("a"), QStringLiteral("b"), 2, 90, 0),
                                       rec(QStringLiteral("a"), QStringLiteral("b"), 0, 35, 180)});
    EXPECT_EQ(percentText(c.starEfficiency), QStringLiteral("55.6%"));
    EXPECT_EQ(band(c.starEfficiency, false), Band::amber);
    EXPECT_EQ(percentText(c.destruction), QStringLiteral("75.0%"));
    EXPECT_DOUBLE_EQ(c.avgTime, 110);
    EXPECT_EQ(conversionText(c), QStringLiteral("1×3★ · 1×2★ · 1×Fail"));
    EXPECT_EQ(countText(3), QStringLiteral("(3 atks)"));
    EXPECT_EQ(countText(1), QStringLiteral("(1 atk)"));
    // Destruction is rounded to a whole percent on this line, 87.5 becoming 88, while the matrix
    // percentages keep one decimal.
    EXPECT_EQ(attackLine(rec(QStringLiteral("a"), QStringLiteral("b"), 2, 87.5, 95)), QStringLiteral("2★ (88%) · 95s"));

    EXPECT_EQ(cap(QStringLiteral("ring-2")), QStringLiteral("Ring-2"));
    EXPECT_EQ(cap(QString()), QString());
    EXPECT_EQ(leftOutSentence(1), QStringLiteral("1 attack without army or layout left out of the matrix."));
    EXPECT_EQ(leftOutSentence(2), QStringLiteral("2 attacks without army or layout left out of the matrix."));
    // Texts are looked up in the language set at the time of the call, so one test can go through
    // several. Portuguese stays on for the decimal point check at the end.
    L10n::setLang(QStringLiteral("es"));
    EXPECT_EQ(leftOutSentence(1), QStringLiteral("1 ataque sin ejército o diseño quedan fuera de la matriz."));
    L10n::setLang(QStringLiteral("pt"));
    EXPECT_EQ(leftOutSentence(2), QStringLiteral("2 ataques sem exército ou layout ficam fora da matriz."));
    // Decimals keep a point in every language.
    EXPECT_EQ(percentText(55.56), QStringLiteral("55.6%"));
}

TEST_F(EfficiencyMatrixTest, CounterChipsByAttackCount)
{
    // The number of attacks alone picks the colour and the tooltip. Two triples in 11 attacks is
    // only 18% and still gets the good colour, while 50% of 2 attacks gets the warning one.
    const struct {
        qint64 attacks;
        qint64 triples;
        QColor colour;
        QString tooltip;
        QString text;
    } cases[] = {{2, 1, Hub::warn(), QStringLiteral("Few attacks: not a firm recommendation yet."), QStringLiteral("Super Bowler (50% · 2)")},
                 {4, 3, Hub::good(), QStringLiteral("small sample"), QStringLiteral("Super Bowler (75% · 4)")},
                 {11, 2, Hub::good(), QStringLiteral("medium sample"), QStringLiteral("Super Bowler (18% · 11)")},
                 {12, 12, Hub::good(), QStringLiteral("good sample"), QStringLiteral("Super Bowler (100% · 12)")}};
    for (const auto &c : cases) {
        tactical_insights::CounterPick pick;
        pick.base = QStringLiteral("ring");
        pick.bestArmy = QStringLiteral("super-bowler");
        pick.bestStat.attacks = c.attacks;
        pick.bestStat.triples = c.triples;
        EXPECT_EQ(counterColor(pick), c.colour) << c.attacks;
        EXPECT_EQ(counterTooltip(pick), c.tooltip) << c.attacks;
        EXPECT_EQ(counterText(pick), c.text) << c.attacks;
    }
}

// Nine attacks on one cell, more than its sheet lists. Destruction runs from 70 to 78 (mean 74)
// and time from 100 to 108 s (mean 104), so each average is a whole number that can be checked by
// hand.
QList<TacticalAttackRecord> nineOnRing()
{
    QList<TacticalAttackRecord> records;
    for (int i = 0; i < 9; ++i)
        records << rec(QStringLiteral("hybrid"), QStringLiteral("ring"), i % 4, 70 + i, 100 + i,
                       QStringLiteral("Player %1").arg(i));
    // A second army on a second layout makes the matrix two by two, with two filled cells and two
    // empty ones.
    records << rec(QStringLiteral("dragons"), QStringLiteral("box"), 3, 100, 90);
    return records;
}

// findChildren() also returns hidden widgets, so they are filtered out here. isVisibleTo(root)
// asks whether a widget would show if root did, which works whether or not root is on screen.
template <typename T>
QList<T *> visible(QWidget *root, const QString &name)
{
    QList<T *> out;
    for (T *w : root->findChildren<T *>(name))
        if (w->isVisibleTo(root))
            out << w;
    return out;
}

TEST_F(EfficiencyMatrixTest, SwitchAndCellClicksOpenTheSheet)
{
    showWindow({900, 900});
    auto *column = new QVBoxLayout(content);
    auto *card = new TacticalEfficiencyMatrixCard(nineOnRing());
    column->addWidget(card);
    column->addStretch(1);
    // The layout gives the card its real width only when events are processed; the geometry and
    // the cells are read after that.
    QApplication::processEvents();
    ASSERT_NE(card->table(), nullptr);
    EXPECT_EQ(card->geometry().rowHeader, 190);

    const QList<TextLabel *> values = visible<TextLabel>(card, QStringLiteral("matrix_cell_value"));
    ASSERT_EQ(values.size(), 2);
    // hybrid × ring: stars 0,1,2,3,0,1,2,3,0 = 12 of 27.
    QStringList texts;
    for (TextLabel *l : values)
        texts << l->text();
    // The order in which findChildren() returns the cells is no part of the check. The sort is by
    // text, which puts "100.0%" before "44.4%".
    texts.sort();
    EXPECT_EQ(texts, (QStringList{QStringLiteral("100.0%"), QStringLiteral("44.4%")}));
    // The two pairs that never occur are dashes that open nothing.
    EXPECT_EQ(visible<QWidget>(card, QStringLiteral("matrix_cell_empty")).size(), 2);

    // The named widget only wraps the segment, so the click is sent to the segment itself.
    QWidget *dest = card->findChild<QWidget *>(QStringLiteral("matrix_show_destruction"))->findChild<QWidget *>(QStringLiteral("mini_segment"));
    QTest::mouseClick(dest, Qt::LeftButton, {}, dest->rect().center());
    EXPECT_TRUE(card->showDestruction());
    QApplication::processEvents();
    // This has to be an ASSERT, because the next line indexes the list.
    ASSERT_EQ(visible<TextLabel>(card, QStringLiteral("matrix_diagnostics")).size(), 1);
    EXPECT_TRUE(visible<TextLabel>(card, QStringLiteral("matrix_diagnostics"))[0]->text().contains(QStringLiteral("Green ≥ 90%")));
    texts.clear();
    for (TextLabel *l : visible<TextLabel>(card, QStringLiteral("matrix_cell_value")))
        texts << l->text();
    texts.sort();
    EXPECT_EQ(texts, (QStringList{QStringLiteral("100.0%"), QStringLiteral("74.0%")}));

    // New records keep the switch.
    card->setRecords(nineOnRing());
    EXPECT_TRUE(card->showDestruction());
    QApplication::processEvents();

    // The cell is looked up after setRecords(), so the click goes to a cell that shows the new
    // records. The army alone identifies it, since hybrid has attacks on one layout only.
    QWidget *hybridRing = nullptr;
    for (QWidget *cell : visible<QWidget>(card, QStringLiteral("matrix_cell")))
        if (cell->property("army").toString() == QStringLiteral("hybrid"))
            hybridRing = cell;
    ASSERT_NE(hybridRing, nullptr);
    QTest::mouseClick(hybridRing, Qt::LeftButton, {}, hybridRing->rect().center());
    // The sheet opens in the overlay window, outside the card, and may take some turns of the
    // event loop to appear; hence the wait and the search from the window.
    ASSERT_TRUE(testsupport::spinUntil([this] { return window->findChild<QWidget *>(QStringLiteral("matrix_cell_sheet")); }));
    QWidget *sheet = window->findChild<QWidget *>(QStringLiteral("matrix_cell_sheet"));
    // The army is shown as recorded, while the layout gets a capital letter.
    EXPECT_EQ(sheet->findChild<TextLabel *>(QStringLiteral("matrix_sheet_title"))->text(), QStringLiteral("hybrid  ×  Ring"));
    // The sheet lists six of the cell's nine attacks.
    EXPECT_EQ(sheet->findChildren<TextLabel *>(QStringLiteral("matrix_sheet_attack")).size(), 6);
    // The badges are not sorted: their order, efficiency, destruction, time and conversion, is
    // part of the check. Attacks with 0 and with 1 star both count as Fail, three and two of them
    // here.
    QStringList badges;
    for (MiniStatBadge *b : sheet->findChildren<MiniStatBadge *>())
        badges << b->value();
    // Both numbers whatever the switch shows; the conversion counts all nine.
    EXPECT_EQ(badges, (QStringList{QStringLiteral("44.4%"), QStringLiteral("74.0%"), QStringLiteral("104s"),
                                   QStringLiteral("2×3★ · 2×2★ · 5×Fail")}));
}

TEST_F(EfficiencyMatrixTest, UntaggedOnlyAndNarrowScrollingTable)
{
    // The second record lacks both tags and still counts once, so two attacks are left out, not
    // three. This card has no parent, so it is shown as a window of its own.
    TacticalEfficiencyMatrixCard untagged({rec(QStringLiteral("hybrid"), kUntagged, 3), rec(kUntagged, kUntagged, 1)});
    untagged.resize(500, 600);
    untagged.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&untagged));
    EXPECT_TRUE(untagged.findChild<TextLabel *>(QStringLiteral("matrix_corner"))->isVisibleTo(&untagged));
    EXPECT_TRUE(untagged.findChild<TextLabel *>(QStringLiteral("matrix_none"))->isVisibleTo(&untagged));
    EXPECT_EQ(untagged.findChild<TextLabel *>(QStringLiteral("matrix_left_out"))->text(),
              QStringLiteral("2 attacks without army or layout left out of the matrix."));
    // The counters are not merely hidden: without a single tagged pair their widget does not
    // exist.
    EXPECT_EQ(untagged.findChild<QWidget *>(QStringLiteral("matrix_counters")), nullptr);

    QList<TacticalAttackRecord> five;
    // One army on five layouts gives five columns, the same case as the narrow geometry above.
    for (const char *base : {"a", "b", "c", "d", "e"})
        five << rec(QStringLiteral("hybrid"), QString::fromLatin1(base), 3);
    TacticalEfficiencyMatrixCard narrow(five);
    narrow.resize(640, 600);
    narrow.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&narrow));
    QApplication::processEvents();
    EXPECT_EQ(narrow.geometry().rowHeader, 145);
    // The table keeps its 846 px inside a 640 px card, which is what makes it scroll instead of
    // squeezing its columns.
    EXPECT_EQ(narrow.table()->width(), 846);
    EXPECT_TRUE(narrow.geometry().scrolls);
    EXPECT_NE(narrow.findChild<QWidget *>(QStringLiteral("matrix_counters")), nullptr);
}

} // namespace

} // namespace efficiency_matrix_card_test
