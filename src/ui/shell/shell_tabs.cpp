/*
 * Maps a tab index to its label, in the app's three languages, and to the name of its icon.
 */
#include "ui/shell/shell_tabs.h"

#include "core/l10n.h"
#include "services/home_shell_state.h"

namespace shell_tabs {

// The text is looked up on each call, so a caller that stores it has to ask again after a language
// change. An index without a case gives an empty string.
QString label(int tab)
{
    switch (tab) {
    case HomeShellState::kClanTab:
        return L10n::tabClan();
    case HomeShellState::kPlayerTab:
        return L10n::tabPlayer();
    case HomeShellState::kNowTab:
        return L10n::tr("Agora", "Now", "Ahora");
    case HomeShellState::kCommunityTab:
        return L10n::tr("Comunidade", "Community", "Comunidad");
    case HomeShellState::kMoreTab:
        return L10n::tr("Mais", "More", "Más");
    default:
        return {};
    }
}

// A tab added to the state needs a case here as well as in label, or it gets an empty icon name.
QString icon(int tab)
{
    switch (tab) {
    case HomeShellState::kClanTab:
        return QStringLiteral("shield_outlined");
    case HomeShellState::kPlayerTab:
        return QStringLiteral("person_outline_rounded");
    case HomeShellState::kNowTab:
        return QStringLiteral("bolt_rounded");
    case HomeShellState::kCommunityTab:
        return QStringLiteral("leaderboard_outlined");
    case HomeShellState::kMoreTab:
        return QStringLiteral("grid_view_rounded");
    default:
        return {};
    }
}

} // namespace shell_tabs
