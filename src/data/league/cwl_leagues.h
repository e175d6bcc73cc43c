#pragma once

// The war leagues a clan can be placed in, by the game's league id, and the zone of a row of a
// group's table in its league: promotion, middle or relegation, with the point gaps to the borders.

#include "data/league/cwl_analyzer.h"

#include <QList>
#include <QString>

#include <optional>

struct CwlLeague {
    qint64 id = 0;
    QString namePt;
    QString nameEn;
    QString nameEs;
    // Clans of a group that go up or down at the season's end; none for Unranked and Legend.
    std::optional<int> promotion;
    std::optional<int> relegation;

    // The name in the current language.
    QString name() const;
};

class CwlLeagues {
public:
    // The 23 leagues from 48000000 (Unranked) to 48000022 (Legend); null for any other id.
    static const CwlLeague *byId(qint64 id);
};

// The order is relied on by the summary card.
enum class CwlZoneKind { promotion, relegation, middle };

// Only the gaps of its kind are set; none of them is ever negative, since rows are ordered by points.
struct CwlZone {
    CwlZoneKind kind = CwlZoneKind::middle;
    std::optional<qint64> lead;            // promotion: points over the first row below the places
    std::optional<qint64> behindSafety;    // relegation: points to the last row above the places
    std::optional<qint64> behindPromotion; // middle: points to the last promotion place
    std::optional<qint64> aboveRelegation; // middle: points over the first relegation place; none
                                           // when the league relegates nobody
};

namespace cwl_leagues {

// The zone of row `index` of the sorted table; none without a league with promotion and
// relegation, for an index out of range, and when the group is too small for three zones.
std::optional<CwlZone> cwlZoneOf(const CwlLeague *league, const QList<CwlStanding> &rows, int index);

} // namespace cwl_leagues
