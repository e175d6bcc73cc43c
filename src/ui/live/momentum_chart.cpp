/*
 * Draws a war attack by attack in a card with a header, a foldable drawing and a row of axis
 * texts. The functions in momentum turn a timeline and a canvas size into coordinates and label
 * text without painting; MomentumPainter holds one timeline with the palette colours of its
 * creation and draws from those functions. MomentumChart keeps the current painter, replaces it
 * when the timeline or the palette changes and compares new with old to decide on a repaint.
 * Geometry is worked out again on each paint, so a resize leaves nothing stale.
 */
#include "ui/live/momentum_chart.h"

#include "core/l10n.h"
#include "ui/design/app_palette.h"
#include "ui/design/decoration.h"
#include "ui/design/hub.h"
#include "ui/design/icons.h"
#include "ui/design/text_style.h"
#include "ui/design/ui_events.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

using live_timeline::LivePlay;
using live_timeline::LiveTimeline;

namespace {

constexpr qreal kMomentumPad = 12;
constexpr qreal kMomentumHeaderGap = 6;
constexpr qreal kMomentumFoldSize = 24;
constexpr qreal kMomentumLineWidth = 2.2;
constexpr qreal kMomentumHalo = 8;
constexpr qreal kMomentumDot = 2.2;

QColor momentumAlpha(QColor c, qreal alpha)
{
    c.setAlphaF(float(c.alphaF() * alpha));
    return c;
}

// Halves round away from zero, so 0.125 becomes 13.
int wholePercent(double fraction)
{
    return int(std::round(fraction * 100));
}

} // namespace

namespace momentum {

// Slot 0 is the left edge (the start) and slot slotCount the right edge: on 300 px with 30 slots
// the first play sits at 10. The check avoids a division by zero.
qreal Geometry::x(qint64 slot) const
{
    return slotCount > 0 ? width * qreal(slot) / qreal(slotCount) : 0;
}

qreal Geometry::y(double value) const
{
    // The margin is kept free at the top and at the bottom. At a height of 92 the usable band is
    // 76, so a chance of 0.75 lies at 8 + 0.25 × 76 = 27.
    const qreal usable = height - 2 * kMargin;
    if (chance)
        return kMargin + (1 - std::clamp(value, 0.0, 1.0)) * usable;
    // Not clamped, unlike a chance, and it needs a scoreTop above 0, which geometryOf provides.
    return kMargin + (1 - value / scoreTop) * usable;
}

qreal Geometry::reference() const
{
    return chance ? y(0.5) : y(0);
}

std::optional<Geometry> geometryOf(const LiveTimeline &timeline, const QSizeF &size)
{
    // Written as !(x > 0) so that a NaN size is turned away too. The check for plays must precede
    // plays.last() below.
    if (timeline.plays.isEmpty() || !(size.width() > 0) || !(size.height() > 0))
        return std::nullopt;
    Geometry g;
    g.width = size.width();
    g.height = size.height();
    g.made = timeline.plays.size();
    // If more plays were made than expected, the axis grows to hold them, so no play falls beyond
    // the right edge.
    g.slotCount = std::max(timeline.expected, g.made);
    g.chance = timeline.hasChance();
    const LivePlay &last = timeline.plays.last();
    // Only the last play is read, which relies on star totals that do not fall from play to play.
    // The factor leaves a tenth of headroom (10 against 7 gives 11), and the floor of 3 keeps the
    // divisor in y() above 0 while nobody has scored.
    g.scoreTop = 1.1 * double(std::max<qint64>({last.clanStars, last.opponentStars, 3}));
    return g;
}

QList<QPointF> futureDots(const Geometry &g)
{
    QList<QPointF> dots;
    // With 40 slots, 9 plays made leave 31 and no dots; the tenth play brings the dots in.
    if (g.slotCount - g.made > kMaxFutureDots)
        return dots;
    const qreal ref = g.reference();
    // The last slot lies exactly on the right edge, where half the dot would be outside the
    // canvas; the shift of 2 px brings nearly all of it in.
    for (qint64 i = g.made + 1; i <= g.slotCount; ++i)
        dots.append(QPointF(g.x(i) - (i == g.slotCount ? 2 : 0), ref));
    return dots;
}

QList<QPointF> chancePoints(const LiveTimeline &timeline, const Geometry &g)
{
    QList<QPointF> points;
    // A missing chance falls on the 50 % line, so the list is always one longer than the plays and
    // points[i + 1] belongs to play i, which paint() relies on.
    points.append(QPointF(0, g.y(timeline.startChance.value_or(0.5))));
    for (qsizetype i = 0; i < timeline.plays.size(); ++i)
        points.append(QPointF(g.x(i + 1), g.y(timeline.plays[i].chance.value_or(0.5))));
    return points;
}

QList<QPointF> scoreSteps(const LiveTimeline &timeline, const Geometry &g, bool ours)
{
    QList<QPointF> points{QPointF(0, g.y(0))};
    qint64 before = 0;
    // Each play adds two points at its own x: first the old total, which draws the flat part, then
    // the new one, which draws the riser. Totals of 2 and then 5 give the heights 0, 0, 2, 2, 5.
    for (qsizetype i = 0; i < timeline.plays.size(); ++i) {
        const LivePlay &play = timeline.plays[i];
        const qint64 after = ours ? play.clanStars : play.opponentStars;
        const qreal x = g.x(i + 1);
        points.append(QPointF(x, g.y(double(before))));
        points.append(QPointF(x, g.y(double(after))));
        before = after;
    }
    return points;
}

QString keyLabel(const std::optional<double> &change)
{
    // The sign is chosen apart from the magnitude because QString::number would write an ASCII
    // hyphen for a negative value. 0.123 gives +12%, and −0.05 gives 5% behind the U+2212 sign.
    const double c = change.value_or(0);
    const QString sign = c > 0 ? QStringLiteral("+") : QStringLiteral("\u2212");
    return sign + QString::number(wholePercent(std::abs(c))) + QLatin1Char('%');
}

QRectF labelBox(const QPointF &point, const QSizeF &text, qreal width)
{
    // std::clamp needs its lower bound not above its upper one, so a text wider than the canvas is
    // pinned to 0 instead. For a 30 × 14 text at (295, 12) on a width of 300, left is cut from 280
    // to 270, and above is −10, so the box goes below, at 20.
    const qreal maxLeft = width - text.width();
    const qreal left = maxLeft < 0 ? 0 : std::clamp(point.x() - text.width() / 2, 0.0, maxLeft);
    const qreal above = point.y() - text.height() - 8;
    const qreal top = above >= 0 ? above : point.y() + 8;
    return QRectF(QPointF(left, top), text);
}

} // namespace momentum

