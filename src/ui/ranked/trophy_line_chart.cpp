/*
 * Draws trophies against the days of a cycle as a line chart and lets the user pin values, zoom
 * and pan. The painters are free functions that take a rectangle, the data and the zoom; they and
 * the hit test get their geometry from layoutTrophyChart and TrophyChartLayout::map, so drawing
 * and touching agree on positions. The widget turns mouse input into touch events or a new zoom,
 * then asks for a repaint. A pin is a pair of indices into the list from visibleSeries, so code
 * that reads pins has to use that same filtered list. The background layer is cached, and new
 * data, colours or language must invalidate it before the next paint.
 */
#include "ui/ranked/trophy_line_chart.h"

#include "core/l10n.h"
#include "ui/design/animation.h"
#include "ui/design/focus_ring.h"
#include "ui/design/hub.h"
#include "ui/design/ui_events.h"
#include "ui/widgets/color_mix.h"
#include "ui/design/icons.h"
#include "services/ranked/ranked_formats.h"
#include "ui/widgets/keyboard_focus.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSet>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <functional>

namespace ranked_league_screen {

namespace {

// Logical pixels. The value labels take the left band and the day labels the bottom band; the axis
// title needs one more text line under that, so a chart 480 wide has a plot 436 wide.
constexpr qreal kLeftBand = 44;
constexpr qreal kBottomBand = 22;
constexpr qreal kLabelGap = 4;
constexpr qreal kButtonSide = 36;
constexpr qreal kButtonGap = 6;
constexpr qreal kTooltipPadding = 8;


// One line of text without a layout object: the chart draws many short labels every frame.
void line(QPainter &p, const QRectF &rect, const TextStyle &style, const QColor &color, const QString &text,
          Qt::Alignment align)
{
    // The font and pen stay changed afterwards, so a caller sets its own pen before it draws the
    // next shape.
    p.setFont(style.font);
    p.setPen(color);
    p.drawText(rect, int(align) | Qt::TextSingleLine, text);
}

qreal advance(const TextStyle &style, const QString &text)
{
    return QFontMetricsF(style.font).horizontalAdvance(text);
}

QString emptyText()
{
    return L10n::tr("Sem batalhas ranqueadas neste ciclo ainda.", "No ranked battles in this cycle yet.",
                    "Aún no hay batallas competitivas en este ciclo.");
}

// One square zoom button over the plot: surfaceHi at 0.92, 10-px corners, a 20-px accent icon.
class ZoomButton : public QAbstractButton {
public:
    // The tip is a function and not a string, so that the text can be asked for again in the new
    // language. It has to be stored before the body runs, because retranslate() calls it at once.
    ZoomButton(const QString &icon, std::function<QString()> tip, QWidget *parent)
        : QAbstractButton(parent), m_icon(icon), m_tip(std::move(tip))
    {
        setFixedSize(int(kButtonSide), int(kButtonSide));
        setCursor(Qt::PointingHandCursor);
        // Reached with the Tab key only: a click on the button does not take the focus.
        setFocusPolicy(Qt::TabFocus);
        retranslate();
    }
    void retranslate()
    {
        setToolTip(m_tip());
        setAccessibleName(m_tip());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(faded(Hub::surfaceHi(), 0.92));
        p.drawRoundedRect(QRectF(rect()), 10, 10);
        icons::paint(p, QRectF(rect()), m_icon, Hub::accent(), 20);
        if (m_focus->ringShown())
            focus_ring::paint(p, QRectF(rect()), 10);
    }
    void changeEvent(QEvent *e) override
    {
        if (e->type() == QEvent::LanguageChange)
            retranslate();
        QAbstractButton::changeEvent(e);
    }

private:
    KeyboardFocus *m_focus = new KeyboardFocus(this);
    QString m_icon;
    std::function<QString()> m_tip;
};

} // namespace

QPointF TrophyChartLayout::unzoomed(double x, double y) const
{
    // Day 0 is the left edge and day `days` the right one; y is turned over because pixels grow
    // downwards. With a plot of 400 × 200, 8 days and a range of 0 to 5000, day 2 at 1250 trophies
    // gives (100, 150). The result counts from the plot's corner, and a range without height
    // divides by 1 instead of 0.
    const double span = range.top - range.bottom;
    const double px = plot.width() * x / double(days);
    const double py = plot.height() * (1 - (y - range.bottom) / (span > 0 ? span : 1));
    return {px, py};
}

QPointF TrophyChartLayout::map(double x, double y) const
{
    // Scale and shift act in plot pixels, before the plot's corner is added. With sx = 2 and tx =
    // -100, a point 100 px into the plot stays at 100 and one at 150 moves to 200.
    const QPointF u = unzoomed(x, y);
    return {plot.left() + zoom.sx * u.x() + zoom.tx, plot.top() + zoom.sy * u.y() + zoom.ty};
}

QList<ChartSeries> visibleSeries(const QList<ChartSeries> &series)
{
    QList<ChartSeries> out;
    // Dropping empty series shifts the indices: of A, an empty B and C, bar 1 is C. It also
    // guarantees the painters a last point to put a dot on.
    for (const ChartSeries &s : series) {
        if (!s.points.isEmpty())
            out.append(s);
    }
    return out;
}

TrophyChartLayout layoutTrophyChart(const QRectF &rect, const TrophyChartData &data, const ZoomTransform &zoom)
{
    TrophyChartLayout l;
    l.days = axisDays(data.days);
    l.zoom = zoom;
    QList<qint64> values;
    for (const ChartSeries &s : data.series) {
        for (const ChartPoint &pt : s.points)
            values.append(pt.y);
    }
    // Cut values count for the range like points do, so a cut above every line still has a say in
    // the axis.
    for (const ChartCut &c : data.cuts)
        values.append(c.trophies);
    l.range = trophyRange(values);
    const qreal title = Hub::body(10).lineSpacing();
    // Both sizes stop at 0, so a rectangle smaller than the bands gives an empty plot and not a
    // negative one.
    l.plot = QRectF(rect.left() + kLeftBand, rect.top(), std::max(0.0, rect.width() - kLeftBand),
                    std::max(0.0, rect.height() - kBottomBand - title));
    l.leftBand = QRectF(rect.left(), rect.top(), kLeftBand, l.plot.height());
    l.bottomBand = QRectF(l.plot.left(), l.plot.bottom(), l.plot.width(), kBottomBand);
    l.axisTitle = QRectF(l.plot.left(), l.bottomBand.bottom(), l.plot.width(), title);
    return l;
}

QList<Pin> touchedAt(const TrophyChartLayout &layout, const QList<ChartSeries> &visible, qreal px)
{
    QList<Pin> out;
    // Distances are measured after the zoom, so the radius is the same on screen at any scale, and
    // height plays no part. Each series gives at most one pin, in series order.
    for (int bar = 0; bar < visible.size(); ++bar) {
        int best = -1;
        qreal bestDistance = TrophyLineChart::kTouchRadius;
        const QList<ChartPoint> &points = visible[bar].points;
        for (int spot = 0; spot < points.size(); ++spot) {
            const qreal d = std::fabs(layout.map(points[spot].x, double(points[spot].y)).x() - px);
            // A distance of exactly 28 px still counts, and on a tie the later point wins: with
            // points at 100 and 140, a touch at 120 picks the one at 140.
            if (d <= bestDistance) {
                bestDistance = d;
                best = spot;
            }
        }
        if (best >= 0)
            out.append(Pin{bar, best});
    }
    return out;
}

QStringList tooltipLines(const QList<ChartSeries> &visible, const QList<Pin> &pins)
{
    QStringList out;
    for (const Pin &pin : pins) {
        // Pins can outlive their points: setData keeps them while the number of series is the
        // same, so spot 6 may remain when a line now has five points. Such a pin is skipped, not
        // moved to another point.
        if (pin.bar < 0 || pin.bar >= visible.size() || pin.spot < 0 || pin.spot >= visible[pin.bar].points.size())
            continue;
        const ChartPoint &pt = visible[pin.bar].points[pin.spot];
        out.append(visible[pin.bar].label + QStringLiteral(" · ") + placeText(pt.x) + QStringLiteral(": ") +
                   num(double(pt.y)));
    }
    return out;
}

QList<std::pair<double, QString>> valueLabels(const ValueRange &range)
{
    QList<std::pair<double, QString>> out;
    // A step of 0 or less would keep the loop below from ever reaching the top.
    if (range.step <= 0)
        return out;
    QSet<QString> seen;
    bool clash = false;
    // The margin of a thousandth of a step absorbs rounding from the repeated additions, so the
    // top gets no label. For 0 to 5000 in steps of 1000 the labels are 0 to 4000, while the grid,
    // with the margin added instead, also has a line at 5000.
    for (double v = range.bottom; v < range.top - range.step / 1000; v += range.step) {
        const QString text = compactNumber(v);
        // Two steps may shorten to the same text. One such pair switches every label to the full
        // number, so the axis does not mix the two forms.
        clash = clash || seen.contains(text);
        seen.insert(text);
        out.append({v, text});
    }
    if (clash) {
        for (auto &[v, text] : out)
            text = num(v);
    }
    return out;
}

void paintTrophyChartBase(QPainter &p, const QRectF &rect, const TrophyChartData &data, const ZoomTransform &zoom)
{
    const QList<ChartSeries> visible = visibleSeries(data.series);
    // Cut lines alone do not bring up the chart: without a single point the notice takes the whole
    // rectangle, with no axes.
    if (visible.isEmpty()) {
        drawText(p, rect, Hub::body(12, Hub::textDim()), emptyText(), Qt::AlignCenter);
        return;
    }
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const TrophyChartLayout l = layoutTrophyChart(rect, data, zoom);
    const TextStyle &axis = Hub::body(10);

    // Grid.
    p.save();
    // Zoomed lines would otherwise run across the label bands. The clip ends with the inner
    // restore, since the labels are drawn outside the plot.
    p.setClipRect(l.plot);
    p.setPen(QPen(faded(Hub::outline(), 0.6), 1));
    for (double v = l.range.bottom; v <= l.range.top + l.range.step / 1000; v += l.range.step) {
        const qreal y = l.map(0, v).y();
        p.drawLine(QPointF(l.plot.left(), y), QPointF(l.plot.right(), y));
    }
    const int interval = dayGridInterval(l.days);
    p.setPen(QPen(faded(Hub::outline(), 0.35), 1));
    // Starts at the first interval, so day 0 has no line of its own: an interval of 7 over 28 days
    // gives lines at 7, 14, 21 and 28.
    for (int d = interval; d <= l.days; d += interval) {
        const qreal x = l.map(d, 0).x();
        p.drawLine(QPointF(x, l.plot.top()), QPointF(x, l.plot.bottom()));
    }
    p.restore();

    // Axis labels.
    for (const auto &[v, text] : valueLabels(l.range)) {
        const qreal y = l.map(0, v).y();
        // No clip protects the label band, so labels that the zoom has moved out of the plot are
        // dropped here. One pixel of slack keeps those right on the edge.
        if (y < l.plot.top() - 1 || y > l.plot.bottom() + 1)
            continue;
        line(p, QRectF(l.leftBand.left(), y - 8, kLeftBand - 6, 16), axis, axis.color, text,
             Qt::AlignRight | Qt::AlignVCenter);
    }
    for (int d = interval; d <= l.days; d += interval) {
        const QString text = dayLabel(d);
        const qreal x = l.map(d, 0).x();
        if (text.isEmpty() || x < l.plot.left() - 1 || x > l.plot.right() + 1)
            continue;
        // The last label stays inside the chart.
        const qreal cx = std::min(x, rect.right() - advance(axis, text) / 2 - 1);
        line(p, QRectF(cx - 20, l.bottomBand.top() + kLabelGap, 40, kBottomBand - kLabelGap), axis, axis.color, text,
             Qt::AlignHCenter | Qt::AlignTop);
    }
    line(p, l.axisTitle, axis, axis.color, L10n::tr("Dia do ciclo", "Cycle day", "Día del ciclo"), Qt::AlignCenter);

    // Series, then cut lines over them, clipped to the plot.
    p.save();
    p.setClipRect(l.plot);
    // The highlight picks series by colour, alpha included, and not by index. Series that share
    // the colour stand out together, and without a highlight every series counts as emphasised.
    auto emphasised = [&](const ChartSeries &s) { return !data.highlight || s.color.rgba() == data.highlight->rgba(); };
    for (const ChartSeries &s : visible) {
        const QColor colour = emphasised(s) ? s.color : faded(s.color, 0.18);
        const qreal width = !data.highlight ? 2 : (emphasised(s) ? 3.6 : 1.6);
        QPen pen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        // Qt measures dashes in pen widths, so dividing by the width keeps the pattern at 6 and 4
        // px: at a width of 3.6, 6 / 3.6 comes out as 6 px again.
        if (s.dashed)
            pen.setDashPattern({6 / width, 4 / width});
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        QPainterPath path;
        for (int i = 0; i < s.points.size(); ++i) {
            const QPointF at = l.map(s.points[i].x, double(s.points[i].y));
            i == 0 ? path.moveTo(at) : path.lineTo(at);
        }
        p.drawPath(path);
    }
    // A second pass, so that no line is drawn over another line's end dot. Dashed and faded series
    // get no dot.
    for (const ChartSeries &s : visible) {
        if (s.dashed || !emphasised(s))
            continue;
        const QPointF at = l.map(s.points.last().x, double(s.points.last().y));
        p.setPen(QPen(Hub::surface(), 2));
        p.setBrush(s.color);
        p.drawEllipse(at, 4, 4);
    }
    for (const ChartCut &c : data.cuts) {
        const qreal y = l.map(0, double(c.trophies)).y();
        QPen pen(c.color, 1.5, Qt::SolidLine, Qt::FlatCap);
        pen.setDashPattern({5 / 1.5, 4 / 1.5});
        p.setPen(pen);
        p.drawLine(QPointF(l.plot.left(), y), QPointF(l.plot.right(), y));
        const TextStyle &st = Hub::title(12);
        const qreal h = st.lineSpacing();
        // The label stands just above its line: with the line at y = 100 and a text height of 16,
        // the box runs from 82 to 98.
        line(p, QRectF(l.plot.left() + 6, y - h - 2, advance(st, c.label) + 2, h), st, c.color, c.label,
             Qt::AlignLeft | Qt::AlignBottom);
    }

    p.restore();
    p.restore();
}

void paintTrophyChartPins(QPainter &p, const QRectF &rect, const TrophyChartData &data, const QList<Pin> &pins,
                          const ZoomTransform &zoom)
{
    if (pins.isEmpty())
        return;
    const QList<ChartSeries> visible = visibleSeries(data.series);
    if (visible.isEmpty())
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const TrophyChartLayout l = layoutTrophyChart(rect, data, zoom);
    p.save();
    p.setClipRect(l.plot);

    // Pins: a guide line and a ringed dot on each valid pin.
    QList<QPointF> pinned;
    // The validity test is the same as in tooltipLines, so `pinned` has one position for each line
    // of the tooltip and pinned.first() exists whenever there is a line. Change the two together.
    for (const Pin &pin : pins) {
        if (pin.bar < 0 || pin.bar >= visible.size() || pin.spot < 0 || pin.spot >= visible[pin.bar].points.size())
            continue;
        const ChartSeries &s = visible[pin.bar];
        const QPointF at = l.map(s.points[pin.spot].x, double(s.points[pin.spot].y));
        p.setPen(QPen(faded(s.color, 0.5), 1, Qt::DashLine));
        p.drawLine(QPointF(at.x(), at.y()), QPointF(at.x(), l.plot.bottom()));
        p.setPen(QPen(Hub::surface(), 2));
        p.setBrush(s.color);
        p.drawEllipse(at, 5, 5);
        pinned.append(at);
    }
    // Ends the clip: the tooltip may lie over the axis bands.
    p.restore();

    // The tooltip: one line per valid pin, kept inside the chart.
    const QStringList lines = tooltipLines(visible, pins);
    if (!lines.isEmpty()) {
        const TextStyle &st = Hub::body(12, Hub::text(), 500);
        const QString bullet = QStringLiteral("● ");
        const qreal bulletWidth = advance(st, bullet);
        qreal w = 0;
        for (const QString &text : lines)
            w = std::max(w, advance(st, text));
        const qreal lineHeight = st.lineSpacing();
        const QSizeF box(w + bulletWidth + 2 * kTooltipPadding, lineHeight * lines.size() + 2 * kTooltipPadding);
        const QPointF anchor = pinned.first();
        // The box goes 12 px to the right of the first valid pin and flips to the left if it would
        // stick out. With a right edge at 480, a box of 150 and a pin at 400, 412 + 150 is too
        // far, so x becomes 238.
        qreal x = anchor.x() + 12;
        if (x + box.width() > rect.right())
            x = anchor.x() - 12 - box.width();
        // The inner max keeps the upper bound from falling under the lower one when the box is
        // wider than the chart, which std::clamp does not allow. The box then starts at the left
        // edge.
        x = std::clamp(x, rect.left(), std::max(rect.left(), rect.right() - box.width()));
        qreal y = std::clamp(anchor.y() - box.height() / 2, rect.top(), std::max(rect.top(), rect.bottom() - box.height()));
        const QRectF r(QPointF(x, y), box);
        p.setPen(QPen(Hub::outline(), 1));
        p.setBrush(Hub::surfaceHi());
        p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        // Counts valid pins only, because `lines` has no entry for a skipped one; advancing it for
        // each pin would pair texts with the wrong colours.
        int row = 0;
        const QList<ChartSeries> shown = visible;
        for (const Pin &pin : pins) {
            if (pin.bar < 0 || pin.bar >= shown.size() || pin.spot < 0 || pin.spot >= shown[pin.bar].points.size())
                continue;
            const QRectF lineRect(r.left() + kTooltipPadding, r.top() + kTooltipPadding + row * lineHeight,
                                  r.width() - 2 * kTooltipPadding, lineHeight);
            line(p, lineRect, st, shown[pin.bar].color, bullet, Qt::AlignLeft | Qt::AlignVCenter);
            line(p, lineRect.adjusted(bulletWidth, 0, 0, 0), st, Hub::text(), lines[row], Qt::AlignLeft | Qt::AlignVCenter);
            ++row;
        }
    }
    p.restore();
}

void paintTrophyChart(QPainter &p, const QRectF &rect, const TrophyChartData &data, const QList<Pin> &pins,
                      const ZoomTransform &zoom)
{
    paintTrophyChartBase(p, rect, data, zoom);
    paintTrophyChartPins(p, rect, data, pins, zoom);
}

void TrophyChartFrame::paint(QPainter &p, const QRectF &rect, const TrophyChartData &data, const QList<Pin> &pins,
                             const ZoomTransform &zoom, qreal dpr)
{
    // The background is painted from (0, 0) in its own coordinates, the pins straight into `rect`.
    // The data is not handed to the cache as a key, hence the need for invalidate() when it
    // changes.
    m_base.paint(p, rect, dpr, zoom, [&](QPainter &bp, QSizeF size) {
        paintTrophyChartBase(bp, QRectF(QPointF(0, 0), size), data, zoom);
    });
    paintTrophyChartPins(p, rect, data, pins, zoom);
}

TrophyLineChart::TrophyLineChart(TrophyChartData data, QWidget *parent)
    : QWidget(parent), m_data(std::move(data)), m_change(new AnimationController(kDataMs, this))
{
    // A value of 1 means at rest: the first paint uses m_data as it is and does not start from the
    // still empty m_from.
    m_change->setValue(1);
    connect(m_change, &AnimationController::valueChanged, this, qOverload<>(&QWidget::update));
    connect(&UiEvents::instance(), &UiEvents::paletteChanged, this, [this] {
        m_frame.invalidate();
        update();
    });
    connect(&UiEvents::instance(), &UiEvents::languageChanged, this, [this] {
        m_frame.invalidate();
        update();
    });
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    m_longPress.setSingleShot(true);
    m_longPress.setInterval(kLongPressMs);
    connect(&m_longPress, &QTimer::timeout, this, [this] {
        // A drag stops the timer, and this test also covers a timeout that comes after the
        // release.
        if (m_pressed && !m_moved) {
            m_longPressing = true;
            touch(TouchEvent::longPressStart, m_lastAt.x());
        }
    });
    applyMode();
}

// The fullscreen form has the zoom buttons and any height; the card form a fixed height and no
// buttons. A chart may change form with new data.
void TrophyLineChart::applyMode()
{
    if (m_data.interactive) {
        // The buttons are made once; later calls with interactive data just place them again. The
        // height limits are lifted because the card form may have fixed them before.
        if (!m_in) {
            m_reset = new ZoomButton(QStringLiteral("fit_screen"),
                                     [] { return L10n::tr("Redefinir zoom", "Reset zoom", "Restablecer zoom"); }, this);
            m_out = new ZoomButton(QStringLiteral("remove"), [] { return L10n::tr("Reduzir", "Zoom out", "Reducir"); },
                                   this);
            m_in = new ZoomButton(QStringLiteral("add"), [] { return L10n::tr("Ampliar", "Zoom in", "Ampliar"); }, this);
            connect(m_reset, &QAbstractButton::clicked, this, &TrophyLineChart::resetZoom);
            // 0.625 is 1 / 1.6, so one step out cancels the scale of one step in.
            connect(m_out, &QAbstractButton::clicked, this, [this] { zoomBy(0.625); });
            connect(m_in, &QAbstractButton::clicked, this, [this] { zoomBy(1.6); });
            setMinimumHeight(0);
            setMaximumHeight(QWIDGETSIZE_MAX);
        }
        placeButtons();
        return;
    }
    for (QAbstractButton *b : {m_in, m_out, m_reset})
        delete b;
    // The pointers must be cleared after the delete, since a null m_in is what makes the next
    // interactive data create new buttons. The zoom goes too, as the card form gives the user no
    // means to undo it.
    m_in = m_out = m_reset = nullptr;
    m_zoom = ZoomTransform{};
    setFixedHeight(int(std::ceil(m_data.height)));
}

TrophyLineChart::~TrophyLineChart() = default;

void TrophyLineChart::setData(TrophyChartData data)
{
    // Pins refer to series by position, so another number of series makes them meaningless. The
    // signal goes out before the data is replaced: a directly connected slot that calls data()
    // still sees the old set.
    if (data.series.size() != m_data.series.size()) {
        if (!m_pins.isEmpty()) {
            m_pins.clear();
            emit pinsChanged();
        }
    }
    // Has to come before m_data and the animation value change. If an animation is still running,
    // this captures the heights on screen, and the next one goes on from there without a jump.
    m_from = shownData();
    m_data = std::move(data);
    m_frame.invalidate();
    applyMode();
    m_change->setValue(0);
    m_change->animateTo(1);
    update();
}

// The data as drawn now: during a change, each point moved from its old height to the new one where
// the old series had the same shape.
TrophyChartData TrophyLineChart::shownData() const
{
    const qreal t = m_change->value();
    // Series are paired by position and not by label. With a different number of series there is
    // nothing to pair, and the new data shows at once.
    if (t >= 1 || m_from.series.size() != m_data.series.size())
        return m_data;
    TrophyChartData out = m_data;
    for (int i = 0; i < out.series.size(); ++i) {
        QList<ChartPoint> &to = out.series[i].points;
        const QList<ChartPoint> &from = m_from.series[i].points;
        if (from.size() != to.size())
            continue;
        // A series with as many points as before moves in both directions: from 1000 to 1200
        // trophies, a quarter of the way gives 1050. One whose length changed was skipped above
        // and jumps.
        for (int k = 0; k < to.size(); ++k) {
            to[k].x = anim::lerp(from[k].x, to[k].x, t);
            to[k].y = qint64(std::llround(anim::lerp(double(from[k].y), double(to[k].y), t)));
        }
    }
    return out;
}

TrophyChartLayout TrophyLineChart::layout() const
{
    // Uses the final data and not shownData(), so during an animation touches already go by where
    // the points will end up.
    return layoutTrophyChart(QRectF(rect()), m_data, m_zoom);
}

void TrophyLineChart::zoomBy(double factor)
{
    const TrophyChartLayout l = layout();
    // The namespace has to be written out, because the member of the same name hides the free
    // function.
    setZoom(ranked_league_screen::zoomBy(m_zoom, factor, l.plot.width(), l.plot.height()));
}

void TrophyLineChart::resetZoom()
{
    setZoom(ZoomTransform{});
}

void TrophyLineChart::setZoom(const ZoomTransform &zoom)
{
    // An unchanged zoom, such as one more step at a limit, costs no repaint.
    if (zoom == m_zoom)
        return;
    m_zoom = zoom;
    placeButtons();
    update();
}

void TrophyLineChart::placeButtons()
{
    if (!m_data.interactive || !m_in)
        return;
    // The small margin lets a scale that comes back to 1 with a rounding error still count as not
    // zoomed.
    const bool zoomed = m_zoom.scale() > 1.001;
    m_reset->setVisible(zoomed);
    const TrophyChartLayout l = layout();
    // Placed from right to left. With the plot ending at 480, zoom in sits at 444, zoom out at 402
    // and reset at 360.
    qreal x = l.plot.right() - kButtonSide;
    for (QAbstractButton *b : {m_in, m_out, m_reset}) {
        if (b == m_reset && !zoomed)
            continue;
        b->move(int(x), int(l.plot.top()));
        x -= kButtonSide + kButtonGap;
    }
}

QSize TrophyLineChart::sizeHint() const
{
    return {480, m_data.interactive ? 360 : int(std::ceil(m_data.height))};
}

QSize TrophyLineChart::minimumSizeHint() const
{
    return {160, m_data.interactive ? 160 : int(std::ceil(m_data.height))};
}

void TrophyLineChart::paintEvent(QPaintEvent *)
{
    ++m_paints;
    QPainter p(this);
    // While the lines move every frame is new; at rest the background is reused and only the pins
    // and the tooltip are painted again.
    if (m_change->value() < 1) {
        // Makes the first frame at rest paint the background anew from the final data.
        m_frame.invalidate();
        paintTrophyChart(p, QRectF(rect()), shownData(), m_pins, m_zoom);
        return;
    }
    m_frame.paint(p, QRectF(rect()), m_data, m_pins, m_zoom, devicePixelRatioF());
}

void TrophyLineChart::resizeEvent(QResizeEvent *)
{
    // The transform is in plot pixels: keep it covering the new plot.
    const TrophyChartLayout l = layout();
    // Assigned without setZoom, since a resize brings its own repaint; the buttons still have to
    // follow the plot's new edge.
    m_zoom = panBy(m_zoom, 0, 0, l.plot.width(), l.plot.height());
    placeButtons();
}

void TrophyLineChart::touch(TouchEvent event, qreal x)
{
    const QList<Pin> touched = touchedAt(layout(), visibleSeries(m_data.series), x);
    // nextPins decides by event and mode what becomes of the pins. Moving within reach of the same
    // point gives an equal list, so there is no signal for each mouse move.
    const QList<Pin> next = nextPins(m_pins, touched, event, m_data.interactive);
    if (next == m_pins)
        return;
    m_pins = next;
    emit pinsChanged();
    update();
}

void TrophyLineChart::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // A press turns into a tap, a drag or a long press. All the flags are reset here, so nothing
    // is left over from the previous press.
    m_pressed = true;
    m_moved = false;
    m_longPressing = false;
    m_pressAt = m_lastAt = event->position();
    m_longPress.start();
    touch(TouchEvent::pointerDown, event->position().x());
}

