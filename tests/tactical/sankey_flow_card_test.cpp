// The decision flow card: its hit boxes, the highlight toggles, the summary, the canvas sizes, and
// real clicks on the canvas.

#include "core/l10n.h"
#include "ui/design/focus_ring.h"
#include "ui/design/motion.h"
#include "ui/tactical/sankey_flow_card.h"
#include "ui/widgets/text_label.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace sankey_flow_card_test {

namespace {

using namespace sankey_flow;

class SankeyFlowCardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        L10n::setLang(QStringLiteral("en"));
        motion::setReducedOverride(true);
    }
    void TearDown() override
    {
        L10n::setLang(QStringLiteral("pt"));
        motion::setReducedOverride(std::nullopt);
    }
};

TacticalAttackRecord rec(const QString &army, const QString &base, qint64 stars, double destruction = 80,
                         qint64 seconds = 100, const QString &player = QStringLiteral("Ana"))
{
    TacticalAttackRecord r;
    r.army = army;
    r.baseStyle = base;
    r.stars = stars;
    r.destruction = destruction;
    r.durationSeconds = seconds;
    r.playerName = player;
    return r;
}

QList<TacticalAttackRecord> example()
{
    return {rec(QStringLiteral("hybrid"), QStringLiteral("ring"), 3), rec(QStringLiteral("hybrid"), QStringLiteral("box"), 2),
            rec(QStringLiteral("dragons"), QStringLiteral("ring"), 3)};
}

TEST_F(SankeyFlowCardTest, HitBoxesNodesBeforeBandsAndToggles)
{
    const SankeyLayout l = SankeyLayout::compute(false, example(), {380, 280});
    // hybrid (8, 91, 16, 163), dragons (8, 171, 16, 207).
    const SankeyHighlight none;
    const SankeyHighlight hybrid{0, QStringLiteral("hybrid"), std::nullopt};
    const struct {
        QPointF point;
        SankeyHighlight expected;
    } cases[] = {
        {{16 + 69.9, 100}, hybrid},                                                  // inside the label reach
        {{8 - 4, 100}, hybrid},                                                      // 4 px left on stage 0
        {{8 - 4.1, 100}, none},                                                      // just outside
        {{30, 168}, hybrid},                                                         // overlap: the upper node
        {{30, 168.9}, hybrid},
        {{30, 169.1}, SankeyHighlight{0, QStringLiteral("dragons"), std::nullopt}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(afterTap(l, c.point, none), c.expected) << c.point.x() << "," << c.point.y();
    // right + 70 is outside the box: it lands on the band below, not on the node.
    const SankeyHighlight atEdge = afterTap(l, {16 + 70, 100}, none);
    EXPECT_FALSE(atEdge.stage);
    ASSERT_TRUE(atEdge.link);
    EXPECT_EQ(atEdge.link->from, QStringLiteral("hybrid"));
    // Tapping the highlighted node again, or empty canvas, clears it.
    EXPECT_EQ(afterTap(l, {12, 100}, hybrid), none);
    EXPECT_EQ(afterTap(l, {300, 20}, hybrid), none);
    // A band: selected, then cleared by a second tap.
    const SankeyHighlight band = afterTap(l, {101, 150}, none);
    ASSERT_TRUE(band.link);
    EXPECT_EQ(*band.link, (SankeyLinkKey{0, QStringLiteral("hybrid"), QStringLiteral("box")}));
    EXPECT_EQ(afterTap(l, {101, 150}, band), none);
}

TEST_F(SankeyFlowCardTest, SummaryTitlesLineAndCanvasSizes)
{
    const QList<TacticalAttackRecord> three{rec(QStringLiteral("a"), QStringLiteral("b"), 3, 100, 130),
                                            rec(QStringLiteral("a"), QStringLiteral("b"), 3, 100, 150),
                                            rec(QStringLiteral("a"), QStringLiteral("b"), 2, 91, 146)};
    EXPECT_EQ(summaryLine(three), QStringLiteral("3 attack(s) · 2× 3★ Triple · Star efficiency: 89% · Dest.: 97% · 142s"));
    EXPECT_EQ(summaryTitle({0, QStringLiteral("Ana"), std::nullopt}, true), QStringLiteral("Player: \"Ana\""));
    EXPECT_EQ(summaryTitle({0, QStringLiteral("hybrid"), std::nullopt}, false), QStringLiteral("Army: \"hybrid\""));
    EXPECT_EQ(summaryTitle({std::nullopt, std::nullopt, SankeyLinkKey{1, QStringLiteral("a"), QStringLiteral("b")}}, true),
              QStringLiteral("a ➔ b"));
    L10n::setLang(QStringLiteral("pt"));
    EXPECT_EQ(summaryLine(three), QStringLiteral("3 ataque(s) · 2× 3★ PT · Aproveitamento: 89% · Destr.: 97% · 142s"));
    L10n::setLang(QStringLiteral("en"));

    EXPECT_EQ(canvasSize(true, 400, std::nullopt), QSizeF(480, 280));
    EXPECT_EQ(canvasSize(false, 500, std::nullopt), QSizeF(500, 280));
    EXPECT_EQ(canvasSize(false, 500, QSizeF(500, 250)), QSizeF(500, 200));
    EXPECT_EQ(canvasSize(false, 500, QSizeF(500, 300)), QSizeF(500, 220));
    EXPECT_EQ(outcomeColor(QStringLiteral("3★ PT")), outcomeColor(QStringLiteral("3★ Triple")));
}

TEST_F(SankeyFlowCardTest, ClicksHighlightSummariseAndSurviveNewRecords)
{
    TacticalSankeyFlowCard card(example(), false);
    card.resize(412, 600);
    card.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));
    EXPECT_FALSE(card.clearButton()->isVisibleTo(&card));
    QWidget *canvas = card.canvas();
    EXPECT_EQ(canvas->size(), QSize(380, 280));
    // The hybrid node of the army column.
    QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(12, 120));
    EXPECT_EQ(card.highlight().value, QStringLiteral("hybrid"));
    ASSERT_NE(card.summary(), nullptr);
    EXPECT_EQ(card.summary()->findChild<TextLabel *>(QStringLiteral("sankey_summary_line"))->text(),
              QStringLiteral("2 attack(s) · 1× 3★ Triple · Star efficiency: 83% · Dest.: 80% · 100s"));
    EXPECT_TRUE(card.clearButton()->isVisibleTo(&card));

    // Records that no longer match keep the highlight and show no summary.
    card.setRecords({rec(QStringLiteral("lalo"), QStringLiteral("box"), 1)});
    EXPECT_EQ(card.highlight().value, QStringLiteral("hybrid"));
    EXPECT_EQ(card.summary(), nullptr);
    EXPECT_TRUE(card.clearButton()->isVisibleTo(&card));
    QTest::mouseClick(card.clearButton(), Qt::LeftButton, {}, card.clearButton()->rect().center());
    EXPECT_FALSE(card.highlight().any());
    EXPECT_FALSE(card.clearButton()->isVisibleTo(&card));

    // A clan in 400 px of content gets a 480-px canvas that scrolls.
    TacticalSankeyFlowCard clan(example(), true);
    clan.resize(432, 600);
    clan.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&clan));
    EXPECT_EQ(clan.canvas()->width(), 480);
}

