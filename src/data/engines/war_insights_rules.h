#pragma once

// What one call of WarInsights::diff works on, shared by the rule families in their own files.

#include "data/engines/war_insights.h"

#include <QHash>

namespace win_predictor::insight_rules {

// An attack made between the two snapshots: a member's last attack when its count rose.
struct NewAttack {
    const LiveMember *member = nullptr;
    LiveAttack attack; // stars within 0..3, destruction within 0..100
    InsightSide side = InsightSide::clan;
    qint64 count = 0; // the member's attacks in the newer snapshot
    QString key;      // the member's tag key
};

struct Call {
    Call(const LiveWar &war, const LiveWar *previous, const std::optional<WinChance> &newChance,
         const std::optional<WinChance> &previousChance, const WarContext &context,
         const AttackHistory &history);

    const LiveWar &war;
    const LiveWar *previous;
    const std::optional<WinChance> &newChance;
    const std::optional<WinChance> &previousChance;
    const WarContext &context;
    const AttackHistory &history;
    QString clanName;
    QString opponentName;
    PhraseChoice phrases;

    QList<NewAttack> newAttacks;
    Board clanBoard;
    Board opponentBoard;
    qint64 clanUsed = 0;
    qint64 opponentUsed = 0;

    QList<WarInsight> out;

    const LiveWarSide &sideOf(InsightSide side) const
    {
        return side == InsightSide::clan ? war.clan : war.opponent;
    }
    const QString &nameOf(InsightSide side) const
    {
        return side == InsightSide::clan ? clanName : opponentName;
    }
    const Board &boardOf(InsightSide side) const
    {
        return side == InsightSide::clan ? clanBoard : opponentBoard;
    }
    // The history summary of a player by its tag, read once per call.
    const std::optional<PlayerStats> &statsOf(const QString &tag) const;
    // Whether an item of the list already names this player (as spelt).
    bool names(const QString &playerTag) const;

    void add(const QString &key, const TextTriple &text, InsightValues values, InsightSide side,
             std::optional<InsightText> badge = std::nullopt,
             std::optional<QString> playerTag = std::nullopt);
    // The same with the phrasing chosen among the variants by the key.
    void add(const QString &key, std::span<const KeyedText> variants, InsightValues values, InsightSide side,
             std::optional<InsightText> badge = std::nullopt,
             std::optional<QString> playerTag = std::nullopt);
    void add(const QString &key, std::span<const TextTriple> variants, InsightValues values, InsightSide side,
             std::optional<InsightText> badge = std::nullopt,
             std::optional<QString> playerTag = std::nullopt);

private:
    mutable QHash<QString, std::optional<PlayerStats>> m_stats;
};

// A count as the texts show it.
inline QString num(qint64 n)
{
    return QString::number(n);
}

inline InsightSide otherSide(InsightSide side)
{
    return side == InsightSide::clan ? InsightSide::opponent : InsightSide::clan;
}

// The samples of a player, looked up by tag key; null without any.
const QList<AttackSample> *samplesOf(const AttackHistory &history, const QString &tag);

// The standing rules after lead: tie, closer, locked and out, need, duel, clutch, high and locked by
// chance.
void standing(Call &call);

} // namespace win_predictor::insight_rules
