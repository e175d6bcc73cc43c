/*
 * Builds a Windows icon in memory. encode turns each image into a finished bitmap body first,
 * because the directory written ahead of the bodies has to state the size and offset of each one.
 * Header, directory and bodies are appended in file order through the put helpers, so the order of
 * the calls is the file format.
 */
#include "ico_file.h"

namespace ico_file {

namespace {

void put8(QByteArray &out, quint32 v) { out.append(char(v & 0xFF)); }
// The low half goes first, which makes the output little-endian whatever the machine: 0x0120
// becomes 20 01.
void put16(QByteArray &out, quint32 v)
{
    put8(out, v);
    put8(out, v >> 8);
}
void put32(QByteArray &out, quint32 v)
{
    put16(out, v);
    put16(out, v >> 16);
}

// The image as a DIB: BITMAPINFOHEADER with twice the height, bottom-up BGRA rows, then the AND
// mask (1 bit per pixel, rows padded to 32 bits; set where the pixel is fully transparent).
QByteArray dib(const QImage &source)
{
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    const int w = image.width();
    const int h = image.height();
    // Rounds a mask row up to whole 32-bit words: 16 pixels take 4 bytes, 48 take 8.
    const int maskStride = ((w + 31) / 32) * 4;

    QByteArray out;
    put32(out, 40);
    put32(out, quint32(w));
    put32(out, quint32(h * 2));
    put16(out, 1);  // planes
    put16(out, 32); // bits per pixel
    put32(out, 0);  // BI_RGB
    put32(out, quint32(w * h * 4 + maskStride * h));
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    for (int y = h - 1; y >= 0; --y) {
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            put8(out, quint32(qBlue(row[x])));
            put8(out, quint32(qGreen(row[x])));
            put8(out, quint32(qRed(row[x])));
            put8(out, quint32(qAlpha(row[x])));
        }
    }
    for (int y = h - 1; y >= 0; --y) {
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        QByteArray mask(maskStride, '\0');
        // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1.
        for (int x = 0; x < w; ++x)
            if (qAlpha(row[x]) == 0)
                mask[x / 8] = char(quint8(mask[x / 8]) | (0x80 >> (x % 8)));
        out.append(mask);
    }
    return out;
}

} // namespace

QByteArray encode(const QList<QImage> &images)
{
    QList<QByteArray> bodies;
    for (const QImage &image : images)
        bodies.append(dib(image));

    QByteArray out;
    put16(out, 0);
    put16(out, 1); // an icon
    put16(out, quint32(images.size()));
    // The first body follows the 6-byte header and the 16-byte entries, so seven images put it at
    // 118.
    quint32 offset = 6 + 16 * quint32(images.size());
    for (qsizetype i = 0; i < images.size(); ++i) {
        // The width stands for the height too, which holds only for square images.
        const int size = images[i].width();
        // 256 is written as 0.
        put8(out, size >= 256 ? 0 : quint32(size));
        put8(out, size >= 256 ? 0 : quint32(size));
        put8(out, 0); // no palette
        put8(out, 0);
        put16(out, 1);
        put16(out, 32);
        put32(out, quint32(bodies[i].size()));
        put32(out, offset);
        offset += quint32(bodies[i].size());
    }
    for (const QByteArray &body : bodies)
        out.append(body);
    return out;
}

} // namespace ico_file
