/*
 * Generates clans with members and up to 72 days of ended wars from a seed and a moment, and
 * indexes them by clan tag and player tag. The constructor and add() both go through generateClan,
 * which draws the members, walks back in time planning one war after another, and has playWar
 * simulate each battle and write its record as JSON text. The order of the random draws is part of
 * the result: adding, removing or moving one changes what is drawn after it from the same
 * generator. Built-in clans stay at the front of m_clans, so forgetAdded can drop the later ones
 * from the back.
 */
#include "war_data.h"

#include "sample_random.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>

namespace sample_service {

namespace {

constexpr int kBattleSeconds = 24 * 3600;
// Counts back from the data set's current time to the end of a war; a war that ended earlier is
// not generated.
constexpr qint64 kHistoryDays = 72;


// The constructor takes the first 13 by index, so the list must keep at least that many; add()
// picks from the whole list.
const char *const kClanNames[] = {
    "Tropa do Trovão", "Guerreiros do Norte", "Los Invencibles", "Dragões de Fogo", "Night Raiders",
    "Furia Latina",    "Reino Perdido",       "Titãs BR",        "Halcones Negros", "Iron Legion",
    "Vila dos Bravos", "Águias Reais",        "Storm Breakers",  "Sombras de Aço",  "Los Conquistadores",
};
const char *const kOpponentNames[] = {
    "Clash Kings",    "Los Vikingos",      "Royal Family",     "Ohana",        "Arsenal BR",
    "Phoenix Rising", "Mestres da Guerra", "Equipo Dinamita",  "Dark Empire",  "Anjos da Guarda",
    "Spartans 300",   "Fuego Eterno",      "Lobos Solitários", "Thunder Clan", "Los Pibes",
    "Nova Ordem",     "Golden Army",       "Reyes del Norte",  "Valhalla",     "Família Unida",
    "Black Lotus",    "Os Imortais",       "Tierra Santa",     "Hidden Leaf",
};
const char *const kFirstNames[] = {
    "Lalo",   "Kiko",  "Shadow", "Ana",   "Mateus", "Zé",    "Dark",   "Raízen", "Lucas", "Juan",
    "Pedro",  "Sofía", "Bia",    "Tiago", "Gabi",   "Diego", "Carlos", "Mari",   "Thor",  "Ninja",
    "Viking", "Rafa",  "Leo",    "Duda",  "Nico",   "Vale",  "Pablo",  "Caio",   "Iara",  "Bruno",
    "Hunter", "Luna",  "Migue",  "Jota",  "Fênix",  "Kaio",  "Lupe",   "Santi",  "Nanda", "Rex",
};
// Four of the 16 entries are empty, which leaves some players with a bare first name.
const char *const kNameEndings[] = {
    "",    "",    "",    "",        " BR", "123", "_GG",        " Rei",
    "007", " Jr", "Pro", " do Sul", "xD",  " MX", " el Grande", "99",
};
const char *const kArmies[] = {
    "Hybrid",
    "Queen Charge Lalo",
    "Root Rider Smash",
    "Super Archer Blimp",
    "Dragon Rider Spam",
    "Electro Titan Bats",
    "Yeti Smash",
    "Zap Dragons",
};
const char *const kBaseStyles[] = {
    "Ring Base", "Anti-3 Star", "Box Base", "Island Base", "Compact Core", "Spread Base",
};

// League is decided by the day of the month and the other kinds by a weighted draw. League and
// Esport give one attack per member, the other two kinds give two.
enum class Kind { Random, Friendly, League, Esport };

// What decides the shape of one war before it is played.
struct WarPlan {
    Kind kind = Kind::Random;
    QDateTime start; // battle start, UTC
    int teamSize = 15;
    int round = 0; // league wars only
};

// Draws tags until one is not in used, then records and returns it; length does not count the '#'.
// There is no other way out of the loop, so used must stay far smaller than the number of possible
// tags of that length.
QString freshTag(Random &rng, int length, QSet<QString> &used)
{
    for (;;) {
        QString tag = QStringLiteral("#");
        for (int i = 0; i < length; ++i)
            tag += QLatin1Char(kTagAlphabet[rng.between(0, kTagAlphabetSize - 1)]);
        if (!used.contains(tag)) {
            used.insert(tag);
            return tag;
        }
    }
}

// A first name is either wrapped, as in "xXLeoXx", or given an ending, as in "Leo_GG". Names may
// repeat; the tag is what identifies a member.
QString playerName(Random &rng)
{
    const QString first = QString::fromUtf8(rng.pick(kFirstNames));
    if (rng.chance(0.08))
        return QStringLiteral("xX") + first + QStringLiteral("Xx");
    return first + QString::fromUtf8(rng.pick(kNameEndings));
}

// The date-time in one of the ISO-8601 forms the client reads; the form rotates between records.
// The zone-less form is the service's local time.
QString isoText(const QDateTime &utc, int form)
{
    // The 'Z' is appended as plain text, so the argument must already be in UTC. For 18:30 UTC,
    // form 0 ends in T18:30:00Z, form 1 in T20:30:00+02:00 and form 4 in T183000.000Z.
    switch (form % 5) {
    case 0:
        return utc.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QLatin1Char('Z');
    case 1:
        return utc.toOffsetFromUtc(2 * 3600).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) +
               QStringLiteral("+02:00");
    case 2:
        return utc.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
    case 3:
        return utc.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    default:
        return utc.toString(QStringLiteral("yyyyMMddTHHmmss.zzz")) + QLatin1Char('Z');
    }
}

// Compact JSON text written straight into a buffer: the data set is megabytes of records, and
// building them as JSON values first took most of the generation time.
class JsonText {
public:
    void beginObject() { open('{'); }
    void endObject() { close('}'); }
    void beginArray() { open('['); }
    void endArray() { close(']'); }
    void key(std::string_view name)
    {
        separate();
        quoted(name);
        m_out += ':';
        m_afterKey = true;
    }
    template <typename T>
    void field(std::string_view name, const T &value)
    {
        key(name);
        write(value);
    }
    // Nesting is not checked, so the caller must have closed what it opened before taking the
    // text.
    QByteArray take() const { return QByteArray::fromStdString(m_out); }

private:
    // Runs before each key and value and writes the comma when one is due. For {"a":1,"b":2}, key
    // a finds m_first set and adds nothing, the value 1 finds m_afterKey set and just clears it,
    // and key b finds neither and adds the comma.
    void separate()
    {
        if (m_afterKey)
            m_afterKey = false;
        else if (!m_first)
            m_out += ',';
        m_first = false;
    }
    void open(char c)
    {
        separate();
        m_out += c;
        m_first = true;
    }
    // A container that has just closed is itself an item of its parent, so m_first is false for
    // the parent whatever it was before. That is why one flag is enough and no stack of states is
    // needed.
    void close(char c)
    {
        m_out += c;
        m_first = false;
    }
    void quoted(std::string_view text)
    {
        m_out += '"';
        // The cast matters where char is signed: bytes of UTF-8 sequences would be negative and
        // pass for control characters. As unsigned they are above 0x20 and are copied unchanged.
        const auto plain = [](char c) { return c != '"' && c != '\\' && quint8(c) >= 0x20; };
        if (std::all_of(text.begin(), text.end(), plain)) {
            m_out += text;
        } else {
            for (const char c : text) {
                if (plain(c)) {
                    m_out += c;
                } else if (c == '"' || c == '\\') {
                    m_out += '\\';
                    m_out += c;
                } else {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", unsigned(quint8(c)));
                    m_out += escaped;
                }
            }
        }
        m_out += '"';
    }
    template <typename Number>
    void number(Number value)
    {
        separate();
        char buffer[32];
        // to_chars ignores the locale, so the decimal separator stays a point, and writes a double
        // in the shortest form that reads back the same. 32 bytes are enough for an int or a
        // double. The value must be finite, because "nan" or "inf" would not be JSON.
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        m_out.append(buffer, std::size_t(result.ptr - buffer));
    }
    void write(int value) { number(value); }
    void write(double value) { number(value); }
    void write(bool value)
    {
        separate();
        m_out += value ? "true" : "false";
    }
    void write(std::string_view text)
    {
        separate();
        quoted(text);
    }
    void write(const std::string &text) { write(std::string_view(text)); }
    // Without this overload a const char pointer would choose write(bool), since the built-in
    // conversion to bool wins over the one to string_view, and texts would come out as true.
    void write(const char *text) { write(std::string_view(text)); }

