#include "data/repositories/stats_repository.h"
#include "data/repositories/stats_repository_internal.h"

#include "core/async/worker.h"
#include "core/l10n.h"
#include "core/tag_form.h"
#include "core/time/clock.h"
#include "data/api_exception.h"
#include "data/cache/stats_cache.h"
#include "data/engines/clan_metrics.h"
#include "data/engines/record_readings.h"
#include "data/engines/war_filter.h"
#include "state/tactical_catalog.h"

#include <QDebug>
#include <QPointer>
#include <QSet>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <string_view>
#include <unordered_set>

using stats_repository_detail::settle;
using stats_repository_detail::Settled;
using stats_repository_detail::unexpectedReplyMessage;

namespace {

constexpr qsizetype kWorkerAggregationFrom = 150;

bool g_failHeavyWorker = false;
std::atomic<int> g_workerAggregations{0};

QStringList normalizedTags(const QStringList &tags)
{
    QStringList out;
    out.reserve(tags.size());
    for (const QString &t : tags)
        out.append(tag_form::request(t));
    return out;
}

// The identity keys were made with the records (mostly on workers); the loop only compares them.
RawRecords mergeClans(const std::vector<RawRecords> &lists)
{
    std::unordered_set<std::string_view> seen;
    RawRecords out;
    for (const RawRecords &list : lists) {
        for (const RawRecord &r : list) {
            if (seen.insert(r.facts().mergeKey).second)
                out.push_back(r);
        }
    }
    return out;
}

// The records of a clan wars reply. Only an array, or an object carrying "ended" or "current",
// is a reply of this endpoint: anything else (a page turned into {"status": …}, null from a blank
// body) must not pass for "no wars", or a full sync would wipe the stored history.
std::optional<RawRecords> clanRecordsOf(const json::Document &reply)
{
    const json::Element root = reply.root();
    RawRecords out;
    if (root.is_array()) {
        // Bound first: value_unsafe() of a temporary result would dangle in the loop.
        const simdjson::dom::array items = root.get_array().value_unsafe();
        for (json::Element e : items) {
            if (auto r = RawRecord::fromElement(reply, e))
                out.push_back(std::move(*r));
        }
        return out;
    }
    if (!root.is_object())
        return std::nullopt;
    json::Element ended, current;
    const bool hasEnded = root.get_object().at_key("ended").get(ended) == simdjson::SUCCESS;
    const bool hasCurrent = root.get_object().at_key("current").get(current) == simdjson::SUCCESS;
    if (!hasEnded && !hasCurrent)
        return std::nullopt;
    const json::Value wars = json::member(ended, "wars");
    if (hasEnded && json::isArray(wars)) {
        const simdjson::dom::array items = wars->get_array().value_unsafe();
        for (json::Element e : items) {
            if (auto r = RawRecord::fromElement(reply, e))
                out.push_back(std::move(*r));
        }
    }
    if (hasCurrent) {
        if (auto r = RawRecord::fromElement(reply, current); r && war_filter::hasWarState(*r))
            out.push_back(std::move(*r));
    }
    return out;
}

// Feeds the tactical catalog with the slugs of the summary's rows and gives the summary back.
ClanSummary withSlugsIngested(ClanSummary summary)
{
    QStringList armies;
    QStringList bases;
    for (const RecentClanWar &war : summary.recentWars) {
        for (const ClanWarMemberPerformance &m : war.members) {
            if (m.army)
                armies.append(*m.army);
            if (m.baseStyle)
                bases.append(*m.baseStyle);
        }
    }
    // Not awaited: a dropped task detaches, and the coroutine runs on and frees itself.
    (void)TacticalCatalog::instance().ingestFromApi(armies, bases);
    return summary;
}

} // namespace

