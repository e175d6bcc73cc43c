#include "data/repositories/live_war_road.h"
#include "data/repositories/road_support.h"

#include "core/async/worker.h"
#include "core/json/json_read.h"
#include "core/tag_form.h"
#include "core/time/clock.h"
#include "data/api_client.h"
#include "data/api_exception.h"
#include "data/live/live_war_hub.h"

#include <QPointer>

#include <algorithm>
#include <coroutine>
#include <utility>
#include <vector>

namespace {

constexpr qint64 kLiveFreshMs = 25000;
constexpr qint64 kLiveRetryDelayMs = 1500;

std::optional<qint64> g_liveRetryDelayMs;

// 20 s after one failure, 40 after two, 60 after three or more.
qint64 livePauseMs(int count)
{
    return std::min<qint64>(10000LL << std::min(count, 3), 60000);
}

// Resumes the awaiting coroutine after a delay on the current scheduler.
struct SchedulerDelay {
    qint64 ms = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const
    {
        Scheduler::current().schedule(ms, [h] { h.resume(); });
    }
    void await_resume() const noexcept {}
};

QString liveWarPath(const QString &tag)
{
    return QStringLiteral("/clans/") + road_support::pathSegment(tag) +
           QStringLiteral("/war/live");
}

// A war read from an object; throws ApiException when it does not read, or carries no state (an
// object of nulls is no war of the service).
LiveWar readLiveWar(json::Element obj)
{
    LiveWar war = LiveWar::fromJson(obj);
    if (war.state.trimmed().isEmpty())
        throw ApiException(road_support::unexpectedReplyMessage());
    return war;
}

// Null (a blank body) is "no war"; an object is a war; anything else, a page turned into
// {"status": …} included, is no reply of this route and fails.
std::optional<LiveWar> liveWarOf(const json::Document &reply)
{
    if (reply.isNull())
        return std::nullopt;
    road_support::requireObject(reply);
    return readLiveWar(reply.root());
}

// The wars of a batch reply by normalised tag, of the asked tags only (no other is ever looked up):
// objects are wars, null is "no war"; entries of other kinds, and objects that do not read, are left
// out (the clan then counts as missing). None when the reply is not an object whose "wars" is an
// object. Only the one entry that counts for each asked tag is read, however many the reply holds.
std::optional<QHash<QString, std::optional<LiveWar>>> liveBatchOf(const json::Document &reply,
                                                                  const QSet<QString> &asked)
{
    const json::Value wars = json::member(reply.root(), "wars");
    if (!json::isObject(wars))
        return std::nullopt;
    // A key sent twice: the last value wins.
    QHash<QString, json::Element> last;
    const simdjson::dom::object entries = wars->get_object().value_unsafe();
    for (const auto field : entries) {
        const QString tag = tag_form::request(json::toQString(field.key));
        // A junk tag ("#.", "../") never becomes a key.
        if (asked.contains(tag) && tag_form::looksLikeTag(tag))
            last.insert(tag, field.value);
    }
    QHash<QString, std::optional<LiveWar>> out;
    for (auto it = last.cbegin(); it != last.cend(); ++it) {
        if (it.value().is_null()) {
            out.insert(it.key(), std::nullopt);
        } else if (it.value().is_object()) {
            try {
                out.insert(it.key(), readLiveWar(it.value()));
            } catch (const ApiException &) {
            }
        }
    }
    return out;
}

// The worker's job: the asked wars read from a batch reply.
struct ReadLiveBatch {
    json::Document reply;
    QSet<QString> asked;

    std::optional<QHash<QString, std::optional<LiveWar>>> operator()() const { return liveBatchOf(reply, asked); }
};

bool keptLiveWar(const LiveWar &war, const std::optional<std::chrono::milliseconds> &endedWithin,
                 const QDateTime &now)
{
    const QString state = war.state.toLower();
    if (state == QLatin1String("inwar") || state == QLatin1String("preparation"))
        return true;
    return endedWithin && war.isEnded() && war.endTime && war.endTime->msecsTo(now) < endedWithin->count();
}

struct LiveOutcome {
    std::optional<LiveWar> war;
    bool failed = false;
};

QCoro::Task<LiveOutcome> settleLive(QCoro::Task<std::optional<LiveWar>> task)
{
    LiveOutcome out;
    try {
        out.war = co_await std::move(task);
    } catch (...) {
        out.failed = true;
    }
    co_return out;
}

// Removes the fetch from the map of fetches under way when it settles, unless it was replaced.
QCoro::Task<void> dropWhenSettled(QPointer<LiveWarRoad> repo,
                                  QHash<QString, SharedTask<std::optional<LiveWar>>> *map, QString tag,
                                  SharedTask<std::optional<LiveWar>> fetch)
{
    try {
        co_await fetch;
    } catch (...) {
    }
    if (repo && map->value(tag).isSameAs(fetch))
        map->remove(tag);
}

} // namespace

