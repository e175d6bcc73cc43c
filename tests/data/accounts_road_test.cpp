/*
 * Drives StatsRepository against the sample service for account verification, attack tagging, clan
 * registration, leadership, attack history and health. A typical test stores the clan's wars,
 * verifies an editor, performs one action and then checks three places: the service's request log,
 * the shared in-memory state and what is stored on disk. Scripted replies stand in for the service
 * where a test needs an error or a malformed body. VerifiedAccounts, TacticalCatalog and
 * StatsCacheManager are shared by the whole process, so SetUp reloads the first two from the
 * test's own stores. Expiry is tested by moving the fixture's clock, not by waiting.
 */
#include "core/app_config.h"
#include "core/json/json_read.h"
#include "core/json/json_write.h"
#include "core/l10n.h"
#include "core/tag_form.h"
#include "core/time/clock.h"
#include "data/api_client.h"
#include "data/api_exception.h"
#include "data/cache/stats_cache.h"
#include "data/models/attack_sample.h"
#include "data/models/hub_health.h"
#include "data/repositories/stats_repository.h"
#include "platform/app_paths.h"
#include "platform/file_preferences_store.h"
#include "platform/memory_preferences_store.h"
#include "platform/protected_store.h"
#include "state/tactical_catalog.h"
#include "state/verified_accounts.h"

#include "support/await_task.h"
#include "support/road_fixture.h"
#include "support/sample_service.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <functional>
#include <optional>

namespace accounts_road_test {

namespace {

using testsupport::await;

// The clan's tag in its full form; several tests type it as "2pq8" to check that it is brought to
// this form.
const QString kClan = QStringLiteral("#2PQ8");
// Logged paths stay percent-encoded, so "#" appears as %23 here.
const QString kClanPath = QStringLiteral("/api/clans/%232PQ8");

// The sample service's in-game token of a player (its documented rule).
QString tokenOf(const QString &tag)
{
    // FNV-1a in 64 bits: each byte is mixed in by xor first and multiplied after. It must match
    // the service's own rule, or verification is refused.
    quint64 hash = 0xCBF29CE484222325ull;
    for (const char c : QByteArray("tarvok-token|") + tag.toUtf8()) {
        // The cast matters where char is signed: a byte above 127 would otherwise be widened with
        // its sign and change the upper bits too.
        hash ^= quint8(c);
        hash *= 0x100000001B3ull;
    }
    // Padding to 16 digits comes before the cut, so the token is the upper half of the hash and
    // has 8 characters even when the hash begins with zeros.
    return QStringLiteral("%1").arg(hash, 16, 16, QLatin1Char('0')).left(8);
}

// Runs the task to its end and gives back the ApiException it threw, or nothing if it succeeded.
// Any other exception type passes through and fails the test.
template <typename T>
std::optional<ApiException> failure(QCoro::Task<T> task)
{
    try {
        await(std::move(task));
    } catch (const ApiException &e) {
        return e;
    }
    return std::nullopt;
}

// Gives the logged requests whose path starts with the prefix, in the log's order. Tests count
// them to tell an answer from memory from one that was asked for.
QList<testsupport::LoggedRequest> requestsTo(const QString &pathPrefix)
{
    QList<testsupport::LoggedRequest> out;
    for (const auto &r : testsupport::requestLog()) {
        // A prefix match, so "/api/wars/" catches a request for any war or player; a test that
        // counts must use a prefix its preparation does not touch, or reset the service first.
        if (r.path.startsWith(pathPrefix))
            out.append(r);
    }
    return out;
}

// Scripts a reply whose body is sent as given, valid JSON or not. It serves one request: tests
// that call again afterwards expect the service's real answer.
void rawReply(const char *method, const QString &path, const std::string &body, int status = 200)
{
    testsupport::addScenario({{"method", method},
                              {"path", path.toStdString()},
                              {"status", status},
                              {"body", "raw"},
                              {"rawBody", body}});
}

// One ended war of the clan, as stored, and two of its players.
struct StoredWar {
    // Written to the request path as it stands and used to find the same war again in the cache.
    QString warKey;
    QString target; // a player who attacked
    QString editor; // another player of the same war
};

class AccountsRoadTest : public testsupport::RoadFixture {
protected:
    // The service issues proofs against its own (real) clock; this one starts there and moves only
    // when told.
    AccountsRoadTest() : RoadFixture(QDateTime::currentDateTime()) {}

    // Declared before the override that refers to it, so it is built first and destroyed last.
    MemoryProtectedStore secrets;
    ScopedProtectedStoreOverride secretsOverride{secrets};
    StatsRepository repo;

    void SetUp() override
    {
        // Must come first: it prepares the base fixture on which the loads below depend.
        RoadFixture::SetUp();
        // The process-wide state starts from these empty stores.
        await(VerifiedAccounts::instance().load());
        // Both singletons outlive a test; without these reloads, accounts and learned tags from
        // the previous one would still be listed.
        await(TacticalCatalog::instance().reload());
    }
    // The clan's members as its profile lists them, with their roles.
    QList<std::pair<QString, QString>> members()
    {
        // Tests rely on the order of this list: the first entry is the leader and the last a plain
        // member.
        const json::Document reply = await(repo.api().get(QStringLiteral("/clans/%232PQ8/profile")));
        QList<std::pair<QString, QString>> out;
        for (const json::Element m : json::objects(json::member(reply.root(), "memberList")))
            out.append({json::readText(m, "tag"), json::readText(m, "role")});
        return out;
    }

