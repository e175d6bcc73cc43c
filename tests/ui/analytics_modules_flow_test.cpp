// The analytics modules as a new user reaches them, against the sample service: #2PQ8 in the Clan
// tab, every module tile opens its page, a member is scouted, a lineup is built with clicks and the
// OVR sheet opened; the same from the Player tab and in compare mode. The tiles are reached with
// Tab and run on Return. Drawn to PNG in both themes, the three languages, 500 and 1400 px wide.

#include "core/l10n.h"
#include "core/tag_form.h"
#include "services/hub/hub_profile_tab_state.h"
#include "support/sample_service.h"
#include "ui/analytics/analytics_module.h"
#include "ui/analytics/lineup_simulator_card.h"
#include "ui/analytics/ovr_sheet.h"
#include "ui/analytics/player_scouting_card.h"
#include "ui/components/cards.h"
#include "ui/design/app_palette.h"
#include "ui/design/ui_events.h"
#include "ui/hub/compare_page.h"
#include "ui/hub/hub_profile_body.h"
#include "ui/hub/hub_profile_tab.h"
#include "ui/hub/profile_content.h"
#include "ui/nav/hub_page.h"

#include "shell_fixture.h"

#include <QDir>

namespace analytics_modules_flow_test {

namespace {

using namespace shelltest;
using testsupport::spinUntil;

// Walks through the analytics pages in the full shell and saves pictures of them along the way.
// The helpers build on each other: a tab yields its current content, the content yields tiles by
// id, and a click on a tile yields a page, which must be closed again before the next one is
// opened. Language and palette are global, so the picture loop sets them, announces the change and
// puts them back at its end. The tests themselves check that tiles, pages and sheets appear and
// answer input; the images are only written to disk.
const QString kClan = QStringLiteral("#2PQ8");

class AnalyticsModulesFlowTest : public ServiceShellFixture {
protected:
    // The base fixture comes first, so that the current time replaces whatever it has put in the
    // clock.
    void SetUp() override
    {
        ServiceShellFixture::SetUp();
        clock.set(QDateTime::currentDateTime());
    }
    // The paint override is global and would outlive the test. Clearing it here also covers a
    // picture loop that an ASSERT has left halfway, before its own reset.
    void TearDown() override
    {
        AppPalette::setPaintOverride(nullptr);
        ServiceShellFixture::TearDown();
    }

    // The cast gives null when the tab's content is of another type, and the helpers below pass
    // that null on.
    HubProfileTab *tab(int index) const { return qobject_cast<HubProfileTab *>(shell->tabContent(index)); }

    // The body shows either the profile or the comparison, and tiles are looked up only in the one
    // on view. In other states the result is null, which lets callers poll until the data is
    // there.
    QWidget *content(int index) const
    {
        HubProfileTab *t = tab(index);
        if (!t)
            return nullptr;
        if (t->body()->view() == HubProfileBody::View::content)
            return t->body()->findChild<ProfileContent *>();
        if (t->body()->view() == HubProfileBody::View::comparison)
            return t->body()->findChild<ComparePage *>();
        return nullptr;
    }

    // Tiles are found by object name, which is the module id, such as "clan.visual_panel". Null
    // means that the content or the tile does not exist yet.
    AnalyticsModuleCard *tile(int index, const QString &id) const
    {
        QWidget *in = content(index);
        return in ? in->findChild<AnalyticsModuleCard *>(id) : nullptr;
    }

    // Takes the last page found under the host, or null if there is none. A page that is still
    // closing is found too, so closePage waits until it has gone.
    AnalyticsModuleScreen *page() const
    {
        const QList<AnalyticsModuleScreen *> all = host->findChildren<AnalyticsModuleScreen *>();
        return all.isEmpty() ? nullptr : all.last();
    }

    // Clicks the tile and waits for its page, then lets the page's own animations finish. Null
    // stands for both a missing tile and a page that never came, so callers assert on the result.
    // It expects no other page to be open, since it would take that one for the new page.
    AnalyticsModuleScreen *openTile(int index, const QString &id)
    {
        AnalyticsModuleCard *card = tile(index, id);
        if (!card)
            return nullptr;
        click(card->tile());
        advanceAnimations(600);
        settle();
        AnalyticsModuleScreen *p = nullptr;
        spinUntil([&] { return (p = page()) != nullptr; }, 5000);
        advanceAnimations(1000);
        settle();
        return p;
    }

    // Does nothing harmful when no page is open: the pop is skipped and the wait ends at once.
    // After a pop it waits until the page has left the widget tree, because page() would otherwise
    // still return it.
    void closePage()
    {
        if (AnalyticsModuleScreen *p = page())
            HubPage::pop(p);
        advanceAnimations(600);
        settle();
        spinUntil([&] { return page() == nullptr; }, 5000);
    }

