#include "ui/shell/home_tabs.h"

#include "services/home_shell_state.h"
#include "services/now/now_tab_state.h"
#include "ui/analytics/metric_detail_screen.h"
#include "ui/hub/hub_profile_tab.h"
#include "ui/league/league_card.h"
#include "ui/league/league_screen.h"
#include "ui/now/now_tab.h"
#include "ui/sheets/backup_restore_modal.h"
#include "ui/sheets/verified_accounts_sheet.h"
#include "ui/shell/more_tab.h"
#include "ui/shell/tab_placeholder.h"

#include <QPointer>

namespace home_tabs {

QWidget *build(int tab, HomeShellState &state, QWidget *parent)
{
    switch (tab) {
    case HomeShellState::kClanTab:
    case HomeShellState::kPlayerTab: {
        QPointer<HomeShellState> shell(&state);
        auto openDetail = [shell](QWidget *context, MetricDetailArgs args) {
            if (shell)
                MetricDetailScreen::open(context, std::move(args), shell->repository());
        };
        auto *hub = new HubProfileTab(tab == HomeShellState::kClanTab, state, parent, {}, {}, std::move(openDetail));
        hub->setLeagueCard([shell](QWidget *context, const QString &tag, const QString &name, qreal topGap) -> QWidget * {
            if (!shell)
                return nullptr;
            return clan_war_league_screen::leagueCardFor(context, tag, name, shell->repository(), &shell->clanTags(),
                                                         topGap);
        });
        return hub;
    }
    case HomeShellState::kNowTab: {
        auto *now = new NowTab(state, parent);
        QPointer<HomeShellState> shell(&state);
        now->setLeagueCard([shell](QWidget *context, const QString &tag, AnimationController *fold) -> QWidget * {
            if (!shell)
                return nullptr;
            return clan_war_league_screen::nowLeagueCardFor(context, tag, shell->repository(), &shell->clanTags(),
                                                            fold);
        });
        QObject::connect(&now->state(), &NowTabState::leagueRequested, now, [shell, now](const QString &clanTag) {
            if (shell && !clanTag.isEmpty())
                clan_war_league_screen::ClanWarLeagueScreen::open(now, clanTag, QString(), shell->repository(),
                                                                  &shell->clanTags());
        });
        return now;
    }
    case HomeShellState::kCommunityTab:
        break;
    case HomeShellState::kMoreTab: {
        MoreTab::Actions actions;
        actions.openStreams = [&state] { state.openEsportsSchedule(); };
        actions.openSettings = [&state] { state.openSettings(); };
        actions.openSupport = [&state] { state.openSupport(); };
        actions.openVerifiedAccounts = [&state, parent] {
            verified_accounts_sheet::showVerifiedAccountsSheet(parent, &state.repository());
        };
        actions.openBackup = [&state, parent] {
            BackupRestoreModal::show(parent, &state.clanTags(), &state.playerTags());
        };
        return new MoreTab(actions, parent);
    }
    default:
        break;
    }
    return new TabPlaceholder(tab, state.playerTags(), state.clanTags(), parent);
}

} // namespace home_tabs
