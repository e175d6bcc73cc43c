/*
 * Maps an instant to the league day, week or Legend tournament around it, reads season ids,
 * applies the tier and trophy rules, and formats instants as text. Day, week and tournament
 * boundaries all rest on floorDiv, so instants before 1970 or before the Legend anchor fall into
 * the right period too. leagueDayStart feeds weekOf, and seasonInstant feeds both seasonStart and
 * legendTournamentEndingAt. The functions share constants but no mutable state, so they can be
 * called in any order.
 */
#include "data/ranked/ranked_cycle.h"

#include "core/saturating.h"

#include <QDate>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace ranked_cycle {

namespace {

// Days since 1970-01-01 of the instant's UTC date, and the time of day.
qint64 epochDay(RankedInstant t)
{
    return floorDiv(t, kDay);
}

QDate utcDate(RankedInstant t)
{
    return QDate(1970, 1, 1).addDays(epochDay(t));
}

constexpr RankedInstant kFiveHours = 5 * 3600 * kSecond;

} // namespace

qint64 floorDiv(qint64 n, qint64 d)
{
    // C++ division truncates toward zero, so an inexact quotient of operands with opposite signs
    // is one too high: -1 / 7 gives 0 with a remainder, and the decrement makes it -1.
    qint64 q = n / d;
    if ((n % d != 0) && ((n < 0) != (d < 0)))
        --q;
    return q;
}

RankedInstant leagueDayStart(RankedInstant t)
{
    const RankedInstant dayStart = epochDay(t) * kDay + kFiveHours;
    // Before 05:00 the instant still belongs to the league day that began the previous morning:
    // 03:00 on the 7th gives 05:00 on the 6th, while 05:00 sharp opens a new day.
    return t < dayStart ? dayStart - kDay : dayStart;
}

RankedSpan weekOf(RankedInstant t)
{
    // The weekday is taken from the league day's start, not from t, so Monday 03:00 counts as
    // Sunday and stays in the week that is ending.
    const RankedInstant s = leagueDayStart(t);
    // 1970-01-01 was a Thursday (weekday 4, Monday being 1).
    const qint64 e = epochDay(s);
    // Shifting by 3 puts Mondays on multiples of 7: day 0 gives 3 - 0 + 1 = 4, Thursday, and day 4
    // gives 7 - 7 + 1 = 1, Monday.
    const qint64 weekday = (e + 3) - floorDiv(e + 3, 7) * 7 + 1;
    const RankedInstant start = s - (weekday - 1) * kDay;
    return RankedSpan{start, start + kWeek};
}

RankedSpan tournamentOf(RankedInstant t)
{
    // Integer floor division gives the floating-point formula's result for every representable t.
    const qint64 n = floorDiv(saturating::sub(t, kLegendAnchor), kTournament);
    // n is negative before the anchor: one day earlier gives n = -1 and a start 28 days before the
    // anchor.
    const RankedInstant start = kLegendAnchor + n * kTournament;
    return RankedSpan{start, start + kTournament};
}

RankedSpan cycleOf(bool legend, RankedInstant t)
{
    return legend ? tournamentOf(t) : weekOf(t);
}

qint64 dayOfCycle(const RankedSpan &span, RankedInstant t)
{
    const qint64 day = floorDiv(saturating::sub(t, span.start), kDay) + 1;
    // Instants outside the span are pulled to its first or last day. The inner max keeps the upper
    // bound at 1 or more, since clamp needs ordered bounds even for an empty span.
    return std::clamp<qint64>(day, 1, std::max<qint64>(span.days(), 1));
}

std::optional<RankedInstant> seasonInstant(std::optional<qint64> id)
{
    if (!id || *id <= 0)
        return std::nullopt;
    const qint64 v = *id;
    // The seconds, milliseconds and date id ranges do not overlap, so the size of the number alone
    // decides how it is read.
    constexpr qint64 kFrom = 1577836800;
    constexpr qint64 kTo = 4102444800;
    if (v >= kFrom && v <= kTo)
        return v * kSecond;
    if (v >= kFrom * 1000 && v <= kTo * 1000)
        return v * 1000;
    if (v >= 20200101 && v <= 21001231) {
        // 20251006 splits into 2025, 10 and 6. An impossible date such as 20250231 passes the
        // range check but is refused below.
        const int year = int(v / 10000);
        const int month = int(v / 100 % 100);
        const int day = int(v % 100);
        const QDate date(year, month, day);
        if (!date.isValid() || date.year() != year || date.month() != month || date.day() != day)
            return std::nullopt;
        return (date.toJulianDay() - QDate(1970, 1, 1).toJulianDay()) * kDay + kFiveHours;
    }
    return std::nullopt;
}

std::optional<RankedInstant> seasonStart(std::optional<qint64> id)
{
    const auto at = seasonInstant(id);
    if (!at)
        return std::nullopt;
    return *at + 43200 * kSecond;
}

std::optional<RankedSpan> legendTournamentEndingAt(std::optional<qint64> id)
{
    const auto at = seasonInstant(id);
    if (!at)
        return std::nullopt;
    // A span excludes its end, so the end instant already lies in the next tournament. Stepping
    // back one second makes 20251103 give the tournament that began on 2025-10-06.
    return tournamentOf(*at - kSecond);
}

namespace {

QString lastWord(const QString &name)
{
    const QString trimmed = name.trimmed();
    const qsizetype blank = [&] {
        for (qsizetype i = trimmed.size() - 1; i >= 0; --i) {
            if (trimmed[i].isSpace())
                return i;
        }
        return qsizetype(-1);
    }();
    // With a single word blank is -1, so mid(0) returns the whole name.
    return trimmed.mid(blank + 1).toLower();
}

} // namespace

