// The analytics sections, the defence panel, the module tiles and pages of the profile hub: layouts
// by width, the inputs the sections derive, the tiles' usage names and the pages they open.

#include "core/l10n.h"
#include "ui/design/app_palette.h"
#include "ui/design/hub.h"
#include "support/await_task.h"
#include "ui/analytics/analytics_module.h"
#include "ui/analytics/lineup_simulator_card.h"
#include "ui/analytics/player_scouting_card.h"
#include "ui/analytics/visual_analytics_sections.h"
#include "ui/components/cards.h"
#include "ui/nav/overlay_host.h"
#include "ui/widgets/glyph_icon.h"
#include "ui/widgets/text_label.h"
#include "ui/widgets/usage_seen.h"

#include "scroll_bar_check.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QHBoxLayout>
#include <QImage>
#include <QVBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace module_pages_test {

namespace {

namespace vas = visual_analytics_sections;

// Builds the analytics sections, panels, tiles and pages from fixed sample data, gives them exact
// widths and checks positions, texts and child widgets. clanData and playerData wrap members made
// by scout into the profile data that the tests hand to the widgets or to analytics_module.
// Layout, staged parts and page opening finish on later turns of the event loop, so tests that
// depend on them wait before they measure. Language and palette are state shared by the whole
// process: SetUp picks English because most expected texts are English, and TearDown puts both
// back.
class ModulePagesTest : public ::testing::Test {
protected:
    void SetUp() override { L10n::setLang(QStringLiteral("en")); }
    void TearDown() override
    {
        // The picture test ends with the dark palette still set, so the override is dropped here
        // before another test paints.
        AppPalette::setPaintOverride(nullptr);
        L10n::setLang(QStringLiteral("pt"));
    }
};

// The outcome counts add up to the attacks: 4 triples, 2 + 1 two-star results and 3 fails make 10.
// Only the tag, the name and the average destruction depend on i, so members stay distinct and
// rank in order, from 80 for scout 0 down to 74 for scout 6.
ClanMemberScouting scout(int i)
{
    ClanMemberScouting m;
    m.tag = QStringLiteral("#S%1").arg(i);
    m.name = QStringLiteral("Scout %1").arg(i);
    m.wars = 6;
    m.attacks = 10;
    m.triples = 4;
    m.highTwos = 2;
    m.lowTwos = 1;
    m.fails = 3;
    m.hitRate = 0.6;
    m.avgDestruction = 80 - i;
    m.worstDestruction = 40;
    m.defenses = 5;
    m.defenseHolds = 3;
    return m;
}

// The clan summary is set on every call, so the tests dereference it without a check. The name and
// tag are copied from the summary to keep both places in agreement.
HomeData clanData()
{
    ClanSummary s;
    s.tag = QStringLiteral("#2PQ8");
    s.name = QStringLiteral("Alpha");
    s.metrics.hitRate = 0.6;
    s.metrics.attacks = 30;
    s.metrics.defenses = 12;
    s.metrics.defenseHolds = 6;
    for (int i = 0; i < 7; ++i)
        s.scouting << scout(i);
    HomeData d;
    d.name = s.name;
    d.tag = s.tag;
    d.clanSummary = s;
    return d;
}

// Sets the player summary as well as the scouting record, because the player section takes one of
// each. A test that needs a player without a record resets scouting afterwards.
HomeData playerData()
{
    PlayerSummary s;
    s.tag = QStringLiteral("#P1");
    s.name = QStringLiteral("Rita");
    RecentPlayerWar w;
    w.attacks = 2;
    w.stars = 5;
    w.avgDestruction = 90;
    w.durationSeconds = 100;
    s.recentWars = {w};
    HomeData d;
    d.name = s.name;
    d.tag = s.tag;
    d.playerSummary = s;
    d.scouting = scout(1);
    return d;
}

} // namespace

