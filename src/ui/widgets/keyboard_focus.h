#pragma once

// The keyboard rule of every painted control, in one place.
//
// An application-wide filter (installed once, by the first KeyboardFocus or overlay host) tracks
// whether the user is on the keyboard or the pointer: a key press switches to the keyboard, a mouse
// press or touch to the pointer. Return and Enter press a focused button as Space does.
//
// KeyboardFocus is the focus state a control owns: its ring is shown while the control has focus
// that the keyboard gave it (Tab, Shift+Tab, or a focus handed on in code while the user is on the
// keyboard), and goes as soon as the focus leaves or the pointer is used anywhere.

#include <QObject>

#include <functional>

class QKeyEvent;
class QWidget;

namespace keyboard_focus {

// Installs the application-wide filter; later calls do nothing.
void install();
// Whether the last input was a key press (true) or a pointer press (false).
bool keyboardInUse();
// Whether the key runs a focused control: Space, Return or Enter, not repeated, no modifier.
bool activates(const QKeyEvent *event);

} // namespace keyboard_focus

class KeyboardFocus : public QObject {
public:
    // Follows owner's focus; `changed` runs when the ring shows or hides (default: owner->update()).
    explicit KeyboardFocus(QWidget *owner, std::function<void()> changed = {});
    ~KeyboardFocus() override;

    // Whether the owner draws its focus ring now.
    bool ringShown() const { return m_shown; }
    // The pointer was used somewhere: the ring goes.
    void pointerUsed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setShown(bool shown);

    QWidget *m_owner;
    std::function<void()> m_changed;
    bool m_shown = false;
};
