/*
 * Turns a clan's summary into the blocks of a report: cover, summary figures, trend, breakdown,
 * defence, member tables and war list. ClanReport::content fixes the order and collects what the
 * section methods return, all from the one m_data. The breakdown, roster, defender and war
 * sections return an empty list when they have nothing to show, so their leading gap disappears
 * with them; the trend keeps its heading and shows a notice. ClanWarSections holds the war table
 * and the rule for held bases. ClanReportPdf::build is the entry that passes the data on to the
 * shared report builder.
 */
#include "ui/report/clan_report.h"

#include "core/format.h"
#include "core/l10n.h"
#include "core/metric_labels.h"
#include "data/engines/series_fill.h"
#include "data/hub/hub_data.h"
#include "data/models/modality.h"
#include "data/models/war_outcome.h"
#include "ui/report/report_entries.h"
#include "ui/report/report_tactical.h"

#include <algorithm>
#include <cmath>

namespace report {

namespace {

constexpr qreal kSectionGap = 14;
// The subtitle in wars() writes this number out in three languages, so both have to change
// together.
constexpr int kMaxWars = 30;
// Also written out in the note under the roster. Members with fewer wars are sorted after the
// others and get a dash for their OVR.
constexpr int kOvrMinWars = 5;

const QString kDash = QStringLiteral("—");

bool holdsData(const std::optional<ClanStatMetrics> &m)
{
    // Metrics that are present but count no war and no attack are treated as missing; otherwise a
    // period without activity would be compared as a row of zeros.
    return m && (m->wars > 0 || m->attacks > 0);
}

DefenseTotals totalsOf(const ClanStatMetrics &m)
{
    // Filled by position: destruction, stars, number of defences, holds. Some are averages and
    // some are counts, so a swap might compile without notice.
    return {m.avgDefenseDestruction, m.avgDefenseStars, m.defenses, m.defenseHolds};
}

QString wholePercent(double points)
{
    // Expects percentage points and not a fraction: 66.5 gives 67%, while 0.665 would give 1%.
    // Halves are rounded away from zero.
    return QString::number(std::llround(points)) + QLatin1Char('%');
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Clan wars

QList<WarDefenseRow> ClanWarSections::clanWarDefenses(const ClanSummary &summary)
{
    QList<WarDefenseRow> out;
    for (const RecentClanWar &war : summary.recentWars) {
        // Unfinished wars have no final figures yet. A war without members is left out as well,
        // because the average below divides by their number.
        if (war.isInWar() || war.isPreparation() || war.members.isEmpty())
            continue;
        WarDefenseRow row;
        row.caused = percent(war.avgDestruction);
        double conceded = 0;
        for (const ClanWarMemberPerformance &m : war.members) {
            // The average runs over all members, attacked or not, while the stars list takes only
            // those who were attacked. With 100, 50 and an unattacked base at 0, the conceded
            // value is 150 / 3 = 50 and there are two star entries.
            conceded += m.defenseDestruction;
            // The list can therefore be shorter than the member list, and the clamp keeps each
            // entry a possible star count whatever the data holds.
            if (m.opponentAttacks > 0)
                row.stars.append(int(std::clamp<qint64>(m.defenseStars, 0, 3)));
        }
        row.conceded = percent(conceded / double(war.members.size()));
        row.date = war.date;
        out.append(row);
    }
    // Oldest first, whatever order the summary has; wars with the same date keep their order.
    std::stable_sort(out.begin(), out.end(),
                     [](const WarDefenseRow &a, const WarDefenseRow &b) { return a.date < b.date; });
    return out;
}

std::optional<QString> ClanWarSections::held(const RecentClanWar &war)
{
    // Counts the attacked bases and, among them, those that gave up fewer than 3 stars. Four
    // attacked bases with 3, 2, 0 and 3 stars give 2/4, and a fifth that nobody attacked changes
    // neither number.
    int attacked = 0, kept = 0;
    for (const ClanWarMemberPerformance &m : war.members) {
        if (m.opponentAttacks <= 0)
            continue;
        ++attacked;
        if (m.defenseStars < 3)
            ++kept;
    }
    // No value is not the same as 0/0: the table shows a muted dash when no base was attacked.
    if (attacked == 0)
        return std::nullopt;
    return QString::number(kept) + QLatin1Char('/') + QString::number(attacked);
}

QString ClanWarSections::heldNote()
{
    // This wording describes the two tests in held(), an opponent attack for the total and fewer
    // than 3 stars for the kept ones, and has to follow if they change.
    return L10n::tr("Seguradas: vilas do clã que não cederam 3 estrelas, das que o oponente atacou.",
                    "Held: clan bases that did not give up 3 stars, out of those the opponent attacked.",
                    "Aguantadas: aldeas del clan que no cedieron 3 estrellas, de las que atacó el oponente.");
}

QPair<QString, QColor> ClanWarSections::result(const QString &value)
{
    // The switch has no default on purpose of coverage: each outcome is listed, so a compiler that
    // warns about unhandled values points here when one is added. Pending and unknown leave the
    // switch and show a muted dash.
    switch (war_outcome::read(value)) {
    case war_outcome::Outcome::win:
        return {L10n::tr("Vitória", "Win", "Victoria"), palette::good};
    case war_outcome::Outcome::loss:
        return {L10n::tr("Derrota", "Loss", "Derrota"), palette::bad};
    case war_outcome::Outcome::draw:
        return {L10n::tr("Empate", "Draw", "Empate"), palette::muted};
    case war_outcome::Outcome::pending:
    case war_outcome::Outcome::unknown:
        break;
    }
    return {kDash, palette::muted};
}

QString ClanWarSections::warFormat(qint64 teamSize, const QString &modality)
{
    // The parameter has the same name as the namespace; this compiles because a name before :: is
    // looked up among namespaces and types only.
    const QString label = modality::label(modality::fromString(modality));
    // A size of 15 gives "15v15 · " and the label. A size below 1 means it is not known, and the
    // label stands alone.
    if (teamSize >= 1)
        return QString::number(teamSize) + QLatin1Char('v') + QString::number(teamSize) + QStringLiteral(" · ") + label;
    return label;
}

std::shared_ptr<const Table> ClanWarSections::clanWarsTable(const QList<RecentClanWar> &list) const
{
    // The titles here, the cells of each row and the widths given to table() are matched by
    // position: eight of each, in the same order. The numbers 0, 1 and 2 are the columns whose
    // cells are left aligned below.
    QList<TableRow> rows{header({L10n::tr("Data", "Date", "Fecha"), L10n::tr("Oponente", "Opponent", "Oponente"),
                                 L10n::tr("Formato", "Format", "Formato"), L10n::tr("Placar", "Score", "Marcador"),
                                 MetricLabels::starEfficiencyAbbr(), QStringLiteral("Destr."),
                                 L10n::tr("Seguradas", "Held", "Aguantadas"),
                                 L10n::tr("Resultado", "Result", "Resultado")},
                                {0, 1, 2})};
    const TextStyle count = text(7.5, true);
    const TextStyle versus = text(7, false, palette::muted);
    for (int i = 0; i < list.size(); ++i) {
        const RecentClanWar &war = list[i];
        const QString day = two(war.date.date().day()) + QLatin1Char('/') + two(war.date.date().month());
        // The second argument is what stands in for a name with nothing to show: the opponent's
        // tag, or a dash when that is empty too.
        const QString opponent = clean(war.opponentName, war.opponentTag.isEmpty() ? kDash : war.opponentTag);
        QList<InlinePiece> score{
            {QString::number(war.stars), count, 0, 0, 1},
            {{}, {count.font, palette::gold}, 6, 0, 0},
            {QStringLiteral("  x  "), versus, 0, 0, 0},
            {QString::number(war.opponentStars), count, 0, 0, 1},
            {{}, {count.font, palette::gold}, 6, 0, 0},
        };
        // Worked out before the row is built because it decides both the text and the colour of
        // its cell.
        const std::optional<QString> heldText = held(war);
        const auto [label, color] = result(war.result);
        rows.append({{cell(day, Qt::AlignLeft), cell(opponent, Qt::AlignLeft, true),
                      cell(warFormat(war.effectiveTeamSize(), war.modality), Qt::AlignLeft, false, palette::muted),
                      widgetCell(inlineRow(score, Qt::AlignRight)), cell(Format::pct(war.hitRate)),
                      cell(wholePercent(war.avgDestruction)),
                      heldText ? cell(*heldText) : cell(kDash, Qt::AlignRight, false, palette::muted),
                      cell(label, Qt::AlignRight, true, color)},
                     zebra(i)});
    }
    return table({{50, 0}, {0, 3}, {66, 0}, {62, 0}, {40, 0}, {42, 0}, {48, 0}, {46, 0}}, rows);
}

// ---------------------------------------------------------------------------------------------
// The clan report

ClanReport::ClanReport(Job job) : ClanWarSections(job), m_data(std::get<ClanReportData>(job.data)) {}

std::optional<ClanStatMetrics> ClanReport::comparedMetrics() const
{
    // The other methods ask here and do not read compareMetrics themselves, so the cover, the
    // summary and the defence section agree on whether there is a comparison.
    return holdsData(m_data.summary.compareMetrics) ? m_data.summary.compareMetrics : std::nullopt;
}

BlockList ClanReport::content()
{
    const ClanSummary &summary = m_data.summary;
    const std::optional<ClanStatMetrics> compared = comparedMetrics();
    const QString name = displayName(m_data.name, m_data.tag);

    // The tag comes first, then the league and the level if they hold text. Leaving empty parts
    // out keeps the join from putting two separators in a row.
    QStringList subject{m_data.tag};
    if (const QString league = clean(m_data.leagueName); !league.isEmpty())
        subject.append(league);
    if (m_data.levelText && !m_data.levelText->trimmed().isEmpty())
        subject.append(m_data.levelText->trimmed());
    CoverRows rows{{L10n::tr("Período", "Period", "Período"), range(m_data.period)}};
    // The row needs both usable metrics and a period. Without the period the sections below still
    // compare, but the cover does not say with what.
    if (compared && m_data.comparePeriod)
        rows.append({L10n::tr("Comparado com", "Compared with", "Comparado con"), range(*m_data.comparePeriod)});
    rows.append(m_data.filters);

    BlockList out{cover(rows, subject.join(QStringLiteral(" · ")),
                        L10n::tr("Relatório do clã", "Clan report", "Informe del clan"), name,
                        picture(0, name, palette::accent, 64))};

    const ClanStatMetrics &m = summary.metrics;
    // Each letter is translated by itself because the same one means different things: D is a loss
    // in Portuguese and a draw in English. The order is always wins, losses, draws, as in "W 12 ·
    // L 5 · D 1".
    const QString record = L10n::tr("V", "W", "V") + QLatin1Char(' ') + QString::number(m.wins) + QStringLiteral(" · ")
                           + L10n::tr("D", "L", "D") + QLatin1Char(' ') + QString::number(m.losses)
                           + QStringLiteral(" · ") + L10n::tr("E", "D", "E") + QLatin1Char(' ')
                           + QString::number(m.draws);
    out.append(spacer(kSectionGap));
    // Both periods go through hub_data::clanMetrics, so their values are built in the same way and
    // can be set against each other. The win record is tied to the wars metric by its index.
    out.append(summarySections(HubMetric::clanSet(), hub_data::clanMetrics(m),
                               compared ? std::optional<MetricMap>(hub_data::clanMetrics(*compared)) : std::nullopt,
                               {{HubMetric(HubMetric::wars).index(), record}}));
    // The sections below bring their own spacer, so none is added between the calls; one put here
    // would remain even when a section is empty.
    out.append(evolution());
    out.append(distributions());
    // Gets the metrics of the period and, apart from them, one row per finished war. The four
    // texts are passed by position.
    out.append(defenseSection({L10n::tr("Destruição do clã", "Clan's destruction", "Destrucción del clan"),
                               L10n::tr("Destruição do oponente", "Opponent's destruction", "Destrucción del oponente"),
                               L10n::tr("Vilas atacadas, somando as guerras", "Bases attacked, across the wars",
                                        "Aldeas atacadas, sumando las guerras"),
                               L10n::tr("Como as vilas do clã seguraram o oponente",
                                        "How the clan's bases held off the opponent",
                                        "Cómo las aldeas del clan aguantaron al oponente")},
                              totalsOf(m), compared ? std::optional<DefenseTotals>(totalsOf(*compared)) : std::nullopt,
                              clanWarDefenses(summary)));
    out.append(roster());
    out.append(defenders());
    // Optional part. The TacticalSections object is a temporary that lives until the end of this
    // statement.
    if (m_data.includeTactical)
        out.append(TacticalSections(*this).tacticalSection(TacticalAttackRecord::fromClan(summary)));
    out.append(wars());
    return out;
}

BlockList ClanReport::evolution() const
{
    // Missing performance data becomes an empty list and so takes the same path as a single war:
    // heading and notice, since a line needs two points.
    const QList<PerformanceSeriesPoint> points =
        m_data.performance ? m_data.performance->series : QList<PerformanceSeriesPoint>();
    const BlockPtr heading = section(L10n::tr("Evolução", "Trend", "Evolución"),
                                     L10n::tr("Guerra a guerra, no período", "War by war, in the period",
                                              "Guerra a guerra, en el período"));
    // A heading never stays alone at a page's foot: the notice goes with it.
    if (points.size() < 2)
        return {spacer(kSectionGap), named(keep({heading, fewWars()}), QStringLiteral("trend"))};
    QList<QDateTime> dates;
    // One entry per war in each list, in step with `dates`. A war that is not pushed into all of
    // them would shift the lines against the day labels.
    QList<std::optional<double>> destruction, perWar, cumulative;
    for (const PerformanceSeriesPoint &p : points) {
        dates.append(p.date);
        // A war without attacks has no destruction or efficiency of its own. It is passed as no
        // value and left to carryForward, because a 0 would draw a drop that never happened.
        destruction.append(p.attacks >= 1 ? std::optional<double>(percent(p.destruction)) : std::nullopt);
        perWar.append(p.attacks >= 1 ? std::optional<double>(percent(p.hitRate)) : std::nullopt);
        // The cumulative rate has a value at every war, even one without attacks, so it goes into
        // the chart without being filled.
        cumulative.append(percent(p.cumulativeHitRate));
    }
    const QList<ChartSeries> series{
        {palette::info, L10n::tr("Destruição média", "Avg. destruction", "Destrucción media"), true, false,
         series_fill::carryForward(destruction), 1},
        {palette::gold,
         L10n::tr("Aproveitamento de estrelas por guerra", "Star efficiency per war",
                  "Aprovechamiento de estrellas por guerra"),
         false, true, series_fill::carryForward(perWar), 1},
        {palette::accent,
         L10n::tr("Aproveitamento acumulado", "Cumulative star efficiency", "Aprovechamiento acumulado"), true, false,
         cumulative, 2},
    };
    return {spacer(kSectionGap), named(keep({heading, lineChart(dateLabels(dates), series, true, 200)}),
                                       QStringLiteral("trend"))};
}

BlockList ClanReport::distributions() const
{
    const ClanStatMetrics &m = m_data.summary.metrics;
    // True only when the performance data exists, which is what lets the donut below read its
    // distribution without another check.
    const bool starsCount = m_data.performance && m_data.performance->distribution.attacks > 0;
    const qint64 total = m.wins + m.losses + m.draws;
    // The two donuts are independent. The section goes away only when both are without data.
    if (!starsCount && total <= 0)
        return {};
    // Stars on the left, results on the right; the one without data is passed as a null block in
    // its place.
    return {spacer(kSectionGap),
            named(keep({section(L10n::tr("Distribuição", "Breakdown", "Distribución")),
                        side({starsCount ? starsDonut(L10n::tr("Estrelas por ataque", "Stars per attack",
                                                               "Estrellas por ataque"),
                                                      m_data.performance->distribution)
                                         : BlockPtr(),
                              total > 0 ? resultsDonut(L10n::tr("Resultado das guerras", "War results",
                                                                "Resultado de las guerras"),
                                                       m.wins, m.losses, m.draws)
                                        : BlockPtr()})}),
                  QStringLiteral("breakdown"))};
}

BlockList ClanReport::roster() const
{
    // A copy, because the sort must not reorder the summary that the other sections read.
    QList<ClanMemberScouting> members = m_data.summary.scouting;
    if (members.isEmpty())
        return {};
    // Members with enough wars come first, by OVR; the rest follow by number of attacks. With A (6
    // wars, OVR 60), B (3 wars, 12 attacks), C (5 wars, OVR 75) and D (2 wars, 4 attacks) the
    // order is C, A, B, D. The groups must be separated first, since comparing OVR with attacks
    // across them would give no consistent order.
    std::stable_sort(members.begin(), members.end(), [](const ClanMemberScouting &a, const ClanMemberScouting &b) {
        const bool ra = a.wars >= kOvrMinWars, rb = b.wars >= kOvrMinWars;
        if (ra != rb)
            return ra;
        if (ra)
            return a.ovrScore() > b.ovrScore();
        return a.attacks > b.attacks;
    });
    // Eleven titles, eleven cells per row and eleven widths, matched by position. A new column has
    // to be added in all three places.
    QList<TableRow> rows{header({QStringLiteral("#"), L10n::tr("Jogador", "Player", "Jugador"),
                                 L10n::tr("CV", "TH", "AY"), QStringLiteral("OVR"),
                                 L10n::tr("Guerras", "Wars", "Guerras"), L10n::tr("Ataques", "Attacks", "Ataques"),
                                 MetricLabels::starEfficiencyAbbr(), L10n::tr("Média", "Avg.", "Media"),
                                 QStringLiteral("Destr."), L10n::tr("Falhas", "Fails", "Fallos"),
                                 L10n::tr("Defesas", "Defenses", "Defensas")},
                                {1})};
    const TextStyle plain = text(7.5);
    for (int i = 0; i < members.size(); ++i) {
        const ClanMemberScouting &s = members[i];
        QString attacks = QString::number(s.attacks);
        // Missed attacks follow in parentheses with a real minus sign, as in "12 (−2)"; with none
        // missed, the number stands alone.
        if (s.missedAttacks > 0)
            attacks += QStringLiteral(" (\u2212") + QString::number(s.missedAttacks) + QLatin1Char(')');
        // The rank is the place after sorting, so members without an OVR are numbered on as well.
        // The test for the OVR cell uses the same limit as the sort. A town hall level below 1 and
        // a member without defences show a dash, not a zero.
        rows.append({{cell(QString::number(i + 1), Qt::AlignRight, false, palette::muted), nameCell(s.name, s.tag),
                      cell(s.townhallLevel >= 1 ? QString::number(s.townhallLevel) : kDash),
                      s.wars >= kOvrMinWars ? cell(QString::number(s.ovrScore()), Qt::AlignRight, true, palette::accent)
                                            : cell(kDash),
                      cell(QString::number(s.wars)), cell(attacks), cell(Format::pct(s.hitRate), Qt::AlignRight, true),
                      widgetCell(stars(Format::dec2(s.avgStars), plain, 6, Qt::AlignRight)),
                      cell(wholePercent(s.avgDestruction)),
                      cell(QString::number(s.fails), Qt::AlignRight, false, s.fails >= 1 ? palette::bad : palette::ink),
                      cell(s.defenses > 0 ? QString::number(s.defenseHolds) + QLatin1Char('/') + QString::number(s.defenses)
                                          : kDash)},
                     zebra(i)});
    }
    // The text is chosen by language first and the count put in afterwards, so each translation
    // needs its %1. The count includes members with too few wars for an OVR.
    const BlockPtr heading =
        section(L10n::tr("Elenco", "Roster", "Plantilla"),
                L10n::tr(QStringLiteral("%1 jogadores no período"), QStringLiteral("%1 players in the period"),
                         QStringLiteral("%1 jugadores en el período"))
                    .arg(members.size()));
    return {spacer(kSectionGap),
            named(titledTable(heading, table({{18, 0}, {0, 3}, {24, 0}, {28, 0}, {36, 0}, {38, 0}, {40, 0}, {38, 0},
                                              {38, 0}, {32, 0}, {40, 0}},
                                             rows),
                              note(L10n::tr("OVR: nota de 1 a 99, a partir de 5 guerras no período. Ataques: entre parênteses, os ataques "
                          "perdidos. Falhas: ataques com menos de 2 estrelas. Defesas: quantas terminaram sem 3 "
                          "estrelas, do total.",
                          "OVR: 1–99 rating, from 5 wars in the period. Attacks: missed attacks in parentheses. Fails: "
                          "attacks under 2 stars. Defenses: how many ended without 3 stars, out of the total.",
                          "OVR: nota de 1 a 99, a partir de 5 guerras en el período. Ataques: entre paréntesis, los "
                          "ataques perdidos. Fallos: ataques con menos de 2 estrellas. Defensas: cuántas terminaron "
                          "sin 3 estrellas, del total."))),
                  QStringLiteral("roster"))};
}

BlockList ClanReport::defenders() const
{
    QList<ClanMemberScouting> members;
    // At least one defence is required, because the sort and the table both divide by that number.
    for (const ClanMemberScouting &s : m_data.summary.scouting)
        if (s.defenses >= 1)
            members.append(s);
    if (members.isEmpty())
        return {};
    // The held share decides first, then fewer stars conceded, then more defences. 4 of 5 beats 3
    // of 4; 2 of 4 and 1 of 2 tie at 0.5 and go on to the stars, and if those are equal too the
    // one with 4 defences leads.
    std::stable_sort(members.begin(), members.end(), [](const ClanMemberScouting &a, const ClanMemberScouting &b) {
        const double ra = double(a.defenseHolds) / double(a.defenses);
        const double rb = double(b.defenseHolds) / double(b.defenses);
        // An exact comparison works here, since equal fractions divide to the same double. A
        // tolerance could make the order inconsistent, which std::stable_sort does not permit.
        if (ra != rb)
            return ra > rb;
        if (a.avgDefenseStars != b.avgDefenseStars)
            return a.avgDefenseStars < b.avgDefenseStars;
        return a.defenses > b.defenses;
    });
    // Eight titles, cells and widths, matched by position as in the roster.
    QList<TableRow> rows{header({QStringLiteral("#"), L10n::tr("Jogador", "Player", "Jugador"),
                                 L10n::tr("CV", "TH", "AY"), L10n::tr("Defesas", "Defenses", "Defensas"),
                                 L10n::tr("Seguradas", "Held", "Aguantadas"), QStringLiteral("%"),
                                 L10n::tr("Estr. cedidas", "Stars conc.", "Estr. cedidas"),
                                 L10n::tr("Destr. cedida", "Destr. conc.", "Destr. cedida")},
                                {1})};
    const TextStyle plain = text(7.5);
    for (int i = 0; i < members.size(); ++i) {
        const ClanMemberScouting &s = members[i];
        // Worked out again as in the sort. Exactly half held, such as 2 of 4, already takes the
        // good colour; the warning starts below that.
        const double rate = double(s.defenseHolds) / double(s.defenses);
        rows.append({{cell(QString::number(i + 1), Qt::AlignRight, false, palette::muted), nameCell(s.name, s.tag),
                      cell(s.townhallLevel >= 1 ? QString::number(s.townhallLevel) : kDash),
                      cell(QString::number(s.defenses)), cell(QString::number(s.defenseHolds)),
                      cell(Format::pct(rate), Qt::AlignRight, true, rate < 0.5 ? palette::warn : palette::good),
                      widgetCell(stars(Format::dec2(s.avgDefenseStars), plain, 6, Qt::AlignRight)),
                      cell(Format::pct(s.avgDefenseDestruction))},
                     zebra(i)});
    }
    const BlockPtr heading = section(
        L10n::tr("Defesa por jogador", "Defense by player", "Defensa por jugador"),
        L10n::tr(QStringLiteral("%1 jogadores atacados no período, de quem mais segurou a quem menos"),
                 QStringLiteral("%1 players attacked in the period, from who held the most to the least"),
                 QStringLiteral("%1 jugadores atacados en el período, de quien más aguantó a quien menos"))
            .arg(members.size()));
    return {spacer(kSectionGap),
            named(titledTable(heading, table({{18, 0}, {0, 3}, {24, 0}, {42, 0}, {48, 0}, {36, 0}, {56, 0}, {56, 0}},
                                             rows),
                              note(L10n::tr("Seguradas: defesas em que a vila não cedeu 3 estrelas. Estrelas e destruição cedidas: média "
                          "do melhor ataque do oponente em cada defesa.",
                          "Held: defenses where the base did not give up 3 stars. Stars and destruction conceded: "
                          "average of the opponent's best attack in each defense.",
                          "Aguantadas: defensas en las que la aldea no cedió 3 estrellas. Estrellas y destrucción "
                          "cedidas: media del mejor ataque del oponente en cada defensa."))),
                  QStringLiteral("defenders"))};
}

BlockList ClanReport::wars() const
{
    QList<RecentClanWar> ended;
    // Takes the wars in the order of the summary and stops at the limit, so recentWars has to be
    // newest first for the subtitle to hold. Wars in progress or in preparation do not use up a
    // place.
    for (const RecentClanWar &war : m_data.summary.recentWars) {
        if (war.isInWar() || war.isPreparation())
            continue;
        ended.append(war);
        if (ended.size() == kMaxWars)
            break;
    }
    if (ended.isEmpty())
        return {};
    // The subtitle appears only when the list is full; a shorter one holds every finished war of
    // the summary.
    const QString subtitle = ended.size() == kMaxWars
                                 ? L10n::tr("as 30 mais recentes", "the 30 most recent", "las 30 más recientes")
                                 : QString();
    return {spacer(kSectionGap),
            named(titledTable(section(L10n::tr("Guerras do período", "Wars in the period", "Guerras del período"),
                                      subtitle),
                              clanWarsTable(ended), note(heldNote())),
                  QStringLiteral("wars"))};
}

// ---------------------------------------------------------------------------------------------
// Entries

QCoro::Task<QByteArray> ClanReportPdf::build(ClanReportData data)
{
    // The address is copied out before `data` is moved in the next line. `data` is taken by value,
    // so it lives in the coroutine's own frame and does not depend on the caller's object.
    QList<std::optional<QString>> addresses{data.badgeUrl};
    co_return co_await report::build(std::move(data), std::move(addresses), makeReport);
}

} // namespace report
