/*
 * Draws attacks as dots by time and destruction, with a hover readout, and wraps the chart in a
 * card that can open a full-screen copy. The card joins both players' points to fit one scale,
 * turns the points into clamped dots and hands dots and scale to the chart, or shows a text when
 * there are none. The chart places dots through that scale for painting and hit-testing alike.
 * Dots go into the cached layer and the tooltip into the overlay, so a hover needs no new layer.
 * When a chart replaces an older one, animateFrom must be called while the old one still exists.
 */
#include "ui/analytics/scatter_card.h"

#include "core/l10n.h"
#include "platform/haptics.h"
#include "ui/analytics/visual_analytics_widgets.h"
#include "ui/capture/fullscreen_widget_screen.h"
#include "ui/charts/chart_kit.h"
#include "ui/components/hub_widgets.h"
#include "ui/design/animation.h"
#include "ui/design/hub.h"
#include "ui/widgets/color_mix.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/text_label.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Longest time a dot or a label can have, in seconds; longer attacks are held to it.
constexpr double kScatterMaxTime = 180;
constexpr int kScatterChangeMs = 150;
// The axis may run 5 s past the longest time, so a dot at 180 does not sit on the plot's right
// edge.
constexpr double kScatterTimeCap = 185;
constexpr int kScatterLeftTitle = 16;
constexpr int kScatterLeftLabels = 36;
constexpr int kScatterBottomLabels = 24;
constexpr int kScatterBottomTitle = 18;
// Farthest distance in pixels from a dot's centre at which the pointer still hits it.
constexpr qreal kScatterReach = 10;

// Passed as a function, not as a string, to both the card frame and the full-screen page.
QString scatterTitle()
{
    return L10n::tr("Desempenho Crítico: Tempo vs Destruição", "Critical Performance: Time vs Destruction",
                    "Rendimiento Crítico: Tiempo vs Destrucción");
}


} // namespace

// Fits the axes to the points, using the same limits as dots(): destruction 0..100, time 0..180.
// Without points the default scale stays.
ScatterScale ScatterScale::of(const QList<ScatterPoint> &points)
{
    ScatterScale s;
    if (points.isEmpty())
        return s;
    // The minima start at their upper limits and the maximum at 0, so the first point replaces
    // them or equals them.
    double dMin = 100;
    double tMin = kScatterMaxTime;
    double tMax = 0;
    for (const ScatterPoint &p : points) {
        dMin = std::min(dMin, std::clamp(p.destruction, 0.0, 100.0));
        const double t = std::clamp(p.durationSeconds, 0.0, kScatterMaxTime);
        tMin = std::min(tMin, t);
        tMax = std::max(tMax, t);
    }
    // At least 5 below the lowest value, then down to a ten: 87 gives 82, so the axis starts at
    // 80; its span of 20 then takes steps of 5.
    s.lowDestruction = std::max(0.0, std::floor((dMin - 5) / 10) * 10);
    const double dSpan = 100 - s.lowDestruction;
    s.destructionStep = dSpan <= 30 ? 5 : dSpan <= 60 ? 10 : 25;
    s.lowTime = std::max(0.0, std::floor((tMin - 10) / 10) * 10);
    s.highTime = std::min(kScatterTimeCap, std::ceil((tMax + 10) / 10) * 10);
    // Keeps at least 40 s across, so that a few close times do not fill the whole width. A lone 95
    // gives 80..110 and widens to 70..110. The second line matters when the low end stops at 0: a
    // lone 0 gives 0..10, and the high end moves up to 40.
    if (s.highTime - s.lowTime < 40) {
        s.lowTime = std::max(0.0, s.highTime - 40);
        s.highTime = std::min(kScatterTimeCap, s.lowTime + 40);
    }
    const double tSpan = s.highTime - s.lowTime;
    s.timeStep = tSpan <= 60 ? 10 : tSpan <= 120 ? 20 : 30;
    // Headroom above 100 for dots at full destruction, less than half a step: 102 with steps of 5,
    // 110 with steps of 25.
    s.highDestruction = 100 + 0.4 * s.destructionStep;
    return s;
}

