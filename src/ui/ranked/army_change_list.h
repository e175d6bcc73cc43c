#pragma once

// The changes between two armies as coloured chips in three groups (troops, spells, heroes with
// their pets and equipment), each group a row under a 54-px label column; a group without changes
// takes no space and an empty list draws nothing. Painted as one widget.
//
//   Troops  [+2 Hog Rider] [−1 Bowler]        chips: body 11, margins 6/2, 8-px corners, 4 apart
//   Heroes  [+Barbarian King]                 green for a delta of 1 or more, red otherwise

#include "data/ranked/army_groups.h"

#include <QColor>
#include <QList>
#include <QRectF>
#include <QStringList>
#include <QWidget>

namespace army_change_list {

// The chip's colours: its fill and its text.
struct ChipColors {
    QColor fill;
    QColor text;
};
ChipColors chipColors(const ArmyChange &change);

class ArmyChangeList : public QWidget {
    Q_OBJECT

public:
    static constexpr int kLabelColumn = 54;

    explicit ArmyChangeList(QList<ArmyChange> changes, QWidget *parent = nullptr);

    // The group labels shown, in order.
    QStringList groupLabels() const;
    // The chips' rectangles at the current width, in group order.
    QList<QRectF> chipRects() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override { return {320, heightForWidth(320)}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Group {
        QString label;
        QList<ArmyChange> changes;
    };
    QList<Group> groups() const;
    // Lays out at a width; paints when p is given. Returns the height.
    qreal layoutAt(qreal width, QPainter *p, QList<QRectF> *chips) const;

    QList<ArmyChange> m_changes;
};

} // namespace army_change_list
