/*
 * Loads what the Now tab shows for the active player and keeps it current while the tab is
 * visible. loadAll fetches the profile first, because the clan tag and name taken from it feed the
 * later steps; icon, live war, agenda, tops and news then run side by side. When they are done,
 * syncLive decides on polling and push, and runPendingWidget retries a waiting widget request. A
 * change of the active player stops the live follow-up, clears the player's fields and loads again
 * if the tab is visible. Results that arrive after dispose are dropped, since m_mounted is checked
 * after the waits.
 */
#include "services/now/now_tab_state.h"

#include "core/async/wait_at_most.h"
#include "core/tag_form.h"
#include "data/engines/live_recap.h"
#include "data/engines/player_metrics.h"
#include "data/models/schedule.h"
#include "data/repositories/stats_repository.h"
#include "services/usage/usage.h"
#include "state/saved_tags_state.h"

#include <QPointer>

namespace {

// The fetched war, or none (the outer optional) when the fetch failed.
using LiveFetchResult = std::optional<std::optional<LiveWar>>;

// Keeps "the clan has no war" apart from "the request failed", which loadLive treats differently:
// the first clears the shown war, the second leaves it.
QCoro::Task<LiveFetchResult> fetchLiveOrFailure(StatsRepository &repository, QString clanTag, bool force)
{
    try {
        std::optional<LiveWar> war = co_await repository.getLiveWar(clanTag, force);
        // Wrapping the inner optional keeps the outer one engaged even when there is no war.
        co_return LiveFetchResult(std::move(war));
    } catch (...) {
        co_return LiveFetchResult();
    }
}

// Turns an exception into an empty list, so that a failed schedule still lets loadAgenda build
// from the clan's own matches.
QCoro::Task<QList<UpcomingMatch>> scheduleOrEmpty(StatsRepository &repository, QDateTime from, QDateTime to)
{
    try {
        co_return co_await repository.getScheduleBetween(from, to);
    } catch (...) {
        co_return QList<UpcomingMatch>();
    }
}

QCoro::Task<QList<UpcomingMatch>> clanMatchesOrEmpty(StatsRepository &repository, QString clanName)
{
    // A player without a clan makes no request; the agenda then rests on the schedule alone.
    if (clanName.isEmpty())
        co_return QList<UpcomingMatch>();
    try {
        co_return co_await repository.getUpcomingMatches(clanName);
    } catch (...) {
        co_return QList<UpcomingMatch>();
    }
}

} // namespace

// The guard is a QPointer, so it turns null when the repository is destroyed, which the reference
// in m_deps cannot show. stopLive relies on this.
NowTabState::NowTabState(NowTabDeps deps, QObject *parent)
    : QObject(parent), m_deps(std::move(deps)), m_repositoryGuard(&m_deps.repository)
{
}

NowTabState::~NowTabState()
{
    dispose();
}

Usage &NowTabState::usage() const
{
    return m_deps.usage ? *m_deps.usage : Usage::instance();
}

// Works once: a second call or a call after dispose does nothing. Until it runs there is no player
// tag, so a setVisible before it loads nothing.
void NowTabState::start(bool visible)
{
    if (m_started || !m_mounted)
        return;
    m_started = true;
    m_visible = visible;
    m_playersConnection = connect(&m_deps.players, &SavedTagsState::changed, this, &NowTabState::onPlayersChanged);
    m_playerTag = m_deps.players.activeTag();
    if (m_visible)
        loadAll();
}

// May run twice, as the destructor calls it again after an explicit call. m_mounted never becomes
// true again, so a disposed state cannot be restarted.
void NowTabState::dispose()
{
    if (!m_mounted)
        return;
    // The stores and the repository may already be gone when the view that owns the state goes.
    disconnect(m_playersConnection);
    stopLive();
    m_mounted = false;
}

// Called after a wait with the tag the step began with. A result for player A is dropped when B
// has become active meanwhile.
bool NowTabState::stale(const QString &tag) const
{
    return !m_mounted || !m_playerTag || *m_playerTag != tag;
}

void NowTabState::setVisible(bool visible)
{
    if (!m_mounted || visible == m_visible)
        return;
    m_visible = visible;
    if (!visible) {
        stopLive();
        return;
    }
    const qint64 now = Clock::current().msecsSinceEpoch();
    // The limit is inclusive: shown again 120,000 ms after the last load began, the tab just
    // resumes the live follow-up, and at 120,001 ms it loads everything. reset() clears
    // m_lastLoadAt, so a player changed while the tab was hidden gets a full load.
    if (m_lastLoadAt && now - m_lastLoadAt->toMSecsSinceEpoch() <= kReuseLoadMs)
        syncLive();
    else
        loadAll();
}

