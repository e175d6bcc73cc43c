#include "ui/design/system_brightness.h"

#include "platform/system_appearance.h"

#include <QGuiApplication>
#include <QPalette>

namespace {

std::optional<Brightness> s_brightness;

std::optional<Brightness> probe()
{
    return s_brightness;
}

} // namespace

void installSystemBrightnessProbe()
{
    if (s_brightness)
        return;
    // Our theme replaces the application palette later; what the platform gave is read now.
    const QColor window = QGuiApplication::palette().color(QPalette::Window);
    s_brightness = window.lightnessF() >= 0.5 ? Brightness::light : Brightness::dark;
    PlatformSystemAppearance::setBrightnessProbe(&probe);
}
