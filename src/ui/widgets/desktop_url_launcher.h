#pragma once

// The desktop's URL launcher: the system's default handler through QDesktopServices. The app entry
// installs one for the process.

#include "platform/url_launcher.h"

class DesktopUrlLauncher final : public UrlLauncher {
public:
    bool open(const QUrl &url) override;
};
