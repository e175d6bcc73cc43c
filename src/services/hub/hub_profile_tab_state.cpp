/*
 * Runs one tab of the profile hub, for clans or for players: it turns the active tag and the
 * filters into a request, reads it and publishes the result as the shown data. load() names each
 * request with a key, shows what the cache has, then starts runFetch; silentRefresh() takes the
 * same path without clearing the page. Every coroutine that outlives its call holds a QPointer to
 * the state and asks stands() after an await before touching it. The key is compared again before
 * a late answer may change filters or page. Around this sit the actions that open clans and
 * members, the question about a player's clans, and the scope texts.
 */
#include "services/hub/hub_profile_tab_state.h"

#include "core/async/wait_at_most.h"
#include "core/format.h"
#include "core/l10n.h"
#include "core/tag_form.h"
#include "core/time/clock.h"
#include "data/api_exception.h"
#include "data/hub/hub_read_options.h"
#include "services/hub/hub_shell.h"
#include "services/hub/private_war_log_text.h"
#include "services/live/live_hub_state.h"
#include "services/live/live_war_source.h"
#include "services/usage/usage.h"
#include "state/active_clan_sync.h"
#include "state/filter_state.h"
#include "state/saved_tags_state.h"

#include <QTimer>

namespace {

// Holds the place of an unset filter in the load key, so that the parts after it keep their
// positions.
const QString kNullPart = QStringLiteral("null");

// Drops the time of day, so two periods that differ only within their days give the same key.
QString dayText(const QDateTime &t)
{
    return t.date().toString(Qt::ISODate);
}

// A missing store gives an empty list, which lets resolveClans pass m_deps.clans without a check.
QStringList savedTagsOf(const SavedTagsState *store)
{
    QStringList tags;
    if (!store)
        return tags;
    for (const TagItem &item : store->items())
        tags.append(item.tag);
    return tags;
}

// Takes the place of the profile read for a group of clans, so runFetch awaits a task in both
// cases.
QCoro::Task<std::optional<ClanProfile>> noClanProfile()
{
    co_return std::nullopt;
}

// Wraps a value already at hand in a finished task, the form SharedTask is built from.
template <typename T>
QCoro::Task<T> readyTask(T value)
{
    co_return value;
}

// The period holds no war and no attack (clan summary, else player summary).
bool countsNothing(const HomeData &data)
{
    if (data.clanSummary)
        return data.clanSummary->metrics.wars < 1 && data.clanSummary->metrics.attacks < 1;
    if (data.playerSummary)
        return data.playerSummary->metrics.wars < 1 && data.playerSummary->metrics.attacks < 1;
    // Without a summary nothing is known about the period, so it does not count as empty and
    // cannot trigger the month fallback.
    return false;
}

} // namespace

// The live board exists only on the clan tab and only with a shell. It reads from the source given
// in the deps, or else from one made here over the shell's repository and owned by this state.
HubProfileTabState::HubProfileTabState(HubProfileTabDeps deps, QObject *parent)
    : LiveHubTab(parent), m_deps(std::move(deps))
{
    if (m_deps.isClan && m_deps.shell)
        connect(m_deps.shell, &HubShell::compareRequestChanged, this, &HubProfileTabState::onCompareRequest);
    if (m_deps.isClan && m_deps.shell) {
        LiveWarSource *source = m_deps.liveSource;
        if (!source) {
            m_ownLiveSource = std::make_unique<RepositoryLiveSource>(m_deps.shell->repository());
            source = m_ownLiveSource.get();
        }
        m_liveHub = new LiveHubState(
            LiveHubDeps{*this, m_deps.tags, m_deps.players, m_deps.filters, m_deps.shell, *source}, this);
    }
}

// The board is a QObject child, which the base destructor would delete only after the members,
// m_ownLiveSource among them, are gone. Hence the explicit delete here.
HubProfileTabState::~HubProfileTabState()
{
    // The board's cards and scan read the source: they go first.
    delete m_liveHub;
}

// Does nothing without a board or after dispose().
void HubProfileTabState::startLive()
{
    if (m_liveHub && m_mounted)
        m_liveHub->start();
}

