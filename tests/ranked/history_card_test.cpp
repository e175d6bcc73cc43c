// The history card: results line, dates, best of each kind, the detail's window and army lists as
// tables, then pages of five and entries that open under real clicks and keys.

#include "core/l10n.h"
#include "ui/design/animation.h"
#include "ui/design/motion.h"
#include "ui/ranked/history_card.h"
#include "services/ranked/ranked_formats.h"
#include "ui/ranked/ranked_shared.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTest>

namespace history_card_test {

namespace {

using namespace ranked_league_screen;

// One day in microseconds: 24 × 60 × 60 × 1,000,000. Times in these tests are kT0 plus whole days,
// so they must keep this unit.
constexpr qint64 kDay = 86'400'000'000LL;
constexpr qint64 kT0 = 1'762'000'000'000'000LL;

// Week and cycle begin as the same seven days. Tests that need them to differ reset or replace one
// of them.
RankedHistoryEntry entry(qint64 id, qint64 trophies, const char *kind = "WEEKLY")
{
    RankedHistoryEntry e;
    e.leagueSeasonId = id;
    e.trophies = trophies;
    e.kind = QString::fromLatin1(kind);
    e.week = RankedWindow{kT0, kT0 + 7 * kDay};
    e.cycle = RankedWindow{kT0, kT0 + 7 * kDay};
    return e;
}

// Without an army the label stays unset, which is not the same as an empty label.
RankedBattle battle(bool attack, qint64 at, qint64 trophies, const char *army = nullptr)
{
    RankedBattle b;
    b.attack = attack;
    b.timestamp = at;
    b.trophies = trophies;
    if (army)
        b.armyLabel = QString::fromUtf8(army);
    return b;
}

void settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

} // namespace

TEST(HistoryCardTexts, ResultsLineDatesAndBest)
{
    L10n::setLang(QStringLiteral("en"));
    RankedHistoryEntry e = entry(7, 100);
    e.attackWins = 12;
    e.attackLosses = 3;
    e.attackStars = 30;
    e.defenseWins = 8;
    e.defenseLosses = 7;
    e.defenseStars = 20;
    e.maxBattles = 30;
    EXPECT_EQ(history_card::resultsLine(e), QStringLiteral("Attacks 12V/3D · 30★   Defenses 8V/7D · 20★   · max 30"));
    // A zero hides its part of the line: no attack stars removes "· 30★", and no maximum removes
    // the ending.
    e.attackStars = 0;
    e.maxBattles = 0;
    EXPECT_EQ(history_card::resultsLine(e), QStringLiteral("Attacks 12V/3D   Defenses 8V/7D · 20★"));
    L10n::setLang(QStringLiteral("pt"));
    e.maxBattles = 30;
    EXPECT_EQ(history_card::resultsLine(e), QStringLiteral("Ataques 12V/3D   Defesas 8V/7D · 20★   · máx. 30"));
    L10n::setLang(QStringLiteral("en"));

    RankedHistoryEntry noWeek = entry(42, 0);
    // The cycle is still set here, but a weekly entry without its week does not use it and shows
    // the season number instead.
    noWeek.week.reset();
    EXPECT_EQ(history_card::historyDates(noWeek), QStringLiteral("Season 42"));
    RankedHistoryEntry cupOnly = entry(43, 0, "LEGEND_TOURNAMENT");
    // A tournament entry without a week falls back to the dates of its cycle.
    cupOnly.week.reset();
    cupOnly.cycle = RankedWindow{kT0, kT0 + 28 * kDay};
    EXPECT_EQ(history_card::historyDates(cupOnly),
              QStringLiteral("Tournament ") + dm(kT0) + QStringLiteral(" → ") + dm(kT0 + 28 * kDay));
    RankedHistoryEntry cupWeek = cupOnly;
    // The week starts 14 days into the cycle, after two full weeks, and so is week 3.
    cupWeek.week = RankedWindow{kT0 + 14 * kDay, kT0 + 21 * kDay};
    EXPECT_TRUE(history_card::historyDates(cupWeek).contains(QStringLiteral(" · week 3 (")));
    EXPECT_EQ(history_card::historyDates(entry(1, 0)), dm(kT0) + QStringLiteral(" → ") + dm(kT0 + 7 * kDay));

    const QList<RankedHistoryEntry> list{entry(1, 0), entry(2, 0), entry(3, 900, "LEGEND_TOURNAMENT")};
    // Both weekly entries have 0 trophies, yet the best is 1: the result does not drop below one.
    // The flag true looks at the tournament entries instead and finds 900.
    EXPECT_EQ(history_card::bestOf(list, false), 1);
    EXPECT_EQ(history_card::bestOf(list, true), 900);
    EXPECT_EQ(history_card::signedText(0), QStringLiteral("0"));
    // Positive numbers get a plus sign and a thousands separator, while zero stands without a
    // sign.
    EXPECT_EQ(history_card::signedText(1234), QStringLiteral("+1,234"));
    EXPECT_EQ(history_card::signedText(-5), QStringLiteral("-5"));
}

TEST(HistoryCardTexts, TheDetailKeepsItsWindowAndCountsTheLabelledArmies)
{
    const RankedHistoryEntry e = entry(1, 10);
    const QList<RankedBattle> battles{
        battle(true, kT0, 30, "Hydra"),         battle(true, kT0 + kDay, 20, "Blimp"),
        battle(true, kT0 + 2 * kDay, 10, "Blimp"), battle(true, kT0 + 3 * kDay, 5),
        battle(false, kT0 + kDay, -12, "Ace"),  battle(true, kT0 + 7 * kDay, 99, "Late") // the next window
    };
    const QList<RankedBattle> inside = history_card::battlesOf(e, battles);
    // The window includes its start and excludes its end: "Hydra" at kT0 is in, "Late" at exactly
    // kT0 plus seven days is out. That leaves five of six.
    EXPECT_EQ(inside.size(), 5);
    QList<RankedBattle> attacks;
    for (const RankedBattle &b : inside)
        if (b.attack)
            attacks << b;
    const QList<history_card::ArmyTally> top = history_card::topOf(attacks);
    // Four attacks are left, but the one without a label is not tallied, so two armies remain.
    ASSERT_EQ(top.size(), 2);
    EXPECT_EQ(top[0].label, QStringLiteral("Blimp"));
    EXPECT_EQ(top[0].count, 2);
    // Blimp earned 20 + 10 = 30 trophies, the same as Hydra, so it is the number of battles, 2
    // against 1, that puts it first.
    EXPECT_EQ(top[0].trophies, 30);
    EXPECT_EQ(top[1].label, QStringLiteral("Hydra"));
    RankedHistoryEntry nowhere = e;
    // With neither week nor cycle there is no window, and the result is empty rather than the full
    // list.
    nowhere.week.reset();
    nowhere.cycle.reset();
    EXPECT_TRUE(history_card::battlesOf(nowhere, battles).isEmpty());
}

TEST(HistoryCard, PagesFiveEntriesAndOpensThemByClickAndKey)
{
    motion::setReducedOverride(true);
    L10n::setLang(QStringLiteral("en"));
    QList<RankedHistoryEntry> five;
    for (int i = 0; i < 5; ++i)
        five << entry(100 + i, 1000 - i * 50);
    {
        // Five entries fill exactly one page, so no pager is made; the sixth entry below brings
        // the second page.
        HistoryCard card(five, {}, false);
        EXPECT_EQ(card.pages(), 1);
        EXPECT_EQ(card.pager(), nullptr);
    }
    QList<RankedHistoryEntry> six = five;
    six << entry(200, 10);
    HistoryCard card(six, {battle(true, kT0, 30, "Hydra")}, false);
    card.resize(520, 1200);
    card.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));
    ASSERT_NE(card.pager(), nullptr);
    auto *pager = static_cast<Pager *>(card.pager());
    // On the first page there is no previous button at all, just as the last page has no next
    // button.
    EXPECT_EQ(pager->previousButton(), nullptr);
    ASSERT_NE(pager->nextButton(), nullptr);
    QWidget *header = card.blocks().first()->findChild<QWidget *>(QStringLiteral("ranked-history-entry"));
    ASSERT_NE(header, nullptr);
    QTest::mouseClick(header, Qt::LeftButton);
    settle();
    // Entries are addressed by their season id, not by position; 100 is the first one built above.
    EXPECT_TRUE(card.isExpanded(100));
    QWidget *detail = card.blocks().first()->findChild<QWidget *>(QStringLiteral("ranked-history-detail"));
    ASSERT_NE(detail, nullptr);
    EXPECT_TRUE(detail->isVisible());
    // The same header must close the entry by keyboard, so it takes the focus before the key is
    // sent.
    header->setFocus(Qt::TabFocusReason);
    QTest::keyClick(header, Qt::Key_Space);
    settle();
    EXPECT_FALSE(card.isExpanded(100));

    QTest::mouseClick(pager->nextButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(card.shownPage(), 1);
    EXPECT_EQ(card.blocks().size(), 1);
    // The pager is fetched again after the page change, because the earlier pointer may belong to
    // a replaced widget.
    pager = static_cast<Pager *>(card.pager());
    EXPECT_EQ(pager->nextButton(), nullptr);
    // Back to five entries and one page, so the shown index has to drop from 1 to 0.
    card.setData(five, {});
    EXPECT_EQ(card.shownPage(), 0) << "held to the last page";
    HistoryCard empty({}, {}, false);
    EXPECT_NE(empty.findChild<Empty *>(), nullptr);
    motion::setReducedOverride(std::nullopt);
}

