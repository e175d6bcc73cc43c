#pragma once

// The desktop's light or dark preference for the "system" theme, outside Windows: the lightness of
// the platform's window colour, read once before the application sets a palette of its own.
void installSystemBrightnessProbe();
