/*
 * Keeps one card's war current and derives its win chance and commentary. Timed loads, pushes and
 * lineup reads all end in accept(), which decides whether the received war replaces m_live. A
 * replacement is announced through changed(), then may ask for attack histories, and those in turn
 * open the way to a prediction and a diff against the last war commented on. syncPolling() is the
 * one place that starts or stops the cycle, so it has to run after any change to the conditions it
 * reads. The coroutines hold a guarded pointer and test it after each wait, since the tracker may
 * be gone by then.
 */
#include "services/live/live_war_tracker.h"

#include "core/app_lifecycle.h"
#include "core/async/worker.h"
#include "core/bool_notifier.h"
#include "core/time/aligned_ticker.h"
#include "data/engines/attack_order.h"
#include "data/engines/live_reading.h"
#include "data/engines/tolerance.h"
#include "data/engines/war_insights.h"
#include "data/models/war_outcome.h"
#include "services/live/live_war_source.h"
#include "services/live/pip_service.h"
#include "services/live/war_pair_stats.h"
#include "state/app_settings_state.h"

#include <algorithm>
#include <cmath>

namespace {

// Kinds that report an event: they compete for the headline for kMomentaryMs after they arrive. An
// insight of another kind is standing and lasts as long as the engine keeps returning it.
constexpr const char *kMomentaryKinds[] = {"swing", "flip",   "perf", "triple", "lead", "first3",
                                           "fast3", "perfect", "held", "fell",   "open"};

bool isMomentaryKind(const QString &kind)
{
    return std::any_of(std::begin(kMomentaryKinds), std::end(kMomentaryKinds),
                       [&](const char *k) { return kind == QLatin1String(k); });
}

// When the war's data was taken: its data time, else when it was fetched.
std::optional<QDateTime> dataTimeOf(const LiveWar &war)
{
    return war.dataAt ? war.dataAt : war.fetchedAt;
}

// "WIN", "LOSS" or "DRAW" of a past meeting's result text (trimmed, "TIE" a draw); empty for none.
QString meetingOf(const QString &result)
{
    return war_outcome::text(war_outcome::read(result));
}

} // namespace

LiveEngines LiveEngines::real()
{
    return LiveEngines{
        [](const LiveWar &war, const AttackHistory &history) {
            return win_predictor::WinPredictor::predict(war, history);
        },
        [](const LiveWar *previous, const std::optional<win_predictor::WinChance> &chance,
           const std::optional<win_predictor::WinChance> &previousChance, const win_predictor::WarContext &context, const AttackHistory &history,
           const LiveWar &war) {
            return win_predictor::WarInsights::diff(previous, chance, previousChance, context, history, war);
        },
        true};
}

LiveWarTracker::LiveWarTracker(LiveCardParams params, LiveWarSource &source, LiveEngines engines, QObject *parent)
    : QObject(parent), m_params(std::move(params)), m_source(source), m_engines(std::move(engines)),
      m_nextRefreshAt(Clock::current().now())
{
    if (m_params.initialLive) {
        m_live = std::make_shared<const LiveWar>(*m_params.initialLive);
        // A war that was already over when the card was made must not call onEnded.
        m_endedReported = m_live->isEnded();
    }
}

LiveWarTracker::~LiveWarTracker()
{
    // The connections go first, so no signal can restart the cycle while it is being taken down.
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    leaveTicker();
    stopWatch();
    cancel(m_lineupTimer);
    cancel(m_headlineTimer);
    cancel(m_swingTimer);
}

void LiveWarTracker::cancel(quint64 &handle)
{
    // Zero means that no timer is set. Clearing the handle makes a second cancel harmless and
    // keeps hasLineupTimer() true to the state.
    if (handle != 0)
        Scheduler::current().cancel(handle);
    handle = 0;
}

void LiveWarTracker::leaveTicker()
{
    AlignedTicker::seconds().remove(this);
}

