// The decision flow's bands painted column by column: the band read back from a layout's path, its
// heights along the way, its coverage against the painter's own anti-aliased fill and outline, at
// two device pixel ratios, and a mask painted into a part of the canvas.

#include "ui/tactical/sankey_bands.h"
#include "ui/tactical/sankey_layout.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <cmath>

namespace sankey_bands_test {

namespace {

using sankey_bands::Band;

QPainterPath pathOf(const Band &b)
{
    const qreal m = (b.left + b.right) / 2;
    QPainterPath path;
    path.moveTo(b.left, b.sourceTop);
    path.cubicTo(m, b.sourceTop, m, b.targetTop, b.right, b.targetTop);
    path.lineTo(b.right, b.targetBottom);
    path.cubicTo(m, b.targetBottom, m, b.sourceBottom, b.left, b.sourceBottom);
    path.closeSubpath();
    path.setFillRule(Qt::WindingFill);
    return path;
}

QImage blank(QSize size, qreal dpr)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    return image;
}

// The image the painter makes of the path, filled or outlined in opaque white.
QImage painted(const QPainterPath &path, QSize size, qreal dpr, qreal outline = 0)
{
    QImage image = blank(size, dpr);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    if (outline > 0)
        p.strokePath(path, QPen(Qt::white, outline));
    else
        p.fillPath(path, Qt::white);
    return image;
}

struct Difference {
    double total = 0;    // sum of the first image's alpha, in pixels
    double other = 0;    // sum of the second's
    int largest = 0;     // the largest alpha difference of a pixel
    double mean = 0;     // the mean difference over the pixels either covers
};

Difference compare(const QImage &a, const QImage &b)
{
    Difference d;
    qint64 covered = 0;
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const int first = qAlpha(a.pixel(x, y));
            const int second = qAlpha(b.pixel(x, y));
            d.total += first / 255.0;
            d.other += second / 255.0;
            if (first || second) {
                ++covered;
                sum += std::abs(first - second);
                d.largest = std::max(d.largest, std::abs(first - second));
            }
        }
    d.mean = covered ? sum / double(covered) : 0;
    return d;
}

const QList<Band> &bands()
{
    static const QList<Band> list{
        {10, 300, 20, 60, 150, 190},   // falling
        {10, 300, 200, 204, 30, 32},   // rising, thin at both ends
        {40, 200, 50, 80, 50, 80},     // level
        {10, 120, 10, 10.6, 230, 231}, // under a pixel thick, steep
    };
    return list;
}

TEST(SankeyBandsTest, ABandIsReadBackFromEveryPathOfALayout)
{
    QList<TacticalAttackRecord> records;
    for (int i = 0; i < 40; ++i) {
        TacticalAttackRecord r;
        r.playerName = QStringLiteral("P%1").arg(i % 7);
        r.army = QStringLiteral("A%1").arg(i % 3);
        r.baseStyle = QStringLiteral("B%1").arg(i % 4);
        r.stars = i % 4;
        records << r;
    }
    const SankeyLayout layout = SankeyLayout::compute(true, records, {900, 280});
    ASSERT_FALSE(layout.linkPaths.size() == 0);
    for (const auto &[key, path] : layout.linkPaths) {
        const std::optional<Band> band = sankey_bands::bandOf(path);
        ASSERT_TRUE(band.has_value()) << key.from.toStdString() << " → " << key.to.toStdString();
        const QRectF from = *layout.nodeRects[key.stage].find(key.from);
        const QRectF to = *layout.nodeRects[key.stage + 1].find(key.to);
        EXPECT_DOUBLE_EQ(band->left, from.right());
        EXPECT_DOUBLE_EQ(band->right, to.left());
        EXPECT_GE(band->sourceTop, from.top() - 1e-9);
        EXPECT_LE(band->sourceBottom, from.bottom() + 1e-9);
        EXPECT_GE(band->targetTop, to.top() - 1e-9);
        EXPECT_LE(band->targetBottom, to.bottom() + 1e-9);
        // The path is the band's own.
        EXPECT_EQ(pathOf(*band), path);
    }
    // Every record is on one node of every stage, the node its value names.
    ASSERT_EQ(layout.stageNodes.size(), 4);
    for (int s = 0; s < 4; ++s) {
        ASSERT_EQ(layout.stageNodes[s].size(), records.size());
        for (qsizetype i = 0; i < records.size(); ++i) {
            int k = 0;
            for (const auto &[name, rect] : layout.nodeRects[s]) {
                if (k == layout.stageNodes[s][i])
                    EXPECT_EQ(name, layout.stageValues[s][i]);
                ++k;
            }
        }
    }
}

TEST(SankeyBandsTest, OtherPathsAreNoBands)
{
    QPainterPath ellipse;
    ellipse.addEllipse(QRectF(0, 0, 40, 20));
    EXPECT_FALSE(sankey_bands::bandOf(ellipse).has_value());
    QPainterPath box;
    box.addRect(QRectF(0, 0, 40, 20));
    EXPECT_FALSE(sankey_bands::bandOf(box).has_value());
    // Control points off the halfway line.
    QPainterPath skewed;
    skewed.moveTo(0, 0);
    skewed.cubicTo(10, 0, 30, 40, 40, 40);
    skewed.lineTo(40, 50);
    skewed.cubicTo(30, 50, 10, 10, 0, 10);
    skewed.closeSubpath();
    EXPECT_FALSE(sankey_bands::bandOf(skewed).has_value());
    // No width.
    EXPECT_FALSE(sankey_bands::bandOf(pathOf({20, 20, 0, 10, 30, 40})).has_value());
}

