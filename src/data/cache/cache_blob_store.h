#pragma once

// One opaque text per text key. Every operation completes later on the event loop; failures of the
// file system or of the preferences reach the caller as the task's exception.

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

// A file operation of a cache store failed.
class CacheStoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class CacheBlobStore {
public:
    // readHead gives at most this many bytes (file form) or characters (preferences form).
    static constexpr int kHeadLength = 240;

    virtual ~CacheBlobStore() = default;

    // The whole text, or absent when the key holds none.
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    // The beginning of the text, or absent when the key holds none; never fails on a character cut
    // at the end of the head.
    virtual QCoro::Task<std::optional<QString>> readHead(QString key) = 0;
    // Replaces any earlier text of the key.
    virtual QCoro::Task<void> write(QString key, QString text) = 0;
    // The whole text as UTF-8 bytes, or absent when the key holds none. A store that keeps bytes
    // gives them without a detour through UTF-16; this default reads the text.
    virtual QCoro::Task<std::optional<QByteArray>> readUtf8(QString key)
    {
        const std::optional<QString> text = co_await read(std::move(key));
        if (!text)
            co_return std::nullopt;
        co_return text->toUtf8();
    }
    // Replaces any earlier text of the key by these UTF-8 bytes; this default writes them as text.
    virtual QCoro::Task<void> writeUtf8(QString key, QByteArray bytes)
    {
        co_await write(std::move(key), QString::fromUtf8(bytes));
    }
    // A missing key is no error.
    virtual QCoro::Task<void> remove(QString key) = 0;
    // The keys of this store, in no defined order.
    virtual QCoro::Task<QStringList> keys() = 0;
    virtual QCoro::Task<void> clear() = 0;
    // Drops what interrupted writes of an earlier run left behind; nothing in a store without such.
    virtual QCoro::Task<void> removeLeftovers() { co_return; }
};
