/*
 * Holds the table of leagues and works out which zone a standings row falls in, with its gaps to
 * the borders. The table is built on the first byId() call and not changed afterwards, so the
 * returned pointers stay valid while the program runs. cwlZoneOf() relies on rows sorted by
 * points, as CwlAnalyzer::standings() returns them.
 */
#include "data/league/cwl_leagues.h"

#include "core/l10n.h"
#include "core/saturating.h"

#include <QHash>

#include <iterator>

namespace {

constexpr qint64 kUnranked = 48000000;
constexpr qint64 kFirstTiered = 48000001;
constexpr qint64 kLegend = 48000022;

struct Tier {
    const char *pt;
    const char *en;
    const char *es;
    int promotion[3]; // divisions III, II, I
    int relegation[3];
};

// The position of a row sets the ids of its three leagues, so rows must not be reordered.
const Tier kTiers[] = {
    {"Bronze", "Bronze", "Bronce", {3, 3, 3}, {0, 1, 1}},
    {"Prata", "Silver", "Plata", {2, 2, 2}, {1, 2, 2}},
    {"Ouro", "Gold", "Oro", {2, 2, 2}, {2, 2, 2}},
    {"Cristal", "Crystal", "Cristal", {2, 2, 2}, {2, 2, 2}},
    {"Mestre", "Master", "Maestra", {2, 2, 1}, {2, 2, 2}},
    {"Campeão", "Champion", "Campeona", {1, 1, 1}, {2, 2, 2}},
    {"Titãs", "Titan", "Titanes", {1, 1, 1}, {2, 2, 2}},
};
const char *const kDivisions[] = {"III", "II", "I"};

QHash<qint64, CwlLeague> buildTable()
{
    QHash<qint64, CwlLeague> table;
    table.insert(kUnranked, CwlLeague{kUnranked, QStringLiteral("Sem liga"), QStringLiteral("Unranked"),
                                      QStringLiteral("Sin liga"), std::nullopt, std::nullopt});
    table.insert(kLegend, CwlLeague{kLegend, QStringLiteral("Liga Lendária"), QStringLiteral("Legend League"),
                                    QStringLiteral("Liga Leyenda"), std::nullopt, std::nullopt});
    for (int tier = 0; tier < int(std::size(kTiers)); ++tier) {
        const Tier &t = kTiers[tier];
        for (int division = 0; division < 3; ++division) {
            const qint64 id = kFirstTiered + 3 * tier + division;
            const QString roman = QString::fromLatin1(kDivisions[division]);
            table.insert(id,
                         CwlLeague{id, QStringLiteral("Liga de ") + QString::fromUtf8(t.pt) + u' ' + roman,
                                   QString::fromUtf8(t.en) + QStringLiteral(" League ") + roman,
                                   QStringLiteral("Liga de ") + QString::fromUtf8(t.es) + u' ' + roman,
                                   t.promotion[division], t.relegation[division]});
        }
    }
    return table;
}

} // namespace

QString CwlLeague::name() const
{
    return L10n::tr(namePt, nameEn, nameEs);
}

const CwlLeague *CwlLeagues::byId(qint64 id)
{
    static const QHash<qint64, CwlLeague> table = buildTable();
    const auto it = table.constFind(id);
    return it == table.cend() ? nullptr : &*it;
}

namespace cwl_leagues {

std::optional<CwlZone> cwlZoneOf(const CwlLeague *league, const QList<CwlStanding> &rows, int index)
{
    if (!league || !league->promotion || !league->relegation)
        return std::nullopt;
    const int n = int(rows.size());
    const int p = *league->promotion;
    const int r = *league->relegation;
    // At least one middle row must remain: with 2 up and 2 down a group of 4 gets no zones, one of
    // 5 does. This also keeps the border rows read below in range.
    if (index < 0 || index >= n || p + r >= n)
        return std::nullopt;
    const auto points = [&rows](int i) { return rows[i].points; };
    CwlZone zone;
    // With 8 rows, 2 up and 2 down, indexes 0 and 1 are promotion, 2 to 5 middle, 6 and 7
    // relegation.
    if (index < p) {
        zone.kind = CwlZoneKind::promotion;
        zone.lead = saturating::sub(points(index), points(p));
    } else if (index < n - r) {
        zone.kind = CwlZoneKind::middle;
        // Each tiered league promotes at least one clan, so p - 1 is a valid row.
        zone.behindPromotion = saturating::sub(points(p - 1), points(index));
        // Without relegation, as in Bronze III, n - r would point past the last row.
        if (r != 0)
            zone.aboveRelegation = saturating::sub(points(index), points(n - r));
    } else {
        zone.kind = CwlZoneKind::relegation;
        zone.behindSafety = saturating::sub(points(n - r - 1), points(index));
    }
    return zone;
}

} // namespace cwl_leagues
