#pragma once

// Where every member of a league group will finish the week (member projections), and how many
// trophies the promotion and demotion places will need at the end (cuts).

#include "core/json/json_write.h"
#include "data/ranked/ranked_analyzer_records.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace ranked_group_cuts {

// A member as the projections see it.
struct MemberSummary {
    qint64 attacks = 0;
    qint64 defenses = 0;
    QString tag;
    qint64 trophies = 0;
};

struct MemberProjection {
    double projected = 0;
    double attackAvg = 0;
    double defenseAvg = 0;
    // "player", "mixed" or "group": what the averages rest on.
    QString basis;
    // "week", "last" or "group": where the member's data comes from.
    QString source;
};

struct CutEstimate {
    // The places the cut protects ("slots").
    qint64 places = 0;
    qint64 cutTrophies = 0;
    qint64 missing = 0;
    qint64 projectedFinal = 0;
    bool reachable = false;

    json::Ordered toJson() const;
};

// The member's projected final trophies: this week's battles (all of them without a week) shrink
// toward priors from last week's, and the remaining attacks follow the member's pace.
MemberProjection projectMember(const MemberSummary &m, qint64 cap,
                               const QList<ranked_analyzer::GroupBattle> &battles = {}, bool fullWeek = false,
                               RankedInstant now = 0, const std::optional<RankedSpan> &week = std::nullopt);

// The trophies needed at the end to be within `places`: with `allMembers` the whole group is ranked
// (the player included) and the cut rounds half away from zero; otherwise the other members are
// ranked, blended with last week's closing trophies, and the cut rounds half to even. None when the
// places or the cap are unknown, the data is too thin, or there are fewer rivals than places.
std::optional<CutEstimate> estimateCut(const QHash<QString, MemberProjection> &projections, bool allMembers,
                                       const QList<MemberSummary> &members, const QString &playerTag,
                                       bool preparing, std::optional<qint64> lastClosing, qint64 projectedFinal,
                                       std::optional<qint64> remainingAttacks,
                                       std::optional<qint64> remainingDefenses, std::optional<qint64> places,
                                       qint64 trophies, qint64 cap);

} // namespace ranked_group_cuts
