#include "ui/shell/home_tabs.h"

#include "services/home_shell_state.h"
#include "ui/hub/hub_profile_tab.h"
#include "ui/now/now_tab.h"
#include "ui/sheets/backup_restore_modal.h"
#include "ui/sheets/verified_accounts_sheet.h"
#include "ui/shell/more_tab.h"
#include "ui/shell/tab_placeholder.h"

namespace home_tabs {

QWidget *build(int tab, HomeShellState &state, QWidget *parent)
{
    switch (tab) {
    case HomeShellState::kClanTab:
        return new HubProfileTab(true, state, parent);
    case HomeShellState::kPlayerTab:
        return new HubProfileTab(false, state, parent);
    case HomeShellState::kNowTab:
        return new NowTab(state, parent);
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
