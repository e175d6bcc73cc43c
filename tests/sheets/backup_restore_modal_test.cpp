/*
 * Drives the backup and restore sheet in a real window: copying and sharing the code, pasting,
 * restoring, closing at awkward moments, and label contrast. The fixture supplies in-memory
 * stores, a hand-driven clock and scheduler, manual animation time and a share that records its
 * files. A test calls open(), finds widgets by object name, clicks them and calls settle() to
 * finish animations and deletions. Reading a backup code happens on a worker thread, so tests of a
 * restore also wait for its result on the event loop.
 */
#include "core/async/worker.h"
#include "core/l10n.h"
#include "core/palette_flag.h"
#include "core/time/clock.h"
#include "platform/memory_preferences_store.h"
#include "services/backup_restore_modal_state.h"
#include "services/tags_backup_service.h"
#include "services/usage/usage.h"
#include "state/saved_tags_state.h"
#include "support/contrast.h"
#include "support/recorded_usage.h"
#include "ui/capture/file_share.h"
#include "ui/design/animation.h"
#include "ui/design/motion.h"
#include "ui/nav/hub_sheet.h"
#include "ui/nav/overlay_host.h"
#include "ui/nav/snack_bar.h"
#include "ui/sheets/backup_restore_modal.h"
#include "ui/widgets/tarvok_3d_button.h"
#include "ui/widgets/text_label.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QSemaphore>
#include <QTest>
#include <QThreadPool>

#include <memory>

namespace backup_restore_modal_test {

namespace {

// Keeps what the sheet hands to the platform's share; fails when told to.
class RecordingBackupShare : public FileShare {
public:
    // A file is recorded before the failure is thrown, so a test can inspect what was handed over
    // even when the share fails.
    QList<File> files;
    bool fail = false;

    QCoro::Task<Outcome> share(QWidget *, File file, std::optional<QRect>) override
    {
        files.append(file);
        if (fail)
            throw Failure("no room");
        co_return Outcome::saved;
    }
};

// The process-wide usage recorder keeps the scheduler in force when it is made: made first, it
// keeps the application's own rather than the fixture's manual one.
struct BackupUsageFirst {
    BackupUsageFirst() { Usage::instance(); }
};

// BackupUsageFirst is a base, and the first one, because bases are constructed before members: the
// recorder then exists before schedulerOverride takes effect.
class BackupRestoreModalTest : public BackupUsageFirst, public ::testing::Test {
protected:
    // The share, clipboard, language and animation settings are process-wide, so they are set here
    // for each test.
    void SetUp() override
    {
        AnimationDriver::setManualTimeForTesting(true);
        motion::setReducedOverride(true);
        L10n::setLang(QStringLiteral("en"));
        FileShare::setCurrent(&share);
        QGuiApplication::clipboard()->clear();
        clans.add(QStringLiteral("#2PQ8"), QStringLiteral("Rei"));
        clans.add(QStringLiteral("#9VJQ"), QStringLiteral("Águia"));
        // The last argument stores this clan as not visible. The sheet therefore counts two clans,
        // although three are saved.
        clans.add(QStringLiteral("#LLQ0"), QStringLiteral("Hidden"), 0, QString(), false);
        players.add(QStringLiteral("#PLQ2"), QStringLiteral("Ana"), 14);
    }
    void TearDown() override
    {
        // The window goes first, while the stores and the share its sheet may use are still alive.
        // Deferred deletions are then flushed before the process-wide settings are put back.
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        FileShare::setCurrent(nullptr);
        L10n::setLang(QStringLiteral("pt"));
        motion::setReducedOverride(std::nullopt);
        AnimationDriver::setManualTimeForTesting(false);
    }

