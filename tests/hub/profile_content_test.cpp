/*
 * Builds profile pages from hand-made home data and checks how they lay out at different widths,
 * when they rebuild and in which order their parts appear. The helpers below make the data, the
 * fixture makes a tab state for a clan or a player, and ProfileContent turns both into a band with
 * a block beneath it. Parts of the block arrive on later turns of the event loop, so open() spins
 * until StagedParts reports them done, while the test of the staging itself looks at the page
 * before that. The tile grid is also checked alone, by its rectangles.
 */
#include "ui/hub/profile_content.h"

#include "core/bool_notifier.h"
#include "core/l10n.h"
#include "core/palette_flag.h"
#include "data/models/live_war.h"
#include "platform/memory_preferences_store.h"
#include "services/hub/hub_profile_tab_state.h"
#include "state/filter_state.h"
#include "state/saved_tags_state.h"
#include "support/await_task.h"
#include "support/fake_hub_source.h"
#include "ui/band/band_card_row.h"
#include "ui/band/band_fold.h"
#include "ui/band/band_scaffold.h"
#include "ui/components/cards.h"
#include "ui/components/fan_content_disclaimer.h"
#include "ui/components/result_marks.h"
#include "ui/components/rows.h"
#include "ui/design/app_layout.h"
#include "ui/hub/module_columns.h"
#include "ui/widgets/staged_parts.h"
#include "ui/widgets/text_label.h"

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QPointer>
#include <QVBoxLayout>

namespace profile_content_test {

const QString kClan = QStringLiteral("#2PQ8");

// Only the state and the stars vary. The key, date and opponent are the same for each war, and the
// opponent's 18 stars give scores such as 20 x 18.
RecentClanWar war(const char *state, qint64 stars = 20)
{
    RecentClanWar w;
    w.warKey = QStringLiteral("2PQ81741974400000");
    w.date = QDateTime(QDate(2026, 3, 9), QTime(21, 0));
    w.state = QString::fromUtf8(state);
    w.result = QStringLiteral("WIN");
    w.stars = stars;
    w.opponentStars = 18;
    w.opponentName = QStringLiteral("Rivals");
    w.opponentTag = QStringLiteral("#9OYL");
    w.teamSize = 15;
    return w;
}

// Each war goes in twice: into the clan summary's recent wars, and into a war line that carries
// the clan record and no player war.
HomeData clanHome(QList<RecentClanWar> wars)
{
    HomeData d;
    d.name = QStringLiteral("Alpha");
    d.tag = kClan;
    d.metrics[HubMetric::hitRate] = 0.6;
    ClanSummary s;
    s.tag = kClan;
    s.recentWars = wars;
    for (const RecentClanWar &w : wars)
        d.warLines.append(WarLine{w.date, w.modality, std::nullopt, w});
    d.clanSummary = s;
    return d;
}

// The counterpart of clanHome(): its one war line holds a player war and no clan war, and the
// player summary is set instead of the clan summary.
HomeData playerHome()
{
    HomeData d;
    d.name = QStringLiteral("Zed");
    d.tag = QStringLiteral("#LQ9P2");
    d.subtitle = QStringLiteral("Alpha");
    RecentPlayerWar pw;
    pw.state = QStringLiteral("warEnded");
    pw.stars = 3;
    pw.attacks = 1;
    pw.opponentName = QStringLiteral("Rivals");
    d.warLines.append(WarLine{pw.date, QStringLiteral("NORMAL"), pw, std::nullopt});
    d.playerSummary = PlayerSummary{};
    return d;
}

// isVisibleTo(w) asks whether a header would show if `w` did, so headers hidden inside `w` are
// left out whether or not the window is on screen.
QStringList sectionTitles(QWidget *w)
{
    QStringList out;
    for (SectionHeader *h : w->findChildren<SectionHeader *>()) {
        if (h->isVisibleTo(w))
            out << h->titleLabel()->text();
    }
    return out;
}

// The widgets in the column of the block's sheet, top down: their names, else their classes.
QStringList blockColumn(ProfileContent *page)
{
    QStringList out;
    // The actions widget serves as the anchor: the layout of its parent is taken as the column. If
    // the widget or the layout is absent the list stays empty, and the caller's comparison fails
    // instead of a null pointer being used.
    auto *actions = page->block()->findChild<QWidget *>(QStringLiteral("profile_home_actions"));
    if (!actions || !actions->parentWidget() || !actions->parentWidget()->layout())
        return out;
    QLayout *column = actions->parentWidget()->layout();
    for (int i = 0; i < column->count(); ++i) {
        // widget() is null for spacers and nested layouts, so these do not appear in the order the
        // tests compare.
        if (QWidget *w = column->itemAt(i)->widget())
            out << (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName());
    }
    return out;
}

class ProfileContentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        L10n::setLang(QStringLiteral("en"));
        m_wasLight = PaletteFlag::isLight();
        PaletteFlag::setLight(true);
    }
    void TearDown() override
    {
        content.reset();
        // The page lives in the window and was built on a reference to the state, so the window
        // has to go before the state does.
        window.reset();
        state.reset();
        QApplication::processEvents();
        PaletteFlag::setLight(m_wasLight);
        L10n::setLang(QStringLiteral("pt"));
    }

    // A clan page gets the saved clans as its second entry and null as its fourth; a player page
    // gets the saved players and a pointer to the clans. Each call destroys the former state, so
    // no page may still be using it.
    HubProfileTabState &makeState(bool isClan)
    {
        state = std::make_unique<HubProfileTabState>(HubProfileTabDeps{
            isClan, isClan ? clans : players, players, isClan ? nullptr : &clans, filters, fake.source()});
        return *state;
    }

    // The content alone in a window of the size.
    ProfileContent *open(bool isClan, const HomeData &data, QSize size, ProfileEnv env = {})
    {
        content.reset();
        // This assignment destroys the old window and its page before makeState() replaces the
        // state that page refers to. In the opposite order the old page would be left with a
        // dangling reference.
        window = std::make_unique<QWidget>();
        window->resize(size);
        auto *box = new QVBoxLayout(window.get());
        box->setContentsMargins(0, 0, 0, 0);
        auto *c = new ProfileContent(makeState(isClan), data, std::move(env), window.get());
        box->addWidget(c);
        window->show();
        // The parts under the home actions come on later turns.
        EXPECT_TRUE(testsupport::spinUntil([c] { return StagedParts::allDone(*c); }));
        QApplication::processEvents();
        return c;
    }

    // The order of these members matters. The saved tags and filters are built on `prefs`, and
    // destruction runs from the bottom up, so the window and the tab state go before the data they
    // refer to.
    MemoryPreferencesStore prefs;
    SavedTagsState clans{prefs, SavedTagsState::kClanStorageKey, SavedTagsState::kClanMaxItems};
    SavedTagsState players{prefs, SavedTagsState::kPlayerStorageKey};
    FilterState filters{prefs};
    testsupport::FakeHubSource fake;
    std::unique_ptr<HubProfileTabState> state;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<QWidget> content;

