#include "data/models/date_period.h"

#include "core/time/clock.h"

#include <utility>

namespace {

// Midnight, or the first moment of the day where a zone transition skips midnight
// (a plain QDateTime at 00:00 would be invalid there).
QDateTime localMidnight(const QDate &date)
{
    return date.startOfDay();
}

QString dayText(const QDateTime &value)
{
    const QDate date = value.toLocalTime().date();
    return QStringLiteral("%1-%2-%3")
        .arg(date.year())
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

} // namespace

DatePeriod::DatePeriod(QDateTime from, QDateTime to) : m_from(std::move(from)), m_to(std::move(to)) {}

DatePeriod DatePeriod::currentMonth()
{
    return currentMonth(Clock::current().now());
}

DatePeriod DatePeriod::currentMonth(const QDateTime &now)
{
    const QDate today = now.toLocalTime().date();
    return DatePeriod(localMidnight(QDate(today.year(), today.month(), 1)), localMidnight(today));
}

DatePeriod DatePeriod::previousMonth()
{
    return previousMonth(Clock::current().now());
}

DatePeriod DatePeriod::previousMonth(const QDateTime &now)
{
    const QDate today = now.toLocalTime().date();
    const QDate firstOfThisMonth(today.year(), today.month(), 1);
    const QDate lastOfPrevious = firstOfThisMonth.addDays(-1);
    const QDate firstOfPrevious(lastOfPrevious.year(), lastOfPrevious.month(), 1);
    return DatePeriod(localMidnight(firstOfPrevious), localMidnight(lastOfPrevious));
}

DatePeriod DatePeriod::lastDays(int n)
{
    return lastDays(n, Clock::current().now());
}

DatePeriod DatePeriod::lastDays(int n, const QDateTime &now)
{
    const QDateTime local = now.toLocalTime();
    // addDays keeps the local time of day across a daylight-saving change.
    return DatePeriod(local.addDays(-(qint64(n) - 1)), local);
}

DatePeriod DatePeriod::previousPeriod() const
{
    // Calendar days: addDays keeps the local time of day (moving forward only out of a gap).
    const qint64 d = days();
    const QDateTime start = m_from.toLocalTime();
    return DatePeriod(start.addDays(-d), start.addDays(-1));
}

int DatePeriod::days() const
{
    return int(m_from.toLocalTime().date().daysTo(m_to.toLocalTime().date())) + 1;
}

QString DatePeriod::fromQuery() const
{
    return dayText(m_from);
}

QString DatePeriod::toQuery() const
{
    return dayText(m_to);
}