    // Stores the clan's ended wars in the stats cache and picks the newest with two players.
    StoredWar storeClanWars()
    {
        const json::Document reply = await(repo.api().get(QStringLiteral("/clans/%232PQ8/wars")));
        RawRecords records;
        // May be absent; the loop then gets an empty value, stores nothing and the check below
        // reports it.
        const json::Value ended = json::member(reply.root(), "ended");
        for (const json::Element war : json::objects(ended ? json::member(*ended, "wars") : json::Value())) {
            // A war that cannot be turned into a record is left out instead of ending the test.
            if (auto r = RawRecord::fromElement(reply, war))
                records.push_back(*r);
        }
        EXPECT_FALSE(records.empty());
        // Files the wars under the month of the test's clock, not the machine's current time.
        await(StatsCacheManager::mergeAndSaveClanWars(kClan, records, DatePeriod::currentMonth(clock.now()),
                                                      true));
        for (const RawRecord &r : records) {
            const auto &lines = r.facts().players;
            // The first player must have attacked, since tagging describes an attack; the second
            // only has to be a different person who can act as editor. The first record that fits
            // is taken.
            if (lines.size() >= 2 && lines[0].attacks > 0) {
                return {r.text("warKey"), json::toQString(lines[0].tag), json::toQString(lines[1].tag)};
            }
        }
        // ASSERT is not possible in a function that returns a value, so the failure is recorded
        // and an empty war returned.
        ADD_FAILURE() << "no war with two players";
        return {};
    }

    // The player's line of the war as the stats cache holds it on disk: {army, baseStyle}, each
    // absent when missing or null.
    static std::pair<std::optional<QString>, std::optional<QString>> storedTags(const StoredWar &war,
                                                                                const QString &tag)
    {
        // Dropping the memory forces the next read to come from the files, so a change that was
        // made in memory but never saved shows up as missing.
        StatsCacheManager::resetForTesting(); // memory goes; the folder stays
        const auto records = await(StatsCacheManager::getCachedClanWars(kClan));
        EXPECT_TRUE(records.has_value());
        // The outer optional is empty when nothing is cached. The conditional yields a temporary
        // list, which the loop keeps alive until it ends.
        for (const RawRecord &r : records ? **records : RawRecords{}) {
            if (r.text("warKey") != war.warKey)
                continue;
            for (const RawLine &line : r.facts().players) {
                if (json::toQString(line.tag) != tag)
                    continue;
                // member() treats a null like a missing key, so an army that was cleared and one
                // that was never set both come back as nothing.
                const auto read = [&line](std::string_view key) -> std::optional<QString> {
                    const json::Value v = json::member(line.object, key);
                    return v ? std::optional<QString>(json::toText(v)) : std::nullopt;
                };
                return {read("army"), read("baseStyle")};
            }
        }
        ADD_FAILURE() << "line not stored";
        return {};
    }

