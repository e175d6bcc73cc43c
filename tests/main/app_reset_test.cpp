/*
 * Checks the data reset from end to end over stores that live in a temporary folder or in memory.
 * The fixture redirects the process-wide singletons to those stores, fills them, optionally starts
 * the real application, and replaces two steps of the reset with hooks that record what is already
 * erased when they run. Tests then call AppReset::clearAndRestart() for the whole path through the
 * root view, or AppReset::wipe() for the erasing alone, and inspect stores, log lines and the
 * rebuilt session. Because the singletons outlive a test, SetUp and TearDown must stay paired and
 * in their present order.
 */
#include "core/app_config.h"
#include "core/l10n.h"
#include "core/palette_flag.h"
#include "data/cache/file_cache_blob_store.h"
#include "data/cache/stats_cache.h"
#include "main/app_session.h"
#include "main/app_start.h"
#include "main/velloran_app.h"
#include "main/velloran_root.h"
#include "platform/app_paths.h"
#include "platform/file_preferences_store.h"
#include "platform/memory_preferences_store.h"
#include "platform/protected_store.h"
#include "services/app_reset.h"
#include "services/assistant_engine.h"
#include "services/live/live_war_source.h"
#include "services/live/war_pair_stats.h"
#include "services/match_reminders.h"
#include "services/root_restart.h"
#include "services/usage/usage.h"
#include "state/app_settings_state.h"
#include "state/filter_state.h"
#include "state/saved_tags_state.h"
#include "state/tactical_catalog.h"
#include "state/verified_accounts.h"
#include "support/await_task.h"
#include "support/message_capture.h"
#include "ui/intro/intro_splash.h"
#include "ui/nav/overlay_host.h"
#include "ui/nav/snack_bar.h"
#include "ui/shell/main_window.h"

#include <gtest/gtest.h>

#include <QFileInfo>

#include <QCoroTimer>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <stdexcept>

