#pragma once

// The running commentary of a followed competitive war: from two snapshots of the war, the items
// that the newer one justifies (what single attacks did, what changed, where the war stands), or,
// while the war is in preparation, the preview items. Pure and synchronous; the same inputs always
// give the same items with the same phrasing.

#include "data/engines/war_insight.h"

#include <QList>

#include <optional>
#include <span>
#include <vector>

namespace win_predictor {

// What the last attack of a side needs on its target to win the war.
class Clutch {
public:
    qint64 winStars = 0;   // stars that win outright
    qint64 levelStars = 0; // stars that only level the score: winStars - 1
    // The destruction that levelling must reach to win on destruction, when the level stars do
    // not imply it by themselves; none otherwise.
    std::optional<qint64> levelDestruction;
    bool levelCanWin = false;
    qint64 bestStars = 0; // on the target before the attack
    double bestDestruction = 0;
    // The destruction on the target at which levelling wins: 0 when the side is already ahead on
    // destruction, else the smallest whole percent above the level of both sides' sums.
    qint64 levelThreshold = 0;

    // None when the side already wins without the attack, or when no attack can win.
    static std::optional<Clutch> of(const Side &self, const Side &other, int target, qint64 need);

    // Whether that past attack, made now on the target, would win the war. A level result counts
    // on its own outcome: its destruction, or the destruction its stars imply (100 for 3, 50 for 2),
    // must reach the threshold.
    bool wins(const AttackSample &sample) const;

    InsightText text() const;
    QString badge() const;
};

class WarInsights {
public:
    // The items for the newer snapshot `war`, in the order the rules ran; empty when the win
    // predictor does not apply to the war. `previous` is the snapshot commented on last (null on the
    // first call); the chances are none when the predictor gave none. While the war is in
    // preparation, the preview items of preWar.
    static QList<WarInsight> diff(const LiveWar *previous, const std::optional<WinChance> &newChance,
                                  const std::optional<WinChance> &previousChance, const WarContext &context,
                                  const AttackHistory &history, const LiveWar &war);

    // The preview of a war in preparation: forecast, earlier meetings, line-ups, defences, the
    // toughest base, the standout attacker and weak link, and missing history.
    static QList<WarInsight> preWar(const LiveWar &war, const std::optional<WinChance> &chance,
                                    const AttackHistory &history, const WarContext &context,
                                    const QString &clanName, const QString &opponentName);

    // The player's record when opening (position 1 or higher) or closing (position 0) the clan's
    // attack order: the context's or the one the history gives, whichever has more attacks (the
    // context's on a tie); none when neither exists.
    static std::optional<SlotRecord> slotRecord(const WarContext &context, const AttackHistory &history,
                                                const QString &tag, qint64 position);

    // A side's form against its players' history; none below three counted attacks or a gap under
    // half a star.
    static std::optional<WarInsight> trend(const LiveWarSide &side, const AttackHistory &history,
                                           InsightSide sideValue, const QString &sideName,
                                           const PhraseChoice &phrases);
    // The four phrasings of a win that can no longer be lost.
    static std::vector<InsightText> lockedTexts(const QString &sideName);

    // The clan side's and the opponent side's names, or the default names in the current language.
    static QString clanName(const LiveWar &war);
    static QString opponentName(const LiveWar &war);

    // The text tables of the rules, for the table checks.
    static std::span<const KeyedText> liveTexts();
    static std::span<const KeyedText> preWarTexts();
    static std::span<const KeyedText> standingTexts();
};

} // namespace win_predictor
