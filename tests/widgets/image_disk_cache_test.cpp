/*
 * Tests the picture cache on disk, both directly and through the image views that use it. A view
 * looks in memory, then on disk, and only then asks the network, and a fetched picture that
 * decodes is stored for the next start. A local server counts the requests, which shows which of
 * the sources answered. Clearing the memory cache stands for a restart of the app, and the manual
 * animation time tells a picture that fades in from one that shows at once.
 */
#include "platform/app_paths.h"
#include "support/await_task.h"
#include "ui/design/animation.h"
#include "ui/widgets/image_cache.h"
#include "ui/widgets/image_disk_cache.h"
#include "ui/widgets/network_image.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPainter>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <memory>

namespace image_disk_cache_test {

namespace {

using testsupport::spinUntil;

// Differs from the picture colours that the tests look for in a grabbed view, so a placeholder
// still showing cannot pass for the picture.
const QColor kPlaceholderGreen(0x20, 0xC0, 0x40);

QByteArray pngOf(const QColor &color, int side = 64)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A tiny picture server on 127.0.0.1: GET /<name>.png answers the picture registered under the
// path, anything else 404. Counts the requests per path.
class PictureServer {
public:
    // Port 0 lets the system pick a free one. One signal may stand for several waiting
    // connections, hence the inner loop.
    PictureServer()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                // The socket is also the context object, so this connection ends with it and
                // read() is never called for a deleted socket.
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { read(socket); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    QString url(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }
    void serve(const QString &path, const QByteArray &body) { m_bodies.insert(path, body); }
    int requestsTo(const QString &path) const { return m_requests.value(path); }

private:
    // Collects bytes until the blank line that ends the request header, since a request may arrive
    // in pieces, then answers once and closes. In "GET /badges/red.png HTTP/1.1" the second word
    // is the path; a line without one gives an empty path.
    void read(QTcpSocket *socket)
    {
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        if (buffer.indexOf("\r\n\r\n") < 0)
            return;
        const QList<QByteArray> requestLine = buffer.left(buffer.indexOf("\r\n")).split(' ');
        // buffer refers into this hash and dangles from here on. The request line was copied out
        // before.
        m_buffers.remove(socket);
        const QString path = QString::fromLatin1(requestLine.value(1));
        // Counted before the lookup, so requests answered with 404 count too.
        m_requests[path] += 1;
        const auto it = m_bodies.constFind(path);
        QByteArray reply;
        if (it == m_bodies.cend()) {
            reply = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        } else {
            reply = "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\nContent-Length: " +
                    QByteArray::number(it->size()) + "\r\n\r\n" + *it;
        }
        socket->write(reply);
        // Qt closes only after the pending bytes are written, so the reply is not cut short.
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QHash<QString, QByteArray> m_bodies;
    QHash<QString, int> m_requests;
};

void paintPlaceholder(QPainter &p, const QRectF &box)
{
    p.fillRect(box, kPlaceholderGreen);
}

// Gives each test an empty app folder and its own server. The image cache is shared by the whole
// process, so its loader, disk and contents are reset here too.
class ImageDiskCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        app_paths::setAppSupportDirForTesting(m_root.path());
        ImageCache::shared().setLoader({});
        // Drops a disk cache that an earlier test may have set. The views still store pictures
        // under folder(), as the first test shows.
        ImageCache::shared().setDisk(nullptr);
        NetworkImage::clearCacheForTesting();
        AnimationDriver::setManualTimeForTesting(true);
    }
    void TearDown() override
    {
        // Memory and disk are let go before the folder setting is undone, so nothing of this
        // test's temporary folder stays in the shared cache.
        NetworkImage::clearCacheForTesting();
        ImageCache::shared().setDisk(nullptr);
        app_paths::setAppSupportDirForTesting(QString());
        AnimationDriver::setManualTimeForTesting(false);
    }

    QString folder() const { return m_root.path() + QLatin1Char('/') + ImageCache::kDiskFolderName; }

    // A view loading url, settled (ready or failed).
    std::unique_ptr<NetworkImage> loaded(const QString &url, QSize box = QSize(32, 32))
    {
        auto image = std::make_unique<NetworkImage>(box, paintPlaceholder);
        image->setUrl(url);
        // Loading ends in either ready or failed, so this returns for both, and the caller checks
        // which one it was.
        EXPECT_TRUE(spinUntil([&] { return image->status() != NetworkImage::Status::loading; }));
        return image;
    }

