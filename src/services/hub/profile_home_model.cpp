/*
 * Turns one HomeData and its war lines into the texts, fractions and small structs the profile
 * home paints. The functions are free and keep no state, so they can be called in any order.
 * Changes run through a chain: deltaOf reads the difference, deltaText words it and withSign puts
 * the sign in front. The current war takes two steps: currentLineIndex finds the line, then
 * currentWar describes it.
 */
#include "services/hub/profile_home_model.h"

#include "core/l10n.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace profile_home {

QString subtitleLine(const HomeData &data, bool isClan)
{
    if (!isClan)
        return data.subtitle;
    QStringList parts;
    if (!data.subtitle.isEmpty())
        parts << data.subtitle;
    // Chips with other icons are skipped. Empty texts never enter the list, so no stray separator
    // appears: an empty subtitle and one chip "45" give just "45".
    for (const HomeChip &chip : data.chips) {
        if (chip.icon == HomeChipIcon::people && !chip.text.isEmpty())
            parts << chip.text;
    }
    return parts.join(QStringLiteral(" · "));
}

QString tripleRateText(const triple_rate::TripleRate &rate)
{
    const std::optional<double> r = rate.rate();
    if (!r)
        return QStringLiteral("—");
    // Rounds to the nearest whole percent: 0.456 becomes 45.6, then "46%".
    const double points = std::clamp(*r * 100.0, 0.0, 100.0);
    return QString::number(qint64(std::round(points))) + QLatin1Char('%');
}

std::optional<double> tripleRateFill(const triple_rate::TripleRate &rate)
{
    // Guards the division below; none also keeps "no detail" apart from a real share of 0. With 3
    // triples in 4 detailed attacks the share is 0.75.
    if (rate.detailed < 1)
        return std::nullopt;
    return std::clamp(double(rate.triples) / double(rate.detailed), 0.0, 1.0);
}

QString tripleNote(const triple_rate::TripleRate &rate)
{
    const QString t = QString::number(rate.triples);
    const QString d = QString::number(rate.detailed);
    const QString p = QString::number(rate.attacks);
    if (rate.detailed < 1)
        return L10n::tr("Sem ataques com detalhe no período", "No attacks with detail in the period",
                        "Sin ataques con detalle en el período");
    // Some attacks lack detail, so both totals are named: 5 triples, 8 detailed and 10 attacks
    // read "5 of 8 attacks with detail (10 in the period)".
    if (rate.detailed < rate.attacks)
        return L10n::tr(QStringLiteral("%1 de %2 ataques com detalhe (%3 no período)"),
                        QStringLiteral("%1 of %2 attacks with detail (%3 in the period)"),
                        QStringLiteral("%1 de %2 ataques con detalle (%3 en el período)"))
            .arg(t, d, p);
    return L10n::tr(QStringLiteral("%1 de %2 ataques"), QStringLiteral("%1 of %2 attacks"),
                    QStringLiteral("%1 de %2 ataques"))
        .arg(t, d);
}

QString metricValue(const HomeData &data, HubMetric metric)
{
    const double *value = data.metrics.find(metric);
    return metric.format(value ? *value : 0.0);
}

double hitRateFraction(double value)
{
    // Exactly 1 counts as a full meter, not as 1 percent. Both 0.85 and 85 give 0.85, and 0 falls
    // through to 0.
    if (value > 0 && value <= 1)
        return value;
    return value / 100.0;
}

QString deltaText(HubMetric metric, double delta)
{
    if (std::abs(delta) < kSameBelow)
        return L10n::tr(QStringLiteral("igual"), QStringLiteral("same"), QStringLiteral("igual"));
    return withSign(metric.formatDelta(delta), delta);
}

QString withSign(QString size, double delta)
{
    constexpr QChar minus(0x2212);
    // Drops the sign the formatted size may already carry, so it isn't doubled: "-3.2" with a
    // delta of -3.2 becomes "−3.2". A delta of 0 would get the minus, but deltaText returns "same"
    // before that.
    if (!size.isEmpty() && (size.front() == u'+' || size.front() == u'-' || size.front() == minus))
        size.remove(0, 1);
    return (delta > 0 ? QStringLiteral("+") : QString(minus)) + size;
}

