/*
 * Keeps the logical state apart from the picture: m_checked changes at once, while the slide
 * controller's value travels between 0 and 1, and the track colour, thumb size and thumb place are
 * all derived from that value. Mouse and keyboard both end in flip, which goes through setChecked
 * and then emits toggled. Code that calls setChecked itself causes no signal, so a slot can write
 * a state back without a loop.
 */
#include "ui/widgets/hub_switch.h"

#include "ui/design/animation.h"
#include "ui/design/app_theme.h"
#include "ui/design/focus_ring.h"
#include "ui/widgets/color_mix.h"
#include "ui/widgets/keyboard_focus.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

} // namespace

HubSwitch::HubSwitch(QWidget *parent) : PaintedWidget(parent), m_slide(new AnimationController(kSlideMs, this))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    connect(m_slide, &AnimationController::valueChanged, this, [this] { update(); });
}

void HubSwitch::setChecked(bool checked)
{
    if (checked == m_checked)
        return;
    m_checked = checked;
    // Not on screen yet (first build): no slide.
    if (isVisible())
        m_slide->animateTo(checked ? 1.0 : 0.0, kSlideMs, anim::Curve::easeInOut);
    else
        m_slide->setValue(checked ? 1.0 : 0.0);
    update();
}

void HubSwitch::setActiveColor(ColorFn color)
{
    m_activeColor = std::move(color);
    update();
}

qreal HubSwitch::position() const
{
    return m_slide->value();
}

void HubSwitch::flip()
{
    // The state is set before the signal goes out, so a slot that asks isChecked() gets the new
    // one.
    setChecked(!m_checked);
    emit toggled(m_checked);
}

void HubSwitch::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);

    const AppTheme theme = AppTheme::current();
    const qreal t = m_slide->value();

    const QColor trackOn = m_activeColor ? m_activeColor() : theme.switchTrackOn;
    // The track keeps its size and is centred, should the widget be given more room.
    const QRectF track(QPointF((width() - kTrackWidth) / 2.0, (height() - kTrackHeight) / 2.0),
                       QSizeF(kTrackWidth, kTrackHeight));
    const qreal radius = kTrackHeight / 2.0;
    p.setPen(Qt::NoPen);
    p.setBrush(mixColors(theme.switchTrackOff, trackOn, t));
    p.drawRoundedRect(track, radius, radius);

    // The thumb's centre runs between the centres of the two rounded ends.
    const qreal diameter = anim::lerp(kThumbOff, kThumbOn, t);
    // With the track's left edge at 0 and a radius of 16, the centre runs from 16 to 36; at t =
    // 0.5 it is at 26 and the thumb is 20 px wide.
    const qreal cx = anim::lerp(track.left() + radius, track.right() - radius, t);
    p.setBrush(mixColors(theme.switchThumbOff, theme.switchThumbOn, t));
    p.drawEllipse(QPointF(cx, track.center().y()), diameter / 2, diameter / 2);
    if (showsFocusRing())
        focus_ring::paint(p, track, radius);
}

void HubSwitch::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        // An ignored event goes on to the parent widget, so other buttons still work there.
        event->ignore();
        return;
    }
    m_pressed = true;
}

void HubSwitch::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // A flip needs a press that began here and a release inside the widget; dragging off before
    // letting go cancels it. The flag is cleared in either case, so no old press is left for a
    // later release.
    const bool wasPressed = m_pressed;
    m_pressed = false;
    if (wasPressed && rect().contains(event->position().toPoint()))
        flip();
}

void HubSwitch::keyPressEvent(QKeyEvent *event)
{
    if (keyboard_focus::activates(event)) {
        flip();
        return;
    }
    PaintedWidget::keyPressEvent(event);
}