// The board hears of every call, but the refresh runs only on the change from inactive to active;
// repeating true does nothing more.
void HubProfileTabState::setActive(bool active)
{
    const bool turnedOn = active && !m_active;
    m_active = active;
    if (m_liveHub)
        m_liveHub->setVisible(active);
    if (!turnedOn)
        return;
    silentRefresh();
    // Forgetting the last question lets maybeAskPlayerClans ask about the same player and scope
    // again on this visit.
    m_askedClansKey.reset();
}

// From here on stands() is false, so coroutines still waiting drop their results even though the
// object is alive.
void HubProfileTabState::dispose()
{
    m_mounted = false;
    if (m_liveHub)
        m_liveHub->dispose();
}

// The check for use after each co_await: the pointer is null once the object is destroyed, and
// m_mounted covers the time between dispose() and destruction.
bool HubProfileTabState::stands(const QPointer<HubProfileTabState> &self)
{
    return self && self->m_mounted;
}

void HubProfileTabState::setShownData(std::optional<HomeData> data)
{
    // A refresh that brings what is shown (the cache read again) builds no page.
    if (data == m_shownData)
        return;
    m_shownData = std::move(data);
    emit shownDataChanged();
}

// The clans whose wars count. On the clan tab an open comparison narrows them to the active clan
// alone, so a group is not set against a single clan; otherwise the filters decide. On the player
// tab the active clan comes from the clan store, which may be missing.
std::optional<QStringList> HubProfileTabState::resolveClans() const
{
    const std::optional<QString> active = m_deps.tags.activeTag();
    if (m_deps.isClan) {
        if (m_compareTag && active && !active->isEmpty())
            return QStringList{*active};
        return m_deps.filters.resolveClans(active, true, savedTagsOf(&m_deps.tags));
    }
    const std::optional<QString> activeClan = m_deps.clans ? m_deps.clans->activeTag() : std::nullopt;
    return m_deps.filters.resolveClans(activeClan, false, savedTagsOf(m_deps.clans));
}

// Joins everything that changes the answer into one text, the identity of a load. With no
// modality, team size 15 and the scope #A and #B, those parts read null, 15 and #A,#B. An absent
// scope and an empty one both give ALL. The language is a part too, so a change of language counts
// as a new load.
QString HubProfileTabState::keyFor(const QString &tag, const std::optional<QStringList> &scope) const
{
    const FilterState &f = m_deps.filters;
    QStringList parts;
    parts << tag << f.preset << dayText(f.period.from()) << dayText(f.period.to())
          << (f.modality ? modality::name(*f.modality) : kNullPart)
          << (f.teamSize ? QString::number(*f.teamSize) : kNullPart) << war_type_filter::name(f.warType)
          << (scope && !scope->isEmpty() ? scope->join(QLatin1Char(',')) : QStringLiteral("ALL")) << L10n::lang();
    if (f.compareEnabled)
        parts << QStringLiteral("compare") << dayText(f.comparePeriod().from()) << dayText(f.comparePeriod().to());
    else
        parts << QStringLiteral("single");
    return parts.join(QLatin1Char('|'));
}

// Copies the filters into a value of its own, so a read under way is not affected when they
// change. For a clan the scope overrides the tag: #C with the scope #A,#B becomes a group request
// under #A. A player keeps the given tag, and the scope only limits the wars.
HubProfileTabState::Request HubProfileTabState::requestFor(const QString &tag,
                                                           const std::optional<QStringList> &scope) const
{
    const FilterState &f = m_deps.filters;
    Request r;
    r.tag = tag;
    r.scope = scope;
    if (m_deps.isClan) {
        r.group = scope && scope->size() >= 2;
        if (scope && !scope->isEmpty())
            r.tag = scope->first();
    }
    r.period = f.period;
    if (f.compareEnabled)
        r.comparePeriod = f.comparePeriod();
    r.modality = f.modality;
    r.teamSize = f.teamSize;
    r.warType = f.warType;
    return r;
}

SharedTask<HomeData> HubProfileTabState::load(const QString &tag, bool forceRefresh)
{
    const QString key = keyFor(tag, resolveClans());
    // Repeated calls with an unchanged key share one read, finished or not. A forced call starts a
    // new one.
    if (m_loadFuture.isValid() && key == m_loadKey && !forceRefresh)
        return m_loadFuture;
    // Set before the fetch starts, because the key is what marks older answers as outdated.
    m_loadKey = key;
    // A forced reload leaves the page as it is until new data arrives; only a normal load replaces
    // it with the cached data or clears it.
    if (!forceRefresh)
        tryPreloadCache(tag);
    m_loadFuture = SharedTask<HomeData>(chainLoad(QPointer(this), fetch(tag, forceRefresh), key));
    return m_loadFuture;
}

