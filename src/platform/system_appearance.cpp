/*
 * Routes appearance questions to the adapter set for the process, or to a platform instance
 * created at first need. That instance stores no answers: each call asks the system or the probe
 * again.
 */
#include "platform/system_appearance.h"

#include <QLocale>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

SystemAppearance *g_current = nullptr;
PlatformSystemAppearance::BrightnessProbe g_probe = nullptr;

PlatformSystemAppearance &platformAppearance()
{
    // Lives until the process ends.
    static PlatformSystemAppearance *appearance = new PlatformSystemAppearance;
    return *appearance;
}

} // namespace

SystemAppearance &SystemAppearance::current()
{
    return g_current ? *g_current : platformAppearance();
}

void SystemAppearance::setCurrent(SystemAppearance *appearance)
{
    g_current = appearance;
}

std::optional<Brightness> PlatformSystemAppearance::brightness() const
{
#ifdef _WIN32
    DWORD value = 0;
    // RegGetValueW takes the buffer's capacity from here. A missing value, or one that is not a
    // DWORD, gives an error status and so an absent brightness.
    DWORD size = sizeof(value);
    const LSTATUS status =
        RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                     L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &value, &size);
    if (status != ERROR_SUCCESS)
        return std::nullopt;
    return value != 0 ? Brightness::light : Brightness::dark;
#else
    // A probe's empty answer is passed on as absent; dark applies only when no probe is installed.
    if (g_probe)
        return g_probe();
    return Brightness::dark;
#endif
}

bool PlatformSystemAppearance::reducedMotion() const
{
#ifdef _WIN32
    // The setting says whether animations are on, so the answer is its inverse. A failed query
    // counts as no wish for reduced motion.
    BOOL animations = TRUE;
    if (!SystemParametersInfoW(SPI_GETCLIENTAREAANIMATION, 0, &animations, 0))
        return false;
    return animations == FALSE;
#else
    return false;
#endif
}

QString PlatformSystemAppearance::localeName() const
{
    return QLocale::system().name();
}

void PlatformSystemAppearance::setBrightnessProbe(BrightnessProbe probe)
{
    g_probe = probe;
}

// The previous pointer is read in the initializer list, before setCurrent overwrites it.
ScopedSystemAppearanceOverride::ScopedSystemAppearanceOverride(SystemAppearance &appearance)
    : m_previous(g_current)
{
    SystemAppearance::setCurrent(&appearance);
}

ScopedSystemAppearanceOverride::~ScopedSystemAppearanceOverride()
{
    SystemAppearance::setCurrent(m_previous);
}
