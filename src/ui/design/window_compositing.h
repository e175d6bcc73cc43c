#pragma once

// Whether translucent top-level windows (a drag's picture, a floating window's shadow) blend with
// what lies below them. An X11 desktop does so only while a compositing manager runs; without one,
// the transparent pixels of such a window show as an opaque rectangle. Other platforms always
// composite (the offscreen one has nothing to blend).
bool windowCompositingActive();