    std::string m_out;
    bool m_first = true;
    bool m_afterKey = false;
};

// One attack of either side.
struct Hit {
    // True for an attack by the clan, false for one by its opponent.
    bool ours = false;
    int attacker = 0; // map position, from 1
    int defender = 0;
    int stars = 0;
    int destruction = 0;
    int duration = 0;
    double at = 0; // fraction of the battle day
    // Place among the attacks of both sides in time, from 1. clanOrder counts just the clan's own
    // attacks and stays 0 for the opponent's.
    int order = 0;
    int clanOrder = 0;
    // Best stars the same side already had on this base, 0 if it had not been attacked; newStars
    // is what this attack adds to that.
    int previousBest = 0;
    int newStars = 0;
    bool firstOnTarget = true;
};

// Offsets that leave the map stop at its edge: position 1 with offset -2 still attacks position 1.
int targetNear(int position, int teamSize, int offset)
{
    return std::clamp(position + offset, 1, teamSize);
}

// Plays one ended war of the clan and writes its raw record.
QByteArray playWar(const WarData::Clan &clan, const WarPlan &plan, Random &rng)
{
    const int n = plan.teamSize;
    // One form for the whole war, so the start, end and timestamp of a record are written alike.
    const int form = rng.between(0, 4);
    const QDateTime end = plan.start.addSecs(kBattleSeconds);

    // Lineup: mostly the strongest members, ranked on the map by town hall and skill.
    std::vector<std::pair<double, const WarData::Member *>> ranked;
    // The random bonus lets a weaker member displace a stronger one now and then: town hall 14
    // with skill 0.3 and a draw of 0.8 scores 15.5, ahead of town hall 15 with skill 0.4 and a
    // draw of 0. The pointers refer into clan.members, which must not change during the call.
    for (const WarData::Member &m : clan.members)
        ranked.push_back({m.townhall + m.skill + rng.unit() * 1.5, &m});
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto &a, const auto &b) { return a.first > b.first; });
    std::vector<const WarData::Member *> lineup;
    // Needs at least n members. This holds because clans are generated with 15 or more and
    // pickTeamSize goes above 15 only when the clan is large enough.
    for (int i = 0; i < n; ++i)
        lineup.push_back(ranked[std::size_t(i)].second);
    // The second sort leaves the bonus out: it decided who plays, while map position follows town
    // hall, then skill.
    std::stable_sort(lineup.begin(), lineup.end(), [](const auto *a, const auto *b) {
        return a->townhall != b->townhall ? a->townhall > b->townhall : a->skill > b->skill;
    });

    // The opponent: matched town halls, a strength of its own.
    const double strength = (rng.unit() - 0.5) * 0.3;
    // Slot 0 is unused in these vectors, so map positions 1 to n index them directly; lineup
    // starts at 0 and needs p - 1.
    std::vector<int> theirTh(std::size_t(n + 1));
    std::vector<double> theirDefense(std::size_t(n + 1)), theirSkill(std::size_t(n + 1));
    std::vector<QString> theirTags(std::size_t(n + 1));
    // Guards against repeats within this war only. Opponent tags are not entered in m_usedTags, so
    // they do not reserve anything for later clans.
    QSet<QString> warTags;
    for (int p = 1; p <= n; ++p) {
        // The draw gives 0, 1 or 2, and the -1 turns it into one town hall lower, equal or higher,
        // equal with weight 5 of 7.
        theirTh[p] = std::clamp(lineup[std::size_t(p - 1)]->townhall + rng.weighted({1, 5, 1}) - 1, 9, 17);
        // The same strength shifts every opposing base and attacker, which makes the war as a
        // whole easier or harder instead of evening out across positions.
        theirDefense[p] = std::clamp(0.5 + strength + (rng.unit() - 0.5) * 0.3, 0.1, 0.9);
        theirSkill[p] = std::clamp(0.5 + strength + (rng.unit() - 0.5) * 0.4, 0.15, 0.95);
        theirTags[p] = freshTag(rng, 9, warTags);
    }
    const QString opponentName = QString::fromUtf8(rng.pick(kOpponentNames));
    QSet<QString> opponentTags;
    const QString opponentTag = freshTag(rng, 8, opponentTags);
    const bool opponentNameKey = rng.chance(0.85);

    // Rules of the war: attacks per member, modality and the hardness they add.
    const int perMember = plan.kind == Kind::League || plan.kind == Kind::Esport ? 1 : 2;
    // The record then lacks attacksPerMember, although two attacks per member are still played.
    const bool omitPerMember = plan.kind == Kind::Random && rng.chance(0.1);
    std::vector<std::pair<const char *, std::string>> rules; // modality and battle modifier
    double hardness = 0;
    if (plan.kind == Kind::Esport) {
        hardness = 0.1;
        if (rng.chance(0.5))
            rules.emplace_back("modality", rng.chance(0.5) ? "ESPORT" : "esport");
        else
            rules.emplace_back("battleModifier", "HARD_MODE");
    } else if (rng.chance(0.2)) {
        // One level sets both the difficulty and the text: level 2 adds 0.1 and is written as
        // LEGEND_2, in one of three letter cases, or as MINUS_TWO.
        const int level = rng.between(1, 3);
        hardness = 0.05 * level;
        if (rng.chance(0.5)) {
            const char *const spellings[] = {"LEGEND_", "legend_", "Legend_"};
            rules.emplace_back("modality", rng.pick(spellings) + std::to_string(level));
        } else {
            const char *const modifiers[] = {"MINUS_ONE", "MINUS_TWO", "MINUS_THREE"};
            rules.emplace_back("battleModifier", modifiers[level - 1]);
        }
    } else {
        // The third outcome writes neither key, so a record may carry no modality at all.
        const int spelling = rng.weighted({5, 3, 2});
        if (spelling < 2)
            rules.emplace_back("modality", spelling == 0 ? "NORMAL" : "normal");
    }
    std::string warType;
    // The spelling goes into the record and nowhere else; the course of the war depends on
    // plan.kind.
    switch (plan.kind) {
    case Kind::Random: {
        const char *const names[] = {"RANDOM", "random", "REGULAR", "Random"};
        warType = rng.pick(names);
        break;
    }
    case Kind::Friendly: {
        const char *const names[] = {"FRIENDLY", "friendly"};
        warType = rng.pick(names);
        break;
    }
    case Kind::League: {
        const char *const names[] = {"CWL", "cwl", "WARLEAGUE", "LEAGUE"};
        warType = rng.pick(names);
        break;
    }
    case Kind::Esport: {
        const char *const names[] = {"ESPORT", "COMPETITIVE", "competitive"};
        warType = rng.pick(names);
        break;
    }
    }

    // The battle: every attack of both sides at its moment of the day.
    std::vector<Hit> hits;
    // The second time lies between the first and the end of the day: a first of 0.4 and a draw of
    // 0.5 give 0.4 + 0.5 * 0.6 = 0.7. Both are drawn even when a member has one attack, and the
    // second is then ignored.
    const auto attackTimes = [&](double &first, double &second) {
        first = rng.unit() * 0.8;
        second = first + rng.unit() * (1.0 - first);
    };
    for (int p = 1; p <= n; ++p) {
        const WarData::Member &m = *lineup[std::size_t(p - 1)];
        double times[2];
        attackTimes(times[0], times[1]);
        for (int k = 0; k < perMember; ++k) {
            // An attack may go unused, more often for weaker members: skill 0.5 gives 0.03 + 0.06,
            // or 9 percent.
            if (rng.chance(0.03 + 0.12 * (1.0 - m.skill)))
                continue;
            Hit hit;
            hit.ours = true;
            hit.attacker = p;
            // The first attack favours the base at the attacker's own position: the draw 0 to 4
            // minus 2 gives offsets -2 to 2, with 0 at weight 6 of 12. The second ranges evenly
            // more widely, from -3 to 3.
            hit.defender = k == 0 ? targetNear(p, n, rng.weighted({1, 2, 6, 2, 1}) - 2)
                                  : targetNear(p, n, rng.between(-3, 3));
            hit.at = times[k];
            playAttack(hit, m.skill, m.townhall, theirTh[hit.defender], theirDefense[hit.defender], hardness,
                       rng);
            hits.push_back(hit);
        }
    }
    for (int p = 1; p <= n; ++p) {
        double times[2];
        attackTimes(times[0], times[1]);
        for (int k = 0; k < perMember; ++k) {
            // Unlike the clan's members, the opponent's players miss attacks at a flat rate,
            // whatever their skill.
            if (rng.chance(0.08))
                continue;
            Hit hit;
            hit.attacker = p;
            hit.defender = k == 0 ? targetNear(p, n, rng.weighted({1, 2, 6, 2, 1}) - 2)
                                  : targetNear(p, n, rng.between(-3, 3));
            hit.at = times[k];
            const WarData::Member &base = *lineup[std::size_t(hit.defender - 1)];
            // Roles are reversed here: the member's skill stands for the defence of the base, so
            // skill 0.5 gives 0.35 + 0.2 = 0.55.
            playAttack(hit, theirSkill[p], theirTh[p], base.townhall, 0.35 + 0.4 * base.skill, hardness, rng);
            hits.push_back(hit);
        }
    }
    // The loop below needs time order to know what each attack found on its target. hits must not
    // be changed after that, because the player records keep pointers into it.
    std::stable_sort(hits.begin(), hits.end(), [](const Hit &a, const Hit &b) { return a.at < b.at; });

    // Orders and the stars each attack added to its side's best on the base.
    std::vector<int> bestOnTheirs(std::size_t(n + 1), -1), bestOnOurs(std::size_t(n + 1), -1);
    std::vector<int> bestDestructionOnTheirs(std::size_t(n + 1), 0),
        bestDestructionOnOurs(std::size_t(n + 1), 0);
    int ourCount = 0;
    int attackStars = 0; // every attack's stars, not only the new ones
    for (std::size_t i = 0; i < hits.size(); ++i) {
        Hit &h = hits[i];
        h.order = int(i) + 1;
        std::vector<int> &best = h.ours ? bestOnTheirs : bestOnOurs;
        std::vector<int> &bestDestruction = h.ours ? bestDestructionOnTheirs : bestDestructionOnOurs;
        // These are read before best is updated. Attacks of 2, 3 and 1 stars on one base get
        // previousBest 0, 2 and 3 and newStars 2, 1 and 0, and only the first has firstOnTarget
        // set.
        h.firstOnTarget = best[h.defender] < 0;
        h.previousBest = std::max(best[h.defender], 0);
        h.newStars = std::max(h.stars - h.previousBest, 0);
        best[h.defender] = std::max(best[h.defender], h.stars);
        bestDestruction[h.defender] = std::max(bestDestruction[h.defender], h.destruction);
        if (h.ours) {
            h.clanOrder = ++ourCount;
            attackStars += h.stars;
        }
    }
    int clanStars = 0;
    double clanDestruction = 0, opponentDestruction = 0;
    for (int p = 1; p <= n; ++p) {
        // max turns the -1 of an untouched base into 0. The total equals the sum of newStars over
        // the clan's attacks.
        clanStars += std::max(bestOnTheirs[p], 0);
        clanDestruction += bestDestructionOnTheirs[p];
        opponentDestruction += bestDestructionOnOurs[p];
    }

    const std::string startText = isoText(plan.start, form).toStdString();
    const std::string endText = isoText(end, form).toStdString();
    const std::string timestamp = endText;
    // Clan tag without the '#', then the start to the minute. Starts within a clan are at least a
    // day apart, so its keys do not repeat.
    const std::string warKey =
        (clan.tag.mid(1) + plan.start.toString(QStringLiteral("yyMMddHHmm"))).toStdString();
    const char *state = "warEnded";
    const char *opponentKey = opponentNameKey ? "opponentName" : "opponentClanName";
    const std::string leagueGroup = plan.start.toString(QStringLiteral("yyyy-MM")).toStdString();
    const std::string clanTag = clan.tag.toStdString();
    const std::string clanName = clan.name.toStdString();
    const std::string opponent = opponentName.toStdString();
    const std::string opponentTagText = opponentTag.toStdString();

    JsonText out;
    // Attributes every line shares with its record.
    const auto writeWarShape = [&] {
        out.field("warType", warType);
        out.field("teamSize", n);
        if (!omitPerMember)
            out.field("attacksPerMember", perMember);
        for (const auto &[key, value] : rules)
            out.field(key, value);
        if (plan.kind == Kind::League) {
            out.field("round", plan.round);
            out.field("leagueGroup", leagueGroup);
        }
    };

    out.beginObject();
    out.field("warKey", warKey);
    out.field("clanTag", clanTag);
    out.field("clanName", clanName);
    out.field(opponentKey, opponent);
    out.field("opponentTag", opponentTagText);
    out.field("state", state);
    out.field("startTime", startText);
    out.field("endTime", endText);
    out.field("timestamp", timestamp);
    writeWarShape();
    if (plan.kind == Kind::League && rng.chance(0.5)) {
        const char *const leagues[] = {"Crystal League I", "Master League III", "Gold League I",
                                       "Champion League III"};
        out.field("warLeague", rng.pick(leagues));
    }
    out.field("clanStars", clanStars);
    out.field("clanAttacks", ourCount);
    // Divided by the team size, not by the number of bases attacked, so an untouched base counts
    // as 0 percent.
    out.field("clanDestructionPercentage", round2(clanDestruction / n));
    out.field("opponentAvgDestruction", round2(opponentDestruction / n));
    // hitRate uses the stars that counted, avgStars those of each attack. With 30 attacks, 36
    // counted stars and 61 in total, they are 36 / 90 = 0.4 and 2.033. Without attacks both are 0,
    // which avoids a division by zero.
    out.field("hitRate", ourCount > 0 ? round2(double(clanStars) / (3.0 * ourCount)) : 0.0);
    out.field("avgStars", ourCount > 0 ? std::round(1000.0 * attackStars / ourCount) / 1000.0 : 0.0);
    out.key("players");
    out.beginArray();
    std::vector<const Hit *> own;
    for (int p = 1; p <= n; ++p) {
        const WarData::Member &m = *lineup[std::size_t(p - 1)];
        own.clear();
        int stars = 0;
        double destruction = 0, duration = 0;
        int received = 0, bestStars = 0, bestDestruction = 0, bestDuration = 0;
        for (const Hit &h : hits) {
            if (h.ours && h.attacker == p) {
                own.push_back(&h);
                stars += h.stars;
                destruction += h.destruction;
                duration += h.duration;
            } else if (!h.ours && h.defender == p) {
                ++received;
                // More stars win, then more destruction; on a full tie the earlier attack stays.
                // An attack with neither is counted in received but leaves the best values at 0.
                if (h.stars > bestStars || (h.stars == bestStars && h.destruction > bestDestruction)) {
                    bestStars = h.stars;
                    bestDestruction = h.destruction;
                    bestDuration = h.duration;
                }
            }
        }
        const int attacks = int(own.size());
        out.beginObject();
        out.field("tag", m.tag.toStdString());
        out.field("name", m.name.toStdString());
        out.field("townhallLevel", m.townhall);
        out.field("mapPosition", p);
        out.field("clanTag", clanTag);
        out.field("clanName", clanName);
        out.field("warKey", warKey);
        out.field("timestamp", timestamp);
        out.field("state", state);
        writeWarShape();
        out.field("attacks", attacks);
        out.field("stars", stars);
        out.field("avgStars", attacks > 0 ? round2(double(stars) / attacks) : 0.0);
        out.field("avgDestructionPercentage", attacks > 0 ? round2(destruction / attacks) : 0.0);
        out.field("avgDuration", attacks > 0 ? round2(duration / attacks) : 0.0);
        out.field("opponentAttacks", received);
        out.field("bestOpponentAttackStars", bestStars);
        out.field("bestOpponentAttackDestructionPercentage", bestDestruction);
        out.field("bestOpponentAttackDuration", bestDuration);
        out.field(opponentKey, opponent);
        out.field("opponentTag", opponentTagText);
        // Members who did not attack get no army, and baseStyle appears only together with army.
        if (attacks > 0 && rng.chance(0.3)) {
            out.field("army", rng.pick(kArmies));
            if (rng.chance(0.6))
                out.field("baseStyle", rng.pick(kBaseStyles));
        }
        out.key("attackDetails");
        out.beginArray();
        for (const Hit *h : own) {
            out.beginObject();
            out.field("order", h->order);
            out.field("clanOrder", h->clanOrder);
            out.field("clanAttackCount", ourCount);
            out.field("defenderTag", theirTags[h->defender].toStdString());
            out.field("defenderMapPosition", h->defender);
            out.field("defenderTownhallLevel", theirTh[h->defender]);
            out.field("stars", h->stars);
            out.field("destructionPercentage", h->destruction);
            out.field("duration", h->duration);
            out.field("previousBestStars", h->previousBest);
            out.field("newStars", h->newStars);
            out.field("firstOnTarget", h->firstOnTarget);
            out.endObject();
        }
        out.endArray();
        out.endObject();
    }
    out.endArray();
    out.endObject();
    return out.take();
}

