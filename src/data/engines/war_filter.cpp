// Clan and player war filters: period, modality, team size, war type and clan set.
//
// The per-record work reads only the facts taken out when a record was made. "Now" is read from the
// clock once per pass.

#include "data/engines/war_filter.h"

#include "core/tag_form.h"
#include "core/time/clock.h"

namespace war_filter {

namespace {

// The instant of "endTime", else "timestamp", else "startTime": the first present one; a present
// member that does not parse, or none at all, dates the record now.
qint64 recordMs(const RawRecord::Facts &f, qint64 nowMs)
{
    if (f.hasEnd)
        return f.endMs.value_or(nowMs);
    if (f.hasTimestamp)
        return f.timestampMs.value_or(nowMs);
    if (f.hasStart)
        return f.startMs.value_or(nowMs);
    return nowMs;
}

bool isLive(const RawRecord::Facts &f, qint64 nowMs)
{
    return (f.state == RawWarState::InWar || f.state == RawWarState::Preparation) &&
           (!f.endMs || *f.endMs > nowMs);
}

bool teamSizeMatches(const RawRecord::Facts &f, std::optional<int> teamSize)
{
    if (!teamSize || *teamSize <= 0)
        return true;
    if (f.teamSize >= 1)
        return f.teamSize == *teamSize;
    if (f.hasPlayersArray && f.playersArraySize > 0)
        return f.playersArraySize == *teamSize;
    return true;
}

std::optional<RawWarCategory> categoryOfFilter(std::optional<WarTypeFilter> warType)
{
    if (!warType)
        return std::nullopt;
    switch (*warType) {
    case WarTypeFilter::league:
        return RawWarCategory::League;
    case WarTypeFilter::competitive:
        return RawWarCategory::Competitive;
    case WarTypeFilter::random:
        return RawWarCategory::Random;
    case WarTypeFilter::all:
        break;
    }
    return std::nullopt;
}

// The filters of one pass, resolved once.
struct WarFilter {
    // Local midnight of the period's first day, and of the day after its last day.
    qint64 fromMs = 0;
    qint64 untilMs = 0;
    qint64 nowMs = 0;
    std::optional<std::string> modality;
    std::optional<int> teamSize;
    std::optional<RawWarCategory> category;

    WarFilter(const DatePeriod &period, std::optional<Modality> m, std::optional<int> size,
              std::optional<WarTypeFilter> warType)
        : fromMs(period.from().toLocalTime().date().startOfDay().toMSecsSinceEpoch()),
          untilMs(period.to().toLocalTime().date().addDays(1).startOfDay().toMSecsSinceEpoch()),
          nowMs(Clock::current().msecsSinceEpoch()), teamSize(size), category(categoryOfFilter(warType))
    {
        if (m)
            modality = modality::wireText(*m).toUpper().toStdString();
    }

    bool passes(const RawRecord::Facts &f) const
    {
        // A war under way belongs to the periods that hold today, whatever its dates say.
        const qint64 at = isLive(f, nowMs) ? nowMs : recordMs(f, nowMs);
        if (at < fromMs || at >= untilMs)
            return false;
        if (modality && f.modality != *modality)
            return false;
        if (!teamSizeMatches(f, teamSize))
            return false;
        return !category || f.category == *category;
    }

    RawRecords apply(const RawRecords &records) const
    {
        RawRecords out;
        out.reserve(records.size());
        for (const RawRecord &r : records) {
            if (passes(r.facts()))
                out.push_back(r);
        }
        return out;
    }
};

} // namespace

RawRecords filterClanWars(const RawRecords &records, const DatePeriod &period,
                                           std::optional<Modality> modality, std::optional<int> teamSize,
                                           std::optional<WarTypeFilter> warType)
{
    return WarFilter(period, modality, teamSize, warType).apply(records);
}

bool hasWarState(const RawRecord &record)
{
    const RawWarState state = record.facts().state;
    return state == RawWarState::Preparation || state == RawWarState::InWar || state == RawWarState::Ended;
}

bool isLiveClanWar(const RawRecord &record)
{
    return isLive(record.facts(), Clock::current().msecsSinceEpoch());
}

QString resolveWarCategory(const RawRecord &record)
{
    return raw_record::categoryText(record.facts().category);
}

bool matchesModality(const RawRecord &record, std::optional<Modality> modality)
{
    return !modality || record.facts().modality == modality::wireText(*modality).toUpper().toStdString();
}

bool matchesTeamSize(const RawRecord &record, std::optional<int> teamSize)
{
    return teamSizeMatches(record.facts(), teamSize);
}

bool matchesWarType(const RawRecord &record, std::optional<WarTypeFilter> warType)
{
    const auto category = categoryOfFilter(warType);
    return !category || record.facts().category == *category;
}

std::optional<QSet<QString>> resolveClanFilterSet(const QString &clanTag,
                                                                   const QStringList &clanTags)
{
    if (!clanTags.isEmpty()) {
        QSet<QString> set;
        for (const QString &t : clanTags)
            set.insert(tag_form::request(t));
        return set;
    }
    if (clanTag.trimmed().isEmpty())
        return std::nullopt;
    return QSet<QString>{tag_form::request(clanTag)};
}

bool matchesClanSet(const RawRecord &record, const std::optional<QSet<QString>> &clanSet)
{
    if (!clanSet)
        return true;
    const QString clanTag = record.text("clanTag").trimmed();
    return clanTag.isEmpty() || clanSet->contains(tag_form::request(clanTag));
}

} // namespace war_filter