    // Verifies the player through the service with the correct token and returns the account as
    // listed. This adds a request to the log and an account to the list, so tests that count
    // requests reset the service afterwards.
    VerifiedAccount verified(const QString &tag)
    {
        await(repo.verifyAccount(tag, tokenOf(tag)));
        for (const VerifiedAccount &a : VerifiedAccounts::instance().accounts()) {
            // Compares the listed tag exactly, so the caller has to pass the full upper-case form
            // with "#".
            if (a.tag == tag)
                return a;
        }
        ADD_FAILURE() << "not verified: " << tag.toStdString();
        return {};
    }
};

} // namespace

// The result is true only when the log is private and the scope is league, both in any letter
// case. A blank body is accepted as false, while an array, an HTML page or cut JSON is an error
// even with status 200.
TEST_F(AccountsRoadTest, RegistrationIsLeagueOnlyOnlyForAPrivateLogWithLeagueScope)
{
    struct Case {
        const char *name;
        // Optional because a blank body is a case of its own and has to differ from using the
        // service's answer.
        std::optional<std::string> body; // none: the service's own reply
        bool leagueOnly;
        bool unexpected = false; // no answer of the service: fails instead
    };
    const Case cases[] = {
        {"service's own reply", std::nullopt, false},
        {"private league, any case", R"({"warLog":"PRIVATE","scope":"League"})", true},
        {"private without scope", R"({"warLog":"private"})", false},
        {"private, clan scope", R"({"warLog":"private","scope":"clan"})", false},
        {"public league", R"({"warLog":"public","scope":"league"})", false},
        {"blank", "   ", false},
        {"array", R"([{"warLog":"private","scope":"league"}])", false, true},
        {"login page", "<html><body>Sign in</body></html>", false, true},
        {"truncated", R"({"warLog":"private","sco)", false, true},
    };
    for (const Case &c : cases) {
        // Empties the request log, so the count of one below belongs to this case alone.
        testsupport::resetService();
        if (c.body)
            rawReply("POST", kClanPath + QStringLiteral("/wars"), *c.body);
        if (c.unexpected) {
            // The tag is typed in lower case with blanks and no "#"; the path checked below shows
            // it was completed to "#2PQ8" before sending.
            const auto e = failure(repo.registerClanWars(QStringLiteral(" 2pq8 ")));
            ASSERT_TRUE(e) << c.name;
            EXPECT_EQ(e->message(), QStringLiteral("Unexpected response from the server.")) << c.name;
            // The service did answer, so the caller must not report this as a lost connection.
            EXPECT_FALSE(e->network()) << c.name;
        } else {
            EXPECT_EQ(await(repo.registerClanWars(QStringLiteral(" 2pq8 "))), c.leagueOnly) << c.name;
        }
        const auto sent = requestsTo(kClanPath + QStringLiteral("/wars"));
        ASSERT_EQ(sent.size(), 1) << c.name;
        EXPECT_EQ(sent[0].method, QStringLiteral("POST"));
        EXPECT_TRUE(sent[0].body.isEmpty()) << c.name;
    }
}

// Unlike leadership, which turns a failure into "no", registration passes the status and the
// reason on to the caller.
TEST_F(AccountsRoadTest, RegistrationFailureReachesTheCallerWithItsStatus)
{
    testsupport::addScenario({{"method", "POST"},
                              {"path", (kClanPath + QStringLiteral("/wars")).toStdString()},
                              {"status", 429},
                              {"reason", "rateLimited"}});
    const auto e = failure(repo.registerClanWars(kClan));
    ASSERT_TRUE(e);
    EXPECT_EQ(e->statusCode(), 429);
    EXPECT_EQ(e->reason(), QStringLiteral("rateLimited"));
}

// Follows the token and the proof through a real preferences file: the account's tag may be
// written there, while the token is kept nowhere and the proof only in the protected store.
TEST_F(AccountsRoadTest, VerificationStoresTheAccountAndThePreferencesFileHoldsNoSecret)
{
    // Any member other than those picked by position elsewhere will do; value() gives an empty
    // pair instead of failing if the list is short.
    const QString tag = members().value(3).first;
    const QString token = tokenOf(tag);
    const QString path = root.filePath(QStringLiteral("prefs.json"));
    auto file = std::make_unique<FilePreferencesStore>(path);
    file->load();
    // Held by pointers so that the test can end the override and then the store in that order,
    // before it reads the file.
    auto fileOverride = std::make_unique<ScopedPreferencesOverride>(*file);

    // Written in lower case without "#", the token with blanks around it.
    await(repo.verifyAccount(QString(tag).remove(u'#').toLower(), QStringLiteral("  ") + token + u'\n'));

    const QList<VerifiedAccount> accounts = VerifiedAccounts::instance().accounts();
    ASSERT_EQ(accounts.size(), 1);
    EXPECT_EQ(accounts[0].tag, tag);
    EXPECT_FALSE(accounts[0].proof.isEmpty());
    // The expiry comes from the service's real clock and is compared with the test's clock, which
    // is why the fixture starts at the current time.
    EXPECT_GT(accounts[0].expiresAt, clock.now().addDays(29));
    EXPECT_TRUE(VerifiedAccounts::instance().hasActive());
    const QString proof = accounts[0].proof;
    // The protected store holds the proof, and only there.
    EXPECT_TRUE(secrets.entries().values().contains(proof));

    const auto sent = requestsTo(QStringLiteral("/api/players/"));
    // The member list was fetched under /api/clans/, so it is not counted here.
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].path, QStringLiteral("/api/players/") +
                                QString::fromLatin1(QUrl::toPercentEncoding(tag)) +
                                QStringLiteral("/verify"));
    // The blanks and the newline around the token are gone. EXPECT_TRUE reports only the
    // expression on failure, where EXPECT_EQ would print the token.
    EXPECT_TRUE(sent[0].body == QStringLiteral(R"({"token":")") + token + QStringLiteral("\"}"));

    // The override goes first, as it still points at the store destroyed on the next line.
    fileOverride.reset();
    file.reset(); // writes what is pending
    QFile stored(path);
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    const QByteArray text = stored.readAll();
    // Finding the key and the tag proves the file was really written; the two checks for absence
    // would also pass on an empty file.
    EXPECT_TRUE(text.contains(VerifiedAccounts::kKey.toUtf8()));
    EXPECT_TRUE(text.contains(tag.toUtf8()));
    EXPECT_FALSE(text.contains(token.toUtf8())) << "the token reached the preferences file";
    EXPECT_FALSE(text.contains(proof.toUtf8())) << "the proof reached the preferences file";
    for (const QString &secret : secrets.entries().values())
        EXPECT_FALSE(secret.contains(token)) << "the token reached the protected store";
}

// The service accepts the token, but the proof cannot be kept. The account must not be listed
// then, because it would look verified without a proof to send.
TEST_F(AccountsRoadTest, VerificationFailsWithoutListingWhenTheProtectedStoreFails)
{
    const QString tag = members().value(3).first;
    const QString token = tokenOf(tag);
    // Set only after the member list and the token are ready, so that saving the proof is the step
    // that fails.
    secrets.setFailing(true);

    const auto e = failure(repo.verifyAccount(tag, token));
    ASSERT_TRUE(e);
    // Neither a status nor a network error: the failure happened on the device after a good reply.
    EXPECT_FALSE(e->statusCode());
    EXPECT_FALSE(e->network());
    EXPECT_FALSE(e->message().isEmpty());
    EXPECT_FALSE(e->message().contains(token));
    EXPECT_TRUE(VerifiedAccounts::instance().accounts().isEmpty());
    EXPECT_FALSE(VerifiedAccounts::instance().hasActive());
    // The key may never have been written; an absent list counts as empty.
    EXPECT_TRUE(prefs.getStringList(VerifiedAccounts::kKey).value_or(QStringList()).isEmpty());
}

TEST_F(AccountsRoadTest, RefusedTokenReachesTheCallerAsTheServiceSaidAndListsNothing)
{
    const QString tag = members().value(3).first;
    // Uses "deadbeef" unless that happens to be the player's real token, so the value sent is
    // wrong in either case.
    const QString wrong =
        QStringLiteral("deadbeef") == tokenOf(tag) ? QStringLiteral("beefdead") : QStringLiteral("deadbeef");
    const auto e = failure(repo.verifyAccount(tag, wrong));
    ASSERT_TRUE(e);
    // The service's status and reason arrive unchanged, and the message does not repeat the token
    // that was typed.
    EXPECT_EQ(e->statusCode(), 403);
    EXPECT_EQ(e->reason(), QStringLiteral("invalidToken"));
    EXPECT_FALSE(e->message().contains(wrong));
    EXPECT_TRUE(VerifiedAccounts::instance().accounts().isEmpty());
}

