/*
 * Builds the band's widgets around plain fixed-height blocks and compares their geometry,
 * visibility and grabbed pixels with literal values. The tests drive them through inputs they set
 * directly: a fold factor, an animation value, a shown flag or a size. Many expectations are
 * therefore arithmetic on a few sizes, such as a share of the child's height or the gap between
 * cards. A test that shows a widget before grabbing its picture runs processEvents in between, so
 * that pending layout is done. The sheet tests share a fixture that switches the palette flag to
 * light and puts it back.
 */
#include "core/bool_notifier.h"
#include "core/palette_flag.h"
#include "ui/band/band_card_row.h"
#include "ui/band/band_compact_row.h"
#include "ui/band/band_sheet.h"
#include "ui/band/folding_band_card.h"
#include "ui/band/sheet_grip.h"
#include "ui/design/animation.h"
#include "ui/design/app_palette.h"
#include "ui/design/hub.h"
#include "ui/widgets/pressable.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <QVBoxLayout>

#include <memory>

namespace band_cards_test {

// The block has no parent, so the layout or widget that receives it must take it over.
QWidget *block(int height)
{
    auto *w = new QWidget;
    w->setFixedHeight(height);
    return w;
}

// Alpha is forced to 0xFF on both sides, so only red, green and blue decide whether a pixel
// counts.
int countRgb(const QImage &image, QRgb rgb)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += (image.pixel(x, y) | 0xFF000000) == (rgb | 0xFF000000);
    return n;
}

TEST(BandFold, AFactorOfOneThousandthHidesTheChildAndJustAboveShowsItsFraction)
{
    struct Case {
        qreal factor;
        bool hidden;
        int height;
    };
    // The child is 10000 px tall so that tiny factors still give whole pixels: 0.0011 gives 11. A
    // factor of 0.001 would give 10, but 0 is expected, which makes the threshold itself part of
    // the hidden range.
    const Case cases[] = {{0, true, 0}, {0.001, true, 0}, {0.0011, false, 11}, {0.5, false, 5000}, {1, false, 10000}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.factor);
        QWidget host;
        auto *layout = new QVBoxLayout(&host);
        QWidget *child = block(10000);
        auto *fold = new band_fold::Fold(child, c.factor);
        layout->addWidget(fold);
        host.show();
        EXPECT_EQ(fold->childHidden(), c.hidden);
        EXPECT_EQ(fold->heightForWidth(300), c.height);
        EXPECT_EQ(fold->isVisible(), !c.hidden);
        EXPECT_EQ(fold->child(), child) << "a hidden child stays mounted";
        EXPECT_EQ(child->parentWidget(), fold);
        // Opacity follows the easeIn curve of the factor, not the factor itself, and a hidden fold
        // is at exactly 0 even for 0.001.
        const qreal opacity = c.hidden ? 0 : anim::ease(anim::Curve::easeIn, c.factor);
        EXPECT_NEAR(fold->opacity(), opacity, 1e-12);
        if (!c.hidden) {
            // Laid out at its full height, clipped by the fold.
            QApplication::processEvents();
            EXPECT_EQ(child->height(), 10000);
            EXPECT_TRUE(child->isVisible()) << "its views keep running while it fades";
        }
    }
}

// A child that fills itself with one colour.
class Solid : public QWidget {
public:
    explicit Solid(int height) { setFixedHeight(height); }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), QColor(255, 0, 0)); }
};

