/*
 * Checks the attack-order section by building it from handmade data and reading its child widgets
 * back by object name. The helpers make war summaries, slot statistics and analyses. These go into
 * an AttackOrderSectionState, through an injected analyser or the default one, and an
 * AttackOrderSection shown in a real window draws from that state. The fixture holds the state and
 * the window, so a test that replaces them must build the state first, because the section keeps a
 * plain pointer to it. Column widths and rate colours are checked directly through the functions
 * of attack_order_cards.
 */
#include "ui/hub/attack_order_widgets.h"

#include "core/format.h"
#include "core/l10n.h"
#include "data/models/recent_clan_war.h"
#include "platform/memory_preferences_store.h"
#include "platform/protected_store.h"
#include "state/verified_accounts.h"
#include "support/await_task.h"
#include "ui/accounts/tactical_gate.h"
#include "ui/design/hub.h"
#include "ui/hub/attack_order_cards.h"
#include "ui/hub/hub_chip.h"
#include "ui/widgets/glyph_icon.h"
#include "ui/widgets/pressable.h"
#include "ui/widgets/text_button.h"
#include "ui/widgets/text_label.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollArea>
#include <QTest>

#include <memory>

namespace attack_order_widgets_test {

struct Hit {
    const char *tag;
    qint64 clanOrder;
    qint64 stars;
    // The default lets a hit be written as tag, order and stars alone, as twoFormats() does.
    double destruction = 80;
};

// Turns each hit into one member with exactly one attack. The name is "P" plus the tag without its
// first character, so "#A" becomes "PA", which differs from the "NA" style of pick() and shows
// where a displayed name came from.
RecentClanWar orderWar(const QString &key, int day, qint64 teamSize, const QList<Hit> &hits)
{
    RecentClanWar w;
    w.warKey = key;
    w.date = QDateTime(QDate(2026, 3, day), QTime(12, 0));
    w.teamSize = teamSize;
    for (const Hit &h : hits) {
        ClanWarMemberPerformance m;
        m.tag = QString::fromUtf8(h.tag);
        m.name = QStringLiteral("P") + QString::fromUtf8(h.tag).mid(1);
        m.attacks = 1;
        WarAttackDetail d;
        d.clanOrder = h.clanOrder;
        // The number of hits is stored on each attack of the war, so a war with hits 1 and 2
        // carries a count of 2 on both.
        d.clanAttackCount = qint64(hits.size());
        d.stars = h.stars;
        d.destructionPercentage = h.destruction;
        d.duration = 90;
        // The order number doubles as the target's map position, so the second attacker hits the
        // second base.
        d.defenderMapPosition = h.clanOrder;
        m.attackDetails = {d};
        w.members.append(m);
    }
    return w;
}

// Two formats: three 2v2 wars and one 3v3 war.
ClanSummary twoFormats()
{
    ClanSummary s;
    s.tag = QStringLiteral("#CLAN");
    // The wars fall on 1, 2 and 3 March. #B takes three stars in the first one and a single star
    // in the other two, while #A always takes three.
    for (int i = 0; i < 3; ++i)
        s.recentWars << orderWar(QStringLiteral("k2-") + QString::number(i), 1 + i, 2,
                                 {{"#A", 1, 3}, {"#B", 2, i == 0 ? 3 : 1}});
    // This war is on day 9, after the 2v2 wars, and #C plays in no other war, so the name "PC" on
    // screen can come from this format alone.
    s.recentWars << orderWar(QStringLiteral("k3"), 9, 3, {{"#A", 1, 3}, {"#B", 2, 2}, {"#C", 3, 1}});
    return s;
}

// The destruction is on a percent scale: the default 1 is printed as "1%", not as 100%, which the
// army card test relies on.
SlotStats stats(qint64 slot, qint64 attacks, qint64 threes, double avgStars = 2, double destruction = 1)
{
    SlotStats s;
    s.slot = slot;
    s.attacks = attacks;
    s.threes = threes;
    s.avgStars = avgStars;
    s.avgDestruction = destruction;
    s.avgDuration = 0;
    s.avgTargetPosition = 0;
    return s;
}

// The name is "N" plus the tag without its first character, so "#A" gives "NA", matching the names
// that analysis() registers. The statistics hold one three-star attack out of the given number.
OrderPick pick(qint64 slot, const char *tag, qint64 attacks = 3)
{
    return {slot, QString::fromUtf8(tag), QStringLiteral("N") + QString::fromUtf8(tag).mid(1), stats(slot, attacks, 1),
            2.0};
}

// One format, last order #A then #B, the players' attack counts as given.
ClanOrderAnalysis analysis(qint64 attacksA, qint64 attacksB)
{
    ClanOrderAnalysis a;
    a.teamSize = 2;
    a.wars = 3;
    // Slot 2 stays without attacks here whatever attacksB is, because the slot totals are filled
    // in apart from the players' own numbers. The slot table test needs that empty slot.
    a.slotStats = {stats(1, attacksA, 1), stats(2, 0, 0)};
    a.players[QStringLiteral("#A")][1] = stats(1, attacksA, 1);
    // With zero attacks #B gets no entry at all rather than an entry full of zeros.
    if (attacksB > 0)
        a.players[QStringLiteral("#B")][2] = stats(2, attacksB, 0);
    a.names = {{QStringLiteral("#A"), QStringLiteral("NA")}, {QStringLiteral("#B"), QStringLiteral("NB")}};
    // Neither the suggested order nor the gain is set, so a test that wants a suggestion must fill
    // in both.
    a.lastOrder = {pick(1, "#A"), pick(2, "#B")};
    return a;
}

class AttackOrderWidgetsTest : public ::testing::Test {
protected:
    // The language is global to the process and the tests compare English texts, so it is set
    // before each test and put back to Portuguese afterwards.
    void SetUp() override { L10n::setLang(QStringLiteral("en")); }
    void TearDown() override { L10n::setLang(QStringLiteral("pt")); }

