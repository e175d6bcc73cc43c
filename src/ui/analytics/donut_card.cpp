/*
 * Draws how attacks divide into three star results as a ring, and ties it to chips and an
 * explanation box. The chart turns pointer events into hover and tap callbacks; the card stores
 * the hovered and the pinned slice and, in refresh(), sends the resulting active slice to the
 * ring, the chips and the box. The resting ring lies in a cached layer, while the active slice,
 * the titles and the centre label are painted over it. Two controllers run apart from each other:
 * one moves the slices to new counts, the other blends between active slices. Without attacks the
 * card shows a placeholder and has no chart.
 */
#include "ui/analytics/donut_card.h"

#include "core/l10n.h"
#include "platform/haptics.h"
#include "ui/analytics/visual_analytics_widgets.h"
#include "ui/capture/fullscreen_widget_screen.h"
#include "ui/components/hub_widgets.h"
#include "ui/design/animation.h"
#include "ui/design/hub.h"
#include "ui/widgets/color_mix.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/glyph_icon.h"
#include "ui/widgets/text_label.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The gap between slices is measured in pixels along the middle of the ring; sections() turns it
// into degrees.
constexpr qreal kSliceGap = 4;
constexpr qreal kActiveSliceGrow = 8;
// Opacity of the resting ring while a slice is active, so that the highlighted slice stands out.
constexpr qreal kDimmed = 0.35;
constexpr int kDonutChangeMs = 150;


QString donutTitle()
{
    return L10n::tr("Distribuição de Estrelas", "Star Distribution", "Distribución de Estrellas");
}

// The shared order of slices. Sections, chips and explanation texts all follow it by position, so
// reordering it also means reordering the text list in the card's constructor.
const QList<StarSlice> &donutSlices()
{
    static const QList<StarSlice> all{StarSlice::three, StarSlice::two, StarSlice::fail};
    return all;
}

// Halves round away from zero, so 66.5 gives "67%". Shares are rounded one by one and need not add
// up to 100: three equal slices read 33% each.
QString roundedShare(double v)
{
    return QString::number(qint64(std::round(v))) + QLatin1Char('%');
}

// The explanation box: surfaceHi at 60 % behind a border in outline, or the active slice's colour.
// Its texts (the summary, then one per slice) are stacked: the box is as tall as the tallest, so
// that a hover changes what it shows without laying the card out again.
class DonutInfoBox : public QWidget {
public:
    // The position in the list is the index showText() expects, with the summary at 0.
    explicit DonutInfoBox(const QList<TextLabel *> &texts)
    {
        setObjectName(QStringLiteral("donut_info"));
        auto *box = new QVBoxLayout(this);
        box->setContentsMargins(12, 12, 12, 12);
        m_stack = new QStackedLayout;
        for (TextLabel *t : texts)
            m_stack->addWidget(t);
        box->addLayout(m_stack);
    }
    void showText(int index) { m_stack->setCurrentIndex(index); }
    // Without a colour the border falls back to the outline colour when painted.
    void setBorder(std::optional<QColor> c)
    {
        m_border = std::move(c);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(QPen(faded(m_border.value_or(Hub::outline()), 0.5), 1));
        p.setBrush(faded(Hub::surfaceHi(), 0.6));
        // The inset of half a pixel centres the 1 px border line on whole pixels and keeps it
        // inside the widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    }

private:
    QStackedLayout *m_stack = nullptr;
    std::optional<QColor> m_border;
};

} // namespace

