#include "core/app_lifecycle.h"
#include "ui/shell/main_window.h"

#include <gtest/gtest.h>

namespace main_window_test {

TEST(MainWindow, OpensAt10x10With1280x720AndTheProductTitle)
{
    MainWindow window;
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Velloran"));
    EXPECT_EQ(window.geometry(), QRect(10, 10, 1280, 720));
}

// In the program's window the view follows its host: shown is resumed, minimised or hidden paused.
TEST(MainWindow, HostedInAnotherWindowReportsTheLifecycleOfThatWindow)
{
    QWidget host;
    auto *view = new MainWindow;
    view->setParent(&host);
    AppLifecycle &lifecycle = AppLifecycle::instance();

    host.show();
    EXPECT_EQ(lifecycle.state(), AppLifecycle::State::resumed);
    host.setWindowState(Qt::WindowMinimized);
    EXPECT_EQ(lifecycle.state(), AppLifecycle::State::paused);
    host.setWindowState(Qt::WindowNoState);
    EXPECT_EQ(lifecycle.state(), AppLifecycle::State::resumed);
    host.hide();
    EXPECT_EQ(lifecycle.state(), AppLifecycle::State::paused);
    // The state is process-wide: the tests after this one start resumed, as the app does.
    lifecycle.setState(AppLifecycle::State::resumed);
}

} // namespace main_window_test
