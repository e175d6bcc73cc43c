#pragma once

// The two army pages of a Legend scope: families of armies as expandable rank cards, the leading
// variation's full army with its copy and share actions, and what each other variation changes.
//
//   heading
//   ArmyRankCard (rank, label, summary, value / unit, share bar)   one per group, staggered
//     details: [The most used · stats] army chips (Heroes, Troops, Spells, Clan castle)
//              [Copy army in game] [Share]
//              ── What changes in the others ──
//              stats  (copy) (share)  / change chips        one per other variation

#include "services/community/community_rules.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>

namespace community_armies {

// Heading, then the empty note or the group cards.
QWidget *armies(const community_rules::ArmyRanking &ranking);
// The full army of a parsed code: its chip groups and the two actions.
QWidget *armyDetails(const ParsedArmy &army, const QString &code);
// The details under a group card.
QWidget *groupDetails(const ArmyGroup &group, bool mostUsed);

// Opens the game's copy-army link of the code.
void openArmy(const QString &code);
// Records the share and hands the label and link to the share sheet; a failure is only logged.
void shareArmy(QWidget *origin, const QString &code, std::optional<QString> label);

} // namespace community_armies
