// The attack and defence cards with their army lists, the previous-season group, the header card
// and the season chart card: their texts and rules as tables, and their views under real events.

#include "core/l10n.h"
#include "platform/memory_preferences_store.h"
#include "state/ranked_prefs.h"
#include "ui/capture/card_maximize_button.h"
#include "ui/capture/fullscreen_widget_screen.h"
#include "ui/design/animation.h"
#include "ui/design/hub.h"
#include "ui/design/motion.h"
#include "ui/hub/hub_chip.h"
#include "ui/hub/hub_segmented.h"
#include "ui/widgets/pressable.h"
#include "ui/nav/overlay_host.h"
#include "ui/ranked/army_usage_list.h"
#include "ui/widgets/flow_layout.h"
#include "ui/ranked/battle_cards.h"
#include "ui/ranked/header_card.h"
#include "ui/ranked/previous_season.h"
#include "ui/ranked/rank_widgets.h"
#include "ui/ranked/ranked_shared.h"
#include "ui/ranked/season_chart_card.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace ranked_cards_test {

namespace {

using namespace ranked_league_screen;

// Builds a battle with 80% destruction and 20 trophies unless told otherwise, so tests that sum
// trophies can count on 20 per battle.
RankedBattle battle(bool attack, qint64 stars, qint64 destruction = 80, qint64 trophies = 20)
{
    RankedBattle b;
    b.attack = attack;
    b.stars = stars;
    b.destruction = destruction;
    b.trophies = trophies;
    // The star count also sets the time, an hour per star. Battles with different stars get
    // different instants, while two with the same stars share one.
    b.timestamp = (1760000000 + stars * 3600) * ranked_cycle::kSecond;
    return b;
}

// The key doubles as the label, so sentences that name an army show its key. The fixed 2.4 stars
// and 91% destruction reappear in the summary texts checked further down unless a test overwrites
// them.
RankedArmyUsage army(const QString &key, qint64 count, qint64 threeStars = 0, double trophies = 10)
{
    RankedArmyUsage a;
    a.key = key;
    a.label = key;
    a.count = count;
    a.threeStars = threeStars;
    a.avgTrophies = trophies;
    a.avgStars = 2.4;
    a.avgDestruction = 91;
    return a;
}

// Runs the event loop several times, because handling one round of events can post further ones,
// such as a layout request after a widget changes.
void settle()
{
    for (int i = 0; i < 4; ++i)
        QApplication::processEvents();
}

// Fixes the global state the widgets read: English texts, reduced motion, an animation clock that
// moves when a test advances it, and preferences backed by a store of the fixture's own. A test
// that needs real motion turns the override off itself, and TearDown clears it again.
class RankedCards : public ::testing::Test {
protected:
    void SetUp() override
    {
        L10n::setLang(QStringLiteral("en"));
        motion::setReducedOverride(true);
        AnimationDriver::setManualTimeForTesting(true);
        // The reset comes before the load so that values left by an earlier test in the same
        // process cannot leak into this one.
        RankedPrefs::resetForTesting();
        RankedPrefs::load(&m_store);
    }
    void TearDown() override
    {
        // RankedPrefs was handed the address of m_store, so it is reset here, while the store is
        // still alive; the fixture's members are destroyed after TearDown.
        RankedPrefs::resetForTesting();
        AnimationDriver::setManualTimeForTesting(false);
        // An empty override hands the choice back to the normal setting, which is different from
        // forcing motion on with false.
        motion::setReducedOverride(std::nullopt);
    }
    // Tests also read this store directly, to see what was really written and not just what
    // RankedPrefs answers.
    MemoryPreferencesStore m_store;
};

} // namespace

// Covers the plain functions behind the battle cards without building a widget, with inputs at or
// beyond the edges of the normal ranges.
TEST_F(RankedCards, ViewNamesStarCountsFiguresAndTheMostDangerousArmy)
{
    EXPECT_EQ(viewFromName(QStringLiteral("daily")), BattleView::daily);
    // Names match with their exact case. An unknown, empty or absent name falls back to the
    // summary view, so a bad stored value still yields a usable card.
    EXPECT_EQ(viewFromName(QStringLiteral("Daily")), BattleView::summary);
    EXPECT_EQ(viewFromName(QString()), BattleView::summary);
    EXPECT_EQ(viewFromName(std::nullopt), BattleView::summary);
    for (int k = 0; k < kBattleViewCount; ++k)
        EXPECT_EQ(viewFromName(viewName(BattleView(k))), BattleView(k));

    // Star counts outside 0 to 3 are put in the nearest bucket: 4 joins 3 in the last one and −2
    // joins 0 in the first, which gives {2, 0, 0, 2}.
    const QList<RankedBattle> attacks{battle(true, 4), battle(true, 3), battle(true, 0), battle(true, -2)};
    EXPECT_EQ(battle_cards::starCounts(attacks), (StarCounts{2, 0, 0, 2}));
    const auto figures = battle_cards::attackFigures(attacks);
    // Two of the four battles fall in the three-star bucket, hence 50%.
    EXPECT_EQ(figures[0].first, QStringLiteral("50%"));
    // A 4★ battle counts 4 in the star sum: (4 + 3 + 0 − 2) / 4.
    EXPECT_EQ(figures[1].first, QStringLiteral("1.3"));
    // Four battles at the default 20 trophies each.
    EXPECT_EQ(figures[3].first, QStringLiteral("+80"));

    RankedDefenseSummary s;
    s.trophiesKept = -35;
    // A negative balance changes the wording, and the figure then drops its sign: −35 reads as 35
    // trophies lost. Zero still counts as kept.
    EXPECT_EQ(battle_cards::defenseFigures(s)[3], (std::pair{QStringLiteral("35"), QStringLiteral("trophies lost")}));
    s.trophiesKept = 0;
    EXPECT_EQ(battle_cards::defenseFigures(s)[3], (std::pair{QStringLiteral("0"), QStringLiteral("trophies kept")}));

    // One attack is too small a sample, so an army seen once is not named even when that attack
    // took three stars.
    EXPECT_FALSE(battle_cards::mostDangerous({army("a", 1, 1), army("b", 1, 1)}).has_value());
    // "once" has a 100% rate but a single attack and is passed over. "first" and "tie" both have 2
    // of 3, or 67%, and the earlier in the list wins.
    EXPECT_EQ(battle_cards::mostDangerous({army("once", 1, 1), army("first", 3, 2), army("tie", 3, 2)}),
              QStringLiteral("Most dangerous against your base: first (3★ in 67% of 3 attacks)"));

    RankedDefenseSummary dated;
    dated.count = 4;
    // Only the count is set on this summary, and the subtitle uses the general wording. Attacks
    // behave alike: an empty list gets the general text, while battles with timestamps get their
    // number and more after the dot.
    EXPECT_EQ(battle_cards::defenseSubtitle(dated), QStringLiteral("Recent ranked defenses"));
    EXPECT_EQ(battle_cards::attackSubtitle({}), QStringLiteral("Recent ranked attacks"));
    EXPECT_TRUE(battle_cards::attackSubtitle(attacks).startsWith(QStringLiteral("Last 4 attacks · ")));
}

