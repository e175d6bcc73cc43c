#pragma once

// Masonry: stacks its children into the currently shortest of several equal columns.
//
//   |<- columnWidth ->|gap|<- columnWidth ->|gap|<- columnWidth ->|
//   +-----------------+   +-----------------+   +-----------------+
//   | child 0         |   | child 1         |   | child 2         |
//   +-----------------+   |                 |   +-----------------+
//         runGap          +-----------------+         runGap
//   +-----------------+         runGap          +-----------------+
//   | child 3         |   +-----------------+   | child 5         |
//   +-----------------+   | child 4         |   +-----------------+
//                         +-----------------+

#include "ui/widgets/item_list_layout.h"
#include <QList>
#include <QPointF>

struct MasonryPlacement {
    qreal columnWidth = 0;
    // One offset per child, in child order; a zero-height child sits at the origin.
    QList<QPointF> offsets;
    // The tallest column.
    qreal height = 0;
};

// Each column's width for the available width: (width - (columns - 1) * gap) / columns, at least 0;
// columns below 1 count as 1.
qreal masonryColumnWidth(qreal width, int columns, qreal gap);
// heights are the children's heights at masonryColumnWidth. A child goes to the leftmost column whose
// height is within half a pixel of the lowest; a zero-height child takes no room.
MasonryPlacement placeMasonry(qreal width, int columns, qreal gap, qreal runGap, const QList<qreal> &heights);

// Children that are hidden take no room. Every child gets exactly the column width.
class Masonry : public ItemListLayout {
public:
    // Callers pass gap 16 and runGap 32.
    Masonry(int columns, qreal gap, qreal runGap, QWidget *parent = nullptr);
    ~Masonry() override;

    int columns() const { return m_columns; }
    qreal gap() const { return m_gap; }
    qreal runGap() const { return m_runGap; }
    // Each asks for a new layout only when the value changes.
    void setColumns(int columns);
    void setGap(qreal gap);
    void setRunGap(qreal runGap);


    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;
    void invalidate() override;

private:
    // Every child's height at the column width of the given width; hidden children count as 0.
    QList<qreal> heightsAt(int width) const;

    int m_columns;
    qreal m_gap;
    qreal m_runGap;
    mutable int m_cachedWidth = -1;
    mutable int m_cachedHeight = 0;
};