namespace scatter_chart {

// The rival's dots follow the player's, which puts them on top when painted. A dot's index also
// matters later: animateFrom pairs old and new dots by it.
QList<Dot> dots(const QList<ScatterPoint> &points, const std::optional<QList<ScatterPoint>> &rival,
                const ScatterScale &scale)
{
    QList<Dot> out;
    auto add = [&](const ScatterPoint &p, bool isRival) {
        Dot d;
        // The low bound must not exceed 180; a scale from ScatterScale::of keeps to that, since
        // its low time is at most 145.
        d.time = std::clamp(p.durationSeconds, scale.lowTime, kScatterMaxTime);
        d.destruction = std::clamp(p.destruction, 0.0, 100.0);
        d.tier = p.stars >= 3 ? 3 : p.stars == 2 ? 2 : 0;
        d.rival = isRival;
        out.append(d);
    };
    for (const ScatterPoint &p : points)
        add(p, false);
    if (rival) {
        for (const ScatterPoint &p : *rival)
            add(p, true);
    }
    return out;
}

QColor tierColor(int tier)
{
    return tier >= 3 ? Hub::good() : tier == 2 ? Hub::info() : Hub::bad();
}

QString tooltipText(const Dot &dot)
{
    return QString::number(int(std::lround(dot.destruction))) + QStringLiteral("% · ") +
           QString::number(int(std::lround(dot.time))) + QLatin1Char('s');
}

int boxHeight(bool fullscreen, std::optional<QSizeF> available)
{
    return fullscreen ? int(hub_widgets::fullscreenChartHeight(available, 300, 190)) : 215;
}

} // namespace scatter_chart

ScatterChart::ScatterChart(QList<scatter_chart::Dot> dots, ScatterScale scale, bool duel, QWidget *parent)
    : CachedChart(parent), m_dots(std::move(dots)), m_scale(scale), m_duel(duel),
      m_change(new AnimationController(kScatterChangeMs, this))
{
    setMouseTracking(true);
    setObjectName(QStringLiteral("scatter_chart"));
    // A new chart starts at the end of a change, so its dots stand at their own places until
    // animateFrom is called.
    m_change->setValue(1);
    // The layer is painted again on each frame of a change.
    connect(m_change, &AnimationController::valueChanged, this, [this] { invalidateLayer(); });
}

// Copies the old positions, so the old chart is not needed afterwards. They come from drawnAt, so
// a chart replaced in mid-change hands over what is on screen and the dots do not jump. Old dots
// beyond this chart's count are dropped.
void ScatterChart::animateFrom(const ScatterChart &old)
{
    // Where the old chart draws its dots now, as fractions of its plot.
    const QRectF r = old.plot();
    QList<QPointF> from;
    for (int i = 0; i < old.m_dots.size(); ++i) {
        const QPointF at = old.drawnAt(i);
        // Fractions let charts of different sizes match: a dot halfway across the old plot starts
        // halfway across this one. A plot without area would divide by zero, so its dots start
        // from the middle.
        from.append(r.width() > 0 && r.height() > 0
                        ? QPointF((at.x() - r.left()) / r.width(), (at.y() - r.top()) / r.height())
                        : QPointF(0.5, 0.5));
    }
    m_from = std::move(from);
    m_change->setValue(0);
    m_change->animateTo(1, kScatterChangeMs, anim::Curve::linear);
    invalidateLayer();
}

qreal ScatterChart::change() const
{
    return m_change->value();
}

// Blends linearly from the stored start to the resting pixel: from x 100 to 200 at 0.25 gives 125.
// The index must be within m_dots; one beyond m_from has no start and stays at its resting place.
QPointF ScatterChart::drawnAt(int i) const
{
    const QPointF to = pixelOf(m_dots[i]);
    const qreal t = m_change->value();
    if (t >= 1 || i >= m_from.size())
        return to;
    const QRectF r = plot();
    // Fractions are turned into pixels on each call, so a resize during a change keeps the start
    // inside the plot.
    const QPointF from(r.left() + m_from[i].x() * r.width(), r.top() + m_from[i].y() * r.height());
    return from + (to - from) * t;
}

