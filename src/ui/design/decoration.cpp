/*
 * Draws rounded boxes and builds their shadows from blurred white masks. BoxDecoration::paint
 * passes its shadow to paintShadow, which gets a mask from shadowMask, tints a copy and draws it
 * shifted by the mask's margin. The colour is not part of the cache key, so one mask serves every
 * tint. The cache is a plain static without a lock, so shadows have to be painted from one thread.
 */
#include "ui/design/decoration.h"

#include <QCache>
#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <cmath>
#include <vector>

// Traces the outline clockwise from the end of the top-left corner. Each radius is capped at half
// the shorter side so that neighbouring arcs cannot overlap: a 100 by 30 box asked for 20 gets 15.
// A zero radius skips its arc and leaves a square corner.
QPainterPath roundedPath(const QRectF &r, const CornerRadii &c)
{
    QPainterPath path;
    const qreal maxR = std::min(r.width(), r.height()) / 2;
    const qreal tl = std::min(c.topLeft, maxR), tr = std::min(c.topRight, maxR);
    const qreal br = std::min(c.bottomRight, maxR), bl = std::min(c.bottomLeft, maxR);
    path.moveTo(r.left() + tl, r.top());
    path.lineTo(r.right() - tr, r.top());
    if (tr > 0)
        path.arcTo(QRectF(r.right() - 2 * tr, r.top(), 2 * tr, 2 * tr), 90, -90);
    path.lineTo(r.right(), r.bottom() - br);
    if (br > 0)
        path.arcTo(QRectF(r.right() - 2 * br, r.bottom() - 2 * br, 2 * br, 2 * br), 0, -90);
    path.lineTo(r.left() + bl, r.bottom());
    if (bl > 0)
        path.arcTo(QRectF(r.left(), r.bottom() - 2 * bl, 2 * bl, 2 * bl), 270, -90);
    path.lineTo(r.left(), r.top() + tl);
    if (tl > 0)
        path.arcTo(QRectF(r.left(), r.top(), 2 * tl, 2 * tl), 180, -90);
    path.closeSubpath();
    return path;
}

QPainterPath BoxDecoration::path(const QRectF &rect) const
{
    return roundedPath(rect, radii);
}

namespace {

// Three box blurs approximate a Gaussian of the given sigma (on the alpha channel only).
void blurAlpha(QImage &img, qreal sigma)
{
    if (sigma <= 0)
        return;
    const int w = img.width(), h = img.height();
    const int boxes = 3;
    // Picks two neighbouring odd widths, wl and wu, and runs the first m passes with wl so that
    // the total variance comes near the Gaussian's. For sigma 5, ideal is 10.05, wl becomes 9, wu
    // 11 and m rounds from 1.5 to 2, giving widths 9, 9 and 11.
    const qreal ideal = std::sqrt(12 * sigma * sigma / boxes + 1);
    int wl = int(std::floor(ideal));
    // An even box has no centre pixel and would shift the picture, so the width is made odd.
    if (wl % 2 == 0)
        --wl;
    const int wu = wl + 2;
    const qreal mIdeal = (12 * sigma * sigma - boxes * wl * wl - 4 * boxes * wl - 3 * boxes) /
                         (-4 * wl - 4);
    const int m = int(std::lround(mIdeal));
    std::vector<int> src(size_t(w) * h), tmp(size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        for (int x = 0; x < w; ++x)
            src[size_t(y) * w + x] = qAlpha(line[x]);
    }
    // Averages along rows or columns with a running sum, so the cost does not grow with r. Samples
    // outside the image count as zero while the divisor stays 2r + 1. The two buffers must differ,
    // because samples behind the write position are still read when they leave the window.
    auto pass = [&](std::vector<int> &in, std::vector<int> &out, int r, bool horizontal) {
        const int n = horizontal ? w : h, lines = horizontal ? h : w;
        for (int l = 0; l < lines; ++l) {
            auto at = [&](int i) -> int & {
                return horizontal ? in[size_t(l) * w + i] : in[size_t(i) * w + l];
            };
            auto put = [&](int i) -> int & {
                return horizontal ? out[size_t(l) * w + i] : out[size_t(i) * w + l];
            };
            long sum = 0;
            for (int i = -r; i <= r; ++i)
                sum += (i >= 0 && i < n) ? at(i) : 0;
            for (int i = 0; i < n; ++i) {
                put(i) = int(sum / (2 * r + 1));
                // Moves the window one step: with r = 4, going from i = 10 to 11 adds sample 15
                // and drops sample 6.
                const int add = i + r + 1, sub = i - r;
                sum += (add < n ? at(add) : 0) - (sub >= 0 ? at(sub) : 0);
            }
        }
    };
    for (int i = 0; i < boxes; ++i) {
        const int r = ((i < m ? wl : wu) - 1) / 2;
        // The vertical pass writes back into src, so each round starts from, and the loop ends
        // with, the result in src.
        pass(src, tmp, r, true);
        pass(tmp, src, r, false);
    }
    for (int y = 0; y < h; ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int a = src[size_t(y) * w + x];
            // The image format is premultiplied, so white at alpha 128 has to be stored as 128 in
            // all four channels.
            line[x] = qPremultiply(qRgba(255, 255, 255, a));
        }
    }
}

