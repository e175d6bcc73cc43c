/*
 * Wires one hub tab together and assembles the page it shows. The constructor builds the parts in
 * order of need: the state, the body that works on it, the usage screen around the body and, where
 * the state has a live hub, the live layers on top. When the body has home data to show it calls
 * back into profilePage, which packs callbacks and card builders into a ProfileEnv for
 * buildProfileContent. Those callbacks may run after the tab, the shell or the state is gone, so
 * they hold QPointers and then do nothing or return an empty result. Later changes arrive as
 * signals: the shell's tab selection, the state's requests and the live scores.
 */
#include "ui/hub/hub_profile_tab.h"

#include "core/l10n.h"
#include "core/tag_form.h"
#include "data/repositories/stats_repository.h"
#include "services/home_shell_state.h"
#include "services/hub/hub_profile_tab_state.h"
#include "services/links/share_service.h"
#include "services/live/live_hub_state.h"
#include "services/schedule/schedule_source.h"
#include "state/filter_state.h"
#include "state/saved_tags_state.h"
#include "ui/band/band_fold.h"
#include "ui/hub/compare_page.h"
#include "ui/hub/hub_scope_views.h"
#include "ui/hub/player_clans_sheet.h"
#include "ui/hub/profile_content.h"
#include "ui/hub/profile_report.h"
#include "ui/hub/ranked_slots.h"
#include "ui/hub/upcoming_matches_section.h"
#include "ui/hub/war_detail_screen.h"
#include "ui/hub/war_recap_screen.h"
#include "ui/live/live_overlay_content.h"
#include "ui/nav/snack_bar.h"
#include "ui/report/report_export.h"
#include "ui/widgets/usage_screen.h"
#include "ui/widgets/usage_seen.h"

#include <QPointer>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <memory>

namespace {

// What the live board tracks, as the war rows and the current-war card read it.
WarLiveView warLiveViewOf(const LiveHubState &hub)
{
    WarLiveView view;
    view.wars = hub.scan().boardWars();
    // Until a first scan exists the optional is unset and view.scan stays empty, so an empty list
    // can mean "not scanned yet" as well as "nothing found".
    if (const std::optional<QList<LiveEntry>> &entries = hub.scan().lastScan()) {
        for (const LiveEntry &e : *entries)
            view.scan.append({e.tag, e.war});
    }
    return view;
}

} // namespace

