#pragma once

// The state of one profile tab of the home shell: the clan hub or the player hub. It owns the loading
// of the shown clan's or player's HomeData under the global filters: the load key and the reuse of a
// load under way, the instant display of what memory holds, the request sequence (profile and
// summary together, then at most kSeriesWaitMs for the performance series), the month fallback, the
// silent background refresh and following an opponent's clan. It holds no views: notices go out as
// intent signals. Every step after a wait checks that the state still stands and that the tag and
// the load key it started for are unchanged before it touches the shown data.

#include "core/async/shared_task.h"
#include "data/hub/home_data.h"
#include "services/hub/hub_profile_source.h"
#include "services/hub/player_clans_prompt.h"
#include "services/live/live_hub_tab.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class FilterState;
class HubShell;
class LiveHubState;
class LiveWarSource;
class SavedTagsState;
class Usage;

// What the tab works with; everything must outlive the state.
struct HubProfileTabDeps {
    bool isClan = true;
    // The store whose active tag the tab shows: the saved clans (clan hub) or players (player hub).
    SavedTagsState &tags;
    SavedTagsState &players;
    // The saved clans; the player hub's only (null in the clan hub, and when the shell has none).
    SavedTagsState *clans = nullptr;
    FilterState &filters;
    // Shared with the reads under way, which may outlast the state.
    std::shared_ptr<HubProfileSource> source;
    // Usage::instance() when none is given.
    Usage *usage = nullptr;
    // The shell's notifiers (compare request, live mode); the clan hub's only, may be null.
    HubShell *shell = nullptr;
    // The live board's reads; the repository's when null. The clan hub with a shell only.
    LiveWarSource *liveSource = nullptr;
};

// What the compare selector is opened with.
struct CompareSelectorRequest {
    // The active tag of the tab's store when the selector opens.
    std::optional<QString> ownTag;
    std::optional<QString> compareTag;
    // Saves a tag that is not saved yet; fails with the reason the selector shows.
    std::function<QCoro::Task<void>(QString tag)> registerTag;
    std::function<QCoro::Task<QList<SearchHit>>(QString query)> search;
};
// Shows the selector; resolves with its result (a tag or kCompareClear), none when dismissed.
using CompareSelectorOpener = std::function<QCoro::Task<std::optional<QString>>(CompareSelectorRequest)>;

class HubProfileTabState : public LiveHubTab {
    Q_OBJECT

public:
    // Longest wait for the performance series; a later or failed series counts as empty.
    static constexpr qint64 kSeriesWaitMs = 6000;
    // Silent refreshes closer together than this start no fetch.
    static constexpr qint64 kSilentRefreshGapMs = 800;
    static constexpr int kNoticeMs = 4000;
    static constexpr int kScrollTopMs = 350;
    // The selector's result that leaves compare mode.
    static inline const QString kCompareClear = QStringLiteral("__CLEAR__");
    // Team sizes a compare from a war keeps; any other becomes "any size".
    static constexpr int kCompareTeamSizes[] = {2, 5, 10, 15, 20, 25, 30, 40, 45, 50};

    explicit HubProfileTabState(HubProfileTabDeps deps, QObject *parent = nullptr);
    ~HubProfileTabState() override;

    bool isClan() const { return m_deps.isClan; }
    bool isActive() const { return m_active; }
    // The shell's new input: turning active starts a silent refresh and lets the player clans
    // check run again.
    void setActive(bool active);
    // No later step of a wait applies anything; the shell calls it when the tab goes away.
    void dispose();
    bool isMounted() const { return m_mounted; }

    // The load for the tag under the present filters. An unforced call with the key of the present
    // load returns that load; otherwise the key is stored, memory is shown at once (unless forced)
    // and a fetch starts.
    SharedTask<HomeData> load(const QString &tag, bool forceRefresh = false);
    // One round of requests. A comparison asks for the tag alone, keeps no stale mark and waits
    // for no series.
    QCoro::Task<HomeData> fetch(QString tag, bool forceRefresh = false, bool isComparison = false);
    // Shows what memory holds for the tag under the filters, or clears the shown data.
    void tryPreloadCache(const QString &tag);
    // The clans a request is for; none stands for every clan of a player.
    std::optional<QStringList> resolveClans() const;
    // The key of a load of the tag for the given scope under the present filters and language. It
    // carries the compare switch and the compare period, so that turning the comparison on or off
    // is a new load.
    QString keyFor(const QString &tag, const std::optional<QStringList> &scope) const;
    // A fetch without force, at most once per kSilentRefreshGapMs, whose result replaces the shown
    // data only while the active tag and the load key are those it started with. Failures are
    // dropped.
    void silentRefresh() override;
    // Follows a clan: refused at the store's limit (notice), a private war log (403) gives a
    // notice and stops, a league-only log gives the league notice; then the clan is added hidden
    // and made active.
    QCoro::Task<void> viewOpponent(QString tag, QString name) override;
    // Opens the clan whose name is the given one (ignoring case and surrounding blanks) through the
    // live board's open-clan move, then scrolls to the top; without such a clan (or when the search
    // fails) a notice says the clan has no data yet. The clan hub only.
    QCoro::Task<void> openClanByName(QString name);

