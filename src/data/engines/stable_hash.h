#pragma once

// FNV-1a, 64 bits, over explicitly ordered bytes: the same value on every compiler and platform
// (std::hash promises neither). Standard C++ only, so that the simulation core can be built
// anywhere.

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>

namespace stable_hash {

inline constexpr std::uint64_t kOffsetBasis = 14695981039346656037ULL;
inline constexpr std::uint64_t kPrime = 1099511628211ULL;

class Fnv1a64 {
public:
    constexpr Fnv1a64 &addByte(std::uint8_t b)
    {
        m_value = (m_value ^ b) * kPrime;
        return *this;
    }
    // Eight bytes, least significant first.
    constexpr Fnv1a64 &addWord(std::uint64_t v)
    {
        for (int i = 0; i < 8; ++i)
            addByte(std::uint8_t(v >> (8 * i)));
        return *this;
    }
    constexpr Fnv1a64 &addInt(std::int64_t v) { return addWord(std::uint64_t(v)); }
    // The bit pattern, with -0.0 read as 0.0 and every NaN as one NaN, so that equal values hash
    // alike.
    Fnv1a64 &addReal(double v)
    {
        if (v == 0.0)
            v = 0.0;
        else if (std::isnan(v))
            v = std::numeric_limits<double>::quiet_NaN();
        return addWord(std::bit_cast<std::uint64_t>(v));
    }
    // The text's bytes as they are (UTF-8 for our texts), without a length.
    constexpr Fnv1a64 &addUtf8(std::string_view text)
    {
        for (char c : text)
            addByte(std::uint8_t(c));
        return *this;
    }

    constexpr std::uint64_t value() const { return m_value; }

private:
    std::uint64_t m_value = kOffsetBasis;
};

} // namespace stable_hash
