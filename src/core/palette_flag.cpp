/*
 * Keeps one shared flag and stores a new value before emitting lightChanged, so listeners that
 * call isLight() already see it.
 */
#include "core/palette_flag.h"

PaletteFlag &PaletteFlag::instance()
{
    // Lives until the process ends.
    static PaletteFlag *flag = new PaletteFlag;
    return *flag;
}

bool PaletteFlag::isLight()
{
    return instance().m_light;
}

void PaletteFlag::setLight(bool light)
{
    PaletteFlag &flag = instance();
    if (flag.m_light == light)
        return;
    flag.m_light = light;
    emit flag.lightChanged(light);
}
