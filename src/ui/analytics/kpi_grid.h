#pragma once

// The figure boxes of the lineup simulator and the defence panel: from `breakpoint` pixels of width
// all boxes in one row, each an equal share and all as tall as the tallest; narrower two per row,
// the first box alone when their count is odd.

#include <QLayout>
#include <QList>

class KpiGridLayout : public QLayout {
public:
    explicit KpiGridLayout(int breakpoint, QWidget *parent = nullptr, int gap = 10);
    ~KpiGridLayout() override;

    // The rows of box indexes at a width.
    static QList<QList<int>> rows(int count, bool wide);
    bool wideFor(int width) const { return width >= m_breakpoint; }

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect &rect) override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }

private:
    int place(const QRect &rect, bool apply) const;

    QList<QLayoutItem *> m_items;
    int m_breakpoint;
    int m_gap;
};
