/*
 * Fixes the height at zero, however much height the surrounding layout shares out.
 */
#include "ui/shell/desktop_download_banner.h"

DesktopDownloadBanner::DesktopDownloadBanner(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("desktop_download_banner"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFixedHeight(0);
}
