#pragma once

// The simulation core of the win predictor over plain standard types, with no Qt, so that the
// same numbers can be checked on every toolchain that builds it. win_predictor.h reads a LiveWar
// into these types and is what the rest of the application calls.

#include "data/engines/stable_random.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace win_predictor {

// The chances of one prediction; draw is 1 minus the other two, never below 0.
struct WinChance {
    double clan = 0;
    double opponent = 0;
    double draw = 0;

    bool operator==(const WinChance &) const = default;
};

// One simulated completion of a side: stars and destruction summed over all targets (not an
// average), time in seconds.
struct Result {
    std::int64_t stars = 0;
    double destruction = 0;
    std::int64_t time = 0;

    bool operator==(const Result &) const = default;
};

namespace sim {

inline constexpr int kRounds = 2000;
inline constexpr int kSamplesNeeded = 3;
inline constexpr double kCap = 0.99;

// One past attack of a player; stars 0..3 and destruction 0..100 are the reader's job.
struct Sample {
    std::int64_t stars = 0;
    double destruction = 0;
    std::int64_t duration = 0;
    std::int64_t clanOrder = 0;
    std::int64_t clanAttackCount = 0;

    bool operator==(const Sample &) const = default;
};

// A count or a duration held to 32 bits, as the simulation reads both the samples' and the live
// attacks' durations.
std::int32_t to32(std::int64_t value);

// What a simulated attack reads of a sample, in 16 bytes so that long histories stay in cache.
struct Drawn {
    double destruction = 0;
    std::int32_t stars = 0;
    std::int32_t duration = 0; // seconds, saturated to 32 bits (an attack lasts minutes)

    static Drawn of(const Sample &s);
};

// The samples of one player where the caller keeps them, in the caller's own type, read one at a
// time, so that a prediction never copies a whole history. Where their drawn forms are already
// made (a segment of the pool), a side reads those instead of making its own. The list and those
// drawn forms must outlive every side built from the view.
class SampleList {
public:
    using Reader = Sample (*)(const void *list, std::size_t index);

    SampleList() = default;
    SampleList(const void *list, std::size_t count, Reader read) : m_list(list), m_count(count), m_read(read) {}
    explicit SampleList(std::span<const Sample> samples);

    std::size_t size() const { return m_count; }
    Sample operator[](std::size_t i) const { return m_read(m_list, i); }
    // size() drawn forms of the same samples in the same order, or null.
    const Drawn *drawn() const { return m_drawn; }
    SampleList withDrawn(const Drawn *drawn) const
    {
        SampleList out = *this;
        out.m_drawn = drawn;
        return out;
    }

private:
    const void *m_list = nullptr;
    std::size_t m_count = 0;
    Reader m_read = nullptr;
    const Drawn *m_drawn = nullptr;
};

// The pooled samples of everybody in the war, drawn from now and then instead of the attacker's own.
class Pool {
public:
    Pool() = default;
    explicit Pool(std::span<const Sample> samples) { append(samples); }
    void reserve(std::size_t samples);
    // Both return where the appended samples start.
    std::size_t append(std::span<const Sample> samples);
    std::size_t append(const SampleList &samples);

    bool empty() const { return m_drawn.empty(); }
    std::size_t size() const { return m_drawn.size(); }
    const Drawn &operator[](std::size_t i) const { return m_drawn[i]; }
    // Stays valid while nothing is appended beyond the reserved size.
    const Drawn *data() const { return m_drawn.data(); }

private:
    std::vector<Drawn> m_drawn;
};

// One attack made in the live war; defenderKey is the defender's tag in the caller's key form.
struct Attack {
    std::string defenderKey;
    std::int64_t stars = 0;
    double destruction = 0;
    std::int64_t duration = 0;
};

// One member of a side, in member order; key is its tag in the same key form (UTF-8).
struct Member {
    std::string key;
    std::vector<Attack> attacks;
};

// Samples by member key.
using History = std::map<std::string, std::vector<Sample>, std::less<>>;

// The state of one side at the moment of prediction. Its targets are the other side's members in
// their order.
class Side {
public:
    // One attack still to make: the member (an index into the side's members), the drawn forms of
    // its plain samples (each pending member's once), and where its weighted list, as positions in
    // those, lies in the side's weighted positions.
    struct Pending {
        int member = 0;
        const Drawn *plain = nullptr;
        std::uint32_t plainCount = 0;
        std::uint32_t weightedOffset = 0;
        std::uint32_t weightedCount = 0;
    };

    // Working lists of simulate(), sized once and reused so that the round loop allocates nothing.
    struct Scratch {
        std::vector<std::int64_t> stars;
        std::vector<double> destruction;
    };