void LiveWarTracker::start()
{
    // A second start would double the connections, and with them each reaction to a signal.
    if (m_started)
        return;
    m_started = true;
    m_resumed = AppLifecycle::instance().isResumed();
    m_connections << connect(&AppLifecycle::instance(), &AppLifecycle::stateChanged, this, [this] {
        m_resumed = AppLifecycle::instance().isResumed();
        syncPolling();
    });
    m_connections << connect(&PipService::active(), &BoolNotifier::changed, this, [this] { syncPolling(); });
    m_connections << connect(&AppSettingsState::liveInsights(), &LiveInsightsSwitch::changed, this,
                             [this] { onInsightsPref(); });
    // An initial war can have its histories requested at once, without waiting for the first load.
    ensureHistory();
    syncPolling();
}

void LiveWarTracker::setParams(LiveCardParams params)
{
    // Both comparisons need the old parameters, which the move below overwrites.
    const bool tagChanged = params.clanTag != m_params.clanTag;
    const bool rowChanged = !(params.war == m_params.war) || params.clanName != m_params.clanName;
    m_params = std::move(params);
    // Ends the old clan's subscription; syncPolling() opens one for the new tag if the card should
    // still poll.
    if (tagChanged)
        stopWatch();
    syncPolling();
    // The card lays itself out from the row (preparation, battle, its end time).
    if (rowChanged)
        emit changed();
    // A row past battle day stops the polling: one last read brings the card the war's final state.
    if (rowChanged && m_started && m_live && !ended() && !m_loading && !m_params.war.isInWar() &&
        !m_params.war.isPreparation())
        load(true);
}

void LiveWarTracker::setTickerEnabled(bool enabled)
{
    m_tickerEnabled = enabled;
    syncPolling();
}

// --- Conditions ---

bool LiveWarTracker::onScreen() const
{
    // The floating window keeps the card working while the application itself is in the
    // background.
    return m_resumed || PipService::active().value();
}

bool LiveWarTracker::ended() const
{
    return m_live && m_live->isEnded();
}

bool LiveWarTracker::timeUp() const
{
    return !(m_params.war.date > Clock::current().now());
}

bool LiveWarTracker::gaveUpWaiting() const
{
    // The comparison is strict: exactly 900 s after the row's date the card still polls, one
    // millisecond later it does not.
    return m_params.war.date.msecsTo(Clock::current().now()) > kGiveUpMs;
}

bool LiveWarTracker::shouldPoll() const
{
    return m_started && m_params.war.isInWar() && m_params.visible && onScreen() && m_tickerEnabled &&
           !gaveUpWaiting() && !ended();
}

bool LiveWarTracker::shouldLoadLineup() const
{
    // A five-player war is read again throughout preparation, while for other sizes the read is
    // wanted only until some war is held.
    return m_started && m_params.war.isPreparation() && (m_params.war.effectiveTeamSize() == 5 || !m_live) &&
           m_params.visible && onScreen() && m_tickerEnabled;
}

QDateTime LiveWarTracker::nextRefreshFor(const LiveWar *war, const QDateTime &time)
{
    if (!war || !war->nextDataAt)
        return time.addMSecs(kDefaultRefreshMs);
    // The refresh falls 2 s after the announced time, then is held within 5 to 660 s of the given
    // time. Data announced 1 s ahead gives 3 s and is raised to 5 s; data announced 700 s ahead
    // gives 702 s and is cut to 660 s.
    const QDateTime n = war->nextDataAt->addMSecs(2000);
    const QDateTime lo = time.addMSecs(kMinRefreshMs);
    const QDateTime hi = time.addMSecs(kMaxRefreshMs);
    return n < lo ? lo : n > hi ? hi : n;
}

int LiveWarTracker::secondsUntil(const QDateTime &t, const QDateTime &now)
{
    const qint64 ms = now.msecsTo(t);
    // Time left is rounded up, so 2001 ms shows 3 and the count reaches 0 only when the moment has
    // come. Past times give zero or less, which the clamp turns into 0.
    const qint64 seconds = ms <= 0 ? -((-ms) / 1000) : (ms + 999) / 1000;
    return int(std::clamp<qint64>(seconds, 0, kMaxRefreshMs / 1000));
}

