/*
 * Parses a league group and its wars into plain values and answers questions about rounds, sides
 * and results. LeagueResponse::fromJson() splits a service reply into a group document and one
 * document per war, and CwlData::fromRaw() builds the model from such documents. Rounds hold only
 * war tags, and CwlData joins them to the wars on demand. That join and the lookups by clan or
 * player work because each tag goes through normalizeTag() when it is read. Round states are not
 * stored but derived from the wars each time.
 */
#include "data/league/cwl_model.h"

#include "core/tag_form.h"
#include "core/time/game_time.h"
#include "core/time/iso8601.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace cwl_analyzer {

namespace {

// Tags of the service come in league form already: "#" first, upper case, no blanks.
bool inLeagueForm(const QString &text)
{
    if (text.isEmpty() || text.front() != u'#' || text.back().isSpace())
        return false;
    // Lower case or any character beyond ASCII sends the text through the full conversion.
    return std::none_of(text.begin(), text.end(), [](QChar c) { return c.isLower() || (c.unicode() >= 0x80); });
}

} // namespace

QString normalizeTag(const QString &text)
{
    // Most calls end here and return the text unchanged, without building a new string.
    if (inLeagueForm(text))
        return text;
    // Blank text becomes the empty string, so missing and blank tags compare equal.
    if (text.trimmed().isEmpty())
        return QString();
    return tag_form::light(text);
}

bool isEmptyWarTag(const QString &tag)
{
    if (tag.isEmpty())
        return true;
    // Strips each "#", so both "#0" and "0" count as the placeholder for a war that is not set.
    return QString(tag).remove(QLatin1Char('#')) == QLatin1String("0");
}

qint64 readInt(const json::Value &value)
{
    if (!value)
        return 0;
    if (value->is_number())
        return json::toInt(value);
    // Booleans, objects and arrays read as their text, which never parses.
    if (!value->is_string())
        return 0;
    // Reading the string unchecked is allowed because its type was tested just above. Text that is
    // no number gives 0.
    return json::parseInt(value->get_string().value_unsafe()).value_or(0);
}

double readReal(const json::Value &value)
{
    return json::toReal(value);
}

std::optional<QString> smallBadge(const json::Value &value)
{
    if (!json::isObject(value))
        return std::nullopt;
    const json::Value url = json::member(*value, {"small", "medium", "large"});
    if (!url)
        return std::nullopt;
    return json::textForm(*url);
}

std::optional<QDateTime> readDate(const json::Value &value)
{
    return game_time::parse(json::toText(value));
}

} // namespace cwl_analyzer

using cwl_analyzer::normalizeTag;
using cwl_analyzer::readInt;
using cwl_analyzer::readReal;

CwlGroupMember CwlGroupMember::fromJson(json::Element obj)
{
    // Here and in the other readers the values follow the order of the key list, so inserting a
    // key shifts the indexes below it.
    const auto f = json::pick<4>(obj, {"tag", "name", "townHallLevel", "townhallLevel"});
    CwlGroupMember m;
    m.tag = normalizeTag(json::toText(f[0]));
    m.name = json::toText(f[1]);
    // Both spellings of the key are accepted; the second is read only when the first is missing.
    m.townHallLevel = readInt(f[2] ? f[2] : f[3]);
    return m;
}

CwlGroupClan CwlGroupClan::fromJson(json::Element obj)
{
    const auto f = json::pick<5>(obj, {"tag", "name", "clanLevel", "badgeUrls", "members"});
    CwlGroupClan c;
    c.tag = normalizeTag(json::toText(f[0]));
    c.name = json::toText(f[1]);
    c.clanLevel = readInt(f[2]);
    c.badge = cwl_analyzer::smallBadge(f[3]);
    for (const json::Element e : json::objects(f[4]))
        c.members.append(CwlGroupMember::fromJson(e));
    return c;
}

