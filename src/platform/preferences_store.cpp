/*
 * Keeps the process-wide store as a pointer that setInstance and the scoped override change; the
 * in-memory fallback is created at first need.
 */
#include "platform/preferences_store.h"

#include "platform/memory_preferences_store.h"

namespace {

PreferencesStore *g_store = nullptr;

PreferencesStore *&current()
{
    return g_store;
}

} // namespace

PreferencesStore &PreferencesStore::instance()
{
    if (current())
        return *current();
    // Lives until the process ends, like the store the application sets.
    static MemoryPreferencesStore *fallback = new MemoryPreferencesStore;
    return *fallback;
}

void PreferencesStore::setInstance(PreferencesStore *store)
{
    current() = store;
}

// Saves the raw pointer, possibly null, so unset stays unset afterwards. Nested overrides must end
// in reverse order.
ScopedPreferencesOverride::ScopedPreferencesOverride(PreferencesStore &store) : m_previous(current())
{
    current() = &store;
}

ScopedPreferencesOverride::~ScopedPreferencesOverride()
{
    current() = m_previous;
}
