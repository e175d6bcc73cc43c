/*
 * Reads the service's replies about upcoming matches, news, community rankings and badges into
 * plain values. Most members are read tolerantly, with a default for what is absent; the ratings,
 * logo and stream lists of a match are strict, and a wrong kind there throws ApiException through
 * listFrom to the caller. A reply whose outermost kind is wrong does not throw but gives an empty
 * list, an empty value or nullopt. List readings are capped by limits, so an oversized reply
 * cannot grow the result without bound. Match and news times are turned into local time, those of
 * the community data into UTC.
 */
#include "data/models/schedule.h"

#include "core/json/json_read.h"
#include "core/l10n.h"
#include "core/tag_form.h"
#include "core/time/clock.h"
#include "core/time/iso8601.h"
#include "data/api_exception.h"

#include <QSet>
#include <QUrl>

#include <algorithm>

namespace {

// A strict field of the wrong kind fails the whole reply, as any unusable reply does.
[[noreturn]] void throwWrongKind()
{
    throw ApiException(L10n::tr("Resposta inesperada do servidor.", "Unexpected response from the server.",
                                "Respuesta inesperada del servidor."));
}

// A number truncated toward zero, none when absent or null.
std::optional<qint64> strictInt(json::Element obj, std::string_view key)
{
    const json::Value v = json::member(obj, key);
    if (!v)
        return std::nullopt;
    // Absent and null have already returned above, so this fails only for a value that is there
    // and of another kind; the text "1500" throws, it is not converted.
    if (!json::isNumber(v))
        throwWrongKind();
    return json::toInt(v);
}

// Stricter than optionalText: a number or object under the key throws instead of being turned into
// text.
std::optional<QString> strictText(json::Element obj, std::string_view key)
{
    const json::Value v = json::member(obj, key);
    if (!v)
        return std::nullopt;
    if (!json::isString(v))
        throwWrongKind();
    return json::toText(v);
}

// The object elements of an array, none for absent or null.
std::vector<json::Element> strictObjects(json::Element obj, std::string_view key, size_t limit)
{
    const json::Value v = json::member(obj, key);
    if (!v)
        return {};
    if (!json::isArray(v))
        throwWrongKind();
    // Strictness ends at the array itself: elements that are not objects are passed over without
    // an error.
    return json::objects(v, limit);
}

// Only a JSON true counts; 1, "true", null and an absent member all give false. The presence test
// has to come first, as the later ones dereference the value.
bool isTrue(json::Element obj, std::string_view key)
{
    const json::Value v = json::member(obj, key);
    bool b = false;
    return v && v->is_bool() && v->get_bool().get(b) == simdjson::SUCCESS && b;
}

// Keeps "absent" apart from "empty", which json::readText would merge into one text. A value of
// another kind goes through the tolerant reading and does not throw.
std::optional<QString> optionalText(json::Element obj, std::string_view key)
{
    const json::Value v = json::member(obj, key);
    if (!v)
        return std::nullopt;
    return json::toText(v);
}

// The value's text read as ISO-8601, in UTC; none when absent or unparsable.
std::optional<QDateTime> utcDate(const json::Value &v)
{
    if (!v)
        return std::nullopt;
    const auto at = iso8601::parse(json::toText(v));
    if (!at)
        return std::nullopt;
    return at->toUTC();
}

// Entry must offer a static fromJson that takes an element. An absent array gives an empty list,
// so callers can pass a lookup's result on unchecked.
template <typename Entry>
QList<Entry> entries(const json::Value &array, size_t limit)
{
    QList<Entry> out;
    for (json::Element e : json::objects(array, limit))
        out.append(Entry::fromJson(e));
    return out;
}

} // namespace

