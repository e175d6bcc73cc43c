/*
 * Turns one or two players' consistency figures into three bar groups and shows them in a card
 * with a legend, a tooltip and, in a duel, two toggle chips. The presence of a rival decides what
 * the bars mean: without one they are the two measures of one player, with one they are the two
 * players in the chosen measure. Flipping the toggle rebuilds the chips and hands new groups to
 * the existing chart. Groups, legend and tooltip each derive names or colours from the bar order,
 * so that order has to change in all of them at once. Full screen builds a second, independent
 * widget from a copy of the fields.
 */
#include "ui/analytics/consistency_bar_chart.h"

#include "core/l10n.h"
#include "ui/analytics/visual_analytics_widgets.h"
#include "ui/capture/fullscreen_widget_screen.h"
#include "ui/charts/bar_chart.h"
#include "ui/components/hub_widgets.h"
#include "ui/design/hub.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/glyph_icon.h"
#include "ui/widgets/pressable.h"
#include "ui/widgets/text_label.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kConsistencyCardChart = 200;
// Height given to the placeholder that replaces the chart when no value is above 0.
constexpr int kConsistencyEmptyHeight = 160;

QString consistencyEfficiencyLabel()
{
    return L10n::tr("Aproveitamento", "Star efficiency", "Aprovechamiento");
}

QString consistencyDestructionLabel()
{
    return L10n::tr("Destruição", "Destruction", "Destrucción");
}

// Stands in when rivalLabel holds no value, and is the same in each language. A label that is
// present but empty is kept, since value_or() replaces a missing value only.
QString consistencyRivalFallback()
{
    return QStringLiteral("Jogador 2");
}

QString consistencyTitle()
{
    return L10n::tr("Consistência: Teto vs Média vs Piso", "Consistency: Ceiling vs Average vs Floor",
                    "Consistencia: Techo vs Promedio vs Piso");
}

// The order best, average, worst has to match efficiency() and destruction(), because
// consistencyGroups() joins names and values by index.
QStringList consistencyCategories()
{
    return {L10n::tr("Melhor Guerra (Teto)", "Best War (Ceiling)", "Mejor Guerra (Techo)"),
            L10n::tr("Média Geral", "Overall Avg", "Promedio General"),
            L10n::tr("Pior Guerra (Piso)", "Worst War (Floor)", "Peor Guerra (Piso)")};
}

// A 10 px circle and a caption in the text colour.
class ConsistencyCircleLegend : public QWidget {
public:
    // The left margin of 16 reserves the 10 px circle that paintEvent() draws and a 6 px gap
    // before the caption.
    ConsistencyCircleLegend(std::function<QColor()> color, std::function<QString()> label) : m_color(std::move(color))
    {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(16, 0, 0, 0);
        row->addWidget(new TextLabel(std::move(label), []() -> const TextStyle & { return Hub::body(12, Hub::text()); }));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(Qt::NoPen);
        p.setBrush(m_color());
        p.drawEllipse(QRectF(0, height() / 2.0 - 5, 10, 10));
    }

private:
    std::function<QColor()> m_color;
};

// Bar 0 is efficiency or the player, bar 1 destruction or the rival; the tooltip relies on this
// order. Without a rival both measures are shown and showDestruction changes nothing.
QList<bar_chart::Group> consistencyGroups(const PlayerConsistencyBarChart::Fields &f, bool showDestruction)
{
    const QStringList names = consistencyCategories();
    QList<bar_chart::Group> out;
    const QList<double> eff = consistency_bars::efficiency(f.consistency);
    const QList<double> destr = consistency_bars::destruction(f.consistency);
    QList<double> rival;
    // Stays empty without a rival; the loop reads it in the duel branch alone.
    if (f.rival)
        rival = showDestruction ? consistency_bars::destruction(*f.rival) : consistency_bars::efficiency(*f.rival);
    for (int i = 0; i < 3; ++i) {
        bar_chart::Group g;
        g.label = names[i];
        if (!f.rival) {
            g.rods = {{eff[i], Hub::good()}, {destr[i], Hub::info()}};
        } else {
            g.rods = {{showDestruction ? destr[i] : eff[i], Hub::accent()}, {rival[i], Hub::info()}};
        }
        out.append(g);
    }
    return out;
}

} // namespace