private:
    bool m_wasLight = true;
};

TEST_F(ProfileContentTest, TheLayoutFollowsTheWindowsColumnsWithItsContentWidthAndBandCards)
{
    const HomeData d = clanHome({war("inWar"), war("warEnded"), war("warEnded")});
    struct Case {
        int width;
        int columns;
        int limit;
        int bandCards; // 0: the performance card alone, not in a row
        bool recentWarsSection;
    };
    // One column at 500, two at 800, three from 1000. The window of 1500 is wider than the limit
    // of 1440, so there the content must stay narrower than the window.
    const Case cases[] = {
        {500, 1, 640, 0, true},
        {800, 2, 1040, 3, false},
        {1000, 3, 1440, 3, false},
        {1500, 3, 1440, 3, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.width);
        ProfileContent *page = open(true, d, QSize(c.width, 900));
        EXPECT_EQ(page->columns(), c.columns);
        // The block's content stands inside the limited column of the scrolled area, whose width
        // leaves out a scroll bar when the page is taller than the window.
        QWidget *block = page->block();
        ASSERT_NE(block, nullptr);
        auto *scroll = qobject_cast<QAbstractScrollArea *>(page->scaffold()->findChild<QAbstractScrollArea *>());
        const int area = scroll ? scroll->viewport()->width() : c.width;
        EXPECT_LE(area, c.width);
        // Allows up to 20 pixels for the scroll bar: in a window of 500 the area must be between
        // 480 and 500 wide.
        EXPECT_GE(area, c.width - 20);
        // Only the width of the result is used, so the height of 100 is arbitrary.
        const QRectF limited = AppLayout::limitRect(c.columns, QRectF(0, 0, area, 100));
        EXPECT_LE(limited.width(), c.limit - 2 * AppLayout::kLimitPadding);
        auto *disclaimer = block->findChild<FanContentDisclaimer *>();
        ASSERT_NE(disclaimer, nullptr);
        // limitRect() works in fractions while a widget's width is a whole number of pixels, hence
        // the rounding.
        EXPECT_EQ(disclaimer->width(), qRound(limited.width()));

        auto *row = page->band()->findChild<BandCardRow *>();
        if (c.bandCards == 0) {
            EXPECT_EQ(row, nullptr);
        } else {
            ASSERT_NE(row, nullptr);
            EXPECT_EQ(row->visibleCount(), c.bandCards);
            const QList<QRect> places = row->place(row->width());
            ASSERT_EQ(places.size(), 3);
            EXPECT_EQ(places[0].height(), places[2].height()) << "every card as tall as the first";
            EXPECT_EQ(places[1].height(), places[0].height());
        }
        // Comparing the two booleans tests both directions: the section has to show at 500 and has
        // to be absent at the wider sizes.
        EXPECT_EQ(sectionTitles(block).contains(QStringLiteral("Recent wars")), c.recentWarsSection);
        // The analysis pages put their tiles in when the application installs them.
        const QList<QWidget *> tiles = profile_content::moduleTiles(d, page->env());
        EXPECT_EQ(sectionTitles(block).contains(QStringLiteral("What do you want to analyze?")), !tiles.isEmpty());
        qDeleteAll(tiles);
    }
}

