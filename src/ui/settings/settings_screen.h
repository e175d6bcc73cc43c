#pragma once

// The settings page: the user's settings (theme, language, text size, live alerts) and the
// app-level tools, pushed by the shell inside a "settings" usage screen.
//
//   ┌ HubPage "Configurações" (maxWidth 1180 from a 900-px window, else 720) ──────────────┐
//   │ 16 │ 10 / 12                                                                     │ 16
//   │    │ SettingsColumns: [support card / 14 / Appearance & Language]                │
//   │    │                  [Tools & Resources / Usage data, 10 / Data & Storage, 10 /  │
//   │    │                   feedback card, 12]                                         │
//   │    │ health line / 12 / compact disclaimer / [store update] / privacy / 8 version │
//   └──────────────────────────────────────────────── bottom max(inset, 16) + 20 ───────┘
//
// The content is built again whenever the settings, the live-alerts switch, the tactical catalog
// or the verified accounts notify; the groups keep their expanded state and the health check its
// result across those rebuilds.

#include "services/settings/settings_health_check.h"
#include "ui/nav/hub_page.h"

#include <QCoroTask>
#include <QMap>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class AppSettingsState;
class SavedTagsState;
class SettingsColumns;
class StatsRepository;
class Usage;
class QScrollArea;

class SettingsScreen : public HubPage {
    Q_OBJECT

public:
    static constexpr int kWideFrom = 900;
    static constexpr qreal kWideMaxWidth = 1180;
    static constexpr qreal kNarrowMaxWidth = 720;
    static constexpr int kVersionSnackMs = 2000;

    // What the page opens. Each row or card whose action is empty is left out.
    struct Actions {
        // The shell's switch-account action (closes this page first).
        std::function<void()> switchAccount;
        std::function<void(QWidget *context)> openSupport;
        std::function<void(QWidget *context)> openCatalog;
        std::function<void(QWidget *context)> openVerifiedAccounts;
        std::function<void(QWidget *context)> openBackup;
    };

    // Everything given must outlive the page; usage defaults to Usage::instance().
    SettingsScreen(bool fromClanTab, StatsRepository &repository, AppSettingsState &settings,
                   SavedTagsState &clanTags, SavedTagsState &playerTags, Actions actions,
                   QWidget *parent = nullptr, Usage *usage = nullptr);

    static qreal maxWidthFor(int windowWidth);

    SettingsHealthCheck *health() const { return m_health; }
    SettingsColumns *columns() const { return m_columns; }
    // The scrolling content (rebuilt on every notification).
    QWidget *content() const { return m_content; }
    // How many times the content was built.
    int buildCount() const { return m_builds; }

    // Asks whether to erase everything; on a yes while the page stands, resets and restarts the app.
    static QCoro::Task<void> confirmClearDataAndCache(QPointer<SettingsScreen> self);
    void openFeedbackEmail();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void scheduleRebuild();
    void rebuild();
    void followWindowWidth();
    QWidget *buildContent();
    QWidget *appearanceGroup();
    QWidget *group(const QString &key, std::function<QString()> title, const QString &icon,
                   QList<QWidget *> children, bool openAtFirst);
    void chooseTheme(const QString &mode);
    void chooseLanguage(const QString &code);
    void chooseFontSize(const QString &size);
    void copyVersion();

    bool m_fromClanTab;
    StatsRepository &m_repository;
    AppSettingsState &m_settings;
    SavedTagsState &m_clanTags;
    SavedTagsState &m_playerTags;
    Actions m_actions;
    Usage &m_usage;
    SettingsHealthCheck *m_health;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_content = nullptr;
    SettingsColumns *m_columns = nullptr;
    QMap<QString, bool> m_expanded;
    bool m_rebuildPending = false;
    int m_builds = 0;
};