    // Lets animations end first so that the picture shows a resting state. The files go to a
    // folder in the system's temporary directory, and a later run writes over those with the same
    // name.
    void picture(const QString &name)
    {
        advanceAnimations(1000);
        settle();
        const QString dir = QDir::temp().filePath(QStringLiteral("velloran-analytics-flow"));
        QDir().mkpath(dir);
        window->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

    // The page of a tile, opened again for each language and theme (its texts and colours are those
    // of its opening) and drawn at both widths; `then` acts on each opening before the pictures.
    void pictures(int index, const QString &id, const QString &name, const std::function<void(AnalyticsModuleScreen *)> &then = {})
    {
        // Three languages, two themes and two widths make 12 pictures for each call.
        for (const char *lang : {"pt", "en", "es"}) {
            for (const bool dark : {false, true}) {
                L10n::setLang(QString::fromLatin1(lang));
                // The language is set before the signal goes out, so that whoever listens reads
                // the new value; the palette below follows the same order.
                emit UiEvents::instance().languageChanged();
                AppPalette::setPaintOverride(dark ? &AppPalette::dark() : &AppPalette::light());
                emit UiEvents::instance().paletteChanged();
                resize(1400, 900);
                // The page is opened from the wide layout, and the tile is looked for again on
                // every round because the signals above may have rebuilt the content. A failed
                // ASSERT leaves only this helper; the calling test goes on.
                ASSERT_TRUE(spinUntil([&] { return tile(index, id) != nullptr; }, 10000)) << id.toStdString();
                AnalyticsModuleScreen *p = openTile(index, id);
                ASSERT_NE(p, nullptr) << id.toStdString();
                // Acts once per opening, before the loop over the widths, so the narrow and the
                // wide picture show the same state. Running it per width would swap the lineup
                // twice.
                if (then)
                    then(p);
                for (const int width : {500, 1400}) {
                    resize(width, 900);
                    // The first arg call fills in name and language together, the next two add
                    // width and theme, for example lineup_en_500_light.
                    picture(QStringLiteral("%1_%2_%3_%4").arg(name, QString::fromLatin1(lang)).arg(width).arg(
                        dark ? QStringLiteral("dark") : QStringLiteral("light")));
                }
                closePage();
            }
        }
        // Goes back to the normal palette, English and the wide window, since the steps that
        // follow a call expect the state that openClan left.
        AppPalette::setPaintOverride(nullptr);
        emit UiEvents::instance().paletteChanged();
        L10n::setLang(QStringLiteral("en"));
        emit UiEvents::instance().languageChanged();
        resize(1400, 900);
    }

    // Shared start of both tests: saves the clan, selects its tab and waits for one known tile,
    // which shows that the profile has loaded. It asserts inside a helper, so a failure here does
    // not end the test that called it.
    void openClan()
    {
        open(1400, 900, true);
        session.clanTags->add(kClan);
        state().selectTab(HomeShellState::kClanTab);
        settle();
        ASSERT_TRUE(spinUntil([&] { return tile(HomeShellState::kClanTab, QStringLiteral("clan.visual_panel")) != nullptr; }));
        advanceAnimations(1000);
        settle();
    }

    // Presses the first lineup chip, then the last bench chip: a swap.
    static void swapInLineup(AnalyticsModuleScreen *p)
    {
        // Static, with the page as its only argument, so that its address can be passed directly
        // as the action of the picture loop.
        auto *card = p->findChild<LineupSimulatorCard *>();
        ASSERT_NE(card, nullptr);
        QList<LineupChip *> lineup = card->block(0)->findChildren<LineupChip *>(QStringLiteral("lineup_chip"));
        ASSERT_FALSE(lineup.isEmpty());
        QTest::mouseClick(lineup.first(), Qt::LeftButton, {}, QPoint(12, lineup.first()->height() / 2));
        // The bench chips are collected after the first click, so the pointers belong to the state
        // which that click has produced.
        QList<LineupChip *> bench = card->block(0)->findChildren<LineupChip *>(QStringLiteral("bench_chip"));
        ASSERT_FALSE(bench.isEmpty());
        QTest::mouseClick(bench.last(), Qt::LeftButton, {}, QPoint(12, bench.last()->height() / 2));
        settle();
    }
};

} // namespace

TEST_F(AnalyticsModulesFlowTest, TheClanTilesOpenTheirPagesAndTheLineupAndScoutingAnswerClicks)
{
    openClan();
    QWidget *home = content(HomeShellState::kClanTab);
    QList<AnalyticsModuleCard *> tiles = home->findChildren<AnalyticsModuleCard *>();
    // The order matters below: the second tile must be the lineup simulator, which the page's
    // object name confirms after Return.
    ASSERT_EQ(tiles.size(), 3);
    picture(QStringLiteral("clan_home_tiles"));

    // Tab goes from one tile to the next; Return opens the page.
    tiles[0]->tile()->setFocus(Qt::TabFocusReason);
    // The key goes to the widget that really has the focus, so the test also fails if the first
    // tile did not accept it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), tiles[1]->tile());
    QTest::keyClick(tiles[1]->tile(), Qt::Key_Return);
    advanceAnimations(600);
    ASSERT_TRUE(spinUntil([&] { return page() && page()->objectName() == QStringLiteral("analytics_module_lineup_simulator"); }));
    advanceAnimations(1000);
    settle();

    // A lineup with clicks: a preset, a swap; the figures show their changes.
    auto *card = page()->findChild<LineupSimulatorCard *>();
    ASSERT_NE(card, nullptr);
    // The preset is optional and is skipped when the card does not offer it; the swap below works
    // from either starting lineup.
    if (QWidget *top10 = card->block(0)->findChild<QWidget *>(QStringLiteral("lineup_preset_10")))
        click(top10);
    settle();
    swapInLineup(page());
    // The swap must leave at least one change label among the figures; which values changed is not
    // checked.
    EXPECT_FALSE(card->figures()->findChildren<QWidget *>(QStringLiteral("change_label")).isEmpty());
    picture(QStringLiteral("lineup_after_swap"));
    closePage();

    // Scouting: a card opened, its OVR sheet shown and closed.
    AnalyticsModuleScreen *scouting = openTile(HomeShellState::kClanTab, QStringLiteral("clan.roster_scouting"));
    ASSERT_NE(scouting, nullptr);
    auto *grid = scouting->findChild<EsportsPlayerCardsGrid *>();
    ASSERT_NE(grid, nullptr);
    // The page exists before its cards do, so the first card is waited for instead of being read
    // at once.
    ASSERT_TRUE(spinUntil([&] { return grid->cardAt(0) != nullptr; }));
    PlayerScoutingCard *first = grid->cardAt(0);
    // The toggle and the badge are both optional on a card, so each step runs only when its button
    // is there.
    if (first->toggleButton()) {
        click(first->toggleButton());
        settle();
        EXPECT_TRUE(first->isExpanded());
    }
    picture(QStringLiteral("roster_scouted"));
    if (first->ovrBadge()) {
        click(first->ovrBadge());
        advanceAnimations(600);
        ASSERT_TRUE(spinUntil([&] { return host->findChild<OvrExplanationSheet *>() != nullptr; }));
        picture(QStringLiteral("ovr_sheet_member"));
        click(host->findChild<OvrExplanationSheet *>()->closeButton());
        advanceAnimations(600);
        settle();
    }
    closePage();

    // Each module is opened afresh here, so the swap and the expanded card from above do not carry
    // into these pictures. Only the lineup gets an action, which makes its own swap.
    pictures(HomeShellState::kClanTab, QStringLiteral("clan.visual_panel"), QStringLiteral("visual_panel"));
    pictures(HomeShellState::kClanTab, QStringLiteral("clan.lineup_simulator"), QStringLiteral("lineup"), &AnalyticsModulesFlowTest::swapInLineup);
    pictures(HomeShellState::kClanTab, QStringLiteral("clan.roster_scouting"), QStringLiteral("roster_scouting"));
}

TEST_F(AnalyticsModulesFlowTest, ThePlayerTilesAndTheCompareModules)
{
    openClan();
    // A copy and not a reference: the comparison takes the place of this content later, while the
    // tags of the members are still needed at the end of the test.
    const HomeData own = qobject_cast<ProfileContent *>(content(HomeShellState::kClanTab))->data();
    // Two members are needed, the first for the Player tab and the second as the one to compare
    // with.
    ASSERT_TRUE(own.clanSummary && own.clanSummary->scouting.size() >= 2);

    // Compare mode of the clan with a war's opponent.
    QString opponent;
    // Takes the first war that names an opponent and brings its tag into request form; wars
    // without clan data or with a blank tag are passed over.
    for (const WarLine &line : own.warLines) {
        if (line.clanWar && !line.clanWar->opponentTag.trimmed().isEmpty()) {
            opponent = tag_form::request(line.clanWar->opponentTag);
            break;
        }
    }
    ASSERT_FALSE(opponent.isEmpty());
    bool registered = false;
    // The lambda is called at once and captures nothing, because captures would die with the
    // temporary lambda while the coroutine still runs. The tag is a value parameter and so lives
    // in the coroutine's frame; the state and the flag are references and must outlive it.
    [](HubProfileTabState &s, QString tag, bool &done) -> QCoro::Task<void> {
        try {
            co_await s.registerCompared(tag);
        } catch (...) {
        }
        done = true;
    }(tab(HomeShellState::kClanTab)->state(), opponent, registered);
    // The flag is also set after an exception, so this wait only shows that the call has ended.
    // Whether the comparison works is shown by the wait for its tile below.
    ASSERT_TRUE(spinUntil([&] { return registered; }));
    tab(HomeShellState::kClanTab)->state().applyCompareChoice(opponent);
    // This tile belongs to the comparison view, so its appearance also shows that the body has
    // switched over. The other two tiles are then expected without a further wait.
    ASSERT_TRUE(spinUntil([&] { return tile(HomeShellState::kClanTab, QStringLiteral("compare.radar")) != nullptr; }, 20000));
    advanceAnimations(1000);
    settle();
    EXPECT_NE(tile(HomeShellState::kClanTab, QStringLiteral("compare.matchup_simulator")), nullptr);
    EXPECT_NE(tile(HomeShellState::kClanTab, QStringLiteral("compare.scouting")), nullptr);
    picture(QStringLiteral("clan_compare_tiles"));
    pictures(HomeShellState::kClanTab, QStringLiteral("compare.radar"), QStringLiteral("compare_radar"));
    pictures(HomeShellState::kClanTab, QStringLiteral("compare.matchup_simulator"), QStringLiteral("matchup"), &AnalyticsModulesFlowTest::swapInLineup);
    pictures(HomeShellState::kClanTab, QStringLiteral("compare.scouting"), QStringLiteral("compare_scouting"));
    // A marker in place of a tag, which ends the choice made above before the test moves on to the
    // Player tab.
    tab(HomeShellState::kClanTab)->state().applyCompareChoice(QStringLiteral("__CLEAR__"));
    settle();

    // A member in the Player tab: the progress page and the esports card with its OVR sheet.
    const QString member = own.clanSummary->scouting.first().tag;
    // Goes through the same call as choosing a member in the clan, so the Player tab is not
    // selected separately here.
    state().selectPlayerFromClan(member);
    settle();
    ASSERT_TRUE(spinUntil([&] { return tile(HomeShellState::kPlayerTab, QStringLiteral("player.esports_card")) != nullptr; }, 20000));
    advanceAnimations(1000);
    settle();
    picture(QStringLiteral("player_home_tiles"));
    AnalyticsModuleScreen *esports = openTile(HomeShellState::kPlayerTab, QStringLiteral("player.esports_card"));
    ASSERT_NE(esports, nullptr);
    // This page opens the OVR sheet from its own info button, not from a badge on a member's card
    // as in the clan's scouting.
    QWidget *info = esports->findChild<QWidget *>(QStringLiteral("module_ovr_info"));
    ASSERT_NE(info, nullptr);
    click(info);
    advanceAnimations(600);
    ASSERT_TRUE(spinUntil([&] { return host->findChild<OvrExplanationSheet *>() != nullptr; }));
    picture(QStringLiteral("ovr_sheet_player"));
    click(host->findChild<OvrExplanationSheet *>()->closeButton());
    advanceAnimations(600);
    settle();
    closePage();
    pictures(HomeShellState::kPlayerTab, QStringLiteral("player.progress_diagnostics"), QStringLiteral("progress"));
    pictures(HomeShellState::kPlayerTab, QStringLiteral("player.esports_card"), QStringLiteral("esports_card"));

    // Player compare mode with a clanmate.
    const QString mate = own.clanSummary->scouting[1].tag;
    bool saved = false;
    // Same pattern as for the clan: parameters instead of captures, and a flag that is set on
    // success and on failure.
    [](HubProfileTabState &s, QString tag, bool &done) -> QCoro::Task<void> {
        try {
            co_await s.registerCompared(tag);
        } catch (...) {
        }
        done = true;
    }(tab(HomeShellState::kPlayerTab)->state(), mate, saved);
    ASSERT_TRUE(spinUntil([&] { return saved; }));
    tab(HomeShellState::kPlayerTab)->state().applyCompareChoice(mate);
    // One compare tile is awaited here; the tile for the progress page is awaited by the picture
    // loop itself.
    ASSERT_TRUE(spinUntil([&] { return tile(HomeShellState::kPlayerTab, QStringLiteral("compare.card")) != nullptr; }, 20000));
    advanceAnimations(1000);
    settle();
    picture(QStringLiteral("player_compare_tiles"));
    pictures(HomeShellState::kPlayerTab, QStringLiteral("compare.progress"), QStringLiteral("compare_progress"));
    pictures(HomeShellState::kPlayerTab, QStringLiteral("compare.card"), QStringLiteral("compare_card"));
}

} // namespace analytics_modules_flow_test
