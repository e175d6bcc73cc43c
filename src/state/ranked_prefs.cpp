/*
 * Holds one process-wide pointer to a preferences store and passes text reads and writes through
 * it, turning a store's exceptions into an empty answer or a debug line. load() has to come first,
 * since the pointer starts null.
 */
#include "state/ranked_prefs.h"

#include "platform/preferences_store.h"

#include <QCoroTask>
#include <QDebug>

#include <exception>

namespace {

PreferencesStore *&held()
{
    static PreferencesStore *store = nullptr;
    return store;
}

// The key and value are taken by value because the caller does not wait: the coroutine's own
// copies must last across the suspension.
QCoro::Task<void> write(PreferencesStore *store, QString key, std::optional<QString> value)
{
    try {
        if (value && !value->isEmpty())
            co_await store->setString(key, *value);
        else
            co_await store->remove(key);
    } catch (const std::exception &e) {
        qDebug() << "Falha ao salvar preferência da liga" << key << ":" << e.what();
    }
}

} // namespace

void RankedPrefs::load(PreferencesStore *store)
{
    // After a failed load the pointer is still null, so a later call tries again.
    if (held())
        return;
    try {
        held() = store ? store : &PreferencesStore::instance();
    } catch (const std::exception &) {
        held() = nullptr;
    }
}

bool RankedPrefs::isLoaded()
{
    return held() != nullptr;
}

std::optional<QString> RankedPrefs::get(const QString &key)
{
    if (!held())
        return std::nullopt;
    try {
        return held()->getString(key);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

void RankedPrefs::set(const QString &key, const std::optional<QString> &value)
{
    if (!held())
        return;
    // The returned task is dropped on purpose; the coroutine has already started and handles its
    // own failures.
    write(held(), key, value);
}

QString RankedPrefs::compare(const QString &tag)
{
    return QStringLiteral("ranked.compare.") + tag;
}

QString RankedPrefs::visit(const QString &tag)
{
    return QStringLiteral("ranked.visit.") + tag;
}

void RankedPrefs::resetForTesting()
{
    held() = nullptr;
}
