/*
 * Ties one HomeShellState to the widgets of the home page. The state's request signals open pages,
 * sheets, dialogs and notices, while its changed signal runs rebuild, which picks the shown tab
 * and ends in relayout, where the children are placed by hand. Input goes the other way: the
 * navigation items and an application-wide event filter report taps, presses and back requests to
 * the state. Callbacks and coroutines that can outlast the shell hold a QPointer and check it
 * before use.
 */
#include "ui/shell/home_shell.h"

#include "core/l10n.h"
#include "services/home_shell_state.h"
#include "services/live/pip_service.h"
#include "services/usage/usage.h"
#include "state/saved_tags_state.h"
#include "ui/accounts/account_sheet.h"
#include "ui/accounts/link_notices.h"
#include "ui/community/community_screen.h"
#include "ui/design/app_layout.h"
#include "ui/design/hub.h"
#include "ui/design/ui_events.h"
#include "ui/league/league_screen.h"
#include "ui/nav/header_inset_aware.h"
#include "ui/nav/hub_dialog.h"
#include "ui/nav/hub_page.h"
#include "ui/nav/overlay_host.h"
#include "ui/nav/snack_bar.h"
#include "ui/ranked/ranked_league_screen.h"
#include "ui/settings/settings_screen.h"
#include "ui/sheets/backup_restore_modal.h"
#include "ui/sheets/donation_screen.h"
#include "ui/sheets/verified_accounts_sheet.h"
#include "ui/shell/animated_indexed_stack.h"
#include "ui/shell/global_filter_sheet.h"
#include "ui/shell/home_tabs.h"
#include "ui/shell/nav_bar.h"
#include "ui/shell/nav_rail.h"
#include "ui/shell/notices.h"
#include "ui/shell/private_war_log_notice.h"
#include "ui/shell/shell_focus_order.h"
#include "ui/shell/shell_header.h"
#include "ui/shell/store_update_notice.h"
#include "ui/shell/streams_screen.h"
#include "ui/tactical/tactical_catalog_sheet.h"
#include "ui/analytics/analytics_hooks.h"
#include "ui/tactical/tactical_hooks.h"
#include "ui/widgets/usage_screen.h"

#include <QApplication>
#include <QDebug>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <exception>

namespace {

// Starts the loading without waiting for it; a failure is only logged (the state objects report
// their own).
QCoro::Task<void> runDetached(QCoro::Task<void> task)
{
    // The task is a by-value parameter, so the coroutine's own frame keeps it alive after the
    // constructor has dropped what this function returned.
    try {
        co_await std::move(task);
    } catch (const std::exception &e) {
        qDebug() << "Falha ao carregar as configurações e os filtros:" << e.what();
    }
}

int heightOf(QWidget *widget, int width)
{
    // A missing widget takes no room. Height for width comes first because wrapped text grows
    // taller as the width shrinks, which a plain size hint does not tell.
    if (!widget)
        return 0;
    return widget->hasHeightForWidth() ? widget->heightForWidth(width) : widget->sizeHint().height();
}

DialogSpec resetFiltersDialog()
{
    DialogSpec spec;
    spec.title = L10n::tr("Zerar filtros?", "Reset filters?", "¿Restablecer filtros?");
    spec.text = L10n::tr("Você trocou de clã e há filtros ativos. Deseja zerá-los?",
                         "You switched clans and there are active filters. Reset them?",
                         "Cambiaste de clan y hay filtros activos. ¿Quieres restablecerlos?");
    // The QVariant of each button is the dialog's answer; askResetFilters reads it as a bool, so
    // true must stay on the button that resets.
    spec.buttons = {
        DialogButton{L10n::tr("Manter", "Keep", "Mantener"),
                     {},
                     QStringLiteral("reset_filters_keep"),
                     QVariant(false), {}},
        DialogButton{L10n::tr("Zerar", "Reset", "Restablecer"),
                     {},
                     QStringLiteral("reset_filters_reset"),
                     QVariant(true), {}},
    };
    return spec;
}

} // namespace

