// Against a real Secret Service: tests/support/keyring_session.sh runs this binary on a private
// D-Bus session, once with a gnome-keyring daemon and once with nothing serving secrets.

#include "core/app_config.h"
#include "core/async/worker.h"
#include "core/json/json_document.h"
#include "core/json/json_read.h"
#include "core/l10n.h"
#include "platform/file_preferences_store.h"
#include "platform/keychain_protected_store.h"
#include "data/repositories/stats_repository.h"
#include "services/verified_accounts_sheet_state.h"
#include "state/verified_accounts.h"

#include "support/await_task.h"
#include "support/message_capture.h"
#include "support/sample_accounts.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

namespace keychain_protected_store_test {

namespace {

// Long and distinctive, so that finding these bytes in a file means the secret itself was written
// there and not some chance match.
const QString kProof = QStringLiteral("vp1.MlBRMA.Zk3xQw9tR2-keyring-check");

// Runs only on the bus the session script prepared: anywhere else it would reach the user's keyring.
bool inSession(const char *mode)
{
    // An unset variable reads as empty and matches neither mode, so an ordinary run of the binary
    // skips every test here.
    return qgetenv("VELLORAN_KEYRING_SESSION") == mode;
}

// Whether any file below the folder holds the bytes.
bool anyFileHolds(const QString &folder, const QByteArray &bytes)
{
    // Hidden entries are included because settings usually lie in dot folders, where a clear-text
    // copy would be most likely.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        // Reads each file whole, so a match cannot be cut in two between chunks. A file that
        // cannot be opened is passed over.
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(bytes))
            return true;
    }
    return false;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A missing file reads as empty, so callers can ask what a file holds without knowing whether
    // it was ever written.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// For the run with a keyring daemon. A skip in SetUp keeps the test body from running, so no store
// operation is made outside the prepared session.
class KeychainWithSecretService : public ::testing::Test {
protected:
    KeychainProtectedStore store;

    void SetUp() override
    {
        if (!inSession("with-keyring"))
            GTEST_SKIP() << "run through tests/support/keyring_session.sh with-keyring";
    }
};

// The counterpart for the run where nothing serves secrets; the two modes exclude each other, so
// one run of the binary executes only one group.
class KeychainWithoutSecretService : public ::testing::Test {
protected:
    KeychainProtectedStore store;

    void SetUp() override
    {
        if (!inSession("without-keyring"))
            GTEST_SKIP() << "run through tests/support/keyring_session.sh without-keyring";
    }
};

} // namespace

// Follows one key through its whole life. A missing entry reads as nullopt and not as an error,
// both after removal and for a key never written; errors are kept for a store that cannot be
// reached.
TEST_F(KeychainWithSecretService, EntriesAreWrittenReadReplacedAndRemoved)
{
    const QString key = QStringLiteral("velloran_test/entry");
    testsupport::await(store.write(key, kProof));
    EXPECT_EQ(testsupport::await(store.read(key)), kProof);

    testsupport::await(store.write(key, QStringLiteral("vp1.second.Yt5")));
    // The second write must replace the first value under the same key, not add a second entry
    // beside it.
    EXPECT_EQ(testsupport::await(store.read(key)), QStringLiteral("vp1.second.Yt5"));

    testsupport::await(store.remove(key));
    EXPECT_EQ(testsupport::await(store.read(key)), std::nullopt);
    // Removing what is gone is fine.
    testsupport::await(store.remove(key));
    EXPECT_EQ(testsupport::await(store.read(QStringLiteral("velloran_test/never-written"))), std::nullopt);
}

TEST_F(KeychainWithSecretService, KeysAreSeparateEntriesAndSecretsNeverReachAPlainFile)
{
    testsupport::await(store.write(QStringLiteral("velloran_test/a"), kProof));
    testsupport::await(store.write(QStringLiteral("velloran_test/b"), QStringLiteral("vp1.other.Ld2")));
    // Read only after both writes, so a store that mixed up the keys would return the later value
    // here.
    EXPECT_EQ(testsupport::await(store.read(QStringLiteral("velloran_test/a"))), kProof);
    EXPECT_EQ(testsupport::await(store.read(QStringLiteral("velloran_test/b"))),
              QStringLiteral("vp1.other.Ld2"));

    // No clear-text fallback (a settings file) under the session's HOME, and the keyring file is
    // encrypted.
    EXPECT_FALSE(anyFileHolds(qEnvironmentVariable("HOME") + QStringLiteral("/.."), kProof.toUtf8()));

    // Removed after the file search, since the search only means something while the secrets are
    // stored; the daemon outlives this test, so nothing may be left for the next one.
    testsupport::await(store.remove(QStringLiteral("velloran_test/a")));
    testsupport::await(store.remove(QStringLiteral("velloran_test/b")));
}