namespace consistency_bars {

// Accepts fractions as well as percentages: 0.85 becomes 85, exactly 1 becomes 100, 72 stays 72
// and 120 is cut to 100. A value just above 1 counts as a percentage already, so 1.5 stays 1.5.
QList<double> efficiency(const PlayerConsistency &c)
{
    QList<double> out;
    for (const double v : {c.bestHitRate, c.avgHitRate, c.worstHitRate})
        out.append(std::clamp(v > 0 && v <= 1 ? v * 100 : v, 0.0, 100.0));
    return out;
}

// Takes its figures as percentages: 0.85 stays 0.85, unlike in efficiency().
QList<double> destruction(const PlayerConsistency &c)
{
    QList<double> out;
    for (const double v : {c.bestDestruction, c.avgDestruction, c.worstDestruction})
        out.append(std::clamp(v, 0.0, 100.0));
    return out;
}

// Looks at both measures whatever the toggle shows, so switching can't change whether there is a
// chart. In a duel one player's single value above 0 is enough.
bool hasData(const PlayerConsistency &c, const std::optional<PlayerConsistency> &rival)
{
    QList<double> all = efficiency(c) + destruction(c);
    if (rival)
        all += efficiency(*rival) + destruction(*rival);
    return std::any_of(all.begin(), all.end(), [](double v) { return v > 0; });
}

// In full screen an offered height of 700 leaves 700 − 170 = 530 for the chart.
int chartHeight(bool fullscreen, std::optional<QSizeF> available)
{
    if (!fullscreen)
        return kConsistencyCardChart;
    return int(hub_widgets::fullscreenChartHeight(available, 300, 170));
}

} // namespace consistency_bars

// m_showDestruction is read from m_fields, not from the argument that was just moved from; this
// needs m_fields to stay declared before it.
PlayerConsistencyBarChart::PlayerConsistencyBarChart(Fields fields, QWidget *parent)
    : QWidget(parent), m_fields(std::move(fields)), m_showDestruction(m_fields.initialDestruction)
{
    setObjectName(QStringLiteral("consistency_bar_chart"));
    AnalyticsCard::Fields card;
    card.icon = QStringLiteral("equalizer");
    card.title = consistencyTitle;
    card.fullscreen = m_fields.fullscreen;
    // A full-screen copy gets no maximise action, so it can't open a further copy of itself.
    if (!m_fields.fullscreen)
        card.maximize = [this] { openFullscreen(); };
    // The chip box exists in a duel only; its null pointer is what makes rebuildChips() do nothing
    // otherwise. The box is handed to the card empty and filled afterwards through its layout.
    if (m_fields.rival) {
        m_chipBox = new QWidget;
        auto *chips = new QHBoxLayout(m_chipBox);
        chips->setContentsMargins(0, 0, 0, 0);
        chips->setSpacing(6);
        card.titleExtras = {m_chipBox};
    }
    AnalyticsCard *frame = AnalyticsCard::in(this, std::move(card));
    rebuildChips();

    QVBoxLayout *body = frame->body();
    body->addSpacing(8);
    auto *legendBox = new QWidget;
    auto *legend = new FlowLayout(14, 4, legendBox);
    const bool duel = m_fields.rival.has_value();
    const QString subject = m_fields.subjectName;
    const QString rival = m_fields.rivalLabel.value_or(consistencyRivalFallback());
    // The circle colours repeat those of the bars in consistencyGroups(): accent and info in a
    // duel, good and info for a single player.
    legend->addWidget(new ConsistencyCircleLegend([duel] { return duel ? Hub::accent() : Hub::good(); },
                                       [duel, subject] { return duel ? subject : consistencyEfficiencyLabel(); }));
    legend->addWidget(new ConsistencyCircleLegend([] { return Hub::info(); }, [duel, rival] { return duel ? rival : consistencyDestructionLabel(); }));
    body->addWidget(legendBox);
    body->addSpacing(14);

    // Leaving here keeps m_chart null, which setShowDestruction() has to allow for.
    if (!consistency_bars::hasData(m_fields.consistency, m_fields.rival)) {
        QWidget *empty = visual_analytics_widgets::emptyState(
            QStringLiteral("equalizer"),
            visual_analytics_widgets::noWarData,
            kConsistencyEmptyHeight, QStringLiteral("consistency_empty"));
        body->addWidget(empty);
        return;
    }
    bar_chart::Style style;
    style.rodWidth = 18;
    style.radius = 7;
    style.trackOpacity = 0.65;
    style.strongLabels = true;
    // The handler reads the groups from m_chart when it is called, so after a toggle it shows the
    // current values. An index outside the groups or bars gives an empty list.
    m_chart = new BarChart(consistencyGroups(m_fields, m_showDestruction), style, [this](bar_chart::Hit hit) {
        QList<chart_kit::TooltipItem> items;
        const QList<bar_chart::Group> &g = m_chart->groups();
        if (hit.group < 0 || hit.group >= g.size() || hit.rod < 0 || hit.rod >= g[hit.group].rods.size())
            return items;
        QString series;
        QColor color = Hub::text();
        if (!m_fields.rival) {
            series = hit.rod == 0 ? consistencyEfficiencyLabel() : consistencyDestructionLabel();
        } else {
            series = hit.rod == 0 ? m_fields.subjectName : m_fields.rivalLabel.value_or(consistencyRivalFallback());
            color = hit.rod == 0 ? Hub::accent() : Hub::info();
        }
        const double v = g[hit.group].rods[hit.rod].value;
        // Gives two lines, such as "Star efficiency (Overall Avg)" above "72.5%".
        items.append({series + QStringLiteral(" (") + g[hit.group].label + QStringLiteral(")\n") +
                          QString::number(v, 'f', 1) + QLatin1Char('%'),
                      color});
        return items;
    });
    m_chart->setObjectName(QStringLiteral("consistency_chart"));
    m_chart->setFixedHeight(consistency_bars::chartHeight(m_fields.fullscreen, m_fields.availableSize));
    body->addWidget(m_chart);
}