HomeShell::HomeShell(const HomeShellDeps &deps, QWidget *parent, TabBuilder tabs)
    : QWidget(parent), m_state(new HomeShellState(deps, this)),
      m_tabBuilder(tabs ? std::move(tabs) : TabBuilder(&home_tabs::build))
{
    tactical_hooks::install();
    analytics_hooks::install();
    // Set before init() and cleared before dispose() in the destructor, so the state counts as
    // mounted for the whole time between the two.
    m_state->setMounted(true);
    m_state->init();
    connect(m_state, &HomeShellState::streamsPageRequested, this, &HomeShell::openStreamsPage);
    connect(m_state, &HomeShellState::settingsPageRequested, this, &HomeShell::openSettingsPage);
    connect(m_state, &HomeShellState::filtersSheetRequested, this, [this](const filter_usage::Snapshot &before) {
        GlobalFilterSheet::openFor(this, QPointer<HomeShellState>(m_state), before);
    });
    connect(m_state, &HomeShellState::supportPageRequested, this, [this] { DonationScreen::show(this); });
    // leaguePageRequested has two listeners that split it by isClan: this one opens the page for
    // players, the one further down for clans. Their conditions must stay opposite, or a request
    // opens two pages or none.
    connect(m_state, &HomeShellState::leaguePageRequested, this, [this](const DeepLinkTarget &target) {
        if (!target.isClan)
            ranked_league_screen::RankedLeagueScreen::open(this, target.tag, target.name.value_or(QString()),
                                                           m_state->repository(), m_state->playerTags());
    });
    connect(m_state, &HomeShellState::communityPageRequested, this, [this](const QString &scope, const QString &page) {
        // The page calls back at some later time; through the QPointer a call after the state's
        // end does nothing.
        const QPointer<HomeShellState> state(m_state);
        CommunityScreen::Options options;
        options.initialScope = scope;
        options.initialPage = page;
        options.onOpenProfile = [state](const QString &tag, bool isClan, const std::optional<QString> &name) {
            if (state)
                state->openProfileFromCommunity(tag, isClan, name);
        };
        CommunityScreen::open(this, m_state->repository(), std::move(options));
    });
    connect(m_state, &HomeShellState::resetFiltersAsked, this, [this] { askResetFilters(this); });
    connect(m_state, &HomeShellState::storeNoticeRequested, this, [this] { showStoreNotice(this); });
    connect(m_state, &HomeShellState::privateWarLogNoticeRequested, this, [this] {
        private_war_log_notice::showPrivateWarLogLeagueNotice(OverlayHost::of(this));
    });
    connect(m_state, &HomeShellState::leaguePageRequested, this, [this](const DeepLinkTarget &target) {
        if (target.isClan)
            clan_war_league_screen::ClanWarLeagueScreen::open(this, target.tag, target.name.value_or(QString()),
                                                              m_state->repository(), &m_state->clanTags());
    });
    // Set on the class, not on an instance, so the function captures nothing of this shell and
    // finds the overlay host from the context it is given.
    clan_war_league_screen::ClanWarLeagueScreen::setLeagueOnlyNotice([](QWidget *context) {
        private_war_log_notice::showPrivateWarLogLeagueNotice(OverlayHost::of(context));
    });
    connect(m_state, &HomeShellState::overlaysDismissRequested, this, &HomeShell::dismissOverlays);
    connect(m_state, &HomeShellState::accountsSheetRequested, this, [this](const AccountsRequest &request) {
        AccountSheet::openFor(this, QPointer<HomeShellState>(m_state), request);
    });
    connect(m_state, &HomeShellState::linkLoadedNoticeRequested, this, [this](const QString &message) {
        link_notices::showLinkLoadedNotice(OverlayHost::of(this), message);
    });
    connect(m_state, &HomeShellState::limitNoticeRequested, this, [this](const QString &text) {
        link_notices::showLimitNotice(OverlayHost::of(this), text);
    });

    // Children join the focus chain in the order they are made: Tab reads the header, then the
    // tab content, the notices and the tab items.
    m_header = new ShellHeader(*m_state, this);
    m_stack = new AnimatedIndexedStack(this);
    m_stack->setObjectName(QStringLiteral("shell-tabs"));
    for (int tab = 0; tab < HomeShellState::kTabCount; ++tab) {
        auto *slot = new QWidget;
        auto *layout = new QVBoxLayout(slot);
        layout->setContentsMargins(0, 0, 0, 0);
        m_slots[tab] = slot;
        // The Community tab still gets its empty slot, which keeps stack indexes equal to tab
        // numbers; ensureCommunity fills the slot later.
        if (tab != HomeShellState::kCommunityTab) {
            m_contents[tab] = m_tabBuilder(tab, *m_state, slot);
            layout->addWidget(m_contents[tab]);
        }
        m_stack->addWidget(slot);
    }

    m_notices = new NoticesColumn(*m_state, this);
    auto select = [this](int tab) { m_state->selectTab(tab); };
    m_bar = new NavBar(select, this);
    m_rail = new NavRail(select, this);

    connect(m_state, &HomeShellState::changed, this, &HomeShell::rebuild);
    connect(&PipService::active(), &BoolNotifier::changed, this, &HomeShell::rebuild);
    connect(&UiEvents::instance(), &UiEvents::paletteChanged, this, [this] { update(); });
    // Presses and keys go to the child widgets, not to the shell, so it listens on the
    // application. This comes after the children are made, since what the filter triggers can lead
    // to rebuild, which uses them.
    qApp->installEventFilter(this);

    // Places everything from the state as it stands, without waiting for the settings; changes
    // that the loading reports later come back through the changed signal.
    rebuild();
    runDetached(m_state->initSettingsAndFilters());
}

