/*
 * Builds the widget for one shell tab and wires it to the shell state. The switch picks a screen
 * by index and hands it callbacks through which the screen reaches the repository, the clan tags
 * and the shell's own navigation, so the screens need not know how the others are opened. The hub,
 * now and community callbacks hold the shell through a guarded pointer and do nothing, or return
 * null, once it has gone. The caller gets a new widget parented to the widget it passed in.
 */
#include "ui/shell/home_tabs.h"

#include "core/bool_notifier.h"
#include "services/home_shell_state.h"
#include "services/live/pip_service.h"
#include "services/now/now_tab_state.h"
#include "ui/analytics/metric_detail_screen.h"
#include "ui/community/community_chrome.h"
#include "ui/community/community_screen.h"
#include "ui/hub/hub_profile_tab.h"
#include "ui/league/league_card.h"
#include "ui/league/league_screen.h"
#include "ui/now/now_tab.h"
#include "ui/sheets/backup_restore_modal.h"
#include "ui/sheets/verified_accounts_sheet.h"
#include "ui/shell/more_tab.h"

#include <QPointer>

namespace home_tabs {

QWidget *build(int tab, HomeShellState &state, QWidget *parent)
{
    switch (tab) {
    case HomeShellState::kClanTab:
    case HomeShellState::kPlayerTab: {
        // A QPointer turns null when the shell is destroyed. The callbacks below outlive this call
        // inside the hub, so each tests it before use.
        QPointer<HomeShellState> shell(&state);
        auto openDetail = [shell](QWidget *context, MetricDetailArgs args) {
            if (shell)
                MetricDetailScreen::open(context, std::move(args), shell->repository());
        };
        // Clan and player tabs share one widget class; the first argument is true for the clan tab
        // and false for the player tab.
        auto *hub = new HubProfileTab(tab == HomeShellState::kClanTab, state, parent, {}, {}, std::move(openDetail));
        // The card is made on request with the repository and clan tags read at that moment, not
        // when the tab was built. Null means there is no card to show.
        hub->setLeagueCard([shell](QWidget *context, const QString &tag, const QString &name, qreal topGap,
                                   BoolNotifier *shown) -> QWidget * {
            if (!shell)
                return nullptr;
            return clan_war_league_screen::leagueCardFor(context, tag, name, shell->repository(), &shell->clanTags(),
                                                         topGap, shown);
        });
        hub->setLeagueOpener([shell](QWidget *context, const QString &tag, const QString &name) {
            if (shell)
                clan_war_league_screen::ClanWarLeagueScreen::open(context, tag, name, shell->repository(),
                                                                  &shell->clanTags());
        });
        hub->setCommunityMedalBuilder([shell](const QString &tag, bool isClan) -> QWidget * {
            if (!shell)
                return nullptr;
            // Kept as a separate callable so the medal's handler below can copy it; the shell is
            // tested again because the tap comes long after the medal was built.
            auto open = [shell](QWidget *context, const CommunityBadge &badge) {
                if (!shell)
                    return;
                CommunityScreen::Options options;
                // The badge decides where the screen opens: its scope, its category as the page,
                // and the previous season when the badge belongs to it.
                options.initialScope = badge.scope;
                options.initialPage = badge.category;
                options.previousSeason = badge.isPrevious();
                options.onOpenProfile = [shell](const QString &t, bool clan, const std::optional<QString> &name) {
                    if (shell)
                        shell->openProfileFromCommunity(t, clan, name);
                };
                CommunityScreen::open(context, shell->repository(), std::move(options));
            };
            auto *medal = new CommunityMedal(tag, isClan, shell->repository(), {}, 20);
            // The medal stores a handler that needs the medal itself as context, so it keeps a
            // guarded pointer instead of a bare one.
            QPointer<QWidget> context(medal);
            medal->setOnOpen([context, open](const CommunityBadge &badge) {
                if (context)
                    open(context, badge);
            });
            return medal;
        });
        return hub;
    }
    case HomeShellState::kNowTab: {
        auto *now = new NowTab(state, parent);
        QPointer<HomeShellState> shell(&state);
        now->setLeagueCard([shell](const NowTab::LeagueCardArgs &args) -> QWidget * {
            if (!shell)
                return nullptr;
            return clan_war_league_screen::nowLeagueCardFor(args.context, args.clanTag, shell->repository(),
                                                            &shell->clanTags(), args.fold, args.shown, args.reload);
        });
        // With the now tab as receiver, the connection ends when the tab is destroyed, which keeps
        // the captured bare pointer valid. An empty clan tag opens nothing, and the name is left
        // blank because the signal carries only the tag.
        QObject::connect(&now->state(), &NowTabState::leagueRequested, now, [shell, now](const QString &clanTag) {
            if (shell && !clanTag.isEmpty())
                clan_war_league_screen::ClanWarLeagueScreen::open(now, clanTag, QString(), shell->repository(),
                                                                  &shell->clanTags());
        });
        return now;
    }
    case HomeShellState::kCommunityTab: {
        QPointer<HomeShellState> shell(&state);
        CommunityScreen::Options options;
        options.onOpenProfile = [shell](const QString &tag, bool isClan, const std::optional<QString> &name) {
            if (shell)
                shell->openProfileFromCommunity(tag, isClan, name);
        };
        // The community screen counts as active only while its tab is selected and
        // picture-in-picture is off.
        auto isActive = [shell] {
            return shell && shell->selectedTab() == HomeShellState::kCommunityTab && !PipService::active().value();
        };
        // The starting value is set here because the connections below report later changes only.
        options.active = isActive();
        auto *screen = new CommunityScreen(state.repository(), options, parent);
        // Two sources can change the answer, so both re-evaluate the same test. Selecting another
        // tab or starting picture-in-picture each turns the screen inactive.
        QObject::connect(&state, &HomeShellState::changed, screen, [screen, isActive] { screen->setActive(isActive()); });
        QObject::connect(&PipService::active(), &BoolNotifier::changed, screen,
                         [screen, isActive] { screen->setActive(isActive()); });
        return screen;
    }
    case HomeShellState::kMoreTab: {
        MoreTab::Actions actions;
        actions.openStreams = [&state] { state.openEsportsSchedule(); };
        actions.openSettings = [&state] { state.openSettings(); };
        actions.openSupport = [&state] { state.openSupport(); };
        // The sheet opens over the parent given to build, not over the More tab itself.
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
    // An index without a case gets a blank widget, so the caller does not have to handle null.
    return new QWidget(parent);
}

} // namespace home_tabs
