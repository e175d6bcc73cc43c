/*
 * Classifies a war record by a fixed chain of tests in which the first match wins: state and end
 * time, then stars, then destruction, with a draw when nothing separates the sides. Turning the
 * result into text is a separate step, so code that only compares results builds no strings.
 */
#include "data/engines/war_result.h"

namespace {

constexpr qint64 kWaitingWindowMs = 30 * 60 * 1000;

} // namespace

QString warResultText(WarResult result)
{
    switch (result) {
    case WarResult::InWar:
        return QStringLiteral("IN_WAR");
    case WarResult::Preparation:
        return QStringLiteral("PREPARATION");
    case WarResult::Waiting:
        return QStringLiteral("WAITING");
    case WarResult::Win:
        return QStringLiteral("WIN");
    case WarResult::Loss:
        return QStringLiteral("LOSS");
    case WarResult::Draw:
        break;
    }
    return QStringLiteral("DRAW");
}

WarResult warResultOf(const RawRecord::Facts &f, qint64 nowMs)
{
    if (f.state == RawWarState::InWar)
        return WarResult::InWar;
    // Before the preparation rule: a war in preparation whose end lies ahead counts as under way.
    if (f.state != RawWarState::Ended && f.endMs && *f.endMs > nowMs)
        return WarResult::InWar;
    if (f.state == RawWarState::Preparation)
        return WarResult::Preparation;
    // Nothing scored on either side and an end less than the window ago means waiting: ended 10
    // minutes ago gives Waiting, exactly 30 minutes ago falls through to Draw. Without an end time
    // this rule is skipped.
    const qint64 own = f.clanStars;
    const qint64 theirs = f.opponentStarsSum;
    if (own == 0 && theirs == 0 && f.clanDestruction == 0 && f.opponentAvgDestruction == 0 && f.endMs &&
        nowMs - *f.endMs < kWaitingWindowMs)
        return WarResult::Waiting;
    if (own > theirs)
        return WarResult::Win;
    if (own < theirs)
        return WarResult::Loss;
    if (f.clanDestruction > f.opponentAvgDestruction)
        return WarResult::Win;
    if (f.clanDestruction < f.opponentAvgDestruction)
        return WarResult::Loss;
    return WarResult::Draw;
}