QCoro::Task<void> NowTabState::loadAll(bool force)
{
    if (!m_mounted || !m_playerTag || m_playerTag->isEmpty())
        co_return;
    const QPointer<NowTabState> self(this);
    const QString tag = *m_playerTag;
    ++m_loadCount;
    // A player's first load leaves the revision alone, since reset() has cleared the time;
    // repeated loads raise it.
    if (m_lastLoadAt) {
        ++m_leagueRevision;
        emit leagueRevisionChanged(m_leagueRevision);
    }
    // Stamped before the first wait, so hiding and showing the tab during a slow load does not
    // start a second one.
    m_lastLoadAt = Clock::current().now();

    std::optional<PlayerProfile> profile;
    try {
        profile = co_await m_deps.repository.getPlayerProfile(tag, force);
    } catch (...) {
        profile.reset();
    }
    if (!self || stale(tag))
        co_return;

    QString clanTag;
    QString clanName;
    if (profile) {
        clanTag = profile->clanTag.trimmed();
        clanName = profile->clanName.trimmed();
    } else {
        // Without a profile the clan comes from the saved lists. The saved player gives the clan's
        // name, and the tag is filled in if a saved clan bears that name, ignoring case. Otherwise
        // the tag stays empty while the name is still used for the agenda.
        std::optional<TagItem> item;
        for (const TagItem &saved : m_deps.players.items()) {
            if (tag_form::store(saved.tag) == tag_form::store(tag))
                item = saved;
        }
        if (item && !item->clanName.trimmed().isEmpty()) {
            clanName = item->clanName;
            const QString wanted = item->clanName.trimmed();
            for (const TagItem &clan : m_deps.clans.items()) {
                if (clan.name.trimmed().compare(wanted, Qt::CaseInsensitive) == 0) {
                    clanTag = clan.tag;
                    break;
                }
            }
        }
    }
    if (profile) {
        usage().onboarding(QStringLiteral("data_shown"));
        m_deps.players.updateMetadata(tag, profile->name, player_metrics::currentClanName(profile, QString()),
                                      int(profile->townHallLevel));
    }
    m_profile = std::move(profile);
    m_profileLoaded = true;
    m_clanTag = clanTag.isEmpty() ? QString() : tag_form::request(clanTag);
    m_clanName = clanName;
    // Lets the screen show the profile before the slower parts arrive.
    emit changed();

    // A QCoro task starts running when it is called, so the five requests overlap and the awaits
    // below merely collect them. They must start after m_clanTag, m_clanName and m_profile are
    // set, because they read those fields.
    auto icon = loadClanLeagueIcon(tag);
    auto live = loadLive(force);
    auto agenda = loadAgenda(tag);
    auto community = loadCommunity(tag);
    auto news = loadNews();
    co_await icon;
    co_await live;
    co_await agenda;
    co_await community;
    co_await news;
    if (!self || !m_mounted)
        co_return;
    // Comes after the live fetch, since syncLive judges by the war's state.
    syncLive();
    // A request kept waiting during the load gets another try now that the profile and war are
    // settled.
    runPendingWidget();
    ++m_loadsFinished;
    emit changed();
}

// Used by the full load and by the poll. The clan tag is copied before the wait so that an answer
// for a former clan can be recognised.
QCoro::Task<void> NowTabState::loadLive(bool force)
{
    if (!m_mounted || !m_playerTag)
        co_return;
    const QPointer<NowTabState> self(this);
    const QString tag = *m_playerTag;
    const QString clanTag = m_clanTag;
    if (clanTag.isEmpty()) {
        if (!stale(tag)) {
            m_liveLoaded = true;
            emit changed();
        }
        co_return;
    }
    // The wait is capped at 20 seconds, with the failure value as fallback, so a hanging request
    // does not hold up loadAll.
    const LiveFetchResult fetched =
        co_await waitAtMost(fetchLiveOrFailure(m_deps.repository, clanTag, force), kLiveWaitMs, LiveFetchResult());
    if (!self || stale(tag) || m_clanTag != clanTag)
        co_return;
    // After a failure the war at hand stays on screen; a successful answer without a war clears
    // it. m_liveLoaded is set in both cases.
    if (fetched)
        m_liveWar = *fetched;
    m_liveLoaded = true;
    emit changed();
}