// The order of the steps matters: the report export and the accounts callback must exist before
// the compare hooks that take them, and the body before the screen that wraps it. The shell is
// kept as a reference, so it has to outlive the tab; callbacks handed out from here use a guarded
// pointer to it instead.
HubProfileTab::HubProfileTab(bool isClan, HomeShellState &shell, QWidget *parent,
                             HubProfileBody::ContentBuilder content, HubProfileBody::CompareHooks compare,
                             MetricDetailOpener openMetricDetail)
    : QWidget(parent), m_isClan(isClan), m_shell(shell), m_openMetricDetail(std::move(openMetricDetail))
{
    // The fields are filled by position. The clan hub passes no separate clan list, because its
    // own tags are the clans; the player hub passes the shell's clan tags there. metricDetailArgs
    // relies on this split when it looks for the active clan.
    HubProfileTabDeps deps{isClan,
                           isClan ? shell.clanTags() : shell.playerTags(),
                           shell.playerTags(),
                           isClan ? nullptr : &shell.clanTags(),
                           shell.filters(),
                           std::make_shared<RepositoryHubSource>(shell.repository()),
                           nullptr,
                           isClan ? &shell : nullptr};
    m_state = new HubProfileTabState(std::move(deps), this);
    m_state->setCompareSelectorOpener(
        compare_page::selectorOpener(this, isClan ? shell.clanTags() : shell.playerTags(), isClan));

    QPointer<HomeShellState> shellGuard(&shell);
    HubProfileBody::Deps bodyDeps;
    // A content builder given by the caller replaces the whole profile page, and profilePage is
    // then not used by the body.
    if (content)
        bodyDeps.content = std::move(content);
    else
        bodyDeps.content = [this](const HomeData &data, QWidget *parent) { return profilePage(data, parent); };
    bodyDeps.onOpenAccounts = [shellGuard, isClan] {
        if (shellGuard)
            shellGuard->openAccounts(isClan);
    };
    QPointer<HubProfileTab> tabGuard(this);
    // Stays an empty function without an opener, so the compare page is told that there is no
    // detail to open instead of getting a callback that does nothing.
    std::function<void(const HomeData &, HubMetric)> openDetail;
    if (m_openMetricDetail) {
        openDetail = [tabGuard](const HomeData &data, HubMetric metric) {
            if (tabGuard)
                tabGuard->openMetricDetail(data, metric);
        };
    }
    m_report = new ReportExport(nullptr, this);
    std::function<QWidget *(const HomeData &, const HomeData &)> compareReport;
    // Only the clan hub fills compareReport; the player hub passes an empty function on to the
    // compare hooks.
    if (isClan) {
        QPointer<ReportExport> exporter(m_report);
        QPointer<StatsRepository> repository(&shell.repository());
        QPointer<FilterState> filters(&shell.filters());
        compareReport = [exporter, repository, filters](const HomeData &main, const HomeData &other) -> QWidget * {
            return exporter ? profile_report::compareReportAction(*exporter, repository, main, other, filters) : nullptr;
        };
    }
    // Given hooks count only as a set, with loadCompare as the test: hooks that fill just content
    // or end are ignored and the tab's own are used. The accounts callback is passed along here,
    // so it must already be set.
    bodyDeps.compare = compare.loadCompare ? std::move(compare)
                                           : compare_page::bodyHooks(*m_state, bodyDeps.onOpenAccounts, openDetail,
                                                                     std::move(compareReport));
    bodyDeps.shell = &shell;
    m_body = new HubProfileBody(*m_state, std::move(bodyDeps));
    m_screen = new UsageScreen(isClan ? QStringLiteral("clan") : QStringLiteral("player"), m_body, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_screen);

    QPointer<HubProfileTab> self(this);
    connect(m_state, &HubProfileTabState::snackBarRequested, this,
            [this](const QString &text, int ms) { showSnackBar(this, text, ms); });
    connect(m_state, &HubProfileTabState::privateWarLogLeagueNoticeRequested, this, [shellGuard] {
        if (shellGuard)
            shellGuard->reportPrivateWarLog();
    });
    connect(m_state, &HubProfileTabState::selectPlayerRequested, this, [shellGuard](const QString &tag) {
        if (shellGuard)
            shellGuard->selectPlayerFromClan(tag);
    });
    // The prompt is taken by value so that it lives in the coroutine's own frame and not in the
    // caller's. With the tab gone the answer is nullopt, as there is nothing to show the sheet
    // over.
    m_state->setPlayerClansAsker([self](PlayerClansPrompt prompt) -> QCoro::Task<std::optional<QStringList>> {
        if (!self)
            co_return std::nullopt;
        co_return co_await showPlayerClansSheet(self, std::move(prompt));
    });
    // In compare mode the visit is of "compare", with the hub as its sub-view.
    connect(m_state, &HubProfileTabState::compareChanged, this, &HubProfileTab::syncScreenName);
    // The signal reports changes only, so the starting name is set by hand; syncActive below is
    // called once for the same reason.
    syncScreenName();
    connect(&shell, &HomeShellState::selectedTabChanged, this, &HubProfileTab::syncActive);
    connect(&shell, &HomeShellState::liveModeChanged, this, &HubProfileTab::syncActive);
    syncActive();
    // The first build is asked for directly, after the screen's name and active state are set,
    // instead of waiting for a signal to request one.
    m_body->rebuild();
    // The clan hub's live board: the overlay and the header controls over the page.
    if (LiveHubState *hub = m_state->liveHub()) {
        QPointer<HubProfileBody> body(m_body);
        // While the live overlay covers the page it holds the body, so that rebuilds wait
        // underneath it. The layers are given the screen as the page they lie over, and they are
        // not part of the tab's layout; resizeEvent sizes them.
        m_live = new LiveTabLayers(*hub, shell, this, m_screen, [body](bool held) {
            if (body)
                body->setHeld(held);
        }, this);
        hub->setRecapOpener([self, shellGuard](const RecentClanWar &clanWar, const QString &name, const QString &tag,
                                               const RecentPlayerWar &playerWar) {
            if (self && shellGuard)
                WarRecapScreen::open(self, clanWar, name, tag, playerWar, &shellGuard->repository());
        });
        // A pushed score or a new scan reaches the band cards at once, not on the next load.
        connect(hub, &LiveHubState::liveTickChanged, this, &HubProfileTab::liveScoresChanged);
        connect(&hub->scan(), &LiveWarScan::entriesChanged, this, &HubProfileTab::liveScoresChanged);
        // Started last: the layers, the recap opener and the score connections are in place by
        // now, so whatever the hub emits while starting already finds them.
        m_state->startLive();
    }
}