TEST(SankeyBandsTest, HeightsRunFromOneEndToTheOther)
{
    const Band b{10, 310, 20, 60, 150, 190};
    EXPECT_NEAR(sankey_bands::stretchAt(b, 10).first, 20, 1e-6);
    EXPECT_NEAR(sankey_bands::stretchAt(b, 10).second, 60, 1e-6);
    EXPECT_NEAR(sankey_bands::stretchAt(b, 310).first, 150, 1e-6);
    EXPECT_NEAR(sankey_bands::stretchAt(b, 310).second, 190, 1e-6);
    // Halfway across, halfway down; beyond the ends, the ends.
    EXPECT_NEAR(sankey_bands::stretchAt(b, 160).first, 85, 1e-3);
    EXPECT_NEAR(sankey_bands::stretchAt(b, 0).first, 20, 1e-6);
    EXPECT_NEAR(sankey_bands::stretchAt(b, 400).second, 190, 1e-6);
    // On the curve itself: its point at t, from the cubic's own formula, lies on the band's top.
    for (const qreal t : {0.1, 0.25, 0.4, 0.6, 0.85}) {
        const qreal x = 10 + 300 * (1.5 * t - 1.5 * t * t + t * t * t);
        const qreal y = 20 + 130 * (3 * t * t - 2 * t * t * t);
        EXPECT_NEAR(sankey_bands::stretchAt(b, x).first, y, 1e-3) << t;
    }
}

TEST(SankeyBandsTest, CoverageMatchesThePaintersFill)
{
    for (const qreal dpr : {1.0, 2.0}) {
        const QSize size(int(320 * dpr), int(240 * dpr));
        for (const Band &band : bands()) {
            QImage ours = blank(size, dpr);
            sankey_bands::paint(ours, sankey_bands::fillMask(band, dpr, size), Qt::white, QPoint());
            const Difference d = compare(ours, painted(pathOf(band), size, dpr));
            EXPECT_NEAR(d.total, d.other, std::max(2.0, d.other * 0.01)) << dpr << " " << band.sourceTop;
            EXPECT_LT(d.mean, 12) << dpr << " " << band.sourceTop;
            EXPECT_LE(d.largest, 96) << dpr << " " << band.sourceTop;
            // The area, in device pixels: the mean thickness times the length.
            const qreal thickness = ((band.sourceBottom - band.sourceTop) + (band.targetBottom - band.targetTop)) / 2;
            EXPECT_NEAR(d.total, thickness * (band.right - band.left) * dpr * dpr, thickness * 300 * dpr * dpr * 0.01 + 2);
        }
    }
}

TEST(SankeyBandsTest, OutlineMatchesThePaintersLine)
{
    for (const qreal dpr : {1.0, 2.0}) {
        const QSize size(int(320 * dpr), int(240 * dpr));
        for (const qreal width : {1.2, 2.2}) {
            for (const Band &band : bands()) {
                QImage ours = blank(size, dpr);
                sankey_bands::paint(ours, sankey_bands::outlineMask(band, width, dpr, size), Qt::white, QPoint());
                const QImage theirs = painted(pathOf(band), size, dpr, width);
                const Difference d = compare(ours, theirs);
                // As much line (within a tenth; 15% where the band is thinner than the line, whose
                // two edges then overlap), in the same places.
                const bool thin = band.sourceBottom - band.sourceTop < width;
                EXPECT_NEAR(d.total, d.other, d.other * (thin ? 0.15 : 0.1)) << dpr << " " << width << " " << band.sourceTop;
                EXPECT_LT(d.mean, 40) << dpr << " " << width << " " << band.sourceTop;
            }
        }
    }
    // Inside a thick band, away from its edges, the outline leaves the pixels alone.
    const Band thick{10, 300, 20, 60, 150, 190};
    QImage ours = blank({320, 240}, 1);
    sankey_bands::paint(ours, sankey_bands::outlineMask(thick, 1.2, 1, {320, 240}), Qt::white, QPoint());
    EXPECT_EQ(qAlpha(ours.pixel(155, 105)), 0);
    EXPECT_GT(qAlpha(ours.pixel(5 + 5, 40)), 100); // the left end's straight edge
}

TEST(SankeyBandsTest, AMaskPaintsIntoAPartOfTheCanvas)
{
    const Band band{10, 300, 20, 60, 150, 190};
    const QSize size(320, 240);
    const sankey_bands::Mask mask = sankey_bands::fillMask(band, 1, size);
    QImage whole = blank(size, 1);
    whole.fill(QColor(20, 30, 40));
    sankey_bands::paint(whole, mask, QColor(200, 100, 50, 120), QPoint());
    const QRect part(100, 60, 90, 70);
    QImage piece = blank(part.size(), 1);
    piece.fill(QColor(20, 30, 40));
    sankey_bands::paint(piece, mask, QColor(200, 100, 50, 120), part.topLeft());
    EXPECT_EQ(piece, whole.copy(part));
    // Under the band the colour lies over the ground; outside it the ground stays.
    EXPECT_NE(whole.pixel(155, 105), QColor(20, 30, 40).rgb());
    EXPECT_EQ(whole.pixel(155, 5), QColor(20, 30, 40).rgb());
}

} // namespace

} // namespace sankey_bands_test