void LiveWarTracker::setCountdown(int seconds)
{
    if (seconds == m_countdown)
        return;
    m_countdown = seconds;
    emit countdownChanged(seconds);
}

void LiveWarTracker::setLoading(bool loading)
{
    if (loading == m_loading)
        return;
    m_loading = loading;
    emit loadingChanged(loading);
}

void LiveWarTracker::setOffline(bool offline)
{
    if (offline == m_offline)
        return;
    m_offline = offline;
    emit changed();
}

// --- The cycle ---

void LiveWarTracker::syncPolling()
{
    // This comes before the early return because a war in preparation never satisfies shouldPoll()
    // and its lineup would otherwise not be read.
    syncLineup();
    if (!shouldPoll()) {
        leaveTicker();
        m_polling = false;
        stopWatch();
        return;
    }
    // Runs even when polling is already on, so that a changed clan tag gets its own subscription.
    startWatch();
    if (m_polling)
        return;
    // Set before the load, because a load that finishes without suspending may clear it again
    // through afterNewWar() or stopIfGaveUp().
    m_polling = true;
    const QDateTime now = Clock::current().now();
    if (!m_lastLoadAt) {
        load();
    } else {
        // A card that comes back resumes its old schedule. If the last load was 20 s ago and no
        // data time was announced, 10 s remain; if the moment passed meanwhile, it loads at once.
        const QDateTime t = nextRefreshFor(m_live.get(), *m_lastLoadAt);
        if (!(now < t)) {
            load();
        } else {
            m_nextRefreshAt = t;
            setCountdown(secondsUntil(t, now));
        }
    }
    // The load may have stopped polling already (its war ended at once).
    if (m_polling)
        AlignedTicker::seconds().add(this, [this] { onSecond(); });
}

void LiveWarTracker::onSecond()
{
    const QDateTime now = Clock::current().now();
    setCountdown(secondsUntil(m_nextRefreshAt, now));
    // The countdown runs to m_nextRefreshAt, but with the push connection up the read waits 15 s
    // longer. A push arriving in that time moves m_nextRefreshAt on and spares the read.
    QDateTime due = m_nextRefreshAt;
    if (m_source.hubConnected())
        due = due.addMSecs(kHubDelayMs);
    if (now < due || m_loading)
        return;
    // The read is forced only when the war held has announced a data time.
    load(m_live && m_live->nextDataAt.has_value());
}

QCoro::Task<void> LiveWarTracker::load(bool force)
{
    // The work runs in a static coroutine on a guarded pointer, so it can outlive the tracker and
    // notice that it did.
    return runLoad(QPointer<LiveWarTracker>(this), force);
}

QCoro::Task<std::optional<LiveWar>> LiveWarTracker::readLive(QPointer<LiveWarTracker> self, bool force)
{
    // The answer counts only while this read is the latest and within its 20 s.
    auto alive = std::make_shared<bool>(true);
    // The timer does not interrupt the read, it only marks the answer as too late. The flag is
    // shared so that the timer's function and the coroutine can both reach it.
    const Scheduler::Handle limit = Scheduler::current().schedule(kLoadTimeoutMs, [alive] { *alive = false; });
    std::optional<LiveWar> war;
    bool failed = false;
    try {
        LiveWarSource &source = self->m_source;
        war = co_await source.liveWar(self->m_params.clanTag, force);
    } catch (...) {
        war.reset();
        failed = true;
    }
    Scheduler::current().cancel(limit);
    // An empty answer without an exception still counts as online; only a failure or a late answer
    // sets the offline state.
    if (self)
        self->setOffline(failed || !*alive);
    if (!*alive)
        co_return std::nullopt;
    co_return war;
}

