#include "ui/shell/home_tabs.h"

#include "services/home_shell_state.h"
#include "ui/hub/hub_profile_tab.h"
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
        break;
    case HomeShellState::kCommunityTab:
        break;
    case HomeShellState::kMoreTab:
        break;
    default:
        break;
    }
    return new TabPlaceholder(tab, state.playerTags(), state.clanTags(), parent);
}

} // namespace home_tabs
