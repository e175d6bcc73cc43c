#pragma once

// The short texts and number pairs of the ranked league views, shared by the ranked screen and the
// home-screen payloads. Pure: no state, no input or output; every text is built in the current
// language at call time. Numbers use the "," thousands grouping in every language, and negative
// balances the minus sign U+2212.

#include "data/ranked/ranked_cycle.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct RankedDay;
struct RankedSeason;
struct RankedTier;

namespace ranked_screen_logic {

struct TrophyPair {
    qint64 attack = 0;
    qint64 defense = 0;
    bool operator==(const TrophyPair &) const = default;
};

template <typename T>
struct LabelledPair {
    T attack = 0;
    T defense = 0;
    QString label;
    bool operator==(const LabelledPair &) const = default;
};

// The change since the last visit: trophies now minus then, rank then minus now (positive: moved up).
struct RankedVisitDelta {
    qint64 trophies = 0;
    qint64 rank = 0;
    bool operator==(const RankedVisitDelta &) const = default;
};

// An integer with "," between thousands.
QString n(qint64 value);

// prefix + " " + "2d 5h" / "3h 7min" / "0min"; "ended" alone once the target has passed.
// now defaults to Clock::current().
QString rankedCountdown(RankedInstant target, const QString &prefix, std::optional<RankedInstant> now = std::nullopt);
// "Unranked" without a tier or name, else rankedLeagueLabel of the name.
QString rankedTierName(const std::optional<RankedTier> &tier);
// A leading "Legend" or "Legend League" becomes the one localised word; the rest stays.
QString rankedLeagueLabel(const QString &name);
// "+12", "−1" (U+2212), "0": rounded half away from zero, grouped.
QString rankedBalance(double value);

LabelledPair<qint64> rankedLegendDayBalance(const std::optional<RankedDay> &day);
// The mean attack and defence trophies of the days before limitDay that have a cumulative value;
// none without such a day.
std::optional<LabelledPair<double>> rankedLegendSeasonAverage(const QList<RankedDay> &days, qint64 limitDay);
// Attack and defence trophies summed over the season's days; none when both are 0.
std::optional<TrophyPair> rankedTrophySplit(const RankedSeason &season);
// The projected split of a battle-cap projection with remaining attacks; none otherwise.
std::optional<TrophyPair> rankedProjectedSplit(const RankedSeason &season);
// The demotion-cut sentence, at most one line; empty without a demotion cut.
QStringList rankedCutLines(const RankedSeason &season);
// How old the Legend I cut estimate is.
QString rankedCutAgeNote(std::optional<RankedInstant> computedAt, RankedInstant now);
QString rankedEstimateNote(const RankedSeason &season);
// "player", "mixed" or "group" in words; none for anything else.
std::optional<QString> rankedProjectionBasis(const QString &basis);

// {"cycle":"<start, ms, Z>","trophies":n,"rank":n|null} as compact JSON.
QString rankedVisitSnapshot(const RankedSeason &season);
// The change against a stored snapshot of the same cycle; none when there is nothing to tell or the
// text does not read.
std::optional<RankedVisitDelta> rankedVisitDelta(const std::optional<QString> &stored, const RankedSeason &season);

} // namespace ranked_screen_logic