CwlGroup CwlGroup::fromJson(json::Element obj)
{
    const auto f = json::pick<3>(obj, {"season", "clans", "rounds"});
    CwlGroup g;
    g.season = json::toText(f[0]);
    QSet<QString> seen;
    for (const json::Element e : json::objects(f[1])) {
        CwlGroupClan clan = CwlGroupClan::fromJson(e);
        // The first clan with a tag wins. CwlAnalyzer::standings() maps each tag to one row and
        // relies on this. Clans with a blank tag share the empty one, so only the first of them is
        // kept.
        if (seen.contains(clan.tag))
            continue;
        seen.insert(clan.tag);
        g.clans.append(std::move(clan));
    }
    for (const json::Element round : json::objects(f[2])) {
        QStringList tags;
        for (const json::Element tag : json::elements(json::member(round, "warTags")))
            tags.append(normalizeTag(json::textForm(tag)));
        // Appended even when it holds no tags, so that round k stays at index k - 1.
        g.rounds.append(std::move(tags));
    }
    return g;
}

const CwlGroupClan *CwlGroup::clan(const QString &tag) const
{
    const QString wanted = normalizeTag(tag);
    for (const CwlGroupClan &c : clans) {
        if (c.tag == wanted)
            return &c;
    }
    return nullptr;
}

CwlAttack CwlAttack::fromJson(json::Element obj)
{
    const auto f = json::pick<4>(obj, {"attackerTag", "defenderTag", "stars", "destructionPercentage"});
    CwlAttack a;
    a.attackerTag = normalizeTag(json::toText(f[0]));
    a.defenderTag = normalizeTag(json::toText(f[1]));
    a.stars = readInt(f[2]);
    a.destructionPercentage = readReal(f[3]);
    return a;
}

CwlWarMember CwlWarMember::fromJson(json::Element obj)
{
    const auto f = json::pick<8>(obj, {"tag", "name", "townhallLevel", "townHallLevel", "mapPosition",
                                       "attacks", "opponentAttacks", "bestOpponentAttack"});
    CwlWarMember m;
    m.tag = normalizeTag(json::toText(f[0]));
    m.name = json::toText(f[1]);
    m.townHallLevel = readInt(f[2] ? f[2] : f[3]);
    m.mapPosition = readInt(f[4]);
    for (const json::Element e : json::objects(f[5]))
        m.attacks.append(CwlAttack::fromJson(e));
    m.opponentAttacks = readInt(f[6]);
    if (json::isObject(f[7]))
        m.bestOpponentAttack = CwlAttack::fromJson(*f[7]);
    return m;
}

CwlWarSide CwlWarSide::fromJson(const json::Value &value)
{
    CwlWarSide s;
    // The side stays marked as not present, which side(), otherSide() and the standings check
    // before using it.
    if (!json::isObject(value))
        return s;
    s.present = true;
    const auto f = json::pick<8>(*value, {"tag", "name", "clanLevel", "badgeUrls", "attacks", "stars",
                                          "destructionPercentage", "members"});
    s.tag = normalizeTag(json::toText(f[0]));
    s.name = json::toText(f[1]);
    s.clanLevel = readInt(f[2]);
    s.badge = cwl_analyzer::smallBadge(f[3]);
    s.attacks = readInt(f[4]);
    s.stars = readInt(f[5]);
    s.destructionPercentage = readReal(f[6]);
    QSet<QString> seen;
    for (const json::Element e : json::objects(f[7])) {
        CwlWarMember member = CwlWarMember::fromJson(e);
        // Repeated members are dropped before the sort, so no player takes two places in
        // positions().
        if (seen.contains(member.tag))
            continue;
        seen.insert(member.tag);
        s.members.append(std::move(member));
    }
    // Sorted here once, since positions() numbers the members in list order. Members without a map
    // position read as 0 and come first.
    std::stable_sort(s.members.begin(), s.members.end(), [](const CwlWarMember &a, const CwlWarMember &b) {
        return a.mapPosition < b.mapPosition;
    });
    return s;
}