    QTemporaryDir m_root;
    PictureServer m_server;
};

} // namespace

TEST_F(ImageDiskCacheTest, ASecondStartShowsAKnownPictureAtOnceWithoutARequest)
{
    const QString path = QStringLiteral("/badges/red.png");
    m_server.serve(path, pngOf(Qt::red));
    const QString url = m_server.url(path);
    {
        // The inner block destroys the first view, so the later ones cannot take the picture from
        // it.
        auto first = loaded(url);
        ASSERT_EQ(first->status(), NetworkImage::Status::ready);
        // The fade has only begun: animation time stands still until a test advances it, so the
        // opacity stays at exactly 0.
        EXPECT_EQ(first->opacity(), 0) << "a picture from the network fades in";
    }
    EXPECT_EQ(m_server.requestsTo(path), 1);

    // The file is named by the address's hash, in the app's cache folder; the address is no path.
    const QStringList files = QDir(folder()).entryList(QDir::Files);
    ASSERT_EQ(files, QStringList{ImageDiskCache::fileName(url)});
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{16}\\.img$")).match(files.first()).hasMatch());

    // A new start: the memory cache is empty, the disk keeps the file.
    NetworkImage::clearCacheForTesting();
    // Only the file can supply the picture now. The request count must stay at 1 and the opacity
    // must be 1 without any animation step.
    auto again = loaded(url);
    ASSERT_EQ(again->status(), NetworkImage::Status::ready);
    EXPECT_EQ(m_server.requestsTo(path), 1) << "no second request";
    EXPECT_EQ(again->opacity(), 1) << "a known picture shows at once, without the fade";
    EXPECT_EQ(again->grab().toImage().pixelColor(16, 16), QColor(Qt::red));

    // Another decoded size comes from the same file, still without a request.
    auto larger = loaded(url, QSize(48, 48));
    // The memory cache has this picture only at 32 x 32, so the 48 x 48 one must be decoded anew.
    // This works from the file because it holds the original PNG and not the scaled pixels.
    ASSERT_EQ(larger->status(), NetworkImage::Status::ready);
    EXPECT_EQ(larger->image().size(), QSize(48, 48));
    EXPECT_EQ(m_server.requestsTo(path), 1);
}

TEST_F(ImageDiskCacheTest, ACorruptFileIsDroppedAndTheOneFetchedAgainReplacesIt)
{
    const QString path = QStringLiteral("/avatars/blue.png");
    m_server.serve(path, pngOf(Qt::blue));
    const QString url = m_server.url(path);
    loaded(url);
    ASSERT_EQ(m_server.requestsTo(path), 1);
    const QString file = QDir(folder()).filePath(ImageDiskCache::fileName(url));
    QFile original(file);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    // The reference for all cases: the damaged files are cut from these bytes, and each file
    // stored again must equal them.
    const QByteArray good = original.readAll();
    original.close();

    struct Case {
        const char *what;
        QByteArray bytes;
    };
    // The cases break the file at different depths. Ten bytes end inside the 12-byte header, while
    // the last case keeps everything in front of the picture intact and replaces only the PNG, so
    // the damage shows up only on decoding.
    const Case cases[] = {
        {"not one of ours", QByteArray("GIF89a garbage")},
        {"empty", QByteArray()},
        {"cut inside the header", good.left(10)},
        {"a cut picture", good.left(good.size() / 3)},
        {"picture bytes that do not decode",
         good.left(good.size() - pngOf(Qt::blue).size()) + "not a png at all"},
    };
    int expected = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QFile broken(file);
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
        broken.write(c.bytes);
        broken.close();
        // Without this the view would be served from memory and the damaged file would never be
        // read.
        NetworkImage::clearCacheForTesting();
        auto view = loaded(url);
        EXPECT_EQ(view->status(), NetworkImage::Status::ready);
        // Each case costs exactly one more request: 2 after the first case, 6 after the fifth.
        EXPECT_EQ(m_server.requestsTo(path), ++expected) << "fetched again";
        EXPECT_EQ(view->opacity(), 0) << "not a known picture: it fades in";
        // Runs the whole fade, so the grabbed pixel is pure blue and not a mix with the
        // placeholder.
        AnimationDriver::advanceForTesting(NetworkImage::kFadeMs);
        EXPECT_EQ(view->grab().toImage().pixelColor(16, 16), QColor(Qt::blue));
        QFile rewritten(file);
        ASSERT_TRUE(rewritten.open(QIODevice::ReadOnly));
        EXPECT_EQ(rewritten.readAll(), good) << "the fetched picture is stored again";
    }
}

TEST_F(ImageDiskCacheTest, FailedFetchesAreNotStored)
{
    // This one is answered with status 200, yet its body is no picture. Both that and a 404 have
    // to end as failed and leave the folder empty.
    m_server.serve(QStringLiteral("/text.png"), QByteArray("just text"));
    EXPECT_EQ(loaded(m_server.url(QStringLiteral("/missing.png")))->status(), NetworkImage::Status::failed);
    EXPECT_EQ(loaded(m_server.url(QStringLiteral("/text.png")))->status(), NetworkImage::Status::failed);
    EXPECT_TRUE(QDir(folder()).entryList(QDir::Files).isEmpty());
}

