#pragma once

// A property of a reader that every input must keep; a broken one ends the run as a crash, so the
// fuzzer keeps the input.

#include <cmath>
#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition)                                                                                \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            std::fprintf(stderr, "%s:%d: property broken: %s\n", __FILE__, __LINE__, #condition);            \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (0)

// Equal, with NaN equal to NaN.
inline bool sameReal(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}