// Gives places by order in the lineup, not the raw map positions: members at 3, 7 and 12 get 1, 2
// and 3. Callers can use 0 for a tag that is not found, since places start at 1.
QHash<QString, int> CwlWarSide::positions() const
{
    QHash<QString, int> out;
    out.reserve(members.size());
    for (qsizetype i = 0; i < members.size(); ++i)
        out.insert(members[i].tag, int(i) + 1);
    return out;
}

CwlWar CwlWar::fromJson(json::Element obj)
{
    const auto f = json::pick<6>(obj, {"state", "teamSize", "startTime", "endTime", "clan", "opponent"});
    CwlWar w;
    w.state = json::toText(f[0]);
    w.teamSize = readInt(f[1]);
    w.startTime = cwl_analyzer::readDate(f[2]);
    w.endTime = cwl_analyzer::readDate(f[3]);
    w.clan = CwlWarSide::fromJson(f[4]);
    w.opponent = CwlWarSide::fromJson(f[5]);
    return w;
}

bool CwlWar::isInWar() const
{
    return state.compare(QLatin1String("inwar"), Qt::CaseInsensitive) == 0;
}

bool CwlWar::isEnded() const
{
    return state.compare(QLatin1String("warended"), Qt::CaseInsensitive) == 0;
}

bool CwlWar::isPreparation() const
{
    return state.compare(QLatin1String("preparation"), Qt::CaseInsensitive) == 0;
}

const CwlWarSide *CwlWar::side(const QString &tag) const
{
    const QString wanted = normalizeTag(tag);
    // The presence check keeps an empty wanted tag from matching an absent side, whose tag is
    // empty too.
    if (clan.present && clan.tag == wanted)
        return &clan;
    if (opponent.present && opponent.tag == wanted)
        return &opponent;
    return nullptr;
}

const CwlWarSide *CwlWar::otherSide(const QString &tag) const
{
    const CwlWarSide *own = side(tag);
    // Compares addresses, which works because side() returns a pointer to one of these two members
    // or null. Null matches neither, so an unknown tag has no other side.
    const CwlWarSide *other = own == &clan ? &opponent : own == &opponent ? &clan : nullptr;
    return other && other->present ? other : nullptr;
}

std::optional<CwlResult> CwlWar::resultFor(const QString &tag) const
{
    const CwlWarSide *own = side(tag);
    const CwlWarSide *facing = otherSide(tag);
    if (!own || !facing)
        return std::nullopt;
    // Any state other than ended or in war, an unknown text included, counts as pending.
    if (!isEnded())
        return isInWar() ? CwlResult::live : CwlResult::pending;
    if (own->stars != facing->stars)
        return own->stars > facing->stars ? CwlResult::win : CwlResult::loss;
    // Reached with equal stars, so destruction decides: 95.5 against 95.2 is a win. Differences
    // below 1e-9 are taken as rounding and give a draw.
    const double difference = own->destructionPercentage - facing->destructionPercentage;
    if (difference == 0 || std::abs(difference) < 1e-9)
        return CwlResult::draw;
    return difference > 0 ? CwlResult::win : CwlResult::loss;
}

CwlData CwlData::fromRaw(const json::Document &group, const CwlRawWars &wars)
{
    CwlData d;
    d.m_group = CwlGroup::fromJson(group.root());
    d.m_wars.reserve(wars.size());
    for (const auto &[key, doc] : wars) {
        // A war without a usable document is left out, and warsOfRound() then passes over its tag.
        if (!doc.root().is_object())
            continue;
        // The key gets the same form as the tags in the rounds; otherwise war() would not find it.
        d.m_wars.insert(normalizeTag(key), CwlWar::fromJson(doc.root()));
    }
    return d;
}

// Looks the tag up as given, so callers must pass it normalised. The pointer refers into this
// object and holds only while its wars stay unchanged.
const CwlWar *CwlData::war(const QString &warTag) const
{
    const auto it = m_wars.constFind(warTag);
    return it == m_wars.cend() ? nullptr : &*it;
}

