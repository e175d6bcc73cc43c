/*
 * Estimates each side's chance by playing the rest of the war many times. Side::of reduces the
 * attacks made to the best result per target and the time used, and lists one pending entry per
 * attack left. Each round, simulate draws a sample for every pending attack and compare ranks the
 * two outcomes; tally counts the wins and chanceOf turns them into shares. One generator, seeded
 * from both sides' state, runs through all rounds, so the order of targets, samples, pool and
 * draws is part of the result: changing it changes the chance for the same war.
 */
#include "data/engines/win_predictor_sim.h"

#include "data/engines/stable_hash.h"
#include "data/engines/tolerance.h"

#include <algorithm>
#include <cassert>
#include <functional>
#include <limits>
#include <numeric>
#include <string_view>

namespace win_predictor::sim {
namespace {

// The index of the last member of `other` with this key, -1 when none.
int lastIndexOf(std::span<const Member> other, std::string_view key)
{
    // The index is unsigned, so it is tested before it is decremented; a loop condition of i >= 0
    // would never end.
    for (std::size_t i = other.size(); i-- > 0;) {
        if (other[i].key == key)
            return int(i);
    }
    return -1;
}

// Scans in order and keeps the first of the fewest stars; a later target of equal stars replaces
// it only with strictly lower destruction.
inline int pickTarget(const std::int64_t *stars, const double *destruction, std::size_t count)
{
    // Has to come first, as the scan starts by reading element 0.
    if (count == 0)
        return -1;
    // Without branches: which target wins is random, so a branch would be mispredicted often.
    std::size_t best = 0;
    std::int64_t bestStars = stars[0];
    double bestDestruction = destruction[0];
    for (std::size_t i = 1; i < count; ++i) {
        // The single & and | evaluate both sides, which is harmless here as the comparisons have
        // no effects. With stars 2, 1, 1 and destruction 90, 60, 50, index 1 wins on stars and
        // index 2 then wins on destruction.
        const bool better =
            (stars[i] < bestStars) | ((stars[i] == bestStars) & (destruction[i] < bestDestruction));
        best = better ? i : best;
        bestStars = better ? stars[i] : bestStars;
        bestDestruction = better ? destruction[i] : bestDestruction;
    }
    return int(best);
}

// Tells whether a past attack was made at a stage its side has still ahead now. With 5 attacks in
// total and 3 used, orders 4 and 5 match; order 10 of 10 matches too, as a closing attack.
bool inOrderWindow(const Sample &s, std::int64_t attacksUsed, std::int64_t totalAttacks)
{
    // Also keeps a sample with order 0 and count 0 from passing as a closing attack in the last
    // test.
    if (s.clanOrder < 1)
        return false;
    if (attacksUsed < s.clanOrder && s.clanOrder <= totalAttacks)
        return true;
    // The clan's closing attack of that war, while this side still has attacks to make.
    return s.clanOrder == s.clanAttackCount && attacksUsed < totalAttacks;
}

} // namespace

// Limits instead of wrapping: 3,000,000,000 becomes 2,147,483,647, not a negative number.
std::int32_t to32(std::int64_t value)
{
    constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t hi = std::numeric_limits<std::int32_t>::max();
    return std::int32_t(std::clamp<std::int64_t>(value, lo, hi));
}

// Keeps just what a simulated attack uses. The order fields are left out because the window test
// reads them from the full sample beforehand.
Drawn Drawn::of(const Sample &s)
{
    return Drawn{s.destruction, to32(s.stars), to32(s.duration)};
}

void Pool::reserve(std::size_t samples)
{
    m_drawn.reserve(samples);
}

// Returns the position where these samples start, not an address, since a later append may move
// the buffer.
std::size_t Pool::append(std::span<const Sample> samples)
{
    const std::size_t start = m_drawn.size();
    for (const Sample &s : samples)
        m_drawn.push_back(Drawn::of(s));
    return start;
}

std::size_t Pool::append(const SampleList &samples)
{
    const std::size_t start = m_drawn.size();
    for (std::size_t i = 0; i < samples.size(); ++i)
        m_drawn.push_back(Drawn::of(samples[i]));
    return start;
}

// The view refers to the span's samples without copying them, so they must outlive it. The reader
// casts the untyped pointer back to the type given here.
SampleList::SampleList(std::span<const Sample> samples)
    : SampleList(samples.data(), samples.size(),
                 [](const void *list, std::size_t i) { return static_cast<const Sample *>(list)[i]; })
{}

std::optional<Side> Side::of(std::span<const Member> side, std::span<const Member> other,
                             std::int64_t attacksPerMember, const History &history)
{
    std::vector<SampleList> samples;
    samples.reserve(side.size());
    for (const Member &m : side) {
        const auto it = history.find(m.key);
        // An unknown member gets an empty view, so that samples[i] still belongs to side[i].
        samples.push_back(it == history.end() ? SampleList() : SampleList(it->second));
    }
    return of(side, other, attacksPerMember, samples);
}

std::optional<Side> Side::of(std::span<const Member> side, std::span<const Member> other,
                             std::int64_t attacksPerMember, std::span<const SampleList> samples, Draws draws)
{
    Side out;
    out.m_drawable = draws == Draws::made;
    out.m_bestStars.assign(other.size(), 0);
    out.m_bestDestruction.assign(other.size(), 0.0);

    const std::int64_t totalAttacks = attacksPerMember * std::int64_t(side.size());
    std::int64_t attacksUsed = 0;
    std::size_t pendingSamples = 0;
    // A separate first pass, because the window test of even the first member needs the attack
    // count of the whole side. It also sums the samples of members with attacks left, to size the
    // flag buffer.
    for (std::size_t mi = 0; mi < side.size(); ++mi) {
        attacksUsed += std::int64_t(side[mi].attacks.size());
        if (attacksPerMember > std::int64_t(side[mi].attacks.size()) && mi < samples.size())
            pendingSamples += samples[mi].size();
    }

    // A member with attacks left: its samples, whether those in the order window weigh triple, and
    // where its samples' window flags start.
    struct Drawing {
        int member = 0;
        std::int64_t left = 0;
        SampleList plain;
        bool weigh = false;
        // Where this member's forms start in the side's own buffer; without meaning when the list
        // brings its own drawn forms.
        std::size_t ownOffset = 0;
        std::size_t flagOffset = 0;
    };
    std::vector<Drawing> drawings;
    drawings.reserve(side.size());
    std::vector<std::uint8_t> inWindowFlags;
    if (out.m_drawable)
        inWindowFlags.reserve(pendingSamples);
    std::size_t ownCount = 0;
    std::size_t weightedCount = 0;
    for (std::size_t mi = 0; mi < side.size(); ++mi) {
        const Member &member = side[mi];
        for (const Attack &a : member.attacks) {
            // Read as the samples are: whole seconds within 32 bits, so that no sum can overflow.
            out.m_timeUsed += to32(a.duration);
            // An attack on a defender who is not in the other side has already added its time but
            // improves no target.
            const int t = lastIndexOf(other, a.defenderKey);
            if (t < 0)
                continue;
            // Stars and destruction are kept as separate maxima: hits of 2 stars with 70 and 1
            // star with 90 leave the target at 2 stars and 90.
            out.m_bestStars[t] = std::max(out.m_bestStars[t], a.stars);
            out.m_bestDestruction[t] = std::max(out.m_bestDestruction[t], a.destruction);
        }

        const std::int64_t left = attacksPerMember - std::int64_t(member.attacks.size());
        // Zero or negative when the member has used up the allowance or more; such a member needs
        // no samples.
        if (left < 1)
            continue;
        const SampleList plain = mi < samples.size() ? samples[mi] : SampleList();
        // One member with attacks left and too few samples rules out the whole side, not just that
        // member.
        if (plain.size() < std::size_t(kSamplesNeeded))
            return std::nullopt;
        // Placed after the sample check, so that a side built for its state alone fails in the
        // same cases as a drawable one.
        if (!out.m_drawable) {
            drawings.push_back(Drawing{int(mi), left, plain, false, 0, 0});
            continue;
        }
        const std::size_t flagOffset = inWindowFlags.size();
        std::size_t inWindow = 0;
        for (std::size_t i = 0; i < plain.size(); ++i) {
            const bool in = inOrderWindow(plain[i], attacksUsed, totalAttacks);
            inWindowFlags.push_back(in ? 1 : 0);
            inWindow += in ? 1 : 0;
        }
        // Every sample in its order, those of the window three times, unless all or none are.
        const bool weigh = inWindow > 0 && inWindow < plain.size();
        drawings.push_back(Drawing{int(mi), left, plain, weigh, ownCount, flagOffset});
        if (!plain.drawn())
            ownCount += plain.size();
        // Each window sample adds two further positions. With 10 samples, 4 of them in the window,
        // that is 10 + 8 = 18 positions, and a weighted draw hits the window in 12 of 18 cases
        // instead of 4 of 10.
        weightedCount += plain.size() + (weigh ? 2 * inWindow : 0);
    }

    // Forms are made here for lists that bring none, in the order in which ownOffset was counted
    // above. The buffer is held by a shared pointer, so the addresses in the pending entries stay
    // valid when the side is copied or moved.
    if (ownCount > 0) {
        auto own = std::make_shared<std::vector<Drawn>>();
        own->reserve(ownCount);
        for (const Drawing &d : drawings) {
            if (d.plain.drawn())
                continue;
            for (std::size_t i = 0; i < d.plain.size(); ++i)
                own->push_back(Drawn::of(d.plain[i]));
        }
        out.m_drawn = std::move(own);
    }
    out.m_weighted.reserve(weightedCount);
    for (const Drawing &d : drawings) {
        Pending p;
        p.member = d.member;
        p.plainCount = std::uint32_t(d.plain.size());
        if (!out.m_drawable) {
            // Without draws, an entry carries just the member and its sample count; it has no
            // samples to point at.
            out.m_pending.insert(out.m_pending.end(), std::size_t(d.left), p);
            continue;
        }
        // Drawn forms supplied with the list are used where they are, so their pool must outlive
        // this side.
        p.plain = d.plain.drawn() ? d.plain.drawn() : out.m_drawn->data() + d.ownOffset;
        p.weightedOffset = std::uint32_t(out.m_weighted.size());
        // Positions are stored instead of copies of the samples. Three samples with only the
        // middle one in the window give 0, 1, 1, 1, 2.
        for (std::uint32_t i = 0; i < p.plainCount; ++i) {
            const int copies = d.weigh && inWindowFlags[d.flagOffset + i] ? 3 : 1;
            out.m_weighted.insert(out.m_weighted.end(), std::size_t(copies), i);
        }
        p.weightedCount = std::uint32_t(out.m_weighted.size()) - p.weightedOffset;
        // All attacks a member has left share the same samples and positions, so the entry is
        // simply repeated.
        out.m_pending.insert(out.m_pending.end(), std::size_t(d.left), p);
    }

    // The hash covers best stars, best destruction, time used and the number of pending attacks,
    // with the targets in order. Members and samples are not part of it, so equal standings start
    // from the same random sequence even with different histories.
    stable_hash::Fnv1a64 starsHash;
    for (std::int64_t s : out.m_bestStars)
        starsHash.addInt(s);
    stable_hash::Fnv1a64 destructionHash;
    for (double d : out.m_bestDestruction)
        destructionHash.addReal(d);
    out.m_stateHash = stable_hash::Fnv1a64()
                          .addWord(starsHash.value())
                          .addWord(destructionHash.value())
                          .addInt(out.m_timeUsed)
                          .addInt(std::int64_t(out.m_pending.size()))
                          .value();
    return out;
}

std::vector<std::uint32_t> Side::weightedPositions(std::size_t pendingIndex) const
{
    // An index beyond the pending attacks throws std::out_of_range.
    const Pending &p = m_pending.at(pendingIndex);
    return std::vector<std::uint32_t>(m_weighted.begin() + p.weightedOffset,
                                      m_weighted.begin() + p.weightedOffset + p.weightedCount);
}

std::int64_t Side::stars() const
{
    return std::accumulate(m_bestStars.begin(), m_bestStars.end(), std::int64_t(0));
}

double Side::destruction() const
{
    return std::accumulate(m_bestDestruction.begin(), m_bestDestruction.end(), 0.0);
}

std::int64_t Side::maxGain() const
{
    // The most stars the pending attacks could add if each took a different target to three. With
    // best stars 3, 2, 0 and two attacks left, the sorted gains 3, 1, 0 give 3 + 1 = 4.
    std::vector<std::int64_t> gains;
    gains.reserve(m_bestStars.size());
    for (std::int64_t s : m_bestStars)
        gains.push_back(3 - s);
    std::sort(gains.begin(), gains.end(), std::greater<>());
    // Attacks beyond the number of targets can add nothing.
    const std::size_t k = std::min(gains.size(), m_pending.size());
    return std::accumulate(gains.begin(), gains.begin() + std::ptrdiff_t(k), std::int64_t(0));
}

int Side::target(std::span<const std::int64_t> bestStars, std::span<const double> bestDestruction)
{
    // The shorter length is used, so spans of unequal size are not read past their end.
    return pickTarget(bestStars.data(), bestDestruction.data(),
                      std::min(bestStars.size(), bestDestruction.size()));
}

Result Side::simulate(stable_random::SplitMix64 &generator, const Pool &pool, Scratch &scratch) const
{
    assert(m_drawable);
    // A local copy keeps the generator's state in a register through the loop.
    stable_random::SplitMix64 random = generator;
    const std::size_t targets = m_bestStars.size();
    // Every round starts from the real standing again; assigning into the scratch reuses its
    // memory from round to round.
    scratch.stars.assign(m_bestStars.begin(), m_bestStars.end());
    scratch.destruction.assign(m_bestDestruction.begin(), m_bestDestruction.end());
    std::int64_t *stars = scratch.stars.data();
    double *destruction = scratch.destruction.data();
    const std::uint32_t *weighted = m_weighted.data();

    Result r;
    r.time = m_timeUsed;
    for (const Pending &p : m_pending) {
        const Drawn *s;
        // The pool's share shrinks as the attacker's own history grows: with 15 samples, 5 of 20
        // values lead to the pool, with 3 samples 5 of 8. The plain count is used, so the window
        // weighting does not alter this share. An empty pool takes no random number here.
        if (!pool.empty() && random.below(std::uint64_t(p.plainCount) + 5) >= p.plainCount)
            s = &pool[random.below(pool.size())];
        else
            s = &p.plain[weighted[p.weightedOffset + random.below(p.weightedCount)]];
        // Chosen anew for each attack, as earlier attacks of this round may have changed which
        // target is weakest. Without targets the attack costs time only.
        const int t = pickTarget(stars, destruction, targets);
        if (t >= 0) {
            // A result worse than the standing one leaves the target unchanged.
            stars[t] = std::max<std::int64_t>(stars[t], s->stars);
            destruction[t] = std::max(destruction[t], s->destruction);
        }
        r.time += s->duration;
    }
    // Hands the advanced state back. Without it, the next call would repeat the same draws and all
    // rounds would come out alike.
    generator = random;
    for (std::size_t i = 0; i < targets; ++i) {
        r.stars += stars[i];
        r.destruction += destruction[i];
    }
    return r;
}

Result Side::simulate(stable_random::SplitMix64 &random, const Pool &pool) const
{
    Scratch scratch;
    return simulate(random, pool, scratch);
}

int compare(const Result &a, const Result &b)
{
    if (a.stars != b.stars)
        return a.stars > b.stars ? 1 : -1;
    // Compared with a tolerance, so that sums differing by mere rounding count as equal and the
    // time decides.
    if (tolerance::gt(a.destruction, b.destruction))
        return 1;
    if (tolerance::gt(b.destruction, a.destruction))
        return -1;
    // The side that used less time wins.
    if (a.time != b.time)
        return a.time < b.time ? 1 : -1;
    return 0;
}

std::uint64_t seedOf(const Side &clan, const Side &opponent)
{
    // The order of the sides counts: swapping clan and opponent gives another seed in general.
    return stable_hash::Fnv1a64().addWord(clan.stateHash()).addWord(opponent.stateHash()).value();
}

Tally tally(const Side &clan, const Side &opponent, const Pool &pool)
{
    Tally t;
    // With no attack left on either side nothing is random, so one round tells the outcome.
    t.rounds = clan.pending().empty() && opponent.pending().empty() ? 1 : kRounds;
    stable_random::SplitMix64 random(seedOf(clan, opponent));
    // The starting values merely give the buffers their size; simulate overwrites them at the
    // start of each round.
    Side::Scratch clanScratch{clan.bestStars(), clan.bestDestruction()};
    Side::Scratch opponentScratch{opponent.bestStars(), opponent.bestDestruction()};
    for (int round = 0; round < t.rounds; ++round) {
        // Both sides draw from the same generator, clan first; changing this order would change
        // the chances.
        const Result a = clan.simulate(random, pool, clanScratch);
        const Result b = opponent.simulate(random, pool, opponentScratch);
        const int c = compare(a, b);
        // A tie raises neither count, so draws are the rounds left over.
        if (c > 0)
            ++t.clanWins;
        else if (c < 0)
            ++t.opponentWins;
    }
    return t;
}

bool catchable(const Side &clan, const Side &opponent)
{
    const std::int64_t clanStars = clan.stars();
    const std::int64_t opponentStars = opponent.stars();
    // True when the side behind could at least draw level on stars. With the clan at 10 and the
    // opponent at 7 with a greatest gain of 2, 9 is below 10 and the answer is false.
    return opponentStars + opponent.maxGain() >= clanStars && clanStars + clan.maxGain() >= opponentStars;
}

WinChance chanceOf(const Tally &tally, bool capApplies)
{
    WinChance c;
    // No rounds leaves the default chance and avoids a division by zero.
    if (tally.rounds < 1)
        return c;
    c.clan = double(tally.clanWins) / double(tally.rounds);
    c.opponent = double(tally.opponentWins) / double(tally.rounds);
    if (capApplies) {
        // What exceeds the cap goes to the other side, so the draw share stays as counted: a
        // chance 0.06 above the cap gives 0.06 away.
        if (tolerance::gt(c.clan, kCap)) {
            c.opponent += c.clan - kCap;
            c.clan = kCap;
        } else if (tolerance::gt(c.opponent, kCap)) {
            c.clan += c.opponent - kCap;
            c.opponent = kCap;
        }
    }
    // Rounding can push the sum of both shares slightly above 1; the lower limit keeps the draw
    // from turning negative.
    c.draw = std::max(0.0, 1.0 - c.clan - c.opponent);
    return c;
}

namespace {

std::optional<WinChance> predictSides(const std::optional<Side> &clanSide, const std::optional<Side> &opponentSide,
                                      const Pool &pool)
{
    if (!clanSide || !opponentSide)
        return std::nullopt;
    // The cap applies only while attacks are left and the side behind on stars can still catch up;
    // otherwise a share may reach 1.
    const bool anyPending = !clanSide->pending().empty() || !opponentSide->pending().empty();
    const bool capApplies = anyPending && catchable(*clanSide, *opponentSide);
    return chanceOf(tally(*clanSide, *opponentSide, pool), capApplies);
}

} // namespace

std::optional<WinChance> predict(std::span<const Member> clan, std::span<const Member> opponent,
                                 std::int64_t attacksPerMember, const History &history, const Pool &pool)
{
    if (attacksPerMember < 1)
        return std::nullopt;
    // Each side is built with the other as its targets. If the clan's side fails, the opponent's
    // is not built at all.
    std::optional<Side> clanSide = Side::of(clan, opponent, attacksPerMember, history);
    if (!clanSide)
        return std::nullopt;
    return predictSides(clanSide, Side::of(opponent, clan, attacksPerMember, history), pool);
}

std::optional<WinChance> predict(std::span<const Member> clan, std::span<const Member> opponent,
                                 std::int64_t attacksPerMember, std::span<const SampleList> clanSamples,
                                 std::span<const SampleList> opponentSamples, const Pool &pool)
{
    if (attacksPerMember < 1)
        return std::nullopt;
    std::optional<Side> clanSide = Side::of(clan, opponent, attacksPerMember, clanSamples);
    if (!clanSide)
        return std::nullopt;
    return predictSides(clanSide, Side::of(opponent, clan, attacksPerMember, opponentSamples), pool);
}

std::optional<WinChance> predict(std::span<const Member> clan, std::span<const Member> opponent,
                                 std::int64_t attacksPerMember, const History &history,
                                 std::span<const std::string> poolKeys)
{
    // Counts first so that the pool is allocated once. Keys missing from the history are skipped
    // in both loops, and a key given twice is pooled twice, which doubles its weight in pool
    // draws.
    std::size_t pooled = 0;
    for (const std::string &key : poolKeys) {
        if (const auto it = history.find(key); it != history.end())
            pooled += it->second.size();
    }
    Pool pool;
    pool.reserve(pooled);
    for (const std::string &key : poolKeys) {
        if (const auto it = history.find(key); it != history.end())
            pool.append(it->second);
    }
    return predict(clan, opponent, attacksPerMember, history, pool);
}

} // namespace win_predictor::sim
