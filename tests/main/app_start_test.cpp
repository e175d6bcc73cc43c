/*
 * Starts the application, a session or a pair of guarded steps against an in-memory preferences
 * store and a temporary data directory, then checks what they built, saved and logged. StartTest
 * swaps these process-wide settings in before each test and puts them back afterwards. The step
 * observer appends the start and end of each named step to m_steps, so the tests prove an order by
 * comparing positions in that list. Work that goes on after a start has returned is awaited by
 * running the event loop.
 */
#include "core/app_config.h"
#include "core/palette_flag.h"
#include "data/cache/stats_cache.h"
#include "main/app_session.h"
#include "main/app_start.h"
#include "main/safe_init.h"
#include "main/velloran_root.h"
#include "platform/app_paths.h"
#include "platform/memory_preferences_store.h"
#include "platform/preferences_store.h"
#include "services/root_restart.h"
#include "state/app_settings_state.h"
#include "state/filter_state.h"
#include "state/saved_tags_state.h"
#include "support/await_task.h"
#include "support/message_capture.h"
#include "ui/intro/intro_splash.h"
#include "ui/shell/main_window.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

namespace app_start_test {

namespace {

using testsupport::captureMessages;
using testsupport::logged;

// Passed as the splash loader of a start, so the failure arises inside the awaited task and the
// path in it can be looked for in the log.
QCoro::Task<std::shared_ptr<IntroSplash>> missingSplash()
{
    // The loader as it fails when the assets are absent.
    co_return co_await IntroSplash::load(QStringLiteral("/nonexistent/assets"));
}

// Passes everything to a store and counts the writes to the saved-tag keys, so that writes of the
// usage recorder's own timers, which may fall in any test, are not counted.
class SavedTagWrites final : public PreferencesStore {
public:
    // Keeps a reference and no copy: the wrapped store must outlive this object, and data written
    // through it can be read from the wrapped store directly.
    explicit SavedTagWrites(PreferencesStore &store) : m_store(store) {}
    int count() const { return m_count; }

    std::optional<QString> getString(const QString &key) const override { return m_store.getString(key); }
    std::optional<bool> getBool(const QString &key) const override { return m_store.getBool(key); }
    std::optional<qint64> getInt(const QString &key) const override { return m_store.getInt(key); }
    std::optional<QStringList> getStringList(const QString &key) const override
    {
        return m_store.getStringList(key);
    }
    bool contains(const QString &key) const override { return m_store.contains(key); }
    QStringList keys() const override { return m_store.keys(); }
    QCoro::Task<void> setString(QString key, QString value) override
    {
        // The key has to be examined before the next line moves it away; after the move its prefix
        // could no longer be relied on.
        note(key);
        return m_store.setString(std::move(key), std::move(value));
    }
    QCoro::Task<void> setBool(QString key, bool value) override
    {
        note(key);
        return m_store.setBool(std::move(key), value);
    }
    QCoro::Task<void> setInt(QString key, qint64 value) override
    {
        note(key);
        return m_store.setInt(std::move(key), value);
    }
    QCoro::Task<void> setStringList(QString key, QStringList value) override
    {
        note(key);
        return m_store.setStringList(std::move(key), std::move(value));
    }
    QCoro::Task<void> remove(QString key) override
    {
        note(key);
        return m_store.remove(std::move(key));
    }
    QCoro::Task<void> clear() override
    {
        // A clear names no key, so it counts as one write whatever the store held.
        ++m_count;
        return m_store.clear();
    }

private:
    void note(const QString &key)
    {
        // The prefix covers the lists and the active tag alike: "saved_player_tags" and
        // "saved_player_tags.active" both count, while "usage_state_v1" does not.
        if (key.startsWith(QLatin1String("saved_")))
            ++m_count;
    }

    PreferencesStore &m_store;
    int m_count = 0;
};

// Records the guarded steps: "+name" when one starts, "-name" when it ends.
class StartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp skips the test body, so no test runs without a valid temporary
        // directory.
        ASSERT_TRUE(m_dir.isValid());
        app_paths::setAppSupportDirForTesting(m_dir.path());
        StatsCacheManager::resetForTesting();
        // Kept so that TearDown can restore it; the base address is shared by the whole process.
        m_previousBase = AppConfig::apiBaseUrl();
        // Nothing here may reach a real service.
        AppConfig::setApiBaseUrl(QStringLiteral("http://127.0.0.1:9/api"));
        logged().clear();
        m_previousHandler = qInstallMessageHandler(captureMessages);
        // The observer captures this fixture, so it must be removed before the fixture is
        // destroyed.
        setStartupStepObserver([this](const QString &name, bool started) {
            m_steps.append((started ? QStringLiteral("+") : QStringLiteral("-")) + name);
        });
    }
    void TearDown() override
    {
        // Goes first, because a step reported later would append to the list of a fixture that is
        // about to disappear.
        setStartupStepObserver(nullptr);
        qInstallMessageHandler(m_previousHandler);
        AppConfig::setApiBaseUrl(m_previousBase);
        StatsCacheManager::resetForTesting();
        app_paths::setAppSupportDirForTesting(QString());
        // Runs the events this test left queued now, so that they do not fall into the next test.
        QCoreApplication::processEvents();
    }