// The keyboard's way through the flow of the example (army → layout → outcome): the arrows move
// between nodes and bands along the flow, and choosing an item gives what a tap on it gives.
TEST_F(SankeyFlowCardTest, ArrowsMoveAlongTheFlowAndChoosingTogglesAsATap)
{
    const SankeyLayout layout = SankeyLayout::compute(false, example(), {380, 280});
    const QList<QList<qsizetype>> bands = bandColumns(layout);
    ASSERT_EQ(bands.size(), 2);
    // Top to bottom: hybrid → ring, hybrid → box, dragons → ring; ring → 3★, box → 2★.
    const auto band = [&](int column, int index) { return (layout.linkPaths.begin() + bands[column][index])->first; };
    EXPECT_EQ(band(0, 0), (SankeyLinkKey{0, QStringLiteral("hybrid"), QStringLiteral("ring")}));
    EXPECT_EQ(band(0, 1), (SankeyLinkKey{0, QStringLiteral("hybrid"), QStringLiteral("box")}));
    EXPECT_EQ(band(0, 2), (SankeyLinkKey{0, QStringLiteral("dragons"), QStringLiteral("ring")}));
    EXPECT_EQ(band(1, 1).from, QStringLiteral("box"));

    struct Move {
        SankeyItem from;
        int key;
        SankeyItem to;
    };
    const Move moves[] = {
        {{0, 0}, Qt::Key_Down, {0, 1}},  {{0, 1}, Qt::Key_Down, {0, 1}},  {{0, 0}, Qt::Key_Up, {0, 0}},
        {{0, 0}, Qt::Key_Right, {1, 0}}, {{0, 1}, Qt::Key_Right, {1, 2}}, {{0, 0}, Qt::Key_Left, {0, 0}},
        {{1, 1}, Qt::Key_Right, {2, 1}}, {{1, 1}, Qt::Key_Left, {0, 0}},  {{1, 2}, Qt::Key_Left, {0, 1}},
        {{2, 0}, Qt::Key_Left, {1, 0}},  {{2, 1}, Qt::Key_Left, {1, 1}},  {{2, 1}, Qt::Key_Right, {3, 1}},
        {{3, 1}, Qt::Key_Right, {4, 1}}, {{4, 0}, Qt::Key_Right, {4, 0}}, {{1, 0}, Qt::Key_Down, {1, 1}},
        {{9, 0}, Qt::Key_Down, {9, 0}},
    };
    for (const Move &m : moves) {
        SCOPED_TRACE(testing::Message() << m.from.column << "/" << m.from.index << " key " << m.key);
        EXPECT_EQ(moved(layout, bands, m.from, m.key), m.to);
    }

    // A node or a band chosen gives what a tap on it gives, and again clears it.
    for (int stage = 0; stage < 3; ++stage) {
        int k = 0;
        for (const auto &[value, rect] : layout.nodeRects[stage]) {
            const SankeyItem item{stage * 2, k++};
            const SankeyHighlight tapped = afterTap(layout, rect.center(), {});
            EXPECT_EQ(afterSelect(layout, bands, item, {}), tapped);
            EXPECT_EQ(itemOf(layout, bands, tapped), item);
            EXPECT_FALSE(afterSelect(layout, bands, item, tapped).any());
        }
    }
    const SankeyHighlight chosen = afterSelect(layout, bands, {1, 1}, {});
    EXPECT_EQ(chosen.link, band(0, 1));
    EXPECT_EQ(itemOf(layout, bands, chosen), (SankeyItem{1, 1}));
    EXPECT_EQ(afterSelect(layout, bands, {7, 0}, chosen), chosen);
    EXPECT_EQ(itemOf(layout, bands, SankeyHighlight{0, QStringLiteral("none"), std::nullopt}), std::nullopt);
}