TEST_F(ProfileContentTest, AWindowThatChangesItsColumnsRebuildsTheContentWhileTheFoldStays)
{
    const HomeData d = clanHome({war("warEnded")});
    ProfileContent *page = open(true, d, QSize(500, 900));
    ASSERT_EQ(page->columns(), 1);
    BandFold *fold = page->env().fold;
    ASSERT_NE(fold, nullptr);
    // The page's fold is the one bandFoldOf() gives for the tab state, which is how it can outlast
    // a rebuild of the content.
    EXPECT_EQ(fold, profile_content::bandFoldOf(*state));
    window->resize(800, 900);
    QApplication::processEvents();
    EXPECT_EQ(page->columns(), 2);
    EXPECT_NE(page->band()->findChild<BandCardRow *>(), nullptr);
    EXPECT_EQ(page->scaffold()->fold(), fold);
    // 520 differs from the starting width but still means one column, so what counts is the number
    // of columns and not a return to the old size.
    window->resize(520, 900);
    QApplication::processEvents();
    EXPECT_EQ(page->columns(), 1);
    EXPECT_EQ(page->band()->findChild<BandCardRow *>(), nullptr);
}

TEST_F(ProfileContentTest, AWidePlayerPageShowsRecentWarsBelowTheBandAndAClanWithoutCurrentWarTwoBandCards)
{
    ProfileContent *player = open(false, playerHome(), QSize(800, 900));
    EXPECT_EQ(player->columns(), 2);
    auto *row = player->band()->findChild<BandCardRow *>();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->visibleCount(), 1) << "the performance card; the main army card joins later";
    // A player page keeps this section in the block at two columns, whereas the clan page in the
    // layout test has none at the same width of 800.
    EXPECT_EQ(sectionTitles(player->block()), QStringList{QStringLiteral("Recent wars")});

    // open() destroys the first window, so `player` and `row` are dangling from here on.
    ProfileContent *clan = open(true, clanHome({war("warEnded")}), QSize(1100, 900));
    auto *clanRow = clan->band()->findChild<BandCardRow *>();
    ASSERT_NE(clanRow, nullptr);
    EXPECT_EQ(clanRow->visibleCount(), 2) << "no war in progress: no current-war card";
}

TEST_F(ProfileContentTest, ALiveScoreChangeRebuildsTheWarCardsOfTheBand)
{
    LiveWar tracked;
    tracked.clan.stars = 25;
    tracked.opponent.stars = 19;
    auto board = std::make_shared<WarLiveView>();
    ProfileEnv env;
    // Reads the shared board afresh at each call, so the page can see a change made after it was
    // built. Changing the board notifies nobody, which is why liveScoresChanged() is called below.
    env.wars.live = [board] { return *board; };
    ProfileContent *page = open(true, clanHome({war("inWar", 20)}), QSize(1100, 900), env);
    // Searches for the score anew each time, because a rebuild may replace the widget found
    // earlier. When there is none it returns an empty string, which fails the comparison.
    auto currentScore = [page]() -> QString {
        auto *score = page->band()->findChild<ScoreText *>(QStringLiteral("profile_current_score"));
        return score ? score->accessibleName() : QString();
    };
    EXPECT_EQ(currentScore(), QStringLiteral("20 x 18")) << "the record before the board tracks it";
    const QList<WidthSwitch *> before = profile_home::liveCards(page->band());
    ASSERT_EQ(before.size(), 2) << "the current-war and recent-wars cards";

    // The key joins the two tags with a bar. war() writes the opponent's tag with the letter O and
    // this key has the digit 0, so 25 x 19 appears only if both spellings count as one tag.
    board->wars.insert(QStringLiteral("#2PQ8|#90YL"), tracked);
    page->liveScoresChanged();
    QApplication::processEvents();
    EXPECT_EQ(currentScore(), QStringLiteral("25 x 19"));
    // The recent-wars card's first row follows the board too.
    QStringList rowScores;
    // The cards are fetched again rather than taken from `before`, whose pointers may be dead
    // after the rebuild. The recent-wars card is the last of them.
    for (ScoreText *s : profile_home::liveCards(page->band()).last()->findChildren<ScoreText *>())
        rowScores << s->accessibleName();
    EXPECT_TRUE(rowScores.contains(QStringLiteral("25 x 19"))) << rowScores.join(QLatin1Char(',')).toStdString();
}

