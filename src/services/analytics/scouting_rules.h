#pragma once

// The rules of the player scouting card, without widgets: the gate at five wars, the heading, the
// key figures, the three rule-made texts (strength, risk, action), the pattern summary measured
// against the clanmates and the texts of the pattern list and of the locked card.

#include "data/engines/player_patterns.h"
#include "data/models/clan_member_scouting.h"

#include <QList>
#include <QString>

#include <optional>

namespace scouting_rules {

using player_patterns::PatternAttack;
using player_patterns::PlayerPattern;
using player_patterns::Team;

constexpr qint64 kMinWars = 5;
constexpr qsizetype kMinHard = 3;

// Fewer than five wars: the locked card.
bool locked(const ClanMemberScouting &m);

// The title when given; the name with the tag line; otherwise the name, or the fallback heading
// when the name is a bare tag.
QString heading(const ClanMemberScouting &m, bool showTag, const std::optional<QString> &title);
// "Tactical Performance Feedback".
QString fallbackHeading();
// "#ABC123 · CV15".
QString tagLine(const ClanMemberScouting &m);

struct StatLine {
    QString label;
    QString value;
};
// Star efficiency, average stars, damage, time and total attacks.
QList<StatLine> stats(const ClanMemberScouting &m);
// "3 with 3★ · 2 with 2★ (≥90%) · …".
QString legend(const ClanMemberScouting &m);

struct Insights {
    QString strength;
    QString risk;
    QString action;
};
Insights generateTacticalInsights(const ClanMemberScouting &m);

struct PatternSummary {
    qsizetype hard = 0;
    qsizetype mates = 0;
    QList<PlayerPattern> patterns;
    qsizetype withAttacks = 0;
};
// The patterns of the attack list against the team (the member left out), with the counts the
// list head shows. No team: no clanmates.
PatternSummary patternInfo(const QString &memberTag, const QList<PatternAttack> &attacks, const Team *team);
// "FEEDBACK · 3 of 6 attacks (hard mode only) · compared with 4 clanmates".
QString patternHead(const PatternSummary &s);
// The "Feedback" block's text for too few hard-mode entries.
QString feedbackText(qsizetype hard);

// The locked card's texts.
QString lockedChip(qint64 wars);
QString lockedText(qint64 wars, qint64 attacks);
QString lockedProgress(qint64 wars);
QString lockedRemaining(qint64 wars);
// clamp(wars / 5, 0, 1).
double lockedFraction(qint64 wars);

// "67 OVR" and its tooltip.
QString ovrBadge(const ClanMemberScouting &m);
QString ovrTooltip(const ClanMemberScouting &m);

} // namespace scouting_rules