QCoro::Task<void> LiveWarTracker::runLoad(QPointer<LiveWarTracker> self, bool force)
{
    if (!self)
        co_return;
    const QDateTime start = Clock::current().now();
    self->m_lastLoadAt = start;
    // The default is set before the read, so after a failed, empty or refused answer the next try
    // comes 30 s after this start.
    self->m_nextRefreshAt = start.addMSecs(kDefaultRefreshMs);
    self->setCountdown(int(kDefaultRefreshMs / 1000));
    self->setLoading(true);
    // Kept to recognise an answer for a clan that the card no longer shows.
    const QString tag = self->m_params.clanTag;
    // A load that gives up frees the tick for the next one; its late answer is ignored.
    auto current = std::make_shared<bool>(true);
    // readLive() returns only when the source answers, however late, so this second timer is what
    // ends the loading state on time. Without it m_loading would stay set and onSecond() could
    // start no other load.
    const Scheduler::Handle giveUp = Scheduler::current().schedule(kLoadTimeoutMs, [self, current] {
        *current = false;
        if (self) {
            self->setOffline(true);
            self->setLoading(false);
            self->stopIfGaveUp();
        }
    });
    const std::optional<LiveWar> war = co_await readLive(self, force);
    Scheduler::current().cancel(giveUp);
    // After giving up, a newer load may be running, so this one must not touch the loading state
    // or the schedule.
    if (!self || !*current)
        co_return;
    if (war && self->m_params.clanTag == tag) {
        // Must be read before accept() replaces m_live, or the step from running to ended could
        // not be seen.
        const bool wasEnded = self->ended();
        if (self->accept(*war)) {
            if (self->m_params.onLive)
                self->m_params.onLive(*war);
            const QDateTime now = Clock::current().now();
            self->m_nextRefreshAt = nextRefreshFor(self->m_live.get(), now);
            self->setCountdown(secondsUntil(self->m_nextRefreshAt, now));
            emit self->changed();
            self->ensureHistory();
            self->updateInsights();
            self->afterNewWar(wasEnded);
        }
    }
    if (!self)
        co_return;
    self->setLoading(false);
    self->stopIfGaveUp();
}

void LiveWarTracker::stopIfGaveUp()
{
    // Only the tick stops here; the push subscription stays until syncPolling() next finds that
    // the card should not poll.
    if (timeUp() && gaveUpWaiting()) {
        leaveTicker();
        m_polling = false;
    }
}

bool LiveWarTracker::accept(const LiveWar &war)
{
    if (m_live) {
        // Never back from ended to running, and never an older snapshot over a newer one.
        if (m_live->isEnded() && !war.isEnded())
            return false;
        // Age is compared only when both wars carry a time. An equal time is accepted, so a second
        // read of the same snapshot replaces the first.
        const std::optional<QDateTime> mine = dataTimeOf(*m_live);
        const std::optional<QDateTime> theirs = dataTimeOf(war);
        if (mine && theirs && *theirs < *mine)
            return false;
    }
    // Each accepted war becomes a new object, even with equal content. The chance and the diff
    // compare pointers, so both treat it as a new war, while a worker can go on using the old one.
    m_live = std::make_shared<const LiveWar>(war);
    return true;
}

void LiveWarTracker::afterNewWar(bool wasEnded)
{
    // m_endedReported is never cleared, so onEnded runs at most once per tracker. The
    // syncPolling() that follows finds the war ended and drops both the tick and the subscription.
    if (!wasEnded && ended() && !m_endedReported) {
        m_endedReported = true;
        if (m_params.onEnded)
            m_params.onEnded();
        syncPolling();
    }
}

void LiveWarTracker::onPush(const LiveWar &war)
{
    const QDateTime now = Clock::current().now();
    const bool wasEnded = ended();
    if (!accept(war))
        return;
    // A push counts as a load: the next refresh is measured from its arrival.
    m_lastLoadAt = now;
    m_nextRefreshAt = nextRefreshFor(m_live.get(), now);
    setCountdown(secondsUntil(m_nextRefreshAt, now));
    if (m_params.onLive)
        m_params.onLive(war);
    emit changed();
    ensureHistory();
    updateInsights();
    afterNewWar(wasEnded);
}

