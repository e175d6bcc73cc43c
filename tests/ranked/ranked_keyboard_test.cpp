// The ranked cards from the keyboard alone: Tab reaches every action of the attack and defence
// cards, the battles and history cards, the season chart card and the previous-season group with
// the focus ring drawn, and Space or Return runs the action in focus.

#include "core/json/json_document.h"
#include "core/l10n.h"
#include "data/ranked/ranked_overview.h"
#include "platform/memory_preferences_store.h"
#include "state/ranked_prefs.h"
#include "support/fixture_files.h"
#include "ui/capture/card_maximize_button.h"
#include "ui/capture/fullscreen_widget_screen.h"
#include "ui/design/animation.h"
#include "ui/design/motion.h"
#include "ui/hub/hub_chip.h"
#include "ui/nav/overlay_host.h"
#include "ui/ranked/battle_cards.h"
#include "ui/ranked/battles_card.h"
#include "ui/ranked/history_card.h"
#include "ui/ranked/previous_season.h"
#include "ui/ranked/ranked_shared.h"
#include "ui/ranked/season_chart_card.h"
#include "ui/widgets/keyboard_focus.h"
#include "ui/widgets/pressable.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QTest>
#include <QVBoxLayout>

namespace ranked_keyboard_test {

namespace {

using namespace ranked_league_screen;

// A file that does not open, parse or decode gives an empty overview instead of stopping here. The
// tests that need certain content therefore assert it before they use it.
RankedOverview weekly()
{
    QFile f(testsupport::fixturePath(QStringLiteral("ranked/golden_legend2.json")));
    f.open(QIODevice::ReadOnly);
    const auto doc = json::Document::parse(f.readAll().toStdString());
    return doc ? RankedOverview::fromJson(doc->root()).value_or(RankedOverview{}) : RankedOverview{};
}

// Handling one event can post others, such as layout requests after a focus change, so several
// rounds are run. The number is fixed, which keeps it from waiting on a widget that goes on
// posting events.
void settle()
{
    for (int i = 0; i < 4; ++i)
        QApplication::processEvents();
}

// Whether the widget draws its keyboard focus ring now.
bool ringOn(const QWidget *w)
{
    // Only direct children are searched, and the first KeyboardFocus found decides. A widget
    // without one counts as having no ring.
    for (QObject *child : w->children()) {
        if (auto *focus = dynamic_cast<KeyboardFocus *>(child))
            return focus->ringShown();
    }
    return false;
}

// The widgets that Tab visits from the first one, once round, with whether each drew its ring.
QList<std::pair<QWidget *, bool>> tabWalk(QWidget *first)
{
    QList<std::pair<QWidget *, bool>> out;
    // The user is on the keyboard, and the focus comes to the first widget anew.
    if (QWidget *had = QApplication::focusWidget())
        had->clearFocus();
    // Shift is a key press that neither moves the focus nor runs an action, so it marks the
    // keyboard as in use without side effects.
    QTest::keyClick(first->window(), Qt::Key_Shift);
    // Qt does nothing when a widget that already has the focus is given it again, so the focus was
    // cleared above; without that the first widget would see no new focus event.
    first->setFocus(Qt::TabFocusReason);
    settle();
    QWidget *w = QApplication::focusWidget();
    // The walk normally ends when the focus is back at the first widget. The limit of 400 stops it
    // if Tab gets stuck or circles without coming back there.
    for (int guard = 0; w && guard < 400; ++guard) {
        if (!out.isEmpty() && w == out.first().first)
            break;
        // The ring is read while the widget still has the focus; after the next Tab it would be
        // gone.
        out.append({w, ringOn(w)});
        QTest::keyClick(w, Qt::Key_Tab);
        settle();
        w = QApplication::focusWidget();
    }
    return out;
}

// w itself, or the first widget inside it, that the walk reached; whether its ring showed there.
std::optional<bool> reached(const QList<std::pair<QWidget *, bool>> &walk, const QWidget *w)
{
    // There are three answers: empty when the walk missed the widget, false when it came there
    // without a ring, true when the ring showed. Comparing with true therefore fails for both of
    // the first two. For a container the first focused widget inside it decides, in the order of
    // the walk.
    for (const auto &[focused, ring] : walk) {
        if (focused == w || w->isAncestorOf(focused))
            return ring;
    }
    return std::nullopt;
}

// Language, motion, animation clock and preferences are all static, so they are set up for each
// test and the last three are put back afterwards.
class RankedKeyboard : public ::testing::Test {
protected:
    void SetUp() override
    {
        L10n::setLang(QStringLiteral("en"));
        motion::setReducedOverride(true);
        AnimationDriver::setManualTimeForTesting(true);
        RankedPrefs::resetForTesting();
        // The preferences are loaded from an empty store in memory, so no view saved elsewhere
        // decides how a card starts. TearDown resets them while the store still exists, as members
        // are destroyed only after it.
        RankedPrefs::load(&m_store);
        m_window.resize(1000, 900);
        m_host = new OverlayHost(&m_window);
    }
    void TearDown() override
    {
        RankedPrefs::resetForTesting();
        AnimationDriver::setManualTimeForTesting(false);
        motion::setReducedOverride(std::nullopt);
    }
    // Lays the widget in the window, above the overlay host, and shows it.
    template <class W> W *place(W *w)
    {
        // A widget can have only one layout, so place() is meant for one call per test. A test
        // with several cards puts them in one page widget first. The stretch below takes the spare
        // height and leaves the card at its own.
        auto *column = new QVBoxLayout(&m_window);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(w);
        column->addStretch(1);
        m_window.show();
        // The host is not part of the layout, so it gets the window's size by hand once the window
        // is shown.
        m_host->setGeometry(m_window.rect());
        m_host->lower();
        // An ASSERT cannot be used here, since it returns without a value and this function has to
        // return the widget.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&m_window));
        settle();
        return w;
    }
    FullscreenWidgetScreen *fullscreenPage()
    {
        // Time is manual, so the page's opening would stand still without this step. The result is
        // null when no page has opened.
        AnimationDriver::advanceForTesting(1000);
        settle();
        return m_window.findChild<FullscreenWidgetScreen *>();
    }

