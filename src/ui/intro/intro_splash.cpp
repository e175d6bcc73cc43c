#include "ui/intro/intro_splash.h"

#include "core/async/worker.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <stdexcept>
#include <vector>

namespace {

IntroPartSpec spec(const char *name, int left, int top, int right, int bottom, QRgb colour)
{
    return {QString::fromLatin1(name), QRect(QPoint(left, top), QSize(right - left, bottom - top)), colour};
}

// The first frame of the PNG picture at path, or a null image when it cannot be read or decoded.
QImage decode(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = file.readAll();
    file.close();
    QBuffer buffer(&bytes);
    // The pictures are PNG: named, the reader takes Qt's own decoder at once instead of loading
    // every image plug-in to ask it about the bytes.
    QImageReader reader(&buffer, "png");
    QImage image = reader.read();
    if (image.isNull())
        return {};
    // Kept in the format painters blend fastest, so that drawing never converts.
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

const QList<IntroPartSpec> &IntroSplash::partTable()
{
    static const QList<IntroPartSpec> table = {
        spec("rim", 37, 9, 539, 568, 0xFFE2BE60),      spec("panel", 144, 126, 443, 443, 0xFF113547),
        spec("arrow", 148, 122, 444, 337, 0xFFE9C55F), spec("bar1", 172, 294, 225, 412, 0xFF19DCE9),
        spec("bar2", 231, 274, 285, 443, 0xFF13D7E5),  spec("bar3", 292, 275, 344, 443, 0xFF4BDC60),
        spec("bar4", 351, 217, 404, 409, 0xFF54E25E),
    };
    return table;
}

QCoro::Task<std::shared_ptr<IntroSplash>> IntroSplash::load(QString root)
{
    const QList<IntroPartSpec> &table = partTable();
    QStringList paths{root + QStringLiteral("/splash/splash_android.png")};
    for (const IntroPartSpec &part : table)
        paths.append(root + QStringLiteral("/splash/android/") + part.name + QStringLiteral(".png"));

    // Tasks start eagerly: every decoding is under way before the first one is awaited.
    std::vector<QCoro::Task<QImage>> decodings;
    decodings.reserve(paths.size());
    for (const QString &path : paths) {
        const auto job = [path] { return decode(path); };
        decodings.push_back(worker::run(job));
    }
    // All are awaited, failed or not, so that no worker outlives the call.
    QList<QImage> images;
    images.reserve(paths.size());
    for (QCoro::Task<QImage> &decoding : decodings)
        images.append(co_await std::move(decoding));

    for (qsizetype i = 0; i < images.size(); ++i) {
        if (images[i].isNull())
            throw std::runtime_error("intro splash asset unreadable: " + paths[i].toStdString());
    }
    auto splash = std::make_shared<IntroSplash>();
    splash->image = images.first();
    for (qsizetype i = 0; i < table.size(); ++i)
        splash->parts.append(IntroPart{table[i], images[i + 1]});
    co_return splash;
}

void IntroSplash::dispose()
{
    image = QImage();
    for (IntroPart &part : parts)
        part.image = QImage();
}
