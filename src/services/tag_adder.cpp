/*
 * Saves a clan or player tag quickly and fills in the rest later. addClanFast and addPlayerFast
 * start a profile request and race it against a deadline in endsWithin. A name that comes in time
 * is saved with the entry; otherwise the tag serves as the name and the same shared request goes
 * on to completeClan or completePlayer. The add methods raise m_background before they start a
 * background step, and endBackground lowers it. After a wait the code works through QPointers,
 * since the adder, a store or the repository may be gone by then.
 */
#include "services/tag_adder.h"

#include "core/tag_form.h"
#include "core/time/clock.h"
#include "data/models/player_summary.h"
#include "data/repositories/stats_repository.h"
#include "state/saved_tags_state.h"
#include "state/tag_item.h"

#include <coroutine>
#include <memory>

namespace {

// Opened by whichever comes first: the task's end or the deadline. The waiter resumes once.
struct AdderGate {
    std::coroutine_handle<> waiter;
    bool open = false;
};

// The first call wins; a later one finds open set and returns. The handle is taken out of the gate
// before resume(), so the gate no longer points at a coroutine that may run to its end inside that
// call.
void openAdderGate(const std::shared_ptr<AdderGate> &gate)
{
    if (gate->open)
        return;
    gate->open = true;
    if (auto h = std::exchange(gate->waiter, {}))
        h.resume();
}

// Suspends only while the gate is shut: if the task ended before the wait began, await_ready lets
// the coroutine go straight on. There is room for one waiter, so a gate serves a single co_await.
struct AdderGateAwait {
    std::shared_ptr<AdderGate> gate;
    bool await_ready() const noexcept { return gate->open; }
    void await_suspend(std::coroutine_handle<> h) { gate->waiter = h; }
    void await_resume() const noexcept {}
};

// Opens the gate on success and on failure alike, so a request that fails early does not hold the
// waiter until the deadline.
template <typename T>
QCoro::Task<void> openWhenDone(SharedTask<T> task, std::shared_ptr<AdderGate> gate)
{
    try {
        co_await task;
    } catch (...) {
        // The waiter reads the failure from the task itself.
    }
    openAdderGate(gate);
}

// Not a coroutine: GCC 12 destroys the captures of a lambda built inside a coroutine twice.
Scheduler::Handle openAdderGateAfter(Scheduler &scheduler, qint64 ms, const std::shared_ptr<AdderGate> &gate)
{
    return scheduler.schedule(ms, [gate] { openAdderGate(gate); });
}

// True when the task ended within ms; the task goes on either way.
template <typename T>
QCoro::Task<bool> endsWithin(SharedTask<T> task, qint64 ms)
{
    auto gate = std::make_shared<AdderGate>();
    Scheduler &scheduler = Scheduler::current();
    const Scheduler::Handle deadline = openAdderGateAfter(scheduler, ms, gate);
    // A QCoro task starts at once and goes on after its Task object is destroyed. When the
    // deadline wins, the watcher therefore still runs to its end later, and its own shared pointer
    // keeps the gate alive until then.
    auto watching = openWhenDone(task, gate);
    // Named: GCC 12 destroys a temporary of a co_await operand twice.
    AdderGateAwait opened{gate};
    co_await opened;
    scheduler.cancel(deadline);
    // Asks the task itself, not which side opened the gate, so a task that ended just as the
    // deadline fired still counts as in time.
    co_return task.isDone();
}

// What a profile read answers; none when it fails.
template <typename Profile>
QCoro::Task<std::optional<Profile>> orNone(SharedTask<std::optional<Profile>> profile)
{
    try {
        co_return co_await profile;
    } catch (...) {
        co_return std::nullopt;
    }
}

// What a summary read answers; none when it fails.
template <typename Summary>
QCoro::Task<std::optional<Summary>> orNone(QCoro::Task<Summary> read)
{
    try {
        co_return co_await std::move(read);
    } catch (...) {
        co_return std::nullopt;
    }
}

// The profile's name, else the summary's; empty without either.
template <typename Profile, typename Summary>
QString nameOf(const std::optional<Profile> &profile, const std::optional<Summary> &summary)
{
    if (profile && !profile->name.isEmpty())
        return profile->name;
    return summary ? summary->name : QString();
}

// Searches items() rather than visible(), because addClanFast can save an entry with shown set to
// false.
bool holdsTag(const SavedTagsState &store, const QString &tag)
{
    for (const TagItem &item : store.items()) {
        if (item.tag == tag)
            return true;
    }
    return false;
}

} // namespace

