/*
 * Draws a player's recent wars as a bar chart inside an analytics card, with a colour legend above
 * it. The constructor turns the newest-first list around into m_bars once, and the bars, their
 * width and the tooltip all work from that order, so the group index of a hit is also an index
 * into m_bars. The full-screen view is a second instance of the same widget, built from a copy of
 * the fields and put in a strip that scrolls sideways when the bars need more than the offered
 * width.
 */
#include "ui/analytics/war_evolution_card.h"

#include "core/l10n.h"
#include "ui/analytics/visual_analytics_widgets.h"
#include "ui/capture/fullscreen_widget_screen.h"
#include "ui/charts/bar_chart.h"
#include "ui/components/hub_widgets.h"
#include "ui/design/hub.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/text_label.h"

#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

QString warEvolutionTitle()
{
    return L10n::tr("Evolução por Guerra (Destruição % e Estrelas)", "War-by-War Evolution (Destruction % & Stars)",
                    "Evolución por Guerra (% de Destrucción y Estrellas)");
}

// Serves both the axis label and the tooltip, so the two agree. An invalid date gives an empty
// string.
QString warDayMonth(const QDateTime &date)
{
    return date.toString(QStringLiteral("dd/MM"));
}

} // namespace

namespace war_evolution {

QColor barColor(const RecentPlayerWar &war)
{
    // Without the floor of 1, a war with no attacks and no stars would pass the next test as 0 >=
    // 0 and come out good; with it the war falls through to bad.
    const qint64 attacks = std::max<qint64>(war.attacks, 1);
    // The stars are the war's total: 2 attacks need 6 stars for good, while 5 or 2 stars give info
    // and 1 gives bad.
    if (war.stars >= 3 * attacks)
        return Hub::good();
    if (war.stars < 2)
        return Hub::bad();
    return Hub::info();
}

qreal barWidth(int wars)
{
    // Up to 10 wars stay at 22, 15 wars give about 14.7, and from 22 wars on the width is 10. The
    // inner max also keeps an empty list from dividing by zero.
    return std::clamp(220.0 / std::max(wars, 4), 10.0, 22.0);
}

QString tooltipText(const RecentPlayerWar &war)
{
    return warDayMonth(war.date) + QStringLiteral(" · ") + QString::number(war.stars) + QStringLiteral("★ (") +
           QString::number(int(std::lround(war.avgDestruction))) + QStringLiteral("%)");
}

int fullscreenWidth(int offered, int wars)
{
    // 30 wars need 1140 px: an offered 800 yields 1140, an offered 1400 stays 1400.
    return std::max(offered, 38 * wars);
}

} // namespace war_evolution

PlayerWarEvolutionBarCard::PlayerWarEvolutionBarCard(Fields fields, QWidget *parent)
    : QWidget(parent), m_fields(std::move(fields))
{
    setObjectName(QStringLiteral("war_evolution_card"));
    // Only the copy is reversed. m_fields keeps the newest-first order because openFullscreen()
    // hands it to another constructor, which reverses it again.
    m_bars = m_fields.wars;
    std::reverse(m_bars.begin(), m_bars.end());
    AnalyticsCard::Fields card;
    card.icon = QStringLiteral("trending_up");
    card.title = warEvolutionTitle;
    card.fullscreen = m_fields.fullscreen;
    if (!m_fields.fullscreen)
        card.maximize = [this] { openFullscreen(); };
    AnalyticsCard *frame = AnalyticsCard::in(this, std::move(card));

    QVBoxLayout *body = frame->body();
    body->addSpacing(6);
    auto *legendBox = new QWidget;
    auto *legend = new FlowLayout(12, 4, legendBox);
    legend->addWidget(new LegendDot(Hub::good(), [] { return QStringLiteral("3★ (100%)"); }));
    legend->addWidget(new LegendDot(Hub::info(), [] { return L10n::tr("2★ (Seguro)", "2★ (Safe)", "2★ (Seguro)"); }));
    legend->addWidget(new LegendDot(Hub::bad(), [] { return QStringLiteral("<2★ / Fail"); }));
    body->addWidget(legendBox);
    body->addSpacing(14);

    // Set before the empty check, so the empty text stands in a box as high as the chart would
    // have.
    const int height = int(m_fields.fullscreen ? hub_widgets::fullscreenChartHeight(m_fields.availableSize, 300, 190) : 215);
    if (m_bars.isEmpty()) {
        auto *text = new TextLabel([] { return L10n::tr("Sem guerras no período", "No wars in period", "Sin guerras en el período"); },
                                   []() -> const TextStyle & { return Hub::body(12, Hub::textDim()); });
        text->setAlignment(Qt::AlignCenter);
        text->setObjectName(QStringLiteral("war_evolution_empty"));
        body->addWidget(visual_analytics_widgets::chartBox(text, height));
        // Leaves m_chart null, so callers of chart() must expect that for a player without wars.
        // The tooltip's clamp below also relies on the list not being empty.
        return;
    }
    QList<bar_chart::Group> groups;
    // The bar is held to 0..100, whereas the tooltip prints the war's unclamped figure.
    for (const RecentPlayerWar &w : m_bars)
        groups.append({warDayMonth(w.date), {{std::clamp(w.avgDestruction, 0.0, 100.0), war_evolution::barColor(w)}}});
    bar_chart::Style style;
    style.rodWidth = war_evolution::barWidth(int(m_bars.size()));
    style.radius = 6;
    style.trackOpacity = 0.6;
    style.strongLabels = false;
    style.tooltipLift = 16;
    m_chart = new BarChart(std::move(groups), style, [this](bar_chart::Hit hit) {
        const int i = std::clamp(hit.group, 0, int(m_bars.size()) - 1);
        return QList<chart_kit::TooltipItem>{{war_evolution::tooltipText(m_bars[i]), Hub::text()}};
    });
    m_chart->setObjectName(QStringLiteral("war_evolution_chart"));
    body->addWidget(visual_analytics_widgets::chartBox(m_chart, height));
}

// The builder captures copies and not this card, so it doesn't depend on the card's state when the
// screen calls it.
void PlayerWarEvolutionBarCard::openFullscreen()
{
    Fields copy = m_fields;
    copy.fullscreen = true;
    const int wars = int(m_fields.wars.size());
    FullscreenWidgetScreen::open(
        this,
        [copy, wars](QSize size) {
            Fields f = copy;
            f.availableSize = QSizeF(size);
            auto *card = new PlayerWarEvolutionBarCard(f);
            card->setFixedWidth(war_evolution::fullscreenWidth(std::max(0, size.width()), wars));
            auto *scroll = new QScrollArea;
            scroll->setObjectName(QStringLiteral("war_evolution_strip"));
            scroll->setFrameShape(QFrame::NoFrame);
            scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            scroll->setWidget(card);
            scroll->viewport()->setAutoFillBackground(false);
            // Has to follow setWidget(), which switches the card's automatic background fill on.
            card->setAutoFillBackground(false);
            scroll->setFixedWidth(std::max(0, size.width()));
            // With the vertical bar off, the strip itself must be high enough for the whole card.
            scroll->setFixedHeight(card->sizeHint().height() + 16);
            return scroll;
        },
        warEvolutionTitle,
        [wars] { return QString::number(wars) + QLatin1Char(' ') + L10n::tr("Guerras", "Wars", "Guerras"); });
}