    // Opens the sheet as the More tab does and lets its entry end.
    BackupRestoreModal *open(QSize size = {420, 800})
    {
        // Opening again replaces the previous window and destroys whatever it still held, which
        // lets a test open the sheet several times.
        window = std::make_unique<QWidget>();
        window->resize(size);
        context = new QWidget(window.get());
        context->setGeometry(window->rect());
        host = new OverlayHost(window.get());
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        closed = false;
        // The coroutine outlives this statement, but the lambda object does not. The fixture is
        // therefore passed as a parameter, which is kept in the coroutine frame, rather than
        // captured. The task is stored in a member because the coroutine stays suspended until the
        // sheet closes, and only then sets the closed flag.
        task = std::make_unique<QCoro::Task<void>>(
            [](BackupRestoreModalTest *t) -> QCoro::Task<void> {
                co_await BackupRestoreModal::show(t->context, &t->clans, &t->players);
                t->closed = true;
            }(this));
        settle();
        return sheet();
    }

    // Null once the sheet is gone. The helpers below use the result unchecked, so they need an
    // open sheet.
    BackupRestoreModal *sheet() const { return window->findChild<BackupRestoreModal *>(); }

    // Animations do not move by themselves here, so they are pushed forward by hand. Deferred
    // deletions are sent explicitly, since processEvents() alone may leave them pending, and a
    // closed sheet would still be found in the window.
    static void settle()
    {
        AnimationDriver::advanceForTesting(400);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    // Clicks the centre of a named widget. The asserts end this helper but not the calling test,
    // which goes on after a failed tap.
    void tap(const QString &name)
    {
        auto *w = sheet()->findChild<QWidget *>(name);
        ASSERT_NE(w, nullptr) << name.toStdString();
        ASSERT_TRUE(w->isVisible()) << name.toStdString();
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        QCoreApplication::processEvents();
    }

    QString labelText(const QString &name) const
    {
        auto *l = sheet()->findChild<TextLabel *>(name);
        // The marker tells a missing label from one whose text is empty.
        return l ? l->text() : QStringLiteral("<none>");
    }

    QString copyText() const
    {
        auto *copy = sheet()->findChild<QWidget *>(QStringLiteral("backup_copy"));
        auto *l = copy ? copy->findChild<TextLabel *>() : nullptr;
        return l ? l->text() : QString();
    }

    // The error box has to exist even while no error is shown, because its visibility is read
    // without a null check.
    bool errorShown() const { return sheet()->findChild<QWidget *>(QStringLiteral("backup_error"))->isVisible(); }

    // Counted from the fixture's start: the recorder drops its oldest entries as it records.
    int count(const QString &action) const { return int(m_actions.since().count(action)); }

    // The order of these members matters: the scheduler needs the clock, the overrides need the
    // objects they install, and the stores need the preferences. Destruction runs the other way
    // round.
    MemoryPreferencesStore prefs;
    ManualClock clock;
    ScopedClockOverride clockOverride{clock};
    ManualScheduler scheduler{clock};
    ScopedSchedulerOverride schedulerOverride{scheduler};
    SavedTagsState clans{prefs, SavedTagsState::kClanStorageKey, SavedTagsState::kClanMaxItems};
    SavedTagsState players{prefs, SavedTagsState::kPlayerStorageKey};
    RecordingBackupShare share;
    std::unique_ptr<QWidget> window;
    QWidget *context = nullptr;
    OverlayHost *host = nullptr;
    std::unique_ptr<QCoro::Task<void>> task;
    bool closed = false;
    // Last: the recorder starts under the fixture's preferences and clock.
    const testsupport::ActionMark m_actions;
};

} // namespace

TEST_F(BackupRestoreModalTest, ShowsTheShownCountsAndCopiesTheCodeWithAFourSecondConfirmation)
{
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(labelText(QStringLiteral("backup_clan_count")), QStringLiteral("2"));
    EXPECT_EQ(labelText(QStringLiteral("backup_player_count")), QStringLiteral("1"));
    EXPECT_EQ(copyText(), QStringLiteral("Copy Code"));
    // Usage is compared with a baseline taken just before the action, so one more entry is
    // expected whatever was recorded earlier.
    const int exportsBefore = count(QStringLiteral("backup:export"));

    tap(QStringLiteral("backup_copy"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), TagsBackupService::exportBackup(clans, players));
    EXPECT_EQ(copyText(), QStringLiteral("Code Copied!"));
    EXPECT_EQ(count(QStringLiteral("backup:export")), exportsBefore + 1);

    // A second copy 3 s later: the first timer still ends the confirmation at 4 s.
    scheduler.advance(3000);
    tap(QStringLiteral("backup_copy"));
    // 3000 + 999 is 3999 ms after the first copy, so the confirmation still shows; one more
    // millisecond ends it. Had the second copy restarted the timer, it would last until 7000.
    scheduler.advance(999);
    EXPECT_EQ(copyText(), QStringLiteral("Code Copied!"));
    scheduler.advance(1);
    EXPECT_EQ(copyText(), QStringLiteral("Copy Code"));
}

TEST_F(BackupRestoreModalTest, ClosingWithinFourSecondsOfACopyLeavesThePendingResetHarmless)
{
    open();
    tap(QStringLiteral("backup_copy"));
    // No scheduler time has passed since the copy, so its four-second reset is still waiting when
    // the sheet goes away.
    tap(QStringLiteral("backup_close"));
    settle();
    EXPECT_TRUE(closed);
    EXPECT_EQ(sheet(), nullptr);
    // The pending reset runs against a sheet that is gone (the sanitizers watch it).
    scheduler.advance(4000);
    EXPECT_EQ(window->findChild<BackupRestoreModal *>(), nullptr);
}

TEST_F(BackupRestoreModalTest, ShareHandsTheCodeWithThePortugueseSubjectAndSwallowsAFailure)
{
    open();
    const int exportsBefore = count(QStringLiteral("backup:export"));
    // Failing on purpose: the attempt still counts as an export, and the user sees neither an
    // error nor a closed sheet.
    share.fail = true;
    tap(QStringLiteral("backup_share"));
    ASSERT_EQ(share.files.size(), 1);
    // The file name stays Portuguese although the sheet is in English. Its numbers are the visible
    // clans and players, so the hidden clan is left out.
    EXPECT_EQ(share.files[0].name, QStringLiteral("Backup Velloran (2 clãs, 1 jogadores).txt"));
    EXPECT_EQ(share.files[0].mimeType, QStringLiteral("text/plain"));
    EXPECT_EQ(QString::fromUtf8(share.files[0].bytes), TagsBackupService::exportBackup(clans, players));
    EXPECT_EQ(count(QStringLiteral("backup:export")), exportsBefore + 1);
    EXPECT_FALSE(errorShown());
    EXPECT_FALSE(closed);
}

TEST_F(BackupRestoreModalTest, PasteFromAnEmptyClipboardShowsItsTextAndALaterPasteClearsIt)
{
    open();
    tap(QStringLiteral("backup_paste_chip"));
    ASSERT_TRUE(errorShown());
    EXPECT_EQ(labelText(QStringLiteral("backup_error_text")), QStringLiteral("Clipboard is empty. Copy your backup code first."));

    // Typing does not clear the error; a successful paste (the field's own button) does.
    QTest::keyClicks(sheet()->field(), QStringLiteral("abc"));
    EXPECT_TRUE(errorShown());
    QGuiApplication::clipboard()->setText(QStringLiteral("  VL-B2-xyz \n"));
    tap(QStringLiteral("backup_field_paste"));
    EXPECT_FALSE(errorShown());
    // The pasted code is trimmed and replaces the typed "abc" rather than being added to it. The
    // field and the state must agree, as a restore can be started from the state.
    EXPECT_EQ(sheet()->field()->toPlainText(), QStringLiteral("VL-B2-xyz"));
    EXPECT_EQ(sheet()->state()->code(), QStringLiteral("VL-B2-xyz"));
}

TEST_F(BackupRestoreModalTest, RestoreWithOnlySpacesAsksForTheCodeAndAnUnreadableOneKeepsTheSheetOpen)
{
    open();
    const QList<TagItem> before = clans.items();
    const int restoresBefore = count(QStringLiteral("backup:restore"));
    // Blank input is refused at once, without a worker, so the message can be checked straight
    // after the tap.
    QTest::keyClicks(sheet()->field(), QStringLiteral("    "));
    tap(QStringLiteral("backup_restore"));
    EXPECT_EQ(labelText(QStringLiteral("backup_error_text")), QStringLiteral("Paste the backup code before restoring."));

    sheet()->field()->setPlainText(QStringLiteral("hello there"));
    tap(QStringLiteral("backup_restore"));
    // The code is read on a worker; the error comes on a later turn.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return labelText(QStringLiteral("backup_error_text")) == QStringLiteral("Invalid or corrupted backup code."); }));
    // Gives a closing animation the chance to finish, so the next check would notice a sheet that
    // had wrongly begun to close.
    settle();
    ASSERT_NE(sheet(), nullptr);
    EXPECT_EQ(labelText(QStringLiteral("backup_error_text")), QStringLiteral("Invalid or corrupted backup code."));
    EXPECT_EQ(sheet()->field()->toPlainText(), QStringLiteral("hello there"));
    EXPECT_EQ(clans.items(), before);
    EXPECT_EQ(count(QStringLiteral("backup:restore")), restoresBefore);
    EXPECT_FALSE(closed);
}

TEST_F(BackupRestoreModalTest, ASuccessfulRestoreClosesTheSheetAndShowsTheCountsInAGreenSnackBar)
{
    struct Row {
        const char *lang;
        QString code;
        QString snack;
    };
    // Separate preferences keep these two stores empty, so their export is a valid code with
    // nothing in it. Restoring it still counts as a success, with zero of each.
    MemoryPreferencesStore otherPrefs;
    SavedTagsState emptyClans(otherPrefs, SavedTagsState::kClanStorageKey);
    SavedTagsState emptyPlayers(otherPrefs, SavedTagsState::kPlayerStorageKey);
    // Plain JSON is accepted as a code, and its tags have no leading #. Clan 2PQ8 and player PLQ2
    // are already saved in the fixture, yet the message counts them as restored.
    const QString twoAndOne = QStringLiteral(R"({"v":2,"c":[["2PQ8"],["8LQY"]],"p":[["PLQ2"]]})");
    const Row rows[] = {
        {"en", TagsBackupService::exportBackup(emptyClans, emptyPlayers),
         QStringLiteral("Success! 0 clans and 0 players restored successfully.")},
        {"pt", twoAndOne, QStringLiteral("Sucesso! 2 clãs e 1 jogadores restaurados com sucesso.")},
        {"es", twoAndOne, QStringLiteral("¡Éxito! 2 clanes y 1 jugadores restaurados correctamente.")},
    };
    for (const Row &row : rows) {
        L10n::setLang(QString::fromLatin1(row.lang));
        const int restoresBefore = count(QStringLiteral("backup:restore"));
        open();
        sheet()->field()->setPlainText(row.code);
        tap(QStringLiteral("backup_restore"));
        SnackBar *snack = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            // Searched for in the window, not in the sheet, because the message has to outlive the
            // sheet that caused it.
            snack = window->findChild<SnackBar *>(QStringLiteral("backup_success_snack"));
            return snack != nullptr;
        })) << row.lang;
        EXPECT_EQ(snack->text(), row.snack);
        EXPECT_EQ(snack->durationMs(), 4000);
        settle();
        EXPECT_TRUE(closed) << row.lang;
        EXPECT_EQ(sheet(), nullptr);
        EXPECT_EQ(count(QStringLiteral("backup:restore")), restoresBefore + 1);
    }
    // Two clans were visible at the start and 8LQY is the one new tag. Restoring 2PQ8 twice and
    // 8LQY twice leaves no duplicates, and the hidden clan stays hidden.
    EXPECT_EQ(clans.visible().size(), 3);
}