// League is not among the results, because generateClan assigns it by date before this is asked.
Kind pickKind(Random &rng)
{
    switch (rng.weighted({11, 4, 3})) {
    case 0:
        return Kind::Random;
    case 1:
        return Kind::Friendly;
    default:
        return Kind::Esport;
    }
}

// Returns a size the clan can field, provided it has at least 15 members: the Esport, Friendly and
// smaller League sizes are not compared with members.
int pickTeamSize(Kind kind, int members, Random &rng)
{
    switch (kind) {
    case Kind::Esport:
        return 5;
    case Kind::League:
        return members >= 30 && rng.chance(0.4) ? 30 : 15;
    case Kind::Friendly: {
        const int sizes[] = {5, 10, 15};
        return sizes[rng.weighted({2, 3, 3})];
    }
    case Kind::Random:
        break;
    }
    // Draws again until the size fits, which needs at least 5 members to end. With 20 members, 30
    // and 50 are rejected and 5, 10 and 15 remain at weights 1, 2 and 5.
    for (;;) {
        const int sizes[] = {5, 10, 15, 30, 50};
        const int size = sizes[rng.weighted({1, 2, 5, 4, 2})];
        if (size <= members)
            return size;
    }
}

} // namespace

WarData::WarData(quint64 seed, const QDateTime &now) : m_seed(seed), m_now(now.toUTC())
{
    // Whole minutes, like the war keys.
    m_now.setTime(QTime(m_now.time().hour(), m_now.time().minute()));
    Random rng(seed);
    constexpr int kClanCount = 13;
    for (int i = 0; i < kClanCount; ++i) {
        int members = 0;
        if (i == 0)
            members = rng.between(15, 30);
        else if (i == 1)
            members = 50;
        else if (i == 2)
            members = rng.between(30, 45);
        else
            members = rng.between(15, 50);
        // The first clan has a fixed tag that callers can rely on. freshTag records its own tags,
        // so the insert below matters for the fixed one.
        const QString tag = i == 0 ? QStringLiteral("#2PQ8") : freshTag(rng, 8, m_usedTags);
        m_usedTags.insert(tag);
        // Each clan takes one draw as the seed of its own generator, so a change in how much a
        // clan draws does not shift the clans after it.
        generateClan(tag, QString::fromUtf8(kClanNames[i]), members, rng.next());
    }
    // Marks where the added clans begin; forgetAdded cuts back to this size.
    m_builtInCount = m_clans.size();
}

