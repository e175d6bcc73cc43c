/*
 * Holds decoded pictures in a list ordered by use and offers two sources for new ones:
 * loadFromDisk and the loader. Neither source touches the list, so whoever awaits a picture has to
 * pass it to insert. Waiting for the network suspends a coroutine, while decoding and disk access
 * go through worker::run. The disk layer stores the bytes as fetched, not the decoded image, so
 * one stored file serves requests for different pixel sizes.
 */
#include "ui/widgets/image_cache.h"

#include "core/async/worker.h"
#include "platform/app_paths.h"
#include "ui/widgets/image_disk_cache.h"
#include "ui/widgets/network_image.h"

#include <QBuffer>
#include <QCoroSignal>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace {

using LoadedImage = std::optional<QImage>;

// Decodes straight to the largest size that fits inside box with the file's aspect, so that a
// large file never reaches memory at its own size.
LoadedImage decodeImageToFit(const QByteArray &bytes, QSize box)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize own = reader.size();
    // A 400 × 200 file in a 100 × 100 box is read at 100 × 50, and a smaller file is enlarged to
    // fit. A 1000 × 1 strip would come out as 100 × 0, so each side is raised to at least 1.
    if (own.isValid() && !own.isEmpty())
        reader.setScaledSize(own.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    // Formats that cannot report their size up front are scaled after reading.
    if (image.width() > box.width() || image.height() > box.height())
        image = image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

// Fetches over the network; a picture that decodes is also stored in the disk layer.
QCoro::Task<LoadedImage> fetchImage(QString url, QSize pixels, std::shared_ptr<ImageDiskCache> disk)
{
    const QUrl address(url);
    const QString scheme = address.scheme().toLower();
    if (!address.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        co_return std::nullopt;
    QNetworkRequest request(address);
    request.setTransferTimeout(NetworkImage::kTimeoutMs);
    QNetworkReply *reply = NetworkImage::network().get(request);
    // A reply that has already finished will not emit finished again, and waiting for it would
    // never end.
    if (!reply->isFinished())
        co_await qCoro(reply, &QNetworkReply::finished);
    // Deletion waits for the event loop, so the reply can still be read below; its bytes are taken
    // before the next co_await.
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status >= 400)
        co_return std::nullopt;
    const QByteArray bytes = reply->readAll();
    // The job captures copies, and its shared_ptr keeps the disk layer alive even if the cache
    // switches to another one meanwhile.
    const auto job = [bytes, pixels, disk, url] {
        LoadedImage image = decodeImageToFit(bytes, pixels);
        if (image && disk)
            disk->write(url, bytes);
        return image;
    };
    LoadedImage image = co_await worker::run(job);
    co_return image;
}

} // namespace

ImageCache &ImageCache::shared()
{
    static ImageCache cache;
    // A static initialiser runs once, so the flag is set on the first call only; a fixed layer
    // given later through setDisk is not overridden by further calls.
    static const bool follows = cache.m_diskFollowsAppFolder = true;
    Q_UNUSED(follows);
    return cache;
}

ImageCache::ImageCache(int maxCount, qint64 maxBytes)
    : m_maxCount(maxCount), m_maxBytes(maxBytes), m_loader(networkLoader())
{
}

ImageCache::~ImageCache() = default;

QString ImageCache::key(const QString &url, QSize pixels)
{
    // The size is part of the key, so one address at 24x24 and at 48x48 makes two entries.
    return url + QLatin1Char('\n') + QString::number(pixels.width()) + QLatin1Char('x') +
           QString::number(pixels.height());
}

std::optional<QImage> ImageCache::find(const QString &url, QSize pixels)
{
    const QString k = key(url, pixels);
    // Searches from the most recently used end. A hit is taken out and appended again, which is
    // what keeps the list in order of use for trim.
    for (qsizetype i = m_entries.size() - 1; i >= 0; --i) {
        if (m_entries[i].key == k) {
            Entry e = m_entries.takeAt(i);
            const QImage image = e.image;
            m_entries.append(std::move(e));
            return image;
        }
    }
    return std::nullopt;
}

void ImageCache::insert(const QString &url, QSize pixels, const QImage &image)
{
    const QString k = key(url, pixels);
    // The old entry leaves before the new image is checked, so a null or oversized image still
    // removes what was kept under the key.
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].key == k) {
            m_bytes -= m_entries[i].bytes;
            m_entries.removeAt(i);
            break;
        }
    }
    const qint64 size = image.sizeInBytes();
    if (image.isNull() || size > m_maxBytes || m_maxCount <= 0)
        return;
    m_entries.append({k, image, size});
    // m_bytes has to equal the sum of the entries' bytes; each place that adds or removes an entry
    // for good adjusts it.
    m_bytes += size;
    trim();
}

void ImageCache::trim()
{
    // Drops from the front, the least recently used end. With a bound of 100 bytes and entries of
    // 40, 40 and 30, the first goes and 70 remain.
    while (!m_entries.isEmpty() && (m_entries.size() > m_maxCount || m_bytes > m_maxBytes)) {
        m_bytes -= m_entries.first().bytes;
        m_entries.removeFirst();
    }
}

void ImageCache::clear()
{
    m_entries.clear();
    m_bytes = 0;
}

void ImageCache::setBounds(int maxCount, qint64 maxBytes)
{
    m_maxCount = maxCount;
    m_maxBytes = maxBytes;
    trim();
}

void ImageCache::setLoader(Loader loader)
{
    // The flag is taken first, because the next line may move the loader away.
    m_networkLoader = !loader;
    m_loader = loader ? std::move(loader) : networkLoader();
}

ImageCache::Loader ImageCache::networkLoader()
{
    // disk() is asked at each load, so a changed folder takes effect with the next one. The
    // function captures this, so a copy of it must not be called after the cache is gone.
    return [this](QString url, QSize pixels) { return fetchImage(std::move(url), pixels, disk()); };
}

std::shared_ptr<ImageDiskCache> ImageCache::disk()
{
    if (!m_diskFollowsAppFolder)
        return m_disk;
    const QString folder = app_paths::imageCacheDir();
    if (folder.isEmpty()) {
        m_disk.reset();
        return m_disk;
    }
    // The layer is rebuilt only when the folder differs; jobs already running keep the old one
    // through their own pointer.
    if (!m_disk || m_disk->folder() != folder)
        m_disk = std::make_shared<ImageDiskCache>(folder);
    return m_disk;
}

void ImageCache::setDisk(std::shared_ptr<ImageDiskCache> disk)
{
    m_disk = std::move(disk);
    // Without the check for the shared cache, passing nullptr to another cache would tie it to the
    // app-support folder.
    m_diskFollowsAppFolder = !m_disk && this == &shared();
}

QCoro::Task<std::optional<QImage>> ImageCache::loadFromDisk(QString url, QSize pixels)
{
    std::shared_ptr<ImageDiskCache> store = m_networkLoader ? disk() : nullptr;
    if (!store)
        co_return std::nullopt;
    // Reading, decoding and removing a bad file all happen inside the job, which owns copies of
    // what it needs.
    const auto job = [store, url, pixels]() -> LoadedImage {
        const std::optional<QByteArray> bytes = store->read(url);
        if (!bytes)
            return std::nullopt;
        LoadedImage image = decodeImageToFit(*bytes, pixels);
        if (!image)
            store->remove(url);
        return image;
    };
    LoadedImage image = co_await worker::run(job);
    co_return image;
}