TEST_F(RankedCards, TheAttackCardSwitchesAllFiveViewsAndRemembersTheChoice)
{
    // Attacks and a defence are mixed on purpose: the card receives the whole battle list.
    const QList<RankedBattle> battles{battle(true, 3), battle(false, 1), battle(true, 2)};
    // Written before any card exists, since the first card below has to pick the view up while it
    // is being constructed.
    RankedPrefs::set(RankedPrefs::kAttackView, QStringLiteral("daily"));
    settle();
    {
        // With no view passed, the stored name decides. The widget type is checked too, so that
        // view() cannot report one view while another is shown.
        AttackCard stored(std::nullopt, battles, {army("a", 2)}, std::nullopt, false);
        EXPECT_EQ(stored.view(), BattleView::daily);
        EXPECT_NE(qobject_cast<DailyBattleChart *>(stored.viewWidget()), nullptr);
        AttackCard passed(std::nullopt, battles, {}, BattleView::stars, false);
        EXPECT_EQ(passed.view(), BattleView::stars) << "the caller's view wins";
    }
    AttackCard card(std::nullopt, battles, {army("a", 2)}, std::nullopt, false);
    card.resize(600, 800);
    card.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));
    settle();
    ASSERT_EQ(card.chips().size(), 5);
    // Indexed by the BattleView value, so the order here must match both the enum and the chips.
    // The names carry the namespace because className() returns the qualified name; the summary is
    // a plain QWidget.
    const char *types[] = {"QWidget", "ranked_league_screen::StarsDonut", "ranked_league_screen::DestructionHistogram",
                           "ranked_league_screen::DailyBattleChart", "ranked_league_screen::ArmyUsageList"};
    for (int k = 0; k < 5; ++k) {
        // Each click goes to the chip's inner pressable, as a user's would, and the loop then
        // compares the card's view, the widget shown, the stored preference and the chip
        // selection.
        QTest::mouseClick(card.chips()[k]->pressable(), Qt::LeftButton, {}, QPoint(5, 5));
        settle();
        EXPECT_EQ(card.view(), BattleView(k));
        EXPECT_STREQ(card.viewWidget()->metaObject()->className(), types[k]);
        EXPECT_EQ(RankedPrefs::get(RankedPrefs::kAttackView), viewName(BattleView(k)));
        // Looks at all five chips after each click, so a previous chip that stays selected is
        // caught as well as a new one that is not.
        for (int j = 0; j < 5; ++j)
            EXPECT_EQ(card.chips()[j]->isSelected(), j == k);
    }
    // The loop ended on index 4, which left "armies" stored. This card gets an empty army list and
    // still opens on that view, so the choice does not depend on there being armies to show.
    AttackCard again(std::nullopt, battles, {}, std::nullopt, false);
    EXPECT_EQ(again.view(), BattleView::armies) << "restored when made anew";
}

