// The home shell's links and fast adding of tags: incoming links and widget links, the Community
// tab's profiles, the accounts sheet's add action and the lookup of the user's player's clan.

#include "services/home_shell_state.h"

#include "core/l10n.h"
#include "core/tag_form.h"
#include "core/time/clock.h"
#include "data/api_exception.h"
#include "data/models/date_period.h"
#include "data/repositories/stats_repository.h"
#include "platform/incoming_links.h"
#include "services/links/deep_link_service.h"
#include "services/tag_adder.h"
#include "services/usage/usage.h"
#include "state/filter_state.h"
#include "state/saved_tags_state.h"

#include <QRegularExpression>

#include <coroutine>
#include <memory>

namespace {

constexpr qint64 kPlayerClanRetryMs = 3000;

// Resumes its waiter once the scheduler's timer fires.
struct ShellLinkDelay {
    qint64 ms;
    // Never ready, so even a delay of 0 ms suspends and resumes from the scheduler.
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const
    {
        Scheduler::current().schedule(ms, [h] { h.resume(); });
    }
    void await_resume() const noexcept {}
};

DatePeriod linkPeriod()
{
    return DatePeriod::currentMonth(Clock::current().now());
}

} // namespace

bool HomeShellState::linkTagAccepted(const QString &tag)
{
    // Tested on the stored form: "#" and 3 to 12 characters of the alphabet. A stored "#2PY0"
    // passes, "#2P" is too short and "#ABC" fails on A and B.
    static const QRegularExpression pattern(QStringLiteral("^#[0289PYLQGRJCUV]{3,12}$"));
    return pattern.match(tag_form::store(tag)).hasMatch();
}

QString HomeShellState::linkLoadedMessage(bool isClan, const QString &tag)
{
    if (isClan)
        return L10n::tr(QStringLiteral("Clã %1 carregado automaticamente via link!").arg(tag),
                        QStringLiteral("Clan %1 automatically loaded via link!").arg(tag),
                        QStringLiteral("¡Clan %1 cargado automáticamente mediante enlace!").arg(tag));
    return L10n::tr(QStringLiteral("Jogador %1 carregado automaticamente via link!").arg(tag),
                    QStringLiteral("Player %1 automatically loaded via link!").arg(tag),
                    QStringLiteral("¡Jugador %1 cargado automáticamente mediante enlace!").arg(tag));
}

void HomeShellState::initDeepLinks()
{
    // A second call does nothing, so the callbacks are registered once.
    if (m_deepLinks)
        return;
    m_deepLinks = m_deps.links ? new DeepLinkService(*m_deps.links, this) : new DeepLinkService(this);
    // Both callbacks can run long after this method has returned, so each checks that the shell
    // still exists and is mounted before using it.
    const QPointer<HomeShellState> self(this);
    auto started = m_deepLinks->init(
        [self](const DeepLinkTarget &target) {
            // A tag outside the game's alphabet is junk: nothing is saved or sent for it.
            if (!self || !self->isMounted() || !linkTagAccepted(target.tag))
                return;
            self->usage().externalOpen(QStringLiteral("deep_link"));
            auto handled = self->handleDeepLinkTarget(target, true);
        },
        [self](const QString &kind) {
            if (!self || !self->isMounted())
                return;
            self->usage().externalOpen(QStringLiteral("widget"));
            self->openFromWidget(kind);
        });
}

void HomeShellState::openFromWidget(const QString &kind)
{
    // Live mode is closed and the tab switched before the request is made, so it arrives with the
    // Now tab already selected.
    if (m_liveMode)
        closeLive();
    if (m_selectedTab != kNowTab)
        setSelectedTab(kNowTab);
    if (kind == QLatin1String("match"))
        openEsportsSchedule();
    else
        setNowRequest(kind);
}

