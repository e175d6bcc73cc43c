#pragma once

// SectionSpy: follows the scroll position of a long screen's main list and decides which named
// section is being read; the section rail highlights it. A jump requested through the rail makes
// its section current at once and keeps it so while the list animates there, until the user
// scrolls by hand.

#include "ui/widgets/scroll_note.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <QCoroTask>

#include <functional>

class SectionSpy : public QObject {
    Q_OBJECT

public:
    // Above this many pixels below the list's top a section has not begun yet.
    static constexpr int kReadLine = 96;
    // Within this many pixels of the end the last section is current.
    static constexpr int kEndSlack = 4;
    static constexpr int kJumpMs = 380;

    using ChangedFn = std::function<void(int)>;

    explicit SectionSpy(ChangedFn onChanged = {}, QObject *parent = nullptr);

    // The first view of each section, in screen order; renewed by the screen on every arrangement.
    void setKeys(const QList<QWidget *> &keys);
    qsizetype keyCount() const { return m_keys.size(); }
    int active() const { return m_active; }
    bool jumping() const { return m_jumping; }

    // Feed every scroll note of the screen's main list; always false (the note travels on).
    bool onScroll(const ScrollNote &note);
    // Makes the section current and scrolls its first view to the top of the list (over kJumpMs,
    // ease-out cubic, or at once); completes when the scrolling has ended. An index out of range
    // does nothing.
    QCoro::Task<void> jumpTo(int index, bool animate = true);

signals:
    void activeChanged(int index);

private:
    void setActive(int index);

    ChangedFn m_onChanged;
    QList<QPointer<QWidget>> m_keys;
    int m_active = 0;
    bool m_jumping = false;
};