// An opening entry slides its detail out from under the header: the detail keeps its full height
// (its tiles are never squashed), never covers the header, and the entry grows to header + detail.
TEST(HistoryCard, TheOpeningDetailSlidesOutWholeBelowTheHeader)
{
    // Motion is switched on explicitly, so that the slide runs whatever the system's own setting
    // is.
    motion::setReducedOverride(false);
    L10n::setLang(QStringLiteral("en"));
    // From here the animation clock moves only through advanceForTesting(), which makes the
    // in-between heights repeatable. The switch is global and is turned off again at the end.
    AnimationDriver::setManualTimeForTesting(true);
    QList<RankedHistoryEntry> five;
    for (int i = 0; i < 5; ++i)
        five << entry(100 + i, 1000 - i * 50);
    HistoryCard card(five, {battle(true, kT0, 30, "Hydra"), battle(false, kT0, -20, "Hog Rider")}, false);
    card.resize(960, 1400);
    card.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));
    QWidget *block = card.blocks().first();
    QWidget *header = block->findChild<QWidget *>(QStringLiteral("ranked-history-entry"));
    QWidget *detail = block->findChild<QWidget *>(QStringLiteral("ranked-history-detail"));
    ASSERT_NE(header, nullptr);
    ASSERT_NE(detail, nullptr);
    const int closed = block->height();
    // A closed entry takes up no room for its detail, so its height is that of the header alone.
    EXPECT_EQ(closed, header->height());
    card.toggle(100);
    int last = closed;
    // Six steps of 40 add up to 240, by which point the entry must be fully open. Each step checks
    // that the detail stays below the header, keeps its minimum height, and that the entry does
    // not shrink.
    for (int step = 0; step < 6; ++step) {
        AnimationDriver::advanceForTesting(40);
        settle();
        EXPECT_GE(detail->y(), header->y() + header->height()) << "step " << step;
        EXPECT_GE(detail->height(), detail->minimumSizeHint().height()) << "step " << step;
        EXPECT_GE(block->height(), last) << "step " << step;
        last = block->height();
    }
    EXPECT_EQ(block->height(), header->height() + detail->height());
    // Only direct children are checked, since these are the tiles laid out by the detail itself.
    for (QWidget *tile : detail->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        EXPECT_GE(tile->height(), tile->minimumSizeHint().height());
    card.toggle(100);
    // At 100 the closing is still under way, so the height lies strictly between closed and open.
    // Another 200 must finish it and hide the detail.
    AnimationDriver::advanceForTesting(100);
    settle();
    EXPECT_GT(block->height(), closed);
    EXPECT_LT(block->height(), header->height() + detail->height());
    AnimationDriver::advanceForTesting(200);
    settle();
    EXPECT_EQ(block->height(), closed);
    EXPECT_FALSE(detail->isVisible());
    AnimationDriver::setManualTimeForTesting(false);
    motion::setReducedOverride(std::nullopt);
}

} // namespace history_card_test
