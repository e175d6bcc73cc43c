/*
 * Turns left-button presses and activation keys into calls of m_onTap, and draws ink and focus
 * ring above the children. Mouse handlers go through setPressed, which fades the ink and tells
 * subclasses through pressChanged; a release inside the rectangle while still pressed reaches
 * tap(). Keys go to tap() directly. The two animations and the focus state only ask the overlay to
 * update, and its paint event calls back into paintOverlay. An empty m_onTap switches input and
 * focus off.
 */
#include "ui/widgets/tap_surface.h"

#include "platform/haptics.h"
#include "ui/design/animation.h"
#include "ui/design/component_styles.h"
#include "ui/design/focus_ring.h"
#include "ui/design/hub.h"
#include "ui/widgets/keyboard_focus.h"

#include <QChildEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

// Paints the ink and the focus ring above every child; never takes the mouse.
class InkOverlay : public QWidget {
public:
    explicit InkOverlay(TapSurface *surface) : QWidget(surface), m_surface(surface)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        m_surface->paintOverlay(p);
    }

private:
    TapSurface *m_surface;
};

TapSurface::TapSurface(TapFn onTap, qreal cornerRadius, QWidget *parent)
    : TapSurface(std::move(onTap), cornerRadius, Feedback::ink, parent)
{}

TapSurface::TapSurface(TapFn onTap, qreal cornerRadius, Feedback feedback, QWidget *parent)
    : QWidget(parent), m_overlay(nullptr), m_onTap(std::move(onTap)), m_radius(cornerRadius), m_feedback(feedback),
      m_grow(new AnimationController(kGrowMs, this)), m_fade(new AnimationController(kFadeMs, this)), m_focus(nullptr)
{
    m_overlay = new InkOverlay(this);
    m_overlay->raise();
    m_focus = new KeyboardFocus(this, [this] { m_overlay->update(); });
    auto repaint = [this] { m_overlay->update(); };
    connect(m_grow, &AnimationController::valueChanged, this, repaint);
    connect(m_fade, &AnimationController::valueChanged, this, repaint);
    if (m_onTap && m_feedback == Feedback::ink)
        setCursor(Qt::PointingHandCursor);
    applyTappable();
}

TapSurface::~TapSurface()
{
    // QWidget's teardown moves the focus away: no ring update may reach this half-destroyed surface.
    delete m_focus;
    m_focus = nullptr;
}

void TapSurface::setOnTap(TapFn onTap)
{
    m_onTap = std::move(onTap);
    applyTappable();
    tappableChanged();
}

void TapSurface::applyTappable()
{
    setFocusPolicy(m_onTap ? Qt::TabFocus : Qt::NoFocus);
    if (!m_onTap) {
        setPressed(false);
        m_fade->setValue(0);
        // The NoFocus policy only stops new focus, so focus already held has to be given up
        // explicitly.
        if (hasFocus())
            clearFocus();
    }
    m_overlay->update();
}

void TapSurface::setCornerRadius(qreal radius)
{
    m_radius = radius;
    m_overlay->update();
}

qreal TapSurface::inkOpacity() const
{
    return m_fade->value();
}

bool TapSurface::showsFocusRing() const
{
    // m_focus is null during part of construction and destruction, when a repaint could still ask.
    return m_onTap && m_focus && m_focus->ringShown();
}

void TapSurface::setPressed(bool pressed)
{
    // Release, leaving, hiding and disabling may all end the same press; only the first of them
    // reaches pressChanged.
    if (pressed == m_pressed)
        return;
    m_pressed = pressed;
    if (!pressed && m_feedback == Feedback::ink)
        m_fade->animateTo(0, kFadeMs, anim::Curve::easeOut);
    pressChanged(pressed);
}

void TapSurface::tap()
{
    if (m_selectionClick)
        haptics::selectionClick();
    // The action may replace itself or delete this surface: call a copy.
    const TapFn onTap = m_onTap;
    if (onTap)
        onTap();
}

void TapSurface::mousePressEvent(QMouseEvent *event)
{
    if (!m_onTap || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // Accepting the press makes this widget receive the moves and the release that follow, even
    // outside its rectangle.
    event->accept();
    if (m_feedback == Feedback::ink) {
        m_inkCentre = event->position();
        // Growth restarts from the new press point, while the ink is at full strength at once and
        // fades only when the press ends.
        m_grow->setValue(0);
        m_grow->animateTo(1, kGrowMs, anim::Curve::easeOut);
        m_fade->setValue(1);
    }
    // A press that is already under way (the second press of a double click) starts again.
    m_pressed = false;
    setPressed(true);
}

void TapSurface::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second press of a quick double click is a press of its own.
    mousePressEvent(event);
}

void TapSurface::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_onTap) {
        event->ignore();
        return;
    }
    // Leaving the rectangle while pressed cancels the tap.
    if (m_pressed && !rect().contains(event->position().toPoint()))
        setPressed(false);
    event->accept();
}

void TapSurface::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_onTap || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    // Must be worked out before setPressed(false) clears m_pressed.
    const bool tapped = m_pressed && rect().contains(event->position().toPoint());
    setPressed(false);
    // Stays last, because the action may delete this surface.
    if (tapped)
        tap();
}

void TapSurface::keyPressEvent(QKeyEvent *event)
{
    // A key tap skips setPressed, so it shows no ink and no press feedback.
    if (m_onTap && keyboard_focus::activates(event)) {
        event->accept();
        tap();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TapSurface::changeEvent(QEvent *event)
{
    // A disabled widget gets no mouse release, so the press has to end here.
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        setPressed(false);
    QWidget::changeEvent(event);
}

void TapSurface::hideEvent(QHideEvent *event)
{
    setPressed(false);
    QWidget::hideEvent(event);
}

void TapSurface::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The overlay is in no layout; without this it would not follow the surface's size.
    m_overlay->setGeometry(rect());
}

bool TapSurface::event(QEvent *event)
{
    // Children added later must stay under the ink and the ring.
    if (event->type() == QEvent::ChildAdded && m_overlay)
        m_overlay->raise();
    return QWidget::event(event);
}

void TapSurface::paintOverlay(QPainter &p) const
{
    const qreal ink = m_feedback == Feedback::ink ? m_fade->value() : 0;
    if (ink > 0) {
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = rect();
        QPainterPath shape;
        shape.addRoundedRect(box, m_radius, m_radius);
        p.setClipPath(shape);
        // The splash grows from the press point until it covers the farthest corner.
        const qreal reach = std::hypot(std::max(m_inkCentre.x(), box.width() - m_inkCentre.x()),
                                       std::max(m_inkCentre.y(), box.height() - m_inkCentre.y()));
        // In a 200 × 50 box pressed at (50, 10), reach is hypot(150, 40), about 155, so a grow
        // value of 0.5 draws a radius of about 78.
        const qreal radius = reach * m_grow->value();
        p.setPen(Qt::NoPen);
        p.setBrush(style::pressInk(ink));
        p.drawEllipse(m_inkCentre, radius, radius);
        p.restore();
    }
    if (showsFocusRing())
        focus_ring::paint(p, QRectF(rect()), m_radius);
}
