/*
 * Checks the league page's panels (standings, summary, rounds, players, war sheet, tabs) against a
 * generated season of eight clans and seven rounds. The fixture prepares the season, its standings
 * and the own clan's tag before each test, and most panels are built straight from these, so many
 * expected values are read back from the same data through CwlAnalyzer. Tests of layout, clicks
 * and keys put the widget in a real window with place(), while tests of texts and state often
 * build it on the stack with no window. Each test starts in English with reduced motion, and a
 * test that watches a movement turns motion back on first.
 */
#include "league/league_fixture.h"

#include "core/l10n.h"
#include "league_ui/no_pictures.h"
#include "data/league/cwl_leagues.h"
#include "support/overlay_window.h"
#include "support/await_task.h"
#include "ui/components/rows.h"
#include "ui/components/fit_text.h"
#include "ui/design/animation.h"
#include "ui/design/hub.h"
#include "ui/design/icons.h"
#include "ui/design/motion.h"
#include "ui/league/league_parts.h"
#include "ui/nav/hub_sheet.h"
#include "ui/league/league_players.h"
#include "ui/league/league_rounds.h"
#include "ui/league/league_standings.h"
#include "ui/league/league_texts.h"
#include "ui/league/league_views.h"
#include "ui/league/league_war_sheet.h"
#include "ui/widgets/pressable.h"
#include "ui/widgets/tap_surface.h"
#include "ui/widgets/text_label.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QTest>

namespace league_panels_test {

namespace {

using namespace clan_war_league_screen;
using league_fixture::Ordered;
using testsupport::spinUntil;

// Three ended rounds, the fourth in war, the fifth in preparation, the last two not drawn.
CwlData season()
{
    // The second argument is the number of ended rounds. Tests that need the season to move on
    // pass 4 instead, which puts the fifth round in war.
    const league_fixture::Season s = league_fixture::fullSeason("2024-05", 3);
    return league_fixture::dataOf(s.group, s.wars);
}

const CwlLeague *league(qint64 id)
{
    return CwlLeagues::byId(id);
}

// The two kinds of league the zone tests need: with eight clans the first has places to go up and
// down, the second has neither.
constexpr qint64 kChampionIII = 48000016;
constexpr qint64 kLegend = 48000022;

class LeaguePanelsTest : public ::testing::Test, public testsupport::OverlayWindow {
protected:
    league_ui_test::NoPictures noPictures;
    // Language and reduced motion are global settings, so they are set before any widget is built.
    // The standings are computed from the season and must follow it.
    void SetUp() override
    {
        L10n::setLang(QStringLiteral("en"));
        motion::setReducedOverride(true);
        data = season();
        standings = CwlAnalyzer::standings(data);
        // The first clan in the group's list, which need not lead the table. Tests that need a
        // certain place index the standings instead.
        own = data.group().clans.first().tag;
    }
    void TearDown() override
    {
        // Placed widgets are children of the window's content and go with it, while the test's
        // language and motion settings still hold. The events left over run next, before those
        // settings change.
        window.reset();
        QCoreApplication::processEvents();
        motion::setReducedOverride(std::nullopt);
        // Portuguese is what the next test finds, so a test outside this fixture that compares
        // English texts has to set the language itself.
        L10n::setLang(QStringLiteral("pt"));
    }

    // Shows the widget in the overlay window's content, `width` wide.
    template <typename W>
    W *place(W *w, int width = 420)
    {
        // A test that needs another window size calls showWindow() first, and that window is kept.
        // The content used below exists only once there is a window.
        if (!window)
            showWindow(QSize(1000, 900));
        // The content takes ownership here, which is why tests pass a bare new and need no delete.
        // Changing the parent also hides a widget in Qt, hence the show() below.
        w->setParent(content);
        // heightForWidth() is -1 for a widget whose height does not depend on its width, so the
        // size hint wins there. For one that wraps its text, the taller of the two is taken.
        w->resize(width, std::max(w->sizeHint().height(), w->heightForWidth(width)));
        w->show();
        QCoreApplication::processEvents();
        return w;
    }

    // Presses Tab until the target has the focus, at most `limit` times. It does not report a
    // target it never reached, so callers that depend on the focus assert it afterwards. While
    // nothing has the focus, the key goes to the target's window.
    static void tabTo(QWidget *target, int limit = 200)
    {
        for (int i = 0; i < limit && QApplication::focusWidget() != target; ++i)
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : target->window(), Qt::Key_Tab);
    }

    // Waits for a sheet of this type to exist and be visible, since it may take some turns of the
    // event loop to appear. The search starts afresh on each pass, and the result is null if the
    // last pass found no such widget.
    template <typename T>
    T *openSheet() const
    {
        T *found = nullptr;
        spinUntil([&] {
            found = window->findChild<T *>();
            return found != nullptr && found->isVisible();
        });
        return found;
    }

