// The decision flow's geometry: the worked example to the pixel, one record, caps and floors, tie
// order, band order, and crowded stages that stay inside the canvas.

#include "core/l10n.h"
#include "ui/tactical/sankey_layout.h"

#include <gtest/gtest.h>

namespace sankey_layout_test {

namespace {

// The labels are compared as translated text, so the tests start in English. The language is set
// through a static call and outlives a single test, which is why TearDown sets "pt" even after a
// test that switched the language itself.
class SankeyLayoutTest : public ::testing::Test {
protected:
    void SetUp() override { L10n::setLang(QStringLiteral("en")); }
    void TearDown() override { L10n::setLang(QStringLiteral("pt")); }
};

// Fields not set here keep their defaults. With the default player name, all records of a test
// fall on one player node in the flow that starts with players; the crowded test passes a
// different name for each record to get many nodes.
TacticalAttackRecord rec(const QString &army, const QString &base, qint64 stars, const QString &player = QStringLiteral("P"))
{
    TacticalAttackRecord r;
    r.army = army;
    r.baseStyle = base;
    r.stars = stars;
    r.playerName = player;
    return r;
}

// A missing node is reported with its stage and value, but does not stop the test: the empty
// rectangle returned then fails the caller's comparison instead of a null pointer being read.
QRectF rect(const SankeyLayout &l, int stage, const QString &value)
{
    const QRectF *r = l.nodeRects[stage].find(value);
    EXPECT_NE(r, nullptr) << stage << " " << value.toStdString();
    return r ? *r : QRectF();
}

// The band's two ends at the source (x = left edge of the path) and target sides.
std::pair<std::pair<qreal, qreal>, std::pair<qreal, qreal>> ends(const QPainterPath &p)
{
    // move, curve (3 elements), line, curve (3), close: elements 0, 3, 4, 7.
    return {{p.elementAt(0).y, p.elementAt(7).y}, {p.elementAt(3).y, p.elementAt(4).y}};
}

// The three records give 36 px each. In the first column "hybrid" takes 72, the gap 8 and
// "dragons" 36, in total 116 px from 91 to 207, so the column is centred on y = 149. Nodes are 8
// px wide with 8 px left free at both sides, and the lefts step by (380 - 24) / 2 = 178: 8, 186,
// 364.
TEST_F(SankeyLayoutTest, WorkedExampleOfAPlayer)
{
    const QList<TacticalAttackRecord> records{rec(QStringLiteral("hybrid"), QStringLiteral("ring"), 3),
                                              rec(QStringLiteral("hybrid"), QStringLiteral("box"), 2),
                                              rec(QStringLiteral("dragons"), QStringLiteral("ring"), 3)};
    const SankeyLayout l = SankeyLayout::compute(false, records, {380, 280});
    EXPECT_EQ(l.stageLabels, (QStringList{QStringLiteral("Army"), QStringLiteral("Attacked base"), QStringLiteral("Outcome")}));
    EXPECT_EQ(rect(l, 0, QStringLiteral("hybrid")), QRectF(QPointF(8, 91), QPointF(16, 163)));
    EXPECT_EQ(rect(l, 0, QStringLiteral("dragons")), QRectF(QPointF(8, 171), QPointF(16, 207)));
    EXPECT_EQ(rect(l, 1, QStringLiteral("ring")), QRectF(QPointF(186, 91), QPointF(194, 163)));
    EXPECT_EQ(rect(l, 1, QStringLiteral("box")), QRectF(QPointF(186, 171), QPointF(194, 207)));
    EXPECT_EQ(rect(l, 2, QStringLiteral("3★ Triple")), QRectF(QPointF(364, 91), QPointF(372, 163)));
    EXPECT_EQ(rect(l, 2, QStringLiteral("2★")), QRectF(QPointF(364, 171), QPointF(372, 207)));

    QList<SankeyLinkKey> keys;
    for (const auto &[key, path] : l.linkPaths)
        keys << key;
    // Links of the second stage pair follow in the same container, so only the first three are
    // fixed here. The assertion stops the test before an index could run past the end.
    ASSERT_GE(keys.size(), 3);
    EXPECT_EQ(keys[0], (SankeyLinkKey{0, QStringLiteral("hybrid"), QStringLiteral("ring")}));
    EXPECT_EQ(keys[1], (SankeyLinkKey{0, QStringLiteral("hybrid"), QStringLiteral("box")}));
    EXPECT_EQ(keys[2], (SankeyLinkKey{0, QStringLiteral("dragons"), QStringLiteral("ring")}));
    using Ends = std::pair<std::pair<qreal, qreal>, std::pair<qreal, qreal>>;
    // Bands stack without gaps inside a node, at both ends. "hybrid" splits 91..163 at 127, ring
    // first, then box. At "ring", the band from "hybrid" fills the upper half and the one from
    // "dragons" the lower half, 127..163.
    EXPECT_EQ(ends(*l.linkPaths.find(keys[0])), (Ends{{91, 127}, {91, 127}}));
    EXPECT_EQ(ends(*l.linkPaths.find(keys[1])), (Ends{{127, 163}, {171, 207}}));
    EXPECT_EQ(ends(*l.linkPaths.find(keys[2])), (Ends{{171, 207}, {127, 163}}));
    // The control points stand at m = (16 + 186) / 2.
    EXPECT_EQ(l.linkPaths.find(keys[0])->elementAt(1).x, 101);
    // linkRecords holds positions in the input list, not copies of the records. Each of these
    // links comes from one record, in input order, so link i holds just i.
    for (qsizetype i = 0; i < 3; ++i)
        EXPECT_EQ(*l.linkRecords.find(keys[i]), QList<qsizetype>{i});
    // Halfway along, a curve with both control points at m passes the mean of its ends: the upper
    // edge at (127 + 171) / 2 = 149 and the lower at (163 + 207) / 2 = 185. The point at y = 155
    // lies between them, so the path is a filled band and not just an outline.
    EXPECT_TRUE(l.linkPaths.find(keys[1])->contains(QPointF(101, 155)));
}

TEST_F(SankeyLayoutTest, OneRecordIsCentredInEveryColumn)
{
    // One record is 36 px high and starts at 131, so its middle is 149 in each column. The middle
    // column starts at 8 + (500 - 24) / 2 = 246.
    const SankeyLayout l = SankeyLayout::compute(false, {rec(QStringLiteral("a"), QStringLiteral("b"), 1)}, {500, 280});
    EXPECT_EQ(rect(l, 0, QStringLiteral("a")), QRectF(8, 131, 8, 36));
    EXPECT_EQ(rect(l, 1, QStringLiteral("b")), QRectF(246, 131, 8, 36));
    EXPECT_EQ(rect(l, 2, QStringLiteral("1★/Fail")), QRectF(484, 131, 8, 36));

    const SankeyLayout clan = SankeyLayout::compute(true, {rec(QStringLiteral("a"), QStringLiteral("b"), 3)}, {480, 280});
    ASSERT_EQ(clan.nodeRects.size(), 4);
    EXPECT_EQ(clan.stageLabels.value(0), QStringLiteral("Player"));
    // Four columns leave three steps across 480 - 24 = 456 px, so the second node starts at 8 +
    // 152 = 160.
    EXPECT_EQ(rect(clan, 1, QStringLiteral("a")).left(), 8 + 456.0 / 3);

    // Without records the four stages still exist, each index stays valid, and only the contents
    // are empty.
    const SankeyLayout none = SankeyLayout::compute(true, {}, {480, 280});
    EXPECT_EQ(none.nodeRects.size(), 4);
    EXPECT_TRUE(none.nodeRects[0].isEmpty());
    EXPECT_TRUE(none.linkPaths.isEmpty());
}

TEST_F(SankeyLayoutTest, CapsFloorsAndOrder)
{
    // A heavy node is held at L = 115; its bands are 115 × c / 5.
    QList<TacticalAttackRecord> heavy;
    // "main" gets five attacks, two on x and three on y. At the two-node unit of 36 px it would be
    // 180 px high, so the limit of 115 decides.
    for (int i = 0; i < 5; ++i)
        heavy << rec(QStringLiteral("main"), i < 2 ? QStringLiteral("x") : QStringLiteral("y"), 3);
    heavy << rec(QStringLiteral("other"), QStringLiteral("x"), 3);
    const SankeyLayout h = SankeyLayout::compute(false, heavy, {380, 280});
    EXPECT_EQ(rect(h, 0, QStringLiteral("main")).height(), 115);
    const auto [source, target] = ends(*h.linkPaths.find(SankeyLinkKey{0, QStringLiteral("main"), QStringLiteral("x")}));
    // The band takes its share of the limited height, not of the unit: 115 × 2 / 5 = 46 px.
    EXPECT_DOUBLE_EQ(source.second - source.first, 115.0 * 2 / 5);

    // The unit cap grows with the node count: 2 → 36, 3 and 4 → 44, 5 → 54.
    const std::pair<int, qreal> caps[] = {{2, 36}, {3, 44}, {4, 44}, {5, 54}};
    // Every node holds one attack, so its height is the unit itself. The canvas is 1000 px high to
    // leave room for it: even five nodes of 54 px take only 270 px plus gaps.
    for (const auto &[nodes, cap] : caps) {
        QList<TacticalAttackRecord> rs;
        for (int i = 0; i < nodes; ++i)
            rs << rec(QStringLiteral("a%1").arg(i), QStringLiteral("b"), 3);
        const SankeyLayout l = SankeyLayout::compute(false, rs, {380, 1000});
        EXPECT_EQ(rect(l, 0, QStringLiteral("a0")).height(), cap) << nodes;
    }

    // A single attack among 40 gets the 14-px floor; ties keep their first appearance.
    QList<TacticalAttackRecord> many;
    // Both tied armies have two attacks. "late" is added before "first" although it sorts after it
    // by name, so the expected order tells first appearance from alphabetical order.
    many << rec(QStringLiteral("late"), QStringLiteral("b"), 0) << rec(QStringLiteral("late"), QStringLiteral("b"), 0);
    many << rec(QStringLiteral("first"), QStringLiteral("b"), 0) << rec(QStringLiteral("first"), QStringLiteral("b"), 0);
    for (int i = 0; i < 35; ++i)
        many << rec(QStringLiteral("bulk"), QStringLiteral("b"), 0);
    many << rec(QStringLiteral("one"), QStringLiteral("b"), 0);
    const SankeyLayout m = SankeyLayout::compute(false, many, {380, 280});
    QStringList order;
    for (const auto &[value, r] : m.nodeRects[0])
        order << value;
    EXPECT_EQ(order, (QStringList{QStringLiteral("bulk"), QStringLiteral("late"), QStringLiteral("first"), QStringLiteral("one")}));
    EXPECT_EQ(rect(m, 0, QStringLiteral("one")).height(), 14);

    L10n::setLang(QStringLiteral("pt"));
    EXPECT_EQ(SankeyLayout::outcomeLabel(3), QStringLiteral("3★ PT"));
    EXPECT_EQ(SankeyLayout::outcomeLabel(2), QStringLiteral("2★"));
    // Zero stars and one star share this outcome, and its text is the same in Portuguese as in
    // English.
    EXPECT_EQ(SankeyLayout::outcomeLabel(0), QStringLiteral("1★/Fail"));
}

// A clan with many players: the gaps shrink so that every node keeps at least 1 px inside the
// canvas, and no band has a negative thickness.
TEST_F(SankeyLayoutTest, CrowdedStagesStayInsideTheCanvas)
{
    // Each player name occurs once, so the first stage has as many nodes as records, while army
    // and base have one node each and i % 4 spreads the outcomes.
    for (const int players : {30, 31, 200, 300}) {
        QList<TacticalAttackRecord> rs;
        for (int i = 0; i < players; ++i)
            rs << rec(QStringLiteral("army"), QStringLiteral("base"), i % 4, QStringLiteral("Player %1").arg(i));
        const SankeyLayout l = SankeyLayout::compute(true, rs, {480, 280});
        ASSERT_EQ(l.nodeRects[0].size(), players);
        qreal previousBottom = 0;
        for (const auto &[value, r] : l.nodeRects[0]) {
            EXPECT_GT(r.height(), 0) << players;
            // Up to 238 nodes, each must keep a full pixel. The 300-player case is held only to a
            // height above zero.
            if (players <= 238)
                EXPECT_GE(r.height(), 1 - 1e-9) << players;
            EXPECT_GE(r.top(), SankeyLayout::kTop - 1e-9) << players;
            EXPECT_LE(r.bottom(), 280 - 12 + 1e-9) << players;
            // A node may touch the one above it but not overlap it. The 1e-9 allows for rounding
            // in the summed heights and gaps.
            EXPECT_GE(r.top(), previousBottom - 1e-9) << players;
            previousBottom = r.bottom();
        }
        for (const auto &[key, path] : l.linkPaths) {
            const auto [source, target] = ends(path);
            EXPECT_GE(source.second - source.first, 0);
            EXPECT_GE(target.second - target.first, 0);
            // The bands must end where the nodes do, at 280 - 12 = 268.
            EXPECT_LE(path.boundingRect().bottom(), 268 + 1e-9);
        }
    }
}

} // namespace

} // namespace sankey_layout_test
