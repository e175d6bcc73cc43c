/*
 * Keeps the state of the league page for one clan: the season's data and standings, the clan's
 * profile, and the choices made on the page. start() must run first; it connects to the store and
 * begins loading the profile and the season. Snapshots from the fetch, from storage and from later
 * store changes all pass through apply, which reads them in a worker job and lets just the newest
 * one through. After a change of state the changed signal tells views to read the getters again.
 */
#include "services/league/league_screen_state.h"

#include "core/async/worker.h"
#include "core/l10n.h"
#include "data/api_exception.h"
#include "data/league/league_store.h"
#include "data/repositories/stats_repository.h"
#include "services/usage/usage.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace {

// leagueNameOf does not take the known league's name for this id and looks at the name in the
// profile instead.
constexpr qint64 kUnranked = 48000000;

} // namespace

LeagueScreenState::LeagueScreenState(QString clanTag, QString clanName, StatsRepository &repo, SavedTagsState *saved,
                                     QObject *parent)
    : QObject(parent), m_tag(cwl_analyzer::normalizeTag(clanTag)), m_clanName(std::move(clanName)), m_repo(repo),
      m_saved(saved), m_repaint(new QTimer(this)), m_debounce(new QTimer(this))
{
    // This timer repeats and emits changed although no state has changed, so listeners must accept
    // the signal without news.
    m_repaint->setInterval(kRepaintMs);
    connect(m_repaint, &QTimer::timeout, this, &LeagueScreenState::changed);
    m_debounce->setObjectName(QStringLiteral("league-store-debounce"));
    m_debounce->setSingleShot(true);
    m_debounce->setInterval(kDebounceMs);
    connect(m_debounce, &QTimer::timeout, this, [this] { reloadFromStore(); });
}

LeagueScreenState::~LeagueScreenState()
{
    // Cut first, so that a store change set off while the watches end no longer reaches this
    // object. The watches are held through the repository and do not end with this object by
    // themselves; their functions have to be called.
    disconnect(m_storeListener);
    unsubscribeAll();
}

void LeagueScreenState::start()
{
    m_repaint->start();
    m_store = &m_repo.leagueStore();
    m_storeListener = connect(&m_store->revision(), &IntNotifier::changed, this, [this] { onStoreChanged(); });
    // The lambda captures nothing on purpose of lifetime: parameters are copied into the
    // coroutine's frame, while captures would live in the lambda object, which is gone when
    // start() returns and the coroutine may still be waiting.
    auto profile = [](QPointer<LeagueScreenState> self, StatsRepository *repo, QString tag) -> QCoro::Task<void> {
        std::optional<ClanProfile> got;
        try {
            got = co_await repo->getClanProfile(tag);
        } catch (...) {
            // Without a profile the page still works: names fall back to the standings or to the
            // name given at construction.
            co_return;
        }
        if (!self)
            co_return;
        self->m_profile = std::move(got);
        emit self->changed();
    };
    // Not awaited, so the profile and the season load side by side and neither holds up the other.
    profile(QPointer<LeagueScreenState>(this), &m_repo, m_tag);
    open();
}

QCoro::Task<void> LeagueScreenState::open()
{
    QPointer<LeagueScreenState> self(this);
    // Loading is shown just while there is no season yet; a refresh keeps the present one on
    // screen.
    m_loading = !m_data;
    m_error = nullptr;
    emit changed();
    // The stored season shows as soon as it is read, while the fresh one is fetched; the refresh
    // ends after it when the fetch brings nothing.
    std::optional<QCoro::Task<void>> cached;
    QDateTime cachedAt;
    // cached and cachedAt are captured by reference. They live in this coroutine's frame, so the
    // callback must not be called after open has finished.
    const auto onCached = [self, &cached, &cachedAt](const LeagueSnapshot &snapshot) {
        if (!self)
            return;
        cachedAt = snapshot.savedAt;
        auto show = [](QPointer<LeagueScreenState> self, LeagueSnapshot snapshot) -> QCoro::Task<void> {
            if (co_await self->apply(std::move(snapshot)) && self)
                emit self->changed();
        };
        // The task is kept rather than dropped, so that open can wait for the stored season's read
        // further down.
        cached.emplace(show(self, snapshot));
    };
    LeagueOpen result = co_await m_repo.openLeague(m_tag, onCached);
    if (!self)
        co_return;
    bool applied = false;
    // A failed fetch gives the stored season back: it is read once.
    const bool storedAgain = cached && result.snapshot && result.snapshot->savedAt == cachedAt;
    if (result.snapshot && !storedAgain) {
        m_error = nullptr;
        applied = co_await apply(std::move(*result.snapshot));
    } else if (cached) {
        co_await *cached;
    }
    if (!self)
        co_return;
    // A fresh snapshot that does not read is the error shown.
    const std::exception_ptr readError = result.snapshot ? m_error : nullptr;
    m_loading = false;
    // applied covers the snapshot read in the first branch above, not the stored one. A stored
    // season on screen therefore does not hide the answer that the clan is not in a league,
    // although apply had cleared the flag.
    m_notInLeague = result.notInLeague && !applied;
    m_error = readError ? readError : result.error;
    emit changed();
}

