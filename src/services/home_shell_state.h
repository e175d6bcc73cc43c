#pragma once

// The view state that the home shell's tabs share: the selected tab, live mode and the values the
// clan tab and the Now tab exchange through it, the keep-awake lock of live mode, and the shell's
// actions (tabs, pages, sheets). It holds no views and opens none: what the user is to see next
// (a page, a dialog, a notice) goes out as an intent signal, and the shell that shows the state
// turns it into the view, answering back where the state waits for the answer. The widgets read
// the fields and follow `changed`; every operation runs on the event loop.
//
// Live mode:   normal --openLive / clan tab--> live --selectPlayerFromClan--> left for a player
//                 ^                            |  ^                                |
//                 +-------closeLive/selectTab--+  +-----------returnToLive---------+
//
// While a shell shows the state it is "mounted" (setMounted): only then are intents sent, and
// continuations after a wait check that it still is.

#include "core/time/clock.h"
#include "data/models/live_war.h"
#include "data/models/profiles.h"
#include "services/filter_usage.h"
#include "services/hub/hub_shell.h"
#include "services/links/deep_link_service.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

class ActiveClanSync;
class AppSettingsState;
class DeepLinkService;
class FilterState;
class IncomingLinks;
class SavedTagsState;
class StatsRepository;
class TacticalCatalog;
class TagAdder;
class Usage;
class VerifiedAccounts;

// What the shell state works with; everything must outlive the state. settings may be null
// (nothing to wait for); catalog and accounts default to the process-wide ones.
struct HomeShellDeps {
    SavedTagsState &playerTags;
    SavedTagsState &clanTags;
    FilterState &filters;
    StatsRepository &repository;
    AppSettingsState *settings = nullptr;
    TacticalCatalog *catalog = nullptr;
    VerifiedAccounts *accounts = nullptr;
    Usage *usage = nullptr; // Usage::instance() when none is given
    // The incoming links the shell acts on; the process-wide ones when null.
    IncomingLinks *links = nullptr;
};

// One opening of the accounts sheet: its mode and store, what the opener remembers for the
// close, and the saved clan names the global filter resolves to (player mode only).
struct AccountsRequest {
    bool isClan = true;
    SavedTagsState *store = nullptr;
    std::optional<QString> activeBefore;
    QSet<QString> activeClanNames;
    // "accounts", or "player_search" in player mode over a store without an active entry.
    QString usageName;
    QString initialQuery;
    bool syncClan = false;
    // Set once the sheet added a player.
    std::shared_ptr<bool> playerAdded = std::make_shared<bool>(false);
};

class HomeShellState : public HubShell {
    Q_OBJECT

public:
    static constexpr int kClanTab = 0;
    static constexpr int kPlayerTab = 1;
    static constexpr int kNowTab = 2;
    static constexpr int kCommunityTab = 3;
    static constexpr int kMoreTab = 4;
    static constexpr int kTabCount = 5;
    // Live mode keeps the screen awake until this long passes without a press.
    static constexpr qint64 kWakeReleaseMs = 600 * 1000;

    explicit HomeShellState(const HomeShellDeps &deps, QObject *parent = nullptr);
    // Runs dispose().
    ~HomeShellState() override;

    // Registers the listeners in their order (clan store, filters, live values, floating window)
    // and remembers the active clan. Called once by the shell; initSettingsAndFilters is separate.
    void init();
    // Stops listening, switches the floating window's auto-enter off, cancels the wake timer,
    // releases the lock and unmounts. Later calls do nothing; loads under way stop at their next step.
    void dispose();

    // Whether a shell shows the state now.
    void setMounted(bool mounted);
    bool isMounted() const { return m_mounted && !m_disposed; }

    // --- Fields ---
    int selectedTab() const { return m_selectedTab; }
    std::optional<int> tabBeforeLive() const { return m_tabBeforeLive; }
    bool canReturnToLive() const { return m_canReturnToLive; }
    std::optional<int> returnTabBeforeLive() const { return m_returnTabBeforeLive; }
    std::optional<QString> lastActiveClan() const { return m_lastActiveClan; }
    bool resetDialogOpen() const { return m_resetDialogOpen; }
    std::optional<QString> nowRequest() const { return m_nowRequest; }
    bool storeNoticeOpen() const { return m_storeNoticeOpen; }
    bool liveMode() const override { return m_liveMode; }
    std::optional<QString> liveWarRequest() const override { return m_liveWarRequest; }
    // The clan tab's view for the middle of the live header (a widget the header shows), or null.
    QObject *liveHeaderControls() const { return m_liveHeaderControls; }
    bool liveAvailable() const override { return m_liveAvailable; }
    const QList<LiveStripWar> &followedWars() const override { return m_followedWars; }
    bool liveNow() const override { return m_liveNow; }
    bool livePriority() const override { return m_livePriority; }
    bool wakeHeld() const { return m_wakeHeld; }
    bool hasWakeTimer() const { return m_wakeTimer != 0; }
    std::optional<CompareRequest> compareRequest() const override { return m_compareRequest; }
    const QSet<int> &visitedTabs() const { return m_visitedTabs; }