LiveWarRoad::LiveWarRoad(ApiClient &api) : m_api(api) {}

LiveWarRoad::~LiveWarRoad() = default;

void LiveWarRoad::setRetryDelayForTesting(std::optional<qint64> ms)
{
    g_liveRetryDelayMs = ms;
}

void LiveWarRoad::setLeagueWarSink(std::function<void(const LiveWar &)> sink)
{
    m_leagueWarSink = std::move(sink);
}

bool LiveWarRoad::isLiveFresh(const QString &tag, const QDateTime &now) const
{
    const auto it = m_liveWars.constFind(tag);
    return it != m_liveWars.constEnd() && it->at.msecsTo(now) < kLiveFreshMs;
}

bool LiveWarRoad::isLivePaused(const QString &tag, const QDateTime &now) const
{
    const auto it = m_liveFailures.constFind(tag);
    return it != m_liveFailures.constEnd() && it->at.msecsTo(now) < livePauseMs(it->count);
}

bool LiveWarRoad::needsLiveFetch(const QString &tag, const QDateTime &now) const
{
    return !m_liveFetches.contains(tag) && !isLiveFresh(tag, now) && !isLivePaused(tag, now);
}

void LiveWarRoad::storeLiveWar(const QString &tag, std::optional<LiveWar> war)
{
    m_liveWars.insert(tag, LiveEntry{Clock::current().now(), std::move(war)});
    m_liveFailures.remove(tag);
}

void LiveWarRoad::recordLiveFailure(const QString &tag, std::exception_ptr error)
{
    const int previous = m_liveFailures.value(tag).count;
    m_liveFailures.insert(tag, LiveFailure{Clock::current().now(), previous + 1, std::move(error)});
}

LiveWarRoad::LiveFetch LiveWarRoad::enterLiveFetch(const QString &tag,
                                                           QCoro::Task<std::optional<LiveWar>> task)
{
    LiveFetch fetch(std::move(task));
    if (fetch.isDone())
        return fetch;
    m_liveFetches.insert(tag, fetch);
    // Dropping the watcher's task leaves it running to its end.
    dropWhenSettled(QPointer<LiveWarRoad>(this), &m_liveFetches, tag, fetch);
    return fetch;
}

QCoro::Task<std::optional<LiveWar>> LiveWarRoad::liveWar(QString clanTag, bool force)
{
    const QString tag = tag_form::request(clanTag);
    if (force)
        m_liveFailures.remove(tag);
    const QDateTime now = Clock::current().now();
    if (!force && isLiveFresh(tag, now))
        co_return m_liveWars.value(tag).war;
    if (isLivePaused(tag, now))
        std::rethrow_exception(m_liveFailures.value(tag).error);
    LiveFetch fetch = m_liveFetches.value(tag);
    if (!fetch.isValid())
        fetch = enterLiveFetch(tag, fetchLiveWar(tag));
    std::optional<LiveWar> war = co_await fetch;
    co_return war;
}

