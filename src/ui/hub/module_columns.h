#pragma once

// ModuleColumns: the tile grid of the profile modules. Rows of `columns` cells of equal width with
// kGap before every cell but the first; the last row keeps the cell width (empty cells stay
// empty). A row is as tall as its tallest tile, the others stretched to it; kGap between rows.
//
//   |<- cell ->|gap|<- cell ->|gap|<- cell ->|
//   [ tile 0   ]   [ tile 1   ]   [ tile 2   ]
//                     gap
//   [ tile 3   ]   (empty)        (empty)

#include <QList>
#include <QRect>
#include <QWidget>

class ModuleColumns : public QWidget {
    Q_OBJECT

public:
    static constexpr int kGap = 12;

    // Owns the tiles; columns below 1 count as 1.
    ModuleColumns(int columns, QList<QWidget *> tiles, QWidget *parent = nullptr);

    int columns() const { return m_columns; }
    const QList<QWidget *> &tiles() const { return m_tiles; }
    // Each tile's rectangle at the width, in tile order.
    QList<QRect> place(int width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int m_columns;
    QList<QWidget *> m_tiles;
};