namespace donut_model {

// The final 0 covers a value that matches none of the enumerators.
qint64 count(const Counts &c, StarSlice s)
{
    switch (s) {
    case StarSlice::three:
        return c.three;
    case StarSlice::two:
        return c.two;
    case StarSlice::fail:
        return c.fail;
    }
    return 0;
}

// A total below 1 gives 0 rather than a division by zero. For counts of 12, 5 and 3 the shares are
// 60, 25 and 15.
double share(const Counts &c, StarSlice s)
{
    const qint64 total = c.total();
    return total < 1 ? 0 : double(count(c, s)) / double(total) * 100;
}

// Leaves out slices without attacks, so the accessible text doesn't list them.
QList<StarSlice> drawn(const Counts &c)
{
    QList<StarSlice> out;
    for (const StarSlice s : donutSlices()) {
        if (count(c, s) > 0)
            out.append(s);
    }
    return out;
}

QString label(StarSlice s)
{
    switch (s) {
    case StarSlice::three:
        return QStringLiteral("3★");
    case StarSlice::two:
        return QStringLiteral("2★");
    case StarSlice::fail:
        return QStringLiteral("1★/Fail");
    }
    return {};
}

// Fixed key used in object names and centreKey(); label() supplies the text for display.
QString name(StarSlice s)
{
    switch (s) {
    case StarSlice::three:
        return QStringLiteral("three");
    case StarSlice::two:
        return QStringLiteral("two");
    case StarSlice::fail:
        return QStringLiteral("fail");
    }
    return {};
}

QColor color(StarSlice s)
{
    return s == StarSlice::three ? Hub::good() : s == StarSlice::two ? Hub::info() : Hub::bad();
}

QString description(StarSlice s)
{
    switch (s) {
    case StarSlice::three:
        return L10n::tr("Ataques perfeitos: destruição total da base.", "Perfect attacks: full base destruction.",
                        "Ataques perfectos: destrucción total de la base.");
    case StarSlice::two:
        return L10n::tr("Ataques seguros: boa parte da base derrubada, sem chegar às 3★.",
                        "Safe attacks: most of the base destroyed, short of 3★.",
                        "Ataques seguros: gran parte de la base destruida, sin llegar a 3★.");
    case StarSlice::fail:
        return L10n::tr("Ataques abaixo do esperado: 1★ ou menos.", "Below-expectation attacks: 1★ or less.",
                        "Ataques por debajo de lo esperado: 1★ o menos.");
    }
    return {};
}

// The limit is tested before rounding: 6.9 gets no title although it would round to 7%. This keeps
// text off slices too narrow to hold it.
std::optional<QString> ringTitle(const Counts &c, StarSlice s)
{
    const double v = share(c, s);
    if (v < 7)
        return std::nullopt;
    return roundedShare(v);
}

// The second figure includes the first: counts of 12, 5 and 3 give a 3★ rate of 60.0% and a safe
// rate of 60 + 25 = 85.0%.
QString summary(const Counts &c)
{
    const double three = share(c, StarSlice::three);
    const double safe = three + share(c, StarSlice::two);
    return L10n::tr("Taxa de 3★", "3★ rate", "Tasa de 3★") + QStringLiteral(": ") + QString::number(three, 'f', 1) +
           QStringLiteral("%  ·  ") + L10n::tr("Seguros (2★+)", "Safe (2★+)", "Seguros (2★+)") + QStringLiteral(": ") +
           QString::number(safe, 'f', 1) + QStringLiteral("%\n") +
           L10n::tr("Toque numa fatia ou na legenda para detalhar.", "Tap a slice or the legend for details.",
                    "Toca una porción o la leyenda para ver detalles.");
}

// For counts of 12, 5 and 3 this starts with "3★: 12 (60%), 2★: 5 (25%)".
QString accessibleText(const Counts &c)
{
    QStringList parts;
    for (const StarSlice s : drawn(c))
        parts.append(label(s) + QStringLiteral(": ") + QString::number(count(c, s)) + QStringLiteral(" (") +
                     roundedShare(share(c, s)) + QLatin1Char(')'));
    return parts.join(QStringLiteral(", "));
}

// A hovered slice hides the pinned one for as long as the hover lasts; after that the pin shows
// again.
std::optional<StarSlice> active(std::optional<StarSlice> hovered, std::optional<StarSlice> pinned)
{
    return hovered ? hovered : pinned;
}

int chartHeight(bool fullscreen, std::optional<QSizeF> available)
{
    return fullscreen ? int(hub_widgets::fullscreenChartHeight(available, 260, 200, 260, 440)) : 205;
}

} // namespace donut_model

