/*
 * Answers tooltip requests by painting a box as a child of the target's window. An
 * application-wide event filter picks out the requests and calls showFor, which sizes, places and
 * raises one reused bubble and starts the expiry timer. Pointer, key and window events, the timer
 * and the target's destruction all lead to hide(), which forgets the target but keeps the bubble
 * for the next request.
 */
#include "ui/widgets/themed_tooltip.h"

#include "ui/design/app_text.h"
#include "ui/design/app_theme.h"
#include "ui/design/ui_events.h"

#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal kTipPadH = 8;
constexpr qreal kTipPadV = 4;
constexpr qreal kTipMinHeight = 24;
constexpr qreal kTipMaxTextWidth = 320;
constexpr int kTipGap = 4;
constexpr int kTipWindowMargin = 8;
constexpr int kTipShowMs = 10000;

const TextStyle &tipStyle()
{
    return AppText::caption(AppTheme::current().tooltipText);
}

} // namespace

// The painted box; a child of the target's window, above everything, deaf to the mouse so that
// the target keeps its hover.
class ToolTipBubble : public QWidget {
public:
    explicit ToolTipBubble(QWidget *window) : QWidget(window)
    {
        setObjectName(QStringLiteral("themed_tooltip"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        connect(&UiEvents::instance(), &UiEvents::paletteChanged, this, [this] { update(); });
    }

    void setText(const QString &text)
    {
        m_text = text;
        const QSizeF box = measureText(tipStyle(), m_text, kTipMaxTextWidth);
        // The text is measured at no more than 320 pixels and padded: a text 100 by 15 gives 116
        // wide, and 15 + 8 = 23 is raised to the minimum height of 24.
        resize(int(std::ceil(box.width() + 2 * kTipPadH)),
               int(std::ceil(std::max(kTipMinHeight, box.height() + 2 * kTipPadV))));
        update();
    }
    QString text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The theme is read at each paint, so a palette change needs only update().
        const AppTheme theme = AppTheme::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(theme.tooltipBackground);
        p.drawRoundedRect(QRectF(rect()), theme.tooltipRadius, theme.tooltipRadius);
        const QRectF inner = QRectF(rect()).adjusted(kTipPadH, kTipPadV, -kTipPadH, -kTipPadV);
        drawText(p, inner, tipStyle(), m_text, Qt::AlignHCenter | Qt::AlignVCenter);
    }

private:
    QString m_text;
};

ThemedToolTips::ThemedToolTips()
{
    m_expiry.setSingleShot(true);
    connect(&m_expiry, &QTimer::timeout, this, &ThemedToolTips::hide);
}

ThemedToolTips &ThemedToolTips::install()
{
    // The static initialiser runs once, which keeps the filter from being installed twice. The
    // application object must exist by the first call, as it becomes the parent.
    static ThemedToolTips *instance = [] {
        auto *tips = new ThemedToolTips;
        tips->setParent(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(tips);
        return tips;
    }();
    return *instance;
}

QWidget *ThemedToolTips::shownBubble()
{
    // Asking for the bubble also installs the filter if nothing has done so yet.
    ThemedToolTips &tips = install();
    return tips.m_bubble && tips.m_bubble->isVisible() ? tips.m_bubble.data() : nullptr;
}

void ThemedToolTips::showFor(QWidget *target, const QString &text)
{
    QWidget *window = target ? target->window() : nullptr;
    if (!window || text.isEmpty()) {
        hide();
        return;
    }
    // Takes away a stock tooltip, so that two boxes never stand together.
    QToolTip::hideText();
    // The bubble belongs to its window and is deleted with it; the QPointer then reads null and a
    // new one is made. A target in another window also needs a new bubble, since a child is
    // clipped to its parent.
    if (!m_bubble || m_bubble->parentWidget() != window) {
        delete m_bubble;
        m_bubble = new ToolTipBubble(window);
    }
    // Repeated requests for the same target keep the one connection instead of adding another.
    if (m_target != target) {
        disconnect(m_targetGone);
        m_targetGone = connect(target, &QObject::destroyed, this, &ThemedToolTips::hide);
    }
    m_target = target;
    m_bubble->setText(text);

    // Centred under the target; above it when the window has no room below.
    const QRect area = window->rect();
    const QRect anchor(target->mapTo(window, QPoint(0, 0)), target->size());
    const QSize size = m_bubble->size();
    // QRect::bottom() is the last row inside, hence the + 1. In a window 400 high, a target on
    // rows 360 to 379 gives y = 384; a 24-high box would end at 408, past the limit of 392, so it
    // moves up to 360 - 4 - 24 = 332.
    int y = anchor.bottom() + 1 + kTipGap;
    if (y + size.height() > area.bottom() + 1 - kTipWindowMargin)
        y = anchor.top() - kTipGap - size.height();
    // std::clamp needs its low bound no greater than its high one; the inner max ensures that when
    // the box is taller than the window.
    y = std::clamp(y, area.top(), std::max(area.top(), area.bottom() + 1 - size.height()));
    int x = anchor.center().x() - size.width() / 2;
    x = std::clamp(x, area.left() + kTipWindowMargin,
                   std::max(area.left() + kTipWindowMargin, area.right() + 1 - kTipWindowMargin - size.width()));
    m_bubble->move(x, y);
    m_bubble->show();
    m_bubble->raise();
    m_expiry.start(kTipShowMs);
}

void ThemedToolTips::hide()
{
    m_expiry.stop();
    // Without this, the destruction of a former target would hide a box shown for another one.
    disconnect(m_targetGone);
    m_target = nullptr;
    if (m_bubble)
        m_bubble->hide();
}

bool ThemedToolTips::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ToolTip: {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget || widget->toolTip().isEmpty())
            return false; // the request goes on to the parent
        showFor(widget, widget->toolTip());
        return true;
    }
    case QEvent::Leave:
    case QEvent::Hide:
        // The filter sees events of every object in the application, so only those of the current
        // target count here.
        if (m_target && watched == m_target)
            hide();
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::Wheel:
    case QEvent::WindowDeactivate:
        if (m_bubble && m_bubble->isVisible())
            hide();
        break;
    default:
        break;
    }
    // The event still reaches its receiver: a click that hides the box also presses the button
    // under it.
    return false;
}