TEST_F(ImageDiskCacheTest, TheFolderStaysWithinItsByteBoundLeastRecentlyUsedOut)
{
    const QByteArray picture = pngOf(Qt::darkCyan);
    // These addresses serve only as keys. The cache is called directly here, so nothing connects
    // to them.
    const QString a = QStringLiteral("http://127.0.0.1:1/a.png");
    const QString b = QStringLiteral("http://127.0.0.1:1/b.png");
    const QString c = QStringLiteral("http://127.0.0.1:1/c.png");
    // The size of one file: a 12-byte header, the address and the picture. The three addresses are
    // equally long, so each file has this size, and the bound of two and a half holds two files
    // but not three.
    const qint64 one = 12 + a.size() + picture.size();
    ImageDiskCache disk(folder(), 2 * one + one / 2);
    // A file of another kind in the folder is left alone.
    QDir().mkpath(folder());
    QFile foreign(QDir(folder()).filePath(QStringLiteral("notes.txt")));
    ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
    // Four times the size of a file and so above the bound by itself. If the cache counted it, the
    // totals below would be wrong and its own files would be pushed out.
    foreign.write(QByteArray(4 * one, 'x'));
    foreign.close();

    ASSERT_TRUE(disk.write(a, picture));
    ASSERT_TRUE(disk.write(b, picture));
    EXPECT_EQ(disk.totalBytes(), 2 * one);
    // Reading refreshes a, which makes b the oldest although it was written later.
    ASSERT_TRUE(disk.read(a)) << "a becomes the most recently used";
    ASSERT_TRUE(disk.write(c, picture));
    EXPECT_LE(disk.totalBytes(), disk.maxBytes());
    EXPECT_TRUE(disk.read(a));
    EXPECT_FALSE(disk.read(b)) << "b was the least recently used";
    EXPECT_TRUE(disk.read(c));
    EXPECT_TRUE(QFileInfo::exists(foreign.fileName()));

    // Bytes above the bound alone are not stored, and push nothing out.
    EXPECT_FALSE(disk.write(QStringLiteral("http://127.0.0.1:1/huge.png"), QByteArray(3 * one, 'p')));
    EXPECT_TRUE(disk.read(a));
    EXPECT_TRUE(disk.read(c));

    // Through the views: with a bound of two pictures, three fetched pictures leave two files.
    NetworkImage::clearCacheForTesting();
    // Also removes the text file and the files written directly, so the count of two below covers
    // only what the views store.
    QDir(folder()).removeRecursively();
    const QString paths[] = {QStringLiteral("/1.png"), QStringLiteral("/2.png"), QStringLiteral("/3.png")};
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue};
    qint64 largest = 0;
    for (int i = 0; i < 3; ++i) {
        m_server.serve(paths[i], pngOf(colours[i]));
        // The address contains the server's port and the PNG size may vary with the colour, so the
        // largest file sets the bound. That way two of them fit, whichever two they are.
        largest = std::max(largest, 12 + m_server.url(paths[i]).toUtf8().size() + pngOf(colours[i]).size());
    }
    auto bounded = std::make_shared<ImageDiskCache>(folder(), 2 * largest);
    ImageCache::shared().setDisk(bounded);
    // Each view settles before the next starts, which fixes the order of the writes and makes the
    // first picture the oldest.
    for (const QString &p : paths)
        EXPECT_EQ(loaded(m_server.url(p))->status(), NetworkImage::Status::ready);
    EXPECT_LE(bounded->totalBytes(), bounded->maxBytes());
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files).size(), 2);
    EXPECT_FALSE(QFileInfo::exists(bounded->pathFor(m_server.url(paths[0])))) << "the oldest left";
}

TEST_F(ImageDiskCacheTest, AnotherAddressWithTheSameFileNameReadsAsAMiss)
{
    const QString a = QStringLiteral("https://img.example/a.png");
    const QString b = QStringLiteral("https://img.example/b.png");
    ImageDiskCache disk(folder());
    ASSERT_TRUE(disk.write(a, pngOf(Qt::red)));
    // Stand in for a hash collision: a's file under b's name.
    ASSERT_TRUE(QFile::rename(disk.pathFor(a), disk.pathFor(b)));
    // The file carries the address it was stored for. It still names a, so reading it as b must be
    // a miss and not show the wrong picture.
    EXPECT_FALSE(disk.read(b));
    // The miss does not block the name: writing b replaces the foreign content.
    ASSERT_TRUE(disk.write(b, pngOf(Qt::blue)));
    const std::optional<QByteArray> now = disk.read(b);
    ASSERT_TRUE(now);
    EXPECT_EQ(*now, pngOf(Qt::blue));
    EXPECT_NE(ImageDiskCache::fileName(a), ImageDiskCache::fileName(b));
    // The name is the same on every run and platform: FNV-1a 64 of the address's UTF-8.
    EXPECT_EQ(ImageDiskCache::fileName(QString()), QStringLiteral("cbf29ce484222325.img"));
    // One round of the hash: the start value is combined by XOR with the byte 0x61 and multiplied
    // by the 64-bit FNV prime, then written as 16 lower-case hex digits. Another hash or format
    // would orphan the files already stored.
    EXPECT_EQ(ImageDiskCache::fileName(QStringLiteral("a")), QStringLiteral("af63dc4c8601ec8c.img"));
}

} // namespace image_disk_cache_test
