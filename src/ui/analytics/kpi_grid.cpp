/*
 * Arranges layout items in a grid whose row heights follow from the width. Measuring and
 * positioning share one pass, place(), which heightForWidth() runs dry and setGeometry() runs with
 * effect, so the height promised to the parent matches the one used.
 */
#include "ui/analytics/kpi_grid.h"

#include <QWidget>

#include <algorithm>

KpiGridLayout::KpiGridLayout(int breakpoint, QWidget *parent, int gap)
    : QLayout(parent), m_breakpoint(breakpoint), m_gap(gap)
{
    setContentsMargins(0, 0, 0, 0);
}

// The layout owns its items; takeAt(0) returns null once the list is empty, which ends the loop.
KpiGridLayout::~KpiGridLayout()
{
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

QList<QList<int>> KpiGridLayout::rows(int count, bool wide)
{
    QList<QList<int>> out;
    if (count <= 0)
        return out;
    if (wide) {
        QList<int> all;
        for (int i = 0; i < count; ++i)
            all << i;
        return {all};
    }
    int i = 0;
    // An odd count puts index 0 alone, so the rest pair up: 5 gives {0}, {1, 2}, {3, 4}.
    if (count % 2 == 1)
        out.append({i++});
    for (; i + 1 < count; i += 2)
        out.append({i, i + 1});
    return out;
}

void KpiGridLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

QLayoutItem *KpiGridLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items[index] : nullptr;
}

QLayoutItem *KpiGridLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

QSize KpiGridLayout::sizeHint() const
{
    int w = 0;
    for (QLayoutItem *item : m_items)
        w += item->sizeHint().width() + m_gap;
    // Each item added a gap, so one is taken off; max keeps an empty layout from going negative.
    return {std::max(0, w - m_gap), heightForWidth(std::max(0, w - m_gap))};
}

QSize KpiGridLayout::minimumSize() const
{
    return {0, 0};
}

int KpiGridLayout::heightForWidth(int width) const
{
    return place(QRect(0, 0, width, 0), false);
}

void KpiGridLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    place(rect, true);
}

// Returns the height used, without a gap after the last row. No row from rows() is empty, so
// dividing by n holds. Three cells in 502 pixels with gap 10 get 160, 160 and 162.
int KpiGridLayout::place(const QRect &rect, bool apply) const
{
    int y = rect.y();
    const QList<QList<int>> grid = rows(int(m_items.size()), wideFor(rect.width()));
    for (qsizetype r = 0; r < grid.size(); ++r) {
        const QList<int> &row = grid[r];
        const int n = int(row.size());
        const int cellW = std::max(0, (rect.width() - m_gap * (n - 1)) / n);
        int h = 0;
        for (int i : row) {
            QLayoutItem *item = m_items[i];
            h = std::max(h, item->hasHeightForWidth() ? item->heightForWidth(cellW) : item->sizeHint().height());
        }
        if (apply) {
            int x = rect.x();
            for (int c = 0; c < n; ++c) {
                // The last cell takes the rounding's leftover.
                const int w = c == n - 1 ? rect.right() + 1 - x : cellW;
                m_items[row[c]]->setGeometry(QRect(x, y, w, h));
                x += cellW + m_gap;
            }
        }
        y += h + (r + 1 < grid.size() ? m_gap : 0);
    }
    return y - rect.y();
}
