// Member scouting: one card per member seen in a clan's war records, rated and sorted best first, and
// the card of one player summary.
//
// Members are keyed by their trimmed tag as read when the record was made, each tag hashed once per
// line of `all`; the war lines of the source are summed as they come, and names are read from the
// JSON only when the cards are built. So the per-line work touches no JSON and builds no texts.

#include "data/engines/member_scouting.h"

#include "core/saturating.h"
#include "core/time/clock.h"
#include "data/engines/record_readings.h"
#include "data/engines/war_result.h"
#include "data/models/attack_outcome.h"

#include <algorithm>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

using record_readings::finiteOrZero;
using record_readings::round1;
using record_readings::round2;

namespace member_scouting {

namespace {

constexpr qint64 kDefaultTownhallLevel = 18;
constexpr double kHighTwoDestruction = 90;
constexpr int kNoMember = -1;

// Member indexes by tag: open addressing over the lines' FNV-1a hashes. Slots hold the hash beside
// the index and the keys are copies side by side, so that a lookup reads no line but its own.
class TagIndex {
public:
    TagIndex() : m_slots(64) {}

    // The tag's index, or the next index (`count()`) after adding it.
    // `tagHash` is the line's RawLine::tagHash.
    int indexOf(std::string_view tag, quint64 tagHash, bool &added)
    {
        if (2 * (m_keys.size() + 1) > m_slots.size())
            grow();
        Slot &slot = m_slots[find(tag, tagHash)];
        added = slot.index == kNoMember;
        if (added) {
            slot = Slot{tagHash, int(m_keys.size())};
            m_keys.emplace_back(tag);
        }
        return slot.index;
    }
    int count() const { return int(m_keys.size()); }
    std::string_view key(int i) const { return m_keys[size_t(i)]; }

private:
    struct Slot {
        quint64 hash = 0;
        int index = kNoMember;
    };

    size_t find(std::string_view tag, quint64 tagHash) const
    {
        const size_t mask = m_slots.size() - 1;
        size_t slot = size_t(tagHash) & mask;
        while (m_slots[slot].index != kNoMember &&
               (m_slots[slot].hash != tagHash || m_keys[size_t(m_slots[slot].index)] != tag))
            slot = (slot + 1) & mask;
        return slot;
    }
    void grow()
    {
        std::vector<Slot> old(m_slots.size() * 2);
        old.swap(m_slots);
        const size_t mask = m_slots.size() - 1;
        for (const Slot &s : old) {
            if (s.index == kNoMember)
                continue;
            size_t slot = size_t(s.hash) & mask;
            while (m_slots[slot].index != kNoMember)
                slot = (slot + 1) & mask;
            m_slots[slot] = s;
        }
    }

    std::vector<Slot> m_slots;
    std::vector<std::string> m_keys;
};

// One member's identity and the running sums of its war lines.
struct Member {
    const RawLine *identity = nullptr; // the tag's first line in all records
    qint64 townhallLevel = 0;          // of the last war line that has one
    qint64 wars = 0;
    qint64 possible = 0;
    qint64 attacks = 0;
    qint64 stars = 0;
    qint64 triples = 0, highTwos = 0, lowTwos = 0, fails = 0;
    qint64 defenses = 0, defenseHolds = 0;
    double durationSum = 0, destructionSum = 0, defenseStarSum = 0, defenseDestructionSum = 0;
    double bestDestruction = -std::numeric_limits<double>::infinity();
    double worstDestruction = std::numeric_limits<double>::infinity();
    double bestHitRate = -std::numeric_limits<double>::infinity();
    double worstHitRate = std::numeric_limits<double>::infinity();
    bool attacked = false; // a war line with attacks
    bool hasName = false;  // a war line with a name
    QString name;

    void add(const RawLine &l, qint64 possibleAttacks)
    {
        const qint64 a = l.attacks;
        ++wars;
        if (l.townhallLevel >= 1)
            townhallLevel = l.townhallLevel;
        possible = saturating::add(possible, possibleAttacks);
        if (a > 0) {
            attacked = true;
            const double hit = double(l.stars) / (3.0 * double(a));
            bestDestruction = std::max(bestDestruction, l.destruction);
            worstDestruction = std::min(worstDestruction, l.destruction);
            bestHitRate = std::max(bestHitRate, hit);
            worstHitRate = std::min(worstHitRate, hit);
            const AttackOutcomeSplit &s = l.split;
            qint64 &twos = l.destruction >= kHighTwoDestruction ? highTwos : lowTwos;
            twos = saturating::add(twos, s.twos);
            fails = saturating::add(fails, s.oneStars + s.fails);
            triples = saturating::add(triples, s.triples);
            durationSum += l.duration * double(a);
            destructionSum += l.destruction * double(a);
        }
        stars = saturating::add(stars, l.stars);
        attacks = saturating::add(attacks, a);
        if (l.opponentAttacks >= 1) {
            ++defenses;
            defenseStarSum += l.bestStarsReal;
            defenseDestructionSum += l.bestDestruction;
            if (l.bestStarsReal < 3)
                ++defenseHolds;
        }
    }

