// Gallery entries of the home shell: the placeholders in their tabs, the bottom bar (1280 × 720 and a
// narrow portrait window) and the side rail of a short landscape window (1000 × 480), over stores
// with two clans and one player of the sample service (see useGalleryApi).
#include "gallery.h"

#include "data/repositories/stats_repository.h"
#include "main/app_session.h"
#include "platform/memory_preferences_store.h"
#include "state/app_settings_state.h"
#include "state/filter_state.h"
#include "state/saved_tags_state.h"
#include "ui/shell/home_shell.h"
#include "services/home_shell_state.h"

#include <QCoreApplication>
#include <QVBoxLayout>

#include <memory>

namespace gallery {
namespace {

// One session per picture, kept until the page goes.
struct ShellSession {
    MemoryPreferencesStore prefs;
    AppSession session;

    explicit ShellSession(bool withTags)
    {
        session.playerTags = std::make_unique<SavedTagsState>(prefs, SavedTagsState::kPlayerStorageKey);
        session.clanTags = std::make_unique<SavedTagsState>(prefs, SavedTagsState::kClanStorageKey,
                                                            SavedTagsState::kClanMaxItems);
        // No settings: loading them would switch the process-wide theme.
        session.filters = std::make_unique<FilterState>(prefs);
        session.repository = std::make_unique<StatsRepository>();
        if (withTags) {
            // The clan added last is the active one.
            session.clanTags->add(QStringLiteral("#9CJ2UGQ0"), QStringLiteral("Tarvok Elite"));
            session.clanTags->add(QStringLiteral("#2PQ8"), QStringLiteral("Lobos do Norte"));
            session.playerTags->add(QStringLiteral("#L0V2Y8J"), QStringLiteral("Marina"), 15,
                                    QStringLiteral("Lobos do Norte"));
        }
    }
};

HomeShell *buildShell(QWidget *page, bool withTags)
{
    useGalleryApi();
    auto session = std::make_shared<ShellSession>(withTags);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    AppSession &app = session->session;
    auto *shell = new HomeShell(
        HomeShellDeps{*app.playerTags, *app.clanTags, *app.filters, *app.repository, app.settings.get()}, page);
    layout->addWidget(shell);
    // The session outlives the shell: the holder, created after it, goes after it.
    auto *holder = new QObject(page);
    QObject::connect(holder, &QObject::destroyed, [session] {});
    return shell;
}

// Resizes the page to the window size after it is shown, so that the shell sees its window.
std::function<void(QWidget *)> windowOf(QSize size, std::function<void(HomeShell *)> then = {})
{
    return [size, then](QWidget *page) {
        page->resize(size);
        QCoreApplication::processEvents();
        if (then)
            then(page->findChild<HomeShell *>());
        waitForAvatars(page);
        advance(1000);
    };
}

const bool wide = add(
    QStringLiteral("shell-1280x720"),
    [](const Context &, QWidget *page) {
        buildShell(page, true);
        return 720;
    },
    windowOf({1280, 720}));

// At 360 a portrait phone window with the bottom bar; at 1000 the short landscape rail.
const bool fitted = add(
    QStringLiteral("shell"),
    [](const Context &context, QWidget *page) {
        buildShell(page, true);
        return context.width >= 900 ? 480 : 720;
    },
    waitForAvatars);

// The Clan tab: the chip names the active clan and shows its badge.
const bool clanTab = add(
    QStringLiteral("shell-clan-1280x720"),
    [](const Context &, QWidget *page) {
        buildShell(page, true);
        return 720;
    },
    windowOf({1280, 720}, [](HomeShell *shell) { shell->state().selectTab(HomeShellState::kClanTab); }));

const bool empty = add(
    QStringLiteral("shell-empty-1280x720"),
    [](const Context &, QWidget *page) {
        buildShell(page, false);
        return 720;
    },
    windowOf({1280, 720}));

const bool community = add(
    QStringLiteral("shell-community-1000x480"),
    [](const Context &, QWidget *page) {
        buildShell(page, true);
        return 480;
    },
    windowOf({1000, 480}, [](HomeShell *shell) { shell->state().selectTab(HomeShellState::kCommunityTab); }));

const bool live = add(
    QStringLiteral("shell-live-1280x720"),
    [](const Context &, QWidget *page) {
        buildShell(page, true);
        return 720;
    },
    windowOf({1280, 720}, [](HomeShell *shell) {
        shell->state().setLiveAvailable(true);
        shell->state().openLive();
    }));

} // namespace
} // namespace gallery
