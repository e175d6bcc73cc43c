#pragma once

// The first screen that shows a new text size, weight or the icon font pays for loading it: the
// font engine (FreeType face and fontconfig set-up), the shaping of its first texts and its first
// glyphs, several ms for a screen of new sizes. The warm-up loads the type scale's common fonts
// and the icon font ahead, in small steps on the loop's turns after the call (each turn a few ms),
// so that the first opening of a screen finds them loaded. The application starts it once its
// first frame is painted.

namespace paint_warm_up {

// Starts the warm-up on the turns after the call, once a process; later calls do nothing. It stops
// with the application object.
void start();
// Whether every step has run.
bool finished();
// How many steps have run, and how many there are.
int stepsDone();
int stepCount();

} // namespace paint_warm_up
