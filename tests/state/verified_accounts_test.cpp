/*
 * Checks VerifiedAccounts against in-memory preferences, an in-memory protected store and a clock
 * that moves only when a test advances it. An upserted account is split in two: its tag and expiry
 * go into a JSON list in the preferences, its proof into the protected store, where an index also
 * names the tags that have proofs there. The tests act through upsert, load, remove and
 * deleteAllProofs, then compare the object's own list, the persisted list, the index and the
 * stored proofs. Several make protected writes or deletions fail, to pin down what must stay so
 * that a later load or deletion can finish the work.
 */
#include "core/json/json_document.h"
#include "core/json/json_read.h"
#include "core/l10n.h"
#include "core/time/clock.h"
#include "platform/memory_preferences_store.h"
#include "platform/protected_store.h"
#include "state/verified_accounts.h"

#include "support/await_task.h"

#include <gtest/gtest.h>

#include <QCoroTask>

namespace verified_accounts_test {

namespace {

// The last character is a zero. Tests also pass this tag as " #2pqo ", "#2pqo" and "2pqo", so
// those inputs must be trimmed, upper-cased, given their # and have the letter o turned into 0
// before they match.
const QString kAna = QStringLiteral("#2PQ0");
const QString kBruno = QStringLiteral("#9LUV8Y");
const QString kCarla = QStringLiteral("#QG0CR2");
const QString kProofAna = QStringLiteral("vp1.MlBRMA.Zk3xQw9tR2");
const QString kProofBruno = QStringLiteral("vp1.OUxVVjhZ.p7HcVn1aE0");
const QString kProofCarla = QStringLiteral("vp1.UUcwQ1Iy.Lq8mWd4sX3");

std::string text(const QString &s)
{
    return s.toStdString();
}

// The member names of a JSON object text, in order; empty for anything else.
QStringList memberNames(const QString &entry)
{
    QStringList names;
    const auto doc = json::Document::parse(text(entry));
    simdjson::dom::object object;
    // The test of doc comes first because a failed parse leaves nothing to dereference. A root
    // that is an array or a plain value makes get return an error code, which also ends in the
    // empty list.
    if (!doc || doc->root().get_object().get(object) != simdjson::SUCCESS)
        return names;
    for (auto field : object)
        names.append(json::toQString(field.key));
    return names;
}

// Builds the older entry form, which carries the proof inside the preferences. The values go in
// unescaped, so they must hold no quotes or backslashes.
QString legacyEntry(const QString &tag, const QString &proof, const QString &expiresAt)
{
    return QStringLiteral(R"({"tag":"%1","proof":"%2","expiresAt":"%3"})").arg(tag, proof, expiresAt);
}

// Builds the current entry form. Without a proof in the protected store under the same tag, load
// is expected to drop such an entry.
QString entry(const QString &tag, const QString &expiresAt)
{
    return QStringLiteral(R"({"tag":"%1","expiresAt":"%2"})").arg(tag, expiresAt);
}

// Member order matters here: the clock must exist before its override, and both stores before the
// accounts object built on them. Destruction runs in reverse, so accounts goes while the stores
// are still there.
class VerifiedAccountsTest : public ::testing::Test {
protected:
    // This is local time, like the zone-less date texts in the seeded entries. Adding 30 days
    // gives 2026-04-04 12:00, the expiry several of those entries use.
    const QDateTime start{QDate(2026, 3, 5), QTime(12, 0)};
    ManualClock clock{start};
    ScopedClockOverride clockOverride{clock};
    MemoryPreferencesStore prefs;
    MemoryProtectedStore secrets;
    VerifiedAccounts accounts{prefs, secrets};
    int notifications = 0;

    void SetUp() override
    {
        // The counter also sees the upserts a test makes as preparation, so tests that count later
        // signals set it back to 0 first.
        QObject::connect(&accounts, &VerifiedAccounts::changed, [this] { ++notifications; });
    }
    // The language is set through a static call and outlives the fixture. The test of the failure
    // messages ends in Spanish, which would otherwise carry over into the tests after it.
    void TearDown() override { L10n::setLang(QStringLiteral("pt")); }