TEST_F(ProfileContentTest, AWideClanPageTitlesTheLeagueCardInProgressOnlyWhileTheCardShows)
{
    QPointer<BoolNotifier> reported;
    QList<qreal> gaps;
    ProfileEnv env;
    env.isClan = true;
    // Stands in for the real card: it notes the gap and the notifier the page passes in and
    // returns a widget without a parent, which the page then places in its own tree.
    env.leagueCard = [&](qreal topGap, BoolNotifier *shown) -> QWidget * {
        gaps << topGap;
        reported = shown;
        auto *card = new QWidget;
        card->setObjectName(QStringLiteral("league-card-stand-in"));
        card->setMinimumHeight(80);
        return card;
    };
    ProfileContent *page = open(true, clanHome({war("inWar", 20)}), QSize(1100, 900), env);
    // The single entry also shows that the page asked for the card exactly once while it was
    // built.
    ASSERT_EQ(gaps, QList<qreal>{0});
    ASSERT_FALSE(reported.isNull());
    QWidget *header = page->findChild<QWidget *>(QStringLiteral("clan-league-header"));
    ASSERT_NE(header, nullptr);
    EXPECT_FALSE(header->isVisible());
    // No events are processed between setting the value and the check, so the header has to follow
    // the notifier within setValue() itself.
    reported->setValue(true);
    EXPECT_TRUE(header->isVisible());
    reported->setValue(false);
    EXPECT_FALSE(header->isVisible());

    // Narrow: the card alone, 14 px down, with no header.
    gaps.clear();
    page = open(true, clanHome({war("inWar", 20)}), QSize(500, 900), env);
    EXPECT_EQ(gaps, QList<qreal>{14});
    EXPECT_EQ(page->findChild<QWidget *>(QStringLiteral("clan-league-header")), nullptr);
    EXPECT_NE(page->findChild<QWidget *>(QStringLiteral("league-card-stand-in")), nullptr);
}

TEST_F(ProfileContentTest, TheTileGridKeepsTheCellWidthOnItsLastRowAndStretchesEachRowToItsTallestTile)
{
    auto tile = [](int height) {
        auto *w = new QWidget;
        w->setMinimumHeight(height);
        return w;
    };
    // 2, 3 and 4 per row for one, two and three layout columns.
    const int width = 612;
    for (const int columns : {2, 3, 4}) {
        QList<QWidget *> tiles;
        // Unequal heights, so that stretching shows: in three columns the rows are 120, 150, 116
        // and then 130 alone.
        const QList<int> heights{120, 150, 116, 130};
        for (const int h : heights)
            tiles << tile(h);
        ModuleColumns grid(columns, tiles);
        const QList<QRect> rects = grid.place(width);
        ASSERT_EQ(rects.size(), 4);
        // The gaps between the columns come off first and the rest is split evenly. The integer
        // division drops the fraction, hence the tolerance of 1 in the checks below.
        const int cell = (width - (columns - 1) * ModuleColumns::kGap) / columns;
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(QStringLiteral("%1 columns, tile %2").arg(columns).arg(i).toStdString());
            EXPECT_NEAR(rects[i].width(), cell, 1);
            EXPECT_NEAR(rects[i].left(), (i % columns) * (cell + ModuleColumns::kGap), 1);
            int tallest = 0;
            // i - i % columns is the first index of the tile's row, and std::min() cuts a short
            // last row off at the fourth tile. In three columns, tile 3 has a row that starts at 3
            // and stops before 4, so it keeps its own 130, while tiles 0 to 2 are stretched to
            // 150.
            for (int j = i - i % columns; j < std::min(4, i - i % columns + columns); ++j)
                tallest = std::max(tallest, heights[j]);
            EXPECT_EQ(rects[i].height(), tallest);
        }
        // Division rounded up: four tiles make two rows in two or three columns, (4 + 2) / 3 = 2,
        // and one row in four, (4 + 3) / 4 = 1.
        const int rows = (4 + columns - 1) / columns;
        // QRect::bottom() is top + height - 1, so 1 is added to turn the last row's bottom edge
        // into a height.
        EXPECT_EQ(grid.heightForWidth(width), rects.last().bottom() + 1);
        if (rows == 2) {
            // Index `columns` is the first tile of the second row. With four columns there is no
            // such tile and the index would be past the end, hence the condition.
            EXPECT_EQ(rects[columns].top(), rects[0].height() + ModuleColumns::kGap);
        }
    }
    ModuleColumns empty(3, {});
    EXPECT_EQ(empty.heightForWidth(width), 0);
}