TEST_F(ModulePagesTest, InputsTheSectionsDerive)
{
    // Two equal members double the counts of one: 2 x 4 triples give 8, 2 x (2 + 1) high and low
    // twos give 6, and 2 x 3 fails give 6.
    const vas::StarCounts c = vas::stars({scout(0), scout(1)});
    EXPECT_EQ(c, (vas::StarCounts{8, 6, 6}));
    RecentPlayerWar one;
    one.attacks = 1;
    one.stars = 2;
    RecentPlayerWar two;
    two.attacks = 2;
    two.stars = 5;
    RecentPlayerWar none;
    // A point carries the average stars per attack as a whole number: 2 / 1 stays 2, and 5 / 2 =
    // 2.5 becomes 3. The war without attacks has no average and yields no point, so three wars
    // give two points in their original order.
    const QList<ScatterPoint> points = vas::scatterPoints({one, none, two});
    ASSERT_EQ(points.size(), 2);
    EXPECT_EQ(points[0].stars, 2);
    EXPECT_EQ(points[1].stars, 3);

    ClanStatMetrics m;
    m.hitRate = 0.5;
    // Defence is scored the other way round from destruction suffered, so a value above 100 would
    // fall below zero. The expected 0 pins the lower bound.
    m.avgDefenseDestruction = 130;
    m.safetyFloor = 0.8;
    const vas::RadarInputs r = vas::radarInputs(m);
    EXPECT_EQ(r.hitRate, 50);
    EXPECT_EQ(r.defense, 0);
    // The fraction is scaled to a percentage in floating point, so a tiny tolerance is allowed
    // instead of exact equality.
    EXPECT_NEAR(r.safety, 80, 1e-9);
}

TEST_F(ModulePagesTest, DefencePanelByWidthAndSides)
{
    DefenseNumbers a{8, 5, 1.83, 62.5};
    // The pair sits on both sides of the switch: at 480 the boxes share a row, one pixel less
    // breaks it. The limit applies to the inner boxes, so the panel is made 40 wider than the
    // width under test.
    for (const auto &[width, oneRow] : {std::pair{480, true}, std::pair{479, false}}) {
        DefensePanel panel(a);
        panel.resize(width + 40, 300);
        panel.show();
        QWidget *boxes = panel.findChild<QWidget *>(QStringLiteral("defense_boxes"));
        ASSERT_TRUE(boxes);
        // The height follows the width, and heightForWidth gives no positive value when a widget
        // has no such rule, hence the fallback of 300. The wait after it lets the new geometry
        // reach the boxes before their positions are read.
        panel.resize(width + 40, panel.heightForWidth(width + 40) > 0 ? panel.heightForWidth(width + 40) : 300);
        QTest::qWait(1);
        const QList<PredictiveKpiBox *> kpis = boxes->findChildren<PredictiveKpiBox *>();
        ASSERT_EQ(kpis.size(), 3);
        // Equal y of the first two boxes means they stand in one row. The message adds the real
        // inner width, which shows whether the 40 of surround still holds.
        EXPECT_EQ(kpis[0]->y() == kpis[1]->y(), oneRow) << width << " " << boxes->width();
    }
    // B with defences and A without: not empty, "0 vs 7 defenses", A's held share 0.0.
    DefensePanel compare(DefenseNumbers{}, DefenseNumbers{7, 4, 1.2, 40});
    EXPECT_FALSE(compare.isEmpty());
    EXPECT_EQ(static_cast<TextLabel *>(compare.findChild<QWidget *>(QStringLiteral("defense_count")))->text(),
              QStringLiteral("0 vs 7 defenses"));
    EXPECT_EQ(compare.findChildren<CompareKpiBox *>().size(), 3);
    DefensePanel empty(DefenseNumbers{});
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_TRUE(empty.findChild<QWidget *>(QStringLiteral("defense_empty")));
    EXPECT_EQ(vas::defencesCaption(DefenseNumbers{3, 0, 0, 0}, DefenseNumbers{7, 0, 0, 0}), QStringLiteral("3 vs 7 defenses"));
    L10n::setLang(QStringLiteral("pt"));
    // The same numbers give another text after the switch, so the caption takes the language at
    // the time of the call.
    EXPECT_EQ(vas::defencesCaption(DefenseNumbers{3, 0, 0, 0}, DefenseNumbers{7, 0, 0, 0}), QStringLiteral("3 x 7 defesas"));
}