// Both controllers start at 1, meaning finished, so the first picture shows the final counts
// without a transition. The values are set before the signals are connected, so nothing is
// repainted during construction.
DonutChart::DonutChart(donut_model::Counts counts, bool fullscreen, qreal scale, QWidget *parent)
    : CachedChart(parent), m_counts(counts), m_fromCounts(counts), m_fullscreen(fullscreen), m_scale(scale),
      m_change(new AnimationController(kDonutChangeMs, this)), m_switch(new AnimationController(kDonutChangeMs, this))
{
    // Without tracking, move events would arrive only while a button is held, and hovering would
    // not work.
    setMouseTracking(true);
    setObjectName(QStringLiteral("donut_chart"));
    setAccessibleName(donut_model::accessibleText(m_counts));
    m_change->setValue(1);
    m_switch->setValue(1);
    // New counts move the sections: the layer is painted again on each frame of the change.
    connect(m_change, &AnimationController::valueChanged, this, [this] { invalidateLayer(); });
    // A change of the active slice repaints the ring only, not the chart's whole width.
    connect(m_switch, &AnimationController::valueChanged, this, [this] { update(ringRect()); });
}

// Serves both as the area repainted on a switch and as the box of the kept pictures, so whatever
// those paint must fit inside it. The cut to rect() applies when the widget is smaller than the
// ring.
QRect DonutChart::ringRect() const
{
    // The grown slice and its 2 px border; the centre label and the ring titles lie inside.
    const qreal reach = hole() + ring() + kActiveSliceGrow + 2;
    const QPointF c(width() / 2.0, height() / 2.0);
    return QRectF(c.x() - reach, c.y() - reach, 2 * reach, 2 * reach).toAlignedRect().intersected(rect());
}

// animateFrom() has to receive the old counts before they are overwritten, or there would be
// nothing to move from.
void DonutChart::setCounts(donut_model::Counts counts)
{
    animateFrom(m_counts);
    m_counts = counts;
    setAccessibleName(donut_model::accessibleText(m_counts));
    invalidateLayer();
}

void DonutChart::animateFrom(donut_model::Counts from)
{
    m_fromCounts = from;
    // Back to 0 before the run to 1, so that a change arriving during another starts a full
    // transition again.
    m_change->setValue(0);
    m_change->animateTo(1, kDonutChangeMs, anim::Curve::linear);
    invalidateLayer();
}

// An unchanged slice returns early; otherwise each call would restart the blend. The old slice is
// stored first because the overlay fades it out while the new one appears.
void DonutChart::setActive(std::optional<StarSlice> active)
{
    if (active == m_active)
        return;
    m_fromActive = m_active;
    m_active = active;
    m_switch->setValue(0);
    m_switch->animateTo(1, kDonutChangeMs, anim::Curve::linear);
    update(ringRect());
}

qreal DonutChart::change() const
{
    return m_change->value();
}

qreal DonutChart::switchProgress() const
{
    return m_switch->value();
}

// Going from no slice to one, the opacity falls from 1 to 0.35 and is 0.675 halfway. Between two
// slices both ends are 0.35, so the ring stays evenly dimmed.
qreal DonutChart::layerOpacity() const
{
    return anim::lerp(m_fromActive ? kDimmed : 1, m_active ? kDimmed : 1, m_switch->value());
}

