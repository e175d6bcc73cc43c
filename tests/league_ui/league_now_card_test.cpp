// The clan league card in the Now tab against the sample service: in the narrow sheet's leagues
// pager under "Your week", in the wide band counted only once it shows something, kept (not
// reloaded) across the tab's rebuilds, and opening the league page on a real click.

#include "core/bool_notifier.h"
#include "data/league/league_store.h"
#include "data/repositories/stats_repository.h"
#include "services/home_shell_state.h"
#include "services/now/now_tab_state.h"
#include "state/filter_state.h"
#include "state/saved_tags_state.h"
#include "core/tag_form.h"
#include "ui/band/band_compact_row.h"
#include "ui/design/motion.h"
#include "ui/hub/ranked_slots.h"
#include "ui/league/league_card.h"
#include "ui/league/league_screen.h"
#include "ui/nav/hub_page.h"
#include "ui/now/now_tab.h"
#include "ui/now/swipe_pager.h"

#include "league_ui/no_pictures.h"
#include "support/await_task.h"
#include "support/live_control.h"
#include "support/overlay_window.h"
#include "support/road_fixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QPointer>
#include <QTest>
#include <QTimeZone>

namespace league_now_card_test {

namespace {

using namespace clan_war_league_screen;
using testsupport::await;
using testsupport::spinUntil;

const QDateTime kAt(QDate(2026, 12, 3), QTime(20, 0), QTimeZone::utc());

class LeagueNowCardTest : public testsupport::RoadFixture, public testsupport::OverlayWindow {
protected:
    LeagueNowCardTest() : RoadFixture(kAt) {}
    void SetUp() override
    {
        RoadFixture::SetUp();
        // Without the ranked cards that the test main installs: the league card stands alone.
        m_rankedSlots = std::exchange(ranked_slots::current(), ranked_slots::Slots{});
        motion::setReducedOverride(true);
        service = testsupport::setLiveClock(kAt);
        repo = std::make_unique<StatsRepository>();
        shell = std::make_unique<HomeShellState>(HomeShellDeps{players, clans, filters, *repo});
        shell->setMounted(true);
    }
    void TearDown() override
    {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        ranked_slots::current() = m_rankedSlots;
        shell.reset();
        repo.reset();
        motion::setReducedOverride(std::nullopt);
        RoadFixture::TearDown();
    }
    // A member of a clan of the league group, or of a clan at war outside a league.
    QString memberOf(const QString &clanTag, bool league)
    {
        if (league) {
            const LeagueOpen opened = await(repo->openLeague(clanTag));
            if (!opened.snapshot)
                return {};
            const CwlData data = opened.snapshot->data();
            for (const CwlGroupClan &c : data.group().clans)
                if (c.tag == cwl_analyzer::normalizeTag(clanTag) && !c.members.isEmpty())
                    return c.members.first().tag;
            return {};
        }
        const std::optional<LiveWar> war = await(repo->getLiveWar(clanTag, true));
        return war && !war->clan.members.isEmpty() ? war->clan.members.first().tag : QString();
    }
    void open(const QString &player, QSize size)
    {
        players.add(player);
        players.select(tag_form::store(player));
        showWindow(size);
        tab = new NowTab(*shell, content);
        tab->setLeagueCard([this](const NowTab::LeagueCardArgs &args) -> QWidget * {
            ++built;
            return nowLeagueCardFor(args.context, args.clanTag, *repo, &clans, args.fold, args.shown, args.reload);
        });
        tab->setGeometry(content->rect());
        tab->show();
        ASSERT_TRUE(spinUntil([&] { return tab->state().loadsFinished() >= 1 && !tab->state().clanTag().isEmpty(); },
                              10000));
        ASSERT_TRUE(spinUntil([&] { return tab->leagueShown()->value(); }, 10000));
        tab->rebuildNow();
        QCoreApplication::processEvents();
    }
    ClanWarLeagueScreen *screen() const
    {
        OverlayLayer *top = host->topLayer();
        return top ? top->findChild<ClanWarLeagueScreen *>() : nullptr;
    }
    void shoot(const QString &name)
    {
        const QString dir = qEnvironmentVariable("VELLORAN_SHOT_DIR");
        if (dir.isEmpty())
            return;
        QDir().mkpath(dir);
        // The pagers and cards take their heights over a few turns.
        QTest::qWait(300);
        window->grab().save(QStringLiteral("%1/%2.png").arg(dir, name));
    }

