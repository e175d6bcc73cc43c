/*
 * Checks how theme mode, language, font size and the live insights switch are loaded, changed and
 * stored, with a memory store in the fixture and a JSON file for the round trip. A load gathers
 * the stored values and applies them together with one changed signal, while the setters change
 * the state, signal and then write. Part of the state is process-wide: the language in L10n, the
 * light flag in PaletteFlag and the live insights switch. These outlive a test, so they must be
 * put back before the next one starts from the defaults.
 */
#include "core/l10n.h"
#include "core/palette_flag.h"
#include "platform/file_preferences_store.h"
#include "platform/memory_preferences_store.h"
#include "platform/system_appearance.h"
#include "state/app_settings_state.h"
#include "support/await_task.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cmath>
#include <functional>

namespace app_settings_state_test {

using testsupport::await;

namespace {

// Member order matters here. The store and the appearance come before the overrides that refer to
// them, and settings comes last, so it is built with both overrides in place and destroyed before
// they end.
class AppSettingsStateTest : public ::testing::Test {
protected:
    MemoryPreferencesStore prefs;
    // setLiveInsights is static and takes no store, so this override is what makes its writes land
    // in prefs, where writeCount and persistedValue can see them.
    ScopedPreferencesOverride useStore{prefs};
    ManualSystemAppearance appearance;
    ScopedSystemAppearanceOverride useAppearance{appearance};
    AppSettingsState settings{prefs};
    int notifications = 0;

    void SetUp() override
    {
        // No context object is passed, so the connection lasts as long as settings, which goes
        // away with the fixture that the lambda captures.
        QObject::connect(&settings, &AppSettingsState::changed, [this] { ++notifications; });
    }
    void TearDown() override
    {
        // Process-wide values go back to their start values for the next test.
        L10n::setLang(QStringLiteral("pt"));
        PaletteFlag::setLight(false);
        // Sets the switch directly, because setLiveInsights would also write to the store when the
        // value changes.
        AppSettingsState::liveInsights().setValue(true);
    }
    // Waits for the task to finish. An exception from the load comes out of this call, which is
    // what lets a test wrap it in EXPECT_THROW.
    void load() { await(settings.load()); }
};

} // namespace

TEST_F(AppSettingsStateTest, StartsWithTheDefaultsWithoutReading)
{
    // With reads failing, the values below can only come from the object itself, and loaded stays
    // false until a load succeeds.
    prefs.setFailReads(true);
    AppSettingsState fresh(prefs);
    EXPECT_EQ(fresh.themeMode(), QStringLiteral("system"));
    EXPECT_FALSE(fresh.isLight());
    EXPECT_EQ(fresh.language(), QStringLiteral("pt"));
    EXPECT_EQ(fresh.fontSize(), QStringLiteral("medium"));
    EXPECT_FALSE(fresh.loaded());
    EXPECT_TRUE(AppSettingsState::liveInsights().value());
}

// Runs outside the fixture, so it sets up its own overrides and resets the process-wide values by
// hand.
TEST(AppSettingsPersistence, SettingsSurviveInAFileAndLoadIntoANewStore)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("prefs.json"));
    ManualSystemAppearance appearance;
    ScopedSystemAppearanceOverride useAppearance(appearance);
    {
        // The inner scope ends the first store, its override and its settings object, so what the
        // second half finds has to come from the file.
        FilePreferencesStore store(path);
        store.load();
        ScopedPreferencesOverride useStore(store);
        AppSettingsState settings(store);
        await(settings.setThemeMode(QStringLiteral("light")));
        await(settings.setLanguage(QStringLiteral("es")));
        await(settings.setFontSize(QStringLiteral("large")));
        await(AppSettingsState::setLiveInsights(false));
    }
    // Undoes what the setters did to the process-wide values. Without this the later checks on
    // L10n, PaletteFlag and the switch would pass even if the second load applied nothing.
    L10n::setLang(QStringLiteral("pt"));
    PaletteFlag::setLight(false);
    AppSettingsState::liveInsights().setValue(true);

    FilePreferencesStore reopened(path);
    ASSERT_EQ(reopened.load(), FilePreferencesStore::LoadStatus::Loaded);
    // Looks at the raw keys before any settings object reads them, which separates a failure to
    // save from a failure to load.
    EXPECT_EQ(reopened.getString(AppSettingsState::kThemeModeKey), QStringLiteral("light"));
    EXPECT_EQ(reopened.getBool(AppSettingsState::kLiveInsightsKey), false);
    AppSettingsState settings(reopened);
    await(settings.load());
    EXPECT_TRUE(settings.loaded());
    EXPECT_EQ(settings.themeMode(), QStringLiteral("light"));
    EXPECT_TRUE(settings.isLight());
    EXPECT_TRUE(PaletteFlag::isLight());
    EXPECT_EQ(settings.language(), QStringLiteral("es"));
    EXPECT_EQ(L10n::lang(), QStringLiteral("es"));
    EXPECT_EQ(settings.fontSize(), QStringLiteral("large"));
    EXPECT_FALSE(AppSettingsState::liveInsights().value());

    // There is no TearDown for a plain TEST, so the start values are restored here.
    L10n::setLang(QStringLiteral("pt"));
    PaletteFlag::setLight(false);
    AppSettingsState::liveInsights().setValue(true);
}

