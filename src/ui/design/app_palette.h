#pragma once

// The two fixed colour palettes (light and dark). Colours are ARGB; views read the palette in force
// through AppPalette::current() (or Hub) each time they paint, and keep no colour of their own.

#include <QColor>

struct AppPalette {
    bool isLight;
    QRgb band;        // the black header band (the band views paint plain black)
    QRgb onBand;      // text and icons on the band; page titles; light-theme snack bar text
    QRgb onBandDim;   // secondary text on the band
    QRgb bandRaised;  // cards sitting on the band
    QRgb bg;          // page background, sheets, scaffolds; shared chart image background
    QRgb surface;     // cards; fullscreen chart app bar
    QRgb surfaceHi;   // inner panels, chips, inputs, menus, neutral pills; dark snack bar
    QRgb outline;     // dividers and 1-px borders
    QRgb grip;        // sheet drag handles
    QRgb text;        // main text and theme icons
    QRgb textDim;     // secondary text
    QRgb gold;        // brand gold: tab underline, switch on, snack action, splash tints
    QRgb onGold;      // dark text on gold
    QRgb accent;      // text, icons and selection accent (dark gold in light theme)
    QRgb accentLight; // soft accent background (translucent in the dark theme)
    QRgb info;        // informative blue, the opponent's side
    QRgb infoSoft;    // soft blue background (translucent in the dark theme)
    QRgb good;        // positive green
    QRgb goodSoft;    // soft green background
    QRgb bad;         // negative red, errors
    QRgb badSoft;     // soft red background
    QRgb warn;        // warning orange
    QRgb warnSoft;    // soft orange background
    QRgb tile;        // module tiles
    QRgb onTile;      // title and lock icon of module tiles
    QRgb nav;         // bottom navigation bar and side rails

    static const AppPalette &light();
    static const AppPalette &dark();
    // light() while the light theme is in force, else dark().
    static const AppPalette &current();
    // The process-wide flag, written only by the settings state.
    static bool lightThemeActive();
    // While set, current() answers this palette whatever the flag says: the theme cross-fade
    // paints the last frame of the old theme with it. nullptr clears it.
    static void setPaintOverride(const AppPalette *palette);

    static QColor color(QRgb argb) { return QColor::fromRgba(argb); }
};
