#include "ui/shell/home_tabs.h"

#include "services/home_shell_state.h"
#include "ui/shell/more_tab.h"
#include "ui/shell/tab_placeholder.h"

namespace home_tabs {

QWidget *build(int tab, HomeShellState &state, QWidget *parent)
{
    switch (tab) {
    case HomeShellState::kClanTab:
        break;
    case HomeShellState::kPlayerTab:
        break;
    case HomeShellState::kNowTab:
        break;
    case HomeShellState::kCommunityTab:
        break;
    case HomeShellState::kMoreTab: {
        MoreTab::Actions actions;
        actions.openStreams = [&state] { state.openEsportsSchedule(); };
        actions.openSettings = [&state] { state.openSettings(); };
        return new MoreTab(actions, parent);
    }
    default:
        break;
    }
    return new TabPlaceholder(tab, state.playerTags(), state.clanTags(), parent);
}

} // namespace home_tabs
