/*
 * Lays out a column of nav items and scrolls it by hand. Resizing, a text scale change and a
 * changed offset lead to place(), which sets the geometry of the items and the two edge fades.
 * Wheel turns and keyboard focus go through scrollTo(), which clamps the offset and skips the
 * layout when nothing moves. m_offset is the shared scroll state, and place() clamps it again
 * because the height may have changed since it was set.
 */
#include "ui/shell/nav_rail.h"

#include "ui/design/app_palette.h"
#include "ui/design/hub.h"
#include "ui/design/ui_events.h"
#include "ui/nav/nav_item.h"
#include "ui/shell/nav_bar.h"

#include <QEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// The nav colour fading out from the rail's edge over the items that lie beyond it.
class RailEdgeFade : public QWidget {
public:
    RailEdgeFade(bool top, QWidget *parent) : QWidget(parent), m_top(top)
    {
        // The fade lies over the items, so mouse events have to pass through it to reach them.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        hide();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const QColor solid = AppPalette::color(AppPalette::current().nav);
        QColor clear = solid;
        clear.setAlpha(0);
        QLinearGradient fade(0, 0, 0, height());
        fade.setColorAt(0, m_top ? solid : clear);
        fade.setColorAt(1, m_top ? clear : solid);
        p.fillRect(rect(), fade);
    }

private:
    bool m_top;
};

} // namespace

NavRail::NavRail(const std::function<void(int)> &onSelect, QWidget *parent)
    : QWidget(parent), m_items(makeNavItems(onSelect, this)), m_fadeTop(new RailEdgeFade(true, this)),
      m_fadeBottom(new RailEdgeFade(false, this))
{
    // Lets eventFilter() see an item take focus and scroll it into view.
    for (NavItem *item : std::as_const(m_items))
        item->installEventFilter(this);
    connect(&UiEvents::instance(), &UiEvents::paletteChanged, this, [this] {
        update();
        m_fadeTop->update();
        m_fadeBottom->update();
    });
    connect(&UiEvents::instance(), &UiEvents::textScaleChanged, this, [this] { place(); });
}

void NavRail::setSelected(int tab)
{
    for (int i = 0; i < m_items.size(); ++i)
        m_items[i]->setSelected(i == tab);
}

int NavRail::naturalHeight() const
{
    int used = 2 * kPadV;
    for (const NavItem *item : m_items)
        used += item->sizeHint().height();
    return used;
}

int NavRail::maxScrollOffset() const
{
    return std::max(0, naturalHeight() - height());
}

void NavRail::scrollTo(int offset)
{
    const int clamped = std::clamp(offset, 0, maxScrollOffset());
    if (clamped == m_offset)
        return;
    m_offset = clamped;
    place();
}

void NavRail::place()
{
    if (m_items.isEmpty())
        return;
    m_offset = std::clamp(m_offset, 0, maxScrollOffset());
    // Even spread: equal free space before, between and after the items; none once they do not fit.
    const int count = int(m_items.size());
    // One pixel narrower than the rail, so the items and fades leave the border from paintEvent()
    // uncovered.
    const int itemWidth = kWidth - 1;
    // With five items of 60 px, naturalHeight() is 308. A height of 368 leaves 60 px free, six
    // gaps of 10, and the first item at 14. A height of 250 leaves no gap and a largest offset of
    // 58.
    const qreal free = std::max(0, height() - naturalHeight());
    const qreal gap = free / (count + 1);
    qreal y = kPadV + gap - m_offset;
    for (NavItem *item : m_items) {
        const int h = item->sizeHint().height();
        // Rounding the running position, not the gap, keeps the fractions from adding up down the
        // column.
        item->setGeometry(0, int(std::lround(y)), itemWidth, h);
        y += h + gap;
    }
    // In a very low rail the two fades together cover at most half the height.
    const int fade = std::min(kFadeHeight, height() / 4);
    m_fadeTop->setGeometry(0, 0, itemWidth, fade);
    m_fadeBottom->setGeometry(0, height() - fade, itemWidth, fade);
    m_fadeTop->setVisible(m_offset > 0);
    m_fadeBottom->setVisible(m_offset < maxScrollOffset());
    m_fadeTop->raise();
    m_fadeBottom->raise();
}

void NavRail::ensureVisible(const NavItem *item)
{
    // The geometry already includes the scroll offset, so it is relative to the visible rail. In a
    // 250 px rail, an item at 220 with height 60 has bottom() 279, and the offset grows by 30.
    const QRect box = item->geometry();
    if (box.top() < 0)
        scrollTo(m_offset + box.top());
    else if (box.bottom() >= height())
        scrollTo(m_offset + box.bottom() + 1 - height());
}

void NavRail::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void NavRail::wheelEvent(QWheelEvent *event)
{
    // With nothing to scroll, the ignored event can go on to the parent widget.
    if (maxScrollOffset() == 0) {
        event->ignore();
        return;
    }
    const QPoint pixels = event->pixelDelta();
    // Pixel deltas are used as they come. A wheel notch of 120 angle units moves kWheelStep, and
    // multiplying first keeps small turns: 30 units give 12 px.
    const int delta = !pixels.isNull() ? pixels.y() : event->angleDelta().y() * kWheelStep / 120;
    scrollTo(m_offset - delta);
    event->accept();
}

bool NavRail::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        if (auto *item = qobject_cast<NavItem *>(watched))
            ensureVisible(item);
    }
    // The event is only observed here; the item still receives its focus event.
    return QWidget::eventFilter(watched, event);
}

void NavRail::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), AppPalette::color(AppPalette::current().nav));
    p.fillRect(QRect(width() - 1, 0, 1, height()), Hub::outline());
}