    // A member picked on a war's page: saved as a hidden player unless a saved entry has exactly
    // its tag, then handed to the shell to select, in both cases.
    void openWarMember(const QString &tag);

    // --- Compare mode: the shown clan or player next to another one under the same filters.
    // "clan" or "player".
    QString usageSide() const { return m_deps.isClan ? QStringLiteral("clan") : QStringLiteral("player"); }
    // The key of a load of the compared side: the compared tag, the period preset and days, the
    // modality, team size and war type, the scope (the tag again for a clan, ALL for a player), the
    // language, and the compare switch with the compare period's days.
    QString compareKeyFor(const QString &tag) const;
    // The load of the compared side; an unforced call with the present key returns the present load.
    SharedTask<HomeData> loadCompare(const QString &tag, bool forceRefresh = false);
    // Compares with a war's opponent (or a shell request): closes live mode, registers the clan (a
    // private log, 403, notices and stops; league only notices and goes on), prepares the scope,
    // then starts compare mode. The compared clan is not saved.
    QCoro::Task<void> compareWithOpponent(QString tag, QString name, std::optional<QString> clanTag = std::nullopt,
                                          std::optional<QString> modality = std::nullopt,
                                          std::optional<int> teamSize = std::nullopt) override;
    // Makes a saved own clan the active one (and its scope), then the war's modality and team size.
    QCoro::Task<void> prepareCompareScope(std::optional<QString> clanTag, std::optional<QString> modality,
                                          std::optional<int> teamSize);
    // Takes the shell's pending compare request, if any, and compares with it.
    void onCompareRequest();
    // Opens the selector through the opener set by the view; nothing without one.
    QCoro::Task<void> openCompareModal();
    void setCompareSelectorOpener(CompareSelectorOpener opener) { m_compareSelectorOpener = std::move(opener); }
    // The selector's register callback: saves a new tag (the clan's members too) without changing the
    // active tag. Throws TagLimitReached, the 403 of a private war log, or the failed request's error.
    QCoro::Task<void> registerCompared(QString tag);
    // A selector result: kCompareClear ends compare mode, any tag (the current one too) is loaded
    // afresh; a new tag records "compare_start".
    void applyCompareChoice(const QString &result);
    // "End": compare mode off; compareSide stays.
    void endCompare();

    HomeData buildClanHomeData(const QString &tag, const ClanSummary &summary,
                               const std::optional<ClanProfile> &profile, const std::optional<QStringList> &scope);
    HomeData buildPlayerHomeData(const QString &tag, const PlayerSummary &summary,
                                 const std::optional<PlayerProfile> &profile,
                                 const std::optional<QStringList> &scope);

    // --- Fields the pages read and write.
    const std::optional<HomeData> &shownData() const override { return m_shownData; }
    // Emits shownDataChanged only when the data differs from the shown data.
    void setShownData(std::optional<HomeData> data);
    const SharedTask<HomeData> &loadFuture() const { return m_loadFuture; }
    const QString &loadKey() const { return m_loadKey; }
    const std::optional<QDateTime> &staleSince() const { return m_staleSince; }
    const std::optional<QString> &compareTag() const { return m_compareTag; }
    void setCompareTag(std::optional<QString> tag) { m_compareTag = std::move(tag); }
    const std::optional<HomeData> &compareData() const { return m_compareData; }
    void setCompareData(std::optional<HomeData> data) { m_compareData = std::move(data); }
    const QString &compareKey() const { return m_compareKey; }
    const SharedTask<HomeData> &compareFuture() const { return m_compareFuture; }
    // 0: the war history of the main side; any other value: of the compared side.
    int compareSide() const { return m_compareSide; }
    void setCompareSide(int side);
    const std::optional<QString> &askedClansKey() const { return m_askedClansKey; }
    void setAskedClansKey(std::optional<QString> key) { m_askedClansKey = std::move(key); }
    const std::optional<QString> &lastTag() const { return m_lastTag; }
    void setLastTag(std::optional<QString> tag) { m_lastTag = std::move(tag); }

    // Retry of the active tag: a forced load under a cleared key (nothing without an active tag).
    void retryCurrent();
    // After an edit on a page opened from the hub: while the tab stands, a forced load of the
    // active tag, and of the compared side while comparing.
    void reloadAfterEdit();

