/*
 * Builds a live war from the service's JSON and answers questions about it, such as its rule set
 * and attack totals. Parsing runs from the war to its two sides, their members and their attacks;
 * a wrongly shaped side or list throws and abandons the whole war, while odd numbers and
 * unreadable times do not. Every time is converted to local on the way in. The averages and totals
 * are computed from the parsed members on each call, so nothing is cached that could go stale.
 */
#include "data/models/live_war.h"

#include "core/json/json_read.h"
#include "core/l10n.h"
#include "core/saturating.h"
#include "core/time/game_time.h"
#include "core/time/iso8601.h"
#include "data/api_exception.h"

#include <QStringList>

#include <algorithm>
#include <cstdlib>

namespace {

[[noreturn]] void failUnreadable()
{
    // Thrown from any depth of the parse, so the caller gets either a whole war or none.
    throw ApiException(
        L10n::tr("Guerra ao vivo ilegível.", "Unreadable live war.", "Guerra en vivo ilegible."));
}

// A list field: the object elements of an array; absent/null for none; anything else fails.
std::vector<json::Element> strictObjects(const json::Value &v)
{
    if (v && !v->is_array())
        failUnreadable();
    return json::objects(v);
}

std::optional<QDateTime> isoLocal(const json::Value &v)
{
    const auto t = iso8601::parse(json::toText(v));
    if (!t || !t->isValid())
        return std::nullopt;
    return t->toLocalTime();
}

// Whether two optional times are equal (none equals only none).
bool sameTime(const std::optional<QDateTime> &a, const std::optional<QDateTime> &b)
{
    // The values are compared only once both are known to be present, so an empty optional is
    // never dereferenced.
    return a.has_value() == b.has_value() && (!a || *a == *b);
}

// Reported times may be off by up to a minute and still count as the ordinary 23 hours of
// preparation and 24 hours of battle.
constexpr qint64 kToleranceMs = 60 * 1000;
constexpr qint64 kBattleDayMs = 24LL * 3600 * 1000;
constexpr qint64 kPreparationMs = 23LL * 3600 * 1000;

} // namespace

// Numeric fields read tolerantly (json_read.h): numeric text as its number, a fraction truncated where
// a whole number belongs, an object, an array or a word as 0; none of them fails the war.
LiveAttack LiveAttack::fromJson(json::Element obj)
{
    const auto f = json::pick<5>(obj, {"stars", "destructionPercentage", "duration", "defenderTag", "order"});
    LiveAttack a;
    a.stars = json::toInt(f[0]);
    a.destructionPercentage = json::toReal(f[1]);
    a.duration = json::toInt(f[2]);
    a.defenderTag = json::toText(f[3]);
    a.order = json::toInt(f[4]);
    return a;
}

LiveMember LiveMember::fromJson(json::Element obj)
{
    const auto f = json::pick<5>(obj, {"tag", "townhallLevel", "name", "mapPosition", "attacks"});
    LiveMember m;
    m.tag = json::toText(f[0]);
    m.townhallLevel = json::toInt(f[1]);
    m.name = json::toText(f[2]);
    m.mapPosition = json::toInt(f[3]);
    for (json::Element e : strictObjects(f[4]))
        m.attacks.append(LiveAttack::fromJson(e));
    return m;
}

LiveWarSide LiveWarSide::fromJson(json::Element obj)
{
    const auto f = json::pick<5>(obj, {"tag", "name", "stars", "destructionPercentage", "members"});
    LiveWarSide s;
    s.tag = json::toText(f[0]);
    s.name = json::toText(f[1]);
    s.stars = json::toInt(f[2]);
    s.destructionPercentage = json::toReal(f[3]);
    for (json::Element e : strictObjects(f[4]))
        s.members.append(LiveMember::fromJson(e));
    // Stable, so members sharing a position, such as several without one that all read 0, keep the
    // order in which they were sent.
    std::stable_sort(s.members.begin(), s.members.end(),
                     [](const LiveMember &a, const LiveMember &b) { return a.mapPosition < b.mapPosition; });
    return s;
}

qint64 LiveWarSide::attacksUsed() const
{
    qint64 n = 0;
    for (const LiveMember &m : members)
        n += m.attacks.size();
    return n;
}

std::optional<double> LiveWarSide::attackersAvgDestruction() const
{
    double sum = 0;
    qint64 n = 0;
    for (const LiveMember &m : members) {
        for (const LiveAttack &a : m.attacks) {
            sum += a.destructionPercentage;
            ++n;
        }
    }
    // No attacks gives no value rather than 0, which would look like a real average, and avoids
    // dividing by zero.
    if (n == 0)
        return std::nullopt;
    // Each attack weighs the same, whoever made it: a member with attacks of 100 and 70 and
    // another with one of 40 average 70.
    return sum / double(n);
}

std::optional<double> LiveWarSide::attackersAvgDuration() const
{
    double sum = 0;
    qint64 n = 0;
    for (const LiveMember &m : members) {
        for (const LiveAttack &a : m.attacks) {
            sum += double(a.duration);
            ++n;
        }
    }
    if (n == 0)
        return std::nullopt;
    return sum / double(n);
}