// The colours are copied here and not looked up while painting, so a palette change shows only
// once a new painter is built.
MomentumPainter::MomentumPainter(LiveTimelinePtr timeline)
    : timeline(std::move(timeline)), clanColor(Hub::accent()), opponentColor(Hub::info()),
      gridColor(Hub::outline()), surfaceColor(Hub::surface())
{}

bool MomentumPainter::shouldRepaint(const MomentumPainter &old) const
{
    // Timelines are compared by pointer: another object counts as changed even if its contents are
    // equal.
    return timeline != old.timeline || clanColor != old.clanColor || opponentColor != old.opponentColor ||
           gridColor != old.gridColor || surfaceColor != old.surfaceColor;
}

void MomentumPainter::dashed(QPainter &p, qreal width, qreal y) const
{
    p.setPen(QPen(gridColor, 1));
    // Dashes of 4 px with gaps of 4 px; the last one is cut at the width, so on 90 px the dash
    // from 88 ends at 90.
    for (qreal x = 0; x < width; x += 8)
        p.drawLine(QPointF(x, y), QPointF(std::min(x + 4, width), y));
}

void MomentumPainter::paint(QPainter &p, const QSizeF &size) const
{
    if (!timeline)
        return;
    // An empty result also covers a timeline without plays, so the code below may use the first
    // and last points freely.
    const std::optional<momentum::Geometry> g = momentum::geometryOf(*timeline, size);
    if (!g)
        return;
    const LiveTimeline &t = *timeline;
    // The helpers below change pen, brush and font, so the caller's painter state is saved here
    // and restored at the end.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const auto disc = [&p](const QPointF &at, qreal radius, const QColor &c) {
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawEllipse(at, radius, radius);
    };
    const auto stroke = [&p](const QList<QPointF> &points, const QColor &c) {
        QPen pen(c, kMomentumLineWidth);
        pen.setJoinStyle(Qt::RoundJoin);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(points.constData(), int(points.size()));
    };
    // Painted from back to front: dashed line, shaded area, chance line, play dots, key label. A
    // later step covers an earlier one, so the order matters.
    if (g->chance) {
        dashed(p, g->width, g->y(0.5));
        const QList<QPointF> points = momentum::chancePoints(t, *g);
        QPainterPath area;
        area.moveTo(points.first());
        for (qsizetype i = 1; i < points.size(); ++i)
            area.lineTo(points[i]);
        // The area runs down to the bottom edge of the canvas, past the lower margin, where the
        // shade has faded to nothing.
        area.lineTo(points.last().x(), g->height);
        area.lineTo(0, g->height);
        area.closeSubpath();
        QLinearGradient shade(0, 0, 0, g->height);
        shade.setColorAt(0, momentumAlpha(clanColor, 0.24));
        shade.setColorAt(1, momentumAlpha(clanColor, 0));
        p.fillPath(area, shade);
        stroke(points, clanColor);
        for (qsizetype i = 0; i < t.plays.size(); ++i) {
            const bool key = t.keyIndex && *t.keyIndex == i;
            const QPointF at = points[i + 1];
            // The halo goes down before the play's other two discs, otherwise it would tint them.
            if (key)
                disc(at, kMomentumHalo, momentumAlpha(clanColor, 0.25));
            // A slightly larger disc in the surface colour leaves a rim of about 1 px that sets
            // the dot off from the line behind it.
            disc(at, key ? 4.6 : 3.4, surfaceColor);
            disc(at, key ? 3.4 : 2.4, t.plays[i].ours ? clanColor : opponentColor);
        }
        // The index is checked against the plays before use; one out of range leaves the chart
        // without a key label.
        if (t.keyIndex && *t.keyIndex >= 0 && *t.keyIndex < t.plays.size()) {
            const std::optional<double> change = t.plays[*t.keyIndex].change;
            const QString text = momentum::keyLabel(change);
            QFont font = p.font();
            font.setPixelSize(12);
            font.setWeight(QFont::Black);
            const QFontMetricsF fm(font);
            const QSizeF ts(fm.horizontalAdvance(text), fm.height());
            const QRectF box = momentum::labelBox(points[*t.keyIndex + 1], ts, g->width);
            p.setFont(font);
            // Uses the same test as keyLabel, so the clan's colour goes with a plus sign and the
            // opponent's with a minus.
            p.setPen(change.value_or(0) > 0 ? clanColor : opponentColor);
            p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
        }
    } else {
        dashed(p, g->width, g->y(0));
        // The opponent's line comes first, so the clan's stays visible where both totals are
        // equal.
        stroke(momentum::scoreSteps(t, *g, false), opponentColor);
        stroke(momentum::scoreSteps(t, *g, true), clanColor);
        if (t.keyIndex && *t.keyIndex >= 0 && *t.keyIndex < t.plays.size()) {
            const LivePlay &key = t.plays[*t.keyIndex];
            const QColor c = key.ours ? clanColor : opponentColor;
            // The marker sits at the top of the play's riser, on the line of the side that made
            // the attack.
            const QPointF at(g->x(*t.keyIndex + 1),
                             g->y(double(key.ours ? key.clanStars : key.opponentStars)));
            disc(at, kMomentumHalo, momentumAlpha(c, 0.25));
            disc(at, 3.6, c);
        }
    }
    for (const QPointF &dot : momentum::futureDots(*g))
        disc(dot, kMomentumDot, gridColor);
    p.restore();
}

