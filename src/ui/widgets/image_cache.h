#pragma once

// The one memory cache of decoded network pictures (avatars, badges, league icons), keyed by
// address and decoded pixel size, bounded by a count and a byte total: the least recently used
// entries leave first. Loads go through one loader, the network by default; tests put a fake in
// its place. Under it, the network loader keeps the fetched files in an ImageDiskCache, so that
// a picture seen before shows on the next start without a request.

#include "platform/app_paths.h"

#include <QCoroTask>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class ImageDiskCache;

class ImageCache {
public:
    // Fetches and decodes a picture to fit inside pixels; none on any failure.
    using Loader = std::function<QCoro::Task<std::optional<QImage>>(QString url, QSize pixels)>;

    static constexpr int kDefaultMaxCount = 256;
    static constexpr qint64 kDefaultMaxBytes = 48ll * 1024 * 1024;

    // The folder of the shared cache's disk layer, inside the app-support folder.
    static inline const QString kDiskFolderName = app_paths::kImageCacheFolder;

    static ImageCache &shared();

    ImageCache(int maxCount = kDefaultMaxCount, qint64 maxBytes = kDefaultMaxBytes);
    ~ImageCache();
    ImageCache(const ImageCache &) = delete;
    ImageCache &operator=(const ImageCache &) = delete;

    // The image, which becomes the most recently used; none when absent.
    std::optional<QImage> find(const QString &url, QSize pixels);
    // Keeps the image (replacing an older one under the key) and drops least recently used entries
    // until both bounds hold. An image larger than the byte bound alone is not kept.
    void insert(const QString &url, QSize pixels, const QImage &image);
    void clear();

    int count() const { return int(m_entries.size()); }
    qint64 bytes() const { return m_bytes; }
    int maxCount() const { return m_maxCount; }
    qint64 maxBytes() const { return m_maxBytes; }
    void setBounds(int maxCount, qint64 maxBytes);

    const Loader &loader() const { return m_loader; }
    // An empty loader restores the network one.
    void setLoader(Loader loader);
    bool usesNetworkLoader() const { return m_networkLoader; }

    // The disk layer: for the shared cache the folder kDiskFolderName in the app-support folder in
    // force at the call (none when there is no such folder); other caches have none unless given
    // one. The network loader reads through it and stores what it fetched in it.
    std::shared_ptr<ImageDiskCache> disk();
    // A fixed disk layer (nullptr: none, or for the shared cache the app-support one again).
    void setDisk(std::shared_ptr<ImageDiskCache> disk);
    // The picture of the address from the disk layer, decoded to fit inside pixels, read and
    // decoded on a worker; none without a disk layer, when a fake loader is in place, or when the
    // file is absent. A file that does not decode is removed, so that the next load fetches it.
    QCoro::Task<std::optional<QImage>> loadFromDisk(QString url, QSize pixels);

    static QString key(const QString &url, QSize pixels);

private:
    struct Entry {
        QString key;
        QImage image;
        qint64 bytes;
    };
    void trim();
    Loader networkLoader();

    // Most recently used last.
    QList<Entry> m_entries;
    qint64 m_bytes = 0;
    int m_maxCount;
    qint64 m_maxBytes;
    Loader m_loader;
    bool m_networkLoader = true;
    // The shared cache follows the app-support folder until a fixed layer is set.
    bool m_diskFollowsAppFolder = false;
    std::shared_ptr<ImageDiskCache> m_disk;
};
