// The verified accounts sheet against the sample service: the user types a player tag and the
// in-game token, taps Validate and sees the tag listed; the token goes nowhere but the one request.

#include "core/app_config.h"
#include "core/async/worker.h"
#include "core/l10n.h"
#include "data/repositories/stats_repository.h"
#include "platform/app_paths.h"
#include "platform/file_preferences_store.h"
#include "platform/protected_store.h"
#include "services/verified_accounts_sheet_state.h"
#include "state/verified_accounts.h"
#include "support/await_task.h"
#include "support/message_capture.h"
#include "support/sample_accounts.h"
#include "support/sample_service.h"
#include "ui/design/animation.h"
#include "ui/design/motion.h"
#include "ui/nav/overlay_host.h"
#include "ui/sheets/verified_accounts_sheet.h"
#include "ui/widgets/glyph_icon.h"
#include "ui/widgets/tarvok_3d_button.h"
#include "ui/widgets/text_label.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace verified_accounts_sheet_test {

namespace {

using testsupport::spinUntil;

// Searches the whole tree below folder, hidden files included, for the raw bytes. Callers pass
// UTF-8, so text stored in another encoding or escaped would not match.
bool anyFileHolds(const QString &folder, const QByteArray &bytes)
{
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(bytes))
            return true;
    }
    return false;
}

// Runs the sheet in a real window with the preferences in a temporary folder and the secrets in
// memory. VerifiedAccounts and the language are shared by the whole process, so SetUp and TearDown
// both have to put them into a known state.
class VerifiedAccountsSheetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Animations now move only through advanceForTesting, which is why the tests call settle()
        // after opening or closing something.
        AnimationDriver::setManualTimeForTesting(true);
        motion::setReducedOverride(true);
        L10n::setLang(QStringLiteral("en"));
        testsupport::resetService();
        AppConfig::setApiBaseUrl(testsupport::apiBaseUrl());
        // The support folder and the preferences file share dataDir, so one search of that folder
        // covers whatever the app writes to either.
        app_paths::setAppSupportDirForTesting(dataDir.path());
        prefs = std::make_unique<FilePreferencesStore>(dataDir.filePath(QStringLiteral("preferences.json")));
        prefs->load();
        // The override has to be in place before the accounts load, or they would be read from
        // other preferences than this test's.
        prefsOverride = std::make_unique<ScopedPreferencesOverride>(*prefs);
        testsupport::await(VerifiedAccounts::instance().load());
        repository = std::make_unique<StatsRepository>();
        kPlayer = testsupport::samplePlayerTag();
        ASSERT_FALSE(kPlayer.isEmpty());
        // Cleared just before the handler goes in, so the captured lines belong to this test
        // alone.
        testsupport::logged().clear();
        previousHandler = qInstallMessageHandler(testsupport::captureMessages);
    }
    void TearDown() override
    {
        qInstallMessageHandler(previousHandler);
        // The window goes while the stores are still overridden, and the deferred deletes are
        // flushed by hand because no event loop runs here to deliver them.
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        // Must come before the overrides are lifted: the accounts object outlives the test, and
        // its proofs have to be removed from this test's stores.
        testsupport::await(VerifiedAccounts::instance().deleteAllProofs());
        prefsOverride.reset();
        app_paths::setAppSupportDirForTesting(QString());
        L10n::setLang(QStringLiteral("pt"));
        motion::setReducedOverride(std::nullopt);
        AnimationDriver::setManualTimeForTesting(false);
    }

    // context is a plain child that fills the window and serves as the starting point for the
    // calls that open a sheet or dialog. The overlay host is a sibling created after it and so
    // lies above it.
    void showWindow(QSize size = {480, 860})
    {
        window = std::make_unique<QWidget>();
        window->resize(size);
        context = new QWidget(window.get());
        context->setGeometry(window->rect());
        host = new OverlayHost(window.get());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // Starts the sheet's coroutine and returns the sheet once its opening animation is over, or
    // null if none appeared. The task member keeps the coroutine alive, and closed turns true only
    // when the awaited call returns.
    VerifiedAccountsSheet *open()
    {
        showWindow();
        closed = false;
        // The fixture is passed as a parameter, not captured: parameters are copied into the
        // coroutine's frame, while captures would die with this temporary lambda at the end of the
        // statement.
        task = std::make_unique<QCoro::Task<void>>([](VerifiedAccountsSheetTest *t) -> QCoro::Task<void> {
            co_await verified_accounts_sheet::showVerifiedAccountsSheet(t->context, t->repository.get());
            t->closed = true;
        }(this));
        settle();
        return sheet();
    }

    // Looks the sheet up each time instead of keeping a pointer, so it gives null as soon as the
    // widget is destroyed. The tests use that as proof that the sheet is gone.
    VerifiedAccountsSheet *sheet() const { return window->findChild<VerifiedAccountsSheet *>(); }

    // Jumps 400 ms ahead in animation time, then delivers the deferred deletes explicitly, since
    // processEvents() does not handle them outside a running event loop. Without this, closed
    // layers and removed tiles could still be found by name.
    static void settle()
    {
        AnimationDriver::advanceForTesting(400);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    static void click(QWidget *w)
    {
        // A failed ASSERT leaves only this helper. The test is marked as failed, but its body goes
        // on.
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        QCoreApplication::processEvents();
    }

    // Replaces the text through real key events, so the field's own edit signals fire. The
    // Backspace is needed for an empty text, where keyClicks() sends nothing and the old content
    // would stay.
    void typeInto(QLineEdit *field, const QString &text)
    {
        click(field);
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
        QCoreApplication::processEvents();
    }

    bool validateEnabled() const { return sheet()->validateButton()->isTappable(); }

    // Tags in the order of the account list, each only if the sheet also has a tile named after
    // it. An account without a tile is left out, so comparing the result checks the model and the
    // view together.
    QStringList tiles() const
    {
        QStringList out;
        for (const VerifiedAccount &a : VerifiedAccounts::instance().accounts())
            if (sheet()->findChild<QWidget *>(QStringLiteral("verified_") + a.tag))
                out.append(a.tag);
        return out;
    }

    // Empty when the row is missing or hidden, so a text left over in a hidden label does not
    // count as an error.
    QString errorText() const
    {
        auto *row = sheet()->findChild<QWidget *>(QStringLiteral("verified_error_row"));
        auto *l = sheet()->findChild<TextLabel *>(QStringLiteral("verified_error"));
        return row && row->isVisible() && l ? l->text() : QString();
    }

    // Declared first and therefore deleted last, after the stores that work in this folder.
    QTemporaryDir dataDir;
    std::unique_ptr<FilePreferencesStore> prefs;
    std::unique_ptr<ScopedPreferencesOverride> prefsOverride;
    MemoryProtectedStore secrets;
    // Needs secrets to be built before it and to outlive it, so the two must stay in this order.
    ScopedProtectedStoreOverride secretsOverride{secrets};
    std::unique_ptr<StatsRepository> repository;
    std::unique_ptr<QWidget> window;
    // context and host belong to the window and dangle once it is reset.
    QWidget *context = nullptr;
    OverlayHost *host = nullptr;
    std::unique_ptr<QCoro::Task<void>> task;
    bool closed = false;
    QtMessageHandler previousHandler = nullptr;
    // Not a constant despite the prefix: SetUp fills it from the sample service. It holds the full
    // tag as the account list keeps it, first character included.
    QString kPlayer;
};

} // namespace