TEST_F(ModulePagesTest, SectionsSwitchAt680)
{
    HomeData d = clanData();
    for (const auto &[width, wide] : {std::pair{680, true}, std::pair{679, false}}) {
        ClanVisualAnalyticsSection section({*d.clanSummary, std::nullopt, std::nullopt, std::nullopt, nullptr});
        section.resize(width, 2000);
        section.show();
        QTest::qWait(1);
        QList<SideBySideLayout *> rows;
        // The layout is not reachable by name, so each descendant's own layout is tested by type.
        // Exactly one match is required before its state is read, since rows[0] would otherwise be
        // out of range or ambiguous.
        for (QWidget *w : section.findChildren<QWidget *>())
            if (auto *l = dynamic_cast<SideBySideLayout *>(w->layout()))
                rows << l;
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows[0]->isWide(), wide) << width;
    }
    // Compare mode: one radar, two captioned donuts and two ceiling charts.
    HomeData b = clanData();
    // The second clan keeps its metrics but has no members, so compare mode is also run with one
    // side lacking scouting data.
    b.clanSummary->scouting.clear();
    ClanVisualAnalyticsSection compare({*d.clanSummary, b.clanSummary, QStringLiteral("Alpha"), QStringLiteral("Beta"), nullptr});
    // The radar and the donuts are there at once; the ceiling charts come on later turns.
    EXPECT_EQ(compare.findChildren<QWidget *>(QStringLiteral("analytics_captioned")).size(), 2);
    // This must be checked before the event loop runs again, while later parts are still pending.
    // The section is never shown here, so its parts complete without being visible, and the
    // captioned widgets grow from 2 to 3.
    EXPECT_FALSE(StagedParts::allDone(compare));
    EXPECT_TRUE(testsupport::spinUntil([&] { return StagedParts::allDone(compare); }));
    EXPECT_EQ(compare.findChildren<QWidget *>(QStringLiteral("analytics_captioned")).size(), 3);
    EXPECT_NE(compare.findChild<DefensePanel *>(), nullptr);

    PlayerVisualAnalyticsSection player({*playerData().playerSummary, *playerData().scouting, nullptr, std::nullopt, std::nullopt});
    ASSERT_TRUE(player.scoutingCard());
    EXPECT_TRUE(player.scoutingCard()->isExpanded());
    // The member is called Scout 1, yet the card in this section carries the general title and not
    // the name.
    EXPECT_EQ(static_cast<TextLabel *>(player.scoutingCard()->findChild<QWidget *>(QStringLiteral("scouting_heading")))->text(),
              QStringLiteral("Tactical Performance Feedback"));
}

TEST_F(ModulePagesTest, ModulePagesCentreTheirContent)
{
    // The content is at most 1040 wide and the rest is split evenly: (1200 - 1040) / 2 = 80. Below
    // 1040 nothing is left to split, and the margin stays 0 instead of turning negative.
    EXPECT_EQ(AnalyticsModuleScreen::sideFor(1200), 80);
    EXPECT_EQ(AnalyticsModuleScreen::sideFor(1039), 0);
    auto *body = new QWidget;
    body->setMinimumHeight(200);
    AnalyticsModuleScreen page({QStringLiteral("visual_panel"), std::nullopt, QStringLiteral("T"), QStringLiteral("S"), body, {}, false});
    page.resize(1200, 700);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    ASSERT_TRUE(page.scrollArea());
    // The side margin of 80 plus 20 of inner padding gives 100, and 1040 less 20 on both sides
    // leaves the body 1000. mapTo needs the page to be an ancestor of the body, so this also
    // relies on the page having adopted it.
    EXPECT_EQ(body->mapTo(&page, QPoint(0, 0)).x(), 100);
    EXPECT_EQ(body->width(), 1000);
    auto *bareBody = new QWidget;
    AnalyticsModuleScreen bare({QStringLiteral("roster_scouting"), std::nullopt, QStringLiteral("T"), QStringLiteral("S"), bareBody, {}, true});
    bare.resize(1200, 700);
    bare.show();
    QTest::qWait(1);
    // With the last flag true the page adds neither a scroll area nor the inner padding, so the
    // body starts at the bare side margin: 80 at width 1200 and 0 at 900.
    EXPECT_EQ(bare.scrollArea(), nullptr);
    EXPECT_EQ(bareBody->mapTo(&bare, QPoint(0, 0)).x(), 80);
    bare.resize(900, 700);
    QTest::qWait(1);
    EXPECT_EQ(bareBody->mapTo(&bare, QPoint(0, 0)).x(), 0);

    // A locked tile shows the lock once; a tile without an action does nothing.
    AnalyticsModuleCard locked({QStringLiteral("clan.tactical_intelligence"), [] { return QStringLiteral("T"); },
                                [] { return QStringLiteral("H"); }, QStringLiteral("lock_outline_rounded"), true, {}});
    // The lock is already passed in as the tile's icon, so the tile must not hold a second lock
    // view.
    EXPECT_EQ(locked.tile()->lockView(), nullptr);
    EXPECT_EQ(locked.tile()->accessibleDescription(), QStringLiteral("H"));
    EXPECT_EQ(locked.seen()->usageName(), QStringLiteral("clan.tactical_intelligence"));
    locked.show();
    // The action is an empty function, and calling one would throw. The click passes simply by
    // returning.
    QTest::mouseClick(locked.tile(), Qt::LeftButton);
}

