/*
 * Lays children side by side at their natural widths and evens out their heights. The placement is
 * a plain function of sizes, used both for the size hint, with unlimited height, and for the real
 * geometry, with the height given. Measuring and placing skip the same empty items, which keeps
 * rectangles and items in step.
 */
#include "ui/widgets/equal_height_row.h"

#include "ui/design/app_layout.h"

#include <algorithm>
#include <limits>

EqualHeightRowPlacement placeEqualHeightRow(const QList<QSizeF> &sizes, qreal maxHeight, bool matchFirst)
{
    EqualHeightRowPlacement placement;
    placement.rects.reserve(sizes.size());
    qreal rowHeight = 0;
    if (matchFirst) {
        const auto reference =
            std::find_if(sizes.cbegin(), sizes.cend(), [](const QSizeF &size) { return size.height() > 0; });
        if (reference != sizes.cend())
            rowHeight = reference->height();
        // When no child has a height this equals the number of children, so no child counts as
        // later and the row's height stays 0.
        const qsizetype referenceIndex = reference - sizes.cbegin();
        qreal x = 0;
        for (qsizetype i = 0; i < sizes.size(); ++i) {
            // Children up to the reference keep their own height: 0, 20, 30, 12 becomes 0, 20, 20,
            // 20.
            const qreal height = i > referenceIndex ? rowHeight : sizes[i].height();
            placement.rects.append(QRectF(x, 0, sizes[i].width(), height));
            x += sizes[i].width();
        }
        placement.size = QSizeF(x, rowHeight);
        return placement;
    }
    for (const QSizeF &size : sizes)
        rowHeight = std::max(rowHeight, size.height());
    // A child laid out again may take from the row's height up to the larger of maxHeight and it;
    // a child takes the least it is allowed, so every stretched child ends at the row's height.
    qreal x = 0;
    for (const QSizeF &size : sizes) {
        // A child without height is not stretched: 0, 20, 30 becomes 0, 30, 30.
        const qreal height = size.height() > 0 ? rowHeight : 0;
        placement.rects.append(QRectF(x, 0, size.width(), height));
        x += size.width();
    }
    // Only the reported size is cut to maxHeight, with a negative limit taken as 0; the rectangles
    // keep the row's height.
    placement.size = QSizeF(x, std::min(rowHeight, std::max<qreal>(0, maxHeight)));
    return placement;
}

EqualHeightRow::EqualHeightRow(bool matchFirst, QWidget *parent) : ItemListLayout(parent), m_matchFirst(matchFirst)
{
    setContentsMargins(0, 0, 0, 0);
}

EqualHeightRow::~EqualHeightRow() = default;

void EqualHeightRow::setMatchFirst(bool matchFirst)
{
    if (matchFirst == m_matchFirst)
        return;
    m_matchFirst = matchFirst;
    invalidate();
}





Qt::Orientations EqualHeightRow::expandingDirections() const
{
    return {};
}

QSize EqualHeightRow::sizeHint() const
{
    const EqualHeightRowPlacement placement =
        placeEqualHeightRow(naturalSizes(std::numeric_limits<qreal>::infinity()),
                            std::numeric_limits<qreal>::infinity(), m_matchFirst);
    const QMargins margins = contentsMargins();
    return placement.size.toSize().grownBy(margins);
}

QSize EqualHeightRow::minimumSize() const
{
    // The width cannot shrink below the natural row, while the height may go down to the margins
    // alone.
    const QMargins margins = contentsMargins();
    return QSize(sizeHint().width(), margins.top() + margins.bottom());
}

void EqualHeightRow::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    const QRect area = contentsRect();
    // The area's height is an upper limit, not a target: in an area 50 high, children whose
    // tallest is 30 become 30 high and stay at the top.
    const EqualHeightRowPlacement placement =
        placeEqualHeightRow(naturalSizes(area.height()), area.height(), m_matchFirst);
    qsizetype shown = 0;
    for (QLayoutItem *item : std::as_const(m_items)) {
        if (item->isEmpty())
            continue;
        // The index advances only for items that are not empty, since naturalSizes made no
        // rectangle for the others.
        item->setGeometry(AppLayout::pixelRect(placement.rects[shown++].translated(area.topLeft())));
    }
}

QList<QSizeF> EqualHeightRow::naturalSizes(qreal maxHeight) const
{
    QList<QSizeF> sizes;
    sizes.reserve(m_items.size());
    for (const QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        const int width = item->sizeHint().width();
        // Height is measured at the child's hinted width, the width it will also be given.
        const qreal height = std::max(0, AppLayout::itemHeightForWidth(item, width));
        sizes.append(QSizeF(width, std::min(height, maxHeight)));
    }
    return sizes;
}
