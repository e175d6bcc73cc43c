/*
 * Keeps a second map beside the base class's values for what survives a restart; a successful
 * write replaces it whole with its snapshot.
 */
#include "platform/memory_preferences_store.h"

void MemoryPreferencesStore::seed(const QString &key, PreferencesValue value)
{
    Values v = values();
    v.insert(key, value);
    replaceValues(std::move(v));
    m_persisted.insert(key, std::move(value));
}

std::optional<PreferencesValue> MemoryPreferencesStore::persistedValue(const QString &key) const
{
    const auto it = m_persisted.constFind(key);
    if (it == m_persisted.constEnd())
        return std::nullopt;
    return it.value();
}

QCoro::Task<void> MemoryPreferencesStore::persist(Values snapshot)
{
    // Throwing before the assignment leaves the earlier persisted values intact, and the coroutine
    // carries the exception to whoever awaits the task.
    if (m_failWrites)
        throw PreferencesError("preferences write failed (on demand)");
    m_persisted = std::move(snapshot);
    co_return;
}

void MemoryPreferencesStore::checkReadable() const
{
    if (m_failReads)
        throw PreferencesError("preferences read failed (on demand)");
}
