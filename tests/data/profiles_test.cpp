/*
 * Feeds small JSON replies to the readers for player profiles, clan profiles and search hits, then
 * checks the fields, the fallbacks and the JSON written back. Apart from the role label test, each
 * test passes raw text through parse() and hands the root element to a static reader. Those that
 * return an optional use an empty one for a reply they reject, while missing fields become empty
 * text, 0 or an absent value. Two pieces of state outlive a test: the documents held by parse()
 * and the language set in L10n.
 */
#include "core/json/json_document.h"
#include "core/json/json_write.h"
#include "core/l10n.h"
#include "data/engines/player_metrics.h"
#include "data/models/profiles.h"
#include "data/repositories/stats_repository.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace profiles_test {

namespace {

// Parsed documents stay alive for the whole test, so their elements may be read at any time.
json::Element parse(std::string_view text)
{
    // Static, so the list is shared by all tests in the process and grows with each call; it is
    // not cleared between them.
    static std::vector<json::Document> keep;
    auto d = json::Document::parse(text);
    EXPECT_TRUE(d.has_value()) << text;
    // EXPECT_TRUE records a failed parse but does not stop, so a default document is stored
    // instead. That keeps back() valid and lets the caller's own checks run.
    keep.push_back(d.value_or(json::Document()));
    return keep.back().root();
}

// Returns the keys in iteration order, so comparing the result with a list checks their sequence
// as well as their presence.
std::vector<std::string> keysOf(const json::Ordered &o)
{
    // Explicit iterators are needed because a range-based loop over the JSON object would give the
    // values without their keys.
    std::vector<std::string> keys;
    for (auto it = o.begin(); it != o.end(); ++it)
        keys.push_back(it.key());
    return keys;
}

// The numbers all differ, so two swapped fields cannot pass unnoticed. The clan badge offers a
// large picture and the league icon does not, which covers both the first choice and the fallback.
const char kFullPlayer[] = R"({"tag":"#9UCGL8QV2","name":"Lalo BR","townHallLevel":16,"expLevel":241,
  "trophies":5120,"bestTrophies":5630,"warStars":1480,"role":"coLeader","donations":1830,
  "donationsReceived":940,
  "clan":{"tag":"#2PQ8","name":"Tropa do Trovão","clanLevel":22,
          "badgeUrls":{"small":"https://a/s.png","medium":"https://a/m.png","large":"https://a/l.png"}},
  "league":{"id":29000022,"name":"Legend League",
            "iconUrls":{"small":"https://a/ls.png","tiny":"https://a/lt.png","medium":"https://a/lm.png"}}})";

} // namespace

TEST(PlayerProfileTest, ReadsEveryFieldOfTheNestedReply)
{
    const auto p = PlayerProfile::fromJson(parse(kFullPlayer));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->tag, QStringLiteral("#9UCGL8QV2"));
    EXPECT_EQ(p->name, QStringLiteral("Lalo BR"));
    EXPECT_EQ(p->townHallLevel, 16);
    EXPECT_EQ(p->expLevel, 241);
    EXPECT_EQ(p->trophies, 5120);
    EXPECT_EQ(p->bestTrophies, 5630);
    EXPECT_EQ(p->warStars, 1480);
    EXPECT_EQ(p->role, QStringLiteral("coLeader"));
    EXPECT_EQ(p->donations, 1830);
    EXPECT_EQ(p->donationsReceived, 940);
    EXPECT_EQ(p->clanTag, QStringLiteral("#2PQ8"));
    EXPECT_EQ(p->clanName, QStringLiteral("Tropa do Trovão"));
    EXPECT_EQ(p->clanLevel, 22);
    // All three badge sizes are in the reply and the large one is taken, although small and medium
    // come before it.
    EXPECT_EQ(p->clanBadgeUrl, QStringLiteral("https://a/l.png"));
    EXPECT_EQ(p->leagueName, QStringLiteral("Legend League"));
    // No "large" icon: the medium one.
    EXPECT_EQ(p->leagueIconUrl, QStringLiteral("https://a/lm.png"));
}

