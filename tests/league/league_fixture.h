/*
 * Builds league JSON in layers: attacks go into members, members into a side, two sides into a
 * war, and the wars into an object keyed by war tag, while the group lists the same tags round by
 * round. fullSeason() runs the whole chain, drawing its numbers from one seeded generator shared
 * by all rounds, so adding or moving a draw changes what is drawn after it. doc() and dataOf()
 * then turn built JSON into what the readers take, by way of text and the parser.
 */
#pragma once

// League documents for the tests and the benchmark, in the game's own form: small pieces for table
// cases, and a whole deterministic season (8 clans, 7 rounds of 4 wars, 15 a side, rosters of 20).
// Header only, so that the benchmark can use it without the test support library.

#include "core/json/json_document.h"
#include "core/json/json_write.h"
#include "data/engines/stable_random.h"
#include "data/league/cwl_model.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace league_fixture {

using json::Ordered;

// Dumps the value and parses the text again, so a test's data passes through the parser instead of
// being handed over as a built tree.
inline json::Document doc(const Ordered &value)
{
    return json::Document::parseOrNull(json::dump(value));
}

// The model of a group and a wars object (war tag to war) as the reply would give them.
inline CwlData dataOf(const Ordered &group, const Ordered &wars = Ordered::object())
{
    const json::Document reply = doc({{"group", group}, {"wars", wars}});
    const LeagueResponse r = LeagueResponse::fromJson(reply);
    return CwlData::fromRaw(r.group, r.wars);
}

// The default order of 1 suits a lone attack; the attack lists of fullSeason() pass their own, as
// orders must differ within a war.
inline Ordered attack(const std::string &attacker, const std::string &defender, int stars, double destruction,
                      int order = 1)
{
    return {{"attackerTag", attacker}, {"defenderTag", defender},
            {"stars", stars},          {"destructionPercentage", destruction},
            {"order", order},          {"duration", 120}};
}

inline Ordered side(const std::string &tag, int stars, double destruction, Ordered members = Ordered::array())
{
    return {{"tag", tag},
            {"name", "Clan " + tag},
            {"stars", stars},
            {"destructionPercentage", destruction},
            {"members", std::move(members)}};
}

inline Ordered war(const std::string &state, qint64 teamSize, Ordered clan, Ordered opponent)
{
    return {{"state", state},
            {"teamSize", teamSize},
            {"clan", std::move(clan)},
            {"opponent", std::move(opponent)}};
}

// Each inner list becomes one round: {{"#A", "#B"}, {"#C"}} gives two entries, with two war tags
// and one.
inline Ordered rounds(const std::vector<std::vector<std::string>> &tags)
{
    Ordered out = Ordered::array();
    for (const auto &round : tags)
        out.push_back({{"warTags", round}});
    return out;
}

inline Ordered clans(const std::vector<std::string> &tags)
{
    Ordered out = Ordered::array();
    for (const std::string &tag : tags)
        out.push_back({{"tag", tag}, {"name", "Clan " + tag}, {"members", Ordered::array()}});
    return out;
}

// Writes a and b as two base-14 digits each, so tags stay distinct while both are below 196. For
// example, tagOf('P', 1, 15) has the digits 0, 1, 1, 1 and gives "#P0222". A kind other than 'C'
// or 'P' becomes 'Q', as the 'W' of the wars does.
inline std::string tagOf(char kind, int a, int b = 0)
{
    static const char kAlphabet[] = "0289PYLQGRJCUV";
    std::string tag = "#";
    tag += kind == 'C' ? 'C' : kind == 'P' ? 'P' : 'Q';
    for (int v : {a / 14, a % 14, b / 14, b % 14})
        tag += kAlphabet[v % 14];
    return tag;
}

// Position c in clanTags is the same clan as position c in the group's list. warTags also keeps
// the "#0" of undrawn slots, which have no entry in wars, so look a tag up before using it.
struct Season {
    Ordered group;
    Ordered wars; // war tag to war
    std::vector<std::string> clanTags;
    std::vector<std::vector<std::string>> warTags; // by round
};