TEST_F(BackupRestoreModalTest, ASheetClosedWhileTheCodeIsReadLeavesTheStoresAlone)
{
    const QString code = QStringLiteral(R"({"v":2,"c":[["8LQY"]],"ac":"8LQY","p":[["2UVY"]]})");
    {
        // The same code, restored in full elsewhere, adds one of each.
        MemoryPreferencesStore otherPrefs;
        SavedTagsState otherClans(otherPrefs, SavedTagsState::kClanStorageKey);
        SavedTagsState otherPlayers(otherPrefs, SavedTagsState::kPlayerStorageKey);
        // Proves the code itself can be restored. Otherwise the unchanged stores at the end could
        // simply mean that it was rejected.
        ASSERT_EQ(TagsBackupService::importBackup(otherClans, otherPlayers, code), (BackupRestoreCounts{1, 1}));
    }
    open();
    const QList<TagItem> clansBefore = clans.items();
    const QList<TagItem> playersBefore = players.items();
    const std::optional<QString> activeBefore = clans.activeTag();
    const int restoresBefore = count(QStringLiteral("backup:restore"));
    BackupRestoreModalState *state = sheet()->state();
    // The state is driven directly, not through the button, so the test holds the restore task and
    // can see when it finishes.
    state->setCode(code);
    // Every worker is held, so the code is still being read when the sheet closes.
    QThreadPool *pool = &worker::pool();
    const int workers = pool->maxThreadCount();
    QSemaphore held;
    QSemaphore gate;
    // One blocking job per pool thread. Each reports through held and then waits at gate;
    // acquiring all the reports proves that no thread is free, so the read started next has to
    // queue.
    for (int i = 0; i < workers; ++i)
        pool->start([&held, &gate] {
            held.release();
            gate.acquire();
        });
    held.acquire(workers);
    QCoro::Task<void> pending = state->restore();
    EXPECT_TRUE(state->restoring());
    // A second restore while the first is reading does nothing of its own.
    QCoro::Task<void> second = state->restore();
    // The second call ends immediately instead of queuing another read, which would otherwise
    // import the code twice.
    EXPECT_TRUE(second.isReady());
    // Takes the sheet down while its read is still queued. The state pointer came from that sheet
    // and is not used after this line.
    window.reset();
    gate.release(workers);
    // The blocking jobs refer to the local semaphores, so they must be finished before the test
    // returns. The wait after it runs the event loop, which lets the restore resume and end.
    pool->waitForDone();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pending.isReady(); }));
    EXPECT_EQ(clans.items(), clansBefore);
    EXPECT_EQ(players.items(), playersBefore);
    // The code also carries an "ac" tag, 8LQY, so the active tag is compared as well as the lists.
    EXPECT_EQ(clans.activeTag(), activeBefore);
    EXPECT_EQ(count(QStringLiteral("backup:restore")), restoresBefore);
}

