#pragma once

// The disk layer under the memory ImageCache: the fetched bytes of network pictures, one file per
// address in one folder, so that a picture seen before shows on the next start without a request.
// A file is named by the 64-bit FNV-1a of the address (16 hex digits + ".img"), never by the
// address itself, and carries the address inside, so that a hash collision reads as a miss. The
// folder is bounded by a byte total: after each write the least recently used files (by
// modification time, which a read renews) leave until the total holds.
//
// Every call blocks on the file system and may run on any thread (calls are serialised); callers on
// the event loop run them on a worker.

#include <QByteArray>
#include <QMutex>
#include <QString>

#include <optional>

class ImageDiskCache {
public:
    static constexpr qint64 kDefaultMaxBytes = 32ll * 1024 * 1024;

    explicit ImageDiskCache(QString folder, qint64 maxBytes = kDefaultMaxBytes);

    QString folder() const { return m_folder; }
    qint64 maxBytes() const { return m_maxBytes; }

    // The file name for an address (no folder).
    static QString fileName(const QString &url);
    QString pathFor(const QString &url) const;

    // The stored bytes of the address; none when absent. A file that is not one of ours, or that
    // holds another address, or no picture bytes, is removed and reads as none.
    std::optional<QByteArray> read(const QString &url);
    // Stores the bytes through a save file (a crash leaves the old file or none), then trims the
    // folder to the bound. Bytes larger than the bound alone are not stored. False when not stored.
    bool write(const QString &url, const QByteArray &bytes);
    void remove(const QString &url);
    // The byte total of the stored files.
    qint64 totalBytes();

private:
    void trimLocked();

    QMutex m_mutex;
    QString m_folder;
    qint64 m_maxBytes;
};
