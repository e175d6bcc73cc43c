/*
 * Turns the performance part of a snapshot into a titled section of cards: scatter, radar and
 * consistency for a player, radar and star donut for a clan. build() converts the raw metrics with
 * the radar and donut helpers before it fills the cards, and uses the player's data first if both
 * are there. carryOver() works on two finished sections, matching cards by type, so it has to run
 * after the new section is built and before the old one is deleted.
 */
#include "ui/analytics/metric_detail_extras.h"

#include "core/l10n.h"
#include "services/analytics/metric_detail_controller.h"
#include "ui/analytics/consistency_bar_chart.h"
#include "ui/analytics/scatter_card.h"
#include "ui/analytics/visual_analytics_widgets.h"
#include "ui/hub/hub_section_title.h"

#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace metric_detail_extras {

namespace {

// The hold is what the opponents left standing: an average destruction of 35 gives 65. The clamp
// keeps values outside 0 to 100 from leaving the radar's scale.
double extrasDefenseHold(double avgDefenseDestruction)
{
    return std::clamp(100 - avgDefenseDestruction, 0.0, 100.0);
}

// Keeps copies of all three texts so the title can pick the language each time it is asked. The
// cards and the optional widget below become children of the returned box, which has no parent
// yet.
QWidget *extrasSection(const QString &pt, const QString &en, const QString &es, QWidget *cards, QWidget *below = nullptr)
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("metric_detail_extras"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new HubSectionTitle([pt, en, es] { return L10n::tr(pt, en, es); }));
    column->addWidget(cards);
    if (below) {
        column->addSpacing(12);
        column->addWidget(below);
    }
    return box;
}

} // namespace

// Rates and safety floors are fractions and are scaled here, 0.61 to 61, while average destruction
// is used as it is.
radar_model::Values playerRadar(const PlayerPerformance &p, const Names &names)
{
    const PlayerStatMetrics &m = p.metrics;
    const bool attacks = m.attacks > 0;
    radar_model::Values v;
    v.hitRate = m.hitRate * 100;
    v.destruction = m.avgDestruction;
    // The safety is that of the last series entry, with 85 when the series is empty. Without
    // attacks both safety and defense are 0; an average of 0 would otherwise turn into a hold of
    // 100.
    v.safety = attacks ? (p.series.isEmpty() ? 85 : p.series.last().safetyFloor * 100) : 0;
    v.defense = attacks ? extrasDefenseHold(m.avgDefenseDestruction) : 0;
    if (p.compareMetrics) {
        v.prevHitRate = p.compareMetrics->hitRate * 100;
        v.prevDestruction = p.compareMetrics->avgDestruction;
        // Without attacks in the compared data the value is left unset instead of being drawn as a
        // full hold.
        if (p.compareMetrics->attacks > 0)
            v.prevDefense = extrasDefenseHold(p.compareMetrics->avgDefenseDestruction);
    }
    // The player's earlier safety comes from the compare series, so it can be present or absent
    // independently of the compare metrics above.
    if (!p.compareSeries.isEmpty())
        v.prevSafety = p.compareSeries.last().safetyFloor * 100;
    v.hasData = attacks;
    v.currentLabel = names.subject;
    v.previousLabel = names.rival;
    return v;
}

// Follows the player's scaling, but safety falls back to the clan's overall floor when the series
// is empty, and the earlier safety comes from the compare metrics.
radar_model::Values clanRadar(const ClanPerformance &k, const Names &names)
{
    const ClanStatMetrics &m = k.metrics;
    const bool attacks = m.attacks > 0;
    radar_model::Values v;
    v.hitRate = m.hitRate * 100;
    v.destruction = m.avgDestruction;
    v.safety = attacks ? (k.series.isEmpty() ? m.safetyFloor * 100 : k.series.last().safetyFloor * 100) : 0;
    v.defense = attacks ? extrasDefenseHold(m.avgDefenseDestruction) : 0;
    if (k.compareMetrics) {
        v.prevHitRate = k.compareMetrics->hitRate * 100;
        v.prevDestruction = k.compareMetrics->avgDestruction;
        v.prevSafety = k.compareMetrics->safetyFloor * 100;
        if (k.compareMetrics->attacks > 0)
            v.prevDefense = extrasDefenseHold(k.compareMetrics->avgDefenseDestruction);
    }
    v.hasData = attacks;
    v.currentLabel = names.subject;
    v.previousLabel = names.rival;
    return v;
}

// Turns shares back into attack counts. A share of 3/7 over 7 attacks may come out just under 3,
// and rounding restores the 3 that truncation would lose. One and zero stars are added first and
// form the third count.
donut_model::Counts donutCounts(const StarDistribution &d)
{
    const double n = double(d.attacks);
    return {qint64(std::round(d.threeStarShare * n)), qint64(std::round(d.twoStarShare * n)),
            qint64(std::round((d.oneStarShare + d.zeroStarShare) * n))};
}

