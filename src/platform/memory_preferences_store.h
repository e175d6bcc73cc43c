#pragma once

// Preferences in memory, for tests. Writes complete on a later turn of the event loop, like the
// file store's. Reads and writes can be made to fail on demand, and what a restart would find (the
// values of the last successful write) can be inspected.

#include "platform/coalescing_preferences_store.h"

class MemoryPreferencesStore final : public CoalescingPreferencesStore {
public:
    MemoryPreferencesStore() = default;

    // Failing reads throw PreferencesError from every read; failing writes fail the write tasks
    // (memory still changes, nothing is persisted).
    void setFailReads(bool fail) { m_failReads = fail; }
    void setFailWrites(bool fail) { m_failWrites = fail; }

    // Number of set/remove/clear calls so far.
    int writeCount() const { return writeRequests(); }

    // A value as if it had been persisted before: in memory and persisted at once, no write counted.
    void seed(const QString &key, PreferencesValue value);
    // The value the last successful write persisted.
    std::optional<PreferencesValue> persistedValue(const QString &key) const;
    // Memory goes back to the persisted values, as after a restart of the process.
    void restart() { replaceValues(m_persisted); }

protected:
    QCoro::Task<void> persist(Values snapshot) override;
    void checkReadable() const override;

private:
    Values m_persisted;
    bool m_failReads = false;
    bool m_failWrites = false;
};
