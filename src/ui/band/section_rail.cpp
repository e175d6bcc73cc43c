/*
 * Builds a fixed-width column of entries from a list of sections and paints its own background and
 * right edge. A tap changes nothing here: it reports the entry's index through onSelect, and the
 * highlight moves when setActive is called. The entries are made once, in the constructor, and
 * their order in m_items is the index both sides use.
 */
#include "ui/band/section_rail.h"

#include "ui/components/clear_scroll.h"
#include "ui/design/ui_events.h"
#include "ui/nav/nav_item.h"

#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

SectionRail::SectionRail(QList<RailSection> sections, int active, std::function<void(int)> onSelect,
                         QMargins insets, const SectionRailStyle &st, QWidget *parent)
    : QWidget(parent), m_st(st), m_active(active)
{
    // The left inset widens the rail and comes back as the left margin below, so the list is
    // st.width − 1 pixels wide whatever the inset.
    setFixedWidth(st.width + insets.left());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    auto *outer = new QVBoxLayout(this);
    // The border's pixel on the right stays clear of the list.
    outer->setContentsMargins(insets.left(), st.padV + insets.top(), 1, st.padV + insets.bottom());
    QScrollArea *scroll = clear_scroll::area();
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto *list = new QWidget;
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Evenly spread: equal stretch before, between and after the entries.
    column->addStretch(1);
    // With the stretch above, n entries get n + 1 equal stretches: three entries share the spare
    // height in four parts.
    for (int i = 0; i < int(sections.size()); ++i) {
        const RailSection &section = sections[i];
        auto *item = new NavItem(section.icon, section.label, [onSelect, i] {
            if (onSelect)
                onSelect(i);
        });
        if (section.paintIcon)
            item->setIconPainter(section.paintIcon);
        item->setSelected(i == active);
        auto *cell = new QWidget;
        auto *cellLayout = new QVBoxLayout(cell);
        cellLayout->setContentsMargins(0, st.entryPadV, 0, st.entryPadV);
        cellLayout->addWidget(item, 0, Qt::AlignHCenter);
        column->addWidget(cell);
        column->addStretch(1);
        m_items.append(item);
    }
    clear_scroll::setContent(scroll, list);
    outer->addWidget(scroll);
    connect(&UiEvents::instance(), &UiEvents::paletteChanged, this, qOverload<>(&QWidget::update));
}

void SectionRail::setActive(int index)
{
    // An index outside the list leaves no entry selected.
    m_active = index;
    for (int i = 0; i < int(m_items.size()); ++i)
        m_items[i]->setSelected(i == index);
}

void SectionRail::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), m_st.background());
    p.fillRect(QRect(width() - 1, 0, 1, height()), m_st.border());
}
