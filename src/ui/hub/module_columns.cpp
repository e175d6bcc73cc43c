/*
 * Arranges tiles in a grid whose row heights follow the tiles. place() is the single source of
 * geometry: heightForWidth() and sizeHint() read the total height from its last rectangle, and
 * resizeEvent() applies the same rectangles. Keep it so, or the height promised to the parent
 * layout and the real one drift apart.
 */
#include "ui/hub/module_columns.h"

#include <algorithm>

namespace {

int tileHeightAt(const QWidget *tile, int width)
{
    const int h = tile->hasHeightForWidth() ? tile->heightForWidth(width) : tile->sizeHint().height();
    return std::max({h, tile->minimumHeight(), 0});
}

} // namespace

ModuleColumns::ModuleColumns(int columns, QList<QWidget *> tiles, QWidget *parent)
    : QWidget(parent), m_columns(std::max(1, columns)), m_tiles(std::move(tiles))
{
    for (QWidget *tile : m_tiles)
        tile->setParent(this);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QList<QRect> ModuleColumns::place(int width) const
{
    QList<QRect> rects;
    const qreal cell = std::max<qreal>(0, (width - (m_columns - 1) * qreal(kGap)) / m_columns);
    int top = 0;
    for (qsizetype start = 0; start < m_tiles.size(); start += m_columns) {
        const qsizetype end = std::min<qsizetype>(start + m_columns, m_tiles.size());
        int rowHeight = 0;
        for (qsizetype i = start; i < end; ++i)
            rowHeight = std::max(rowHeight, tileHeightAt(m_tiles[i], int(cell)));
        for (qsizetype i = start; i < end; ++i) {
            // Both edges are rounded from the exact position, so rounding errors don't add up. At
            // width 400 with 3 columns a cell is 125.33: the tiles span 0-125, 137-263 and
            // 275-400.
            const qreal left = (i - start) * (cell + kGap);
            const int l = qRound(left);
            rects << QRect(l, top, qRound(left + cell) - l, rowHeight);
        }
        top += rowHeight + (end < m_tiles.size() ? kGap : 0);
    }
    return rects;
}

int ModuleColumns::heightForWidth(int width) const
{
    const QList<QRect> rects = place(width);
    // QRect::bottom() is top + height - 1, hence the + 1.
    return rects.isEmpty() ? 0 : rects.last().bottom() + 1;
}

QSize ModuleColumns::sizeHint() const
{
    return {300, heightForWidth(300)};
}

QSize ModuleColumns::minimumSizeHint() const
{
    return {0, 0};
}

void ModuleColumns::resizeEvent(QResizeEvent *)
{
    const QList<QRect> rects = place(width());
    for (int i = 0; i < m_tiles.size(); ++i)
        m_tiles[i]->setGeometry(rects[i]);
}