// The stored mode is used first, then the legacy flag (true gives "light", false gives "dark"),
// then "system". "dark" and "light" fix the light flag, and any other mode takes it from the
// platform.
TEST_F(AppSettingsStateTest, ThemeModeFallsBackToTheLegacyFlagThenToSystem)
{
    // An empty optional for mode or legacy means the key is not stored. In the first three rows
    // the system brightness is the opposite of the expected result, so a load that asked the
    // platform by mistake would fail. The last row shows that load keeps an unknown mode such as
    // "blue" as it is, whereas setThemeMode turns it into "system".
    struct Case {
        const char *name;
        std::optional<QString> mode;
        std::optional<bool> legacy;
        std::optional<Brightness> system;
        QString expectedMode;
        bool expectedLight;
    } cases[] = {
        {"legacy false", std::nullopt, false, Brightness::light, "dark", false},
        {"legacy true", std::nullopt, true, Brightness::dark, "light", true},
        {"new key wins", QStringLiteral("dark"), true, Brightness::light, "dark", false},
        {"nothing, light system", std::nullopt, std::nullopt, Brightness::light, "system", true},
        {"nothing, dark system", std::nullopt, std::nullopt, Brightness::dark, "system", false},
        {"unknown mode follows system", QStringLiteral("blue"), std::nullopt, Brightness::light, "blue",
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        MemoryPreferencesStore store;
        if (c.mode)
            store.seed(AppSettingsState::kThemeModeKey, *c.mode);
        if (c.legacy)
            store.seed(AppSettingsState::kLegacyThemeLightKey, *c.legacy);
        // Has to be set before the load, which works out the light flag for this row.
        appearance.setBrightness(c.system);
        AppSettingsState fresh(store);
        await(fresh.load());
        EXPECT_EQ(fresh.themeMode(), c.expectedMode);
        EXPECT_EQ(fresh.isLight(), c.expectedLight);
        EXPECT_EQ(PaletteFlag::isLight(), c.expectedLight);
        // The legacy key is only read.
        EXPECT_EQ(store.writeCount(), 0);
        EXPECT_EQ(store.contains(AppSettingsState::kLegacyThemeLightKey), c.legacy.has_value());
    }
}

TEST_F(AppSettingsStateTest, SystemModeKeepsTheLightFlagWhenThePlatformCannotBeAsked)
{
    await(settings.setThemeMode(QStringLiteral("light")));
    ASSERT_TRUE(settings.isLight());
    // Seeding changes the store behind the back of settings, which still holds "light" until the
    // load below.
    prefs.seed(AppSettingsState::kThemeModeKey, QStringLiteral("system"));
    // No value means the platform gives no answer. The load then keeps the light flag that was
    // already set instead of going back to dark.
    appearance.setBrightness(std::nullopt);
    load();
    EXPECT_EQ(settings.themeMode(), QStringLiteral("system"));
    EXPECT_TRUE(settings.isLight());
    EXPECT_TRUE(PaletteFlag::isLight());
}

// A stored value shuts out the locale even when it is unknown: "fr" with locale es_ES gives "pt",
// not "es". Stored codes are matched with their case, so "EN" gives "pt", while the locale is
// matched without it, so "EN_us" gives "en".
TEST_F(AppSettingsStateTest, LanguageComesFromTheStoreOrTheDeviceLocaleAndSetsL10n)
{
    struct Case {
        std::optional<QString> stored;
        QString locale;
        QString expected;
    } cases[] = {
        {std::nullopt, "es_MX", "es"},
        {std::nullopt, "en_GB", "en"},
        {std::nullopt, "fr_FR", "pt"},
        {std::nullopt, "EN_us", "en"},
        {std::nullopt, "", "pt"},
        {std::nullopt, "C", "pt"},
        {QStringLiteral("fr"), "es_ES", "pt"},
        {QStringLiteral("es"), "en_US", "es"},
        {QStringLiteral("en"), "es_ES", "en"},
        {QStringLiteral("EN"), "en_US", "pt"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE((c.stored.value_or("<none>") + " / " + c.locale).toStdString());
        // Starts L10n on a language other than the expected one, so the last check fails if the
        // load does not set it. A row that expects "es" starts from "pt", and one that expects
        // "pt" starts from "en".
        L10n::setLang(c.expected == QStringLiteral("pt") ? QStringLiteral("en") : QStringLiteral("pt"));
        MemoryPreferencesStore store;
        if (c.stored)
            store.seed(AppSettingsState::kLanguageKey, *c.stored);
        appearance.setLocaleName(c.locale);
        AppSettingsState fresh(store);
        await(fresh.load());
        EXPECT_EQ(fresh.language(), c.expected);
        EXPECT_EQ(L10n::lang(), c.expected);
    }
}

TEST_F(AppSettingsStateTest, LoadReadsFontSizeAndLiveInsightsAndNotifiesOnce)
{
    // Load takes a size it does not know as it stands, unlike setFontSize, which treats unknown
    // sizes as "medium".
    prefs.seed(AppSettingsState::kFontSizeKey, QStringLiteral("tiny"));
    prefs.seed(AppSettingsState::kLiveInsightsKey, false);
    int switchChanges = 0;
    // The switch outlives this test, but the lambda refers to a local. Destroying context cuts the
    // connection before switchChanges goes away.
    QObject context;
    QObject::connect(&AppSettingsState::liveInsights(), &LiveInsightsSwitch::changed, &context,
                     [&](bool) { ++switchChanges; });
    load();
    EXPECT_EQ(settings.fontSize(), QStringLiteral("tiny"));
    EXPECT_FALSE(AppSettingsState::liveInsights().value());
    EXPECT_EQ(switchChanges, 1);
    EXPECT_EQ(notifications, 1);
    EXPECT_TRUE(settings.loaded());
    EXPECT_EQ(prefs.writeCount(), 0);
}

// Loading is all or nothing: one value of the wrong kind throws, and the good values under the
// other keys are not applied either. With a list under the font size key, for example, the stored
// "light", "en" and false must leave no trace.
TEST_F(AppSettingsStateTest, AValueOfTheWrongKindFailsTheLoadAndLeavesTheDefaults)
{
    struct Case {
        QString key;
        PreferencesValue value;
    } cases[] = {
        {AppSettingsState::kThemeModeKey, true},
        {AppSettingsState::kLegacyThemeLightKey, QStringLiteral("true")},
        {AppSettingsState::kLanguageKey, qint64(1)},
        {AppSettingsState::kFontSizeKey, QStringList{"large"}},
        {AppSettingsState::kLiveInsightsKey, QStringLiteral("false")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        MemoryPreferencesStore store;
        // Valid values elsewhere that a partial load would apply.
        // The legacy flag is read only when no mode is stored.
        if (c.key != AppSettingsState::kLegacyThemeLightKey)
            store.seed(AppSettingsState::kThemeModeKey, QStringLiteral("light"));
        store.seed(AppSettingsState::kLanguageKey, QStringLiteral("en"));
        store.seed(AppSettingsState::kFontSizeKey, QStringLiteral("large"));
        store.seed(AppSettingsState::kLiveInsightsKey, false);
        // Seeded last so that it replaces the valid value stored under the same key just above.
        store.seed(c.key, c.value);
        // A light system makes a half-applied theme visible, because the light flag would turn
        // true even where no mode is stored.
        appearance.setBrightness(Brightness::light);
        AppSettingsState fresh(store);
        int changed = 0;
        QObject::connect(&fresh, &AppSettingsState::changed, [&] { ++changed; });
        EXPECT_THROW(await(fresh.load()), PreferencesTypeError);
        EXPECT_EQ(changed, 0);
        EXPECT_FALSE(fresh.loaded());
        EXPECT_EQ(fresh.themeMode(), QStringLiteral("system"));
        EXPECT_FALSE(fresh.isLight());
        EXPECT_EQ(fresh.language(), QStringLiteral("pt"));
        EXPECT_EQ(fresh.fontSize(), QStringLiteral("medium"));
        // The process-wide values must be untouched as well. As no row changes them, the next row
        // can start without a reset.
        EXPECT_EQ(L10n::lang(), QStringLiteral("pt"));
        EXPECT_FALSE(PaletteFlag::isLight());
        EXPECT_TRUE(AppSettingsState::liveInsights().value());
    }
}

TEST_F(AppSettingsStateTest, AnUnreadableStoreFailsTheLoadWithoutNotifying)
{
    prefs.setFailReads(true);
    EXPECT_THROW(load(), PreferencesError);
    EXPECT_EQ(notifications, 0);
    EXPECT_FALSE(settings.loaded());
}

// A listener runs before the new value is in the store, so it has to read the settings object and
// not the preferences.
TEST_F(AppSettingsStateTest, SettersNotifyBeforeTheyWrite)
{
    struct Case {
        const char *name;
        // Wrapped in a function so that building the table changes nothing. The setter starts when
        // the loop calls it, after the listener is connected.
        std::function<QCoro::Task<void>()> set;
        QString key;
    } cases[] = {
        {"theme", [this] { return settings.setThemeMode(QStringLiteral("dark")); },
         AppSettingsState::kThemeModeKey},
        {"language", [this] { return settings.setLanguage(QStringLiteral("en")); },
         AppSettingsState::kLanguageKey},
        {"font size", [this] { return settings.setFontSize(QStringLiteral("small")); },
         AppSettingsState::kFontSizeKey},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Starts as true so that the row also fails if no notification arrives.
        bool storedAtNotification = true;
        QObject context;
        QObject::connect(&settings, &AppSettingsState::changed, &context,
                         [&] { storedAtNotification = prefs.contains(c.key); });
        const int before = notifications;
        await(c.set());
        EXPECT_EQ(notifications, before + 1);
        EXPECT_FALSE(storedAtNotification);
        EXPECT_TRUE(prefs.persistedValue(c.key).has_value());
    }
}

// A failed write does not roll anything back. The caller gets the exception, but the new mode and
// language stay in force and listeners have been told, while the store keeps no value.
TEST_F(AppSettingsStateTest, AFailedWriteFailsTheSetterAfterTheChange)
{
    prefs.setFailWrites(true);
    EXPECT_THROW(await(settings.setThemeMode(QStringLiteral("light"))), PreferencesError);
    EXPECT_THROW(await(settings.setLanguage(QStringLiteral("en"))), PreferencesError);
    EXPECT_EQ(notifications, 2);
    EXPECT_EQ(settings.themeMode(), QStringLiteral("light"));
    EXPECT_TRUE(PaletteFlag::isLight());
    EXPECT_EQ(L10n::lang(), QStringLiteral("en"));
    EXPECT_FALSE(prefs.persistedValue(AppSettingsState::kThemeModeKey).has_value());
}

TEST_F(AppSettingsStateTest, SetThemeModeMapsUnknownModesToSystemAndAlwaysWrites)
{
    // The mode is "system" already, yet the call still notifies and writes. There is no shortcut
    // for an unchanged mode as there is for language and font size.
    await(settings.setThemeMode(QStringLiteral("blue")));
    EXPECT_EQ(settings.themeMode(), QStringLiteral("system"));
    EXPECT_EQ(prefs.persistedValue(AppSettingsState::kThemeModeKey),
              PreferencesValue(QStringLiteral("system")));
    EXPECT_FALSE(settings.isLight());

    // The second argument supplies the system brightness for this call. It is not remembered, as
    // the next call without it ends up dark again.
    await(settings.setThemeMode(QStringLiteral("system"), Brightness::light));
    EXPECT_TRUE(settings.isLight());
    await(settings.setThemeMode(QStringLiteral("system")));
    EXPECT_FALSE(settings.isLight());
    EXPECT_EQ(notifications, 3);
    EXPECT_EQ(prefs.writeCount(), 3);
}

TEST_F(AppSettingsStateTest, LanguageAndFontSizeSettersIgnoreTheCurrentValue)
{
    await(settings.setLanguage(QStringLiteral("es")));
    await(settings.setLanguage(QStringLiteral("es")));
    EXPECT_EQ(notifications, 1);
    EXPECT_EQ(prefs.writeCount(), 1);

    // Unknown codes and sizes mean the defaults, which is a change from "es" but not from "medium".
    await(settings.setLanguage(QStringLiteral("fr")));
    EXPECT_EQ(settings.language(), QStringLiteral("pt"));
    EXPECT_EQ(L10n::lang(), QStringLiteral("pt"));
    await(settings.setFontSize(QStringLiteral("huge")));
    // Two notifications and two writes so far, from the first "es" and from "fr". The repeated
    // "es" and the unknown "huge" added none.
    EXPECT_EQ(notifications, 2);
    EXPECT_EQ(prefs.writeCount(), 2);
    await(settings.setFontSize(QStringLiteral("large")));
    EXPECT_EQ(prefs.persistedValue(AppSettingsState::kFontSizeKey),
              PreferencesValue(QStringLiteral("large")));
}

TEST_F(AppSettingsStateTest, TextScaleStaysWithinTheLimitsOfEachSize)
{
    // The expected values fit a size factor (small 0.88, medium 1.0, large 1.16) times the system
    // scale, held between about 0.90909 and 1.12069. Large at 2.0 gives 1.16 × 1.12069 = 1.3, and
    // small at 0.5 gives 0.88 × 0.90909 = 0.8, so the results stay between 0.8 and 1.3.
    struct Case {
        QString size;
        double system;
        double expected;
    } cases[] = {
        {"large", 2.0, 1.3},      {"small", 2.0, 0.98621},  {"small", 0.5, 0.8},
        {"large", 1.0, 1.16},     {"small", 1.0, 0.88},     {"medium", 1.0, 1.0},
        {"medium", 2.0, 1.12069}, {"medium", 0.1, 0.90909}, {"large", 0.5, 1.05455},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE((c.size + " " + QString::number(c.system)).toStdString());
        await(settings.setFontSize(c.size));
        // The expected values are rounded to five decimals, hence the tolerance.
        EXPECT_NEAR(settings.textScale(c.system), c.expected, 1e-4);
    }
}

TEST_F(AppSettingsStateTest, SystemBrightnessMovesThePaletteOnlyUnderTheSystemMode)
{
    int paletteChanges = 0;
    QObject context;
    QObject::connect(&PaletteFlag::instance(), &PaletteFlag::lightChanged, &context,
                     [&](bool) { ++paletteChanges; });
    load();
    ASSERT_EQ(settings.themeMode(), QStringLiteral("system"));
    const int afterLoad = notifications;

    settings.updateSystemBrightness(Brightness::light);
    EXPECT_TRUE(settings.isLight());
    EXPECT_TRUE(PaletteFlag::isLight());
    // Reporting the same brightness again must neither notify nor touch the palette, as the two
    // counts below show.
    settings.updateSystemBrightness(Brightness::light);
    EXPECT_EQ(notifications, afterLoad + 1);
    EXPECT_EQ(paletteChanges, 1);

    await(settings.setThemeMode(QStringLiteral("dark")));
    EXPECT_FALSE(PaletteFlag::isLight());
    const int afterDark = notifications;
    settings.updateSystemBrightness(Brightness::light);
    EXPECT_FALSE(settings.isLight());
    EXPECT_FALSE(PaletteFlag::isLight());
    EXPECT_EQ(notifications, afterDark);
    // The two changes are the switch to light and the move to "dark". The brightness reported
    // under "dark" added none.
    EXPECT_EQ(paletteChanges, 2);
}

TEST_F(AppSettingsStateTest, LiveInsightsSwitchNotifiesAndStoresOnlyChanges)
{
    std::vector<bool> seen;
    QObject context;
    QObject::connect(&AppSettingsState::liveInsights(), &LiveInsightsSwitch::changed, &context,
                     [&](bool value) { seen.push_back(value); });
    // The switch starts as true, so this is no change and nothing is written. Of the two calls
    // with false that follow, the first signals and writes, and the second leaves the write count
    // at 1.
    await(AppSettingsState::setLiveInsights(true));
    EXPECT_EQ(prefs.writeCount(), 0);
    await(AppSettingsState::setLiveInsights(false));
    EXPECT_EQ(seen, std::vector<bool>{false});
    EXPECT_EQ(prefs.persistedValue(AppSettingsState::kLiveInsightsKey), PreferencesValue(false));
    await(AppSettingsState::setLiveInsights(false));
    EXPECT_EQ(prefs.writeCount(), 1);
}

} // namespace app_settings_state_test
