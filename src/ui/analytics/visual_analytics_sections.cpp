/*
 * Builds the clan and player pages of the analytics module from chart cards and a defence panel.
 * The free functions first reduce scouting lists, metrics and war records to plain numbers, and
 * the constructors hand those to the cards. Each section installs one column without margins on
 * itself, puts its first cards into a side by side row and appends the rest below with its own
 * gaps. The clan section queues its lower part as steps that run after its constructor has
 * returned, so these steps carry copies of their data and their order is the order on the page.
 * The player section builds everything at once.
 */
#include "ui/analytics/visual_analytics_sections.h"

#include "core/l10n.h"
#include "ui/analytics/ceiling_floor_chart.h"
#include "ui/analytics/donut_card.h"
#include "ui/analytics/kpi_grid.h"
#include "ui/analytics/radar_card.h"
#include "ui/analytics/scatter_card.h"
#include "ui/analytics/war_evolution_card.h"
#include "ui/components/cards.h"
#include "ui/design/hub.h"
#include "ui/widgets/glyph_icon.h"
#include "ui/widgets/text_label.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace visual_analytics_sections {

// High and low two-star attacks fall into one bucket: 4 triples, 2 high twos, 1 low two and 1 fail
// count as 4, 3 and 1. An empty list gives three zeros.
StarCounts stars(const QList<ClanMemberScouting> &members)
{
    StarCounts c;
    for (const ClanMemberScouting &m : members) {
        c.triples += m.triples;
        c.twos += m.highTwos + m.lowTwos;
        c.fails += m.fails;
    }
    return c;
}

RadarInputs radarInputs(const ClanStatMetrics &m)
{
    // Brings all four values to a 0 to 100 scale. Hit rate and safety floor are fractions and get
    // multiplied, average destruction is passed on as it is. Defence is turned round so that more
    // is better: 62 % conceded becomes 38, and the clamp holds the result on the scale.
    return {m.hitRate * 100, m.avgDestruction, m.safetyFloor * 100, std::clamp(100 - m.avgDefenseDestruction, 0.0, 100.0)};
}

QList<ScatterPoint> scatterPoints(const QList<RecentPlayerWar> &wars)
{
    QList<ScatterPoint> out;
    for (const RecentPlayerWar &w : wars) {
        // Keeps the division below away from zero; such a war gets no point at all, so the result
        // can be shorter than the input.
        if (w.attacks <= 0)
            continue;
        const double perAttack = double(w.stars) / double(w.attacks);
        // Halves round away from zero: 5 stars in 2 attacks are 2.5 and become 3, 7 stars in 3
        // attacks are 2.33 and become 2. The explicit type lets the plain 0 and 3 stand beside the
        // result of llround.
        out.append({double(w.durationSeconds), w.avgDestruction, std::clamp<qint64>(std::llround(perAttack), 0, 3)});
    }
    return out;
}

QString defencesCaption(const DefenseNumbers &a, const std::optional<DefenseNumbers> &b)
{
    const QString x = QString::number(a.defenses);
    if (!b)
        return L10n::tr(x + " defesas", x + " defenses", x + " defensas");
    const QString y = QString::number(b->defenses);
    return L10n::tr(x + " x " + y + " defesas", x + " vs " + y + " defenses", x + " vs " + y + " defensas");
}

double heldShare(const DefenseNumbers &n)
{
    // 7 holds in 12 defences give 58.33. The test also avoids dividing by zero.
    return n.defenses >= 1 ? double(n.holds) / double(n.defenses) * 100 : 0;
}

} // namespace visual_analytics_sections