ScatterChart::~ScatterChart() = default;

// What is left after titles, labels and margins: a 400 × 215 widget gives a plot of 332 × 165 at
// (52, 8). Sizes stop at 0 in a widget too small for the margins.
QRectF ScatterChart::plot() const
{
    // 16 on the right: the last time label is centred on the plot's edge and needs half its width.
    return QRectF(kScatterLeftTitle + kScatterLeftLabels, 8, std::max(0, width() - kScatterLeftTitle - kScatterLeftLabels - 16),
                  std::max(0, height() - 8 - kScatterBottomLabels - kScatterBottomTitle));
}

// The resting pixel, whatever the state of a change. The scale must take the same ranges as the
// one in paintLayer, or dots and grid would drift apart.
QPointF ScatterChart::pixelOf(const scatter_chart::Dot &dot) const
{
    const chart_kit::Scale s{plot(), m_scale.lowTime, m_scale.highTime, m_scale.lowDestruction, m_scale.highDestruction};
    return s.map(dot.time, dot.destruction);
}

void ScatterChart::paintLayer(QPainter &p, QSizeF) const
{
    p.setRenderHint(QPainter::Antialiasing, true);
    const QRectF r = plot();
    const chart_kit::Scale s{r, m_scale.lowTime, m_scale.highTime, m_scale.lowDestruction, m_scale.highDestruction};
    QList<double> ys;
    // The small tolerance keeps a last tick that rounding would push just past the end.
    for (double v = m_scale.lowDestruction; v <= m_scale.highDestruction + 1e-9; v += m_scale.destructionStep)
        ys.append(v);
    QList<double> xs;
    for (double v = m_scale.lowTime; v <= m_scale.highTime + 1e-9; v += m_scale.timeStep)
        xs.append(v);
    const QColor grid = faded(Hub::outline(), 0.25);
    chart_kit::paintGrid(p, s, ys, {grid, 1, 4, 4}, xs, {grid, 1, 4, 4});
    chart_kit::paintFrame(p, r, Hub::outline(), 1);

    const TextStyle &label = Hub::body(12, Hub::textDim());
    p.setFont(label.font);
    p.setPen(label.color);
    for (const double v : ys) {
        // Steps do not always land on 100: from 30 by 25 the ticks are 30, 55, 80 and 105. The
        // last keeps its grid line but gets no label.
        if (v > 100)
            continue;
        p.drawText(QRectF(kScatterLeftTitle, s.mapY(v) - 8, kScatterLeftLabels - 4, 16), Qt::AlignRight | Qt::AlignVCenter,
                   QString::number(int(std::lround(v))) + QLatin1Char('%'));
    }
    for (const double v : xs) {
        // Likewise a tick in the last 5 s, such as 185, has a line and no label.
        if (v < m_scale.lowTime || v > kScatterMaxTime)
            continue;
        p.drawText(QRectF(s.mapX(v) - 22, r.bottom() + 4, 44, kScatterBottomLabels - 4), Qt::AlignHCenter | Qt::AlignTop,
                   QString::number(int(std::lround(v))) + QLatin1Char('s'));
    }
    const TextStyle &axis = Hub::body(11, Hub::textDim(), 600);
    p.setFont(axis.font);
    p.setPen(axis.color);
    p.drawText(QRectF(r.left(), r.bottom() + kScatterBottomLabels, r.width(), kScatterBottomTitle), Qt::AlignCenter,
               L10n::tr("Tempo de Ataque (Segundos)", "Attack Time (Seconds)", "Tiempo de Ataque (Segundos)"));
    p.save();
    // After the quarter turn the painter's x runs up the screen and its y to the right, so a box
    // centred on x = 0 reads upwards along the plot's height, in the 16 px strip at the left edge.
    p.translate(0, r.center().y());
    p.rotate(-90);
    p.drawText(QRectF(-r.height() / 2, 0, r.height(), kScatterLeftTitle), Qt::AlignCenter,
               L10n::tr("Destruição (%)", "Destruction (%)", "Destrucción (%)"));
    p.restore();

    const qreal t = m_change->value();
    for (int i = 0; i < m_dots.size(); ++i) {
        const scatter_chart::Dot &d = m_dots[i];
        const QPointF at = drawnAt(i);
        // A dot the old chart did not have grows in place.
        const qreal grow = t >= 1 || i < m_from.size() ? 1 : t;
        if (grow <= 0)
            continue;
        p.save();
        // Scales around the dot's centre; without the two translations the dot would slide in from
        // the widget's corner as it grows.
        p.translate(at);
        p.scale(grow, grow);
        p.translate(-at);
        const QColor fill = scatter_chart::tierColor(d.tier);
        p.setBrush(fill);
        // The fill shows the stars in each case; shape and outline tell the sides apart. The
        // accent ring appears only in a duel, otherwise a thin translucent black one.
        if (d.rival) {
            p.setPen(QPen(Hub::info(), 2.5));
            p.drawRect(QRectF(at.x() - 5.5, at.y() - 5.5, 11, 11));
        } else if (m_duel) {
            p.setPen(QPen(Hub::accent(), 2.5));
            p.drawEllipse(at, 6.5, 6.5);
        } else {
            p.setPen(QPen(QColor(0, 0, 0, int(255 * 0.54)), 1.5));
            p.drawEllipse(at, 6, 6);
        }
        p.restore();
    }
}