// Returns null when the snapshot has no performance data, and callers must expect that. The
// rival's name is set in a duel alone, although earlier values can still reach the radar without
// it.
QWidget *build(const MetricDetailController &c, const HubSnapshot &s)
{
    Names names{c.args().name, c.isDuel() ? std::optional<QString>(c.rivalLabel()) : std::nullopt};
    if (s.playerPerformance) {
        const PlayerPerformance &p = *s.playerPerformance;
        auto *cards = new QWidget;
        auto *row = new SideBySideLayout(cards);
        TimeVsDestructionScatterCard::Fields scatter;
        scatter.points = p.scatter;
        // In a duel the rival's points are set even if there are none, as an empty list; otherwise
        // the field stays unset.
        if (c.isDuel())
            scatter.rivalPoints = p.compareScatter.value_or(QList<ScatterPoint>());
        scatter.subjectName = names.subject;
        scatter.rivalLabel = names.rival;
        row->addWidget(new TimeVsDestructionScatterCard(std::move(scatter)), 1);
        CompetitivenessRadarCard::Fields radar;
        radar.values = playerRadar(p, names);
        row->addWidget(new CompetitivenessRadarCard(std::move(radar)), 1);
        QWidget *consistency = nullptr;
        // The bar chart is added when either series has points, the same condition under which the
        // value card shows its chart.
        if (!s.series.isEmpty() || !s.compareSeries.isEmpty()) {
            PlayerConsistencyBarChart::Fields f;
            f.consistency = p.consistency;
            if (c.isDuel())
                f.rival = p.compareConsistency;
            f.subjectName = names.subject;
            f.rivalLabel = names.rival;
            // Sets the starting view from the screen's metric; a later carryOver() replaces it
            // with the view the old chart had.
            f.initialDestruction = c.metric().value() == HubMetric::destruction;
            consistency = new PlayerConsistencyBarChart(std::move(f));
        }
        return extrasSection(QStringLiteral("Análise gráfica de progresso individual"),
                       QStringLiteral("Individual progress visual analytics"),
                       QStringLiteral("Análisis gráfico de progreso individual"), cards, consistency);
    }
    if (s.clanPerformance) {
        const ClanPerformance &k = *s.clanPerformance;
        auto *cards = new QWidget;
        auto *row = new SideBySideLayout(cards);
        CompetitivenessRadarCard::Fields radar;
        radar.values = clanRadar(k, names);
        // Both fill a shared row; stacked each keeps its own height.
        radar.fill = true;
        auto *radarCard = new CompetitivenessRadarCard(std::move(radar));
        row->addWidget(radarCard, 6);
        // The layout reports when it changes between a shared row and a stack, and the radar's
        // fill follows. The card and the layout belong to the same cards widget, so the captured
        // pointer stays valid along with it.
        row->onWideChanged = [radarCard](bool wide) { radarCard->setFill(wide); };
        StarDistributionDonutCard::Fields donut;
        donut.counts = donutCounts(k.distribution);
        donut.fill = true;
        row->addWidget(new StarDistributionDonutCard(std::move(donut)), 5);
        return extrasSection(QStringLiteral("Análise coletiva & distribuição"), QStringLiteral("Collective analytics & distribution"),
                       QStringLiteral("Análisis colectivo y distribución"), cards);
    }
    return nullptr;
}

// Each kind of card is matched separately and skipped if one side lacks it. Between a player and a
// clan section the radar is the one card in common, so its view still carries over.
void carryOver(QWidget *from, QWidget *to)
{
    if (!from || !to)
        return;
    if (auto *a = from->findChild<PlayerConsistencyBarChart *>()) {
        if (auto *b = to->findChild<PlayerConsistencyBarChart *>())
            b->setShowDestruction(a->showDestruction());
    }
    if (auto *a = from->findChild<CompetitivenessRadarCard *>()) {
        if (auto *b = to->findChild<CompetitivenessRadarCard *>()) {
            b->setView(a->view());
            // Either chart may be null; the view has been carried over by then and just the
            // animation is skipped.
            if (a->chart() && b->chart())
                b->chart()->animateFrom(*a->chart());
        }
    }
    if (auto *a = from->findChild<StarDistributionDonutCard *>()) {
        if (auto *b = to->findChild<StarDistributionDonutCard *>()) {
            // The pinned state is set before the animation starts from the old counts, which the
            // old card must still hold.
            b->setPinned(a->pinned());
            if (a->chart() && b->chart())
                b->chart()->animateFrom(a->chart()->counts());
        }
    }
    // The new data moves in from where the old charts drew it.
    if (auto *a = from->findChild<ScatterChart *>()) {
        if (auto *b = to->findChild<ScatterChart *>())
            b->animateFrom(*a);
    }
}

} // namespace metric_detail_extras
