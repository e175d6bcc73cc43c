#include "ui/tactical/sankey_bands.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace sankey_bands {

namespace {

bool same(qreal a, qreal b)
{
    return std::abs(a - b) <= 1e-6 * std::max<qreal>(1, std::abs(a) + std::abs(b));
}

// Along a band, at u = (x − L) / (R − L): the share s of the way from the left end's heights to
// the right end's, and ds/du, both the same for every band. Tabled once; read by interpolation.
struct Easing {
    static constexpr int kSteps = 4096;
    std::array<float, kSteps + 1> share{};
    std::array<float, kSteps + 1> slope{};

    Easing()
    {
        for (int i = 0; i <= kSteps; ++i) {
            const double u = double(i) / kSteps;
            // Solves x(t) = u, whose slope never drops below 0.75.
            double t = u;
            for (int k = 0; k < 8; ++k) {
                const double g = t * (1.5 - t * (1.5 - t)) - u;
                t = std::clamp(t - g / (1.5 - 3 * t + 3 * t * t), 0.0, 1.0);
            }
            share[size_t(i)] = float(t * t * (3 - 2 * t));
            slope[size_t(i)] = float((6 * t - 6 * t * t) / (1.5 - 3 * t + 3 * t * t));
        }
    }

    static inline const Easing &shared()
    {
        static const Easing table;
        return table;
    }

