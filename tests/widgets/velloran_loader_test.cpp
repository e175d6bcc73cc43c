/*
 * Renders a loader mark at chosen points of its lap and checks it by counting pixels, then runs
 * the widget that animates it. The painter tests go through render with a fixed progress and need
 * neither a clock nor a widget. The widget tests advance the animation clock by hand to check lap
 * callbacks, the still picture under reduced motion and the announced name. Some pictures are also
 * saved to a temporary folder for viewing.
 */
#include "core/l10n.h"
#include "ui/design/animation.h"
#include "ui/design/hub.h"
#include "ui/design/motion.h"
#include "ui/design/ui_events.h"
#include "ui/widgets/velloran_loader.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QPainter>

namespace velloran_loader_test {

// The mark is laid out on a 100-unit grid, so a grid point doubles to give its pixel: (90, 40) is
// pixel (180, 80).
constexpr int kCanvas = 200;
const QColor kMarkColour = QColor::fromRgba(0xFF8F5D00);

// The backdrop is opaque white, so an untouched pixel is exactly 0xFFFFFFFF. countNotWhite relies
// on that.
QImage render(qreal progress, QColor colour = kMarkColour)
{
    QImage image(kCanvas, kCanvas, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    VelloranLoaderPainter(progress, colour).paint(p, QRectF(0, 0, kCanvas, kCanvas));
    return image;
}

// The tolerance is inclusive and applies to each channel on its own; alpha is not looked at.
int countNear(const QImage &image, QRgb rgb, int tolerance = 24)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb px = image.pixel(x, y);
            n += qAbs(qRed(px) - qRed(rgb)) <= tolerance && qAbs(qGreen(px) - qGreen(rgb)) <= tolerance &&
                 qAbs(qBlue(px) - qBlue(rgb)) <= tolerance;
        }
    }
    return n;
}

int countNotWhite(const QImage &image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) != 0xFFFFFFFF;
    return n;
}

// The folder is the same on each run, so later pictures replace earlier ones. mkpath also succeeds
// when the folder exists.
QString pngDir()
{
    const QString dir = QDir::temp().filePath(QStringLiteral("velloran-band"));
    QDir().mkpath(dir);
    return dir;
}

TEST(VelloranLoaderPainter, ALapGoesFromEmptyThroughTheCompleteMarkBackToEmpty)
{
    struct Frame {
        qreal progress;
        bool empty;
    };
    // Both ends of the lap must be blank, so that one lap can follow another without a jump.
    const Frame frames[] = {{0, true}, {0.2, false}, {0.5, false}, {0.84, false}, {0.95, false}, {1, true}};
    for (const Frame &f : frames) {
        SCOPED_TRACE(f.progress);
        const QImage image = render(f.progress);
        EXPECT_TRUE(image.save(pngDir() + QStringLiteral("/loader_%1.png").arg(int(f.progress * 100))));
        if (f.empty)
            EXPECT_EQ(countNotWhite(image), 0);
        else
            EXPECT_GT(countNotWhite(image), 100);
    }
}

TEST(VelloranLoaderPainter, AtPointEightyFourEveryPartIsDrawnAndTheBarsKeepTheirColours)
{
    // The smallest bar covers 12 × 20 units, or 24 × 40 = 960 pixels, so asking for more than 200
    // leaves room for blended edges and parts drawn over it.
    const QRgb bars[] = {0xFF22D3EE, 0xFF22C55E, 0xFF4ADE80};
    // A second mark colour shows that the outline and arrow follow the argument while the bars do
    // not.
    for (const QColor &colour : {kMarkColour, QColor(Qt::blue)}) {
        SCOPED_TRACE(colour.name().toStdString());
        const QImage full = render(0.84, colour);
        // The bars: full height 20/30/42 of the 100 grid, 12 wide, scaled by 2.
        for (const QRgb bar : bars)
            EXPECT_GT(countNear(full, bar, 6), 200) << std::hex << bar;
        // Outline and arrow in the mark's colour.
        EXPECT_GT(countNear(full, colour.rgb(), 10), 1500);
        // The arrow head's tip at (72 + 7·cos, 33 + 7·sin) of the last segment's angle.
        EXPECT_EQ(full.pixel(int(2 * 75.5), int(2 * 29.5)) | 0xFF000000, colour.rgb() | 0xFF000000);
        // The outline's far corner (90, 40) is stroked; inside, the fill is a faint tint.
        EXPECT_EQ(full.pixel(180, 80), colour.rgb());
        // Grid point (50, 30): it must differ from white yet stay lighter than grey 200, which a
        // solid fill in either mark colour would not.
        const QRgb inside = full.pixel(2 * 50, 2 * 30);
        EXPECT_NE(inside, 0xFFFFFFFF);
        EXPECT_GT(qGray(inside), 200);
    }
}

