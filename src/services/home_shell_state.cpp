/*
 * Runs the shell's state machine: setters store a value, emit its own signal and then the general
 * changed, and the listeners that init() connects react to those signals. Live mode is the centre.
 * Switching it synchronously drives the screen lock, the attention animations, the floating
 * window's auto-enter and the remembered tab, so methods that leave live mode copy what they still
 * need first. Start-up, store and filter work runs in coroutines or on later event loop passes,
 * and these check that the state still exists before going on. dispose() cuts the listeners and
 * undoes by hand what they had switched on.
 */
#include "services/home_shell_state.h"

#include "core/app_lifecycle.h"
#include "core/tag_form.h"
#include "core/time/aligned_ticker.h"
#include "platform/keep_awake.h"
#include "platform/system_appearance.h"
#include "services/live/pip_service.h"
#include "services/store_update.h"
#include "services/tag_adder.h"
#include "services/usage/usage.h"
#include "state/active_clan_sync.h"
#include "state/app_settings_state.h"
#include "state/filter_state.h"
#include "state/saved_tags_state.h"
#include "state/tactical_catalog.h"
#include "state/verified_accounts.h"

#include <QTimer>

Usage &HomeShellState::usage() const
{
    // Resolved on each call, unlike the catalog and the accounts, which the constructor fills in
    // once.
    return m_deps.usage ? *m_deps.usage : Usage::instance();
}

HomeShellState::HomeShellState(const HomeShellDeps &deps, QObject *parent)
    : HubShell(parent), m_deps(deps), m_tagAdder(new TagAdder(deps.playerTags, deps.repository, this))
{
    // From here on both pointers are set, so loadAll() can dereference them without a null check.
    if (!m_deps.catalog)
        m_deps.catalog = &TacticalCatalog::instance();
    if (!m_deps.accounts)
        m_deps.accounts = &VerifiedAccounts::instance();
}

HomeShellState::~HomeShellState()
{
    dispose();
}

void HomeShellState::init()
{
    if (m_initialised)
        return;
    // Set before anything is connected: a second run would double every listener, and dispose()
    // uses the flag to know whether there is anything to switch off.
    m_initialised = true;
    // 1. The active clan as last seen, and the clan store's changes.
    m_lastActiveClan = m_deps.clanTags.activeTag();
    // The stores outlive this object, so the connection handles are kept. That lets dispose() cut
    // them while the object itself still exists.
    m_connections << connect(&m_deps.clanTags, &SavedTagsState::changed, this,
                             &HomeShellState::onActiveClanChanged);
    // 2. The filters follow the active clan and the other way round.
    m_activeClanSync = std::make_unique<ActiveClanSync>(m_deps.filters, m_deps.clanTags);
    m_connections << connect(&m_deps.filters, &FilterState::changed, this, &HomeShellState::onFiltersChanged);
    // 3. The live listeners, in this order.
    connect(this, &HomeShellState::liveAvailableChanged, this, &HomeShellState::closeLiveIfUnavailable);
    // Slots run in the order they were connected, inside the emit. By the time setLiveMode(false)
    // returns, forgetTabBeforeLive() has already cleared the remembered tab, which is why
    // closeLive() and selectPlayerFromClan() copy it beforehand.
    connect(this, &HomeShellState::liveModeChanged, this, &HomeShellState::syncWakelock);
    connect(this, &HomeShellState::liveModeChanged, this, &HomeShellState::syncPipAutoEnter);
    connect(this, &HomeShellState::liveModeChanged, this, &HomeShellState::forgetTabBeforeLive);
    connect(this, &HomeShellState::liveAvailableChanged, this, &HomeShellState::syncPipAutoEnter);
    m_connections << connect(&PipService::active(), &BoolNotifier::changed, this,
                             &HomeShellState::onPipChanged);
    // 5. The links.
    initDeepLinks();
    // 6. Back in the foreground: ask the store again.
    m_connections << connect(&AppLifecycle::instance(), &AppLifecycle::stateChanged, this,
                             [this](AppLifecycle::State state) {
                                 if (state == AppLifecycle::State::resumed)
                                     checkStoreUpdate();
                             });
}

