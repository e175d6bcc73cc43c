/*
 * Draws two mirrored swords whose whole look follows from one progress value, so a frame can be
 * painted for a given value without a widget. In the widget, the burst drives the controller, each
 * value change asks for a repaint, and the paint event turns the current value into a pose and
 * draws it. The blade and accent colours are asked for again at every paint, which is why a
 * palette change needs nothing more than an update.
 */
#include "ui/widgets/crossed_swords.h"

#include "ui/design/animation.h"
#include "ui/design/app_palette.h"
#include "ui/design/hub.h"
#include "ui/design/ui_events.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// Degrees each sword is turned away from upright, one to each side: a larger angle spreads the
// blades, a smaller one brings them together.
constexpr qreal kRestAngle = 40;
constexpr qreal kOpenAngle = 48;
constexpr qreal kStrikeAngle = 32;

// One sword pointing up, the painter's origin at the box centre.
void paintSword(QPainter &p, qreal length, qreal halfWidth, const QColor &blade, const QColor &accent,
                const QColor &grip)
{
    // Negative y points to the tip. The two blade halves meet on the centre line and are filled
    // separately, so that one can look shaded. With L = 96 and W = 8.5 the tip lies at -49.92 and
    // the blade's foot at 15.36.
    const qreal L = length, W = halfWidth;
    QPainterPath left;
    left.moveTo(0, 0.16 * L);
    left.lineTo(-W, 0.16 * L);
    left.lineTo(-0.65 * W, -0.52 * L + 1.6 * W);
    left.lineTo(0, -0.52 * L);
    left.closeSubpath();
    QPainterPath right;
    right.moveTo(0, 0.16 * L);
    right.lineTo(W, 0.16 * L);
    right.lineTo(0.65 * W, -0.52 * L + 1.6 * W);
    right.lineTo(0, -0.52 * L);
    right.closeSubpath();

    p.setPen(Qt::NoPen);
    QColor shaded = blade;
    shaded.setAlphaF(blade.alphaF() * 0.78);
    p.setBrush(shaded);
    p.drawPath(left);
    p.setBrush(blade);
    p.drawPath(right);

    // Guard.
    p.setBrush(accent);
    // Centred at 0.195 L and 0.07 L high, the guard spans 0.16 L to 0.23 L: exactly from the
    // blade's foot to the start of the grip.
    const QSizeF guard(3.8 * W, 0.07 * L);
    p.drawRoundedRect(QRectF(QPointF(-guard.width() / 2, 0.195 * L - guard.height() / 2), guard), 0.028 * L,
                      0.028 * L);

    // Grip.
    QPen pen(grip, 0.95 * W, Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(0, 0.23 * L), QPointF(0, 0.46 * L - 0.6 * W));

    // Pommel.
    p.setPen(Qt::NoPen);
    // Painted last so that it covers the round end of the grip's stroke.
    p.setBrush(accent);
    p.drawEllipse(QPointF(0, 0.46 * L), 0.9 * W, 0.9 * W);
}

// A four-pointed star of radius r about the origin, with a white core.
void paintSpark(QPainter &p, qreal r, qreal opacity, const QColor &accent)
{
    QPainterPath star;
    for (int i = 0; i < 8; ++i) {
        const qreal angle = i * M_PI / 4;
        // Corners lie 45 degrees apart; the even ones reach r and the odd ones only 0.28 r, which
        // pulls the sides in to form four points.
        const qreal d = i % 2 == 0 ? r : 0.28 * r;
        const QPointF pt(d * std::cos(angle), d * std::sin(angle));
        if (i == 0)
            star.moveTo(pt);
        else
            star.lineTo(pt);
    }
    star.closeSubpath();
    p.setPen(Qt::NoPen);
    QColor fill = accent;
    fill.setAlphaF(accent.alphaF() * opacity);
    p.setBrush(fill);
    p.drawPath(star);
    QColor core(Qt::white);
    core.setAlphaF(0.9 * opacity);
    p.setBrush(core);
    p.drawEllipse(QPointF(0, 0), 0.35 * r, 0.35 * r);
}

} // namespace

