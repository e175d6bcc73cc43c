#pragma once

// The user's appearance settings: theme mode, language and text size, kept in the preferences.
// Loading and changing them also sets the thread's L10n language and the process-wide palette flag.
// Setters change the state and notify first, then write; a failed write fails the setter's task
// after the change has been made and notified.

#include "platform/system_appearance.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

class PreferencesStore;

// The process-wide switch of live-war alerts and commentary; on until loaded or changed.
class LiveInsightsSwitch : public QObject {
    Q_OBJECT

public:
    bool value() const { return m_value; }
    // Sets the value without storing it; emits changed only when the value changes.
    void setValue(bool value);

signals:
    void changed(bool value);

private:
    friend class AppSettingsState;
    LiveInsightsSwitch() = default;

    bool m_value = true;
};

class AppSettingsState : public QObject {
    Q_OBJECT

public:
    static inline const QString kThemeModeKey = QStringLiteral("app_theme_mode_v2");
    // Written by older versions; only read.
    static inline const QString kLegacyThemeLightKey = QStringLiteral("app_theme_light_v1");
    static inline const QString kLanguageKey = QStringLiteral("app_lang_code_v1");
    static inline const QString kFontSizeKey = QStringLiteral("app_font_size_v1");
    static inline const QString kLiveInsightsKey = QStringLiteral("app_live_insights_v1");

    // Defaults; nothing is read. Over the process-wide store, looked up at each use.
    explicit AppSettingsState(QObject *parent = nullptr);
    // Over the given store, which must outlive the object.
    explicit AppSettingsState(PreferencesStore &store, QObject *parent = nullptr);

    // "system", "light" or "dark" (a stored mode is taken as stored).
    QString themeMode() const { return m_themeMode; }
    bool isLight() const { return m_isLight; }
    // "pt", "en" or "es".
    QString language() const { return m_language; }
    // "small", "medium" or "large" (a stored size is taken as stored).
    QString fontSize() const { return m_fontSize; }
    bool loaded() const { return m_loaded; }

    // Reads the settings and the live-insights switch, sets L10n::lang and the palette flag,
    // notifies; writes nothing. On a read failure (PreferencesError) it throws without changing
    // or notifying anything.
    QCoro::Task<void> load();
    // Always changes, notifies and writes, also for the present mode. Under "system" the palette
    // follows currentSystemBrightness, dark when it is not given.
    QCoro::Task<void> setThemeMode(QString mode,
                                   std::optional<Brightness> currentSystemBrightness = std::nullopt);
    // An unknown code means "pt"; the present language does nothing.
    QCoro::Task<void> setLanguage(QString code);
    // An unknown size means "medium"; the present size does nothing.
    QCoro::Task<void> setFontSize(QString size);

    // The text scale for the system's factor: the factor clamped so that the result stays within
    // 0.8 and 1.3, times 0.88 (small), 1 (medium) or 1.16 (large).
    double textScale(double systemScale) const;
    // Follows a change of the system theme; does nothing unless the mode is "system".
    void updateSystemBrightness(Brightness brightness);

    static LiveInsightsSwitch &liveInsights();
    // Changes the switch and writes it to the process-wide store; an equal value does nothing.
    static QCoro::Task<void> setLiveInsights(bool value);

    // The language for a locale name such as "es_MX": "es", "en", else "pt".
    static QString languageForLocale(const QString &localeName);

signals:
    // After load and after every change of the settings.
    void changed();

private:
    PreferencesStore &store() const;
    void applyLight(bool light);

    PreferencesStore *m_store = nullptr;
    QString m_themeMode = QStringLiteral("system");
    bool m_isLight = false;
    QString m_language = QStringLiteral("pt");
    QString m_fontSize = QStringLiteral("medium");
    bool m_loaded = false;
};