// Saves first and completes later: the tab switch and store.add run before the first co_await, so
// the entry appears without waiting for the network and stays when the requests below fail.
// openProfileFromCommunity passes announce as false to skip the notice.
QCoro::Task<void> HomeShellState::handleDeepLinkTarget(DeepLinkTarget target, bool announce)
{
    if (target.league) {
        openLeagueFromLink(target);
        co_return;
    }
    const QPointer<HomeShellState> self(this);
    SavedTagsState &store = target.isClan ? m_deps.clanTags : m_deps.playerTags;
    const QString tag = tag_form::store(target.tag);
    // Checked before anything changes, so a refused tag leaves the tab and the list as they were.
    if (!store.canAdd(tag)) {
        emit limitNoticeRequested(TagLimitReached(store.maxItems().value_or(SavedTagsState::kClanMaxItems)).toString());
        co_return;
    }
    setSelectedTab(target.isClan ? kClanTab : kPlayerTab);
    store.add(tag, target.name.value_or(QString()));
    if (isMounted() && announce)
        emit linkLoadedNoticeRequested(linkLoadedMessage(target.isClan, tag));
    try {
        const DatePeriod period = linkPeriod();
        if (target.isClan) {
            // The registration can outlast the shell, so stands(self) is asked before the store
            // and m_tagAdder are used again.
            co_await registerQuietly(self, tag);
            if (!stands(self))
                co_return;
            co_await self->m_tagAdder->addClanFast(store, tag, period, true);
        } else {
            co_await m_tagAdder->addPlayerFast(store, tag, period);
        }
    } catch (...) {
        // The entry is saved; its completion waits for a later visit.
    }
}

// Absorbs every failure, whereas addFromSheet lets the same call's exception reach its caller.
// self must be set on entry, because it is first tested after the wait.
QCoro::Task<void> HomeShellState::registerQuietly(QPointer<HomeShellState> self, QString tag)
{
    try {
        const bool leagueOnly = co_await self->repository().registerClanWars(tag);
        if (leagueOnly && self)
            self->reportPrivateWarLog();
    } catch (...) {
        // The service follows the clan later; the entry is kept either way.
    }
}

void HomeShellState::openLeagueFromLink(const DeepLinkTarget &target)
{
    const QPointer<HomeShellState> self(this);
    // The callback runs after this method returns, when the reference may no longer be valid, so
    // it captures its own copy with the tag normalised.
    DeepLinkTarget normalised = target;
    normalised.tag = tag_form::store(target.tag);
    // After the frame under way, like every push from a link.
    Scheduler::current().schedule(0, [self, normalised] {
        if (self && self->isMounted())
            emit self->leaguePageRequested(normalised);
    });
}

QCoro::Task<void> HomeShellState::openProfileFromCommunity(QString tag, bool isClan, std::optional<QString> name)
{
    const QString normalised = tag_form::store(tag);
    SavedTagsState &store = isClan ? m_deps.clanTags : m_deps.playerTags;
    // A saved tag takes the short way: its name is passed to the store again and its tab opens,
    // without a limit check, registration or fast add. The return right after add also ends the
    // loop before it could step through a list that add may have changed.
    for (const TagItem &item : store.items()) {
        if (item.tag == normalised) {
            store.add(normalised, name.value_or(QString()));
            setSelectedTab(isClan ? kClanTab : kPlayerTab);
            co_return;
        }
    }
    DeepLinkTarget target;
    target.tag = normalised;
    target.isClan = isClan;
    target.name = name;
    co_await handleDeepLinkTarget(target, false);
}

void HomeShellState::openAccounts(std::optional<bool> forceIsClan, bool syncClan, QString initialQuery)
{
    AccountsRequest request;
    // Without a forced kind, the Clan tab asks for clans and every other tab for players.
    request.isClan = forceIsClan.value_or(m_selectedTab == kClanTab);
    request.store = request.isClan ? &m_deps.clanTags : &m_deps.playerTags;
    // Kept so that accountsSheetClosed can tell whether the active player changed while the sheet
    // was open.
    request.activeBefore = request.store->activeTag();
    if (!request.isClan) {
        QStringList saved;
        for (const TagItem &item : m_deps.clanTags.items())
            saved.append(item.tag);
        // Turns the current filters into clan tags, then collects the names of those clans trimmed
        // and in lower case, so " Red Fox " becomes "red fox". Clans without a name are left out,
        // and no resolution gives an empty set.
        const std::optional<QStringList> resolved =
            m_deps.filters.resolveClans(m_deps.clanTags.activeTag(), true, saved);
        for (const QString &tag : resolved.value_or(QStringList())) {
            for (const TagItem &item : m_deps.clanTags.items()) {
                if (item.tag == tag && !item.name.trimmed().isEmpty())
                    request.activeClanNames.insert(item.name.trimmed().toLower());
            }
        }
    }
    // The condition groups as (isClan || activeBefore): a player sheet opened with no active
    // player is the one case named "player_search".
    request.usageName = request.isClan || request.activeBefore ? QStringLiteral("accounts")
                                                              : QStringLiteral("player_search");
    request.initialQuery = initialQuery;
    request.syncClan = syncClan;
    if (isMounted())
        emit accountsSheetRequested(request);
}