HomeShell::~HomeShell()
{
    // Goes first, so that no event reaches the state through this shell while it is being shut
    // down. The state object itself is a child and is deleted later by the QWidget destructor.
    qApp->removeEventFilter(this);
    m_state->setMounted(false);
    m_state->dispose();
}

QWidget *HomeShell::tabContent(int tab) const
{
    // The contents are held by QPointer, so a tab whose widget was deleted also gives nullptr, as
    // does a number out of range.
    return tab >= 0 && tab < HomeShellState::kTabCount ? m_contents[tab].data() : nullptr;
}

bool HomeShell::usesRail() const
{
    return AppLayout::shortLandscapeOf(this) && !PipService::active().value() && !m_state->liveMode();
}

bool HomeShell::showsHeader() const
{
    // The floating window is tested before live mode: with both on, there is no header.
    if (PipService::active().value())
        return false;
    return m_state->liveMode() || m_state->selectedTab() <= HomeShellState::kNowTab;
}

int HomeShell::headerHeight() const
{
    const ShellHeaderStyle &st = m_header->headerStyle();
    // Follows the window's shape and not usesRail(): live mode in a short landscape window has no
    // rail but still takes the short row.
    return AppLayout::shortLandscapeOf(this) ? st.shortRowHeight : st.rowHeight;
}

QString HomeShell::usageLayoutFor(int width)
{
    // The larger bound must be tested first. 1100 gives "three", 1099 and 840 give "wide", 839
    // gives "narrow".
    if (width >= kThreeFrom)
        return QStringLiteral("three");
    if (width >= kWideFrom)
        return QStringLiteral("wide");
    return QStringLiteral("narrow");
}

void HomeShell::ensureCommunity()
{
    const int tab = HomeShellState::kCommunityTab;
    // Runs at every rebuild but builds once: it stops when the content exists or the tab has not
    // been visited. rebuild must therefore mark the visit before it calls this.
    if (m_contents[tab] || !m_state->visitedTabs().contains(tab))
        return;
    m_contents[tab] = m_tabBuilder(tab, *m_state, m_slots[tab]);
    m_slots[tab]->layout()->addWidget(m_contents[tab]);
}

