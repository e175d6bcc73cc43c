/*
 * Turns one JSON war record into facts that are worked out once and then only read. fromElement
 * gathers the known members in a single pass, derives instants, state, modality and category from
 * them, and reads each player object, and the record itself, as a line. A table shared by the
 * whole process then numbers the tags, and only after that are the compact figures copied from the
 * lines. The record keeps its JSON document beside the facts, because the stored elements point
 * into it. Row members are made later, on first request, and at most once per record.
 */
#include "data/models/raw_record.h"

#include "core/saturating.h"
#include "core/tag_form.h"
#include "core/time/iso8601.h"
#include "data/models/recent_clan_war.h"

#include <algorithm>
#include <array>
#include <deque>
#include <mutex>

namespace {

// The members read when a record is made. Lines and records share one table: a player record has
// the members of a player line.
enum Key : int {
    kTag,
    kName,
    kTownhallLevel,
    kMapPosition,
    kAttacks,
    kStars,
    kAvgDestructionPercentage,
    kAvgDestruction,
    kAvgDuration,
    kDurationSeconds,
    kOpponentAttacks,
    kBestOpponentAttackStars,
    kBestOpponentAttackDestructionPercentage,
    kState,
    kStartTime,
    kEndTime,
    kTimestamp,
    kTeamSize,
    kAttacksPerMember,
    kClanStars,
    kClanAttacks,
    kHitRate,
    kClanDestructionPercentage,
    kOpponentAvgDestruction,
    kModality,
    kBattleModifier,
    kWarType,
    kRound,
    kWarLeague,
    kLeagueGroup,
    kPlayers,
    kWarKey,
    kArmy,
    kBaseStyle,
    kAttackDetails,
    kBestOpponentAttackDuration,
    kOpponentName,
    kOpponentClanName,
    kOpponentTag,
    kOpponentClanTag,
    kClanName,
    kClanTag,
    // Sizes the slot table, so a new key goes above it and also needs a case in keyOf.
    kKeyCount,
    kUnknown = -1,
};

// Switching on the length first leaves only a few comparisons per field. A key listed under the
// wrong length is never matched, and its member is then ignored without any error.
Key keyOf(std::string_view k)
{
    switch (k.size()) {
    case 3:
        return k == "tag" ? kTag : kUnknown;
    case 4:
        if (k == "name")
            return kName;
        return k == "army" ? kArmy : kUnknown;
    case 6:
        return k == "warKey" ? kWarKey : kUnknown;
    case 5:
        if (k == "stars")
            return kStars;
        if (k == "state")
            return kState;
        return k == "round" ? kRound : kUnknown;
    case 7:
        if (k == "attacks")
            return kAttacks;
        if (k == "endTime")
            return kEndTime;
        if (k == "hitRate")
            return kHitRate;
        if (k == "warType")
            return kWarType;
        if (k == "clanTag")
            return kClanTag;
        return k == "players" ? kPlayers : kUnknown;
    case 8:
        if (k == "teamSize")
            return kTeamSize;
        if (k == "clanName")
            return kClanName;
        return k == "modality" ? kModality : kUnknown;
    case 9:
        if (k == "startTime")
            return kStartTime;
        if (k == "timestamp")
            return kTimestamp;
        if (k == "clanStars")
            return kClanStars;
        if (k == "baseStyle")
            return kBaseStyle;
        return k == "warLeague" ? kWarLeague : kUnknown;
    case 11:
        if (k == "mapPosition")
            return kMapPosition;
        if (k == "avgDuration")
            return kAvgDuration;
        if (k == "clanAttacks")
            return kClanAttacks;
        if (k == "opponentTag")
            return kOpponentTag;
        return k == "leagueGroup" ? kLeagueGroup : kUnknown;
    case 12:
        return k == "opponentName" ? kOpponentName : kUnknown;
    case 13:
        if (k == "attackDetails")
            return kAttackDetails;
        return k == "townhallLevel" ? kTownhallLevel : kUnknown;
    case 14:
        if (k == "avgDestruction")
            return kAvgDestruction;
        return k == "battleModifier" ? kBattleModifier : kUnknown;
    case 15:
        if (k == "durationSeconds")
            return kDurationSeconds;
        if (k == "opponentClanTag")
            return kOpponentClanTag;
        return k == "opponentAttacks" ? kOpponentAttacks : kUnknown;
    case 16:
        if (k == "opponentClanName")
            return kOpponentClanName;
        return k == "attacksPerMember" ? kAttacksPerMember : kUnknown;
    case 22:
        return k == "opponentAvgDestruction" ? kOpponentAvgDestruction : kUnknown;
    case 23:
        return k == "bestOpponentAttackStars" ? kBestOpponentAttackStars : kUnknown;
    case 24:
        return k == "avgDestructionPercentage" ? kAvgDestructionPercentage : kUnknown;
    case 26:
        return k == "bestOpponentAttackDuration" ? kBestOpponentAttackDuration : kUnknown;
    case 25:
        return k == "clanDestructionPercentage" ? kClanDestructionPercentage : kUnknown;
    case 39:
        return k == "bestOpponentAttackDestructionPercentage" ? kBestOpponentAttackDestructionPercentage
                                                              : kUnknown;
    default:
        return kUnknown;
    }
}

// The members of one object by key; null values count as absent. Only the mask of the present
// members is cleared when an object is read, not a value per key.
struct Members {
    // The presence mask has one bit per key in a 64-bit integer.
    static_assert(kKeyCount <= 64);
    // Left unset: a slot is read only when its bit is present.
    union Slot {
        // The empty body leaves the element unbuilt, so making a Members does no work per key.
        Slot() {}
        json::Element e;
    };
    std::array<Slot, kKeyCount> v;
    quint64 present = 0;