TEST_F(RankedCards, CardsWithoutDataShowTheirNoteAndTheFullscreenCopyKeepsTheView)
{
    // Both battles are defences. An attack card given this list has nothing of its own to show, so
    // it drops its view chips and its tools.
    const QList<RankedBattle> defences{battle(false, 3), battle(false, 0)};
    AttackCard empty(std::nullopt, defences, {}, std::nullopt, false);
    EXPECT_FALSE(empty.hasData());
    EXPECT_TRUE(empty.chips().isEmpty());
    EXPECT_FALSE(empty.card()->showsTools());
    RankedDefenseSummary summary;
    // The counts agree with the two battles above: one with three stars and one with none.
    summary.count = 2;
    summary.threeStarsConceded = 1;
    summary.zeroStarsConceded = 1;
    DefenseCard previous(QStringLiteral("previous"), summary, {}, defences, BattleView::destruction, false);
    EXPECT_EQ(previous.titleText(), QStringLiteral("Defense · previous"));
    EXPECT_TRUE(previous.card()->showsTools());

    // Maximising needs an overlay host in the same window as the card, so the test builds a small
    // window with both. The children are owned by the window, and the card is made after the host.
    QWidget window;
    window.resize(900, 700);
    auto *host = new OverlayHost(&window);
    host->setGeometry(window.rect());
    auto *card = new DefenseCard(std::nullopt, summary, {}, defences, BattleView::destruction, false, &window);
    card->resize(600, 600);
    window.show();
    card->card()->toolButtons()->maximizeButton()->click();
    // The manual clock has to be moved by hand, or the page's opening animation would stay at its
    // start.
    AnimationDriver::advanceForTesting(1000);
    settle();
    auto *page = window.findChild<FullscreenWidgetScreen *>();
    ASSERT_NE(page, nullptr);
    // The search starts at the page, so it can find the copy but not the original card, which is a
    // child of the window.
    auto *copy = page->findChild<DefenseCard *>();
    ASSERT_NE(copy, nullptr);
    // The view was passed to the original by its caller and not stored, so the copy can match it
    // only if the card hands it on.
    EXPECT_EQ(copy->view(), BattleView::destruction);
    EXPECT_TRUE(copy->card()->showsTools());
    EXPECT_EQ(copy->card()->toolButtons()->maximizeButton(), nullptr) << "only the download in fullscreen";
}

TEST_F(RankedCards, TheArmyListShowsEightKnownArmiesThenTheUnknownOne)
{
    // Counts run from 10 for k0 down to 1 for k9. The unknown army is added with 50, the highest
    // of them all, to show that its count does not win it a place.
    QList<RankedArmyUsage> ten;
    for (int k = 0; k < 10; ++k)
        ten << army(QStringLiteral("k%1").arg(k), 10 - k);
    ten << army(army_usage::kUnknownKey, 50);
    const auto shown = army_usage::shown(ten, 0, false);
    // The eight places go to k0 to k7. Known armies come first, so the unknown one falls outside
    // the limit here.
    ASSERT_EQ(shown.size(), 8);
    EXPECT_EQ(shown.last().key, QStringLiteral("k7"));

    // The unknown army has the highest count and stands second in the input, yet its card comes
    // last. The others are ranked 1 to 3 by count, and the unknown one has no rank at all.
    const QList<RankedArmyUsage> three{army("a", 3), army(army_usage::kUnknownKey, 9), army("b", 2), army("c", 1)};
    ArmyUsageList list(three, false, false);
    ASSERT_EQ(list.cards().size(), 4);
    EXPECT_EQ(list.cards()[0]->fields().rank, 1);
    EXPECT_EQ(list.cards()[2]->fields().rank, 3);
    EXPECT_FALSE(list.cards()[3]->fields().rank.has_value());
    // The unknown army is measured against the known ones, and its share is held at full.
    EXPECT_DOUBLE_EQ(list.cards()[1]->fields().share, 2.0 / 3.0);

    const QList<RankedArmyUsage> unknownOnly{army(army_usage::kUnknownKey, 4)};
    // With no known army to measure against, the unknown army becomes its own reference, so its
    // bar still has a scale.
    EXPECT_DOUBLE_EQ(army_usage::referenceValue(unknownOnly, unknownOnly, 0), 4);
    const QList<RankedArmyUsage> zeros{army("z", 0, 0, 0)};
    // The reference is a divisor, so it is kept a tiny amount above zero when all values are zero.
    // The rate of an army with no attacks likewise reads 0% and not the result of 0 / 0.
    EXPECT_DOUBLE_EQ(army_usage::referenceValue(zeros, zeros, 1), 0.000000001);
    EXPECT_EQ(army_usage::valueText(zeros[0], 1), QStringLiteral("0%"));

    // Seen from the defence, a negative average is a loss. The value and the sentence both show
    // 12.5 without the sign, and the words "you lost" carry the meaning. One three-star in 4 gives
    // the 25%.
    RankedArmyUsage lost = army("d", 4, 1, -12.5);
    lost.avgStars = 1.8;
    lost.avgDestruction = 72;
    EXPECT_EQ(army_usage::valueText(lost, 3), QStringLiteral("12.5"));
    EXPECT_EQ(army_usage::unitText(3, true), QStringLiteral("trophies"));
    EXPECT_EQ(army_usage::summaryText(lost, true),
              QStringLiteral("Attacker: 1.8★ · 72% · 3★ in 25% · you lost 12.5 trophies/defense"));
    RankedArmyUsage family = army("f", 17, 8, 31.5);
    // Only the number of variations matters for this text, so empty ones will do. The rate is 8 of
    // 17, or 47.06%, shown as 47%.
    family.variations = {RankedArmyVariation{}, RankedArmyVariation{}, RankedArmyVariation{}};
    EXPECT_EQ(army_usage::summaryText(family, false),
              QStringLiteral("3 variations · 2.4★ · 91% · 31.5 trophies/attack · 3★ 47%"));
    RankedArmyVariation v;
    v.count = 5;
    v.avgStars = 2.4;
    v.avgDestruction = 88;
    // 2 of 5 gives the 40% in the text. A variation's line leads with its count, unlike the army's
    // summary above.
    v.threeStars = 2;
    EXPECT_EQ(army_usage::variationText(v), QStringLiteral("5× · 2.4★ · 88% · 3★ 40%"));

    // Units without a name fall back to their id after a hash sign. A hero and his pet make one
    // item with no count, while troops and spells carry theirs in front.
    ArmyComposition comp;
    ArmyHero hero;
    hero.id = 7;
    hero.pet = ArmyUnit{3, std::nullopt, 1};
    comp.heroes = {hero};
    comp.troops = {ArmyUnit{0, QStringLiteral("Barbarian"), 10}};
    comp.clanCastleSpells = {ArmyUnit{9, std::nullopt, 1}};
    const auto items = army_usage::detailItems(comp);
    EXPECT_EQ(items[0], QStringList{QStringLiteral("#7 · #3")});
    EXPECT_EQ(items[1], QStringList{QStringLiteral("10× Barbarian")});
    // An empty group keeps its place in the result, so callers can rely on the index of each
    // group: the clan castle spell is still found at 3.
    EXPECT_TRUE(items[2].isEmpty());
    EXPECT_EQ(items[3], QStringList{QStringLiteral("1× #9")});
}

