/*
 * Turns loaded matches into what the schedule page shows, without keeping any state. filtered()
 * narrows a list through passes(), rows() lays a list out as day headers and card rows, and
 * splitIndex() finds in such rows where the part from a given moment on begins. options() collects
 * filter values in the exact spelling that passes() compares. Days and hours are taken in local
 * time, while sorting uses the instant itself.
 */
#include "services/schedule/esports_schedule_rules.h"

#include "core/l10n.h"

#include <algorithm>
#include <vector>

namespace esports_schedule {

namespace {

// Serves only to tell days apart; the parts are not padded, so the text would not sort by date.
QString dayOf(const QDateTime &time)
{
    const QDate d = time.toLocalTime().date();
    return QStringLiteral("%1-%2-%3").arg(d.year()).arg(d.month()).arg(d.day());
}

// Keeps the value untrimmed because passes() compares it exactly; a trimmed copy would not find a
// name stored with outer spaces.
void addOption(QStringList &list, const QString &value)
{
    if (!value.trimmed().isEmpty() && !list.contains(value))
        list.append(value);
}

} // namespace

bool hasStream(const UpcomingMatch &match)
{
    return match.streamed && !match.streams.isEmpty();
}

// A stream filter set to false still counts: it asks for matches without a stream, which differs
// from no choice.
int ScheduleFilters::activeCount() const
{
    return int(stream.has_value()) + int(competition.has_value()) + int(platform.has_value()) +
           int(streamer.has_value());
}

// Every set condition must hold, but streamer and platform are looked up separately: a match where
// X streams on P and Y on Q passes for X together with Q.
bool passes(const UpcomingMatch &match, const QString &query, const ScheduleFilters &filters)
{
    const QString q = query.trimmed().toLower();
    if (!q.isEmpty() && !match.teamA.toLower().contains(q) && !match.teamB.toLower().contains(q))
        return false;
    if (filters.competition && match.competition != *filters.competition)
        return false;
    if (filters.stream && hasStream(match) != *filters.stream)
        return false;
    if (filters.streamer) {
        const bool any = std::any_of(match.streams.begin(), match.streams.end(),
                                     [&](const MatchStream &s) { return s.name == *filters.streamer; });
        if (!any)
            return false;
    }
    if (filters.platform) {
        bool any = false;
        for (const MatchStream &s : match.streams) {
            for (const StreamLink &l : s.links)
                any = any || l.platform == *filters.platform;
        }
        if (!any)
            return false;
    }
    return true;
}

QList<UpcomingMatch> filtered(const QList<UpcomingMatch> &matches, const QString &query,
                              const ScheduleFilters &filters)
{
    const QString q = query.trimmed().toLower();
    QList<UpcomingMatch> out;
    for (const UpcomingMatch &m : matches) {
        if (passes(m, q, filters))
            out.append(m);
    }
    return out;
}

ScheduleOptions options(const QList<UpcomingMatch> &matches)
{
    ScheduleOptions out;
    for (const UpcomingMatch &m : matches) {
        addOption(out.competitions, m.competition);
        for (const MatchStream &s : m.streams) {
            addOption(out.streamers, s.name);
            for (const StreamLink &l : s.links)
                addOption(out.platforms, l.platform);
        }
    }
    // QString's operator< compares UTF-16 code units.
    std::sort(out.competitions.begin(), out.competitions.end());
    std::sort(out.platforms.begin(), out.platforms.end());
    std::sort(out.streamers.begin(), out.streamers.end());
    return out;
}

// With 3 columns, four matches on one day and two on the next give header, 3 cards, 1 card,
// header, 2 cards: a change of day closes the unfinished row before the new header is added. An
// empty list gives no rows.
QList<ScheduleRow> rows(QList<UpcomingMatch> matches, int columns)
{
    // With 0 the chunk size would never equal columns, and a whole day would land in one row.
    columns = std::max(columns, 1);
    // Each start converted once: comparing local times converts them at every comparison.
    struct Start {
        qint64 msecs;
        QString day;
        qsizetype index;
    };
    std::vector<Start> starts;
    starts.reserve(size_t(matches.size()));
    for (qsizetype i = 0; i < matches.size(); ++i)
        starts.push_back({matches[i].startsAt.toMSecsSinceEpoch(), dayOf(matches[i].startsAt), i});
    // Stable, so matches with the same start keep their incoming order.
    std::stable_sort(starts.begin(), starts.end(), [](const Start &a, const Start &b) { return a.msecs < b.msecs; });
    bool headers = false;
    for (const Start &s : starts)
        headers = headers || s.day != starts.front().day;
    QList<ScheduleRow> out;
    QList<UpcomingMatch> chunk;
    QString previousDay; // dayOf never gives the empty text
    bool firstHeader = true;
    for (const Start &s : starts) {
        const UpcomingMatch &m = matches[s.index];
        if (headers && s.day != previousDay) {
            if (!chunk.isEmpty())
                out.append({std::exchange(chunk, {}), std::nullopt, false});
            out.append({{}, m.startsAt, firstHeader});
            firstHeader = false;
        }
        previousDay = s.day;
        chunk.append(m);
        if (chunk.size() == columns)
            out.append({std::exchange(chunk, {}), std::nullopt, false});
    }
    if (!chunk.isEmpty())
        out.append({chunk, std::nullopt, false});
    return out;
}

int columnsFor(qreal width)
{
    if (width >= kThreeColumnsFrom)
        return 3;
    return width >= kTwoColumnsFrom ? 2 : 1;
}

qreal contentWidth(qreal width)
{
    return std::min(std::max(width, qreal(0)), kMaxContentWidth) - kGridInset;
}

// At width 1600 the content is 1400 − 32 = 1368, which leaves 116 on each side.
qreal sideMargin(qreal width)
{
    return (width - contentWidth(width)) / 2;
}

int splitIndex(const QList<ScheduleRow> &rows, const QDateTime &cutoff)
{
    int split = 0;
    for (int i = 0; i < rows.size(); ++i) {
        const ScheduleRow &r = rows[i];
        // One match at or after cutoff is enough, so a row that also holds earlier ones counts.
        const bool current = std::any_of(r.matches.begin(), r.matches.end(),
                                         [&](const UpcomingMatch &m) { return m.startsAt >= cutoff; });
        if (!r.isHeader() && current) {
            split = i;
            break;
        }
    }
    // Only a day's first card row has a header just above it; a later row of that day stays the
    // split.
    if (split > 0 && rows[split - 1].isHeader())
        --split;
    return split;
}

QString dayLabel(const QDateTime &day, const QDateTime &now)
{
    const QDate d = day.toLocalTime().date();
    const QString date = d.toString(QStringLiteral("dd/MM"));
    // Counts calendar days, not spans of 24 hours: at 23:50 a match at 00:10 is already
    // tomorrow's.
    const qint64 diff = now.toLocalTime().date().daysTo(d);
    if (diff == 0)
        return L10n::tr("Hoje", "Today", "Hoy") + QStringLiteral(" · ") + date;
    if (diff == 1)
        return L10n::tr("Amanhã", "Tomorrow", "Mañana") + QStringLiteral(" · ") + date;
    return date;
}

QString hour(const QDateTime &time)
{
    return time.toLocalTime().toString(QStringLiteral("HH:mm"));
}

QString noDataText(const QString &name)
{
    return L10n::tr(QStringLiteral("O clã ") + name + QStringLiteral(" ainda não tem dados para comparar estatísticas."),
                    QStringLiteral("The clan ") + name + QStringLiteral(" has no data to compare stats yet."),
                    QStringLiteral("El clan ") + name + QStringLiteral(" aún no tiene datos para comparar estadísticas."));
}

} // namespace esports_schedule