    // A shown section over handmade analyses; ofClan calls are counted.
    AttackOrderSection *show(QList<ClanOrderAnalysis> analyses, bool access = true, int width = 420)
    {
        state = std::make_unique<AttackOrderSectionState>(
            ClanSummary{}, std::nullopt, nullptr, [this, analyses](const ClanSummary &) {
                // The lambda holds its own copy of the analyses, since the state keeps the lambda
                // after show() has returned, and counts how often the state asks for them.
                ++analyses_run;
                return analyses;
            });
        // Replacing the window deletes the section of an earlier call along with it, so a pointer
        // returned by that call must not be used after this one.
        window = std::make_unique<QWidget>();
        auto *section = new AttackOrderSection(state.get(), access, [this] { ++unlocks; }, window.get());
        window->resize(width, 3000);
        // No layout manages the section, so its size is set by hand to match the window. The large
        // height leaves room for the cards below one another.
        section->setGeometry(0, 0, width, 3000);
        window->show();
        // This has to be an EXPECT: a fatal ASSERT returns without a value, which a function
        // returning a pointer does not allow.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return section;
    }

    // Collects texts in the order findChildren yields them and skips labels hidden below the root,
    // so widgets left over from an earlier build do not count.
    static QStringList labelTexts(QWidget *root, const QString &name)
    {
        QStringList out;
        for (TextLabel *t : root->findChildren<TextLabel *>(name))
            if (t->isVisibleTo(root))
                out << t->text();
        return out;
    }