    explicit Members(json::Element obj)
    {
        simdjson::dom::object o;
        // Anything but an object leaves the mask at 0, so every lookup then gives an absent value.
        if (obj.get_object().get(o) != simdjson::SUCCESS)
            return;
        for (auto field : o) {
            const Key k = keyOf(field.key);
            if (k == kUnknown)
                continue;
            // The last occurrence wins, a null one too, as with a lookup by key.
            if (field.value.is_null()) {
                present &= ~(quint64(1) << k);
            } else {
                v[k].e = field.value;
                present |= quint64(1) << k;
            }
        }
    }
    // k must be a real key: kUnknown is -1, and a shift by a negative count is undefined.
    bool has(Key k) const { return (present >> k) & 1; }
    json::Value operator[](Key k) const { return has(k) ? json::Value(v[k].e) : json::Value(); }
    // Presence alone decides: a value of the wrong kind under a still wins over a good one under
    // b.
    json::Value either(Key a, Key b) const { return has(a) ? (*this)[a] : (*this)[b]; }
};

// Goes through QString, so it handles letters and white space outside ASCII, and values that are
// no string by their text form.
std::string upperTrimmed(const json::Value &v)
{
    if (!v)
        return {};
    QString s = json::toText(v).trimmed().toUpper();
    return s.toStdString();
}

// Fast path for the common case of a plain ASCII string.
std::string upperTrimmedAscii(const json::Value &v)
{
    if (!v || !v->is_string())
        return upperTrimmed(v);
    std::string_view s = v->get_string().value_unsafe();
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        // One byte outside ASCII drops the work so far and starts again on the slow path, since
        // upper case and white space then need Unicode rules.
        if (static_cast<unsigned char>(c) >= 0x80)
            return upperTrimmed(v);
        out.push_back(c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c);
    }
    const auto blank = [](char c) {
        // The ASCII characters that QString::trimmed removes, so both paths agree on plain text.
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    };
    size_t b = 0, e = out.size();
    while (b < e && blank(out[b]))
        ++b;
    while (e > b && blank(out[e - 1]))
        --e;
    return out.substr(b, e - b);
}

// Keeps the case, unlike upperTrimmed. Only the two ends decide whether QString is needed; other
// characters in the middle are copied as they are.
std::string trimmedText(const json::Value &v)
{
    if (!v)
        return {};
    if (v->is_string()) {
        std::string_view s = v->get_string().value_unsafe();
        const auto blank = [](char c) {
            return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
        };
        while (!s.empty() && blank(s.front()))
            s.remove_prefix(1);
        while (!s.empty() && blank(s.back()))
            s.remove_suffix(1);
        // Other white space (non-ASCII) is rare; QString's trimming covers it.
        if (!s.empty() &&
            (static_cast<unsigned char>(s.front()) >= 0x80 || static_cast<unsigned char>(s.back()) >= 0x80))
            return json::toText(v).trimmed().toStdString();
        return std::string(s);
    }
    return json::toText(v).trimmed().toStdString();
}