    // The season, its table in rank order and the clan the panels are built for. The table does
    // not follow the season by itself: a test that moves on to later data computes new standings
    // from it.
    CwlData data;
    QList<CwlStanding> standings;
    QString own;
};

TEST_F(LeaguePanelsTest, TheTableDrawsZoneLinesOnlyWhereTheLeaguePromotesAndRelegates)
{
    struct Case {
        const char *name;
        const CwlLeague *league;
        int lines;
    };
    // A null league stands for one that is not known. The card must still list all eight clans,
    // only without lines.
    for (const Case &c : {Case{"Champion III: one up, two down", league(kChampionIII), 2},
                          Case{"Legend: no zones", league(kLegend), 0}, Case{"unknown league", nullptr, 0}}) {
        SCOPED_TRACE(c.name);
        StandingsCard card(standings, own, c.league, true, {});
        EXPECT_EQ(card.zoneLineCount(), c.lines);
        EXPECT_EQ(card.rows().size(), 8);
    }
    // Places count from 0. With eight clans, one up and two down, index 0 is the promotion zone, 1
    // to 5 are neutral, and 6 and 7 go down. The checks sit at the edges of the zones, where an
    // error of one would show.
    const TableZones z = tableZones(league(kChampionIII), 8);
    EXPECT_EQ(z.colorOf(0, 8), Hub::good());
    EXPECT_FALSE(z.colorOf(1, 8).has_value());
    EXPECT_FALSE(z.colorOf(5, 8).has_value());
    EXPECT_EQ(z.colorOf(6, 8), Hub::bad());
    // A group too small for three zones gets none.
    EXPECT_FALSE(tableZones(league(kChampionIII), 3).apply);
}

TEST_F(LeaguePanelsTest, TheSummaryZoneTellsTheMarginInItsOwnWords)
{
    const CwlLeague *champ = league(kChampionIII);
    // The last argument is the place in the table from 0. The margins depend on the generated
    // season, so only the fixed words around the figures are compared.
    const auto first = HeroCard::zone(champ, standings, 0);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->label, QStringLiteral("Promotion zone"));
    EXPECT_TRUE(first->detail.endsWith(QStringLiteral("★ ahead of the first outside the zone"))) << first->detail.toStdString();
    const auto last = HeroCard::zone(champ, standings, 7);
    ASSERT_TRUE(last.has_value());
    EXPECT_EQ(last->color, Hub::bad());
    EXPECT_TRUE(last->detail.endsWith(QStringLiteral(" behind the first safe clan")));
    // A clan between the zones has two margins, one to go up and one to the places below, joined
    // by a dot in a single text.
    const auto mid = HeroCard::zone(champ, standings, 3);
    ASSERT_TRUE(mid.has_value());
    EXPECT_TRUE(mid->detail.contains(QStringLiteral(" to go up · "))) << mid->detail.toStdString();
    // A league without zones gives no value at all, even for the leader.
    EXPECT_FALSE(HeroCard::zone(league(kLegend), standings, 0).has_value());

    // A clan that is not in the group has no rank to show, but the card must still be built and
    // tell the round, which is 4 here because three have ended and the fourth is in war.
    HeroCard outsider(data, QStringLiteral("#NOTHERE"), standings, {}, {}, champ, nullptr, {});
    EXPECT_FALSE(outsider.hasOwnStanding());
    auto *line = outsider.findChild<TextLabel *>(QStringLiteral("hero-round-line"));
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->text().startsWith(QStringLiteral("Round 4 · "))) << line->text().toStdString();
}

TEST_F(LeaguePanelsTest, TheSummaryRankHasTheTableSizeRightAfterIt)
{
    auto *hero = place(new HeroCard(data, own, standings, QStringLiteral("Champion League III"), {},
                                    league(kChampionIII), nullptr, {}),
                       1000);
    auto *key = hero->findChild<KeyValue *>(QStringLiteral("hero-rank"));
    ASSERT_NE(key, nullptr);
    TextLabel *of = nullptr;
    // The label is picked by its text among all the labels of the rank, so this also checks that
    // the table size reads "of 8".
    for (TextLabel *t : key->findChildren<TextLabel *>())
        if (t->text() == QStringLiteral("of 8"))
            of = t;
    ASSERT_NE(of, nullptr);
    FitText *value = key->valueText();
    // The right edge of the number is where its text ends by the size hint, mapped to the
    // coordinates both labels share. The label must start 8 px after it, with 1 px allowed for
    // rounding. The width check below rules out a value box that stretches past its text and would
    // push the label away.
    const int valueRight = value->mapTo(key, QPoint(value->sizeHint().width(), 0)).x();
    EXPECT_NEAR(of->mapTo(key, QPoint()).x() - valueRight, 8, 1);
    EXPECT_LE(value->width(), value->sizeHint().width());
    // A scale of 1 means that the number was not shrunk to fit, so the gap was measured at full
    // size.
    EXPECT_DOUBLE_EQ(value->fitScale(), 1.0);
}

TEST_F(LeaguePanelsTest, AStandingsRowRunsOnAClickAndOnReturnWithTheFocusRing)
{
    QStringList chosen;
    auto *card = place(new StandingsCard(standings, own, league(kChampionIII), true,
                                         [&](const QString &tag) { chosen << tag; }),
                       600);
    TapSurface *second = card->rows()[1];
    // The row inks while pressed.
    EXPECT_EQ(second->inkOpacity(), 0);
    // Press and release are sent apart because a single mouseClick() would leave no moment in
    // between to read the ink.
    QTest::mousePress(second, Qt::LeftButton, {}, second->rect().center());
    EXPECT_EQ(second->inkOpacity(), 1);
    QTest::mouseRelease(second, Qt::LeftButton, {}, second->rect().center());
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen[0], standings[1].clan.tag);
    // QApplication reports a focus widget only for the active window, so the window is activated
    // before Tab is pressed.
    card->rows()[0]->window()->activateWindow();
    tabTo(card->rows()[2]);
    ASSERT_EQ(QApplication::focusWidget(), card->rows()[2]);
    EXPECT_TRUE(card->rows()[2]->showsFocusRing());
    QTest::keyClick(card->rows()[2], Qt::Key_Return);
    ASSERT_EQ(chosen.size(), 2);
    EXPECT_EQ(chosen[1], standings[2].clan.tag);
}