// A season of the month `season` ("2024-05") with rounds 1 to `endedRounds` ended, the next one in
// war, the one after in preparation and the rest not drawn ("#0").
inline Season fullSeason(const std::string &season = "2024-05", int endedRounds = 7, quint64 seed = 7)
{
    constexpr int kClans = 8, kRounds = 7, kTeam = 15, kRoster = 20;
    stable_random::SplitMix64 numbers(seed);
    // Both ends are included: between(0, 3) asks for a number below 4.
    const auto between = [&numbers](int lo, int hi) {
        return lo + int(numbers.below(std::uint64_t(hi - lo + 1)));
    };
    Season s;
    Ordered clanList = Ordered::array();
    std::vector<std::vector<std::string>> rosters(kClans);
    for (int c = 0; c < kClans; ++c) {
        const std::string tag = tagOf('C', c + 1, 3);
        s.clanTags.push_back(tag);
        Ordered members = Ordered::array();
        // Town halls fall by one every five places: 17, 16, 15, then 14 for the last five, who are
        // never lined up since a team takes the first 15.
        for (int m = 0; m < kRoster; ++m) {
            const std::string player = tagOf('P', c + 1, m + 1);
            rosters[std::size_t(c)].push_back(player);
            members.push_back(
                {{"tag", player}, {"name", "Player " + player.substr(1)}, {"townHallLevel", 17 - m / 5}});
        }
        clanList.push_back({{"tag", tag},
                            {"name", "Clan " + std::to_string(c + 1)},
                            {"clanLevel", 10 + c},
                            {"badgeUrls", {{"small", "https://img/" + tag.substr(1) + "-s.png"}}},
                            {"members", std::move(members)}});
    }
    const QDate first =
        QDate::fromString(QString::fromStdString(season) + QStringLiteral("-01"), Qt::ISODate);
    const QDateTime start(first, QTime(8, 0), QTimeZone::utc());
    const auto compact = [](const QDateTime &t) {
        return t.toUTC().toString(QStringLiteral("yyyyMMddTHHmmss.zzz")).toStdString() + "Z";
    };
    Ordered roundList = Ordered::array();
    s.wars = Ordered::object();
    for (int r = 1; r <= kRounds; ++r) {
        // Round robin by the circle method: seat 0 keeps clan 0 and the other seven turn one place
        // a round, then seat i meets seat 7 - i. Round 1 pairs 0-7, 1-6, 2-5, 3-4; round 2 pairs
        // 0-1, 2-7, 3-6, 4-5. After seven rounds each pair has met once.
        std::array<int, kClans> seats{};
        for (int i = 1; i < kClans; ++i)
            seats[std::size_t(i)] = 1 + (i - 1 + r - 1) % (kClans - 1);
        // With 5 ended rounds, round 6 is in war and round 7 prepares, so all 28 wars exist; with
        // 3, rounds 6 and 7 stay undrawn.
        const bool drawn = r <= endedRounds + 2;
        const char *state = r <= endedRounds ? "warEnded" : r == endedRounds + 1 ? "inWar" : "preparation";
        std::vector<std::string> tags;
        for (int slot = 0; slot < kClans / 2; ++slot) {
            if (!drawn) {
                tags.push_back("#0");
                continue;
            }
            const std::string warTag = tagOf('W', r, slot + 1);
            tags.push_back(warTag);
            const int a = seats[std::size_t(slot)], b = seats[std::size_t(kClans - 1 - slot)];
            Ordered sides[2];
            for (int si = 0; si < 2; ++si) {
                const int own = si == 0 ? a : b, other = si == 0 ? b : a;
                Ordered members = Ordered::array();
                int stars = 0, attacks = 0;
                double destruction = 0;
                for (int p = 1; p <= kTeam; ++p) {
                    const std::string &player = rosters[std::size_t(own)][std::size_t(p - 1)];
                    const std::string &target = rosters[std::size_t(other)][std::size_t(p - 1)];
                    Ordered member = {{"tag", player},
                                      {"name", "Player " + player.substr(1)},
                                      {"townhallLevel", 17 - (p - 1) / 5},
                                      {"mapPosition", p}};
                    // About one player in ten skips the attack. The state is tested first, so a
                    // war in preparation draws no numbers at all.
                    if (std::string(state) != "preparation" && between(0, 9) > 0) {
                        const int hit = between(0, 3);
                        const int dest = hit == 3 ? 100 : between(20, 99);
                        // Side 0 gets the even orders 2 to 30 and side 1 the odd ones 1 to 29, so
                        // no order repeats within a war.
                        member["attacks"] = Ordered::array({attack(player, target, hit, dest, p * 2 - si)});
                        stars += hit;
                        destruction += dest;
                        ++attacks;
                    }
                    // Drawn on its own, not counted from the other side's attack lists, so the two
                    // need not agree.
                    const int received = std::string(state) == "preparation" ? 0 : between(0, 2);
                    member["opponentAttacks"] = received;
                    if (received > 0)
                        member["bestOpponentAttack"] =
                            attack(target, player, between(1, 3), between(40, 100));
                    members.push_back(std::move(member));
                }
                // The average is over all 15 players; one who did not attack counts as 0.
                sides[si] =
                    side(s.clanTags[std::size_t(own)], stars, destruction / kTeam, std::move(members));
                sides[si]["attacks"] = attacks;
                sides[si]["clanLevel"] = 10 + own;
            }
            Ordered w = war(state, kTeam, std::move(sides[0]), std::move(sides[1]));
            // Rounds overlap by a day: round r + 1 starts preparing at the moment round r goes to
            // war, which is why one round can be in war while the next prepares.
            const QDateTime prep = start.addDays(r - 1);
            w["preparationStartTime"] = compact(prep);
            w["startTime"] = compact(prep.addDays(1));
            w["endTime"] = compact(prep.addDays(2));
            s.wars[warTag] = std::move(w);
        }
        s.warTags.push_back(tags);
        roundList.push_back({{"warTags", tags}});
    }
    s.group = {{"state", endedRounds >= kRounds ? "ended" : "inWar"},
               {"season", season},
               {"clans", std::move(clanList)},
               {"rounds", std::move(roundList)}};
    return s;
}

} // namespace league_fixture