void HomeShell::rebuild()
{
    const bool pip = PipService::active().value();
    // The floating window shows the Clan tab without touching the selection, so closing it brings
    // back the tab that was selected before.
    const int shown = pip ? HomeShellState::kClanTab : m_state->selectedTab();
    // The order counts: mark the visit, build the Community content if this was its first, then
    // switch the stack, so the slot is filled before it shows.
    m_state->markVisited(m_state->selectedTab());
    ensureCommunity();
    m_stack->setIndex(shown);
    m_bar->setSelected(m_state->selectedTab());
    m_rail->setSelected(m_state->selectedTab());
    relayout();
}

void HomeShell::relayout()
{
    const int w = width();
    const int h = height();
    const bool pip = PipService::active().value();
    const bool live = m_state->liveMode();
    const bool rail = usesRail();
    // In the floating window and in live mode the notices, the bar and the rail are all hidden and
    // the stack keeps the full rectangle. usesRail() excludes both cases too, so rail implies
    // bottom.
    const bool bottom = !pip && !live;
    // At the window's bottom edge (the rail layout) the notices keep a margin below them too.
    m_notices->setBottomInset(rail ? NoticesColumn::kInset : 0);
    // Measured after the inset is set, so that the margin counts in the height, and at the full
    // width, which the notices take in both layouts.
    const int noticesHeight = bottom ? heightOf(m_notices, w) : 0;

    QRect stackRect(0, 0, w, h);
    m_bar->setVisible(bottom && !rail);
    m_rail->setVisible(rail);
    m_notices->setVisible(bottom);
    if (bottom && rail) {
        // The notices run under the rail as well, so rail and stack both end at their top edge.
        m_notices->setGeometry(0, h - noticesHeight, w, noticesHeight);
        m_rail->setGeometry(0, 0, NavRail::kWidth, h - noticesHeight);
        stackRect = QRect(NavRail::kWidth, 0, w - NavRail::kWidth, h - noticesHeight);
    } else if (bottom) {
        // The bar reaches up behind the notices. At 400×800 with notices of 50 and a row of 60,
        // the bar is 110 high from y 690, the notices take 690 to 740 and the stack the 690 above.
        m_bar->setNoticesHeight(noticesHeight);
        const int barHeight = noticesHeight + m_bar->rowHeight();
        m_bar->setGeometry(0, h - barHeight, w, barHeight);
        m_notices->setGeometry(0, h - barHeight, w, noticesHeight);
        // The bar is created after the notices and so lies above them; without this it would cover
        // them.
        m_notices->raise();
        stackRect = QRect(0, 0, w, h - barHeight);
    }
    m_stack->setGeometry(stackRect);
    // Snack bars rest above the bottom bar and the notices, never over their labels.
    if (OverlayHost *host = OverlayHost::of(this))
        host->setSnackInset(h - (stackRect.bottom() + 1));

    // The header lies over the top of the stack and takes nothing from its rectangle, so it must
    // be raised, and the contents have to leave room for it through the inset set below.
    const bool header = showsHeader();
    const int headerH = headerHeight();
    if (m_header) {
        m_header->setVisible(header);
        m_header->setGeometry(stackRect.x(), 0, stackRect.width(), headerH);
        m_header->raise();
    }
    // Tabs 0 to 2 start below the header when it shows.
    for (int tab = 0; tab < HomeShellState::kTabCount; ++tab) {
        // The cast gives null for a tab not yet built and for contents without the interface; both
        // are skipped. Hidden tabs are updated too, so they already have the right inset when they
        // are shown.
        if (auto *aware = dynamic_cast<HeaderInsetAware *>(m_contents[tab].data()))
            aware->setHeaderInset(header && tab <= HomeShellState::kNowTab ? headerH : 0);
    }
}

void HomeShell::openStreamsPage()
{
    const QPointer<HomeShellState> state(m_state);
    // A shared holder, because openTeam is made before the screen exists: the builder fills it,
    // and openTeam reads it when it is called. The QPointer inside turns null once the screen is
    // deleted.
    auto page = std::make_shared<QPointer<QWidget>>();
    StatsRepository *repository = &m_state->repository();
    std::function<void(SearchHit, SearchHit)> compare = [state](SearchHit first, SearchHit second) {
        if (state)
            state->compareFromStreams(first, second);
    };
    std::function<void(QString)> openTeam = [state, page](QString name) {
        // The streams page is popped before the state is asked to open the accounts with the
        // team's name.
        if (*page)
            HubPage::pop(*page);
        if (state)
            state->openAccounts(true, false, name);
    };
    std::function<QWidget *()> builder = [repository, compare, openTeam, page]() -> QWidget * {
        auto *screen = new StreamsScreen(*repository, compare, openTeam);
        *page = screen;
        return screen;
    };
    HubPage::push(this, builder);
}