void LiveWarTracker::startWatch()
{
    // An existing subscription for the same clan is kept, as syncPolling() comes here often.
    if (m_unwatch && m_watchedTag == m_params.clanTag)
        return;
    stopWatch();
    m_watchedTag = m_params.clanTag;
    const QPointer<LiveWarTracker> self(this);
    m_unwatch = m_source.watch(m_params.clanTag, [self](const LiveWar &war) {
        if (self)
            self->onPush(war);
    });
}

void LiveWarTracker::stopWatch()
{
    if (m_unwatch)
        m_unwatch();
    m_unwatch = nullptr;
    m_watchedTag.clear();
}

void LiveWarTracker::syncLineup()
{
    if (!shouldLoadLineup()) {
        cancel(m_lineupTimer);
        return;
    }
    const QDateTime now = Clock::current().now();
    // Reads at once when the last lineup is missing or 300 s old. If it is 200 s old, nothing is
    // read now and a newly set timer brings the next read 300 s from here.
    if (!m_lineupAt || m_lineupAt->msecsTo(now) >= kLineupMs)
        runLineup(QPointer<LiveWarTracker>(this));
    if (m_lineupTimer == 0)
        m_lineupTimer = Scheduler::current().schedulePeriodic(kLineupMs, [this] { runLineup(QPointer(this)); });
}

QCoro::Task<void> LiveWarTracker::runLineup(QPointer<LiveWarTracker> self)
{
    if (!self)
        co_return;
    // Stamped before the answer, so a failed read also waits for the next period instead of being
    // repeated by each syncPolling().
    self->m_lineupAt = Clock::current().now();
    const QString tag = self->m_params.clanTag;
    const std::optional<LiveWar> war = co_await readLive(self, false);
    if (!self || !war || self->m_params.clanTag != tag)
        co_return;
    if (!self->accept(*war))
        co_return;
    if (self->m_params.onLive)
        self->m_params.onLive(*war);
    emit self->changed();
    self->ensureHistory();
    self->updateInsights();
}

// --- Win chance and insights ---

void LiveWarTracker::ensureHistory()
{
    if (!m_live || !win_predictor::WinPredictor::appliesTo(*m_live))
        return;
    QStringList tags = win_predictor::WinPredictor::playerTags(*m_live);
    // The key is built from sorted tags, so the same players in another order do not cause a
    // second request.
    QStringList sorted = tags;
    std::sort(sorted.begin(), sorted.end());
    const QString key = sorted.join(QLatin1Char(','));
    if (m_historyKey && *m_historyKey == key)
        return;
    // Set before the request, so wars arriving while it runs do not ask for the same histories
    // again.
    m_historyKey = key;
    ensureContext();
    runHistory(QPointer<LiveWarTracker>(this), tags, key);
}

QCoro::Task<void> LiveWarTracker::runHistory(QPointer<LiveWarTracker> self, QStringList tags, QString key)
{
    std::optional<AttackHistory> answer;
    try {
        LiveWarSource &source = self->m_source;
        answer = co_await source.attackHistory(tags);
    } catch (...) {
        answer.reset();
    }
    // The roster changed during the wait and another request has taken over, so this answer is
    // dropped.
    if (!self || !self->m_historyKey || *self->m_historyKey != key)
        co_return;
    if (!answer) {
        // Forgetting the key lets the next accepted war ask again.
        self->m_historyKey.reset();
        co_return;
    }
    self->m_history = std::move(*answer);
    ++self->m_historyLoads;
    // The memo is tied to the war object only, so it has to be cleared for the new history to lead
    // to a new prediction.
    self->m_chanceWar.reset();
    emit self->changed();
    self->updateInsights();
}

void LiveWarTracker::ensureContext()
{
    if (m_contextRequested || m_params.war.opponentTag.trimmed().isEmpty())
        return;
    // Blocks further requests while one runs and after it succeeds; runContext() clears it on
    // failure, and the next request for histories may then try again.
    m_contextRequested = true;
    runContext(QPointer<LiveWarTracker>(this));
}