// An account needs both a proof and an expiry that can be read as a date. Each reply lacks at
// least one of them, and all arrive with status 200.
TEST_F(AccountsRoadTest, VerificationReplyWithoutAProofAndAReadableExpiryStoresNothing)
{
    const QString tag = members().value(3).first;
    const QString path = QStringLiteral("/api/players/") + QString::fromLatin1(QUrl::toPercentEncoding(tag)) +
                         QStringLiteral("/verify");
    const char *const replies[] = {
        R"({"proof":"vp1.abc","expiresAt":"next tuesday"})",
        R"({"proof":"vp1.abc"})",
        R"({"proof":"","expiresAt":"2030-01-01T00:00:00Z"})",
        R"({"expiresAt":"2030-01-01T00:00:00Z"})",
        R"(["vp1.abc","2030-01-01T00:00:00Z"])",
        "  ", // blank: read as {"ok":true}
    };
    for (const char *body : replies) {
        // The expected text is the same Portuguese sentence in the three languages, as this
        // message is not translated.
        for (const char *lang : {"pt", "en", "es"}) {
            testsupport::resetService();
            rawReply("POST", path, body);
            L10n::setLang(QString::fromLatin1(lang));
            const auto e = failure(repo.verifyAccount(tag, tokenOf(tag)));
            ASSERT_TRUE(e) << body;
            EXPECT_EQ(e->message(), QStringLiteral("Resposta inesperada da validação.")) << body << lang;
            EXPECT_FALSE(e->statusCode());
            EXPECT_FALSE(e->network());
        }
    }
    // Checked once after all 18 attempts, so a single account kept by mistake would show in the
    // list or in the protected store.
    EXPECT_TRUE(VerifiedAccounts::instance().accounts().isEmpty());
    EXPECT_TRUE(secrets.entries().isEmpty());
}

// Follows one accepted edit through the request, the learned catalog and the war stored on disk.
// The free texts are turned into lower-case words joined by hyphens, so "  Queen Charge Lalo! "
// becomes "queen-charge-lalo".
TEST_F(AccountsRoadTest, AcceptedTagIsSentWithFourKeysAndPatchesCatalogAndStoredWar)
{
    const StoredWar war = storeClanWars();
    const VerifiedAccount editor = verified(war.editor);
    // Clears the request log; the proof issued before this is still accepted by the edit below.
    testsupport::resetService();

    // Lower case, with "#", the digit 0 written as the letter o.
    const QString typedTag = QString(war.target).replace(u'0', u'o').toLower();
    await(repo.updatePlayerAttackInfo(QStringLiteral("  Queen Charge Lalo! "),
                                      QStringLiteral("Anti 2 (Ring)"), editor, typedTag, war.warKey));

    const auto sent = requestsTo(QStringLiteral("/api/wars/"));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].method, QStringLiteral("PUT"));
    // The path carries the player's tag without its "#", hence mid(1).
    EXPECT_EQ(sent[0].path, QStringLiteral("/api/wars/") + war.warKey + QStringLiteral("/players/") +
                                war.target.mid(1) + QStringLiteral("/attack-info"));
    // Ordered keeps the keys as they were sent, which lets the list below check their order as
    // well as their names.
    const json::Ordered body = json::Ordered::parse(sent[0].body.toStdString());
    std::vector<std::string> keys;
    for (const auto &item : body.items())
        keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"army", "baseStyle", "editorTag", "editorProof"}));
    EXPECT_EQ(body.value("army", ""), "queen-charge-lalo");
    EXPECT_EQ(body.value("baseStyle", ""), "anti-2-ring");
    EXPECT_EQ(body.value("editorTag", ""), war.editor.toStdString());
    EXPECT_TRUE(body.value("editorProof", "") == editor.proof.toStdString());

    // A newly learned tag goes to the front of the catalog.
    EXPECT_EQ(TacticalCatalog::instance().armies().value(0), QStringLiteral("queen-charge-lalo"));
    EXPECT_EQ(TacticalCatalog::instance().baseStyles().value(0), QStringLiteral("anti-2-ring"));
    // Read back from disk, so the edit was saved and did not only change the copy in memory.
    const auto [army, base] = storedTags(war, war.target);
    EXPECT_EQ(army, QStringLiteral("queen-charge-lalo"));
    EXPECT_EQ(base, QStringLiteral("anti-2-ring"));
}

// A blank army clears the field: it is sent as empty text and stored as null, and the catalog
// gains no blank entry. The base layout in the same call is handled as usual.
TEST_F(AccountsRoadTest, BlankArmyIsSentAsEmptyTextAndOnlyTheBaseLayoutIsLearned)
{
    const StoredWar war = storeClanWars();
    const VerifiedAccount editor = verified(war.editor);
    const QStringList armiesBefore = TacticalCatalog::instance().armies();
    testsupport::resetService();

    await(repo.updatePlayerAttackInfo(QStringLiteral("   "), QStringLiteral("Spiral"), editor, war.target,
                                      war.warKey));

    const auto sent = requestsTo(QStringLiteral("/api/wars/"));
    ASSERT_EQ(sent.size(), 1);
    const json::Ordered body = json::Ordered::parse(sent[0].body.toStdString());
    // The default "?" separates a key sent with empty text from a key that was left out.
    EXPECT_EQ(body.value("army", "?"), "");
    EXPECT_EQ(body.value("baseStyle", ""), "spiral");
    EXPECT_EQ(TacticalCatalog::instance().armies(), armiesBefore);
    EXPECT_EQ(TacticalCatalog::instance().baseStyles().value(0), QStringLiteral("spiral"));
    const auto [army, base] = storedTags(war, war.target);
    EXPECT_FALSE(army.has_value()); // null
    EXPECT_EQ(base, QStringLiteral("spiral"));
}

