// Text measured and drawn from the laid-out texts kept between calls: each font, width, line limit
// and line height gets its own layout, whatever was asked before.

#include "ui/design/fonts.h"
#include "ui/design/text_style.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

namespace text_layout_test {

namespace {

const QString kText = QStringLiteral("Guerreiros do Norte contra Tropa do Trovão");

TextStyle style(qreal size, int weight = 400, qreal lineHeight = 0)
{
    return TextStyle::make(fonts::kNunito, size, weight, Qt::black, lineHeight, 1);
}

QImage drawn(const TextStyle &st, qreal width, int maxLines)
{
    QImage image(240, 120, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    drawText(p, QRectF(0, 0, width, 120), st, kText, Qt::AlignLeft | Qt::AlignTop, maxLines);
    return image;
}

} // namespace

TEST(TextLayoutTest, EachFontWidthLineLimitAndLineHeightIsLaidOutOnItsOwn)
{
    fonts::registerAll();
    struct Case {
        const char *what;
        TextStyle st;
        qreal width;
        int lines;
    };
    const Case cases[] = {
        {"base", style(14), 120, 0},
        {"larger", style(18), 120, 0},
        {"bolder", style(14, 800), 120, 0},
        {"wider", style(14), 400, 0},
        {"one line", style(14), 120, 1},
        {"taller lines", style(14, 400, 2.0), 120, 0},
    };
    QList<QSizeF> first;
    for (const Case &c : cases)
        first << measureText(c.st, kText, c.width, c.lines);
    // Asked again in the reverse order, every case keeps its own size.
    for (int i = int(std::size(cases)) - 1; i >= 0; --i)
        EXPECT_EQ(measureText(cases[i].st, kText, cases[i].width, cases[i].lines), first[i]) << cases[i].what;
    for (int i = 1; i < int(std::size(cases)); ++i)
        EXPECT_NE(first[i], first[0]) << cases[i].what;
    // A style given another font after it was made (as fitted and tooltip styles are) is laid out
    // in that font, not found under the one it was made with.
    const TextStyle made = style(14, 400, 1.3);
    TextStyle refitted = made;
    refitted.font = style(18, 800, 1.3).font;
    const QSizeF before = measureText(made, kText, 120, 0);
    EXPECT_GT(measureText(refitted, kText, 120, 0).width(), 0);
    EXPECT_NE(measureText(refitted, kText, 120, 0), before);
    // Drawing after measuring paints what a fresh layout paints.
    const QImage oneLine = drawn(style(14), 120, 1);
    const QImage wrapped = drawn(style(14), 120, 0);
    EXPECT_NE(oneLine, wrapped);
    EXPECT_EQ(drawn(style(14), 120, 1), oneLine);
    EXPECT_EQ(drawn(style(14), 120, 0), wrapped);
}

TEST(TextLayoutTest, MoreFontsThanAScreenUsesAreStillMeasuredEachInItsOwn)
{
    fonts::registerAll();
    // Twice as many sizes as the fonts whose keys are kept, asked in turns: every size keeps its
    // own width, growing with the size.
    QList<qreal> widths;
    for (int size = 8; size < 40; ++size)
        widths << measureText(style(size), kText, 1e6, 1).width();
    for (int round = 0; round < 2; ++round) {
        for (int size = 39; size >= 8; --size)
            EXPECT_EQ(measureText(style(size), kText, 1e6, 1).width(), widths[size - 8]) << size;
        // The same sizes in bold, between them: wider than the regular ones.
        for (int size = 8; size < 40; size += 3)
            EXPECT_GT(measureText(style(size, 800), kText, 1e6, 1).width(), widths[size - 8]) << size;
    }
    for (int i = 1; i < widths.size(); ++i)
        EXPECT_GT(widths[i], widths[i - 1]) << i + 8;
}

} // namespace text_layout_test