TEST_F(ModulePagesTest, ThePageScrollBarIsTheDesignsInTheDarkTheme)
{
    // Declared before the page, so the theme is in force while the page is built and outlives it
    // at the end of the test.
    const scroll_bar_check::ScopedDarkTheme dark;
    std::unique_ptr<AnalyticsModuleScreen> page(analytics_module::visualPanelPage(clanData(), ProfileEnv{}));
    page->resize(900, 500);
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    ASSERT_NE(page->scrollArea(), nullptr);
    QScrollBar *bar = page->scrollArea()->verticalScrollBar();
    // The low window makes the content overflow, but the range only appears once enough content is
    // laid out. Checking the bar earlier would meet one with nothing to scroll.
    ASSERT_TRUE(testsupport::spinUntil([&] { return bar->maximum() > 0; }));
    scroll_bar_check::expectDesignBar(*page, *bar);
}

TEST_F(ModulePagesTest, TilesOpenTheirPages)
{
    // ids and pages run in parallel with the tiles: entry i names the tile's usage id and the
    // object name of the page it opens.
    struct Case {
        HomeData data;
        bool clan;
        QStringList ids;
        QStringList pages;
    };
    const QList<Case> cases{
        {clanData(), true, {"clan.visual_panel", "clan.lineup_simulator", "clan.roster_scouting"},
         {"analytics_module_visual_panel", "analytics_module_lineup_simulator", "analytics_module_roster_scouting"}},
        {playerData(), false, {"player.progress_diagnostics", "player.esports_card"},
         {"analytics_module_progress_diagnostics", "analytics_module_esports_card"}},
    };
    for (const Case &c : cases) {
        QWidget window;
        window.resize(1000, 800);
        auto *host = new OverlayHost(&window);
        host->setGeometry(window.rect());
        ProfileEnv env;
        env.isClan = c.clan;
        // The tiles come back without a place in the window. Adding them to the row's layout makes
        // them children of the row, so they are deleted with the window.
        const QList<QWidget *> tiles = analytics_module::tiles(c.data, env);
        ASSERT_EQ(tiles.size(), c.ids.size());
        auto *row = new QWidget(&window);
        auto *box = new QHBoxLayout(row);
        for (QWidget *t : tiles)
            box->addWidget(t);
        row->setGeometry(0, 0, 1000, 160);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        for (qsizetype i = 0; i < tiles.size(); ++i) {
            auto *tile = static_cast<AnalyticsModuleCard *>(tiles[i]);
            EXPECT_EQ(tile->id(), c.ids[i]);
            EXPECT_FALSE(tile->tile()->accessibleDescription().isEmpty());
            // Return on the focused tile opens its page.
            tile->tile()->setFocus(Qt::TabFocusReason);
            QTest::keyClick(tile->tile(), Qt::Key_Return);
            ASSERT_TRUE(testsupport::spinUntil([&] { return window.findChild<QWidget *>(c.pages[i]) != nullptr; }, 5000))
                << c.pages[i].toStdString();
            // The page is closed and given time to disappear before the next tile is tried, so
            // pages do not pile up on the host.
            host->dismissTop();
            testsupport::spinUntil([&] { return window.findChild<QWidget *>(c.pages[i]) == nullptr; }, 5000);
        }
    }
    // Player compare mode without a scouting record of the main side: no tiles.
    HomeData noScout = playerData();
    noScout.scouting.reset();
    ProfileEnv playerEnv;
    playerEnv.isClan = false;
    EXPECT_TRUE(analytics_module::tiles(noScout, playerEnv).isEmpty());
}