QCoro::Task<void> HomeShellState::addFromSheet(AccountsRequest request, QString text)
{
    const QPointer<HomeShellState> self(this);
    SavedTagsState *store = request.store;
    if (!store)
        co_return;
    // request.store is a raw pointer, so this guard is what shows after a wait whether the store
    // still exists.
    const QPointer<SavedTagsState> storeGuard(store);
    // Stands outside the try below, so whatever it throws reaches the caller before any request is
    // sent.
    store->ensureCanAdd(tag_form::store(text));
    if (request.isClan) {
        // A registration the service refuses (any status) or that never reaches it stops the add:
        // nothing is saved and the sheet shows why.
        const bool leagueOnly = co_await repository().registerClanWars(tag_form::store(text));
        if (leagueOnly && self)
            self->reportPrivateWarLog();
        if (!stands(self) || !storeGuard)
            co_return;
    }
    // Of the failures in here, a 404 alone is turned into a saved entry; any other exception goes
    // on to the caller.
    try {
        const DatePeriod period = linkPeriod();
        if (request.isClan) {
            co_await self->m_tagAdder->addClanFast(*store, text, period, true);
        } else {
            co_await m_tagAdder->addPlayerFast(*store, text, period);
            if (!stands(self))
                co_return;
            *request.playerAdded = true;
            // Not awaited, so the add completes while the clan lookup runs on. The playerAdded
            // flag set just before keeps accountsSheetClosed from starting a second lookup for the
            // same add.
            auto lookup = self->ensurePlayerClan(tag_form::store(text));
        }
    } catch (const ApiException &e) {
        // The service does not know the tag yet: it is saved under its own tag.
        if (e.statusCode() != 404)
            throw;
        if (storeGuard) {
            const QString tag = tag_form::store(text);
            storeGuard->add(tag, tag);
        }
    }
}

void HomeShellState::accountsSheetClosed(const AccountsRequest &request)
{
    // The lookup here covers a switch to another saved player. It needs a player sheet with
    // syncClan set, no player added, and an active tag different from the one before: reselecting
    // the same player or ending with none does nothing.
    if (request.isClan || !request.syncClan || !isMounted() || *request.playerAdded)
        return;
    const std::optional<QString> now = m_deps.playerTags.activeTag();
    if (now && now != request.activeBefore)
        auto lookup = ensurePlayerClan(*now);
}

// Brings the player's clan into the clan list: reads the profile, then selects the clan if it is
// saved, otherwise registers and adds it. Failed requests are absorbed, since the callers drop the
// task and could not handle them. The shell is checked again after each wait because it may close
// meanwhile.
QCoro::Task<void> HomeShellState::ensurePlayerClan(QString playerTag)
{
    const QPointer<HomeShellState> self(this);
    std::optional<PlayerProfile> profile;
    try {
        profile = co_await repository().getPlayerProfile(playerTag);
    } catch (...) {
        profile.reset();
    }
    // A failed request and a missing profile are treated alike: both lead to one more attempt 3000
    // ms later, and a second miss ends the lookup.
    if (!profile && self && self->isMounted()) {
        // Named: GCC 12 destroys a temporary of a co_await operand twice.
        const ShellLinkDelay pause{kPlayerClanRetryMs};
        co_await pause;
        if (!stands(self))
            co_return;
        try {
            profile = co_await self->repository().getPlayerProfile(playerTag, true);
        } catch (...) {
            profile.reset();
        }
    }
    if (!self || !self->isMounted() || !profile)
        co_return;
    const QString raw = profile->clanTag.trimmed();
    if (raw.isEmpty())
        co_return;
    const QString clanTag = tag_form::store(raw);
    SavedTagsState &clans = self->clanTags();
    for (const TagItem &item : clans.items()) {
        if (item.tag == clanTag) {
            if (clans.activeTag() != clanTag)
                clans.select(clanTag, true);
            co_return;
        }
    }
    // Tested before registering, so the service is not asked to follow a clan that cannot be
    // saved. Unlike the link path, this ends without a notice.
    if (!clans.canAdd(clanTag))
        co_return;
    // Only a 403 stops here. Another status, such as 500, or a lost connection falls through, and
    // the clan is still added below.
    try {
        const bool leagueOnly = co_await self->repository().registerClanWars(clanTag);
        if (leagueOnly && self)
            self->reportPrivateWarLog();
    } catch (const ApiException &e) {
        // The service refuses the clan: it is not followed.
        if (e.statusCode() == 403)
            co_return;
    } catch (...) {
    }
    if (!self || !self->isMounted())
        co_return;
    try {
        co_await self->m_tagAdder->addClanFast(self->clanTags(), clanTag, linkPeriod(), false);
    } catch (...) {
    }
}