TagAdder::TagAdder(SavedTagsState &playerTags, StatsRepository &repository, QObject *parent)
    : QObject(parent), m_playerTags(&playerTags), m_repository(&repository)
{
}

void TagAdder::endBackground(const QString &tag)
{
    // Lowered before the signal, so a listener that reads backgroundRunning() no longer counts
    // this step.
    --m_background;
    emit backgroundFinished(tag);
}

// Returns without saving when the repository is gone. The store comes in as a reference, which
// does not keep it alive across a wait, so it is used through a QPointer.
QCoro::Task<void> TagAdder::addClanFast(SavedTagsState &storeRef, QString tagText, DatePeriod period, bool shown)
{
    const QPointer<TagAdder> self(this);
    const QPointer<SavedTagsState> store(&storeRef);
    const QString tag = tag_form::store(tagText);
    if (!m_repository)
        co_return;
    // Shared because several places wait on this one request: the watcher in endsWithin, the
    // co_await below and, after a timeout, completeClan.
    ClanProfileTask profile(m_repository->getClanProfile(tag));
    const bool inTime = co_await endsWithin(profile, kProfileWaitMs);
    std::optional<ClanProfile> found;
    if (inTime)
        found = co_await profile; // a failure reaches the caller
    if (!self || !store)
        co_return;
    if (found && !found->name.isEmpty()) {
        store->add(tag, found->name, 0, QString(), shown);
        // Raised before the call: the coroutine starts at once and could reach endBackground
        // before it returns, which would take a count of 0 to -1.
        ++m_background;
        auto roster = rosterInBackground(self, tag, found->name, period);
        co_return;
    }
    // Visible at once under its own tag; named when the service answers.
    store->add(tag, tag, 0, QString(), shown);
    ++m_background;
    auto background = completeClan(self, store, tag, period, profile);
}

// Static and given QPointers, because it may outlive both the adder and the store. The summary is
// requested only when the profile brought no name. As long as the adder exists, each path ends in
// endBackground.
QCoro::Task<void> TagAdder::completeClan(QPointer<TagAdder> self, QPointer<SavedTagsState> store, QString tag,
                                         DatePeriod period, ClanProfileTask profile)
{
    const std::optional<ClanProfile> found = co_await orNone(std::move(profile));
    std::optional<ClanSummary> summary;
    if ((!found || found->name.isEmpty()) && self && self->m_repository) {
        ClanSummaryOptions options;
        options.forceRefresh = true;
        summary = co_await orNone(self->m_repository->getClanSummary(tag, period, options));
    }
    if (!self)
        co_return;
    const QString name = nameOf(found, summary);
    // Only an entry still saved takes the name; the active tag stays the user's choice.
    if (!name.isEmpty() && store && holdsTag(*store, tag)) {
        store->updateMetadata(tag, name);
        // A summary already in hand supplies the roster too; only a name that came from the
        // profile needs the extra request.
        if (summary)
            self->syncRosterFrom(*summary, name);
        else
            co_await self->syncClanRoster(tag, name, period);
    }
    if (self)
        self->endBackground(tag);
}

// The caller has just checked self and the coroutine runs at once up to its first wait, so the
// first call needs no check. syncClanRoster swallows its failures, so the count still goes down
// after one.
QCoro::Task<void> TagAdder::rosterInBackground(QPointer<TagAdder> self, QString tag, QString name, DatePeriod period)
{
    co_await self->syncClanRoster(tag, name, period);
    if (self)
        self->endBackground(tag);
}