// The local catalog and the stored war may change only after the service accepts the edit, so
// three refused edits must leave both as they were.
TEST_F(AccountsRoadTest, RefusedTagChangesNeitherTheCatalogNorTheStoredWar)
{
    const StoredWar war = storeClanWars();
    VerifiedAccount forged = verified(war.editor);
    forged.proof = QStringLiteral("vp1.forged");
    // Supplies a genuine proof that belongs to another player, for the case where tag and proof do
    // not match.
    const VerifiedAccount outsider = verified(members().back().first);
    const QStringList armiesBefore = TacticalCatalog::instance().armies();
    const QStringList basesBefore = TacticalCatalog::instance().baseStyles();
    const auto tagsBefore = storedTags(war, war.target);

    struct Case {
        const char *name;
        VerifiedAccount editor;
        const char *reason;
    };
    // Covers a made-up proof, an empty account and a real proof under the wrong tag. The empty
    // account gets its own reason, which lets the caller tell it from a bad proof.
    const Case cases[] = {
        {"forged proof", forged, "invalidProof"},
        {"no credentials", VerifiedAccount{}, "missingCredentials"},
        {"proof of another player", VerifiedAccount{war.editor, outsider.proof, outsider.expiresAt},
         "invalidProof"},
    };
    for (const Case &c : cases) {
        const auto e = failure(repo.updatePlayerAttackInfo(
            QStringLiteral("Electro Titan Bats"), QStringLiteral("Box"), c.editor, war.target, war.warKey));
        ASSERT_TRUE(e) << c.name;
        EXPECT_EQ(e->statusCode(), 401) << c.name;
        EXPECT_EQ(e->reason(), QString::fromLatin1(c.reason)) << c.name;
        EXPECT_FALSE(e->message().isEmpty());
    }
    // Compared after all the refusals, so a change made by any one of them would be seen.
    EXPECT_EQ(TacticalCatalog::instance().armies(), armiesBefore);
    EXPECT_EQ(TacticalCatalog::instance().baseStyles(), basesBefore);
    EXPECT_EQ(storedTags(war, war.target), tagsBefore);
}

// A login page, a cut body or a value of another kind where the write's answer belongs: the edit
// fails with the unexpected-reply text and nothing local changes.
TEST_F(AccountsRoadTest, TagAnsweredByNoReplyOfTheServiceChangesNothing)
{
    const StoredWar war = storeClanWars();
    const VerifiedAccount editor = verified(war.editor);
    const QStringList armiesBefore = TacticalCatalog::instance().armies();
    const auto tagsBefore = storedTags(war, war.target);
    // The star lets one scripted reply match whichever war and player the path names.
    const QString path = QStringLiteral("/api/wars/*");
    // The third body is valid JSON but no object, so parsing without error is not enough for the
    // edit to count as accepted.
    for (const char *body : {"<html><body>Sign in</body></html>", R"({"ok":tr)", "[1]"}) {
        SCOPED_TRACE(body);
        rawReply("PUT", path, body);
        const auto e = failure(repo.updatePlayerAttackInfo(QStringLiteral("Electro Titan Bats"),
                                                           QStringLiteral("Box"), editor, war.target, war.warKey));
        ASSERT_TRUE(e);
        EXPECT_EQ(e->message(), QStringLiteral("Unexpected response from the server."));
        // The HTTP status was 200, yet the exception carries none, because the failure lies in the
        // body.
        EXPECT_EQ(e->statusCode(), std::nullopt);
        EXPECT_EQ(TacticalCatalog::instance().armies(), armiesBefore);
        EXPECT_EQ(storedTags(war, war.target), tagsBefore);
    }
    // The service's own answer still goes through.
    await(repo.updatePlayerAttackInfo(QStringLiteral("Electro Titan Bats"), QStringLiteral("Box"), editor,
                                      war.target, war.warKey));
    // Shows that this edit does change the stored line, so the equal values checked in the loop
    // were not simply an edit without effect.
    EXPECT_NE(storedTags(war, war.target), tagsBefore);
}

