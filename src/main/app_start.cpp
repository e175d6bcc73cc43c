#include "main/app_start.h"

#include "core/app_info.h"
#include "data/league/league_store.h"
#include "main/safe_init.h"
#include "platform/tls_warm_up.h"
#include "services/app_reset.h"
#include "services/home_shell_state.h"
#include "services/match_reminders.h"
#include "services/usage/usage.h"
#include "state/saved_tags_state.h"
#include "ui/design/fonts.h"
#include "ui/design/paint_warm_up.h"
#include "ui/design/scroll_bar_style.h"
#include "ui/design/system_brightness.h"
#include "ui/intro/intro_splash.h"
#include "ui/live/match_centre.h"
#include "ui/nav/snack_bar.h"
#include "ui/shell/home_shell.h"
#include "ui/shell/main_window.h"

#include <QDebug>
#include <QPointer>

namespace {

QCoro::Task<void> nothing()
{
    co_return;
}

// A store of its own on the same place as the session's: the wipe runs between two sessions.
QCoro::Task<void> clearLeagueStore()
{
    const std::shared_ptr<LeagueStore> store = LeagueStore::standard();
    co_await store->clear();
}

QCoro::Task<void> resetWipe()
{
    co_await AppReset::wipe();
}

} // namespace

QCoro::Task<std::unique_ptr<MainWindow>> AppStart::run(AppStartOptions options)
{
    const QPointer<MainWindow> hostView = options.window;
    // The first HTTPS request (a picture, the API) would load the TLS backend on the loop.
    tls_warm_up::start();
    // Fonts come only from the application's resources.
    fonts::registerAll();
    // Every scroll bar of the application is the design system's.
    AppScrollBarStyle::install();
    installSystemBrightnessProbe();
    // What the live cards keep for the whole process goes with an app reset (unless the caller
    // put its own hook in).
    if (!AppReset::hasLiveWarMemoryReset())
        AppReset::setLiveWarMemoryReset(&resetLiveWarMemory);
    if (!AppReset::hasLeagueStoreClear())
        AppReset::setLeagueStoreClear(&clearLeagueStore);

    std::function<QCoro::Task<void>()> appInfo = [] { return AppInfo::load(); };
    // QLocale carries the date symbols of every locale: nothing to load.
    std::function<QCoro::Task<void>()> dates = [] { return nothing(); };
    // The floating window and the home-screen widgets have no work on this build.
    std::function<QCoro::Task<void>()> pip = [] { return nothing(); };
    std::function<QCoro::Task<void>()> homeWidgets = [] { return nothing(); };
    auto infoStep = safeInit(QStringLiteral("app_info"), appInfo);
    auto datesStep = safeInit(QStringLiteral("dates"), dates);
    auto pipStep = safeInit(QStringLiteral("pip"), pip);
    auto widgetsStep = safeInit(QStringLiteral("home_widgets"), homeWidgets);
    co_await infoStep;
    co_await datesStep;
    co_await pipStep;
    co_await widgetsStep;

    AppSession::SplashLoader loadSplash =
        options.loadSplash ? options.loadSplash
                           : AppSession::SplashLoader([] { return IntroSplash::load(); });
    AppSession::Options sessionOptions;
    sessionOptions.loadIntro = loadSplash;
    std::shared_ptr<AppSession> session = co_await AppSession::start(sessionOptions);

    const bool newInstall = session->playerTags->items().isEmpty() &&
                            session->clanTags->items().isEmpty();
    std::function<QCoro::Task<void>()> usage = [newInstall] {
        return Usage::instance().start(newInstall);
    };
    const QString usageName = QStringLiteral("usage");
    co_await safeInit(usageName, usage);

    // A given view may go while the start awaits: then there is nothing to fill.
    if (options.window && !hostView)
        co_return std::unique_ptr<MainWindow>();
    std::unique_ptr<MainWindow> owned = options.window ? nullptr : std::make_unique<MainWindow>();
    MainWindow *window = options.window ? options.window : owned.get();
    VelloranRoot::Wipe wipe = options.wipe ? options.wipe : VelloranRoot::Wipe(&resetWipe);
    VelloranApp::HomeBuilder home =
        options.home ? options.home : VelloranApp::HomeBuilder([](AppSession &home, QWidget *parent) {
            return new HomeShell(HomeShellDeps{*home.playerTags, *home.clanTags, *home.filters,
                                               *home.repository, home.settings.get()},
                                 parent);
        });
    auto *root = new VelloranRoot(session, loadSplash, wipe, home);
    // A reset that could not erase everything says so on the rebuilt tree.
    QObject::connect(root, &VelloranRoot::restarted, root, [root] {
        if (AppReset::takeFailure())
            showSnackBar(root->app(), AppReset::failureNotice());
    });
    window->setContent(root);
    // After the first frame: the match reminders start and are not waited for (the home-screen
    // widget refresh has no work on this build), and the fonts of the screens not shown yet load
    // on the idle turns.
    QObject::connect(window, &MainWindow::firstFramePainted, window, [] {
        std::function<QCoro::Task<void>()> reminders = [] { return MatchReminders::init(); };
        safeInit(QStringLiteral("match_reminders"), reminders);
        paint_warm_up::start();
    });
    if (owned)
        owned->show();
    co_return owned;
}
