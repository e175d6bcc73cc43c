#pragma once

// The recap of a live war that has just ended, built from its last live data: the clan's war
// record with every member's performance and attack details, and the chosen player's war record.
// Pure and synchronous (the time comes from the Clock when the war has no end time).

#include "data/models/live_war.h"
#include "data/models/recent_clan_war.h"
#include "data/models/recent_player_war.h"

#include <QDateTime>
#include <QString>

namespace live_recap {

struct LiveRecap {
    RecentClanWar clanWar;     // state "WAR_ENDED"
    RecentPlayerWar playerWar; // same war key, date and modality

    // clanTag empty: the war's clan-side tag. A player tag that names nobody of the clan side
    // gives a player war with zero values and empty lists.
    static LiveRecap build(const LiveWar &war, const QString &fallbackClanName, const QString &clanTag,
                           const QString &playerTag);
    // "WIN", "LOSE" or "DRAW": reported stars, then the sides' destruction.
    static QString resultOf(const LiveWar &war);
    // "LEAGUE", "ESPORT", "LEGEND_1" to "LEGEND_3", "COMPETITIVE" or "NORMAL".
    static QString modality(const LiveWar &war);
    // The tag, "_" and the time in UTC as 2025-03-14T18:30:00.000Z.
    static QString warKey(const QString &clanTag, const QDateTime &end);

    bool operator==(const LiveRecap &) const = default;
};

} // namespace live_recap
