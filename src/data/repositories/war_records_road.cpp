#include "data/repositories/war_records_road.h"
#include "data/repositories/road_support.h"

#include "core/async/worker.h"
#include "core/json/json_read.h"
#include "core/l10n.h"
#include "core/tag_form.h"
#include "core/time/clock.h"
#include "data/api_client.h"
#include "data/api_exception.h"
#include "data/cache/stats_cache.h"
#include "data/engines/record_readings.h"
#include "data/engines/war_filter.h"
#include "data/models/date_period.h"

#include <QPointer>
#include <QSet>
#include <QUrl>

#include <algorithm>
#include <exception>
#include <iterator>
#include <memory>
#include <string_view>
#include <unordered_set>
#include <vector>

using road_support::pathSegment;
using road_support::settle;
using road_support::Settled;
using road_support::unexpectedReplyMessage;

namespace {

// The identity keys were made with the records (mostly on workers); the loop only compares them. A
// record whose clan tag is junk is known by the tag of the clan whose list holds it.
RawRecords mergeClans(const std::vector<RawRecords> &lists, const QStringList &tags)
{
    std::unordered_set<std::string> seen;
    RawRecords out;
    for (size_t i = 0; i < lists.size(); ++i) {
        const std::string own = tag_form::checkedRequest(tags.value(qsizetype(i))).toStdString();
        for (const RawRecord &r : lists[i]) {
            const std::string &key = r.facts().mergeKey;
            if (seen.insert(key.starts_with('_') ? own + key : key).second)
                out.push_back(r);
        }
    }
    return out;
}

// Clans whose lists hold more records than this together are merged on a worker.
constexpr size_t kInlineMerge = 150;

// Replies with more records than this are read on a worker.
constexpr size_t kInlineRecordReads = 64;

// A clan record can be told apart from the others: by its war key, its first line's, or its clan's
// tag (one of the game's) with its start or timestamp. Any other record cannot be stored: every such
// record would land under one and the same key.
bool clanRecordIdentified(const RawRecord &r)
{
    if (!r.text("warKey").trimmed().isEmpty())
        return true;
    const json::Value players = r.member("players");
    if (json::isArray(players)) {
        const simdjson::dom::array lines = players->get_array().value_unsafe();
        if (lines.size() > 0 && !json::toText(json::member(lines.at(0).value_unsafe(), "warKey")).trimmed().isEmpty())
            return true;
    }
    return tag_form::looksLikeTag(r.text("clanTag")) && (r.member("startTime") || r.member("timestamp"));
}

// A player record is told apart by its war key or its timestamp.
bool playerRecordIdentified(const RawRecord &r)
{
    return !r.text("warKey").trimmed().isEmpty() || !r.text("timestamp").trimmed().isEmpty();
}

// What a reply held: the records that read, and how many elements stood where records belong.
struct ReadRecords {
    RawRecords records;
    size_t offered = 0;
};

void readInto(ReadRecords &out, const json::Document &reply, const simdjson::dom::array &items, bool clan)
{
    for (json::Element e : items) {
        ++out.offered;
        auto r = RawRecord::fromElement(reply, e);
        if (r && (clan ? clanRecordIdentified(*r) : playerRecordIdentified(*r)))
            out.records.push_back(std::move(*r));
    }
}

// The records of a clan wars reply. Only an array, or an object carrying "ended" or "current",
// is a reply of this endpoint: anything else (a page turned into {"status": …}, null from a blank
// body) must not pass for "no wars", or a full sync would wipe the stored history.
std::optional<ReadRecords> clanRecordsOf(const json::Document &reply)
{
    const json::Element root = reply.root();
    ReadRecords out;
    if (root.is_array()) {
        // Bound first: value_unsafe() of a temporary result would dangle in the loop.
        const simdjson::dom::array items = root.get_array().value_unsafe();
        readInto(out, reply, items, true);
        return out;
    }
    if (!root.is_object() || road_support::isTextPage(reply))
        return std::nullopt;
    const json::Value ended = json::member(root, "ended");
    const json::Value current = json::member(root, "current");
    if (!ended && !current)
        return std::nullopt;
    const json::Value wars = ended ? json::member(*ended, "wars") : json::Value();
    if (json::isArray(wars)) {
        const simdjson::dom::array items = wars->get_array().value_unsafe();
        readInto(out, reply, items, true);
    }
    if (current) {
        // A current war without a state is "no war under way", not a record.
        if (auto r = RawRecord::fromElement(reply, *current); r && war_filter::hasWarState(*r)) {
            ++out.offered;
            if (clanRecordIdentified(*r))
                out.records.push_back(std::move(*r));
        }
    }
    return out;
}

// The records of a player reply: the object elements of an array. Anything else is no reply of this
// endpoint (a page turned into {"status": …}, null from a blank body) and must not pass for "no
// records", or a full sync would replace the stored history with nothing.
std::optional<ReadRecords> playerRecordsOf(const json::Document &reply)
{
    const json::Element root = reply.root();
    if (!root.is_array())
        return std::nullopt;
    ReadRecords out;
    // Bound first: value_unsafe() of a temporary result would dangle in the loop.
    const simdjson::dom::array items = root.get_array().value_unsafe();
    readInto(out, reply, items, false);
    return out;
}

// How many elements the reply holds where records stand, without reading them.
size_t recordSlots(const json::Document &reply)
{
    const json::Element root = reply.root();
    if (root.is_array())
        return root.get_array().value_unsafe().size();
    const json::Value ended = json::member(root, "ended");
    const json::Value wars = ended ? json::member(*ended, "wars") : json::Value();
    return json::isArray(wars) ? wars->get_array().value_unsafe().size() : 0;
}

// The reply's records, read on a worker when there are many. Fails with the unexpected-reply text
// when the reply is not one of this endpoint, and when a full sync got records of which none reads:
// such a reply must not replace the stored history.
QCoro::Task<ReadRecords> readReply(json::Document reply, bool clan, bool full)
{
    std::optional<ReadRecords> read;
    if (recordSlots(reply) > kInlineRecordReads) {
        auto job = [reply, clan] { return clan ? clanRecordsOf(reply) : playerRecordsOf(reply); };
        read = co_await worker::run(job);
    } else {
        read = clan ? clanRecordsOf(reply) : playerRecordsOf(reply);
    }
    if (!read || (full && read->offered > 0 && read->records.empty()))
        throw ApiException(unexpectedReplyMessage());
    co_return std::move(*read);
}

// Whether a full sync's reply replaces the stored history (true), is merged into it (false), or is
// refused (throws, the stored history stays).
bool replacesStored(const ReadRecords &read, const std::optional<SharedRawRecords> &stored)
{
    const size_t held = stored && *stored ? (*stored)->size() : 0;
    switch (road_support::fullSyncOf(read.offered, read.records.size(), held)) {
    case road_support::FullSync::replace:
        return true;
    case road_support::FullSync::merge:
        return false;
    case road_support::FullSync::refuse:
        break;
    }
    throw ApiException(unexpectedReplyMessage());
}

// The stored records of a clan (clan) or a player.
QCoro::Task<std::optional<SharedRawRecords>> storedRecords(const QString &tag, bool clan)
{
    return clan ? StatsCacheManager::getCachedClanWars(tag) : StatsCacheManager::getCachedPlayerRecords(tag);
}

QCoro::Task<SharedRawRecords> saveMerged(const QString &tag, RawRecords records, const DatePeriod &period,
                                           bool replace, bool clan)
{
    return clan ? StatsCacheManager::mergeAndSaveClanWars(tag, std::move(records), period, replace)
                : StatsCacheManager::mergeAndSavePlayerRecords(tag, std::move(records), period, replace);
}

} // namespace

