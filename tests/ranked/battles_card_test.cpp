// The battles card: its texts as a table and its pages of ten under real clicks.

#include "core/l10n.h"
#include "ui/design/motion.h"
#include "ui/ranked/battles_card.h"
#include "ui/ranked/ranked_shared.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTest>

namespace battles_card_test {

namespace {

using namespace ranked_league_screen;

// Town hall, timestamp and army label stay unset, so a test can add them one at a time.
RankedBattle battle(bool attack, qint64 stars = 2, qint64 trophies = 16)
{
    RankedBattle b;
    b.attack = attack;
    b.stars = stars;
    b.destruction = 85;
    b.trophies = trophies;
    b.opponentTag = QStringLiteral("#2PQ8YV");
    b.opponentName = QStringLiteral("Rival");
    return b;
}

// Alternates the kinds while both last: mixed(4, 3) starts with an attack and ends with one. A
// card therefore has to filter by kind and cannot just take the first rows.
QList<RankedBattle> mixed(int attacks, int defenses)
{
    QList<RankedBattle> out;
    for (int i = 0; i < std::max(attacks, defenses); ++i) {
        if (i < attacks)
            out << battle(true);
        if (i < defenses)
            out << battle(false);
    }
    return out;
}

// Handling one event can post further ones, so a single pass might stop too early.
void settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

} // namespace

TEST(BattlesCardTexts, ResultsTrophiesOpponentsAndDetails)
{
    EXPECT_EQ(battles_card::resultText(0, 40), QStringLiteral("☆☆☆ 40%"));
    EXPECT_EQ(battles_card::resultText(3, 100), QStringLiteral("★★★ 100%"));
    EXPECT_EQ(battles_card::resultText(7, 85), QStringLiteral("★★★ 85%")) << "held to 3";
    EXPECT_EQ(battles_card::resultText(-1, 0), QStringLiteral("☆☆☆ 0%"));
    // An estimate gets "≈" in front, and zero still carries a plus sign.
    RankedBattle b = battle(true, 2, 0);
    b.trophiesEstimated = true;
    EXPECT_EQ(battles_card::trophiesText(b), QStringLiteral("≈+0"));
    b.trophiesEstimated = false;
    b.trophies = -8;
    EXPECT_EQ(battles_card::trophiesText(b), QStringLiteral("-8"));

    b.opponentTownHallLevel = 16;
    const struct {
        const char *lang, *line;
    } cases[] = {{"en", "Rival · TH 16"}, {"pt", "Rival · CV 16"}, {"es", "Rival · AH 16"}};
    for (const auto &k : cases) {
        // The language is global, so English is restored after the loop for the checks that
        // follow.
        L10n::setLang(QString::fromLatin1(k.lang));
        EXPECT_EQ(battles_card::opponentLine(b), QString::fromUtf8(k.line)) << k.lang;
    }
    L10n::setLang(QStringLiteral("en"));
    // Without a name the line falls back to the tag, and without a level the town hall part is
    // left out.
    b.opponentName.reset();
    b.opponentTownHallLevel.reset();
    EXPECT_EQ(battles_card::opponentLine(b), QStringLiteral("#2PQ8YV"));

    EXPECT_EQ(battles_card::detailLine(b), QString());
    b.timestamp = 1765000000000000LL;
    const QString time = battles_card::detailLine(b);
    // Only the length is fixed, not the wording. The same text then serves as the prefix once an
    // army label is added.
    EXPECT_EQ(time.size(), 11) << time.toStdString();
    b.armyLabel = QStringLiteral("Hydra");
    EXPECT_EQ(battles_card::detailLine(b), time + QStringLiteral(" · Hydra"));

    EXPECT_EQ(battles_card::pageCount(0), 0);
    EXPECT_EQ(battles_card::pageCount(10), 1);
    EXPECT_EQ(battles_card::pageCount(11), 2);
    // Pages count from zero, so page 5 of 2 is held to index 1. With no pages the result is 0, not
    // -1.
    EXPECT_EQ(battles_card::shownPage(5, 2), 1);
    EXPECT_EQ(battles_card::shownPage(3, 0), 0);
}

TEST(BattlesCard, PagesTenRowsOfTheTabsKindAndHoldsThePageWhenTheListShrinks)
{
    // This override is global too and is cleared at the end of the test.
    motion::setReducedOverride(true);
    L10n::setLang(QStringLiteral("en"));
    {
        // Of the 13 battles only the 10 attacks count, which fill exactly one page, so there is no
        // pager.
        BattlesCard ten(mixed(10, 3), false);
        EXPECT_EQ(ten.pages(), 1);
        EXPECT_EQ(ten.rowCount(), 10);
        EXPECT_EQ(ten.pager(), nullptr);
    }
    BattlesCard card(mixed(11, 3), false);
    card.resize(480, 900);
    card.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));
    EXPECT_EQ(card.pages(), 2);
    ASSERT_NE(card.pager(), nullptr);
    auto *pager = static_cast<Pager *>(card.pager());
    ASSERT_NE(pager->nextButton(), nullptr);
    // The button gets the focus first, so that the Return key is tried as a keyboard user would
    // use it.
    pager->nextButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(pager->nextButton(), Qt::Key_Return);
    settle();
    EXPECT_EQ(card.shownPage(), 1);
    EXPECT_EQ(card.rowCount(), 1) << "the second page holds the eleventh attack";

    // Fewer battles: the last page is shown.
    card.setBattles(mixed(4, 3));
    EXPECT_EQ(card.shownPage(), 0);
    EXPECT_EQ(card.rowCount(), 4);

    // The flag true selects defenses, and this list has none, so the card shows its empty state.
    BattlesCard defenses(mixed(4, 0), true);
    EXPECT_EQ(defenses.rowCount(), 0);
    auto *empty = defenses.findChild<Empty *>();
    ASSERT_NE(empty, nullptr);
    motion::setReducedOverride(std::nullopt);
}

} // namespace battles_card_test
