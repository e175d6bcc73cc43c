#pragma once

// One opaque text per text key. Every operation completes later on the event loop; failures of the
// file system or of the preferences reach the caller as the task's exception.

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
    // A missing key is no error.
    virtual QCoro::Task<void> remove(QString key) = 0;
    // The keys of this store, in no defined order.
    virtual QCoro::Task<QStringList> keys() = 0;
    virtual QCoro::Task<void> clear() = 0;
};
