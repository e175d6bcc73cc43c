/*
 * Holds the appearance settings in memory, over preferences that load() reads and the setters
 * write. An instance setter normalises its input, updates its member and the palette flag or L10n
 * language that depends on it, emits changed and only then awaits the write, so listeners need not
 * wait for storage. The live-insights switch is one object for the whole process, apart from any
 * instance. updateSystemBrightness() brings in system theme changes and stores nothing.
 */
#include "state/app_settings_state.h"

#include "core/l10n.h"
#include "core/palette_flag.h"
#include "platform/preferences_store.h"

#include <algorithm>

namespace {

const QString kSystem = QStringLiteral("system");
const QString kLight = QStringLiteral("light");
const QString kDark = QStringLiteral("dark");
const QString kPt = QStringLiteral("pt");
const QString kEn = QStringLiteral("en");
const QString kEs = QStringLiteral("es");
const QString kSmall = QStringLiteral("small");
const QString kMedium = QStringLiteral("medium");
const QString kLarge = QStringLiteral("large");

constexpr double kSmallFactor = 0.88;
constexpr double kLargeFactor = 1.16;
constexpr double kMinScale = 0.8;
constexpr double kMaxScale = 1.3;

QString knownLanguage(const QString &code)
{
    // Everything but "en" and "es", including an empty code, becomes "pt", so m_language can hold
    // only the three codes.
    return code == kEn || code == kEs ? code : kPt;
}

} // namespace

void LiveInsightsSwitch::setValue(bool value)
{
    if (m_value == value)
        return;
    m_value = value;
    emit changed(value);
}

AppSettingsState::AppSettingsState(QObject *parent) : QObject(parent) {}

AppSettingsState::AppSettingsState(PreferencesStore &store, QObject *parent)
    : QObject(parent), m_store(&store)
{}

PreferencesStore &AppSettingsState::store() const
{
    return m_store ? *m_store : PreferencesStore::instance();
}

void AppSettingsState::applyLight(bool light)
{
    m_isLight = light;
    PaletteFlag::setLight(light);
}

QCoro::Task<void> AppSettingsState::load()
{
    // Everything is read before anything changes, so that a failed read leaves the defaults.
    const PreferencesStore &prefs = store();
    QString mode = kSystem;
    // The current key wins; the legacy flag counts only when that key is absent, true giving
    // "light" and false "dark".
    if (const auto stored = prefs.getString(kThemeModeKey))
        mode = *stored;
    else if (const auto legacy = prefs.getBool(kLegacyThemeLightKey))
        mode = *legacy ? kLight : kDark;

    QString language;
    if (const auto stored = prefs.getString(kLanguageKey))
        language = knownLanguage(*stored);
    else
        language = languageForLocale(SystemAppearance::current().localeName());

    const QString fontSize = prefs.getString(kFontSizeKey).value_or(kMedium);
    const bool insights = prefs.getBool(kLiveInsightsKey).value_or(true);

    m_themeMode = mode;
    m_language = language;
    m_fontSize = fontSize;
    liveInsights().setValue(insights);
    // Any mode other than light or dark is treated like "system" here. When the system reports no
    // brightness, m_isLight keeps the value it had.
    if (mode == kLight || mode == kDark) {
        m_isLight = mode == kLight;
    } else if (const auto brightness = SystemAppearance::current().brightness()) {
        m_isLight = *brightness == Brightness::light;
    }
    // Both globals are set before changed() is emitted, so a slot that redraws at once already
    // reads the new palette and language.
    PaletteFlag::setLight(m_isLight);
    L10n::setLang(m_language);
    m_loaded = true;
    emit changed();
    co_return;
}

QCoro::Task<void> AppSettingsState::setThemeMode(QString mode,
                                                 std::optional<Brightness> currentSystemBrightness)
{
    if (mode != kLight && mode != kDark)
        mode = kSystem;
    m_themeMode = mode;
    if (mode == kSystem)
        applyLight(currentSystemBrightness == Brightness::light);
    else
        applyLight(mode == kLight);
    emit changed();
    co_await store().setString(kThemeModeKey, mode);
}

QCoro::Task<void> AppSettingsState::setLanguage(QString code)
{
    // Normalising before the comparison makes an unknown code equal to "pt": "fr" while "pt" is
    // set returns without a signal or a write.
    code = knownLanguage(code);
    if (code == m_language)
        co_return;
    m_language = code;
    L10n::setLang(code);
    emit changed();
    co_await store().setString(kLanguageKey, code);
}

QCoro::Task<void> AppSettingsState::setFontSize(QString size)
{
    if (size != kSmall && size != kLarge)
        size = kMedium;
    if (size == m_fontSize)
        co_return;
    m_fontSize = size;
    emit changed();
    co_await store().setString(kFontSizeKey, size);
}

double AppSettingsState::textScale(double systemScale) const
{
    // The bounds are divided by the factors before clamping, giving about 0.909 to 1.121 for every
    // size. A system scale of 2.0 becomes 1.121, then 1.3 under large, 1.121 under medium and
    // 0.986 under small; 0.5 becomes 0.909, then 0.8 under small. Sharing one range keeps the
    // three sizes distinct at any system scale.
    const double clamped = std::clamp(systemScale, kMinScale / kSmallFactor, kMaxScale / kLargeFactor);
    if (m_fontSize == kSmall)
        return clamped * kSmallFactor;
    if (m_fontSize == kLarge)
        return clamped * kLargeFactor;
    return clamped;
}

void AppSettingsState::updateSystemBrightness(Brightness brightness)
{
    if (m_themeMode != kSystem)
        return;
    const bool light = brightness == Brightness::light;
    if (light == m_isLight)
        return;
    applyLight(light);
    emit changed();
}

LiveInsightsSwitch &AppSettingsState::liveInsights()
{
    // Lives until the process ends.
    static LiveInsightsSwitch *value = new LiveInsightsSwitch;
    return *value;
}

QCoro::Task<void> AppSettingsState::setLiveInsights(bool value)
{
    if (liveInsights().value() == value)
        co_return;
    liveInsights().setValue(value);
    co_await PreferencesStore::instance().setBool(kLiveInsightsKey, value);
}

QString AppSettingsState::languageForLocale(const QString &localeName)
{
    // Tests only the start of the lower-cased name, so "es_MX" and "ES" both give "es", while
    // "fr_FR" falls through to "pt".
    const QString code = localeName.toLower();
    if (code.startsWith(kEs))
        return kEs;
    if (code.startsWith(kEn))
        return kEn;
    return kPt;
}
