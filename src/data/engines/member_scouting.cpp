// Member scouting: one card per member seen in a clan's war records, rated and sorted best first, and
// the card of one player summary.
//
// Members are keyed by the number of their trimmed tag, given when the record was made, each looked
// up once per line of `all`; the war lines of the source are summed from the lines' figures as they
// come, and names are read from the JSON only when the cards are built. So the per-line work touches
// no JSON, compares no texts and builds none.

#include "data/engines/member_scouting.h"

#include "core/saturating.h"
#include "core/time/clock.h"
#include "data/engines/clan_metrics_sum.h"
#include "data/engines/record_readings.h"
#include "data/engines/war_result.h"
#include "data/models/attack_outcome.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <optional>
#include <string>
#include <vector>

using record_readings::finiteOrZero;
using record_readings::round1;
using record_readings::round2;

namespace member_scouting {

namespace {

constexpr qint64 kDefaultTownhallLevel = 18;
constexpr double kHighTwoDestruction = 90;
constexpr int kNoMember = -1;

// Member indexes by tag number (RawLine::tagId): open addressing over the numbers themselves, so
// that a lookup reads neither the line's tag nor any text.
class TagIndex {
public:
    TagIndex() : m_slots(64) {}

    // The index of the tag numbered `tagId` (not 0), or the next index (`count()`) after adding it.
    int indexOf(quint32 tagId, bool &added)
    {
        if (2 * (m_count + 1) > int(m_slots.size()))
            grow();
        Slot &slot = m_slots[find(tagId)];
        added = slot.index == kNoMember;
        if (added)
            slot = Slot{tagId, m_count++};
        return slot.index;
    }
    int count() const { return m_count; }

private:
    struct Slot {
        quint32 tagId = 0;
        int index = kNoMember;
    };

    static size_t spread(quint32 tagId) { return size_t(tagId * 0x9E3779B1u); }
    size_t find(quint32 tagId) const
    {
        const size_t mask = m_slots.size() - 1;
        size_t slot = spread(tagId) & mask;
        while (m_slots[slot].index != kNoMember && m_slots[slot].tagId != tagId)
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
            size_t slot = spread(s.tagId) & mask;
            while (m_slots[slot].index != kNoMember)
                slot = (slot + 1) & mask;
            m_slots[slot] = s;
        }
    }

    std::vector<Slot> m_slots;
    int m_count = 0;
};

// Where each record's lines start in a list of lines, by the record's facts: open addressing over
// the addresses, which stay put while the records are held.
class RecordStarts {
public:
    static constexpr size_t kNone = std::numeric_limits<size_t>::max();

    explicit RecordStarts(size_t records) : m_slots(std::bit_ceil(2 * records + 2)) {}

    // False when the record is already there.
    bool add(const RawRecord::Facts *facts, size_t start)
    {
        Slot &slot = m_slots[slotOf(facts)];
        if (slot.facts)
            return false;
        slot = Slot{facts, start};
        return true;
    }
    size_t find(const RawRecord::Facts *facts) const
    {
        const Slot &slot = m_slots[slotOf(facts)];
        return slot.facts ? slot.start : kNone;
    }

private:
    struct Slot {
        const RawRecord::Facts *facts = nullptr;
        size_t start = 0;
    };