    // Declared before the window so that it is destroyed after the window and the cards in it.
    MemoryPreferencesStore m_store;
    QWidget m_window;
    OverlayHost *m_host = nullptr;
};

} // namespace

TEST_F(RankedKeyboard, TheAttackCardsViewsAndMaximizeAreReachedAndRunFromTheKeyboard)
{
    const RankedOverview o = weekly();
    const QList<RankedBattle> battles = o.battlesOf(o.current);
    auto *card = place(new AttackCard(std::nullopt, battles, o.attackArmies, BattleView::summary, false));
    ASSERT_EQ(card->chips().size(), 5);
    ASSERT_TRUE(card->card()->toolButtons() && card->card()->toolButtons()->maximizeButton());

    const auto walk = tabWalk(card->chips().first());
    // A chip may take the focus in a widget inside it, its pressable; reached() accepts either.
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(reached(walk, card->chips()[k]), true) << "chip " << k << " reached with its ring";
    EXPECT_EQ(reached(walk, card->card()->toolButtons()->maximizeButton()), true) << "maximize";

    // Space on the third chip switches to the destruction view and stores it; Return on the fifth to
    // the armies.
    card->chips()[2]->pressable()->setFocus(Qt::TabFocusReason);
    // The key goes to whatever has the focus, not to the chip directly, so the test also fails if
    // the chip did not take it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    settle();
    EXPECT_EQ(card->view(), BattleView::destruction);
    EXPECT_EQ(RankedPrefs::get(RankedPrefs::kAttackView), QStringLiteral("destruction"));
    card->chips()[4]->pressable()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    settle();
    EXPECT_EQ(card->view(), BattleView::armies);

    // Return on maximize opens the fullscreen copy on the view in force.
    card->card()->toolButtons()->maximizeButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    FullscreenWidgetScreen *page = fullscreenPage();
    ASSERT_NE(page, nullptr);
    // The copy is a second AttackCard built inside the page, so looking it up there cannot return
    // the card in the window.
    auto *copy = page->findChild<AttackCard *>();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->view(), BattleView::armies);
}

TEST_F(RankedKeyboard, TheDefenseCardsViewsAreReachedAndRunFromTheKeyboard)
{
    const RankedOverview o = weekly();
    ASSERT_GT(o.defense.count, 0);
    auto *card = place(new DefenseCard(std::nullopt, o.defense, o.defenseArmies, o.battlesOf(o.current),
                                       BattleView::summary, false));
    ASSERT_EQ(card->chips().size(), 5);
    const auto walk = tabWalk(card->chips().first());
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(reached(walk, card->chips()[k]), true) << "chip " << k;
    EXPECT_EQ(reached(walk, card->card()->toolButtons()->maximizeButton()), true);
    // Run backwards because the card starts on the first view: going up, the first key would
    // change nothing and prove nothing. Odd chips get Space and even ones Return, so both keys are
    // covered. The cast expects the chips in the order of the BattleView values, and the loop ends
    // on chip 0, whose view is the one stored below.
    for (int k = 4; k >= 0; --k) {
        card->chips()[k]->pressable()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), k % 2 ? Qt::Key_Space : Qt::Key_Return);
        settle();
        EXPECT_EQ(card->view(), BattleView(k));
    }
    EXPECT_EQ(RankedPrefs::get(RankedPrefs::kDefenseView), QStringLiteral("summary"));
}

