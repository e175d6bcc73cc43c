/*
 * Gets raw ranked replies from the service, has a worker analyse them and gives out the resulting
 * overviews and comparisons. An overview call tries m_held, then a fetch already running in
 * m_fetching, and only then starts fetch(), which fills m_held, starts the write to the stats
 * cache and raises the revision. cachedOverview reads the same memory and cache without a request;
 * compare touches neither. The coroutines check a QPointer before they use members again after a
 * wait, because the object may be gone by then.
 */
#include "data/repositories/ranked_road.h"
#include "data/repositories/road_support.h"

#include "core/async/worker.h"
#include "core/int_notifier.h"
#include "core/json/json_read.h"
#include "core/l10n.h"
#include "core/tag_form.h"
#include "core/time/clock.h"
#include "data/api_client.h"
#include "data/api_exception.h"
#include "data/cache/stats_cache.h"
#include "data/ranked/ranked_analyzer.h"

#include <QPointer>
#include <QSet>

namespace ranked_road_detail {

// Also thrown when the repository goes away during a wait, so the text alone does not tell that
// case from a bad reply.
QString invalidReplyMessage()
{
    return L10n::tr("Resposta inválida da liga ranqueada.", "Invalid ranked league response.",
                    "Respuesta inválida de la batalla competitiva.");
}

struct Analysed {
    // Empty when `form` does not read as an overview; fetch then throws before anything is held or
    // stored.
    std::optional<RankedOverview> overview;
    // What is read and stored: the analysis of a raw reply, or the reply itself as if it were an
    // overview already.
    json::Document form;
};

// The worker's job: analysis, encoding and reading of one overview.
struct AnalyseOverview {
    json::Document reply;
    ArmyCatalog catalog;

    Analysed operator()() const
    {
        json::Document form = reply;
        // The analysis is dumped and parsed again, so the overview is read from the very form that
        // gets stored, and ReadStored later reads that form the same way.
        if (const auto raw = RankedRawData::fromJson(reply))
            form = json::Document::parseOrNull(json::dump(ranked_analyzer::analyzeRanked(*raw, catalog)));
        std::optional<RankedOverview> overview = RankedOverview::fromJson(form.root());
        return Analysed{std::move(overview), std::move(form)};
    }
};

// The light analysis of every raw player of the compare reply, up to the cap; other players are read
// as they are.
struct AnalyseCompare {
    json::Document reply;
    ArmyCatalog catalog;

    RankedCompare operator()() const
    {
        RankedCompare out;
        const json::Element root = reply.root();
        if (!root.is_object())
            return out;
        // The cap counts elements looked at, not entries that read: of nine players with one
        // unreadable among the first seven, six are returned and the eighth is not tried.
        for (json::Element player : json::elements(json::member(root, "players"), RankedCompare::kMaxPlayers)) {
            std::optional<RankedCompareEntry> entry;
            if (const auto raw = RankedRawData::fromJson(reply, player)) {
                const json::Document form =
                    json::Document::parseOrNull(json::dump(ranked_analyzer::analyzeRankedCompare(*raw, catalog)));
                entry = RankedCompareEntry::fromJson(form.root());
            } else {
                entry = RankedCompareEntry::fromJson(player);
            }
            if (entry)
                out.players.append(std::move(*entry));
        }
        for (json::Element failed : json::elements(json::member(root, "failed"), RankedCompare::kMaxPlayers))
            out.failed.append(json::textForm(failed));
        return out;
    }
};

// Stored documents are already in overview form, so reading one needs neither the catalog nor a
// second analysis.
struct ReadStored {
    json::Document form;

    std::optional<RankedOverview> operator()() const { return RankedOverview::fromJson(form.root()); }
};

} // namespace ranked_road_detail

using namespace ranked_road_detail;

RankedRoad::RankedRoad(ApiClient &api, std::function<QCoro::Task<void>()> ensureArmyCatalog)
    : m_api(api), m_ensureArmyCatalog(std::move(ensureArmyCatalog)), m_revision(std::make_unique<IntNotifier>())
{}

// Defaulted here because the header only forward-declares IntNotifier, and unique_ptr needs the
// complete type to delete it.
RankedRoad::~RankedRoad() = default;

