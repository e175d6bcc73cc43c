/*
 * Draws a still heart, a heart that pulses without end and a glyph that beats on a shared ticker.
 * For the two moving views an AnimationController supplies a value from 0 to 1, a table of
 * segments turns it into a scale, and the painter is scaled about the centre of the box. Each
 * change of the value calls update(), and the overflow layer then paints through paintLayer.
 * HeartBeat subscribes to the ticker only in syncMotion, which may be called any number of times,
 * and has to leave the ticker before it is destroyed.
 */
#include "ui/widgets/heart_icon.h"

#include "core/time/aligned_ticker.h"
#include "ui/design/animation.h"
#include "ui/design/hub.h"
#include "ui/design/icons.h"
#include "ui/design/motion.h"
#include "ui/design/overflow_layer.h"
#include "ui/design/ui_events.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <span>

namespace {

// One leg of a scale animation. The share is a weight against the sum of its table, so a table may
// add up to any positive total. Each leg has to start at the scale where the one before it ended,
// or the picture jumps.
struct ScaleSegment {
    qreal from;
    qreal to;
    anim::Curve curve;
    int share;
};

// Beat, dip, beat, settle: shares of 48.
constexpr ScaleSegment kBeat[] = {
    {1, 1.22, anim::Curve::easeOut, 12},
    {1.22, 1.06, anim::Curve::easeInOut, 8},
    {1.06, 1.26, anim::Curve::easeOut, 12},
    {1.26, 1, anim::Curve::easeInOut, 16},
};
// The same shape a little larger, then held at 1: shares of 100.
constexpr ScaleSegment kPulse[] = {
    {1, 1.25, anim::Curve::easeOut, 12},    {1.25, 1.08, anim::Curve::easeInOut, 8},
    {1.08, 1.28, anim::Curve::easeOut, 12}, {1.28, 1, anim::Curve::easeInOut, 16},
    {1, 1, anim::Curve::linear, 52},
};

// Finds the leg that holds v and eases within it. In kBeat the total is 48, so the first leg ends
// at 12 / 48 = 0.25 and the second at 20 / 48 ≈ 0.417; v = 1/3 is then half way through the dip
// from 1.22 to 1.06.
qreal sequenceAt(std::span<const ScaleSegment> segments, qreal v)
{
    int total = 0;
    for (const auto &s : segments)
        total += s.share;
    v = std::clamp<qreal>(v, 0, 1);
    qreal start = 0;
    for (const auto &s : segments) {
        const qreal end = start + qreal(s.share) / total;
        // The last leg takes whatever is left: the summed ends can round to just under 1, and v =
        // 1 would otherwise match no leg.
        if (v <= end || &s == &segments.back())
            return anim::lerp(s.from, s.to, anim::ease(s.curve, (v - start) / (end - start)));
        start = end;
    }
    // Reached only with an empty table.
    return 1;
}

// Room around the box for the peak scale of its content.
int bleedFor(qreal size, qreal peakScale)
{
    // Growth is shared by two opposite sides, hence the half. A 24 px box at peak 1.28 grows by
    // 3.36 px a side, rounded up to 4, plus one spare pixel: 5.
    return int(std::ceil(size * (peakScale - 1) / 2)) + 1;
}

// The painter applies the last call to a point first: the centre moves to the origin, the scale
// acts there, and the centre moves back. In another order the picture would drift as it grows.
void scaleAbout(QPainter &p, const QPointF &centre, qreal scale)
{
    p.translate(centre);
    p.scale(scale, scale);
    p.translate(-centre);
}

QSize boxOf(qreal size)
{
    const int s = int(std::ceil(size));
    return {s, s};
}

// An empty colour function is allowed and means the Hub text colour.
QColor colorOr(const std::function<QColor()> &fn)
{
    return fn ? fn() : Hub::text();
}

} // namespace

// HeartIcon

HeartIcon::HeartIcon(qreal size, ColorFn color, QWidget *parent)
    : QWidget(parent), m_size(size), m_color(std::move(color))
{
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The colour is read at paint time, so a new palette needs a repaint and nothing more.
    connect(&UiEvents::instance(), &UiEvents::paletteChanged, this, qOverload<>(&QWidget::update));
}

QPainterPath HeartIcon::path(const QRectF &box)
{
    const qreal w = box.width(), h = box.height();
    const auto at = [&](qreal fx, qreal fy) { return QPointF(box.x() + fx * w, box.y() + fy * h); };
    QPainterPath path;
    // Starts at the lower tip, climbs the left side to the notch at (0.5, 0.12) and comes back
    // down the right. The right half mirrors the left (x becomes 1 - x), so a change to one side
    // needs the same change on the other. The tip lies at 0.82 of the height, which leaves the
    // lowest part of the box empty.
    path.moveTo(at(0.5, 0.82));
    path.cubicTo(at(0.12, 0.54), at(0, 0.35), at(0, 0.22));
    path.cubicTo(at(0, 0.08), at(0.16, 0), at(0.35, 0));
    path.cubicTo(at(0.44, 0), at(0.48, 0.06), at(0.5, 0.12));
    path.cubicTo(at(0.52, 0.06), at(0.56, 0), at(0.65, 0));
    path.cubicTo(at(0.84, 0), at(1, 0.08), at(1, 0.22));
    path.cubicTo(at(1, 0.35), at(0.88, 0.54), at(0.5, 0.82));
    path.closeSubpath();
    return path;
}

void HeartIcon::paint(QPainter &p, const QRectF &box, const QColor &color)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPath(path(box));
    p.restore();
}

