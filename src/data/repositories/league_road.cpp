/*
 * Answers questions about a clan's war league by routing them through one lazily created
 * LeagueStore, with the network request handed to that store as a callback. Opening a league
 * passes the store a fetcher that comes back into fetchLeague, which parses the reply on a worker
 * thread. The yes-or-no check looks first at remembered answers, then joins a check under way, and
 * only then asks the store. Coroutines here can outlive the road, so they hold the store by shared
 * pointer and test a QPointer before they touch members again.
 */
#include "data/repositories/league_road.h"
#include "data/repositories/road_support.h"
#include "data/repositories/war_records_road.h"

#include "core/async/worker.h"
#include "core/tag_form.h"
#include "core/time/clock.h"
#include "data/api_client.h"
#include "data/api_exception.h"
#include "data/league/cwl_history.h"
#include "data/models/date_period.h"
#include "data/models/live_war.h"

#include <QPointer>

namespace {

QCoro::Task<std::optional<LeagueResponse>> sessionGone()
{
    throw ApiException(road_support::unexpectedReplyMessage());
    // Never reached, but it makes this function a coroutine: the exception then lands in the
    // returned task and surfaces when the task is awaited, not at the call.
    co_return std::nullopt;
}

// Lets the push handler go on at once; the store reports nothing back.
QCoro::Task<void> ingestDetached(std::shared_ptr<LeagueStore> store, LiveWar war)
{
    try {
        co_await store->ingestLiveWar(std::move(war));
    } catch (...) {
        // A push that cannot be stored waits for the next refresh.
    }
}

// Removes the check from the checks under way when it settles, unless another replaced it.
QCoro::Task<void> dropWhenSettled(QPointer<LeagueRoad> road, QHash<QString, SharedTask<bool>> *checks,
                                  QString tag, SharedTask<bool> check)
{
    try {
        co_await check;
    } catch (...) {
    }
    // The map lives inside the road, so the road must be tested before the pointer is followed. A
    // tag no longer in the map yields an invalid task.
    if (road && checks->value(tag).isSameAs(check))
        checks->remove(tag);
}

// The worker's job: the league reply read.
struct ReadLeague {
    json::Document reply;

    LeagueResponse operator()() const { return LeagueResponse::fromJson(reply); }
};

// The 1st of the month before a season text "yyyy-MM"; none for any other text.
std::optional<QDate> monthBefore(const QString &season)
{
    // "2024-05" becomes "2024-05-01", and the result is 1 April 2024. An empty text leaves "-01",
    // which is no date.
    const QDate first = QDate::fromString(season.trimmed().left(7) + QStringLiteral("-01"), Qt::ISODate);
    if (!first.isValid())
        return std::nullopt;
    return first.addMonths(-1);
}

} // namespace

LeagueRoad::LeagueRoad(ApiClient &api, WarRecordsRoad &records) : m_api(api), m_records(records) {}

LeagueRoad::~LeagueRoad() = default;

QString LeagueRoad::leagueTag(const QString &clanTag)
{
    return cwl_analyzer::normalizeTag(tag_form::request(clanTag));
}

std::shared_ptr<LeagueStore> LeagueRoad::store()
{
    // Once set, the store is not replaced, so a reference from leagueStore() holds as long as the
    // road does.
    if (!m_store)
        m_store = LeagueStore::standard();
    return m_store;
}

LeagueStore &LeagueRoad::leagueStore()
{
    return *store();
}

LeagueStore::Fetch LeagueRoad::fetcher()
{
    // The store can still call this after the road is destroyed, since running coroutines share
    // the store. The call then fails through sessionGone instead of using a dead road.
    return [road = QPointer<LeagueRoad>(this)](QString tag, QStringList known) {
        return road ? road->fetchLeague(std::move(tag), std::move(known)) : sessionGone();
    };
}

QCoro::Task<std::optional<LeagueResponse>> LeagueRoad::fetchLeague(QString clanTag, QStringList knownWarTags)
{
    const QString path = QStringLiteral("/clans/") + road_support::pathSegment(tag_form::request(clanTag)) +
                         QStringLiteral("/league");
    ApiClient::Query query;
    if (!knownWarTags.isEmpty())
        query.emplace_back(QStringLiteral("known"), knownWarTags.join(u','));
    json::Document reply;
    try {
        reply = co_await m_api.get(path, std::move(query));
    } catch (const ApiException &e) {
        if (e.statusCode() == 404 && e.reason() == QStringLiteral("notInLeague"))
            co_return std::nullopt;
        throw;
    }
    // A gateway's page is a failed fetch, not an answer about the clan.
    if (road_support::isTextPage(reply))
        throw ApiException(road_support::unexpectedReplyMessage());
    if (!reply.root().is_object())
        co_return std::nullopt;
    // Read on a worker, and the reply's parse freed there: a long reply must not hold the loop.
    ReadLeague job{std::move(reply)};
    LeagueResponse out = co_await worker::run(job);
    // Moved out only after the read has finished, because the job reads from this same document.
    worker::release(std::move(job.reply));
    co_return out;
}

