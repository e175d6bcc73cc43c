#pragma once

// The pure rules of the Now tab: the esports agenda, the community tops and their value texts, the
// values of the war cards, the band's other wars and its cards per view, and what a home-screen
// widget request asks for. Every function reads only its arguments (and the current language).

#include "data/models/live_war.h"
#include "data/models/schedule.h"
#include "state/tag_item.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// One agenda line: an upcoming match and whether one of the user's clans plays it.
struct AgendaEntry {
    bool followed = false;
    UpcomingMatch match;
    bool operator==(const AgendaEntry &) const = default;
};

struct CommunityTopRow {
    bool me = false;
    QString name;
    qint64 rank = 0;
    QString value;
    bool operator==(const CommunityTopRow &) const = default;
};

// The data of one community top card.
struct CommunityTop {
    QString scope; // "competitive", "ranked:legend1", "ranked:legend2" or "ranked:legend3"
    QString kind;  // "players", "clans" or "attackers"
    QString title;
    QString metric;
    QList<CommunityTopRow> rows; // at most 3
    bool operator==(const CommunityTop &) const = default;
};

// The five tops the tab keeps.
struct CommunityTops {
    std::optional<CommunityTop> mainTop;
    std::optional<CommunityTop> myArmiesTop;
    std::optional<CommunityTop> competitiveClansTop;
    std::optional<CommunityTop> legendPlayersTop;
    std::optional<CommunityTop> legendArmiesTop;
};

namespace now_rules {

inline constexpr int kAgendaSize = 3;
inline constexpr qint64 kAgendaBackSecs = 30 * 60;
inline constexpr qint64 kAgendaNearSecs = 47 * 3600;
inline constexpr qint64 kAgendaFarSecs = 7 * 24 * 3600;

// --- Agenda ---
// The trimmed, lower-cased non-empty names of the clans, plus the lower-cased clan name.
QSet<QString> followedNames(const QList<TagItem> &clans, const QString &clanName);
bool isFollowed(const UpcomingMatch &match, const QSet<QString> &followed);
// The schedule and the clan's matches merged by id (a later one replaces the earlier value),
// kept strictly between now − 30 min and now + 7 days, non-followed ones only before now + 47 h,
// sorted by start (ties: streamed first, then followed first), at most three.
QList<AgendaEntry> buildAgenda(const QList<UpcomingMatch> &schedule, const QList<UpcomingMatch> &clanMatches,
                               const QSet<QString> &followed, const QDateTime &now);
// The entries whose start is strictly after now − 30 min.
QList<AgendaEntry> agendaShownAt(const QList<AgendaEntry> &agenda, const QDateTime &now);
bool isStreamed(const UpcomingMatch &match);

// --- Community tops ---
// "competitive" without "LEGEND" in the upper-cased league name; else by its ending: " III"
// legend3, " II" legend2, anything else legend1.
QString communityScopeFor(const QString &leagueName);
// "Legend I" for legend1, "Legend II" for legend2, "Legend III" for any other scope.
QString legendLabel(const QString &scope);
// The trophies in legend1; elsewhere the week's trophies, "+" in front from 1 on.
QString playerValue(const QString &scope, qint64 trophies);
// Two decimals, "," as separator unless the language is English, then "★".
QString starsPerAttackValue(double starsPerAttack);
// None when the scope is missing from the statistics.
std::optional<CommunityTop> playersTop(const CommunityStats &stats, const QString &scope, const QString &playerTag);
std::optional<CommunityTop> clansTop(const CommunityStats &stats, const QString &clanTag);
// The scope's most-used armies folded into families, largest first; none when the scope is missing
// or has no most-used armies.
std::optional<CommunityTop> armiesTop(const CommunityStats &stats, const QString &scope);
// The tops for a player of the league.
CommunityTops communityTops(const CommunityStats &stats, const QString &leagueName, const QString &playerTag,
                            const QString &clanTag);
// The main top and the player's armies top, those present.
QList<CommunityTop> myTops(const CommunityTops &tops);
// The three extras, those present, without those of the main top's scope.
QList<CommunityTop> otherTops(const CommunityTops &tops);

// --- Band ---
// The followed wars without those whose clan or opponent is the clan (all when clanTag is empty).
QList<LiveStripWar> otherWars(const QList<LiveStripWar> &wars, const QString &clanTag);
// Cards side by side in the wide band: min(3, 1 + others + the league cards shown).
int bandPerView(int otherWars, bool rankedShown, bool leagueShown);

// --- War cards ---
// "inwar", "preparation" or "warended", compared case-insensitively.
bool isWarState(const QString &state);
bool isInWar(const LiveWar &war);
bool isPreparationState(const LiveWar &war);
bool isEndedState(const LiveWar &war);
enum class WarOutcome { victory, defeat, draw };
// Stars first, then the sign of the destruction difference.
WarOutcome warOutcome(const LiveWar &war);
QString warOutcomeText(WarOutcome outcome);
// 1 for a league war, else the war's attacks per member, at least 1.
qint64 attacksPerMember(const LiveWar &war);
// The player's attacks left in battle; none in preparation, when ended, when the player is not in
// the clan's lineup or has none left.
std::optional<qint64> attacksLeft(const LiveWar &war, const QString &playerTag);
struct PendingAttacks {
    qint64 left = 0;
    qint64 total = 0;
    bool operator==(const PendingAttacks &) const = default;
};
std::optional<PendingAttacks> clanPending(const LiveWar &war);
// "Now" when the start is not after now, else by calendar days: "Today", "Tomorrow", the date.
QString whenLabel(const QDateTime &start, const QDateTime &now);
// The war's start in preparation, else its end.
std::optional<QDateTime> warTime(const LiveWar &war);

// --- Widget requests ---
enum class WidgetStep { wait, drop, openRanked, openLeague, openWar };
// What a pending request ("ranked", "cwl", "war" or anything else) does now.
WidgetStep widgetStep(const QString &request, bool hasPlayer, bool hasClan, bool profileLoaded, bool hasLiveWar);

} // namespace now_rules