    // Gives the first position of the entry, or -1 if the step was not recorded, which is how a
    // test shows that a step did not run.
    int indexOf(const QString &step) const { return int(m_steps.indexOf(step)); }

    QTemporaryDir m_dir;
    MemoryPreferencesStore m_prefs;
    // Declared after m_prefs, so it is destroyed first and never refers to a store that is already
    // gone.
    ScopedPreferencesOverride m_override{m_prefs};
    QString m_previousBase;
    QtMessageHandler m_previousHandler = nullptr;
    QStringList m_steps;
};

} // namespace

TEST_F(StartTest, FirstStartWithoutPreferencesGivesEmptyStoresDefaultsANewInstallAndLogsAMissingSplash)
{
    AppStartOptions options;
    // A failing splash must not stop the start: the window still opens, the session has no intro
    // and the failure is found in the log.
    options.loadSplash = missingSplash;
    std::unique_ptr<MainWindow> window = testsupport::await(AppStart::run(options));
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    auto *root = qobject_cast<VelloranRoot *>(window->content());
    ASSERT_TRUE(root);
    AppSession *session = root->session();
    ASSERT_TRUE(session);
    EXPECT_TRUE(session->playerTags->items().isEmpty());
    EXPECT_TRUE(session->clanTags->items().isEmpty());
    EXPECT_EQ(session->clanTags->maxItems(), SavedTagsState::kClanMaxItems);
    // Only the clan list has a maximum; the player list reports none.
    EXPECT_FALSE(session->playerTags->maxItems());
    EXPECT_EQ(session->settings->themeMode(), QStringLiteral("system"));
    EXPECT_EQ(session->settings->fontSize(), QStringLiteral("medium"));
    EXPECT_EQ(session->filters->preset, FilterState::kPresetMonth);
    EXPECT_TRUE(session->repository);
    EXPECT_FALSE(session->intro);
    ASSERT_TRUE(root->app());
    EXPECT_EQ(root->app()->generation(), 0);

    // The usage client started as a new install.
    QTRY_VERIFY(m_prefs.getString(QStringLiteral("usage_state_v1")));
    // Read after the wait above, since the state may be written some time after the start has
    // returned.
    EXPECT_TRUE(m_prefs.getString(QStringLiteral("usage_state_v1"))
                    ->contains(QStringLiteral("\"newInstall\":true")));

    // If no line matches, value(0) gives an empty string, and the check below fails instead of
    // reading out of range.
    const QString failure = logged().filter(QStringLiteral("Falha ao inicializar \"intro\": ")).value(0);
    EXPECT_TRUE(failure.contains(QStringLiteral("/nonexistent/assets"))) << failure.toStdString();

    // The four entry steps together, then the session's group together, then the preload, then
    // the usage client; the reminders only after the first frame.
    const QStringList entry{"app_info", "dates", "pip", "home_widgets"};
    const QStringList session1{"cache", "player_tags", "clan_tags", "settings", "clan_filters", "intro"};
    // Compares each of the 4 entry steps with each of the 6 session steps: the last entry step
    // must have ended before the first session step starts.
    for (const QString &a : entry)
        for (const QString &b : session1)
            EXPECT_LT(indexOf("-" + a), indexOf("+" + b)) << a.toStdString() << b.toStdString();
    // Starts follow the listed order, while the order of the ends is left open.
    for (int i = 1; i < session1.size(); ++i)
        EXPECT_LT(indexOf("+" + session1[i - 1]), indexOf("+" + session1[i]));
    // Started together: no step of the group waits for another one to finish before it starts,
    // so a step that finishes at once may end before the next one starts, but none ends after
    // the preload began.
    for (const QString &b : session1)
        EXPECT_LT(indexOf("-" + b), indexOf("+cache_preload")) << b.toStdString();
    EXPECT_LT(indexOf("-cache_preload"), indexOf("+usage"));
    // The reminders start after the run has returned the window, so the event loop must turn
    // before they can be recorded.
    QTRY_VERIFY(indexOf("+match_reminders") >= 0);
    EXPECT_GT(indexOf("+match_reminders"), indexOf("-usage"));
}