// Lets the result pass to whoever awaits the load, even when the state is gone; only the month
// fallback needs the state. An exception from the fetch goes on to those awaiting.
QCoro::Task<HomeData> HubProfileTabState::chainLoad(QPointer<HubProfileTabState> self,
                                                    QCoro::Task<HomeData> fetch, QString key)
{
    HomeData data = co_await std::move(fetch);
    if (stands(self))
        self->maybeUseLast30Days(data, key);
    co_return data;
}

// Fills the page before the network answers. It uses the same request as the fetch, so the cached
// summary belongs to the same filters and scope.
void HubProfileTabState::tryPreloadCache(const QString &tag)
{
    const Request r = requestFor(tag, resolveClans());
    HubCacheQuery q{r.tag, r.period, r.scope.value_or(QStringList()), r.comparePeriod, r.modality, r.teamSize,
                    r.warType};
    if (m_deps.isClan) {
        if (auto summary = m_deps.source->immediateClanSummary(q)) {
            // A group has no single profile, so its cached page is built from the summary alone.
            const std::optional<ClanProfile> profile =
                r.group ? std::nullopt : m_deps.source->memoryClanProfile(r.tag);
            setShownData(buildClanHomeData(r.tag, *summary, profile, r.scope));
            return;
        }
    } else if (auto summary = m_deps.source->immediatePlayerSummary(q)) {
        setShownData(buildPlayerHomeData(tag, *summary, m_deps.source->memoryPlayerProfile(tag), r.scope));
        return;
    }
    // A new key never shows the previous clan's or player's data.
    setShownData(std::nullopt);
}

// The compared side ignores the filters' clan scope: a compared clan is its own scope, and a
// compared player has none, so all of that player's clans count.
QCoro::Task<HomeData> HubProfileTabState::fetch(QString tag, bool forceRefresh, bool isComparison)
{
    std::optional<QStringList> scope;
    if (!isComparison)
        scope = resolveClans();
    else if (m_deps.isClan)
        scope = QStringList{tag};
    return runFetch(QPointer(this), m_deps.source, requestFor(tag, scope), m_deps.isClan, forceRefresh,
                    isComparison);
}

// Takes the source as a shared pointer and the request by value, so the reads can finish after the
// state is gone. The state is touched only after stands(). A comparison skips the stale time and
// the series, which belong to the main side.
QCoro::Task<HomeData> HubProfileTabState::runFetch(QPointer<HubProfileTabState> self,
                                                   std::shared_ptr<HubProfileSource> source, Request r, bool isClan,
                                                   bool forceRefresh, bool isComparison)
{
    const QStringList clanTags = r.scope.value_or(QStringList());
    if (isClan) {
        // Started first and awaited after the summary: the two run at the same time.
        QCoro::Task<std::optional<ClanProfile>> profileTask =
            r.group ? noClanProfile() : source->clanProfile(r.tag, forceRefresh);
        QCoro::Task<ClanSummary> summaryTask = source->clanSummary(
            r.tag, r.period, hub_read_options::summary<ClanSummaryOptions>(r, clanTags, forceRefresh));
        const ClanSummary summary = co_await std::move(summaryTask);
        const std::optional<ClanProfile> profile = co_await std::move(profileTask);
        // A state gone while the summary was read asks for nothing more: its source may be gone too.
        if (!isComparison && stands(self)) {
            // Asked after the summary and profile were read, for every clan of the scope, or for
            // the tag alone when there is no scope.
            self->m_staleSince = source->staleSince(clanTags.isEmpty() ? QStringList{r.tag} : clanTags);
            QCoro::Task<HubSeries> series = waitAtMost(
                source->clanSeries(r.tag, r.period,
                                   hub_read_options::performance<ClanPerformanceOptions>(r, clanTags, false)),
                kSeriesWaitMs, HubSeries());
            // The series itself is dropped; the await only holds the result back until the series
            // has answered or kSeriesWaitMs has passed.
            co_await std::move(series);
        }
        // Awaiters still get their data when the state is gone: it is then built without the saved
        // tag stores, which belonged to the state.
        if (!stands(self))
            co_return home_data::buildClan(r.tag, summary, profile, r.scope, nullptr, nullptr);
        co_return self->buildClanHomeData(r.tag, summary, profile, r.scope);
    }
    // The player's path mirrors the clan's: both reads are started before the first await, and the
    // scope is passed on as the clans to count.
    QCoro::Task<std::optional<PlayerProfile>> profileTask = source->playerProfile(r.tag, forceRefresh);
    QCoro::Task<PlayerSummary> summaryTask = source->playerSummary(
        r.tag, r.period, hub_read_options::summary<PlayerSummaryOptions>(r, clanTags, forceRefresh));
    const PlayerSummary summary = co_await std::move(summaryTask);
    const std::optional<PlayerProfile> profile = co_await std::move(profileTask);
    if (!isComparison && stands(self)) {
        self->m_staleSince = source->staleSince(QStringList{r.tag});
        QCoro::Task<HubSeries> series = waitAtMost(
            source->playerSeries(r.tag, r.period,
                                 hub_read_options::performance<PlayerPerformanceOptions>(r, clanTags, false)),
            kSeriesWaitMs, HubSeries());
        co_await std::move(series);
    }
    if (!stands(self))
        co_return home_data::buildPlayer(r.tag, summary, profile, r.scope, nullptr);
    co_return self->buildPlayerHomeData(r.tag, summary, profile, r.scope);
}