LiveWar LiveWar::fromJson(json::Element obj)
{
    // The values come back in the order of these keys and are read by position below, so a key
    // added or moved here shifts the indexes that follow it.
    const auto f =
        json::pick<16>(obj, {"clan", "opponent", "state", "endTime", "startTime", "preparationStartTime",
                             "attacksPerMember", "teamSize", "battleModifier", "fetchedAt", "dataAt",
                             "nextDataAt", "warType", "warTag", "round", "season"});
    // An absent side becomes an empty one, so a war without an opponent yet still reads; a value
    // of another kind fails the war.
    auto side = [](const json::Value &v) {
        if (!v)
            return LiveWarSide();
        if (!v->is_object())
            failUnreadable();
        return LiveWarSide::fromJson(*v);
    };

    LiveWar w;
    w.clan = side(f[0]);
    w.opponent = side(f[1]);
    w.state = json::toText(f[2]);
    // The war's own times go through the game's date parser, while the three service times below
    // are read as ISO-8601.
    w.endTime = parseTarvokDate(f[3]);
    w.startTime = parseTarvokDate(f[4]);
    w.preparationStartTime = parseTarvokDate(f[5]);
    w.attacksPerMember = json::toInt(f[6]);
    w.teamSize = json::toInt(f[7]);
    w.battleModifier = json::toText(f[8]);
    w.fetchedAt = isoLocal(f[9]);
    w.dataAt = isoLocal(f[10]);
    w.nextDataAt = isoLocal(f[11]);
    w.warType = json::toText(f[12]);
    w.warTag = json::toText(f[13]);
    w.round = json::toInt(f[14]);
    w.season = json::toText(f[15]);
    // Must come after warType is read, since isLeague() depends on it. The JSON is kept as sent,
    // so an attacksPerMember of 0 stays 0 there even though the field becomes 1.
    if (w.isLeague()) {
        // Re-parsed from its compact text so that the kept object owns its own parse.
        w.leagueJson = json::Document::parseOrNull(json::compact(obj));
        // League wars always allow one attack per member.
        if (w.attacksPerMember == 0)
            w.attacksPerMember = 1;
    }
    return w;
}

bool LiveWar::isLeague() const
{
    return warType.toUpper() == QLatin1String("LEAGUE");
}

bool LiveWar::isEnded() const
{
    return state.toLower() == QLatin1String("warended");
}

bool LiveWar::isPreparation() const
{
    return state.toLower() == QLatin1String("preparation");
}

// Checks the cheapest and clearest signs first and falls back on the schedule. An absent figure is
// never a sign by itself: 0 attacks per member or a missing time just passes on to the next check.
bool LiveWar::isCompetitive() const
{
    // League wars leave first, because their single attack per member would otherwise count as
    // competitive below.
    if (isLeague())
        return false;
    // Case and underscores are dropped before comparing, so "NONE" and "none" both mean no
    // modifier.
    const QString modifier = battleModifier.toLower().remove(u'_');
    if (!modifier.isEmpty() && modifier != QLatin1String("none"))
        return true;
    if (attacksPerMember >= 1 && attacksPerMember != 2)
        return true;
    // The difference counts in both directions: a battle day of 24 h 0 min 30 s is ordinary, while
    // one of 12 hours or 25 hours is competitive.
    if (startTime && endTime && std::llabs(startTime->msecsTo(*endTime) - kBattleDayMs) > kToleranceMs)
        return true;
    if (!preparationStartTime || !startTime)
        return false;
    // Reached only when the battle day gave no sign; a preparation of 23 hours, within a minute,
    // is the ordinary case and 2 hours is not.
    return std::llabs(preparationStartTime->msecsTo(*startTime) - kPreparationMs) > kToleranceMs;
}

qint64 LiveWar::attacksTotal() const
{
    // A missing teamSize reads 0, so the clan's listed members stand in; 15 members with 2 attacks
    // each give 30.
    const qint64 size = teamSize >= 1 ? teamSize : qint64(clan.members.size());
    return saturating::mul(size, attacksPerMember);
}

bool LiveWar::operator==(const LiveWar &other) const
{
    // Documents are compared by their text, and only when both wars hold one.
    const bool sameLeagueJson = leagueJson.has_value() == other.leagueJson.has_value() &&
                                (!leagueJson || leagueJson->compact() == other.leagueJson->compact());
    return clan == other.clan && opponent == other.opponent && state == other.state &&
           sameTime(endTime, other.endTime) && sameTime(startTime, other.startTime) &&
           sameTime(preparationStartTime, other.preparationStartTime) &&
           attacksPerMember == other.attacksPerMember && teamSize == other.teamSize &&
           battleModifier == other.battleModifier && sameTime(fetchedAt, other.fetchedAt) &&
           sameTime(dataAt, other.dataAt) && sameTime(nextDataAt, other.nextDataAt) &&
           warType == other.warType && warTag == other.warTag && round == other.round &&
           season == other.season && sameLeagueJson;
}

// Text that does not parse gives no time rather than an error, so the checks that need the time
// are skipped.
std::optional<QDateTime> LiveWar::parseTarvokDate(const json::Value &value)
{
    const auto t = game_time::parse(json::toText(value));
    if (!t)
        return std::nullopt;
    return t->toLocalTime();
}

QString LiveStripWar::signature() const
{
    // The date goes in as milliseconds since the epoch, so the same instant in another time zone
    // gives the same text.
    return QStringList{clanTag,
                       opponentTag,
                       clanName,
                       opponentName,
                       QString::number(stars),
                       QString::number(opponentStars),
                       inWar ? QStringLiteral("true") : QStringLiteral("false"),
                       QString::number(date.toMSecsSinceEpoch())}
        .join(u'|');
}