TEST_F(RankedCards, TheMetricSelectorReordersTheArmies)
{
    // The two metrics disagree on purpose: "many" leads by count with 9 to 2, while "deadly" leads
    // by three-star rate with 2 of 2 against 1 of 9.
    const QList<RankedArmyUsage> armies{army("many", 9, 1), army("deadly", 2, 2)};
    ArmyUsageList list(armies, false, true);
    list.resize(500, 600);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    settle();
    ASSERT_NE(list.selector(), nullptr);
    // The card's key is the army's key with a prefix, which lets the test follow an army by
    // identity when the order changes.
    EXPECT_EQ(list.cards()[0]->fields().key, QStringLiteral("card-many"));
    QTest::mouseClick(list.selector()->segment(1), Qt::LeftButton, {}, QPoint(5, 5));
    settle();
    EXPECT_EQ(list.metricIndex(), 1);
    EXPECT_EQ(list.cards()[0]->fields().key, QStringLiteral("card-deadly"));
    EXPECT_EQ(list.cards()[0]->fields().value, QStringLiteral("100%"));
    // The same data is set again as a refresh would do, and the metric picked by the user must
    // survive it.
    list.setArmies(armies);
    EXPECT_EQ(list.metricIndex(), 1) << "new armies keep the metric";
    // An empty list shows no selector even when one is asked for, so callers must expect a null
    // pointer here.
    ArmyUsageList none({}, true, true);
    EXPECT_TRUE(none.cards().isEmpty());
    EXPECT_EQ(none.selector(), nullptr);
}

// Follows the group through one full round, opened by mouse and closed by keyboard, and checks the
// state, the fold's progress and the stored value separately, because they do not change at the
// same moment.
TEST_F(RankedCards, ThePreviousSeasonGroupFoldsOver180MsAndRemembersItsState)
{
    RankedOverview o;
    o.current.cycle.start = 1000 * ranked_cycle::kSecond;
    RankedSeason previous;
    previous.cycle.start = 10;
    previous.cycle.end = 20;
    previous.trophies = 5120;
    o.previous = previous;
    o.battles = {battle(true, 3)};
    PreviousSeasonGroup group(o);
    // The group's height depends on its width, so it is asked for the height that belongs to 600
    // before it is shown.
    group.resize(600, group.heightForWidth(600));
    group.show();
    EXPECT_FALSE(group.isOpen());
    QTest::mouseClick(group.header(), Qt::LeftButton);
    // isOpen() gives the target state and flips at once, while openness() follows with the
    // animation. Code that needs the visible state has to use the latter.
    EXPECT_TRUE(group.isOpen());
    settle();
    // Read from the store itself. Open is written as "1", and closed removes the key, so an
    // untouched store and a closed group look the same.
    EXPECT_EQ(m_store.getString(RankedPrefs::kPreviousOpen), QStringLiteral("1"));
    // Reduced motion is on: the fold still runs.
    AnimationDriver::advanceForTesting(90);
    // 90 of 180 ms is midway. The bounds are wide so that the test does not depend on the exact
    // easing curve.
    EXPECT_GT(group.openness(), 0.1);
    EXPECT_LT(group.openness(), 1.0);
    // The two steps add up to 290 ms, past the end of the fold, and the value must then be exactly
    // 1.
    AnimationDriver::advanceForTesting(200);
    EXPECT_DOUBLE_EQ(group.openness(), 1.0);
    ASSERT_NE(group.attackCard(), nullptr);
    EXPECT_EQ(group.attackCard()->titleText(), QStringLiteral("Attack · previous"));
    // The header also answers to the space bar, so the group can be worked without a mouse.
    QTest::keyClick(group.header(), Qt::Key_Space);
    EXPECT_FALSE(group.isOpen());
    settle();
    EXPECT_FALSE(m_store.contains(RankedPrefs::kPreviousOpen));
    PreviousSeasonGroup reopened(o);
    EXPECT_FALSE(reopened.isOpen());

    // A previous cycle with the same start as the current one gets the general label.
    RankedSeason sameStart = previous;
    sameStart.cycle.start = o.current.cycle.start;
    EXPECT_EQ(previous_season::label(sameStart, o.current), QStringLiteral("Previous week"));
    // The cycle's kind picks the wording, here for a tournament whose start differs from the
    // current one.
    previous.cycle.kind = QStringLiteral("LEGEND_TOURNAMENT");
    EXPECT_EQ(previous_season::label(previous, o.current), QStringLiteral("Previous tournament"));
    EXPECT_EQ(previous_season::trophiesLine(previous), QStringLiteral("5,120 trophies"));
    // The rank is an optional tail: without it the line ends after the trophies, with no dangling
    // separator.
    previous.rank = 12;
    EXPECT_EQ(previous_season::trophiesLine(previous), QStringLiteral("5,120 trophies · #12"));
}