// Switches an empty month to the filters' fallback period. It acts only for the load that is still
// current on the tab in view, so a late answer for an earlier selection cannot change the filters,
// and only while the month preset is chosen.
void HubProfileTabState::maybeUseLast30Days(const HomeData &data, const QString &key)
{
    if (!m_mounted || !m_active || m_loadKey != key)
        return;
    if (m_deps.filters.preset != FilterState::kPresetMonth || !countsNothing(data))
        return;
    m_deps.filters.applyMonthFallback();
}

// Reads the active tag again behind the page shown. Calls closer together than kSilentRefreshGapMs
// are skipped; the time is noted at the start, so a failed refresh also holds back the next one.
void HubProfileTabState::silentRefresh()
{
    const std::optional<QString> tag = m_deps.tags.activeTag();
    if (!tag)
        return;
    const QDateTime now = Clock::current().now();
    if (m_lastSilentRefresh && m_lastSilentRefresh->msecsTo(now) < kSilentRefreshGapMs)
        return;
    m_lastSilentRefresh = now;
    runSilentRefresh(QPointer(this), fetch(*tag), *tag, m_loadKey);
}

QCoro::Task<void> HubProfileTabState::runSilentRefresh(QPointer<HubProfileTabState> self,
                                                       QCoro::Task<HomeData> fetch, QString tag, QString key)
{
    std::optional<HomeData> data;
    try {
        data.emplace(co_await std::move(fetch));
    } catch (...) {
        // A failed refresh is silent: the page and the load future stay as they were.
        co_return;
    }
    // The user may have changed the tag or the filters during the read; the answer then belongs to
    // another page and is dropped.
    if (!stands(self) || self->m_deps.tags.activeTag() != tag || self->m_loadKey != key)
        co_return;
    // Later load() calls with this key now get the refreshed data instead of the older result. The
    // copy has to be taken before data is moved into the page below.
    self->m_loadFuture = SharedTask<HomeData>(readyTask(*data));
    self->setShownData(std::move(data));
}

// Tells the caller whether to go on and save the clan. A 403 shows the private log text and stops;
// any other failure is ignored, so the clan can still be opened. It also gives false when the
// state is gone.
QCoro::Task<bool> HubProfileTabState::registerClan(QPointer<HubProfileTabState> self,
                                                    std::shared_ptr<HubProfileSource> source, QString tag, QString name)
{
    try {
        QCoro::Task<bool> registration = source->registerClanWars(tag);
        const bool leagueOnly = co_await std::move(registration);
        if (leagueOnly && stands(self))
            emit self->privateWarLogLeagueNoticeRequested();
    } catch (const ApiException &e) {
        if (e.statusCode() == 403) {
            if (stands(self))
                emit self->snackBarRequested(privateWarLogText(name), kNoticeMs);
            co_return false;
        }
    } catch (...) {
    }
    co_return stands(self);
}

