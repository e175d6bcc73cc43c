/*
 * Hands out the installed clipboard or an in-memory one; switching between them copies no text.
 */
#include "platform/clipboard.h"

namespace {

Clipboard *g_clipboard = nullptr;

} // namespace

Clipboard &Clipboard::current()
{
    static MemoryClipboard own;
    return g_clipboard ? *g_clipboard : own;
}

void Clipboard::setCurrent(Clipboard *clipboard)
{
    g_clipboard = clipboard;
}