MomentumChart::MomentumChart(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(&UiEvents::instance(), &UiEvents::paletteChanged, this, [this] {
        // Built from the same timeline object, so only the colours can differ; the palette signal
        // causes no repaint when none of these four changed.
        MomentumPainter next(m_painter.timeline);
        if (next.shouldRepaint(m_painter)) {
            m_painter = next;
            update();
        }
    });
}

void MomentumChart::setTimeline(LiveTimelinePtr timeline, bool ended)
{
    MomentumPainter next(std::move(timeline));
    // A change of ended adds or removes the fold control and may unfold the chart. Folding is
    // possible only while ended is set, so the forced unfolding below always coincides with this
    // flag and its new height is announced.
    const bool relayout = ended != m_ended;
    m_ended = ended;
    if (!m_ended)
        m_expanded = true; // the fold is offered only after the end
    // Must be compared before the old painter is overwritten.
    const bool repaint = next.shouldRepaint(m_painter);
    m_painter = std::move(next);
    // description() reads m_painter, so this has to follow the swap.
    setAccessibleDescription(description());
    if (relayout)
        updateGeometry();
    if (repaint || relayout)
        update();
}

QString MomentumChart::headerText(bool chance)
{
    return chance ? L10n::tr("Chance ataque a ataque", "Win chance by attack", "Probabilidad por ataque")
                  : L10n::tr("Placar ataque a ataque", "Score by attack", "Marcador por ataque");
}

