/*
 * Draws a radar of four war performance figures for the current period and, when there is one, the
 * previous period, with a legend, metric chips and a detail panel around it. The functions in
 * radar_model hold no state: they turn the values and the view (shown series, selected axis) into
 * axes, captions and visibility. The card owns the view; a tap on a legend item, a chip or a
 * plotted point changes it and ends in rebuild(), which renews just the parts that differ. The
 * chart receives axes and visibility through setState() and reports touched points through
 * onSelect. Changes are animated from what was on screen: the chart from its drawn values, the
 * panel from a picture of the old one.
 */
#include "ui/analytics/radar_card.h"

#include "core/l10n.h"
#include "platform/haptics.h"
#include "ui/analytics/visual_analytics_widgets.h"
#include "ui/capture/fullscreen_widget_screen.h"
#include "ui/components/hub_widgets.h"
#include "ui/design/animation.h"
#include "ui/design/hub.h"
#include "ui/design/icons.h"
#include "ui/design/ui_events.h"
#include "ui/widgets/color_mix.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/glyph_icon.h"
#include "ui/widgets/text_label.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Largest distance in pixels between the pointer and a plotted point that still counts as touching
// it.
constexpr qreal kRadarReach = 10;
// Height kept free beyond the titles' centres at top and bottom, so that half a title fits there.
constexpr qreal kRadarRoom = 18;
constexpr int kRadarChangeMs = 150;
constexpr int kRadarPanelFadeMs = 180;


QString radarTitle()
{
    return L10n::tr("Radar Comparativo de Competitividade", "Competitiveness Comparison Radar",
                    "Radar Comparativo de Competitividad");
}

// Empties a layout whose items are plain widgets. takeAt() hands over the layout item but not its
// widget, so the two are disposed of separately.
template <typename Layout>
void clearRadarLayout(Layout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // The deletion comes later, so without hiding it the old widget would stay on screen
            // beside its replacement until then.
            w->hide();
            // Deferred because rebuild() clears the legend while a tap on one of its items is
            // still running; deleting at once would destroy the widget under its own handler.
            w->deleteLater();
        }
        delete item;
    }
}

// A series' legend item: a square in its colour and the caption, struck through and faded when the
// series is hidden; inert without a tap action.
class RadarToggleLegend : public TapSurface {
public:
    RadarToggleLegend(QColor color, QString caption, bool visible, TapFn onTap)
        : TapSurface(std::move(onTap), 6), m_color(std::move(color)), m_caption(std::move(caption)), m_visible(visible)
    {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override
    {
        // Margin 4, square 10, gap 5, text, margin 4: a caption 100 wide gives 123. Captions are
        // capped at 220, and longer ones are elided when painted.
        const QFontMetricsF fm(Hub::body(11).font);
        return {int(std::ceil(4 + 10 + 5 + std::min(fm.horizontalAdvance(m_caption), 220.0) + 4)),
                int(std::ceil(fm.height() + 8))};
    }
    bool shown() const { return m_visible; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setOpacity(m_visible ? 1 : 0.4);
        p.setPen(Qt::NoPen);
        p.setBrush(m_color);
        p.drawRoundedRect(QRectF(4, height() / 2.0 - 5, 10, 10), 2, 2);
        QFont f = Hub::body(11).font;
        f.setStrikeOut(!m_visible);
        p.setFont(f);
        p.setPen(Hub::textDim());
        // The offsets mirror sizeHint(): 19 is 4 + 10 + 5, and 23 adds the right margin of 4.
        // Change both together, or captions that fit will be elided.
        const QRectF text(19, 0, width() - 23, height());
        p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(f).elidedText(m_caption, Qt::ElideRight, text.width()));
    }

private:
    QColor m_color;
    QString m_caption;
    bool m_visible;
};

// A change in percentage points: an arrow and the text on its tone.
class RadarDeltaPill : public QWidget {
public:
    explicit RadarDeltaPill(double d) : m_d(d) { setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed); }
    QSize sizeHint() const override
    {
        // Fixed parts add up to 30: 2 + 18 for the arrow, 2 as gap and 8 at the end. paintEvent()
        // uses the same figures, with the text from 22 and a width of width() - 30.
        const QFontMetricsF fm(Hub::title(11).font);
        return {int(std::ceil(2 + 18 + 2 + fm.horizontalAdvance(visual_analytics_widgets::fmtDelta(m_d)) + 8)), 22};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const int tone = radar_model::deltaTone(m_d);
        const QColor c = tone > 0 ? Hub::good() : tone < 0 ? Hub::bad() : Hub::textDim();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(Qt::NoPen);
        p.setBrush(faded(c, 0.14));
        p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        icons::paint(p, QRectF(2, 2, 18, 18),
                     tone > 0 ? QStringLiteral("arrow_upward") : tone < 0 ? QStringLiteral("arrow_downward")
                                                                   : QStringLiteral("remove"),
                     c, 18);
        p.setFont(Hub::title(11).font);
        p.setPen(c);
        p.drawText(QRectF(22, 0, width() - 30, height()), Qt::AlignLeft | Qt::AlignVCenter,
                   visual_analytics_widgets::fmtDelta(m_d));
    }