namespace app_reset_test {

namespace {

const QString kProof = QStringLiteral("proof-7f3a9c-secret");
const QString kAccountTag = QStringLiteral("#P2Q9");

using testsupport::captureMessages;
using testsupport::logged;

// Stands in for the splash loader in startApp(). It finishes without suspending, so the start does
// not wait on it.
QCoro::Task<std::shared_ptr<IntroSplash>> noSplash()
{
    co_return std::make_shared<IntroSplash>();
}

QStringList usageKeys()
{
    return {Usage::kStateKey, Usage::kQueueKey};
}

// True for an empty list too, so a test that needs the usage client to have written something must
// also look for Usage::kStateKey.
bool onlyUsageKeys(const QStringList &keys)
{
    for (const QString &key : keys) {
        if (!usageKeys().contains(key))
            return false;
    }
    return true;
}

// A populated app-support folder and preferences file, with the reset's two open steps recorded.
class AppResetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Everything below writes under this folder, so SetUp stops here if it could not be
        // created.
        ASSERT_TRUE(m_dir.isValid());
        app_paths::setAppSupportDirForTesting(m_dir.path());
        StatsCacheManager::resetForTesting();
        MatchReminders::resetForTesting();
        m_previousBase = AppConfig::apiBaseUrl();
        // Nothing here may reach a real service.
        AppConfig::setApiBaseUrl(QStringLiteral("http://127.0.0.1:9/api"));
        m_wasLight = PaletteFlag::isLight();
        m_prefs = std::make_unique<FilePreferencesStore>(prefsPath());
        // Loaded before the override is installed, so code that reaches for the current
        // preferences finds a store that has already read its file.
        m_prefs->load();
        m_prefsOverride = std::make_unique<ScopedPreferencesOverride>(*m_prefs);
        m_secrets.setFailingKeys({});
        m_leagueClears = 0;
        m_holdLeague = false;
        m_failLeague = false;
        m_cacheGoneBeforeLeague = false;
        m_prefsKeptAtLeague = false;
        m_liveMemoryResets = 0;
        m_prefsEmptyAtLiveMemory = false;
        m_catalogDefaultAtLiveMemory = false;
        // Taking the failure also clears it. This drops a record left by an earlier test, which
        // would otherwise show up as a failure of this one.
        AppReset::takeFailure();
        // Replaces the league step. It notes the state of cache and preferences on entry, can be
        // held open by m_holdLeague, and can fail through m_failLeague. The exception travels
        // inside the task and surfaces where the reset awaits it.
        AppReset::setLeagueStoreClear([this]() -> QCoro::Task<void> {
            // Counted before the holding loop, so a test can wait for the value 1 and know that
            // the reset is inside this step.
            ++m_leagueClears;
            // The steps before have run; the preferences are still there.
            m_cacheGoneBeforeLeague = !QDir(cacheDir()).exists();
            m_prefsKeptAtLeague = m_prefs->contains(AppSettingsState::kThemeModeKey);
            QTimer tick;
            // Each round gives control back to the event loop for about 5 ms. That lets the test
            // body run while the reset is suspended here, and the flag is read again after each
            // tick.
            while (m_holdLeague) {
                tick.start(5);
                co_await tick;
            }
            if (m_failLeague)
                throw std::runtime_error("banco de ligas bloqueado");
        });
        // Runs at the live-memory step and records two facts about order: the preferences are
        // already down to the usage keys, and the catalog is already back to its defaults.
        AppReset::setLiveWarMemoryReset([this] {
            ++m_liveMemoryResets;
            m_prefsEmptyAtLiveMemory = onlyUsageKeys(m_prefs->keys());
            m_catalogDefaultAtLiveMemory =
                TacticalCatalog::instance().armies() == TacticalCatalog::defaultArmies();
        });
        // Emptied before the handler goes in, so failures() sees lines from this test alone.
        logged().clear();
        m_previousHandler = qInstallMessageHandler(captureMessages);
    }

    void TearDown() override
    {
        qInstallMessageHandler(m_previousHandler);
        // The window goes while the test's preferences are still installed, since its session was
        // built over them.
        m_window.reset();
        AppReset::setLeagueStoreClear(nullptr);
        AppReset::setLiveWarMemoryReset(nullptr);
        AppReset::takeFailure();
        MatchReminders::resetForTesting();
        StatsCacheManager::resetForTesting();
        AppConfig::setApiBaseUrl(m_previousBase);
        PaletteFlag::setLight(m_wasLight);
        L10n::setLang(QStringLiteral("pt"));
        // Lets events queued by the teardown so far run before the preferences override is
        // removed.
        QCoreApplication::processEvents();
        // The override refers to the store, so it has to go first.
        m_prefsOverride.reset();
        m_prefs.reset();
        // Leave the process-wide lists as this test found them: over the in-memory default store.
        testsupport::await(TacticalCatalog::instance().reload());
        testsupport::await(VerifiedAccounts::instance().load());
        app_paths::setAppSupportDirForTesting(QString());
    }

    QString prefsPath() const { return m_dir.filePath(QStringLiteral("preferences.json")); }
    QString cacheDir() const { return m_dir.filePath(QStringLiteral("stats_cache")); }