// Brings timer and subscription in line with the present fields and may be called repeatedly. A
// visible tab with a clan in battle or preparation polls; push is added in battle. Otherwise both
// are stopped.
void NowTabState::syncLive()
{
    if (!m_mounted)
        return;
    const bool follows = m_visible && !m_clanTag.isEmpty() && m_liveWar &&
                         (now_rules::isInWar(*m_liveWar) || now_rules::isPreparationState(*m_liveWar));
    if (!follows) {
        stopLive();
        return;
    }
    // The tag is recorded only with a subscription made, so that a war in preparation gets its
    // subscription at the first sync after its battle day began.
    if (m_subscribedTag != m_clanTag) {
        if (auto cancel = std::exchange(m_pushCancel, {}))
            cancel();
        m_subscribedTag.reset();
        if (now_rules::isInWar(*m_liveWar)) {
            const QPointer<NowTabState> self(this);
            m_pushCancel = m_deps.repository.watchLiveWar(m_clanTag, [self](const LiveWar &war) {
                if (self)
                    self->onPush(war);
            });
            m_subscribedTag = m_clanTag;
        }
    }
    // A running timer is kept, so repeated syncs do not stack polls. The callback reads the clan
    // tag at its tick through loadLive, so the timer needs no restart when the clan changes.
    if (m_pollTimer == 0) {
        const QPointer<NowTabState> self(this);
        m_pollTimer = Scheduler::current().schedulePeriodic(kPollMs, [self] {
            if (self)
                self->loadLive(false);
        });
    }
    emit changed();
}

void NowTabState::stopLive()
{
    // Zero stands for no timer. The handle is swapped out before cancelling, which makes a second
    // call harmless.
    if (m_pollTimer != 0)
        Scheduler::current().cancel(std::exchange(m_pollTimer, 0));
    // The cancel function came from the repository, so it is dropped uncalled once the repository
    // is gone.
    if (auto cancel = std::exchange(m_pushCancel, {}); cancel && m_repositoryGuard)
        cancel();
    m_subscribedTag.reset();
}

void NowTabState::onPush(const LiveWar &war)
{
    if (!m_mounted)
        return;
    m_liveWar = war;
    emit changed();
}

void NowTabState::onPlayersChanged()
{
    if (!m_mounted)
        return;
    const std::optional<QString> active = m_deps.players.activeTag();
    // Changes to the saved list that leave the active tag as it was must not throw away loaded
    // data.
    if (active == m_playerTag)
        return;
    m_playerTag = active;
    if (active && !active->isEmpty())
        usage().onboarding(QStringLiteral("player_selected"));
    // The follow-up ends before the fields are cleared, so the old clan's pushes do not refill
    // m_liveWar.
    stopLive();
    reset();
    emit changed();
    if (m_visible)
        loadAll();
}

// Clears what belongs to the player. News, the league revision and a pending widget request
// survive a change of player.
void NowTabState::reset()
{
    m_profile.reset();
    m_profileLoaded = false;
    m_clanTag.clear();
    m_leagueIconUrl.reset();
    m_clanName.clear();
    m_liveWar.reset();
    m_liveLoaded = false;
    m_agenda.clear();
    m_tops = {};
    m_communityStats.reset();
    m_communityTag.clear();
    m_lastLoadAt.reset();
}

QCoro::Task<void> NowTabState::loadAgenda(QString tag)
{
    const QPointer<NowTabState> self(this);
    const QDateTime now = Clock::current().now();
    const QString clanName = m_clanName;
    // One value of now serves both the request window and buildAgenda. The schedule is asked for
    // up to 47 hours ahead, the limit for matches not followed; followed ones may lie up to seven
    // days ahead and can come from the clan's matches.
    auto schedule = scheduleOrEmpty(m_deps.repository, now.addSecs(-now_rules::kAgendaBackSecs),
                                    now.addSecs(now_rules::kAgendaNearSecs));
    auto clanMatches = clanMatchesOrEmpty(m_deps.repository, clanName);
    const QList<UpcomingMatch> scheduled = co_await schedule;
    const QList<UpcomingMatch> own = co_await clanMatches;
    if (!self || stale(tag))
        co_return;
    m_agenda = now_rules::buildAgenda(scheduled, own, now_rules::followedNames(m_deps.clans.items(), clanName), now);
    emit changed();
}

