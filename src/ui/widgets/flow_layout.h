#pragma once

// Lays its items out left to right and wraps them onto new rows when the width runs out; each
// item at its size hint, never wider than the row (an item narrowed to the row that has a height
// for width takes that height). Height-for-width.

#include "ui/widgets/item_list_layout.h"

class FlowLayout : public ItemListLayout {
public:
    FlowLayout(int horizontalGap, int verticalGap, QWidget *parent = nullptr);

    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    // Places the items in rect (when apply) and returns the height used.
    int arrange(const QRect &rect, bool apply) const;

    int m_hGap;
    int m_vGap;
};
