#pragma once

// ISO-8601 dates and date-times as the service and the cache write them.

#include <QDateTime>
#include <QString>
#include <QStringView>

#include <optional>
#include <string_view>

namespace iso8601 {

// Reads a date or a date-time: extended (2026-03-05T14:07:09) or basic (20260305T140709) form, a
// space or "T" before the time, minutes and seconds optional, a fraction of any length after "." or
// "," (milliseconds kept, the rest truncated), and an optional zone "Z", "+hh:mm", "+hhmm" or "+hh".
// With a zone the result is that instant in UTC; without one it is a local time (a date alone is
// local midnight). Out-of-range fields, other text and trailing characters give nullopt.
std::optional<QDateTime> parse(QStringView text);

// The same forms as parse(), read to the microsecond (fraction digits beyond six truncated): the
// instant in microseconds since 1970-01-01 UTC. A text without a zone is a local time, as above.
std::optional<qint64> parseMicros(QStringView text);
// The same, over UTF-8 (ASCII) text, without making a QString first.
std::optional<qint64> parseMicros(std::string_view text);

// The local date-time as yyyy-MM-ddTHH:mm:ss.zzz, without a zone; empty for an invalid value.
QString write(const QDateTime &t);

} // namespace iso8601