TEST_F(RankedCards, HeaderCardTexts)
{
    RankedSeason s;
    // Group size 0 means the rank is read as a worldwide one, with a hash sign, thousands
    // separators and the ≈ mark for an estimate.
    s.groupSize = 0;
    s.rank = 1234;
    s.rankEstimated = true;
    EXPECT_EQ(globalRankText(s), QStringLiteral("≈ #1,234"));
    EXPECT_EQ(header_card::compactRank(s), QStringLiteral("≈ #1,234"));
    s.rank.reset();
    // With no exact rank, a known bound is shown as "beyond 200". When the bound is gone too there
    // is no text at all, and callers have to handle the empty optional.
    s.rankBelow = 200;
    EXPECT_EQ(header_card::rankValue(s), QStringLiteral("> #200"));
    s.rankBelow.reset();
    EXPECT_FALSE(globalRankText(s).has_value());
    // With a group the same field is a place among its members. A missing place is a dash in the
    // full card but nothing in the compact form, and 12 is written as an ordinal without the ≈,
    // although the estimate flag is still set.
    s.groupSize = 100;
    EXPECT_EQ(header_card::rankValue(s), QStringLiteral("—"));
    EXPECT_FALSE(header_card::compactRank(s).has_value());
    s.rank = 12;
    EXPECT_EQ(header_card::rankValue(s), QStringLiteral("12º"));

    // The pair is the number of battles and the average trophies per battle. The total of 30 is 12
    // fought plus the 18 that the projection still expects.
    s.attacks = {12, 28.5};
    s.projection = RankedProjection{};
    s.projection->remainingAttacks = 18;
    s.cycle.currentDay = 3;
    EXPECT_EQ(header_card::battlesValue(s, false, false), QStringLiteral("12 of 30"));
    EXPECT_EQ(header_card::battlesChange(s, false), QStringLiteral("+28.5 /attack"));
    // An average of zero over real battles is shown as 0.0 without a plus. With no battles there
    // is no average, so the result is empty instead.
    s.defenses = {5, 0};
    EXPECT_EQ(header_card::battlesChange(s, true), QStringLiteral("0.0 /defense"));
    s.defenses = {0, 0};
    EXPECT_FALSE(header_card::battlesChange(s, true).has_value());
    s.defenses = {4, -9};
    // The minus here is the typographic sign, not the hyphen that the number formats in the charts
    // use, so comparing the two texts would fail.
    EXPECT_EQ(header_card::battlesChange(s, true), QStringLiteral("−9.0 /defense"));
    // A tournament day without an entry reads 0 of 8.
    EXPECT_EQ(header_card::battlesValue(s, false, true), QStringLiteral("0 of 8"));
    RankedCycle c;
    c.kind = QStringLiteral("LEGEND_TOURNAMENT");
    // 28 days make 4 weeks, and weekIndex is shown as it is, counting from 1. The dates in the
    // brackets are left out of the check.
    c.days = 28;
    c.weekIndex = 2;
    EXPECT_TRUE(header_card::weekLabel(c).startsWith(QStringLiteral("Week 2 of 4 (")));

    LegendBalanceRow zero(legendDayBalance(std::nullopt));
    EXPECT_EQ(zero.totalText(), QStringLiteral("0"));
    EXPECT_EQ(zero.totalColor(), Hub::text());
    // The text is rounded but the colour is taken from the raw value: 0.3 reads "0" and is still
    // drawn as a gain, unlike the true zero above.
    LegendBalanceRow small({0.3, 0, QStringLiteral("avg"), QStringLiteral("date_range")});
    EXPECT_EQ(small.totalText(), QStringLiteral("0"));
    EXPECT_EQ(small.totalColor(), Hub::good());

    RankedCountUp count(5120, [] { return std::cref(Hub::number(34)); });
    EXPECT_EQ(count.text(), QStringLiteral("5,120")) << "at once under reduced motion";
}

// The fullscreen copy of the season chart is built expanded: its chart has the zoom buttons and
// follows the wheel, while the tab's card keeps its fixed 240 px and no buttons.
TEST_F(RankedCards, TheExpandedSeasonChartZoomsWithItsButtonsAndTheWheel)
{
    SeasonChartInputs in;
    in.current.cycle.days = 7;
    in.current.cycle.currentDay = 3;
    // The last value of each day is the running total, and the fourth is that day's change: 140
    // plus 30 gives 170.
    in.current.days = {RankedDay{1, 0, 0, 40, 0, 0, 140}, RankedDay{2, 0, 0, 30, 0, 0, 170}};
    SeasonChartCard small(in);
    EXPECT_EQ(small.chart()->resetButton(), nullptr);
    EXPECT_EQ(small.chart()->maximumHeight(), 240);

    // Set before the second card is built, while the first card above keeps the small form.
    in.expanded = true;
    SeasonChartCard card(in);
    card.resize(900, 600);
    card.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));
    settle();
    TrophyLineChart *chart = card.chart();
    ASSERT_NE(chart->resetButton(), nullptr);
    EXPECT_GT(chart->height(), 240) << "the chart fills the fullscreen body";
    // The button exists from the start but stays hidden until there is a zoom to undo, so
    // existence and visibility are checked apart.
    EXPECT_FALSE(chart->resetButton()->isVisible());
    const QPointF mid = QRectF(chart->rect()).center();
    // The angle delta of 120 is one notch of an ordinary wheel turned away from the user, which
    // zooms in. The event is sent straight to the chart and handled before sendEvent returns, so
    // no settle is needed.
    QWheelEvent wheel(mid, chart->mapToGlobal(mid), {}, {0, 120}, Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(chart, &wheel);
    EXPECT_GT(chart->zoom().scale(), 1.0);
    EXPECT_TRUE(chart->resetButton()->isVisible());
    chart->resetButton()->click();
    // Reset has to land on exactly 1, since the chart treats any other scale as zoomed.
    EXPECT_DOUBLE_EQ(chart->zoom().scale(), 1.0);

    // The same chart handed card data drops its buttons and takes the card's height again.
    TrophyChartData flat = chart->data();
    // The data is a copy of the chart's own with one flag changed, which shows that the flag alone
    // moves the chart between its two forms.
    flat.interactive = false;
    chart->setData(flat);
    EXPECT_EQ(chart->resetButton(), nullptr);
    EXPECT_EQ(chart->height(), 240);
}