void HomeShell::openSettingsPage(bool fromClanTab)
{
    AppSettingsState *settings = m_state->settings();
    // With no settings object there is nothing to show or edit, and the request is dropped.
    if (!settings)
        return;
    const QPointer<HomeShellState> state(m_state);
    auto page = std::make_shared<QPointer<QWidget>>();
    SettingsScreen::Actions actions;
    actions.switchAccount = [state, page] {
        if (*page)
            HubPage::pop(*page);
        if (state)
            state->openAccounts();
    };
    StatsRepository *repository = &m_state->repository();
    SavedTagsState *clans = &m_state->clanTags();
    SavedTagsState *players = &m_state->playerTags();
    actions.openSupport = [](QWidget *context) { DonationScreen::show(context); };
    actions.openVerifiedAccounts = [repository](QWidget *context) {
        verified_accounts_sheet::showVerifiedAccountsSheet(context, repository);
    };
    // Letting the task go out of scope does not cancel it: a QCoro coroutine runs on by itself.
    actions.openCatalog = [](QWidget *context) { auto task = showTacticalCatalogModal(context); };
    actions.openBackup = [clans, players](QWidget *context) { BackupRestoreModal::show(context, clans, players); };
    Usage *usage = &m_state->usage();
    // Copies the pointers and actions, since the builder may run after this method has returned.
    std::function<QWidget *()> builder = [=]() -> QWidget * {
        auto *screen = new SettingsScreen(fromClanTab, *repository, *settings, *clans, *players, actions, nullptr, usage);
        *page = screen;
        // The usage wrapper is what gets pushed, while page points to the settings screen inside
        // it; switchAccount pops by that inner widget.
        return new UsageScreen(QStringLiteral("settings"), screen, nullptr, usage);
    };
    HubPage::push(this, builder);
}

QCoro::Task<void> HomeShell::askResetFilters(QPointer<HomeShell> self)
{
    // A static coroutine with a QPointer: the shell may be destroyed while the dialog is open, so
    // self is tested after the wait. An answer without a value reads as false and counts as
    // keeping the filters.
    const QVariant answer = co_await showHubDialog(self, resetFiltersDialog());
    if (self)
        co_await self->m_state->answerResetFilters(answer.toBool());
}

QCoro::Task<void> HomeShell::showStoreNotice(QPointer<HomeShell> self)
{
    co_await store_update_notice::showStoreUpdateNotice(self);
    // The state is told only once the notice has ended, and only if the shell still exists.
    if (self)
        self->m_state->storeNoticeClosed();
}

void HomeShell::dismissOverlays()
{
    OverlayHost *host = OverlayHost::of(this);
    if (!host)
        return;
    // Walks its own copy of the list, because dismissing a layer can change the host's. Layers
    // already closing are left to finish, and the snack bar is handled apart since it is not one
    // of the layers.
    const QList<OverlayLayer *> layers = host->layers();
    for (OverlayLayer *layer : layers) {
        if (!layer->isClosing())
            layer->dismiss();
    }
    if (SnackBar *snack = host->currentSnack())
        snack->leave();
}

bool HomeShell::backRequest()
{
    if (!isVisible())
        return false;
    // A page, sheet or dialog above the shell takes the back request itself.
    if (OverlayHost *host = OverlayHost::of(this); host && host->topLayer())
        return false;
    // True means the state used the request, and eventFilter then swallows the key or button;
    // false lets the event go on to its target.
    return m_state->handleBack();
}

