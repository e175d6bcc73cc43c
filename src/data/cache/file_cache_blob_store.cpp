/*
 * Keeps each text in its own file of one folder, the file name being the percent-encoded key plus
 * a suffix. File work runs as jobs on a worker, except that a clear moves the folder aside on the
 * calling thread before a job deletes it. A write fills a temporary file, syncs it and renames it
 * over the key's file, so a reader finds the old text or the new one. Writes and clears share a
 * lock and a generation number, which keeps a write begun before a clear from bringing its key
 * back.
 */
#include "data/cache/file_cache_blob_store.h"

#include "core/async/worker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <simdjson.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

const QString kSuffix = QStringLiteral(".json");

// Throws CacheStoreError with the text "what path: why", or without the colon part when no reason
// is given.
[[noreturn]] void fail(const QString &what, const QString &path, const QString &why = QString())
{
    QString message = what + QStringLiteral(" ") + path;
    if (!why.isEmpty())
        message += QStringLiteral(": ") + why;
    throw CacheStoreError(message.toStdString());
}

// The percent sign must stay out of this set: encodeKey uses it as its escape mark, and decodeKey
// could not tell a literal one from an escape.
bool keepsByte(char c)
{
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
        return true;
    switch (c) {
    case '-':
    case '_':
    case '.':
    case '!':
    case '~':
    case '\'':
    case '(':
    case ')':
        return true;
    default:
        return false;
    }
}

// Gives -1 for anything but a hex digit. Lower case is accepted too, though encodeKey writes upper
// case.
int hexValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    return -1;
}

// Microseconds since the epoch, strictly increasing within the process, so that two writes of one
// key never share a temporary file.
qint64 uniqueMicros()
{
    static std::atomic<qint64> last{0};
    const qint64 now = std::chrono::duration_cast<std::chrono::microseconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
    qint64 prev = last.load();
    qint64 next;
    do {
        // With last at 1000 and a clock still at 1000, or set back to 990, the result is 1001. A
        // failed exchange reloads prev, so the next round counts on from the other thread's value.
        next = std::max(now, prev + 1);
    } while (!last.compare_exchange_weak(prev, next));
    return next;
}

// The renames here use std::filesystem because its rename replaces an existing target, which
// QFile::rename refuses to do.
std::filesystem::path fsPath(const QString &path)
{
#ifdef _WIN32
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

bool syncToDisk(QFile &file)
{
    // Flushing only moves Qt's buffer to the system; the call after it asks the system to put the
    // data on disk.
    if (!file.flush())
        return false;
#ifdef _WIN32
    return _commit(file.handle()) == 0;
#else
    return ::fsync(file.handle()) == 0;
#endif
}

// The whole file; absent when there is none.
std::optional<QByteArray> fileBytes(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot open"), path, file.errorString());
    QByteArray bytes = file.readAll();
    // readAll has no error result of its own, so this check tells a failed read from an empty
    // file, which gives an empty array and not an absent one.
    if (file.error() != QFileDevice::NoError)
        fail(QStringLiteral("cannot read"), path, file.errorString());
    return bytes;
}

} // namespace

// Shared with the pool jobs: every clear starts a new generation, and a write of an older one
// checks it, under the lock, before its file takes the key's place.
struct FileCacheBlobStore::Wipes {
    std::mutex lock;
    // Read and changed only while the lock is held.
    quint64 generation = 0;
};

namespace {

// Shared by clear, which names folders with it, and removeLeftovers, which finds them by it.
const QString kAsideMark = QStringLiteral(".wiped-");

} // namespace

FileCacheBlobStore::FileCacheBlobStore(QString directory)
    : m_directory(std::move(directory)), m_wipes(std::make_shared<Wipes>()),
      m_createdAt(QDateTime::currentDateTimeUtc())
{}

// Works on UTF-8 bytes, so one character may give several escapes: "a/é" becomes "a%2F%C3%A9". As
// a slash is always escaped, a key names a single file and no subfolder.
QString FileCacheBlobStore::encodeKey(const QString &key)
{
    static const char kHex[] = "0123456789ABCDEF";
    const QByteArray utf8 = key.toUtf8();
    QString out;
    out.reserve(utf8.size());
    for (const char c : utf8) {
        if (keepsByte(c)) {
            out.append(QLatin1Char(c));
        } else {
            const auto b = static_cast<unsigned char>(c);
            out.append(QLatin1Char('%'));
            out.append(QLatin1Char(kHex[b >> 4]));
            out.append(QLatin1Char(kHex[b & 0xF]));
        }
    }
    return out;
}