// Angles are degrees clockwise from the top. At rest, counts of 12, 5 and 3 sweep 216, 90 and 54
// degrees, starting at 0, 216 and 306 before the gaps are taken off.
QList<DonutChart::Section> DonutChart::sections() const
{
    // Each slice's share moves from the old counts to the new ones.
    const qreal t = m_change->value();
    const qreal fromTotal = qreal(m_fromCounts.total());
    const qreal toTotal = qreal(m_counts.total());
    QList<std::pair<StarSlice, qreal>> shares;
    for (const StarSlice s : donutSlices()) {
        const qreal from = fromTotal > 0 ? qreal(donut_model::count(m_fromCounts, s)) / fromTotal : 0;
        const qreal to = toTotal > 0 ? qreal(donut_model::count(m_counts, s)) / toTotal : 0;
        // At the end the target is taken as it is, so no rounding from the interpolation remains
        // and a slice that went to 0 drops out.
        const qreal v = t >= 1 ? to : anim::lerp(from, to, t);
        if (v > 0)
            shares.append({s, v});
    }
    // Coming from empty counts, the shares add up to t rather than 1. Dividing by the sum keeps
    // the ring closed during the whole change.
    qreal sum = 0;
    for (const auto &sh : shares)
        sum += sh.second;
    QList<Section> out;
    if (shares.isEmpty() || sum <= 0)
        return out;
    const qreal mid = hole() + ring() / 2;
    // Arc length over radius gives radians, converted to degrees: with a middle radius of 60, 4 /
    // 60 is about 3.8 degrees. A single slice gets no gap and closes the circle.
    const qreal gap = shares.size() > 1 ? kSliceGap / mid * 180 / M_PI : 0;
    qreal start = 0;
    for (const auto &[slice, share] : shares) {
        const qreal sweep = 360 * share / sum;
        // Half the gap comes off each end. A slice narrower than the gap ends up with a sweep of
        // 0, yet start still advances by the full sweep, so the following slices keep their
        // places.
        out.append({slice, start + gap / 2, std::max(0.0, sweep - gap)});
        start += sweep;
    }
    return out;
}

// The middle of a slice, halfway across the ring, where its title goes. A slice that isn't drawn
// gives the centre of the chart.
QPointF DonutChart::pointIn(StarSlice s) const
{
    const QPointF c(width() / 2.0, height() / 2.0);
    for (const Section &sec : sections()) {
        if (sec.slice != s)
            continue;
        // Sections count from the top, while cosine and sine count from three o'clock, hence the
        // 90 degrees. With y pointing down, growing angles already run clockwise.
        const qreal rad = (sec.start + sec.sweep / 2 - 90) * M_PI / 180;
        const qreal r = hole() + ring() / 2;
        return c + QPointF(std::cos(rad), std::sin(rad)) * r;
    }
    return c;
}

std::optional<StarSlice> DonutChart::sliceAt(QPointF at) const
{
    const QPointF c(width() / 2.0, height() / 2.0);
    const QPointF d = at - c;
    const qreal dist = std::hypot(d.x(), d.y());
    // The outer limit includes the growth for each slice, active or not, so a slice doesn't lose
    // the pointer at its edge while it grows or shrinks.
    if (dist < hole() || dist > hole() + ring() + kActiveSliceGrow)
        return std::nullopt;
    // Clockwise from the top.
    qreal deg = std::atan2(d.y(), d.x()) * 180 / M_PI + 90;
    // The angle lies between −90 and 270 at this point. Up and to the left, atan2 gives −135,
    // which becomes −45 and then 315.
    if (deg < 0)
        deg += 360;
    // A point in the gap between two slices matches no section and gives no slice.
    for (const Section &sec : sections()) {
        if (deg >= sec.start && deg <= sec.start + sec.sweep)
            return sec.slice;
    }
    return std::nullopt;
}

// grow runs from 0, the resting size, to 1, the full extra radius; the inner edge stays put.
void DonutChart::paintSlice(QPainter &p, QPointF c, const Section &sec, qreal grow) const
{
    const qreal outer = hole() + ring() + grow * kActiveSliceGrow;
    QPainterPath path;
    const QRectF outerBox(c.x() - outer, c.y() - outer, 2 * outer, 2 * outer);
    const QRectF innerBox(c.x() - hole(), c.y() - hole(), 2 * hole(), 2 * hole());
    // Qt's angles run counter-clockwise from three o'clock.
    const qreal qtStart = 90 - sec.start;
    // Traces the outer edge clockwise, hence the negative sweep, then returns along the inner
    // edge. arcTo() joins the two arcs with a straight side, and closing the path adds the other.
    path.arcMoveTo(outerBox, qtStart);
    path.arcTo(outerBox, qtStart, -sec.sweep);
    path.arcTo(innerBox, qtStart - sec.sweep, sec.sweep);
    path.closeSubpath();
    p.setBrush(donut_model::color(sec.slice));
    p.setPen(grow > 0 ? QPen(faded(Hub::text(), 0.85), 2) : Qt::NoPen);
    p.drawPath(path);
}

