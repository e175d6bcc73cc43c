/*
 * Reads player, clan and search replies into plain values and writes the two profiles as flat
 * JSON. Each profile reader rejects a reply that is no object, fills the plain fields, then picks
 * its pictures in two steps: pictureObject chooses the object to look in, pickPicture the URL.
 * Failure at either step drops the whole profile, while a missing clan or league only leaves its
 * fields at their defaults.
 */
#include "data/models/profiles.h"

#include "core/json/json_read.h"
#include "core/l10n.h"

#include <initializer_list>
#include <string_view>

namespace {

// A picture URL, or the mark that the reply holds a picture entry of the wrong kind.
struct Picture {
    bool unreadable = false;
    // Empty with unreadable false means that no picture was sent, which is no error.
    std::optional<QString> url;
};

// An absent obj gives an absent value, so callers can read fields of a clan or league that was not
// sent without testing first.
json::Value memberOf(const json::Value &obj, std::string_view key)
{
    return obj ? json::member(*obj, key) : json::Value();
}

// The first of the keys present in the picture object, else the fallback URL; a chosen value must
// be text.
Picture pickPicture(const json::Value &pictures, std::initializer_list<std::string_view> keys,
                    const json::Value &fallback)
{
    // The first key present settles the choice whatever its kind: a number under "large" makes the
    // result unreadable even if "medium" holds a text.
    json::Value chosen = pictures ? json::member(*pictures, keys) : json::Value();
    if (!chosen)
        chosen = fallback;
    if (!chosen)
        return {};
    if (!json::isString(chosen))
        return {true, std::nullopt};
    return {false, json::textForm(*chosen)};
}

// `primary` when it is an object, else `secondary`, which must then be an object when present.
std::optional<json::Value> pictureObject(const json::Value &primary, const json::Value &secondary)
{
    if (json::isObject(primary))
        return primary;
    if (secondary && !json::isObject(secondary))
        return std::nullopt;
    // An empty outer optional means failure; a filled one may still hold an absent value, which
    // pickPicture answers with the fallback URL.
    return secondary;
}

json::Ordered urlOrNull(const std::optional<QString> &url)
{
    return url ? json::Ordered(json::toStd(*url)) : json::Ordered(nullptr);
}

} // namespace

std::optional<PlayerProfile> PlayerProfile::fromJson(json::Element reply)
{
    if (!reply.is_object())
        return std::nullopt;
    PlayerProfile p;
    p.tag = json::readText(reply, "tag");
    p.name = json::readText(reply, "name");
    p.townHallLevel = json::readInt(reply, "townHallLevel");
    p.expLevel = json::readInt(reply, "expLevel");
    p.trophies = json::readInt(reply, "trophies");
    p.bestTrophies = json::readInt(reply, "bestTrophies");
    p.warStars = json::readInt(reply, "warStars");
    p.role = json::readText(reply, "role");
    p.donations = json::readInt(reply, "donations");
    p.donationsReceived = json::readInt(reply, "donationsReceived");

    json::Value clan = json::member(reply, "clan");
    // A clan that is no object counts as no clan, so the lookups below give empty texts, level 0
    // and no badge.
    if (!json::isObject(clan))
        clan.reset();
    p.clanTag = json::toText(memberOf(clan, "tag"));
    p.clanName = json::toText(memberOf(clan, "name"));
    p.clanLevel = json::toInt(memberOf(clan, "clanLevel"));
    const auto badges = pictureObject(memberOf(clan, "badgeUrls"), memberOf(clan, "iconUrls"));
    if (!badges)
        return std::nullopt;
    const Picture badge = pickPicture(*badges, {"large", "medium", "small"}, memberOf(clan, "badgeUrl"));
    if (badge.unreadable)
        return std::nullopt;
    p.clanBadgeUrl = badge.url;

    json::Value league;
    // Only an object ends the search, so a text under "league" does not hide an object under
    // "leagueTier". With none found, name and icon stay empty.
    for (const std::string_view key : {"league", "leagueTier", "leagueInfo"}) {
        const json::Value candidate = json::member(reply, key);
        if (json::isObject(candidate)) {
            league = candidate;
            break;
        }
    }
    p.leagueName = json::toText(memberOf(league, "name"));
    const auto icons = pictureObject(memberOf(league, "iconUrls"), memberOf(league, "icons"));
    if (!icons)
        return std::nullopt;
    const Picture icon = pickPicture(*icons, {"large", "medium", "small"}, memberOf(league, "iconUrl"));
    if (icon.unreadable)
        return std::nullopt;
    p.leagueIconUrl = icon.url;
    return p;
}