// The reverse of encodeKey; absent for a broken escape or for bytes that are not UTF-8.
std::optional<QString> FileCacheBlobStore::decodeKey(const QString &name)
{
    QByteArray bytes;
    bytes.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        if (c != u'%') {
            bytes.append(QString(c).toUtf8());
            continue;
        }
        // An escape needs two more characters: "%41" passes with 0 + 2 < 3, while "%4" is refused.
        if (i + 2 >= name.size())
            return std::nullopt;
        const int hi = hexValue(name[i + 1].unicode());
        const int lo = hexValue(name[i + 2].unicode());
        if (hi < 0 || lo < 0)
            return std::nullopt;
        bytes.append(char(hi * 16 + lo));
        i += 2;
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() converts only when its result becomes a QString, so hasError() means something only
    // after this line. Stateless makes a sequence cut off at the end count as an error.
    QString key = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return key;
}

QString FileCacheBlobStore::fileOf(const QString &key) const
{
    return m_directory + QLatin1Char('/') + encodeKey(key) + kSuffix;
}

QCoro::Task<std::optional<QString>> FileCacheBlobStore::read(QString key)
{
    const auto job = [path = fileOf(key)]() -> std::optional<QString> {
        const std::optional<QByteArray> bytes = fileBytes(path);
        if (!bytes)
            return std::nullopt;
        QStringDecoder decoder(QStringDecoder::Utf8,
                               QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        QString text = decoder.decode(*bytes);
        if (decoder.hasError())
            fail(QStringLiteral("invalid UTF-8 in"), path);
        return text;
    };
    return worker::run(job);
}

QCoro::Task<std::optional<QString>> FileCacheBlobStore::readHead(QString key)
{
    const auto job = [path = fileOf(key)]() -> std::optional<QString> {
        QFile file(path); // closed on every path when it goes
        if (!file.exists())
            return std::nullopt;
        if (!file.open(QIODevice::ReadOnly))
            fail(QStringLiteral("cannot open"), path, file.errorString());
        // Reads only the head, so the length counts bytes and may end inside a character.
        const QByteArray head = file.read(kHeadLength);
        if (file.error() != QFileDevice::NoError)
            fail(QStringLiteral("cannot read"), path, file.errorString());
        // Malformed and cut sequences become U+FFFD.
        return QString::fromUtf8(head);
    };
    return worker::run(job);
}

QCoro::Task<std::optional<QByteArray>> FileCacheBlobStore::readUtf8(QString key)
{
    const auto job = [path = fileOf(key)]() -> std::optional<QByteArray> {
        std::optional<QByteArray> bytes = fileBytes(path);
        if (!bytes)
            return std::nullopt;
        // Drops a UTF-8 byte order mark, three bytes long, so that the result starts with the text
        // itself.
        if (bytes->startsWith("\xEF\xBB\xBF"))
            bytes->remove(0, 3);
        // Checks the bytes without building a QString, yet fails on malformed text just as read
        // does.
        if (!simdjson::validate_utf8(bytes->constData(), size_t(bytes->size())))
            fail(QStringLiteral("invalid UTF-8 in"), path);
        return bytes;
    };
    return worker::run(job);
}

QCoro::Task<void> FileCacheBlobStore::write(QString key, QString text)
{
    return writeUtf8(std::move(key), text.toUtf8());
}

QCoro::Task<void> FileCacheBlobStore::writeUtf8(QString key, QByteArray bytes)
{
    const QString path = fileOf(key);
    // The temporary file lies in the same folder, so the rename stays within one file system. Its
    // name ends in ".tmp", which keeps it out of keys() and lets removeLeftovers find it.
    const QString temp = path + QLatin1Char('.') + QString::number(uniqueMicros()) + QStringLiteral(".tmp");
    // Taken when the write is requested, not when its job runs, so a clear that comes in between
    // cancels the write.
    quint64 generation;
    {
        std::lock_guard hold(m_wipes->lock);
        generation = m_wipes->generation;
    }
    // The job holds copies and a share of the wipe state instead of the store's own pointer, so it
    // does not refer to the store's members.
    const auto job = [dir = m_directory, path, temp, bytes = std::move(bytes), wipes = m_wipes, generation,
                      failBeforeReplace = m_failBeforeReplace] {
        // Call this only with the lock held.
        const auto wiped = [&] { return wipes->generation != generation; };
        {
            // An early check, before mkpath could bring back the folder that a clear has just
            // moved away.
            std::lock_guard hold(wipes->lock);
            if (wiped())
                return;
        }
        if (!QDir().mkpath(dir))
            fail(QStringLiteral("cannot create folder"), dir);
        try {
            QFile file(temp);
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                fail(QStringLiteral("cannot create"), temp, file.errorString());
            if (file.write(bytes) != bytes.size() || !syncToDisk(file))
                fail(QStringLiteral("cannot write"), temp, file.errorString());
            // Closed before the rename, since Windows does not normally move a file that is open.
            file.close();
            if (failBeforeReplace)
                fail(QStringLiteral("replace refused for testing:"), path);
            std::error_code ec;
            {
                // One lock spans the check and the rename. Otherwise a clear could slip in
                // between, and the old text would land in the new folder.
                std::lock_guard hold(wipes->lock);
                if (wiped()) {
                    QFile::remove(temp);
                    return;
                }
                std::filesystem::rename(fsPath(temp), fsPath(path), ec);
            }
            if (ec)
                fail(QStringLiteral("cannot replace"), path, QString::fromStdString(ec.message()));
        } catch (...) {
            // The old file stays as it was; the temporary one is not left behind.
            QFile::remove(temp);
            // A clear that took the folder away mid-write leaves nothing to report.
            std::lock_guard hold(wipes->lock);
            if (wiped())
                return;
            throw;
        }
    };
    return worker::run(job);
}

QCoro::Task<void> FileCacheBlobStore::remove(QString key)
{
    const auto job = [path = fileOf(key)] {
        QFile file(path);
        // A file that does not exist counts as removed; only a failed deletion is reported.
        if (file.exists() && !file.remove())
            fail(QStringLiteral("cannot delete"), path, file.errorString());
    };
    return worker::run(job);
}

QCoro::Task<QStringList> FileCacheBlobStore::keys()
{
    const auto job = [dir = m_directory] {
        QStringList keys;
        const QDir folder(dir);
        if (!folder.exists())
            return keys;
        // Hidden files are included because a key that starts with a dot gives a file name that
        // Unix treats as hidden.
        const auto entries = folder.entryInfoList(
            QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
        for (const QFileInfo &entry : entries) {
            const QString name = entry.fileName();
            if (!name.endsWith(kSuffix))
                continue;
            // A file that no write produced must not break the listing.
            if (auto key = decodeKey(name.chopped(kSuffix.size())))
                keys.append(*key);
        }
        return keys;
    };
    return worker::run(job);
}

QCoro::Task<void> FileCacheBlobStore::removeLeftovers()
{
    const auto job = [dir = m_directory, before = m_createdAt] {
        const QFileInfo self(dir);
        const QDir parent = self.dir();
        // Folders that a clear set aside lie next to the store's folder, not in it, so the parent
        // is searched.
        const auto aside = parent.entryInfoList({self.fileName() + kAsideMark + QLatin1Char('*')},
                                                QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::NoSort);
        for (const QFileInfo &entry : aside) {
            if (entry.lastModified() < before)
                QDir(entry.filePath()).removeRecursively();
        }
        const QDir folder(dir);
        if (!folder.exists())
            return;
        const auto entries = folder.entryInfoList({QStringLiteral("*.tmp")},
                                                  QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::NoSort);
        for (const QFileInfo &entry : entries) {
            // A write of this run may be under way: only older files are leftovers.
            if (entry.lastModified() < before)
                QFile::remove(entry.filePath());
        }
    };
    return worker::run(job);
}

QCoro::Task<void> FileCacheBlobStore::clear()
{
    // Stays empty when there is no folder, and the job then has nothing to delete.
    QString doomed;
    {
        std::lock_guard hold(m_wipes->lock);
        // Raised under the same lock as the rename below, so a write sees either both or neither.
        ++m_wipes->generation;
        // One rename: files that writes of the old generation already put in place leave with the
        // folder, and later writes of that generation find a new one and give up.
        if (QFileInfo::exists(m_directory)) {
            const QString aside = m_directory + kAsideMark + QString::number(uniqueMicros());
            std::error_code ec;
            std::filesystem::rename(fsPath(m_directory), fsPath(aside), ec);
            // Where the folder cannot be moved (files held open on Windows) it is emptied in place.
            doomed = ec ? m_directory : aside;
        }
    }
    // Only the slow deletion is left to the worker; after a successful rename the keys are already
    // gone from the store's folder.
    const auto job = [doomed] {
        if (doomed.isEmpty())
            return;
        QDir folder(doomed);
        if (folder.exists() && !folder.removeRecursively())
            fail(QStringLiteral("cannot delete folder"), doomed);
    };
    return worker::run(job);
}
