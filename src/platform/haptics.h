#pragma once

// The platform's haptic feedback. The desktop has no haptic engine: a selection click is only
// counted, so that tests can see that it was played. Safe from any thread.

namespace haptics {

// The light click that goes with a selection or a completed tap.
void selectionClick();
// Clicks played since the process started.
int selectionClickCountForTesting();

} // namespace haptics