namespace stats_repository_detail {

QString mergeIdentity(const RawRecord &record)
{
    json::Value second = record.member("startTime");
    if (!second)
        second = record.member("warKey");
    return record.text("clanTag") + QLatin1Char('_') + json::toText(second);
}

QCoro::Task<Settled> settle(QCoro::Task<RawRecords> task, std::shared_ptr<quint64> counter)
{
    Settled s;
    try {
        s.records = co_await std::move(task);
    } catch (...) {
        s.error = std::current_exception();
    }
    s.order = ++*counter;
    co_return s;
}

QString unexpectedReplyMessage()
{
    return L10n::tr("Resposta inesperada do servidor.", "Unexpected response from the server.",
                    "Respuesta inesperada del servidor.");
}

} // namespace stats_repository_detail

StatsRepository::StatsRepository() : m_api(std::make_unique<ApiClient>()) {}

StatsRepository::~StatsRepository() = default;

int StatsRepository::workerAggregations()
{
    return g_workerAggregations.load();
}

void StatsRepository::setFailHeavyWorkerForTesting(bool fail)
{
    g_failHeavyWorker = fail;
}

QCoro::Task<ClanSummary> StatsRepository::getClanSummary(QString clanTag, DatePeriod period,
                                                         ClanSummaryOptions options)
{
    const QStringList tags =
        options.clanTags.isEmpty() ? QStringList{tag_form::request(clanTag)} : normalizedTags(options.clanTags);
    QPointer<StatsRepository> self(this);

    RawRecords records;
    if (tags.size() == 1) {
        records = co_await fetchClanWars(tags.first(), period, options.forceRefresh);
    } else {
        auto counter = std::make_shared<quint64>(0);
        std::vector<QCoro::Task<Settled>> runs;
        runs.reserve(size_t(tags.size()));
        for (const QString &tag : tags)
            runs.push_back(settle(fetchClanWars(tag, period, options.forceRefresh), counter));
        std::vector<Settled> settled;
        settled.reserve(runs.size());
        for (auto &run : runs)
            settled.push_back(co_await std::move(run));
        const Settled *firstFailure = nullptr;
        for (const Settled &s : settled) {
            if (s.error && (!firstFailure || s.order < firstFailure->order))
                firstFailure = &s;
        }
        if (firstFailure)
            std::rethrow_exception(firstFailure->error);
        std::vector<RawRecords> lists;
        lists.reserve(settled.size());
        for (Settled &s : settled)
            lists.push_back(std::move(s.records));
        records = record_readings::sortWarsDesc(mergeClans(lists));
    }

    std::optional<ClanHeavyOut> heavy;
    if (qsizetype(records.size()) >= kWorkerAggregationFrom) {
        const ClanHeavyIn in{records,          period,           options.comparePeriod,
                             options.modality, options.teamSize, options.warType};
        const bool fail = g_failHeavyWorker;
        auto job = [in, fail] {
            if (fail)
                throw std::runtime_error("falha de teste");
            return clan_metrics::clanHeavyEntry(in);
        };
        QString failure;
        ++g_workerAggregations;
        try {
            heavy = co_await worker::run(job);
        } catch (const std::exception &e) {
            failure = QString::fromUtf8(e.what());
        } catch (...) {
            failure = QStringLiteral("?");
        }
        if (!failure.isNull())
            qDebug().noquote() << QStringLiteral("Agregação em isolate falhou, usando thread principal: ") +
                                      failure;
    }
    co_return withSlugsIngested(clan_metrics::buildClanSummaryFromWars(records, options.comparePeriod,
                                                                       options.modality, period, tags,
                                                                       options.teamSize, options.warType,
                                                                       std::move(heavy)));
}

std::optional<ClanSummary> StatsRepository::getImmediateCachedClanSummary(
    const QString &clanTag, const DatePeriod &period, const QStringList &clanTags,
    const std::optional<DatePeriod> &comparePeriod, std::optional<Modality> modality,
    std::optional<int> teamSize, std::optional<WarTypeFilter> warType) const
{
    const QStringList tags =
        clanTags.isEmpty() ? QStringList{tag_form::request(clanTag)} : normalizedTags(clanTags);
    RawRecords records;
    if (tags.size() == 1) {
        const auto held = StatsCacheManager::getMemoryClanWars(tags.first());
        if (!held || (*held)->empty())
            return std::nullopt;
        records = **held;
    } else {
        std::vector<RawRecords> lists;
        for (const QString &tag : tags) {
            if (const auto held = StatsCacheManager::getMemoryClanWars(tag); held && !(*held)->empty())
                lists.push_back(**held);
        }
        if (lists.empty())
            return std::nullopt;
        records = record_readings::sortWarsDesc(mergeClans(lists));
    }
    return withSlugsIngested(
        clan_metrics::buildClanSummaryFromWars(records, comparePeriod, modality, period, tags, teamSize, warType));
}