bool isLegendTier(const QString &name)
{
    return name.toLower().startsWith(QLatin1String("legend"));
}

bool isLegendTournamentTier(const std::optional<QString> &name)
{
    if (!name || name->trimmed().isEmpty())
        return false;
    if (!name->toLower().contains(QLatin1String("legend")))
        return false;
    const QString last = lastWord(*name);
    return last != QLatin1String("ii") && last != QLatin1String("iii") && last != QLatin1String("2") &&
           last != QLatin1String("3");
}

std::optional<qint64> weeklyBattles(qint64 id, const QString &name)
{
    // A Legend name settles the answer: without a II or III ending the result is absent, and the
    // id is not consulted.
    if (name.toLower().contains(QLatin1String("legend"))) {
        const QString last = lastWord(name);
        if (last == QLatin1String("ii") || last == QLatin1String("2"))
            return 30;
        if (last == QLatin1String("iii") || last == QLatin1String("3"))
            return 24;
        return std::nullopt;
    }
    // The offset from 105000000 picks the band: 105000020 gives 20, hence 12 battles. Offsets
    // outside 1 to 33 are unknown.
    const qint64 n = saturating::sub(id, 105000000);
    if (n >= 1 && n <= 6)
        return 6;
    if (n >= 7 && n <= 12)
        return 8;
    if (n >= 13 && n <= 18)
        return 10;
    if (n >= 19 && n <= 23)
        return 12;
    if (n >= 24 && n <= 25)
        return 14;
    if (n >= 26 && n <= 27)
        return 18;
    if (n >= 28 && n <= 30)
        return 24;
    if (n >= 31 && n <= 33)
        return 30;
    return std::nullopt;
}

qint64 trophiesAttack(qint64 stars, qint64 d)
{
    // Destruction is a percentage; holding it first keeps the arithmetic far from overflow.
    d = std::clamp<qint64>(d, -1000000, 1000000);
    if (stars >= 3)
        return 40;
    // At 50% two stars earn 16, at 98% 16 + 48 / 3 = 32, which is also the ceiling. One star at
    // 45% earns 5 + 5 = 10.
    if (stars == 2)
        return std::clamp<qint64>(16 + (d - 50) / 3, 16, 32);
    if (stars == 1)
        return std::clamp<qint64>(5 + d / 9, 5, 15);
    if (d < 10)
        return 0;
    return std::min<qint64>(d / 10, 4);
}

double roundEven(double x)
{
    if (!std::isfinite(x))
        return x;
    const double f = std::floor(x);
    const double diff = x - f;
    if (diff < 0.5)
        return f;
    if (diff > 0.5)
        return f + 1;
    // On an exact half, the even neighbour wins: -2.5 has floor -3, which is odd, so the result is
    // -2.
    return std::fmod(f, 2.0) == 0.0 ? f : f + 1;
}

double round2(double x)
{
    return roundEven(x * 100) / 100;
}

qint64 roundEvenWhole(double x)
{
    return saturating::fromReal(roundEven(x));
}

qint64 roundAwayWhole(double x)
{
    return saturating::fromReal(std::round(x));
}

QString iso(RankedInstant t)
{
    return QString::fromStdString(isoText(t));
}

std::string isoText(RankedInstant t)
{
    // The floored day keeps this between 0 and one day even before 1970, so the clock fields below
    // are never negative.
    const qint64 micros = t - epochDay(t) * kDay;
    const QDate date = utcDate(t);
    const qint64 secondOfDay = micros / kSecond;
    const qint64 fraction = micros % kSecond;
    // Digits written by hand: the overview writes one of these per battle, and printf costs more than
    // the rest of the battle.
    std::string out;
    out.reserve(32);
    auto digits = [&out](qint64 value, int width) {
        // Digits are collected lowest first and written out in reverse. The do-while makes zero
        // yield one digit, and the unsigned negation also covers the lowest qint64.
        std::array<char, 24> buffer{};
        int n = 0;
        quint64 v = value < 0 ? quint64(0) - quint64(value) : quint64(value);
        do {
            buffer[size_t(n++)] = char('0' + v % 10);
            v /= 10;
        } while (v > 0);
        // As printf's %0*d: the sign counts toward the width.
        if (value < 0)
            out += '-';
        for (int k = n + (value < 0 ? 1 : 0); k < width; ++k)
            out += '0';
        while (n > 0)
            out += buffer[size_t(--n)];
    };
    digits(date.year(), 4);
    out += '-';
    digits(date.month(), 2);
    out += '-';
    digits(date.day(), 2);
    out += 'T';
    digits(secondOfDay / 3600, 2);
    out += ':';
    digits(secondOfDay / 60 % 60, 2);
    out += ':';
    digits(secondOfDay % 60, 2);
    out += '.';
    // Each half is padded to three digits, so 5007 microseconds become .005007, while 5000 stop at
    // .005.
    digits(fraction / 1000, 3);
    if (fraction % 1000 != 0)
        digits(fraction % 1000, 3);
    out += 'Z';
    return out;
}

QString dateText(RankedInstant t)
{
    const QDate date = utcDate(t);
    return QString::asprintf("%04d-%02d-%02d", date.year(), date.month(), date.day());
}

} // namespace ranked_cycle

qint64 RankedSpan::days() const
{
    // Half away from zero of the duration in days, in whole numbers.
    const qint64 duration = saturating::sub(end, start);
    const qint64 whole = duration / ranked_cycle::kDay;
    const qint64 rest = duration % ranked_cycle::kDay;
    // A span of 6 days and 23 hours has a rest of 23 hours, at least half a day, so it counts as 7
    // days.
    if (rest * 2 >= ranked_cycle::kDay)
        return whole + 1;
    if (rest * 2 <= -ranked_cycle::kDay)
        return whole - 1;
    return whole;
}