// Does nothing on a tab without a live hub. The tab itself is passed as the context for the page
// to open over, and an empty opener leaves the league action without effect.
void HubProfileTab::setLeagueOpener(LeagueOpener open)
{
    LiveHubState *hub = m_state->liveHub();
    if (!hub)
        return;
    QPointer<HubProfileTab> self(this);
    hub->setLeagueOpener([self, open = std::move(open)](const QString &clanTag, const QString &clanName) {
        if (self && open)
            open(self, clanTag, clanName);
    });
}

// Gathers a snapshot of the filters, scope and compare side at the moment of the call; later
// changes in the tab do not reach the returned args.
MetricDetailArgs HubProfileTab::metricDetailArgs(const HomeData &data, HubMetric metric) const
{
    const FilterState &filters = m_shell.filters();
    MetricDetailArgs args;
    args.metric = metric;
    args.isClan = m_isClan;
    args.tag = data.tag;
    args.name = data.name;
    if (m_state->compareTag()) {
        args.compareTag = m_state->compareTag();
        // The compare tag is known before its data has arrived, so the rival's name is added only
        // once loaded and not empty. Until then the args carry the tag alone.
        if (const std::optional<HomeData> &compared = m_state->compareData(); compared && !compared->name.isEmpty())
            args.compareName = compared->name;
    }
    args.modality = filters.modality;
    args.teamSize = filters.teamSize;
    args.warType = filters.warType;
    const std::optional<QStringList> scope = m_state->resolveClans();
    const SavedTagsState *clans = m_isClan ? &m_state->deps().tags : m_state->deps().clans;
    // clanTag is a single clan even when the scope has several: a scope of clans A and B gives
    // clanTag A and clanTags {A, B}. With no scope, or an empty one, clanTag falls back to the
    // active saved clan, while clanTags keeps the scope exactly as resolved.
    if (scope && !scope->isEmpty())
        args.clanTag = scope->first();
    else if (clans)
        args.clanTag = clans->activeTag();
    args.clanTags = scope;
    args.preset = filters.preset;
    args.monthFallbackApplied = filters.presetFromFallback;
    return args;
}

void HubProfileTab::openMetricDetail(const HomeData &data, HubMetric metric)
{
    if (m_openMetricDetail)
        m_openMetricDetail(this, metricDetailArgs(data, metric));
}

void HubProfileTab::liveScoresChanged()
{
    // Searches the body's whole subtree, since the page sits inside wrappers. While a loader or
    // message is shown there is no ProfileContent to find and the loop does nothing. The pages are
    // updated directly, without a rebuild of the body.
    for (ProfileContent *content : m_body->findChildren<ProfileContent *>())
        content->liveScoresChanged();
}

HubProfileTab::~HubProfileTab()
{
    // The live layers go while the tab and its state still stand.
    delete m_live;
    // Must be called here, while the state still exists: as a child of the tab it is deleted
    // later, by the base class destructor.
    m_state->dispose();
}

void HubProfileTab::setHeaderInset(int inset)
{
    m_body->setHeaderInset(inset);
    // Null in a tab without a live hub, and in every tab until the constructor reaches the live
    // part, so each use outside the constructor checks it.
    if (m_live)
        m_live->setHeaderInset(inset);
}

void HubProfileTab::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The layers cover the full tab, header area included, and no layout moves them, so they have
    // to follow each resize here.
    if (m_live)
        m_live->setGeometry(rect());
}

