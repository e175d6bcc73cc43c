/*
 * Turns war, clan and player data into the texts, rows and small numbers of a live card. The
 * functions keep no state between calls and take the current time as an argument, so they can be
 * called in any order. War figures start from the attacks summed per side; the comparison starts
 * from the clan summaries, where rows for clans and for players are built apart and then
 * interleaved. A missing side usually becomes a dash in its column, while an empty optional or
 * list tells the caller to leave that part out.
 */
#include "services/live/live_card_rules.h"

#include "core/format.h"
#include "core/l10n.h"
#include "core/metric_labels.h"
#include "data/engines/tolerance.h"
#include "data/models/clan_member_scouting.h"

#include <algorithm>
#include <cmath>

namespace live_card {

namespace {

// Pads but never cuts: 7 gives "07" and 125 stays "125", which the countdown needs for its hours.
QString twoDigitsAtLeast(qint64 n)
{
    return QString::number(n).rightJustified(2, QLatin1Char('0'));
}

QString dashText()
{
    return QStringLiteral("—");
}

// One fixed decimal with "." whatever the language.
QString pointDecimals(double value, int decimals)
{
    // Rounding happens before formatting, halves away from zero, so 2.125 with two decimals gives
    // "2.13" and doesn't depend on how the formatter treats a tie.
    const double scale = std::pow(10.0, decimals);
    return QString::number(std::round(value * scale) / scale, 'f', decimals);
}

// The texts may be rounded, but better is decided on the raw values. With a side missing there is
// nothing to compare, so better stays 0 and neither side is marked.
CompareStat statRow(const QString &label, const std::optional<double> &mine, const std::optional<double> &theirs,
                    const std::function<QString(double)> &format, bool higherIsBetter = true)
{
    CompareStat s;
    s.label = label;
    s.mine = mine ? format(*mine) : dashText();
    s.theirs = theirs ? format(*theirs) : dashText();
    s.better = mine && theirs ? cmp(*mine, *theirs, higherIsBetter) : 0;
    return s;
}

// Text and value of one side of a player row.
struct PlayerPick {
    // The text can carry a name besides the figure, so the number is kept apart for the
    // comparison.
    QString text;
    double value = 0;
};

// Same rule as statRow, for sides whose text was already built along with its value.
CompareStat pickRow(const QString &label, const std::optional<PlayerPick> &mine,
                    const std::optional<PlayerPick> &theirs, bool higherIsBetter = true)
{
    CompareStat s;
    s.label = label;
    s.mine = mine ? mine->text : dashText();
    s.theirs = theirs ? theirs->text : dashText();
    s.better = mine && theirs ? cmp(mine->value, theirs->value, higherIsBetter) : 0;
    return s;
}

// The scouting entries of the members on this side of the war, limited to those with at least one
// recorded attack. The result is either nullopt or a non-empty list, and both the average and
// bestOf count on that: one divides by the size, the other dereferences the best entry.
std::optional<QList<ClanMemberScouting>> lineupOf(const std::optional<ClanSummary> &summary, const LiveWarSide &side)
{
    if (!summary)
        return std::nullopt;
    QSet<QString> tags;
    // Tags are upper-cased on both sides of the match, so a difference in letter case doesn't drop
    // a player.
    for (const LiveMember &m : side.members)
        tags.insert(m.tag.toUpper());
    // The order is that of the summary, not of the war's member list; it decides who wins a tie in
    // bestOf.
    QList<ClanMemberScouting> out;
    for (const ClanMemberScouting &s : summary->scouting)
        if (tags.contains(s.tag.toUpper()) && s.attacks >= 1)
            out.append(s);
    if (out.isEmpty())
        return std::nullopt;
    return out;
}

// The first entry with the best value.
template <typename ValueOf>
std::optional<std::pair<const ClanMemberScouting *, double>> bestOf(const std::optional<QList<ClanMemberScouting>> &lineup,
                                                                    ValueOf valueOf, bool higher)
{
    if (!lineup)
        return std::nullopt;
    // Points into the caller's list, so the result is valid only while that list lives and is
    // unchanged.
    const ClanMemberScouting *best = nullptr;
    double bestValue = 0;
    for (const ClanMemberScouting &s : *lineup) {
        const double v = valueOf(s);
        // The strict comparison keeps the earlier entry on equal values; the null test lets the
        // first entry in whatever its value, also when the lowest is sought.
        if (!best || (higher ? v > bestValue : v < bestValue)) {
            best = &s;
            bestValue = v;
        }
    }
    return std::pair{best, bestValue};
}

} // namespace

// Hours aren't folded into days, so 50 hours read "50:00:00". Fractions of a second are cut:
// 3,725,900 ms gives 1 hour, 62 whole minutes less 60, and 3725 - 3720 seconds, hence "01:02:05".
// In the last second before the target it shows "00:00:00", and from the target on the done text.
QString countdownText(const QDateTime &target, const QDateTime &now, const std::optional<QString> &doneText)
{
    const qint64 ms = now.msecsTo(target);
    if (ms <= 0)
        return doneText ? *doneText : L10n::tr("Aguardando resultados…", "Waiting for results…", "Esperando resultados…");
    const qint64 hours = ms / 3'600'000;
    const qint64 wholeMinutes = ms / 60'000;
    const qint64 minutes = wholeMinutes - 60 * hours;
    const qint64 seconds = ms / 1000 - 60 * wholeMinutes;
    return twoDigitsAtLeast(hours) + QLatin1Char(':') + twoDigitsAtLeast(minutes) + QLatin1Char(':') +
           twoDigitsAtLeast(seconds);
}

// The ended flag outranks the clock. A war past its end time but not yet flagged is "Finishing",
// and that is shown even with hideWhileRunning, which silences only the running state.
std::optional<QString> statusText(const QDateTime &endTime, bool ended, bool hideWhileRunning, const QDateTime &now)
{
    // The end time itself already counts as past.
    const bool past = !(now < endTime);
    if (hideWhileRunning && !ended && !past)
        return std::nullopt;
    if (ended)
        return L10n::tr("Encerrada", "Ended", "Finalizada");
    if (past)
        return L10n::tr("Finalizando", "Finishing", "Finalizando");
    return L10n::tr("Em andamento", "In progress", "En curso");
}

ChanceParts chanceParts(const win_predictor::WinChance &chance)
{
    ChanceParts p;
    p.clan = int(std::round(chance.clan * 100));
    p.draw = int(std::round(chance.draw * 100));
    // The opponent gets the remainder rather than its own rounding, so the three parts add up to
    // 100: 0.336, 0.336 and 0.328 give 34, 34 and 32. The floor at 0 covers the case where the
    // other two, both rounded up, pass 100.
    p.opponent = std::max(0, 100 - p.clan - p.draw);
    return p;
}

// Direction and size of a change given as a fraction: -0.034 gives {-1, 3}. The direction comes
// from the unrounded value, so 0.004 gives {1, 0}, while no delta and an exact zero both give {0,
// 0}.
std::pair<int, int> deltaChip(const std::optional<double> &delta)
{
    if (!delta || *delta == 0)
        return {0, 0};
    return {*delta > 0 ? 1 : -1, int(std::round(std::abs(*delta) * 100))};
}

// Averages are per attack made, not per member, so members without attacks don't weigh in. Attacks
// of 3 and 2 stars give 5 of 6 possible stars, an efficiency of about 83.3, a triple rate of 50
// and 2.5 stars per attack.
std::optional<SideStats> sideStatsOf(const LiveWarSide &side)
{
    qint64 n = 0, stars = 0, triples = 0;
    double destruction = 0, time = 0;
    for (const LiveMember &m : side.members)
        for (const LiveAttack &a : m.attacks) {
            ++n;
            stars += a.stars;
            triples += a.stars >= 3 ? 1 : 0;
            destruction += a.destructionPercentage;
            time += double(a.duration);
        }
    // Without attacks the divisions below would have a zero divisor.
    if (n == 0)
        return std::nullopt;
    SideStats s;
    s.efficiency = double(stars) / (3.0 * double(n)) * 100.0;
    s.tripleRate = double(triples) / double(n) * 100.0;
    s.starsPerAttack = double(stars) / double(n);
    s.avgDestruction = destruction / double(n);
    s.avgTime = time / double(n);
    return s;
}

// The clan's own attacks decide whether there are rows at all: without one the list is empty even
// if the opponent has attacked. An opponent without attacks only turns its column into dashes.
QList<StatsRow> warStatsRows(const LiveWar &war)
{
    const std::optional<SideStats> mine = sideStatsOf(war.clan);
    if (!mine)
        return {};
    const std::optional<SideStats> theirs = sideStatsOf(war.opponent);
    const auto row = [&](const QString &label, auto text) {
        return StatsRow{label, text(*mine), theirs ? text(*theirs) : dashText()};
    };
    return {
        row(L10n::tr("Aproveitamento", "Star efficiency", "Aprovechamiento"),
            [](const SideStats &s) { return Format::percent(s.efficiency); }),
        row(MetricLabels::tripleRate(), [](const SideStats &s) { return Format::percent(s.tripleRate); }),
        row(L10n::tr("Estrelas por ataque", "Stars per attack", "Estrellas por ataque"),
            [](const SideStats &s) { return pointDecimals(s.starsPerAttack, 2) + QStringLiteral("★"); }),
        row(L10n::tr("Destruição média", "Avg. destruction", "Destrucción media"),
            [](const SideStats &s) { return Format::percent(s.avgDestruction); }),
        row(L10n::tr("Tempo médio", "Avg. time", "Tiempo medio"),
            [](const SideStats &s) { return Format::duration(s.avgTime); }),
    };
}

std::optional<QString> compactStatsLine(const LiveWar &war)
{
    const std::optional<SideStats> mine = sideStatsOf(war.clan);
    if (!mine)
        return std::nullopt;
    return L10n::tr("Aproveitamento", "Star efficiency", "Aprovechamiento") + QLatin1Char(' ') +
           Format::percent(mine->efficiency);
}

// A league war replaces the row's modality with the league and its round, as in "15v15 · League ·
// Round 3/7". Without a live war the modality is all there is to show.
QString metaLine(const RecentClanWar &row, const LiveWar *live)
{
    const QString size = QString::number(row.effectiveTeamSize());
    const QString format = size + QLatin1Char('v') + size + QStringLiteral(" · ");
    if (!live || !live->isLeague())
        return format + row.modality;
    QString out = format + L10n::tr("Liga · Rodada", "League · Round", "Liga · Ronda");
    // A round below 1 counts as unknown, and the line then ends with the bare word.
    if (live->round >= 1)
        out += QLatin1Char(' ') + QString::number(live->round) + QStringLiteral("/7");
    return out;
}

// Splits the league text in two for narrow cards; other wars keep the single line of metaLine.
QStringList compactMetaLines(const RecentClanWar &row, const LiveWar *live)
{
    if (!live || !live->isLeague())
        return {metaLine(row, live)};
    const QString size = QString::number(row.effectiveTeamSize());
    QString round = L10n::tr("Rodada", "Round", "Ronda");
    if (live->round >= 1)
        round += QLatin1Char(' ') + QString::number(live->round) + QStringLiteral("/7");
    return {size + QLatin1Char('v') + size + QStringLiteral(" · ") + L10n::tr("Liga", "League", "Liga"), round};
}

// Stars decide first, and destruction is looked at only when they are level. That comparison is
// exact, without the tolerance of cmp, so the smallest lead makes a winner.
int resultSign(const LiveWar &war)
{
    const qint64 d = war.clan.stars - war.opponent.stars;
    if (d != 0)
        return d > 0 ? 1 : -1;
    const double dd = war.clan.destructionPercentage - war.opponent.destructionPercentage;
    return dd > 0 ? 1 : dd < 0 ? -1 : 0;
}

QString resultText(int sign)
{
    if (sign > 0)
        return L10n::tr("Vitória", "Victory", "Victoria");
    if (sign < 0)
        return L10n::tr("Derrota", "Defeat", "Derrota");
    return L10n::tr("Empate", "Draw", "Empate");
}

// Age in whole minutes once the data is older than expected, else nullopt. The allowance is the
// announced interval between two data times plus one minute, or two minutes when either time is
// unknown. With data at 12:00 and the next due at 12:02, nothing is reported until 12:03, which
// gives 3.
std::optional<int> staleMinutes(const LiveWar &war, const QDateTime &now)
{
    const std::optional<QDateTime> reference = war.dataAt ? war.dataAt : war.fetchedAt;
    // With no reference time the age is 0, which stays below the two-minute allowance, so nothing
    // is reported.
    const qint64 age = reference ? reference->msecsTo(now) : 0;
    const qint64 expected =
        war.dataAt && war.nextDataAt ? war.dataAt->msecsTo(*war.nextDataAt) + 60'000 : qint64(120'000);
    if (age < expected)
        return std::nullopt;
    return int(age / 60'000);
}

QString staleText(int minutes)
{
    const QString n = QString::number(minutes);
    return L10n::tr(QStringLiteral("há ") + n + QStringLiteral(" min"), n + QStringLiteral(" min ago"),
                    QStringLiteral("hace ") + n + QStringLiteral(" min"));
}

// How many 44-high roster rows fit under the fixed parts of the card, and whether the name block
// still fits. With h 500, a full time block and a chance bar, 500 - 260 - 18 leaves 222: five
// rows, or four when a name height of 40 takes its half, 20.
int rosterRows(double h, bool compactTimeBlock, bool hasChance, bool hasLive, std::optional<double> nameHeight,
               bool *nameHeightKept)
{
    const double w = (compactTimeBlock ? 150.0 : 230.0) + (hasChance ? 30.0 : 0.0);
    // The compact form needs room for the whole name height, the other only a remainder that isn't
    // negative. A dropped name gives its space back to the rows below.
    if (nameHeight && (compactTimeBlock ? h - w - 18 < *nameHeight : h - w - 18 < 0))
        nameHeight.reset();
    // Written before the early return, so the caller learns about the name even when no rows are
    // wanted.
    if (nameHeightKept)
        *nameHeightKept = nameHeight.has_value();
    // An unbounded height has no row count, and converting infinity to int would be undefined.
    if (!hasLive || !std::isfinite(h))
        return 0;
    const double k = nameHeight.value_or(0.0);
    return std::max(0, int(std::floor((h - (w + k / 2) - 18) / 44)));
}

// 1 when mine is better, -1 when theirs is, 0 when they differ by less than 0.05. For durations
// higherIsBetter is false, so 90 against 100 gives 1.
int cmp(double mine, double theirs, bool higherIsBetter)
{
    if (std::abs(mine - theirs) < 0.05)
        return 0;
    return (mine > theirs) == higherIsBetter ? 1 : -1;
}

QString pctText(double value)
{
    // The limit is where one decimal would round up to "100.0%"; from there the text is "100%",
    // while 99.9 keeps its decimal.
    return (value < 99.95 ? pointDecimals(value, 1) : pointDecimals(value, 0)) + QLatin1Char('%');
}

QList<CompareStat> clanRows(const std::optional<ClanSummary> &mine, const std::optional<ClanSummary> &theirs)
{
    if (!mine && !theirs)
        return {};
    const auto metric = [](const std::optional<ClanSummary> &s, auto f) -> std::optional<double> {
        if (!s)
            return std::nullopt;
        return f(s->metrics);
    };
    const auto pct = [](double v) { return pctText(v); };
    QList<CompareStat> rows;
    rows.append(statRow(L10n::tr("Aproveitamento", "Star efficiency", "Aprovechamiento"),
                        metric(mine, [](const ClanStatMetrics &m) { return m.hitRate; }),
                        metric(theirs, [](const ClanStatMetrics &m) { return m.hitRate; }),
                        [](double v) { return pctText(v * 100); }));
    rows.append(statRow(L10n::tr("Destruição média", "Avg. destruction", "Destrucción media"),
                        metric(mine, [](const ClanStatMetrics &m) { return m.avgDestruction; }),
                        metric(theirs, [](const ClanStatMetrics &m) { return m.avgDestruction; }), pct));
    rows.append(statRow(L10n::tr("Tempo médio", "Avg. time", "Tiempo medio"),
                        metric(mine, [](const ClanStatMetrics &m) { return m.avgDurationSeconds; }),
                        metric(theirs, [](const ClanStatMetrics &m) { return m.avgDurationSeconds; }),
                        [](double v) { return Format::duration(v); }, false));
    // A missing clan passes the test, so a row is dropped only when a clan that is present has no
    // data for it. One such clan drops the row for both.
    const auto every = [&](auto pred) { return (!mine || pred(mine->metrics)) && (!theirs || pred(theirs->metrics)); };
    const auto warsOf = [](const ClanStatMetrics &m) { return m.wins + m.losses + m.draws; };
    if (every([&](const ClanStatMetrics &m) { return warsOf(m) > 0; })) {
        const auto winRate = [&](const ClanStatMetrics &m) {
            // Draws count in the total: 7 wins, 2 losses and 1 draw give 70.
            return warsOf(m) > 0 ? double(m.wins) / double(warsOf(m)) * 100.0 : 0.0;
        };
        rows.append(statRow(L10n::tr("Vitórias", "Wins", "Victorias"), metric(mine, winRate), metric(theirs, winRate),
                            pct));
    }
    if (every([](const ClanStatMetrics &m) { return m.defenses > 0; })) {
        const auto holdRate = [](const ClanStatMetrics &m) {
            return m.defenses > 0 ? double(m.defenseHolds) / double(m.defenses) * 100.0 : 0.0;
        };
        rows.append(statRow(L10n::tr("Defesas seguradas", "Defenses held", "Defensas aguantadas"),
                            metric(mine, holdRate), metric(theirs, holdRate), pct));
    }
    return rows;
}

// Either four rows or none. One usable lineup is enough, and the other side then shows dashes.
QList<CompareStat> playerRows(const std::optional<ClanSummary> &mine, const std::optional<ClanSummary> &theirs,
                              const LiveWar &war)
{
    const auto ours = lineupOf(mine, war.clan);
    const auto others = lineupOf(theirs, war.opponent);
    if (!ours && !others)
        return {};
    const auto average = [](const std::optional<QList<ClanMemberScouting>> &lineup) -> std::optional<PlayerPick> {
        if (!lineup)
            return std::nullopt;
        double total = 0;
        for (const ClanMemberScouting &s : *lineup)
            total += s.ovrScore();
        const double mean = total / double(lineup->size());
        // The text is rounded but the mean is compared as it is: 71.4 against 70.6 shows 71 on
        // both sides and still marks the first as better.
        return PlayerPick{QString::number(qint64(std::round(mean))), mean};
    };
    const auto pick = [](const std::optional<QList<ClanMemberScouting>> &lineup, auto valueOf, bool higher,
                         auto text) -> std::optional<PlayerPick> {
        const auto best = bestOf(lineup, valueOf, higher);
        if (!best)
            return std::nullopt;
        // The name is copied into the text here, so the pointer from bestOf isn't kept.
        return PlayerPick{best->first->name + QLatin1Char(' ') + text(best->second), best->second};
    };
    const auto ovr = [](const ClanMemberScouting &s) { return double(s.ovrScore()); };
    // A share of the player's attacks, not a count: one triple in one attack beats nine in ten.
    const auto tripleRate = [](const ClanMemberScouting &s) {
        return s.attacks > 0 ? double(s.triples) / double(s.attacks) * 100.0 : 0.0;
    };
    const auto duration = [](const ClanMemberScouting &s) { return s.avgDurationSeconds; };
    const auto whole = [](double v) { return QString::number(qint64(std::round(v))); };
    const auto percentText = [](double v) { return QString::number(qint64(std::round(v))) + QLatin1Char('%'); };
    const auto time = [](double v) { return Format::duration(v); };
    return {
        pickRow(L10n::tr("OVR médio da escalação", "Lineup avg. OVR", "OVR medio de la alineación"), average(ours),
                average(others)),
        pickRow(L10n::tr("Destaque (OVR)", "Top player (OVR)", "Destacado (OVR)"), pick(ours, ovr, true, whole),
                pick(others, ovr, true, whole)),
        pickRow(L10n::tr("Mais 3★", "Most 3★", "Más 3★"), pick(ours, tripleRate, true, percentText),
                pick(others, tripleRate, true, percentText)),
        pickRow(L10n::tr("Mais rápido", "Fastest", "Más rápido"), pick(ours, duration, false, time),
                pick(others, duration, false, time), false),
    };
}

// Alternates clan and player rows, clan first, and lets the longer list run on alone. Three clan
// rows and four player rows come out as c, p, c, p, c, p, p. Without a war there is no lineup to
// match, so only clan rows remain.
QList<CompareStat> compareRows(const std::optional<ClanSummary> &mine, const std::optional<ClanSummary> &theirs,
                               const LiveWar *war)
{
    const QList<CompareStat> clan = clanRows(mine, theirs);
    const QList<CompareStat> players = war ? playerRows(mine, theirs, *war) : QList<CompareStat>{};
    QList<CompareStat> out;
    for (qsizetype i = 0; i < std::max(clan.size(), players.size()); ++i) {
        if (i < clan.size())
            out.append(clan[i]);
        if (i < players.size())
            out.append(players[i]);
    }
    return out;
}

} // namespace live_card
