#pragma once

// A home shell over in-memory stores in a window with an overlay host, on manual time (clock,
// scheduler and animations), with a recording keep-awake switch. The repository points at a closed
// local port, so the header's lookups fail at once.

#include "core/app_config.h"
#include "core/l10n.h"
#include "core/time/aligned_ticker.h"
#include "core/time/clock.h"
#include "data/cache/stats_cache.h"
#include "data/repositories/stats_repository.h"
#include "main/app_session.h"
#include "platform/app_paths.h"
#include "platform/memory_preferences_store.h"
#include "platform/protected_store.h"
#include "state/app_settings_state.h"
#include "state/filter_state.h"
#include "state/saved_tags_state.h"
#include "support/await_task.h"
#include "support/recording_keep_awake.h"
#include "support/sample_service.h"
#include "ui/design/animation.h"
#include "ui/design/motion.h"
#include "ui/nav/overlay_host.h"
#include "ui/shell/animated_indexed_stack.h"
#include "ui/shell/home_shell.h"
#include "services/home_shell_state.h"
#include "services/tag_adder.h"
#include "ui/shell/notices.h"
#include "ui/shell/shell_account.h"
#include "ui/shell/shell_header.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace shelltest {

// A tab of one plain colour, so that pictures show where the stack draws it.
class ColourTab : public QWidget {
public:
    ColourTab(QColor color, QWidget *parent) : QWidget(parent), m_color(color) {}
    QColor color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), m_color); }

private:
    QColor m_color;
};

inline QColor tabColour(int tab)
{
    static const QColor colours[] = {QColor(200, 0, 0), QColor(0, 160, 0), QColor(0, 0, 200),
                                     QColor(200, 0, 200), QColor(0, 180, 180)};
    return colours[tab];
}

// How many times the tab builder ran for each tab.
struct BuildCount {
    int count[5] = {};
};

class ShellFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        motion::setReducedOverride(false);
        AnimationDriver::setManualTimeForTesting(true);
        AppConfig::setApiBaseUrl(QStringLiteral("http://127.0.0.1:9/api"));
        session.playerTags = std::make_unique<SavedTagsState>(prefs, SavedTagsState::kPlayerStorageKey);
        session.clanTags = std::make_unique<SavedTagsState>(prefs, SavedTagsState::kClanStorageKey,
                                                            SavedTagsState::kClanMaxItems);
        // No settings: loading them would switch the process-wide theme.
        session.filters = std::make_unique<FilterState>(prefs);
        session.repository = std::make_unique<StatsRepository>();
    }

    void TearDown() override
    {
        window.reset();
        // Reads still under way (the live scan's among them) end as failures once the client goes;
        // their coroutines finish on the event loop.
        // A read waiting to retry waits on the manual scheduler: time moves on until it gives up.
        session.repository.reset();
        for (int round = 0; round < 3; ++round) {
            drainEvents();
            scheduler.advance(2000);
        }
        // The tickers' pending ticks belong to the manual scheduler, which goes with the fixture.
        AlignedTicker::resetInstancesForTests();
        AnimationDriver::setManualTimeForTesting(false);
        motion::setReducedOverride(std::nullopt);
    }

    // Builds the shell (with colour tabs unless placeholders are asked for) and shows it.
    void open(int width, int height, bool placeholders = false)
    {
        window = std::make_unique<QWidget>();
        HomeShell::TabBuilder tabs;
        if (!placeholders) {
            tabs = [this](int tab, HomeShellState &, QWidget *parent) -> QWidget * {
                ++built.count[tab];
                return new ColourTab(tabColour(tab), parent);
            };
        }
        shell = new HomeShell(HomeShellDeps{*session.playerTags, *session.clanTags, *session.filters,
                                            *session.repository, session.settings.get()},
                              window.get(), tabs);
        host = new OverlayHost(window.get());
        resize(width, height);
        window->show();
        settle();
    }

    void resize(int width, int height)
    {
        window->resize(width, height);
        shell->setGeometry(window->rect());
        settle();
    }

    HomeShellState &state() const { return shell->state(); }

    static void drainEvents()
    {
        for (int i = 0; i < 20; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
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
        AnimationDriver::advanceForTesting(ms);
        QCoreApplication::processEvents();
    }

    // A left click in the middle of the widget.
    static void click(QWidget *widget)
    {
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }

    // A press in the shell's tab area.
    void pressInTabs() { click(shell->stack()->currentWidget()); }

    MemoryPreferencesStore prefs;
    ScopedPreferencesOverride prefsOverride{prefs};
    MemoryProtectedStore secrets;
    ScopedProtectedStoreOverride secretsOverride{secrets};
    ManualClock clock{QDateTime(QDate(2026, 3, 10), QTime(12, 0, 5))};
    ScopedClockOverride clockOverride{clock};
    ManualScheduler scheduler{clock};
    ScopedSchedulerOverride schedulerOverride{scheduler};
    testsupport::RecordingKeepAwake awake;
    ScopedKeepAwakeOverride awakeOverride{awake};
    AppSession session;
    BuildCount built;
    std::unique_ptr<QWidget> window;
    HomeShell *shell = nullptr;
    OverlayHost *host = nullptr;
};

// The shell against the sample service, in English, with its caches in a folder of its own; at the
// end the account lookups and the tag adder's background work are let finish first.
class ServiceShellFixture : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        testsupport::resetService();
        AppConfig::setApiBaseUrl(testsupport::apiBaseUrl());
        app_paths::setAppSupportDirForTesting(dataDir.path());
        StatsCacheManager::resetForTesting();
        session.repository = std::make_unique<StatsRepository>();
        L10n::setLang(QStringLiteral("en"));
    }
    void TearDown() override
    {
        EXPECT_TRUE(testsupport::spinUntil([this] {
            return ShellAccount::lookupsInFlight() == 0 && (!shell || state().tagAdder().backgroundRunning() == 0);
        }));
        ShellFixture::TearDown();
        StatsCacheManager::resetForTesting();
        app_paths::setAppSupportDirForTesting(QString());
        L10n::setLang(QStringLiteral("pt"));
    }

    QTemporaryDir dataDir;
};

} // namespace shelltest
