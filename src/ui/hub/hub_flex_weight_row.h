#pragma once

// hub_widgets::FlexWeightRow: shares the row's width among its children by weights and stretches them
// all to the tallest.
//
//   |<---- flex 1 ---->|gap|<-------- flex 2 -------->|gap|<---- flex 1 ---->|
//   +------------------+   +--------------------------+   +------------------+
//   | child 0          |   | child 1                  |   | child 2          |
//   |                  |   |                          |   |                  |
//   +------------------+   +--------------------------+   +------------------+

#include "ui/widgets/item_list_layout.h"
#include <QList>
#include <QRectF>
#include <QSizeF>

namespace hub_widgets {

struct RowPlacement {
    // One rectangle per child, in child order, each at the top and as tall as the tallest child.
    QList<QRectF> rects;
    QSizeF size;
};

// Each child's width: its weight times the room (width less the gaps, at least 0) over the sum of the
// weights, 0 when that sum is 0. flexes holds one weight per child; a child without a weight gets
// weight 0, a weight without a child is ignored, and a negative weight counts as 0.
QList<qreal> rowWidths(qreal width, const QList<int> &flexes, qsizetype count, qreal gap);
// heights are the children's heights at their rowWidths.
RowPlacement placeRow(qreal width, const QList<qreal> &widths, qreal gap, const QList<qreal> &heights);

// flexes[i] is the weight of child i. A hidden child takes no room and its weight drops out with it.
class FlexWeightRow : public ItemListLayout {
public:
    FlexWeightRow(const QList<int> &flexes, qreal gap, QWidget *parent = nullptr);
    ~FlexWeightRow() override;

    const QList<int> &flexes() const { return m_flexes; }
    qreal gap() const { return m_gap; }
    // Each asks for a new layout only when the value changes (any element of flexes).
    void setFlexes(const QList<int> &flexes);
    void setGap(qreal gap);


    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;
    void invalidate() override;

private:
    QList<QLayoutItem *> shownItems() const;
    RowPlacement place(int width) const;

    QList<int> m_flexes;
    qreal m_gap;
    mutable int m_cachedWidth = -1;
    mutable int m_cachedHeight = 0;
};

} // namespace hub_widgets