QCoro::Task<LeagueOpen> LeagueRoad::openLeague(QString clanTag, LeagueStore::OnCached onCached)
{
    const std::shared_ptr<LeagueStore> league = store();
    const QString tag = leagueTag(clanTag);
    LeagueStore::Fetch fetch = fetcher();
    LeagueOpen out = co_await league->open(tag, std::move(fetch), std::move(onCached));
    co_return out;
}

QCoro::Task<std::optional<LeagueSnapshot>> LeagueRoad::cachedLeague(QString clanTag)
{
    const std::shared_ptr<LeagueStore> league = store();
    const QString tag = leagueTag(clanTag);
    std::optional<LeagueSnapshot> out = co_await league->load(tag);
    co_return out;
}

QCoro::Task<bool> LeagueRoad::clanHasLeague(QString clanTag)
{
    const QString tag = leagueTag(clanTag);
    if (const auto it = m_answers.constFind(tag); it != m_answers.cend()) {
        // The lifetime depends on the answer: 1,800,000 ms for true, 300,000 ms for false. An
        // expired entry stays until the next check overwrites it.
        const qint64 lifeMs = (it->has ? kInLeagueSecs : kNotInLeagueSecs) * 1000;
        if (road_support::youngerThan(it->at, lifeMs))
            co_return it->has;
    }
    SharedTask<bool> check = m_checks.value(tag);
    if (!check.isValid()) {
        check = SharedTask<bool>(checkLeague(tag));
        // A check that finished without waiting has already left its answer in m_answers, so only
        // a running one is entered for later callers to join.
        if (!check.isDone()) {
            m_checks.insert(tag, check);
            dropWhenSettled(QPointer<LeagueRoad>(this), &m_checks, tag, check);
        }
    }
    const bool has = co_await check;
    co_return has;
}

QCoro::Task<bool> LeagueRoad::checkLeague(QString tag)
{
    const QPointer<LeagueRoad> self(this);
    const std::shared_ptr<LeagueStore> league = store();
    bool has = false;
    try {
        const std::optional<LeagueSnapshot> stored = co_await league->load(tag);
        const QString month = league_entry::monthPrefix(Clock::current().now());
        if (stored && json::readText(stored->group.root(), "season").startsWith(month)) {
            has = true;
        } else if (!(co_await league->knownNotInLeague(tag)) && self) {
            // The road may have gone (with its repository) during the waits.
            LeagueStore::Fetch fetch = fetcher();
            LeagueStore::OnCached none;
            const LeagueOpen opened = co_await league->open(tag, std::move(fetch), std::move(none));
            // An error counts as false even when a snapshot came along with it. Like the
            // exceptions caught below, it is remembered for the short lifetime, so the clan is
            // asked again after 5 minutes.
            has = !opened.error && opened.snapshot.has_value();
        }
    } catch (...) {
        has = false;
    }
    // Stored before the task completes, so a caller who no longer finds the check in m_checks
    // finds its answer here.
    if (self)
        m_answers.insert(tag, Answer{Clock::current().now(), has});
    co_return has;
}

QCoro::Task<QList<CwlPastSeason>> LeagueRoad::playerLeagueSeasons(QString playerTag, QString shownSeason)
{
    const QDate today = Clock::current().now().date();
    // On 15 June 2024 this gives 1 May. A shown season of "2024-03" moves it back to 1 February,
    // while "2024-06" leaves it alone; the start is only ever moved earlier.
    QDate from = QDate(today.year(), today.month(), 1).addMonths(-1);
    if (const auto beforeShown = monthBefore(shownSeason); beforeShown && *beforeShown < from)
        from = *beforeShown;
    DatePeriod period(from.startOfDay(), today.startOfDay());
    const RawRecords records =
        co_await m_records.playerRecords(std::move(playerTag), std::move(period), false);
    RawRecords league;
    for (const RawRecord &record : records) {
        if (record.facts().category == RawWarCategory::League)
            league.push_back(record);
    }
    co_return CwlHistory::seasons(league);
}

void LeagueRoad::ingestPushedWar(const LiveWar &war)
{
    // The war is copied into the coroutine, so the caller's reference may end while the store is
    // still writing. Dropping the returned task does not stop it.
    ingestDetached(store(), war);
}
