/*
 * Selects the process-wide credential store and implements the in-memory one. A memory operation
 * first yields to the event loop, then checks for a demanded failure, and only then touches the
 * map, so a refused call leaves the entries as they were.
 */
#include "platform/protected_store.h"

#include "platform/keychain_protected_store.h"

#include <QCoroTimer>

#include <chrono>

namespace {

ProtectedStore *g_protectedStore = nullptr;

} // namespace

ProtectedStore &ProtectedStore::instance()
{
    if (g_protectedStore)
        return *g_protectedStore;
    // Lives until the process ends; it holds no state of its own.
    static KeychainProtectedStore *keychain = new KeychainProtectedStore;
    return *keychain;
}

void ProtectedStore::setInstance(ProtectedStore *store)
{
    g_protectedStore = store;
}

// Keeps the pointer itself, null included, so that leaving the scope can return to the default.
ScopedProtectedStoreOverride::ScopedProtectedStoreOverride(ProtectedStore &store) : m_previous(g_protectedStore)
{
    g_protectedStore = &store;
}

ScopedProtectedStoreOverride::~ScopedProtectedStoreOverride()
{
    g_protectedStore = m_previous;
}

void MemoryProtectedStore::check(const QString &key, const char *operation) const
{
    // The two-argument arg() fills both markers in one pass, so a key containing "%1" is not
    // expanded again.
    if (m_failing || m_failingKeys.contains(key))
        throw ProtectedStoreError(QStringLiteral("protected store: %1 of \"%2\" refused (on demand)")
                                      .arg(QLatin1String(operation), key)
                                      .toStdString());
}

QCoro::Task<std::optional<QString>> MemoryProtectedStore::read(QString key)
{
    // Even a zero wait needs a turn of the event loop. The failure flags and entries are therefore
    // those in force after it, not at the call.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    check(key, "read");
    const auto it = m_entries.constFind(key);
    if (it == m_entries.constEnd())
        co_return std::nullopt;
    co_return it.value();
}

QCoro::Task<void> MemoryProtectedStore::write(QString key, QString value)
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    check(key, "write");
    m_entries.insert(key, value);
}

QCoro::Task<void> MemoryProtectedStore::remove(QString key)
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    check(key, "remove");
    m_entries.remove(key);
}