QList<const CwlWar *> CwlData::warsOfRound(int round) const
{
    QList<const CwlWar *> out;
    if (round < 1 || round > m_group.rounds.size())
        return out;
    const QStringList &tags = m_group.rounds[round - 1];
    for (qsizetype i = 0; i < tags.size(); ++i) {
        const QString &tag = tags[i];
        // The index test keeps the first of repeated tags: A, B, A gives A, B. Otherwise the
        // standings and player totals would count that war twice.
        if (cwl_analyzer::isEmptyWarTag(tag) || tags.indexOf(tag) < i)
            continue;
        if (const CwlWar *w = war(tag))
            out.append(w);
    }
    return out;
}

int CwlData::totalRounds() const
{
    // A group without rounds still gets seven, so standings() has result slots to lay out.
    return m_group.rounds.isEmpty() ? 7 : int(m_group.rounds.size());
}

CwlRoundState CwlData::roundState(int round) const
{
    if (round < 1 || round > m_group.rounds.size())
        return CwlRoundState::undefined;
    const QStringList &tags = m_group.rounds[round - 1];
    if (tags.isEmpty() || std::all_of(tags.begin(), tags.end(), cwl_analyzer::isEmptyWarTag))
        return CwlRoundState::undefined;
    const QList<const CwlWar *> wars = warsOfRound(round);
    if (wars.isEmpty())
        return CwlRoundState::undefined;
    // The order of these tests sets the precedence: one war in progress makes the whole round
    // inWar even if the others have ended, while ended needs every war to have ended. A mix of
    // ended and unknown states is undefined.
    if (std::any_of(wars.begin(), wars.end(), [](const CwlWar *w) { return w->isInWar(); }))
        return CwlRoundState::inWar;
    if (std::any_of(wars.begin(), wars.end(), [](const CwlWar *w) { return w->isPreparation(); }))
        return CwlRoundState::preparation;
    if (std::all_of(wars.begin(), wars.end(), [](const CwlWar *w) { return w->isEnded(); }))
        return CwlRoundState::ended;
    return CwlRoundState::undefined;
}

int CwlData::currentRound() const
{
    const int rounds = int(m_group.rounds.size());
    // A round in war beats one in preparation whatever their numbers: with round 3 in war and
    // round 4 in preparation the result is 3.
    for (const CwlRoundState wanted : {CwlRoundState::inWar, CwlRoundState::preparation}) {
        for (int r = 1; r <= rounds; ++r) {
            if (roundState(r) == wanted)
                return r;
        }
    }
    // With nothing running or coming, the latest ended round is taken. The final 1 also covers a
    // group without rounds.
    for (int r = rounds; r >= 1; --r) {
        if (roundState(r) == CwlRoundState::ended)
            return r;
    }
    return 1;
}

LeagueResponse LeagueResponse::fromJson(const json::Document &reply)
{
    LeagueResponse r;
    const auto f = json::pick<3>(reply.root(), {"group", "wars", "fetchedAt"});
    // Used when the reply has no group object, so that the group is still an object, just without
    // fields.
    static const json::Document empty = json::Document::parseOrNull("{}");
    // Elements point into the document they were parsed from. Writing one out and parsing it again
    // gives a document of its own that can outlive the reply.
    const auto copyOf = [](json::Element e) { return json::Document::parseOrNull(json::compact(e)); };
    r.group = json::isObject(f[0]) ? copyOf(*f[0]) : empty;
    if (json::isObject(f[1])) {
        const simdjson::dom::object wars = f[1]->get_object().value_unsafe();
        size_t looked = 0;
        for (const auto field : wars) {
            // Counts the entries looked at, not those stored, so a repeated key uses up the limit
            // too. Entries past kMaxWars are dropped without an error.
            if (looked++ >= kMaxWars)
                break;
            r.wars[json::toQString(field.key)] = copyOf(field.value);
        }
    }
    // A missing or unreadable time leaves fetchedAt at its default instead of rejecting the reply.
    if (const auto at = iso8601::parse(json::toText(f[2])); at && at->isValid())
        r.fetchedAt = at->toLocalTime();
    return r;
}
