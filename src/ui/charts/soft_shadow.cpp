#include "ui/charts/soft_shadow.h"

#include "ui/charts/translucent_paint.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace soft_shadow {

namespace {

constexpr int kPasses = 3;

// The box filters below work on the four bytes of a pixel alike (premultiplied, so channel order
// does not matter). Pixels beyond the edges count as transparent.

// sum / window, at most 255, for every sum a window of bytes can make.
std::vector<quint8> divisions(int window)
{
    std::vector<quint8> out(size_t(255 * window + 1));
    for (size_t s = 0; s < out.size(); ++s)
        out[s] = quint8(std::min<size_t>(255, s / size_t(window)));
    return out;
}

// One pass along every row, in place; none for rows of one pixel.
void boxRows(uchar *bits, int w, int h, qsizetype bytesPerLine, int radius, const quint8 *divide,
             std::vector<uchar> &line)
{
    if (w <= 1)
        return;
    line.resize(size_t(w) * 4);
    for (int y = 0; y < h; ++y) {
        uchar *row = bits + y * bytesPerLine;
        std::copy(row, row + size_t(w) * 4, line.begin());
        quint32 sum[4] = {0, 0, 0, 0};
        for (int i = 0; i <= radius && i < w; ++i) {
            for (int c = 0; c < 4; ++c)
                sum[c] += line[size_t(i) * 4 + c];
        }
        for (int i = 0; i < w; ++i) {
            const int in = i + radius + 1;
            const int leave = i - radius;
            for (int c = 0; c < 4; ++c) {
                row[i * 4 + c] = divide[sum[c]];
                if (in < w)
                    sum[c] += line[size_t(in) * 4 + c];
                if (leave >= 0)
                    sum[c] -= line[size_t(leave) * 4 + c];
            }
        }
    }
}

// One pass along every column, in place, a row at a time: the sums of all columns move down
// together, and the rows that leave the window are kept as they were before their turn. None for
// columns of one pixel.
void boxColumns(uchar *bits, int w, int h, qsizetype bytesPerLine, int radius, const quint8 *divide,
                std::vector<quint32> &sums, std::vector<uchar> &kept)
{
    if (h <= 1)
        return;
    const size_t n = size_t(w) * 4;
    const int rows = radius + 1;
    sums.assign(n, 0);
    kept.resize(n * size_t(rows));
    for (int y = 0; y <= radius && y < h; ++y) {
        const uchar *row = bits + y * bytesPerLine;
        for (size_t k = 0; k < n; ++k)
            sums[k] += row[k];
    }
    for (int y = 0; y < h; ++y) {
        uchar *row = bits + y * bytesPerLine;
        uchar *keep = kept.data() + size_t(y % rows) * n;
        std::copy(row, row + n, keep);
        for (size_t k = 0; k < n; ++k)
            row[k] = divide[sums[k]];
        if (const int in = y + radius + 1; in < h) {
            const uchar *add = bits + in * bytesPerLine;
            for (size_t k = 0; k < n; ++k)
                sums[k] += add[k];
        }
        if (const int leave = y - radius; leave >= 0) {
            const uchar *sub = kept.data() + size_t(leave % rows) * n;
            for (size_t k = 0; k < n; ++k)
                sums[k] -= sub[k];
        }
    }
}

} // namespace

void blur(QImage &image, int radius)
{
    if (radius <= 0 || image.isNull())
        return;
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = image.width();
    const int h = image.height();
    const std::vector<quint8> divide = divisions(2 * radius + 1);
    uchar *bits = image.bits();
    std::vector<uchar> line;
    std::vector<quint32> sums;
    for (int pass = 0; pass < kPasses; ++pass) {
        boxRows(bits, w, h, image.bytesPerLine(), radius, divide.data(), line);
        boxColumns(bits, w, h, image.bytesPerLine(), radius, divide.data(), sums, line);
    }
}

void paint(QPainter &p, const QRectF &area, const QList<Stroke> &strokes, QPointF offset, qreal blurRadius)
{
    if (strokes.isEmpty() || area.isEmpty())
        return;
    // Room for the blur around the area.
    const qreal margin = blurRadius + 2;
    const QRectF box = area.adjusted(-margin, -margin, margin, margin);
    const QSize pixels(int(std::ceil(box.width() * kScale)), int(std::ceil(box.height() * kScale)));
    QImage low(pixels, QImage::Format_ARGB32_Premultiplied);
    low.fill(Qt::transparent);
    {
        QPainter lp(&low);
        lp.setRenderHint(QPainter::Antialiasing, true);
        lp.scale(kScale, kScale);
        lp.translate(-box.topLeft() + offset);
        for (const Stroke &s : strokes)
            translucent_paint::strokePath(lp, s.path, QPen(s.color, s.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    }
    // Three box passes of radius r approach a gaussian of about the blur radius.
    blur(low, std::max(1, int(std::lround(blurRadius * kScale / 2))));
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.drawImage(QRectF(box.topLeft(), QSizeF(pixels) / kScale), low);
    p.restore();
}

} // namespace soft_shadow