    // Blocks until the task ends. An exception thrown by the task comes out of await here, which
    // is what lets a test catch VerifiedAccountsError around this call.
    void upsert(const QString &tag, const QString &proof, const QDateTime &expiresAt)
    {
        testsupport::await(accounts.upsert(tag, proof, expiresAt));
    }
    void load() { testsupport::await(accounts.load()); }

    // Reads what the preferences persisted, not what the accounts object holds in memory. A
    // missing key and an empty list both give an empty result.
    QStringList persistedList() const
    {
        const auto value = prefs.persistedValue(VerifiedAccounts::kKey);
        return value ? std::get<QStringList>(*value) : QStringList();
    }
    // The index is a JSON array kept as one entry of the protected store. No index and an empty
    // index look the same here, so tests that need the index itself gone check secrets.entries()
    // instead.
    QStringList indexTags() const
    {
        const auto entries = secrets.entries();
        if (!entries.contains(VerifiedAccounts::kIndexKey))
            return {};
        QStringList tags;
        const auto doc = json::Document::parse(text(entries.value(VerifiedAccounts::kIndexKey)));
        for (const json::Element &e : json::elements(json::Value(doc->root())))
            tags.append(json::textForm(e));
        return tags;
    }
    // A missing proof comes back as an empty string, so checks that a proof is gone use contains
    // on the entries instead.
    QString storedProof(const QString &tag) const
    {
        return secrets.entries().value(VerifiedAccounts::proofKey(tag));
    }
    QStringList tags() const
    {
        QStringList out;
        for (const VerifiedAccount &a : accounts.accounts())
            out.append(a.tag);
        return out;
    }
};

} // namespace

TEST_F(VerifiedAccountsTest, AnAccountExpiresAtTheExactInstantOfItsExpiry)
{
    struct Case {
        qint64 offsetMs;
        bool expired;
    } cases[] = {{-1, true}, {0, true}, {1, false}, {86'400'000, false}};
    // Offset 0 is the boundary: an expiry equal to the present moment already counts as expired,
    // while one 1 ms ahead does not.
    for (const Case &c : cases) {
        const VerifiedAccount account{kAna, kProofAna, start.addMSecs(c.offsetMs)};
        EXPECT_EQ(account.isExpired(), c.expired) << c.offsetMs;
    }

    upsert(kAna, kProofAna, start.addSecs(60));
    upsert(kBruno, kProofBruno, start.addSecs(120));
    // The advance is in milliseconds and lands exactly on Ana's expiry of start + 60 s, leaving
    // only Bruno active. The second advance reaches his expiry at start + 120 s, so nobody is
    // left.
    clock.advance(60'000);
    ASSERT_EQ(accounts.active().size(), 1);
    EXPECT_EQ(accounts.active().front().tag, kBruno);
    EXPECT_TRUE(accounts.hasActive());
    clock.advance(60'000);
    EXPECT_TRUE(accounts.active().isEmpty());
    EXPECT_FALSE(accounts.hasActive());
    // Expired accounts stay listed until removed.
    EXPECT_EQ(tags(), (QStringList{kAna, kBruno}));
}

TEST_F(VerifiedAccountsTest, UpsertKeepsTheProofInTheProtectedStoreAndOnlyTagAndExpiryInThePreferences)
{
    const QDateTime expiry = start.addDays(30);
    // The expiry goes in as UTC on purpose: the account must hand it back in local time and still
    // mean the same instant.
    upsert(QStringLiteral(" #2pqo "), kProofAna, expiry.toUTC());

    ASSERT_EQ(tags(), QStringList{kAna});
    EXPECT_EQ(accounts.accounts().front().proof, kProofAna);
    EXPECT_EQ(accounts.accounts().front().expiresAt.timeSpec(), Qt::LocalTime);
    EXPECT_EQ(notifications, 1);
    EXPECT_EQ(storedProof(kAna), kProofAna);
    EXPECT_EQ(indexTags(), QStringList{kAna});

    const QStringList stored = persistedList();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(memberNames(stored.front()), (QStringList{QStringLiteral("tag"), QStringLiteral("expiresAt")}));
    EXPECT_FALSE(stored.front().contains(kProofAna));

    // What a restart finds.
    prefs.restart();
    // A second object over the same stores has no memory of the upsert, so whatever it lists must
    // have come from the persisted entry joined with the protected proof.
    VerifiedAccounts again{prefs, secrets};
    testsupport::await(again.load());
    ASSERT_EQ(again.accounts().size(), 1);
    EXPECT_EQ(again.accounts().front().tag, kAna);
    EXPECT_EQ(again.accounts().front().proof, kProofAna);
    EXPECT_EQ(again.accounts().front().expiresAt, expiry);
}

TEST_F(VerifiedAccountsTest, UpsertOfAListedTagInLowerCaseReplacesItInPlace)
{
    upsert(kAna, kProofAna, start.addDays(1));
    upsert(kBruno, kProofBruno, start.addDays(1));
    // Given without # and in lower case, the tag must still be recognised as Ana's. A missed match
    // would add a third account; removing and appending would move her behind Bruno.
    upsert(QStringLiteral("2pqo"), QStringLiteral("vp1.renewed.Qa71"), start.addDays(30));

    EXPECT_EQ(tags(), (QStringList{kAna, kBruno}));
    EXPECT_EQ(accounts.accounts().front().proof, QStringLiteral("vp1.renewed.Qa71"));
    EXPECT_EQ(accounts.accounts().front().expiresAt, start.addDays(30));
    EXPECT_EQ(storedProof(kAna), QStringLiteral("vp1.renewed.Qa71"));
    EXPECT_EQ(indexTags(), (QStringList{kAna, kBruno}));
    EXPECT_EQ(persistedList().size(), 2);
}

TEST_F(VerifiedAccountsTest, QuickUpsertsKeepEveryTagInTheIndexAndTheirOrder)
{
    // Started together: each one reads and rewrites the index, which must not lose the other's tag.
    auto first = accounts.upsert(kAna, kProofAna, start.addDays(1));
    auto second = accounts.upsert(kBruno, kProofBruno, start.addDays(1));
    auto third = accounts.upsert(kCarla, kProofCarla, start.addDays(1));
    // QCoro tasks start running when they are called, so all three are under way before the first
    // await. Waiting for them in order does not make them run one after another.
    testsupport::await(std::move(first));
    testsupport::await(std::move(second));
    testsupport::await(std::move(third));

    EXPECT_EQ(tags(), (QStringList{kAna, kBruno, kCarla}));
    EXPECT_EQ(indexTags(), (QStringList{kAna, kBruno, kCarla}));
    EXPECT_EQ(persistedList().size(), 3);
}

TEST_F(VerifiedAccountsTest, AFailingProtectedStoreFailsTheUpsertAndChangesNothing)
{
    upsert(kAna, kProofAna, start.addDays(1));
    // The list and the write count are taken after the one successful upsert and before the store
    // starts failing, so any later difference comes from the failed calls.
    const QStringList storedBefore = persistedList();
    const int writesBefore = prefs.writeCount();
    notifications = 0;
    secrets.setFailing(true);

    struct Case {
        const char *lang;
        QString message;
    } cases[] = {
        {"pt", QStringLiteral("Não foi possível guardar a validação com segurança neste computador.")},
        {"en", QStringLiteral("The verification could not be stored securely on this computer.")},
        {"es", QStringLiteral("No se pudo guardar la validación de forma segura en este equipo.")},
    };
    // The language changes before each pair of upserts, so the error text has to follow the
    // language in force when the upsert fails.
    for (const Case &c : cases) {
        L10n::setLang(QString::fromLatin1(c.lang));
        // Bruno takes the path of a new account, Ana that of a replacement with another proof and
        // a later expiry. Neither may leave a trace in memory or in the preferences.
        for (const QString &tag : {kBruno, kAna}) {
            try {
                upsert(tag, kProofBruno, start.addDays(30));
                ADD_FAILURE() << "upsert succeeded on a failing store";
            } catch (const VerifiedAccountsError &e) {
                EXPECT_EQ(QString::fromUtf8(e.what()), c.message);
            }
        }
    }

    ASSERT_EQ(tags(), QStringList{kAna});
    EXPECT_EQ(accounts.accounts().front().proof, kProofAna);
    EXPECT_EQ(accounts.accounts().front().expiresAt, start.addDays(1));
    EXPECT_EQ(notifications, 0);
    // The count also catches a rewrite with identical content, which comparing the lists would
    // miss.
    EXPECT_EQ(prefs.writeCount(), writesBefore);
    EXPECT_EQ(persistedList(), storedBefore);
}

TEST_F(VerifiedAccountsTest, LegacyEntriesLoadCompletelyAndTheirProofsLeaveThePreferencesOnceMoved)
{
    struct Case {
        const char *name;
        QStringList failingTags; // tags whose protected write fails
    } cases[] = {{"every move succeeds", {}}, {"one move fails", {kBruno}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // These locals hide the fixture's members of the same names, so each case starts with
        // empty stores and a counter of its own.
        MemoryPreferencesStore prefs;
        MemoryProtectedStore secrets;
        QStringList failingKeys;
        for (const QString &tag : c.failingTags)
            failingKeys.append(VerifiedAccounts::proofKey(tag));
        secrets.setFailingKeys(failingKeys);
        // Carla's entry has the current form, her proof already protected.
        testsupport::await(secrets.write(VerifiedAccounts::proofKey(kCarla), kProofCarla));
        // The list mixes both forms. Bruno's entry expired before the fixture's start time, so an
        // expired account must load and have its proof moved like the others.
        prefs.seed(VerifiedAccounts::kKey,
                   QStringList{legacyEntry(kAna, kProofAna, QStringLiteral("2026-04-04T12:00:00")),
                               legacyEntry(kBruno, kProofBruno, QStringLiteral("2026-03-01T08:30:00")),
                               entry(kCarla, QStringLiteral("2026-05-01T00:00:00"))});
        prefs.seed(VerifiedAccounts::kLegacyTagKey, kAna);
        prefs.seed(VerifiedAccounts::kLegacyTokenKey, QStringLiteral("a1b2c3d4"));
        VerifiedAccounts accounts{prefs, secrets};
        int notifications = 0;
        QObject::connect(&accounts, &VerifiedAccounts::changed, [&notifications] { ++notifications; });

        testsupport::await(accounts.load());

        const QList<VerifiedAccount> loaded = accounts.accounts();
        ASSERT_EQ(loaded.size(), 3);
        EXPECT_EQ(loaded[0].tag, kAna);
        EXPECT_EQ(loaded[0].proof, kProofAna);
        EXPECT_EQ(loaded[0].expiresAt, QDateTime(QDate(2026, 4, 4), QTime(12, 0)));
        EXPECT_EQ(loaded[1].tag, kBruno);
        EXPECT_EQ(loaded[1].proof, kProofBruno);
        EXPECT_EQ(loaded[2].tag, kCarla);
        EXPECT_EQ(loaded[2].proof, kProofCarla);
        // One load gives one signal, however many entries it reads or proofs it moves.
        EXPECT_EQ(notifications, 1);

        const QStringList stored = std::get<QStringList>(*prefs.persistedValue(VerifiedAccounts::kKey));
        ASSERT_EQ(stored.size(), 3);
        const QStringList proofs{kProofAna, kProofBruno, kProofCarla};
        for (int i = 0; i < 3; ++i) {
            // Each proof must be in exactly one place. When Bruno's move fails, kept is true for i
            // = 1 alone: his entry still carries the proof and the protected store has none. For
            // Ana and Carla it is the other way round.
            const bool kept = c.failingTags.contains(loaded[i].tag);
            EXPECT_EQ(memberNames(stored[i]).contains(QStringLiteral("proof")), kept) << text(loaded[i].tag);
            EXPECT_EQ(stored[i].contains(proofs[i]), kept) << text(loaded[i].tag);
            EXPECT_EQ(secrets.entries().contains(VerifiedAccounts::proofKey(loaded[i].tag)), !kept)
                << text(loaded[i].tag);
        }
        EXPECT_FALSE(prefs.persistedValue(VerifiedAccounts::kLegacyTagKey).has_value());
        EXPECT_FALSE(prefs.persistedValue(VerifiedAccounts::kLegacyTokenKey).has_value());

        // A proof that stayed behind moves on a later load, once the store takes it.
        secrets.setFailingKeys({});
        // In the case without failures there is nothing left to move, and this second load must
        // simply keep all three accounts.
        testsupport::await(accounts.load());
        EXPECT_EQ(accounts.accounts().size(), 3);
        const QStringList rewritten = std::get<QStringList>(*prefs.persistedValue(VerifiedAccounts::kKey));
        for (const QString &e : rewritten)
            EXPECT_FALSE(memberNames(e).contains(QStringLiteral("proof"))) << text(e);
        EXPECT_EQ(secrets.entries().value(VerifiedAccounts::proofKey(kBruno)), kProofBruno);
    }
}

TEST_F(VerifiedAccountsTest, AProofKeptInThePreferencesSurvivesLaterChangesOfTheList)
{
    // Only Bruno's key refuses writes, and it must do so before load tries to move his proof.
    // Ana's later upsert can still store hers, and that upsert is what rewrites the list.
    secrets.setFailingKeys({VerifiedAccounts::proofKey(kBruno)});
    prefs.seed(VerifiedAccounts::kKey,
               QStringList{legacyEntry(kBruno, kProofBruno, QStringLiteral("2026-04-04T12:00:00"))});
    load();
    upsert(kAna, kProofAna, start.addDays(1));

    // Bruno's proof is nowhere else: the rewritten list must still carry it.
    const QStringList stored = persistedList();
    ASSERT_EQ(stored.size(), 2);
    EXPECT_TRUE(stored[0].contains(kProofBruno));
    EXPECT_FALSE(stored[1].contains(kProofAna));
}

TEST_F(VerifiedAccountsTest, RemoveDeletesTheProofAndItsIndexEntry)
{
    upsert(kAna, kProofAna, start.addDays(1));
    upsert(kBruno, kProofBruno, start.addDays(1));
    notifications = 0;

    testsupport::await(accounts.remove(QStringLiteral("#2pqo")));

    EXPECT_EQ(tags(), QStringList{kBruno});
    EXPECT_EQ(notifications, 1);
    EXPECT_FALSE(secrets.entries().contains(VerifiedAccounts::proofKey(kAna)));
    EXPECT_EQ(storedProof(kBruno), kProofBruno);
    EXPECT_EQ(indexTags(), QStringList{kBruno});
    ASSERT_EQ(persistedList().size(), 1);
    EXPECT_TRUE(persistedList().front().contains(kBruno));
}

TEST_F(VerifiedAccountsTest, RemoveKeepsTheIndexEntryOfAProofThatCouldNotBeDeleted)
{
    upsert(kAna, kProofAna, start.addDays(1));
    // Only the deletion of Ana's proof fails; the index stays writable. The removal must still end
    // without an exception, since await would rethrow it and fail the test.
    secrets.setFailingKeys({VerifiedAccounts::proofKey(kAna)});

    testsupport::await(accounts.remove(kAna));

    EXPECT_TRUE(tags().isEmpty());
    EXPECT_TRUE(persistedList().isEmpty());
    // The next load finds it through the index and deletes it.
    EXPECT_EQ(indexTags(), QStringList{kAna});
    secrets.setFailingKeys({});
    // The index names Ana but the list no longer does, which marks her proof as left over. The
    // protected store must end up wholly empty, so the index goes too once it names nobody.
    load();
    EXPECT_TRUE(secrets.entries().isEmpty());
}

TEST_F(VerifiedAccountsTest, LoadDeletesTheProofsOfTagsTheListNoLongerHolds)
{
    upsert(kAna, kProofAna, start.addDays(1));
    upsert(kBruno, kProofBruno, start.addDays(1));
    upsert(kCarla, kProofCarla, start.addDays(1));

    // Bruno's entry went missing from the list; the index still names his proof.
    QStringList stored = persistedList();
    stored.removeAt(1);
    // Writes the shortened list straight into the preferences, behind the accounts object's back,
    // so load has to compare it with the index to notice Bruno's proof.
    prefs.seed(VerifiedAccounts::kKey, stored);
    load();
    EXPECT_EQ(tags(), (QStringList{kAna, kCarla}));
    EXPECT_FALSE(secrets.entries().contains(VerifiedAccounts::proofKey(kBruno)));
    EXPECT_EQ(indexTags(), (QStringList{kAna, kCarla}));

    // An app reset clears the preferences but cannot reach the protected store: no proof survives.
    testsupport::await(prefs.clear());
    // With no list at all, load must still go through the index and delete every proof it names,
    // then the index itself.
    load();
    EXPECT_TRUE(accounts.accounts().isEmpty());
    EXPECT_TRUE(secrets.entries().isEmpty()) << text(secrets.entries().keys().join(QLatin1Char(',')));
}

TEST_F(VerifiedAccountsTest, LoadSkipsUnreadableEntries)
{
    // Written directly into the store, so there is no index entry for it: load has to find this
    // proof from the tag in the list.
    testsupport::await(secrets.write(VerifiedAccounts::proofKey(kBruno), kProofBruno));
    // Of these eight entries only the seventh is usable, so a bad entry must not stop the ones
    // after it from being read. The eighth repeats Bruno's tag with another proof; the first one
    // read wins, and his protected proof stays as it was.
    const QStringList stored{
        QStringLiteral("{\"tag\":"),                                                     // not JSON
        QStringLiteral("[\"#2PQ0\"]"),                                                   // no object
        QStringLiteral(R"({"proof":"vp1.x.y","expiresAt":"2026-04-04T12:00:00"})"),      // no tag
        entry(kCarla, QStringLiteral("2026-04-04T12:00:00")),                            // no proof anywhere
        legacyEntry(kAna, kProofAna, QStringLiteral("2026-13-40T12:00:00")),             // bad date
        QStringLiteral(R"({"tag":"#QG0CR2","proof":"vp1.x.y","expiresAt":1775300000})"), // date no text
        entry(kBruno, QStringLiteral("2026-04-04T12:00:00")),
        legacyEntry(kBruno, QStringLiteral("vp1.repeat.z"), QStringLiteral("2026-04-05T12:00:00")), // repeat
    };
    prefs.seed(VerifiedAccounts::kKey, stored);

    load();

    ASSERT_EQ(tags(), QStringList{kBruno});
    EXPECT_EQ(accounts.accounts().front().proof, kProofBruno);
    EXPECT_EQ(notifications, 1);
    EXPECT_FALSE(VerifiedAccount::fromJson(json::Document().root()).has_value());
}

TEST_F(VerifiedAccountsTest, LoadWithAnUnreachableProtectedStoreListsNothingAndDeletesNothing)
{
    upsert(kAna, kProofAna, start.addDays(1));
    const QStringList stored = persistedList();
    const auto proofsBefore = secrets.entries();
    notifications = 0;
    // Here the whole store fails, unlike an entry whose proof is merely absent. Load cannot tell
    // which proofs exist, so it must not rewrite the list or delete anything.
    secrets.setFailing(true);

    load();

    EXPECT_TRUE(accounts.accounts().isEmpty());
    EXPECT_EQ(notifications, 0);
    EXPECT_EQ(persistedList(), stored);
    secrets.setFailing(false);
    EXPECT_EQ(secrets.entries(), proofsBefore);
    // Ana comes back only because the failed load left both her entry and her proof in place.
    load();
    EXPECT_EQ(tags(), QStringList{kAna});
}

TEST_F(VerifiedAccountsTest, DeleteAllProofsEmptiesTheProtectedStoreExceptWhatRefuses)
{
    upsert(kAna, kProofAna, start.addDays(1));
    upsert(kBruno, kProofBruno, start.addDays(1));
    upsert(kCarla, kProofCarla, start.addDays(1));
    secrets.setFailingKeys({VerifiedAccounts::proofKey(kBruno)});

    // One refusing key must not stop the rest: Ana's and Carla's proofs go, and the index shrinks
    // to Bruno, so it still names exactly the proof that is left.
    testsupport::await(accounts.deleteAllProofs());

    EXPECT_EQ(secrets.entries().keys(),
              (QStringList{VerifiedAccounts::kIndexKey, VerifiedAccounts::proofKey(kBruno)}));
    EXPECT_EQ(indexTags(), QStringList{kBruno});
    secrets.setFailingKeys({});
    // Once the key gives way, a repeated call finishes the job and takes the index with it.
    testsupport::await(accounts.deleteAllProofs());
    EXPECT_TRUE(secrets.entries().isEmpty());
}

} // namespace verified_accounts_test