    ClanMemberScouting card(std::string_view tag) const
    {
        ClanMemberScouting c;
        c.tag = QString::fromUtf8(tag.data(), qsizetype(tag.size()));
        if (identity) {
            // The tag stands in only for a missing name; a present empty name stays empty.
            c.name = json::toText(json::member(identity->object, "name"), c.tag).trimmed();
            c.townhallLevel = identity->townhallLevel >= 1 ? identity->townhallLevel : kDefaultTownhallLevel;
        } else {
            c.name = c.tag;
            c.townhallLevel = kDefaultTownhallLevel;
        }
        if (hasName)
            c.name = name;
        if (townhallLevel >= 1)
            c.townhallLevel = townhallLevel;
        c.wars = wars;
        c.attacks = attacks;
        c.stars = stars;
        c.triples = triples;
        c.highTwos = highTwos;
        c.lowTwos = lowTwos;
        c.fails = fails;
        c.defenses = defenses;
        c.defenseHolds = defenseHolds;
        if (attacks >= 1) {
            const double n = double(attacks);
            c.avgStars = finiteOrZero(round2(double(stars) / n));
            c.hitRate = finiteOrZero(round2(double(stars) / (3.0 * n)));
            c.avgDestruction = finiteOrZero(round2(destructionSum / n));
            c.avgDurationSeconds = finiteOrZero(round1(durationSum / n));
        }
        if (attacked) {
            c.bestDestruction = finiteOrZero(round2(bestDestruction));
            c.worstDestruction = finiteOrZero(round2(worstDestruction));
            c.bestHitRate = finiteOrZero(round2(bestHitRate));
            c.worstHitRate = finiteOrZero(round2(worstHitRate));
        }
        if (defenses >= 1) {
            c.avgDefenseDestruction = finiteOrZero(round2(defenseDestructionSum / double(defenses)));
            c.avgDefenseStars = finiteOrZero(round2(defenseStarSum / double(defenses)));
        }
        c.missedAttacks = std::max<qint64>(0, saturating::sub(possible, attacks));
        return c;
    }
};

} // namespace

QList<ClanMemberScouting> buildClanMembersScouting(const RawRecords &inRange,
                                                                    const RawRecords &all)
{
    TagIndex index;
    std::vector<Member> members;
    // The member of every line of `all`, record after record, and where each record's lines start,
    // so that records of the source that are also in `all` need no second lookup of their tags.
    std::vector<int> lineMember;
    std::unordered_map<const RawRecord::Facts *, size_t> firstLine;
    firstLine.reserve(all.size());
    size_t allLines = 0;
    for (const RawRecord &record : all)
        allLines += record.facts().players.size();
    lineMember.reserve(allLines);

    const auto memberOf = [&](const RawLine &line) {
        if (line.tag.empty())
            return kNoMember;
        bool added = false;
        const int i = index.indexOf(line.tag, line.tagHash, added);
        if (added)
            members.emplace_back();
        return i;
    };

    for (const RawRecord &record : all) {
        const RawRecord::Facts &f = record.facts();
        if (!firstLine.try_emplace(&f, lineMember.size()).second)
            continue; // the same record listed twice
        for (const RawLine &line : f.players) {
            const int i = memberOf(line);
            lineMember.push_back(i);
            if (i != kNoMember && !members[size_t(i)].identity)
                members[size_t(i)].identity = &line;
        }
    }

    // Members in the order their cards are built: war lines first, then identities without lines.
    std::vector<int> order;
    // Every war line by member, for the names.
    std::vector<std::pair<int, const RawLine *>> warLines;
    const qint64 nowMs = Clock::current().msecsSinceEpoch();
    const RawRecords &source = inRange.empty() ? all : inRange;
    size_t sourceLines = 0;
    for (const RawRecord &record : source)
        sourceLines += record.facts().players.size();
    warLines.reserve(sourceLines);
    order.reserve(size_t(index.count()));
    for (const RawRecord &record : source) {
        const RawRecord::Facts &f = record.facts();
        const bool live = attacksStillToCome(f, nowMs);
        const qint64 perMember = f.attacksPerMember >= 1 ? f.attacksPerMember : 1;
        const auto known = firstLine.find(&f);
        for (size_t j = 0; j < f.players.size(); ++j) {
            const RawLine &line = f.players[j];
            const int i = known != firstLine.end() ? lineMember[known->second + j] : memberOf(line);
            if (i == kNoMember)
                continue;
            Member &m = members[size_t(i)];
            if (m.wars == 0)
                order.push_back(i);
            m.add(line, live ? line.attacks : perMember);
            warLines.emplace_back(i, &line);
        }
    }
    for (int i = 0; i < index.count(); ++i) {
        if (members[size_t(i)].wars == 0)
            order.push_back(i);
    }

    // The last war line with a name wins: look from the end until each member has one.
    for (auto it = warLines.rbegin(); it != warLines.rend(); ++it) {
        Member &m = members[size_t(it->first)];
        if (m.hasName)
            continue;
        QString name = json::readText(it->second->object, "name").trimmed();
        if (!name.isEmpty()) {
            m.name = std::move(name);
            m.hasName = true;
        }
    }

    struct Rated {
        ClanMemberScouting card;
        int score;
    };
    std::vector<Rated> cards;
    cards.reserve(order.size());
    for (const int i : order) {
        ClanMemberScouting card = members[size_t(i)].card(index.key(i));
        const int score = card.ovrScore();
        cards.push_back(Rated{std::move(card), score});
    }
    std::stable_sort(cards.begin(), cards.end(), [](const Rated &a, const Rated &b) {
        if (a.score != b.score)
            return a.score > b.score;
        return a.card.avgDestruction > b.card.avgDestruction;
    });

    QList<ClanMemberScouting> out;
    out.reserve(qsizetype(cards.size()));
    for (Rated &r : cards)
        out.append(std::move(r.card));
    return out;
}

ClanMemberScouting buildScoutingForPlayerSummary(const PlayerSummary &summary,
                                                                  const QString &displayName,
                                                                  qint64 townhallLevel)
{
    const PlayerStatMetrics &m = summary.metrics;
    ClanMemberScouting c;
    double bestDestruction = -std::numeric_limits<double>::infinity();
    double worstDestruction = std::numeric_limits<double>::infinity();
    double bestHitRate = -std::numeric_limits<double>::infinity();
    double worstHitRate = std::numeric_limits<double>::infinity();
    bool attacked = false;
    for (const RecentPlayerWar &war : summary.recentWars) {
        if (war.attacks <= 0)
            continue;
        attacked = true;
        const double hit = double(war.stars) / (3.0 * double(war.attacks));
        bestDestruction = std::max(bestDestruction, war.avgDestruction);
        worstDestruction = std::min(worstDestruction, war.avgDestruction);
        bestHitRate = std::max(bestHitRate, hit);
        worstHitRate = std::min(worstHitRate, hit);
        const AttackOutcomeSplit s = splitAttackOutcomes(war.attacks, war.stars);
        c.triples += s.triples;
        (war.avgDestruction >= kHighTwoDestruction ? c.highTwos : c.lowTwos) += s.twos;
        c.fails += s.oneStars + s.fails;
    }

    c.tag = summary.tag;
    c.name = !displayName.isEmpty() ? displayName : !summary.name.isEmpty() ? summary.name : summary.tag;
    c.townhallLevel = townhallLevel >= 1           ? townhallLevel
                      : summary.townhallLevel >= 1 ? summary.townhallLevel
                                                   : kDefaultTownhallLevel;
    c.wars = m.wars;
    c.attacks = m.attacks;
    c.missedAttacks = m.missedAttacks;
    c.stars = m.stars;
    c.avgStars = m.avgStars;
    c.hitRate = m.hitRate;
    c.avgDestruction = m.avgDestruction;
    c.avgDurationSeconds = m.avgDurationSeconds;
    c.avgDefenseDestruction = m.avgDefenseDestruction;
    c.avgDefenseStars = m.avgDefenseStars;
    c.defenses = m.defenses;
    c.defenseHolds = m.defenseHolds;
    c.bestDestruction = attacked ? bestDestruction : m.avgDestruction;
    c.worstDestruction = attacked ? worstDestruction : m.avgDestruction;
    c.bestHitRate = attacked ? bestHitRate : m.hitRate;
    c.worstHitRate = attacked ? worstHitRate : m.hitRate;
    return c;
}

} // namespace member_scouting