void TrophyLineChart::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed)
        return QWidget::mouseMoveEvent(event);
    const QPointF at = event->position();
    if (!m_moved && (at - m_pressAt).manhattanLength() >= QApplication::startDragDistance()) {
        m_moved = true;
        m_longPress.stop();
    }
    // Tested before m_moved, because a long press can also move past the drag distance; it then
    // slides the pins and does not pan.
    if (m_longPressing) {
        touch(TouchEvent::longPressMove, at.x());
    } else if (m_moved) {
        if (m_data.interactive) {
            const TrophyChartLayout l = layout();
            // Pans by the step since the last event. m_lastAt also follows moves below the drag
            // distance, so the plot does not jump when the drag begins.
            setZoom(panBy(m_zoom, at.x() - m_lastAt.x(), at.y() - m_lastAt.y(), l.plot.width(), l.plot.height()));
        } else {
            touch(TouchEvent::dragUpdate, at.x());
        }
    }
    m_lastAt = at;
}

void TrophyLineChart::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_pressed || event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    m_pressed = false;
    m_longPress.stop();
    // After a drag or a long press no event is sent, and the pins stay as the last one left them.
    if (!m_moved && !m_longPressing)
        touch(TouchEvent::tapUp, event->position().x());
    m_longPressing = false;
}

void TrophyLineChart::wheelEvent(QWheelEvent *event)
{
    if (!m_data.interactive)
        return QWidget::wheelEvent(event);
    // A common wheel notch is 120 units: two notches scale by 1.25² = 1.5625, and finer devices
    // give fractions of a step. Purely horizontal scrolling gives 0 and is ignored.
    const qreal steps = event->angleDelta().y() / 120.0;
    if (steps == 0)
        return;
    const TrophyChartLayout l = layout();
    const double f = std::pow(1.25, steps);
    // Relative to the plot's corner, the space the zoom's shift is kept in.
    const QPointF at = event->position() - l.plot.topLeft();
    setZoom(scaleAbout(m_zoom, f, f, at.x(), at.y(), l.plot.width(), l.plot.height()));
    event->accept();
}

void TrophyLineChart::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange) {
        m_frame.invalidate();
        update();
    }
    QWidget::changeEvent(event);
}

} // namespace ranked_league_screen
