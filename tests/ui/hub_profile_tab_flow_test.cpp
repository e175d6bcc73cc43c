// The Clan and Player tabs as the home shell builds them, against the sample service: a new user
// adds a clan from the accounts sheet, the Clan tab shows its page, and a member of the clan opens
// in the Player tab.

#include "core/l10n.h"
#include "core/tag_form.h"
#include "data/cache/stats_cache.h"
#include "platform/app_paths.h"
#include "services/hub/hub_profile_tab_state.h"
#include "services/links/share_service.h"
#include "services/live/live_hub_state.h"
#include "services/tag_adder.h"
#include "support/live_control.h"
#include "support/sample_service.h"
#include "ui/accounts/account_sheet.h"
#include "ui/hub/hub_profile_body.h"
#include "ui/hub/hub_profile_tab.h"
#include "ui/hub/hub_scope_views.h"
#include "ui/components/result_marks.h"
#include "ui/hub/profile_content.h"
#include "ui/hub/profile_home.h"
#include "ui/widgets/text_label.h"

#include "shell_fixture.h"

#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>

namespace hub_profile_tab_flow_test {

namespace {

using namespace shelltest;
using testsupport::spinUntil;

const QString kClan = QStringLiteral("#2PQ8");

class HubProfileTabFlowTest : public ServiceShellFixture {
protected:
    void SetUp() override
    {
        ServiceShellFixture::SetUp();
        // The sample clan's war is under way on every route of the service.
        testsupport::freezeClockAtWar(kClan);
    }

    HubProfileTab *tab(int index) const { return qobject_cast<HubProfileTab *>(shell->tabContent(index)); }

    // The page the tab shows once its body has one; null while it has none.
    ProfileContent *page(int index) const
    {
        HubProfileTab *t = tab(index);
        if (!t || t->body()->view() != HubProfileBody::View::content)
            return nullptr;
        return t->body()->findChild<ProfileContent *>();
    }

};

} // namespace

TEST_F(HubProfileTabFlowTest, ANewUserAddsAClanSeesItsPageAndOpensAMemberInThePlayerTab)
{
    open(480, 820, true);
    state().selectTab(HomeShellState::kClanTab);
    settle();
    HubProfileTab *clanTab = tab(HomeShellState::kClanTab);
    ASSERT_NE(clanTab, nullptr);
    EXPECT_TRUE(clanTab->state().isActive());
    EXPECT_EQ(clanTab->body()->view(), HubProfileBody::View::empty);
    auto *emptyMessage = clanTab->body()->findChild<Message *>();
    ASSERT_NE(emptyMessage, nullptr);

    // "Add clan" opens the accounts sheet on the clans.
    click(emptyMessage->buttons().at(0));
    advanceAnimations(600);
    auto *sheet = host->findChild<AccountSheet *>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->state()->fields().isClan);
    click(sheet->field());
    QTest::keyClicks(sheet->field(), QStringLiteral("2pq8"));
    scheduler.advance(450);
    QWidget *hit = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (hit = sheet->results()->findChild<QWidget *>(QStringLiteral("hit_#2PQ8"))); }));
    click(hit);
    ASSERT_TRUE(spinUntil([&] { return session.clanTags->activeTag() == kClan; }));
    QTest::keyClick(sheet->field(), Qt::Key_Escape);
    advanceAnimations(600);

    ASSERT_TRUE(spinUntil([&] { return page(HomeShellState::kClanTab) != nullptr; }));
    const HomeData &clan = page(HomeShellState::kClanTab)->data();
    EXPECT_EQ(clan.tag, kClan);
    ASSERT_TRUE(clan.clanSummary);
    EXPECT_FALSE(clan.warLines.isEmpty());
    EXPECT_FALSE(clan.name.isEmpty());
    EXPECT_FALSE(tab(HomeShellState::kPlayerTab)->state().isActive());
    advanceAnimations(1000);
    settle();
    const QString dir = QDir::temp().filePath(QStringLiteral("velloran-hub"));
    QDir().mkpath(dir);
    window->grab().save(dir + QStringLiteral("/flow_clan_480.png"));

    // The clan's members went to the saved players; one of them opens in the Player tab.
    ASSERT_FALSE(clan.clanSummary->scouting.isEmpty());
    const QString member = clan.clanSummary->scouting.first().tag;
    state().selectPlayerFromClan(member);
    settle();
    EXPECT_EQ(state().selectedTab(), HomeShellState::kPlayerTab);
    EXPECT_TRUE(tab(HomeShellState::kPlayerTab)->state().isActive());
    ASSERT_TRUE(spinUntil([&] { return page(HomeShellState::kPlayerTab) != nullptr; }));
    const HomeData &player = page(HomeShellState::kPlayerTab)->data();
    EXPECT_EQ(player.tag, member);
    EXPECT_TRUE(player.playerSummary);
    // The player hub's scope section stands in the page: the active clan is the scope.
    auto *clanScope = page(HomeShellState::kPlayerTab)->findChild<ClanScopeFilterButton *>(QStringLiteral("clanScope"));
    ASSERT_NE(clanScope, nullptr);
    EXPECT_TRUE(clanScope->isSelected());

    advanceAnimations(1000);
    settle();
    window->grab().save(dir + QStringLiteral("/flow_player_480.png"));
}