namespace {

namespace vas = visual_analytics_sections;

// For text that is already finished: the string is captured by value and handed back on each call.
// Labels that look their words up themselves pass a lambda around L10n::tr instead.
TextLabel *text(QString t, std::function<const TextStyle &()> style)
{
    return new TextLabel([t] { return t; }, std::move(style));
}

// A plain function, as is stars2, so that its address can serve as the format of a CompareKpiBox.
QString pct1(double v)
{
    return QString::number(v, 'f', 1) + QLatin1Char('%');
}

QString stars2(double v)
{
    return QString::number(v, 'f', 2) + QStringLiteral("★");
}

// In compare mode a caption line over the card: a disc and the caption in the side's colour.
QWidget *labeled(bool compare, const std::optional<QString> &caption, std::function<QColor()> color, QWidget *card)
{
    // Without a caption the card goes back unwrapped, so callers can place the result the same way
    // in both modes.
    if (!compare || !caption)
        return card;
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("analytics_captioned"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto *line = new QHBoxLayout;
    line->setSpacing(6);
    line->addWidget(visual_analytics_widgets::disc(color), 0, Qt::AlignVCenter);
    auto *l = text(*caption, [color]() -> const TextStyle & { return Hub::title(12, color()); });
    l->setMaxLines(1);
    l->setObjectName(QStringLiteral("analytics_caption"));
    line->addWidget(l, 1);
    column->addLayout(line);
    column->addWidget(card);
    return box;
}

// Hands back the owner, not the layout, so callers fetch the column through layout(). The owner
// must not have a layout yet, because Qt refuses a second one.
QWidget *column(QWidget *owner)
{
    auto *box = new QVBoxLayout(owner);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    return owner;
}

} // namespace

DefensePanel::DefensePanel(DefenseNumbers numbers, std::optional<DefenseNumbers> compareNumbers, QWidget *parent)
    : QWidget(parent), m_numbers(numbers), m_compare(compareNumbers)
{
    setObjectName(QStringLiteral("defense_panel"));
    auto *inner = new QWidget;
    auto *col = new QVBoxLayout(inner);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto *head = new QHBoxLayout;
    head->setSpacing(8);
    head->addWidget(new GlyphIcon(QStringLiteral("shield"), 20, [] { return Hub::textDim(); }), 0, Qt::AlignVCenter);
    head->addWidget(new TextLabel([] { return L10n::tr("Defesa", "Defense", "Defensa"); },
                                  [] () -> const TextStyle & { return Hub::title(15); }),
                    1);
    // The initialiser list has already filled both members that isEmpty() reads. One side with
    // defences is enough for the count and the boxes: 0 against 7 shows "0 vs 7 defenses" and a
    // held share of 0.0% for the first side.
    if (!isEmpty()) {
        auto *count = text(vas::defencesCaption(m_numbers, m_compare), [] () -> const TextStyle & { return Hub::caption(Hub::textDim()); });
        count->setObjectName(QStringLiteral("defense_count"));
        head->addWidget(count, 0, Qt::AlignVCenter);
    }
    col->addLayout(head);
    col->addSpacing(4);
    col->addWidget(new TextLabel([] { return L10n::tr("Melhor ataque que cada base sofreu do oponente", "Best enemy attack each base took",
                                                      "Mejor ataque que sufrió cada base del oponente"); },
                                 [] () -> const TextStyle & { return Hub::body(11, Hub::textDim()); }));
    col->addSpacing(12);
    if (isEmpty()) {
        auto *none = new TextLabel([] { return L10n::tr("Sem defesas registradas no período.", "No defenses recorded in this period.",
                                                        "Sin defensas registradas en el período."); },
                                   [] () -> const TextStyle & { return Hub::body(12, Hub::textDim()); });
        none->setObjectName(QStringLiteral("defense_empty"));
        col->addWidget(none);
    } else {
        auto *boxes = new QWidget;
        boxes->setObjectName(QStringLiteral("defense_boxes"));
        auto *grid = new KpiGridLayout(kBreakpoint, boxes);
        // The KPI boxes take finished strings, so both branches below call these three lambdas
        // while the panel is being built.
        const auto held = [] { return L10n::tr("Defesas seguradas (sem 3★)", "Defenses held (no 3★)", "Defensas aguantadas (sin 3★)"); };
        const auto conceded = [] { return L10n::tr("Estrelas cedidas por defesa", "Stars conceded per defense", "Estrellas cedidas por defensa"); };
        const auto destruction = [] { return L10n::tr("Destruição cedida", "Destruction conceded", "Destrucción cedida"); };
        const double share = vas::heldShare(m_numbers);
        if (!m_compare) {
            // Half of the defences held is the line between the two colours: 7 of 12 is 58.3% and
            // good, 5 of 12 is 41.7% and a warning.
            grid->addWidget(new PredictiveKpiBox(pct1(share), held(), share >= 50 ? Hub::good() : Hub::warn()));
            grid->addWidget(new PredictiveKpiBox(stars2(m_numbers.starsConceded), conceded(), Hub::info()));
            grid->addWidget(new PredictiveKpiBox(pct1(m_numbers.destructionConceded), destruction(), Hub::accent()));
        } else {
            // Only the held share counts as better when higher; for stars and destruction conceded
            // the lower side wins. The two empty values at the end are the previous figures, and
            // without them the box hides its change lines.
            grid->addWidget(new CompareKpiBox({held(), share, vas::heldShare(*m_compare), &pct1, true, {}, {}}));
            grid->addWidget(new CompareKpiBox({conceded(), m_numbers.starsConceded, m_compare->starsConceded, &stars2, false, {}, {}}));
            grid->addWidget(new CompareKpiBox(
                {destruction(), m_numbers.destructionConceded, m_compare->destructionConceded, &pct1, false, {}, {}}));
        }
        col->addWidget(boxes);
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AppCard(inner, QMargins(20, 20, 20, 20)));
}

// With a second side both counts must be zero, otherwise the panel still has something to compare.
bool DefensePanel::isEmpty() const
{
    return m_numbers.defenses == 0 && (!m_compare || m_compare->defenses == 0);
}

ClanVisualAnalyticsSection::ClanVisualAnalyticsSection(Fields f, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("clan_visual_section"));
    // The cast holds because column() has just installed a QVBoxLayout on this widget.
    auto *box = static_cast<QVBoxLayout *>(column(this)->layout());
    const bool compare = f.compareSummary.has_value();