// Splits one account over two places: tag and expiry in the preferences file, the proof in the
// keychain. It then reloads from both, as a restart would.
TEST_F(KeychainWithSecretService, AVerifiedAccountLeavesOnlyItsTagAndExpiryInThePreferencesFile)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("preferences.json"));
    const QDateTime expiry = QDateTime::currentDateTime().addDays(30);
    {
        // The inner scope stands for the first run of the application; its objects are gone before
        // the file is examined and loaded again.
        FilePreferencesStore prefs(path);
        prefs.load();
        VerifiedAccounts accounts(prefs, store);
        // Entered as "#2pqo" but stored as "#2PQ0": letters become upper case and the letter O
        // becomes a zero. Everything below looks the account up in that form.
        testsupport::await(accounts.upsert(QStringLiteral("#2pqo"), kProof, expiry));
        ASSERT_EQ(accounts.accounts().size(), 1);
    }

    const QByteArray file = readFile(path);
    EXPECT_FALSE(file.contains(kProof.toUtf8()));
    const auto doc = json::Document::parse(file.toStdString());
    ASSERT_TRUE(doc);
    const auto entries =
        json::elements(json::member(json::member(doc->root(), "verified_accounts_v1").value(), "v"));
    ASSERT_EQ(entries.size(), 1u);
    // The entry is parsed again from its text form, which gives it a root of its own whose fields
    // can be walked.
    const auto entry = json::Document::parse(json::textForm(entries.front()).toStdString());
    ASSERT_TRUE(entry);
    simdjson::dom::object object;
    ASSERT_EQ(entry->root().get_object().get(object), simdjson::SUCCESS);
    QStringList names;
    for (auto field : object)
        names.append(json::toQString(field.key));
    // Compares the complete list of names, so any extra field in the file, not only a proof, fails
    // the test.
    EXPECT_EQ(names, (QStringList{QStringLiteral("tag"), QStringLiteral("expiresAt")}));
    EXPECT_EQ(json::readText(entry->root(), "tag"), QStringLiteral("#2PQ0"));
    EXPECT_EQ(testsupport::await(store.read(VerifiedAccounts::proofKey(QStringLiteral("#2PQ0")))), kProof);

    // A restart finds the account with its proof; removing it takes the proof out of the keychain.
    FilePreferencesStore prefs(path);
    ASSERT_EQ(prefs.load(), FilePreferencesStore::LoadStatus::Loaded);
    VerifiedAccounts accounts(prefs, store);
    // The file holds no proof, so the one compared below can only have come from the keychain.
    testsupport::await(accounts.load());
    ASSERT_EQ(accounts.accounts().size(), 1);
    EXPECT_EQ(accounts.accounts().front().proof, kProof);
    EXPECT_EQ(accounts.accounts().front().expiresAt, expiry);
    testsupport::await(accounts.remove(QStringLiteral("#2PQ0")));
    EXPECT_EQ(testsupport::await(store.read(VerifiedAccounts::proofKey(QStringLiteral("#2PQ0")))),
              std::nullopt);
    // After the last account is removed, no entry may remain under the index key either.
    EXPECT_EQ(testsupport::await(store.read(VerifiedAccounts::kIndexKey)), std::nullopt);
}

