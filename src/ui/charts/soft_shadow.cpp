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

// One pass of a running-sum box filter over n pixels spaced by stride.
void boxLine(quint32 *line, int n, int stride, int radius, std::vector<quint32> &tmp)
{
    if (n <= 1 || radius <= 0)
        return;
    tmp.resize(size_t(n));
    for (int i = 0; i < n; ++i)
        tmp[size_t(i)] = line[i * stride];
    const int window = 2 * radius + 1;
    quint32 sum[4] = {0, 0, 0, 0};
    auto add = [&](quint32 px, int sign) {
        for (int c = 0; c < 4; ++c)
            sum[c] += quint32(sign) * ((px >> (8 * c)) & 0xFF);
    };
    // Pixels beyond the ends count as transparent.
    for (int i = 0; i <= radius && i < n; ++i)
        add(tmp[size_t(i)], 1);
    for (int i = 0; i < n; ++i) {
        quint32 out = 0;
        for (int c = 0; c < 4; ++c)
            out |= quint32(std::min<quint32>(255, sum[c] / quint32(window))) << (8 * c);
        line[i * stride] = out;
        const int in = i + radius + 1;
        const int leave = i - radius;
        if (in < n)
            add(tmp[size_t(in)], 1);
        if (leave >= 0)
            add(tmp[size_t(leave)], -1);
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
    const int stride = int(image.bytesPerLine() / 4);
    auto *bits = reinterpret_cast<quint32 *>(image.bits());
    std::vector<quint32> tmp;
    for (int pass = 0; pass < kPasses; ++pass) {
        for (int y = 0; y < h; ++y)
            boxLine(bits + y * stride, w, 1, radius, tmp);
        for (int x = 0; x < w; ++x)
            boxLine(bits + x, h, stride, radius, tmp);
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