void HomeShellState::dispose()
{
    if (m_disposed)
        return;
    // Set first, so isMounted() and stands() answer false from here on and coroutines that resume
    // later stop at their next check.
    m_disposed = true;
    for (const QMetaObject::Connection &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    if (m_deepLinks)
        m_deepLinks->dispose();
    // With the self-connections gone, no listener tidies up after live mode any more. The steps
    // below therefore release the timer, the lock and the paused animations directly.
    disconnect(this, &HomeShellState::liveModeChanged, this, nullptr);
    disconnect(this, &HomeShellState::liveAvailableChanged, this, nullptr);
    // Auto-enter is set through a static call, not on this object. A state that never ran init()
    // has not touched it and leaves it alone.
    if (m_initialised)
        PipService::setAutoEnter(false);
    cancelWakeTimer();
    if (m_wakeHeld) {
        m_wakeHeld = false;
        keepAwake(false);
    }
    // Attention animations hold still only while a live mode is open.
    if (m_liveMode)
        AlignedTicker::attention().setPaused(false);
    m_mounted = false;
}

void HomeShellState::setMounted(bool mounted)
{
    m_mounted = mounted;
}

bool HomeShellState::returnOfferHolds() const
{
    // The flag alone is not enough: compareFromStreams() changes the tab without clearing it, so
    // the tab and live mode are tested as well.
    return m_canReturnToLive && m_selectedTab == kPlayerTab && !m_liveMode;
}

bool HomeShellState::ownsBack() const
{
    return m_liveMode || returnOfferHolds();
}

bool HomeShellState::handleBack()
{
    // The same two conditions as in ownsBack(), which must stay in step with them. Live mode comes
    // first, and false leaves the back request to the caller.
    if (m_liveMode) {
        closeLive();
        return true;
    }
    if (returnOfferHolds()) {
        returnToLive();
        return true;
    }
    return false;
}

// --- Values ---

void HomeShellState::setSelectedTab(int tab)
{
    const bool visitedBefore = m_visitedTabs.contains(tab);
    // Inserted before any signal goes out, so a listener that reads visitedTabs() already finds
    // the new tab there.
    m_visitedTabs.insert(tab);
    if (tab == m_selectedTab) {
        if (!visitedBefore)
            emit changed();
        return;
    }
    m_selectedTab = tab;
    emit selectedTabChanged(tab);
    emit changed();
}

void HomeShellState::markVisited(int tab)
{
    if (m_visitedTabs.contains(tab))
        return;
    m_visitedTabs.insert(tab);
    emit changed();
}

void HomeShellState::setLiveMode(bool live)
{
    if (live == m_liveMode)
        return;
    // Stored before the emit because the listeners take no argument and read the field. The
    // general changed follows once they have all run.
    m_liveMode = live;
    emit liveModeChanged(live);
    emit changed();
}

void HomeShellState::setLiveWarRequest(std::optional<QString> tag)
{
    // Asking for the same tag twice sends no second signal until the request has been replaced or
    // reset to empty.
    if (tag == m_liveWarRequest)
        return;
    m_liveWarRequest = std::move(tag);
    emit liveWarRequestChanged();
    emit changed();
}

void HomeShellState::setLiveAvailable(bool available)
{
    if (available == m_liveAvailable)
        return;
    // When this turns false during live mode, the first listener closes live mode within the emit.
    // The auto-enter listener after it then finds both values false.
    m_liveAvailable = available;
    emit liveAvailableChanged(available);
    emit changed();
}

void HomeShellState::setLiveNow(bool now)
{
    if (now == m_liveNow)
        return;
    m_liveNow = now;
    emit liveNowChanged(now);
    emit changed();
}

void HomeShellState::setLivePriority(bool priority)
{
    if (priority == m_livePriority)
        return;
    m_livePriority = priority;
    emit livePriorityChanged(priority);
    emit changed();
}

void HomeShellState::setFollowedWars(QList<LiveStripWar> wars)
{
    // Compared by content, so a refresh that brings equal wars notifies nobody.
    if (wars == m_followedWars)
        return;
    m_followedWars = std::move(wars);
    emit followedWarsChanged();
    emit changed();
}

void HomeShellState::setLiveHeaderControls(QObject *controls)
{
    if (controls == m_liveHeaderControls)
        return;
    // Held in a QPointer, which turns null by itself when the view is destroyed.
    m_liveHeaderControls = controls;
    emit liveHeaderControlsChanged();
    emit changed();
}

void HomeShellState::setCompareRequest(std::optional<CompareRequest> request)
{
    if (request == m_compareRequest)
        return;
    m_compareRequest = std::move(request);
    emit compareRequestChanged();
    emit changed();
}

void HomeShellState::setNowRequest(std::optional<QString> kind)
{
    if (kind == m_nowRequest)
        return;
    m_nowRequest = std::move(kind);
    emit nowRequestChanged();
    emit changed();
}

// --- Shell actions ---

void HomeShellState::selectTab(int index)
{
    if (index < 0 || index >= kTabCount)
        return;
    // In live mode the call goes through even for the tab shown: choosing the Clan tab (0) while
    // live on tab 0 changes no tab but ends live mode.
    if (index == m_selectedTab && !m_liveMode)
        return;
    // A tab chosen directly withdraws the offer to return to live mode. Ending live mode below
    // also drops the remembered tab, so the chosen tab stays.
    m_canReturnToLive = false;
    setSelectedTab(index);
    setLiveMode(false);
    emit changed();
}

void HomeShellState::openSettings()
{
    if (isMounted())
        emit settingsPageRequested(m_selectedTab == kClanTab);
}

void HomeShellState::openFilters()
{
    if (isMounted())
        emit filtersSheetRequested(filter_usage::take(filters()));
}

void HomeShellState::filtersSheetClosed(const filter_usage::Snapshot &before)
{
    // The old snapshot is compared with a fresh one, so a sheet closed without changes records
    // nothing.
    const QStringList keys = filter_usage::changedKeys(before, filter_usage::take(filters()));
    for (const QString &key : keys)
        usage().action(QStringLiteral("filter_apply"), key);
}

void HomeShellState::openSupport()
{
    if (isMounted())
        emit supportPageRequested();
}

void HomeShellState::openEsportsSchedule()
{
    if (isMounted())
        emit streamsPageRequested();
}

void HomeShellState::openCommunity(const QString &scope, const QString &page)
{
    if (isMounted())
        emit communityPageRequested(scope, page);
}

void HomeShellState::reportPrivateWarLog()
{
    if (isMounted())
        emit privateWarLogNoticeRequested();
}

void HomeShellState::compareFromStreams(const SearchHit &first, const SearchHit &second)
{
    // A full clan store refuses the new clan: nothing starts.
    if (!m_deps.clanTags.canAdd(tag_form::store(first.tag))) {
        if (isMounted())
            emit limitNoticeRequested(TagLimitReached(SavedTagsState::kClanMaxItems).toString());
        return;
    }
    m_deps.clanTags.add(first.tag, first.name, 0, QString(), false);
    // Goes around selectTab(), so live mode and the return offer are left as they are.
    setSelectedTab(kClanTab);
    setCompareRequest(CompareRequest{second.name, tag_form::store(second.tag)});
}

// --- Live mode ---

void HomeShellState::openLive()
{
    if (m_liveMode)
        return;
    m_canReturnToLive = false;
    // Taken before the switch to the Clan tab. Opened from the Now tab, this keeps 2 while the
    // selected tab becomes 0, and closeLive() later selects 2 again.
    m_tabBeforeLive = m_selectedTab;
    if (m_selectedTab != kClanTab)
        setSelectedTab(kClanTab);
    setLiveMode(true);
    emit changed();
}

void HomeShellState::openLiveWar(const QString &clanTag)
{
    m_canReturnToLive = false;
    // While live mode is already open the first remembered tab is kept; otherwise closing would
    // lead back to the Clan tab. This method only posts the request and does not switch live mode
    // on itself.
    if (!m_liveMode)
        m_tabBeforeLive = m_selectedTab;
    if (m_selectedTab != kClanTab)
        setSelectedTab(kClanTab);
    setLiveWarRequest(clanTag);
    emit changed();
}

void HomeShellState::closeLive()
{
    // Copied because setLiveMode(false) clears the field through forgetTabBeforeLive().
    const std::optional<int> kept = m_tabBeforeLive;
    setLiveMode(false);
    // With nothing remembered, or when live mode was opened from the tab still selected, the tab
    // stays. An unmounted state does not change tabs either.
    if (kept && *kept != m_selectedTab && isMounted())
        selectTab(*kept);
    emit changed();
}

void HomeShellState::returnToLive()
{
    if (!m_canReturnToLive)
        return;
    const std::optional<int> taken = m_returnTabBeforeLive;
    // The offer is used up before any signal is sent, so it serves one return.
    m_canReturnToLive = false;
    m_returnTabBeforeLive.reset();
    setSelectedTab(kClanTab);
    setLiveMode(true);
    // Puts back the tab from before the first opening. Now tab (2), live, player, back to live:
    // closing then still leads to 2.
    m_tabBeforeLive = taken;
    emit changed();
}

void HomeShellState::selectPlayerFromClan(const QString &tag)
{
    m_deps.playerTags.select(tag_form::store(tag));
    const bool wasLive = m_liveMode;
    // Copied before live mode ends, since ending it clears the field. The copy moves to
    // m_returnTabBeforeLive, where it waits for returnToLive().
    const std::optional<int> kept = m_tabBeforeLive;
    if (wasLive)
        setLiveMode(false);
    setSelectedTab(kPlayerTab);
    // Also withdraws an older offer when the player was picked outside live mode.
    m_canReturnToLive = wasLive;
    m_returnTabBeforeLive = wasLive ? kept : std::nullopt;
    emit changed();
}

// --- Listeners ---

void HomeShellState::closeLiveIfUnavailable()
{
    if (!m_liveAvailable && m_liveMode)
        closeLive();
}

void HomeShellState::syncWakelock()
{
    AlignedTicker::attention().setPaused(m_liveMode);
    // The old timer goes before a new one starts, so at most one is pending, and none is left once
    // live mode ends.
    cancelWakeTimer();
    m_wakeHeld = m_liveMode;
    keepAwake(m_liveMode);
    if (m_wakeHeld)
        startWakeTimer();
}

void HomeShellState::syncPipAutoEnter()
{
    // Depends on two values, so it is connected to the signals of both.
    PipService::setAutoEnter(m_liveMode && m_liveAvailable);
}

void HomeShellState::forgetTabBeforeLive()
{
    if (!m_liveMode)
        m_tabBeforeLive.reset();
}

void HomeShellState::onPipChanged(bool active)
{
    // Only the window coming up matters; its closing needs no reaction.
    if (!active || !isMounted())
        return;
    usage().action(QStringLiteral("pip_enter"));
    emit overlaysDismissRequested();
    emit changed();
}

// --- Wake lock ---

void HomeShellState::onUserTouch()
{
    if (!m_liveMode)
        return;
    // Each press restarts the full 600 s. A press after 599 s moves the release to 1199 s, and a
    // press after the release takes the lock again.
    cancelWakeTimer();
    startWakeTimer();
    if (!m_wakeHeld) {
        m_wakeHeld = true;
        keepAwake(true);
        emit changed();
    }
}

void HomeShellState::releaseWakelock()
{
    // Called by the timer that has just fired, so there is nothing to cancel and the handle is
    // simply forgotten. Live mode stays open without the lock.
    m_wakeTimer = 0;
    m_wakeScheduler = nullptr;
    m_wakeHeld = false;
    keepAwake(false);
    emit changed();
}

void HomeShellState::startWakeTimer()
{
    // The scheduler is remembered with the handle, so that cancelling goes to the one that issued
    // it even if current() answers differently by then.
    m_wakeScheduler = &Scheduler::current();
    const QPointer<HomeShellState> self(this);
    m_wakeTimer = m_wakeScheduler->schedule(kWakeReleaseMs, [self] {
        if (self)
            self->releaseWakelock();
    });
}

void HomeShellState::cancelWakeTimer()
{
    // A handle of 0 means that no timer is pending, which makes a repeated cancel harmless.
    if (m_wakeTimer != 0 && m_wakeScheduler)
        m_wakeScheduler->cancel(m_wakeTimer);
    m_wakeTimer = 0;
    m_wakeScheduler = nullptr;
}

void HomeShellState::keepAwake(bool on)
{
    // A missing or failing switch leaves live mode working without it.
    KeepAwake::current().set(on);
}

// --- Start and reactions ---

bool HomeShellState::stands(const QPointer<HomeShellState> &self)
{
    // Unlike isMounted(), this does not ask for a shell showing the state, so loading goes on
    // while unmounted.
    return self && !self->m_disposed;
}

QCoro::Task<void> HomeShellState::loadAll(QPointer<HomeShellState> self)
{
    // Every step checks that its owner still stands: a start outlived by its shell stops there.
    if (!stands(self))
        co_return;
    // The state may be destroyed or disposed during any wait, so self is tested again after each
    // one before it is used.
    co_await self->filters().load();
    if (!stands(self))
        co_return;
    if (self->isMounted())
        ActiveClanSync(self->filters(), self->clanTags()).sync();
    co_await self->m_deps.catalog->load();
    if (!stands(self))
        co_return;
    co_await self->m_deps.accounts->load();
    if (!stands(self))
        co_return;
    AppSettingsState *settings = self->settings();
    if (settings && !settings->loaded())
        co_await settings->load();
    if (!stands(self))
        co_return;
    // Read after the loads. With a player active but no clan saved, that player's clan is looked
    // up; the lookup is not awaited, so the store check below does not wait for it.
    const std::optional<QString> player = self->playerTags().activeTag();
    if (self->isMounted() && player && self->clanTags().items().isEmpty())
        auto lookup = self->ensurePlayerClan(*player);
    self->checkStoreUpdate();
}

QCoro::Task<void> HomeShellState::initSettingsAndFilters()
{
    // The coroutine is static and holds a QPointer. A member coroutine would keep a bare this
    // across its waits and could not tell that the object is gone.
    return loadAll(QPointer<HomeShellState>(this));
}

void HomeShellState::onPlatformBrightnessChanged()
{
    // A system that cannot say counts as dark, as when the theme was chosen.
    if (m_deps.settings)
        m_deps.settings->updateSystemBrightness(
            SystemAppearance::current().brightness().value_or(Brightness::dark));
}

void HomeShellState::checkStoreUpdate()
{
    if (m_storeNoticeOpen)
        return;
    runStoreUpdateCheck(QPointer<HomeShellState>(this));
}

QCoro::Task<void> HomeShellState::runStoreUpdateCheck(QPointer<HomeShellState> self)
{
    const bool newer = co_await StoreUpdate::check();
    // The situation is judged after the answer arrives, since the shell may have gone or the
    // floating window come up meanwhile.
    if (!newer || !self || !self->isMounted() || PipService::active().value())
        co_return;
    self->m_storeNoticeOpen = true;
    emit self->storeNoticeRequested();
}

void HomeShellState::storeNoticeClosed()
{
    m_storeNoticeOpen = false;
}

void HomeShellState::onFiltersChanged()
{
    const QPointer<HomeShellState> self(this);
    // Runs on a later event loop pass, after the filter change that triggered it has finished.
    // m_activeClanSync is tested because init() creates it.
    QTimer::singleShot(0, this, [self] {
        if (self && self->isMounted() && self->m_activeClanSync)
            self->m_activeClanSync->sync();
    });
}

void HomeShellState::onActiveClanChanged()
{
    const std::optional<QString> active = m_deps.clanTags.activeTag();
    // The store also reports changes that leave the active clan as it was; those end here.
    if (active == m_lastActiveClan)
        return;
    m_lastActiveClan = active;
    emit changed();
    // A change the store marks as automatic raises no question, and neither does one made while no
    // filter is set.
    if (m_deps.clanTags.automatic())
        return;
    if (m_deps.filters.activeFilterCount() == 0)
        return;
    // After the current frame.
    const QPointer<HomeShellState> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self && self->isMounted())
            askResetFilters(self);
    });
}

QCoro::Task<void> HomeShellState::askResetFilters(QPointer<HomeShellState> self)
{
    // The filters outlive the state, so this reference stays valid after the wait below even if
    // self has become null.
    FilterState &filters = self->m_deps.filters;
    if (filters.allClans || !filters.selectedClans.isEmpty())
        co_await filters.setClanSelectionMode(false, std::nullopt);
    // The clan selection has just been cleared, so the filters are counted again: if nothing else
    // was set, there is nothing left to ask about.
    if (!self || !self->isMounted() || self->m_resetDialogOpen || filters.activeFilterCount() == 0)
        co_return;
    self->m_resetDialogOpen = true;
    emit self->changed();
    emit self->resetFiltersAsked();
}

QCoro::Task<void> HomeShellState::answerResetFilters(bool reset)
{
    if (!m_resetDialogOpen)
        co_return;
    // Cleared before the reset is awaited, so a second answer stops at the check above. After that
    // wait no member is touched.
    m_resetDialogOpen = false;
    emit changed();
    if (reset && isMounted())
        co_await m_deps.filters.resetAll();
}