    const HomeShellDeps &deps() const { return m_deps; }
    SavedTagsState &clanTags() const { return m_deps.clanTags; }
    SavedTagsState &playerTags() const { return m_deps.playerTags; }
    FilterState &filters() const { return m_deps.filters; }
    StatsRepository &repository() const override { return m_deps.repository; }
    // The usage recorder the shell and its notices report to.
    Usage &usage() const;
    AppSettingsState *settings() const { return m_deps.settings; }

    // Whether a back request is the shell's own (live mode, or the return offer on the Player tab):
    // then handleBack acts on it and answers true.
    bool ownsBack() const;
    bool returnOfferHolds() const;
    bool handleBack();

    // --- Values the tabs write ---
    void setLiveMode(bool live) override;
    void setLiveWarRequest(std::optional<QString> tag) override;
    void setLiveAvailable(bool available) override;
    void setLiveNow(bool now) override;
    void setLivePriority(bool priority) override;
    void setFollowedWars(QList<LiveStripWar> wars) override;
    // Not owned; the view goes with its owner (the clan tab).
    void setLiveHeaderControls(QObject *controls);
    void setCompareRequest(std::optional<CompareRequest> request) override;
    void setNowRequest(std::optional<QString> kind);
    // The shell marks every tab it shows.
    void markVisited(int tab);

    // --- Shell actions ---
    // Outside live mode, selecting the tab already shown does nothing.
    void selectTab(int index);
    // Asks for the settings page (settingsPageRequested) while mounted.
    void openSettings();
    // Asks for the global filter sheet (filtersSheetRequested) while mounted, with the filters'
    // values before it opens.
    void openFilters();
    // The filter sheet opened with `before` has closed, by any means: records "filter_apply" for
    // each key whose value differs now.
    void filtersSheetClosed(const filter_usage::Snapshot &before);
    // Asks for the streams page (streamsPageRequested) while mounted.
    void openEsportsSchedule();
    // Asks for the community page on a scope and page (communityPageRequested) while mounted.
    void openCommunity(const QString &scope, const QString &page);
    // The streams page's compare action: the first clan is saved (not shown) and made active, the
    // Clan tab is selected and asked to compare with the second.
    void compareFromStreams(const SearchHit &first, const SearchHit &second);
    // Clan mode with forceIsClan true, player mode with false, else the mode of the Clan tab
    // (clan) or of any other tab (player); asks for the sheet (accountsSheetRequested).
    void openAccounts(std::optional<bool> forceIsClan = std::nullopt, bool syncClan = false,
                      QString initialQuery = {});
    // The sheet's add action: registers a new clan with the service (or looks a player up), then
    // adds the tag quickly. Fails with TagLimitReached for a full clan store, with the service's
    // ApiException (403: a private war log), or with other errors; a 404 still saves the tag.
    QCoro::Task<void> addFromSheet(AccountsRequest request, QString text);
    // The sheet opened for request has closed: in player mode with syncClan, a change of the
    // active player without an add looks up that player's clan.
    void accountsSheetClosed(const AccountsRequest &request);

    // --- Links and adding ---
    // Starts the link service; the start link first, then every later one. Called by init().
    void initDeepLinks();
    DeepLinkService *deepLinkService() const { return m_deepLinks; }
    // Whether a link's tag, normalised, is of the game's alphabet: "#" and 3 to 12 of 0289PYLQGRJCUV.
    static bool linkTagAccepted(const QString &tag);
    // The Now tab for a home-screen widget: "match" opens the streams page, other kinds go to
    // nowRequest; live mode closes first.
    void openFromWidget(const QString &kind);
    // A clan or player link: saved at once (or refused with the limit notice), its tab selected,
    // announced while mounted, a new clan registered, the entry completed in the background.
    QCoro::Task<void> handleDeepLinkTarget(DeepLinkTarget target, bool announce = true);
    // A league link: asks for the league page (leaguePageRequested); nothing is saved.
    void openLeagueFromLink(const DeepLinkTarget &target);
    QCoro::Task<void> openProfileFromCommunity(QString tag, bool isClan, std::optional<QString> name = {});
    // Follows the clan of the user's player: saved hidden and made active, unless the service
    // refuses the clan (403) or the clan store is full.
    QCoro::Task<void> ensurePlayerClan(QString playerTag);
    TagAdder &tagAdder() const { return *m_tagAdder; }
    // "Clan #X automatically loaded via link!" and its player form, in the current language.
    static QString linkLoadedMessage(bool isClan, const QString &tag);
    // Asks for the support page (supportPageRequested) while mounted.
    void openSupport();
    // A clan's registration found its war log private: while mounted, asks for the notice that only
    // its league wars are followed (privateWarLogNoticeRequested).
    void reportPrivateWarLog();

    // --- Live mode ---
    void openLive();
    void openLiveWar(const QString &clanTag);
    void closeLive();
    void returnToLive();
    void selectPlayerFromClan(const QString &tag);
    // Every pointer press in the shell.
    void onUserTouch();

