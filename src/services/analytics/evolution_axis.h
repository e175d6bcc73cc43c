#pragma once

// The day-of-month axis of the evolution charts: series points grouped by calendar month and day,
// and the days of the month that an axis of a given width labels. Pure functions, no widgets.

#include <QList>
#include <QSet>

#include <functional>
#include <optional>

struct PerformanceSeriesPoint;

namespace evolution_axis {

// One day of a month that has at least one point: the values of its points in date order, the
// missing ones dropped (so possibly empty).
struct DayBucket {
    int day = 1;
    QList<double> values;

    // None when empty; the last value when lastOfDay (running counters), else the mean.
    std::optional<double> valueOfDay(bool lastOfDay) const;

    bool operator==(const DayBucket &) const = default;
};

struct MonthSeries {
    int year = 0;
    int month = 1;
    // Ascending by day.
    QList<DayBucket> days;

    // Whether some day holds a value.
    bool hasValues() const;
    // The bucket of the day, or null.
    const DayBucket *bucket(int day) const;

    bool operator==(const MonthSeries &) const = default;
};

using ValueFn = std::function<std::optional<double>(const PerformanceSeriesPoint &)>;

// The points by local (year, month, day), oldest month first; the input order does not matter.
QList<MonthSeries> bucketByMonth(const QList<PerformanceSeriesPoint> &points, const ValueFn &value);

// The days an axis `width` pixels wide labels: every day when a day has 22 px, else day 1 and the
// multiples of the first step of 3, 5, 7, 10 and 15 whose labels stand 22 px apart, else 1 and 16.
QSet<int> axisDayLabels(double width);

} // namespace evolution_axis