// The equality test keeps a tap on the selected chip from rebuilding anything. The flag has to
// change before the chips and groups are made, as both are derived from it.
void PlayerConsistencyBarChart::setShowDestruction(bool on)
{
    if (on == m_showDestruction)
        return;
    m_showDestruction = on;
    rebuildChips();
    if (m_chart)
        m_chart->setGroups(consistencyGroups(m_fields, m_showDestruction));
}

void PlayerConsistencyBarChart::rebuildChips()
{
    if (!m_chipBox)
        return;
    auto *row = static_cast<QHBoxLayout *>(m_chipBox->layout());
    // This can run inside a chip's own onTap, so the old chips are hidden at once but deleted
    // later; deleting them here would destroy the object whose handler is still running.
    for (PillChip *c : m_chips) {
        c->hide();
        c->deleteLater();
    }
    // takeAt() passes ownership of the layout item, which is deleted here; the chip it refers to
    // is a separate object, already due for deletion.
    while (QLayoutItem *item = row->takeAt(0))
        delete item;
    m_chips.clear();
    for (const bool destruction : {false, true}) {
        PillChip::Fields f;
        f.noMark = true;
        f.label = destruction ? consistencyDestructionLabel : consistencyEfficiencyLabel;
        f.color = Hub::accent();
        f.selected = destruction == m_showDestruction;
        f.labelInColor = true;
        f.onTap = [this, destruction] { setShowDestruction(destruction); };
        auto *chip = new PillChip(std::move(f));
        chip->setObjectName(destruction ? QStringLiteral("consistency_chip_destruction")
                                        : QStringLiteral("consistency_chip_efficiency"));
        row->addWidget(chip);
        m_chips.append(chip);
    }
}

// The copy starts in the measure shown now, then keeps its own toggle, so changes made there don't
// come back to this card.
void PlayerConsistencyBarChart::openFullscreen()
{
    Fields copy = m_fields;
    copy.fullscreen = true;
    copy.initialDestruction = m_showDestruction;
    // Stays an empty function when there is no rival to name.
    std::function<QString()> subtitle;
    if (m_fields.rival) {
        const QString text = m_fields.subjectName + QStringLiteral(" vs ") + m_fields.rivalLabel.value_or(consistencyRivalFallback());
        subtitle = [text] { return text; };
    }
    FullscreenWidgetScreen::open(
        this,
        [copy](QSize size) {
            // The builder works on its own copy of the fields, independent of this widget. The
            // offered size sets the chart height through availableSize, and its width is fixed
            // with 0 as the lower bound.
            Fields f = copy;
            f.availableSize = QSizeF(size);
            auto *w = new PlayerConsistencyBarChart(f);
            w->setFixedWidth(std::max(0, size.width()));
            return w;
        },
        consistencyTitle, subtitle);
}