void HubProfileTab::syncScreenName()
{
    if (m_state->compareTag()) {
        m_screen->setName(QStringLiteral("compare"));
        m_screen->setSub(m_state->usageSide());
    } else {
        m_screen->setName(m_state->usageSide());
        // Clears the sub-view left from compare mode; otherwise it would stay attached to the
        // plain hub name.
        m_screen->setSub(std::nullopt);
    }
}

void HubProfileTab::syncActive()
{
    const int tab = m_isClan ? HomeShellState::kClanTab : HomeShellState::kPlayerTab;
    const bool active = m_shell.selectedTab() == tab;
    // State and screen get the same flag from one place so that the two cannot disagree about
    // whether the tab is in front.
    m_state->setActive(active);
    m_screen->setActive(active);
}

// Called by the body for each page it builds. Whatever a callback needs from data is copied into
// it, because the reference need not outlive this call while the page's callbacks do. An env entry
// left empty means that the page has no such action or card, which is why several are set
// conditionally.
QWidget *HubProfileTab::profilePage(const HomeData &data, QWidget *parent)
{
    QPointer<HomeShellState> shell(&m_shell);
    QPointer<HubProfileTabState> state(m_state);
    ProfileEnv env;
    env.isClan = m_isClan;
    env.filters = &m_shell.filters();
    QPointer<HubProfileTab> self(this);
    QPointer<StatsRepository> repository(&m_shell.repository());
    env.repository = &m_shell.repository();
    env.tab = m_state;
    env.wars.openWarDetail = [self, state, repository, name = data.name, tag = data.tag](const WarLine &line) {
        if (!self || !state || !repository)
            return;
        WarDetailOptions options;
        options.clanWar = line.clanWar;
        // The detail screen reports back through the state alone: a chosen member is opened there,
        // and an edit triggers a reload, so the page under the screen is refreshed by the body's
        // usual path.
        options.onSelectPlayer = [state](const QString &memberTag) {
            if (state)
                state->openWarMember(memberTag);
        };
        options.onUpdated = [state] {
            if (state)
                state->reloadAfterEdit();
        };
        WarDetailScreen::show(self, line.playerWar, *repository, name, tag, std::move(options));
    };
    if (m_openMetricDetail) {
        env.openDetail = [self, data](HubMetric metric) {
            if (self)
                self->openMetricDetail(data, metric);
        };
    }
    if (m_communityMedal) {
        env.communityMedal = [builder = m_communityMedal, isClan = m_isClan](const QString &tag) {
            return builder(tag, isClan);
        };
    }
    env.share = [self, isClan = m_isClan, name = data.name, tag = data.tag] {
        if (self)
            ShareService::share(QPointer<QObject>(self.data()), isClan, name, tag);
    };
    // A report needs the summary of the hub's own kind. Without it the action stays unset, even if
    // the data holds the other kind.
    if (m_isClan ? bool(data.clanSummary) : bool(data.playerSummary)) {
        QPointer<ReportExport> exporter(m_report);
        QPointer<FilterState> filters(&m_shell.filters());
        env.reportAction = [exporter, repository, data, filters, state, isClan = m_isClan]() -> QWidget * {
            if (!exporter)
                return nullptr;
            // Scope and usage name are passed as functions, so they are worked out when the report
            // asks for them. A page built before compare mode began therefore still yields
            // "compare" while that mode is on.
            auto clans = [state] { return state ? state->resolveClans() : std::nullopt; };
            auto usage = [state, isClan] {
                if (state && state->compareTag())
                    return QStringLiteral("compare");
                return isClan ? QStringLiteral("clan") : QStringLiteral("player");
            };
            return isClan ? profile_report::clanReportAction(*exporter, repository, data, filters, clans, usage)
                          : profile_report::playerReportAction(*exporter, repository, data, filters, clans, usage);
        };
    }
    if (LiveHubState *hub = m_state->liveHub()) {
        QPointer<LiveHubState> live(hub);
        // Returns a fresh copy of the board on each call, and an empty view once the hub is gone,
        // so the rows can ask again after a score change.
        env.wars.live = [live] { return live ? warLiveViewOf(*live) : WarLiveView{}; };
        env.wars.openLiveWarOf = [live](const QString &clanTag) {
            if (live)
                live->openLiveWarOf(clanTag);
        };
    }
    if (m_isClan && m_leagueCard) {
        // The builder is looked up on the tab when the card is made, not copied here, so a builder
        // replaced after the page was built is the one used.
        env.leagueCard = [self, tag = data.tag, name = data.name](qreal topGap, BoolNotifier *shown) -> QWidget * {
            return self ? self->m_leagueCard(self, tag, name, topGap, shown) : nullptr;
        };
    }
    if (m_isClan) {
        env.schedule = [state, repository](const HomeData &home) -> QWidget * {
            if (!state || !repository)
                return nullptr;
            LiveHubState *live = state->liveHub();
            std::optional<QString> opponent;
            std::optional<QString> reported;
            if (live) {
                const QString own = tag_form::request(home.tag);
                // Both tags go through the same tag_form call, so two spellings of one tag can
                // still match. The first matching entry gives the opponent; without a match it
                // stays nullopt.
                for (const LiveEntry &entry : live->liveEntries()) {
                    if (tag_form::request(entry.tag) == own) {
                        opponent = entry.war.opponentName;
                        break;
                    }
                }
                // Hands the section the id of the live match the hub already holds, next to the
                // callback through which the section reports matches to the hub.
                if (live->liveMatch())
                    reported = live->liveMatch()->matchId;
            }
            // May be null from the start when the state has no live hub; the report callback then
            // does nothing.
            QPointer<LiveHubState> liveGuard(live);
            return new UpcomingMatchesSection(
                L10n::tr("Agenda", "Schedule", "Agenda"), home.name,
                std::make_shared<RepositoryScheduleSource>(*repository), opponent,
                [state](QString name) {
                    if (state)
                        state->openClanByName(name);
                },
                [liveGuard](const std::optional<UpcomingMatch> &match) {
                    if (liveGuard)
                        liveGuard->onLiveMatch(match);
                },
                reported);
        };
    }
    env.staleNotice = [state]() -> QWidget * {
        if (!state || !state->staleSince())
            return nullptr;
        return hub_scope_views::staleNotice(*state, *state->staleSince());
    };
    // Both cards hang on the rankedCard slot: without it mainArmyCard is not set either. The slots
    // are read again on each call, which is why the army builder is checked separately inside its
    // own callback.
    if (!m_isClan && ranked_slots::current().rankedCard) {
        const QString tag = data.tag;
        const QString name = data.name;
        env.rankedCard = [self, shell, tag, name](BoolNotifier *shown) -> QWidget * {
            if (!shell)
                return nullptr;
            ranked_slots::CardArgs args;
            args.tag = tag;
            args.repository = &shell->repository();
            args.onOpen = [self, shell, tag, name] {
                if (self && shell && ranked_slots::current().openScreen)
                    ranked_slots::current().openScreen(self, tag, name, shell->repository(), shell->playerTags());
            };
            args.shown = shown;
            return new UsageSeen(QStringLiteral("player.ranked"), ranked_slots::current().rankedCard(args));
        };
        env.mainArmyCard = [shell](const PlayerSummary &summary, BandFold *fold, BoolNotifier *shown,
                                   bool compact) -> QWidget * {
            if (!shell || !ranked_slots::current().mainArmyCard)
                return nullptr;
            ranked_slots::ArmyArgs args{summary, &shell->repository(), fold ? fold->controller() : nullptr, shown, compact};
            return new UsageSeen(QStringLiteral("player.main_army"), ranked_slots::current().mainArmyCard(args));
        };
    }
    if (!m_isClan) {
        // The section has no parent when returned, so the caller must place it. Its column uses
        // zero spacing because the banner brings its own gap widget, and an empty banner list adds
        // no space at all.
        env.scopeSection = [state, shell]() -> QWidget * {
            if (!state)
                return nullptr;
            auto *section = new QWidget;
            auto *column = new QVBoxLayout(section);
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(0);
            column->addWidget(hub_scope_views::scopeSelector(*state));
            const QList<QWidget *> banner = hub_scope_views::clanScopeMismatchBanner(*state, [shell] {
                if (shell)
                    shell->openFilters();
            });
            for (QWidget *w : banner)
                column->addWidget(w);
            return section;
        };
    }
    return buildProfileContent(*m_state, data, std::move(env), parent);
}
