/*
 * Wraps items into rows with a single pass that either measures or places them, so the height
 * reported for a width matches the later layout at that width. The size hint instead assumes one
 * unbroken row.
 */
#include "ui/widgets/flow_layout.h"

#include <QWidget>

#include <algorithm>

FlowLayout::FlowLayout(int horizontalGap, int verticalGap, QWidget *parent)
    : ItemListLayout(parent), m_hGap(horizontalGap), m_vGap(verticalGap)
{
    setContentsMargins(0, 0, 0, 0);
}

int FlowLayout::heightForWidth(int width) const
{
    const QMargins m = contentsMargins();
    // The rectangle's height can be 0 because the pass reads only its position and width.
    return arrange(QRect(0, 0, std::max(0, width - m.left() - m.right()), 0), false) + m.top() + m.bottom();
}

QSize FlowLayout::sizeHint() const
{
    int w = 0;
    int h = 0;
    for (QLayoutItem *item : m_items) {
        const QSize s = item->sizeHint();
        w += s.width() + (w > 0 ? m_hGap : 0);
        h = std::max(h, s.height());
    }
    const QMargins m = contentsMargins();
    return {w + m.left() + m.right(), h + m.top() + m.bottom()};
}

QSize FlowLayout::minimumSize() const
{
    QSize size;
    for (QLayoutItem *item : m_items)
        size = size.expandedTo(item->minimumSize());
    return size;
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect.marginsRemoved(contentsMargins()), true);
}

int FlowLayout::arrange(const QRect &rect, bool apply) const
{
    int x = rect.x();
    int y = rect.y();
    int rowHeight = 0;
    for (QLayoutItem *item : m_items) {
        // A hidden widget takes neither room nor a gap.
        if (item->widget() && item->widget()->isHidden())
            continue;
        QSize s = item->sizeHint();
        if (s.width() > rect.width()) {
            // Narrowed to the row: an item that wraps its content grows in height instead.
            s.setWidth(rect.width());
            if (item->hasHeightForWidth())
                s.setHeight(std::max(s.height(), item->heightForWidth(s.width())));
        }
        // The first item of a row never wraps. QRect's right() is the last pixel inside, hence the
        // + 1: at width 100 and gap 10, two items of 45 end exactly at 100 and share a row.
        if (x > rect.x() && x + s.width() > rect.right() + 1) {
            x = rect.x();
            y += rowHeight + m_vGap;
            rowHeight = 0;
        }
        if (apply)
            item->setGeometry(QRect(QPoint(x, y), s));
        x += s.width() + m_hGap;
        rowHeight = std::max(rowHeight, s.height());
    }
    // Counts the last row without a gap below it.
    return y + rowHeight - rect.y();
}
