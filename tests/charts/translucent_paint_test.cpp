// The chart kit's translucent shapes painted through a scratch picture match what QPainter paints
// directly, and the soft shadow's blur is three box passes each way.

#include "ui/charts/soft_shadow.h"
#include "ui/charts/translucent_paint.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <functional>

namespace translucent_paint_test {

namespace {

// The largest difference of a channel between two pictures of one size.
int maxDifference(const QImage &a, const QImage &b)
{
    // Both pictures are read at the same coordinates, so `b` must be at least as large as `a`. One
    // bad pixel decides the result, where an average would hide it.
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    }
    return worst;
}

// Six joined curves from (12, 60) to (252, 60). The control points at 10 and 110 pull each one
// above and then below the middle line, so strokes cross pixels at many angles.
QPainterPath wave()
{
    QPainterPath path(QPointF(12, 60));
    for (int i = 0; i < 6; ++i)
        path.cubicTo(QPointF(30 + i * 40, 10), QPointF(40 + i * 40, 110), QPointF(52 + i * 40, 60));
    return path;
}

// A background with something on it, so that the blend over it counts.
QImage canvas(qreal dpr)
{
    // The pixel size grows with the ratio while drawing coordinates stay the same, so shapes and
    // clips need no scaling in the tests.
    QImage image(QSize(280, 130) * dpr, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.fillRect(QRectF(0, 0, 140, 130), QColor(240, 238, 230));
    // The patch overlaps the opaque part from x = 100 to 140 and runs on over empty ground to 220,
    // so shapes get blended over opaque, translucent and transparent pixels.
    p.fillRect(QRectF(100, 40, 120, 50), QColor(30, 90, 200, 120));
    return image;
}

} // namespace

TEST(TranslucentPaint, GivesThePixelsThatPaintingDirectlyGives)
{
    const QColor amber(200, 120, 0, 166);
    QPen round(amber, 3.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    QPen dashed(QColor(60, 140, 255, 90), 2.8, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin);
    // Qt counts dashes in units of the pen's width, so dividing by 2.8 gives dashes of 6 and gaps
    // of 4 in drawing units.
    dashed.setDashPattern({6 / 2.8, 4 / 2.8});
    QPen grid(QColor(120, 120, 120, 51), 1);
    grid.setDashPattern({4, 4});
    const QList<QLineF> columns = {QLineF(20.5, 5, 20.5, 125), QLineF(90.5, 5, 90.5, 125), QLineF(200.5, 5, 200.5, 125)};
    QPainterPath area = wave();
    // The wave ends at (252, 60), so these lines go down and back along the bottom to enclose the
    // region below the curve.
    area.lineTo(252, 120);
    area.lineTo(12, 120);
    area.closeSubpath();

    struct Case {
        const char *name;
        std::function<void(QPainter &)> direct;
        std::function<void(QPainter &)> throughScratch;
    };
    const QList<Case> cases = {
        {"round stroke", [&](QPainter &p) { p.strokePath(wave(), round); },
         [&](QPainter &p) { translucent_paint::strokePath(p, wave(), round); }},
        {"dashed stroke", [&](QPainter &p) { p.strokePath(wave(), dashed); },
         [&](QPainter &p) { translucent_paint::strokePath(p, wave(), dashed); }},
        {"area", [&](QPainter &p) { p.fillPath(area, QColor(200, 120, 0, 26)); },
         [&](QPainter &p) { translucent_paint::fillPath(p, area, QColor(200, 120, 0, 26)); }},
        {"grid columns",
         [&](QPainter &p) {
             // Set inside both painters of this case, because the shared set-up below turns
             // antialiasing on.
             p.setRenderHint(QPainter::Antialiasing, false);
             p.setPen(grid);
             p.drawLines(columns);
         },
         [&](QPainter &p) {
             p.setRenderHint(QPainter::Antialiasing, false);
             translucent_paint::drawLines(p, columns, grid);
         }},
    };
    for (const Case &c : cases) {
        for (const qreal dpr : {1.0, 2.0}) {
            // Moved and clipped, as the series are inside their plot.
            const auto paint = [&](const std::function<void(QPainter &)> &shape) {
                // Each run gets a fresh background, or the second shape would be blended over the
                // first.
                QImage image = canvas(dpr);
                QPainter p(&image);
                p.setRenderHint(QPainter::Antialiasing, true);
                p.translate(6, 3);
                // The clip is given in the moved coordinates. It cuts off the wave beyond x = 230
                // and both ends of the columns, so a scratch picture that ignores the offset or
                // the clip shows up as a difference.
                p.setClipRect(QRectF(0, 10, 230, 100));
                shape(p);
                p.end();
                return image;
            };
            const QImage direct = paint(c.direct);
            const QImage scratch = paint(c.throughScratch);
            // Without this check two pictures with nothing painted on them would match and pass.
            EXPECT_GT(maxDifference(direct, canvas(dpr)), 20) << c.name << " paints nothing at " << dpr;
            // A difference of 2 out of 255 leaves room for rounding when the blend goes through an
            // extra picture.
            EXPECT_LE(maxDifference(direct, scratch), 2) << c.name << " at " << dpr;
        }
    }
}

TEST(SoftShadow, BlurIsThreeBoxPassesEachWayWithTransparentEdges)
{
    // The definition, pixel by pixel: each pass along rows, then along columns.
    const auto reference = [](QImage image, int radius) {
        const int window = 2 * radius + 1;
        const auto pass = [&](bool rows) {
            // The pass reads from this copy, so pixels already written don't feed into their
            // neighbours' sums.
            const QImage in = image;
            const int n = rows ? image.width() : image.height();
            // A picture one pixel across is left alone in that direction. Averaging it with
            // transparent surroundings would fade it: for the 1 x 12 case the row passes do
            // nothing.
            if (n <= 1)
                return;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    int sum[4] = {0, 0, 0, 0};
                    for (int d = -radius; d <= radius; ++d) {
                        const int i = (rows ? x : y) + d;
                        // Pixels outside add nothing, but the sum is still divided by the full
                        // window, so edges fade. With radius 1, a corner of alpha 255 beside
                        // another 255 becomes (0 + 255 + 255) / 3 = 170.
                        if (i < 0 || i >= n)
                            continue;
                        const QRgb px = rows ? in.pixel(i, y) : in.pixel(x, i);
                        sum[0] += qRed(px);
                        sum[1] += qGreen(px);
                        sum[2] += qBlue(px);
                        sum[3] += qAlpha(px);
                    }
                    // The division cuts off the fraction in each pass. As the results are compared
                    // exactly, the blur has to round down at the same points.
                    image.setPixel(x, y, qRgba(sum[0] / window, sum[1] / window, sum[2] / window, sum[3] / window));
                }
            }
        };
        // Rows and columns alternate within each round; because of the rounding, another order
        // could give slightly different pixels.
        for (int k = 0; k < 3; ++k) {
            pass(true);
            pass(false);
        }
        return image;
    };
    struct Case {
        QSize size;
        int radius;
    };
    // The sizes include windows wider than the picture: radius 6 spans 13 pixels on a 3 x 3
    // picture, and radius 4 spans 9 on a width of 5.
    for (const Case &c : {Case{{23, 17}, 1}, Case{{40, 9}, 2}, Case{{5, 31}, 4}, Case{{1, 12}, 2}, Case{{3, 3}, 6}}) {
        QImage image(c.size, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < c.size.height(); ++y) {
            for (int x = 0; x < c.size.width(); ++x) {
                const int a = (x * 73 + y * 151 + x * y * 7) % 256;
                // The factors are at most 6/6, 4/4 and 1/2, so no colour exceeds the alpha, as the
                // premultiplied format requires.
                image.setPixel(x, y, qRgba(a * ((x * 5) % 7) / 6, a * ((y * 3) % 5) / 4, a / 2, a));
            }
        }
        const QImage expected = reference(image, c.radius);
        soft_shadow::blur(image, c.radius);
        EXPECT_EQ(image, expected) << c.size.width() << "x" << c.size.height() << " r" << c.radius;
    }
}

} // namespace translucent_paint_test