private:
    double m_d;
};

// The panel under the chips, on surfaceHi.
class RadarPanel : public QWidget {
public:
    RadarPanel()
    {
        setObjectName(QStringLiteral("radar_panel"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(Qt::NoPen);
        p.setBrush(Hub::surfaceHi());
        p.drawRoundedRect(QRectF(rect()), 14, 14);
    }
};

// The panel left behind, fading out over the new one while the panel changes.
class RadarPanelGhost : public QWidget {
public:
    explicit RadarPanelGhost(QWidget *parent) : QWidget(parent)
    {
        // The ghost lies over the new panel during the fade; clicks have to pass through it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }
    // Copies the panel's geometry, so the panel must have the same parent as the ghost and must
    // still be laid out when this is called.
    void start(QWidget &panel, QPixmap picture)
    {
        m_picture = std::move(picture);
        setGeometry(panel.geometry());
        raise();
        show();
    }
    void setOpacity(qreal opacity)
    {
        m_opacity = opacity;
        // At opacity 0 the ghost hides itself, which ends the fade without a separate finished
        // handler.
        setVisible(opacity > 0);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setOpacity(m_opacity);
        p.drawPixmap(0, 0, m_picture);
    }

private:
    QPixmap m_picture;
    qreal m_opacity = 1;
};

// The text is captured once, while the style is a function that the label can call again. A
// changed text needs a new label.
TextLabel *radarText(QString t, std::function<const TextStyle &()> style)
{
    return new TextLabel([t] { return t; }, std::move(style));
}

} // namespace

namespace radar_model {

// A previous period counts when its hit rate is given and at least one of hit rate and destruction
// is above 0. Hit rate 0 with destruction 12 counts; both 0, or a missing hit rate with
// destruction 50, does not.
bool hasPrev(const Values &v)
{
    return v.prevHitRate && (*v.prevHitRate > 0 || v.prevDestruction.value_or(0) > 0);
}

// An explicit flag wins over the figures. Otherwise safety alone is evidence only strictly between
// 0 and 100: with the other two at 0, safety 100 means no data and safety 80 means data.
bool hasData(const Values &v)
{
    if (v.hasData)
        return *v.hasData;
    return v.hitRate > 0 || v.destruction > 0 || (v.safety > 0 && v.safety < 100);
}

// The order is a contract: the position in this list is the axis index used by the chips, the
// selection and the chart, which places 0 at the top and goes on clockwise.
QList<RadarAxis> axes(const Values &v)
{
    const bool prev = hasPrev(v);
    // Without a usable previous period each axis gets no previous value, so later code can test
    // the axis alone. With one, a single axis may still lack its value.
    auto previous = [prev](const std::optional<double> &x) { return prev ? x : std::nullopt; };
    const QColor c = Hub::accent();
    return {
        {L10n::tr("Aproveitamento", "Star efficiency", "Aprovechamiento"),
         L10n::tr("Aproveitamento de estrelas", "Star efficiency", "Aprovechamiento de estrellas"),
         L10n::tr("Aproveitamento de estrelas: quanto das 3★ possíveis por ataque foi conquistado.",
                  "Star efficiency: how much of the possible 3★ per attack was earned.",
                  "Aprovechamiento de estrellas: cuánto de las 3★ posibles por ataque se consiguió."),
         QStringLiteral("track_changes"), c, v.hitRate, previous(v.prevHitRate)},
        {L10n::tr("Destruição", "Destruction", "Destrucción"), L10n::tr("Destruição", "Destruction", "Destrucción"),
         L10n::tr("Percentual médio de destruição das bases atacadas.",
                  "Average destruction percentage of the attacked bases.",
                  "Porcentaje medio de destrucción de las bases atacadas."),
         QStringLiteral("local_fire_department"), c, v.destruction, previous(v.prevDestruction)},
        {L10n::tr("Segurança", "Safety", "Seguridad"),
         L10n::tr("Segurança (Sem Fail)", "Safety (No Fail)", "Seguridad (Sin Fallo)"),
         L10n::tr("Percentual de ataques que não foram fail. Quanto maior, mais previsível é o resultado.",
                  "Share of attacks that were not a fail. The higher, the more predictable the result.",
                  "Porcentaje de ataques que no fueron fallo. Cuanto mayor, más predecible el resultado."),
         QStringLiteral("verified_user"), c, v.safety, previous(v.prevSafety)},
        {L10n::tr("Defesa", "Defense", "Defensa"), L10n::tr("Solidez Defensiva", "Defense Hold", "Solidez Defensiva"),
         L10n::tr("Quanto da base foi preservado na defesa (100% − destruição média sofrida).",
                  "How much of the base was preserved on defense (100% − average destruction taken).",
                  "Cuánto de la base se preservó en defensa (100% − destrucción media recibida)."),
         QStringLiteral("shield"), c, v.defense, previous(v.prevDefense)},
    };
}

bool previousVisible(const Values &v, const View &view)
{
    return hasPrev(v) && view.showPrevious;
}

// Falls back to the current series when the previous one cannot be seen, so at least one series is
// visible whatever the flags say.
bool currentVisible(const Values &v, const View &view)
{
    return view.showCurrent || !previousVisible(v, view);
}

// Flips one flag in a copy of the view, leaving the selected axis as it is. The last series that
// is on cannot be switched off: with current on and previous off, toggling current changes
// nothing.
View toggleSeries(const View &view, Series series)
{
    View out = view;
    if (series == Series::current) {
        // Switching on is allowed at any time; switching off needs the other series to be on.
        if (!view.showCurrent || view.showPrevious)
            out.showCurrent = !view.showCurrent;
    } else if (!view.showPrevious || view.showCurrent) {
        out.showPrevious = !view.showPrevious;
    }
    return out;
}

QString currentCaption(const Values &v)
{
    return v.currentLabel.value_or(L10n::tr("Período Atual", "Current Period", "Período Actual"));
}

QString previousCaption(const Values &v)
{
    return v.previousLabel.value_or(L10n::tr("Período Anterior", "Previous Period", "Período Anterior"));
}

// Rounds to the nearest whole number, halves away from zero: 61.2 gives 61% and 61.5 gives 62%.
QString percentText(double value)
{
    return QString::number(qint64(std::round(value))) + QLatin1Char('%');
}

// For drawing only; the texts keep the real value. A 0 is placed at 5% of the radius, so that the
// points do not all fall on the centre.
double plotted(double value)
{
    return std::clamp(value, 5.0, 100.0);
}

// Plain mean of the current values, unclamped: 60, 80, 90 and 50 give 280 / 4 = 70. An empty list
// gives 0 instead of a division by zero.
double index(const QList<RadarAxis> &axes)
{
    if (axes.isEmpty())
        return 0;
    double sum = 0;
    for (const RadarAxis &a : axes)
        sum += a.value;
    return sum / double(axes.size());
}

// Current index minus previous index, so 70 against 65 gives 5. There is none while the previous
// series is hidden.
std::optional<double> indexChange(const Values &v, const View &view, const QList<RadarAxis> &axes)
{
    if (!previousVisible(v, view) || axes.isEmpty())
        return std::nullopt;
    double sum = 0;
    for (const RadarAxis &a : axes) {
        // One missing value cancels the whole change, since a mean over fewer axes could not be
        // compared with the current index.
        if (!a.previous)
            return std::nullopt;
        sum += *a.previous;
    }
    return index(axes) - sum / double(axes.size());
}

// The number follows the visible series: with the current one hidden it is the previous value, or
// the current value if the axis has no previous one.
QString axisTitle(const RadarAxis &axis, bool currentShown)
{
    const double v = currentShown ? axis.value : axis.previous.value_or(axis.value);
    return axis.shortLabel + QLatin1Char('\n') + percentText(v);
}

std::optional<QString> fullscreenSubtitle(const Values &v)
{
    if (hasPrev(v))
        return currentCaption(v) + QStringLiteral(" vs ") + previousCaption(v);
    // The raw label, not currentCaption(): a card without a label gets no subtitle rather than the
    // default caption.
    return v.currentLabel;
}

// Differences of up to 0.05 points either way count as unchanged: 0.04 gives 0, 0.06 gives 1 and
// -0.06 gives -1.
int deltaTone(double d)
{
    return d > 0.05 ? 1 : d < -0.05 ? -1 : 0;
}

// The available size matters only in full screen; an embedded card has one of two fixed heights.
int chartHeight(bool fullscreen, bool fill, std::optional<QSizeF> available)
{
    if (fullscreen)
        return int(hub_widgets::fullscreenChartHeight(available, 330, 300, 330, 520));
    return fill ? 290 : 262;
}

} // namespace radar_model

RadarChart::RadarChart(QWidget *parent) : CachedChart(parent), m_change(new AnimationController(kRadarChangeMs, this))
{
    // Makes move events arrive with no button held, so hovering over a point selects its axis.
    setMouseTracking(true);
    setObjectName(QStringLiteral("radar_chart"));
    // 1 means that no change is running, so the drawn values are the target values from the start.
    m_change->setValue(1);
    // The layer is painted again on each frame of a change.
    connect(m_change, &AnimationController::valueChanged, this, [this] { invalidateLayer(); });
}

void RadarChart::setState(QList<RadarAxis> axes, bool currentShown, bool previousShown)
{
    // The first state is drawn at once; later ones move from what is drawn.
    if (!m_axes.isEmpty())
        animateFrom(*this);
    // Replaced only after animateFrom() has read the old axes and flags; in the other order the
    // chart would jump to the new values.
    m_axes = std::move(axes);
    m_current = currentShown;
    m_previous = previousShown;
    QStringList parts;
    for (const RadarAxis &a : m_axes)
        parts.append(a.title + QStringLiteral(": ") + radar_model::percentText(a.value));
    // The chart is painted, so its figures are offered as text here, with the current values even
    // while that series is hidden.
    setAccessibleName(parts.join(QStringLiteral(", ")));
    invalidateLayer();
}

QPointF RadarChart::centre() const
{
    return QPointF(width() / 2.0, height() / 2.0);
}

qreal RadarChart::radius() const
{
    // The axis titles stand at 1.2 × the radius, centred there, inside the free room above and below.
    const qreal byHeight = (height() / 2.0 - kRadarRoom) / 1.2;
    // The 80 leaves space for the side titles. At 400 × 262 the width allows (200 - 80) / 1.2 =
    // 100 and the height (131 - 18) / 1.2 = 94.2, so the radius is 94.2.
    const qreal byWidth = (width() / 2.0 - 80) / 1.2;
    // The lower limit keeps the radius positive when the widget is very small or has no size yet.
    return std::max(10.0, std::min(byHeight, byWidth));
}

// Starts a move from what the given chart shows now to this chart's own state. The other chart may
// be this one, as in setState(), which fixes the order of the steps.
void RadarChart::animateFrom(const RadarChart &old)
{
    if (old.m_axes.isEmpty())
        return;
    // What the old chart draws now, its own change included.
    Drawn from;
    for (int i = 0; i < old.m_axes.size(); ++i) {
        from.current.append(old.drawnValue(i, false));
        from.previous.append(old.drawnValue(i, true));
    }
    from.currentOpacity = old.seriesOpacity(false);
    from.previousOpacity = old.seriesOpacity(true);
    // Stored only once everything is read: when old is this chart, drawnValue() and
    // seriesOpacity() still need the former m_from.
    m_from = std::move(from);
    // Comes after the snapshot as well, because the values drawn in the middle of a change depend
    // on this progress.
    m_change->setValue(0);
    m_change->animateTo(1, kRadarChangeMs, anim::Curve::linear);
    invalidateLayer();
}

qreal RadarChart::change() const
{
    return m_change->value();
}

// Value to draw at this moment, within 5 to 100 because both ends are clamped: from 40 to 80,
// halfway gives 60. The axis must be a valid index; it is not checked here.
double RadarChart::drawnValue(int axis, bool previous) const
{
    const double to = previous ? m_axes[axis].previous.value_or(0) : m_axes[axis].value;
    const qreal t = m_change->value();
    const QList<double> &from = previous ? m_from.previous : m_from.current;
    // An axis the former state did not have has nothing to move from and appears at its target.
    if (t >= 1 || axis >= from.size())
        return radar_model::plotted(to);
    return anim::lerp(from[axis], radar_model::plotted(to), t);
}

// Fades a series in or out with the same progress as the values; one that stays visible goes from
// 1 to 1.
qreal RadarChart::seriesOpacity(bool previous) const
{
    const qreal to = (previous ? m_previous : m_current) ? 1 : 0;
    const qreal t = m_change->value();
    return t >= 1 ? to : anim::lerp(previous ? m_from.previousOpacity : m_from.currentOpacity, to, t);
}

// Where a point ends up once a change is over, not where it is drawn during one. An axis out of
// range gives the centre.
QPointF RadarChart::pointOf(int axis, bool previous) const
{
    if (axis < 0 || axis >= m_axes.size())
        return centre();
    const double v = previous ? m_axes[axis].previous.value_or(0) : m_axes[axis].value;
    const qreal r = radius() * radar_model::plotted(v) / 100.0;
    // Starts at the top; y grows downwards, so larger angles go clockwise. With four axes, index 1
    // has angle 0 and lies to the right.
    const qreal angle = -M_PI / 2 + axis * 2 * M_PI / m_axes.size();
    return centre() + QPointF(std::cos(angle) * r, std::sin(angle) * r);
}

void RadarChart::paintLayer(QPainter &p, QSizeF) const
{
    const int n = int(m_axes.size());
    // Fewer than three corners enclose no area, so nothing is drawn.
    if (n < 3)
        return;
    p.setRenderHint(QPainter::Antialiasing, true);
    const QPointF c = centre();
    const qreal r = radius();
    auto ring = [&](qreal fraction) {
        QPolygonF poly;
        for (int i = 0; i < n; ++i) {
            const qreal a = -M_PI / 2 + i * 2 * M_PI / n;
            poly.append(c + QPointF(std::cos(a), std::sin(a)) * r * fraction);
        }
        return poly;
    };
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(faded(Hub::outline(), 0.35), 1));
    p.drawPolygon(ring(0.5));
    p.setPen(QPen(faded(Hub::outline(), 0.30), 1));
    for (const QPointF &corner : ring(1))
        p.drawLine(c, corner);
    p.setPen(QPen(faded(Hub::outline(), 0.60), 1.5));
    p.drawPolygon(ring(1));

    auto series = [&](bool previous, const QColor &color, qreal fillOpacity, qreal width, qreal dot) {
        const qreal opacity = seriesOpacity(previous);
        // Tested by opacity and not by the flag, so that a series just switched off is still
        // painted while it fades.
        if (opacity <= 0)
            return;
        p.setOpacity(opacity);
        QPolygonF poly;
        for (int i = 0; i < n; ++i) {
            const qreal rr = r * drawnValue(i, previous) / 100.0;
            const qreal angle = -M_PI / 2 + i * 2 * M_PI / n;
            poly.append(c + QPointF(std::cos(angle) * rr, std::sin(angle) * rr));
        }
        p.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(faded(color, fillOpacity));
        p.drawPolygon(poly);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        for (const QPointF &pt : poly)
            p.drawEllipse(pt, dot, dot);
        // The other series and the titles use the same painter and must not inherit this opacity.
        p.setOpacity(1);
    };
    // The previous series goes first, so the current one lies on top where they overlap.
    series(true, Hub::info(), 0.20, 2.2, 4);
    series(false, Hub::accent(), 0.28, 2.6, 4.5);

    const TextStyle &st = Hub::body(12, Hub::textDim(), 700, 1.25);
    p.setFont(st.font);
    p.setPen(st.color);
    const QFontMetricsF fm(st.font);
    for (int i = 0; i < n; ++i) {
        const qreal a = -M_PI / 2 + i * 2 * M_PI / n;
        const QPointF at = c + QPointF(std::cos(a), std::sin(a)) * r * 1.2;
        const QString t = radar_model::axisTitle(m_axes[i], m_current);
        // Measures the two lines, label and number, so that the block can be placed around its
        // anchor point.
        const QRectF box = fm.boundingRect(QRectF(0, 0, 140, 100), Qt::AlignHCenter, t);
        QRectF place(at.x() - box.width() / 2, at.y() - box.height() / 2, box.width(), box.height());
        // Titles at the sides grow outwards instead of being centred, or they would cover the
        // radar. With four axes this concerns indexes 1 and 3, whose inner edge lies 10 pixels
        // inside the anchor.
        if (std::abs(std::cos(a)) > 0.5)
            place.moveLeft(std::cos(a) > 0 ? at.x() - 10 : at.x() - box.width() + 10);
        p.drawText(place, Qt::AlignHCenter, t);
    }
}

// Reports the first point within reach, current series before previous and lower index first. With
// a radius of 90 and all values 0 the points lie 4.5 from the centre, so a touch there selects
// axis 0.
void RadarChart::touch(QPointF at)
{
    for (const bool previous : {false, true}) {
        if ((previous && !m_previous) || (!previous && !m_current))
            continue;
        for (int i = 0; i < m_axes.size(); ++i) {
            const QPointF d = pointOf(i, previous) - at;
            if (std::hypot(d.x(), d.y()) <= kRadarReach) {
                if (onSelect)
                    onSelect(i);
                return;
            }
        }
    }
}

// Runs for each move, so the same axis may be reported many times in a row; the receiver has to
// ignore repeats, as select() does.
void RadarChart::mouseMoveEvent(QMouseEvent *event)
{
    touch(event->position());
    QWidget::mouseMoveEvent(event);
}

void RadarChart::mousePressEvent(QMouseEvent *event)
{
    touch(event->position());
}

void RadarChart::mouseReleaseEvent(QMouseEvent *event)
{
    touch(event->position());
}

CompetitivenessRadarCard::CompetitivenessRadarCard(Fields fields, QWidget *parent)
    : QWidget(parent), m_fields(std::move(fields))
{
    setObjectName(QStringLiteral("radar_card"));
    AnalyticsCard::Fields card;
    card.icon = QStringLiteral("radar");
    card.title = radarTitle;
    card.fullscreen = m_fields.fullscreen;
    card.fill = m_fields.fill;
    // Only the embedded card gets this action, so a full-screen copy cannot open another one.
    if (!m_fields.fullscreen)
        card.maximize = [this] { openFullscreen(); };
    AnalyticsCard *frame = AnalyticsCard::in(this, std::move(card));
    if (m_fields.fill)
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);