TEST(BandFold, AFoldShowsTheTopOfItsChildClippedAndFaded)
{
    QWidget host;
    host.setAutoFillBackground(true);
    QPalette palette;
    palette.setColor(QPalette::Window, Qt::white);
    host.setPalette(palette);
    auto *layout = new QVBoxLayout(&host);
    // Without margins the fold starts at the host's top left corner, so pixel rows in the picture
    // are rows of the fold: row 20 lies inside its 40 px, row 45 below it.
    layout->setContentsMargins(0, 0, 0, 0);
    auto *fold = new band_fold::Fold(new Solid(80), 0.5);
    layout->addWidget(fold);
    layout->addStretch(1);
    host.resize(100, 120);
    host.show();
    QApplication::processEvents();
    EXPECT_EQ(fold->height(), 40);
    const QImage shot = host.grab().toImage();
    // easeIn(0.5) of red over white.
    const int green = qGreen(shot.pixel(50, 20));
    // Solid red has no green and white has 255, so the green left over is 255 * (1 - opacity). Red
    // is 255 in both colours and must not change at any opacity.
    EXPECT_NEAR(green, 255 * (1 - anim::ease(anim::Curve::easeIn, 0.5)), 3);
    EXPECT_EQ(qRed(shot.pixel(50, 20)), 255);
    EXPECT_EQ(shot.pixel(50, 45), 0xFFFFFFFF) << "clipped to half the child's height";

    // Under the press feedback of a card (a graphics effect of its own) it fades the same way.
    Pressable pressable(new QWidget, [] {});
    auto *column = new QVBoxLayout(pressable.child());
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new band_fold::Fold(new Solid(80), 0.5));
    column->addStretch(1);
    pressable.resize(100, 120);
    pressable.show();
    QApplication::processEvents();
    const QImage pressed = pressable.grab().toImage();
    // The test sets no background here, so the colour is sampled at row 100, below the 40 px fold,
    // and the expected blend is computed from it.
    const QRgb behind = pressed.pixel(50, 100);
    const qreal a = anim::ease(anim::Curve::easeIn, 0.5);
    EXPECT_NEAR(qGreen(pressed.pixel(50, 20)), qGreen(behind) * (1 - a), 3);
    EXPECT_NEAR(qRed(pressed.pixel(50, 20)), 255 * a + qRed(behind) * (1 - a), 3);
}

TEST(BandFold, ACardFoldsItsBodyIntoTheCompactRowWithThePaddingFollowingTheValue)
{
    AnimationController value(550);
    auto *body = block(80);
    auto *compact = new BandCompactRow(new QWidget, QStringLiteral("Wins"));
    FoldingBandCard card(&value, body, compact);
    struct Case {
        qreal t;
        QMarginsF padding;
        bool bodyShown;
        bool compactShown;
    };
    // Top padding runs from 18 to 14 and bottom padding from 16 to 14, so half way they are 16 and
    // 15. Body and compact row overlap in between: both show at 0.5, and just one at either end.
    const Case cases[] = {
        {0, {20, 18, 20, 16}, true, false},
        {0.5, {20, 16, 20, 15}, true, true},
        {1, {20, 14, 20, 14}, false, true},
        {1.4, {20, 14, 20, 14}, false, true}, // clamped
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.t);
        value.setValue(c.t);
        EXPECT_EQ(card.padding(), c.padding);
        EXPECT_EQ(!card.bodyFold()->childHidden(), c.bodyShown);
        EXPECT_EQ(!card.compactFold()->childHidden(), c.compactShown);
    }
    value.setValue(0);
    const int open = card.heightForWidth(300);
    value.setValue(1);
    const int folded = card.heightForWidth(300);
    // The hidden part adds no height at either end: open is the padding plus the 80 px body,
    // folded is the padding plus a compact row of 28 px.
    EXPECT_EQ(open, 18 + 80 + 16);
    EXPECT_EQ(folded, 14 + 28 + 14);
}

TEST(BandCardRow, TheVisibleCardsShareTheWidthAndAHiddenOneTakesNoSpace)
{
    BoolNotifier middleShown(false);
    QWidget *a = block(60), *b = block(60), *c = block(60);
    BandCardRow row({{a, nullptr}, {b, &middleShown}, {c, nullptr}});
    row.resize(416, row.heightForWidth(416));
    row.show();
    QApplication::processEvents();
    EXPECT_EQ(row.visibleCount(), 2);
    // Two visible cards have one 16 px gap: (416 - 16) / 2 = 200, and the second starts at 200 +
    // 16 = 216. With all three shown it is (416 - 32) / 3 = 128.
    EXPECT_EQ(row.cardWidth(416), 200);
    EXPECT_EQ(a->geometry(), QRect(0, 0, 200, 60));
    EXPECT_EQ(c->geometry(), QRect(216, 0, 200, 60));
    EXPECT_FALSE(b->isVisible());

    // No events are processed between this change and the checks, so the row has to place its
    // cards without waiting for the event loop.
    middleShown.setValue(true);
    EXPECT_EQ(row.cardWidth(416), 128);
    EXPECT_EQ(a->geometry(), QRect(0, 0, 128, 60));
    EXPECT_EQ(b->geometry(), QRect(144, 0, 128, 60));
    EXPECT_EQ(c->geometry(), QRect(288, 0, 128, 60));
    EXPECT_TRUE(b->isVisible());
    EXPECT_EQ(b->parentWidget(), &row) << "the same card, not a rebuilt one";
}