TEST_F(LeaguePanelsTest, TheTimelineShowsEveryRoundWithTheIconOfItsResultOrState)
{
    RoundsPanel panel(data, own, standings, data.currentRound(), {}, {});
    ASSERT_EQ(panel.nodes().size(), 7);
    // Nodes count from 0 and rounds from 1, so index 3 is round 4, the current one that the panel
    // was built with.
    EXPECT_EQ(panel.nodes()[3]->objectName(), QStringLiteral("round-4"));
    EXPECT_EQ(panel.nodes()[3]->accessibleDescription(), QStringLiteral("selected"));

    struct Case {
        std::optional<CwlResult> result;
        CwlRoundState state;
        QColor tone;
        QString icon;
    };
    // The result and the state decide the look together. An ended round without a result keeps the
    // check icon but in the dim tone, while a won one has it in the good tone. A round in war
    // looks the same with a live result or with none.
    for (const Case &c : {Case{CwlResult::win, CwlRoundState::ended, Hub::good(), "check_rounded"},
                          Case{CwlResult::loss, CwlRoundState::ended, Hub::bad(), "close_rounded"},
                          Case{CwlResult::draw, CwlRoundState::ended, Hub::textDim(), "remove_rounded"},
                          Case{CwlResult::live, CwlRoundState::inWar, Hub::info(), "flash_on_rounded"},
                          Case{std::nullopt, CwlRoundState::ended, Hub::textDim(), "check_rounded"},
                          Case{CwlResult::pending, CwlRoundState::preparation, Hub::textDim(), "schedule_rounded"},
                          Case{std::nullopt, CwlRoundState::inWar, Hub::info(), "flash_on_rounded"},
                          Case{std::nullopt, CwlRoundState::undefined, Hub::textDim(), ""}}) {
        const NodeLook look = nodeLook(c.result, c.state);
        EXPECT_EQ(look.tone, c.tone) << look.icon.toStdString();
        EXPECT_EQ(look.icon, c.icon);
        // An undefined round has no icon, so its empty name is not looked up in the set.
        if (!c.icon.isEmpty())
            EXPECT_TRUE(icons::has(c.icon)) << c.icon.toStdString();
    }

    // An empty round list: seven undefined rounds, the matchups-to-be-decided card.
    const CwlData empty = league_fixture::dataOf({{"season", "2024-05"}, {"clans", league_fixture::clans({"#A", "#B"})}});
    // The group has two clans and no rounds at all, yet the timeline keeps its full length of
    // seven.
    RoundsPanel none(empty, QStringLiteral("#A"), CwlAnalyzer::standings(empty), empty.currentRound(), {}, {});
    EXPECT_EQ(none.nodes().size(), 7);
    EXPECT_NE(none.findChild<QWidget *>(QStringLiteral("round-undefined")), nullptr);
    EXPECT_TRUE(none.matchCards().isEmpty());
}

TEST_F(LeaguePanelsTest, ATimelineCircleMovesToItsNewLookOver180MsAndJumpsUnderReducedMotion)
{
    // The list is a copy of its own, so it outlives the temporary panel. Passing it to another
    // panel tells that one which looks its circles start from.
    const QList<TimelineNodeState> before = RoundsPanel(data, own, standings, 2, {}, {}).nodeStates();
    // Reduced motion (the fixture's): the new circle is selected at once, the old one plain.
    RoundsPanel jump(data, own, standings, 4, {}, {}, nullptr, before);
    // Rounds 4 and 2 are at indexes 3 and 1: the one now selected and the one selected before.
    EXPECT_DOUBLE_EQ(jump.nodeSelection(3), 1.0);
    EXPECT_DOUBLE_EQ(jump.nodeSelection(1), 0.0);

    // This has to come before the next panel is built, because a panel that starts under reduced
    // motion shows the final look at once.
    motion::setReducedOverride(false);
    // On manual time: half-way through, both circles stand between their looks; at the end, in
    // their new ones.
    struct ManualTime {
        // The destructor returns the driver to real time however the test ends, also when an
        // ASSERT leaves it early, so later tests are not left with a clock that stands still.
        ManualTime() { AnimationDriver::setManualTimeForTesting(true); }
        ~ManualTime() { AnimationDriver::setManualTimeForTesting(false); }
    } manualTime;
    // place() runs the event loop, but the manual clock has not moved, so the circles have not
    // reached their new looks yet.
    auto *panel = place(new RoundsPanel(data, own, standings, 4, {}, {}, nullptr, before), 600);
    EXPECT_LT(panel->nodeSelection(3), 1.0);
    EXPECT_GT(panel->nodeSelection(1), 0.0);
    // Round 1 was selected neither before nor now, so it stays plain throughout.
    EXPECT_DOUBLE_EQ(panel->nodeSelection(0), 0.0);
    AnimationDriver::advanceForTesting(RoundsPanel::kNodeMs / 2);
    EXPECT_GT(panel->nodeSelection(3), 0.0);
    EXPECT_LT(panel->nodeSelection(3), 1.0);
    EXPECT_GT(panel->nodeSelection(1), 0.0);
    EXPECT_LT(panel->nodeSelection(1), 1.0);
    // With a length of 180 ms the steps are 90, then 80, then 20. At 170 the circle must still be
    // moving, and at 190 it must have arrived.
    AnimationDriver::advanceForTesting(RoundsPanel::kNodeMs / 2 - 10);
    EXPECT_LT(panel->nodeSelection(3), 1.0) << "not done before its time";
    AnimationDriver::advanceForTesting(20);
    EXPECT_DOUBLE_EQ(panel->nodeSelection(3), 1.0);
    EXPECT_DOUBLE_EQ(panel->nodeSelection(1), 0.0);
    // At rest the selected circle is 40 px wide and a plain one 34.
    EXPECT_DOUBLE_EQ(panel->nodeFaceNow(3).diameter, 40);
    EXPECT_DOUBLE_EQ(panel->nodeFaceNow(1).diameter, 34);
    // A panel built without a previous one shows its selection still.
    RoundsPanel still(data, own, standings, 4, {}, {});
    EXPECT_DOUBLE_EQ(still.nodeSelection(3), 1.0);

    // A round that goes from preparation to its battle day moves its border to the new tone.
    const league_fixture::Season next = league_fixture::fullSeason("2024-05", 4);
    const CwlData later = league_fixture::dataOf(next.group, next.wars);
    // Round 2 is gone from view here: both panels select round 1, so the only change at index 4 is
    // the state of round 5, and what moves is its border rather than its selection.
    const QList<TimelineNodeState> earlier = RoundsPanel(data, own, standings, 1, {}, {}).nodeStates();
    ASSERT_EQ(earlier[4].state, CwlRoundState::preparation);
    auto *moved = place(new RoundsPanel(later, own, CwlAnalyzer::standings(later), 1, {}, {}, nullptr, earlier), 600);
    ASSERT_EQ(moved->nodeStates()[4].state, CwlRoundState::inWar);
    // No time has passed since the panel was built, so the border cannot have the tone of a round
    // in war yet.
    EXPECT_NE(moved->nodeFaceNow(4).border, Hub::info());
    AnimationDriver::advanceForTesting(RoundsPanel::kNodeMs + 20);
    EXPECT_EQ(moved->nodeFaceNow(4).border, Hub::info());
    // Nodes whose look stayed the same never move.
    EXPECT_EQ(moved->nodeFaceNow(0).border, nodeFace(moved->nodeStates()[0]).border);
}

