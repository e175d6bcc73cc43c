/*
 * Shares a row's width among its shown children by weight and stretches them all to the tallest.
 * Measuring and placing take the same path through place(): it pairs each shown item with its
 * weight, rowWidths() turns the weights into widths, each item is asked for its height at that
 * width, and placeRow() sets the rectangles side by side. heightForWidth() remembers its last
 * answer until invalidate() drops it.
 */
#include "ui/hub/hub_flex_weight_row.h"

#include "ui/design/app_layout.h"

#include <algorithm>

namespace hub_widgets {

QList<qreal> rowWidths(qreal width, const QList<int> &flexes, qsizetype count, qreal gap)
{
    QList<qreal> widths(count, 0);
    if (count == 0)
        return widths;
    qreal sum = 0;
    for (qsizetype i = 0; i < count; ++i)
        sum += std::max(0, flexes.value(i));
    // With no positive weight the division below would be by zero, so all the widths stay 0.
    if (sum <= 0)
        return widths;
    // Width 320, gap 10 and weights 1, 2, 1 leave a room of 300 and give 75, 150 and 75.
    const qreal room = std::max<qreal>(0, width - gap * (count - 1));
    for (qsizetype i = 0; i < count; ++i)
        widths[i] = std::max(0, flexes.value(i)) * room / sum;
    return widths;
}

RowPlacement placeRow(qreal width, const QList<qreal> &widths, qreal gap, const QList<qreal> &heights)
{
    RowPlacement placement;
    const qreal tallest = heights.isEmpty() ? 0 : *std::max_element(heights.cbegin(), heights.cend());
    placement.rects.reserve(widths.size());
    qreal x = 0;
    for (const qreal childWidth : widths) {
        placement.rects.append(QRectF(x, 0, childWidth, tallest));
        x += childWidth + gap;
    }
    placement.size = QSizeF(width, tallest);
    return placement;
}

FlexWeightRow::FlexWeightRow(const QList<int> &flexes, qreal gap, QWidget *parent)
    : ItemListLayout(parent), m_flexes(flexes), m_gap(gap)
{
    setContentsMargins(0, 0, 0, 0);
}

FlexWeightRow::~FlexWeightRow() = default;

void FlexWeightRow::setFlexes(const QList<int> &flexes)
{
    if (flexes == m_flexes)
        return;
    m_flexes = flexes;
    invalidate();
}

void FlexWeightRow::setGap(qreal gap)
{
    if (gap == m_gap)
        return;
    m_gap = gap;
    invalidate();
}





Qt::Orientations FlexWeightRow::expandingDirections() const
{
    return Qt::Horizontal;
}

bool FlexWeightRow::hasHeightForWidth() const
{
    return true;
}

int FlexWeightRow::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    const int inner = width - margins.left() - margins.right();
    // The cache is keyed by the width inside the margins and holds the height without them.
    if (inner != m_cachedWidth) {
        m_cachedWidth = inner;
        m_cachedHeight = qRound(place(inner).size.height());
    }
    return m_cachedHeight + margins.top() + margins.bottom();
}

QSize FlexWeightRow::sizeHint() const
{
    const QList<QLayoutItem *> items = shownItems();
    int width = items.isEmpty() ? 0 : qRound(m_gap * (items.size() - 1));
    for (const QLayoutItem *item : items)
        width += item->sizeHint().width();
    const QMargins margins = contentsMargins();
    width += margins.left() + margins.right();
    // The height is taken at the hinted width, where the children get their weighted shares and
    // not their own hinted widths.
    return QSize(width, heightForWidth(width));
}

QSize FlexWeightRow::minimumSize() const
{
    // The children's minimum widths are left out, so the row can be squeezed below them.
    const QMargins margins = contentsMargins();
    return QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

void FlexWeightRow::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    const QRect area = contentsRect();
    const RowPlacement placement = place(area.width());
    const QList<QLayoutItem *> items = shownItems();
    // place() lists the same shown items in the same order, so rects[i] belongs to items[i].
    for (qsizetype i = 0; i < items.size(); ++i)
        items[i]->setGeometry(AppLayout::pixelRect(placement.rects[i].translated(area.topLeft())));
}

void FlexWeightRow::invalidate()
{
    // No width of 0 or more matches -1, so the next heightForWidth() measures again.
    m_cachedWidth = -1;
    QLayout::invalidate();
}

QList<QLayoutItem *> FlexWeightRow::shownItems() const
{
    QList<QLayoutItem *> items;
    items.reserve(m_items.size());
    for (QLayoutItem *item : m_items) {
        if (!item->isEmpty())
            items.append(item);
    }
    return items;
}

RowPlacement FlexWeightRow::place(int width) const
{
    const QList<QLayoutItem *> items = shownItems();
    // A weight stays with its child: a hidden child drops out together with its weight.
    QList<int> flexes;
    flexes.reserve(items.size());
    // i counts hidden children too: weights 1, 2, 3 with child 1 hidden become 1, 3.
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        if (!m_items[i]->isEmpty())
            flexes.append(m_flexes.value(i));
    }
    const QList<qreal> widths = rowWidths(width, flexes, items.size(), m_gap);
    QList<qreal> heights;
    heights.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i)
        heights.append(std::max(0, AppLayout::itemHeightForWidth(items[i], qRound(widths[i]))));
    return placeRow(width, widths, m_gap, heights);
}

} // namespace hub_widgets
