/*
 * Holds two constant palettes and chooses between them on each call, with a paint override taking
 * precedence over the theme flag.
 */
#include "ui/design/app_palette.h"

#include "core/palette_flag.h"

const AppPalette &AppPalette::light()
{
    // Values are matched to the struct's fields by position, so a field added or moved there needs
    // the same change in both palettes.
    static const AppPalette p{
        true,       0xFF000000, 0xFFFFFFFF, 0xFFB3B5BD, 0xFFFFFFFF, 0xFFEDF0F6, 0xFFFFFFFF,
        0xFFE6EAF2, 0xFFE0E4ED, 0xFFC9CFDD, 0xFF111114, 0xFF5B6482, 0xFFF2B12E, 0xFF111114,
        0xFF8F5D00, 0xFFFBEFD2, 0xFF1F66C2, 0xFFE1ECFA, 0xFF217A45, 0xFFE2F3E8, 0xFFB5322B,
        0xFFFBE6E4, 0xFFA85A0C, 0xFFFCEBD9, 0xFFFFFFFF, 0xFF111114, 0xFFFFFFFF,
    };
    return p;
}

const AppPalette &AppPalette::dark()
{
    // The top byte is alpha: 0x29 is 41 of 255, about 16 % opaque.
    static const AppPalette p{
        false,      0xFF000000, 0xFFF2F2F4, 0xFFA8AAB2, 0xFF1F1F23, 0xFF121214, 0xFF1A1A1D,
        0xFF26262A, 0xFF2C2C31, 0xFF3A3A40, 0xFFF0F0F2, 0xFF9FA1AA, 0xFFF5B82E, 0xFF111114,
        0xFFF5B82E, 0x29F5B82E, 0xFF6AAAFF, 0x296AAAFF, 0xFF5CC98B, 0xFF16301F, 0xFFF07067,
        0xFF3A1F1F, 0xFFF0A05A, 0xFF38291E, 0xFF1F1F23, 0xFFF2F2F4, 0xFF050506,
    };
    return p;
}

bool AppPalette::lightThemeActive()
{
    return PaletteFlag::isLight();
}

namespace {
// Borrowed, not copied: the palette must stay alive until the override is cleared.
const AppPalette *s_paintOverride = nullptr;
} // namespace

void AppPalette::setPaintOverride(const AppPalette *palette)
{
    s_paintOverride = palette;
}

const AppPalette &AppPalette::current()
{
    if (s_paintOverride)
        return *s_paintOverride;
    return lightThemeActive() ? light() : dark();
}