// Gives milliseconds since the epoch, or none for a value that is missing or cannot be parsed.
// Division truncates toward zero, so negative remainders need a step down: -1500 microseconds give
// -1 with remainder -500, hence -2, while 1500 give 1.
std::optional<qint64> instantOf(const json::Value &v)
{
    if (!v)
        return std::nullopt;
    // The text form is read, so a number such as 20260305 is a date in the basic form. A string is
    // read in place; a text with its zone needs no time-zone database.
    const std::optional<qint64> micros = v->is_string() ? iso8601::parseMicros(v->get_string().value_unsafe())
                                                        : iso8601::parseMicros(json::textForm(*v));
    if (!micros)
        return std::nullopt;
    // Rounded down, as the millisecond of the parsed time is.
    return *micros / 1000 - (*micros % 1000 < 0 ? 1 : 0);
}

// Upper-casing first lets "inWar" and "IN_WAR" both match. A missing or blank state gives None, an
// unknown text Other, so callers can tell the two apart.
RawWarState stateOf(const json::Value &v)
{
    const std::string s = upperTrimmedAscii(v);
    if (s.empty())
        return RawWarState::None;
    if (s == "PREPARATION")
        return RawWarState::Preparation;
    if (s == "IN_WAR" || s == "INWAR")
        return RawWarState::InWar;
    if (s == "ENDED" || s == "WARENDED")
        return RawWarState::Ended;
    return RawWarState::Other;
}

// A modality that is not blank wins unchecked, in upper case, even against a battle modifier that
// says otherwise. The result is never empty, because an unknown or missing modifier gives NORMAL.
std::string modalityOf(const Members &m)
{
    std::string modality = upperTrimmedAscii(m[kModality]);
    if (!modality.empty())
        return modality;
    const std::string modifier = upperTrimmedAscii(m[kBattleModifier]);
    if (modifier == "HARD_MODE")
        return "ESPORT";
    if (modifier == "MINUS_ONE")
        return "LEGEND_1";
    if (modifier == "MINUS_TWO")
        return "LEGEND_2";
    if (modifier == "MINUS_THREE")
        return "LEGEND_3";
    return "NORMAL";
}

// A known war type decides alone, so REGULAR with one attack per member and 15 players is Random.
// An unknown or missing type falls through to the shape of the war, and the modality counts only
// there.
RawWarCategory categoryOf(const Members &m, const std::string &modality)
{
    const std::string type = upperTrimmedAscii(m[kWarType]);
    if (type == "CWL" || type == "WARLEAGUE" || type == "LEAGUE")
        return RawWarCategory::League;
    if (type == "FRIENDLY" || type == "COMPETITIVE" || type == "ESPORT")
        return RawWarCategory::Competitive;
    if (type == "RANDOM" || type == "REGULAR")
        return RawWarCategory::Random;
    const qint64 p = json::toInt(m[kAttacksPerMember]);
    const qint64 t = json::toInt(m[kTeamSize]);
    // Round, league and group count by presence, so a round of 0 is enough. This test comes before
    // the modality test, which makes an ESPORT record with a round League. By size alone, one
    // attack each gives League for 15 players and Competitive for 5; two attacks each match
    // neither.
    if (m[kRound] || m[kWarLeague] || m[kLeagueGroup] || (p == 1 && t >= 15))
        return RawWarCategory::League;
    if (modality == "ESPORT" || (t == 5 && p == 1))
        return RawWarCategory::Competitive;
    return RawWarCategory::Random;
}