    // --- Player clans prompt (player hub).
    // Shows the sheet and resolves with the chosen tags, or none when it was dismissed.
    using PlayerClansAsker = std::function<QCoro::Task<std::optional<QStringList>>(PlayerClansPrompt)>;
    void setPlayerClansAsker(PlayerClansAsker asker) { m_playerClansAsker = std::move(asker); }
    // Called with each completed home data outside compare mode: once per player and scope, a
    // player without a war in the scope is offered, after the frame, the clans fought for.
    void maybeAskPlayerClans(const HomeData &data);
    QCoro::Task<void> askPlayerClans(HomeData data, QStringList scope, QString key);

    // --- Clan scope of the player hub.
    // "Clan: <name>", "<n> grouped clans" or "Active clan".
    QString scopeLabel() const;
    bool clanScopeSelected() const;
    bool allScopeSelected() const;
    // Back to the active clan (only while every clan or a selection is in scope).
    void chooseClanScope();
    // Every clan (only while the flag is off).
    void chooseAllScope();
    // The banner's text when the scope names clans other than the player's own; none otherwise.
    std::optional<QString> scopeMismatchText() const;
    // "Updated at <time> · offline", the time led by the short date when it is not of today.
    static QString staleText(const QDateTime &time, const QDateTime &now);

    const HubProfileTabDeps &deps() const { return m_deps; }

    // The live board: the clan hub with the shell's notifiers only, else null.
    LiveHubState *liveHub() const { return m_liveHub; }
    // Starts the live scan and its listeners (the tab's start).
    void startLive();

signals:
    // (shownDataChanged and selectPlayerRequested come with LiveHubTab.)
    // Compare mode started or ended, or its compared side is to be loaded afresh: the body builds again.
    void compareChanged();
    // The war history of the compare page is to list the other side.
    void compareSideChanged();
    // --- Intents: what the shell is to show.
    void snackBarRequested(const QString &text, int durationMs);
    void privateWarLogLeagueNoticeRequested();
    void scrollToTopRequested(int durationMs);
    // A load was started outside the body's own builds (retry): the body builds again.
    void loadRestarted();

private:
    // The filter values one request reads.
    struct Request {
        QString tag;
        std::optional<QStringList> scope;
        bool group = false;
        DatePeriod period{QDateTime(), QDateTime()};
        std::optional<DatePeriod> comparePeriod;
        std::optional<Modality> modality;
        std::optional<int> teamSize;
        WarTypeFilter warType = WarTypeFilter::all;
    };
    Request requestFor(const QString &tag, const std::optional<QStringList> &scope) const;
    void maybeUseLast30Days(const HomeData &data, const QString &key);
    // The state is alive and mounted.
    static bool stands(const QPointer<HubProfileTabState> &self);
    // Registers a clan's wars with the service before the tab follows or compares it: a league-only
    // log gives the league notice, a private war log (403) the private log notice and false, any
    // other failure passes. False too when the state no longer stands.
    static QCoro::Task<bool> registerClan(QPointer<HubProfileTabState> self, std::shared_ptr<HubProfileSource> source,
                                          QString tag, QString name);
    static QCoro::Task<HomeData> runFetch(QPointer<HubProfileTabState> self, std::shared_ptr<HubProfileSource> source,
                                          Request request, bool isClan, bool forceRefresh, bool isComparison);
    static QCoro::Task<HomeData> chainLoad(QPointer<HubProfileTabState> self, QCoro::Task<HomeData> fetch,
                                           QString key);
    // Compare mode on for the tag, with nothing of a previous compared side kept.
    void startCompare(std::optional<QString> tag);
    void recordAction(const QString &name, const QString &option) const;
    static QCoro::Task<void> runSilentRefresh(QPointer<HubProfileTabState> self, QCoro::Task<HomeData> fetch,
                                              QString tag, QString key);

    HubProfileTabDeps m_deps;
    bool m_active = false;
    bool m_mounted = true;
    SharedTask<HomeData> m_loadFuture;
    QString m_loadKey;
    std::optional<HomeData> m_shownData;
    std::optional<QString> m_lastTag;
    std::optional<QDateTime> m_lastSilentRefresh;
    std::optional<QString> m_compareTag;
    std::optional<HomeData> m_compareData;
    QString m_compareKey;
    SharedTask<HomeData> m_compareFuture;
    int m_compareSide = 0;
    CompareSelectorOpener m_compareSelectorOpener;
    std::optional<QString> m_askedClansKey;
    std::optional<QDateTime> m_staleSince;
    PlayerClansAsker m_playerClansAsker;
    std::unique_ptr<LiveWarSource> m_ownLiveSource;
    LiveHubState *m_liveHub = nullptr;
};
