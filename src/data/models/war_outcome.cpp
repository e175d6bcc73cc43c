/*
 * Reads the result text of a war as an outcome, under rules the caller picks for trimming, ties,
 * unfinished wars and unknown texts. The war overload first settles whether the war is still
 * pending and only then reads its text.
 */
#include "data/models/war_outcome.h"

#include "data/models/recent_clan_war.h"

#include <optional>

namespace war_outcome {

namespace {

// The upper-case forms the service sends, read without a copy.
std::optional<Outcome> readPlain(const QString &result, const Rules &rules)
{
    if (result == QLatin1String("WIN"))
        return Outcome::win;
    if (result == QLatin1String("LOSS") || result == QLatin1String("LOSE"))
        return Outcome::loss;
    if (result == QLatin1String("DRAW"))
        return Outcome::draw;
    if (result == QLatin1String("TIE"))
        return rules.tie ? Outcome::draw : rules.unknown;
    // No value means only "not in plain form", such as "win", and sends the caller on to the
    // slower reading.
    return std::nullopt;
}

} // namespace

Outcome read(const QString &result, const Rules &rules)
{
    // The statistics read one result per attack.
    if (const std::optional<Outcome> plain = readPlain(result, rules))
        return *plain;
    // " win " is a win only with rules.trim; without it the spaces stay and the outcome is
    // rules.unknown.
    const QString r = (rules.trim ? result.trimmed() : result).toUpper();
    if (r == QLatin1String("WIN"))
        return Outcome::win;
    if (r == QLatin1String("LOSS") || r == QLatin1String("LOSE"))
        return Outcome::loss;
    if (r == QLatin1String("DRAW") || (rules.tie && r == QLatin1String("TIE")))
        return Outcome::draw;
    return rules.unknown;
}

Outcome read(const RecentClanWar &war, const Rules &rules)
{
    switch (rules.pending) {
    case Pending::unfinished:
        if (war.isInWar() || war.isPreparation())
            return Outcome::pending;
        // Pending::unfinished also covers the wars that wait for their result.
        [[fallthrough]];
    case Pending::waitingResult:
        if (war.isWaitingResult())
            return Outcome::pending;
        break;
    case Pending::never:
        break;
    }
    return read(war.result, rules);
}

QString text(Outcome outcome)
{
    switch (outcome) {
    case Outcome::win:
        return QStringLiteral("WIN");
    case Outcome::loss:
        return QStringLiteral("LOSS");
    case Outcome::draw:
        return QStringLiteral("DRAW");
    case Outcome::pending:
    // Neither has a result text, so both give a null string.
    case Outcome::unknown:
        break;
    }
    return {};
}

} // namespace war_outcome