QCoro::Task<bool> LeagueScreenState::apply(LeagueSnapshot snapshot)
{
    QPointer<LeagueScreenState> self(this);
    // Each call takes a number, and a later call makes the earlier ones stale. If read 4 is still
    // running when a store reload starts read 5, read 4 finds m_applied at 5 and drops its data,
    // or its error.
    const int given = ++m_applied;
    struct Read {
        CwlData data;
        QList<CwlStanding> standings;
    };
    // The job owns its snapshot and reads no member, so it can go on even if this object is
    // destroyed meanwhile.
    const auto read = [snapshot = std::move(snapshot)] {
        CwlData data = CwlData::fromRaw(snapshot.group, snapshot.wars);
        QList<CwlStanding> standings = CwlAnalyzer::standings(data);
        return std::make_shared<Read>(Read{std::move(data), std::move(standings)});
    };
    std::shared_ptr<Read> out;
    try {
        out = co_await worker::run(read);
    } catch (...) {
        if (self && given == m_applied)
            m_error = std::current_exception();
        co_return false;
    }
    if (!self || given != m_applied)
        co_return false;
    // Standings and data are replaced together, after the checks, because the standings were
    // computed from exactly this data.
    m_standings = std::move(out->standings);
    m_data = std::move(out->data);
    m_notInLeague = false;
    // Has to follow the assignment of m_data, from which it takes the clans to watch.
    syncWatch();
    co_return true;
}

void LeagueScreenState::syncWatch()
{
    QStringList tags;
    if (m_data) {
        for (const CwlGroupClan &c : m_data->group().clans)
            tags << c.tag;
    }
    // Sorted so that the same clans in another order give the same key, and the running watches
    // are kept instead of being ended and begun again.
    std::sort(tags.begin(), tags.end());
    const QString key = tags.join(QLatin1Char(','));
    if (key == m_watchKey)
        return;
    unsubscribeAll();
    m_watchKey = key;
    // The callback ignores the war it is given: the season shown here changes through apply alone.
    for (const QString &t : tags)
        m_unsubscribes.append(m_repo.watchLiveWar(t, [](const LiveWar &) {}));
}

void LeagueScreenState::unsubscribeAll()
{
    // The list is emptied before the functions are called, so each runs once, even if one of them
    // leads back here or the destructor comes later.
    const QList<std::function<void()>> all = std::exchange(m_unsubscribes, {});
    for (const auto &off : all) {
        if (off)
            off();
    }
}

void LeagueScreenState::onStoreChanged()
{
    // Each store change starts the wait again, so a burst of changes ends in a single reload after
    // the last of them.
    m_debounce->start();
}

QCoro::Task<void> LeagueScreenState::reloadFromStore()
{
    if (!m_store)
        co_return;
    QPointer<LeagueScreenState> self(this);
    std::optional<LeagueSnapshot> snapshot;
    try {
        snapshot = co_await m_store->load(m_tag);
    } catch (...) {
        // A load that fails or finds nothing leaves the season on screen as it is and sets no
        // error.
        co_return;
    }
    if (!self || !snapshot)
        co_return;
    if (co_await apply(std::move(*snapshot)) && self)
        emit changed();
}

int LeagueScreenState::shownRound() const
{
    // A chosen round wins over the current one, and apply does not reset it, so it survives new
    // snapshots.
    if (m_selectedRound)
        return *m_selectedRound;
    return m_data ? m_data->currentRound() : 0;
}

void LeagueScreenState::chooseRound(int round)
{
    m_selectedRound = round;
    emit changed();
}

void LeagueScreenState::setPlayersFilter(const QString &filter)
{
    // A new filter folds the player list again. No signal is sent here: the callers emit changed
    // once the state is complete.
    m_playersFilter = filter;
    m_showAll = false;
}

void LeagueScreenState::choosePlayersClan(const QString &filter)
{
    setPlayersFilter(filter);
    emit changed();
}

void LeagueScreenState::chooseStandingsClan(const QString &clanTag)
{
    setPlayersFilter(clanTag);
    // changed goes out before the request to reveal, so directly connected views have the new
    // filter when the players section is brought into view.
    emit changed();
    emit revealRequested(SectionId::players);
}

