#pragma once

// One session of the application: the repository, the two saved-tag stores, the settings, the
// global filters and the intro pictures. start() runs the guarded loading steps; a restart closes
// the old session and starts a new one.

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

class AppSettingsState;
class FilterState;
class IntroSplash;
class SavedTagsState;
class StatsRepository;

using SplashLoader = std::function<QCoro::Task<std::shared_ptr<IntroSplash>>()>;

struct AppSessionOptions {
    // A splash already loaded by the caller (the restart hands in its own).
    std::shared_ptr<IntroSplash> intro;
    // Whether to load the intro pictures when none was handed in.
    bool withIntro = true;
    // How the pictures load; IntroSplash::load by default.
    SplashLoader loadIntro;
};

struct AppSession {
    using SplashLoader = ::SplashLoader;
    using Options = AppSessionOptions;

    std::unique_ptr<SavedTagsState> playerTags; // "saved_player_tags", no limit
    std::unique_ptr<SavedTagsState> clanTags;   // "saved_clan_tags", at most 50
    std::unique_ptr<AppSettingsState> settings;
    std::unique_ptr<FilterState> filters;
    std::unique_ptr<StatsRepository> repository;
    std::shared_ptr<IntroSplash> intro;

    AppSession();
    ~AppSession();

    static QCoro::Task<std::shared_ptr<AppSession>> start(AppSessionOptions options = {});
    // Stops the stores' saving (player store, then clan store); they stay usable.
    void close();
};