QCoro::Task<std::optional<LiveWar>> LiveWarRoad::fetchLiveWar(QString tag)
{
    QPointer<LiveWarRoad> self(this);
    const QString path = liveWarPath(tag);
    std::optional<json::Document> reply;
    std::exception_ptr failure;
    for (int attempt = 0; attempt < 2 && !reply; ++attempt) {
        if (attempt > 0) {
            // Named: GCC 12 destroys a temporary of a co_await operand twice.
            const SchedulerDelay pause{g_liveRetryDelayMs.value_or(kLiveRetryDelayMs)};
            co_await pause;
        }
        if (!self)
            co_return std::nullopt; // the session is gone: nobody reads its entries any more
        failure = nullptr;
        try {
            ApiClient::Query none;
            reply = co_await m_api.get(path, std::move(none));
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (!self)
        co_return std::nullopt;
    std::optional<LiveWar> war;
    if (reply) {
        try {
            war = liveWarOf(*reply);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (failure) {
        recordLiveFailure(tag, failure);
        std::rethrow_exception(failure);
    }
    storeLiveWar(tag, war);
    co_return war;
}

QCoro::Task<LiveWarRoad::LiveBatch> LiveWarRoad::requestLiveBatch(QStringList tags)
{
    QPointer<LiveWarRoad> self(this);
    LiveBatch out;
    bool unsupported = false;
    try {
        ApiClient::Query query{{QStringLiteral("tags"), tags.join(u',')}};
        const QString path = QStringLiteral("/clans/live-wars");
        // Read on a worker: a long reply must not hold the loop. A reply of another shape fails this
        // batch only: one odd reply must not switch the batch off for the session.
        ReadLiveBatch job{co_await m_api.get(path, std::move(query)), QSet<QString>(tags.cbegin(), tags.cend())};
        out = co_await worker::run(job);
        // A large parse is freed on a worker too.
        worker::release(std::move(job.reply));
    } catch (const ApiException &e) {
        unsupported = e.statusCode() == 404 || e.statusCode() == 405;
    } catch (...) {
        // Each clan falls back to its own request.
    }
    if (self && unsupported)
        m_liveBatchUnsupported = true;
    co_return out;
}

QCoro::Task<std::optional<LiveWar>> LiveWarRoad::liveFromBatch(QString tag, SharedTask<LiveBatch> batch)
{
    QPointer<LiveWarRoad> self(this);
    const LiveBatch wars = co_await batch;
    if (!self)
        co_return std::nullopt;
    if (!wars) {
        std::optional<LiveWar> alone = co_await fetchLiveWar(tag);
        co_return alone;
    }
    const auto it = wars->constFind(tag);
    if (it == wars->constEnd()) {
        // The same text in every language.
        const ApiException missing(QStringLiteral("Guerra ao vivo indisponível para ") + tag);
        recordLiveFailure(tag, std::make_exception_ptr(missing));
        throw missing;
    }
    storeLiveWar(tag, *it);
    co_return *it;
}

QCoro::Task<void> LiveWarRoad::fetchLiveWarsBatch(QStringList tags)
{
    // Sent before the clans are entered; the answer comes after they are.
    const SharedTask<LiveBatch> batch(requestLiveBatch(tags));
    std::vector<LiveFetch> fetches;
    fetches.reserve(std::size_t(tags.size()));
    for (const QString &tag : tags) {
        LiveFetch fetch = m_liveFetches.value(tag);
        if (!fetch.isValid())
            fetch = enterLiveFetch(tag, liveFromBatch(tag, batch));
        fetches.push_back(fetch);
    }
    for (const LiveFetch &fetch : fetches) {
        try {
            co_await fetch;
        } catch (...) {
            // Reported by liveWar of the clan.
        }
    }
}

QCoro::Task<LiveWarsResult>
LiveWarRoad::liveWarsWithFailures(QStringList clanTags,
                                         std::optional<std::chrono::milliseconds> endedWithin)
{
    QPointer<LiveWarRoad> self(this);
    QStringList tags;
    for (const QString &t : clanTags) {
        const QString tag = tag_form::request(t);
        if (!tags.contains(tag))
            tags.append(tag);
    }
    if (!m_liveBatchUnsupported) {
        const QDateTime now = Clock::current().now();
        QStringList due;
        for (const QString &tag : tags) {
            if (needsLiveFetch(tag, now))
                due.append(tag);
        }
        if (due.size() >= 2)
            co_await fetchLiveWarsBatch(due);
        if (!self)
            co_return LiveWarsResult{};
    }
    std::vector<QCoro::Task<LiveOutcome>> runs;
    runs.reserve(std::size_t(tags.size()));
    for (const QString &tag : tags)
        runs.push_back(settleLive(liveWar(tag, false)));
    LiveWarsResult out;
    for (qsizetype i = 0; i < tags.size(); ++i) {
        const LiveOutcome outcome = co_await std::move(runs[std::size_t(i)]);
        if (outcome.failed)
            out.failed.insert(tags[i]);
        else if (outcome.war && keptLiveWar(*outcome.war, endedWithin, Clock::current().now()))
            out.wars.insert(tags[i], *outcome.war);
    }
    co_return out;
}

void LiveWarRoad::onPushedLiveWar(const QString &tag, const LiveWar &war)
{
    storeLiveWar(tag_form::request(tag), war);
    if (war.isLeague() && m_leagueWarSink) {
        try {
            m_leagueWarSink(war);
        } catch (...) {
            // The entry is refreshed whatever the league store does.
        }
    }
}

LiveWarHub &LiveWarRoad::liveHub()
{
    if (!m_liveHub) {
        QPointer<LiveWarRoad> self(this);
        const LiveWarHub::OnWar onWar = [self](const QString &tag, const LiveWar &war) {
            if (self)
                self->onPushedLiveWar(tag, war);
        };
        m_liveHub = std::make_shared<LiveWarHub>(onWar);
    }
    return *m_liveHub;
}

std::function<void()> LiveWarRoad::watch(const QString &clanTag,
                                                    std::function<void(const LiveWar &)> callback)
{
    return liveHub().listen(clanTag, std::move(callback));
}

BoolNotifier &LiveWarRoad::hubConnected()
{
    return liveHub().connected();
}
