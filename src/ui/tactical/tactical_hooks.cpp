/*
 * Passes the addresses of two tactical functions to setters of the hub screens, which can then
 * call them without naming them.
 */
#include "ui/tactical/tactical_hooks.h"

#include "ui/hub/profile_content.h"
#include "ui/hub/war_detail_screen.h"
#include "ui/tactical/attack_tactical_editor_sheet.h"
#include "ui/tactical/tactical_module.h"

namespace tactical_hooks {

void install()
{
    WarDetailScreen::setTaggingSheetOpener(&showAttackTacticalEditorModal);
    profile_content::setModuleTileSource(&tactical_module::tiles);
}

} // namespace tactical_hooks
