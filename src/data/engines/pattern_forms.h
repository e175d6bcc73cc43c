#pragma once

// The text forms and small counts that the player summaries and the coaching rules share.

#include "core/format.h"
#include "data/engines/player_patterns.h"
#include "data/models/tactical_slug.h"

#include <QString>

#include <optional>
#include <utility>

namespace player_patterns::forms {

inline const PatternAttack &ref(const PatternAttack &e)
{
    return e;
}
inline const PatternAttack &ref(const PatternAttack *e)
{
    return *e;
}

// A fraction as a whole percent: 0.666 gives "67%".
inline QString pct(double fraction)
{
    return Format::pct(fraction);
}
// "2/5".
inline QString ratio(qint64 a, qint64 b)
{
    return QString::number(a) + QLatin1Char('/') + QString::number(b);
}
// Exactly one decimal, "," unless the language is English.
inline QString star(double value)
{
    return Format::dec1(value);
}
// Rounded half away from zero to a whole number.
inline QString whole(double value)
{
    return Format::intf(value);
}
// "67% · team 50%".
inline QString compared(const QString &first, const QString &second, const QString &third)
{
    return first + QStringLiteral(" · ") + second + QLatin1Char(' ') + third;
}
// The display text of an army or layout slug.
inline QString label(const QString &slug)
{
    return tactical_slug::label(slug);
}

template <typename Range>
qint64 countIf(const Range &entries, auto pred)
{
    qint64 n = 0;
    for (const auto &e : entries) {
        if (pred(ref(e)))
            ++n;
    }
    return n;
}

template <typename Range>
qint64 triples(const Range &entries)
{
    return countIf(entries, [](const PatternAttack &e) { return e.triple(); });
}

// The mean of a value over the entries; 0 for none.
template <typename Range>
double average(const Range &entries, auto value)
{
    double sum = 0;
    qint64 n = 0;
    for (const auto &e : entries) {
        sum += value(ref(e));
        ++n;
    }
    return n > 0 ? sum / double(n) : 0.0;
}

// The army used most often among the entries that have one, with its count; on a tie the first
// seen. None when no entry has an army.
template <typename Range>
std::optional<std::pair<QString, qint64>> mostUsedArmy(const Range &entries)
{
    OrderedMap<QString, qint64> counts;
    for (const auto &e : entries) {
        if (ref(e).hasArmy())
            ++counts[*ref(e).army];
    }
    std::optional<std::pair<QString, qint64>> best;
    for (const auto &[army, n] : counts) {
        if (!best || n > best->second)
            best = std::pair(army, n);
    }
    return best;
}

} // namespace player_patterns::forms