// Takes one card through the states of a comparison load (pending, done, pending again, failed) by
// changing the same inputs and setting them again, then tries the legend and the pills. The order
// matters, as each state is checked against what the one before left on screen.
TEST_F(RankedCards, TheSeasonChartFollowsTheCompareLoad)
{
    SeasonChartInputs in;
    in.current.cycle.days = 7;
    in.current.cycle.currentDay = 2;
    in.current.days = {RankedDay{1, 0, 0, 0, 0, 0, 1204}};
    in.current.promotion = RankedCut{5600, 0, 0, false, std::nullopt};
    in.current.demotion = RankedCut{4900, 0, 0, false, std::nullopt};
    RankedSeason previous;
    previous.cycle.start = -7;
    previous.days = {RankedDay{1, 0, 0, 0, 0, 0, 1250}};
    in.previous = previous;
    in.compareTags = {QStringLiteral("#AAAA"), QStringLiteral("#BBBB")};
    // Only the first tag has a colour slot; the lookup near the end relies on the others having
    // none.
    in.colorSlots = {{QStringLiteral("#AAAA"), 1}};
    // A default load counts as pending, as the progress check below shows.
    in.load = CompareLoad{};
    int removed = 0;
    // The callback captures the counter by reference, so the counter is declared before the card
    // and outlives it.
    in.remove = [&removed](const QString &) { ++removed; };

    SeasonChartCard card(in);
    card.resize(600, 900);
    card.show();
    // First load pending: pills and the sign, no rows, the cuts still drawn.
    EXPECT_TRUE(card.showsProgress());
    // Pills come from the requested tags and not from the load, so a player can be removed before
    // his data arrives.
    EXPECT_EQ(card.pills().size(), 2);
    EXPECT_TRUE(card.compareRows().isEmpty());
    EXPECT_EQ(card.chart()->data().cuts.size(), 2);

    RankedCompareEntry a;
    // The tag comes back in lower case although it was requested in upper case, and the player
    // must still get his row.
    a.tag = QStringLiteral("#aaaa");
    a.name = QStringLiteral("Ana");
    // This player's cycle is longer than the 7 days of the current season, so the axis has to
    // widen to 28 to hold both curves.
    a.current.cycle.days = 28;
    CompareLoad done;
    done.state = CompareLoad::State::done;
    done.result.players = {a};
    done.result.failed = {QStringLiteral("#BBBB")};
    in.load = done;
    card.setInputs(in);
    EXPECT_FALSE(card.showsProgress());
    ASSERT_EQ(card.compareRows().size(), 1);
    EXPECT_EQ(card.failedTagsLine(), QStringLiteral("Could not load: #BBBB"));
    EXPECT_TRUE(card.chart()->data().cuts.isEmpty()) << "the cuts go once a player is loaded";
    EXPECT_EQ(card.chart()->data().days, 28);

    // A later load pending: the previous rows stay with the sign.
    in.compareTags << QStringLiteral("#CCCC");
    // The new load carries no result of its own, so the row still seen below has to be kept by the
    // card from the earlier one.
    in.load = CompareLoad{};
    card.setInputs(in);
    EXPECT_TRUE(card.showsProgress());
    EXPECT_EQ(card.compareRows().size(), 1);
    EXPECT_EQ(card.pills().size(), 3);

    // With motion, the items of the other colours fade to 0.4 over 150 ms when one is highlighted.
    motion::setReducedOverride(false);
    ASSERT_FALSE(card.legendItems().isEmpty());
    // No legend item has this colour, so all of them count as "other" and the first one is sure to
    // fade.
    card.toggleHighlight(QColor(0xFF123456));
    settle();
    const QWidget *item = card.legendItems().first();
    EXPECT_NEAR(card.legendOpacity(item), 1.0, 0.01) << "it starts where it was";
    // Half of the 150 ms. The bounds only ask for a value clearly between 1.0 and 0.4, whatever
    // the easing.
    AnimationDriver::advanceForTesting(75);
    EXPECT_GT(card.legendOpacity(card.legendItems().first()), 0.45);
    EXPECT_LT(card.legendOpacity(card.legendItems().first()), 0.95);
    AnimationDriver::advanceForTesting(100);
    EXPECT_NEAR(card.legendOpacity(card.legendItems().first()), 0.4, 0.01);
    // Toggling the colour that is already highlighted clears the highlight, and the items fade
    // back to full.
    card.toggleHighlight(QColor(0xFF123456));
    settle();
    AnimationDriver::advanceForTesting(200);
    EXPECT_NEAR(card.legendOpacity(card.legendItems().first()), 1.0, 0.01);
    motion::setReducedOverride(true);

    CompareLoad failed;
    // A failure differs from a pending load: the old rows are dropped and the error takes their
    // place.
    failed.state = CompareLoad::State::failed;
    failed.error = QStringLiteral("No connection");
    in.load = failed;
    card.setInputs(in);
    EXPECT_EQ(card.errorLine(), QStringLiteral("No connection"));
    EXPECT_TRUE(card.compareRows().isEmpty());

    // A tag without a slot is drawn in slot 0's colour.
    EXPECT_EQ(season_chart::compareColor(in.colorSlots.value(QStringLiteral("#CCCC"), 0), false), QColor(0xFF2A78D6));
    EXPECT_EQ(season_chart::compareColor(9, true), QColor(0xFFD95926));

    // The legend toggles one colour: both of the player's items together.
    ASSERT_FALSE(card.legendItems().isEmpty());
    QTest::mouseClick(card.legendItems().first(), Qt::LeftButton);
    settle();
    // The first legend item is drawn in the accent colour, and the highlight is stored as that
    // colour rather than as an item, which is why items that share it go together.
    EXPECT_EQ(card.highlight(), Hub::accent());
    QTest::mouseClick(card.legendItems().first(), Qt::LeftButton);
    settle();
    EXPECT_FALSE(card.highlight().has_value());

    // Found by object name, so renaming the button breaks this test. The cast after it gives
    // access to the icon size, which QWidget does not have.
    auto *remove = card.pills().first()->findChild<QWidget *>(QStringLiteral("pill-remove"));
    ASSERT_NE(remove, nullptr);
    auto *removeButton = qobject_cast<CardIconButton *>(remove);
    ASSERT_NE(removeButton, nullptr);
    EXPECT_EQ(removeButton->iconSize(), 16) << "the pill's close icon is 16 px in a small round area";
    EXPECT_EQ(removeButton->sizeHint(), QSize(24, 24));
    QTest::mouseClick(remove, Qt::LeftButton);
    // The card reports the request once and leaves the change of the tag list to its owner, who
    // then sets new inputs.
    EXPECT_EQ(removed, 1);
}