QCoro::Task<void> LiveWarTracker::runContext(QPointer<LiveWarTracker> self)
{
    // Copied before the wait, because setParams() may replace the row meanwhile.
    const QString opponent = self->m_params.war.opponentTag.trimmed();
    const qint64 teamSize = self->m_params.war.effectiveTeamSize();
    std::optional<std::pair<ClanSummary, ClanSummary>> pair;
    try {
        LiveWarSource &source = self->m_source;
        pair = co_await WarPairStats::load(source, self->m_params.clanTag, opponent, self->m_params.war.modality,
                                           teamSize);
    } catch (...) {
        pair.reset();
    }
    if (!self)
        co_return;
    if (!pair) {
        self->m_contextRequested = false;
        co_return;
    }
    win_predictor::WarContext context;
    for (const ClanSummary *summary : {&pair->first, &pair->second})
        for (const ClanMemberScouting &m : summary->scouting)
            if (m.defenses > 0)
                context.defenseRecords.insert(live_reading::tagKey(m.tag),
                                              win_predictor::HoldRecord{m.defenses, m.defenseHolds});
    const QString opponentKey = live_reading::tagKey(opponent);
    for (const RecentClanWar &w : pair->first.recentWars) {
        if (live_reading::tagKey(w.opponentTag) != opponentKey)
            continue;
        const QString meeting = meetingOf(w.result);
        if (!meeting.isEmpty())
            context.meetings.append(meeting);
    }
    // The slot records draw on the recent wars of both clans, unlike the meetings, which come from
    // the first summary alone.
    QList<RecentClanWar> wars = pair->first.recentWars;
    wars.append(pair->second.recentWars);
    context.slotRecords = AttackOrder::historyByTag(AttackOrder::history(AttackOrder::fromClanWars(wars), teamSize));
    self->m_context = std::move(context);
    // The war has not changed, so without the refresh flag updateInsights() could return before
    // using the new context.
    self->updateInsights(true);
}

std::optional<win_predictor::WinChance> LiveWarTracker::winChance()
{
    if (!m_live || !m_history)
        return std::nullopt;
    // Compares objects, not contents: repeated calls for one war cost nothing until accept() or a
    // new history intervenes.
    if (m_live != m_chanceWar) {
        m_chanceWar = m_live;
        if (m_engines.offload) {
            // The last chance stays shown until this war's arrives.
            m_predictingFor = m_live;
            runPrediction(QPointer<LiveWarTracker>(this), m_live, *m_history);
        } else {
            m_chance = m_engines.predict(*m_live, *m_history);
        }
    }
    // While a worker is busy this is still the earlier chance, which is why updateInsights()
    // checks predicting() before using it.
    return m_chance;
}

QCoro::Task<void> LiveWarTracker::runPrediction(QPointer<LiveWarTracker> self, LiveWarPtr war, AttackHistory history)
{
    // The job gets its own copy of the function and the history and a share in the war, so the
    // worker never reaches into the tracker.
    const auto predict = self->m_engines.predict;
    const auto job = [predict, war, history] { return predict(*war, history); };
    std::optional<win_predictor::WinChance> chance;
    try {
        chance = co_await worker::run(job);
    } catch (...) {
        // A failed prediction still lands, as an empty chance, so the commentary waiting for it
        // can go ahead.
        chance.reset();
    }
    // A newer war or history took over meanwhile: its own prediction is on the way.
    if (!self || self->m_chanceWar != war)
        co_return;
    // Must be cleared before updateInsights(), which returns early while predicting() is true.
    self->m_predictingFor.reset();
    self->m_chance = chance;
    emit self->changed();
    self->updateInsights();
}