    // Declared before the window so that it is destroyed after it: members go in reverse order,
    // and the section inside the window still points to this state.
    std::unique_ptr<AttackOrderSectionState> state;
    std::unique_ptr<QWidget> window;
    int analyses_run = 0;
    // Raised by the callback that show() hands to the section for its unlock button.
    int unlocks = 0;
};

TEST_F(AttackOrderWidgetsTest, AnEmptySummaryShowsOnlyTheHeaderAndTheEmptyCard)
{
    AttackOrderSection *section = show({});
    // A null result means that the widget was not built at all, which is stricter than checking
    // that it is hidden.
    EXPECT_NE(section->findChild<QWidget *>(QStringLiteral("order_empty")), nullptr);
    EXPECT_EQ(section->findChild<QWidget *>(QStringLiteral("order_format_chips")), nullptr);
    EXPECT_EQ(section->findChild<QWidget *>(QStringLiteral("order_how_to_read")), nullptr);
    EXPECT_EQ(section->findChild<QWidget *>(QStringLiteral("order_suggested")), nullptr);

    // The real engine on a summary without any one-attack war gives the same.
    AttackOrderSectionState real(ClanSummary{}, std::nullopt);
    EXPECT_EQ(real.count(), 0);
}

TEST_F(AttackOrderWidgetsTest, ChipsOnlyWithTwoFormatsAndATapSelectsWithoutRecomputing)
{
    AttackOrderSection *one = show({analysis(3, 3)});
    EXPECT_EQ(one->findChild<QWidget *>(QStringLiteral("order_format_chips")), nullptr);
    EXPECT_NE(one->findChild<QWidget *>(QStringLiteral("order_how_to_read")), nullptr);

    // The engine's own analyses of two formats: 2v2 (three wars) before 3v3 (one).
    state = std::make_unique<AttackOrderSectionState>(twoFormats(), std::nullopt);
    window = std::make_unique<QWidget>();
    auto *section = new AttackOrderSection(state.get(), true, {}, window.get());
    window->resize(420, 3000);
    section->setGeometry(0, 0, 420, 3000);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QList<HubChip *> chips = section->findChildren<HubChip *>();
    ASSERT_EQ(chips.size(), 2);
    EXPECT_EQ(chips[0]->label(), QStringLiteral("2v2"));
    EXPECT_EQ(chips[1]->label(), QStringLiteral("3v3"));
    EXPECT_TRUE(chips[0]->isSelected());
    EXPECT_FALSE(chips[1]->isSelected());

    QTest::mouseClick(chips[1]->pressable(), Qt::LeftButton, {}, QPoint(5, 5));
    // The click's effects may still be queued, so events run before the widgets are read again.
    QApplication::processEvents();
    EXPECT_EQ(state->selectedFormat(), 1);
    chips = section->findChildren<HubChip *>();
    // The chips are fetched anew after the tap and hidden ones dropped, so that a former set still
    // waiting for deletion does not make the count four.
    chips.removeIf([&](HubChip *c) { return !c->isVisibleTo(section); });
    ASSERT_EQ(chips.size(), 2);
    EXPECT_TRUE(chips[1]->isSelected());
    EXPECT_TRUE(labelTexts(section, QStringLiteral("order_last_war")).first().contains(QStringLiteral("PC")))
        << "the 3v3 roster is shown";
}

TEST_F(AttackOrderWidgetsTest, AlreadyBestOrGainLineAtTheHundredthOfAStar)
{
    struct Row {
        double gain;
        bool keeps;
        const char *object;
    };
    // The limit lies between 0.04 and 0.05 stars: the first still reads as already best, the
    // second gets the gain line. An unchanged order counts as best even with a gain of 0.9, so the
    // comparison of the two orders outranks the number.
    const Row rows[] = {{0.0, true, "order_already_best"},
                        {0.04, false, "order_already_best"},
                        {0.05, false, "order_gain"},
                        {0.9, true, "order_already_best"},
                        {0.9, false, "order_gain"}};
    for (const Row &r : rows) {
        SCOPED_TRACE(std::to_string(r.gain) + (r.keeps ? " keeps" : " moves"));
        ClanOrderAnalysis a = analysis(3, 3);
        // The other case swaps the two players, so both slots differ from the last war.
        a.suggested = r.keeps ? a.lastOrder : QList<OrderPick>{pick(1, "#B"), pick(2, "#A")};
        a.gain = r.gain;
        // Makes sure the handmade orders mean what the row claims before the widgets are judged by
        // them.
        ASSERT_EQ(a.keepsLastOrder(), r.keeps);
        AttackOrderSection *section = show({a});
        EXPECT_NE(section->findChild<TextLabel *>(QString::fromUtf8(r.object)), nullptr);
        // A pick carries one of two object names, depending on whether its player moved, so the
        // two counts together must give the team size of 2.
        EXPECT_EQ(section->findChildren<QWidget *>(QStringLiteral("order_pick")).size() +
                      section->findChildren<QWidget *>(QStringLiteral("order_pick_moved")).size(),
                  2);
        // The swap icons follow the moved players and not the headline: at a gain of 0.04 the card
        // says already best and still shows two icons.
        EXPECT_EQ(section->findChildren<GlyphIcon *>(QStringLiteral("order_swap")).size(), r.keeps ? 0 : 2);
        if (QString::fromUtf8(r.object) == QLatin1String("order_gain"))
            EXPECT_EQ(labelTexts(section, QStringLiteral("order_gain")),
                      QStringList{QStringLiteral("+") + Format::dec1(r.gain) +
                                  QStringLiteral("★ per war compared to the last war's order.")});
        EXPECT_EQ(labelTexts(section, QStringLiteral("order_last_war")), QStringList{QStringLiteral("Last war: NA → NB")});
    }
}

TEST_F(AttackOrderWidgetsTest, TheRequirementNamesRosterPlayersWithTooFewAttacks)
{
    // #A has the 3 attacks needed and #B has 2, so the requirement text must name NB and leave NA
    // out.
    AttackOrderSection *section = show({analysis(3, 2)});
    EXPECT_TRUE(section->findChildren<QWidget *>(QStringLiteral("order_pick")).isEmpty());
    EXPECT_EQ(labelTexts(section, QStringLiteral("order_requirement")),
              QStringList{QStringLiteral("Shows up once each roster player has 3 attacks with the order recorded in "
                                         "this format. Missing: NB.")});
}

// The cards paint a rate in the palette's colour of its tone.
TEST(AttackOrderCards, RateColours)
{
    // The pairs sit on both sides of each limit: 0.7 is already good while 0.69 is accent, and 0.4
    // is still accent while 0.39 is bad.
    const struct {
        double rate;
        QColor (*color)();
    } rows[] = {{0.7, &Hub::good}, {1.0, &Hub::good}, {0.4, &Hub::accent}, {0.69, &Hub::accent}, {0.39, &Hub::bad},
                {0.0, &Hub::bad}};
    for (const auto &r : rows)
        EXPECT_EQ(attack_order_cards::rateColor(r.rate), r.color()) << r.rate;
}

TEST_F(AttackOrderWidgetsTest, TheSlotTableDashesUnknownsAndKeepsPercentOnItsScale)
{
    AttackOrderSection *section = show({analysis(3, 3)});
    const QList<TextLabel *> cells = section->findChildren<TextLabel *>(QStringLiteral("order_slot_cell"));
    // Two slots with five cells each. The cells come row by row, so indexes 0 to 4 belong to slot
    // 1 and 5 to 9 to slot 2, which has no attacks.
    ASSERT_EQ(cells.size(), 10);
    for (int c = 5; c < 10; ++c)
        EXPECT_EQ(cells[c]->text(), QStringLiteral("—")) << "the slot without attacks";
    const QList<QWidget *> slotRows = section->findChildren<QWidget *>(QStringLiteral("order_slot_row"));
    ASSERT_EQ(slotRows.size(), 2);
    // The null name makes findChildren accept labels with whatever object name, since the attack
    // count is not one of the named cells.
    EXPECT_TRUE(labelTexts(slotRows[1], QString()).contains(QStringLiteral("0 attacks")));
}

TEST_F(AttackOrderWidgetsTest, TheArmyCardLockedOrUnlocked)
{
    ClanOrderAnalysis a = analysis(3, 3);
    AttackOrderSection *locked = show({a}, false);
    auto *unlock = locked->findChild<TextButton *>(QStringLiteral("order_unlock"));
    ASSERT_NE(unlock, nullptr) << "the unlock button even without tagged armies";
    QTest::mouseClick(unlock, Qt::LeftButton, {}, unlock->rect().center());
    EXPECT_EQ(unlocks, 1);
    EXPECT_EQ(locked->findChild<QWidget *>(QStringLiteral("order_army")), nullptr);

    AttackOrderSection *open = show({a}, true);
    EXPECT_EQ(open->findChild<TextButton *>(QStringLiteral("order_unlock")), nullptr);
    // With access but no tagged armies the card shows a hint in place of army lines.
    EXPECT_NE(open->findChild<TextLabel *>(QStringLiteral("order_army_hint")), nullptr);

    // Three of four attacks took three stars, hence "3/4 (75%)", and a destruction of 1 gives
    // "1%". The average of 2.75 stars does not appear in the line.
    ArmyAtSlot first{QStringLiteral("super-hydra"), stats(2, 4, 3, 2.75, 1)};
    ArmyAtSlot second{QStringLiteral("queen-walk"), stats(2, 2, 0)};
    ArmyAtSlot third{QStringLiteral("other"), stats(2, 2, 0)};
    // The key is the slot. Three armies are stored for slot 2, but two lines are expected and the
    // third entry must not show.
    a.armies[2] = {first, second, third};
    AttackOrderSection *tagged = show({a}, true);
    EXPECT_EQ(labelTexts(tagged, QStringLiteral("order_army_line")),
              (QStringList{QStringLiteral("Super Hydra · 3★ 3/4 (75%) · 1%"),
                           QStringLiteral("Queen Walk · 3★ 0/2 (0%) · 1%")}));
}

TEST_F(AttackOrderWidgetsTest, TheStateSurvivesAGateRebuildWithoutRecomputing)
{
    MemoryPreferencesStore prefs;
    MemoryProtectedStore secrets;
    VerifiedAccounts accounts(prefs, secrets);
    bool granted = false;
    // The state is created outside the gate, which receives just a builder using it. That is why
    // the selection and the analyses can outlive a section the gate throws away.
    state = std::make_unique<AttackOrderSectionState>(
        ClanSummary{}, std::nullopt, nullptr, [this](const ClanSummary &) {
            ++analyses_run;
            // Two analyses are needed for format index 1 to exist when the test selects it below.
            return QList<ClanOrderAnalysis>{analysis(3, 3), analysis(3, 3)};
        });
    window = std::make_unique<QWidget>();
    auto *gate = new TacticalGate(
        QStringLiteral("order|clan|#CLAN|4"),
        [&granted]() -> QCoro::Task<bool> { co_return granted; },
        attack_order_widgets::sectionBuilder(state.get()), [](QWidget *) {}, window.get(), &accounts);
    window->resize(420, 3000);
    gate->setGeometry(0, 0, 420, 3000);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // The access check is a coroutine, so its result arrives through the event loop and has to be
    // waited for.
    QTRY_VERIFY(gate->model()->evaluated());
    auto *section = gate->findChild<AttackOrderSection *>();
    ASSERT_NE(section, nullptr);
    EXPECT_FALSE(section->canViewTactical());
    // Moves away from the first format, so that a state reset during the rebuild would be noticed.
    state->selectFormat(1);

    // Set before the account is added, so that a check made in response already reads true.
    granted = true;
    testsupport::await(accounts.upsert(QStringLiteral("#ME"), QStringLiteral("proof"),
                                       QDateTime::currentDateTime().addDays(2)));
    QTRY_VERIFY(gate->model()->unlocked());
    QApplication::processEvents();
    // The former section can still be a child of the gate while it awaits deletion, so the visible
    // one is taken.
    AttackOrderSection *rebuilt = nullptr;
    for (AttackOrderSection *s : gate->findChildren<AttackOrderSection *>())
        if (s->isVisibleTo(gate))
            rebuilt = s;
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_TRUE(rebuilt->canViewTactical());
    EXPECT_EQ(rebuilt->state(), state.get());
    EXPECT_EQ(state->selectedFormat(), 1);
    EXPECT_EQ(analyses_run, 1) << "the analyses are kept across the gate's builds";
    EXPECT_NE(rebuilt->findChild<QWidget *>(QStringLiteral("order_army")), nullptr);
}

TEST_F(AttackOrderWidgetsTest, TheGridSizesItsColumnsAndScrollsOnlyWhenNarrow)
{
    struct Row {
        int width;
        qint64 teamSize;
        int name, slot;
    };
    // The expected slot widths fit (width - name) / teamSize held between 38 and 56. At 300 that
    // is (300 - 102) / 5 = 39.6, cut to 39; at 200 it is 23.2, raised to 38; at 1000 it is 174,
    // lowered to 56.
    const Row rows[] = {{200, 5, 84, 38}, {300, 5, 102, 39}, {1000, 5, 130, 56}, {420, 10, 130, 38}};
    for (const Row &r : rows) {
        EXPECT_EQ(attack_order_cards::gridNameWidth(r.width), r.name) << r.width;
        EXPECT_EQ(attack_order_cards::gridSlotWidth(r.width, r.teamSize), r.slot) << r.width;
    }

    ClanOrderAnalysis wide = analysis(3, 3);
    // Ten slots of at least 38 px take 380 px, more than the 360 px window even before the name
    // column, so the grid has to scroll.
    wide.teamSize = 10;
    wide.players[QStringLiteral("#C")][3] = stats(3, 5, 1);
    AttackOrderSection *narrow = show({wide}, true, 360);
    auto *scroll = narrow->findChild<QScrollArea *>(QStringLiteral("order_grid_scroll"));
    ASSERT_NE(scroll, nullptr);
    QApplication::processEvents();
    EXPECT_GT(scroll->widget()->width(), scroll->viewport()->width());

    ClanOrderAnalysis small = analysis(3, 3);
    AttackOrderSection *roomy = show({small}, true, 1200);
    auto *fits = roomy->findChild<QScrollArea *>(QStringLiteral("order_grid_scroll"));
    ASSERT_NE(fits, nullptr);
    QApplication::processEvents();
    EXPECT_LE(fits->widget()->width(), fits->viewport()->width());
    // The sum is 242 px: a name column of 130 and two slots of 56, far below the 1200 px on offer.
    EXPECT_EQ(fits->widget()->width(), 130 + 2 * 56) << "slot cells stop growing at 56 px";
}

TEST_F(AttackOrderWidgetsTest, APlayerWithABestAndAWeakestSlotGetsTheTipOfTheWeakestRole)
{
    PlayerSummary summary;
    summary.tag = QStringLiteral("#ME");
    PlayerOrderAnalysis a;
    a.teamSize = 5;
    a.wars = 6;
    // Slot 0 is used for statistics that belong to no single slot, here the overall numbers and
    // the roles. The 6 attacks are the 3 as opener plus the 3 as closer.
    a.overall = stats(0, 6, 3);
    a.roles[OrderRole::opener] = stats(0, 3, 3);
    // No three-star attack in 3 tries, against 3 of 3 as opener, makes closer the weakest role,
    // and its tip is the one expected below.
    a.roles[OrderRole::closer] = stats(0, 3, 0);
    a.best = stats(1, 3, 3, 3);
    a.worst = stats(5, 3, 0, 1);
    a.slotStats = {stats(1, 3, 3), stats(2, 0, 0), stats(3, 0, 0), stats(4, 0, 0), stats(5, 3, 0)};
    // No clan summary is given and the clan analyser is left empty, so the section works from the
    // player analyser alone.
    state = std::make_unique<AttackOrderSectionState>(std::nullopt, summary, nullptr, AttackOrderSectionState::ClanAnalyser{},
                                                      [a](const PlayerSummary &) { return QList<PlayerOrderAnalysis>{a}; });
    window = std::make_unique<QWidget>();
    auto *section = new AttackOrderSection(state.get(), true, {}, window.get());
    window->resize(420, 3000);
    section->setGeometry(0, 0, 420, 3000);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    EXPECT_EQ(labelTexts(section, QStringLiteral("order_tip")), QStringList{AttackOrder::tipForRole(OrderRole::closer)});
    // One chip for each role that has an entry, here opener and closer.
    EXPECT_EQ(section->findChildren<QWidget *>(QStringLiteral("order_role_chip")).size(), 2);
    EXPECT_NE(section->findChild<QWidget *>(QStringLiteral("order_highlight")), nullptr);
    EXPECT_EQ(section->findChild<QWidget *>(QStringLiteral("order_suggested")), nullptr);
}

} // namespace attack_order_widgets_test
