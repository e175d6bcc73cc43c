/*
 * Builds the body of a single player's report and hands it to report::build to become a PDF.
 * content() sets the order: cover, summary tiles, trend, attack donuts, defense, feedback, the
 * optional tactical part and the war table. The section methods are const and read the m_data
 * taken at construction, so they do not depend on one another. The attacks, feedback and war
 * sections return an empty list when they have nothing to show, which lets content() append them
 * unchecked. Figures of the comparison period pass through comparedMetrics(), so cover, summary
 * and defense agree on whether there is a comparison.
 */
#include "ui/report/player_report.h"

#include "core/format.h"
#include "core/l10n.h"
#include "data/engines/series_fill.h"
#include "data/hub/hub_data.h"
#include "data/models/modality.h"
#include "ui/report/report_entries.h"
#include "ui/report/report_pdf.h"
#include "ui/report/report_tactical.h"

#include <cmath>

namespace report {

namespace {

constexpr qreal kPlayerSectionGap = 18;
// The subtitle in wars() spells out the number 30 in three languages, so a change here needs a
// change there.
constexpr int kPlayerMaxWars = 30;
// Stands wherever a figure does not exist, which keeps "no value" apart from a real zero.
const QString kNone = QStringLiteral("—");

// Both periods go through this one mapping, so the two sides of the defense comparison are like
// for like. The values are matched by position: destruction, stars, defenses, holds.
DefenseTotals playerTotals(const PlayerStatMetrics &m)
{
    return {m.avgDefenseDestruction, m.avgDefenseStars, m.defenses, m.defenseHolds};
}

// Any kind other than the two named ones, an empty one included, gets the neutral info colour.
QColor kindColor(const QString &kind)
{
    if (kind == QLatin1String("strength"))
        return palette::good;
    if (kind == QLatin1String("problem"))
        return palette::warn;
    return palette::info;
}

} // namespace

// The job is passed to the base without a move because its data is read again for m_data. std::get
// throws std::bad_variant_access when the job carries another report's data. m_data is a copy: the
// base's title, header and share link still read the job's own data.
PlayerReport::PlayerReport(Job job) : DefenseSections(job), m_data(std::get<PlayerReportData>(job.data)) {}

std::optional<PlayerStatMetrics> PlayerReport::comparedMetrics() const
{
    const std::optional<PlayerStatMetrics> &m = m_data.summary.compareMetrics;
    // A period with 0 wars and 0 attacks counts as no comparison, since its averages would be set
    // against nothing. One war without an attack is enough to keep it.
    return m && (m->wars > 0 || m->attacks > 0) ? m : std::nullopt;
}

BlockList PlayerReport::content()
{
    const std::optional<PlayerStatMetrics> compared = comparedMetrics();
    const QString name = displayName(m_data.name, m_data.tag);

    QStringList identity{m_data.tag};
    // A town hall of zero means unknown and is left out. With all three parts the line reads like
    // "#ABC · TH 15 · Clan name"; with only the tag there is no separator.
    if (m_data.townHall > 0)
        identity.append(L10n::tr("CV", "TH", "AY") + QLatin1Char(' ') + QString::number(m_data.townHall));
    // The test runs on the cleaned text, so a subtitle made up of characters the body face lacks
    // adds no dangling separator.
    if (const QString clan = clean(m_data.subtitle); !clan.isEmpty())
        identity.append(clan);
    CoverRows rows{{L10n::tr("Período", "Period", "Período"), range(m_data.period)}};
    // The row needs both usable metrics and a period to name; the summary and defense sections
    // need only the metrics.
    if (compared && m_data.comparePeriod)
        rows.append({L10n::tr("Comparado com", "Compared with", "Comparado con"), range(*m_data.comparePeriod)});
    rows.append(m_data.filters);
    // Facts take rows without a label. Stars survive the cleaning here, and a fact that cleans
    // down to nothing gets no row.
    for (const QString &fact : m_data.facts)
        if (const QString kept = clean(fact, {}, true); !kept.isEmpty())
            rows.append({QString(), kept});

    // Image 0 is the only one this report has: the list of addresses in PlayerReportPdf::build()
    // holds just the player's picture.
    BlockList out{cover(rows, identity.join(QStringLiteral(" · ")),
                        L10n::tr("Relatório do jogador", "Player report", "Informe del jugador"), name,
                        picture(0, name, palette::info, 64))};

    QList<MoreTile> more;
    if (m_data.scouting) {
        // Below 5 wars the tile stays but shows a dash with the condition as its caption: 4 wars
        // give "—", 5 give the score. Without scouting data there is no tile at all.
        const bool rated = m_data.scouting->wars >= 5;
        more.append({QStringLiteral("OVR"),
                     rated ? L10n::tr("Nota de 1 a 99 no período", "1–99 rating in the period",
                                      "Nota de 1 a 99 en el período")
                           : L10n::tr("A partir de 5 guerras no período", "From 5 wars in the period",
                                      "A partir de 5 guerras en el período"),
                     paragraph(rated ? QString::number(m_data.scouting->ovrScore()) : kNone, num(18, palette::accent),
                               Qt::AlignLeft, false)});
    }
    out.append(spacer(kPlayerSectionGap));
    // Current and compared figures are turned into metric maps by the same function, so the tiles
    // find the same keys on both sides. An empty optional means the summary has no comparison to
    // draw.
    out.append(summarySections(HubMetric::playerSet(), hub_data::playerMetrics(m_data.summary.metrics),
                               compared ? std::optional<MetricMap>(hub_data::playerMetrics(*compared)) : std::nullopt,
                               {}, more));
    out.append(evolution());
    out.append(distributions());
    out.append(defenseSection(
        {L10n::tr("Destruição nos ataques", "Destruction on attack", "Destrucción en los ataques"),
         L10n::tr("Destruição sofrida", "Destruction taken", "Destrucción sufrida"),
         L10n::tr("Guerras em que a vila foi atacada", "Wars where the base was attacked",
                  "Guerras en que la aldea fue atacada"),
         L10n::tr("Como a vila do jogador segurou o oponente", "How the player's base held off the opponent",
                  "Cómo la aldea del jugador aguantó al oponente")},
        playerTotals(m_data.summary.metrics),
        compared ? std::optional<DefenseTotals>(playerTotals(*compared)) : std::nullopt,
        playerWarDefenses(m_data.summary)));
    out.append(feedback());
    if (m_data.includeTactical)
        out.append(TacticalSections(*this).tacticalSection(TacticalAttackRecord::fromPlayer(m_data.summary, false),
                                                           true));
    out.append(wars());
    return out;
}

// Draws three lines over the wars of the period. A line needs two points, so with none or one the
// section keeps its heading and shows a notice in place of the chart.
BlockList PlayerReport::evolution() const
{
    const QList<PerformanceSeriesPoint> points =
        m_data.performance ? m_data.performance->series : QList<PerformanceSeriesPoint>();
    const BlockPtr heading = section(L10n::tr("Evolução", "Trend", "Evolución"),
                                     L10n::tr("Guerra a guerra, no período", "War by war, in the period",
                                              "Guerra a guerra, en el período"));
    // The notice goes with its heading, which never stays alone at a page's foot.
    if (points.size() < 2)
        return {spacer(kPlayerSectionGap), named(keep({heading, fewWars()}), QStringLiteral("trend"))};
    // The lists run in parallel: each point adds one entry to every list, so index i is the same
    // war in the dates and in all three lines. Skipping a war in one of them would shift its line
    // against the labels.
    QList<QDateTime> dates;
    QList<std::optional<double>> destruction, perWar, cumulative;
    for (const PerformanceSeriesPoint &p : points) {
        dates.append(p.date);
        // A war without an attack has no destruction or star rate of its own. It goes in as an
        // empty value, not as 0%, which would look like a very bad war;
        // series_fill::carryForward() then handles the gaps.
        destruction.append(p.attacks >= 1 ? std::optional<double>(percent(p.destruction)) : std::nullopt);
        perWar.append(p.attacks >= 1 ? std::optional<double>(percent(p.hitRate)) : std::nullopt);
        // The running rate has a value at every point, also after a war without attacks, so it
        // needs no filling.
        cumulative.append(percent(p.cumulativeHitRate));
    }
    const QList<ChartSeries> series{
        {palette::info, L10n::tr("Destruição de cada guerra", "Destruction per war", "Destrucción de cada guerra"),
         true, false, series_fill::carryForward(destruction), 1},
        {palette::gold,
         L10n::tr("Aproveitamento de estrelas por guerra", "Star efficiency per war",
                  "Aprovechamiento de estrellas por guerra"),
         false, true, series_fill::carryForward(perWar), 1},
        {palette::accent,
         L10n::tr("Aproveitamento acumulado", "Cumulative star efficiency", "Aprovechamiento acumulado"), true, false,
         cumulative, 2},
    };
    return {spacer(kPlayerSectionGap),
            named(keep({heading, lineChart(dateLabels(dates), series)}), QStringLiteral("trend"))};
}

// Builds up to two donuts: stars per attack from the scouting data, and attacks made against
// missed from the summary metrics. Each has its own total, and a donut whose total is zero is not
// built.
BlockList PlayerReport::distributions() const
{
    const ClanMemberScouting s = m_data.scouting.value_or(ClanMemberScouting{});
    // The four groups are added up here so that their shares refer to exactly the attacks the
    // donut shows. Without scouting data the total is set to 0, and the default values in s are
    // never drawn.
    const qint64 starsTotal = m_data.scouting ? s.triples + s.highTwos + s.lowTwos + s.fails : 0;
    const PlayerStatMetrics &m = m_data.summary.metrics;
    // Missed attacks are not part of m.attacks, so the whole is the sum. With 18 made and 2 missed
    // the total is 20 and the slices are 0.9 and 0.1.
    const qint64 attacksTotal = m.attacks + m.missedAttacks;
    if (starsTotal <= 0 && attacksTotal <= 0)
        return {};
    const TextStyle label = text(8, true, palette::muted);
    // Divides by the total without a check, so it may be called only where the total is above
    // zero; both callers stand inside such a test. The caption joins share and count, for example
    // a share of 0.9 followed by "(18)".
    auto slice = [](qint64 count, qint64 total, const QColor &color, BlockPtr name) {
        return DonutSlice{double(count), color, std::move(name),
                          Format::pct(double(count) / double(total)) + QStringLiteral(" (") + QString::number(count)
                              + QLatin1Char(')')};
    };
    // Both start null, and side() leaves null blocks out, so a single donut gets the whole row.
    BlockPtr starsDonutBlock, attacksDonut;
    if (starsTotal > 0) {
        starsDonutBlock = donut(
            L10n::tr("Estrelas por ataque", "Stars per attack", "Estrellas por ataque"),
            {slice(s.triples, starsTotal, palette::good, stars(QStringLiteral("3"), label, 7, Qt::AlignLeft)),
             slice(s.highTwos, starsTotal, palette::info,
                   textWithStars(L10n::tr("2★ com 90%+", "2★ with 90%+", "2★ con 90%+"), label)),
             slice(s.lowTwos, starsTotal, palette::gold,
                   textWithStars(L10n::tr("2★ abaixo de 90%", "2★ under 90%", "2★ bajo 90%"), label)),
             slice(s.fails, starsTotal, palette::bad,
                   textWithStars(L10n::tr("0★ ou 1★", "0★ or 1★", "0★ o 1★"), label))});
    }
    if (attacksTotal > 0) {
        attacksDonut = donut(L10n::tr("Ataques feitos", "Attacks made", "Ataques hechos"),
                             {slice(m.attacks, attacksTotal, palette::good,
                                    paragraph(L10n::tr("Feitos", "Made", "Hechos"), label, Qt::AlignLeft, false)),
                              slice(m.missedAttacks, attacksTotal, palette::bad,
                                    paragraph(L10n::tr("Perdidos", "Missed", "Perdidos"), label, Qt::AlignLeft, false))});
    }
    return {spacer(kPlayerSectionGap),
            named(keep({section(L10n::tr("Ataques", "Attacks", "Ataques")), side({starsDonutBlock, attacksDonut})}),
                  QStringLiteral("attacks"))};
}

// Lays out one feedback item: title and evidence pill on the first row, then the text, then the
// advised action if there is one. The kind's colour ties together the title, the pill text and the
// card's border.
BlockPtr PlayerReport::feedbackCard(const PlayerFeedback &item) const
{
    const QColor color = kindColor(item.kind);
    QList<RowItem> top{{wrappedWithStars(item.title, text(10, true, color)), 0, 1}};
    if (!item.evidence.isEmpty()) {
        const TextStyle pillStyle = text(8, true, color);
        const QString evidence = clean(item.evidence);
        // The 14 is the pill's left and right padding, 7 points each, so a text 60 points wide
        // asks for 74. The pill is then held to half the page's text width, which leaves the title
        // room to wrap beside long evidence.
        const qreal w = inlineRowWidth({{evidence, pillStyle, 0, 0, 0}}) + 14;
        top.append({box(paragraph(evidence, pillStyle, Qt::AlignHCenter, false),
                        BoxStyle{palette::white, palette::hairline, 0.6, 8, QMarginsF(7, 2, 7, 2)}),
                    std::min(w, width() / 2), 0});
    }
    BlockList parts{row(top, 8, Qt::AlignVCenter), paragraph(clean(item.text), text(9))};
    // An action that is absent or only whitespace adds neither the label nor an empty paragraph.
    if (item.action && !item.action->trimmed().isEmpty()) {
        parts.append(paragraph(L10n::tr("O que fazer: ", "What to do: ", "Qué hacer: "), text(8.5, true, palette::muted)));
        parts.append(paragraph(clean(*item.action), text(8.5, false, palette::muted)));
    }
    // The gap below belongs to the card's own block, so cards appended one after another need no
    // spacer between them.
    return column({box(column(parts, 4), BoxStyle{palette::panel, color, 0.8, 8, QMarginsF(12, 10, 12, 10)}),
                   spacer(4)});
}

// The heading and the first card form one kept block, so the heading cannot be parted from the
// feedback it introduces. The later cards are separate blocks, which lets a page break fall
// between them.
BlockList PlayerReport::feedback() const
{
    if (m_data.feedback.isEmpty())
        return {};
    BlockList out{spacer(kPlayerSectionGap),
                  named(keep({section(L10n::tr("Feedback de desempenho", "Performance feedback",
                                               "Evaluación de rendimiento"),
                                      L10n::tr("Padrões encontrados nas guerras", "Patterns found in the wars",
                                               "Patrones encontrados en las guerras")),
                              feedbackCard(m_data.feedback.constFirst())}),
                        QStringLiteral("feedback"))};
    // Starts at 1 because card 0 is already placed with the heading.
    for (qsizetype i = 1; i < m_data.feedback.size(); ++i)
        out.append(named(keep({feedbackCard(m_data.feedback[i])}), QStringLiteral("feedback card")));
    return out;
}

// Lists finished wars in the order of recentWars, up to the cap. The subtitle speaks of the most
// recent ones, so that list has to come newest first.
BlockList PlayerReport::wars() const
{
    QList<RecentPlayerWar> shown;
    for (const RecentPlayerWar &war : m_data.summary.recentWars) {
        // Wars still running or in preparation are skipped before the count, so they use up none
        // of the 30 places.
        if (war.isInWar() || war.state.trimmed().toUpper() == QLatin1String("PREPARATION"))
            continue;
        shown.append(war);
        if (shown.size() == kPlayerMaxWars)
            break;
    }
    if (shown.isEmpty())
        return {};
    // The eight labels, the eight cells of each row and the eight column widths below must stay in
    // the same order and number. Columns 0 to 2 are aligned left to match their cells.
    QList<TableRow> rows{header({L10n::tr("Data", "Date", "Fecha"), L10n::tr("Oponente", "Opponent", "Oponente"),
                                 L10n::tr("Formato", "Format", "Formato"), L10n::tr("Ataques", "Attacks", "Ataques"),
                                 L10n::tr("Estrelas", "Stars", "Estrellas"), QStringLiteral("Destr."),
                                 L10n::tr("Tempo", "Time", "Tiempo"), L10n::tr("Defesa", "Defense", "Defensa")},
                                {0, 1, 2})};
    const TextStyle plain = text(7.5);
    const TextStyle strong = text(7.5, true);
    for (int i = 0; i < shown.size(); ++i) {
        const RecentPlayerWar &w = shown[i];
        // Day comes before month in all three languages, and the year is not shown.
        const QString day = two(w.date.date().day()) + QLatin1Char('/') + two(w.date.date().month());
        const QString opponent = w.opponentName.trimmed().isEmpty() ? kNone : w.opponentName.trimmed();
        const QString clan = clean(w.clanName);
        // Goes under the opponent's name as the second line of nameCell(), which also falls back
        // to it when nothing of the name can be drawn.
        const QString forClan = clan.isEmpty() ? QString() : L10n::tr("por", "for", "por") + QLatin1Char(' ') + clan;
        // A war without a team size is shown as 5v5.
        const qint64 size = w.teamSize > 0 ? w.teamSize : 5;
        const QString format = QString::number(size) + QLatin1Char('v') + QString::number(size) + QStringLiteral(" · ")
                               + modality::label(modality::fromString(w.modality));
        // One attack out of two gives "1/2" in bold red; "2/2" stays in the normal ink.
        const bool missed = w.attacks < w.possibleAttacks;
        BlockPtr defense = cell(kNone, Qt::AlignRight, false, palette::muted);
        // The dash set above remains when nobody attacked the base, since 0 stars would read as a
        // successful hold. Otherwise 2 stars and 87.6% are drawn as 2, a star icon and "88%".
        if (w.opponentAttacks >= 1) {
            defense = inlineRow({{QString::number(w.defenseStars), plain, 0, 0, 1},
                                 {{}, {plain.font, palette::gold}, 6, 0, 0},
                                 {QStringLiteral(" · ") + QString::number(std::llround(w.defenseDestruction))
                                      + QLatin1Char('%'),
                                  plain, 0, 0, 0}},
                                Qt::AlignRight);
        }
        // Destruction shows a dash without an attack and time a dash below one second, but the
        // stars are always written, so a war without attacks still shows its star count.
        rows.append({{cell(day, Qt::AlignLeft), nameCell(opponent, forClan),
                      cell(format, Qt::AlignLeft, false, palette::muted),
                      cell(QString::number(w.attacks) + QLatin1Char('/') + QString::number(w.possibleAttacks),
                           Qt::AlignRight, missed, missed ? palette::bad : palette::ink),
                      widgetCell(stars(QString::number(w.stars), strong, 6, Qt::AlignRight)),
                      cell(w.attacks < 1 ? kNone : QString::number(std::llround(w.avgDestruction)) + QLatin1Char('%')),
                      cell(w.durationSeconds < 1 ? kNone : Format::duration(double(w.durationSeconds))), defense},
                     zebra(i)});
    }
    // Tells the reader that the list is cut at the cap. It depends only on the number of rows, so
    // exactly 30 finished wars show it too.
    const QString subtitle = shown.size() == kPlayerMaxWars
                                 ? L10n::tr("as 30 mais recentes", "the 30 most recent", "las 30 más recientes")
                                 : QString();
    // The fixed columns take 312 points together; the opponent column has no fixed width and gets
    // what remains.
    return {spacer(kPlayerSectionGap),
            named(titledTable(section(L10n::tr("Guerras do período", "Wars in the period", "Guerras del período"),
                                      subtitle),
                              table({{38, 0}, {0, 3}, {64, 0}, {40, 0}, {40, 0}, {38, 0}, {34, 0}, {58, 0}}, rows),
                              note(L10n::tr("Ataques: feitos de quantos possíveis (em vermelho, guerra com ataque perdido). Defesa: as "
                          "estrelas e a destruição que a base do jogador levou.",
                          "Attacks: made out of possible (in red, a war with a missed attack). Defense: the stars and "
                          "destruction the player's base took.",
                          "Ataques: hechos de cuántos posibles (en rojo, guerra con ataque perdido). Defensa: las "
                          "estrellas y la destrucción que recibió la base del jugador."))),
                  QStringLiteral("wars"))};
}

QCoro::Task<QByteArray> PlayerReportPdf::build(PlayerReportData data)
{
    // The address is copied out before data is moved away in the next statement. The list has one
    // entry even without a picture, so index 0 in content() keeps its meaning.
    QList<std::optional<QString>> addresses{data.pictureUrl};
    co_return co_await report::build(std::move(data), std::move(addresses), makeReport);
}

} // namespace report