AnimatedCrossedSwords::AnimatedCrossedSwords(qreal size, bool animate, ColorFn bladeColor,
                                             ColorFn accentColor, QWidget *parent)
    : QWidget(parent), m_size(size), m_blade(std::move(bladeColor)), m_accent(std::move(accentColor)),
      m_animate(animate), m_controller(new AnimationController(kDurationMs, this)),
      m_burst(m_controller, 1, false, std::nullopt)
{
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The swords swing under reduced motion too.
    m_controller->setFollowsReducedMotion(false);
    connect(m_controller, &AnimationController::valueChanged, this, qOverload<>(&QWidget::update));
    connect(&UiEvents::instance(), &UiEvents::paletteChanged, this, qOverload<>(&QWidget::update));
    if (m_animate)
        m_burst.start();
}

AnimatedCrossedSwords::~AnimatedCrossedSwords()
{
    // The burst works on the controller, so it is disposed while the controller still exists; as a
    // member it is destroyed only after this body has run.
    m_burst.dispose();
    delete m_controller;
}

// The phases join without a jump: 40 to 48 degrees until 0.25, down to 32 at 0.36, back to 40 at
// 0.5, then rest. Changing one phase's end value means changing the next one's start.
SwordsPose AnimatedCrossedSwords::poseAt(qreal v)
{
    using anim::Curve;
    SwordsPose pose;
    if (v < 0.25) {
        pose.angle = kRestAngle + (kOpenAngle - kRestAngle) * anim::ease(Curve::easeInOut, v / 0.25);
    } else if (v < 0.36) {
        pose.angle = kOpenAngle - (kOpenAngle - kStrikeAngle) * anim::ease(Curve::easeIn, (v - 0.25) / 0.11);
    } else if (v < 0.5) {
        const qreal u = (v - 0.36) / 0.14;
        // easeOutBack overshoots its target, so the swords swing slightly past the rest angle
        // before settling. The spark fades as it grows: at v = 0.43, u is 0.5, the opacity 0.5 and
        // the scale 0.95.
        pose.angle = kStrikeAngle + (kRestAngle - kStrikeAngle) * anim::ease(Curve::easeOutBack, u);
        pose.sparkOpacity = 1 - u;
        pose.sparkScale = std::clamp<qreal>(0.5 + 0.9 * u, 0, 1.4);
    } else {
        pose.angle = kRestAngle;
    }
    return pose;
}

QColor AnimatedCrossedSwords::gripColor()
{
    return AppPalette::current().isLight ? QColor(Qt::black) : QColor::fromRgba(0xFF26262A);
}

void AnimatedCrossedSwords::paint(QPainter &p, const QRectF &box, qreal v, const QColor &blade,
                                  const QColor &accent, const QColor &grip)
{
    const SwordsPose pose = poseAt(v);
    const qreal length = 0.96 * box.height();
    const qreal halfWidth = 0.085 * box.width();

    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(box.center());
    // Each turn starts again from the upright, centred painter; without the inner save and restore
    // the second rotation would add to the first.
    for (const qreal turn : {-pose.angle, pose.angle}) {
        p.save();
        p.rotate(turn);
        paintSword(p, length, halfWidth, blade, accent, grip);
        p.restore();
    }
    if (pose.sparkOpacity > 0.05)
        paintSpark(p, 0.22 * box.width() * pose.sparkScale, pose.sparkOpacity, accent);
    p.restore();
}

void AnimatedCrossedSwords::setAnimate(bool animate)
{
    // An unchanged value must not start the burst a second time.
    if (animate == m_animate)
        return;
    m_animate = animate;
    if (m_animate)
        m_burst.start();
    else
        m_burst.stop();
}

qreal AnimatedCrossedSwords::value() const
{
    return m_controller->value();
}

QSize AnimatedCrossedSwords::sizeHint() const
{
    const int s = int(std::ceil(m_size));
    return {s, s};
}

void AnimatedCrossedSwords::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paint(p, QRectF(0, 0, m_size, m_size), value(), m_blade ? m_blade() : Hub::text(),
          m_accent ? m_accent() : Hub::accent(), gripColor());
}