QStringList MomentumChart::axisTexts(const LiveTimeline &timeline)
{
    // Returns exactly three texts in the order left, middle, right, which paintEvent reads by
    // index. With 12 plays made and 5 remaining the English ones are "start", "attack 12" and "5
    // left".
    const QString made = QString::number(timeline.plays.size());
    const qint64 remaining = timeline.remaining();
    const QString left = QString::number(remaining);
    return {L10n::tr("início", "start", "inicio"), L10n::tr("ataque ", "attack ", "ataque ") + made,
            remaining < 1 ? L10n::tr("fim", "end", "fin")
                          : L10n::tr(QStringLiteral("faltam ") + left, left + QStringLiteral(" left"),
                                     QStringLiteral("faltan ") + left)};
}

QString MomentumChart::descriptionOf(const LiveTimeline &timeline)
{
    if (timeline.plays.isEmpty())
        return {};
    const LivePlay &last = timeline.plays.last();
    // Uses the same mode test as the drawing, so the spoken text matches what is shown: a start of
    // 0.5 and a last chance of 0.63 read as from 50% to 63%.
    if (timeline.hasChance()) {
        const QString x = QString::number(wholePercent(timeline.startChance.value_or(0.5)));
        const QString y = QString::number(wholePercent(last.chance.value_or(0.5)));
        return L10n::tr("Chance de vitória depois de cada ataque, de " + x + "% a " + y + "%",
                        "Win chance after each attack, from " + x + "% to " + y + "%",
                        "Probabilidad de victoria tras cada ataque, de " + x + "% a " + y + "%");
    }
    const QString a = QString::number(last.clanStars);
    const QString b = QString::number(last.opponentStars);
    return L10n::tr("Estrelas de cada lado depois de cada ataque: " + a + " a " + b,
                    "Stars of each side after each attack: " + a + " to " + b,
                    "Estrellas de cada lado tras cada ataque: " + a + " a " + b);
}

QString MomentumChart::description() const
{
    return m_painter.timeline ? descriptionOf(*m_painter.timeline) : QString();
}

qreal MomentumChart::headerHeight() const
{
    // The fold size counts even when the control is absent, so the header keeps its height when
    // the war ends.
    return std::max<qreal>(kMomentumFoldSize, measureText(Hub::number(16), QStringLiteral("0%")).height());
}

int MomentumChart::heightForWidth(int) const
{
    // The width plays no part because every text stays on one line. With a 24 px header and a 14
    // px axis text, folded is 12 + 24 + 12 = 48 and expanded adds 6 + 92 + 4 + 14, giving 164.
    // areaRect() uses the same offsets, so change both together.
    qreal h = kMomentumPad + headerHeight();
    if (m_expanded)
        h += kMomentumHeaderGap + kAreaHeight + 4 + measureText(Hub::body(10), QStringLiteral("0")).height();
    return int(std::ceil(h + kMomentumPad));
}

QSize MomentumChart::sizeHint() const
{
    return QSize(380, heightForWidth(380));
}

QRectF MomentumChart::areaRect() const
{
    if (!m_expanded)
        return {};
    return QRectF(kMomentumPad, kMomentumPad + headerHeight() + kMomentumHeaderGap,
                  width() - 2 * kMomentumPad, kAreaHeight);
}

