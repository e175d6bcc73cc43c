#pragma once

// The home shell's side rail of short landscape windows: the five tab items spread evenly from top
// to bottom, on the palette's nav colour with a 1-px Hub::outline border on the right. The shell owns
// the tab contents; the rail only holds the items.
//
//   kWidth wide, kPadV above and below; equal free space before, between and after the items.

#include <QList>
#include <QWidget>

#include <functional>

class NavItem;

class NavRail : public QWidget {
    Q_OBJECT

public:
    static constexpr int kWidth = 84;
    static constexpr int kPadV = 4;

    explicit NavRail(const std::function<void(int)> &onSelect, QWidget *parent = nullptr);

    const QList<NavItem *> &items() const { return m_items; }
    void setSelected(int tab);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();

    QList<NavItem *> m_items;
};