// Runs the whole path from the sheet's two text fields to the keyring, then searches the log, the
// preferences file and the session's files for the token and the proof.
TEST_F(KeychainWithSecretService, AValidationFromTheAccountsSheetKeepsTheProofInTheKeyringAndTheTokenNowhere)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    testsupport::resetService();
    AppConfig::setApiBaseUrl(testsupport::apiBaseUrl());
    const QString tag = testsupport::samplePlayerTag();
    ASSERT_FALSE(tag.isEmpty());
    const QString token = testsupport::sampleTokenOf(tag);
    const QString path = folder.filePath(QStringLiteral("preferences.json"));
    FilePreferencesStore prefs(path);
    prefs.load();
    // Both overrides must be in place before VerifiedAccounts::instance() loads, so that the
    // shared instance works on the temporary file and this store.
    ScopedPreferencesOverride prefsOverride(prefs);
    ScopedProtectedStoreOverride secretsOverride(store);
    testsupport::await(VerifiedAccounts::instance().load());
    // Cleared just before the handler is installed, so the captured lines belong to the validation
    // alone.
    testsupport::logged().clear();
    const QtMessageHandler previous = qInstallMessageHandler(testsupport::captureMessages);

    StatsRepository repository;
    VerifiedAccountsSheetState sheet(&repository);
    // Typed in lower case on purpose; the proof must still be found under the key of the original
    // tag.
    sheet.setTagText(tag.toLower());
    sheet.setTokenText(token);
    ASSERT_TRUE(sheet.canValidate());
    testsupport::await(sheet.validate());
    qInstallMessageHandler(previous);

    EXPECT_EQ(sheet.error(), std::nullopt);
    // The token field is emptied after success, so the sheet does not keep showing it.
    EXPECT_EQ(sheet.tokenText(), QString());
    ASSERT_EQ(VerifiedAccounts::instance().accounts().size(), 1);
    const QString proof = VerifiedAccounts::instance().accounts().front().proof;
    EXPECT_EQ(testsupport::await(store.read(VerifiedAccounts::proofKey(tag))), proof);
    for (const QString &line : testsupport::logged())
        EXPECT_FALSE(line.contains(token) || line.contains(proof)) << line.toStdString();
    // The preferences file, once written, and every plain file of the session hold neither.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    // The event passes before this let queued work reach the worker, this waits for it to finish,
    // and the pass after it handles what comes back.
    worker::waitForDone();
    QCoreApplication::processEvents();
    // Shows that the file was really written, which gives the searches below something to look
    // through.
    EXPECT_TRUE(readFile(path).contains(tag.toUtf8()));
    EXPECT_FALSE(anyFileHolds(folder.path(), token.toUtf8()));
    EXPECT_FALSE(anyFileHolds(folder.path(), proof.toUtf8()));
    // Starts one level above HOME, so files that lie beside it in the session folder are searched
    // too.
    EXPECT_FALSE(anyFileHolds(qEnvironmentVariable("HOME") + QStringLiteral("/.."), token.toUtf8()));
    // The instance is shared by the whole process and outlives this test, so the account is taken
    // out again.
    testsupport::await(VerifiedAccounts::instance().remove(tag));
    EXPECT_EQ(testsupport::await(store.read(VerifiedAccounts::proofKey(tag))), std::nullopt);
}

// Without a service each operation must fail with ProtectedStoreError. The message may name the
// key, which helps to find the cause, but not the value.
TEST_F(KeychainWithoutSecretService, EveryOperationFailsWithoutNamingTheSecret)
{
    const QString key = QStringLiteral("velloran_test/entry");
    try {
        testsupport::await(store.write(key, kProof));
        // Reached only if the write did not throw; any other exception type passes the catch and
        // fails the test as well.
        ADD_FAILURE() << "write succeeded without a secret service";
    } catch (const ProtectedStoreError &e) {
        EXPECT_FALSE(QString::fromUtf8(e.what()).contains(kProof)) << e.what();
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(key)) << e.what();
    }
    EXPECT_TRUE(testsupport::failsWith<ProtectedStoreError>(store.read(key)));
    EXPECT_TRUE(testsupport::failsWith<ProtectedStoreError>(store.remove(key)));
}

// A proof that cannot be stored must leave no trace: no account in memory, no change signal and no
// entry in the preferences file.
TEST_F(KeychainWithoutSecretService, VerificationFailsAndNothingIsStored)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("preferences.json"));
    L10n::setLang(QStringLiteral("en"));
    {
        FilePreferencesStore prefs(path);
        prefs.load();
        VerifiedAccounts accounts(prefs, store);
        // Counts the changed signals; a listener must not hear of an account that was never added.
        int notifications = 0;
        QObject::connect(&accounts, &VerifiedAccounts::changed, [&notifications] { ++notifications; });
        try {
            testsupport::await(
                accounts.upsert(QStringLiteral("#2PQ0"), kProof, QDateTime::currentDateTime().addDays(30)));
            ADD_FAILURE() << "upsert succeeded without a secret service";
        } catch (const VerifiedAccountsError &e) {
            // The store's own error arrives as a VerifiedAccountsError with a message for the
            // user, compared in full, which is why the language is set to English first.
            EXPECT_STREQ(e.what(), "The verification could not be stored securely on this computer.");
        }
        EXPECT_TRUE(accounts.accounts().isEmpty());
        EXPECT_EQ(notifications, 0);
    }
    L10n::setLang(QStringLiteral("pt"));
    EXPECT_FALSE(readFile(path).contains(kProof.toUtf8()));
    // Not even the list's own key may appear, so the failure came before anything was written for
    // the account.
    EXPECT_FALSE(readFile(path).contains("verified_accounts_v1"));
    // Nor in any plain file of the session.
    EXPECT_FALSE(anyFileHolds(qEnvironmentVariable("HOME") + QStringLiteral("/.."), kProof.toUtf8()));
}

} // namespace keychain_protected_store_test
