#pragma once

#include <QDateTime>
#include <QString>

// A time range of the statistics, from `from` to `to` in local time. Both ends count as inclusive
// days. Periods are immutable; the presets make either whole days (midnight at both ends) or, for
// lastDays, two instants with the same time of day.
//
// Day arithmetic is by calendar day in the local zone, never by multiples of 24 hours, so a
// daylight-saving change neither shortens a period nor moves its midnights. Where a zone transition
// skips midnight, "midnight" is the first moment of that day.
class DatePeriod {
public:
    DatePeriod(QDateTime from, QDateTime to);

    const QDateTime &from() const { return m_from; }
    const QDateTime &to() const { return m_to; }

    // From the 1st of the current month to today, both at midnight.
    static DatePeriod currentMonth();
    static DatePeriod currentMonth(const QDateTime &now);
    // From the 1st to the last day of the previous month, both at midnight (January gives the
    // December of the previous year).
    static DatePeriod previousMonth();
    static DatePeriod previousMonth(const QDateTime &now);
    // From n - 1 calendar days before `now` (same time of day) to `now`.
    static DatePeriod lastDays(int n);
    static DatePeriod lastDays(int n, const QDateTime &now);

    // The period of the same number of days that ends the day before this one starts: `from`
    // moves back `days()` calendar days and `to` becomes the day before `from`, both at the time
    // of day of this `from`.
    DatePeriod previousPeriod() const;

    // Calendar days from the local date of `from` to the local date of `to`, plus one.
    int days() const;

    // The local date of `from` / `to` as "yyyy-MM-dd" (year as a plain number).
    QString fromQuery() const;
    QString toQuery() const;

    bool operator==(const DatePeriod &other) const = default;

private:
    QDateTime m_from;
    QDateTime m_to;
};
