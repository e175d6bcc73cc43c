/*
 * Filters the owner's events to move m_current among the regions and to run one of them. The
 * number of regions is asked through m_count each time, never stored, so current() clamps
 * m_current to what exists now. Focus entering picks the starting region, and Tab keys are
 * consumed only while another region lies in that direction.
 */
#include "ui/widgets/region_focus.h"

#include "ui/widgets/keyboard_focus.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QWidget>

#include <algorithm>

RegionFocus::RegionFocus(QWidget *owner, std::function<int()> count, std::function<void(int)> run)
    : QObject(owner), m_owner(owner), m_count(std::move(count)), m_run(std::move(run)),
      m_focus(new KeyboardFocus(owner))
{
    owner->installEventFilter(this);
    // This already calls count, so it must be callable when the object is constructed.
    regionsChanged();
}

int RegionFocus::current() const
{
    const int n = m_count();
    return m_owner->hasFocus() && n > 0 ? std::clamp(m_current, 0, n - 1) : -1;
}

bool RegionFocus::ringShown() const
{
    return m_focus->ringShown() && current() >= 0;
}

void RegionFocus::regionsChanged()
{
    const int n = m_count();
    m_owner->setFocusPolicy(n > 0 ? Qt::TabFocus : Qt::NoFocus);
    // If five regions shrink to two, current 4 becomes 1; with none left it becomes 0.
    m_current = std::clamp(m_current, 0, std::max(0, n - 1));
}

bool RegionFocus::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_owner)
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::FocusIn) {
        const int n = m_count();
        // Entering backwards starts at the last region, 2 of 0 to 2; any other reason starts at 0.
        m_current = static_cast<QFocusEvent *>(event)->reason() == Qt::BacktabFocusReason ? std::max(0, n - 1) : 0;
        m_owner->update();
    } else if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const int n = m_count();
        // Shift+Tab can arrive as Key_Backtab or as Key_Tab with Shift held, so both count as
        // backwards.
        const bool back = key->key() == Qt::Key_Backtab ||
                          (key->key() == Qt::Key_Tab && (key->modifiers() & Qt::ShiftModifier));
        const bool forward = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
        if ((forward || back) && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            const int to = current() + (forward ? 1 : -1);
            if (to >= 0 && to < n) {
                m_current = to;
                m_owner->update();
                return true;
            }
            return false; // past the last: the focus leaves the owner
        }
        if (keyboard_focus::activates(key) && current() >= 0) {
            const int at = current();
            m_run(at);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
