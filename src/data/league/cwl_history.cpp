/*
 * Rebuilds a player's past league seasons from his raw war records. seasons() drops records that
 * are not league wars or have no readable timestamp, turns the others into CwlPastWar values
 * through readWar(), files them by UTC month and returns the months newest first. The totals of a
 * CwlPastSeason are worked out from its wars on each call, so they follow any change to the list.
 */
#include "data/league/cwl_history.h"

#include "core/saturating.h"
#include "core/time/iso8601.h"
#include "data/league/cwl_model.h"
#include "data/models/war_attack_detail.h"

#include <QMap>

#include <algorithm>

using cwl_analyzer::readInt;
using cwl_analyzer::readReal;

namespace {

CwlPastWar readWar(json::Element record, const QDateTime &timestamp)
{
    // The values come back in the order of the keys, so the indexes below must change with this
    // list.
    const auto f =
        json::pick<11>(record, {"attackDetails", "attacks", "opponentAttacks", "clanName", "opponentClanName",
                                "opponentName", "stars", "avgDestructionPercentage", "destruction",
                                "bestOpponentAttackStars", "bestOpponentAttackDestructionPercentage"});
    CwlPastWar w;
    w.timestamp = timestamp;
    w.clanName = json::toText(f[3]);
    // Player records name the opponent under either key.
    w.opponentClanName = json::toText(f[4] ? f[4] : f[5]);
    w.attacks = readInt(f[1]);
    const qint64 received = readInt(f[2]);
    w.defended = received > 0;
    // Only the stars are cleared for a war without attacks. The destruction is kept as read, which
    // is why CwlPastSeason::destruction() checks the attacks itself.
    w.stars = w.attacks >= 1 ? readInt(f[6]) : 0;
    w.destruction = readReal(f[7] ? f[7] : f[8]);
    const QList<WarAttackDetail> attacks = WarAttackDetail::listFrom(f[0]);
    if (!attacks.isEmpty() && attacks.first().defenderMapPosition >= 1)
        w.defenderPosition = attacks.first().defenderMapPosition;
    if (w.defended) {
        w.bestOpponentAttackStars = readInt(f[9]);
        w.bestOpponentAttackDestruction = readReal(f[10]);
    }
    return w;
}

} // namespace

qint64 CwlPastSeason::stars() const
{
    qint64 sum = 0;
    for (const CwlPastWar &w : wars)
        sum = saturating::add(sum, w.stars);
    return sum;
}

qint64 CwlPastSeason::attacks() const
{
    qint64 sum = 0;
    for (const CwlPastWar &w : wars)
        sum = saturating::add(sum, w.attacks);
    return sum;
}

qint64 CwlPastSeason::threeStars() const
{
    // Compares the war's star total, so a war counts at most once however many attacks it had.
    return std::count_if(wars.begin(), wars.end(),
                         [](const CwlPastWar &w) { return w.attacks > 0 && w.stars == 3; });
}

double CwlPastSeason::destruction() const
{
    double sum = 0;
    for (const CwlPastWar &w : wars) {
        if (w.attacks >= 1)
            sum += w.destruction;
    }
    return sum;
}

std::optional<double> CwlPastSeason::avgDestruction() const
{
    const qint64 n = attacks();
    if (n == 0)
        return std::nullopt;
    // Divided by attacks, not wars: two wars of 90 and 70 with one attack each give 80.
    return destruction() / double(n);
}

std::optional<double> CwlPastSeason::avgDefenseStars() const
{
    qint64 defended = 0;
    qint64 stars = 0;
    for (const CwlPastWar &w : wars) {
        if (!w.defended)
            continue;
        ++defended;
        stars = saturating::add(stars, w.bestOpponentAttackStars);
    }
    if (defended == 0)
        return std::nullopt;
    // Best attacks of 3 and 1 stars give 2.0; a third war in which he was not attacked leaves that
    // unchanged.
    return double(stars) / double(defended);
}

bool CwlHistory::isLeague(json::Element record)
{
    const QString type = json::readText(record, "warType").trimmed().toUpper();
    return type == QLatin1String("LEAGUE") || type == QLatin1String("CWL") ||
           type == QLatin1String("WARLEAGUE");
}

QList<CwlPastSeason> CwlHistory::seasons(const RawRecords &records)
{
    // Keyed by year * 100 + month, so that the map's order is the calendar's.
    QMap<int, CwlPastSeason> byMonth;
    for (const RawRecord &record : records) {
        if (!record.isValid() || !isLeague(record.object()))
            continue;
        const auto at = iso8601::parse(record.text("timestamp"));
        if (!at || !at->isValid())
            continue;
        // Converted before the date is taken: half past midnight on the 1st at UTC+2 belongs to
        // the month before.
        const QDateTime utc = at->toUTC();
        const QDate day = utc.date();
        // The first war of a month creates its season here. December gives a key ending in 12 and
        // the next January one ending in 01 of a higher year, so the order holds across years.
        CwlPastSeason &season = byMonth[day.year() * 100 + day.month()];
        season.year = day.year();
        season.month = day.month();
        season.wars.append(readWar(record.object(), utc));
    }
    QList<CwlPastSeason> out;
    out.reserve(byMonth.size());
    // Walks the map backwards for newest first. The iterator starts past the last entry, so it
    // must step back before it is read; an empty map skips the loop.
    for (auto it = byMonth.end(); it != byMonth.begin();) {
        --it;
        CwlPastSeason season = *it;
        std::stable_sort(season.wars.begin(), season.wars.end(),
                         [](const CwlPastWar &a, const CwlPastWar &b) { return a.timestamp < b.timestamp; });
        out.append(std::move(season));
    }
    return out;
}