TEST_F(RankedKeyboard, ThePagersOfTheBattlesAndHistoryCardsTurnOnTheKeyboard)
{
    const RankedOverview o = weekly();
    // Eleven attacks: two pages.
    QList<RankedBattle> attacks;
    for (int k = 0; k < 11; ++k) {
        RankedBattle b;
        b.attack = true;
        b.stars = k % 4;
        b.opponentTag = QStringLiteral("#P%1").arg(k);
        attacks << b;
    }
    // One entry more than fits on the first page, so that the history pager has a second page to
    // turn to.
    QList<RankedHistoryEntry> history = o.history.mid(0, 6);
    ASSERT_EQ(history.size(), 6) << "the fixture has six finished weeks or more";

    // Both cards share one page because place() lays out a single widget. The Tab order then runs
    // through both, and one walk covers them.
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    auto *battles = new BattlesCard(attacks, false);
    auto *card = new HistoryCard(history, o.battles, false);
    column->addWidget(battles);
    column->addWidget(card);
    place(page);

    auto *pager = qobject_cast<Pager *>(battles->pager());
    ASSERT_TRUE(pager);
    auto *historyPager = qobject_cast<Pager *>(card->pager());
    ASSERT_TRUE(historyPager);
    const auto walk = tabWalk(pager->nextButton());
    EXPECT_EQ(reached(walk, pager->nextButton()), true);
    EXPECT_EQ(reached(walk, historyPager->nextButton()), true);
    for (QWidget *block : card->blocks())
        EXPECT_EQ(reached(walk, block), true) << "every entry of the page opens from the keyboard";
    const QWidget *maximize = card->findChild<CardMaximizeButton *>()->maximizeButton();
    ASSERT_TRUE(maximize);
    EXPECT_EQ(reached(walk, maximize), true);

    pager->nextButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(pager->nextButton(), Qt::Key_Space);
    settle();
    // Pages count from zero, so 1 is the second. Of the eleven attacks ten stay on the first page
    // and one is left here.
    EXPECT_EQ(battles->shownPage(), 1);
    EXPECT_EQ(battles->rowCount(), 1);
    historyPager->nextButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(historyPager->nextButton(), Qt::Key_Return);
    settle();
    EXPECT_EQ(card->shownPage(), 1);
    // The sixth entry, alone on the second page, opens with Space and closes with Return.
    ASSERT_EQ(card->blocks().size(), 1);
    // The entry is followed by its season id, since its position among the blocks depends on the
    // page shown.
    const qint64 id = history.last().leagueSeasonId;
    QWidget *block = card->blocks().first();
    // The control that opens an entry may be the block, its focus proxy or a widget within. The
    // first widget inside that accepts Tab wins; the other two are used only when there is none.
    QWidget *header = block->focusProxy() ? block->focusProxy() : block;
    for (QWidget *w : block->findChildren<QWidget *>()) {
        if (w->focusPolicy() & Qt::TabFocus) {
            header = w;
            break;
        }
    }
    header->setFocus(Qt::TabFocusReason);
    QTest::keyClick(header, Qt::Key_Space);
    settle();
    EXPECT_TRUE(card->isExpanded(id));
    // Sent to the focused widget and not to the header, so it also checks that opening the entry
    // leaves the focus where it can be closed again.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    settle();
    EXPECT_FALSE(card->isExpanded(id));
}

