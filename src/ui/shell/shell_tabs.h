#pragma once

// The shell's tabs as the bar and the rail show them.

#include <QString>

namespace shell_tabs {
// The tab's label and icon name, by index.
QString label(int tab);
QString icon(int tab);
} // namespace shell_tabs
