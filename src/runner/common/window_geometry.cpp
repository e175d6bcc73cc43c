/*
 * Multiplies each field of a rectangle by dpi / 96, so 1280 by 720 becomes 1920 by 1080 at 144
 * DPI.
 */
#include "window_geometry.h"

namespace runner {

WindowRect scaleForDpi(const WindowRect &logical, unsigned dpi)
{
    const double scale = dpi / 96.0;
    return {static_cast<int>(logical.x * scale), static_cast<int>(logical.y * scale),
            static_cast<int>(logical.width * scale), static_cast<int>(logical.height * scale)};
}

} // namespace runner
