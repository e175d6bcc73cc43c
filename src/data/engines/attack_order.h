#pragma once

// Statistics by place in the clan's attack order (1 = the clan's first attack), the roles of those
// places with their advice, and the suggested order of last war's roster. Pure functions.

#include "data/engines/ordered_map.h"
#include "data/engines/text_fill.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <map>
#include <optional>
#include <span>
#include <vector>

struct ClanSummary;
struct PlayerSummary;
struct RecentClanWar;
struct RecentPlayerWar;

enum class OrderRole { opener, middle, closer };

// Attacks and triples of one player at one place of the clan's attack order.
struct SlotRecord {
    qint64 attacks = 0;
    qint64 triples = 0;

    // triples / attacks; 0 without attacks.
    double rate() const { return attacks < 1 ? 0.0 : double(triples) / double(attacks); }

    bool operator==(const SlotRecord &) const = default;
};

// One attack at a known place of its clan's order.
struct SlotAttack {
    QString tag; // trimmed, upper case, "#" in front (the letter O kept)
    QString name;
    QString warKey;
    QDateTime date;
    qint64 teamSize = 0;
    qint64 clanOrder = 0;
    qint64 clanAttackCount = 0;
    qint64 stars = 0;
    double destruction = 0;
    qint64 duration = 0;
    qint64 newStars = 0;
    qint64 defenderMapPosition = 0;
    std::optional<QString> army;

    // Opener at 1, closer at the clan's last attack, middle otherwise.
    OrderRole role() const;
};

struct SlotStats {
    qint64 slot = 0; // 0 for a role or for all attacks
    qint64 attacks = 0;
    qint64 threes = 0;
    double avgStars = 0;
    double avgDestruction = 0;
    double avgDuration = 0;       // over durations above 0
    double avgTargetPosition = 0; // over map positions above 0
    double efficiency = 0;        // mean of stars + destruction / 100

    // threes / attacks; 0 without attacks.
    double threeRate() const { return attacks < 1 ? 0.0 : double(threes) / double(attacks); }

    static SlotStats of(qint64 slot, std::span<const SlotAttack *const> attacks);
    static SlotStats of(qint64 slot, const QList<SlotAttack> &attacks);

    bool operator==(const SlotStats &) const = default;
};

struct ArmyAtSlot {
    QString army;
    SlotStats stats;

    bool operator==(const ArmyAtSlot &) const = default;
};

struct OrderPick {
    qint64 slot = 0;
    QString tag;
    QString name;
    SlotStats stats;
    double expectedStars = 0;

    bool operator==(const OrderPick &) const = default;
};

using ArmiesBySlot = OrderedMap<qint64, QList<ArmyAtSlot>>;
using SlotHistory = OrderedMap<QString, OrderedMap<qint64, SlotRecord>>;

struct PlayerOrderAnalysis {
    qint64 teamSize = 0;
    qint64 wars = 0;
    QList<SlotStats> slotStats; // slots 1..teamSize
    SlotStats overall;
    std::map<OrderRole, SlotStats> roles; // only roles with attacks, in role order
    std::optional<SlotStats> best;
    std::optional<SlotStats> worst;
    ArmiesBySlot armies;
};

struct ClanOrderAnalysis {
    qint64 teamSize = 0;
    qint64 wars = 0;
    QList<SlotStats> slotStats;
    OrderedMap<QString, OrderedMap<qint64, SlotStats>> players;
    QHash<QString, QString> names;
    QList<OrderPick> lastOrder;
    QList<OrderPick> suggested;
    double gain = 0;
    ArmiesBySlot armies;

    // The suggestion names last war's attackers in the same order.
    bool keepsLastOrder() const;
};

class AttackOrder {
public:
    // A suggestion needs this many attacks in the format from every roster player.
    static constexpr qint64 kMinRosterAttacks = 3;

    static QList<SlotAttack> fromClanWars(const QList<RecentClanWar> &wars);
    static QList<SlotAttack> fromPlayerWars(const QString &playerTag, const QString &playerName,
                                            const QList<RecentPlayerWar> &wars);
    // Team sizes by the number of distinct wars, most first; equal counts smallest size first.
    static QList<qint64> formats(const QList<SlotAttack> &attacks);

    static QList<ClanOrderAnalysis> ofClan(const ClanSummary &summary);
    static QList<ClanOrderAnalysis> ofClanWars(const QList<RecentClanWar> &wars);
    static QList<PlayerOrderAnalysis> ofPlayer(const PlayerSummary &summary);

    // Per player and position, attacks of the team size: each at its clan order, and at position 0
    // as well when it closed the clan's order.
    static SlotHistory history(const QList<SlotAttack> &attacks, qint64 teamSize);
    // The same records keyed for the live insight rules.
    static QHash<QString, QHash<qint64, SlotRecord>> historyByTag(const SlotHistory &history);
    static ArmiesBySlot armiesBySlot(const QList<SlotAttack> &attacks);

    // For each row of the square matrix, the column it is assigned to; the identity unless another
    // assignment totals more by over 1e-9.
    static std::vector<int> bestAssignment(const std::vector<std::vector<double>> &matrix);

    static QString ordinal(qint64 n);
    static QString slotLabel(qint64 slot, qint64 teamSize);
    static QString roleLabel(OrderRole role);
    static QString tipFor(qint64 slot, qint64 teamSize);
    // The advice for a player who does worse in the role, in the current language.
    static QString tipForRole(OrderRole role);

    // Every template of this module, for the table checks.
    static std::span<const KeyedText> texts();
};