    // Whether a side is built with what simulate() draws from (the drawn forms and the weighted
    // lists), or only with its state, for rules that read the state and never simulate.
    enum class Draws { made, skipped };

    // None when a member with attacks left has fewer than three samples in the history.
    static std::optional<Side> of(std::span<const Member> side, std::span<const Member> other,
                                  std::int64_t attacksPerMember, const History &history);
    // The same with each member's samples given in member order (an empty list where the history
    // has none).
    static std::optional<Side> of(std::span<const Member> side, std::span<const Member> other,
                                  std::int64_t attacksPerMember, std::span<const SampleList> samples,
                                  Draws draws = Draws::made);

    const std::vector<std::int64_t> &bestStars() const { return m_bestStars; }
    const std::vector<double> &bestDestruction() const { return m_bestDestruction; }
    std::int64_t timeUsed() const { return m_timeUsed; }
    const std::vector<Pending> &pending() const { return m_pending; }
    // The weighted list of a pending attack as positions in the member's plain list (the history's
    // samples in their order): every position once, those in the order window three times in a
    // row, unless all or none are in it.
    std::vector<std::uint32_t> weightedPositions(std::size_t pendingIndex) const;
    std::uint64_t stateHash() const { return m_stateHash; }

    std::int64_t stars() const;
    double destruction() const;
    // The most stars the pending attacks could still add.
    std::int64_t maxGain() const;
    // Fewest stars, then lowest destruction, then lowest index; -1 without targets.
    static int target(std::span<const std::int64_t> bestStars, std::span<const double> bestDestruction);

    // False for a side built with Draws::skipped: its pending entries have no drawn forms and no
    // weighted list, and it must not be simulated.
    bool drawable() const { return m_drawable; }

    // One completion of the side; the side itself is unchanged. The pool is drawn from with
    // probability 5 / (n + 5), n being the member's plain sample count; never when it is empty.
    // Allocates nothing once the scratch lists have the side's target count.
    Result simulate(stable_random::SplitMix64 &random, const Pool &pool, Scratch &scratch) const;
    Result simulate(stable_random::SplitMix64 &random, const Pool &pool) const;

private:
    std::vector<std::int64_t> m_bestStars;
    std::vector<double> m_bestDestruction;
    std::int64_t m_timeUsed = 0;
    std::vector<Pending> m_pending;
    // The drawn forms made for samples given without them; shared by copies of the side, whose
    // pending entries point into it.
    std::shared_ptr<const std::vector<Drawn>> m_drawn;
    std::vector<std::uint32_t> m_weighted;
    std::uint64_t m_stateHash = 0;
    bool m_drawable = true;
};

// Positive when a beats b, negative when b beats a, 0 for a tie: stars, then destruction sums
// that differ by more than 1e-9, then less time.
int compare(const Result &a, const Result &b);

// Wins of each side over the rounds of one prediction.
struct Tally {
    int clanWins = 0;
    int opponentWins = 0;
    int rounds = 0;

    bool operator==(const Tally &) const = default;
};

// The seed of a prediction: a hash of the two state hashes, clan first.
std::uint64_t seedOf(const Side &clan, const Side &opponent);
// Runs the rounds (1 when neither side has an attack left, else kRounds) from the seed of the two
// sides. Allocates only its two scratch lists, before the first round.
Tally tally(const Side &clan, const Side &opponent, const Pool &pool);
// The chances of a tally: while both sides can still catch up and some attack is left, a side
// above 0.99 gives its excess to the other side.
WinChance chanceOf(const Tally &tally, bool catchable);
// Whether each side's stars plus its maximum gain reach the other side's stars.
bool catchable(const Side &clan, const Side &opponent);

// The whole prediction: none when attacksPerMember is below 1 or a side cannot be built. The
// pool holds the samples of the members named by poolKeys, in that order.
std::optional<WinChance> predict(std::span<const Member> clan, std::span<const Member> opponent,
                                 std::int64_t attacksPerMember, const History &history,
                                 std::span<const std::string> poolKeys);
// The same with the pool made beforehand (several states of one war share it).
std::optional<WinChance> predict(std::span<const Member> clan, std::span<const Member> opponent,
                                 std::int64_t attacksPerMember, const History &history, const Pool &pool);
// The same with each side's samples in member order, as Side::of takes them.
std::optional<WinChance> predict(std::span<const Member> clan, std::span<const Member> opponent,
                                 std::int64_t attacksPerMember, std::span<const SampleList> clanSamples,
                                 std::span<const SampleList> opponentSamples, const Pool &pool);

} // namespace sim
} // namespace win_predictor