WarData &WarData::shared()
{
    // Built on the first call, which also fixes the current time of the data set; later calls
    // return the same object.
    static WarData data(kSeed, QDateTime::currentDateTimeUtc());
    return data;
}

const WarData::Clan *WarData::find(const QString &tag) const
{
    // Null for an unknown tag. Clans are held by unique_ptr, so the pointer survives later add()
    // calls, but not a forgetAdded() that drops the clan.
    return m_byTag.value(tag, nullptr);
}

const WarData::Clan *WarData::clanOfPlayer(const QString &playerTag) const
{
    return m_byPlayer.value(playerTag, nullptr);
}

// Returns false and changes nothing when the tag exists. The seed comes from the tag and m_seed,
// so a tag gives the same clan whatever was added before it, except that a member tag already in
// use is redrawn.
bool WarData::add(const QString &tag)
{
    if (m_byTag.contains(tag))
        return false;
    m_usedTags.insert(tag);
    const quint64 hash = fnv1a(tag.toUtf8()) ^ m_seed;
    Random rng(hash);
    const int members = rng.between(15, 50);
    const QString name = QString::fromUtf8(rng.pick(kClanNames)) + QStringLiteral(" ") + tag.right(3);
    generateClan(tag, name, members, rng.next());
    return true;
}

