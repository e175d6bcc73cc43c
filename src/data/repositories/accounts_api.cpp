// Tokens and proofs travel only in request bodies: no message, log line or usage event here
// carries them.

#include "data/repositories/accounts_api.h"
#include "data/repositories/road_support.h"

#include "core/async/worker.h"
#include "core/json/json_read.h"
#include "core/json/json_write.h"
#include "core/l10n.h"
#include "core/tag_form.h"
#include "core/time/clock.h"
#include "core/time/iso8601.h"
#include "data/api_client.h"
#include "data/api_exception.h"
#include "data/cache/stats_cache.h"
#include "data/models/hub_health.h"
#include "data/models/tactical_slug.h"
#include "state/tactical_catalog.h"
#include "state/verified_accounts.h"

#include <QElapsedTimer>
#include <QPointer>

#include <algorithm>
#include <exception>

using road_support::pathSegment;
using road_support::requireObject;
using road_support::youngerThan;

namespace {

constexpr qint64 kLeadershipLifetimeMs = 300 * 1000;
constexpr qint64 kAttackHistoryLifetimeMs = 1800 * 1000;
constexpr int kAttackHistoryTeamSize = 5;

QString lowerText(json::Element obj, std::string_view key)
{
    return json::readText(obj, key).toLower();
}

// The normalised tags, without blanks and repeats, in ascending order.
QStringList normalizedSortedTags(const QStringList &tags)
{
    // Sorting and dropping repeats make the text built from the list depend on the set of tags
    // alone, which attackHistory needs for its key: b,a and a,b,a both end as a,b.
    QStringList out;
    for (const QString &t : tags) {
        if (t.trimmed().isEmpty())
            continue;
        // Repeats are looked for after normalising, so two spellings of one tag count as one.
        const QString tag = tag_form::request(t);
        if (!out.contains(tag))
            out.append(tag);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// A write's reply: blank (read as {"ok": true} by the client) or an object. A page turned into
// {"status": …}, or any other value, is no answer of the service and must not pass for an accepted write.
void requireWriteReply(const json::Document &reply)
{
    if (!reply.isNull())
        requireObject(reply);
}

// Samples are read tolerantly: one odd value never fails the reply. A reply that is no object with a
// "players" object fails with the unexpected-reply text: it must not be kept as "no history".
QMap<QString, QList<AttackSample>> attackHistoryFrom(const json::Document &reply)
{
    requireObject(reply);
    const json::Element root = reply.root();
    QMap<QString, QList<AttackSample>> out;
    const json::Value players = json::member(root, "players");
    if (!json::isObject(players))
        throw ApiException(road_support::unexpectedReplyMessage());
    simdjson::dom::object members;
    if (players->get_object().get(members) != simdjson::SUCCESS)
        return out;
    for (const auto field : members) {
        // A player whose value is no list is left out of the map, while one with an empty list
        // stays in it with no samples.
        if (!field.value.is_array())
            continue;
        QList<AttackSample> samples;
        for (const json::Element attack : json::objects(field.value))
            samples.append(AttackSample::fromJson(attack));
        out.insert(tag_form::request(json::toQString(field.key)), samples);
    }
    return out;
}

} // namespace

AccountsApi::AccountsApi(ApiClient &api) : m_api(api) {}

QCoro::Task<bool> AccountsApi::registerClanWars(QString clanTag)
{
    const QString path = QStringLiteral("/clans/") + pathSegment(tag_form::request(clanTag)) + QStringLiteral("/wars");
    const json::Document reply = co_await m_api.post(path);
    // Checked before the registration is read: isLeagueOnlyRegistration gives false for a value
    // that is no object, so a wrong reply would otherwise pass for a full registration.
    requireWriteReply(reply);
    co_return isLeagueOnlyRegistration(reply.root());
}

bool AccountsApi::isLeagueOnlyRegistration(json::Element reply)
{
    return reply.is_object() && lowerText(reply, "warLog") == QLatin1String("private") &&
           lowerText(reply, "scope") == QLatin1String("league");
}

QCoro::Task<void> AccountsApi::verifyAccount(QString playerTag, QString token)
{
    const QString tag = tag_form::request(playerTag);
    const QString path = QStringLiteral("/players/") + pathSegment(tag) + QStringLiteral("/verify");
    json::Ordered body;
    body["token"] = token.trimmed().toStdString();
    const json::Document reply = co_await m_api.post(path, std::move(body));

    const json::Element root = reply.root();
    QString proof;
    std::optional<QDateTime> expiresAt;
    // Both values stay unset for a reply that is no object, so the check below covers a wrong
    // shape, a missing proof and an expiry that does not parse with one failure.
    if (root.is_object()) {
        proof = json::readText(root, "proof");
        if (const json::Value expiry = json::member(root, "expiresAt"))
            expiresAt = iso8601::parse(json::toText(expiry));
    }
    if (proof.isEmpty() || !expiresAt)
        throw ApiException(QStringLiteral("Resposta inesperada da validação."));

    // The accounts' message names the failure, never the proof.
    std::optional<QString> storeFailure;
    // Only VerifiedAccountsError is turned into an ApiException, so that callers meet one kind of
    // failure for the request and for the storing; other exceptions pass unchanged. The text is
    // copied because the caught exception ends with its handler.
    try {
        co_await VerifiedAccounts::instance().upsert(tag, proof, *expiresAt);
    } catch (const VerifiedAccountsError &e) {
        storeFailure = QString::fromUtf8(e.what());
    }
    if (storeFailure)
        throw ApiException(*storeFailure);
}

QCoro::Task<void> AccountsApi::updatePlayerAttackInfo(QString army, QString baseStyle,
                                                          const VerifiedAccount &editor, QString playerTag,
                                                          QString warKey)
{
    // Copied before the first suspension: the caller's account may be gone when the reply comes.
    const QString editorTag = editor.tag;
    // QCoro tasks start running at the call, so this copy is made before the caller gets control
    // back, as long as it stays ahead of the first co_await.
    const QString editorProof = editor.proof;

    // An input that gives no slug stays an empty optional: the service gets "" for it, the catalog
    // gains nothing, and updateCachedAttackInfo receives the empty optional.
    const std::optional<QString> armySlug = tactical_slug::normalizeOrNull(army);
    const std::optional<QString> baseSlug = tactical_slug::normalizeOrNull(baseStyle);
    const QString key = tag_form::warKey(warKey);
    const QString tag = tag_form::bare(playerTag);
    // Without both the service has no record to save to, so nothing is sent nor changed here.
    if (key.isEmpty() || tag.isEmpty())
        throw ApiException(ApiClient::writeNotFoundText());

    const QString path = QStringLiteral("/wars/") + pathSegment(key) + QStringLiteral("/players/") +
                         pathSegment(tag) + QStringLiteral("/attack-info");
    json::Ordered body;
    body["army"] = armySlug.value_or(QString()).toStdString();
    body["baseStyle"] = baseSlug.value_or(QString()).toStdString();
    body["editorTag"] = editorTag.toStdString();
    body["editorProof"] = editorProof.toStdString();
    const json::Document reply = co_await m_api.put(path, std::move(body));
    // Nothing local changes unless the service has answered.
    requireWriteReply(reply);

    // These steps run one after the other and are not undone: when one throws, the service and the
    // earlier steps keep the change.
    if (armySlug)
        co_await TacticalCatalog::instance().addArmy(*armySlug);
    if (baseSlug)
        co_await TacticalCatalog::instance().addBaseStyle(*baseSlug);
    co_await StatsCacheManager::updateCachedAttackInfo(armySlug, baseSlug, tag, key);
}

QCoro::Task<bool> AccountsApi::isLeaderOrCoLeader(QString clanTag, QString playerTag)
{
    const QString clan = tag_form::request(clanTag);
    const QString player = tag_form::request(playerTag);
    const QString key = clan + QLatin1Char('|') + player;
    // The iterator is used only before the first co_await, because another call may change the
    // hash while this one waits.
    if (const auto it = m_leadership.constFind(key);
        it != m_leadership.constEnd() && youngerThan(it->at, kLeadershipLifetimeMs))
        co_return it->leader;

    // The object may be destroyed during the request. The QPointer then turns null, and the answer
    // is still returned but not stored.
    QPointer<AccountsApi> self(this);
    std::optional<bool> answer;
    try {
        const QString path = QStringLiteral("/clans/") + pathSegment(clan) + QStringLiteral("/leadership");
        ApiClient::Query query{{QStringLiteral("playerTag"), player}};
        const json::Document reply = co_await m_api.get(path, std::move(query));
        // A reply of another shape is a failure: "no" for this call, and not remembered.
        requireObject(reply);
        answer = json::toBool(json::member(reply.root(), "isLeaderOrCoLeader"), false);
    } catch (const ApiException &) {
        // An empty answer keeps a failure apart from a real "no": both give false, but only the
        // real one is stored. Exceptions other than ApiException leave the method.
        answer.reset();
    }
    if (!answer)
        co_return false;
    // The age counts from the reply, not from the request: an answer stored at 12:00:00 stops
    // being used at about 12:05:00. Calls that overlap before the first answer each send their own
    // request.
    if (self)
        m_leadership.insert(key, LeadershipEntry{Clock::current().now(), *answer});
    co_return *answer;
}

QCoro::Task<QSet<QString>> AccountsApi::cachedWarParticipants(QString clanTag,
                                                                  std::optional<QString> warKey)
{
    QSet<QString> tags;
    const std::optional<SharedRawRecords> records =
        co_await StatsCacheManager::getCachedClanWars(tag_form::request(clanTag));
    if (!records || !*records)
        co_return tags;
    for (const RawRecord &record : **records) {
        if (warKey && record.text("warKey") != *warKey)
            continue;
        // The set merges a player who took part in several wars into one tag.
        for (const RawLine &line : record.facts().players) {
            const QString tag = json::toQString(line.tag);
            if (!tag.trimmed().isEmpty())
                tags.insert(tag_form::request(tag));
        }
    }
    co_return tags;
}

QCoro::Task<QMap<QString, QList<AttackSample>>> AccountsApi::attackHistory(QStringList tags)
{
    const QString joined = normalizedSortedTags(tags).join(QLatin1Char(','));
    // With two normalised tags a and b the key is "5|a,b".
    const QString key = QString::number(kAttackHistoryTeamSize) + QLatin1Char('|') + joined;
    SharedTask<AttackHistory> data;
    if (const auto it = m_attackHistory.constFind(key);
        it != m_attackHistory.constEnd() && youngerThan(it->at, kAttackHistoryLifetimeMs)) {
        data = it->data;
    } else {
        // The entry stands before the request starts, so that a request failing at once finds it.
        const quint64 generation = ++m_attackHistoryGeneration;
        // The age counts from the start of the request. The generation marks the entry as this
        // request's, so that its end can tell it from a later one.
        m_attackHistory.insert(key, AttackHistoryEntry{Clock::current().now(), {}, generation});
        data = SharedTask<AttackHistory>(fetchAttackHistory(key, joined, generation));
        // fetchAttackHistory runs up to its first suspension before it returns. If it has failed
        // by then, its entry is already removed, and this lookup keeps the failed task from being
        // stored.
        if (const auto entry = m_attackHistory.find(key);
            entry != m_attackHistory.end() && entry->generation == generation)
            entry->data = data;
    }
    // The wait is on a local copy, because the entry may be removed or replaced in the meantime.
    co_return co_await data;
}

QCoro::Task<AccountsApi::AttackHistory>
AccountsApi::fetchAttackHistory(QString key, QString joinedTags, quint64 generation)
{
    QPointer<AccountsApi> self(this);
    AttackHistory history;
    std::exception_ptr failure;
    try {
        const QString path = QStringLiteral("/players/attack-history");
        ApiClient::Query query{{QStringLiteral("tags"), joinedTags},
                               {QStringLiteral("teamSize"), QString::number(kAttackHistoryTeamSize)}};
        const json::Document reply = co_await m_api.get(path, std::move(query));
        // Read on a worker: a history may hold many samples.
        const auto read = [reply] { return attackHistoryFrom(reply); };
        history = co_await worker::run(read);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // Only this request's entry goes: a newer one under the same key stays.
        if (self) {
            // Example: request 1 is still running when its entry passes 1800 s, and the next call
            // makes entry 2 under the same key. When request 1 then fails, 1 is not 2 and the
            // newer entry stays.
            const auto it = m_attackHistory.constFind(key);
            if (it != m_attackHistory.constEnd() && it->generation == generation)
                m_attackHistory.remove(key);
        }
        // Rethrown only after the entry is gone, so that a caller reacting to the failure by
        // asking again starts a new request.
        std::rethrow_exception(failure);
    }
    co_return history;
}

QCoro::Task<HubHealth> AccountsApi::health()
{
    QElapsedTimer stopwatch;
    stopwatch.start();
    std::optional<json::Document> reply;
    try {
        const QString path = QStringLiteral("/health");
        reply = co_await m_api.get(path);
    } catch (const ApiException &) {
        reply.reset();
    }
    const qint64 elapsedMs = stopwatch.elapsed();
    if (!reply)
        co_return HubHealth{false, elapsedMs};

    // An answer counts as healthy unless it says otherwise: a reply that is no object, or an
    // object without "status", leaves true. A status "up" is raised to "UP" and passes; "degraded"
    // gives false.
    bool ok = true;
    const json::Element root = reply->root();
    if (root.is_object()) {
        if (const json::Value status = json::member(root, "status")) {
            const QString word = json::toText(status).toUpper();
            ok = word == QLatin1String("UP") || word == QLatin1String("OK") ||
                 word == QLatin1String("HEALTHY");
        }
    }
    co_return HubHealth{ok, elapsedMs};
}