std::optional<QDateTime> StatsRepository::staleSince(const QStringList &tags) const
{
    std::optional<QDateTime> oldest;
    for (const QString &tag : tags) {
        auto it = m_staleMarks.constFind(tag_form::request(tag));
        if (it != m_staleMarks.constEnd() && (!oldest || *it < *oldest))
            oldest = *it;
    }
    return oldest;
}

QCoro::Task<RawRecords> StatsRepository::sharedFetch(FetchMap StatsRepository::*map, QString key,
                                                     std::function<QCoro::Task<RawRecords>()> start)
{
    if (auto it = (this->*map).constFind(key); it != (this->*map).constEnd()) {
        const SharedTask<RawRecords> running = *it;
        co_return co_await running;
    }
    const SharedTask<RawRecords> shared(start());
    if (shared.isDone())
        co_return co_await shared;
    (this->*map).insert(key, shared);
    QPointer<StatsRepository> self(this);
    RawRecords out;
    std::exception_ptr error;
    try {
        out = co_await shared;
    } catch (...) {
        error = std::current_exception();
    }
    if (self && (this->*map).value(key).isSameAs(shared))
        (this->*map).remove(key);
    if (error)
        std::rethrow_exception(error);
    co_return out;
}

QCoro::Task<RawRecords> StatsRepository::fetchClanWars(QString tag, DatePeriod period, bool force)
{
    const QString key = tag + (force ? QStringLiteral("|true") : QStringLiteral("|false"));
    const std::function<QCoro::Task<RawRecords>()> start = [this, tag, period, force] {
        return doFetchClanWars(tag, period, force);
    };
    co_return co_await sharedFetch(&StatsRepository::m_clanFetches, key, start);
}

QCoro::Task<RawRecords> StatsRepository::doFetchClanWars(QString tag, DatePeriod period, bool force)
{
    QPointer<StatsRepository> self(this);
    const QString mode = co_await StatsCacheManager::resolveSyncMode(tag, force, true);
    if (mode == QLatin1String("SKIP")) {
        const auto stored = co_await StatsCacheManager::getCachedClanWars(tag);
        if (stored && !(*stored)->empty())
            co_return **stored;
    }
    const bool full = mode == QLatin1String("FULL");
    const QString from = (full || mode == QLatin1String("SKIP")) ? StatsCacheManager::fullSyncFrom() : mode;

    RawRecords merged;
    std::exception_ptr failure;
    try {
        if (!self)
            throw ApiException(unexpectedReplyMessage());
        const QString path = QStringLiteral("/clans/") + QString::fromLatin1(QUrl::toPercentEncoding(tag)) +
                             QStringLiteral("/wars");
        // Built apart: GCC 12 cannot keep a string literal temporary across a co_await.
        ApiClient::Query query{{QStringLiteral("from"), from}};
        const json::Document reply = co_await m_api->get(path, std::move(query));
        const auto records = clanRecordsOf(reply);
        if (!records)
            throw ApiException(unexpectedReplyMessage());
        if (self)
            m_staleMarks.remove(tag);
        const SharedRawRecords saved =
            co_await StatsCacheManager::mergeAndSaveClanWars(tag, *records, period, full);
        merged = *saved;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return merged;

    const auto stored = co_await StatsCacheManager::getCachedClanWars(tag);
    if (!stored || (*stored)->empty())
        std::rethrow_exception(failure);
    if (self) {
        if (const auto saved = StatsCacheManager::savedAt(tag, true))
            m_staleMarks.insert(tag, *saved);
    }
    co_return **stored;
}