QCoro::Task<RankedOverview> RankedRoad::overview(QString tag, bool force)
{
    const QString key = tag_form::request(tag);
    if (!force) {
        // An overview held for 119,999 ms is served; at 120,000 ms it is fetched again.
        if (const auto it = m_held.constFind(key);
            it != m_held.cend() && road_support::youngerThan(it->at, kMemoryLifetimeMs))
            co_return it->overview;
    }
    // A finished task may still sit in the map until its starter resumes and removes it; it is not
    // joined, so the call below starts a new fetch.
    if (const auto it = m_fetching.constFind(key); it != m_fetching.cend() && !it->isDone()) {
        // Copied out, because the iterator may be invalid once other calls change the map during
        // the wait.
        const SharedTask<RankedOverview> running = *it;
        co_return co_await running;
    }
    const SharedTask<RankedOverview> running(fetch(key));
    if (!running.isDone())
        m_fetching.insert(key, running);
    QPointer<RankedRoad> self(this);
    try {
        RankedOverview out = co_await running;
        // Another call may have put its own fetch under this key once this one was done, so an
        // entry is removed only if it is still this task.
        if (self && m_fetching.value(key).isSameAs(running))
            m_fetching.remove(key);
        co_return out;
    } catch (...) {
        if (self && m_fetching.value(key).isSameAs(running))
            m_fetching.remove(key);
        throw;
    }
}

QCoro::Task<RankedOverview> RankedRoad::fetch(QString key)
{
    QPointer<RankedRoad> self(this);
    co_await m_ensureArmyCatalog();
    if (!self)
        throw ApiException(invalidReplyMessage());
    const QString path = QStringLiteral("/players/") + road_support::pathSegment(key) + QStringLiteral("/ranked/raw");
    // The catalog as it stands once loaded: the worker parses armies against this snapshot.
    AnalyseOverview job{co_await m_api.getSlow(path), ArmyCatalog::current()};
    Analysed analysed = co_await worker::runLong(job);
    // The raw reply's parse is large: it is freed on a worker.
    worker::release(std::move(job.reply));
    // Checked before m_held is touched, so a reply without an overview leaves the previous one in
    // memory and in the cache.
    if (!analysed.overview)
        throw ApiException(invalidReplyMessage());
    if (self) {
        // The overview it replaces may hold thousands of battles: freed on a worker too.
        if (const auto it = m_held.find(key); it != m_held.end())
            worker::release(std::move(it->overview));
        // Follows the release with no wait between, so no caller sees the emptied entry. The
        // overview is copied because the original goes to the caller at the end.
        m_held.insert(key, Held{Clock::current().now(), *analysed.overview});
        // Not awaited: a failing write does not touch the result.
        StatsCacheManager::saveRankedOverview(key, std::move(analysed.form));
        // Raised after m_held is filled, so whoever reacts to the new number finds the new
        // overview there.
        m_revision->increment();
    } else {
        worker::release(std::move(analysed.form));
    }
    co_return std::move(*analysed.overview);
}

QCoro::Task<std::optional<RankedOverview>> RankedRoad::cachedOverview(QString tag)
{
    const QString key = tag_form::request(tag);
    if (const auto it = m_held.constFind(key); it != m_held.cend())
        co_return it->overview;
    try {
        std::optional<json::Document> stored = co_await StatsCacheManager::loadRankedOverview(key);
        if (!stored)
            co_return std::nullopt;
        ReadStored job{std::move(*stored)};
        std::optional<RankedOverview> overview = co_await worker::run(job);
        worker::release(std::move(job.form));
        co_return overview;
    } catch (...) {
        co_return std::nullopt;
    }
}

QCoro::Task<RankedCompare> RankedRoad::compare(QStringList tags)
{
    // The list keeps the order of first appearance and the set answers the lookups: A, B, A is
    // requested as "A,B".
    QStringList unique;
    QSet<QString> seen;
    for (const QString &t : tags) {
        const QString key = tag_form::request(t);
        if (!seen.contains(key)) {
            seen.insert(key);
            unique.append(key);
        }
    }
    if (unique.isEmpty())
        co_return RankedCompare{};
    QPointer<RankedRoad> self(this);
    co_await m_ensureArmyCatalog();
    // The repository may have gone while the catalog loaded.
    if (!self)
        throw ApiException(invalidReplyMessage());
    ApiClient::Query query{{QStringLiteral("tags"), unique.join(QLatin1Char(','))}};
    // Braces evaluate from left to right, so the catalog snapshot is taken after the reply has
    // arrived.
    AnalyseCompare job{co_await m_api.getSlow(QStringLiteral("/players/ranked/compare/raw"), std::move(query)),
                       ArmyCatalog::current()};
    RankedCompare out = co_await worker::runLong(job);
    worker::release(std::move(job.reply));
    co_return out;
}
