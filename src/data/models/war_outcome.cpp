#include "data/models/war_outcome.h"

#include "data/models/recent_clan_war.h"

namespace war_outcome {

Outcome read(const QString &result, const Rules &rules)
{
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
    case Outcome::unknown:
        break;
    }
    return {};
}

} // namespace war_outcome
