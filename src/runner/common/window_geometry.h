#pragma once

// The main window's rectangle: logical pixels scaled by the monitor's DPI (96 is 1:1), each
// coordinate truncated toward zero.

namespace runner {

struct WindowRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool operator==(const WindowRect &) const = default;
};

inline constexpr int kWindowX = 10;
inline constexpr int kWindowY = 10;
inline constexpr int kWindowWidth = 1280;
inline constexpr int kWindowHeight = 720;
// The smallest window the home screen lays out in without its notices reaching the header.
inline constexpr int kMinWindowWidth = 360;
inline constexpr int kMinWindowHeight = 280;

WindowRect scaleForDpi(const WindowRect &logical, unsigned dpi);

} // namespace runner
