#pragma once

// The one memory cache of decoded network pictures (avatars, badges, league icons), keyed by
// address and decoded pixel size, bounded by a count and a byte total: the least recently used
// entries leave first. Loads go through one loader, the network by default; tests put a fake in
// its place.

#include <QCoroTask>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>

class ImageCache {
public:
    // Fetches and decodes a picture to fit inside pixels; none on any failure.
    using Loader = std::function<QCoro::Task<std::optional<QImage>>(QString url, QSize pixels)>;

    static constexpr int kDefaultMaxCount = 256;
    static constexpr qint64 kDefaultMaxBytes = 48ll * 1024 * 1024;

    static ImageCache &shared();

    ImageCache(int maxCount = kDefaultMaxCount, qint64 maxBytes = kDefaultMaxBytes);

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

    static QString key(const QString &url, QSize pixels);

private:
    struct Entry {
        QString key;
        QImage image;
        qint64 bytes;
    };
    void trim();

    // Most recently used last.
    QList<Entry> m_entries;
    qint64 m_bytes = 0;
    int m_maxCount;
    qint64 m_maxBytes;
    Loader m_loader;
};
