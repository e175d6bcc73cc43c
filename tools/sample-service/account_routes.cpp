/*
 * Answers the account requests of the sample API from generated war data. A player's in-game token
 * is first traded for a random proof, which is kept in a process-wide hash; an attack edit must
 * then present that proof together with the tag it was issued for. Accepted edits go to LiveData,
 * while the leadership and history handlers only read. Tags are normalised on entry, because the
 * lookups below compare them exactly.
 */
#include "account_routes.h"

#include "clan_routes.h"
#include "live_data.h"
#include "router.h"
#include "sample_random.h"
#include "war_data.h"

#include <QDateTime>
#include <QHash>
#include <QRandomGenerator>
#include <QUrlQuery>

#include <algorithm>

namespace sample_service {

namespace {

constexpr qint64 kProofLifetimeSecs = 30LL * 24 * 3600;
// Compared with a strict "greater than": a war that ended 14 days ago can still be edited, one
// that ended 15 days ago cannot.
constexpr qint64 kLockedAfterDays = 14;
// Length of the tail of a war key; what stands before it is the clan tag without its "#".
constexpr int kWarKeyDigits = 10;
// Counts attacks per player, not wars.
constexpr qsizetype kHistoryLimit = 50;
constexpr std::size_t kTagMaxLength = 100;

struct IssuedProof {
    QString tag;
    QDateTime expiresAt; // UTC
};

// Proof text → what it proves. Only this process's proofs are valid.
QHash<QString, IssuedProof> &issuedProofs()
{
    // Created on first use and returned by reference, so that an insert in verify is seen by
    // attackInfo. Expired entries stay in the hash; the expiry is tested when a proof is used.
    static QHash<QString, IssuedProof> proofs;
    return proofs;
}

QString newProof()
{
    // The buffer starts uninitialised and is filled as six 32-bit words, so its size must stay a
    // multiple of 4. 24 bytes become 32 Base64 characters, which makes a proof 36 characters long
    // with its prefix.
    QByteArray bytes(24, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
    return QStringLiteral("vp1.") + QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding |
                                                                       QByteArray::OmitTrailingEquals));
}

// Builds an error body with a message to show and a fixed reason code that clients can test.
Response fail(int status, const char *message, const char *reason)
{
    return Response::json({{"message", message}, {"reason", reason}}, status);
}

Response unauthorized(const char *message, const char *reason)
{
    return fail(401, message, reason);
}

// The member's index in the clan, or -1.
qsizetype memberIndex(const WarData::Clan &clan, const QString &playerTag)
{
    for (size_t i = 0; i < clan.members.size(); ++i) {
        if (clan.members[i].tag == playerTag)
            return qsizetype(i);
    }
    return -1;
}

// The same ranks as the clan profile's member list: the first member leads, then max(1, n / 10)
// co-leaders.
bool leadsOrCoLeads(const WarData::Clan &clan, const QString &playerTag)
{
    const qsizetype index = memberIndex(clan, playerTag);
    if (index < 0)
        return false;
    // Rank follows from position alone. With 25 members there are 2 co-leaders, so indices 0 to 2
    // pass; with 5 members the minimum of 1 applies and indices 0 and 1 pass.
    const qsizetype coLeaders = std::max<qsizetype>(1, qsizetype(clan.members.size()) / 10);
    return index <= coLeaders;
}

// Treats a missing key and a value of another type alike, as nullopt. An empty string is still
// returned as a value, so callers test for that themselves.
std::optional<std::string> textMember(const Json &obj, const char *key)
{
    const auto it = obj.find(key);
    if (it == obj.end() || !it->is_string())
        return std::nullopt;
    return it->get<std::string>();
}

// Empty, or lower-case letters and digits in runs joined by single "-", at most kTagMaxLength long.
bool isSlug(const std::string &text)
{
    if (text.empty())
        return true;
    if (text.size() > kTagMaxLength || text.front() == '-' || text.back() == '-')
        return false;
    // Holds the character before c, which is how "a--b" fails at its second dash while
    // "super-hydra" passes. Dashes at either end were already refused above.
    char previous = 0;
    for (const char c : text) {
        const bool alnum = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (!alnum && (c != '-' || previous == '-'))
            return false;
        previous = c;
    }
    return true;
}

// Checks the player first, then that a token was sent, then that it is the right one; the first
// failure decides the reply.
Response verify(const Request &request, const PathParams &params)
{
    const QString tag = normalizeClanTag(params.value(QStringLiteral("tag")));
    if (!WarData::shared().clanOfPlayer(tag))
        return fail(404, "Jogador não encontrado", "PLAYER_NOT_FOUND");
    // The last argument turns off exceptions: malformed text yields a value that is not an object,
    // and so ends in the missingToken reply.
    const Json body =
        Json::parse(request.body.constData(), request.body.constData() + request.body.size(), nullptr, false);
    const std::optional<std::string> token = body.is_object() ? textMember(body, "token") : std::nullopt;
    if (!token || QString::fromStdString(*token).trimmed().isEmpty())
        return fail(400, "Informe o token do jogo.", "missingToken");
    // Compared as sent; the trim above only detects a blank token, so surrounding spaces lead to a
    // 403.
    if (QString::fromStdString(*token) != inGameToken(tag))
        return fail(403, "Token inválido para este jogador. Gere um novo nas configurações do jogo.",
                    "invalidToken");

    const QDateTime expiresAt = QDateTime::currentDateTimeUtc().addSecs(kProofLifetimeSecs);
    const QString proof = newProof();
    // Every successful call adds another proof. Earlier ones for the same player remain valid
    // until their own expiry.
    issuedProofs().insert(proof, IssuedProof{tag, expiresAt});
    return Response::json(
        {{"tag", tag.toStdString()},
         {"proof", proof.toStdString()},
         {"expiresAt", (expiresAt.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + u'Z').toStdString()}});
}

// Result of findWar; a null clan means that no war was found. The clan is only pointed to and
// belongs to WarData, while the record is held by value because findWar's own list ends with the
// call.
struct FoundWar {
    const WarData::Clan *clan = nullptr;
    QByteArray json;
    QDate endDay; // invalid for the current war
};

// Splits the key to find the clan, then searches that clan's records: "2PP" followed by ten
// characters leads to clan "#2PP". A key of ten characters or fewer has no room for a tag.
FoundWar findWar(const QString &warKey)
{
    if (warKey.size() <= kWarKeyDigits)
        return {};
    const WarData::Clan *clan = WarData::shared().find(u'#' + warKey.left(warKey.size() - kWarKeyDigits));
    if (!clan)
        return {};
    // A plain text search spares parsing each record, but relies on the JSON having no space
    // around the colon after "warKey".
    const QByteArray needle = "\"warKey\":\"" + warKey.toUtf8() + '"';
    const LiveData::Records records = LiveData::recordsOf(*clan, LiveData::shared().now());
    // The current war is returned with an invalid end day, which makes attackInfo skip its lock
    // test.
    if (records.current.contains(needle))
        return {clan, records.current, {}};
    for (const WarData::War &war : records.ended) {
        if (war.json.contains(needle))
            return {clan, war.json, war.day};
    }
    return {};
}

// The order of the checks decides which error a caller sees: body, presence of credentials, war,
// player, proof, age of the war, and last the editor's right to edit. Nothing is stored until all
// of them pass.
Response attackInfo(const Request &request, const PathParams &params)
{
    const QString warKey = params.value(QStringLiteral("warKey")).trimmed().toUpper();
    const QString playerTag = normalizeClanTag(params.value(QStringLiteral("playerTag")));
    const Json body =
        Json::parse(request.body.constData(), request.body.constData() + request.body.size(), nullptr, false);
    if (!body.is_object())
        return fail(400, "Corpo da requisição inválido.", "invalidBody");
    // Tags are kept and served to every reader: only slugs (or nothing) are taken.
    for (const char *key : {"army", "baseStyle"}) {
        // A missing key and null are accepted like an empty string; a number, or a text such as
        // "Root Rider", is refused.
        const auto it = body.find(key);
        if (it != body.end() && !it->is_null() && !(it->is_string() && isSlug(it->get_ref<const std::string &>())))
            return fail(400, "Corpo da requisição inválido.", "invalidBody");
    }

    const std::optional<std::string> editorTagText = textMember(body, "editorTag");
    const std::optional<std::string> editorProof = textMember(body, "editorProof");
    if (!editorTagText || !editorProof || QString::fromStdString(*editorTagText).trimmed().isEmpty() ||
        editorProof->empty())
        return unauthorized("Verifique sua conta para editar ataques.", "missingCredentials");
    const QString editorTag = normalizeClanTag(QString::fromStdString(*editorTagText));

    const FoundWar war = findWar(warKey);
    if (!war.clan)
        return Response::json({{"reason", "notFound"}}, 404);
    const Json record =
        Json::parse(war.json.constData(), war.json.constData() + war.json.size(), nullptr, false);
    // One pass answers both questions, whether the edited player is in the war and whether the
    // editor played it, so the loop can't stop at the first match.
    bool playerFound = false;
    bool editorPlayed = false;
    if (const auto players = record.find("players"); players != record.end() && players->is_array()) {
        for (const Json &line : *players) {
            const std::optional<std::string> t = line.is_object() ? textMember(line, "tag") : std::nullopt;
            if (!t)
                continue;
            const QString lineTag = QString::fromStdString(*t);
            playerFound = playerFound || lineTag == playerTag;
            editorPlayed = editorPlayed || lineTag == editorTag;
        }
    }
    if (!playerFound)
        return Response::json({{"reason", "notFound"}}, 404);

    // An unknown proof, one issued for another tag and an expired one all get the same reply. The
    // end test must come first, since the other two read through the iterator.
    const auto issued = issuedProofs().constFind(QString::fromStdString(*editorProof));
    if (issued == issuedProofs().constEnd() || issued->tag != editorTag ||
        issued->expiresAt <= QDateTime::currentDateTimeUtc())
        return unauthorized("Prova de verificação inválida ou expirada. Verifique a conta de novo.",
                            "invalidProof");
    if (war.endDay.isValid() && war.endDay.daysTo(QDateTime::currentDateTimeUtc().date()) > kLockedAfterDays)
        return unauthorized("Esta guerra está fechada para edição.", "locked");
    // Leadership is judged in the clan named by the war key, from the member order in WarData.
    if (!editorPlayed && !leadsOrCoLeads(*war.clan, editorTag))
        return unauthorized("Só quem jogou a guerra ou a liderança do clã pode editar este ataque.",
                            "notParticipant");

    const auto text = [&body](const char *key) {
        const auto it = body.find(key);
        return it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    // Missing, null and empty values all become nullopt here. A request that names only "army"
    // therefore passes nothing for "baseStyle" as well.
    const auto tagOf = [&text](const char *key) {
        std::string value = text(key);
        return value.empty() ? std::nullopt : std::optional<std::string>(std::move(value));
    };
    LiveData::shared().tagAttacks(warKey, playerTag, {tagOf("army"), tagOf("baseStyle")});
    return Response::json({{"ok", true},
                           {"warKey", warKey.toStdString()},
                           {"playerTag", playerTag.toStdString()},
                           {"army", text("army")},
                           {"baseStyle", text("baseStyle")},
                           {"editorTag", editorTag.toStdString()}});
}

// A player who isn't in the clan gets false rather than an error; only an unknown clan or a blank
// player tag fails.
Response leadership(const Request &request, const PathParams &params)
{
    const QString clanTag = normalizeClanTag(params.value(QStringLiteral("tag")));
    const WarData::Clan *clan = WarData::shared().find(clanTag);
    if (!clan)
        return fail(404, "Clã não encontrado", "CLAN_NOT_FOUND");
    const QUrlQuery query(request.query);
    // Full decoding turns "%23" back into the "#" of the tag.
    const QString player = query.queryItemValue(QStringLiteral("playerTag"), QUrl::FullyDecoded);
    if (player.trimmed().isEmpty())
        return fail(400, "Informe a tag do jogador.", "MISSING_PLAYER_TAG");
    return Response::json({{"isLeaderOrCoLeader", leadsOrCoLeads(*clan, normalizeClanTag(player))}});
}

// One attack as the win predictor reads it.
Json sampleOf(const Json &detail)
{
    // All five keys are written every time, with null for a value that is absent or not a number,
    // so readers can rely on their presence.
    Json out = Json::object();
    for (const char *key : {"stars", "destructionPercentage", "duration", "clanOrder", "clanAttackCount"}) {
        const auto it = detail.find(key);
        out[key] = it != detail.end() && it->is_number() ? *it : Json(nullptr);
    }
    return out;
}

// Collects one player's attacks from the clan's ended wars, in the order LiveData lists them.
// Without a teamSize, wars of every size count.
Json historyOf(const WarData::Clan &clan, const std::string &tag, std::optional<int> teamSize)
{
    Json attacks = Json::array();
    for (const WarData::War &war : LiveData::recordsOf(clan, LiveData::shared().now()).ended) {
        // Stops before parsing further wars once the list is full. The test in the inner loop
        // handles a war that crosses the limit: with 49 collected and two attacks in the record,
        // only the first is taken.
        if (qsizetype(attacks.size()) >= kHistoryLimit)
            break;
        const Json record =
            Json::parse(war.json.constData(), war.json.constData() + war.json.size(), nullptr, false);
        if (teamSize) {
            const auto size = record.find("teamSize");
            if (size == record.end() || !size->is_number_integer() || size->get<int>() != *teamSize)
                continue;
        }
        const auto players = record.find("players");
        if (players == record.end() || !players->is_array())
            continue;
        for (const Json &line : *players) {
            // A line without a tag gives nullopt, which never equals the wanted tag, so it is
            // skipped too.
            if (!line.is_object() || textMember(line, "tag") != tag)
                continue;
            const auto details = line.find("attackDetails");
            if (details == line.end() || !details->is_array())
                break;
            for (const Json &detail : *details) {
                if (detail.is_object() && qsizetype(attacks.size()) < kHistoryLimit)
                    attacks.push_back(sampleOf(detail));
            }
            break;
        }
    }
    return attacks;
}

Response attackHistory(const Request &request, const PathParams &)
{
    const QUrlQuery query(request.query);
    std::optional<int> teamSize;
    // Leaving the parameter out means no filter, but an empty "teamSize=" is present, fails to
    // parse and is answered with 400.
    if (query.hasQueryItem(QStringLiteral("teamSize"))) {
        bool ok = false;
        const int size = query.queryItemValue(QStringLiteral("teamSize")).toInt(&ok);
        if (!ok || size < 1)
            return fail(400, "Tamanho de equipe inválido.", "INVALID_TEAM_SIZE");
        teamSize = size;
    }
    Json players = Json::object();
    const QStringList tags =
        query.queryItemValue(QStringLiteral("tags"), QUrl::FullyDecoded).split(u',', Qt::SkipEmptyParts);
    for (const QString &raw : tags) {
        const QString tag = normalizeClanTag(raw);
        // Duplicates are recognised after normalising, so each player is read once. A known player
        // with no matching attack still appears, with an empty list.
        const WarData::Clan *clan = WarData::shared().clanOfPlayer(tag);
        if (!clan || players.contains(tag.toStdString()))
            continue;
        players[tag.toStdString()] = historyOf(*clan, tag.toStdString(), teamSize);
    }
    return Response::json({{"players", players}});
}

} // namespace

QString inGameToken(const QString &playerTag)
{
    const quint64 hash = fnv1a("tarvok-token|" + playerTag.toUtf8());
    // Padding to 16 digits keeps leading zeros, so the token is always the upper half of the hash:
    // 0xabc becomes "0000000000000abc" and gives "00000000".
    return QStringLiteral("%1").arg(hash, 16, 16, QLatin1Char('0')).left(8);
}

// The order noted below also holds across the registration functions: whichever one adds the
// "{tag}" pattern has to run after this one.
void registerAccountRoutes(Router &router)
{
    router.add("POST", QStringLiteral("/api/players/{tag}/verify"), verify);
    router.add("PUT", QStringLiteral("/api/wars/{warKey}/players/{playerTag}/attack-info"), attackInfo);
    router.add("GET", QStringLiteral("/api/clans/{tag}/leadership"), leadership);
    // Before "/api/players/{tag}", which would take "attack-history" for a tag.
    router.add("GET", QStringLiteral("/api/players/attack-history"), attackHistory);
}

} // namespace sample_service
