#pragma once

// The home shell's bottom bar: a row of the five tab items, each an equal share of the width, over
// the notices the shell lays above it; it paints the palette's nav colour with a 1-px border
// towards the content. Short landscape windows use the side rail (NavRail) instead. The shell owns
// the tab contents; the bar only holds the items.
//
//   ┌ 1 px outline ───────────────────────────────────────┐
//   │ notices (laid by the shell, noticesHeight)          │
//   │ kPadLeft,kPadTop [item][item][item][item][item] kPadRight, kPadBottom
//   └─────────────────────────────────────────────────────┘

#include <QList>
#include <QWidget>

#include <functional>

class NavItem;

// The five items, in tab order, selecting through onSelect.
QList<NavItem *> makeNavItems(const std::function<void(int)> &onSelect, QWidget *parent);

class NavBar : public QWidget {
    Q_OBJECT

public:
    static constexpr int kPadLeft = 4;
    static constexpr int kPadTop = 8;
    static constexpr int kPadRight = 4;
    static constexpr int kPadBottom = 6;

    explicit NavBar(const std::function<void(int)> &onSelect, QWidget *parent = nullptr);

    const QList<NavItem *> &items() const { return m_items; }
    void setSelected(int tab);
    // Room kept at the top for the notices the shell lays over the bar.
    void setNoticesHeight(int height);
    int noticesHeight() const { return m_noticesHeight; }
    // The height of the items' row with its padding.
    int rowHeight() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();

    QList<NavItem *> m_items;
    int m_noticesHeight = 0;
};
