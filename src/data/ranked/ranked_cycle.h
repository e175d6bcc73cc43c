#pragma once

// The calendar of the ranked league and the small rules every ranked computation shares. Ranked time
// is UTC: a league day starts at 05:00 UTC, a week on Monday at 05:00 UTC, and the 28-day Legend I
// tournaments start a whole number of 28 days from 2025-10-06 05:00 UTC. A day is always 86400 s.

#include <QString>
#include <QtGlobal>

#include <optional>
#include <string>

// An instant in microseconds since 1970-01-01 00:00 UTC.
using RankedInstant = qint64;

// A span of the calendar (a week or a tournament): start included, end excluded.
struct RankedSpan {
    RankedInstant start = 0;
    RankedInstant end = 0;

    // The whole days it covers: the duration in days, rounded half away from zero.
    qint64 days() const;
    bool contains(RankedInstant t) const { return t >= start && t < end; }
    bool operator==(const RankedSpan &) const = default;
};

namespace ranked_cycle {

inline constexpr RankedInstant kSecond = 1000000;
inline constexpr RankedInstant kDay = 86400 * kSecond;
inline constexpr RankedInstant kWeek = 7 * kDay;
inline constexpr RankedInstant kTournament = 28 * kDay;
// 2025-10-06 05:00:00 UTC, a Monday on which a Legend I tournament begins.
inline constexpr RankedInstant kLegendAnchor = 1759726800LL * kSecond;
// The instants an analysis works with lie within ±8.64e15 ms of 1970.
inline constexpr qint64 kMaxAbsSeconds = 8640000000000LL;

// Start of the league day (05:00 UTC to 05:00 UTC) that contains t.
RankedInstant leagueDayStart(RankedInstant t);
// The league week (Monday 05:00 UTC, 7 days) that contains t.
RankedSpan weekOf(RankedInstant t);
// The 28-day Legend I tournament that contains t.
RankedSpan tournamentOf(RankedInstant t);
// tournamentOf when legend is set, else weekOf.
RankedSpan cycleOf(bool legend, RankedInstant t);
// The day of t within the span, 1-based, held to 1 … days.
qint64 dayOfCycle(const RankedSpan &span, RankedInstant t);

// A season id as an instant: seconds or milliseconds between 2020-01-01 and 2100-01-01, or a date
// id yyyymmdd (that date at 05:00 UTC); absent for anything else.
std::optional<RankedInstant> seasonInstant(std::optional<qint64> id);
// seasonInstant plus 12 hours: an instant inside the season's week.
std::optional<RankedInstant> seasonStart(std::optional<qint64> id);
// The tournament that ends at the id's instant (the one containing one second before it).
std::optional<RankedSpan> legendTournamentEndingAt(std::optional<qint64> id);

// The lower-cased name starts with "legend".
bool isLegendTier(const QString &name);
// A Legend name whose last word is not ii, iii, 2 or 3: the Legend I tournament tier.
bool isLegendTournamentTier(const std::optional<QString> &name);
// The battles a week allows: by the Legend name first, else by the tier id; absent when unknown.
std::optional<qint64> weeklyBattles(qint64 id, const QString &name);
// Trophies an attack of these stars and destruction percentage earns.
qint64 trophiesAttack(qint64 stars, qint64 destruction);

// Half to even: 2.5 → 2, 3.5 → 4, −2.5 → −2. Non-finite values pass unchanged.
double roundEven(double x);
// roundEven to two decimals.
double round2(double x);
// roundEven as a whole number, saturating (NaN gives 0).
qint64 roundEvenWhole(double x);
// Half away from zero as a whole number, saturating (NaN gives 0).
qint64 roundAwayWhole(double x);

// The instant as 2025-10-06T05:00:00.000Z, with three more digits when it has microseconds.
QString iso(RankedInstant t);
// iso() as UTF-8 text, for the JSON writer.
std::string isoText(RankedInstant t);
// The UTC calendar date of the instant as 2025-10-06.
QString dateText(RankedInstant t);
// Floor division (toward minus infinity) of whole numbers; d > 0.
qint64 floorDiv(qint64 n, qint64 d);

} // namespace ranked_cycle