TEST_F(LeaguePanelsTest, TheMatchGridTakesTwoColumnsFrom640Px)
{
    // The two widths stand on either side of the limit, so a limit that is off by one pixel fails
    // one of them.
    for (const auto &[width, columns] : {std::pair{639, 1}, std::pair{640, 2}}) {
        auto *panel = place(new RoundsPanel(data, own, standings, 2, {}, {}), width);
        ASSERT_EQ(panel->matchCards().size(), 4);
        const QRect a = panel->matchCards()[0]->geometry(), b = panel->matchCards()[1]->geometry();
        EXPECT_EQ(a.y() == b.y(), columns == 2) << width;
        // Two columns share the width less a gap of 10 px: at 640 each card is (640 - 10) / 2 =
        // 315 wide. At 639 the single column takes all 639.
        EXPECT_EQ(panel->matchCards()[0]->width(), columns == 2 ? (width - 10) / 2 : width);
        // The panel would otherwise stay in the shared content until the window goes, under the
        // panel of the next pass.
        delete panel;
    }
}

TEST_F(LeaguePanelsTest, AMatchCardClickOpensTheWarSheetWithBothRostersAndEscClosesIt)
{
    QStringList players;
    showWindow(QSize(1000, 900));
    auto *panel = place(new RoundsPanel(data, own, standings, 1, {}, [&](const QString &t) { players << t; }), 900);
    TapSurface *first = panel->matchCards()[0];
    QTest::mouseClick(first, Qt::LeftButton, {}, first->rect().center());
    WarSheet *sheet = openSheet<WarSheet>();
    ASSERT_NE(sheet, nullptr);
    // The round is kept in a local because the war and both of its sides below refer into it.
    const CwlRound round = CwlAnalyzer::round(data, 1, own);
    const CwlWar &war = round.wars.first();
    const CwlWarSide *mine = war.side(own);
    ASSERT_NE(mine, nullptr);
    const CwlWarSide *theirs = war.otherSide(own);
    // The tiles are looked up on each call, since choosing the other side fills the roster with
    // other tiles and an earlier list would not show that.
    const auto tiles = [sheet] {
        return sheet->roster()->findChildren<TapSurface *>(QRegularExpression(QStringLiteral("^war-member-")));
    };
    ASSERT_EQ(tiles().size(), mine->members.size());
    EXPECT_EQ(tiles()[0]->objectName(), QStringLiteral("war-member-") + mine->members[0].tag);
    // A roster tile inks while pressed and opens its player.
    TapSurface *tile = tiles()[0];
    // The press and the release are separate so that the ink can be read while the button is down.
    QTest::mousePress(tile, Qt::LeftButton, {}, tile->rect().center());
    EXPECT_EQ(tile->inkOpacity(), 1);
    QTest::mouseRelease(tile, Qt::LeftButton, {}, tile->rect().center());
    EXPECT_EQ(players, QStringList{mine->members[0].tag});
    EXPECT_NE(sheet->findChild<QWidget *>(QStringLiteral("war-balance")), nullptr);
    EXPECT_NE(sheet->findChild<QWidget *>(QStringLiteral("war-result")), nullptr);

    TapSurface *otherTab = sheet->tabs()->tab(1);
    QTest::mouseClick(otherTab, Qt::LeftButton, {}, otherTab->rect().center());
    EXPECT_EQ(sheet->selectedSide(), 1);
    // The roster may need some turns to change. Both sides can have the same number of members, so
    // the tag of the first tile is compared too, which tells the new roster from the old.
    ASSERT_TRUE(spinUntil([&] { return tiles().size() == theirs->members.size() &&
                                       tiles()[0]->objectName() == QStringLiteral("war-member-") + theirs->members[0].tag; }));
    // The tabs are reached with Tab and run on Space.
    tabTo(sheet->tabs()->tab(0));
    ASSERT_EQ(QApplication::focusWidget(), sheet->tabs()->tab(0));
    EXPECT_TRUE(sheet->tabs()->tab(0)->showsFocusRing());
    QTest::keyClick(sheet->tabs()->tab(0), Qt::Key_Space);
    EXPECT_EQ(sheet->selectedSide(), 0);

    // The key goes to the widget with the focus, which is inside the sheet after the tab was used,
    // and has to close the sheet from there.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    ASSERT_TRUE(spinUntil([this] { return host->topLayer() == nullptr; }));

    // A match card is reached with Tab and opens its sheet on Return.
    TapSurface *second = panel->matchCards()[1];
    window->activateWindow();
    // Tabbing starts from a known circle, whatever had the focus when the sheet closed.
    panel->nodes().last()->setFocus(Qt::OtherFocusReason);
    tabTo(second);
    ASSERT_EQ(QApplication::focusWidget(), second);
    EXPECT_TRUE(second->showsFocusRing());
    QTest::keyClick(second, Qt::Key_Return);
    ASSERT_TRUE(spinUntil([this] { return host->topLayer() != nullptr; }));
}

TEST_F(LeaguePanelsTest, TheWarSheetsTabsShowWhereTheyAreInTheOpenSheetDockedAndFloating)
{
    // The war is copied, because the round it comes from is a temporary that ends with this line.
    const CwlWar war = CwlAnalyzer::round(data, 1, own).wars.first();
    for (const int width : {440, 1000}) {
        // The window of the previous width goes first together with its open sheet, so that the
        // search below can find only the new one.
        window.reset();
        showWindow(QSize(width, 900));
        showWar(content, war, own, {});
        WarSheet *sheet = openSheet<WarSheet>();
        ASSERT_NE(sheet, nullptr);
        // The sheet at rest.
        QTest::qWait(800);
        const QImage shot = window->grab().toImage();
        // The sum of the differences of the three channels: 0 for equal colors, 765 between black
        // and white.
        const auto distance = [](QColor a, QColor b) {
            return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
        };
        ASSERT_EQ(sheet->tabs()->count(), 2);
        QWidget *selected = sheet->tabs()->tab(0);
        QWidget *other = sheet->tabs()->tab(1);
        // Beside the tabs, the sheet; inside the pills, off their texts, the selected tint and the surface.
        const QColor sheetColor = shot.pixelColor(selected->mapTo(window.get(), QPoint(-6, selected->height() / 2)));
        // Near the top, in the middle and near the bottom, so that a pill painted over only part
        // of its height fails.
        for (const int y : {4, selected->height() / 2, selected->height() - 5}) {
            const QColor tint = shot.pixelColor(selected->mapTo(window.get(), QPoint(14, y)));
            // The selected pill must differ clearly from the sheet around it, by more than 20,
            // while the other may be at most 6 away from the plain surface color.
            EXPECT_GT(distance(tint, sheetColor), 20) << width << " selected at y " << y << ": " << tint.name().toStdString();
            const QColor surface = shot.pixelColor(other->mapTo(window.get(), QPoint(14, y)));
            EXPECT_LE(distance(surface, Hub::surface()), 6)
                << width << " other at y " << y << ": " << surface.name().toStdString() << " vs "
                << Hub::surface().name().toStdString();
        }
    }
}

