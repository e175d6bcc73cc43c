/*
 * Asks the X server whether the selection that stands for a compositing manager has an owner.
 * Without an X11 connection, or without a reply to the atom request, the answer is true.
 */
#include "ui/design/window_compositing.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>

bool windowCompositingActive()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return true;
    // A compositing manager owns the selection _NET_WM_CM_S<screen number>.
    int screen = 0;
    const QByteArray display = qgetenv("DISPLAY");
    // Only a dot after the last colon starts a screen number: ":1.2" gives 2, while ":0" or an
    // unset DISPLAY keeps 0.
    if (const int dot = display.lastIndexOf('.'); dot > display.lastIndexOf(':'))
        screen = std::atoi(display.constData() + dot + 1);
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screen);
    // The argument 1 asks for an existing atom only, so a name that was never registered comes
    // back as XCB_ATOM_NONE.
    xcb_intern_atom_reply_t *atom =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, quint16(name.size()), name.constData()), nullptr);
    if (!atom)
        return true;
    const bool known = atom->atom != XCB_ATOM_NONE;
    xcb_get_selection_owner_reply_t *owner =
        known ? xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr)
              : nullptr;
    const bool active = owner && owner->owner != XCB_NONE;
    // The caller owns xcb replies; free() accepts the null owner left by an unknown atom.
    std::free(owner);
    std::free(atom);
    return active;
}
