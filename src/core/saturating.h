#pragma once

// Whole-number arithmetic that stops at the ends of the 64-bit range instead of wrapping: counts
// and sums read from outside data (a team size of 9223372036854775807) must not overflow.

#include <QtGlobal>

#include <cmath>
#include <limits>

namespace saturating {

inline qint64 add(qint64 a, qint64 b)
{
    qint64 sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return sum;
}

inline qint64 sub(qint64 a, qint64 b)
{
    qint64 difference = 0;
    if (__builtin_sub_overflow(a, b, &difference))
        return b < 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return difference;
}

inline qint64 mul(qint64 a, qint64 b)
{
    qint64 product = 0;
    if (__builtin_mul_overflow(a, b, &product))
        return (a < 0) == (b < 0) ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return product;
}

// A real as a whole number: truncated toward zero and held to the 64-bit range; NaN gives 0. The one
// road from a computed real to an integer (a cast of an out-of-range real is undefined behaviour).
inline qint64 fromReal(double value)
{
    if (std::isnan(value))
        return 0;
    // 2^63 is exact as a double; everything from it on is out of range.
    if (value >= 9223372036854775808.0)
        return std::numeric_limits<qint64>::max();
    if (value <= -9223372036854775808.0)
        return std::numeric_limits<qint64>::min();
    return qint64(value);
}

} // namespace saturating
