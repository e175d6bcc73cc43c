// The player scouting card and the esports cards grid: the five-war gate, the heading, the key
// figures and the three rule-made texts, the pattern list head against the clanmates, a summary that
// is not computed again on a rebuild, the team built from the clan's wars, and the grid's columns.

#include "core/l10n.h"
#include "support/await_task.h"
#include "ui/analytics/player_scouting_card.h"
#include "services/analytics/scouting_rules.h"
#include "ui/widgets/text_label.h"

#include <gtest/gtest.h>

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace scouting_test {

namespace {

using scouting_rules::PatternAttack;

class ScoutingTest : public ::testing::Test {
protected:
    void SetUp() override { L10n::setLang(QStringLiteral("en")); }
    void TearDown() override { L10n::setLang(QStringLiteral("pt")); }
};

ClanMemberScouting member(qint64 wars, double hitRate = 0.4, double destruction = 70)
{
    ClanMemberScouting m;
    m.tag = QStringLiteral("#AB12");
    m.name = QStringLiteral("Rita");
    m.townhallLevel = 15;
    m.wars = wars;
    m.attacks = wars * 2;
    m.hitRate = hitRate;
    m.avgDestruction = destruction;
    m.avgDurationSeconds = 120;
    return m;
}

PatternAttack entry(int day, bool hard, qint64 attacks = 2)
{
    PatternAttack a;
    a.date = QDateTime(QDate(2026, 3, day), QTime(12, 0));
    a.modality = hard ? QStringLiteral("ESPORT") : QStringLiteral("NORMAL");
    a.teamSize = 10;
    a.attacks = attacks;
    a.stars = attacks * 2;
    a.destruction = 85;
    a.durationSeconds = 110;
    return a;
}

QList<QWidget *> named(QWidget *root, const QString &name)
{
    QList<QWidget *> out;
    for (QWidget *w : root->findChildren<QWidget *>(name))
        if (w->isVisibleTo(root))
            out << w;
    return out;
}

} // namespace

TEST_F(ScoutingTest, RulesOfTheCard)
{
    EXPECT_TRUE(scouting_rules::locked(member(4)));
    EXPECT_FALSE(scouting_rules::locked(member(5)));
    EXPECT_EQ(scouting_rules::lockedChip(4), QStringLiteral("4/5 wars"));
    EXPECT_DOUBLE_EQ(scouting_rules::lockedFraction(4), 0.8);
    EXPECT_EQ(scouting_rules::lockedRemaining(4), QStringLiteral("1 remaining"));
    L10n::setLang(QStringLiteral("pt"));
    EXPECT_EQ(scouting_rules::lockedRemaining(4), QStringLiteral("Faltam 1"));
    L10n::setLang(QStringLiteral("en"));

    // Heading: a bare tag without the tag line and without a title reads as the fallback.
    ClanMemberScouting bare = member(6);
    bare.name = QStringLiteral("#AB12");
    EXPECT_EQ(scouting_rules::heading(bare, false, std::nullopt), QStringLiteral("Tactical Performance Feedback"));
    EXPECT_EQ(scouting_rules::heading(bare, true, std::nullopt), QStringLiteral("#AB12"));
    EXPECT_EQ(scouting_rules::heading(bare, false, QStringLiteral("T")), QStringLiteral("T"));
    EXPECT_EQ(scouting_rules::tagLine(member(6)), QStringLiteral("#AB12 · CV15"));

    // The key figure is clamped; the texts read the unclamped value.
    struct Rate {
        double hitRate, destruction;
        QString figure;
    };
    for (const Rate &r : {Rate{0.98, 70, "98.0%"}, Rate{1.03, 80, "100.0%"}, Rate{1.03, 1.2, "1.0%"}}) {
        EXPECT_EQ(scouting_rules::stats(member(6, r.hitRate, r.destruction))[0].value, r.figure) << r.hitRate;
    }
    EXPECT_TRUE(scouting_rules::generateTacticalInsights(member(6, 1.03, 80)).strength.contains(QStringLiteral("(103.0%)")));

    ClanMemberScouting idle = member(6);
    idle.attacks = 0;
    EXPECT_EQ(scouting_rules::ovrBadge(idle), QStringLiteral("45 OVR"));
    EXPECT_EQ(scouting_rules::generateTacticalInsights(idle).strength,
              QStringLiteral("Active participation (0 attacks) with an average pace of 120s per attack."));

    // Strength by the first rule that holds.
    EXPECT_TRUE(scouting_rules::generateTacticalInsights(member(6, 0.5, 70)).strength.startsWith(QStringLiteral("High star")));
    EXPECT_TRUE(scouting_rules::generateTacticalInsights(member(6, 0.499, 88)).strength.startsWith(QStringLiteral("Excellent")));
    EXPECT_TRUE(scouting_rules::generateTacticalInsights(member(6, 0.4, 70)).strength.startsWith(QStringLiteral("Tactical safety")));
    // Risk: near triples need E below 60.
    ClanMemberScouting near = member(6, 0.6, 70);
    near.highTwos = 2;
    near.fails = 1;
    EXPECT_EQ(scouting_rules::generateTacticalInsights(near).risk,
              QStringLiteral("Recorded 1 fail(s) (<2★, 8.3% of attacks), putting the star floor at risk."));
    near.hitRate = 0.59;
    EXPECT_TRUE(scouting_rules::generateTacticalInsights(near).risk.contains(QStringLiteral("(\"near triple\")")));
    EXPECT_TRUE(scouting_rules::generateTacticalInsights(near).action.startsWith(QStringLiteral("Save 1 spell")));
    ClanMemberScouting slow = member(6);
    slow.avgDurationSeconds = 165;
    EXPECT_TRUE(scouting_rules::generateTacticalInsights(slow).risk.startsWith(QStringLiteral("Attacks close to the 180s")));
    ClanMemberScouting steady = member(6);
    steady.bestDestruction = 98.6;
    steady.worstDestruction = 41.2;
    EXPECT_EQ(scouting_rules::generateTacticalInsights(steady).risk,
              QStringLiteral("Variance between ceiling (99%) and floor (41%) on tougher layouts."));
}

TEST_F(ScoutingTest, PatternListHeadAgainstClanmates)
{
    // 3 hard entries of 6 with attacks, four clanmates with three hard entries each and one with two.
    QList<PatternAttack> mine;
    for (int d = 1; d <= 6; ++d)
        mine << entry(d, d <= 3);
    scouting_rules::Team team;
    for (int t = 0; t < 5; ++t) {
        const QString tag = QStringLiteral("#MATE%1").arg(t);
        team.names[tag] = tag;
        for (int d = 1; d <= (t < 4 ? 3 : 2); ++d)
            team.team[tag].append(entry(d, true));
    }
    team.team[QStringLiteral("#AB12")] = mine;
    const scouting_rules::PatternSummary s = scouting_rules::patternInfo(QStringLiteral("#ab12"), mine, &team);
    EXPECT_EQ(s.hard, 3);
    EXPECT_EQ(s.withAttacks, 6);
    EXPECT_EQ(s.mates, 4);
    EXPECT_FALSE(s.patterns.isEmpty());
    EXPECT_EQ(scouting_rules::patternHead(s),
              QStringLiteral("FEEDBACK · 3 of 6 attacks (hard mode only) · compared with 4 clanmates"));
    EXPECT_EQ(scouting_rules::patternInfo(QStringLiteral("#AB12"), mine, nullptr).mates, 0);

    // Two hard entries of six: no patterns, the card shows the Feedback block.
    QList<PatternAttack> few;
    for (int d = 1; d <= 6; ++d)
        few << entry(d, d <= 2);
    PlayerScoutingCard::Config c;
    c.member = member(6);
    c.attacks = std::make_shared<const QList<PatternAttack>>(few);
    c.initiallyExpanded = true;
    PlayerScoutingCard card(c);
    const QList<QWidget *> blocks = named(&card, QStringLiteral("scouting_insight_text"));
    ASSERT_EQ(blocks.size(), 1);
    EXPECT_TRUE(static_cast<TextLabel *>(blocks[0])->text().contains(QStringLiteral("There are 2 in this period; at least 3 are needed.")));
}

TEST_F(ScoutingTest, TheCardKeepsItsSummaryAcrossRebuilds)
{
    QList<PatternAttack> mine;
    for (int d = 1; d <= 5; ++d)
        mine << entry(d, true);
    PlayerScoutingCard::Config c;
    c.member = member(6);
    c.attacks = std::make_shared<const QList<PatternAttack>>(mine);
    c.team = std::make_shared<const scouting_rules::Team>();
    c.onOpen = [] {};
    PlayerScoutingCard card(c);
    card.resize(420, 800);
    card.show();
    // Collapsed: nothing computed, the figures shown.
    EXPECT_EQ(card.summaryRuns(), 0);
    ASSERT_EQ(named(&card, QStringLiteral("scouting_stats")).size(), 1);
    EXPECT_EQ(named(&card, QStringLiteral("scouting_stats")).first()->property("lines").toInt(), 5);
    QTest::mouseClick(card.toggleButton(), Qt::LeftButton);
    QTest::qWait(1);
    ASSERT_TRUE(card.isExpanded());
    EXPECT_EQ(card.summaryRuns(), 1);
    EXPECT_FALSE(named(&card, QStringLiteral("scouting_pattern")).isEmpty());
    // The same lists: no new summary, the flag kept.
    card.setConfig(c);
    card.setConfig(c);
    EXPECT_EQ(card.summaryRuns(), 1);
    EXPECT_TRUE(card.isExpanded());
    // Another attack list: computed again.
    c.attacks = std::make_shared<const QList<PatternAttack>>(mine);
    card.setConfig(c);
    EXPECT_EQ(card.summaryRuns(), 2);
    // Without an attack list the rule-made texts stand in.
    c.attacks = nullptr;
    card.setConfig(c);
    EXPECT_EQ(named(&card, QStringLiteral("scouting_insight")).size(), 3);
    EXPECT_EQ(card.summaryRuns(), 2);
    // Space runs the toggle from the keyboard.
    card.toggleButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(card.toggleButton(), Qt::Key_Space);
    QTest::qWait(1);
    EXPECT_FALSE(card.isExpanded());
    EXPECT_TRUE(card.openButton());

    // A locked card shows the progress and no badge.
    c.member = member(4);
    PlayerScoutingCard locked(c);
    EXPECT_EQ(locked.ovrBadge(), nullptr);
    EXPECT_EQ(static_cast<TextLabel *>(locked.findChild<QWidget *>(QStringLiteral("scouting_remaining")))->text(),
              QStringLiteral("1 remaining"));
    EXPECT_DOUBLE_EQ(locked.findChild<QWidget *>(QStringLiteral("scouting_progress"))->property("fraction").toDouble(), 0.8);
}

TEST_F(ScoutingTest, TheTeamComesFromTheClansWarsOnce)
{
    RecentClanWar war;
    war.date = QDateTime(QDate(2026, 3, 2), QTime(12, 0));
    war.modality = QStringLiteral("ESPORT");
    ClanWarMemberPerformance a;
    a.tag = QStringLiteral("#AB12");
    a.name = QStringLiteral("Rita");
    a.attacks = 2;
    ClanWarMemberPerformance b = a;
    b.tag = QStringLiteral("#CD34");
    b.name = QStringLiteral("Zé");
    war.members = {a, b};
    PlayerScoutingCard::Config c;
    c.member = member(6);
    c.attacks = std::make_shared<const QList<PatternAttack>>();
    c.teamWars = PlayerScoutingCard::WarsTask([](RecentClanWar w) -> QCoro::Task<QList<RecentClanWar>> {
        co_return QList<RecentClanWar>{w};
    }(war));
    PlayerScoutingCard card(c);
    testsupport::spinUntil([&] { return card.teamInUse() != nullptr; }, 5000);
    ASSERT_TRUE(card.teamInUse());
    // The member himself is left out of his team.
    EXPECT_TRUE(card.teamInUse()->team.contains(QStringLiteral("#CD34")));
    EXPECT_FALSE(card.teamInUse()->team.contains(QStringLiteral("#AB12")));
    // A failed wait keeps the record the card had.
    c.teamWars = PlayerScoutingCard::WarsTask([]() -> QCoro::Task<QList<RecentClanWar>> {
        throw std::runtime_error("down");
        co_return {};
    }());
    const scouting_rules::Team *before = card.teamInUse();
    card.setConfig(c);
    QTest::qWait(5);
    EXPECT_EQ(card.teamInUse(), before);
}

TEST_F(ScoutingTest, GridColumnsAndRows)
{
    EXPECT_EQ(EsportsPlayerCardsGrid::columnsFor(1000), 3);
    EXPECT_EQ(EsportsPlayerCardsGrid::columnsFor(900), 3);
    EXPECT_EQ(EsportsPlayerCardsGrid::columnsFor(899), 2);
    EXPECT_EQ(EsportsPlayerCardsGrid::columnsFor(560), 2);
    EXPECT_EQ(EsportsPlayerCardsGrid::columnsFor(559), 1);
    QList<ClanMemberScouting> seven;
    for (int i = 0; i < 7; ++i) {
        ClanMemberScouting m = member(6);
        m.tag = QStringLiteral("#P%1").arg(i);
        seven << m;
    }
    QString opened;
    EsportsPlayerCardsGrid grid(seven, [&](const QString &tag) { opened = tag; }, std::make_shared<const QList<RecentClanWar>>());
    grid.resize(1000 + grid.scrollArea()->verticalScrollBar()->sizeHint().width(), 4000);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    EXPECT_EQ(grid.columns(), 3);
    EXPECT_EQ(grid.rowCount(), 3);
    // The first row comes with the first frame, the others on the turns after it.
    EXPECT_GE(grid.builtRows(), 1);
    ASSERT_TRUE(testsupport::spinUntil([&] { return grid.builtRows() == 3; }));
    EXPECT_EQ(grid.teamBuilds(), 1);
    ASSERT_TRUE(grid.cardAt(6));
    QTest::mouseClick(grid.cardAt(6)->openButton(), Qt::LeftButton);
    EXPECT_EQ(opened, QStringLiteral("#P6"));
    // The last row holds one card and two empty cells of the same width.
    EXPECT_EQ(grid.cardAt(6)->width(), grid.cardAt(0)->width());
    // A card keeps its state when the columns change.
    grid.cardAt(0)->toggle();
    grid.resize(559, 4000);
    QTest::qWait(1);
    EXPECT_EQ(grid.columns(), 1);
    EXPECT_EQ(grid.rowCount(), 7);
    EXPECT_TRUE(grid.cardAt(0)->isExpanded());
    // The same wars keep the team; other wars build it again.
    grid.setRecentWars(std::make_shared<const QList<RecentClanWar>>());
    EXPECT_EQ(grid.teamBuilds(), 2);
}

} // namespace scouting_test
