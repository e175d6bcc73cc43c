// The performance roads: the records of one or several clans, or of a player, built into series.

#include "core/tag_form.h"
#include "data/engines/performance_series.h"
#include "data/engines/record_readings.h"
#include "data/repositories/stats_repository.h"
#include "data/repositories/stats_repository_internal.h"

#include <QSet>

#include <exception>
#include <memory>
#include <utility>
#include <vector>

using stats_repository_detail::mergeIdentity;
using stats_repository_detail::settle;
using stats_repository_detail::Settled;

// A non-empty options.clanTags replaces clanTag altogether. One clan's records are used in the
// order they arrive; those of several are merged without duplicates and sorted again.
QCoro::Task<ClanPerformance> StatsRepository::getClanPerformance(QString clanTag, DatePeriod period,
                                                                 ClanPerformanceOptions options)
{
    QStringList tags;
    if (options.clanTags.isEmpty()) {
        tags.append(tag_form::request(clanTag));
    } else {
        for (const QString &t : options.clanTags)
            tags.append(tag_form::request(t));
    }

    RawRecords records;
    if (tags.size() == 1) {
        records = co_await fetchClanWars(tags.first(), period, false);
    } else {
        // All fetches start before the first is awaited, so they run at the same time.
        auto counter = std::make_shared<quint64>(0);
        // Each run keeps its error in its Settled instead of throwing, so every fetch is awaited
        // to its end before a failure is reported.
        std::vector<QCoro::Task<Settled>> runs;
        runs.reserve(size_t(tags.size()));
        for (const QString &tag : tags)
            runs.push_back(settle(fetchClanWars(tag, period, false), counter));
        std::vector<Settled> settled;
        settled.reserve(runs.size());
        for (auto &run : runs)
            settled.push_back(co_await std::move(run));
        const Settled *firstFailure = nullptr;
        // Runs are awaited in tag order, so the counter's number tells which failed first: if both
        // clans fail and the second settled first, its error is the one thrown. The pointer stays
        // valid because settled no longer grows.
        for (const Settled &s : settled) {
            if (s.error && (!firstFailure || s.order < firstFailure->order))
                firstFailure = &s;
        }
        // One failed clan fails the whole call, so a series never silently lacks a clan.
        if (firstFailure)
            std::rethrow_exception(firstFailure->error);
        QSet<QString> seen;
        for (const Settled &s : settled) {
            for (const RawRecord &r : s.records) {
                // The first copy in tag order is kept, later ones are dropped.
                const QString id = mergeIdentity(r);
                if (seen.contains(id))
                    continue;
                seen.insert(id);
                records.push_back(r);
            }
        }
        // The merged list runs clan by clan, so it has to be put in date order again.
        records = record_readings::sortWarsDesc(std::move(records));
    }
    co_return performance_series::buildClanPerformance(records, period, options);
}

QCoro::Task<PlayerPerformance> StatsRepository::getPlayerPerformance(QString playerTag, DatePeriod period,
                                                                     PlayerPerformanceOptions options)
{
    const QString tag = tag_form::request(playerTag);
    const RawRecords records = co_await fetchPlayerRecords(tag, period, false);
    co_return performance_series::buildPlayerPerformance(records, period, options);
}