// Paints each slice at its resting size, the active one included; paintOverlay() draws the
// highlighted version on top.
void DonutChart::paintLayer(QPainter &p, QSizeF size) const
{
    p.setRenderHint(QPainter::Antialiasing, true);
    const QPointF c(size.width() / 2, size.height() / 2);
    for (const Section &sec : sections())
        paintSlice(p, c, sec, 0);
}

// Keeps what paint draws as a picture the size of box, under a key made of the layer generation
// and the box position. The translation lets callers go on using widget coordinates: a box at (50,
// 10) moves the point (50, 10) to the picture's origin.
template <typename PaintFn>
void DonutChart::paintKept(QPainter &p, Picture &picture, const QRect &box, PaintFn &&paint) const
{
    picture.paint(p, QRectF(box), paintRatio(p), {layerGeneration(), box.topLeft()},
                  [&](QPainter &layer, QSizeF) {
                      layer.setRenderHint(QPainter::Antialiasing, true);
                      layer.translate(-box.topLeft());
                      paint(layer);
                  });
}

void DonutChart::paintActiveSlice(QPainter &p, QPointF c, const Section &sec, qreal opacity, qreal grow) const
{
    if (opacity <= 0)
        return;
    // A fully grown, opaque slice is the resting state and looks the same on each repaint, so it
    // is kept, one picture per slice. In between, each frame differs and is painted directly.
    if (opacity >= 1 && grow >= 1) {
        paintKept(p, m_slicePictures[std::size_t(sec.slice)], ringRect(),
                  [&](QPainter &layer) { paintSlice(layer, c, sec, 1); });
        return;
    }
    p.setOpacity(opacity);
    paintSlice(p, c, sec, grow);
    // The painter is shared with the titles and the centre label, so its opacity is restored.
    p.setOpacity(1);
}

// Percentages come from the current counts, while positions follow the moving sections; during a
// change the final figures travel with their slices.
void DonutChart::paintTitles(QPainter &p, const QList<Section> &sections) const
{
    p.setFont(Hub::title(12).font);
    for (const Section &sec : sections) {
        if (const std::optional<QString> title = donut_model::ringTitle(m_counts, sec.slice)) {
            const QPointF at = pointIn(sec.slice);
            p.setPen(sec.slice == StarSlice::fail ? Qt::white : Qt::black);
            p.drawText(QRectF(at.x() - 30, at.y() - 10, 60, 20), Qt::AlignCenter, *title);
        }
    }
}

// The order matters: slices first, then the titles, which a highlighted slice would otherwise
// cover, then the centre label.
void DonutChart::paintOverlay(QPainter &p, QSizeF size) const
{
    p.setRenderHint(QPainter::Antialiasing, true);
    const QPointF c(size.width() / 2, size.height() / 2);
    const qreal t = m_switch->value();
    const QList<Section> all = sections();
    // The slice left fades and shrinks; the new one grows (and fades in over another active one).
    for (const Section &sec : all) {
        // A quarter of the way from one slice to another, the old one has opacity and growth 0.75
        // and the new one 0.25. With no slice active before, the new one is opaque from the start
        // and just grows.
        if (t < 1 && m_fromActive == sec.slice && m_active != sec.slice)
            paintActiveSlice(p, c, sec, 1 - t, 1 - t);
        else if (m_active == sec.slice)
            paintActiveSlice(p, c, sec, m_fromActive ? t : 1, t);
    }
    const QRect ring = ringRect();
    paintKept(p, m_titlesPicture, ring, [&](QPainter &layer) { paintTitles(layer, all); });
    // The centre label cross-fades between the old key and the new one.
    const auto centre = [&](std::optional<StarSlice> active, qreal opacity) {
        if (opacity <= 0)
            return;
        p.setOpacity(opacity);
        // Picture 0 is the total; each slice uses its enum value plus 1.
        paintKept(p, m_centrePictures[active ? std::size_t(*active) + 1 : 0], ring,
                  [&](QPainter &layer) { paintCentre(layer, c, active); });
        p.setOpacity(1);
    };
    // Without a switch in progress the label is drawn once at full opacity; during one, the two
    // opacities add up to 1.
    const bool fading = t < 1 && m_fromActive != m_active;
    if (fading)
        centre(m_fromActive, 1 - t);
    centre(m_active, fading ? t : 1);
}