QRectF MomentumChart::foldRect() const
{
    // An empty rectangle contains no point, which also turns off the click test in
    // mouseReleaseEvent.
    if (!m_ended)
        return {};
    return QRectF(width() - kMomentumPad - kMomentumFoldSize, kMomentumPad, kMomentumFoldSize,
                  kMomentumFoldSize);
}

void MomentumChart::paintHeader(QPainter &p, const QRectF &row) const
{
    const LiveTimeline *t = m_painter.timeline.get();
    const bool chance = t && t->hasChance();
    // The row is filled from the right: each item moves this edge left by its own width, and the
    // header text gets what remains.
    qreal right = row.right();
    if (m_ended) {
        icons::paint(p, foldRect(),
                     m_expanded ? QStringLiteral("expand_less") : QStringLiteral("expand_more"),
                     Hub::textDim(), 18);
        right -= kMomentumFoldSize + 6;
    }
    if (t && !t->plays.isEmpty()) {
        const LivePlay &last = t->plays.last();
        const auto number = [&](const TextStyle &st, const QString &text) {
            const QSizeF ts = measureText(st, text);
            right -= ts.width();
            drawText(p, QRectF(right, row.top(), ts.width() + 1, row.height()), st, text,
                     Qt::AlignLeft | Qt::AlignVCenter);
        };
        const auto dot = [&](const QColor &c) {
            // Takes 8 px for the circle and 4 px between it and the number to its right; the
            // centre is therefore 4 px in from the new edge.
            right -= 8 + 4;
            legendDot(p, QPointF(right + 4, row.center().y()), c);
            right -= 2;
        };
        if (chance) {
            number(Hub::number(16, Hub::accent()),
                   QString::number(wholePercent(last.chance.value_or(0))) + "%");
        } else {
            // Because the row fills leftwards, the opponent is drawn first so that the clan ends
            // up on the left.
            number(Hub::number(14, Hub::info()), QString::number(last.opponentStars));
            dot(Hub::info());
            right -= 8;
            number(Hub::number(14, Hub::accent()), QString::number(last.clanStars));
            dot(Hub::accent());
        }
    }
    // Keeps 8 px clear of the figures; the lower bound stops a narrow card from producing a
    // negative width.
    drawText(p, QRectF(row.left(), row.top(), std::max<qreal>(0, right - row.left() - 8), row.height()),
             Hub::caption(Hub::textDim()), headerText(chance), Qt::AlignLeft | Qt::AlignVCenter, 1);
}

void MomentumChart::legendDot(QPainter &p, const QPointF &centre, const QColor &color)
{
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(centre, 4, 4);
}

void MomentumChart::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    BoxDecoration panel;
    panel.color = momentumAlpha(Hub::bg(), &AppPalette::current() == &AppPalette::dark() ? 0.6 : 0.5);
    panel.radii = CornerRadii::all(16);
    panel.paint(p, QRectF(rect()));
    paintHeader(p, QRectF(kMomentumPad, kMomentumPad, width() - 2 * kMomentumPad, headerHeight()));
    if (!m_expanded || !m_painter.timeline)
        return;
    const QRectF area = areaRect();
    p.save();
    // The painter draws from (0, 0), so the origin is moved to the area's corner and put back
    // before the axis texts, which use widget coordinates.
    p.translate(area.topLeft());
    m_painter.paint(p, area.size());
    p.restore();
    const QStringList axis = axisTexts(*m_painter.timeline);
    const TextStyle &st = Hub::body(10, Hub::textDim());
    const QRectF row(area.left(), area.bottom() + 4, area.width(), st.lineSpacing() + 2);
    drawText(p, row, st, axis[0], Qt::AlignLeft | Qt::AlignVCenter, 1);
    drawText(p, row, st, axis[1], Qt::AlignHCenter | Qt::AlignVCenter, 1);
    drawText(p, row, st, axis[2], Qt::AlignRight | Qt::AlignVCenter, 1);
}

void MomentumChart::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && foldRect().contains(event->position())) {
        // The state flips before the signal, so a listener that asks for isExpanded() or the
        // height gets the new value.
        m_expanded = !m_expanded;
        updateGeometry();
        update();
        emit expandedChanged(m_expanded);
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}
