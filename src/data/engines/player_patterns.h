#pragma once

// The coaching list of one player: a summary of the player's attacks and, with enough defences, of
// the player's defence, each compared with the clanmates, followed by at most five coaching items
// found in the player's own attacks (problems first). Only hard entries count: esports wars in which
// the player attacked. Pure functions; every text is built in the current language when they run.

#include "data/engines/ordered_map.h"
#include "data/engines/text_fill.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <span>

struct ClanWarMemberPerformance;
struct RecentClanWar;
struct RecentPlayerWar;
struct WarAttackDetail;

namespace player_patterns {

// One war entry of one player.
struct PatternAttack {
    QDateTime date;
    QString modality; // "ESPORT" for esports wars, in any case
    qint64 teamSize = 0;
    qint64 attacks = 0;
    qint64 stars = 0;       // of all the player's attacks in the war
    double destruction = 0; // percent, 0..100
    qint64 durationSeconds = 0;
    std::optional<QString> army;      // slug
    std::optional<QString> baseStyle; // slug of the layout attacked
    bool defended = false;
    qint64 defenseStars = 0;
    double defenseDestruction = 0;
    qint64 orderSlot = 0;  // place in the clan's attack order, from 1; 0 when unknown
    qint64 orderCount = 0; // attacks the clan made; 0 when unknown

    // Stars divided by attacks; 0 without attacks.
    double starsPerAttack() const;
    // Three stars per attack.
    bool triple() const;
    // Not a triple, two stars or more per attack at 90% destruction or more.
    bool highTwo() const;
    bool hasArmy() const { return army && !army->isEmpty(); }
    bool hasBaseStyle() const { return baseStyle && !baseStyle->isEmpty(); }

    struct Slot {
        qint64 orderSlot = 0;
        qint64 orderCount = 0;
        bool operator==(const Slot &) const = default;
    };
    // The single attack's place in the clan's order: only for exactly one detail, n at most 1, a team
    // of at most 10 and a clan attack count from 2 to the team size; otherwise zeros.
    static Slot slotOf(const QList<WarAttackDetail> &details, qint64 n, qint64 teamSize);

    // From a war of the player's summary (a team size below 1 reads 5).
    static PatternAttack fromPlayerWar(const RecentPlayerWar &war);
    // From a member of a clan war (the team size as stored).
    static PatternAttack fromClanWar(const RecentClanWar &war, const ClanWarMemberPerformance &member);

    bool operator==(const PatternAttack &) const = default;
};

// In ranking order.
enum class PatternKind { problem, strength, info };

// "PatternKind.problem".
QString patternKindText(PatternKind kind);
// "problem".
QString patternKindName(PatternKind kind);

struct PlayerPattern {
    PatternKind kind = PatternKind::info;
    QString title;
    QString text;  // the summaries hold two lines separated by "\n"
    QString badge; // a short figure beside the title
    std::optional<QString> tip;
    double score = 0;                 // ranking weight of a coaching item; 0 for the summaries
    std::optional<QString> baseStyle; // the layout a team-counter item is about

    bool operator==(const PlayerPattern &) const = default;
};

// Member tag → display name, and member tag → entries, both in order of first sight.
using TagNames = OrderedMap<QString, QString>;
using TeamEntries = OrderedMap<QString, QList<PatternAttack>>;

struct Team {
    TagNames names;
    TeamEntries team;
};

class PlayerPatterns {
public:
    // Entries with at least one attack in the esports modality, oldest first.
    static QList<PatternAttack> hardAttacks(const QList<PatternAttack> &entries);

    // The members' names and entries over the wars, in war order then member order, under upper-cased
    // tags; the member whose tag equals `exclude` (any case) is left out. A later war's name wins.
    static Team teamFrom(const QList<RecentClanWar> &wars,
                         const std::optional<QString> &exclude = std::nullopt);

    // The player's entries (any modality) against the clanmates' (the player left out): empty with
    // fewer than 3 hard entries; otherwise the summaries followed by at most five ranked items.
    static QList<PlayerPattern> analyze(const QList<PatternAttack> &entries, const TagNames &names,
                                        const TeamEntries &team);

    // The attack summary of at least one hard entry against the kept clanmates (tag → hard entries,
    // each at least 3).
    static PlayerPattern offense(const QList<PatternAttack> &mine, const TeamEntries &mates);
    // The defence summary; none with fewer than 3 defended entries.
    static std::optional<PlayerPattern> defenseSummary(const QList<PatternAttack> &mine,
                                                       const TeamEntries &mates);

    // Every template of the summaries, for the table checks.
    static std::span<const KeyedText> texts();
};

} // namespace player_patterns