QCoro::Task<void> NowTabState::loadClanLeagueIcon(QString tag)
{
    const QString clanTag = m_clanTag;
    if (clanTag.isEmpty())
        co_return;
    const QPointer<NowTabState> self(this);
    std::optional<QString> icon;
    try {
        const std::optional<ClanProfile> clan = co_await m_deps.repository.getClanProfile(clanTag);
        if (clan)
            icon = clan->warLeagueIconUrl;
    } catch (...) {
        icon.reset();
    }
    if (!self || stale(tag) || m_clanTag != clanTag)
        co_return;
    // A failed request counts as no icon and so removes an earlier one.
    if (icon != m_leagueIconUrl) {
        m_leagueIconUrl = icon;
        emit changed();
    }
}

QCoro::Task<void> NowTabState::loadCommunity(QString tag)
{
    const QPointer<NowTabState> self(this);
    std::optional<CommunityStats> stats;
    try {
        stats = co_await m_deps.repository.getCommunityStats();
    } catch (...) {
        stats.reset();
    }
    if (!self || stale(tag) || !stats)
        co_return;
    // The raw statistics are kept with their player tag so that retranslate can rebuild the texts
    // without a request. A failed fetch leaves the earlier tops.
    m_communityStats = std::move(stats);
    m_communityTag = tag;
    m_tops = now_rules::communityTops(*m_communityStats, m_profile ? m_profile->leagueName : QString(), tag, m_clanTag);
    emit changed();
}

void NowTabState::retranslate()
{
    if (!m_communityStats)
        return;
    m_tops = now_rules::communityTops(*m_communityStats, m_profile ? m_profile->leagueName : QString(),
                                      m_communityTag, m_clanTag);
    emit changed();
}

QCoro::Task<void> NowTabState::loadNews()
{
    const QPointer<NowTabState> self(this);
    std::optional<QList<NewsPost>> posts;
    try {
        posts = co_await m_deps.repository.getTarvokNews();
    } catch (...) {
        posts.reset();
    }
    // News does not depend on the player, so a change of player does not discard it.
    if (!self || !m_mounted)
        co_return;
    if (posts)
        m_news = *posts;
    m_newsLoaded = true;
    emit changed();
}

void NowTabState::onWidgetRequest(const QString &kind)
{
    if (!m_mounted || kind.isEmpty())
        return;
    // A newer request replaces one still waiting.
    m_pendingWidget = kind;
    runPendingWidget();
}

void NowTabState::runPendingWidget()
{
    if (!m_mounted || !m_pendingWidget)
        return;
    const bool hasPlayer = m_playerTag && !m_playerTag->isEmpty();
    const now_rules::WidgetStep step = now_rules::widgetStep(*m_pendingWidget, hasPlayer, !m_clanTag.isEmpty(),
                                                             m_profileLoaded, m_liveWar.has_value());
    if (step == now_rules::WidgetStep::wait)
        return;
    // Cleared before acting, so that a handler calling back in cannot run the same request twice.
    m_pendingWidget.reset();
    switch (step) {
    case now_rules::WidgetStep::openRanked:
        emit rankedRequested(*m_playerTag);
        break;
    case now_rules::WidgetStep::openLeague:
        emit leagueRequested(m_clanTag);
        break;
    case now_rules::WidgetStep::openWar:
        openWar(m_clanTag);
        break;
    case now_rules::WidgetStep::wait:
    case now_rules::WidgetStep::drop:
        break;
    }
}

void NowTabState::openWar(const QString &clanTag)
{
    if (m_deps.onOpenLiveWar)
        m_deps.onOpenLiveWar(clanTag);
}

void NowTabState::openLiveRecap(const LiveWar &war)
{
    if (!m_playerTag || !m_deps.onOpenRecap)
        return;
    const live_recap::LiveRecap recap = live_recap::LiveRecap::build(war, m_clanName, m_clanTag, *m_playerTag);
    m_deps.onOpenRecap(recap.clanWar, playerName(), *m_playerTag, recap.playerWar);
}

// Prefers the loaded profile's name, then the saved entry's name, and falls back to the tag, so it
// is empty just when there is no active player.
QString NowTabState::playerName() const
{
    if (m_profile && !m_profile->name.isEmpty())
        return m_profile->name;
    if (!m_playerTag)
        return QString();
    for (const TagItem &item : m_deps.players.items()) {
        if (item.tag == *m_playerTag)
            return item.name.isEmpty() ? item.tag : item.name;
    }
    return *m_playerTag;
}
