#pragma once

// What the system says about appearance: its light/dark preference (for the "system" theme), its
// reduced-motion flag and its locale. Replaceable, so that tests decide what the system says.

#include <QString>

#include <optional>
#include <utility>

enum class Brightness {
    light,
    dark,
};

class SystemAppearance {
public:
    virtual ~SystemAppearance() = default;

    // The system's light/dark preference; absent when the system cannot be asked.
    virtual std::optional<Brightness> brightness() const = 0;
    // Whether the system asks for reduced motion.
    virtual bool reducedMotion() const = 0;
    // The system locale's name, such as "es_MX"; empty when it cannot be read.
    virtual QString localeName() const = 0;

    // The process-wide adapter; the platform's own unless one was set.
    static SystemAppearance &current();
    // Not owned; nullptr restores the platform's own.
    static void setCurrent(SystemAppearance *appearance);
};

// The platform's answers. Windows: the registry's AppsUseLightTheme and the client-area animation
// setting. Elsewhere: the brightness comes from the probe that the interface installs (it can read
// the application palette, which this layer cannot); without a probe it is dark, and reduced motion
// is off. The locale is QLocale::system() everywhere.
class PlatformSystemAppearance final : public SystemAppearance {
public:
    // Returns the brightness of the running application's palette, or nothing when there is none.
    using BrightnessProbe = std::optional<Brightness> (*)();

    std::optional<Brightness> brightness() const override;
    bool reducedMotion() const override;
    QString localeName() const override;

    // Process-wide; nullptr removes it. Not used on Windows.
    static void setBrightnessProbe(BrightnessProbe probe);
};

// Answers what it was told, for tests.
class ManualSystemAppearance final : public SystemAppearance {
public:
    std::optional<Brightness> brightness() const override { return m_brightness; }
    bool reducedMotion() const override { return m_reducedMotion; }
    QString localeName() const override { return m_localeName; }

    void setBrightness(std::optional<Brightness> value) { m_brightness = value; }
    void setReducedMotion(bool value) { m_reducedMotion = value; }
    void setLocaleName(QString value) { m_localeName = std::move(value); }

private:
    std::optional<Brightness> m_brightness;
    bool m_reducedMotion = false;
    QString m_localeName;
};

// Makes an adapter the current one for its lifetime, then restores the previous one.
class ScopedSystemAppearanceOverride {
public:
    explicit ScopedSystemAppearanceOverride(SystemAppearance &appearance);
    ~ScopedSystemAppearanceOverride();
    ScopedSystemAppearanceOverride(const ScopedSystemAppearanceOverride &) = delete;
    ScopedSystemAppearanceOverride &operator=(const ScopedSystemAppearanceOverride &) = delete;

private:
    SystemAppearance *m_previous;
};