QList<QWidget *> HomeShell::focusOrder() const
{
    QList<QWidget *> order;
    // The zones are listed in Tab order and sorted only within themselves, so the header's stops
    // come before the stack's wherever they lie on screen. The casts give the braced list one
    // common type.
    for (const QWidget *zone : {static_cast<const QWidget *>(m_header), static_cast<const QWidget *>(m_stack),
                                static_cast<const QWidget *>(m_notices), static_cast<const QWidget *>(m_bar),
                                static_cast<const QWidget *>(m_rail)})
        order += shell_focus::inReadingOrder(shell_focus::stopsIn(zone), this);
    return order;
}

bool HomeShell::focusNextPrevChild(bool next)
{
    QWidget *focus = QApplication::focusWidget();
    const QList<QWidget *> order = focusOrder();
    // A child's Tab climbs through the parents to this method. With the focus outside the shell or
    // no stop to go to, Qt's own order applies.
    if (!focus || !isAncestorOf(focus) || order.isEmpty())
        return QWidget::focusNextPrevChild(next);
    const int count = int(order.size());
    const int at = int(order.indexOf(focus));
    // Steps with wrap-around, adding count - 1 to go back so the value stays positive: of 5 stops,
    // back from 0 gives 4 and forward from 4 gives 0. A focus that is not in the list enters at
    // the first stop, or at the last when going back.
    const int to = at < 0 ? (next ? 0 : count - 1) : (at + (next ? 1 : count - 1)) % count;
    QWidget *stop = order[to];
    stop->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    // Scroll areas bring a stop into view only when they move the focus themselves.
    for (QWidget *w = stop->parentWidget(); w && w != this; w = w->parentWidget()) {
        // The walk continues past the first scroll area, so nested ones each bring the stop into
        // view, with 24 px to spare vertically.
        if (auto *scroll = qobject_cast<QScrollArea *>(w))
            scroll->ensureWidgetVisible(stop, 0, 24);
    }
    return true;
}

bool HomeShell::eventFilter(QObject *watched, QEvent *event)
{
    // An application filter also hears objects that are not widgets; the static_cast below relies
    // on this test.
    if (!watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        // Presses outside the shell's own children, such as those in another window, are neither
        // touches nor back requests here.
        if (widget != this && !isAncestorOf(widget))
            return false;
        auto *mouse = static_cast<QMouseEvent *>(event);
        // A press travels up to the parents as copies with the same time stamp: it counts once.
        if (m_pressSeen && mouse->timestamp() == m_lastPressTime)
            return false;
        // Tells the first press apart from the initial time 0, which a real time stamp could
        // equal.
        m_pressSeen = true;
        m_lastPressTime = mouse->timestamp();
        // Reported before the back request is tried, so the state hears of the touch first; an
        // ordinary press then goes on to its widget.
        m_state->onUserTouch();
        if (mouse->button() == Qt::BackButton && backRequest())
            return true;
        return false;
    }
    case QEvent::KeyPress: {
        // Wider than the test for presses: the focus may be anywhere in the window, even outside
        // the shell. Modifiers must match exactly, so Shift+Esc is not a back request.
        if (widget->window() != window())
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        const bool escape = key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier;
        const bool altLeft = key->key() == Qt::Key_Left && key->modifiers() == Qt::AltModifier;
        if ((escape || altLeft) && backRequest())
            return true;
        return false;
    }
    case QEvent::ThemeChange:
        // The platform's look changed; each window hears it once.
        if (widget == window())
            m_state->onPlatformBrightnessChanged();
        return false;
    default:
        return false;
    }
}

bool HomeShell::event(QEvent *event)
{
    // The shell has no layout object, so a child whose size hint changes, such as the notices
    // growing by a line, is placed again from here.
    if (event->type() == QEvent::LayoutRequest)
        relayout();
    return QWidget::event(event);
}

void HomeShell::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Usage gets the width class on every resize, whether or not the class has changed.
    m_state->usage().setLayout(usageLayoutFor(width()));
    relayout();
}

void HomeShell::paintEvent(QPaintEvent *)
{
    // Fills what the children leave uncovered; the palette connection in the constructor repaints
    // it when the colour changes.
    QPainter(this).fillRect(rect(), Hub::bg());
}