TEST_F(ModulePagesTest, PicturesOfTheScoutingLineupAndSectionPieces)
{
    const HomeData clan = clanData();
    HomeData rival = clanData();
    // The changed tags keep the rival's members apart from the clan's, and the lower figures (hit
    // rate 0.45 instead of 0.6) make the two sides differ in the pictures.
    for (ClanMemberScouting &m : rival.clanSummary->scouting) {
        m.tag += QStringLiteral("B");
        m.hitRate -= 0.15;
        m.avgDestruction -= 6;
    }
    const HomeData player = playerData();
    ClanMemberScouting fresh = scout(2);
    // Three wars are below the five that the scouting card asks for, so this member gets the
    // locked card.
    fresh.wars = 3;
    // A piece stores a maker and not a widget, because a new widget is needed for each theme,
    // language and width. The makers capture the sample data by reference and must not outlive
    // this test.
    struct Piece {
        QString name;
        std::function<QWidget *()> make;
    };
    const QList<Piece> pieces{
        {QStringLiteral("scouting_card"),
         [&] {
             PlayerScoutingCard::Config c;
             c.member = *player.scouting;
             c.initiallyExpanded = true;
             c.showTag = true;
             c.onOpen = [] {};
             return new PlayerScoutingCard(c);
         }},
        {QStringLiteral("scouting_locked"),
         [&] {
             PlayerScoutingCard::Config c;
             c.member = fresh;
             c.onOpen = [] {};
             return new PlayerScoutingCard(c);
         }},
        {QStringLiteral("lineup_single"),
         [&] { return new LineupSimulatorCard({clan.clanSummary->scouting, std::nullopt, std::nullopt, std::nullopt}); }},
        {QStringLiteral("lineup_compare"),
         [&] {
             auto *card = new LineupSimulatorCard({clan.clanSummary->scouting, rival.clanSummary->scouting,
                                                   QStringLiteral("Alpha"), QStringLiteral("Beta")});
             // The taps come before the picture so that it shows the card after a lineup member
             // and then a bench member were chosen on the first side.
             card->tapLineup(0, clan.clanSummary->scouting[1].tag);
             card->tapBench(0, clan.clanSummary->scouting[6].tag);
             return card;
         }},
        {QStringLiteral("defense_panel"), [&] { return new DefensePanel(DefenseNumbers{8, 5, 1.83, 62.5}); }},
        {QStringLiteral("clan_section"),
         [&] { return new ClanVisualAnalyticsSection({*clan.clanSummary, std::nullopt, std::nullopt, std::nullopt, nullptr}); }},
        {QStringLiteral("player_section"),
         [&] {
             return new PlayerVisualAnalyticsSection({*player.playerSummary, *player.scouting, nullptr, std::nullopt, std::nullopt});
         }},
    };
    const QString dir = QDir::temp().filePath(QStringLiteral("velloran-analytics-modules"));
    QDir().mkpath(dir);
    for (const Piece &piece : pieces) {
        for (const bool dark : {false, true}) {
            for (const char *lang : {"pt", "en", "es"}) {
                for (const int width : {360, 1000}) {
                    // Palette and language are set before the piece is made, so whatever it reads
                    // while being built already matches the picture.
                    AppPalette::setPaintOverride(dark ? &AppPalette::dark() : &AppPalette::light());
                    L10n::setLang(QString::fromLatin1(lang));
                    QWidget host;
                    auto *box = new QVBoxLayout(&host);
                    box->setContentsMargins(12, 12, 12, 12);
                    QWidget *made = piece.make();
                    // The whole piece in the picture, its later parts too.
                    StagedParts::finishAll(*made);
                    box->addWidget(made);
                    host.setFixedWidth(width);
                    // The height is taken from the width where the layout supports that, otherwise
                    // from the size hint, and never drops below 40, so the image cannot be empty.
                    host.resize(width, std::max(40, host.heightForWidth(width) > 0 ? host.heightForWidth(width)
                                                                                   : host.sizeHint().height()));
                    host.show();
                    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
                    QTest::qWait(1);
                    // Twice the pixels with a ratio of 2 keeps the drawing in logical units: a
                    // host 360 wide gives a picture 720 pixels wide.
                    QImage image(host.size() * 2, QImage::Format_ARGB32_Premultiplied);
                    image.setDevicePixelRatio(2);
                    // A new QImage has undefined pixels, so it is filled with the app background
                    // before the host is drawn over it.
                    image.fill(Hub::bg());
                    host.render(&image);
                    const QString file = QStringLiteral("%1/%2_%3_%4_%5.png")
                                             .arg(dir, piece.name, dark ? QStringLiteral("dark") : QStringLiteral("light"),
                                                  QString::fromLatin1(lang))
                                             .arg(width);
                    EXPECT_TRUE(image.save(file)) << file.toStdString();
                    // Nothing reaches past the right edge.
                    for (QWidget *w : host.findChildren<QWidget *>())
                        if (w->isVisibleTo(&host) && w->width() > 0)
                            EXPECT_LE(w->mapTo(&host, QPoint(w->width(), 0)).x(), width) << file.toStdString() << " "
                                                                                          << w->metaObject()->className();
                }
            }
        }
    }
}

} // namespace module_pages_test
