#pragma once

// The snack bars of adding tags: the notice that a link loaded a clan or player (4 s, a link icon,
// an accent border) and the clan store's limit text (4 s). Each replaces the snack bar shown.

#include <QString>

class OverlayHost;

namespace link_notices {

inline constexpr int kDurationMs = 4000;

void showLinkLoadedNotice(OverlayHost *host, const QString &message);
void showLimitNotice(OverlayHost *host, const QString &text);

} // namespace link_notices
