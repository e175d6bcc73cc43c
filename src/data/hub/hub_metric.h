#pragma once

// The one list of war metrics that the data screens show, compare and explain, with their texts in
// the three languages, an icon, how their values are written and which direction is better.

#include "data/engines/ordered_map.h"

#include <QHashFunctions>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

struct PerformanceSeriesPoint;

// How the values of a metric are written.
enum class MetricKind { pct, dec, count, duration };

class HubMetric {
public:
    // Declaration order is the index order.
    enum Value : int {
        hitRate,
        tripleRate,
        destruction,
        stars,
        wars,
        missed,
        duration,
        defense,
        winRate,
        failRate,
        safetyFloor,
    };
    static constexpr int kCount = 11;

    constexpr HubMetric(Value value) : m_value(value) {}
    constexpr Value value() const { return m_value; }
    constexpr int index() const { return int(m_value); }
    constexpr operator Value() const { return m_value; }

    // Every metric in index order.
    static const QList<HubMetric> &all();
    // hitRate, destruction, stars, wars, winRate, missed, failRate, safetyFloor, defense.
    static const QList<HubMetric> &clanSet();
    // hitRate, destruction, stars, wars, missed, duration, defense.
    static const QList<HubMetric> &playerSet();

    // In the current language at every call.
    QString label() const;
    QString subtitle() const;
    QString description() const;
    QString calculation() const;

    // The glyph of the icon font, one of its own for each metric.
    QString icon() const;
    // Whether the icon is drawn mirrored in right-to-left layouts.
    bool iconMirrored() const;
    MetricKind kind() const;
    bool higherIsBetter() const;
    // True for the metrics that mean nothing for a period without attacks.
    bool needsAttacks() const;
    // A percentage metric whose values are always points (0–100), never fractions: destruction and
    // defence. The others of kind pct may come either way.
    bool onPercentScale() const;

    // A percentage in points: for a pct metric that may come as a fraction, x in (0, 1] times 100;
    // every other value (and every other metric) unchanged.
    double normalize(double x) const;
    // The value as cards, charts, tables and reports show it.
    QString format(double x) const;
    // The size of a change, without sign (a pct change is in points: "3 pp").
    QString formatDelta(double x) const;
    // This metric's value at one point of a performance series, normalised; none when the metric
    // needs attacks and the point has none, and none for a missing triple rate.
    std::optional<double> fromPoint(const PerformanceSeriesPoint &point) const;
    // fromPoint as a function value, for mapping a whole series.
    std::function<std::optional<double>(const PerformanceSeriesPoint &)> pointReader() const;

    constexpr bool operator==(const HubMetric &) const = default;

private:
    Value m_value;
};

inline size_t qHash(HubMetric metric, size_t seed = 0) noexcept
{
    return ::qHash(metric.index(), seed);
}

// Values by metric in insertion order; a metric without a value is absent.
using MetricMap = OrderedMap<HubMetric, double>;