TEST_F(StartTest, LegacyPlayersOfASavedClanStayHiddenAndTheStoreSavesOnce)
{
    // Entries of an older version carry no "shown" flag.
    m_prefs.seed(QStringLiteral("saved_clan_tags"),
                 QStringList{R"({"tag":"#2PQ8","name":"  Night Owls ","favorite":false})"});
    // The clan names differ from the saved one in case and outer blanks, so the first two players
    // match the saved clan only if both are ignored.
    m_prefs.seed(QStringLiteral("saved_player_tags"),
                 QStringList{R"({"tag":"#P1","name":"Mito","clanName":"night owls"})",
                             R"({"tag":"#P2","name":"Iris","clanName":"NIGHT OWLS ","favorite":true})",
                             R"({"tag":"#P3","name":"Lone","clanName":"Elsewhere"})"});
    m_prefs.seed(QStringLiteral("saved_player_tags.active"), QStringLiteral("#P3"));
    AppSessionOptions options;
    options.withIntro = false;
    SavedTagWrites writes(m_prefs);
    // Stacks on the fixture's override, so writes pass the counter and still land in m_prefs. As
    // it is declared after the counter, it is removed before the counter dies.
    ScopedPreferencesOverride counted(writes);
    std::shared_ptr<AppSession> session = testsupport::await(AppSession::start(options));
    const QList<TagItem> players = session->playerTags->items();
    ASSERT_EQ(players.size(), 3);
    // "night owls" equals "  Night Owls " once trimmed and compared without case, so this player
    // is hidden behind the clan.
    EXPECT_FALSE(players[0].shown);
    EXPECT_TRUE(players[1].shown); // a favourite
    EXPECT_TRUE(players[2].shown); // of no saved clan
    EXPECT_TRUE(session->clanTags->items().value(0).shown);
    // Saving goes on after the start has returned. The fixed wait gives it time to finish and also
    // lets a surplus write show up in the count.
    QCoreApplication::processEvents();
    QTest::qWait(50);
    const QStringList stored = m_prefs.getStringList(QStringLiteral("saved_player_tags")).value();
    EXPECT_TRUE(stored.value(0).contains(QStringLiteral("\"shown\":false")));
    // Each store that had legacy entries saved once: its list and its active tag.
    EXPECT_EQ(writes.count(), 4);
    // With withIntro off the step is not even started, as opposed to started and failed.
    EXPECT_EQ(indexOf("+intro"), -1);

    // Settled entries are no legacy any more: the next start writes nothing.
    const int settled = writes.count();
    // The second session is built before the assignment releases the first, so for a moment both
    // use the same store.
    session = testsupport::await(AppSession::start(options));
    QTest::qWait(50);
    EXPECT_EQ(writes.count(), settled);
    EXPECT_FALSE(session->playerTags->items().value(0).shown);
}

TEST_F(StartTest, APreloadWithoutActiveTagsReadsNothingAndSucceeds)
{
    AppSessionOptions options;
    options.withIntro = false;
    std::shared_ptr<AppSession> session = testsupport::await(AppSession::start(options));
    // Proves that the preload ran to its end; the empty log alone would also fit a step that was
    // skipped.
    EXPECT_GE(indexOf("-cache_preload"), 0);
    EXPECT_TRUE(logged().filter(QStringLiteral("Falha ao inicializar")).isEmpty()) << logged().join("\n").toStdString();
    EXPECT_FALSE(StatsCacheManager::getMemoryClanWars(QStringLiteral("#2PQ8")));
}

TEST_F(StartTest, AThrowingStepIsLoggedWithItsNameAndTheOthersStillRun)
{
    std::function<QCoro::Task<void>()> failing = []() -> QCoro::Task<void> {
        throw std::runtime_error("disco cheio");
        // Never reached, but it makes the lambda a coroutine, so the exception is kept in the task
        // and comes out when the task is awaited, not when the lambda is called.
        co_return;
    };
    bool ran = false;
    // A coroutine lambda keeps its captures in the closure object, not in the coroutine frame, so
    // the closure is a named variable that outlives the task.
    std::function<QCoro::Task<void>()> fine = [&ran]() -> QCoro::Task<void> {
        ran = true;
        co_return;
    };
    // Both steps are begun before either is awaited, as in a group that starts together.
    auto a = safeInit(QStringLiteral("settings"), failing);
    auto b = safeInit(QStringLiteral("clan_filters"), fine);
    // Returns normally although the step threw: safeInit turns the exception into a log line.
    testsupport::await(a);
    testsupport::await(b);
    EXPECT_TRUE(ran);
    EXPECT_EQ(logged().filter(QStringLiteral("Falha ao inicializar \"settings\": disco cheio")).size(), 1);
}

} // namespace app_start_test