// Puts the clan and league fields beside the player's own. fromJson looks for them in nested
// objects, so it cannot read this form back in full.
json::Ordered PlayerProfile::toJson() const
{
    json::Ordered o = json::Ordered::object();
    o["tag"] = json::toStd(tag);
    o["name"] = json::toStd(name);
    o["townHallLevel"] = townHallLevel;
    o["expLevel"] = expLevel;
    o["trophies"] = trophies;
    o["bestTrophies"] = bestTrophies;
    o["warStars"] = warStars;
    o["role"] = json::toStd(role);
    o["donations"] = donations;
    o["donationsReceived"] = donationsReceived;
    o["clanTag"] = json::toStd(clanTag);
    o["clanName"] = json::toStd(clanName);
    o["clanLevel"] = clanLevel;
    o["clanBadgeUrl"] = urlOrNull(clanBadgeUrl);
    o["leagueName"] = json::toStd(leagueName);
    o["leagueIconUrl"] = urlOrNull(leagueIconUrl);
    return o;
}

// Compares the service's exact spelling, in which "admin" is the role shown as Elder. An empty
// role stays empty.
QString PlayerProfile::roleLabel() const
{
    if (role == QLatin1String("leader"))
        return L10n::tr("Líder", "Leader", "Líder");
    if (role == QLatin1String("coLeader"))
        return L10n::tr("Co-líder", "Co-leader", "Colíder");
    if (role == QLatin1String("admin"))
        return L10n::tr("Ancião", "Elder", "Veterano");
    if (role == QLatin1String("member"))
        return L10n::tr("Membro", "Member", "Miembro");
    return role;
}

// The badge objects lie at the top level here. The league icon is chosen without pickPicture,
// which would report a value of the wrong kind as a failure.
std::optional<ClanProfile> ClanProfile::fromJson(json::Element reply)
{
    if (!reply.is_object())
        return std::nullopt;
    ClanProfile c;
    c.tag = json::readText(reply, "tag");
    c.name = json::readText(reply, "name");
    c.clanLevel = json::readInt(reply, "clanLevel");
    c.members = json::readInt(reply, "members");
    c.warWins = json::readInt(reply, "warWins");
    c.warWinStreak = json::readInt(reply, "warWinStreak");

    json::Value warLeague = json::member(reply, "warLeague");
    if (!json::isObject(warLeague))
        warLeague.reset();
    c.warLeagueName = json::toText(memberOf(warLeague, "name"));
    c.warLeagueId = json::toInt(memberOf(warLeague, "id"));

    const auto badges = pictureObject(json::member(reply, "badgeUrls"), json::member(reply, "iconUrls"));
    if (!badges)
        return std::nullopt;
    const Picture badge = pickPicture(*badges, {"large", "medium", "small"}, json::member(reply, "badgeUrl"));
    if (badge.unreadable)
        return std::nullopt;
    c.badgeUrl = badge.url;

    // The league icon never makes the reply unreadable: anything but a non-empty text gives none.
    json::Value leagueIcons = memberOf(warLeague, "iconUrls");
    if (!json::isObject(leagueIcons))
        leagueIcons.reset();
    json::Value icon = leagueIcons ? json::member(*leagueIcons, {"small", "medium", "tiny"}) : json::Value();
    if (!icon)
        icon = json::member(reply, "warLeagueIconUrl");
    // A chosen entry that is no text ends here with no URL; neither the next size nor the flat
    // field is tried.
    if (json::isString(icon)) {
        const QString url = json::textForm(*icon);
        if (!url.isEmpty())
            c.warLeagueIconUrl = url;
    }

    // A text such as "true" leaves the field empty, keeping unknown apart from false. The is_bool
    // test must come first, as value_unsafe checks nothing.
    if (const json::Value warLog = json::member(reply, "isWarLogPublic"); warLog && warLog->is_bool())
        c.isWarLogPublic = bool(warLog->get_bool().value_unsafe());
    return c;
}

json::Ordered ClanProfile::toJson() const
{
    json::Ordered o = json::Ordered::object();
    o["tag"] = json::toStd(tag);
    o["name"] = json::toStd(name);
    o["clanLevel"] = clanLevel;
    o["members"] = members;
    o["warWins"] = warWins;
    o["warWinStreak"] = warWinStreak;
    o["warLeagueName"] = json::toStd(warLeagueName);
    o["warLeagueId"] = warLeagueId;
    o["warLeagueIconUrl"] = urlOrNull(warLeagueIconUrl);
    o["isWarLogPublic"] = isWarLogPublic ? json::Ordered(*isWarLogPublic) : json::Ordered(nullptr);
    o["badgeUrl"] = urlOrNull(badgeUrl);
    return o;
}

SearchHit SearchHit::fromClanJson(json::Element hit)
{
    SearchHit h;
    h.tag = json::readText(hit, "tag");
    h.name = json::readText(hit, "name");
    return h;
}

// A bad level loses the whole hit instead of reading as 0, so the caller can tell it from a level
// that was not sent.
std::optional<SearchHit> SearchHit::fromPlayerJson(json::Element hit)
{
    SearchHit h;
    h.tag = json::readText(hit, "tag");
    h.name = json::readText(hit, "name");
    h.clanName = json::readText(hit, "clanName");
    const json::Value level = json::member(hit, "townhallLevel");
    if (level) {
        // Stricter than readInt, which also takes texts: a level sent as "15" is refused.
        if (!json::isNumber(level))
            return std::nullopt;
        h.townhallLevel = json::toInt(level);
    }
    return h;
}
