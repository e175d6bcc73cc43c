// The decision flow card: its hit boxes, the highlight toggles, the summary, the canvas sizes, and
// real clicks on the canvas.

#include "core/l10n.h"
#include "ui/design/motion.h"
#include "ui/tactical/sankey_flow_card.h"
#include "ui/widgets/text_label.h"

#include <gtest/gtest.h>

#include <QScrollArea>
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

} // namespace

} // namespace sankey_flow_card_test
