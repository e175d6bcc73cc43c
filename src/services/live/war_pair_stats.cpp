/*
 * Fetches clan summaries through a process-wide cache of shared tasks, so callers with the same
 * key join one read, finished or still running. A pair load runs the cached lookup once per clan.
 * The call that starts a read stores its task before waiting on it and takes it out again if it
 * fails, so a failure is not served to later callers.
 */
#include "services/live/war_pair_stats.h"

#include "core/time/clock.h"
#include "data/models/date_period.h"
#include "data/models/modality.h"
#include "services/live/live_war_source.h"

#include <array>

namespace {

constexpr std::array<qint64, 10> kPairTeamSizes = {2, 5, 10, 15, 20, 25, 30, 40, 45, 50};

// Exact matches only: 15 gives 15, while 12 gives nothing.
std::optional<int> pairTeamSize(qint64 size)
{
    for (const qint64 s : kPairTeamSizes)
        if (s == size)
            return int(size);
    return std::nullopt;
}

} // namespace

QHash<QString, WarPairStats::Entry> &WarPairStats::cache()
{
    static QHash<QString, Entry> entries;
    return entries;
}

QString WarPairStats::keyOf(const QString &tag, const QString &modality, qint64 teamSize)
{
    const std::optional<Modality> m = modality::fromString(modality);
    const std::optional<int> size = pairTeamSize(teamSize);
    // Every unrecognised modality or size shares the "null" part, matching the empty option that
    // side sends for it. A tag "#abc" with neither recognised gives "#ABC|NULL|NULL".
    const QString modalityPart = m ? modality.trimmed() : QStringLiteral("null");
    const QString sizePart = size ? QString::number(*size) : QStringLiteral("null");
    return (tag + QLatin1Char('|') + modalityPart + QLatin1Char('|') + sizePart).toUpper();
}

void WarPairStats::reset()
{
    cache().clear();
}

bool WarPairStats::contains(const QString &key)
{
    return cache().contains(key);
}

QCoro::Task<ClanSummary> WarPairStats::side(LiveWarSource &source, QString tag, QString modality, qint64 teamSize)
{
    const QString key = keyOf(tag, modality, teamSize);
    const QDateTime now = Clock::current().now();
    const auto it = cache().constFind(key);
    // The age counts from the start of the read, not its end; at exactly 600,000 ms the entry is
    // no longer used.
    if (it != cache().cend() && it->at.msecsTo(now) < kKeepMs) {
        // Copied out of the hash because the iterator may not survive changes made to the cache
        // while this call waits.
        const SharedTask<ClanSummary> shared = it->data;
        co_return co_await shared;
    }
    ClanSummaryOptions options;
    options.modality = modality::fromString(modality);
    options.teamSize = pairTeamSize(teamSize);
    options.clanTags = {tag};
    SharedTask<ClanSummary> data(source.clanSummary(tag, DatePeriod::lastDays(90), options));
    // Inserted before waiting, so a second caller finds the running task; this also replaces an
    // expired entry.
    cache().insert(key, Entry{now, data});
    co_return co_await settle(key, data);
}

// Takes key and task by value, so both outlive the wait. The exception is passed on after the
// cleanup.
QCoro::Task<ClanSummary> WarPairStats::settle(QString key, SharedTask<ClanSummary> data)
{
    try {
        co_return co_await data;
    } catch (...) {
        // A newer read may have taken the key meanwhile: only the failed one goes.
        const auto it = cache().constFind(key);
        if (it != cache().cend() && it->data.isSameAs(data))
            cache().remove(key);
        throw;
    }
}

QCoro::Task<std::pair<ClanSummary, ClanSummary>> WarPairStats::load(LiveWarSource &source, QString clanTag,
                                                                    QString opponentTag, QString modality,
                                                                    qint64 teamSize)
{
    // Both reads are started before the first wait, so they overlap. If both fail, the caller gets
    // the error of the clan's own side.
    SharedTask<ClanSummary> mine(side(source, clanTag, modality, teamSize));
    SharedTask<ClanSummary> theirs(side(source, opponentTag, modality, teamSize));
    ClanSummary a = co_await mine;
    ClanSummary b = co_await theirs;
    co_return std::pair{std::move(a), std::move(b)};
}