// Real keys on the card: Tab lands on the canvas with the ring on the first node, the arrows move
// it, Return and Space choose and clear, Esc clears and otherwise passes on, Tab leaves through the
// summary's close button, and Shift+Tab reaches the clear control.
TEST_F(SankeyFlowCardTest, TheKeyboardHighlightsAndClearsThroughTheCanvas)
{
    TacticalSankeyFlowCard card(example(), false);
    card.resize(412, 600);
    card.show();
    card.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&card));
    QWidget *canvas = card.canvas();
    const auto key = [](int k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(k), mods);
    };
    const QRect firstNode = card.layout().nodeRects[0].begin()->second.toAlignedRect().adjusted(-8, -8, 80, 8);
    const auto ringPixels = [&] {
        const QImage shot = canvas->grab(firstNode).toImage();
        const QColor ring = focus_ring::current().ring;
        int n = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                n += std::abs(c.red() - ring.red()) < 24 && std::abs(c.green() - ring.green()) < 24 &&
                     std::abs(c.blue() - ring.blue()) < 24;
            }
        return n;
    };
    const int unfocused = ringPixels();
    for (int i = 0; i < 6 && QApplication::focusWidget() != canvas; ++i)
        key(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), canvas);
    EXPECT_EQ(card.keyboardItem(), (SankeyItem{0, 0}));
    EXPECT_TRUE(card.keyboardRingShown());
    EXPECT_GT(ringPixels(), unfocused + 12);

    key(Qt::Key_Down);
    EXPECT_EQ(card.keyboardItem(), (SankeyItem{0, 1}));
    key(Qt::Key_Return);
    EXPECT_EQ(card.highlight().value, QStringLiteral("dragons"));
    ASSERT_NE(card.summary(), nullptr);
    EXPECT_EQ(card.summary()->findChild<TextLabel *>(QStringLiteral("sankey_summary_line"))->text(),
              QStringLiteral("1 attack(s) · 1× 3★ Triple · Star efficiency: 100% · Dest.: 80% · 100s"));
    key(Qt::Key_Space);
    EXPECT_FALSE(card.highlight().any());

    key(Qt::Key_Right);
    EXPECT_EQ(card.keyboardItem(), (SankeyItem{1, 2}));
    key(Qt::Key_Space);
    EXPECT_EQ(card.highlight().link, (SankeyLinkKey{0, QStringLiteral("dragons"), QStringLiteral("ring")}));
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(canvas, &escape);
    EXPECT_TRUE(escape.isAccepted());
    EXPECT_FALSE(card.highlight().any());
    QKeyEvent again(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(canvas, &again);
    EXPECT_FALSE(again.isAccepted());

    // With a highlight: Tab goes on to the summary's close button, Shift+Tab back past the canvas to
    // the clear control, whose Space clears.
    key(Qt::Key_Return);
    ASSERT_TRUE(card.highlight().any());
    key(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("sankey_summary_close"));
    key(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), canvas);
    EXPECT_EQ(card.keyboardItem(), (SankeyItem{1, 2}));
    key(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), card.clearButton());
    key(Qt::Key_Space);
    EXPECT_FALSE(card.highlight().any());
}

// A clan's canvas wider than the card: the row scrolls to the node under the ring.
TEST_F(SankeyFlowCardTest, TheRowScrollsToTheKeyboardsItem)
{
    TacticalSankeyFlowCard clan(example(), true);
    clan.resize(432, 600);
    clan.show();
    clan.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&clan));
    ASSERT_GT(clan.canvasScroll()->horizontalScrollBar()->maximum(), 0);
    clan.canvas()->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < 6; ++i)
        QTest::keyClick(clan.canvas(), Qt::Key_Right);
    EXPECT_EQ(clan.keyboardItem()->column, 6);
    EXPECT_EQ(clan.canvasScroll()->horizontalScrollBar()->value(), clan.canvasScroll()->horizontalScrollBar()->maximum());
    for (int i = 0; i < 6; ++i)
        QTest::keyClick(clan.canvas(), Qt::Key_Left);
    EXPECT_EQ(clan.keyboardItem()->column, 0);
    EXPECT_EQ(clan.canvasScroll()->horizontalScrollBar()->value(), 0);
}

} // namespace

} // namespace sankey_flow_card_test