TEST_F(ProfileContentTest, ThePageShowsTheBandAndActionsAtOnceAndBuildsTheRestOnLaterTurnsInItsOrder)
{
    // One module tile, so that the tile grid is part of the page.
    constexpr int kTileOrder = 1000;
    // The source is registered under its order number and not for one page, so pages built later
    // would get the tile too. Setting an empty source under the same number at the end takes it
    // out.
    profile_content::setModuleTileSource(kTileOrder, [](const HomeData &, const ProfileEnv &) {
        auto *tile = new QWidget;
        tile->setMinimumHeight(100);
        return QList<QWidget *>{tile};
    });
    // Names and classes in the form blockColumn() gives them. The plain QWidget is the recent-wars
    // section, which has no object name and is the one entry the wide page lacks.
    const QStringList whole{QStringLiteral("profile_home_actions"), QStringLiteral("QWidget"), QStringLiteral("SectionHeader"),
                            QStringLiteral("ModuleColumns"), QStringLiteral("fan_content_disclaimer")};
    const HomeData d = clanHome({war("inWar"), war("warEnded")});
    struct Case {
        int width;
        QStringList column; // the block's column once every part is built
    };
    const Case cases[] = {
        // Narrow: the recent-wars section under the actions; wide: the clan has no section column.
        {500, whole},
        {1100, QStringList{whole[0], whole[2], whole[3], whole[4]}},
    };
    // Differs from open() in that it returns without spinning the event loop, so that the page can
    // be examined before its later parts arrive.
    const auto build = [this, &d](int width) {
        content.reset();
        window = std::make_unique<QWidget>();
        window->resize(width, 900);
        auto *box = new QVBoxLayout(window.get());
        box->setContentsMargins(0, 0, 0, 0);
        auto *page = new ProfileContent(makeState(true), d, ProfileEnv{}, window.get());
        box->addWidget(page);
        window->show();
        return page;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.width);
        ProfileContent *page = build(c.width);
        // The first turn: the band cards and the actions, nothing under them yet.
        EXPECT_NE(page->band()->findChild<QWidget *>(QStringLiteral("profile_triple_rate")), nullptr);
        EXPECT_EQ(blockColumn(page), QStringList{whole[0]});
        EXPECT_FALSE(StagedParts::allDone(*page));
        ASSERT_TRUE(testsupport::spinUntil([page] { return StagedParts::allDone(*page); }));
        EXPECT_EQ(blockColumn(page), c.column);
    }

    // A window that changes its columns while parts are still to come: the page built for the new
    // columns holds each part once, and none lands in the block it replaced.
    ProfileContent *page = build(500);
    // A QPointer, because the rebuild may delete the old block. It then turns null, and the check
    // for stray parts in that block is skipped.
    QPointer<QWidget> first = page->block();
    window->resize(1100, 900);
    // Both conditions are needed: the parts could all be done for the one-column page before the
    // resize has taken effect, and three columns could be reached with parts still to come.
    ASSERT_TRUE(testsupport::spinUntil([page] { return StagedParts::allDone(*page) && page->columns() == 3; }));
    QApplication::processEvents();
    EXPECT_NE(page->block(), first.data());
    if (first)
        EXPECT_EQ(first->findChild<FanContentDisclaimer *>(), nullptr);
    EXPECT_EQ(blockColumn(page), cases[1].column);
    // Counted over the whole page and not only the block, so that a duplicate left elsewhere is
    // noticed as well.
    EXPECT_EQ(page->findChildren<FanContentDisclaimer *>().size(), 1);
    EXPECT_EQ(page->findChildren<ModuleColumns *>().size(), 1);
    profile_content::setModuleTileSource(kTileOrder, {});
}

} // namespace profile_content_test