    // Everything a user leaves behind: tags, settings, filters, caches, an account, a catalog
    // entry, a reminder, usage state and a key some screen keeps.
    void populate()
    {
        // Usage is one instance for the whole process, and populate() can run several times in it,
        // so a start that already happened is not repeated.
        if (!Usage::instance().isStarted())
            testsupport::await(Usage::instance().start(false));
        PreferencesStore &p = *m_prefs;
        testsupport::await(p.setStringList(
            QStringLiteral("saved_player_tags"),
            QStringList{R"({"tag":"#P2Q9","name":"Mito","clanName":"Night Owls","shown":true})"}));
        testsupport::await(p.setStringList(
            QStringLiteral("saved_clan_tags"),
            QStringList{R"({"tag":"#2PQ8","name":"Night Owls","favorite":true,"shown":true})"}));
        testsupport::await(p.setString(AppSettingsState::kThemeModeKey, QStringLiteral("dark")));
        testsupport::await(p.setString(AppSettingsState::kLanguageKey, QStringLiteral("es")));
        testsupport::await(p.setString(AppSettingsState::kFontSizeKey, QStringLiteral("large")));
        testsupport::await(p.setString(FilterState::kPresetKey, QStringLiteral("7")));
        testsupport::await(p.setString(FilterState::kWarTypeKey, QStringLiteral("random")));
        testsupport::await(p.setString(QStringLiteral("league_screen_last_tab"), QStringLiteral("2")));
        // Moves the switch away from its first-start value. The reset then has a real change to
        // make, which the first test counts as one signal.
        testsupport::await(AppSettingsState::setLiveInsights(false));

        auto profile = json::Document::parse(R"({"tag":"#P2Q9","name":"Mito"})");
        auto overview = json::Document::parse(R"({"current":{"trophies":5100}})");
        // Both documents must have parsed, because the next lines move out of them. A failed
        // ASSERT in this function leaves populate() but not the calling test.
        ASSERT_TRUE(profile && overview);
        testsupport::await(StatsCacheManager::savePlayerProfile(kAccountTag, std::move(*profile)));
        testsupport::await(StatsCacheManager::saveRankedOverview(kAccountTag, std::move(*overview)));
        // This and the checks below prove that the data exists before the reset. Without them a
        // later "it is gone" could pass on data that was never stored.
        ASSERT_TRUE(QDir(cacheDir()).exists());
        ASSERT_TRUE(StatsCacheManager::getMemoryPlayerProfile(kAccountTag));

        testsupport::await(VerifiedAccounts::instance().upsert(kAccountTag, kProof,
                                                               QDateTime::currentDateTime().addDays(30)));
        ASSERT_FALSE(m_secrets.entries().isEmpty());
        testsupport::await(TacticalCatalog::instance().addArmy(QStringLiteral("Zap Dragons")));
        ASSERT_NE(TacticalCatalog::instance().armies(), TacticalCatalog::defaultArmies());
        MatchReminders::ids().setValue({QStringLiteral("match-41")});
        ASSERT_TRUE(m_prefs->contains(QStringLiteral("saved_player_tags")));
    }

    // The application as the program starts it, over the test's stores.
    VelloranRoot *startApp()
    {
        AppStartOptions options;
        options.loadSplash = noSplash;
        m_window = testsupport::await(AppStart::run(options));
        EXPECT_TRUE(m_window);
        return m_window ? qobject_cast<VelloranRoot *>(m_window->content()) : nullptr;
    }

    // Keeps the captured lines that contain this text; one such line is expected for a step that
    // fails.
    QStringList failures() const { return logged().filter(QStringLiteral("Falha ao apagar dados")); }

    // Declared first and so destroyed last: the folder is removed after the stores that use it. It
    // belongs to the fixture object, so calling TearDown() and SetUp() again inside a test keeps
    // the same folder.
    QTemporaryDir m_dir;
    MemoryProtectedStore m_secrets;
    // Declared after m_secrets, so it ends before the store it points to. Unlike the preferences
    // override it lasts for the whole fixture, including the accounts load at the end of TearDown.
    ScopedProtectedStoreOverride m_secretsOverride{m_secrets};
    std::unique_ptr<FilePreferencesStore> m_prefs;
    std::unique_ptr<ScopedPreferencesOverride> m_prefsOverride;
    std::unique_ptr<MainWindow> m_window;
    QString m_previousBase;
    QtMessageHandler m_previousHandler = nullptr;
    bool m_wasLight = false;

    // From here on are the switches that tests set and the observations that the two hooks write.
    // SetUp puts them back, so a second SetUp within one test starts counting from zero.
    int m_leagueClears = 0;
    bool m_holdLeague = false;
    bool m_failLeague = false;
    bool m_cacheGoneBeforeLeague = false;
    bool m_prefsKeptAtLeague = false;
    int m_liveMemoryResets = 0;
    bool m_prefsEmptyAtLiveMemory = false;
    bool m_catalogDefaultAtLiveMemory = false;
};

// Reports the keys it found, so a failure names the one that survived.
void expectOnlyUsageKeys(const QStringList &keys)
{
    EXPECT_TRUE(onlyUsageKeys(keys)) << keys.join(QStringLiteral(", ")).toStdString();
}

} // namespace

TEST_F(AppResetTest, AResetThroughTheRootErasesEveryStoreAndTheNewSessionStartsAsOnAFirstStart)
{
    populate();
    VelloranRoot *root = startApp();
    ASSERT_TRUE(root);
    // Shows that the running session really read the stored tag, so the empty list after the reset
    // is a change.
    ASSERT_EQ(root->session()->playerTags->items().size(), 1);
    // The assistant engine is shared by the process and earlier tests may have raised its count,
    // so the check below is relative: one more than before.
    const int conversations = AssistantEngine::instance().conversationCount();
    // Attached after populate() has switched the alerts off, so it sees just the reset's change
    // from off to on.
    QSignalSpy insights(&AppSettingsState::liveInsights(), &LiveInsightsSwitch::changed);

    testsupport::await(AppReset::clearAndRestart());

    // The restart ran with the reset as its wipe.
    EXPECT_EQ(root->generation(), 1);
    ASSERT_TRUE(root->session());
    EXPECT_TRUE(failures().isEmpty()) << logged().join("\n").toStdString();
    EXPECT_EQ(m_leagueClears, 1);
    EXPECT_TRUE(m_cacheGoneBeforeLeague);
    EXPECT_TRUE(m_prefsKeptAtLeague);
    EXPECT_EQ(m_liveMemoryResets, 1);
    EXPECT_TRUE(m_prefsEmptyAtLiveMemory);
    EXPECT_TRUE(m_catalogDefaultAtLiveMemory);

    // Preferences: what the usage client wrote for the new install, and nothing else, in memory
    // and in the file.
    expectOnlyUsageKeys(m_prefs->keys());
    ASSERT_TRUE(m_prefs->getString(Usage::kStateKey));
    EXPECT_TRUE(m_prefs->getString(Usage::kStateKey)->contains(QStringLiteral("\"newInstall\":true")));
    // The file may be written after the reset's task has ended, so a fresh store reads it again
    // until it is right or 5 seconds pass. Asking for the usage key as well keeps a missing or
    // empty file from passing.
    QTRY_VERIFY_WITH_TIMEOUT(
        [this] {
            FilePreferencesStore onDisk(prefsPath());
            onDisk.load();
            return !onDisk.contains(QStringLiteral("saved_player_tags")) && onDisk.contains(Usage::kStateKey);
        }(),
        5000);
    FilePreferencesStore onDisk(prefsPath());
    ASSERT_EQ(onDisk.load(), FilePreferencesStore::LoadStatus::Loaded);
    expectOnlyUsageKeys(onDisk.keys());

    // Caches, proofs, catalog, reminders, assistant.
    EXPECT_FALSE(QDir(cacheDir()).exists());
    // Memory and storage are checked separately: the profile through the in-memory copy, the
    // ranked overview through a load.
    EXPECT_FALSE(StatsCacheManager::getMemoryPlayerProfile(kAccountTag));
    EXPECT_FALSE(testsupport::await(StatsCacheManager::loadRankedOverview(kAccountTag)));
    EXPECT_TRUE(m_secrets.entries().isEmpty());
    EXPECT_TRUE(VerifiedAccounts::instance().accounts().isEmpty());
    EXPECT_EQ(TacticalCatalog::instance().armies(), TacticalCatalog::defaultArmies());
    EXPECT_EQ(TacticalCatalog::instance().baseStyles(), TacticalCatalog::defaultBaseStyles());
    EXPECT_TRUE(MatchReminders::ids().value().isEmpty());
    EXPECT_EQ(AssistantEngine::instance().conversationCount(), conversations + 1);

    // The new session as on a first start, the live-alert switch on (told once, never written).
    AppSession *session = root->session();
    EXPECT_TRUE(session->playerTags->items().isEmpty());
    EXPECT_TRUE(session->clanTags->items().isEmpty());
    // populate() stored the preset "7", the war type "random", dark mode and large type, so the
    // values here can only be the defaults.
    EXPECT_EQ(session->filters->preset, FilterState::kPresetMonth);
    EXPECT_EQ(session->filters->warType, WarTypeFilter::all);
    EXPECT_EQ(session->settings->themeMode(), QStringLiteral("system"));
    EXPECT_EQ(session->settings->fontSize(), QStringLiteral("medium"));
    // With the stored "es" erased, the language comes from the system locale. The expected value
    // is worked out the same way, so the test holds on a machine with any locale.
    EXPECT_EQ(session->settings->language(), AppSettingsState::languageForLocale(QLocale::system().name()));
    EXPECT_TRUE(AppSettingsState::liveInsights().value());
    EXPECT_EQ(insights.count(), 1);
    EXPECT_FALSE(m_prefs->contains(AppSettingsState::kLiveInsightsKey));

    // Nothing went wrong, so nothing is shown.
    ASSERT_TRUE(root->app());
    EXPECT_FALSE(root->app()->overlay()->currentSnack());
}

// Runs the full reset once for each broken step and expects one log line, a finished restart and a
// notice on the new tree.
TEST_F(AppResetTest, AFailingStepIsLoggedTheLaterStepsStillRunAndTheRebuiltTreeTellsTheUser)
{
    struct Case {
        const char *name;
        // Called after the application has started, so filling the stores and starting up still
        // work and the fault meets the reset alone.
        std::function<void()> breakIt;
        // Compared as a prefix. The proof case ends after the colon because the text that follows
        // comes from the store.
        QString logLine;
    };
    const QList<Case> cases{
        {"league store", [this] { m_failLeague = true; },
         QStringLiteral("Falha ao apagar dados (ligas): banco de ligas bloqueado")},
        // The protected store refuses to delete the proof: deleteAllProofs swallows that, the step
        // still reports it.
        {"proof", [this] { m_secrets.setFailingKeys({VerifiedAccounts::proofKey(kAccountTag)}); },
         QStringLiteral("Falha ao apagar dados (provas de contas verificadas): ")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Closes the SetUp that gtest made, or the one from the previous round, and opens a new
        // one. The last round is closed by gtest's own TearDown, so the pairs stay balanced.
        TearDown();
        SetUp();
        populate();
        VelloranRoot *root = startApp();
        ASSERT_TRUE(root);
        c.breakIt();
        const int conversations = AssistantEngine::instance().conversationCount();

        testsupport::await(AppReset::clearAndRestart());

        const QStringList lines = failures();
        // Exactly one line: the broken step reported itself and no other step failed along with
        // it.
        ASSERT_EQ(lines.size(), 1) << logged().join("\n").toStdString();
        EXPECT_TRUE(lines[0].startsWith(c.logLine)) << lines[0].toStdString();
        // The whole log is searched, not just the failure lines, because the proof must not appear
        // in any message.
        EXPECT_FALSE(logged().join("\n").contains(kProof));

        // Every later step ran and the restart happened.
        EXPECT_EQ(root->generation(), 1);
        expectOnlyUsageKeys(m_prefs->keys());
        ASSERT_TRUE(m_prefs->getString(Usage::kStateKey));
        EXPECT_TRUE(m_prefs->getString(Usage::kStateKey)->contains(QStringLiteral("\"newInstall\":true")));
        EXPECT_EQ(TacticalCatalog::instance().armies(), TacticalCatalog::defaultArmies());
        // Holds in the proof case too: the account leaves the list even though its proof could not
        // be deleted.
        EXPECT_TRUE(VerifiedAccounts::instance().accounts().isEmpty());
        EXPECT_EQ(m_liveMemoryResets, 1);
        EXPECT_TRUE(AppSettingsState::liveInsights().value());
        EXPECT_EQ(AssistantEngine::instance().conversationCount(), conversations + 1);

        // The notice, on the new tree, in the language the new session set.
        ASSERT_TRUE(root->app());
        SnackBar *snack = root->app()->overlay()->currentSnack();
        ASSERT_TRUE(snack);
        // The stored language is gone, so the new session follows the system locale. The expected
        // text is chosen from the language now in force, with Portuguese as the fallback.
        const QString expected =
            L10n::lang() == QStringLiteral("en")   ? QStringLiteral("Some data could not be erased.")
            : L10n::lang() == QStringLiteral("es") ? QStringLiteral("Algunos datos no pudieron borrarse.")
                                                   : QStringLiteral("Alguns dados não puderam ser apagados.");
        EXPECT_EQ(snack->text(), expected);
        EXPECT_TRUE(snack->isVisible());
        // Told once: the record is used up.
        EXPECT_FALSE(AppReset::takeFailure());
    }
}

// Holds the first reset inside the league step, so the second call is certain to arrive while the
// first is unfinished.
TEST_F(AppResetTest, ASecondResetWhileOneRunsReturnsAtOnceAndTheRestartRunsOnce)
{
    populate();
    VelloranRoot *root = startApp();
    ASSERT_TRUE(root);
    m_holdLeague = true;

    // The task is kept and not awaited yet. It begins to run at once and suspends, and awaiting it
    // here would never end while the league step is held.
    auto first = AppReset::clearAndRestart();
    // Spins the event loop until the first reset has entered the league step.
    QTRY_COMPARE(m_leagueClears, 1);
    ASSERT_TRUE(root->restarting());
    // If this call waited for the first reset it would hang, since m_holdLeague is still set.
    testsupport::await(AppReset::clearAndRestart()); // returns while the first still runs
    EXPECT_TRUE(root->restarting());
    EXPECT_EQ(root->generation(), 0);

    m_holdLeague = false;
    testsupport::await(first);
    // Still 1 after both calls, so the second one did not start a wipe of its own.
    EXPECT_EQ(m_leagueClears, 1);
    EXPECT_EQ(m_liveMemoryResets, 1);
    EXPECT_EQ(root->generation(), 1);
    EXPECT_FALSE(root->restarting());
}

TEST_F(AppResetTest, WithoutARootViewTheResetOnlyWipesAndReportsAFailureOnce)
{
    populate();
    // Precondition of this test: startApp() was not called, so no root view has registered a
    // restart.
    ASSERT_FALSE(rootRestart());

    testsupport::await(AppReset::clearAndRestart());
    EXPECT_EQ(m_leagueClears, 1);
    expectOnlyUsageKeys(m_prefs->keys());
    EXPECT_FALSE(QDir(cacheDir()).exists());
    EXPECT_TRUE(m_secrets.entries().isEmpty());
    EXPECT_TRUE(AppSettingsState::liveInsights().value());
    EXPECT_EQ(m_liveMemoryResets, 1);
    EXPECT_FALSE(AppReset::takeFailure());

    // With the league store failing the wipe says so, and the record holds it until taken.
    m_failLeague = true;
    // The wipe runs again on stores that are already erased, so the league step is the one thing
    // that can make it return false.
    EXPECT_FALSE(testsupport::await(AppReset::wipe()));
    EXPECT_TRUE(AppReset::takeFailure());
    EXPECT_FALSE(AppReset::takeFailure());
    // Without the league step nothing is skipped silently as a failure.
    AppReset::setLeagueStoreClear(nullptr);
    // A null hook means that the step is absent, which counts as success: the wipe returns true
    // and leaves no record.
    EXPECT_TRUE(testsupport::await(AppReset::wipe()));
    EXPECT_FALSE(AppReset::takeFailure());
}

// A source whose clan summaries come at once: what the war-pair statistics keep.
class SummarySource final : public LiveWarSource {
public:
    QCoro::Task<std::optional<LiveWar>> liveWar(QString, bool) override { co_return std::nullopt; }
    QCoro::Task<LiveWarsResult> liveWarsWithFailures(QStringList, std::chrono::milliseconds) override
    {
        co_return LiveWarsResult{};
    }
    std::function<void()> watch(const QString &, std::function<void(const LiveWar &)>) override
    {
        // Callers get a function they can call to stop watching; nothing was registered, so it
        // does nothing.
        return [] {};
    }
    bool hubConnected() override { return false; }
    QCoro::Task<AttackHistory> attackHistory(QStringList) override { co_return AttackHistory{}; }
    QCoro::Task<ClanSummary> clanSummary(QString clanTag, DatePeriod, ClanSummaryOptions) override
    {
        ClanSummary summary;
        // Returns the requested tag with a recognisable count of 12, which the test reads back to
        // see that the summary came from this source.
        summary.tag = clanTag;
        summary.metrics.attacks = 12;
        co_return summary;
    }
};

// The statistics are forgotten by the wipe itself, beside the hook that the fixture sets.
TEST_F(AppResetTest, TheWipeForgetsTheWarPairStatisticsBesideTheLiveMemoryHook)
{
    populate();
    SummarySource source;
    // Fetching one side also keeps it. The key below is built from the same tag, type and 15, so
    // it names this very entry.
    const ClanSummary kept = testsupport::await(
        WarPairStats::side(source, QStringLiteral("#2PQ8"), QStringLiteral("NORMAL"), 15));
    EXPECT_EQ(kept.metrics.attacks, 12);
    const QString key = WarPairStats::keyOf(QStringLiteral("#2PQ8"), QStringLiteral("NORMAL"), 15);
    ASSERT_TRUE(WarPairStats::contains(key));

    EXPECT_TRUE(testsupport::await(AppReset::wipe())) << failures().join("\n").toStdString();
    EXPECT_FALSE(WarPairStats::contains(key));
    EXPECT_EQ(m_liveMemoryResets, 1);

    // Without the hook the statistics still go.
    AppReset::setLiveWarMemoryReset(nullptr);
    // The first wipe removed the entry, so it is fetched again to give the second wipe something
    // to forget.
    testsupport::await(WarPairStats::side(source, QStringLiteral("#2PQ8"), QStringLiteral("NORMAL"), 15));
    ASSERT_TRUE(WarPairStats::contains(key));
    EXPECT_TRUE(testsupport::await(AppReset::wipe()));
    EXPECT_FALSE(WarPairStats::contains(key));
}

// Every operation as the folder store does it, except that clearing fails.
class UnclearableCacheStore final : public CacheBlobStore {
public:
    // Wraps a real folder store on the given directory, so reads and writes behave as usual and
    // clear() is the one operation that differs.
    explicit UnclearableCacheStore(const QString &dir) : m_files(dir) {}
    QCoro::Task<std::optional<QString>> read(QString key) override { return m_files.read(key); }
    QCoro::Task<std::optional<QString>> readHead(QString key) override { return m_files.readHead(key); }
    QCoro::Task<void> write(QString key, QString text) override { return m_files.write(key, text); }
    QCoro::Task<void> remove(QString key) override { return m_files.remove(key); }
    QCoro::Task<QStringList> keys() override { return m_files.keys(); }
    QCoro::Task<void> clear() override
    {
        // Awaiting something makes this function a coroutine, so the exception is carried by the
        // task and thrown at the caller's co_await. Without it the throw would leave the call
        // itself.
        co_await m_files.keys();
        throw CacheStoreError("pasta do cache bloqueada");
    }

private:
    FileCacheBlobStore m_files;
};

TEST_F(AppResetTest, TheResetErasesTheUnreadablePreferenceCopiesSetAsideAtStartUp)
{
    populate();
    // The copies carry the preferences file's name plus a suffix with a number. Two are made, so
    // erasing just one of them would fail the test.
    const QStringList copies{QStringLiteral("preferences.json.unreadable-1767225600000"),
                             QStringLiteral("preferences.json.unreadable-1767225600001")};
    for (const QString &name : copies) {
        QFile file(m_dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{not json");
    }
    EXPECT_TRUE(testsupport::await(AppReset::wipe())) << failures().join("\n").toStdString();
    for (const QString &name : copies)
        EXPECT_FALSE(QFile::exists(m_dir.filePath(name))) << name.toStdString();
    // The clean-up must match the suffixed copies and not the preferences file itself, which still
    // has to exist.
    EXPECT_TRUE(QFile::exists(prefsPath()));
}

TEST_F(AppResetTest, TheResetErasesThePicturesKeptOnDisk)
{
    populate();
    const QString images = app_paths::imageCacheDir();
    // Checked before anything is written, so the test cannot touch a picture folder outside its
    // temporary directory.
    ASSERT_TRUE(images.startsWith(m_dir.path())) << images.toStdString();
    ASSERT_TRUE(QDir().mkpath(images));
    QFile picture(images + QStringLiteral("/0123456789abcdef.img"));
    ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
    picture.write("picture bytes");
    // Closed before the wipe so that the bytes are written out and no open handle stands in the
    // way of deletion on Windows.
    picture.close();
    EXPECT_TRUE(testsupport::await(AppReset::wipe())) << failures().join("\n").toStdString();
    EXPECT_FALSE(QFileInfo::exists(images));
}

TEST_F(AppResetTest, AFailedCacheWipeAndAFailedAccountsLoadAreReportedLikeEveryOtherStep)
{
    populate();
    UnclearableCacheStore unclearable(cacheDir());
    // The cache manager now uses an object on this function's stack, so the store is put back
    // right after the wipe, before any result is checked.
    StatsCacheManager::setStoreForTesting(&unclearable, true);
    const bool cacheWiped = testsupport::await(AppReset::wipe());
    StatsCacheManager::setStoreForTesting(nullptr, false);
    EXPECT_FALSE(cacheWiped);
    EXPECT_TRUE(AppReset::takeFailure());
    // Comparing the whole list also shows that the other steps logged no failure.
    EXPECT_EQ(failures(), QStringList{QStringLiteral(
                              "Falha ao apagar dados (cache de estatísticas): pasta do cache bloqueada")});

    // Preferences that cannot be read: the accounts cannot be loaded again.
    logged().clear();
    MemoryPreferencesStore unreadable;
    unreadable.setFailReads(true);
    {
        // Replaces the fixture's preferences for this block; the wipe has to run inside it to meet
        // the failing reads.
        ScopedPreferencesOverride useUnreadable(unreadable);
        EXPECT_FALSE(testsupport::await(AppReset::wipe()));
    }
    EXPECT_TRUE(AppReset::takeFailure());
    // Asks for at least one line about the accounts and not an exact list, because other steps may
    // also fail on preferences that cannot be read.
    EXPECT_FALSE(failures().filter(QStringLiteral("Falha ao apagar dados (contas verificadas): ")).isEmpty())
        << failures().join("\n").toStdString();
}

} // namespace app_reset_test
