#pragma once

// The platform's protected credential storage: one secret text per key (the proofs of verified
// accounts). Secrets pass through here and nowhere else; no implementation logs them or puts them
// into an error message.

#include <QCoroTask>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

// The storage could not be reached or refused the operation. The message names the failure and
// the key, never the secret.
class ProtectedStoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Every operation throws ProtectedStoreError when the storage cannot be reached or refuses.
class ProtectedStore {
public:
    virtual ~ProtectedStore() = default;

    // None when the key has no entry.
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    // Creates or replaces the entry.
    virtual QCoro::Task<void> write(QString key, QString value) = 0;
    // Removing a missing entry is no error.
    virtual QCoro::Task<void> remove(QString key) = 0;

    // The process-wide store: the system keychain unless one was set.
    static ProtectedStore &instance();
    // Not owned; nullptr restores the keychain store.
    static void setInstance(ProtectedStore *store);
};

// Makes a store the process-wide one for its lifetime, then restores the previous one.
class ScopedProtectedStoreOverride {
public:
    explicit ScopedProtectedStoreOverride(ProtectedStore &store);
    ~ScopedProtectedStoreOverride();
    ScopedProtectedStoreOverride(const ScopedProtectedStoreOverride &) = delete;
    ScopedProtectedStoreOverride &operator=(const ScopedProtectedStoreOverride &) = delete;

private:
    ProtectedStore *m_previous;
};

// Secrets in memory, for tests. Every operation completes on a later turn of the event loop, like
// the keychain's, and can be made to fail: all of them, or those of chosen keys.
class MemoryProtectedStore final : public ProtectedStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

    // While failing, every operation throws ProtectedStoreError and changes nothing.
    void setFailing(bool failing) { m_failing = failing; }
    // Operations on these keys fail the same way (in addition to setFailing).
    void setFailingKeys(QStringList keys) { m_failingKeys = std::move(keys); }

    // What the store holds, by key.
    QMap<QString, QString> entries() const { return m_entries; }

private:
    void check(const QString &key, const char *operation) const;

    QMap<QString, QString> m_entries;
    QStringList m_failingKeys;
    bool m_failing = false;
};
