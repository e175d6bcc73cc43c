/*
 * Builds the localized private war log message and hands it, in a snack bar with white text, to
 * the overlay host given by the caller.
 */
#include "ui/shell/private_war_log_notice.h"

#include "core/l10n.h"
#include "ui/design/hub.h"
#include "ui/nav/overlay_host.h"
#include "ui/nav/snack_bar.h"

namespace private_war_log_notice {

QString privateWarLogLeagueMessage()
{
    return L10n::tr("O registro de guerra deste clã está privado. Durante a Liga de Guerras de Clãs vamos "
                    "acompanhar só a liga. Para as guerras normais, abra o registro no jogo.",
                    "This clan's war log is private. During the Clan War League we will only follow the "
                    "league. For regular wars, make the war log public in the game.",
                    "El registro de guerra de este clan es privado. Durante la Liga de Guerras de Clanes "
                    "solo seguiremos la liga. Para las guerras normales, abre el registro en el juego.");
}

void showPrivateWarLogLeagueNotice(OverlayHost *messenger)
{
    // A host that went away during the caller's wait arrives as null. Returning before the snack
    // bar is created leaves no ownerless widget behind.
    if (!messenger)
        return;
    auto *snack = new SnackBar(privateWarLogLeagueMessage(), kDurationMs);
    // The explicit return type matters: without it the lambda would return a copy of the style.
    snack->setTextStyle([]() -> const TextStyle & { return Hub::body(13, QColor(Qt::white)); });
    messenger->showSnack(snack);
}

} // namespace private_war_log_notice
