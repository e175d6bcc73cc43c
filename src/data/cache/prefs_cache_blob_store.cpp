/*
 * Adapts the process-wide preferences store to the blob store interface: single texts pass
 * straight through, while listing and clearing see just the keys the filter accepts.
 */
#include "data/cache/prefs_cache_blob_store.h"

#include "platform/preferences_store.h"

PrefsCacheBlobStore::PrefsCacheBlobStore(std::function<bool(const QString &)> keyFilter)
    : m_keyFilter(std::move(keyFilter))
{}

QCoro::Task<std::optional<QString>> PrefsCacheBlobStore::read(QString key)
{
    co_return PreferencesStore::instance().getString(key);
}

// Loads the whole text and cuts it afterwards, so it costs as much as read(). The limit counts
// UTF-16 units, as QString sizes do, and a text of exactly kHeadLength comes back whole.
QCoro::Task<std::optional<QString>> PrefsCacheBlobStore::readHead(QString key)
{
    std::optional<QString> text = co_await read(std::move(key));
    if (text && text->size() > kHeadLength)
        text->truncate(kHeadLength);
    co_return text;
}

QCoro::Task<void> PrefsCacheBlobStore::write(QString key, QString text)
{
    co_await PreferencesStore::instance().setString(std::move(key), std::move(text));
}

QCoro::Task<void> PrefsCacheBlobStore::remove(QString key)
{
    co_await PreferencesStore::instance().remove(std::move(key));
}

QCoro::Task<QStringList> PrefsCacheBlobStore::keys()
{
    QStringList accepted;
    const QStringList all = PreferencesStore::instance().keys();
    for (const QString &key : all) {
        if (m_keyFilter(key))
            accepted.append(key);
    }
    co_return accepted;
}

// Takes the filtered list before the first removal, so entries of other owners in the shared store
// stay.
QCoro::Task<void> PrefsCacheBlobStore::clear()
{
    const QStringList accepted = co_await keys();
    for (const QString &key : accepted)
        co_await PreferencesStore::instance().remove(key);
}
