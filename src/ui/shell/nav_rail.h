#pragma once

// The home shell's side rail of short landscape windows: the five tab items spread evenly from top
// to bottom, on the palette's nav colour with a 1-px Hub::outline border on the right. The shell owns
// the tab contents; the rail only holds the items.
//
//   kWidth wide, kPadV above and below; equal free space before, between and after the items.
//
// When the rail is shorter than the items' own heights the free space is gone and the items scroll
// (wheel, and to the item that takes keyboard focus); a fade marks the edge where more items lie.

#include <QList>
#include <QWidget>

#include <functional>

class NavItem;

class NavRail : public QWidget {
    Q_OBJECT

public:
    static constexpr int kWidth = 84;
    static constexpr int kPadV = 4;
    static constexpr int kFadeHeight = 16;
    static constexpr int kWheelStep = 48;

    explicit NavRail(const std::function<void(int)> &onSelect, QWidget *parent = nullptr);

    const QList<NavItem *> &items() const { return m_items; }
    void setSelected(int tab);

    // The height the items need without scrolling.
    int naturalHeight() const;
    // How far the items are scrolled up (0 when they fit).
    int scrollOffset() const { return m_offset; }
    int maxScrollOffset() const;
    void scrollTo(int offset);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();
    void ensureVisible(const NavItem *item);

    QList<NavItem *> m_items;
    QWidget *m_fadeTop;
    QWidget *m_fadeBottom;
    int m_offset = 0;
};
