#pragma once

// Clan war league groups of the sample clans, on the live clock (LiveData::now), reproducible from
// the data set's seed.
//
// Two groups of 8 clans, each season of a group starting on the 1st day of the month at 08:00 UTC:
//   Champion League III (48000016): the sample clans 2 to 5 (by position, from 1) and 4 others
//   Legend League (48000022):       the sample clans 6 to 8 and 5 others
// The other sample clans, "#2PQ8" first, are in no league. Every clan meets every other once over 7
// rounds of 4 wars of 15 a side: round k is drawn (its war tags listed, "#0" before) and prepares
// from day k - 1 after the start, fights its battle day on day k and has ended from day k + 1, so that
// the first 9 days of a month hold rounds in every state; after that the season stays ended until the
// next one. Before 08:00 UTC on the 1st the previous month's season is served.
//
// Wars come in two forms: the game's own war document (badges, clan levels, attack counts, each
// member's received attacks and best received attack, the attacker of every attack) as the league
// route sends it, and the thinner live form the push channel sends (as the live war route's), with
// "warType" "league", "warTag", "round", "season" and the live times, and the pushed clan as "clan".

#include "http_message.h"
#include "war_data.h"

#include <QDateTime>
#include <QSet>
#include <QString>

#include <vector>

namespace sample_service {

class LeagueData {
public:
    static constexpr int kClans = 8;
    static constexpr int kRounds = 7;
    static constexpr int kTeamSize = 15;
    static constexpr int kRosterSize = 20;

    struct GroupClan {
        QString tag;
        QString name;
        int level = 0;
        std::vector<WarData::Member> roster; // strongest first
    };
    struct Group {
        int index = 0;
        qint64 leagueId = 0;
        QString leagueName;
        std::vector<GroupClan> clans;
    };

    // The groups of WarData::shared().
    static const LeagueData &shared();
    explicit LeagueData(const WarData &data);

    const std::vector<Group> &groups() const { return m_groups; }
    // The group of the clan with this exact (normalised) tag; null for a clan in no league.
    const Group *groupOf(const QString &tag) const;

    // 08:00 UTC on the 1st of the month of the season served at the instant.
    static QDateTime seasonStart(const QDateTime &at);

    // The league route's reply for the group at the instant: {"fetchedAt", "group", "wars"}, the
    // wars that have ended and are among the known tags left out. `assetBase` as assetBase().
    Json reply(const Group &group, const QDateTime &at, const QSet<QString> &known,
               const QString &assetBase) const;
    // The clan's league wars, in the live form as seen by the clan, whose document at `to` differs
    // from the one at `from` (a war drawn after `from` counts as changed).
    std::vector<Json> changedLiveWars(const QString &clanTag, const QDateTime &from,
                                      const QDateTime &to) const;

private:
    struct Pairing {
        int round = 0; // 1-based
        int slot = 0;  // 0..3 within the round
        int clan = 0;  // index in the group: the war's "clan" side
        int opponent = 0;
        QString warTag;
    };
    std::vector<Pairing> pairings(const Group &group, const QDateTime &seasonStart) const;

    std::vector<Group> m_groups;
    QHash<QString, int> m_groupOf; // clan tag → index in m_groups
};

} // namespace sample_service
