/*
 * Turns a widget into a tappable area with an ink splash. A left press starts the splash at the
 * pointer, and a release inside the area runs the action; both animations feed paintInk(), which
 * the overlay calls from its own paint event. Without an action there is no overlay and mouse
 * events take QWidget's default path.
 */
#include "ui/components/tap_surface.h"

#include "ui/design/animation.h"
#include "ui/design/hub.h"

#include <QChildEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

// Paints the ink above every child; never takes the mouse.
class InkOverlay : public QWidget {
public:
    explicit InkOverlay(TapSurface *surface) : QWidget(surface), m_surface(surface)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // Leaves the overlay without a background of its own, so the children beneath stay
        // visible.
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        m_surface->paintInk(p);
    }

private:
    TapSurface *m_surface;
};

TapSurface::TapSurface(TapFn onTap, qreal cornerRadius, QWidget *parent)
    : QWidget(parent), m_overlay(nullptr), m_onTap(std::move(onTap)), m_radius(cornerRadius),
      m_grow(new AnimationController(kGrowMs, this)), m_fade(new AnimationController(kFadeMs, this))
{
    if (m_onTap) {
        setCursor(Qt::PointingHandCursor);
        // The ChildAdded event for the overlay arrives while m_overlay is still null, so the check
        // in event() skips it.
        m_overlay = new InkOverlay(this);
        m_overlay->raise();
        auto repaint = [this] { m_overlay->update(); };
        connect(m_grow, &AnimationController::valueChanged, this, repaint);
        connect(m_fade, &AnimationController::valueChanged, this, repaint);
    }
}

// The overlay and both controllers are children of this widget, so Qt deletes them.
TapSurface::~TapSurface() = default;

qreal TapSurface::inkOpacity() const
{
    return m_fade->value();
}

void TapSurface::mousePressEvent(QMouseEvent *event)
{
    if (!m_onTap || event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    m_pressed = true;
    m_inkCentre = event->position();
    // Each press restarts the splash from nothing at full strength, even while an earlier one is
    // fading.
    m_grow->setValue(0);
    m_grow->animateTo(1, kGrowMs, anim::Curve::easeOut);
    m_fade->setValue(1);
}

void TapSurface::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_onTap) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    // Leaving the rectangle while pressed cancels the tap.
    if (m_pressed && !rect().contains(event->position().toPoint())) {
        // Coming back inside with the button still held does not revive the tap; that takes a new
        // press.
        m_pressed = false;
        m_fade->animateTo(0, kFadeMs, anim::Curve::easeOut);
    }
}

void TapSurface::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_onTap || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    // Read before m_pressed is cleared, and true only if the press was not cancelled on the way.
    const bool tapped = m_pressed && rect().contains(event->position().toPoint());
    m_pressed = false;
    m_fade->animateTo(0, kFadeMs, anim::Curve::easeOut);
    if (tapped) {
        // The action may delete this surface: call a copy.
        const TapFn onTap = m_onTap;
        // Must stay the last statement: after the call no member may be touched.
        onTap();
    }
}

void TapSurface::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The overlay is in no layout, so it has to be fitted to the surface by hand.
    if (m_overlay)
        m_overlay->setGeometry(rect());
}

bool TapSurface::event(QEvent *event)
{
    // Children added later must stay under the ink.
    if (event->type() == QEvent::ChildAdded && m_overlay)
        m_overlay->raise();
    return QWidget::event(event);
}

void TapSurface::paintInk(QPainter &p) const
{
    const qreal ink = m_fade->value();
    if (ink <= 0)
        return;
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect();
    QPainterPath shape;
    shape.addRoundedRect(box, m_radius, m_radius);
    p.setClipPath(shape);
    // The splash grows from the press point until it covers the farthest corner.
    const qreal reach = std::hypot(std::max(m_inkCentre.x(), box.width() - m_inkCentre.x()),
                                   std::max(m_inkCentre.y(), box.height() - m_inkCentre.y()));
    // Pressing at (20, 10) in a 100 × 40 box gives distances of 80 and 30 and a reach of about
    // 85.4, so halfway through the growth the radius is 42.7.
    const qreal radius = reach * m_grow->value();
    QColor color = Hub::text();
    color.setAlphaF(float(kInkAlpha * ink));
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(m_inkCentre, radius, radius);
}