// A leadership or attack history reply that is no data of its route is a failure: not remembered,
// so the next call asks again and gets the real answer.
TEST_F(AccountsRoadTest, ReadsAnsweredByNoReplyOfTheServiceAreNotRemembered)
{
    const QString leader = members().value(0).first;
    const QString leadership = kClanPath + QStringLiteral("/leadership");
    const QString history = QStringLiteral("/api/players/attack-history");
    // Two bodies are no complete JSON; the other two parse, but lack the field that each route
    // answers with.
    const char *const bodies[] = {"<html>Sign in</html>", R"({"isLeaderOrCoLeader":tr)", R"(["players"])",
                                  R"({"status":"maintenance"})"};
    for (const char *body : bodies) {
        SCOPED_TRACE(body);
        // An hour is longer than either answer is remembered, so what the previous round stored
        // cannot answer this one.
        clock.advance(3600LL * 1000);
        rawReply("GET", leadership, body);
        EXPECT_FALSE(await(repo.isLeaderOrCoLeader(kClan, leader)));
        // Counted after the bad reply, so the next call must add exactly one request; no new
        // request would mean the bad answer had been remembered.
        const qsizetype asked = requestsTo(leadership).size();
        EXPECT_TRUE(await(repo.isLeaderOrCoLeader(kClan, leader)));
        EXPECT_EQ(requestsTo(leadership).size(), asked + 1);

        rawReply("GET", history, body);
        // Leadership hides a bad reply as "no", while the history call throws, so this half of the
        // round has to catch the failure.
        const auto e = failure(repo.getAttackHistory({leader}));
        ASSERT_TRUE(e);
        EXPECT_EQ(e->message(), QStringLiteral("Unexpected response from the server."));
        // The second call gets the real history, listed under the full form of the tag.
        EXPECT_EQ(await(repo.getAttackHistory({leader})).keys(), QStringList{tag_form::request(leader)});
    }
    // An object without a "players" object is no history either.
    clock.advance(3600LL * 1000);
    // Here "players" is present but an array, and the history needs an object keyed by tag.
    rawReply("GET", history, R"({"players":[]})");
    EXPECT_TRUE(failure(repo.getAttackHistory({leader})));
}

// An empty war key or player tag would leave a hole in the request path, so the call has to fail
// before anything is sent.
TEST_F(AccountsRoadTest, EmptyWarKeyOrPlayerTagFailsAsInvalidAttackWithoutSendingOrChanging)
{
    const StoredWar war = storeClanWars();
    const VerifiedAccount editor = verified(war.editor);
    const QStringList armiesBefore = TacticalCatalog::instance().armies();
    const auto tagsBefore = storedTags(war, war.target);
    testsupport::resetService();

    struct Case {
        QString playerTag;
        QString warKey;
    };
    // The key and the tag are judged after cleaning: " ## " and "#" look filled in but leave
    // nothing once blanks and "#" are removed.
    const Case cases[] = {{war.target, QString()},
                          {war.target, QStringLiteral(" ## ")},
                          {QStringLiteral("#"), war.warKey},
                          {QStringLiteral("  "), war.warKey}};
    // The text follows the current language, unlike the message for a malformed verification
    // reply.
    const std::pair<const char *, const char *> texts[] = {
        {"pt", "Registro de guerra ou jogador não encontrado."},
        {"en", "War or player record not found."},
        {"es", "Registro de guerra o jugador no encontrado."}};
    for (const Case &c : cases) {
        for (const auto &[lang, text] : texts) {
            L10n::setLang(QString::fromLatin1(lang));
            const auto e = failure(repo.updatePlayerAttackInfo(
                QStringLiteral("Hybrid Mass"), QStringLiteral("Box"), editor, c.playerTag, c.warKey));
            ASSERT_TRUE(e);
            EXPECT_EQ(e->message(), QString::fromUtf8(text));
            // No status and no network error, since no request took place.
            EXPECT_FALSE(e->statusCode());
            EXPECT_FALSE(e->network());
        }
    }
    // Twelve attempts, four cases in three languages, sent nothing under /api/.
    EXPECT_TRUE(requestsTo(QStringLiteral("/api/")).isEmpty());
    EXPECT_EQ(TacticalCatalog::instance().armies(), armiesBefore);
    EXPECT_EQ(storedTags(war, war.target), tagsBefore);
}

// Characters with a meaning in a URL must be escaped inside the war key and the tag. Left as they
// are, "/" would add segments, "?" would start a query and "/../" could lead to another route.
TEST_F(AccountsRoadTest, WarKeyAndPlayerTagTravelAsOnePathSegmentEach)
{
    const StoredWar war = storeClanWars();
    const VerifiedAccount editor = verified(war.editor);
    testsupport::resetService();

    const auto e =
        failure(repo.updatePlayerAttackInfo(QStringLiteral("Hybrid"), QString(), editor,
                                            QStringLiteral("AB/C"), QStringLiteral("2PQ8?x=1/../y")));
    ASSERT_TRUE(e);
    // Nothing by that name exists: the service's 404 with the tagging's own text.
    EXPECT_EQ(e->statusCode(), 404);
    EXPECT_EQ(e->message(), QStringLiteral("War or player record not found."));
    const auto sent = requestsTo(QStringLiteral("/api/wars/"));
    ASSERT_EQ(sent.size(), 1);
    // "/" has become %2F, "?" %3F and "=" %3D; the dots need no escape once the slashes around
    // them are encoded.
    EXPECT_EQ(sent[0].path, QStringLiteral("/api/wars/2PQ8%3Fx%3D1%2F..%2Fy/players/AB%2FC/attack-info"));
    // An unescaped "?" would have moved the rest of the key into the query.
    EXPECT_TRUE(sent[0].query.isEmpty());
}

// Participants are read from the cached wars: all wars of the clan by default, or one war when its
// key is given. A clan without stored wars and an unknown key give an empty set, not an error.
TEST_F(AccountsRoadTest, WarParticipantsComeFromTheStoredWarsWithoutARequest)
{
    EXPECT_TRUE(await(repo.cachedWarParticipants(kClan)).isEmpty());

    const StoredWar war = storeClanWars();
    // Clears the requests made while storing the wars, so the empty log at the end speaks only for
    // the lookups.
    testsupport::resetService();
    const QSet<QString> all = await(repo.cachedWarParticipants(QStringLiteral("2pq8")));
    const QSet<QString> one = await(repo.cachedWarParticipants(kClan, war.warKey));
    EXPECT_TRUE(one.contains(war.target));
    EXPECT_TRUE(one.contains(war.editor));
    // QSet::contains with a set tests for a subset: the players of one war are among those of all
    // wars.
    EXPECT_TRUE(all.contains(one));
    // Strictly more, so the set for the whole clan draws on more than this one war.
    EXPECT_GT(all.size(), one.size());
    EXPECT_TRUE(await(repo.cachedWarParticipants(kClan, QStringLiteral("NOSUCHWAR"))).isEmpty());
    EXPECT_TRUE(testsupport::requestLog().isEmpty());
}