    QVBoxLayout *body = frame->body();
    body->addSpacing(8);
    m_legend = new QWidget;
    new FlowLayout(10, 2, m_legend);
    body->addWidget(m_legend);
    body->addSpacing(8);

    QList<QWidget *> parts;
    // Decided once, here. Without data neither the chart nor m_lower is created, and later code
    // tests m_chart to tell the two cases apart.
    if (radar_model::hasData(m_fields.values)) {
        m_chart = new RadarChart;
        m_chart->setFixedHeight(radar_model::chartHeight(m_fields.fullscreen, m_fields.fill, m_fields.fullscreenSize));
        m_chart->onSelect = [this](int axis) { select(axis); };
        m_lower = new QWidget;
        auto *lower = new QVBoxLayout(m_lower);
        lower->setContentsMargins(0, 8, 0, 0);
        lower->setSpacing(10);
        parts = {m_chart, m_lower};
    } else {
        QWidget *empty = visual_analytics_widgets::emptyState(
            QStringLiteral("radar"),
            visual_analytics_widgets::noWarData,
            m_fields.fullscreen ? 300 : 220, QStringLiteral("radar_empty"));
        parts = {empty};
    }
    for (QWidget *w : visual_analytics_widgets::fillBody(m_fields.fill, parts))
        body->addWidget(w, m_fields.fill ? 1 : 0);
    // The kept pictures show the old colours, and below the old language; dropping them makes the
    // next fade take a new one.
    connect(&UiEvents::instance(), &UiEvents::paletteChanged, this, [this] { m_pictures.clear(); });
    connect(&UiEvents::instance(), &UiEvents::languageChanged, this, [this] { m_pictures.clear(); });
    // Comes last because it fills the legend and the lower area created above.
    rebuild();
}