// The strict readings here are not caught by listFrom, so a single match with, say, a text as
// "eloA" loses the whole list and not just that match.
UpcomingMatch UpcomingMatch::fromJson(json::Element obj)
{
    UpcomingMatch m;
    m.matchId = json::readText(obj, "matchId");
    const json::Value startsAt = json::member(obj, "startsAt");
    // A start time that is absent or unparsable becomes the current time, so such a match appears
    // to start at the moment it was read.
    const auto parsed = startsAt ? iso8601::parse(json::toText(startsAt)) : std::nullopt;
    m.startsAt = parsed ? parsed->toLocalTime() : Clock::current().now();
    m.teamA = json::readText(obj, "teamA");
    m.teamB = json::readText(obj, "teamB");
    m.eloA = strictInt(obj, "eloA");
    m.eloB = strictInt(obj, "eloB");
    m.competition = json::readText(obj, "competition");
    m.competitionLogoUrl = strictText(obj, "competitionLogoUrl");
    m.streamed = isTrue(obj, "streamed");
    m.url = json::readText(obj, "url");
    // kMaxStreams limits both levels separately: the streams of the match, and again the links of
    // each stream.
    for (json::Element s : strictObjects(obj, "streams", kMaxStreams)) {
        MatchStream stream;
        stream.name = json::readText(s, "name");
        for (json::Element l : strictObjects(s, "links", kMaxStreams))
            stream.links.append(StreamLink{json::readText(l, "platform"), json::readText(l, "url")});
        m.streams.append(std::move(stream));
    }
    return m;
}

QList<UpcomingMatch> UpcomingMatch::listFrom(json::Element reply)
{
    // A reply that is not an array is treated as an empty schedule, although a wrong kind inside a
    // match throws.
    QList<UpcomingMatch> out;
    if (!reply.is_array())
        return out;
    for (json::Element e : json::objects(json::Value(reply), kMaxMatches))
        out.append(fromJson(e));
    return out;
}

QString UpcomingMatch::opponentOf(const QString &team) const
{
    // Anything that isn't teamA is answered with teamA. With "Alpha" against "Beta", " alpha "
    // gives Beta and "Beta" gives Alpha, but so does a team that plays in neither place; callers
    // should pass one of the two.
    return teamA.trimmed().toLower() == team.trimmed().toLower() ? teamB : teamA;
}

// A post is taken whole or not at all: without a title, a valid https address and a readable date
// it gives nullopt, and listFrom drops it.
std::optional<NewsPost> NewsPost::tryParse(json::Element element)
{
    if (!element.is_object())
        return std::nullopt;
    const QString title = json::readText(element, "title").trimmed();
    // Strict mode makes a malformed address invalid, where Qt's default mode would try to repair
    // it and let it through the check below.
    const QUrl url(json::readText(element, "url"), QUrl::StrictMode);
    const json::Value date = json::member(element, "publishedAt");
    const auto at = date ? iso8601::parse(json::toText(date)) : std::nullopt;
    // The date belongs to this test because the return below dereferences it.
    if (title.isEmpty() || !url.isValid() ||
        url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0 || !at)
        return std::nullopt;
    return NewsPost{title, url.toString(QUrl::FullyEncoded), at->toLocalTime()};
}

QList<NewsPost> NewsPost::listFrom(json::Element reply)
{
    QList<NewsPost> out;
    if (!reply.is_array())
        return out;
    // The limit applies to the elements read, before unusable ones are dropped, so a long reply
    // can yield fewer than kMaxPosts posts.
    for (json::Element e : json::elements(json::Value(reply), kMaxPosts)) {
        if (auto post = tryParse(e))
            out.append(std::move(*post));
    }
    return out;
}

CommunityPlayerEntry CommunityPlayerEntry::fromJson(json::Element obj)
{
    CommunityPlayerEntry e;
    e.rank = json::readInt(obj, "rank");
    e.tag = json::readText(obj, "tag");
    e.name = optionalText(obj, "name");
    e.clanTag = optionalText(obj, "clanTag");
    e.clanName = optionalText(obj, "clanName");
    e.trophies = json::readInt(obj, "trophies");
    e.attacks = json::readInt(obj, "attacks");
    // Set only from a real number, so an unranked player has no global rank instead of rank 0.
    // Another kind is ignored here, not thrown as strictInt would.
    if (const json::Value g = json::member(obj, "globalRank"); json::isNumber(g))
        e.globalRank = json::toInt(g);
    return e;
}

// Name and clan stay unset when the reply lacks them, so a caller can tell an attacker without a
// clan from one whose clan name is an empty text.
CommunityAttackerEntry CommunityAttackerEntry::fromJson(json::Element obj)
{
    CommunityAttackerEntry e;
    e.rank = json::readInt(obj, "rank");
    e.tag = json::readText(obj, "tag");
    e.name = optionalText(obj, "name");
    e.clanTag = optionalText(obj, "clanTag");
    e.clanName = optionalText(obj, "clanName");
    e.attacks = json::readInt(obj, "attacks");
    e.averageStars = json::readReal(obj, "averageStars");
    e.threeStarRate = json::readReal(obj, "threeStarRate");
    return e;
}

