// The profile home page of a clan and of one of its members, loaded from the sample service as the
// tab loads them. With VELLORAN_PROFILE_SHOTS set to a folder, the pages are also rendered there at
// 500, 1000 and 1500 px in both themes and the three languages, for looking at.

#include "core/app_config.h"
#include "core/l10n.h"
#include "core/palette_flag.h"
#include "data/cache/stats_cache.h"
#include "data/repositories/stats_repository.h"
#include "platform/app_paths.h"
#include "platform/memory_preferences_store.h"
#include "services/hub/hub_profile_tab_state.h"
#include "services/hub/profile_home_model.h"
#include "state/filter_state.h"
#include "state/saved_tags_state.h"
#include "support/await_task.h"
#include "support/live_control.h"
#include "support/sample_service.h"
#include "ui/band/band_card_row.h"
#include "ui/band/band_scaffold.h"
#include "ui/band/band_scroll_area.h"
#include "ui/components/cards.h"
#include "ui/components/result_marks.h"
#include "ui/components/rows.h"
#include "ui/design/animation.h"
#include "ui/design/app_theme.h"
#include "ui/design/ui_events.h"
#include "ui/hub/profile_content.h"
#include "ui/nav/hub_page.h"
#include "ui/widgets/text_label.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <memory>

namespace profile_page_service_test {

const QString kClan = QStringLiteral("#2PQ8");

// The window holds a page built on a tab state, and the tab states hold the tag lists, the filters
// and a source built on the repository. The fixture owns all of them, so the helpers can hand out
// references and raw pointers, and teardown runs from the window down.
class ProfilePageServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::resetService();
        // The sample clan's war is under way on every route of the service.
        testsupport::freezeClockAtWar(kClan);
        AppConfig::setApiBaseUrl(testsupport::apiBaseUrl());
        // The support folder is redirected before the cache manager is reset and the repository is
        // made, so what they look up from then on lands in this test's temporary folder.
        app_paths::setAppSupportDirForTesting(dataDir.path());
        StatsCacheManager::resetForTesting();
        repository = std::make_unique<StatsRepository>();
        L10n::setLang(QStringLiteral("en"));
        // The palette flag is shared by the whole process and shoot() flips it, so the value found
        // here is put back in TearDown.
        m_wasLight = PaletteFlag::isLight();
    }
    void TearDown() override
    {
        // The window goes first because its page was built on one of the tab states. The states
        // are then disposed, and pending events run while they still exist. Clearing the list
        // before that could leave a queued call with a destroyed state. The repository follows,
        // since the tabs' sources were made from it.
        window.reset();
        for (auto &tab : tabs)
            tab->dispose();
        QApplication::processEvents();
        tabs.clear();
        repository.reset();
        StatsCacheManager::resetForTesting();
        app_paths::setAppSupportDirForTesting(QString());
        PaletteFlag::setLight(m_wasLight);
        applyTheme();
        // The tests here run in English, but the language belongs to the process and is left at
        // Portuguese for what runs next.
        L10n::setLang(QStringLiteral("pt"));
    }

    // Expects PaletteFlag to be set already. The application theme is applied before the signal
    // goes out, so listeners that restyle themselves find the new one in place.
    static void applyTheme()
    {
        AppTheme::current().apply(*qApp);
        emit UiEvents::instance().paletteChanged();
    }

    // Each call adds a new state and keeps the earlier ones. The list holds pointers, so a
    // returned reference stays good when a later call makes the vector grow. A clan tab gets the
    // clan list as its own and a null fourth field; a player tab gets the player list twice and a
    // pointer to the clans.
    HubProfileTabState &tab(bool isClan)
    {
        tabs.push_back(std::make_unique<HubProfileTabState>(HubProfileTabDeps{
            isClan, isClan ? clans : players, players, isClan ? nullptr : &clans, filters,
            std::make_shared<RepositoryHubSource>(*repository)}));
        return *tabs.back();
    }

    // The state returns a shared task, so a small coroutine awaits it and passes the result on as
    // a plain QCoro task. The lambda takes the task by value and captures nothing, so the
    // coroutine's own frame holds all it needs while it is suspended.
    HomeData load(HubProfileTabState &state, const QString &tag)
    {
        return testsupport::await([](SharedTask<HomeData> t) -> QCoro::Task<HomeData> { co_return co_await t; }(
            state.load(tag)));
    }

    // Replaces the window, which deletes the page shown before it: a pointer from an earlier call
    // must not be used after the next one. Events are processed once to lay the page out, and
    // again after the animations are moved forward, so that callers read settled widgets.
    ProfileContent *show(HubProfileTabState &state, const HomeData &data, int width, ProfileEnv env = {})
    {
        window = std::make_unique<QWidget>();
        window->resize(width, 900);
        auto *box = new QVBoxLayout(window.get());
        box->setContentsMargins(0, 0, 0, 0);
        auto *page = new ProfileContent(state, data, std::move(env), window.get());
        box->addWidget(page);
        window->show();
        QApplication::processEvents();
        AnimationDriver::advanceForTesting(1000);
        QApplication::processEvents();
        return page;
    }

    // Renders the page of the tag at the three widths, both themes and three languages.
    void shoot(const QString &folder, bool isClan, const QString &tag, const QString &name)
    {
        // Both handlers are set but do nothing, so the page is built as one that has these
        // actions.
        ProfileEnv env;
        env.openCompare = [] {};
        env.share = [] {};
        // Fills drawn at their end: the pictures show the values, not a moment of the animation.
        AnimationDriver::setManualTimeForTesting(true);
        for (const bool light : {true, false}) {
            PaletteFlag::setLight(light);
            applyTheme();
            for (const char *lang : {"pt", "en", "es"}) {
                L10n::setLang(QString::fromLatin1(lang));
                // The state is made and loaded after the language is set, once per theme and
                // language, and its data serves all three widths. Two themes by three languages
                // make six states in a call, all kept until TearDown.
                HubProfileTabState &state = tab(isClan);
                const HomeData data = load(state, tag);
                for (const int width : {500, 1000, 1500}) {
                    ProfileContent *page = show(state, data, width, env);
                    // Every war row gets the height it asks for, however tall the page.
                    for (ListRow *row : page->block()->findChildren<ListRow *>())
                        EXPECT_EQ(row->height(), row->heightForWidth(row->width())) << width;
                    // The four strings fill %1 to %4 in one step, which leaves %5 for the width,
                    // as in "clan-light-pt-500.png". One call writes 2 x 3 x 3 = 18 of these
                    // pictures.
                    const QString file = QStringLiteral("%1/%2-%3-%4-%5.png")
                                             .arg(folder, name, light ? QStringLiteral("light") : QStringLiteral("dark"),
                                                  QString::fromLatin1(lang))
                                             .arg(width);
                    EXPECT_TRUE(window->grab().save(file)) << file.toStdString();
                }
                // The two pages the cards open.
                ProfileEnv pageEnv;
                pageEnv.isClan = isClan;
                pageEnv.filters = &filters;
                // Both pages are made before either is shown, and no parent is passed to them.
                // Adding one to the layout below gives it to its window, which deletes it when the
                // next window takes over.
                const QList<std::pair<QString, HubPage *>> pages{
                    {QStringLiteral("metrics"), profile_home::allMetricsPage(data, pageEnv)},
                    {QStringLiteral("history"), profile_home::warHistoryPage(data, pageEnv)}};
                for (const auto &[kind, page] : pages) {
                    window = std::make_unique<QWidget>();
                    window->resize(800, 900);
                    auto *box = new QVBoxLayout(window.get());
                    box->setContentsMargins(0, 0, 0, 0);
                    box->addWidget(page);
                    window->show();
                    QApplication::processEvents();
                    // The kind of page takes the place of a width, as in
                    // "clan-metrics-light-pt.png", because these are drawn at 800 alone. They add
                    // 2 x 3 x 2 = 12 pictures to a call.
                    const QString file = QStringLiteral("%1/%2-%3-%4-%5.png")
                                             .arg(folder, name, kind, light ? QStringLiteral("light") : QStringLiteral("dark"),
                                                  QString::fromLatin1(lang));
                    EXPECT_TRUE(window->grab().save(file)) << file.toStdString();
                }
            }
        }
        // Manual time would otherwise carry over into later tests. The last round also leaves the
        // dark palette on, which TearDown undoes.
        AnimationDriver::setManualTimeForTesting(false);
        L10n::setLang(QStringLiteral("en"));
    }

    QTemporaryDir dataDir;
    std::unique_ptr<StatsRepository> repository;
    // Declared before the tag lists and the filters, which are constructed from it. Members are
    // destroyed in reverse order, so it also outlives them.
    MemoryPreferencesStore prefs;
    SavedTagsState clans{prefs, SavedTagsState::kClanStorageKey, SavedTagsState::kClanMaxItems};
    SavedTagsState players{prefs, SavedTagsState::kPlayerStorageKey};
    FilterState filters{prefs};
    std::vector<std::unique_ptr<HubProfileTabState>> tabs;
    std::unique_ptr<QWidget> window;