TEST_F(VerifiedAccountsSheetTest, ValidateIsEnabledOnlyFromFourCharactersOfTagAndOfTrimmedToken)
{
    ASSERT_NE(open(), nullptr);
    struct Row {
        const char *tag;
        const char *token;
        bool enabled;
    };
    const Row rows[] = {
        {"", "", false},
        {"#2P", "abcd", false},  // "#" and two characters
        {"2P", "abcd", false},   // "#2P" once normalised
        {"2PQ", " abc ", false}, // three after trimming
        {"2PQ", "abcd", true},
        {" #2pq ", "abcd", true},
        {"#2PQ8", "  abcd  ", true},
    };
    // All rows run in one open sheet, so the button also has to go back to disabled when the input
    // gets shorter. For example, " #2pq " is trimmed to four characters and passes, while "2P"
    // becomes "#2P", only three, and does not.
    for (const Row &row : rows) {
        typeInto(sheet()->tagField(), QString::fromUtf8(row.tag));
        typeInto(sheet()->tokenField(), QString::fromUtf8(row.token));
        EXPECT_EQ(validateEnabled(), row.enabled) << row.tag << " / " << row.token;
    }
    EXPECT_EQ(sheet()->tokenField()->echoMode(), QLineEdit::Password);
}

TEST_F(VerifiedAccountsSheetTest, ASuccessStoresTheProofInTheSecretStoreAndTheTokenNowhere)
{
    ASSERT_NE(open(), nullptr);
    const QString token = testsupport::sampleTokenOf(kPlayer);
    // Typed without its first character and in lower case, yet the account must be listed as
    // kPlayer: the sheet normalises the tag before it is sent and stored.
    typeInto(sheet()->tagField(), kPlayer.mid(1).toLower());
    typeInto(sheet()->tokenField(), QStringLiteral(" ") + token + QStringLiteral(" "));
    ASSERT_TRUE(validateEnabled());
    click(sheet()->validateButton());
    // Checked before any wait: busy has to be set by the click itself, or a second click could
    // start another validation.
    EXPECT_TRUE(sheet()->state()->busy());
    EXPECT_FALSE(validateEnabled()) << "one validation at a time";
    // The reply arrives over later turns of the event loop, so spin until the state is idle before
    // looking at the results.
    ASSERT_TRUE(spinUntil([this] { return !sheet()->state()->busy(); }));

    EXPECT_EQ(errorText(), QString());
    EXPECT_EQ(sheet()->tagField()->text(), QString());
    EXPECT_EQ(sheet()->tokenField()->text(), QString());
    // The state keeps its own copy of the token text, so clearing the field alone would not be
    // enough.
    EXPECT_EQ(sheet()->state()->tokenText(), QString());
    EXPECT_EQ(tiles(), QStringList{kPlayer});
    auto *expiry = sheet()->findChild<TextLabel *>(QStringLiteral("verified_expiry"));
    ASSERT_NE(expiry, nullptr);
    EXPECT_TRUE(expiry->text().startsWith(QStringLiteral("Validated · until "))) << expiry->text().toStdString();

    // The proof is in the secret store, the token in none of the stores, files or log lines.
    const QString proof = VerifiedAccounts::instance().accounts().value(0).proof;
    // An empty proof would make the searches below meaningless, since every string contains the
    // empty string.
    ASSERT_FALSE(proof.isEmpty());
    EXPECT_EQ(secrets.entries().value(VerifiedAccounts::proofKey(kPlayer)), proof);
    for (const QString &value : secrets.entries())
        EXPECT_FALSE(value.contains(token));
    // The file store writes on pool threads: let every write land.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    worker::waitForDone();
    QCoreApplication::processEvents();
    // Without this check the two searches below would also pass if nothing had been written yet.
    ASSERT_TRUE(QFile::exists(dataDir.filePath(QStringLiteral("preferences.json"))));
    EXPECT_FALSE(anyFileHolds(dataDir.path(), token.toUtf8()));
    // The proof is a secret too: the preferences file may list the account but must not carry its
    // proof.
    EXPECT_FALSE(anyFileHolds(dataDir.path(), proof.toUtf8()));
    for (const QString &line : testsupport::logged()) {
        EXPECT_FALSE(line.contains(token)) << line.toStdString();
        EXPECT_FALSE(line.contains(proof)) << line.toStdString();
    }
    // It was sent once, in the body of the one request.
    int sent = 0;
    // Counts requests, not occurrences: a body that named the token twice would still add one.
    for (const auto &r : testsupport::requestLog())
        sent += r.body.contains(token) ? 1 : 0;
    EXPECT_EQ(sent, 1);
}