TEST_F(LeaguePanelsTest, ARosterTileReadsItsTownHallTargetAndDefence)
{
    CwlWarSide opponent;
    CwlWarMember target;
    target.tag = QStringLiteral("#T1");
    CwlWarMember other;
    other.tag = QStringLiteral("#T2");
    // The target stands second on purpose: the number of the hit is its place in this list counted
    // from 1, so a detail that always named the first would fail.
    opponent.members = {other, target};

    CwlWarMember m;
    m.townHallLevel = 15;
    m.attacks = {CwlAttack{QStringLiteral("#M"), QStringLiteral("#T1"), 2, 80}};
    m.opponentAttacks = 1;
    m.bestOpponentAttack = CwlAttack{QStringLiteral("#X"), QStringLiteral("#M"), 0, 33.5};
    // #T1 is the second opponent, hence "#2", and the 33.5 of the best attack against the member
    // is rounded to 34. The defense shows even with 0 stars, because there was an attack.
    EXPECT_EQ(memberDetail(m, opponent), QStringLiteral("TH 15 · hit #2 · defense 0★ 34%"));

    // Each part of the text now lacks its source: the target is not among the opponents, nobody
    // attacked and the town hall is 0. The parts are left out with their separators, and the
    // result is an empty string.
    m.attacks = {CwlAttack{QStringLiteral("#M"), QStringLiteral("#GONE"), 3, 100}};
    m.opponentAttacks = 0;
    m.townHallLevel = 0;
    EXPECT_EQ(memberDetail(m, opponent), QString());

    CwlWar prep;
    prep.state = QStringLiteral("preparation");
    prep.teamSize = 15;
    CwlWarSide side;
    side.members = {m, m};
    // Before the battle the count is of the members in the list, 2, and not the team size of 15.
    EXPECT_EQ(sideDetail(prep, side), QStringLiteral("2 lined up"));
    CwlWar live;
    live.state = QStringLiteral("inWar");
    live.teamSize = 15;
    side.attacks = 9;
    side.destructionPercentage = 87.46;
    // In war the attacks made are set against the team size, 9 of 15, and 87.46 is rounded to one
    // decimal, 87.5.
    EXPECT_EQ(sideDetail(live, side), QStringLiteral("9/15 · 87.5%"));
}

TEST_F(LeaguePanelsTest, AWarInPreparationShowsVsAndTilesWithoutResults)
{
    const CwlRound round = CwlAnalyzer::round(data, 5, own);
    ASSERT_EQ(round.state, CwlRoundState::preparation);
    WarSheet sheet(round.wars.first(), own, {});
    EXPECT_EQ(sheet.findChild<QWidget *>(QStringLiteral("war-balance")), nullptr);
    EXPECT_EQ(sheet.findChild<QWidget *>(QStringLiteral("member-chip")), nullptr);
    // A war of two other clans: the war's clan side on the left, no result chip.
    const CwlRound third = CwlAnalyzer::round(data, 3, own);
    // The own clan's war comes first in a round, so the last of the four is between two other
    // clans, and there is no own result to show.
    WarSheet others(third.wars.last(), own, {});
    EXPECT_EQ(others.findChild<QWidget *>(QStringLiteral("war-result")), nullptr);
}

TEST_F(LeaguePanelsTest, SpotlightsGoToTheFirstOfEqualPlayersAndSkipPlayersWithoutAttacks)
{
    // Players a and b tie on 6 stars, and all three who attacked average 100 %: 200 / 2 for a and
    // b, 300 / 3 for c. The idle player has the most stars but no attacks, and must not win
    // anything.
    CwlPlayer a, b, c, idle;
    a.tag = QStringLiteral("#A");
    a.stars = 6;
    a.destruction = 200;
    a.attacks = 2;
    a.threeStars = 1;
    b = a;
    b.tag = QStringLiteral("#B");
    b.threeStars = 2;
    c.tag = QStringLiteral("#C");
    c.stars = 3;
    c.destruction = 300;
    c.attacks = 3;
    idle.tag = QStringLiteral("#I");
    idle.stars = 99;
    // The order of the list settles ties, so a takes the stars from b and the average from b and
    // c. Only the three-star count separates a from b, 1 against 2, and goes to b.
    const QList<Spotlight> spots = spotlights({a, b, c, idle});
    ASSERT_EQ(spots.size(), 3);
    EXPECT_EQ(spots[0].player.tag, QStringLiteral("#A"));
    EXPECT_EQ(spots[0].value, QStringLiteral("6★"));
    EXPECT_EQ(spots[1].player.tag, QStringLiteral("#A")); // 100 % each: the first
    EXPECT_EQ(spots[1].value, QStringLiteral("100%"));
    EXPECT_EQ(spots[2].player.tag, QStringLiteral("#B"));
    EXPECT_EQ(spots[2].value, QStringLiteral("×2"));
    c.threeStars = 0;
    // Without a single three-star attack the third spotlight is dropped rather than shown with a
    // zero, which leaves stars and average.
    EXPECT_EQ(spotlights({c}).size(), 2);
    EXPECT_TRUE(spotlights({idle}).isEmpty());
}

