#pragma once

// The entry of the application, before the first frame: fonts, the four independent loading
// steps, the session, the usage client, then the root view in the window; after the first frame,
// the steps that may wait.

#include "main/velloran_root.h"

#include <memory>

class MainWindow;

struct AppStartOptions {
    // IntroSplash::load by default.
    AppSession::SplashLoader loadSplash;
    // AppReset::wipe by default.
    VelloranRoot::Wipe wipe;
    // The home page; HomeShell by default.
    VelloranApp::HomeBuilder home;
    // The view to build into (not owned; its host shows it). By default a window of its own.
    MainWindow *window = nullptr;
};

class AppStart {
public:
    // Shows the window with the root view and returns it; with options.window, fills that view
    // and returns none.
    static QCoro::Task<std::unique_ptr<MainWindow>> run(AppStartOptions options = {});
};
