#pragma once

// The application view of one session (VelloranApp, which applies theme, language and text scale
// as the settings change) holding a home shell whose usage recorder is the fixture's own, on
// manual time for clock, scheduler and animations, talking to the sample service.

#include "core/app_config.h"
#include "core/l10n.h"
#include "core/palette_flag.h"
#include "core/time/aligned_ticker.h"
#include "core/time/clock.h"
#include "data/cache/stats_cache.h"
#include "data/repositories/stats_repository.h"
#include "main/app_session.h"
#include "main/velloran_app.h"
#include "platform/app_paths.h"
#include "platform/memory_preferences_store.h"
#include "platform/protected_store.h"
#include "platform/system_appearance.h"
#include "services/home_shell_state.h"
#include "services/usage/usage.h"
#include "state/app_settings_state.h"
#include "state/filter_state.h"
#include "state/saved_tags_state.h"
#include "support/await_task.h"
#include "support/recorded_usage.h"
#include "support/recording_keep_awake.h"
#include "support/sample_service.h"
#include "ui/design/animation.h"
#include "ui/design/app_text.h"
#include "ui/design/motion.h"
#include "ui/nav/overlay_host.h"
#include "ui/shell/home_shell.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace settingstest {

class AppShellFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        motion::setReducedOverride(false);
        AnimationDriver::setManualTimeForTesting(true);
        m_wasLight = PaletteFlag::isLight();
        // Every test starts from the program's own dark palette, whatever ran before it.
        PaletteFlag::setLight(false);
        testsupport::resetService();
        AppConfig::setApiBaseUrl(testsupport::apiBaseUrl());
        app_paths::setAppSupportDirForTesting(dataDir.path());
        StatsCacheManager::resetForTesting();
        L10n::setLang(QStringLiteral("pt"));
        session.playerTags = std::make_unique<SavedTagsState>(prefs, SavedTagsState::kPlayerStorageKey);
        session.clanTags = std::make_unique<SavedTagsState>(prefs, SavedTagsState::kClanStorageKey,
                                                            SavedTagsState::kClanMaxItems);
        session.filters = std::make_unique<FilterState>(prefs);
        session.settings = std::make_unique<AppSettingsState>(prefs);
        session.repository = std::make_unique<StatsRepository>();
        usage = std::make_unique<Usage>(usagePrefs);
        testsupport::await(usage->start(false));
    }

    void TearDown() override
    {
        app.reset();
        // Reads still under way (the live scan's among them) end as failures once the client goes;
        // their coroutines finish on the event loop.
        // A read waiting to retry waits on the manual scheduler: time moves on until it gives up.
        session.repository.reset();
        for (int round = 0; round < 3; ++round) {
            for (int i = 0; i < 20; ++i) {
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            }
            scheduler.advance(2000);
        }
        AlignedTicker::resetInstancesForTests();
        AnimationDriver::setManualTimeForTesting(false);
        motion::setReducedOverride(std::nullopt);
        usage.reset();
        L10n::setLang(QStringLiteral("pt"));
        AppText::setTextScale(1);
        PaletteFlag::setLight(m_wasLight);
        StatsCacheManager::resetForTesting();
        app_paths::setAppSupportDirForTesting(QString());
    }

    // Builds the application view with the shell and shows it.
    void open(int width, int height)
    {
        app = std::make_unique<VelloranApp>(session, 0, [this](AppSession &s, QWidget *parent) -> QWidget * {
            HomeShellDeps deps{*s.playerTags, *s.clanTags, *s.filters, *s.repository, s.settings.get()};
            deps.usage = usage.get();
            shell = new HomeShell(deps, parent);
            return shell;
        });
        app->resize(width, height);
        app->show();
        settle();
    }

    void resize(int width, int height)
    {
        app->resize(width, height);
        settle();
    }

    HomeShellState &state() const { return shell->state(); }
    OverlayHost *host() const { return app->overlay(); }

    template <typename T>
    T *find(const QString &name = {}) const
    {
        return app ? app->findChild<T *>(name) : nullptr;
    }

    // The overlay layers not closing.
    int openLayers() const
    {
        int n = 0;
        for (OverlayLayer *layer : host()->layers())
            if (!layer->isClosing())
                ++n;
        return n;
    }

    static void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }

    static void advanceAnimations(qint64 ms)
    {
        for (qint64 done = 0; done < ms; done += 50) {
            AnimationDriver::advanceForTesting(50);
            QCoreApplication::processEvents();
        }
        settle();
    }

    static void click(QWidget *widget)
    {
        ASSERT_NE(widget, nullptr);
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }

    QStringList actions() const { return testsupport::recordedActions(*usage); }
    QStringList actionsNamed(const QString &name) const
    {
        return actions().filter(QRegularExpression(QStringLiteral("^") + name + QStringLiteral("(:|$)")));
    }

    // The desktop's appearance is dark for every test, whatever palette the process had first.
    ManualSystemAppearance appearance = [] {
        ManualSystemAppearance a;
        a.setBrightness(Brightness::dark);
        a.setLocaleName(QLocale::system().name());
        return a;
    }();
    ScopedSystemAppearanceOverride useAppearance{appearance};
    QTemporaryDir dataDir;
    MemoryPreferencesStore prefs;
    ScopedPreferencesOverride prefsOverride{prefs};
    MemoryPreferencesStore usagePrefs;
    MemoryProtectedStore secrets;
    ScopedProtectedStoreOverride secretsOverride{secrets};
    ManualClock clock{QDateTime(QDate(2026, 3, 10), QTime(12, 0, 5))};
    ScopedClockOverride clockOverride{clock};
    ManualScheduler scheduler{clock};
    ScopedSchedulerOverride schedulerOverride{scheduler};
    testsupport::RecordingKeepAwake awake;
    ScopedKeepAwakeOverride awakeOverride{awake};
    AppSession session;
    std::unique_ptr<Usage> usage;
    std::unique_ptr<VelloranApp> app;
    HomeShell *shell = nullptr;
    bool m_wasLight = false;
};

} // namespace settingstest
