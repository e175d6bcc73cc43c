/*
 * Turns war results, star counts and time spans into strings, palette colours and flex numbers.
 * Every function here is stateless and asks for the language or palette when called, so a caller
 * that keeps a returned text or colour must ask again after either changes. The round line is the
 * one composite: it looks up the current round, then joins the round word with a state text or a
 * countdown.
 */
#include "ui/league/league_texts.h"

#include "core/l10n.h"
#include "data/league/cwl_analyzer.h"
#include "ui/design/hub.h"

#include <algorithm>
#include <cmath>

namespace clan_war_league_screen {

QString resultLabel(std::optional<CwlResult> result)
{
    // A missing result is folded into pending, which leaves the switch for the final return. An
    // enumerator added without its own case would end there too.
    switch (result.value_or(CwlResult::pending)) {
    case CwlResult::win:
        return L10n::tr("Vitória", "Win", "Victoria");
    case CwlResult::loss:
        return L10n::tr("Derrota", "Loss", "Derrota");
    case CwlResult::draw:
        return L10n::tr("Empate", "Draw", "Empate");
    case CwlResult::live:
        return L10n::tr("Em andamento", "In progress", "En curso");
    case CwlResult::pending:
        break;
    }
    return L10n::tr("A definir", "To be decided", "Por definir");
}

QColor resultColor(std::optional<CwlResult> result)
{
    switch (result.value_or(CwlResult::pending)) {
    case CwlResult::win:
        return Hub::good();
    case CwlResult::loss:
        return Hub::bad();
    case CwlResult::draw:
        return Hub::textDim();
    case CwlResult::live:
        return Hub::info();
    case CwlResult::pending:
        break;
    }
    return QColor(Qt::transparent);
}

QString roundWord()
{
    return L10n::tr("Rodada", "Round", "Ronda");
}

QString pct(double value)
{
    // NaN and infinities must leave before the cast to qint64, which is undefined for them; the
    // clamp does the same job for huge finite values.
    if (!std::isfinite(value))
        return QStringLiteral("0%");
    // std::round takes halves away from zero.
    const double whole = std::round(std::clamp(value, -1e15, 1e15));
    // The integer cast also drops a negative zero: -0.4 rounds to -0.0 and prints "0%".
    return QString::number(qint64(whole)) + QLatin1Char('%');
}

QColor starColor(qint64 stars)
{
    if (stars >= 3)
        return Hub::good();
    if (stars == 2)
        return Hub::accent();
    return Hub::bad();
}

QColor concededStarColor(qint64 stars)
{
    if (stars >= 3)
        return Hub::bad();
    if (stars == 2)
        return Hub::accent();
    return Hub::good();
}

QString remaining(qint64 ms)
{
    // Division truncates toward zero, so -30000 ms gives 0 and -90000 ms gives -1; both take the
    // branch below 1.
    const qint64 minutes = ms / 60000;
    if (minutes < 1)
        return L10n::tr("menos de 1 min", "under 1 min", "menos de 1 min");
    const qint64 hours = minutes / 60;
    if (hours < 1)
        return QStringLiteral("%1 min").arg(minutes);
    // For 97200000 ms there are 1620 minutes, so 27 hours: 1 day and 27 % 24 = 3 hours, "1d 3h".
    // The minutes are dropped from a day upwards.
    const qint64 days = hours / 24;
    if (days >= 1)
        return QStringLiteral("%1d %2h").arg(days).arg(hours % 24);
    return QStringLiteral("%1h %2min").arg(hours).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QString cwlRoundLine(const CwlData &data, const QString &tag, const QDateTime &now)
{
    const CwlRound round = CwlAnalyzer::round(data, data.currentRound(), tag);
    QString line = roundWord() + QLatin1Char(' ') + QString::number(round.index);
    const QString sep = QStringLiteral(" · ");
    switch (round.state) {
    case CwlRoundState::ended:
        line += sep + L10n::tr("encerrada", "ended", "terminada");
        break;
    case CwlRoundState::inWar:
        // The end time is optional, so the state alone is named without it. If it has already
        // passed while the round is still in war, the countdown stays at "under 1 min".
        if (round.endTime) {
            line += sep + L10n::tr("termina em", "ends in", "termina en") + QLatin1Char(' ') +
                    remaining(now.msecsTo(*round.endTime));
        } else {
            line += sep + L10n::tr("em andamento", "in progress", "en curso");
        }
        break;
    case CwlRoundState::preparation:
        if (round.startTime) {
            line += sep + L10n::tr("começa em", "starts in", "empieza en") + QLatin1Char(' ') +
                    remaining(now.msecsTo(*round.startTime));
        } else {
            line += sep + L10n::tr("em preparação", "in preparation", "en preparación");
        }
        break;
    case CwlRoundState::undefined:
        break;
    }
    return line;
}

BalanceFlex balanceFlex(qint64 leftStars, qint64 rightStars)
{
    // An even 0 – 0 becomes 1 – 1 and so 101 : 101. The added 1 keeps a side without stars
    // visible: 3 – 0 gives 301 : 1.
    if (leftStars + rightStars == 0)
        leftStars = rightStars = 1;
    // Star counts of a war are small; the bound only keeps the products in range.
    const auto flex = [](qint64 stars) { return std::clamp<qint64>(stars, 0, qint64(1) << 40) * 100 + 1; };
    return {flex(leftStars), flex(rightStars)};
}

} // namespace clan_war_league_screen
