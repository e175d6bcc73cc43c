/*
 * Works out the coming season start by comparing a moment, taken in UTC, with the start in its own
 * month, and cuts a millisecond span down to countdown text.
 */
#include "data/league/cwl_next.h"

#include <QTimeZone>

namespace {

QDateTime seasonStart(const QDate &firstOfMonth)
{
    return QDateTime(firstOfMonth, QTime(8, 0), QTimeZone::utc());
}

} // namespace

QDateTime CwlNext::startAfter(const QDateTime &t)
{
    const QDateTime utc = t.toUTC();
    const QDate first(utc.date().year(), utc.date().month(), 1);
    const QDateTime candidate = seasonStart(first);
    // At exactly 08:00 on the 1st this fails, so the result is next month's start.
    if (utc < candidate)
        return candidate;
    return seasonStart(first.addMonths(1));
}

QString CwlNext::remaining(qint64 ms)
{
    const qint64 minutes = ms / 60000;
    const qint64 hours = minutes / 60;
    const qint64 days = hours / 24;
    if (ms < 0 || minutes < 1)
        return QStringLiteral("<1min");
    // 183900000 ms is 51 h 5 min and gives "2d 3h"; the minutes are dropped.
    if (days >= 1)
        return QStringLiteral("%1d %2h").arg(days).arg(hours % 24);
    if (hours >= 1)
        return QStringLiteral("%1h %2min").arg(hours).arg(minutes % 60);
    return QStringLiteral("%1min").arg(minutes);
}
