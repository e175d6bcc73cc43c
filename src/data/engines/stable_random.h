#pragma once

// SplitMix64 with Lemire's unbiased bounded draw: the same sequence on every compiler and
// platform, where the standard distributions differ between libraries. Standard C++ only.

#include <cstdint>

namespace stable_random {

class SplitMix64 {
public:
    explicit constexpr SplitMix64(std::uint64_t seed) : m_state(seed) {}

    constexpr std::uint64_t next()
    {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }

    // Uniform in [0, n); 0 when n is 0. Multiplies a draw by n and keeps the high word, redrawing
    // the few low words that would favour some results (Lemire, "Fast Random Integer Generation
    // in an Interval", 2019).
    constexpr std::uint64_t below(std::uint64_t n)
    {
        if (n == 0)
            return 0;
        std::uint64_t high = 0;
        std::uint64_t low = multiply(next(), n, high);
        if (low < n) {
            const std::uint64_t threshold = (0 - n) % n;
            while (low < threshold)
                low = multiply(next(), n, high);
        }
        return high;
    }

private:
    // The 128-bit product a × b: returns the low word, stores the high word.
    static constexpr std::uint64_t multiply(std::uint64_t a, std::uint64_t b, std::uint64_t &high)
    {
#if defined(__SIZEOF_INT128__)
        const unsigned __int128 p = (unsigned __int128)a * b;
        high = std::uint64_t(p >> 64);
        return std::uint64_t(p);
#else
        const std::uint64_t aLo = a & 0xFFFFFFFFULL, aHi = a >> 32;
        const std::uint64_t bLo = b & 0xFFFFFFFFULL, bHi = b >> 32;
        const std::uint64_t ll = aLo * bLo, lh = aLo * bHi, hl = aHi * bLo, hh = aHi * bHi;
        const std::uint64_t mid = (ll >> 32) + (lh & 0xFFFFFFFFULL) + (hl & 0xFFFFFFFFULL);
        high = hh + (lh >> 32) + (hl >> 32) + (mid >> 32);
        return (mid << 32) | (ll & 0xFFFFFFFFULL);
#endif
    }

    std::uint64_t m_state;
};

} // namespace stable_random