namespace road_support {

QString mergeIdentity(const RawRecord &record)
{
    json::Value second = record.member("startTime");
    if (!second)
        second = record.member("warKey");
    return tag_form::checkedRequest(record.text("clanTag")) + QLatin1Char('_') + json::toText(second);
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

FullSync fullSyncOf(size_t offered, size_t read, size_t stored)
{
    if (stored == 0)
        return FullSync::replace;
    if (offered == 0 || read * 2 < stored)
        return FullSync::refuse;
    return read < offered ? FullSync::merge : FullSync::replace;
}

bool isTextPage(const json::Document &reply)
{
    simdjson::dom::object o;
    if (reply.root().get_object().get(o) != simdjson::SUCCESS)
        return false;
    bool onlyStatus = false;
    for (auto field : o) {
        if (field.key != "status" || !field.value.is_string())
            return false;
        onlyStatus = true;
    }
    return onlyStatus;
}

void requireObject(const json::Document &reply)
{
    if (!reply.root().is_object() || isTextPage(reply))
        throw ApiException(unexpectedReplyMessage());
}

bool isReplyFault(const std::exception_ptr &failure)
{
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const ApiException &e) {
        return !e.network() && !e.statusCode();
    } catch (...) {
    }
    return false;
}

void requireArray(const json::Document &reply)
{
    if (!reply.root().is_array())
        throw ApiException(unexpectedReplyMessage());
}

QString pathSegment(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

bool youngerThan(const QDateTime &at, qint64 lifetimeMs)
{
    return at.msecsTo(Clock::current().now()) < lifetimeMs;
}

} // namespace road_support

WarRecordsRoad::WarRecordsRoad(ApiClient &api) : m_api(api) {}

QCoro::Task<RawRecords> WarRecordsRoad::clanWars(QString tag, DatePeriod period, bool force)
{
    const QString key = tag + (force ? QStringLiteral("|true") : QStringLiteral("|false"));
    const std::function<QCoro::Task<RawRecords>()> start = [this, tag, period, force] {
        return doFetchClanWars(tag, period, force);
    };
    co_return co_await sharedFetch(m_clanFetches, key, start);
}

QCoro::Task<RawRecords> WarRecordsRoad::clansWars(QStringList tags, DatePeriod period, bool force)
{
    if (tags.size() == 1) {
        RawRecords own = co_await clanWars(tags.first(), period, force);
        co_return own;
    }
    // All fetches start before the first is awaited, so they run at the same time.
    auto counter = std::make_shared<quint64>(0);
    std::vector<QCoro::Task<Settled>> runs;
    runs.reserve(size_t(tags.size()));
    for (const QString &tag : tags)
        runs.push_back(settle(clanWars(tag, period, force), counter));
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
    size_t total = 0;
    for (const RawRecords &list : lists)
        total += list.size();
    if (total <= kInlineMerge)
        co_return record_readings::sortWarsDesc(mergeClans(lists, tags));
    // Merged and sorted on a worker: the first read of a record's facts is not cheap.
    const auto job = [lists = std::move(lists), tags] {
        return record_readings::sortWarsDesc(mergeClans(lists, tags));
    };
    co_return co_await worker::run(job);
}

std::optional<RawRecords> WarRecordsRoad::heldClansWars(const QStringList &tags) const
{
    if (tags.size() == 1) {
        const auto held = StatsCacheManager::getMemoryClanWars(tags.first());
        if (!held || (*held)->empty())
            return std::nullopt;
        return **held;
    }
    std::vector<RawRecords> lists;
    QStringList heldTags;
    for (const QString &tag : tags) {
        if (const auto held = StatsCacheManager::getMemoryClanWars(tag); held && !(*held)->empty()) {
            lists.push_back(**held);
            heldTags.append(tag);
        }
    }
    if (lists.empty())
        return std::nullopt;
    return record_readings::sortWarsDesc(mergeClans(lists, heldTags));
}

QCoro::Task<RawRecords> WarRecordsRoad::playerRecords(QString tag, DatePeriod period, bool force)
{
    tag = tag_form::request(tag);
    const QString key = tag + (force ? QStringLiteral("|true") : QStringLiteral("|false"));
    const std::function<QCoro::Task<RawRecords>()> start = [this, tag, period, force] {
        return doFetchPlayerRecords(tag, period, force);
    };
    co_return co_await sharedFetch(m_playerFetches, key, start);
}

std::optional<QDateTime> WarRecordsRoad::staleSince(const QStringList &tags) const
{
    std::optional<QDateTime> oldest;
    for (const QString &tag : tags) {
        auto it = m_staleMarks.constFind(tag_form::request(tag));
        if (it != m_staleMarks.constEnd() && (!oldest || *it < *oldest))
            oldest = *it;
    }
    return oldest;
}

QCoro::Task<RawRecords> WarRecordsRoad::sharedFetch(FetchMap &map, QString key,
                                                    std::function<QCoro::Task<RawRecords>()> start)
{
    if (auto it = map.constFind(key); it != map.constEnd()) {
        const SharedTask<RawRecords> running = *it;
        co_return co_await running;
    }
    const SharedTask<RawRecords> shared(start());
    if (shared.isDone())
        co_return co_await shared;
    map.insert(key, shared);
    QPointer<WarRecordsRoad> self(this);
    RawRecords out;
    std::exception_ptr error;
    try {
        out = co_await shared;
    } catch (...) {
        error = std::current_exception();
    }
    if (self && map.value(key).isSameAs(shared))
        map.remove(key);
    if (error)
        std::rethrow_exception(error);
    co_return out;
}

QCoro::Task<WarRecordsRoad::Synced> WarRecordsRoad::syncWithService(QPointer<WarRecordsRoad> self, QString tag,
                                                                   bool clan, DatePeriod period, QString mode,
                                                                   RawRecords first)
{
    const bool full = mode == QLatin1String("FULL");
    const QString from = (full || mode == QLatin1String("SKIP")) ? StatsCacheManager::fullSyncFrom() : mode;
    Synced out;
    try {
        if (!self)
            throw ApiException(unexpectedReplyMessage());
        const QString path = clan ? QStringLiteral("/clans/") + pathSegment(tag) + QStringLiteral("/wars")
                                  : QStringLiteral("/players/") + pathSegment(tag);
        // Built apart: GCC 12 cannot keep a string literal temporary across a co_await.
        ApiClient::Query query{{QStringLiteral("from"), from}};
        const json::Document reply = co_await self->m_api.get(path, std::move(query));
        ReadRecords read = co_await readReply(reply, clan, full);
        bool replace = false;
        if (full) {
            const std::optional<SharedRawRecords> stored = co_await storedRecords(tag, clan);
            replace = replacesStored(read, stored);
        }
        if (self)
            self->m_staleMarks.remove(tag);
        // The service's records come last, so that they win over the same wars in `first`.
        RawRecords incoming = std::move(first);
        incoming.insert(incoming.end(), std::make_move_iterator(read.records.begin()),
                        std::make_move_iterator(read.records.end()));
        const SharedRawRecords saved = co_await saveMerged(tag, std::move(incoming), period, replace, clan);
        out.records = *saved;
    } catch (...) {
        out.failure = std::current_exception();
    }
    co_return out;
}

QCoro::Task<std::optional<RawRecords>> WarRecordsRoad::storedStandIn(QPointer<WarRecordsRoad> self, QString tag,
                                                                     bool clan)
{
    const std::optional<SharedRawRecords> stored = co_await storedRecords(tag, clan);
    if (!stored || (*stored)->empty())
        co_return std::nullopt;
    if (self) {
        if (const auto saved = StatsCacheManager::savedAt(tag, clan))
            self->m_staleMarks.insert(tag, *saved);
    }
    co_return **stored;
}

QCoro::Task<RawRecords> WarRecordsRoad::doFetchClanWars(QString tag, DatePeriod period, bool force)
{
    QPointer<WarRecordsRoad> self(this);
    const QString mode = co_await StatsCacheManager::resolveSyncMode(tag, force, true);
    if (mode == QLatin1String("SKIP")) {
        const auto stored = co_await StatsCacheManager::getCachedClanWars(tag);
        if (stored && !(*stored)->empty())
            co_return **stored;
    }
    Synced synced = co_await syncWithService(self, tag, true, period, mode, {});
    if (!synced.failure)
        co_return std::move(synced.records);
    std::optional<RawRecords> standIn = co_await storedStandIn(self, tag, true);
    if (!standIn)
        std::rethrow_exception(synced.failure);
    co_return std::move(*standIn);
}

QCoro::Task<RawRecords> WarRecordsRoad::doFetchPlayerRecords(QString tag, DatePeriod period, bool force)
{
    QPointer<WarRecordsRoad> self(this);
    const RawRecords clanFound = co_await StatsCacheManager::extractPlayerRecordsFromCachedClans(tag);
    const QString mode = co_await StatsCacheManager::resolveSyncMode(tag, force, false);
    if (mode == QLatin1String("SKIP")) {
        const auto stored = co_await StatsCacheManager::getCachedPlayerRecords(tag);
        if (stored && !(*stored)->empty()) {
            QSet<QString> known;
            for (const RawRecord &r : **stored)
                known.insert(StatsCacheManager::playerRecordKey(r.object()));
            const bool novel = std::any_of(clanFound.begin(), clanFound.end(), [&known](const RawRecord &r) {
                return !known.contains(StatsCacheManager::playerRecordKey(r.object()));
            });
            if (!novel)
                co_return **stored;
            const SharedRawRecords merged =
                co_await StatsCacheManager::mergeAndSavePlayerRecords(tag, clanFound, period, false);
            co_return *merged;
        }
    }
    Synced synced = co_await syncWithService(self, tag, false, period, mode, clanFound);
    if (!synced.failure)
        co_return std::move(synced.records);
    std::optional<RawRecords> standIn = co_await storedStandIn(self, tag, false);
    if (standIn)
        co_return std::move(*standIn);
    if (clanFound.empty())
        std::rethrow_exception(synced.failure);
    // Records found in cached clans only are as old as those clans' data: marked stale with the
    // entry's saved time, so that screens show them as not updated.
    const SharedRawRecords saved =
        co_await StatsCacheManager::mergeAndSavePlayerRecords(tag, clanFound, period, false);
    if (self)
        m_staleMarks.insert(tag, StatsCacheManager::savedAt(tag, false).value_or(Clock::current().now()));
    co_return *saved;
}