// Both states have two lines around the centre: the upper text sits on a line a few pixels below
// the middle and the lower text hangs from 4 px below it. In full screen the box and the number
// grow with the scale; at 1.5 the box is 112 × 1.5 = 168.
void DonutChart::paintCentre(QPainter &p, QPointF c, std::optional<StarSlice> active) const
{
    const qreal box = (m_fullscreen ? 112 * m_scale : 92);
    const QRectF centre(c.x() - box / 2, c.y() - box / 2, box, box);
    if (!active) {
        const TextStyle &n = Hub::number(m_fullscreen ? 24 * m_scale : 20);
        p.setFont(n.font);
        p.setPen(n.color);
        p.drawText(centre.adjusted(0, 0, 0, -box / 2 + 6), Qt::AlignHCenter | Qt::AlignBottom,
                   QString::number(m_counts.total()));
        const TextStyle &cap = Hub::caption(Hub::textDim());
        p.setFont(cap.font);
        p.setPen(cap.color);
        p.drawText(centre.adjusted(0, box / 2 + 4, 0, 0), Qt::AlignHCenter | Qt::AlignTop,
                   L10n::tr("Ataques", "Attacks", "Ataques"));
    } else {
        const StarSlice s = *active;
        const TextStyle &n = Hub::number(m_fullscreen ? 22 * m_scale : 18, donut_model::color(s));
        p.setFont(n.font);
        p.setPen(n.color);
        p.drawText(centre.adjusted(0, 0, 0, -box / 2 + 4), Qt::AlignHCenter | Qt::AlignBottom, donut_model::label(s));
        const TextStyle &t = Hub::title(11);
        p.setFont(t.font);
        p.setPen(t.color);
        p.drawText(centre.adjusted(0, box / 2 + 4, 0, 0), Qt::AlignHCenter | Qt::AlignTop,
                   QString::number(donut_model::count(m_counts, s)) + QStringLiteral(" · ") +
                       QString::number(donut_model::share(m_counts, s), 'f', 1) + QLatin1Char('%'));
    }
}

void DonutChart::mouseMoveEvent(QMouseEvent *event)
{
    if (onHover)
        onHover(sliceAt(event->position()));
    QWidget::mouseMoveEvent(event);
}

// Also reports a hover, so that a touch, which sends no moves beforehand, highlights the slice at
// once. The base class isn't called, as it would ignore the event and the release might go
// elsewhere.
void DonutChart::mousePressEvent(QMouseEvent *event)
{
    m_pressed = true;
    if (onHover)
        onHover(sliceAt(event->position()));
}

// A tap needs a press on this widget and a release over a slice, not necessarily the slice first
// pressed. Any other release ends the hover.
void DonutChart::mouseReleaseEvent(QMouseEvent *event)
{
    const bool wasPressed = m_pressed;
    m_pressed = false;
    const std::optional<StarSlice> s = sliceAt(event->position());
    if (wasPressed && s && onTap)
        onTap(*s);
    else if (onHover)
        onHover(std::nullopt);
}