TEST_F(VerifiedAccountsSheetTest, AWrongTokenShowsTheSheetsOwnTextAndAServiceFailureItsMessage)
{
    ASSERT_NE(open(), nullptr);
    typeInto(sheet()->tagField(), kPlayer);
    // Eight characters, so the length rule lets it through and it is the service that turns it
    // down.
    typeInto(sheet()->tokenField(), QStringLiteral("00000000"));
    click(sheet()->validateButton());
    ASSERT_TRUE(spinUntil([this] { return !sheet()->state()->busy(); }));
    EXPECT_EQ(errorText(), QStringLiteral("The token does not match that tag."));
    EXPECT_EQ(sheet()->tokenField()->text(), QStringLiteral("00000000")) << "the fields stay for a correction";
    EXPECT_TRUE(tiles().isEmpty());
    // A refused token must leave no entry behind, not even an empty one.
    EXPECT_TRUE(secrets.entries().isEmpty());

    // A reply without a proof: the data layer's message, unchanged.
    testsupport::addScenario({{"method", "POST"},
                              {"path", testsupport::sampleVerifyPath(kPlayer)},
                              {"status", 200},
                              {"body", "raw"},
                              {"rawBody", "{\"ok\":true}"}});
    // The tag field still holds kPlayer after the failure, so only the token is typed again. The
    // token is right this time, which leaves the scripted reply as the sole cause of the error.
    typeInto(sheet()->tokenField(), testsupport::sampleTokenOf(kPlayer));
    click(sheet()->validateButton());
    ASSERT_TRUE(spinUntil([this] { return !sheet()->state()->busy(); }));
    // Portuguese although the language is set to "en": the sheet shows the data layer's text as it
    // comes and does not translate it.
    EXPECT_EQ(errorText(), QStringLiteral("Resposta inesperada da validação."));
}

