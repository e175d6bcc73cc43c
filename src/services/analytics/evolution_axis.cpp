/*
 * Groups performance points into calendar months and days for a chart axis, and picks the day
 * labels that fit a given width. bucketByMonth builds the month and day buckets, whose own methods
 * then answer lookups and reduce a day to one number. axisDayLabels is independent of them and
 * works from the width alone.
 */
#include "services/analytics/evolution_axis.h"

#include "data/models/performance.h"

#include <algorithm>
#include <map>
#include <numeric>

namespace evolution_axis {

namespace {

constexpr double kMinLabelGap = 22;
constexpr int kDaysOnAxis = 31;

} // namespace

std::optional<double> DayBucket::valueOfDay(bool lastOfDay) const
{
    if (values.isEmpty())
        return std::nullopt;
    if (lastOfDay)
        return values.last();
    return std::accumulate(values.begin(), values.end(), 0.0) / double(values.size());
}

bool MonthSeries::hasValues() const
{
    return std::any_of(days.begin(), days.end(), [](const DayBucket &d) { return !d.values.isEmpty(); });
}

const DayBucket *MonthSeries::bucket(int day) const
{
    for (const DayBucket &d : days) {
        if (d.day == day)
            return &d;
    }
    return nullptr;
}

QList<MonthSeries> bucketByMonth(const QList<PerformanceSeriesPoint> &points, const ValueFn &value)
{
    if (points.isEmpty())
        return {};
    QList<const PerformanceSeriesPoint *> sorted;
    sorted.reserve(points.size());
    for (const PerformanceSeriesPoint &p : points)
        sorted.append(&p);
    // Stable, so points with equal dates keep their input order, which decides the value that
    // valueOfDay(true) returns.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const PerformanceSeriesPoint *a, const PerformanceSeriesPoint *b) { return a->date < b->date; });
    // (year, month) -> day -> values
    std::map<std::pair<int, int>, std::map<int, QList<double>>> months;
    for (const PerformanceSeriesPoint *p : sorted) {
        const QDate date = p->date.toLocalTime().date();
        // The bucket is created before the value is read, so a day whose points all lack a value
        // still appears, with an empty list.
        QList<double> &day = months[{date.year(), date.month()}][date.day()];
        if (const std::optional<double> v = value ? value(*p) : std::nullopt)
            day.append(*v);
    }
    QList<MonthSeries> out;
    for (const auto &[ym, days] : months) {
        MonthSeries month{ym.first, ym.second, {}};
        for (const auto &[day, values] : days)
            month.days.append({day, values});
        out.append(std::move(month));
    }
    return out;
}

QSet<int> axisDayLabels(double width)
{
    const double perDay = width / kDaysOnAxis;
    QSet<int> days;
    if (perDay >= kMinLabelGap) {
        for (int d = 1; d <= kDaysOnAxis; ++d)
            days.insert(d);
        return days;
    }
    for (const int step : {3, 5, 7, 10, 15}) {
        // Day 1 is labelled besides the multiples, so the tightest gap is the step - 1 days
        // between them. At 310 px a day takes 10 px: step 3 gives 20 and fails, step 5 gives 40,
        // so the labels are 1, 5, 10 and on to 30.
        if ((step - 1) * perDay >= kMinLabelGap) {
            days.insert(1);
            for (int d = step; d <= kDaysOnAxis; d += step)
                days.insert(d);
            return days;
        }
    }
    return {1, 16};
}

} // namespace evolution_axis
