#pragma once

// What the war detail page shows, without widgets: the outcome, status and badge of the summary,
// the star efficiency and average time, the player's attack rows (synthesised from the war's
// totals when it carries none), the defence of the player's base, each member's defence line and
// the texts of the tagging entries.

#include "data/models/recent_clan_war.h"
#include "data/models/recent_player_war.h"
#include "data/models/war_outcome.h"
#include "services/hub/hub_tone.h"

#include <QList>
#include <QString>

#include <optional>

namespace war_detail {

// Pending while the war runs, is in preparation or waits for its result; then "WIN" a win, "LOSE"
// or "LOSS" a loss (any case), anything else a draw.
WarOutcome clanOutcome(const RecentClanWar &war);
// The badge's icon in place of its letter or clock: the flame while the war runs, else none.
QString clanBadgeIcon(const RecentClanWar &war);
// "In war", "Preparation", "Waiting for result", else "Victory", "Defeat" or "Draw".
QString clanStatus(const RecentClanWar &war);

// At least one attack and three stars for each.
bool isPerfect(const RecentPlayerWar &war);
// Win when perfect, draw with more stars than attacks, loss otherwise (shown as a star).
WarOutcome playerOutcome(const RecentPlayerWar &war);
// "Perfect attacks", else "<a> of <p> attacks".
QString playerStatus(const RecentPlayerWar &war);

// The summary's second line: the matchup, the short date and the modality when it is known.
QString subtitleLine(const RecentClanWar &war, const QString &name);
QString subtitleLine(const RecentPlayerWar &war, const QString &name);

// Stars / (3 × attacks) clamped to 0..1; 0 without attacks.
double playerEfficiency(const RecentPlayerWar &war);
// The clan war's hit rate as a fraction (a value above 1 is read as percent).
double clanEfficiencyFraction(const RecentClanWar &war);
// The mean attack time of the members who attacked, rounded to whole seconds; none when nobody did.
std::optional<qint64> clanAverageSeconds(const RecentClanWar &war);

// The war's attack rows; without any, one row per attack made from the war's totals.
QList<PlayerAttackDetail> attackRows(const RecentPlayerWar &war);
// "Enemy base" in the current language.
QString synthesisedTarget();
// In war, or in preparation by its state.
bool inProgress(const RecentPlayerWar &war);
// "<attacks> of <possible>".
QString attacksCaption(const RecentPlayerWar &war);
QString noAttacksText(const RecentPlayerWar &war);

enum class BaseDefense { untouched, held, conceded };
BaseDefense baseDefense(const RecentPlayerWar &war);
QString baseDefenseText(BaseDefense defense);
// Shield dim, verified user good, broken shield bad.
QString baseDefenseIcon(BaseDefense defense);
HubTone baseDefenseTone(BaseDefense defense);
// "<stars>★ (<pct>) · <time> · <n> attack(s) suffered"; empty for an untouched base.
QString baseDefenseCaption(const RecentPlayerWar &war);

enum class MemberDefense { notAttacked, conceded3, conceded2, held1, held0 };
MemberDefense memberDefense(const ClanWarMemberPerformance &member);
// Shield dim (not attacked), broken shield bad (3★), shield warn (2★), verified user good (1★, 0★).
QString memberDefenseIcon(MemberDefense defense);
HubTone memberDefenseTone(MemberDefense defense);
// "Defense: " and the case's text.
QString memberDefenseLine(const ClanWarMemberPerformance &member);
// The town hall and the attack time, joined by " · ", each only when known.
QString memberCaption(const ClanWarMemberPerformance &member);
// "Waiting" while the war runs or is in preparation, else "No attack".
QString memberNoAttackText(const RecentClanWar &war);

// The army and the base style ("?" for an absent one) when either is set, else "Tag army and base".
QString taggingTitle(const std::optional<QString> &army, const std::optional<QString> &baseStyle);

// The page's and the recap button's title.
QString pageTitle();
// The note of a page opened without a war.
QString noWarText();

} // namespace war_detail