    // The table's value at u, clamped to [0, 1].
    static inline qreal at(const std::array<float, kSteps + 1> &values, qreal u)
    {
        const qreal position = std::clamp(u, qreal(0), qreal(1)) * kSteps;
        const int i = std::min(int(position), kSteps - 1);
        const qreal f = position - i;
        return values[size_t(i)] + (values[size_t(i + 1)] - values[size_t(i)]) * f;
    }
};

inline std::pair<qreal, qreal> stretchOf(const Easing &easing, const Band &band, qreal x)
{
    const qreal s = Easing::at(easing.share, (x - band.left) / (band.right - band.left));
    return {band.sourceTop + (band.targetTop - band.sourceTop) * s,
            band.sourceBottom + (band.targetBottom - band.sourceBottom) * s};
}

inline uint byteMul(uint x, uint a)
{
    uint t = (x & 0xff00ff) * a;
    t = (t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8;
    t &= 0xff00ff;
    x = ((x >> 8) & 0xff00ff) * a;
    x = (x + ((x >> 8) & 0xff00ff) + 0x800080);
    x &= 0xff00ff00;
    return x | t;
}

// Inside one pixel column, a region between two straight edges: the upper from top0 (the column's
// left side) to top1 (its right side), the lower from bottom0 to bottom1, in device pixels, never
// above the upper.
struct Region {
    qreal top0;
    qreal top1;
    qreal bottom0;
    qreal bottom1;
};

using Regions = std::array<Region, 2>;

// An edge across one column, from a to b, for the share of a row above it: the mean of
// clamp(y − r, 0, 1) along it for row r (from y r to r + 1).
struct Edge {
    qreal lo;
    qreal hi;
    qreal inverse; // 1 / (hi − lo), 0 for a level edge

    Edge(qreal a, qreal b) : lo(std::min(a, b)), hi(std::max(a, b))
    {
        inverse = hi - lo > 1e-9 ? 1 / (hi - lo) : 0;
    }

    qreal shareAbove(int r) const
    {
        const qreal l = lo - r;
        const qreal h = hi - r;
        if (h <= 0)
            return 0;
        if (l >= 1)
            return 1;
        if (inverse == 0)
            return l;
        return (area(h) - area(l)) * inverse;
    }

    static qreal area(qreal y) { return y <= 0 ? 0 : y <= 1 ? y * y / 2 : y - 0.5; }
};

// floor and ceil, for values not below 0.
inline int floorOf(qreal v)
{
    return int(v);
}

inline int ceilOf(qreal v)
{
    const int i = int(v);
    return i + (qreal(i) < v ? 1 : 0);
}

// The mask of the device pixel columns that [x0, x1] (logical) reaches inside [0, size):
// regionsAt(xa, xb, out) writes, for the stretch of the column from logical xa to xb, the regions
// covered (logical y at xa and at xb) and returns how many. A pixel's coverage is the exact area of
// the regions in it, each edge taken as straight across the column, times the share of the column
// inside [x0, x1].
template <class RegionsAt>
Mask maskOf(qreal x0, qreal x1, qreal dpr, QSize size, const RegionsAt &regionsAt)
{
    Mask mask;
    if (x1 <= x0 || size.isEmpty())
        return mask;
    const qreal left = x0 * dpr;
    const qreal right = x1 * dpr;
    const int firstColumn = std::max(0, int(std::floor(left)));
    const int lastColumn = std::min(size.width() - 1, int(std::ceil(right)) - 1);
    if (lastColumn < firstColumn)
        return mask;
    const int rows = size.height();
    thread_local std::vector<float> coverage;
    coverage.assign(size_t(rows), 0.0f);
    float *const at = coverage.data();
    mask.firstColumn = firstColumn;
    mask.firstRow.reserve(size_t(lastColumn - firstColumn + 1));
    mask.start.reserve(size_t(lastColumn - firstColumn + 2));
    Regions regions;
    for (int column = firstColumn; column <= lastColumn; ++column) {
        const qreal xa = std::max(qreal(column), left);
        const qreal xb = std::min(qreal(column + 1), right);
        const qreal share = xb - xa;
        int low = rows;
        int high = 0;
        const int n = share > 0 ? regionsAt(xa / dpr, xb / dpr, regions) : 0;
        for (int i = 0; i < n; ++i) {
            const auto inside = [&](qreal y) { return std::clamp(y * dpr, qreal(0), qreal(rows)); };
            const qreal top0 = inside(regions[i].top0);
            const qreal top1 = inside(regions[i].top1);
            const qreal bottom0 = inside(regions[i].bottom0);
            const qreal bottom1 = inside(regions[i].bottom1);
            const int first = floorOf(std::min(top0, top1));
            const int last = ceilOf(std::max(bottom0, bottom1)); // exclusive
            if (last <= first)
                continue;
            low = std::min(low, first);
            high = std::max(high, last);
            const Edge upper(top0, top1);
            const Edge lower(bottom0, bottom1);
            // Rows wholly inside, between the edges' reaches.
            const int fullFrom = std::clamp(ceilOf(upper.hi), first, last);
            const int fullTo = std::max(fullFrom, floorOf(lower.lo));
            const auto edgeRows = [&](int from, int to) {
                for (int row = from; row < to; ++row)
                    at[row] += float((lower.shareAbove(row) - upper.shareAbove(row)) * share);
            };
            edgeRows(first, fullFrom);
            for (int row = fullFrom; row < fullTo; ++row)
                at[row] += float(share);
            edgeRows(fullTo, last);
        }
        if (high < low)
            low = high = 0;
        mask.firstRow.push_back(low);
        mask.start.push_back(int(mask.coverage.size()));
        for (int row = low; row < high; ++row) {
            mask.coverage.push_back(quint8(std::clamp(at[row], 0.0f, 1.0f) * 255.0f + 0.5f));
            at[row] = 0;
        }
    }
    mask.start.push_back(int(mask.coverage.size()));
    return mask;
}

} // namespace

std::optional<Band> bandOf(const QPainterPath &path)
{
    const int n = path.elementCount();
    if (n != 8 && n != 9)
        return std::nullopt;
    using E = QPainterPath::ElementType;
    const auto at = [&path](int i) { return path.elementAt(i); };
    if (at(0).type != E::MoveToElement || at(1).type != E::CurveToElement || at(2).type != E::CurveToDataElement ||
        at(3).type != E::CurveToDataElement || at(4).type != E::LineToElement || at(5).type != E::CurveToElement ||
        at(6).type != E::CurveToDataElement || at(7).type != E::CurveToDataElement)
        return std::nullopt;
    Band band;
    band.left = at(0).x;
    band.right = at(3).x;
    band.sourceTop = at(0).y;
    band.targetTop = at(3).y;
    band.targetBottom = at(4).y;
    band.sourceBottom = at(7).y;
    const qreal middle = (band.left + band.right) / 2;
    const bool shaped = band.right > band.left && same(at(1).x, middle) && same(at(2).x, middle) &&
                        same(at(5).x, middle) && same(at(6).x, middle) && same(at(1).y, band.sourceTop) &&
                        same(at(2).y, band.targetTop) && same(at(4).x, band.right) &&
                        same(at(5).y, band.targetBottom) && same(at(6).y, band.sourceBottom) &&
                        same(at(7).x, band.left);
    if (!shaped)
        return std::nullopt;
    return band;
}

std::pair<qreal, qreal> stretchAt(const Band &band, qreal x)
{
    return stretchOf(Easing::shared(), band, x);
}

Mask fillMask(const Band &band, qreal dpr, QSize size)
{
    const Easing &easing = Easing::shared();
    qreal lastX = -1;
    std::pair<qreal, qreal> last;
    return maskOf(band.left, band.right, dpr, size, [&](qreal xa, qreal xb, Regions &out) {
        const auto [top0, bottom0] = xa == lastX ? last : stretchOf(easing, band, xa);
        last = stretchOf(easing, band, xb);
        lastX = xb;
        const auto [top1, bottom1] = last;
        out[0] = {top0, top1, std::max(top0, bottom0), std::max(top1, bottom1)};
        return 1;
    });
}

Mask outlineMask(const Band &band, qreal width, qreal dpr, QSize size)
{
    const qreal half = width / 2;
    const qreal span = band.right - band.left;
    const Easing &easing = Easing::shared();
    // The line's two edges along a curve at x: width · √(1 + (dy/dx)²) apart vertically.
    const auto along = [&, half, span](qreal x, qreal y0, qreal y1) {
        const qreal u = (x - band.left) / span;
        const qreal y = y0 + (y1 - y0) * Easing::at(easing.share, u);
        const qreal slope = (y1 - y0) * Easing::at(easing.slope, u) / span;
        const qreal d = half * std::sqrt(1 + slope * slope);
        return std::pair<qreal, qreal>{y - d, y + d};
    };
    return maskOf(band.left - half, band.right + half, dpr, size, [&](qreal xa, qreal xb, Regions &out) {
        const auto [upperA0, upperA1] = along(xa, band.sourceTop, band.targetTop);
        const auto [upperB0, upperB1] = along(xb, band.sourceTop, band.targetTop);
        const auto [lowerA0, lowerA1] = along(xa, band.sourceBottom, band.targetBottom);
        const auto [lowerB0, lowerB1] = along(xb, band.sourceBottom, band.targetBottom);
        const bool end = xa < band.left + half || xb > band.right - half;
        if (end || lowerA0 <= upperA1 || lowerB0 <= upperB1) {
            // An end (the straight edge joins the curves' starts), or the two lines meeting: one region.
            out[0] = {std::min(upperA0, lowerA0), std::min(upperB0, lowerB0), std::max(upperA1, lowerA1),
                      std::max(upperB1, lowerB1)};
            return 1;
        }
        out[0] = {upperA0, upperB0, upperA1, upperB1};
        out[1] = {lowerA0, lowerB0, lowerA1, lowerB1};
        return 2;
    });
}

void paint(QImage &image, const Mask &mask, QColor colour, QPoint origin)
{
    if (mask.isEmpty() || image.isNull() || image.format() != QImage::Format_ARGB32_Premultiplied)
        return;
    const uint source = qPremultiply(colour.rgba());
    if (qAlpha(source) == 0)
        return;
    const int width = image.width();
    const int height = image.height();
    const qsizetype stride = image.bytesPerLine() / qsizetype(sizeof(uint));
    uint *const pixels = reinterpret_cast<uint *>(image.bits());
    const qsizetype columns = qsizetype(mask.firstRow.size());
    // The colour at every coverage, and what of the pixel under it stays.
    std::array<uint, 256> sources;
    std::array<uint, 256> keeps;
    for (uint a = 0; a < 256; ++a) {
        sources[a] = a == 255 ? source : byteMul(source, a);
        keeps[a] = 255 - qAlpha(sources[a]);
    }
    for (qsizetype c = 0; c < columns; ++c) {
        const int x = mask.firstColumn + int(c) - origin.x();
        if (x < 0 || x >= width)
            continue;
        const int begin = mask.start[size_t(c)];
        const int end = mask.start[size_t(c + 1)];
        int y = mask.firstRow[size_t(c)] - origin.y();
        int i = begin;
        if (y < 0) {
            i -= y;
            y = 0;
        }
        const int stop = std::min(end, i + (height - y));
        uint *pixel = pixels + qsizetype(y) * stride + x;
        for (; i < stop; ++i, pixel += stride) {
            const uint alpha = mask.coverage[size_t(i)];
            *pixel = sources[alpha] + byteMul(*pixel, keeps[alpha]);
        }
    }
}

} // namespace sankey_bands
