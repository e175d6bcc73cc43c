/*
 * Keeps each picture's bytes in its own file, framed by a magic, the address length and the
 * address, and uses file modification times as the record of use, so no index is held in memory. A
 * read checks the frame, returns what follows the address and renews the stamp. A write replaces
 * the file, stamps it and then trims the folder from the oldest stamp on. The public calls that
 * touch the disk share one mutex, and trimLocked relies on its caller holding it.
 */
#include "ui/widgets/image_disk_cache.h"

#include "data/engines/stable_hash.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>

namespace {

// File layout: the magic, the address's UTF-8 length (4 bytes, little end first), the address,
// then the fetched bytes.
const QByteArray kDiskImageMagic("VLIMG\x01\0\0", 8);
// 8 magic bytes plus 4 length bytes; the address starts at this offset.
constexpr qsizetype kDiskImageHeader = 12;
const QString kDiskImageSuffix = QStringLiteral(".img");

// Shifting writes the low byte first whatever the machine's own order: 300 (0x12C) becomes 2C 01
// 00 00.
QByteArray diskImageLength(quint32 n)
{
    QByteArray out(4, '\0');
    for (int i = 0; i < 4; ++i)
        out[i] = char((n >> (8 * i)) & 0xFF);
    return out;
}

// The caller checks that four bytes exist at this offset. The quint8 cast keeps a byte above 0x7F
// from spreading its sign into the higher bits.
quint32 diskImageReadLength(const QByteArray &bytes, qsizetype at)
{
    quint32 n = 0;
    for (int i = 0; i < 4; ++i)
        n |= quint32(quint8(bytes[at + i])) << (8 * i);
    return n;
}

// Limits counting and trimming to names that fileName can make, so other files in the folder are
// neither counted nor deleted.
bool isDiskImageName(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-f]{16}\\.img$"));
    return pattern.match(name).hasMatch();
}

// Modification times are the use order; each stamp is later than the one before, so that uses
// within one millisecond keep their order.
QDateTime nextDiskImageStamp()
{
    // The stamp is shared by all caches in the process, so it has a lock of its own.
    static QMutex guard;
    static qint64 last = 0;
    QMutexLocker lock(&guard);
    // With last at 1000 and the clock still at 1000, the stamp is 1001; a clock set back also goes
    // on from last + 1.
    last = std::max(QDateTime::currentMSecsSinceEpoch(), last + 1);
    return QDateTime::fromMSecsSinceEpoch(last, Qt::UTC);
}

} // namespace

ImageDiskCache::ImageDiskCache(QString folder, qint64 maxBytes)
    : m_folder(std::move(folder)), m_maxBytes(maxBytes)
{}

QString ImageDiskCache::fileName(const QString &url)
{
    const QByteArray utf8 = url.toUtf8();
    const std::uint64_t h = stable_hash::Fnv1a64().addUtf8({utf8.constData(), size_t(utf8.size())}).value();
    // Padding to 16 digits keeps a small hash within the pattern of isDiskImageName: 0xab gives
    // 00000000000000ab.img.
    return QStringLiteral("%1").arg(quint64(h), 16, 16, QLatin1Char('0')) + kDiskImageSuffix;
}

QString ImageDiskCache::pathFor(const QString &url) const
{
    return m_folder + QLatin1Char('/') + fileName(url);
}

std::optional<QByteArray> ImageDiskCache::read(const QString &url)
{
    QMutexLocker lock(&m_mutex);
    QFile file(pathFor(url));
    // ReadWrite because setting the file time needs write access on some platforms. It also
    // creates a missing file when the folder exists; that empty file then fails the header check
    // and is removed.
    if (!file.open(QIODevice::ReadWrite))
        return std::nullopt;
    const QByteArray all = file.readAll();
    const QByteArray address = url.toUtf8();
    const bool ours = all.size() > kDiskImageHeader && all.startsWith(kDiskImageMagic);
    const qsizetype length = ours ? qsizetype(diskImageReadLength(all, kDiskImageMagic.size())) : -1;
    // A 30-byte address needs at least 43 bytes: 12 of header, 30 of address and one of picture.
    if (!ours || length != address.size() || all.size() <= kDiskImageHeader + length) {
        file.remove();
        return std::nullopt;
    }
    // Another address with the same hash: a miss, and the newcomer takes the file when it is fetched.
    if (all.mid(kDiskImageHeader, length) != address)
        return std::nullopt;
    file.setFileTime(nextDiskImageStamp(), QFileDevice::FileModificationTime);
    return all.mid(kDiskImageHeader + length);
}

bool ImageDiskCache::write(const QString &url, const QByteArray &bytes)
{
    QMutexLocker lock(&m_mutex);
    const QByteArray address = url.toUtf8();
    const qint64 size = kDiskImageHeader + address.size() + bytes.size();
    if (bytes.isEmpty() || size > m_maxBytes || !QDir().mkpath(m_folder))
        return false;
    // The save file remembers a failed write and makes commit return false, so the single writes
    // need no check.
    QSaveFile file(pathFor(url));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(kDiskImageMagic);
    file.write(diskImageLength(quint32(address.size())));
    file.write(address);
    file.write(bytes);
    if (!file.commit())
        return false;
    // Stamped after the commit, which puts the new file in place. ReadWrite keeps the content,
    // where WriteOnly alone would empty it.
    QFile written(pathFor(url));
    if (written.open(QIODevice::ReadWrite))
        written.setFileTime(nextDiskImageStamp(), QFileDevice::FileModificationTime);
    trimLocked();
    // The trim can remove even the new file if others carry later stamps, so the answer comes from
    // the disk.
    return QFileInfo::exists(pathFor(url));
}

void ImageDiskCache::remove(const QString &url)
{
    QMutexLocker lock(&m_mutex);
    QFile::remove(pathFor(url));
}

qint64 ImageDiskCache::totalBytes()
{
    QMutexLocker lock(&m_mutex);
    qint64 total = 0;
    for (const QFileInfo &info : QDir(m_folder).entryInfoList(QDir::Files))
        if (isDiskImageName(info.fileName()))
            total += info.size();
    return total;
}

// Call with m_mutex held; the mutex is not recursive, so locking again here would deadlock.
void ImageDiskCache::trimLocked()
{
    QFileInfoList files;
    qint64 total = 0;
    for (const QFileInfo &info : QDir(m_folder).entryInfoList(QDir::Files)) {
        if (!isDiskImageName(info.fileName()))
            continue;
        files.append(info);
        total += info.size();
    }
    std::stable_sort(files.begin(), files.end(), [](const QFileInfo &a, const QFileInfo &b) {
        return a.lastModified() < b.lastModified();
    });
    for (const QFileInfo &oldest : files) {
        if (total <= m_maxBytes)
            break;
        // With a bound of 100 and three files of 40, removing the oldest brings 120 to 80 and ends
        // the loop. A file that cannot be removed still counts, so the next oldest is tried.
        if (QFile::remove(oldest.filePath()))
            total -= oldest.size();
    }
}