    // --- Start and reactions ---
    // Loads the filters, the catalog, the verified accounts and the settings, then checks for a
    // store update. Each step runs only while the state stands and is not disposed. Not caught: the
    // state objects report their own failures.
    QCoro::Task<void> initSettingsAndFilters();
    // Asks the store (unless its notice is open) and, for a newer version while mounted and outside
    // the floating window, asks for the notice (storeNoticeRequested).
    void checkStoreUpdate();
    // The store notice asked for has closed.
    void storeNoticeClosed();
    // The platform's brightness changed: the settings follow it under the "system" theme.
    void onPlatformBrightnessChanged();
    void onActiveClanChanged();
    void onFiltersChanged();
    // The answer to resetFiltersAsked: with reset (and still mounted) every filter is cleared. An
    // answer without an open question does nothing.
    QCoro::Task<void> answerResetFilters(bool reset);

signals:
    // After every change of any field.
    void changed();
    void selectedTabChanged(int tab);
    // The live values' and the compare request's signals come with HubShell.
    void liveHeaderControlsChanged();
    void nowRequestChanged();

    // --- Intents: what the shell is to show ---
    // Push the streams page; its compare runs compareFromStreams, its open-team closes it and runs
    // openAccounts(true, false, name).
    void streamsPageRequested();
    // Push the community rankings as a page on that scope and page; its rows open profiles with
    // openProfileFromCommunity.
    void communityPageRequested(const QString &scope, const QString &page);
    // Push the settings page; fromClanTab when the Clan tab was selected.
    void settingsPageRequested(bool fromClanTab);
    // Show the global filter sheet; report its close with filtersSheetClosed(before).
    void filtersSheetRequested(const filter_usage::Snapshot &before);
    // Push the support page.
    void supportPageRequested();
    // Ask "Reset filters?" after a manual change of the active clan; answer with answerResetFilters.
    void resetFiltersAsked();
    // Show the store update notice; report its end with storeNoticeClosed.
    void storeNoticeRequested();
    // Show the private war log notice.
    void privateWarLogNoticeRequested();
    // The floating window came up: close every page, sheet and dialog, and the snack bar.
    void overlaysDismissRequested();
    // Open the accounts sheet for the request; report its close with accountsSheetClosed.
    void accountsSheetRequested(const AccountsRequest &request);
    // The link notice (4 s, the link icon) with this message, replacing the snack bar shown.
    void linkLoadedNoticeRequested(const QString &message);
    // A 4-second snack bar with the clan store's limit text, replacing the one shown.
    void limitNoticeRequested(const QString &text);
    // Push the clan war league screen (clan) or the ranked league screen (player) for the target.
    void leaguePageRequested(const DeepLinkTarget &target);

private:
    void setSelectedTab(int tab);
    // Listeners of the live values.
    void closeLiveIfUnavailable();
    void syncWakelock();
    void syncPipAutoEnter();
    void forgetTabBeforeLive();
    void onPipChanged(bool active);
    void releaseWakelock();
    void startWakeTimer();
    void cancelWakeTimer();
    static void keepAwake(bool on);
    static QCoro::Task<void> askResetFilters(QPointer<HomeShellState> self);
    static QCoro::Task<void> runStoreUpdateCheck(QPointer<HomeShellState> self);
    static QCoro::Task<void> loadAll(QPointer<HomeShellState> self);
    // The registration of a clan with the private war log notice; failures are swallowed.
    static QCoro::Task<void> registerQuietly(QPointer<HomeShellState> self, QString tag);
    // The state stands and is not disposed.
    static bool stands(const QPointer<HomeShellState> &self);

    HomeShellDeps m_deps;
    bool m_mounted = false;

    int m_selectedTab = kNowTab;
    std::optional<int> m_tabBeforeLive;
    bool m_canReturnToLive = false;
    std::optional<int> m_returnTabBeforeLive;
    std::optional<QString> m_lastActiveClan;
    bool m_resetDialogOpen = false;
    std::unique_ptr<ActiveClanSync> m_activeClanSync;
    std::optional<QString> m_nowRequest;
    bool m_storeNoticeOpen = false;
    bool m_liveMode = false;
    std::optional<QString> m_liveWarRequest;
    QPointer<QObject> m_liveHeaderControls;
    bool m_liveAvailable = false;
    QList<LiveStripWar> m_followedWars;
    bool m_liveNow = false;
    bool m_livePriority = false;
    Scheduler::Handle m_wakeTimer = 0;
    Scheduler *m_wakeScheduler = nullptr; // the one that holds m_wakeTimer
    bool m_wakeHeld = false;
    std::optional<CompareRequest> m_compareRequest;
    QSet<int> m_visitedTabs{kNowTab};

    TagAdder *m_tagAdder;
    DeepLinkService *m_deepLinks = nullptr;

    bool m_initialised = false;
    bool m_disposed = false;
    QList<QMetaObject::Connection> m_connections;
};
