#pragma once

// The deterministic helpers behind the generated data: the same numbers on every compiler and run.

#include <QByteArray>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <initializer_list>

namespace sample_service {

// The characters of the game's tags.
inline constexpr char kTagAlphabet[] = "0289PYLQGRJCUV";
inline constexpr int kTagAlphabetSize = int(sizeof(kTagAlphabet)) - 1;

// SplitMix64: one 64-bit state.
class Random {
public:
    explicit Random(quint64 seed) : m_state(seed) {}

    quint64 next()
    {
        quint64 z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // In [0, 1).
    double unit() { return double(next() >> 11) * 0x1.0p-53; }
    // In lo..hi, both included.
    int between(int lo, int hi) { return lo + int(next() % quint64(hi - lo + 1)); }
    bool chance(double p) { return unit() < p; }
    // An index into the weights, each index as likely as its weight.
    int weighted(std::initializer_list<int> weights)
    {
        int total = 0;
        for (int w : weights)
            total += w;
        int roll = between(0, total - 1);
        int index = 0;
        for (int w : weights) {
            if (roll < w)
                return index;
            roll -= w;
            ++index;
        }
        return index - 1;
    }
    template <typename T, std::size_t N>
    const T &pick(const T (&items)[N])
    {
        return items[next() % N];
    }

private:
    quint64 m_state;
};

// FNV-1a, 64 bits.
inline quint64 fnv1a(const QByteArray &bytes)
{
    quint64 hash = 0xCBF29CE484222325ull;
    for (const char c : bytes) {
        hash ^= quint8(c);
        hash *= 0x100000001B3ull;
    }
    return hash;
}

inline double round2(double value) { return std::round(value * 100.0) / 100.0; }

// Plays one attack into a hit (any struct with stars, destruction and duration): skill against the
// base's defence, the town-hall gap and how much harder the war's rules make it.
template <typename Hit>
void playAttack(Hit &hit, double skill, int attackerTh, int defenderTh, double defense, double hardness,
                Random &rng)
{
    const double x = skill - 0.5 * defense + 0.15 * std::clamp(attackerTh - defenderTh, -2, 2) - hardness +
                     rng.unit() * 0.9 - 0.35;
    hit.stars = x >= 0.5 ? 3 : x >= 0.2 ? 2 : x >= 0.0 ? 1 : 0;
    switch (hit.stars) {
    case 3:
        hit.destruction = 100;
        hit.duration = rng.between(105, 180);
        break;
    case 2:
        hit.destruction = rng.between(50, 99);
        hit.duration = rng.between(90, 180);
        break;
    case 1:
        hit.destruction = rng.between(30, 89);
        hit.duration = rng.between(70, 180);
        break;
    default:
        hit.destruction = rng.between(4, 49);
        hit.duration = rng.between(35, 180);
        break;
    }
}

} // namespace sample_service