// Dropping the press means a release that follows isn't taken for a tap.
void DonutChart::leaveEvent(QEvent *event)
{
    m_pressed = false;
    if (onHover)
        onHover(std::nullopt);
    QWidget::leaveEvent(event);
}

// Builds either the placeholder or the column of ring, chips and explanation. The chips aren't
// made here but by the refresh() at the end, which also sets the first state of ring and box.
StarDistributionDonutCard::StarDistributionDonutCard(Fields fields, QWidget *parent)
    : QWidget(parent), m_fields(std::move(fields))
{
    setObjectName(QStringLiteral("donut_card"));
    AnalyticsCard::Fields card;
    card.icon = QStringLiteral("donut_large");
    card.iconSize = 18;
    card.title = donutTitle;
    card.fullscreen = m_fields.fullscreen;
    card.fill = m_fields.fill;
    if (!m_fields.fullscreen)
        card.maximize = [this] { openFullscreen(); };
    AnalyticsCard *frame = AnalyticsCard::in(this, std::move(card));
    if (m_fields.fill)
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    QVBoxLayout *body = frame->body();
    body->addSpacing(12);

    QList<QWidget *> parts;
    // In this case m_chart stays null, and refresh() relies on that to leave early.
    if (m_fields.counts.total() == 0) {
        QWidget *empty = visual_analytics_widgets::emptyState(
            QStringLiteral("pie_chart_outline"),
            visual_analytics_widgets::noWarData,
            195, QStringLiteral("donut_empty"));
        parts = {empty};
    } else {
        const int h = donut_model::chartHeight(m_fields.fullscreen, m_fields.fullscreenSize);
        // The full-screen scale is relative to a height of 260, so 390 gives 1.5. The divisor is a
        // floating-point number because an integer division would drop the fraction.
        m_chart = new DonutChart(m_fields.counts, m_fields.fullscreen, m_fields.fullscreen ? h / 260.0 : 1);
        m_chart->setFixedHeight(h);
        m_chart->onHover = [this](std::optional<StarSlice> s) { setHovered(s); };
        m_chart->onTap = [this](StarSlice s) {
            // The hover is cleared directly, as togglePinned() refreshes anyway. If it stayed, it
            // would outrank the pin, and a tap that releases a pinned slice would show no change.
            m_hovered.reset();
            togglePinned(s);
        };
        m_chipBox = new QWidget;
        new FlowLayout(8, 8, m_chipBox);
        // The summary, then each slice's description; the labels break lines at line separators.
        QList<TextLabel *> texts;
        // Summary first, then the slices in the order of donutSlices(); refresh() computes the
        // text index from that order.
        const QList<std::optional<StarSlice>> shown{std::nullopt, StarSlice::three, StarSlice::two, StarSlice::fail};
        for (const std::optional<StarSlice> &s : shown) {
            auto *text = new TextLabel(
                [s, counts = m_fields.counts] {
                    return (s ? donut_model::description(*s) : donut_model::summary(counts))
                        .replace(QLatin1Char('\n'), QChar::LineSeparator);
                },
                []() -> const TextStyle & { return Hub::body(11, Hub::textDim(), 500, 1.35); });
            text->setObjectName(QStringLiteral("donut_info_text"));
            texts.append(text);
        }
        auto *info = new DonutInfoBox(texts);
        m_info = info;
        auto *column = new QWidget;
        auto *box = new QVBoxLayout(column);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(0);
        box->addWidget(m_chart);
        box->addSpacing(8);
        box->addWidget(m_chipBox);
        box->addSpacing(10);
        box->addWidget(info);
        parts = {column};
    }
    for (QWidget *w : visual_analytics_widgets::fillBody(m_fields.fill, parts))
        body->addWidget(w, m_fields.fill ? 1 : 0);
    refresh();
}

// Names the content of the centre label, such as "donut-three" for an active slice or
// "donut-total" without one.
QString StarDistributionDonutCard::centreKey() const
{
    const std::optional<StarSlice> a = activeSlice();
    return a ? QStringLiteral("donut-") + donut_model::name(*a) : QStringLiteral("donut-total");
}