TEST_F(LeaguePanelsTest, ASpotlightCardGivesItsCaptionTheLineBesideTheCircleAndItsValueTheLinesUnder)
{
    // A shared_ptr with a deleter runs it even when it holds null, so the language goes back to
    // English on leaving the test, whichever way it ends.
    const std::shared_ptr<void> restore(nullptr, [](void *) { L10n::setLang(QStringLiteral("en")); });
    // The sideways strip's 200 px card, and a wide one of the row.
    for (const qreal width : {200.0, 320.0}) {
        const QRectF card(0, 0, width, 92);
        for (const char *lang : {"en", "pt", "es"}) {
            L10n::setLang(QString::fromLatin1(lang));
            for (const bool withClan : {false, true}) {
                for (const SpotKind kind : {SpotKind::stars, SpotKind::average, SpotKind::threeStars}) {
                    const QString caption = spotCaption(kind);
                    SCOPED_TRACE(caption.toStdString() + " at " + std::to_string(int(width)));
                    const SpotGeometry g = spotGeometry(card, withClan, QStringLiteral("100%"));
                    EXPECT_TRUE(card.contains(g.caption) && card.contains(g.name) && card.contains(g.value));
                    // The caption takes the whole line from the gap after the circle to the card's
                    // right padding, which is what makes the long captions fit.
                    EXPECT_DOUBLE_EQ(g.caption.left(), g.disc.right() + kSpotGap);
                    EXPECT_DOUBLE_EQ(g.caption.right(), width - kSpotPadX);
                    EXPECT_FALSE(g.value.intersects(g.caption));
                    EXPECT_FALSE(g.value.intersects(g.name));
                    EXPECT_GE(g.name.top(), g.caption.bottom());
                    // The clan's place is empty exactly when there is no clan to show.
                    EXPECT_EQ(g.clan.isEmpty(), !withClan);
                    // In English every caption fits the narrow card's line; the longer Portuguese and
                    // Spanish ones of the average end in an ellipsis there.
                    const qreal needed = QFontMetricsF(spotCaptionStyle().font).horizontalAdvance(caption);
                    if (QLatin1String(lang) == QLatin1String("en") || width > 300 || kind != SpotKind::average)
                        EXPECT_LE(needed, g.caption.width());
                }
            }
        }
    }
}

TEST_F(LeaguePanelsTest, PlayersOpenOnTheOwnClanAndShowAllAppearsFromElevenPlayers)
{
    // With no filter given, the panel picks the own clan if it is in the group. The two flags
    // after the sort are the show-all state and the wide layout.
    PlayersPanel panel(data, own, std::nullopt, CwlPlayerSort::stars, false, false, {});
    EXPECT_EQ(panel.filter(), own);
    // One chip for all clans and one for each of the eight. The own clan is first in the group, so
    // its chip is at index 1.
    EXPECT_EQ(panel.clanChips().size(), 9);
    EXPECT_EQ(panel.clanChips()[1]->accessibleDescription(), QStringLiteral("selected"));
    // Twenty on the roster: ten rows and the see-all control.
    EXPECT_EQ(panel.rows().size(), 10);
    ASSERT_NE(panel.showAllButton(), nullptr);
    EXPECT_EQ(panel.showAllText(), QStringLiteral("See all (20)"));
    PlayersPanel all(data, own, std::nullopt, CwlPlayerSort::stars, true, false, {});
    EXPECT_EQ(all.rows().size(), 20);
    EXPECT_EQ(all.showAllText(), QStringLiteral("Show less"));

    // An own tag that is not in the group cannot be the default, so the panel falls back to all
    // clans.
    PlayersPanel outsider(data, QStringLiteral("#NOTHERE"), std::nullopt, CwlPlayerSort::stars, false, true, {});
    EXPECT_EQ(outsider.filter(), kAllClans);
    EXPECT_EQ(outsider.clanChips()[0]->accessibleDescription(), QStringLiteral("selected"));

    // A filter that was chosen is kept even if its clan is not in the group: the panel then shows
    // its empty state instead of jumping to another clan.
    PlayersPanel gone(data, own, QStringLiteral("#GONE"), CwlPlayerSort::stars, false, true, {});
    EXPECT_TRUE(gone.rows().isEmpty());
    EXPECT_TRUE(gone.shownSpotlights().isEmpty());
    EXPECT_NE(gone.findChild<QWidget *>(QStringLiteral("players-none")), nullptr);

    // Ten players: no control; eleven: "See all (11)".
    for (const auto &[count, button] : {std::pair{10, false}, std::pair{11, true}}) {
        Ordered members = Ordered::array();
        for (int i = 0; i < count; ++i)
            members.push_back({{"tag", "#P" + std::to_string(i + 1)}, {"name", "P" + std::to_string(i + 1)}});
        // The group has a single clan and no rounds, so its members have no attacks, and they are
        // still listed.
        const CwlData small = league_fixture::dataOf(
            {{"season", "2024-05"}, {"clans", Ordered::array({{{"tag", "#C1"}, {"name", "C"}, {"members", members}}})}});
        PlayersPanel p(small, QStringLiteral("#C1"), std::nullopt, CwlPlayerSort::stars, false, false, {});
        EXPECT_EQ(p.showAllButton() != nullptr, button) << count;
        if (button)
            EXPECT_EQ(p.showAllText(), QStringLiteral("See all (11)"));
    }
}

TEST_F(LeaguePanelsTest, FiltersSortsAndRowsRunFromTheKeyboardAndTheMouse)
{
    QStringList clans, players;
    QList<CwlPlayerSort> sorts;
    int toggles = 0;
    // The callbacks only record what they get and do not rebuild the panel, so its chips, cells
    // and rows can be used one after another below.
    PlayersCallbacks cb{[&](const QString &f) { clans << f; }, [&](CwlPlayerSort s) { sorts << s; },
                        [&] { ++toggles; }, [&](const QString &t) { players << t; }};
    auto *panel = place(new PlayersPanel(data, own, std::nullopt, CwlPlayerSort::stars, false, true, cb), 760);
    QTest::mouseClick(panel->clanChips()[0], Qt::LeftButton, {}, panel->clanChips()[0]->rect().center());
    // The chip for all clans reports the special value for them and not a clan's tag.
    EXPECT_EQ(clans, QStringList{kAllClans});
    ASSERT_EQ(panel->sortCells().size(), 4);
    tabTo(panel->sortCells()[1]);
    ASSERT_EQ(QApplication::focusWidget(), panel->sortCells()[1]);
    EXPECT_TRUE(panel->sortCells()[1]->showsFocusRing());
    QTest::keyClick(panel->sortCells()[1], Qt::Key_Space);
    EXPECT_EQ(sorts, QList<CwlPlayerSort>{CwlPlayerSort::destruction});
    tabTo(panel->rows()[0]);
    QTest::keyClick(panel->rows()[0], Qt::Key_Return);
    ASSERT_EQ(players.size(), 1);
    EXPECT_TRUE(players[0].startsWith(QStringLiteral("#P")));
    tabTo(panel->showAllButton());
    QTest::keyClick(panel->showAllButton(), Qt::Key_Space);
    EXPECT_EQ(toggles, 1);
}

