#include "ui/shell/nav_rail.h"

#include "ui/design/app_palette.h"
#include "ui/design/hub.h"
#include "ui/design/ui_events.h"
#include "ui/shell/nav_bar.h"
#include "ui/shell/nav_item.h"

#include <QPainter>

NavRail::NavRail(const std::function<void(int)> &onSelect, QWidget *parent)
    : QWidget(parent), m_items(makeNavItems(onSelect, this))
{
    connect(&UiEvents::instance(), &UiEvents::paletteChanged, this, [this] { update(); });
}

void NavRail::setSelected(int tab)
{
    for (int i = 0; i < m_items.size(); ++i)
        m_items[i]->setSelected(i == tab);
}

void NavRail::place()
{
    if (m_items.isEmpty())
        return;
    // Even spread: equal free space before, between and after the items.
    const int count = int(m_items.size());
    const int itemWidth = kWidth - 1;
    int used = 0;
    for (const NavItem *item : m_items)
        used += item->sizeHint().height();
    const qreal free = std::max(0, height() - 2 * kPadV - used);
    const qreal gap = free / (count + 1);
    qreal y = kPadV + gap;
    for (NavItem *item : m_items) {
        const int h = item->sizeHint().height();
        item->setGeometry(0, int(std::lround(y)), itemWidth, h);
        y += h + gap;
    }
}

void NavRail::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void NavRail::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), AppPalette::color(AppPalette::current().nav));
    p.fillRect(QRect(width() - 1, 0, 1, height()), Hub::outline());
}