// Numbers of the tags of every line made in this process: records made on any thread share them, so
// equal tags have equal numbers across all records. A tag keeps its number for the process's life.
// The table is keyed by the lines' own tag hashes, so no tag is hashed twice.
class TagNumbers {
public:
    // Locks once for the lines of one record.
    void number(std::vector<RawLine> &lines, RawLine &self)
    {
        // Held over all lines, because numberOf and grow change the table without locking for
        // themselves.
        const std::lock_guard lock(m_mutex);
        for (RawLine &line : lines)
            line.tagId = numberOf(line.tag, line.tagHash);
        self.tagId = numberOf(self.tag, self.tagHash);
    }

private:
    struct Slot {
        quint64 hash = 0;
        quint32 number = 0; // 0: empty
    };

    // The mask keeps only the low bits, so the upper half of the hash is folded into them.
    static size_t slotOf(quint64 hash) { return size_t(hash ^ (hash >> 32)); }

    // Looks the tag up and adds it when new, stepping to the next slot on a clash. The caller must
    // hold the mutex. An empty tag gets 0 and is not stored, so all lines without a tag share that
    // number.
    quint32 numberOf(const std::string &tag, quint64 hash)
    {
        if (tag.empty())
            return 0;
        // Growing before the search keeps at least half the slots empty, which is what ends the
        // loop below. It also makes the first table: with no slots, 2 > 0 grows to 1024. With 512
        // tags stored, 1026 > 1024 doubles it to 2048.
        if (2 * (m_texts.size() + 1) > m_slots.size())
            grow();
        const size_t mask = m_slots.size() - 1;
        for (size_t i = slotOf(hash) & mask;; i = (i + 1) & mask) {
            Slot &slot = m_slots[i];
            if (slot.number == 0) {
                // The text goes in first, so the new size is its number: the first tag gets 1, and
                // 0 stays free to mark an empty slot.
                m_texts.emplace_back(tag);
                slot = Slot{hash, quint32(m_texts.size())};
                return slot.number;
            }
            // The hash is a cheap first test; comparing the text gives different tags with equal
            // hashes their own numbers.
            if (slot.hash == hash && m_texts[slot.number - 1] == tag)
                return slot.number;
        }
    }
    void grow()
    {
        // Sizes start at 1024 and double, so they stay powers of two, as the masks require. After
        // the swap, old holds the former entries.
        std::vector<Slot> old(std::max<size_t>(1024, m_slots.size() * 2));
        old.swap(m_slots);
        const size_t mask = m_slots.size() - 1;
        for (const Slot &s : old) {
            if (s.number == 0)
                continue;
            size_t i = slotOf(s.hash) & mask;
            // Stored tags are all different, so a free slot is enough and no text is compared.
            // Numbers move along unchanged.
            while (m_slots[i].number != 0)
                i = (i + 1) & mask;
            m_slots[i] = s;
        }
    }

    std::mutex m_mutex;
    std::deque<std::string> m_texts; // by number - 1
    std::vector<Slot> m_slots;       // a power of two, at most half full
};

TagNumbers &tagNumbers()
{
    // Made at first use; the language guarantees that threads arriving together see it built only
    // once.
    static TagNumbers numbers;
    return numbers;
}

// Reads one object as a line; missing numbers read 0. tagId is left for TagNumbers to set, so a
// fresh line must not be turned into figures yet.
RawLine lineOf(json::Element obj, const Members &m)
{
    RawLine l;
    l.object = obj;
    l.tag = trimmedText(m[kTag]);
    // 64-bit FNV-1a over the trimmed tag, so outer blanks make no difference but case does. The
    // cast to quint8 matters where char is signed: a negative value would flip the upper bits of
    // the hash too.
    quint64 h = 14695981039346656037ull;
    for (const char c : l.tag) {
        h ^= quint8(c);
        h *= 1099511628211ull;
    }
    l.tagHash = h;
    l.townhallLevel = json::toInt(m[kTownhallLevel]);
    l.mapPosition = json::toInt(m[kMapPosition]);
    // Tells a missing or null count from a real 0, which attacks alone cannot do.
    l.hasAttacks = m[kAttacks].has_value();
    l.attacks = json::toInt(m[kAttacks]);
    l.stars = json::toInt(m[kStars]);
    l.destruction = json::toReal(m.either(kAvgDestructionPercentage, kAvgDestruction));
    l.duration = json::toReal(m.either(kAvgDuration, kDurationSeconds));
    l.opponentAttacks = json::toInt(m[kOpponentAttacks]);
    l.bestStars = json::toInt(m[kBestOpponentAttackStars]);
    // Kept as a real beside the whole number: the record's star sum adds bestStars, the figures
    // copy this one.
    l.bestStarsReal = json::toReal(m[kBestOpponentAttackStars]);
    l.bestDestruction = json::toReal(m[kBestOpponentAttackDestructionPercentage]);
    l.split = splitAttackOutcomes(l.attacks, l.stars);
    return l;
}