TEST(BandCardRow, ARowWhoseCardsAreAllHiddenShowsAndDividesNothing)
{
    BoolNotifier off(false);
    QWidget *a = block(60), *b = block(60);
    BandCardRow row({{a, &off}, {b, &off}});
    row.resize(400, 100);
    row.show();
    EXPECT_EQ(row.visibleCount(), 0);
    // With no visible card there is nothing to divide the width by, so the row must answer 0
    // instead of computing a share.
    EXPECT_EQ(row.cardWidth(400), 0);
    EXPECT_EQ(row.heightForWidth(400), 0);
    EXPECT_FALSE(a->isVisible());
    EXPECT_FALSE(b->isVisible());
}

// PaletteFlag is shared by the whole test program. The earlier value is saved and restored in
// TearDown, which also runs after a failed assertion, so later tests see the flag as it was.
class BandSheetLook : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_wasLight = PaletteFlag::isLight();
        PaletteFlag::setLight(true);
    }
    void TearDown() override { PaletteFlag::setLight(m_wasLight); }

private:
    bool m_wasLight = true;
};

TEST_F(BandSheetLook, AFlatSheetShowsNoBlackAndTheRoundedOneRisesOutOfTheBand)
{
    BandSheet flat(new QWidget, true);
    flat.resize(300, 120);
    const QImage flatShot = flat.grab().toImage();
    EXPECT_EQ(countRgb(flatShot, 0xFF000000), 0);
    EXPECT_EQ(flatShot.pixel(0, 0), Hub::bg().rgb()) << "no rounded corners";

    // The second argument is what differs from the sheet above: true gives square corners, false
    // rounds the top two and leaves black behind them.
    BandSheet raised(new QWidget, false);
    raised.resize(300, 120);
    const QImage shot = raised.grab().toImage();
    EXPECT_EQ(shot.pixel(1, 1), 0xFF000000) << "black shows in the top corners";
    EXPECT_EQ(shot.pixel(298, 1), 0xFF000000);
    EXPECT_EQ(shot.pixel(150, 1), Hub::bg().rgb());
    EXPECT_EQ(shot.pixel(1, 118), Hub::bg().rgb()) << "square bottom corners";
    EXPECT_EQ(shot.pixel(150, 60), Hub::bg().rgb());
}

TEST_F(BandSheetLook, TheGripBarIsFortyByFourNinePixelsBelowTheTopInTheGripColour)
{
    SheetGrip grip;
    grip.resize(300, grip.sizeHint().height());
    EXPECT_EQ(grip.height(), 42);
    // The bar is centred across 300 px: (300 - 40) / 2 = 130. It covers rows 9 to 12, so the probe
    // at row 11 hits it, while row 20 and column 125 miss it.
    EXPECT_EQ(grip.barRect(), QRectF(130, 9, 40, 4));
    const QImage shot = grip.grab().toImage();
    EXPECT_EQ(shot.pixel(150, 11) | 0xFF000000, 0xFFC9CFDD);
    EXPECT_NE(shot.pixel(150, 20) | 0xFF000000, 0xFFC9CFDD) << "the bar is 4 px tall";
    EXPECT_NE(shot.pixel(125, 11) | 0xFF000000, 0xFFC9CFDD) << "and 40 px wide";

    // SheetTop takes 22 px but is drawn 20 px higher, over the band above it.
    QWidget column;
    auto *layout = new QVBoxLayout(&column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new IdentityBand(block(60), {}));
    auto *top = new SheetTop;
    layout->addWidget(top);
    layout->addStretch(1);
    column.resize(300, 200);
    column.show();
    QApplication::processEvents();
    // The layout gives SheetTop the 22 px below the 60 px band, while its strip covers rows 40 to
    // 61. Row 45 is thus inside both band and strip, and shows which one is drawn on top.
    EXPECT_EQ(top->geometry(), QRect(0, 60, 300, 22));
    EXPECT_EQ(top->stripGeometry(), QRect(0, 40, 300, 22));
    const QImage page = column.grab().toImage();
    EXPECT_EQ(page.pixel(150, 30), 0xFF000000) << "the band above the strip";
    EXPECT_EQ(page.pixel(150, 45), Hub::bg().rgb()) << "the strip over the band's bottom";
    // The bar starts 9 px below the strip's top at 40, so it fills rows 49 to 52.
    EXPECT_EQ(page.pixel(150, 51) | 0xFF000000, 0xFFC9CFDD) << "the bar centred in the strip";
}

} // namespace band_cards_test