private:
    bool m_wasLight = true;
};

TEST_F(ProfilePageServiceTest, AClanAtWarShowsItsPerformanceCurrentWarAndRecentWarsAndAMemberHisOwnPage)
{
    clans.add(kClan);
    HubProfileTabState &clanTab = tab(true);
    const HomeData clan = load(clanTab, kClan);
    ASSERT_TRUE(clan.clanSummary.has_value());
    ASSERT_FALSE(clan.warLines.isEmpty());
    // An index below zero would mean that none of the lines is the war under way, and the checks
    // on the current card would have nothing to stand on.
    const int current = profile_home::currentLineIndex(clan);
    ASSERT_GE(current, 0) << "the sample clan is at war";

    // Wide: three band cards, the current one naming the clan and its opponent.
    ProfileContent *wide = show(clanTab, clan, 1000);
    auto *row = wide->band()->findChild<BandCardRow *>();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->visibleCount(), 3);
    auto *matchup = wide->band()->findChild<TextLabel *>(QStringLiteral("profile_current_matchup"));
    ASSERT_NE(matchup, nullptr);
    EXPECT_TRUE(matchup->text().startsWith(clan.name + QStringLiteral(" x "))) << matchup->text().toStdString();
    // The band lists at least one war and at most three, so the check holds however many wars the
    // sample has.
    const QList<ListRow *> bandRows = wide->band()->findChildren<ListRow *>();
    EXPECT_GE(bandRows.size(), 1);
    EXPECT_LE(bandRows.size(), 3);

    // Narrow: the performance card alone in the band, the recent wars below it.
    ProfileContent *narrow = show(clanTab, clan, 500);
    // From here on the wide page and all that was found in it are gone, since show() replaced the
    // window.
    EXPECT_EQ(narrow->band()->findChild<BandCardRow *>(), nullptr);
    // With two war lines two rows are expected, with ten only three. The type is spelled out
    // because the literal 3 is an int and size() is not.
    EXPECT_EQ(narrow->block()->findChildren<ListRow *>().size(), std::min<qsizetype>(3, clan.warLines.size()));
    auto *link = narrow->block()->findChild<CardLink *>();
    ASSERT_NE(link, nullptr);
    // The link counts all the war lines, not just the rows shown above it.
    EXPECT_EQ(link->label()->text(), profile_home::seeHistoryLabel(clan.warLines.size()));

    // A member of the clan, in the player tab.
    ASSERT_FALSE(clan.clanSummary->scouting.isEmpty());
    // Taken from the loaded summary rather than written down, so the test follows whatever members
    // the sample clan has.
    const QString member = clan.clanSummary->scouting.first().tag;
    HubProfileTabState &playerTab = tab(false);
    const HomeData player = load(playerTab, member);
    ASSERT_TRUE(player.playerSummary.has_value());
    EXPECT_EQ(player.tag, member);
    ProfileContent *playerPage = show(playerTab, player, 800);
    auto *playerRow = playerPage->band()->findChild<BandCardRow *>();
    ASSERT_NE(playerRow, nullptr);
    EXPECT_EQ(playerRow->visibleCount(), 1);
    QStringList sections;
    for (SectionHeader *h : playerPage->block()->findChildren<SectionHeader *>())
        sections << h->titleLabel()->text();
    // The analysis pages add their tiles once the application has installed them.
    QStringList expected{QStringLiteral("Recent wars")};
    // Called just to learn whether there are tiles to announce. The widgets it returns belong to
    // this test, hence the qDeleteAll below.
    const QList<QWidget *> tiles = profile_content::moduleTiles(player, playerPage->env());
    if (!tiles.isEmpty())
        expected << QStringLiteral("What do you want to analyze?");
    qDeleteAll(tiles);
    EXPECT_EQ(sections, expected);

    // Comes last because shoot() replaces the window, and playerPage with it.
    const QString folder = qEnvironmentVariable("VELLORAN_PROFILE_SHOTS");
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        shoot(folder, true, kClan, QStringLiteral("clan"));
        shoot(folder, false, member, QStringLiteral("player"));
    }
}

} // namespace profile_page_service_test
