/*
 * Builds the two snack bars and passes them to the overlay host; with a null host nothing is
 * created or shown.
 */
#include "ui/accounts/link_notices.h"

#include "ui/design/app_theme.h"
#include "ui/design/hub.h"
#include "ui/nav/overlay_host.h"
#include "ui/nav/snack_bar.h"

namespace link_notices {

void showLinkLoadedNotice(OverlayHost *host, const QString &message)
{
    if (!host)
        return;
    auto *snack = new SnackBar(message, kDurationMs);
    snack->setObjectName(QStringLiteral("link_loaded_notice"));
    // The style is a function that reads the theme when it is called, so it follows the theme of
    // that moment and not that of creation.
    snack->setTextStyle([]() -> const TextStyle & {
        const bool dark = AppTheme::current().dark;
        return Hub::body(13, dark ? QColor(0xFFF0F0F2u) : Hub::onBand(), 600);
    });
    snack->setLeadingIcon(QStringLiteral("link_rounded"), 20, 10, [] { return Hub::accent(); });
    snack->setFrame(12, [] {
        QColor c = Hub::accent();
        c.setAlphaF(0.3f);
        return c;
    });
    host->showSnack(snack);
}

void showLimitNotice(OverlayHost *host, const QString &text)
{
    if (!host)
        return;
    auto *snack = new SnackBar(text, kDurationMs);
    snack->setObjectName(QStringLiteral("limit_notice"));
    // Sets no style, icon or frame, so this notice keeps the defaults of SnackBar.
    host->showSnack(snack);
}

} // namespace link_notices