QString StarDistributionDonutCard::infoText() const
{
    const std::optional<StarSlice> a = activeSlice();
    return a ? donut_model::description(*a) : donut_model::summary(m_fields.counts);
}

// Tapping the pinned slice releases it, tapping another moves the pin there.
void StarDistributionDonutCard::togglePinned(StarSlice s)
{
    haptics::selectionClick();
    m_pinned = m_pinned == s ? std::nullopt : std::optional<StarSlice>(s);
    refresh();
}

// Pointer moves call this constantly, so the early return keeps one slice from clicking and
// refreshing again and again. Leaving a slice for empty space refreshes without a click.
void StarDistributionDonutCard::setHovered(std::optional<StarSlice> s)
{
    if (s == m_hovered)
        return;
    if (s)
        haptics::selectionClick();
    m_hovered = s;
    refresh();
}

// Sets the pin outright, without the toggle and the haptic click of a tap.
void StarDistributionDonutCard::setPinned(std::optional<StarSlice> s)
{
    if (s == m_pinned)
        return;
    m_pinned = s;
    refresh();
}

// Brings ring, chips and explanation in line with the active slice. Each change of hover or pin
// has to end here, or the three would show different slices.
void StarDistributionDonutCard::refresh()
{
    if (!m_chart)
        return;
    const std::optional<StarSlice> a = activeSlice();
    m_chart->setActive(a);
    auto *flow = static_cast<FlowLayout *>(m_chipBox->layout());
    // The chips are made on the first call and kept; later calls change just their selection,
    // since the counts stay the same for the life of the card.
    if (m_chips.isEmpty()) {
        for (const StarSlice s : donutSlices()) {
            const qint64 n = donut_model::count(m_fields.counts, s);
            PillChip::Fields f;
            f.label = [s] { return donut_model::label(s); };
            f.value = QString::number(n);
            f.note = roundedShare(donut_model::share(m_fields.counts, s));
            f.color = donut_model::color(s);
            f.dimmed = n < 1;
            f.changeMs = 160;
            // A slice without attacks keeps its chip, dimmed and without a tap handler, as there
            // is nothing on the ring to highlight.
            if (n >= 1)
                f.onTap = [this, s] { togglePinned(s); };
            auto *chip = new PillChip(std::move(f));
            chip->setObjectName(QStringLiteral("donut_chip_") + donut_model::name(s));
            flow->addWidget(chip);
            m_chips.append(chip);
        }
    }
    // Chip i belongs to slice i of donutSlices(). With no active slice the comparison is false for
    // each chip, which clears them all.
    for (int i = 0; i < m_chips.size(); ++i)
        m_chips[i]->setSelected(a == donutSlices()[i]);
    if (m_info) {
        auto *info = static_cast<DonutInfoBox *>(m_info);
        // Text 0 is the summary, so a slice's text sits one past its position in the order: the
        // second slice shows text 2.
        info->showText(a ? int(donutSlices().indexOf(*a)) + 1 : 0);
        info->setBorder(a ? std::optional<QColor>(donut_model::color(*a)) : std::nullopt);
    }
}

// The hover and the pin aren't part of the fields, so the larger card opens on the summary.
// Filling is switched off for the copy because its height follows the offered size instead.
void StarDistributionDonutCard::openFullscreen()
{
    Fields copy = m_fields;
    copy.fullscreen = true;
    copy.fill = false;
    const qint64 total = m_fields.counts.total();
    FullscreenWidgetScreen::open(
        this,
        [copy](QSize size) {
            Fields f = copy;
            f.fullscreenSize = QSizeF(size);
            return visual_analytics_widgets::centred(new StarDistributionDonutCard(f), size, 560);
        },
        donutTitle,
        [total] { return QString::number(total) + QLatin1Char(' ') + L10n::tr("Ataques Analisados", "Analyzed Attacks", "Ataques Analizados"); });
}