TEST_F(RankedKeyboard, TheSeasonChartsAddLegendPillsAndMaximizeRunFromTheKeyboard)
{
    const RankedOverview o = weekly();
    int added = 0;
    QStringList removed;
    SeasonChartInputs in;
    in.current = o.current;
    in.previous = o.previous;
    in.fetchedAt = o.fetchedAt;
    in.compareTags = {QStringLiteral("#2PQ8YC")};
    in.colorSlots = {{QStringLiteral("#2PQ8YC"), 0}};
    CompareLoad load;
    // The comparison is given as already loaded, so the card shows the rival at once with no
    // request. The rival reuses the player's own week, which gives it a curve to draw.
    load.state = CompareLoad::State::done;
    RankedCompareEntry e;
    e.tag = QStringLiteral("#2PQ8YC");
    e.name = QStringLiteral("Ana");
    e.current = o.current;
    load.result.players = {e};
    in.load = load;
    in.nameOf = [](const QString &tag) { return tag; };
    in.add = [&added] { ++added; };
    in.remove = [&removed](const QString &tag) { removed << tag; };
    // The inputs are captured by copy, at a moment when their fullscreen function is still empty.
    // The enlarged card gets an empty one as well, so it cannot open yet another fullscreen page
    // from itself.
    in.fullscreen = [in] {
        SeasonChartInputs expanded = in;
        expanded.expanded = true;
        expanded.fullscreen = {};
        return new SeasonChartCard(expanded);
    };
    auto *card = place(new SeasonChartCard(in));
    ASSERT_TRUE(card->addButton());
    // At least the player and the one rival; the pill belongs to the rival alone.
    ASSERT_GE(card->legendItems().size(), 2);
    ASSERT_EQ(card->pills().size(), 1);
    const QWidget *maximize = card->findChild<CardMaximizeButton *>()->maximizeButton();
    ASSERT_TRUE(maximize);

    const auto walk = tabWalk(card->addButton());
    EXPECT_EQ(reached(walk, card->addButton()), true);
    EXPECT_EQ(reached(walk, maximize), true);
    for (QWidget *item : card->legendItems())
        EXPECT_EQ(reached(walk, item), true) << item->accessibleName().toStdString();
    EXPECT_EQ(reached(walk, card->pills().first()), true) << "the pill's close control";

    card->addButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(card->addButton(), Qt::Key_Space);
    EXPECT_EQ(added, 1);
    QWidget *own = card->legendItems().first();
    own->setFocus(Qt::TabFocusReason);
    QTest::keyClick(own, Qt::Key_Return);
    settle();
    ASSERT_TRUE(card->highlight().has_value()) << "the player's curve highlighted";
    QWidget *close = nullptr;
    // The pill itself is not what takes the key: its close control is a widget inside that accepts
    // Tab. With no break in the loop, the last such widget is the one used.
    for (QWidget *w : card->pills().first()->findChildren<QWidget *>()) {
        if (w->focusPolicy() & Qt::TabFocus)
            close = w;
    }
    ASSERT_TRUE(close);
    close->setFocus(Qt::TabFocusReason);
    QTest::keyClick(close, Qt::Key_Space);
    EXPECT_EQ(removed, QStringList{QStringLiteral("#2PQ8YC")});

    // The pointer was declared const for the checks on the walk, but setting the focus needs a
    // widget that can change.
    const_cast<QWidget *>(maximize)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_NE(fullscreenPage(), nullptr);
}

TEST_F(RankedKeyboard, ThePreviousSeasonGroupOpensAndClosesFromTheKeyboard)
{
    const RankedOverview o = weekly();
    ASSERT_TRUE(o.previous.has_value());
    auto *group = place(new PreviousSeasonGroup(o));
    const auto walk = tabWalk(group->header());
    EXPECT_EQ(reached(walk, group->header()), true);
    group->header()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(group->header(), Qt::Key_Return);
    // Moves the manual clock past the opening, so that the cards inside are shown before the
    // second walk.
    AnimationDriver::advanceForTesting(400);
    settle();
    EXPECT_TRUE(group->isOpen());
    EXPECT_EQ(RankedPrefs::get(RankedPrefs::kPreviousOpen), QStringLiteral("1"));
    // Opened, its cards' actions join the walk.
    const auto open = tabWalk(group->header());
    auto *attack = group->findChild<AttackCard *>();
    ASSERT_TRUE(attack);
    // A card without chips has nothing to reach here, so the check applies only when there are
    // some.
    if (!attack->chips().isEmpty())
        EXPECT_EQ(reached(open, attack->chips().first()), true);

    group->header()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(group->header(), Qt::Key_Space);
    AnimationDriver::advanceForTesting(400);
    settle();
    EXPECT_FALSE(group->isOpen());
    // Closing removes the stored value instead of writing a "0", so a closed group and one that
    // was not opened before look the same in the preferences.
    EXPECT_FALSE(RankedPrefs::get(RankedPrefs::kPreviousOpen).has_value());
}

} // namespace ranked_keyboard_test
