/*
 * Stacks three layers in one fixed square button: the button's own paint draws the round ink and
 * the focus ring, the icon widget sits above that, and an overlay child on top runs an optional
 * painter. Icon and overlay let the mouse through, so hover and press reach the button itself.
 * setOverlay and updateOverlay repaint just the overlay, a language change reads the tooltip
 * function again, and a palette change repaints all three layers.
 */
#include "ui/shell/header_icon_button.h"

#include "ui/design/app_layout.h"
#include "ui/design/focus_ring.h"
#include "ui/design/ui_events.h"

#include <QFocusEvent>
#include <QPainter>

#include <algorithm>

namespace {

// Paints over the button's icon, above every child.
class HeaderButtonOverlay : public QWidget {
public:
    using PaintFn = std::function<void(QPainter &)>;
    HeaderButtonOverlay(PaintFn paint, QWidget *parent) : QWidget(parent), m_paint(std::move(paint))
    {
        // The overlay covers the whole button and would otherwise take the presses and hovers
        // meant for it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        m_paint(p);
    }

private:
    PaintFn m_paint;
};

} // namespace

// The style is kept by reference, not copied, so st must outlive the button.
HeaderIconButton::HeaderIconButton(QWidget *icon, std::function<QString()> tooltip,
                                   std::function<void()> onTap, QWidget *parent, const HeaderButtonStyle &st)
    : QAbstractButton(parent), m_st(st), m_icon(icon), m_tooltip(std::move(tooltip))
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setFixedSize(m_st.size, m_st.size);
    m_icon->setParent(this);
    m_icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_overlay = new HeaderButtonOverlay(
        [this](QPainter &p) {
            if (m_overlayFn)
                m_overlayFn(p, iconRect());
        },
        this);
    m_overlay->setGeometry(rect());
    m_overlay->raise();
    if (onTap)
        connect(this, &QAbstractButton::clicked, this, [onTap] { onTap(); });
    connect(&UiEvents::instance(), &UiEvents::languageChanged, this, &HeaderIconButton::retranslate);
    connect(&UiEvents::instance(), &UiEvents::paletteChanged, this, [this] {
        update();
        m_icon->update();
        m_overlay->update();
    });
    retranslate();
}

QRectF HeaderIconButton::iconRect() const
{
    // Centres the hint in the button: a 24×24 hint in a 40-px button starts at (8, 8). An odd
    // difference leaves a half pixel, which resizeEvent rounds away for the icon while the
    // overlay's painter gets the exact box.
    const QSizeF box = m_icon->sizeHint();
    return QRectF(QPointF((width() - box.width()) / 2, (height() - box.height()) / 2), box);
}

void HeaderIconButton::setOverlay(OverlayFn overlay)
{
    m_overlayFn = std::move(overlay);
    m_overlay->update();
}

void HeaderIconButton::updateOverlay()
{
    m_overlay->update();
}

void HeaderIconButton::retranslate()
{
    const QString tip = m_tooltip ? m_tooltip() : QString();
    setToolTip(tip);
    setAccessibleName(tip);
}

void HeaderIconButton::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    m_icon->setGeometry(AppLayout::pixelRect(iconRect()));
    m_overlay->setGeometry(rect());
}

void HeaderIconButton::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    m_hovered = true;
    update();
}

void HeaderIconButton::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    m_hovered = false;
    update();
}

void HeaderIconButton::paintEvent(QPaintEvent *)
{
    // Press wins over hover; with neither, the alpha is 0 and just the focus ring can still need
    // painting.
    const qreal ink = isDown() ? m_st.pressAlpha : m_hovered ? m_st.hoverAlpha : 0;
    if (ink <= 0 && !m_focus->ringShown())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    if (ink > 0) {
        QColor c = m_st.inkColor();
        c.setAlphaF(ink);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawEllipse(centre, m_st.ink / 2.0, m_st.ink / 2.0);
    }
    // The ring takes the smallest of ink, width and height as its diameter, so an ink wider than
    // the button does not push it outside.
    if (m_focus->ringShown())
        focus_ring::paintCircle(p, centre, std::min({qreal(m_st.ink), qreal(width()), qreal(height())}) / 2.0);
}
