#pragma once

// The esports schedule's pure rules: the search and the four filters, the options the filters
// offer, the rows of the grid (day headers and card rows), its columns and margins, the part of the
// list above the centre, and the day and hour texts.

#include "data/models/schedule.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace esports_schedule {

// Widest content of the header and the grid; columns from these widths on.
constexpr qreal kMaxContentWidth = 1400;
constexpr qreal kGridInset = 32;
constexpr qreal kThreeColumnsFrom = 1100;
constexpr qreal kTwoColumnsFrom = 640;
// The window of the agenda around the moment of loading.
constexpr qint64 kPastSecs = 3600;
constexpr qint64 kAheadSecs = 24 * 3600;

// Streamed and with at least one stream.
bool hasStream(const UpcomingMatch &match);

// The four selections; none means the filter is off.
struct ScheduleFilters {
    std::optional<bool> stream;
    std::optional<QString> competition;
    std::optional<QString> platform;
    std::optional<QString> streamer;

    int activeCount() const;
    bool operator==(const ScheduleFilters &) const = default;
};

// query is the search as typed: it is trimmed and lower-cased here. The search keeps a match when
// either team, lower-cased, contains it; the filters compare exactly.
bool passes(const UpcomingMatch &match, const QString &query, const ScheduleFilters &filters);
QList<UpcomingMatch> filtered(const QList<UpcomingMatch> &matches, const QString &query,
                              const ScheduleFilters &filters);

// Every value of all matches whose trimmed text is not empty, exact duplicates dropped, sorted by
// UTF-16 code units; values stay untrimmed.
struct ScheduleOptions {
    QStringList competitions;
    QStringList platforms;
    QStringList streamers;
};
ScheduleOptions options(const QList<UpcomingMatch> &matches);

// A day header (no matches) or a row of cards.
struct ScheduleRow {
    QList<UpcomingMatch> matches;
    std::optional<QDateTime> day; // a header's: the start of the day's first match
    bool first = false;           // the list's first header

    bool isHeader() const { return matches.isEmpty(); }
};
// The matches sorted by start, in rows of `columns` cards; a header before each day's first row
// when the matches fall on more than one local day. A day's last row may be short.
QList<ScheduleRow> rows(QList<UpcomingMatch> matches, int columns);

// 3 from kThreeColumnsFrom, 2 from kTwoColumnsFrom, else 1.
int columnsFor(qreal width);
// min(max(width, 0), kMaxContentWidth) − kGridInset.
qreal contentWidth(qreal width);
// (width − contentWidth) / 2.
qreal sideMargin(qreal width);

// The first row of the part at and below the centre: the first card row holding a match that
// starts at or after cutoff (0 when none), moved back onto its header.
int splitIndex(const QList<ScheduleRow> &rows, const QDateTime &cutoff);

// "Today · dd/MM", "Tomorrow · dd/MM", or "dd/MM" for any other day difference (local dates).
QString dayLabel(const QDateTime &day, const QDateTime &now);
// HH:mm of the local time.
QString hour(const QDateTime &time);

// The snack bar of a team whose clan the service does not know.
QString noDataText(const QString &name);

} // namespace esports_schedule