TEST_F(VerifiedAccountsSheetTest, ValidatingAListedTagAgainReplacesItsTile)
{
    ASSERT_NE(open(), nullptr);
    for (int round = 0; round < 2; ++round) {
        // Both fields are typed in each round because a success empties them.
        typeInto(sheet()->tagField(), kPlayer);
        typeInto(sheet()->tokenField(), testsupport::sampleTokenOf(kPlayer));
        click(sheet()->validateButton());
        ASSERT_TRUE(spinUntil([this] { return !sheet()->state()->busy(); }));
        // Lets a replaced tile's deferred delete run, so the count below finds two only if the old
        // tile really stayed.
        settle();
    }
    EXPECT_EQ(VerifiedAccounts::instance().accounts().size(), 1);
    EXPECT_EQ(sheet()->findChildren<QWidget *>(QStringLiteral("verified_") + kPlayer).size(), 1);
}

TEST_F(VerifiedAccountsSheetTest, AnExpiredAccountShowsTheWarningAndIsRemovedAtOnce)
{
    // Both accounts go in before the sheet opens, so they show up in its first build. One day in
    // the past is enough to count as expired.
    testsupport::await(VerifiedAccounts::instance().upsert(QStringLiteral("#8LQY"), QStringLiteral("p-old"),
                                                           QDateTime::currentDateTime().addDays(-1)));
    testsupport::await(VerifiedAccounts::instance().upsert(QStringLiteral("#9VJQ"), QStringLiteral("p-new"),
                                                           QDateTime(QDate(2099, 3, 7), QTime(12, 0))));
    ASSERT_NE(open(), nullptr);
    const auto labels = sheet()->findChildren<TextLabel *>(QStringLiteral("verified_expiry"));
    // The labels are expected in the order the accounts were added: the expired one first, then
    // the valid one. The date is written day first, so 7 March 2099 reads 07/03/2099.
    ASSERT_EQ(labels.size(), 2);
    EXPECT_EQ(labels[0]->text(), QStringLiteral("Expired · validate again"));
    EXPECT_EQ(labels[1]->text(), QStringLiteral("Validated · until 07/03/2099"));
    auto *expiredTile = sheet()->findChild<QWidget *>(QStringLiteral("verified_#8LQY"));
    ASSERT_NE(expiredTile, nullptr);
    EXPECT_NE(expiredTile->findChild<GlyphIcon *>(QStringLiteral("verified_status_expired")), nullptr);

    click(sheet()->findChild<QWidget *>(QStringLiteral("verified_remove_#8LQY")));
    // The removal finishes asynchronously. The account leaves the list first, and settle() then
    // gives the tile time to go.
    ASSERT_TRUE(spinUntil([] { return VerifiedAccounts::instance().accounts().size() == 1; }));
    settle();
    EXPECT_EQ(tiles(), QStringList{QStringLiteral("#9VJQ")});
    EXPECT_EQ(sheet()->findChild<QWidget *>(QStringLiteral("verified_#8LQY")), nullptr);
}

TEST_F(VerifiedAccountsSheetTest, ClosingDuringAValidationStillStoresTheAccount)
{
    ASSERT_NE(open(), nullptr);
    // The 300 ms delay keeps the request in flight while the sheet is closed below. With an
    // immediate reply the test could pass without ever closing during a validation.
    testsupport::addScenario({{"method", "POST"}, {"path", testsupport::sampleVerifyPath(kPlayer)}, {"delayMs", 300}});
    typeInto(sheet()->tagField(), kPlayer);
    typeInto(sheet()->tokenField(), testsupport::sampleTokenOf(kPlayer));
    click(sheet()->validateButton());
    ASSERT_TRUE(sheet()->state()->busy());
    // Escape goes to the widget with the focus, as a real key press would, or to the overlay host
    // when nothing in the window has it.
    QTest::keyClick(window->focusWidget() ? window->focusWidget() : static_cast<QWidget *>(host), Qt::Key_Escape);
    settle();
    ASSERT_TRUE(closed);
    // The widget is destroyed while the reply is still due, so storing the account must not depend
    // on the sheet being alive.
    ASSERT_EQ(sheet(), nullptr);
    ASSERT_TRUE(spinUntil([] { return VerifiedAccounts::instance().accounts().size() == 1; }));
    EXPECT_EQ(VerifiedAccounts::instance().accounts().value(0).tag, kPlayer);
}

