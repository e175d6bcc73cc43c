#include "ui/widgets/keyboard_focus.h"

#include "ui/design/focus_ring.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QSet>
#include <QWidget>

namespace {

// Every live focus state, told when the pointer is used.
QSet<KeyboardFocus *> &focusStates()
{
    static QSet<KeyboardFocus *> states;
    return states;
}

class KeyboardModalityFilter : public QObject {
public:
    static KeyboardModalityFilter &instance()
    {
        static auto *modality = new KeyboardModalityFilter(qApp);
        return *modality;
    }

    bool keyboard = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::TouchBegin: {
            // Every press, not only the first after a key: a focus Qt hands on by itself (the
            // focused control hidden) comes as a Tab focus and shows a ring the pointer must clear.
            keyboard = false;
            const QSet<KeyboardFocus *> states = focusStates();
            for (KeyboardFocus *state : states)
                state->pointerUsed();
            break;
        }
        case QEvent::KeyPress: {
            // Every widget in the chain sees the event; act once, on the receiver.
            auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() != Qt::Key_Shift && key->key() != Qt::Key_Control && key->key() != Qt::Key_Alt &&
                key->key() != Qt::Key_Meta)
                keyboard = true;
            auto *button = qobject_cast<QAbstractButton *>(watched);
            if (button && button->hasFocus() && button->isEnabled() && key->key() != Qt::Key_Space && keyboard_focus::activates(key)) {
                button->click();
                return true;
            }
            break;
        }
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    using QObject::QObject;
};

} // namespace

void keyboard_focus::install()
{
    static bool installed = false;
    if (installed || !qApp)
        return;
    installed = true;
    qApp->installEventFilter(&KeyboardModalityFilter::instance());
}

bool keyboard_focus::keyboardInUse()
{
    return KeyboardModalityFilter::instance().keyboard;
}

bool keyboard_focus::activates(const QKeyEvent *event)
{
    const int key = event->key();
    return !event->isAutoRepeat() && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
           (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter);
}

KeyboardFocus::KeyboardFocus(QWidget *owner, std::function<void()> changed)
    : QObject(owner), m_owner(owner), m_changed(std::move(changed))
{
    keyboard_focus::install();
    owner->installEventFilter(this);
    focusStates().insert(this);
}

KeyboardFocus::~KeyboardFocus()
{
    focusStates().remove(this);
}

void KeyboardFocus::pointerUsed()
{
    setShown(false);
}

bool KeyboardFocus::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_owner) {
        if (event->type() == QEvent::FocusIn) {
            const auto *focus = static_cast<QFocusEvent *>(event);
            // A focus handed on in code (a closed sheet giving it back) shows while the user is on
            // the keyboard; a click's, a window's or a popup's never does.
            const Qt::FocusReason reason = focus->reason();
            setShown(focus_ring::byKeyboard(focus) ||
                     ((reason == Qt::OtherFocusReason || reason == Qt::ShortcutFocusReason) &&
                      keyboard_focus::keyboardInUse()));
        } else if (event->type() == QEvent::FocusOut) {
            setShown(false);
        } else if (event->type() == QEvent::KeyPress && m_owner->hasFocus()) {
            // Focus a click gave, then a key: the user is on the keyboard here now.
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Left ||
                key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down)
                setShown(true);
        }
    }
    return QObject::eventFilter(watched, event);
}

void KeyboardFocus::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    if (m_changed)
        m_changed();
    else
        m_owner->update();
}