QCoro::Task<void> TagAdder::syncClanRoster(QString clanTag, QString clanName, DatePeriod period)
{
    const QPointer<TagAdder> self(this);
    if (!m_repository)
        co_return;
    try {
        ClanSummaryOptions options;
        options.forceRefresh = true;
        const ClanSummary summary = co_await m_repository->getClanSummary(clanTag, period, options);
        if (self)
            self->syncRosterFrom(summary, clanName);
    } catch (...) {
        // The roster waits for the next time.
    }
}

void TagAdder::syncRosterFrom(const ClanSummary &summary, const QString &clanName)
{
    if (!m_playerTags)
        return;
    // The members go to the player store given to the constructor, not to the store the clan was
    // saved in.
    m_playerTags->syncRosterFromClan(summary.scouting, clanName);
}

// Follows the steps of addClanFast with the player's level and clan name added. In both outcomes
// one background step is counted and ends by requesting the player's summary.
QCoro::Task<void> TagAdder::addPlayerFast(SavedTagsState &storeRef, QString tagText, DatePeriod period)
{
    const QPointer<TagAdder> self(this);
    const QPointer<SavedTagsState> store(&storeRef);
    const QString tag = tag_form::store(tagText);
    if (!m_repository)
        co_return;
    PlayerProfileTask profile(m_repository->getPlayerProfile(tag));
    const bool inTime = co_await endsWithin(profile, kProfileWaitMs);
    std::optional<PlayerProfile> found;
    if (inTime)
        found = co_await profile;
    if (!self || !store)
        co_return;
    if (found && !found->name.isEmpty()) {
        store->add(tag, found->name, int(found->townHallLevel), found->clanName);
        ++m_background;
        auto warm = warmPlayerSummary(self, tag, period);
        co_return;
    }
    store->add(tag, tag);
    ++m_background;
    auto background = completePlayer(self, store, tag, period, profile);
}

QCoro::Task<void> TagAdder::warmPlayerSummary(QPointer<TagAdder> self, QString tag, DatePeriod period)
{
    if (!self)
        co_return;
    // The caller has already counted this step, so it must be ended even when there is nothing to
    // fetch.
    if (!self->m_repository) {
        self->endBackground(tag);
        co_return;
    }
    try {
        co_await self->m_repository->getPlayerSummary(tag, period);
    } catch (...) {
        // Only the caches were to gain from it.
    }
    if (self)
        self->endBackground(tag);
}

// Waits for the profile, then for the summary, and merges them field by field: the profile wins
// and the summary fills the gaps. Either may be missing.
QCoro::Task<void> TagAdder::completePlayer(QPointer<TagAdder> self, QPointer<SavedTagsState> store, QString tag,
                                           DatePeriod period, PlayerProfileTask profile)
{
    const std::optional<PlayerProfile> found = co_await orNone(std::move(profile));
    std::optional<PlayerSummary> summary;
    if (self && self->m_repository)
        summary = co_await orNone(self->m_repository->getPlayerSummary(tag, period));
    if (!self)
        co_return;
    const QString name = nameOf(found, summary);
    // A level below 1 counts as unknown. With 0 in the profile and 14 in the summary, the entry
    // gets 14.
    int level = found ? int(found->townHallLevel) : 0;
    if (level < 1 && summary)
        level = int(summary->townhallLevel);
    QString clanName = found ? found->clanName : QString();
    if (clanName.isEmpty() && summary)
        clanName = summary->clanName;
    if (store && holdsTag(*store, tag)) {
        // An unknown clan name or level is passed as nullopt, not as an empty text or 0.
        store->updateMetadata(tag, name, clanName.isEmpty() ? std::nullopt : std::optional<QString>(clanName),
                              level > 0 ? std::optional<int>(level) : std::nullopt);
    }
    self->endBackground(tag);
}