void CompetitivenessRadarCard::setView(const radar_model::View &view)
{
    if (view == m_view)
        return;
    m_view = view;
    rebuild();
}

// Changes the embedded chart's height in place, without a rebuild. A full-screen card keeps its
// own height.
void CompetitivenessRadarCard::setFill(bool fill)
{
    if (fill == m_fields.fill || m_fields.fullscreen)
        return;
    m_fields.fill = fill;
    if (m_chart)
        m_chart->setFixedHeight(radar_model::chartHeight(false, fill, std::nullopt));
}

// No axis means the overall panel. The early return also keeps the haptic click from repeating
// while the pointer moves within one point.
void CompetitivenessRadarCard::select(std::optional<int> axis)
{
    if (axis == m_view.selectedAxis)
        return;
    haptics::selectionClick();
    m_view.selectedAxis = axis;
    rebuild();
}

void CompetitivenessRadarCard::toggleSeries(radar_model::Series series)
{
    setView(radar_model::toggleSeries(m_view, series));
}

// Brings the widgets in line with m_view and can be called at any time after construction. Chips
// are made once, panels are made on first use and kept, and a change of the visible series
// discards the panels.
void CompetitivenessRadarCard::rebuild()
{
    using namespace radar_model;
    const Values &v = m_fields.values;
    const bool prev = hasPrev(v);
    const bool prevShown = previousVisible(v, m_view);
    const bool curShown = currentVisible(v, m_view);
    const QList<RadarAxis> list = axes(v);

    // The legend, the radar and the kept panels change only when a series shows or hides.
    const bool seriesChanged = !m_built || m_chartCurrent != curShown || m_chartPrevious != prevShown;
    if (seriesChanged) {
        auto *legend = static_cast<FlowLayout *>(m_legend->layout());
        clearRadarLayout(legend);
        // Without a previous period there is nothing to switch to, so the item gets an empty
        // action and does not react.
        auto *current = new RadarToggleLegend(Hub::accent(), currentCaption(v), curShown,
                                         prev ? TapSurface::TapFn([this] { toggleSeries(Series::current); }) : TapSurface::TapFn());
        current->setObjectName(QStringLiteral("radar_legend_current"));
        legend->addWidget(current);
        if (prev) {
            auto *previous = new RadarToggleLegend(Hub::info(), previousCaption(v), prevShown, [this] { toggleSeries(Series::previous); });
            previous->setObjectName(QStringLiteral("radar_legend_previous"));
            legend->addWidget(previous);
        }
    }
    // Recorded before the return below, so that a card without data does not renew its legend each
    // time.
    m_built = true;
    m_chartCurrent = curShown;
    m_chartPrevious = prevShown;
    if (!m_chart)
        return;
    auto *lower = static_cast<QVBoxLayout *>(m_lower->layout());
    // The radar itself shows no selection: it is painted again only when a series shows or hides.
    if (seriesChanged) {
        m_chart->setState(list, curShown, prevShown);
        // Must come before the panels are cleared: fadeOut() finds the picture's key in m_panels
        // and takes the picture from the living panel. The ghost then holds its own copy.
        if (m_panel && m_panel->isVisible())
            fadeOut(*m_panel);
        for (QWidget *kept : std::as_const(m_panels)) {
            lower->removeWidget(kept);
            kept->hide();
            kept->deleteLater();
        }
        // The overall panel shows its change only while the previous series is visible, so a kept
        // one would be out of date.
        m_panels.clear();
        m_pictures.clear();
        m_panel = nullptr;
    }

    if (m_chips.isEmpty()) {
        auto *chipBox = new QWidget;
        auto *chips = new FlowLayout(8, 8, chipBox);
        for (int i = 0; i < list.size(); ++i) {
            PillChip::Fields f;
            f.icon = list[i].icon;
            f.label = [label = list[i].shortLabel] { return label; };
            f.value = percentText(list[i].value);
            f.color = list[i].color;
            f.changeMs = 160;
            // A tap on the selected chip clears the selection: with 2 selected, chip 2 leads back
            // to the overall panel and chip 3 to axis 3.
            f.onTap = [this, i] { select(m_view.selectedAxis == i ? std::nullopt : std::optional<int>(i)); };
            auto *chip = new PillChip(std::move(f));
            chip->setObjectName(QStringLiteral("radar_chip_%1").arg(i));
            chips->addWidget(chip);
            m_chips.append(chip);
        }
        lower->addWidget(chipBox);
    }
    for (int i = 0; i < m_chips.size(); ++i)
        m_chips[i]->setSelected(m_view.selectedAxis == i);
    // An index past the last axis shows the overall panel instead of reading beyond the list.
    const bool overall = !m_view.selectedAxis || *m_view.selectedAxis >= list.size();
    m_panelKey = overall ? QStringLiteral("radar-overall") : QStringLiteral("radar-axis-") + list[*m_view.selectedAxis].shortLabel;
    // The wanted panel is already in place; going on would fade it out over itself.
    if (m_panel && m_panel == m_panels.value(m_panelKey))
        return;
    if (m_panel) {
        // A panel that is not on screen, for example before the card is first shown, is exchanged
        // without a fade.
        if (m_panel->isVisible())
            fadeOut(*m_panel);
        // Taken out of the layout and hidden but not deleted: it stays in m_panels for the next
        // time this axis is chosen.
        lower->removeWidget(m_panel);
        m_panel->hide();
    }
    if (QWidget *kept = m_panels.value(m_panelKey)) {
        lower->addWidget(kept);
        kept->show();
        m_panel = kept;
        if (m_ghost)
            m_ghost->raise();
        return;
    }

    auto *panel = new RadarPanel;
    auto *box = new QVBoxLayout(panel);
    box->setContentsMargins(12, 12, 12, 12);
    box->setSpacing(2);
    if (overall) {
        auto *row = new QHBoxLayout;
        row->setSpacing(10);
        // Uses the current values even while only the previous series is visible.
        auto *number = radarText(QString::number(qint64(std::round(index(list)))),
                            []() -> const TextStyle & { return Hub::number(30, Hub::accent()); });
        number->setObjectName(QStringLiteral("radar_index"));
        row->addWidget(number, 0, Qt::AlignVCenter);
        auto *column = new QVBoxLayout;
        column->setSpacing(2);
        column->addWidget(radarText(L10n::tr("Índice de Competitividade", "Competitiveness Index", "Índice de Competitividad"),
                               []() -> const TextStyle & { return Hub::title(12); }));
        column->addWidget(radarText(L10n::tr("Média dos 4 eixos. Toque num ponto do radar ou numa métrica para ver detalhes.",
                                        "Average of the 4 axes. Tap a radar point or a metric for details.",
                                        "Promedio de los 4 ejes. Toca un punto del radar o una métrica para ver detalles."),
                               []() -> const TextStyle & { return Hub::body(11, Hub::textDim()); }));
        row->addLayout(column, 1);
        if (const std::optional<double> d = indexChange(v, m_view, list)) {
            auto *pill = new RadarDeltaPill(*d);
            pill->setObjectName(QStringLiteral("radar_index_change"));
            row->addWidget(pill, 0, Qt::AlignVCenter);
        }
        box->addLayout(row);
    } else {
        const RadarAxis &a = list[*m_view.selectedAxis];
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(new GlyphIcon(a.icon, 18, [c = a.color] { return c; }));
        row->addWidget(radarText(a.title, []() -> const TextStyle & { return Hub::title(13); }), 1);
        row->addWidget(radarText(percentText(a.value), [c = a.color]() -> const TextStyle & { return Hub::number(22, c); }));
        box->addLayout(row);
        box->addWidget(radarText(a.description, []() -> const TextStyle & { return Hub::body(11, Hub::textDim(), 500, 1.3); }));
        // Depends on the previous value alone and not on the legend, so the comparison stays when
        // the previous series is hidden.
        if (prev && a.previous) {
            box->addSpacing(8);
            auto *line = new QHBoxLayout;
            auto *previous = radarText(L10n::tr("Anterior", "Previous", "Anterior") + QStringLiteral(": ") + percentText(*a.previous),
                                  []() -> const TextStyle & { return Hub::body(11, Hub::info()); });
            previous->setObjectName(QStringLiteral("radar_axis_previous"));
            line->addWidget(previous);
            line->addStretch(1);
            // Subtracts the exact values, not the rounded texts: 61.2 against 58.4 reads 61% and
            // 58%, but the change is 2.8.
            line->addWidget(new RadarDeltaPill(a.value - *a.previous));
            box->addLayout(line);
        }
    }
    lower->addWidget(panel);
    m_panel = panel;
    m_panels.insert(m_panelKey, panel);
    // The new panel became a child of m_lower after the ghost and so lies above it; the fading
    // picture has to come back to the top.
    if (m_ghost)
        m_ghost->raise();
}

