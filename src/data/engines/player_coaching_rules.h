#pragma once

// The coaching rules that PlayerPatterns::analyze runs, in its order. Each takes the player's hard
// entries (at least 3, oldest first) and appends at most one item (team counters one per layout);
// `mates` are the kept clanmates (tag → hard entries, each at least 3) and `names` the display names.

#include "data/engines/player_patterns.h"

#include <QList>
#include <QSet>

#include <span>

namespace player_patterns::coaching {

// A layout on which the player rarely triples while a clanmates' army does.
void teamCounters(const QList<PatternAttack> &mine, QList<PlayerPattern> &out, const TeamEntries &mates,
                  const TagNames &names);
// A clanmate who triples clearly more often.
void teamReference(const QList<PatternAttack> &mine, QList<PlayerPattern> &out, const TeamEntries &mates,
                   const TagNames &names);
// Attacks that ran out of time without the triple; returns the entries it counted (pointers into
// `mine`), or none when it produced nothing.
QList<const PatternAttack *> timeouts(const QList<PatternAttack> &mine, QList<PlayerPattern> &out);
// Two-star attacks past 90% that were not timed out.
void nearTriples(const QList<PatternAttack> &mine, QList<PlayerPattern> &out,
                 const QList<const PatternAttack *> &timedOut);
// Attacks below 75% destruction.
void shallow(const QList<PatternAttack> &mine, QList<PlayerPattern> &out);
// Which army (and against which layout) works and which does not; layouts in `covered` were already
// judged by a team-counter item.
void armyBase(const QList<PatternAttack> &mine, QList<PlayerPattern> &out, const QSet<QString> &covered);
// The war format that suits the player.
void formats(const QList<PatternAttack> &mine, QList<PlayerPattern> &out);
// The place in the attack order that suits the player.
void order(const QList<PatternAttack> &mine, QList<PlayerPattern> &out);
// The last four entries against the earlier ones.
void trend(const QList<PatternAttack> &mine, QList<PlayerPattern> &out);

// Every template of the rules, for the table checks.
std::span<const KeyedText> texts();

} // namespace player_patterns::coaching