void LeagueScreenState::chooseSort(CwlPlayerSort sort)
{
    m_sort = sort;
    emit changed();
}

void LeagueScreenState::toggleShowAll()
{
    m_showAll = !m_showAll;
    emit changed();
}

QCoro::Task<void> LeagueScreenState::refresh()
{
    // Differs from retry just in the usage action recorded; both then run open.
    Usage::instance().action(QStringLiteral("pull_refresh"), QStringLiteral("other"));
    co_await open();
}

QCoro::Task<void> LeagueScreenState::retry()
{
    Usage::instance().action(QStringLiteral("retry"), QStringLiteral("cwl"));
    co_await open();
}

QCoro::Task<bool> LeagueScreenState::registerClan()
{
    QPointer<LeagueScreenState> self(this);
    bool leagueOnly = false;
    try {
        leagueOnly = co_await m_repo.registerClanWars(m_tag);
    } catch (const ApiException &e) {
        // The 403 answer is the one case that returns false, with a notice that the war log is
        // private. Other failures return true, as success does, and show no notice.
        if (e.statusCode() == 403) {
            if (self) {
                emit self->notice(L10n::tr("O registro de guerra de ", "The war log of ", "El registro de guerra de ") +
                                      profileOrGivenName() +
                                      L10n::tr(" está privado.", " is private.", " es privado."),
                                  kNoticeMs);
            }
            co_return false;
        }
        co_return true;
    } catch (...) {
        co_return true;
    }
    if (leagueOnly && self)
        emit self->privateLogLeagueOnly();
    co_return true;
}

QString LeagueScreenState::errorText() const
{
    if (!m_error)
        return {};
    QString text;
    // Rethrowing is how the stored exception's type is found out. An exception of neither named
    // type leaves the text empty.
    try {
        std::rethrow_exception(m_error);
    } catch (const ApiException &e) {
        text = e.toString();
    } catch (const std::exception &e) {
        text = QString::fromUtf8(e.what());
    } catch (...) {
    }
    return text;
}

std::optional<QString> LeagueScreenState::leagueNameOf(const ClanProfile &profile)
{
    // A known league gives its own name. Otherwise the profile's name is used, unless it is blank
    // or "unranked" in any case: " Unranked " gives no league at all.
    if (const CwlLeague *known = CwlLeagues::byId(profile.warLeagueId); known && profile.warLeagueId != kUnranked)
        return known->name();
    const QString name = profile.warLeagueName.trimmed();
    if (name.isEmpty() || name.toLower() == QStringLiteral("unranked"))
        return std::nullopt;
    return name;
}

const CwlLeague *LeagueScreenState::league() const
{
    return m_profile ? CwlLeagues::byId(m_profile->warLeagueId) : nullptr;
}

std::optional<QString> LeagueScreenState::leagueName() const
{
    return m_profile ? leagueNameOf(*m_profile) : std::nullopt;
}

std::optional<QString> LeagueScreenState::leagueIconUrl() const
{
    // A league name exists just when m_profile is set, so the profile can be read here without
    // another test. An unranked clan gets no icon, even if its profile carries one.
    return leagueName() ? m_profile->warLeagueIconUrl : std::nullopt;
}

std::optional<CwlStanding> LeagueScreenState::ownStanding() const
{
    if (!m_data)
        return std::nullopt;
    for (const CwlStanding &s : m_standings) {
        // m_tag was normalised in the constructor, so this plain comparison needs the standings'
        // tags in that same form.
        if (s.clan.tag == m_tag)
            return s;
    }
    return std::nullopt;
}

QString LeagueScreenState::displayName() const
{
    // The season's own name comes first, then the profile's; an empty name counts as missing and
    // the next source is tried.
    if (const auto own = ownStanding(); own && !own->clan.name.isEmpty())
        return own->clan.name;
    if (m_profile && !m_profile->name.isEmpty())
        return m_profile->name;
    return m_clanName;
}

std::optional<QString> LeagueScreenState::badgeUrl() const
{
    if (const auto own = ownStanding(); own && own->clan.badge)
        return own->clan.badge;
    return m_profile ? m_profile->badgeUrl : std::nullopt;
}

QString LeagueScreenState::profileOrGivenName() const
{
    // Skips the standings, unlike displayName, so the private log notice can use a different name
    // from the page's title.
    if (m_profile && !m_profile->name.isEmpty())
        return m_profile->name;
    return m_clanName;
}

std::optional<QString> LeagueScreenState::usageResult() const
{
    // Data on screen counts as "ok" even while a refresh runs or after one failed. Without data
    // there is no result until loading has ended.
    if (m_data)
        return QStringLiteral("ok");
    if (m_loading)
        return std::nullopt;
    return m_notInLeague ? QStringLiteral("empty") : QStringLiteral("error");
}
