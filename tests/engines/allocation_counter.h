#pragma once

// Counts the heap allocations that the current thread makes while a CountedAllocations lives.

#include <cstdint>

class CountedAllocations {
public:
    CountedAllocations();
    ~CountedAllocations();
    CountedAllocations(const CountedAllocations &) = delete;
    CountedAllocations &operator=(const CountedAllocations &) = delete;

    std::int64_t count() const;
};