void WarData::forgetAdded()
{
    while (m_clans.size() > m_builtInCount) {
        // The index entries go first, since they are found through the clan that pop_back
        // destroys. Freeing the used tags as well lets the same clan be added again with the same
        // member tags.
        const Clan &clan = *m_clans.back();
        for (const Member &m : clan.members) {
            m_byPlayer.remove(m.tag);
            m_usedTags.remove(m.tag);
        }
        m_byTag.remove(clan.tag);
        m_usedTags.remove(clan.tag);
        m_clans.pop_back();
    }
}

WarData::Clan &WarData::generateClan(const QString &tag, const QString &name, int memberCount, quint64 seed)
{
    Random rng(seed);
    auto clan = std::make_unique<Clan>();
    clan->tag = tag;
    clan->name = name;
    const int baseTh = rng.between(12, 16);
    for (int i = 0; i < memberCount; ++i) {
        Member m;
        // The set is shared by all clans, so a member tag is unique across them, as m_byPlayer
        // needs.
        m.tag = freshTag(rng, 9, m_usedTags);
        m.name = playerName(rng);
        // The draw 0 to 5 minus 4 gives -4 to +1, most often -1: a base of 14 yields town halls 10
        // to 15. Below, each level away from the base moves the skill by 0.04.
        m.townhall = std::clamp(baseTh + rng.weighted({1, 2, 3, 4, 3, 1}) - 4, 9, 17);
        m.skill = std::clamp(0.2 + rng.unit() * 0.6 + (m.townhall - baseTh) * 0.04, 0.15, 0.95);
        clan->members.push_back(m);
    }

    // The newest war first, each ending a day or two before the next one ends.
    QDateTime cursor = m_now.addSecs(-rng.between(2, 30) * 3600 - rng.between(0, 59) * 60);
    const QDateTime oldest = m_now.addDays(-kHistoryDays);
    while (cursor >= oldest) {
        WarPlan plan;
        plan.start = cursor.addSecs(-kBattleSeconds);
        const int day = plan.start.date().day();
        // A battle that starts on day 2 to 8 of the month, in UTC, is league round 1 to 7. As the
        // next cursor is then this war's start, the rounds join without a gap.
        if (day >= 2 && day <= 8) {
            plan.kind = Kind::League;
            plan.round = day - 1;
        } else {
            plan.kind = pickKind(rng);
        }
        plan.teamSize = pickTeamSize(plan.kind, memberCount, rng);
        // playWar reads clan->members, so the members must be complete by now, and cursor must
        // still hold this war's end.
        clan->ended.push_back(War{cursor.date(), cursor, playWar(*clan, plan, rng)});
        // League wars follow each other daily; others leave up to a day between them.
        cursor = plan.kind == Kind::League ? plan.start : plan.start.addSecs(-rng.between(0, 24) * 3600);
    }

    Clan &out = *clan;
    // The maps keep plain pointers to the clan. Moving the unique_ptr into m_clans does not move
    // the clan itself, so these and out stay valid.
    m_byTag.insert(tag, clan.get());
    for (const Member &m : clan->members)
        m_byPlayer.insert(m.tag, clan.get());
    m_clans.push_back(std::move(clan));
    return out;
}

} // namespace sample_service