std::optional<Delta> deltaOf(const HomeData &data, HubMetric metric)
{
    const std::optional<double> d = data.delta(metric);
    if (!d)
        return std::nullopt;
    Delta delta;
    delta.text = deltaText(metric, *d);
    // Uses the same threshold as deltaText, so the text "same" and an unset good go together.
    // Where lower is better, a drop such as -0.2 counts as good.
    if (!(*d == 0 || std::abs(*d) < kSameBelow))
        delta.good = metric.higherIsBetter() ? *d > 0 : *d < 0;
    return delta;
}

int currentLineIndex(const HomeData &data)
{
    for (int i = 0; i < data.warLines.size(); ++i) {
        if (war_rows::lineInWar(data.warLines[i]) || war_rows::linePrep(data.warLines[i]))
            return i;
    }
    return -1;
}

CurrentWar currentWar(const HomeData &data, const WarLine &line, const WarLiveView &live, bool canOpenLive,
                      bool canOpenDetail)
{
    CurrentWar c;
    // A line without a clan war gets an empty one, so the blank-name fallbacks below still produce
    // a matchup.
    const RecentClanWar war = line.clanWar.value_or(RecentClanWar{});
    const QString clan = war.clanName.trimmed().isEmpty() ? data.name : war.clanName;
    QString opponent = war.opponentName.trimmed();
    if (opponent.isEmpty())
        opponent = L10n::tr("Oponente", "Opponent", "Oponente");
    c.matchup = clan + QStringLiteral(" x ") + opponent;
    c.inWar = war_rows::lineInWar(line);
    c.score = war_rows::scoreOfWar(data.tag, war, live);
    c.status = c.inWar ? L10n::tr("Ao vivo", "Live", "En vivo") : L10n::tr("Preparação", "Preparation", "Preparación");
    // The live board takes precedence over the detail page, but only once the war has begun; a war
    // in preparation can only lead to the detail page. When neither branch applies, tap stays none
    // and link empty.
    if (c.inWar && canOpenLive) {
        c.tap = CurrentWarTap::liveBoard;
        c.link = L10n::tr("Ver ao vivo", "Watch live", "Ver en vivo");
    } else if (canOpenDetail) {
        c.tap = CurrentWarTap::detail;
        c.link = L10n::tr("Ver guerra", "View war", "Ver guerra");
    }
    return c;
}

QString seeHistoryLabel(qsizetype lineCount)
{
    // With the limit of 3, three lines show no count and four read "See history (4)".
    if (lineCount <= kRecentWarRows)
        return L10n::tr("Ver histórico", "See history", "Ver historial");
    return L10n::tr(QStringLiteral("Ver histórico (%1)"), QStringLiteral("See history (%1)"),
                    QStringLiteral("Ver historial (%1)"))
        .arg(lineCount);
}

QString warHistoryCaption(const QString &periodLabel, qsizetype lineCount)
{
    return periodLabel + QStringLiteral(" · ") + QString::number(lineCount) + QLatin1Char(' ') +
           L10n::tr("guerras", "wars", "guerras");
}

QList<HubMetric> allMetrics(bool isClan)
{
    QList<HubMetric> list{HubMetric::tripleRate};
    list << (isClan ? HubMetric::clanSet() : HubMetric::playerSet());
    return list;
}

QList<HubMetric> performanceRows(const HomeData &data)
{
    QList<HubMetric> rows;
    for (const HubMetric metric : {HubMetric(HubMetric::hitRate), HubMetric(HubMetric::destruction)}) {
        // A missing metric loses its row here, whereas metricValue would show it as 0.
        if (data.metrics.find(metric))
            rows << metric;
    }
    return rows;
}

} // namespace profile_home
