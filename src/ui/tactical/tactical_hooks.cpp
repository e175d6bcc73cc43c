#include "ui/tactical/tactical_hooks.h"

#include "ui/hub/war_detail_screen.h"
#include "ui/tactical/attack_tactical_editor_sheet.h"

namespace tactical_hooks {

void install()
{
    WarDetailScreen::setTaggingSheetOpener(&showAttackTacticalEditorModal);
}

} // namespace tactical_hooks