CommunityDefenderEntry CommunityDefenderEntry::fromJson(json::Element obj)
{
    CommunityDefenderEntry e;
    e.rank = json::readInt(obj, "rank");
    e.tag = json::readText(obj, "tag");
    e.name = optionalText(obj, "name");
    e.clanTag = optionalText(obj, "clanTag");
    e.clanName = optionalText(obj, "clanName");
    e.defenses = json::readInt(obj, "defenses");
    e.averageStars = json::readReal(obj, "averageStars");
    e.averageDestruction = json::readReal(obj, "averageDestruction");
    return e;
}

// Unlike the player entries, a clan's name is plain text: an absent one reads as empty and cannot
// be told from an empty one.
CommunityClanEntry CommunityClanEntry::fromJson(json::Element obj)
{
    CommunityClanEntry e;
    e.rank = json::readInt(obj, "rank");
    e.tag = json::readText(obj, "tag");
    e.name = json::readText(obj, "name");
    e.wars = json::readInt(obj, "wars");
    e.starsPerAttack = json::readReal(obj, "starsPerAttack");
    e.averageDestruction = json::readReal(obj, "averageDestruction");
    return e;
}

CommunityArmyEntry CommunityArmyEntry::fromJson(json::Element obj)
{
    CommunityArmyEntry e;
    e.shareCode = json::readText(obj, "shareCode");
    e.label = json::readText(obj, "label");
    e.attacks = json::readInt(obj, "attacks");
    e.threeStarRate = json::readReal(obj, "threeStarRate");
    e.averageStars = json::readReal(obj, "averageStars");
    return e;
}

// The lists and season dates come from "data", the sample sizes from "sample" with "data" as the
// fallback, and "computedAt" and "closed" from the scope object itself.
CommunityScope CommunityScope::fromJson(json::Element obj)
{
    // member() of a value that is not an object is absent, so a non-object "data" reads as empty.
    const json::Value dataValue = json::member(obj, "data");
    const json::Value sampleValue = json::member(obj, "sample");
    const bool hasData = json::isObject(dataValue);
    const bool hasSample = json::isObject(sampleValue);
    // The two lambdas look at the kind before dereferencing, so a scope without "data" or "sample"
    // yields absent values, which the readings below turn into defaults and empty lists.
    const auto fromData = [&](std::string_view key) {
        return hasData ? json::member(*dataValue, key) : json::Value();
    };
    const auto fromSample = [&](std::string_view key) {
        return hasSample ? json::member(*sampleValue, key) : json::Value();
    };

    CommunityScope s;
    s.seasonStart = utcDate(fromData("seasonStart"));
    s.seasonEnd = utcDate(fromData("seasonEnd"));
    s.computedAt = utcDate(json::member(obj, "computedAt"));
    s.closed = isTrue(obj, "closed");
    const json::Value players = fromSample("players");
    // The choice depends on presence, not on the number: a "sample" with players 0 gives 0 even
    // when "samplePlayers" in "data" says 1200.
    s.samplePlayers = json::toInt(players ? players : fromData("samplePlayers"));
    const json::Value clans = fromSample("clans");
    s.sampleClans = json::toInt(clans ? clans : fromData("sampleClans"));
    s.players = entries<CommunityPlayerEntry>(fromData("players"), kMaxEntries);
    s.armiesMostUsed = entries<CommunityArmyEntry>(fromData("armiesMostUsed"), kMaxEntries);
    s.armiesBestHitRate = entries<CommunityArmyEntry>(fromData("armiesBestHitRate"), kMaxEntries);
    s.clans = entries<CommunityClanEntry>(fromData("clans"), kMaxEntries);
    s.attackers = entries<CommunityAttackerEntry>(fromData("attackers"), kMaxEntries);
    s.defenders = entries<CommunityDefenderEntry>(fromData("defenders"), kMaxEntries);
    return s;
}

