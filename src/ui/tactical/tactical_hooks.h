#pragma once

// Hands the tactical pieces to the screens below this folder that open them: the war detail's
// tagging entries get the attack tagging sheet, the profile hubs the tactical module tile. Called
// once by the shell.

namespace tactical_hooks {

void install();

} // namespace tactical_hooks
