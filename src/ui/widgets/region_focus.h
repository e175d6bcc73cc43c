#pragma once

// Keyboard focus over the hit regions of one painted widget. The owner becomes a Tab stop while it
// has regions; Tab and Shift+Tab step through them before the focus leaves the owner, Space,
// Return and Enter run the focused one, and the owner draws the ring around region current()
// while ringShown().

#include <QObject>

#include <functional>

class KeyboardFocus;
class QWidget;

class RegionFocus : public QObject {
public:
    // count: the regions now; run: runs region i (0 <= i < count).
    RegionFocus(QWidget *owner, std::function<int()> count, std::function<void(int)> run);

    // The focused region, or -1 while the owner has no focus.
    int current() const;
    bool ringShown() const;
    // Call when the regions changed: the focus policy and the current region follow.
    void regionsChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_owner;
    std::function<int()> m_count;
    std::function<void(int)> m_run;
    KeyboardFocus *m_focus;
    int m_current = 0;
};