    radar_model::Values v;
    const vas::RadarInputs a = vas::radarInputs(f.summary.metrics);
    v.hitRate = a.hitRate;
    v.destruction = a.destruction;
    v.safety = a.safety;
    v.defense = a.defense;
    // The second set of radar values is the other clan in compare mode. Otherwise it is the
    // summary's own comparison metrics, if it has them; without either, the prev values keep their
    // defaults.
    const std::optional<ClanStatMetrics> other = compare ? std::optional<ClanStatMetrics>(f.compareSummary->metrics)
                                                         : f.summary.compareMetrics;
    if (other) {
        const vas::RadarInputs b = vas::radarInputs(*other);
        v.prevHitRate = b.hitRate;
        v.prevDestruction = b.destruction;
        v.prevSafety = b.safety;
        v.prevDefense = b.defense;
    }
    if (compare) {
        v.currentLabel = f.label;
        v.previousLabel = f.compareLabel;
    }
    // Makes a donut from the scouting list of either side. Fill is wanted only where the donut
    // shares a row with the radar.
    const auto donut = [](const ClanSummary &s, bool fill) {
        const vas::StarCounts c = vas::stars(s.scouting);
        StarDistributionDonutCard::Fields d;
        d.counts = {c.triples, c.twos, c.fails};
        d.fill = fill;
        return new StarDistributionDonutCard(std::move(d));
    };
    const auto accent = [] { return Hub::accent(); };
    const auto info = [] { return Hub::info(); };