TEST_F(RankedCards, SeasonComparisonAndProjectionSentences)
{
    RankedSeason current;
    current.cycle.start = 100;
    // On day 4 the last finished day is 3, so both seasons are compared by their totals at the end
    // of day 3: 1,204 − 1,150 = +54.
    current.cycle.currentDay = 4;
    current.days = {RankedDay{3, 0, 0, 0, 0, 0, 1204}};
    RankedSeason previous;
    previous.cycle.start = 0;
    previous.days = {RankedDay{3, 0, 0, 0, 0, 0, 1150}};
    auto made = season_chart::previousComparison(current, previous);
    ASSERT_TRUE(made.has_value());
    EXPECT_EQ(made->first, QStringLiteral("By the end of day 3: 1,204 × 1,150 in the previous season (+54)"));
    // The flag beside the text tells whether the current season is ahead, so the caller can colour
    // the line without parsing it.
    EXPECT_TRUE(made->second);
    previous.days[0].cumulative = 1250;
    made = season_chart::previousComparison(current, previous);
    EXPECT_TRUE(made->first.endsWith(QStringLiteral("(-46)")));
    EXPECT_FALSE(made->second);
    // On day 1 no day has finished yet, so there is nothing to compare, even though the list still
    // holds an entry.
    current.cycle.currentDay = 1;
    EXPECT_FALSE(season_chart::previousComparison(current, previous).has_value());
    current.cycle.currentDay = 4;
    // Two seasons with the same start are the same cycle, and comparing it with itself would say
    // nothing.
    previous.cycle.start = current.cycle.start;
    EXPECT_FALSE(season_chart::previousComparison(current, previous).has_value());

    RankedSeason s;
    EXPECT_FALSE(season_chart::projectionSentence(s).has_value());
    s.projection = RankedProjection{};
    s.projection->method = QStringLiteral("PACE");
    EXPECT_EQ(season_chart::projectionSentence(s), QStringLiteral("Projection from the daily pace so far."));
    // This method describes what is left to fight along with the averages. The defence average
    // keeps its minus, unlike the army texts, which turn a loss into words.
    s.projection->method = QStringLiteral("BATTLE_CAP");
    s.projection->remainingAttacks = 12;
    s.projection->remainingDefenses = 10;
    s.projection->avgAttackTrophies = 28.5;
    s.projection->avgDefenseTrophies = -9;
    EXPECT_EQ(season_chart::projectionSentence(s),
              QStringLiteral("Left: 12 attacks and 10 defenses · 28.5 / -9.0 trophies per attack / defense"));
}

} // namespace ranked_cards_test

