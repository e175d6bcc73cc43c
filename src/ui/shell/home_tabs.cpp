#include "ui/shell/home_tabs.h"

#include "services/home_shell_state.h"
#include "ui/now/now_tab.h"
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
        return new NowTab(state, parent);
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
