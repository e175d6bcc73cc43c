/*
 * Counts the heap allocations a thread makes while a CountedAllocations object is alive. The
 * constructor zeroes and starts a per-thread counter, the destructor stops it, and in between each
 * allocation passes through noteAllocation, called from the replaced operator new or, under
 * AddressSanitizer, from its malloc hook.
 */
#include "allocation_counter.h"

#include <cstddef>
#include <cstdlib>
#include <new>

namespace {

// Both are per thread: other threads' allocations stay out of the count, and count() must be read
// on the thread being measured.
thread_local bool t_counting = false;
thread_local std::int64_t t_count = 0;

void noteAllocation()
{
    if (t_counting)
        ++t_count;
}

} // namespace

// GCC names AddressSanitizer with a macro, clang with a feature.
#if defined(__SANITIZE_ADDRESS__)
#define VELLORAN_COUNT_THROUGH_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELLORAN_COUNT_THROUGH_ASAN 1
#endif
#endif

#if defined(VELLORAN_COUNT_THROUGH_ASAN)

// AddressSanitizer owns the allocator: count through its hooks.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void *, std::size_t),
                                                         void (*)(const volatile void *));

namespace {

void onMalloc(const volatile void *, std::size_t)
{
    noteAllocation();
}

void onFree(const volatile void *) {}

// Kept for its initialiser, which installs the hooks during static initialisation.
const bool s_hooked = __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree) != 0;

} // namespace

#else

void *operator new(std::size_t size)
{
    noteAllocation();
    // malloc(0) may return null, which would look like exhausted memory, so at least one byte is
    // requested.
    if (void *p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void *operator new[](std::size_t size)
{
    // Forwarding counts an array allocation once; noting it here as well would count it twice.
    return operator new(size);
}

void operator delete(void *p) noexcept
{
    std::free(p);
}

void operator delete[](void *p) noexcept
{
    std::free(p);
}

void operator delete(void *p, std::size_t) noexcept
{
    std::free(p);
}

void operator delete[](void *p, std::size_t) noexcept
{
    std::free(p);
}

#endif

CountedAllocations::CountedAllocations()
{
    // The counter is shared by all objects on the thread, so a nested one would restart the outer
    // one's count.
    t_count = 0;
    t_counting = true;
}

CountedAllocations::~CountedAllocations()
{
    t_counting = false;
}

std::int64_t CountedAllocations::count() const
{
    return t_count;
}