// Counts the paint events of the views it watches.
class PaintCounter : public QObject {
public:
    void watch(const QList<TapSurface *> &views)
    {
        // One counter serves all the views. Qt ignores a filter that has been destroyed, so the
        // counter may go before the widgets it watches.
        for (TapSurface *v : views)
            v->installEventFilter(this);
    }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        count += event->type() == QEvent::Paint ? 1 : 0;
        // False lets the event go on to the view, which paints as usual.
        return false;
    }
};

TEST_F(LeaguePanelsTest, TheTableTakesANewLeagueInItsRowsAndRepaintsOnlyWhenSomethingChanged)
{
    // Round 4 ended: new points, a new order.
    const league_fixture::Season next = league_fixture::fullSeason("2024-05", 4);
    const CwlData later = league_fixture::dataOf(next.group, next.wars);
    const QList<CwlStanding> after = CwlAnalyzer::standings(later);
    QStringList tapped;
    auto *card = place(new StandingsCard(standings, own, league(kChampionIII), true,
                                         [&](const QString &tag) { tapped << tag; }),
                       600);
    const QList<PaintedTap *> rows = card->rows();
    PaintCounter paints;
    // The rows are pointers to a more specific type, so a new list is made from them for the
    // counter.
    paints.watch({rows.begin(), rows.end()});
    // The first paints of the new card happen in this wait. The count is reset after it, so that
    // only paints caused by an update are counted.
    QTest::qWait(100);
    paints.count = 0;
    // True means that the card could take the data in its present rows. With the same data it must
    // do so without repainting any of them.
    ASSERT_TRUE(card->updateFrom(standings, own, league(kChampionIII), true));
    QTest::qWait(100);
    EXPECT_EQ(paints.count, 0);

    ASSERT_TRUE(card->updateFrom(after, own, league(kChampionIII), true));
    // The row widgets stay the same and in the same order. What changes is the clan each one
    // shows, so the name and the accessible text of row i must follow place i of the new table.
    EXPECT_EQ(card->rows(), rows);
    for (int i = 0; i < after.size(); ++i) {
        EXPECT_EQ(rows[i]->objectName(), QStringLiteral("standing-") + after[i].clan.tag);
        EXPECT_EQ(rows[i]->accessibleName(), QString::number(after[i].rank) + QStringLiteral(". ") + after[i].clan.name);
    }
    QTest::qWait(100);
    EXPECT_GT(paints.count, 0);
    // The row was built for a clan that may now stand elsewhere, so a tap has to report the clan
    // it shows now.
    QTest::mouseClick(rows[0], Qt::LeftButton, {}, rows[0]->rect().center());
    EXPECT_EQ(tapped, QStringList{after[0].clan.tag});

    // Other rows: another count, width class or zone lines.
    EXPECT_FALSE(card->updateFrom(after.mid(0, 7), own, league(kChampionIII), true));
    EXPECT_FALSE(card->updateFrom(after, own, league(kChampionIII), false));
    EXPECT_FALSE(card->updateFrom(after, own, league(kLegend), true));
}

TEST_F(LeaguePanelsTest, TheRoundsTakeAnotherRoundInTheirViewsAndItsCirclesMove)
{
    QStringList rounds;
    auto *panel = place(new RoundsPanel(data, own, standings, 2, [&](int n) { rounds << QString::number(n); }, {}), 700);
    const QList<TapSurface *> nodes = panel->nodes();
    const QList<TapSurface *> cards = panel->matchCards();
    const CwlRound four = CwlAnalyzer::round(data, 4, own);
    // Motion is turned on only after the panel stands at rest on round 2, so the one movement in
    // this test is that of the update.
    motion::setReducedOverride(false);
    ASSERT_TRUE(panel->updateFrom(data, own, standings, 4));
    EXPECT_EQ(panel->nodes(), nodes);
    // Rounds 2 and 4 both have four wars, so the cards can be filled anew instead of replaced.
    EXPECT_EQ(panel->matchCards(), cards);
    EXPECT_TRUE(panel->header().startsWith(QStringLiteral("Round 4 · "))) << panel->header().toStdString();
    EXPECT_EQ(nodes[3]->accessibleDescription(), QStringLiteral("selected"));
    EXPECT_TRUE(nodes[1]->accessibleDescription().isEmpty());
    ASSERT_EQ(four.wars.size(), cards.size());
    for (int i = 0; i < cards.size(); ++i)
        EXPECT_EQ(cards[i]->accessibleName(), four.wars[i].clan.name + QStringLiteral(" – ") + four.wars[i].opponent.name);
    // The circles move from where they were.
    EXPECT_LT(panel->nodeSelection(3), 1.0);
    EXPECT_GT(panel->nodeSelection(1), 0.0);
    // This test runs on real time, so it waits for both circles to arrive.
    ASSERT_TRUE(spinUntil([&] { return panel->nodeSelection(3) >= 1.0 && panel->nodeSelection(1) <= 0.0; }));
    QTest::mouseClick(nodes[4], Qt::LeftButton, {}, nodes[4]->rect().center());
    // The callback gets the round's number and not its index: the node at 4 reports round 5.
    EXPECT_EQ(rounds, QStringList{QStringLiteral("5")});
    // A round whose matchups are not drawn yet needs other views.
    EXPECT_FALSE(panel->updateFrom(data, own, standings, 6));
    // Another own clan is refused too, even with the same season and round.
    EXPECT_FALSE(panel->updateFrom(data, QStringLiteral("#OTHER"), standings, 4));
}

