#pragma once

// FitColumn: a column that shows only as many of its middle children as fit its height. The first and
// the last child are always shown; the last one follows directly after the last middle child that fits.
//
//   +---------------------------+  top
//   | first (always)            |
//   +---------------------------+
//   | middle 0                  |  shown while the running sum of middle heights
//   | middle 1                  |  stays within height - (first + last) + 0.5
//   +---------------------------+
//   | last (always)             |
//   +---------------------------+
//   (middle 2 ... hidden, placed where the last one goes)

#include <QLayout>
#include <QList>

struct FitColumnPlacement {
    // One entry per child, in child order. A hidden child's top is where the next shown child goes.
    QList<qreal> tops;
    QList<bool> shown;
    // The first and last heights (only the first with one child, 0 without children).
    qreal fixedPart = 0;
    // The fixed part plus the shown middle heights.
    qreal height = 0;
    // True when height exceeds maxHeight (the first and last child alone may exceed it).
    bool overflows = false;
};

// heights are the children's heights at the column's width.
FitColumnPlacement placeFitColumn(qreal maxHeight, const QList<qreal> &heights);

// FitColumn decides which of its children are visible: a middle child that does not fit is hidden
// (not painted, no clicks) and shown again once it fits. Do not hide its children yourself.
// While it overflows, every child is masked to the column's own bounds, so nothing outside them is
// painted or hit. Its size hint (and heightForWidth, when asked) is the height with every child shown, its
// minimum height 0; the height it is given decides what shows.
class FitColumn : public QLayout {
public:
    explicit FitColumn(QWidget *parent = nullptr);
    ~FitColumn() override;

    // As of the last placement; false before the first.
    bool overflows() const { return m_overflows; }

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;

    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    struct Entry {
        QLayoutItem *item = nullptr;
        bool masked = false;
    };

    QList<qreal> heightsAt(int width) const;

    QList<Entry> m_entries;
    bool m_overflows = false;
};
