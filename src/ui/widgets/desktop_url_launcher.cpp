/*
 * Passes the URL on and reports whether Qt could open it.
 */
#include "ui/widgets/desktop_url_launcher.h"

#include <QDesktopServices>

bool DesktopUrlLauncher::open(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}
