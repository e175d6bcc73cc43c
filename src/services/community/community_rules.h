#pragma once

// The pure rules of the community rankings: the number texts, the rows and podium lines of every
// ranking, the army group cards, the medal's wording, and the thresholds of the screen's layout.
// Texts follow L10n::lang() at each call.

#include "data/models/schedule.h"
#include "data/ranked/army_groups.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace community_rules {

inline const QString kCompetitive = QStringLiteral("competitive");

// "competitive", "ranked:legend1", "ranked:legend2", "ranked:legend3".
const QStringList &scopes();
// One of the three Legend keys, else "competitive".
QString scopeFrom(const std::optional<QString> &initialScope);
// "attackers" 1, "defenders" 2, anything else 0.
int pageFrom(const std::optional<QString> &initialPage);
bool isRanked(const QString &scope);

// "Legend I" … "Legend III" for the Legend keys, "" otherwise.
QString leagueName(const QString &scope);
// "Competitive" or the league name, for each of scopes().
QStringList scopeLabels();
// "Clans", "Attack", "Defense" or "Players", "Most used", "3★ rate".
QStringList pageLabels(bool ranked);

// --- Number texts.
// Exactly `digits` decimals; "," unless the language is "en".
QString dec(double value, int digits = 2);
// dec and "%"; the value is already a percentage.
QString pct(double value, int digits);
// The non-empty texts joined with " · ".
QString join(const QStringList &texts);
// "Name (#TAG)", "Name", "#TAG" or "" as present and not blank.
QString clanLine(const std::optional<QString> &clanName, const std::optional<QString> &clanTag);
// The clan name when not blank, else the clan tag, else "".
QString clanShort(const std::optional<QString> &clanName, const std::optional<QString> &clanTag);
// The name, or the tag when the name is missing or blank.
QString nameOrTag(const std::optional<QString> &name, const QString &tag);
// "+n" from 1 up, else the number as it is.
QString signedTrophies(qint64 trophies);
// Grouped by three: "," in English, "." otherwise.
QString count(qint64 n);

// --- Rankings.
// One entry as a row and as a podium card show it.
struct RankEntry {
    qint64 rank = 0;
    QString name;
    QString line;
    QString podiumLine;
    QString podiumDetail;
    QString value;
    QString unit;
    QString tag;
    bool isClan = false;
    // The name as received, handed to the profile opener.
    std::optional<QString> sentName;

    bool operator==(const RankEntry &) const = default;
};

struct Ranking {
    QString title;
    QString subtitle;
    QString emptyNote;
    QList<RankEntry> entries;
};

// Page 0 clans, 1 attackers, any other defenders.
Ranking competitiveRanking(const CommunityScope &scope, int page);
// The players of a Legend scope.
Ranking playersRanking(const QString &scopeKey, const CommunityScope &scope);
// "ranked:legend1" whose players are all on the game's global board (and there are some).
bool globalLegend(const QString &scopeKey, const CommunityScope &scope);

// "Current season · 01/03 → 01/04 · esport 5v5" (dates as stored, in UTC).
QString periodText(const QString &scopeKey, const CommunityScope &scope, bool previous);
QString seasonClosedText();
// "Sample: 120 players · 14 clans tracked" (clans only for the competitive scope).
QString sampleText(const QString &scopeKey, const CommunityScope &scope);
// "Computed at dd/MM HH:mm" in local time; "" without computedAt.
QString computedText(const CommunityScope &scope);
// The footer note of a page.
QString footerText(const QString &scopeKey, const CommunityScope &scope, int page);
// The note of a scope without data, worded by the season.
QString emptyScopeText(bool previous);

// --- Armies.
struct ArmyCard {
    qint64 rank = 0;
    QString label;
    QString summary;
    QString value;
    QString unit;
    double share = 0;
    // The first variation's code parsed: the card can open.
    bool expandable = false;
};

struct ArmyRanking {
    bool mostUsed = true;
    QString title;
    QString subtitle;
    QString emptyNote;
    QList<ArmyGroup> groups;
};

// Page 1 the most used armies (grouped, sorted by attacks), page 2 the best 3★ rates (grouped in
// the service's order).
ArmyRanking armyRanking(const CommunityScope &scope, int page);
// The card of the group at its place in the ranking.
ArmyCard armyCard(const ArmyRanking &ranking, int index);
// "1,200 attacks · 2,45★ · 3★ 42%".
QString variationStats(const CommunityArmyEntry &entry);
// One chip text a hero: name (or #id), pet, equipment, joined by " · ".
QString heroChip(const ParsedHero &hero);
// "n× name".
QString itemChip(const ParsedItem &item);
// The shared text: the label (when any) and the army link, one line each.
QString armyShareText(const QString &code, const std::optional<QString> &label);

// --- Medals.
// The tags of a band: split at white space, commas and semicolons, empty pieces dropped.
QStringList splitTags(const QString &tags);
// The medals to show for the tags: forTags without those of the previous season.
QList<CommunityBadge> shownBadges(const CommunityHighlights &highlights, const QString &tags, bool isClan);
// "Competitive · Players", "Ranked league · Legend I · Attack".
QString badgeWhere(const CommunityBadge &badge);
// "#2 Ranked league · Legend I · Players".
QString medalTooltip(const CommunityBadge &badge);

// --- Layout.
// The body's width limit for a window width.
int bodyWidthFor(int windowWidth);
// The tall band: the title shows from need + 8, the refresh button without the title or from
// need + 48.
bool titleFits(qreal windowWidth, qreal need);
bool refreshShown(qreal windowWidth, qreal need);
// The tab bar scrolls when three tabs of the widest label do not fit.
bool tabBarScrolls(qreal widestLabel, qreal available);

} // namespace community_rules