QSize HeartIcon::sizeHint() const
{
    return boxOf(m_size);
}

void HeartIcon::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paint(p, QRectF(0, 0, m_size, m_size), colorOr(m_color));
}

// HeartPulse

HeartPulse::HeartPulse(qreal size, ColorFn color, int periodMs, QWidget *parent)
    : QWidget(parent), m_size(size), m_color(std::move(color)),
      m_controller(new AnimationController(periodMs, this))
{
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The room for overflow is computed from kPeakScale, which therefore has to stay equal to the
    // largest scale in kPulse. The widget takes ownership of the effect.
    setGraphicsEffect(new OverflowLayer(
        bleedFor(size, kPeakScale), [this](QPainter &p) { paintLayer(p); }, this));
    connect(m_controller, &AnimationController::valueChanged, this, qOverload<>(&QWidget::update));
    connect(&UiEvents::instance(), &UiEvents::paletteChanged, this, qOverload<>(&QWidget::update));
    // A decoration that keeps moving under reduced motion.
    m_controller->setFollowsReducedMotion(false);
    m_controller->repeat(0);
}

HeartPulse::~HeartPulse()
{
    // As a child the controller would otherwise live until the base destructor runs, when m_color
    // and the other members are already gone.
    delete m_controller;
}

qreal HeartPulse::scaleAt(qreal v)
{
    return sequenceAt(kPulse, v);
}

void HeartPulse::paint(QPainter &p, const QRectF &box, const QColor &color, qreal v)
{
    p.save();
    scaleAbout(p, box.center(), scaleAt(v));
    HeartIcon::paint(p, box, color);
    p.restore();
}

qreal HeartPulse::scale() const
{
    return scaleAt(m_controller->value());
}

QSize HeartPulse::sizeHint() const
{
    return boxOf(m_size);
}

void HeartPulse::paintLayer(QPainter &p) const
{
    paint(p, QRectF(0, 0, m_size, m_size), colorOr(m_color), m_controller->value());
}

void HeartPulse::paintEvent(QPaintEvent *)
{
    // Reached only without the layer (e.g. effects disabled); the layer paints otherwise.
    QPainter p(this);
    paintLayer(p);
}

// HeartBeat

HeartBeat::HeartBeat(const QString &icon, qreal size, ColorFn color, QWidget *parent)
    : QWidget(parent), m_icon(icon), m_size(size), m_color(std::move(color)),
      m_controller(new AnimationController(kDurationMs, this))
{
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // As in HeartPulse, kPeakScale has to follow the largest scale in the table, here kBeat with
    // 1.26.
    setGraphicsEffect(new OverflowLayer(
        bleedFor(size, kPeakScale), [this](QPainter &p) { paintLayer(p); }, this));
    connect(m_controller, &AnimationController::valueChanged, this, qOverload<>(&QWidget::update));
    // The palette or the text scale changing is a change of the view's surroundings: the
    // reduced-motion setting is read again then.
    connect(&UiEvents::instance(), &UiEvents::paletteChanged, this, [this] {
        syncMotion();
        update();
    });
    connect(&UiEvents::instance(), &UiEvents::textScaleChanged, this, [this] { syncMotion(); });
    syncMotion();
}

HeartBeat::~HeartBeat()
{
    // The ticker holds a callback that captures this, so it must be removed before the object
    // goes.
    if (m_subscribed)
        AlignedTicker::attention().remove(this);
    delete m_controller;
}

qreal HeartBeat::scaleAt(qreal v)
{
    return sequenceAt(kBeat, v);
}

void HeartBeat::paint(QPainter &p, const QRectF &box, const QString &icon, const QColor &color, qreal size,
                      qreal v)
{
    p.save();
    scaleAbout(p, box.center(), scaleAt(v));
    icons::paint(p, box, icon, color, size);
    p.restore();
}

qreal HeartBeat::scale() const
{
    return scaleAt(m_controller->value());
}

QSize HeartBeat::sizeHint() const
{
    return boxOf(m_size);
}

// m_subscribed mirrors whether the ticker holds our callback. The constructor, showEvent and two
// signals all call this, and the flag keeps them from adding the callback twice or removing one
// that is not there.
void HeartBeat::syncMotion()
{
    AlignedTicker &ticker = AlignedTicker::attention();
    if (motion::reduced()) {
        if (m_subscribed) {
            ticker.remove(this);
            m_subscribed = false;
            // Value 0 is scale 1, the glyph's resting size.
            m_controller->setValue(0);
        }
        return;
    }
    if (m_subscribed)
        return;
    m_subscribed = true;
    ticker.add(this, [this] { beat(); });
    // The first beat comes at once instead of waiting for the next tick, except while the ticker
    // is paused.
    if (!ticker.paused())
        beat();
}

void HeartBeat::beat()
{
    // A tick that arrives during a beat is dropped, so the running beat ends undisturbed.
    if (m_controller->isAnimating())
        return;
    // The controller runs linearly because each leg of kBeat applies its own easing; a second
    // curve on top would shift the shares.
    m_controller->forward(anim::Curve::linear, 0.0);
}

void HeartBeat::paintLayer(QPainter &p) const
{
    paint(p, QRectF(0, 0, m_size, m_size), m_icon, colorOr(m_color), m_size, m_controller->value());
}

void HeartBeat::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The setting may have changed while the widget was hidden, so it is read again here.
    syncMotion();
}

void HeartBeat::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintLayer(p);
}