    size_t slotOf(const RawRecord::Facts *facts) const
    {
        const size_t mask = m_slots.size() - 1;
        size_t slot = size_t((quint64(quintptr(facts)) >> 4) * 0x9E3779B97F4A7C15ull) & mask;
        while (m_slots[slot].facts && m_slots[slot].facts != facts)
            slot = (slot + 1) & mask;
        return slot;
    }
    std::vector<Slot> m_slots;
};

// Each record's lines lie in blocks of their own, which the processor does not guess: while record
// `r` is summed, the facts of the one after next and the lines of the next one are asked for. The
// lines go a cache line or two per line summed (step()): asked for all at once they queued up behind
// the few fetches a core keeps under way and held the loop until they came.
class FetchAhead {
public:
    FetchAhead(const RawRecords &records, size_t r)
    {
        if (r + 2 < records.size())
            __builtin_prefetch(&records[r + 2].facts());
        if (r + 1 >= records.size())
            return;
        const RawRecord::Facts &next = records[r + 1].facts();
        m_next = reinterpret_cast<const char *>(next.figures.data());
        m_end = reinterpret_cast<const char *>(next.figures.data() + next.figures.size());
        __builtin_prefetch(next.tagIds.data());
        step();
    }
    // The next record's lines still to ask for, when the current record's lines are done.
    ~FetchAhead()
    {
        for (; m_next < m_end; m_next += kLine)
            __builtin_prefetch(m_next);
    }
    FetchAhead(const FetchAhead &) = delete;
    FetchAhead &operator=(const FetchAhead &) = delete;

    __attribute__((always_inline)) void step()
    {
        // Two cache lines per line: a line's figures take a little more than one.
        if (m_next < m_end) {
            __builtin_prefetch(m_next);
            __builtin_prefetch(m_next + kLine);
            m_next += 2 * kLine;
        }
    }

private:
    static constexpr ptrdiff_t kLine = 64;
    const char *m_next = nullptr;
    const char *m_end = nullptr;
};

// One member's identity and the running sums of its war lines.
struct Member {
    const RawLine *key = nullptr;      // the first line seen with the tag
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
    const RawLine *lastLine = nullptr; // the last war line

    // The line's trimmed name when it is not empty.
    bool takeName(const RawLine &line)
    {
        QString text = json::readText(line.object, "name").trimmed();
        if (text.isEmpty())
            return false;
        name = std::move(text);
        hasName = true;
        return true;
    }

    template <bool Saturate>
    __attribute__((always_inline)) void add(const RawLineFigures &l, qint64 possibleAttacks)
    {
        using clan_metrics::addFigure;
        const qint64 a = l.attacks;
        ++wars;
        if (l.townhallLevel >= 1)
            townhallLevel = l.townhallLevel;
        possible = addFigure<Saturate>(possible, possibleAttacks);
        if (a > 0) {
            attacked = true;
            const double hit = l.hitRate;
            bestDestruction = std::max(bestDestruction, l.destruction);
            worstDestruction = std::min(worstDestruction, l.destruction);
            bestHitRate = std::max(bestHitRate, hit);
            worstHitRate = std::min(worstHitRate, hit);
            const AttackOutcomeSplit s = l.split();
            const bool high = l.destruction >= kHighTwoDestruction;
            highTwos = addFigure<Saturate>(highTwos, high ? s.twos : 0);
            lowTwos = addFigure<Saturate>(lowTwos, high ? 0 : s.twos);
            fails = addFigure<Saturate>(fails, s.oneStars + s.fails);
            triples = addFigure<Saturate>(triples, s.triples);
            durationSum += l.duration * double(a);
            destructionSum += l.destruction * double(a);
        }
        stars = addFigure<Saturate>(stars, l.stars);
        attacks = addFigure<Saturate>(attacks, a);
        // Without branches, as in the clan's sums.
        const bool defended = l.defended;
        defenses += defended;
        defenseStarSum += defended ? l.bestStarsReal : 0.0;
        defenseDestructionSum += defended ? l.bestDestruction : 0.0;
        defenseHolds += defended & (l.bestStarsReal < 3);
    }