// Both "yes" and "no" are kept per clan and player for 300 seconds. A failed request gives "no"
// without being kept, so a brief outage does not lock a leader out for five minutes.
TEST_F(AccountsRoadTest, LeadershipAnswersAreKeptFiveMinutesAndFailuresAreNot)
{
    const auto roles = members();
    ASSERT_EQ(roles.value(0).second, QStringLiteral("leader"));
    const QString leader = roles.value(0).first;
    const QString member = roles.back().first;
    ASSERT_EQ(roles.back().second, QStringLiteral("member"));
    const QString path = kClanPath + QStringLiteral("/leadership");
    const auto asked = [&] { return requestsTo(path).size(); };

    // Typed in lower case here and in full form later; the later call needs no new request, so
    // both spellings share one remembered answer.
    EXPECT_TRUE(await(repo.isLeaderOrCoLeader(QStringLiteral("2pq8"), leader.toLower())));
    EXPECT_FALSE(await(repo.isLeaderOrCoLeader(kClan, member)));
    ASSERT_EQ(asked(), 2);
    EXPECT_EQ(requestsTo(path)[0].query,
              QStringLiteral("playerTag=") + QString::fromLatin1(QUrl::toPercentEncoding(leader)));

    // At 299 seconds both answers still come from memory and the count stays at 2.
    clock.advance(299 * 1000);
    EXPECT_TRUE(await(repo.isLeaderOrCoLeader(kClan, leader)));
    EXPECT_FALSE(await(repo.isLeaderOrCoLeader(kClan, member)));
    EXPECT_EQ(asked(), 2);

    // At exactly 300 seconds the answer has expired and is asked for again.
    clock.advance(1000);
    EXPECT_FALSE(await(repo.isLeaderOrCoLeader(kClan, member)));
    EXPECT_EQ(asked(), 3);

    // A failed question is "no" for that call only.
    testsupport::addScenario({{"path", path.toStdString()}, {"status", 500}});
    clock.advance(300 * 1000);
    EXPECT_FALSE(await(repo.isLeaderOrCoLeader(kClan, leader)));
    EXPECT_TRUE(await(repo.isLeaderOrCoLeader(kClan, leader)));
    // From 3, the failed request makes 4 and the repeated question 5; had the "no" been kept, the
    // count would have stopped at 4.
    EXPECT_EQ(asked(), 5);
    serviceDown();
    // Lets the last "yes" expire; otherwise it would be returned without noticing that the service
    // is down.
    clock.advance(300 * 1000);
    EXPECT_FALSE(await(repo.isLeaderOrCoLeader(kClan, leader)));
}

// The tags are completed, sorted and freed of duplicates before they are sent and remembered, so
// spelling, order and repeats do not cause another request. An answer is kept for 1800 seconds.
TEST_F(AccountsRoadTest, AttackHistoryAsksOnceForTheDistinctSortedTagsAndSharesTheAnswer)
{
    const auto roles = members();
    const QString a = roles.value(1).first;
    const QString b = roles.value(2).first;
    const QString path = QStringLiteral("/api/players/attack-history");
    // The same player appears twice, once in lower case without "#", so three entries stand for
    // two tags.
    const QStringList typed{QString(b).remove(u'#').toLower(), a, b};

    // Two callers before the answer, and one in another order after it.
    auto first = repo.getAttackHistory(typed);
    // Started before the first is awaited, so it has to join the request already under way instead
    // of sending its own.
    auto second = repo.getAttackHistory({b, a});
    const auto history = await(first);
    EXPECT_EQ(await(second), history);
    // One second before the answer expires.
    clock.advance(1799 * 1000);
    EXPECT_EQ(await(repo.getAttackHistory({a, b, a})), history);

    const auto sent = requestsTo(path);
    ASSERT_EQ(sent.size(), 1);
    const QStringList sorted = a < b ? QStringList{a, b} : QStringList{b, a};
    // The tags are joined first and encoded as one value, so the comma between them is escaped as
    // well.
    EXPECT_EQ(sent[0].query, QStringLiteral("tags=") +
                                 QString::fromLatin1(QUrl::toPercentEncoding(sorted.join(u','))) +
                                 QStringLiteral("&teamSize=5"));
    EXPECT_EQ(history.keys(), sorted);

    // Completes the 1800 seconds, and the next call asks again.
    clock.advance(1000);
    await(repo.getAttackHistory({a, b}));
    EXPECT_EQ(requestsTo(path).size(), 2);
}