namespace ranked_cards_test {

TEST_F(RankedCards, AnOpenedFamilyCardGrowsByItsVariations)
{
    RankedArmyUsage family = army("f", 5, 2);
    family.army = ArmyComposition{};
    family.army->troops = {ArmyUnit{0, QStringLiteral("Barbarian"), 10}};
    RankedArmyVariation first;
    // One variation has an army and a link and the other has neither, so the opened details are
    // measured with both kinds.
    first.count = 3;
    first.army = family.army;
    first.link = QStringLiteral("x");
    RankedArmyVariation second;
    second.count = 2;
    family.variations = {first, second};
    // With motion: the entrance and the opening both run.
    motion::setReducedOverride(false);
    ArmyUsageList list({family}, false, false);
    // Sized to the height the list asks for while closed, so any growth must come from the
    // opening.
    list.resize(600, list.heightForWidth(600));
    list.show();
    settle();
    ASSERT_EQ(list.cards().size(), 1);
    rank_widgets::ArmyRankCard *card = list.cards().first();
    // Measured before the toggle, as the base for the comparison below.
    const int closed = card->height();
    card->toggle();
    // Advancing the clock moves the animations and settle delivers the layout changes they cause.
    // The second round catches anything that the first layout pass started.
    AnimationDriver::advanceForTesting(500);
    settle();
    AnimationDriver::advanceForTesting(500);
    settle();
    ASSERT_NE(card->details(), nullptr);
    // The details are asked for their height at a width somewhat smaller than the list's 600, as
    // they sit inside the card.
    const int natural = card->details()->heightForWidth(560);
    EXPECT_GT(natural, 100);
    // The card must hold its closed part plus all of the details, with two pixels allowed for
    // differences in rounding and width.
    EXPECT_GE(card->height(), closed + natural - 2);
    EXPECT_GE(list.heightForWidth(600), card->height());
    // The entrance around the card grows with it.
    list.resize(600, list.heightForWidth(600));
    settle();
    // The parent is the entrance wrapper. If it kept its old height it would cut the card off,
    // even with the card itself at the right size.
    EXPECT_GE(card->parentWidget()->height(), card->height());
    EXPECT_GE(list.height(), card->height());
}

// In a list, the cards below an opened family card move down by what it grew: none is left under it.
TEST_F(RankedCards, TheCardsBelowAnOpenedFamilyCardMoveDown)
{
    RankedArmyUsage family = army("f", 5, 2);
    family.army = ArmyComposition{};
    family.army->troops = {ArmyUnit{0, QStringLiteral("Barbarian"), 10}};
    RankedArmyVariation first;
    first.count = 3;
    first.army = family.army;
    first.link = QStringLiteral("x");
    RankedArmyVariation second;
    second.count = 2;
    family.variations = {first, second};
    RankedArmyUsage other = army("g", 2, 1);
    motion::setReducedOverride(false);
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    auto *list = new ArmyUsageList({family, other}, false, false);
    column->addWidget(list);
    // The stretch takes the spare height of the tall window, so the cards' positions come from
    // their own heights and not from being spread out.
    column->addStretch(1);
    window.resize(600, 1200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    settle();
    ASSERT_EQ(list->cards().size(), 2);
    rank_widgets::ArmyRankCard *opened = list->cards().first();
    rank_widgets::ArmyRankCard *below = list->cards().last();
    // Positions are mapped to the window because each card sits in its own wrapper, and their y
    // values would not be comparable otherwise.
    const int closedGap = below->mapTo(&window, QPoint()).y() - opened->mapTo(&window, QPoint()).y();
    opened->toggle();
    // Ten steps of 60 ms are checked one by one: an overlap in the middle of the opening would go
    // unnoticed if only the end were measured.
    for (int i = 0; i < 10; ++i) {
        AnimationDriver::advanceForTesting(60);
        settle();
        const int top = opened->mapTo(&window, QPoint()).y();
        // The lower card may lag by up to 8 px within a frame, but it must not be covered by more
        // than that.
        EXPECT_GE(below->mapTo(&window, QPoint()).y(), top + opened->height() - 8) << "frame " << i;
    }
    // Guards against a card that never opened: the checks in the loop would pass for it as well.
    EXPECT_GT(below->mapTo(&window, QPoint()).y() - opened->mapTo(&window, QPoint()).y(), closedGap + 100);
}

} // namespace ranked_cards_test

namespace ranked_cards_test {

// On a narrow window a long item (a hero with his equipment) wraps inside its chip, which grows to
// show every line instead of cutting the second one.
TEST_F(RankedCards, ALongArmyItemWrapsInsideItsChip)
{
    ArmyComposition army;
    // Name, pet and two pieces of equipment end up in one chip, which makes it far longer than the
    // troop's.
    ArmyHero queen;
    queen.id = 1;
    queen.name = QStringLiteral("Archer Queen");
    queen.pet = ArmyUnit{2, QStringLiteral("Spirit Fox"), 1};
    queen.equipment = {ArmyUnit{3, QStringLiteral("Rocket Spear"), 1}, ArmyUnit{4, QStringLiteral("Invisibility Vial"), 1}};
    army.heroes = {queen};
    army.troops = {ArmyUnit{0, QStringLiteral("Barbarian"), 10}};
    ArmyDetails details(army, std::nullopt);
    const int narrow = 200;
    details.resize(narrow, details.heightForWidth(narrow));
    details.show();
    settle();
    QWidget *longest = nullptr;
    for (QWidget *chip : details.findChildren<QWidget *>()) {
        // Chips have no type or name to search by, so they are recognised as the direct children
        // of a widget laid out by a FlowLayout.
        if (!chip->parentWidget() || !dynamic_cast<FlowLayout *>(chip->parentWidget()->layout()))
            continue;
        // The size hint is the width the text would like on one line, so it finds the longest item
        // even after wrapping has narrowed the real widget.
        if (!longest || chip->sizeHint().width() > longest->sizeHint().width())
            longest = chip;
    }
    ASSERT_NE(longest, nullptr);
    // A precondition of the test: if the item fitted in 200 px nothing would wrap and the checks
    // below would prove nothing.
    ASSERT_GT(longest->sizeHint().width(), narrow);
    EXPECT_LE(longest->width(), narrow);
    // Two lines need twice the hint less one set of vertical padding, 8 px, which is not repeated.
    // With a hint of 24 that is 40, less 1 for rounding.
    EXPECT_GE(longest->height(), 2 * longest->sizeHint().height() - 8 - 1) << "two lines of text";
    EXPECT_GT(details.heightForWidth(narrow), details.heightForWidth(800));
}

} // namespace ranked_cards_test