// Registers an opponent's wars, then saves the clan and scrolls to the top.
QCoro::Task<void> HubProfileTabState::viewOpponent(QString tag, QString name)
{
    const QString normalized = tag_form::request(tag);
    // The request form of a blank text is "#" alone.
    if (normalized.size() < 2)
        co_return;
    QPointer<HubProfileTabState> self(this);
    // Checked before the registration, so a full list ends with the notice and without a request.
    if (!m_deps.tags.canAdd(normalized)) {
        emit snackBarRequested(TagLimitReached(SavedTagsState::kClanMaxItems).toString(), kNoticeMs);
        co_return;
    }
    QCoro::Task<bool> registration = registerClan(self, m_deps.source, normalized, name);
    // True also means that the state still stands, so self is used below without another check.
    if (!co_await std::move(registration))
        co_return;
    self->m_deps.tags.add(normalized, name, 0, QString(), false);
    emit self->scrollToTopRequested(kScrollTopMs);
}

// The war data gives only a name here, so the tag comes from a search. A hit must match the whole
// name, apart from case and outer spaces: "red " finds "Red" but not "Red Two". Of several clans
// with the same name the first hit wins.
QCoro::Task<void> HubProfileTabState::openClanByName(QString name)
{
    QPointer<HubProfileTabState> self(this);
    const QString wanted = name.trimmed().toLower();
    std::optional<SearchHit> hit;
    try {
        const QList<SearchHit> hits = co_await m_deps.source->searchClans(name);
        for (const SearchHit &h : hits) {
            if (h.name.trimmed().toLower() == wanted) {
                hit = h;
                break;
            }
        }
    } catch (...) {
        // A failed search ends like one without a match, with the notice below.
        hit.reset();
    }
    if (!stands(self))
        co_return;
    if (!hit) {
        emit self->snackBarRequested(
            L10n::tr(QStringLiteral("O clã ") + name + QStringLiteral(" ainda não tem dados no app."),
                     QStringLiteral("The clan ") + name + QStringLiteral(" has no data in the app yet."),
                     QStringLiteral("El clan ") + name + QStringLiteral(" aún no tiene datos en la app.")),
            kNoticeMs);
        co_return;
    }
    if (LiveHubState *live = self->m_liveHub)
        co_await live->openLiveClan(hit->tag, hit->name);
    // Asked again because the state may have gone while the live clan was opening.
    if (stands(self))
        emit self->scrollToTopRequested(kScrollTopMs);
}

// Saves the member if the list does not hold the tag yet, with an empty name since only the tag is
// known, and then asks for the selection.
void HubProfileTabState::openWarMember(const QString &tag)
{
    const QString normalized = tag_form::request(tag);
    // A member without a tag opens nobody.
    if (normalized == QLatin1String("#"))
        return;
    bool saved = false;
    for (const TagItem &item : m_deps.players.items())
        saved = saved || item.tag == normalized;
    if (!saved)
        m_deps.players.add(normalized, QString(), 0, QString(), false);
    emit selectPlayerRequested(normalized);
}

// Adds the saved tag stores to the build, which the static path of runFetch has to do without.
HomeData HubProfileTabState::buildClanHomeData(const QString &tag, const ClanSummary &summary,
                                               const std::optional<ClanProfile> &profile,
                                               const std::optional<QStringList> &scope)
{
    return home_data::buildClan(tag, summary, profile, scope, &m_deps.tags, &m_deps.players);
}

HomeData HubProfileTabState::buildPlayerHomeData(const QString &tag, const PlayerSummary &summary,
                                                 const std::optional<PlayerProfile> &profile,
                                                 const std::optional<QStringList> &scope)
{
    return home_data::buildPlayer(tag, summary, profile, scope, &m_deps.tags);
}

// Forces the read, since load() would otherwise hand back the failed future for the same key.
void HubProfileTabState::retryCurrent()
{
    const std::optional<QString> tag = m_deps.tags.activeTag();
    if (!tag)
        return;
    Usage::instance().action(QStringLiteral("retry"), m_deps.isClan ? QStringLiteral("clan") : QStringLiteral("player"));
    m_loadKey.clear();
    load(*tag, true);
    emit loadRestarted();
}