void LiveWarTracker::updateInsights(bool refresh)
{
    if (!m_live || !m_history || (!refresh && m_live == m_diffWar))
        return;
    const std::optional<win_predictor::WinChance> chance = winChance();
    if (predicting())
        return; // again when the chance lands
    // On a refresh the war is compared with itself and its own chance, so no swing can arise from
    // new context alone.
    const LiveWar *previous = refresh ? m_live.get() : m_diffWar.get();
    const std::optional<win_predictor::WinChance> previousChance = refresh ? chance : m_diffChance;
    const QList<win_predictor::WarInsight> items = m_engines.diff(previous, chance, previousChance, m_context, *m_history, *m_live);

    QList<win_predictor::WarInsight> fresh;
    for (const win_predictor::WarInsight &item : items) {
        // The board's set remembers which insights were announced, so a card built again for the
        // same war does not announce them twice. Without a set, every insight counts as fresh.
        if (!m_params.seenInsightKeys)
            fresh.append(item);
        else if (!m_params.seenInsightKeys->contains(item.key())) {
            m_params.seenInsightKeys->insert(item.key());
            fresh.append(item);
        }
    }
    m_diffWar = m_live;
    m_diffChance = chance;

    // A chance going from 0.50 to 0.56 gives a swing of 0.06, shown for 90 s. From 0.50 to 0.53
    // nothing is set, and an earlier swing stays until its own timer ends it.
    if (chance && previousChance && tolerance::geq(std::abs(chance->clan - previousChance->clan), 0.05)) {
        m_swing = chance->clan - previousChance->clan;
        cancel(m_swingTimer);
        m_swingTimer = Scheduler::current().schedule(kSwingMs, [this] {
            // The timer has fired, so its handle is spent and must not be cancelled later.
            m_swingTimer = 0;
            m_swing.reset();
            emit changed();
        });
    }

    // Checked only after the diff state and the seen keys are updated, so the swing works with the
    // switch off and insights passed over meanwhile do not come back as fresh.
    if (!AppSettingsState::liveInsights().value()) {
        clearInsights();
        emit changed();
        return;
    }
    m_standing.clear();
    for (const win_predictor::WarInsight &item : items)
        if (!isMomentaryKind(item.kind()))
            m_standing.append(item);
    const QDateTime now = Clock::current().now();
    // If several fresh events arrive together, the last in the engine's order is kept, whatever
    // its priority.
    for (const win_predictor::WarInsight &item : fresh)
        if (isMomentaryKind(item.kind()))
            m_momentary = Momentary{now, item};
    cancel(m_headlineTimer);
    if (m_momentary) {
        // An event 50 s old has 70 s left; the timer then picks the headline again without it.
        const qint64 left = kMomentaryMs - m_momentary->at.msecsTo(now);
        if (left > 0)
            m_headlineTimer = Scheduler::current().schedule(left, [this] {
                m_headlineTimer = 0;
                m_headline = pickHeadline();
                emit changed();
            });
    }
    m_headline = pickHeadline();
    if (!fresh.isEmpty()) {
        if (m_params.onInsights)
            m_params.onInsights(fresh);
        emit pulse();
    }
    emit changed();
}

std::optional<win_predictor::WarInsight> LiveWarTracker::pickHeadline() const
{
    QList<const win_predictor::WarInsight *> candidates;
    for (const win_predictor::WarInsight &item : m_standing)
        candidates.append(&item);
    if (m_momentary && m_momentary->at.msecsTo(Clock::current().now()) < kMomentaryMs)
        candidates.append(&m_momentary->insight);
    const win_predictor::WarInsight *best = nullptr;
    // The comparison is strict, so among equal priorities the earliest candidate wins, and a
    // standing insight comes before the momentary one.
    for (const win_predictor::WarInsight *c : candidates)
        if (!best || c->priority() > best->priority())
            best = c;
    if (!best)
        return std::nullopt;
    return *best;
}

void LiveWarTracker::clearInsights()
{
    m_standing.clear();
    m_momentary.reset();
    m_headline.reset();
    cancel(m_headlineTimer);
}

void LiveWarTracker::onInsightsPref()
{
    if (AppSettingsState::liveInsights().value()) {
        // Forgetting the last commented war gets updateInsights() past its check for an unchanged
        // war, so the standing insights return at once.
        m_diffWar.reset();
        updateInsights();
    } else {
        clearInsights();
        emit changed();
    }
}
