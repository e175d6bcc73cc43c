#pragma once

// A layout that keeps its items in a plain list, in the order they were added; the custom card
// layouts place that list themselves. It owns and deletes its items.

#include <QLayout>
#include <QList>

class ItemListLayout : public QLayout {
public:
    using QLayout::QLayout;
    ~ItemListLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;

protected:
    QList<QLayoutItem *> m_items;
};
