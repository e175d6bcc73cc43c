/*
 * Lays the tab items out as equal shares of a bottom bar and paints the bar behind them. Taps
 * leave through the onSelect callback and the bar does not change its own selection; the owner
 * answers by calling setSelected. Item positions depend on the width and on the notices height,
 * and a change to either leads to place.
 */
#include "ui/shell/nav_bar.h"

#include "services/home_shell_state.h"
#include "ui/design/app_palette.h"
#include "ui/design/ui_events.h"
#include "ui/nav/nav_item.h"
#include "ui/shell/shell_tabs.h"

#include <QPainter>

QList<NavItem *> makeNavItems(const std::function<void(int)> &onSelect, QWidget *parent)
{
    QList<NavItem *> items;
    for (int tab = 0; tab < HomeShellState::kTabCount; ++tab) {
        auto *item = new NavItem(
            shell_tabs::icon(tab), [tab] { return shell_tabs::label(tab); },
            [onSelect, tab] { onSelect(tab); }, parent);
        item->setObjectName(QStringLiteral("nav_tab_%1").arg(tab));
        items.append(item);
    }
    return items;
}

NavBar::NavBar(const std::function<void(int)> &onSelect, QWidget *parent)
    : QWidget(parent), m_items(makeNavItems(onSelect, this))
{
    connect(&UiEvents::instance(), &UiEvents::paletteChanged, this, [this] { update(); });
}

void NavBar::setSelected(int tab)
{
    // Exactly one item matches a valid index; an index outside the range clears the selection
    // everywhere.
    for (int i = 0; i < m_items.size(); ++i)
        m_items[i]->setSelected(i == tab);
}

void NavBar::setNoticesHeight(int height)
{
    if (height == m_noticesHeight)
        return;
    m_noticesHeight = height;
    // The bar's own size may stay the same, in which case no resize event would move the items, so
    // they are placed directly.
    place();
}

int NavBar::rowHeight() const
{
    int itemHeight = 0;
    // The tallest item sets the height for all. The notices are not included.
    for (const NavItem *item : m_items)
        itemHeight = std::max(itemHeight, item->sizeHint().height());
    return kPadTop + itemHeight + kPadBottom;
}

void NavBar::place()
{
    if (m_items.isEmpty())
        return;
    const int inner = std::max(0, width() - kPadLeft - kPadRight);
    const int itemHeight = rowHeight() - kPadTop - kPadBottom;
    const int top = m_noticesHeight + kPadTop;
    for (int i = 0; i < m_items.size(); ++i) {
        // Both edges are computed from the full width, so rounding leaves no gaps. At 1280 px,
        // inner is 1272 and five items start at 4, 258, 512, 767 and 1021, with the last ending at
        // 1276.
        const int x0 = kPadLeft + inner * i / int(m_items.size());
        const int x1 = kPadLeft + inner * (i + 1) / int(m_items.size());
        m_items[i]->setGeometry(x0, top, x1 - x0, itemHeight);
    }
}

void NavBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void NavBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const AppPalette &palette = AppPalette::current();
    p.fillRect(rect(), AppPalette::color(palette.nav));
    p.fillRect(QRect(0, 0, width(), 1), AppPalette::color(palette.outline));
}
