#pragma once

// The bands of the decision flow painted straight into an image, column by column, without the
// painter's path filler (which hands every few hundred spans to other threads and waits for them:
// hundreds of bands cost tens of milliseconds that way).
//
// A band runs from a left end (x L, from y a0 to b0) to a right end (x R, from y a1 to b1) between
// two cubic curves whose inner control points both sit at x (L + R) / 2 and at the heights of their
// own ends, as the layout builds them. Both curves share x(t) = L + (R − L)·(1.5t − 1.5t² + t³), so
// at any x the band is one vertical stretch from a0 + (a1 − a0)·s(t) to b0 + (b1 − b0)·s(t), with
// s(t) = 3t² − 2t³. Across one device pixel column each edge is taken as straight; a pixel's
// coverage is the exact area of the band in it. A band's coverage is worked out once, as a mask, and
// blended with its colour of the moment at every paint.

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPoint>
#include <QSize>

#include <optional>
#include <vector>

namespace sankey_bands {

struct Band {
    qreal left = 0;
    qreal right = 0;
    qreal sourceTop = 0;
    qreal sourceBottom = 0;
    qreal targetTop = 0;
    qreal targetBottom = 0;
};

// The band a link path of the layout draws (move, curve, line, curve, close); nothing for any other
// path, or for a band with no width.
std::optional<Band> bandOf(const QPainterPath &path);

// The top and bottom y of the band at x (clamped to its ends).
std::pair<qreal, qreal> stretchAt(const Band &band, qreal x);

// A band's coverage in device pixels, column by column from firstColumn: each column's first row
// and the coverage (0 to 255) of its rows, which start at start[column] in coverage (start holds
// one more entry, the end).
struct Mask {
    int firstColumn = 0;
    std::vector<int> firstRow;
    std::vector<int> start;
    std::vector<quint8> coverage;

    bool isEmpty() const { return firstRow.empty(); }
};

// The band's coverage at a device pixel ratio, inside a canvas of size device pixels.
Mask fillMask(const Band &band, qreal dpr, QSize size);
// The coverage of a line of the width (logical pixels) centred on the band's edges: both curves,
// each as thick across as the width, and the two straight ends.
Mask outlineMask(const Band &band, qreal width, qreal dpr, QSize size);

// Blends the colour through the mask, "source over", into an ARGB32 premultiplied image whose first
// pixel is the canvas' device pixel origin.
void paint(QImage &image, const Mask &mask, QColor colour, QPoint origin);

} // namespace sankey_bands