// Reads both sides again, the compared one only while a comparison is open. The forced load keeps
// the old page visible meanwhile.
void HubProfileTabState::reloadAfterEdit()
{
    const std::optional<QString> tag = m_deps.tags.activeTag();
    if (!m_mounted || !tag)
        return;
    load(*tag, true);
    if (m_compareTag)
        loadCompare(*m_compareTag, true);
    emit loadRestarted();
}

// Decides whether to ask a player without wars in the chosen clans which clans to count instead.
// It applies only to the active player tab, with a limited scope and no comparison.
void HubProfileTabState::maybeAskPlayerClans(const HomeData &data)
{
    if (m_deps.isClan || !m_active || m_deps.filters.allClans || m_compareTag)
        return;
    const std::optional<QString> player = m_deps.tags.activeTag();
    if (!player || !data.playerSummary)
        return;
    const std::optional<QStringList> scope = resolveClans();
    if (!scope || scope->isEmpty())
        return;
    const QString key = *player + QLatin1Char('|') + scope->join(QLatin1Char(','));
    if (m_askedClansKey == key)
        return;
    // Noted before the wars are looked at, so each player and scope is considered once until the
    // tab is entered again or either of them changes.
    m_askedClansKey = key;
    if (data.playerSummary->metrics.wars >= 1)
        return;
    const QPointer<HubProfileTabState> self(this);
    // Leaves the current call first and runs from the event loop. With this as context, the timer
    // does not fire once the state is destroyed. The load key is the one in force when it fires.
    QTimer::singleShot(0, this, [self, data, scope = *scope] {
        if (stands(self))
            self->askPlayerClans(data, scope, self->m_loadKey);
    });
}

// Fetches the player's clans, lets m_playerClansAsker put the question and applies the choice to
// the filters. A failed read asks nothing.
QCoro::Task<void> HubProfileTabState::askPlayerClans(HomeData data, QStringList scope, QString key)
{
    const QPointer<HubProfileTabState> self(this);
    const FilterState &f = m_deps.filters;
    QList<PlayerClan> clans;
    try {
        QCoro::Task<QList<PlayerClan>> request =
            m_deps.source->playerClans(data.tag, f.period, f.modality, f.teamSize, f.warType);
        clans = co_await std::move(request);
    } catch (...) {
        co_return;
    }
    // Everything that made the question fitting is checked again after the wait, since the tab,
    // the filters or the comparison may have changed.
    if (clans.isEmpty() || !stands(self) || !self->m_active || self->m_loadKey != key || self->m_compareTag)
        co_return;
    // A refresh may have brought wars in the meantime, which leaves nothing to ask.
    if (self->m_shownData && self->m_shownData->playerSummary && self->m_shownData->playerSummary->metrics.wars >= 1)
        co_return;
    if (!self->m_playerClansAsker)
        co_return;
    QStringList names;
    for (const QString &tag : scope) {
        const QString normalized = tag_form::request(tag);
        // The tag stands in for the name when the clan is not saved or was saved without one.
        QString name = normalized;
        if (self->m_deps.clans) {
            for (const TagItem &item : self->m_deps.clans->items()) {
                if (item.tag == normalized && !item.name.trimmed().isEmpty())
                    name = item.name.trimmed();
            }
        }
        names.append(name);
    }
    PlayerClansPrompt prompt;
    prompt.playerName = data.name;
    prompt.scopeText = names.join(QStringLiteral(", "));
    prompt.clans = clans;
    const QString current = data.playerSummary ? data.playerSummary->clanTag.trimmed() : QString();
    if (!current.isEmpty())
        prompt.currentClanTag = tag_form::request(current);
    QCoro::Task<std::optional<QStringList>> asked = self->m_playerClansAsker(prompt);
    const std::optional<QStringList> chosen = co_await std::move(asked);
    // No answer and an empty choice both leave the filters unchanged.
    if (!stands(self) || !chosen || chosen->isEmpty())
        co_return;
    co_await self->m_deps.filters.setClanSelectionMode(false, *chosen);
}