TEST_F(LeaguePanelsTest, ThePlayersTakeNewFiguresInTheirRowsUnlessTheTableChangesShape)
{
    const league_fixture::Season next = league_fixture::fullSeason("2024-05", 4);
    const CwlData later = league_fixture::dataOf(next.group, next.wars);
    QStringList opened;
    // Only the last callback, which opens a player, is set. The others stay empty, as no chip,
    // sort or show-all control is used here.
    PlayersCallbacks cb{{}, {}, {}, [&](const QString &t) { opened << t; }};
    auto *panel = place(new PlayersPanel(data, own, std::nullopt, CwlPlayerSort::stars, false, true, cb), 760);
    const QList<TapSurface *> rows = panel->rows();
    PaintCounter paints;
    paints.watch(rows);
    QTest::qWait(100);
    // As in the table's test, the paints of the first showing are dropped before the count begins.
    paints.count = 0;
    ASSERT_TRUE(panel->updateFrom(data, own, std::nullopt, CwlPlayerSort::stars, false, true));
    QTest::qWait(100);
    EXPECT_EQ(paints.count, 0);

    ASSERT_TRUE(panel->updateFrom(later, own, std::nullopt, CwlPlayerSort::stars, false, true));
    EXPECT_EQ(panel->rows(), rows);
    // The expected order is worked out apart from the panel, by the same filter and sort. It holds
    // the clan's whole roster, while the panel shows ten rows, so the loop compares just those.
    QList<CwlPlayer> sorted = filteredPlayers(later, own);
    CwlAnalyzer::sortPlayers(sorted, CwlPlayerSort::stars);
    for (int i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i]->objectName(), QStringLiteral("player-") + sorted[i].tag);
    // The expected spotlights come from the unsorted list, since its order decides between equal
    // players.
    EXPECT_EQ(panel->shownSpotlights().first().player.tag, spotlights(filteredPlayers(later, own)).first().player.tag);
    QTest::qWait(100);
    EXPECT_GT(paints.count, 0);
    QTest::mouseClick(rows[0], Qt::LeftButton, {}, rows[0]->rect().center());
    // The row must open the player it shows after the update, not the one it was built with.
    EXPECT_EQ(opened, QStringList{sorted[0].tag});

    // Another sort, show-all state, filter or width class needs other views.
    EXPECT_FALSE(panel->updateFrom(later, own, std::nullopt, CwlPlayerSort::destruction, false, true));
    EXPECT_FALSE(panel->updateFrom(later, own, std::nullopt, CwlPlayerSort::stars, true, true));
    EXPECT_FALSE(panel->updateFrom(later, own, kAllClans, CwlPlayerSort::stars, false, true));
    EXPECT_FALSE(panel->updateFrom(later, own, std::nullopt, CwlPlayerSort::stars, false, false));
}

TEST_F(LeaguePanelsTest, PillTabsReportEveryTapAndMarkTheSelectedTab)
{
    QList<int> picked;
    auto *tabs = place(new PillTabs({QStringLiteral("A"), QStringLiteral("B")}, {QString(), QStringLiteral("sub")}, 0,
                                    [&](int i) { picked << i; }, QStringLiteral("k")),
                       300);
    EXPECT_EQ(tabs->tab(1)->objectName(), QStringLiteral("k-1"));
    QTest::mouseClick(tabs->tab(1), Qt::LeftButton, {}, tabs->tab(1)->rect().center());
    QTest::mouseClick(tabs->tab(0), Qt::LeftButton, {}, tabs->tab(0)->rect().center());
    // Both taps are reported, in the order they were made, with the index of the tab.
    EXPECT_EQ(picked, (QList<int>{1, 0}));
    tabs->setSelected(1);
    EXPECT_EQ(tabs->tab(1)->accessibleDescription(), QStringLiteral("selected"));
    EXPECT_TRUE(tabs->tab(0)->accessibleDescription().isEmpty());
    // Only the second tab has a line under its title, and the two must still be equally wide.
    EXPECT_EQ(tabs->tab(0)->width(), tabs->tab(1)->width());
}

TEST_F(LeaguePanelsTest, TheMessageRetriesFromItsButton)
{
    int retries = 0;
    auto *m = place(new Message(QStringLiteral("cloud_off_rounded"), QStringLiteral("Could not load the league."), {},
                                [&] { ++retries; }),
                    360);
    ASSERT_NE(m->retryButton(), nullptr);
    EXPECT_EQ(m->retryButton()->text(), QStringLiteral("Try again"));
    // The click goes to the tap surface inside the button, which is the part that takes the mouse.
    TapSurface *b = m->retryButton()->tap();
    QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
    EXPECT_EQ(retries, 1);
    // An empty callback means that there is nothing to retry, so no button is made.
    Message quiet(QStringLiteral("info_outlined"), QStringLiteral("Title"), QStringLiteral("Detail"), {});
    EXPECT_EQ(quiet.retryButton(), nullptr);
}

TEST_F(LeaguePanelsTest, EveryIconThePanelsNameIsInTheIconSet)
{
    // Icons are found by name at run time, so the compiler cannot catch a misspelled one. This
    // list is written by hand and has to grow with the names the panels use.
    for (const char *name : {"star_rounded", "whatshot_rounded", "military_tech_rounded", "check_circle_rounded",
                             "arrow_drop_down_rounded", "expand_more_rounded", "expand_less_rounded", "refresh",
                             "hourglass_empty_rounded", "cloud_off_rounded", "history_rounded", "chevron_right_rounded",
                             "star_border", "shield_outlined", "emoji_events_outlined", "insights_rounded",
                             "leaderboard_rounded", "groups_rounded", "expand_more_rounded", "share_rounded",
                             "arrow_back_rounded", "shield_rounded"})
        EXPECT_TRUE(icons::has(QString::fromLatin1(name))) << name;
}

TEST_F(LeaguePanelsTest, TheWeekdayFollowsTheLanguageMondayFirst)
{
    // 6 May 2024 is a Monday. Six days later is Sunday, the last day of a week that starts on
    // Monday, and two days later is Wednesday, whose Spanish name also checks an accented letter.
    const QDateTime monday(QDate(2024, 5, 6), QTime(12, 0));
    EXPECT_EQ(weekday(monday), QStringLiteral("Monday"));
    L10n::setLang(QStringLiteral("pt"));
    EXPECT_EQ(weekday(monday.addDays(6)), QStringLiteral("domingo"));
    L10n::setLang(QStringLiteral("es"));
    EXPECT_EQ(weekday(monday.addDays(2)), QStringLiteral("miércoles"));
}

} // namespace

} // namespace league_panels_test