    CompetitivenessRadarCard::Fields radar;
    radar.values = v;
    if (!compare) {
        auto *cards = new QWidget;
        auto *row = new SideBySideLayout(cards);
        radar.fill = true;
        auto *radarCard = new CompetitivenessRadarCard(std::move(radar));
        row->addWidget(radarCard, 6);
        // The radar stretches to its neighbour's height only while both stand in one row; once
        // stacked it goes back to its own height. The weights split the width left after the gap,
        // so 1100 px become 600 for the radar and 500 for the donut.
        row->onWideChanged = [radarCard](bool wide) { radarCard->setFill(wide); };
        row->addWidget(donut(f.summary, true), 5);
        box->addWidget(cards);
    } else {
        box->addWidget(new CompetitivenessRadarCard(std::move(radar)));
        box->addSpacing(12);
        auto *donuts = new QWidget;
        auto *row = new SideBySideLayout(donuts);
        row->addWidget(labeled(true, f.label, accent, donut(f.summary, false)), 1);
        row->addWidget(labeled(true, f.compareLabel, info, donut(*f.compareSummary, false)), 1);
        box->addWidget(donuts);
    }
    // What lies below the radar and the donuts comes in later turns, one card a turn, after the
    // first frame.
    auto *staged = new StagedParts(this);
    // An empty list queues no step, and since the spacing is added inside the step, no stray gap
    // remains either.
    if (!f.summary.scouting.isEmpty()) {
        // The step runs when f no longer exists, hence the copies of the label and the members.
        // Only the column is held by pointer, and it belongs to this section.
        staged->add([box, compare, label = f.label, accent, members = f.summary.scouting] {
            box->addSpacing(12);
            box->addWidget(labeled(compare, label, accent, new ConsistencyCeilingFloorChart(members)));
        });
    }
    if (compare && !f.compareSummary->scouting.isEmpty()) {
        staged->add([box, label = f.compareLabel, info, members = f.compareSummary->scouting] {
            box->addSpacing(12);
            box->addWidget(labeled(true, label, info, new ConsistencyCeilingFloorChart(members)));
        });
    }
    // Worked out now, so the last step needs nothing more from f.
    const DefenseNumbers defence = DefenseNumbers::clan(f.summary.metrics);
    const std::optional<DefenseNumbers> compareDefence =
        compare ? std::optional<DefenseNumbers>(DefenseNumbers::clan(f.compareSummary->metrics)) : std::nullopt;
    // The gate is the section's until it takes its place.
    QPointer<QWidget> gate(f.gate);
    // Taking the gate as a child at once means it is deleted with the section even if the last
    // step never runs. It stays hidden while no layout gives it a position, and the QPointer turns
    // null should it be destroyed before that step.
    if (gate) {
        gate->hide();
        gate->setParent(this);
    }
    staged->add([box, defence, compareDefence, gate] {
        box->addSpacing(16);
        box->addWidget(new DefensePanel(defence, compareDefence));
        if (gate) {
            box->addSpacing(24);
            box->addWidget(gate);
            // Undoes the explicit hide() above; joining the column alone would leave the gate
            // invisible.
            gate->show();
        }
    });
}

PlayerVisualAnalyticsSection::PlayerVisualAnalyticsSection(Fields f, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("player_visual_section"));
    auto *box = static_cast<QVBoxLayout *>(column(this)->layout());
    auto *cards = new QWidget;
    auto *row = new SideBySideLayout(cards);
    TimeVsDestructionScatterCard::Fields scatter;
    scatter.points = vas::scatterPoints(f.summary.recentWars);
    row->addWidget(new TimeVsDestructionScatterCard(std::move(scatter)), 1);
    PlayerWarEvolutionBarCard::Fields bars;
    bars.wars = f.summary.recentWars;
    row->addWidget(new PlayerWarEvolutionBarCard(std::move(bars)), 1);
    box->addWidget(cards);
    box->addSpacing(12);

    PlayerScoutingCard::Config config;
    config.member = f.scouting;
    config.teamWars = f.teamWars;
    // Each recent war is converted, also those without attacks that scatterPoints leaves out. The
    // list is complete before it moves into the config.
    auto attacks = std::make_shared<QList<scouting_rules::PatternAttack>>();
    for (const RecentPlayerWar &w : f.summary.recentWars)
        attacks->append(scouting_rules::PatternAttack::fromPlayerWar(w));
    config.attacks = std::move(attacks);
    config.initiallyExpanded = true;
    config.title = scouting_rules::fallbackHeading();
    m_card = new PlayerScoutingCard(std::move(config));
    box->addWidget(m_card);
    box->addSpacing(16);
    // The compared summary reaches only this panel; the cards above show f.summary and the
    // scouting record alone.
    box->addWidget(new DefensePanel(DefenseNumbers::player(f.summary.metrics),
                                    f.compareSummary ? std::optional<DefenseNumbers>(DefenseNumbers::player(f.compareSummary->metrics))
                                                     : std::nullopt));
    // Nothing is staged here, so the gate goes straight into the column, which makes it a child of
    // this section.
    if (f.gate) {
        box->addSpacing(24);
        box->addWidget(f.gate);
    }
}