// Most values stay unconverted elements that point into the document, so they are usable only
// while a record keeps that document alive.
RawLineExtras extrasOf(const Members &m)
{
    RawLineExtras x;
    x.tag = m[kTag];
    x.name = m[kName];
    x.warKey = m[kWarKey];
    x.army = m[kArmy];
    x.baseStyle = m[kBaseStyle];
    x.attackDetails = m[kAttackDetails];
    x.opponentName = m.either(kOpponentName, kOpponentClanName);
    x.opponentTag = m.either(kOpponentTag, kOpponentClanTag);
    x.clanName = m[kClanName];
    x.clanTag = m[kClanTag];
    x.startTime = m[kStartTime];
    x.state = m[kState];
    x.defenseDuration = json::toInt(m[kBestOpponentAttackDuration]);
    return x;
}

} // namespace

struct RawRecord::Data {
    // Keeps the document alive for object and for the element in each line.
    json::Document owner;
    json::Element object;
    Facts facts;
    // Mutable because the const accessor rowMembers fills both on first use.
    mutable std::once_flag rowMembersMade;
    mutable RowMembers rowMembers;
};

// The element must belong to owner, as only owner is kept. All facts are complete before the
// record is handed out, and copies of the record share them.
std::optional<RawRecord> RawRecord::fromElement(const json::Document &owner, json::Element element)
{
    if (!element.is_object())
        return std::nullopt;
    auto d = std::make_shared<Data>();
    d->owner = owner;
    d->object = element;
    Facts &f = d->facts;
    const Members m(element);

    // The flags record presence apart from parsing: an end time that cannot be read has hasEnd
    // true and endMs empty.
    f.hasEnd = m[kEndTime].has_value();
    f.hasTimestamp = m[kTimestamp].has_value();
    f.hasStart = m[kStartTime].has_value();
    f.endMs = instantOf(m[kEndTime]);
    f.timestampMs = instantOf(m[kTimestamp]);
    f.startMs = instantOf(m[kStartTime]);
    f.state = stateOf(m[kState]);
    f.hasTeamSize = m[kTeamSize].has_value();
    f.teamSize = json::toInt(m[kTeamSize]);
    f.attacksPerMember = json::toInt(m[kAttacksPerMember]);
    f.clanStars = json::toInt(m[kClanStars]);
    f.clanAttacks = json::toInt(m[kClanAttacks]);
    f.hitRate = json::toReal(m[kHitRate]);
    f.clanDestruction = json::toReal(m.either(kClanDestructionPercentage, kAvgDestruction));
    f.opponentAvgDestruction = json::toReal(m[kOpponentAvgDestruction]);
    f.modality = modalityOf(m);
    f.category = categoryOf(m, f.modality);

    if (m[kPlayers] && m[kPlayers]->is_array()) {
        f.hasPlayersArray = true;
        const simdjson::dom::array players = m[kPlayers]->get_array().value_unsafe();
        // Counts every entry, while players holds only the objects: an array of object, null,
        // object gives size 3 and two lines.
        f.playersArraySize = qsizetype(players.size());
        f.players.reserve(size_t(f.playersArraySize));
        for (json::Element p : players) {
            if (!p.is_object())
                continue;
            const Members pm(p);
            f.players.push_back(lineOf(p, pm));
            // A saturating sum stays at the limit where plain signed addition would overflow,
            // which is undefined.
            f.opponentStarsSum = saturating::add(f.opponentStarsSum, f.players.back().bestStars);
            f.opponentDestructionSum += f.players.back().bestDestruction;
        }
    }
    // The record's own members are read as a line too, from the same pass, so a player record
    // needs no second reading.
    f.self = lineOf(element, m);
    f.selfExtras = extrasOf(m);
    // Must come before the loop below, which copies the tag numbers into figures and tagIds.
    tagNumbers().number(f.players, f.self);
    f.figures.reserve(f.players.size());
    f.tagIds.reserve(f.players.size());
    // Both lists run parallel to players: index i means the same line in all three.
    for (const RawLine &line : f.players) {
        f.figures.push_back(RawLineFigures::of(line));
        f.tagIds.push_back(line.tagId);
    }
    const json::Value second = m.either(kStartTime, kWarKey);
    // Joins the checked clan tag and the start time, or the war key when no start time was sent.
    // The time goes in as text, so one that cannot be parsed still tells records apart. With
    // neither, the key ends in the underscore.
    f.mergeKey = (tag_form::checkedRequest(json::toText(m[kClanTag])) + QLatin1Char('_') + json::toText(second))
                     .toStdString();

    RawRecord r;
    r.m_d = std::move(d);
    return r;
}