// Looks at the six lists only. A scope with dates or sample sizes but no entries still counts as
// empty.
bool CommunityScope::isEmpty() const
{
    return players.isEmpty() && armiesMostUsed.isEmpty() && armiesBestHitRate.isEmpty() && clans.isEmpty() &&
           attackers.isEmpty() && defenders.isEmpty();
}

// nullopt means the reply was no object at all; an object without usable "scopes" gives a value
// with no scopes in it.
std::optional<CommunityStats> CommunityStats::fromJson(json::Element reply)
{
    if (!reply.is_object())
        return std::nullopt;
    CommunityStats stats;
    simdjson::dom::object scopes;
    if (const json::Value v = json::member(reply, "scopes");
        v && v->get_object().get(scopes) == simdjson::SUCCESS) {
        for (auto field : scopes) {
            // Counts the scopes kept so far, so fields that are not objects do not use up the
            // limit. badgeMap counts differently.
            if (size_t(stats.scopes.size()) >= kMaxScopes)
                break;
            if (field.value.is_object())
                stats.scopes.insert(json::toQString(field.key), CommunityScope::fromJson(field.value));
        }
    }
    return stats;
}

CommunityBadge CommunityBadge::fromJson(json::Element obj)
{
    CommunityBadge b;
    b.scope = json::readText(obj, "scope");
    b.category = json::readText(obj, "category");
    b.rank = json::readInt(obj, "rank");
    // A badge without a season is taken to belong to the running one.
    b.season = json::readText(obj, "season", QStringLiteral("current"));
    return b;
}

namespace {

// No tag in the returned map has an empty list, because a key without badges is removed, not
// stored.
QMap<QString, QList<CommunityBadge>> badgeMap(const json::Value &value)
{
    QMap<QString, QList<CommunityBadge>> out;
    simdjson::dom::object obj;
    if (!value || value->get_object().get(obj) != simdjson::SUCCESS)
        return out;
    size_t read = 0;
    for (auto field : obj) {
        // Each key read counts, also one that ends up without badges or repeats a tag, which
        // bounds the work as well as the size of the map.
        if (read++ >= CommunityHighlights::kMaxTags)
            break;
        // Different spellings can become the same tag here. If the first brings two badges and a
        // later one an empty list, the tag ends up absent.
        const QString tag = tag_form::light(json::toQString(field.key));
        const QList<CommunityBadge> badges =
            entries<CommunityBadge>(json::Value(field.value), CommunityHighlights::kMaxBadges);
        // A later key of the same tag replaces an earlier one, as a map assignment does.
        if (badges.isEmpty())
            out.remove(tag);
        else
            out.insert(tag, badges);
    }
    return out;
}

} // namespace

// A reply that is not an object gives empty highlights, where CommunityStats::fromJson gives
// nullopt; callers cannot tell it from a reply without badges.
CommunityHighlights CommunityHighlights::fromJson(json::Element reply)
{
    CommunityHighlights h;
    if (!reply.is_object())
        return h;
    h.players = badgeMap(json::member(reply, "players"));
    h.clans = badgeMap(json::member(reply, "clans"));
    h.computedAt = utcDate(json::member(reply, "computedAt"));
    return h;
}

QList<CommunityBadge> CommunityHighlights::forTags(const QStringList &tags, bool clanTags) const
{
    const auto &map = clanTags ? clans : players;
    QSet<QString> seen;
    QList<CommunityBadge> out;
    for (const QString &raw : tags) {
        // Must be the same form that badgeMap gives its keys, or the lookup below finds nothing.
        const QString tag = tag_form::light(raw);
        // A tag listed twice, perhaps in two spellings, would otherwise add its badges twice.
        if (seen.contains(tag))
            continue;
        seen.insert(tag);
        // An unknown tag yields an empty list and leaves the map unchanged.
        out.append(map.value(tag));
    }
    // Badges of the current season come before previous ones, and within each group the lower rank
    // comes first: previous 1, current 5, current 2 becomes current 2, current 5, previous 1. The
    // sort is stable, so equal ranks keep the order of the given tags.
    std::stable_sort(out.begin(), out.end(), [](const CommunityBadge &a, const CommunityBadge &b) {
        if (a.isPrevious() != b.isPrevious())
            return !a.isPrevious();
        return a.rank < b.rank;
    });
    return out;
}