TEST_F(BackupRestoreModalTest, TheCountsAreTakenWhenTheSheetOpens)
{
    open();
    clans.add(QStringLiteral("#8LQY"));
    // Delivers whatever notice the change may have queued, so an unchanged "2" is a real result
    // and not just a late update.
    QCoreApplication::processEvents();
    EXPECT_EQ(labelText(QStringLiteral("backup_clan_count")), QStringLiteral("2"));
    tap(QStringLiteral("backup_close_icon"));
    settle();
    EXPECT_TRUE(closed);
    // A new sheet takes its counts afresh: the two visible clans plus the one added meanwhile.
    open();
    EXPECT_EQ(labelText(QStringLiteral("backup_clan_count")), QStringLiteral("3"));
}

// The restore label keeps 3:1 against its blue face in both themes (the dark theme's face is light).
TEST_F(BackupRestoreModalTest, TheRestoreLabelReadsOnItsFaceInBothThemes)
{
    // The theme flag is process-wide, so it is saved here and put back at the end. The loop uses
    // EXPECT, which does not leave the test early and skip that step.
    const bool wasLight = PaletteFlag::isLight();
    open();
    auto *restore = sheet()->findChild<Tarvok3DButton *>(QStringLiteral("backup_restore"));
    ASSERT_NE(restore, nullptr);
    for (const bool light : {true, false}) {
        // Switched while the sheet is open: the button has to give colours for the new theme
        // without being built again.
        PaletteFlag::setLight(light);
        EXPECT_GE(testsupport::contrast(restore->currentLabelColor(), restore->targetFaceColor()), 3.0)
            << (light ? "light" : "dark");
    }
    PaletteFlag::setLight(wasLight);
}

} // namespace backup_restore_modal_test