TEST_F(HubProfileTabFlowTest, TheClanPageSharesTheClanAndItsBandCardsFollowTheLiveBoard)
{
    struct Shared {
        bool isClan;
        QString tag;
    };
    QList<Shared> shared;
    ShareService::setSheetOpener([&](QObject *, bool isClan, bool, QString, QString tag) -> QCoro::Task<void> {
        shared.append({isClan, tag});
        co_return;
    });
    session.clanTags->add(kClan, QStringLiteral("Sample"));
    open(1280, 820, true);
    state().selectTab(HomeShellState::kClanTab);
    settle();
    ASSERT_TRUE(spinUntil([&] { return page(HomeShellState::kClanTab) != nullptr; }));
    ProfileContent *content = page(HomeShellState::kClanTab);

    // "Share Clan" stands among the home actions and opens the share sheet for the clan.
    LabeledAction *share = nullptr;
    for (LabeledAction *a : content->findChildren<LabeledAction *>()) {
        if (a->toolTip() == QLatin1String("Share Clan"))
            share = a;
    }
    ASSERT_NE(share, nullptr);
    click(share);
    settle();
    ShareService::setSheetOpener({});
    ASSERT_EQ(shared.size(), 1);
    EXPECT_TRUE(shared.first().isClan);
    EXPECT_EQ(shared.first().tag, kClan);

    // A score the live board receives rebuilds the band cards that show live scores, at once.
    LiveHubState *hub = tab(HomeShellState::kClanTab)->state().liveHub();
    ASSERT_NE(hub, nullptr);
    const QList<WidthSwitch *> cards = profile_home::liveCards(content->band());
    ASSERT_FALSE(cards.isEmpty());
    QList<QPointer<QWidget>> before;
    for (WidthSwitch *c : cards)
        before << c->current();
    const HomeData &data = content->data();
    std::optional<RecentClanWar> inWar;
    for (const WarLine &line : data.warLines) {
        if (line.clanWar && line.clanWar->isInWar() && !inWar)
            inWar = line.clanWar;
    }
    LiveWar pushed;
    pushed.state = QStringLiteral("inWar");
    pushed.clan.stars = 77;
    pushed.opponent.stars = 66;
    const QString key = tag_form::request(data.tag) + QLatin1Char('|') +
                        tag_form::request(inWar ? inWar->opponentTag : QStringLiteral("#OPP"));
    hub->onLive(key, pushed);
    settle();
    for (int i = 0; i < cards.size(); ++i)
        EXPECT_NE(cards[i]->current(), before[i].data()) << "card " << i << " was built again";
    if (inWar) {
        // The current-war card shows the live board's score and offers the board.
        auto *score = content->band()->findChild<ScoreText *>(QStringLiteral("profile_current_score"));
        ASSERT_NE(score, nullptr);
        EXPECT_EQ(score->own(), QStringLiteral("77"));
        EXPECT_EQ(score->opponent(), QStringLiteral("66"));
        QStringList texts;
        for (TextLabel *l : content->band()->findChildren<TextLabel *>())
            texts << l->text();
        EXPECT_TRUE(texts.contains(QStringLiteral("Watch live")));
    }
    advanceAnimations(1000);
    settle();
    const QString dir = QDir::temp().filePath(QStringLiteral("velloran-hub"));
    QDir().mkpath(dir);
    window->grab().save(dir + QStringLiteral("/flow_clan_live_1280.png"));
}

} // namespace hub_profile_tab_flow_test