    league_ui_test::NoPictures noPictures;
    testsupport::LiveControlState service;
    SavedTagsState players{prefs, SavedTagsState::kPlayerStorageKey};
    SavedTagsState clans{prefs, SavedTagsState::kClanStorageKey, SavedTagsState::kClanMaxItems};
    FilterState filters{prefs};
    std::unique_ptr<StatsRepository> repo;
    std::unique_ptr<HomeShellState> shell;
    NowTab *tab = nullptr;
    int built = 0;
    ranked_slots::Slots m_rankedSlots;
};

} // namespace

TEST_F(LeagueNowCardTest, TheNarrowSheetPagesTheCardUnderYourWeekKeepsItAndATapOpensTheLeague)
{
    const QString player = memberOf(service.clans[1], true);
    ASSERT_FALSE(player.isEmpty());
    open(player, QSize(420, 900));

    EXPECT_TRUE(tab->sheetOrder().contains(QStringLiteral("header-your-week")));
    auto *leagues = tab->sheetContent()->findChild<SwipePager *>(QStringLiteral("now-leagues"));
    ASSERT_NE(leagues, nullptr);
    QWidget *card = leagues->itemChild(QStringLiteral("clan-league"));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card, tab->leagueCardWidget());
    // No ranked card is installed here: the league card is the pager's one page.
    EXPECT_EQ(leagues->itemChild(QStringLiteral("ranked")), nullptr);
    EXPECT_EQ(leagues->shownCount(), 1);
    auto *league = card->findChild<ClanLeagueCard *>();
    ASSERT_NE(league, nullptr);
    ASSERT_TRUE(spinUntil([&] { return league->view().has_value(); }, 10000));
    shoot(QStringLiteral("now-narrow-league"));
    // The player's war is the round's league war: its card shows the war league's icon.
    ASSERT_TRUE(tab->state().liveWar().has_value());
    EXPECT_TRUE(tab->state().liveWar()->isLeague());
    EXPECT_NE(tab->findChild<QWidget *>(QStringLiteral("now-war-league-icon")), nullptr);

    // Rebuilds take the same card again; a load after the first tells it to reload.
    const QPointer<QWidget> kept(card);
    const int before = built;
    tab->rebuildNow();
    tab->rebuildNow();
    QCoreApplication::processEvents();
    ASSERT_FALSE(kept.isNull());
    EXPECT_EQ(tab->leagueCardWidget(), kept.data());
    EXPECT_EQ(built, before);
    const int revision = tab->state().leagueRevision();
    await(tab->state().loadAll(true));
    EXPECT_GT(tab->state().leagueRevision(), revision);
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    ASSERT_FALSE(kept.isNull());
    EXPECT_EQ(tab->leagueCardWidget(), kept.data());
    EXPECT_EQ(built, before);
    EXPECT_TRUE(tab->leagueShown()->value());

    // Each step of the reload replaces the frame, and a new frame is shown before the layout gives
    // it its height: click one that is laid out.
    QPointer<QWidget> frame;
    ASSERT_TRUE(spinUntil([&] {
        frame = kept ? kept->findChild<QWidget *>(QStringLiteral("league-card-frame")) : nullptr;
        return frame && frame->isVisible() && !frame->rect().isEmpty();
    }));
    QTest::mouseClick(frame, Qt::LeftButton, {}, frame->rect().center());
    ClanWarLeagueScreen *s = nullptr;
    ASSERT_TRUE(spinUntil([&] {
        s = screen();
        return s != nullptr;
    }, 10000));
    EXPECT_EQ(s->state()->tag(), tab->state().clanTag());
}

TEST_F(LeagueNowCardTest, TheWideBandCountsTheNextLeagueCardOfAClanOutsideALeague)
{
    const QString player = memberOf(service.clans[0], false);
    ASSERT_FALSE(player.isEmpty());
    open(player, QSize(1300, 900));

    SwipePager *band = tab->bandPager();
    ASSERT_NE(band, nullptr);
    QWidget *card = band->itemChild(QStringLiteral("clan-league"));
    ASSERT_NE(card, nullptr);
    ASSERT_NE(card->findChild<NextLeagueCard *>(), nullptr);
    // Its folded row opens nothing, so it shows no chevron.
    auto *row = card->findChild<BandCompactRow *>();
    ASSERT_NE(row, nullptr);
    EXPECT_FALSE(row->chevronShown());
    EXPECT_TRUE(row->chevronRect().isEmpty());
    // No followed wars and no ranked card: the countdown card sits beside the player's war.
    EXPECT_EQ(band->itemChild(QStringLiteral("ranked")), nullptr);
    EXPECT_EQ(band->shownCount(), 2);
    EXPECT_EQ(band->perView(), 2);
    // Not in the sheet: the wide sheet holds no leagues pager.
    EXPECT_EQ(tab->sheetContent()->findChild<SwipePager *>(QStringLiteral("now-leagues")), nullptr);
    shoot(QStringLiteral("now-wide-next-league"));
}

} // namespace league_now_card_test
