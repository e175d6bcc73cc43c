/*
 * Sets up the process around one run of the event loop. The preferences store and the URL launcher
 * are installed before the start coroutine runs, and are withdrawn only after the loop has ended
 * and the window is gone.
 */
#include "main/app_entry.h"

#include "main/app_start.h"
#include "main/preferences_file.h"
#include "main/startup_report.h"
#include "platform/file_preferences_store.h"
#include "platform/preferences_store.h"
#include "platform/url_launcher.h"
#include "ui/screens/main_window.h"
#include "ui/widgets/desktop_url_launcher.h"

#include <QApplication>

#include <memory>

int velloran_app_run(int argc, char **argv)
{
    // QApplication keeps a reference to argc: it must outlive the application object.
    static int s_argc = 1;
    static char s_name[] = "Velloran";
    static std::vector<char *> s_argv;
    // With two arguments the list holds three entries and s_argc becomes 3; the closing null is
    // not counted.
    s_argv.assign({s_name});
    for (int i = 0; i < argc; ++i)
        s_argv.push_back(argv[i]);
    s_argc = int(s_argv.size());
    s_argv.push_back(nullptr);

    QApplication app(s_argc, s_argv.data());
    QApplication::setOrganizationName(QStringLiteral("Velloran"));
    QApplication::setApplicationName(QStringLiteral("Velloran"));

    auto preferences = openUserPreferences();
    PreferencesStore::setInstance(preferences.get());
    DesktopUrlLauncher launcher;
    UrlLauncher::setCurrent(&launcher);

    std::unique_ptr<MainWindow> window;
    // The coroutine reaches window through this lambda's capture, so the lambda must stay alive
    // while the coroutine can still resume.
    auto start = [&window]() -> QCoro::Task<void> {
        window = co_await AppStart::run();
        reportStartupIfAsked(window.get());
    };
    auto task = start();
    const int code = app.exec();
    window.reset();
    UrlLauncher::setCurrent(nullptr);
    PreferencesStore::setInstance(nullptr);
    return code;
}
