/*
 * Packs items of differing heights into equal columns, putting each into the shortest column so
 * far. placeMasonry is plain arithmetic on heights; the layout measures its items with heightsAt
 * and passes them in. heightForWidth takes only the total height from the result, while
 * setGeometry uses the offsets, so both agree for the same width. The last height is cached by
 * width until invalidate drops it.
 */
#include "ui/widgets/masonry.h"

#include "ui/design/app_layout.h"

#include <QRectF>

#include <algorithm>

namespace {

// Half a pixel: nearly equal columns count as equal, so the left one wins.
constexpr qreal kTieTolerance = 0.5;

} // namespace

qreal masonryColumnWidth(qreal width, int columns, qreal gap)
{
    const int n = std::max(1, columns);
    // Width 1000 with 3 columns and gap 16 gives (1000 - 32) / 3, about 322.67. A width smaller
    // than the gaps gives 0 instead of a negative size.
    return std::max<qreal>(0, (width - (n - 1) * gap) / n);
}

MasonryPlacement placeMasonry(qreal width, int columns, qreal gap, qreal runGap, const QList<qreal> &heights)
{
    const int n = std::max(1, columns);
    MasonryPlacement placement;
    placement.columnWidth = masonryColumnWidth(width, n, gap);
    QList<qreal> columnHeights(n, 0);
    // Tells an empty column from a used one, so that runGap goes between children and not above
    // the first.
    QList<bool> columnUsed(n, false);
    placement.offsets.reserve(heights.size());
    for (const qreal height : heights) {
        if (height <= 0) {
            // The entry is still added because setGeometry looks offsets up by item index.
            placement.offsets.append(QPointF(0, 0));
            continue;
        }
        int chosen = 0;
        for (int column = 1; column < n; ++column) {
            // With columns at 100 and 99.7 the left one stays chosen; at 100 and 99 the right one
            // is taken.
            if (columnHeights[column] < columnHeights[chosen] - kTieTolerance)
                chosen = column;
        }
        // Heights 50, 80, 50, 40 in three columns with runGap 32: the fourth child returns to
        // column 0 at top 50 + 32 = 82 and ends at 122.
        const qreal top = columnHeights[chosen] + (columnUsed[chosen] ? runGap : 0);
        placement.offsets.append(QPointF(chosen * (placement.columnWidth + gap), top));
        columnHeights[chosen] = top + height;
        columnUsed[chosen] = true;
    }
    // n is at least 1, so there is an element to point to; with no children the height is 0.
    placement.height = *std::max_element(columnHeights.cbegin(), columnHeights.cend());
    return placement;
}

Masonry::Masonry(int columns, qreal gap, qreal runGap, QWidget *parent)
    : ItemListLayout(parent), m_columns(columns), m_gap(gap), m_runGap(runGap)
{
    setContentsMargins(0, 0, 0, 0);
}

Masonry::~Masonry() = default;

void Masonry::setColumns(int columns)
{
    if (columns == m_columns)
        return;
    m_columns = columns;
    invalidate();
}

void Masonry::setGap(qreal gap)
{
    if (gap == m_gap)
        return;
    m_gap = gap;
    invalidate();
}

void Masonry::setRunGap(qreal runGap)
{
    if (runGap == m_runGap)
        return;
    m_runGap = runGap;
    invalidate();
}





Qt::Orientations Masonry::expandingDirections() const
{
    return Qt::Horizontal;
}

bool Masonry::hasHeightForWidth() const
{
    return true;
}

int Masonry::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    const int inner = width - margins.left() - margins.right();
    // The cache key is the width inside the margins; -1 marks it as empty.
    if (inner != m_cachedWidth) {
        m_cachedWidth = inner;
        m_cachedHeight = qRound(placeMasonry(inner, m_columns, m_gap, m_runGap, heightsAt(inner)).height);
    }
    return m_cachedHeight + margins.top() + margins.bottom();
}

QSize Masonry::sizeHint() const
{
    int widest = 0;
    for (const QLayoutItem *item : m_items) {
        if (!item->isEmpty())
            widest = std::max(widest, item->sizeHint().width());
    }
    const int n = std::max(1, m_columns);
    const QMargins margins = contentsMargins();
    // Room for every column at the widest item's hint: 3 columns, widest 200 and gap 16 give 632
    // plus margins.
    const int width = qRound(n * widest + (n - 1) * m_gap) + margins.left() + margins.right();
    return QSize(width, heightForWidth(width));
}

QSize Masonry::minimumSize() const
{
    const QMargins margins = contentsMargins();
    // Only the margins, so a parent may shrink the layout below its items' hints and the columns
    // narrow with it.
    return QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

void Masonry::setGeometry(const QRect &rect)
{
    // Must come first: it stores the rectangle that contentsRect reads.
    QLayout::setGeometry(rect);
    const QRect area = contentsRect();
    const QList<qreal> heights = heightsAt(area.width());
    const MasonryPlacement placement = placeMasonry(area.width(), m_columns, m_gap, m_runGap, heights);
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        QLayoutItem *item = m_items[i];
        if (item->isEmpty())
            continue;
        const QRectF box(area.topLeft() + placement.offsets[i], QSizeF(placement.columnWidth, heights[i]));
        item->setGeometry(AppLayout::pixelRect(box));
    }
}

void Masonry::invalidate()
{
    // addItem and takeAt reach this override through the virtual call, so a changed item list
    // drops the cached height too.
    m_cachedWidth = -1;
    QLayout::invalidate();
}

QList<qreal> Masonry::heightsAt(int width) const
{
    // Items are measured at a whole pixel width, 323 for a column of 322.67, while the placement
    // keeps the fraction.
    const int columnWidth = qRound(masonryColumnWidth(width, m_columns, m_gap));
    QList<qreal> heights;
    heights.reserve(m_items.size());
    for (const QLayoutItem *item : m_items)
        heights.append(item->isEmpty() ? 0 : std::max(0, AppLayout::itemHeightForWidth(item, columnWidth)));
    return heights;
}