// Lays a picture of the panel over the lower area and fades it out. The panel must still be in
// m_panels and in its place, so callers do this before removing or hiding it.
void CompetitivenessRadarCard::fadeOut(QWidget &panel)
{
    // The ghost and its animation are created on the first change and then reused; a new fade
    // simply replaces a running one.
    if (!m_ghost) {
        m_ghost = new RadarPanelGhost(m_lower);
        m_panelFade = new AnimationController(kRadarPanelFadeMs, this);
        m_panelFade->setValue(1);
        connect(m_panelFade, &AnimationController::valueChanged, m_ghost,
                [this](qreal t) { static_cast<RadarPanelGhost *>(m_ghost)->setOpacity(1 - t); });
    }
    // A panel looks the same each time it leaves: its picture is taken once per size and look.
    QPixmap &picture = m_pictures[m_panels.key(&panel)];
    // A first use finds a null picture. Sizes are compared in logical pixels, and the pixel ratio
    // separately, since a move to another screen can change the ratio while the size stays.
    if (picture.isNull() || picture.deviceIndependentSize().toSize() != panel.size() ||
        picture.devicePixelRatio() != panel.devicePixelRatioF())
        picture = panel.grab();
    static_cast<RadarPanelGhost *>(m_ghost)->start(panel, picture);
    // The last fade may have left the ghost at opacity 0; progress 0 makes it opaque again through
    // the connection above.
    m_panelFade->setValue(0);
    m_panelFade->animateTo(1, kRadarPanelFadeMs, anim::Curve::linear);
}

// Progress of the panel change; 1 means finished, also when there has been no fade yet.
qreal CompetitivenessRadarCard::panelFade() const
{
    return m_panelFade ? m_panelFade->value() : 1;
}

// Opens a second card built from a copy of the fields. The selection and the hidden series belong
// to m_view and are not passed on.
void CompetitivenessRadarCard::openFullscreen()
{
    Fields copy = m_fields;
    copy.fullscreen = true;
    copy.fill = false;
    const std::optional<QString> subtitle = radar_model::fullscreenSubtitle(m_fields.values);
    FullscreenWidgetScreen::open(
        this,
        [copy](QSize size) {
            // Works on its own copy, so the builder depends on nothing in this card and can be
            // called again with another size; chartHeight() uses that size.
            Fields f = copy;
            f.fullscreenSize = QSizeF(size);
            return visual_analytics_widgets::centred(new CompetitivenessRadarCard(f), size, 560);
        },
        radarTitle, subtitle ? std::function<QString()>([s = *subtitle] { return s; }) : std::function<QString()>());
}