void ScatterChart::paintOverlay(QPainter &p, QSizeF size) const
{
    // The index is checked against the dots before use; without a hovered dot nothing is drawn.
    if (!m_hover || *m_hover >= m_dots.size())
        return;
    const scatter_chart::Dot &d = m_dots[*m_hover];
    chart_kit::TooltipStyle tip;
    tip.font = Hub::body(12, Hub::text(), 700).font;
    tip.fill = Hub::surfaceHi();
    tip.border = Hub::outline();
    tip.padding = 8;
    tip.paddingX = 16;
    tip.lift = 8 + 6;
    const QList<chart_kit::TooltipItem> items{{scatter_chart::tooltipText(d), Hub::text()}};
    const QRectF box = chart_kit::tooltipRect(items, tip, pixelOf(d), QRectF(QPointF(), size));
    chart_kit::paintTooltip(p, items, tip, box);
}

void ScatterChart::hoverAt(std::optional<QPointF> at)
{
    std::optional<int> hit;
    if (at) {
        qreal best = kScatterReach;
        // The last drawn dot wins among those in reach.
        for (int i = 0; i < m_dots.size(); ++i) {
            const QPointF d = pixelOf(m_dots[i]) - *at;
            const qreal dist = std::hypot(d.x(), d.y());
            // The reach shrinks to the nearest distance so far, and equal distances go to the
            // later dot: 6, 4 and 4 px pick the third.
            if (dist <= best) {
                best = dist;
                hit = i;
            }
        }
    }
    // Moving within the same dot neither clicks again nor repaints.
    if (hit == m_hover)
        return;
    if (hit)
        haptics::selectionClick();
    m_hover = hit;
    // Only the overlay reads m_hover, so the cached layer stays valid.
    update();
}

void ScatterChart::mouseMoveEvent(QMouseEvent *event)
{
    hoverAt(event->position());
    QWidget::mouseMoveEvent(event);
}

// Shows the tooltip on a press too, where no move came before, then ignores the event so that it
// goes on to the parent widget.
void ScatterChart::mousePressEvent(QMouseEvent *event)
{
    hoverAt(event->position());
    event->ignore();
}