// Gives none for text that does not parse and for JSON whose root is no object. The local document
// may go away on return, since the record holds its own.
std::optional<RawRecord> RawRecord::parse(std::string_view text)
{
    auto doc = json::Document::parse(text);
    if (!doc)
        return std::nullopt;
    return fromElement(*doc, doc->root());
}

RawLineFigures RawLineFigures::of(const RawLine &line)
{
    RawLineFigures g;
    g.attacks = line.attacks;
    g.stars = line.stars;
    g.townhallLevel = line.townhallLevel;
    g.destruction = line.destruction;
    g.duration = line.duration;
    g.bestStarsReal = line.bestStarsReal;
    g.bestDestruction = line.bestDestruction;
    // The share of possible stars, three per attack: 5 stars in 2 attacks give 5 / 6, about 0.83.
    // Without attacks it is 0, which avoids dividing by zero.
    g.hitRate = line.attacks > 0 ? double(line.stars) / (3.0 * double(line.attacks)) : 0;
    g.tagId = line.tagId;
    g.triples = quint8(line.split.triples);
    g.twos = quint8(line.split.twos);
    g.oneStars = quint8(line.split.oneStars);
    g.fails = quint8(line.split.fails);
    g.defended = line.opponentAttacks >= 1;
    return g;
}

// Reads the line's object again on each call, so the lines need not store these members. The
// record the line came from must still be alive.
RawLineExtras RawRecord::lineExtras(const RawLine &line)
{
    return extrasOf(Members(line.object));
}

json::Element RawRecord::object() const
{
    return m_d->object;
}

std::string RawRecord::compact() const
{
    return json::compact(m_d->object);
}

const RawRecord::Facts &RawRecord::facts() const
{
    return m_d->facts;
}

const RawRecord::RowMembers &RawRecord::rowMembers(RowMembers (*make)(const RawRecord &)) const
{
    // Only the first call runs make; later calls get that result even if they pass another
    // function. Other threads wait until it is done, and if it throws, the next call tries again.
    // make must not ask the same record for its row members, as that would wait on itself.
    std::call_once(m_d->rowMembersMade, [&] { m_d->rowMembers = make(*this); });
    return m_d->rowMembers;
}

namespace raw_record {

// Applies the same rules as fromElement to a bare element, without building a record. An element
// that is no object gives NORMAL.
std::string resolveModality(json::Element record)
{
    return modalityOf(Members(record));
}

RawWarCategory resolveCategory(json::Element record)
{
    const Members m(record);
    // The modality is settled first because categoryOf needs it when the war type does not decide.
    // An element that is no object gives Random.
    return categoryOf(m, modalityOf(m));
}

QString categoryText(RawWarCategory category)
{
    switch (category) {
    case RawWarCategory::League:
        return QStringLiteral("LEAGUE");
    case RawWarCategory::Competitive:
        return QStringLiteral("COMPETITIVE");
    case RawWarCategory::Random:
        // Leaves the switch for the shared return, so a value outside the enum also gives RANDOM.
        // With no default case, compilers can warn about a new category not handled here.
        break;
    }
    return QStringLiteral("RANDOM");
}

QDateTime localTime(qint64 msecs)
{
    // Without a zone argument Qt uses the machine's local time, so the same instant can read
    // differently on two machines.
    return QDateTime::fromMSecsSinceEpoch(msecs);
}

} // namespace raw_record
