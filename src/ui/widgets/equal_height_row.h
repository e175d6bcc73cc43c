#pragma once

// EqualHeightRow: a row of children, left to right without gaps, sharing one height. Each child keeps
// its natural width.
//
//   +---------+--------------+-------+
//   | child 0 | child 1      | child |   all as tall as the tallest (or, with matchFirst,
//   |         |              | 2     |   as the first child that has a height)
//   +---------+--------------+-------+

#include "ui/widgets/item_list_layout.h"
#include <QList>
#include <QRectF>
#include <QSizeF>

struct EqualHeightRowPlacement {
    // One rectangle per child, in child order, each at the top.
    QList<QRectF> rects;
    QSizeF size;
};

// sizes are the children's natural sizes, their heights at most maxHeight. Without matchFirst every
// child with a height is stretched to the tallest; with matchFirst the first child with a height sets
// the row's height and every later child gets exactly that height.
EqualHeightRowPlacement placeEqualHeightRow(const QList<QSizeF> &sizes, qreal maxHeight, bool matchFirst);

// Hidden children take no room.
class EqualHeightRow : public ItemListLayout {
public:
    explicit EqualHeightRow(bool matchFirst = false, QWidget *parent = nullptr);
    ~EqualHeightRow() override;

    bool matchFirst() const { return m_matchFirst; }
    // Asks for a new layout only when the value changes.
    void setMatchFirst(bool matchFirst);


    Qt::Orientations expandingDirections() const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    QList<QSizeF> naturalSizes(qreal maxHeight) const;

    bool m_matchFirst;
};
