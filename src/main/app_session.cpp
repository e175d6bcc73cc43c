/*
 * Builds a session in stages, each needing the one before. The cache, both tag stores, the
 * settings, the filters and, if wanted, the intro load side by side, each wrapped in safeInit.
 * With the tag lists in memory, old entries are sorted into shown and hidden, and the active tags
 * choose what the cache preloads. The repository is created last, so it is null until then.
 */
#include "main/app_session.h"

#include "data/cache/stats_cache.h"
#include "data/repositories/stats_repository.h"
#include "main/safe_init.h"
#include "state/app_settings_state.h"
#include "state/filter_state.h"
#include "state/saved_tags_state.h"
#include "ui/intro/intro_splash.h"

#include <QSet>

// Defined here, where the types the header only declares are complete, as the unique_ptr members
// need for deletion.
AppSession::AppSession() = default;
AppSession::~AppSession() = default;

// Needs a session built by start(): a bare one holds null stores.
void AppSession::close()
{
    playerTags->close();
    clanTags->close();
}

QCoro::Task<std::shared_ptr<AppSession>> AppSession::start(Options options)
{
    auto session = std::make_shared<AppSession>();
    session->playerTags = std::make_unique<SavedTagsState>(SavedTagsState::kPlayerStorageKey);
    session->clanTags = std::make_unique<SavedTagsState>(SavedTagsState::kClanStorageKey,
                                                         SavedTagsState::kClanMaxItems);
    session->settings = std::make_unique<AppSettingsState>();
    session->filters = std::make_unique<FilterState>();
    session->intro = options.intro;

    // The steps can use the raw pointer across waits because this coroutine's own session pointer
    // keeps the object alive.
    AppSession *s = session.get();
    // Started together (each runs until its first wait), then awaited together.
    std::function<QCoro::Task<void>()> cacheStep = [] { return StatsCacheManager::init(); };
    std::function<QCoro::Task<void>()> playersStep = [s] { return s->playerTags->init(); };
    std::function<QCoro::Task<void>()> clansStep = [s] { return s->clanTags->init(); };
    std::function<QCoro::Task<void>()> settingsStep = [s] { return s->settings->load(); };
    std::function<QCoro::Task<void>()> filtersStep = [s] { return s->filters->load(); };
    auto cache = safeInit(QStringLiteral("cache"), cacheStep);
    auto players = safeInit(QStringLiteral("player_tags"), playersStep);
    auto clans = safeInit(QStringLiteral("clan_tags"), clansStep);
    auto settings = safeInit(QStringLiteral("settings"), settingsStep);
    auto filters = safeInit(QStringLiteral("clan_filters"), filtersStep);
    std::optional<QCoro::Task<void>> intro;
    if (!options.intro && options.withIntro) {
        AppSession::SplashLoader loader =
            options.loadIntro ? options.loadIntro : AppSession::SplashLoader([] {
                return IntroSplash::load();
            });
        std::function<QCoro::Task<void>()> introStep = [s, loader]() -> QCoro::Task<void> {
            s->intro = co_await loader();
        };
        intro.emplace(safeInit(QStringLiteral("intro"), introStep));
    }
    // The sorting below reads both tag lists, so their loading must have ended first.
    co_await cache;
    co_await players;
    co_await clans;
    co_await settings;
    co_await filters;
    if (intro)
        co_await *intro;

    // Entries of older versions carry no "shown" flag: players of a followed clan (added with its
    // roster) stay hidden, players added by hand and every clan are shown.
    QSet<QString> clanNames;
    for (const TagItem &clan : s->clanTags->items()) {
        const QString name = clan.name.trimmed().toLower();
        // A player without a clan also gives an empty name; were it in the set, he would be
        // hidden.
        if (!name.isEmpty())
            clanNames.insert(name);
    }
    // True means shown. With a saved clan " Red Wolves", a player whose clan is "red wolves "
    // gives false, as both names become "red wolves".
    s->playerTags->sortLegacy([&clanNames](const TagItem &player) {
        return !clanNames.contains(player.clanName.trimmed().toLower());
    });
    s->clanTags->sortLegacy([](const TagItem &) { return true; });

    // Each list holds one tag or stays empty when nothing is active. The preload step captures
    // copies of them.
    QStringList activeClan, activePlayer;
    if (const auto tag = s->clanTags->activeTag())
        activeClan << *tag;
    if (const auto tag = s->playerTags->activeTag())
        activePlayer << *tag;
    std::function<QCoro::Task<void>()> preloadStep = [activeClan, activePlayer] {
        return StatsCacheManager::preload(activeClan, activePlayer);
    };
    const QString preloadName = QStringLiteral("cache_preload");
    co_await safeInit(preloadName, preloadStep);

    s->repository = std::make_unique<StatsRepository>();
    co_return session;
}