struct ShadowKey {
    QSize size;
    CornerRadii radii;
    qreal blur;
    qreal dpr;
    bool operator==(const ShadowKey &o) const
    {
        return size == o.size && radii == o.radii && blur == o.blur && dpr == o.dpr;
    }
};

// Equal keys must hash alike, so only fields that operator== compares may enter here.
size_t qHash(const ShadowKey &k, size_t seed = 0)
{
    return qHashMulti(seed, k.size.width(), k.size.height(), k.radii.topLeft, k.radii.topRight,
                      k.radii.bottomRight, k.radii.bottomLeft, k.blur, k.dpr);
}

// A white mask of the blurred shape; tinted when drawn.
QImage shadowMask(const QSizeF &size, const CornerRadii &radii, qreal blur, qreal dpr)
{
    // Each mask costs 1, so at most 64 are kept and the least recently used go first.
    static QCache<ShadowKey, QImage> cache(64);
    // The size is rounded to whole units, so boxes 100.2 and 100.4 wide share whichever mask was
    // built first.
    const ShadowKey key{size.toSize(), radii, blur, dpr};
    if (QImage *hit = cache.object(key))
        return *hit;
    const qreal sigma = blur * 0.57735 + 0.5; // blur radius to sigma, as CSS box shadows do
    // Three sigmas of margin leave room for the fade: blur 16 gives sigma 9.74 and a pad of 30 on
    // each side.
    const qreal pad = std::ceil(sigma * 3);
    QImage img(QSize(int(std::ceil((size.width() + 2 * pad) * dpr)),
                     int(std::ceil((size.height() + 2 * pad) * dpr))),
               QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        // Scoped so that the painter has finished before blurAlpha reads and rewrites the pixels.
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(dpr, dpr);
        p.fillPath(roundedPath(QRectF(QPointF(pad, pad), size), radii), Qt::white);
    }
    blurAlpha(img, sigma * dpr);
    img.setDevicePixelRatio(dpr);
    // The margin travels with the image, so a cache hit also tells paintShadow how far to shift
    // it.
    img.setText(QStringLiteral("pad"), QString::number(pad));
    // The cache owns this heap object and may delete it on a later insert, so callers receive a
    // QImage by value.
    cache.insert(key, new QImage(img));
    return img;
}

} // namespace

void paintShadow(QPainter &p, const QRectF &rect, const CornerRadii &radii, const BoxShadow &s)
{
    if (s.color.alpha() == 0)
        return;
    const QRectF r = rect.adjusted(-s.spread, -s.spread, s.spread, s.spread).translated(s.offset);
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    QImage mask = shadowMask(r.size(), radii, s.blur, dpr);
    const qreal pad = mask.text(QStringLiteral("pad")).toDouble();
    QImage tinted = mask;
    {
        QPainter tp(&tinted);
        // SourceIn keeps the mask's alpha, multiplied by the colour's own. Painting detaches this
        // copy, leaving the cached mask white.
        tp.setCompositionMode(QPainter::CompositionMode_SourceIn);
        // The image carries a pixel ratio, so the painter works in logical units and the pixel
        // size is divided by dpr.
        tp.fillRect(QRectF(QPointF(0, 0), QSizeF(tinted.size()) / dpr), s.color);
    }
    p.drawImage(r.topLeft() - QPointF(pad, pad), tinted);
}

void BoxDecoration::paint(QPainter &p, const QRectF &rect) const
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (shadow)
        paintShadow(p, rect, radii, *shadow);
    const QPainterPath shape = path(rect);
    if (color.alpha() > 0)
        p.fillPath(shape, color);
    if (border && border->width > 0 && border->color.alpha() > 0) {
        // A pen is centred on its path, so the path moves in by half the width to keep the stroke
        // inside the rect. With width 2, a radius of 20 becomes 19 and the outer edge still
        // follows the fill.
        const qreal half = border->width / 2;
        CornerRadii inner = radii;
        for (qreal *r : {&inner.topLeft, &inner.topRight, &inner.bottomRight, &inner.bottomLeft})
            *r = std::max<qreal>(0, *r - half);
        p.setPen(QPen(border->color, border->width));
        p.setBrush(Qt::NoBrush);
        p.drawPath(roundedPath(rect.adjusted(half, half, -half, -half), inner));
    }
    p.restore();
}