// Two or more selected clans use the text of clanScopeName as it stands; a single one gets the
// "Clan:" prefix. An empty name falls back to the general label.
QString HubProfileTabState::scopeLabel() const
{
    QString name;
    if (m_deps.clans) {
        name = clanScopeName(m_deps.filters, *m_deps.clans, [](int count) {
            return L10n::tr(QStringLiteral("%1 clãs agrupados"), QStringLiteral("%1 grouped clans"),
                            QStringLiteral("%1 clanes agrupados"))
                .arg(count);
        });
    }
    if (name.isEmpty())
        return L10n::tr(QStringLiteral("Clã ativo"), QStringLiteral("Active clan"), QStringLiteral("Clan activo"));
    if (m_deps.filters.selectedClans.size() >= 2)
        return name;
    return L10n::tr(QStringLiteral("Clã: %1"), QStringLiteral("Clan: %1"), QStringLiteral("Clan: %1")).arg(name);
}

// Selected clans are enough by themselves; without them an active clan is needed.
bool HubProfileTabState::clanScopeSelected() const
{
    const FilterState &f = m_deps.filters;
    return !f.allClans && (!f.selectedClans.isEmpty() || (m_deps.clans && m_deps.clans->activeTag()));
}

bool HubProfileTabState::allScopeSelected() const
{
    return m_deps.filters.allClans || !(m_deps.clans && m_deps.clans->activeTag());
}

// Acts only when the scope is all clans or a selection; otherwise the filters already follow the
// active clan and are not touched.
void HubProfileTabState::chooseClanScope()
{
    FilterState &f = m_deps.filters;
    if (f.allClans || !f.selectedClans.isEmpty())
        f.setClanSelectionMode(false, std::nullopt);
}

void HubProfileTabState::chooseAllScope()
{
    if (!m_deps.filters.allClans)
        m_deps.filters.setClanSelectionMode(true);
}

// Tells a player's reader that the numbers come from other clans than the player's own. With the
// player in Red, the scope "red" gives no text, while Blue, or Red together with Blue, does.
std::optional<QString> HubProfileTabState::scopeMismatchText() const
{
    if (m_deps.isClan || m_deps.filters.allClans)
        return std::nullopt;
    const std::optional<TagItem> player = m_deps.tags.activeItem();
    const QString playerClan = player ? player->clanName.trimmed() : QString();
    if (playerClan.isEmpty())
        return std::nullopt;
    QStringList scopeTags;
    for (const QString &tag : m_deps.filters.selectedClans)
        scopeTags.append(tag_form::store(tag));
    // The active clan counts as the scope only when none is selected, as the selection has
    // priority.
    if (scopeTags.isEmpty() && m_deps.clans && m_deps.clans->activeTag())
        scopeTags.append(*m_deps.clans->activeTag());
    QStringList names;
    if (m_deps.clans) {
        for (const TagItem &item : m_deps.clans->items()) {
            if (scopeTags.contains(item.tag) && !item.name.trimmed().isEmpty())
                names.append(item.name.trimmed());
        }
    }
    // Without a saved name for any clan of the scope there is nothing to compare or to show.
    if (names.isEmpty())
        return std::nullopt;
    if (names.size() == 1 && names.first().compare(playerClan, Qt::CaseInsensitive) == 0)
        return std::nullopt;
    // Both texts go into one arg() call, which fills the places in a single pass, so a clan name
    // containing "%2" stays as it is.
    return L10n::tr(QStringLiteral("Estatísticas apenas das guerras em %1. Este jogador está em %2."),
                    QStringLiteral("Stats only from wars in %1. This player is in %2."),
                    QStringLiteral("Estadísticas solo de las guerras en %1. Este jugador está en %2."))
        .arg(names.join(QStringLiteral(", ")), playerClan);
}

// Shows the hour alone for today and adds the date for any other day. Both times are compared as
// local dates: 23:50 seen at 00:10 gets its date, although only 20 minutes have passed.
QString HubProfileTabState::staleText(const QDateTime &time, const QDateTime &now)
{
    const QDateTime local = time.toLocalTime();
    QString text = local.toString(QStringLiteral("HH:mm"));
    if (local.date() != now.toLocalTime().date())
        text = Format::dateShort(local) + QLatin1Char(' ') + text;
    return L10n::tr(QStringLiteral("Atualizado às %1 · sem conexão"), QStringLiteral("Updated at %1 · offline"),
                    QStringLiteral("Actualizado a las %1 · sin conexión"))
        .arg(text);
}