void ScatterChart::leaveEvent(QEvent *event)
{
    hoverAt(std::nullopt);
    QWidget::leaveEvent(event);
}

// Builds the whole card once from its fields. Without any points it ends early with the text, and
// chart() stays null, which callers must check.
TimeVsDestructionScatterCard::TimeVsDestructionScatterCard(Fields fields, QWidget *parent)
    : QWidget(parent), m_fields(std::move(fields))
{
    setObjectName(QStringLiteral("scatter_card"));
    AnalyticsCard::Fields card;
    card.icon = QStringLiteral("scatter_plot");
    card.title = scatterTitle;
    card.fullscreen = m_fields.fullscreen;
    // The full-screen copy gets no maximize action, so it cannot open another page from itself.
    if (!m_fields.fullscreen)
        card.maximize = [this] { openFullscreen(); };
    AnalyticsCard *frame = AnalyticsCard::in(this, std::move(card));

    QVBoxLayout *body = frame->body();
    body->addSpacing(6);
    auto *legendBox = new QWidget;
    auto *legend = new FlowLayout(12, 4, legendBox);
    legend->addWidget(new LegendDot(Hub::good(), [] { return QStringLiteral("3★ (PT)"); }));
    legend->addWidget(new LegendDot(Hub::info(), [] { return L10n::tr("2★ (Seguro)", "2★ (Safe)", "2★ (Seguro)"); }));
    legend->addWidget(new LegendDot(Hub::bad(), [] { return QStringLiteral("1★ / Fail"); }));
    body->addWidget(legendBox);
    body->addSpacing(14);

    // The scale is fitted to both players together, so that their dots can be compared on the same
    // axes. A duel in which only one side has points still gets a chart.
    QList<ScatterPoint> all = m_fields.points;
    if (m_fields.rivalPoints)
        all += *m_fields.rivalPoints;
    const int height = scatter_chart::boxHeight(m_fields.fullscreen, m_fields.availableSize);
    if (all.isEmpty()) {
        auto *text = new TextLabel([] { return L10n::tr("Sem ataques registrados no período", "No attacks recorded in period",
                                                        "Sin ataques registrados en el período"); },
                                   []() -> const TextStyle & { return Hub::body(12, Hub::textDim()); });
        text->setAlignment(Qt::AlignCenter);
        text->setObjectName(QStringLiteral("scatter_empty"));
        body->addWidget(visual_analytics_widgets::chartBox(text, height));
        return;
    }
    const ScatterScale scale = ScatterScale::of(all);
    m_chart = new ScatterChart(scatter_chart::dots(m_fields.points, m_fields.rivalPoints, scale), scale,
                               m_fields.rivalPoints.has_value());
    body->addWidget(visual_analytics_widgets::chartBox(m_chart, height));
}

// In a duel the two names, "P1 vs P2" when both are unset; otherwise the number of attacks, such
// as "12 Attacks".
QString TimeVsDestructionScatterCard::fullscreenSubtitle() const
{
    if (m_fields.rivalPoints)
        return m_fields.subjectName.value_or(QStringLiteral("P1")) + QStringLiteral(" vs ") +
               m_fields.rivalLabel.value_or(QStringLiteral("P2"));
    return QString::number(m_fields.points.size()) + QLatin1Char(' ') + L10n::tr("Ataques", "Attacks", "Ataques");
}

void TimeVsDestructionScatterCard::openFullscreen()
{
    // The builder holds its own copy of the fields and does not refer back to this card. Each call
    // makes a new card for the size it is given.
    Fields copy = m_fields;
    copy.fullscreen = true;
    FullscreenWidgetScreen::open(
        this,
        [copy](QSize size) {
            Fields f = copy;
            f.availableSize = QSizeF(size);
            auto *card = new TimeVsDestructionScatterCard(f);
            card->setFixedWidth(std::max(0, size.width()));
            // The subtitle is worked out once, at opening, and the page gets that fixed text.
            return card;
        },
        scatterTitle, [sub = fullscreenSubtitle()] { return sub; });
}