    ClanMemberScouting card() const
    {
        ClanMemberScouting c;
        c.tag = QString::fromStdString(key->tag);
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

// Figures outside 32 bits, once `wide` has taken them all, are those for which wide >> 32 is not 0.
__attribute__((always_inline)) inline void widen(quint64 &wide, qint64 figure)
{
    wide |= quint64(figure) + 0x80000000ull;
}

// With Saturate false, the sums are plain, and nullopt tells that a figure summed was outside 32
// bits, where the saturated sums may differ (see clan_metrics::addFigure).
template <bool Saturate>
std::optional<QList<ClanMemberScouting>> scouting(const RawRecords &inRange, const RawRecords &all,
                                                  clan_metrics::MetricsSum *sum, size_t allLines)
{
    quint64 wide = 0;
    TagIndex index;
    std::vector<Member> members;
    // The member of every line of `all`, record after record, and where each record's lines start,
    // so that records of the source that are also in `all` need no second lookup of their tags.
    std::vector<int> lineMember;
    RecordStarts firstLine(all.size());
    // Sized at once and filled through `numbered`: a growing vector's call in the loop over the lines
    // would push the running sums out of registers.
    lineMember.resize(allLines);
    size_t numbered = 0;

    const auto memberOf = [&](quint32 tagId, const RawLine &line) __attribute__((always_inline)) {
        if (tagId == 0)
            return kNoMember;
        bool added = false;
        const int i = index.indexOf(tagId, added);
        if (added) {
            members.emplace_back();
            members.back().key = &line;
        }
        return i;
    };

    // Members in the order their cards are built: war lines first, then identities without lines.
    std::vector<int> order;
    const qint64 nowMs = Clock::current().msecsSinceEpoch();
    const RawRecords &source = inRange.empty() ? all : inRange;
    // Inlined: called once per line.
    const auto addLine = [&](const RawRecord::Facts &f, size_t j, int i, bool live,
                             qint64 perMember) __attribute__((always_inline)) {
        const RawLineFigures &line = f.figures[j];
        Member &m = members[size_t(i)];
        if (m.wars == 0)
            order.push_back(i);
        m.template add<Saturate>(line, live ? line.attacks : perMember);
        m.lastLine = &f.players[j];
    };
    // Mostly every record is in range: then one pass over the lines both numbers and sums them.
    const bool sourceIsAll =
        source.size() == all.size() &&
        std::equal(source.begin(), source.end(), all.begin(),
                   [](const RawRecord &a, const RawRecord &b) { return a.isSameAs(b); });

    for (size_t r = 0; r < all.size(); ++r) {
        const RawRecord::Facts &f = all[r].facts();
        FetchAhead ahead(all, r);
        const WarResult result = sourceIsAll ? warResultOf(f, nowMs) : WarResult::Draw;
        const bool live = result == WarResult::InWar || result == WarResult::Preparation;
        const qint64 perMember = f.attacksPerMember >= 1 ? f.attacksPerMember : 1;
        const bool summed = sourceIsAll && sum;
        if (!Saturate && sourceIsAll)
            widen(wide, perMember);
        clan_metrics::MetricsSum::Lines lines = summed ? sum->start() : clan_metrics::MetricsSum::Lines();
        if (!firstLine.add(&f, numbered)) {
            // The same record listed twice: its lines were numbered at its first listing.
            if (sourceIsAll) {
                const size_t known = firstLine.find(&f);
                for (size_t j = 0; j < f.figures.size(); ++j) {
                    if (!Saturate) {
                        widen(wide, f.figures[j].attacks);
                        widen(wide, f.figures[j].stars);
                    }
                    if (summed)
                        lines.template add<Saturate>(f.figures[j]);
                    if (const int i = lineMember[known + j]; i != kNoMember)
                        addLine(f, j, i, live, perMember);
                }
                if (summed)
                    sum->finish(f, result, lines);
            }
            continue;
        }
        for (size_t j = 0; j < f.tagIds.size(); ++j) {
            ahead.step();
            if (!Saturate && sourceIsAll) {
                widen(wide, f.figures[j].attacks);
                widen(wide, f.figures[j].stars);
            }
            if (summed)
                lines.template add<Saturate>(f.figures[j]);
            const size_t before = members.size();
            const int i = memberOf(f.tagIds[j], f.players[j]);
            lineMember[numbered++] = i;
            if (i == kNoMember)
                continue;
            // A member added here has its identity in this line, the tag's first in all records.
            if (members.size() != before)
                members[size_t(i)].identity = &f.players[j];
            if (sourceIsAll)
                addLine(f, j, i, live, perMember);
        }
        if (summed)
            sum->finish(f, result, lines);
    }

    order.reserve(size_t(index.count()));
    for (size_t r = 0; r < source.size(); ++r) {
        if (sourceIsAll)
            break;
        const RawRecord::Facts &f = source[r].facts();
        FetchAhead ahead(source, r);
        const WarResult result = warResultOf(f, nowMs);
        const bool live = result == WarResult::InWar || result == WarResult::Preparation;
        const qint64 perMember = f.attacksPerMember >= 1 ? f.attacksPerMember : 1;
        const size_t known = firstLine.find(&f);
        const int *knownMembers = known != RecordStarts::kNone ? lineMember.data() + known : nullptr;
        if (!Saturate)
            widen(wide, perMember);
        clan_metrics::MetricsSum::Lines lines = sum ? sum->start() : clan_metrics::MetricsSum::Lines();
        for (size_t j = 0; j < f.figures.size(); ++j) {
            ahead.step();
            if (!Saturate) {
                widen(wide, f.figures[j].attacks);
                widen(wide, f.figures[j].stars);
            }
            if (sum)
                lines.template add<Saturate>(f.figures[j]);
            const int i = knownMembers ? knownMembers[j] : memberOf(f.figures[j].tagId, f.players[j]);
            if (i != kNoMember)
                addLine(f, j, i, live, perMember);
        }
        if (sum)
            sum->finish(f, result, lines);
    }
    if (!Saturate && (wide >> 32) != 0)
        return std::nullopt;
    for (int i = 0; i < index.count(); ++i) {
        if (members[size_t(i)].wars == 0)
            order.push_back(i);
    }

    // The last war line with a name wins. Mostly a member's last line has one; for the others the
    // lines are looked at from the end until each has one.
    int unnamed = 0;
    for (Member &m : members) {
        if (m.lastLine && !m.takeName(*m.lastLine))
            ++unnamed;
    }
    for (auto r = source.rbegin(); unnamed > 0 && r != source.rend(); ++r) {
        const RawRecord::Facts &f = r->facts();
        const size_t known = firstLine.find(&f);
        for (size_t j = f.players.size(); unnamed > 0 && j-- > 0;) {
            const int i =
                known != RecordStarts::kNone ? lineMember[known + j] : memberOf(f.tagIds[j], f.players[j]);
            if (i == kNoMember || members[size_t(i)].hasName)
                continue;
            if (members[size_t(i)].takeName(f.players[j]))
                --unnamed;
        }
    }

    struct Rated {
        ClanMemberScouting card;
        int score;
    };
    std::vector<Rated> cards;
    cards.reserve(order.size());
    for (const int i : order) {
        ClanMemberScouting card = members[size_t(i)].card();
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

} // namespace

QList<ClanMemberScouting> buildClanMembersScouting(const RawRecords &inRange, const RawRecords &all,
                                                   clan_metrics::MetricsSum *metrics)
{
    clan_metrics::MetricsSum *const sum = inRange.empty() ? nullptr : metrics;
    size_t allLines = 0, sourceLines = 0;
    for (const RawRecord &record : all)
        allLines += record.facts().players.size();
    for (const RawRecord &record : inRange)
        sourceLines += record.facts().players.size();
    // Plain sums first: fewer than 2^31 figures within 32 bits each, added to totals short of
    // 2^62, cannot reach the 64-bit ends, and the saturated sums would be the same.
    if (allLines + sourceLines < (size_t(1) << 31) && (!sum || sum->roomForSmallFigures())) {
        const std::optional<clan_metrics::MetricsSum> before =
            sum ? std::optional<clan_metrics::MetricsSum>(*sum) : std::nullopt;
        if (auto plain = scouting<false>(inRange, all, sum, allLines))
            return std::move(*plain);
        if (sum)
            *sum = *before;
    }
    return *scouting<true>(inRange, all, sum, allLines);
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