TEST(VelloranLoaderPainter, TheOutlineIsTracedProgressively)
{
    // The shield outline alone is drawn before 0.30; its traced length grows with the progress.
    const int early = countNear(render(0.1), kMarkColour.rgb(), 10);
    // Progress is 2.5 times that of the first picture, so demanding more than twice the pixels
    // leaves some margin.
    const int later = countNear(render(0.25), kMarkColour.rgb(), 10);
    const int whole = countNear(render(0.42), kMarkColour.rgb(), 10);
    EXPECT_GT(early, 20);
    EXPECT_GT(later, early * 2);
    EXPECT_GT(whole, later);
    // Erasing runs from the start: at 0.93 less is left than at 0.86.
    EXPECT_LT(countNear(render(0.93), kMarkColour.rgb(), 10), countNear(render(0.86), kMarkColour.rgb(), 10));
}

// Stops the clock for the widget tests and lifts the motion override afterwards, since each test
// sets its own.
class VelloranLoaderTest : public ::testing::Test {
protected:
    void SetUp() override { AnimationDriver::setManualTimeForTesting(true); }
    void TearDown() override
    {
        motion::setReducedOverride(std::nullopt);
        AnimationDriver::setManualTimeForTesting(false);
    }
};

TEST_F(VelloranLoaderTest, EachEndOfALapCallsOnLap)
{
    motion::setReducedOverride(false);
    int laps = 0;
    // A lap lasts 1000, so advancing by 500 gives a progress of about 0.5.
    VelloranLoader loader(64, 1000, std::nullopt, {}, [&laps] { ++laps; });
    loader.show();
    EXPECT_TRUE(loader.animating());
    AnimationDriver::advanceForTesting(500);
    EXPECT_NEAR(loader.progress(), 0.5, 0.02);
    EXPECT_EQ(laps, 0);
    // The total is now 1100, past the first lap's end; the next 1000 makes 2100, past the second.
    AnimationDriver::advanceForTesting(600);
    EXPECT_EQ(laps, 1);
    AnimationDriver::advanceForTesting(1000);
    EXPECT_EQ(laps, 2);
    // A new lap length applies to the running controller.
    loader.setLap(2800);
    EXPECT_EQ(loader.lap(), 2800);
}

TEST_F(VelloranLoaderTest, ReducedMotionShowsTheStillCompleteMarkAndNeverEndsALap)
{
    motion::setReducedOverride(true);
    int laps = 0;
    VelloranLoader loader(64, 1000, std::nullopt, {}, [&laps] { ++laps; });
    // No layout sizes this widget, so it takes its own hint before it is grabbed.
    loader.resize(loader.sizeHint());
    loader.show();
    EXPECT_FALSE(loader.animating());
    // Enough for five laps of 1000 if the animation were running.
    AnimationDriver::advanceForTesting(5000);
    EXPECT_EQ(laps, 0);
    EXPECT_EQ(loader.progress(), 0.84);
    const QImage shot = loader.grab().toImage();
    EXPECT_TRUE(shot.save(pngDir() + QStringLiteral("/loader_reduced.png")));
    // The widget shows the same picture as the painter at 0.84.
    QImage expected(shot.size(), QImage::Format_ARGB32_Premultiplied);
    expected.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the image is read.
        QPainter p(&expected);
        VelloranLoaderPainter(0.84, Hub::accent()).paint(p, QRectF(loader.markRect()));
    }
    EXPECT_EQ(shot.convertToFormat(QImage::Format_ARGB32_Premultiplied).pixel(loader.markRect().center()),
              expected.pixel(loader.markRect().center()));
    // Motion allowed again: the loader animates from the next refresh of its motion.
    motion::setReducedOverride(false);
    loader.refreshMotion();
    EXPECT_TRUE(loader.animating());
}

TEST_F(VelloranLoaderTest, ItIsAnnouncedAsLoadingInTheCurrentLanguage)
{
    motion::setReducedOverride(true);
    // The language is global, so it is saved here and put back at the end.
    const QString was = L10n::lang();
    L10n::setLang(QStringLiteral("pt"));
    VelloranLoader loader(48, 2800, std::nullopt, QStringLiteral("Carregando guerras"));
    EXPECT_EQ(loader.accessibleName(), QStringLiteral("Carregando")) << "the caption is not announced";
    for (const auto &[lang, name] : {std::pair{"en", "Loading"}, std::pair{"es", "Cargando"}}) {
        L10n::setLang(QString::fromLatin1(lang));
        // The test sends the signal itself; the accessible name must be up to date as soon as it
        // returns.
        emit UiEvents::instance().languageChanged();
        EXPECT_EQ(loader.accessibleName(), QString::fromLatin1(name));
    }
    L10n::setLang(was);
    // With a caption, the hint must exceed the 48 px mark plus 8, that is 56.
    EXPECT_GT(loader.sizeHint().height(), 48 + 8);
}

} // namespace velloran_loader_test