// Reads a history in which some parts have the wrong type: what cannot be a sample is skipped, a
// bad field becomes 0 and the rest of the reply is kept.
TEST_F(AccountsRoadTest, AttackHistoryReadsArraysOnlyAndForgetsAFailedRequest)
{
    const QString path = QStringLiteral("/api/players/attack-history");
    rawReply("GET", path, R"({"players":{"#P1":5,"p2":[{"stars":3,"destructionPercentage":100,
        "duration":131.9,"clanOrder":4,"clanAttackCount":9},7,{"stars":null,"destructionPercentage":62.5}],
        "#P3":[]}})");
    const auto history = await(repo.getAttackHistory({QStringLiteral("#P1"), QStringLiteral("#P2")}));
    // "#P1" holds a number and is dropped, "p2" is completed to "#P2", and "#P3" stays with an
    // empty list.
    EXPECT_EQ(history.keys(), (QStringList{QStringLiteral("#P2"), QStringLiteral("#P3")}));
    const QList<AttackSample> samples = history.value(QStringLiteral("#P2"));
    // The 7 between the two objects is skipped, not turned into an empty sample.
    ASSERT_EQ(samples.size(), 2);
    // The duration 131.9 is cut to 131, as whole numbers are read elsewhere.
    EXPECT_EQ(samples[0], (AttackSample{3, 100.0, 131, 4, 9}));
    EXPECT_EQ(samples[1], (AttackSample{0, 62.5, 0, 0, 0}));

    // Different tags from those above, so the answer already remembered cannot serve this call.
    const QStringList tags{QStringLiteral("#P8"), QStringLiteral("#P9")};
    testsupport::addScenario({{"path", path.toStdString()}, {"status", 502}});
    const auto e = failure(repo.getAttackHistory(tags));
    ASSERT_TRUE(e);
    EXPECT_EQ(e->statusCode(), 502);
    // One sample with values of the wrong kind is read tolerantly; the reply still stands.
    rawReply("GET", path, R"({"players":{"#P8":[{"stars":"three","destructionPercentage":"71.5",
        "duration":[1]},{"stars":3,"destructionPercentage":100,"duration":120,"clanOrder":2,
        "clanAttackCount":8}]}})");
    const auto tolerant = await(repo.getAttackHistory(tags));
    // "three" and [1] give 0, while "71.5" is read from its text.
    EXPECT_EQ(tolerant.value(QStringLiteral("#P8")),
              (QList<AttackSample>{{0, 71.5, 0, 0, 0}, {3, 100.0, 120, 2, 8}}));
    EXPECT_EQ(await(repo.getAttackHistory(tags)), tolerant);
    // One request for the first tags, one that failed and one that succeeded; the last call was
    // answered from memory.
    EXPECT_EQ(requestsTo(path).size(), 3);
}

TEST_F(AccountsRoadTest, AttackHistoryOfTheServiceHoldsItsPlayersOfFiveAside)
{
    const auto roles = members();
    // A tag without a player is simply missing from the answer and does not make the call fail.
    const auto history = await(repo.getAttackHistory({roles.value(0).first, QStringLiteral("#NOBODY")}));
    // The ASSERT also protects first() below, which must not be called on an empty map.
    ASSERT_EQ(history.keys(), QStringList{roles.value(0).first});
    for (const AttackSample &s : history.first()) {
        EXPECT_GE(s.stars, 0);
        EXPECT_LE(s.stars, 3);
        EXPECT_GE(s.clanOrder, 1);
        // An attack's place in the order cannot lie beyond the number of attacks the clan made.
        EXPECT_LE(s.clanOrder, s.clanAttackCount);
        EXPECT_LE(s.clanAttackCount, 10); // five players, at most two attacks each
    }
}

// An object is healthy when its status is up, ok or healthy in any letter case, or when the status
// is null or missing. A blank body and an array also count as healthy, while an HTTP error
// outweighs a body that says UP. Failures come back as ok = false, not as an exception.
TEST_F(AccountsRoadTest, HealthTable)
{
    const QString path = QStringLiteral("/api/health");
    struct Case {
        const char *name;
        // A function rather than a body, so a row can also do nothing or take the service down.
        std::function<void()> arrange;
        bool ok;
    };
    // The body and status are copied into the returned function, which runs long after this call
    // has ended; path is a local of the test and outlives the table.
    const auto raw = [&path](std::string body, int status = 200) {
        return [&path, body, status] { rawReply("GET", path, body, status); };
    };
    const Case cases[] = {
        {"service's own reply", [] {}, true},
        {"lower-case up", raw(R"({"status":"up"})"), true},
        {"ok", raw(R"({"status":"OK"})"), true},
        {"healthy", raw(R"({"status":"Healthy"})"), true},
        {"other word", raw(R"({"status":"DEGRADED"})"), false},
        {"number", raw(R"({"status":1})"), false},
        {"empty object", raw("{}"), true},
        {"null status", raw(R"({"status":null})"), true},
        {"blank", raw(" "), true},
        {"plain ok", raw("ok"), true},
        {"plain down", raw("down"), false},
        {"array", raw(R"(["DOWN"])"), true},
        {"status error", raw(R"({"status":"UP"})", 503), false},
        {"no connection", [] { serviceDown(); }, false},
    };
    for (const Case &c : cases) {
        testsupport::resetService();
        AppConfig::setApiBaseUrl(testsupport::apiBaseUrl());
        // Runs after the reset and just before the request, so each case meets only its own
        // arrangement.
        c.arrange();
        const HubHealth health = await(repo.getHealth());
        EXPECT_EQ(health.ok, c.ok) << c.name;
    }

    // The time runs until the answer or the failure.
    AppConfig::setApiBaseUrl(testsupport::apiBaseUrl());
    // Delays an error reply by 120 ms, to show that the time is measured for failures too.
    testsupport::addScenario({{"path", path.toStdString()}, {"delayMs", 120}, {"status", 500}});
    const HubHealth slow = await(repo.getHealth());
    EXPECT_FALSE(slow.ok);
    EXPECT_GE(slow.elapsedMs, 120);
}

} // namespace accounts_road_test