TEST_F(VerifiedAccountsSheetTest, TheRestrictedDialogNamesTheReasonAndMyAccountsLeadsToTheSheet)
{
    // Four reasons have a text of their own. An unknown reason and no reason at all both fall back
    // to the same general sentence.
    const struct {
        std::optional<QString> reason;
        const char *message;
    } rows[] = {
        {QStringLiteral("invalidProof"), "This tag validation expired or is no longer recognized. Validate it again."},
        {QStringLiteral("notParticipant"), "That tag did not take part in this war and is not the clan leader or co-leader."},
        {QStringLiteral("missingCredentials"), "Validate your tag to edit."},
        {QStringLiteral("locked"), "None of your validated tags has access to this content."},
        {QStringLiteral("somethingElse"), "You are not allowed to edit this war."},
        {std::nullopt, "You are not allowed to edit this war."},
    };
    showWindow();
    for (const auto &row : rows) {
        auto dialog = verified_accounts_sheet::showAttackEditRulesDialog(context, repository.get(), row.reason);
        settle();
        auto *message = window->findChild<TextLabel *>(QStringLiteral("restricted_message"));
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(message->text(), QString::fromUtf8(row.message));
        click(window->findChild<QWidget *>(QStringLiteral("restricted_close")));
        settle();
        // The layer has to be gone before the next round, or findChild could return the message of
        // the previous dialog.
        EXPECT_EQ(window->findChild<QWidget *>(QStringLiteral("restricted_access_layer")), nullptr);
        // Closing only dismisses the dialog; the sheet opens through the other button alone, as
        // checked after the loop.
        EXPECT_EQ(sheet(), nullptr);
    }

    auto dialog = verified_accounts_sheet::showAttackEditRulesDialog(context, repository.get(), QStringLiteral("locked"));
    settle();
    // This button has to do both: take the dialog away and open the sheet in the same window.
    click(window->findChild<QWidget *>(QStringLiteral("restricted_my_accounts")));
    settle();
    EXPECT_EQ(window->findChild<QWidget *>(QStringLiteral("restricted_access_layer")), nullptr);
    ASSERT_NE(sheet(), nullptr);
    EXPECT_TRUE(sheet()->isVisible());
}

TEST_F(VerifiedAccountsSheetTest, TheRulesTextKeepsItsLinesAndTheGamesMenuPathInEachLanguage)
{
    const struct {
        const char *lang;
        const char *path;
    } rows[] = {{"pt", "Configurações > Mais configurações > Token de API"},
                {"en", "Settings > More Settings > API Token"},
                {"es", "Ajustes > Más ajustes > Token de API"}};
    for (const auto &row : rows) {
        // The rules text is built for the language in force at the time of the call, so it has to
        // be set before each request.
        L10n::setLang(QString::fromLatin1(row.lang));
        const QString rules = verified_accounts_sheet::attackEditRulesText();
        EXPECT_TRUE(rules.contains(QString::fromUtf8(row.path))) << row.lang;
        const QStringList lines = rules.split(QLatin1Char('\n'));
        // The expected shape is a first line, two bullets, an empty line and a last line. A
        // translation that drops or adds a line break fails here.
        ASSERT_EQ(lines.size(), 5) << row.lang;
        EXPECT_TRUE(lines[1].startsWith(QStringLiteral("• ")));
        EXPECT_TRUE(lines[2].startsWith(QStringLiteral("• ")));
        EXPECT_TRUE(lines[3].isEmpty());
    }
    // The loop ends in Spanish, and the text below is compared in English.
    L10n::setLang(QStringLiteral("en"));
    EXPECT_EQ(verified_accounts_sheet::tokenPrivacyText(),
              QStringLiteral("Your token is NOT stored, neither on this device nor on our servers. It is sent only "
                             "once, when validating, to be checked with Tarvok of Clans. Afterwards we keep only the "
                             "confirmation that the tag is yours."));
}

} // namespace verified_accounts_sheet_test