TEST(PlayerProfileTest, FlatJsonHasTheKeysInOrderWithAbsentUrlsAsNull)
{
    auto p = PlayerProfile::fromJson(parse(kFullPlayer));
    ASSERT_TRUE(p);
    // The sample does supply an icon, so it is removed here to show how toJson() writes an absent
    // URL: the key stays in its place with the value null.
    p->leagueIconUrl.reset();
    const json::Ordered o = p->toJson();
    EXPECT_EQ(keysOf(o), (std::vector<std::string>{"tag", "name", "townHallLevel", "expLevel", "trophies",
                                                   "bestTrophies", "warStars", "role", "donations",
                                                   "donationsReceived", "clanTag", "clanName", "clanLevel",
                                                   "clanBadgeUrl", "leagueName", "leagueIconUrl"}));
    EXPECT_EQ(o["clanBadgeUrl"], "https://a/l.png");
    EXPECT_TRUE(o["leagueIconUrl"].is_null());
    EXPECT_EQ(o["townHallLevel"], 16);
}

TEST(PlayerProfileTest, PlayerInNoClanReadsEmptyClanAndNoBadgeSoTheClanNameIsEmpty)
{
    // The clan is text instead of an object. That does not make the reply unreadable; the clan
    // fields just stay at their empty values.
    const auto p = PlayerProfile::fromJson(parse(R"({"tag":"#P","name":"Solo","clan":"none"})"));
    ASSERT_TRUE(p);
    // Qt treats a null and an empty QString as equal, so these checks ask for empty text and do
    // not tell the two apart.
    EXPECT_EQ(p->clanTag, QString());
    EXPECT_EQ(p->clanName, QString());
    EXPECT_EQ(p->clanLevel, 0);
    EXPECT_FALSE(p->clanBadgeUrl);
    // The profile has a name, so its clan name counts even when empty, and the text passed as the
    // second argument is not used.
    EXPECT_EQ(player_metrics::currentClanName(p, QStringLiteral("Summary clan")), QString());
}

// Whether the fallback is used depends on the player's own name, not on the clan's: the same clan
// "Iron Legion" is ignored without a player name and returned once the name "Kiko" is there.
TEST(PlayerProfileTest, CurrentClanNameFallsBackWithoutAProfileName)
{
    EXPECT_EQ(player_metrics::currentClanName(std::nullopt, QStringLiteral("Fallback")),
              QStringLiteral("Fallback"));
    const auto nameless = PlayerProfile::fromJson(parse(R"({"clan":{"name":"Iron Legion"}})"));
    ASSERT_TRUE(nameless);
    EXPECT_EQ(player_metrics::currentClanName(nameless, QStringLiteral("Fallback")),
              QStringLiteral("Fallback"));
    const auto named = PlayerProfile::fromJson(parse(R"({"name":"Kiko","clan":{"name":"Iron Legion"}})"));
    EXPECT_EQ(player_metrics::currentClanName(named, QStringLiteral("Fallback")),
              QStringLiteral("Iron Legion"));
}

TEST(PlayerProfileTest, PicturesAndLeagueComeFromTheirFallbacks)
{
    struct Case {
        const char *name;
        const char *reply;
        // For badge and icon, nullopt means that the reader must find no picture at all.
        std::optional<QString> badge;
        QString league;
        std::optional<QString> icon;
    };
    // Each reply leaves out or spoils the preferred source so that the next one has to be used.
    // For example, a null large badge is skipped and the small one "s" is taken.
    const std::vector<Case> cases = {
        {"league under leagueTier",
         R"({"leagueTier":{"name":"Titan League I","iconUrls":{"large":"L","small":"S"}}})", std::nullopt,
         "Titan League I", QStringLiteral("L")},
        {"a league that is no object is passed over",
         R"({"league":"Gold","leagueInfo":{"name":"Gold League II","iconUrl":"U"}})", std::nullopt,
         "Gold League II", QStringLiteral("U")},
        {"league icons under icons", R"({"league":{"name":"Silver","icons":{"small":"s"}}})", std::nullopt,
         "Silver", QStringLiteral("s")},
        {"badge under iconUrls when badgeUrls is no object",
         R"({"clan":{"badgeUrls":"x","iconUrls":{"medium":"m","small":"s"}}})", QStringLiteral("m"), "",
         std::nullopt},
        {"badge from badgeUrl", R"({"clan":{"badgeUrl":"b"}})", QStringLiteral("b"), "", std::nullopt},
        {"a null picture counts as missing", R"({"clan":{"badgeUrls":{"large":null,"small":"s"}}})",
         QStringLiteral("s"), "", std::nullopt},
    };
    for (const Case &c : cases) {
        const auto p = PlayerProfile::fromJson(parse(c.reply));
        ASSERT_TRUE(p) << c.name;
        EXPECT_EQ(p->clanBadgeUrl, c.badge) << c.name;
        EXPECT_EQ(p->leagueName, c.league) << c.name;
        EXPECT_EQ(p->leagueIconUrl, c.icon) << c.name;
    }
}

// A container such as badgeUrls that is plain text can be passed over for the next source, but a
// picture entry that is a number, an object or a boolean rejects the whole reply, even though the
// name is readable.
TEST(PlayerProfileTest, PictureEntryOfTheWrongKindMakesTheReplyUnreadable)
{
    const char *const replies[] = {
        R"({"name":"A","clan":{"iconUrls":"https://a/b.png"}})",
        R"({"name":"A","clan":{"badgeUrls":{"large":42}}})",
        R"({"name":"A","clan":{"badgeUrl":{"url":"x"}}})",
        R"({"name":"A","league":{"icons":["x"]}})",
        R"({"name":"A","league":{"iconUrls":{"medium":true}}})",
        R"([{"name":"A"}])",
    };
    for (const char *reply : replies)
        EXPECT_FALSE(PlayerProfile::fromJson(parse(reply))) << reply;
}

TEST(PlayerProfileTest, FieldsFollowTheTolerantReadingRules)
{
    struct Case {
        const char *value;
        qint64 level;
    };
    // Text is read as a number where possible and fractions are cut off, so "12.5" and 12.9 both
    // give 12. Text without a number, null and true give 0, and the reply is still accepted.
    const std::vector<Case> cases = {{R"("14")", 14}, {R"("abc")", 0}, {R"("12.5")", 12},
                                     {"12.9", 12},    {"null", 0},     {"true", 0}};
    for (const Case &c : cases) {
        // The value is pasted in as raw JSON, so the quotes in the table matter: "14" with quotes
        // tests text, 12.9 without them tests a number.
        const std::string reply = std::string(R"({"townHallLevel":)") + c.value + "}";
        const auto p = PlayerProfile::fromJson(parse(reply));
        ASSERT_TRUE(p) << reply;
        EXPECT_EQ(p->townHallLevel, c.level) << reply;
    }
    // The tolerance also works the other way: a number in a text field becomes its digits, and the
    // missing role becomes empty text.
    const auto p = PlayerProfile::fromJson(parse(R"({"tag":12345,"name":"Zé"})"));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->tag, QStringLiteral("12345"));
    EXPECT_EQ(p->role, QString());
}

TEST(PlayerProfileTest, RoleLabelIsInTheUserLanguageAndUnknownRolesStayAsSent)
{
    struct Case {
        const char *role;
        const char *pt;
        const char *en;
        const char *es;
    };
    // The role sent as "admin" is the one shown as Elder. The word "elder" itself is not a known
    // role and so comes back unchanged in all three languages.
    const std::vector<Case> cases = {
        {"leader", "Líder", "Leader", "Líder"},   {"coLeader", "Co-líder", "Co-leader", "Colíder"},
        {"admin", "Ancião", "Elder", "Veterano"}, {"member", "Membro", "Member", "Miembro"},
        {"elder", "elder", "elder", "elder"},
    };
    PlayerProfile p;
    for (const Case &c : cases) {
        p.role = QString::fromUtf8(c.role);
        // roleLabel() looks up the language when it is called, so one unchanged profile gives a
        // different text after each setLang().
        L10n::setLang(QStringLiteral("pt"));
        EXPECT_EQ(p.roleLabel(), QString::fromUtf8(c.pt));
        L10n::setLang(QStringLiteral("en"));
        EXPECT_EQ(p.roleLabel(), QString::fromUtf8(c.en));
        L10n::setLang(QStringLiteral("es"));
        EXPECT_EQ(p.roleLabel(), QString::fromUtf8(c.es));
    }
    // The language is shared by the whole process, so Spanish from the last pass must not stay set
    // for later tests. The checks above do not abort, so this line is reached even when one fails.
    L10n::setLang(QStringLiteral("pt"));
}

TEST(ClanProfileTest, ReadsTheReplyAndWritesTheKeysInOrder)
{
    // The clan level is sent as the text "22" to show that clan numbers are read with the same
    // tolerance as player numbers.
    const auto c = ClanProfile::fromJson(parse(R"({"tag":"#2PQ8","name":"Tropa do Trovão","clanLevel":"22",
      "members":41,"warWins":512,"warWinStreak":7,"isWarLogPublic":false,
      "warLeague":{"id":48000015,"name":"Master League I",
                   "iconUrls":{"medium":"https://a/wm.png","small":"https://a/ws.png"}},
      "badgeUrls":{"small":"https://a/s.png","large":"https://a/l.png"}})"));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->tag, QStringLiteral("#2PQ8"));
    EXPECT_EQ(c->clanLevel, 22);
    EXPECT_EQ(c->members, 41);
    EXPECT_EQ(c->warWins, 512);
    EXPECT_EQ(c->warWinStreak, 7);
    EXPECT_EQ(c->warLeagueName, QStringLiteral("Master League I"));
    EXPECT_EQ(c->warLeagueId, 48000015);
    // The league icon prefers the small picture, the badge the large one.
    EXPECT_EQ(c->warLeagueIconUrl, QStringLiteral("https://a/ws.png"));
    EXPECT_EQ(c->badgeUrl, QStringLiteral("https://a/l.png"));
    // The field is an optional bool, and an empty optional does not equal false. This therefore
    // proves that the value was read, not that it was missing.
    EXPECT_EQ(c->isWarLogPublic, false);

    const json::Ordered o = c->toJson();
    EXPECT_EQ(keysOf(o), (std::vector<std::string>{"tag", "name", "clanLevel", "members", "warWins",
                                                   "warWinStreak", "warLeagueName", "warLeagueId",
                                                   "warLeagueIconUrl", "isWarLogPublic", "badgeUrl"}));
    // A private war log is written as false and must not turn into null.
    EXPECT_EQ(o["isWarLogPublic"], false);
}

TEST(ClanProfileTest, WarLeagueIconAndWarLogFollowTheirOwnRules)
{
    struct Case {
        const char *name;
        const char *reply;
        std::optional<QString> icon;
        std::optional<bool> warLog;
    };
    // The icon is more lenient than a badge: a picture that is a number or empty text gives no
    // icon and the reply stays readable. The war log flag is stricter and accepts only a JSON
    // boolean, so "true" and 1 leave it unset.
    const std::vector<Case> cases = {
        {"only tiny", R"({"warLeague":{"iconUrls":{"tiny":"t"}},"isWarLogPublic":true})", QStringLiteral("t"),
         true},
        {"empty icon text gives none", R"({"warLeague":{"iconUrls":{"small":""}}})", std::nullopt,
         std::nullopt},
        {"an icon of another kind gives none", R"({"warLeague":{"iconUrls":{"small":7}}})", std::nullopt,
         std::nullopt},
        {"icon object of another kind falls back to warLeagueIconUrl",
         R"({"warLeague":{"iconUrls":"x"},"warLeagueIconUrl":"f"})", QStringLiteral("f"), std::nullopt},
        {"war log as text", R"({"isWarLogPublic":"true"})", std::nullopt, std::nullopt},
        {"war log as number", R"({"isWarLogPublic":1})", std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        const auto p = ClanProfile::fromJson(parse(c.reply));
        ASSERT_TRUE(p) << c.name;
        EXPECT_EQ(p->warLeagueIconUrl, c.icon) << c.name;
        EXPECT_EQ(p->isWarLogPublic, c.warLog) << c.name;
    }
}

// A clan reply has its badge keys at the top level, but the kind rules are those of the clan
// object inside a player reply.
TEST(ClanProfileTest, BadgeEntryOfTheWrongKindMakesTheReplyUnreadable)
{
    EXPECT_FALSE(ClanProfile::fromJson(parse(R"({"name":"A","iconUrls":5})")));
    EXPECT_FALSE(ClanProfile::fromJson(parse(R"({"name":"A","badgeUrls":{"large":[]}})")));
    EXPECT_FALSE(ClanProfile::fromJson(parse(R"({"name":"A","badgeUrl":3})")));
    // Text in badgeUrls is passed over because iconUrls can still supply the badge, here its only
    // size, small.
    const auto fallback = ClanProfile::fromJson(parse(R"({"badgeUrls":"no","iconUrls":{"small":"s"}})"));
    ASSERT_TRUE(fallback);
    EXPECT_EQ(fallback->badgeUrl, QStringLiteral("s"));
}

TEST(SearchHitTest, ClanHitHasNoClanNameAndNoLevel)
{
    // The reply carries a clan name and a level on purpose: both must be ignored for a clan hit.
    const SearchHit h =
        SearchHit::fromClanJson(parse(R"({"tag":"#2PQ8","name":"Tropa","clanName":"x","townhallLevel":15})"));
    EXPECT_EQ(h, (SearchHit{QStringLiteral("#2PQ8"), QStringLiteral("Tropa"), QString(), 0}));
}

// Unlike the player profile, which reads a level sent as text, a search hit with text or a boolean
// in this field is rejected as a whole.
TEST(SearchHitTest, PlayerHitReadsTheLowerCaseLevelStrictly)
{
    struct Case {
        const char *reply;
        std::optional<qint64> level; // none: the read fails
    };
    // A missing or null level gives 0 and 14.7 gives 14. The spelling with a capital H is a
    // different key, so its 15 is not seen and the level is 0.
    const std::vector<Case> cases = {
        {R"({"tag":"#A","name":"Ana","clanName":"Iron Legion","townhallLevel":15})", 15},
        {R"({"tag":"#A","name":"Ana","townhallLevel":14.7})", 14},
        {R"({"tag":"#A","name":"Ana"})", 0},
        {R"({"tag":"#A","name":"Ana","townhallLevel":null})", 0},
        {R"({"tag":"#A","name":"Ana","townHallLevel":15})", 0},
        {R"({"tag":"#A","name":"Ana","townhallLevel":"15"})", std::nullopt},
        {R"({"tag":"#A","name":"Ana","townhallLevel":true})", std::nullopt},
    };
    for (const Case &c : cases) {
        const auto h = SearchHit::fromPlayerJson(parse(c.reply));
        // Compares success with expected success first, so that the level is dereferenced below
        // only when both optionals hold a value.
        ASSERT_EQ(h.has_value(), c.level.has_value()) << c.reply;
        if (h) {
            EXPECT_EQ(h->townhallLevel, *c.level) << c.reply;
            EXPECT_EQ(h->tag, QStringLiteral("#A"));
            EXPECT_EQ(h->name, QStringLiteral("Ana"));
        }
    }
    const auto withClan = SearchHit::fromPlayerJson(parse(R"({"tag":"#A","clanName":"Iron Legion"})"));
    ASSERT_TRUE(withClan);
    EXPECT_EQ(withClan->clanName, QStringLiteral("Iron Legion"));
}

} // namespace profiles_test
