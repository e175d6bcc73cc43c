/*
 * Passes text to and from Qt's clipboard, reading as empty when there is none.
 */
#include "ui/widgets/system_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

QString SystemClipboard::text() const
{
    const QClipboard *clipboard = QGuiApplication::clipboard();
    return clipboard ? clipboard->text() : QString();
}

void SystemClipboard::setText(const QString &text)
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

void SystemClipboard::install()
{
    // Static, so the pointer handed to setCurrent stays valid after install returns.
    static SystemClipboard system;
    Clipboard::setCurrent(&system);
}
