/*
 * Drives two pressable widgets with synthetic mouse and key events and checks their grabbed
 * pixels, tap counts and haptic click counts. The fixture stops the animation clock and fixes
 * reduced motion, so a test presses, advances time by a known amount and reads the exact frame.
 * The widget under test sits in a window owned by the fixture, whose own counter shows the presses
 * that fell through. Click counts are compared with a value read earlier in the same test, because
 * nothing here resets that counter. Parameterised suites repeat one sequence over motion settings,
 * themes and colour presets.
 */
#include "core/palette_flag.h"
#include "platform/haptics.h"
#include "ui/design/animation.h"
#include "ui/design/hub.h"
#include "ui/design/motion.h"
#include "ui/widgets/pressable.h"
#include "ui/widgets/tarvok_3d_button.h"

#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace press_feedback_test {

namespace {

// Red 208 against green and blue 48: no grey, black or white pixel can come within 40 of all three
// channels, so paintedBounds finds the box alone.
constexpr QRgb kSolid = 0xFFD03030;
constexpr QRgb kGoldInk = 0xFF111114;
constexpr QRgb kWhite = 0xFFFFFFFF;

// A child that fills its rectangle with one colour and, like most painted views, ignores presses.
class SolidBox : public QWidget {
public:
    // Expanding lets a layout stretch the box over the whole area, so the bounds of its colour
    // measure the size at which it was drawn.
    SolidBox() { setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding); }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), QColor::fromRgba(kSolid)); }
};

// A window that counts the presses nobody above it took.
class PressCountingHost : public QWidget {
public:
    int presses = 0;

protected:
    // Qt passes a press up to the parent only while it is ignored, so this runs when the widgets
    // below left it alone. The event stays accepted here and goes no further.
    void mousePressEvent(QMouseEvent *) override { ++presses; }
};

// The smallest rectangle holding the pixels mostly covered in `rgb`.
QRect paintedBounds(const QImage &image, QRgb rgb)
{
    // Starts null, and uniting a null rectangle with another gives the other. An image without a
    // match therefore returns a null rectangle of width 0.
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb px = image.pixel(x, y);
            // Scaling leaves blended pixels at the edges. More than half alpha and less than 40
            // off per channel keeps the well covered ones: for kSolid, red must lie in 169..247.
            if (qAlpha(px) > 127 && qAbs(qRed(px) - qRed(rgb)) < 40 && qAbs(qGreen(px) - qGreen(rgb)) < 40 &&
                qAbs(qBlue(px) - qBlue(rgb)) < 40)
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

// Matches exactly, with no tolerance, so the blended edges of glyphs do not count. Alpha is forced
// to opaque on both sides and plays no part.
int countPixels(const QImage &image, QRgb rgb)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += (image.pixel(x, y) | 0xFF000000) == (rgb | 0xFF000000) ? 1 : 0;
    return n;
}

// Holds the process-wide switches steady for each test and owns the window. Suites derived from it
// inherit both.
class PressFeedback : public ::testing::Test {
protected:
    void SetUp() override
    {
        // From here animations move only through advanceForTesting, which makes a half-finished
        // frame repeatable.
        AnimationDriver::setManualTimeForTesting(true);
        // An explicit false keeps the machine's own motion setting out of the result; std::nullopt
        // in TearDown lifts the override again.
        motion::setReducedOverride(false);
        // The theme flag is global and some tests switch it, so the value found here is put back
        // for whatever runs next.
        m_wasLight = PaletteFlag::isLight();
    }
    void TearDown() override
    {
        PaletteFlag::setLight(m_wasLight);
        motion::setReducedOverride(std::nullopt);
        AnimationDriver::setManualTimeForTesting(false);
    }

    // A Pressable of 400 × 200 around a solid child, shown in a window.
    Pressable *makePressable(std::function<void()> onTap, qreal scale = 0.98)
    {
        // Assigning a new host destroys the previous window with its children, so a test should
        // call this once and keep no older pointers.
        m_host = std::make_unique<PressCountingHost>();
        auto *layout = new QVBoxLayout(m_host.get());
        layout->setContentsMargins(0, 0, 0, 0);
        m_child = new SolidBox;
        auto *pressable = new Pressable(m_child, std::move(onTap), scale);
        layout->addWidget(pressable);
        m_host->resize(400, 200);
        m_host->show();
        return pressable;
    }

    // Converts to plain ARGB32 so that every pixel test reads the same format, whatever grab
    // returned.
    static QImage shot(QWidget *w) { return w->grab().toImage().convertToFormat(QImage::Format_ARGB32); }

    // Destroyed with the fixture, after the test body has ended. The tap lambdas capture locals of
    // that body by reference, so nothing may tap during tear-down.
    std::unique_ptr<PressCountingHost> m_host;
    // Target for presses aimed at the child; stays null in tests that do not call makePressable.
    SolidBox *m_child = nullptr;
    bool m_wasLight = false;
};

// Follows a whole tap: half pressed, fully pressed, released, restored. The full size is 400 ×
// 200, so 98 % is 392 × 196, with 4 px free at the left and right and 2 px at the top and bottom.
TEST_F(PressFeedback, PressableDrawsItsChildAtNinetyEightPercentWhilePressedAndFullSizeAfterTheTap)
{
    int taps = 0;
    Pressable *pressable = makePressable([&] { ++taps; });
    ASSERT_EQ(pressable->size(), QSize(400, 200));
    EXPECT_EQ(paintedBounds(shot(pressable), kSolid), QRect(0, 0, 400, 200));

    const int clicks = haptics::selectionClickCountForTesting();
    // Pressed on the child, which ignores presses: the Pressable takes it.
    QTest::mousePress(m_child, Qt::LeftButton, {}, QPoint(30, 30));
    EXPECT_TRUE(pressable->isPressed());
    // Half of the 120 that the shrink takes, so the width must lie strictly between 392 and 400.
    AnimationDriver::advanceForTesting(60);
    const QRect halfway = paintedBounds(shot(pressable), kSolid);
    EXPECT_GT(halfway.width(), 392);
    EXPECT_LT(halfway.width(), 400);

    AnimationDriver::advanceForTesting(60);
    const QRect pressed = paintedBounds(shot(pressable), kSolid);
    // One pixel of slack covers blended edges and the whole-number centre of a QRect.
    EXPECT_NEAR(pressed.width(), 392, 1);
    EXPECT_NEAR(pressed.height(), 196, 1);
    EXPECT_NEAR(pressed.center().x(), 200, 1);
    EXPECT_NEAR(pressed.center().y(), 100, 1);
    // The window's own picture shows the same.
    EXPECT_NEAR(paintedBounds(shot(m_host.get()), kSolid).width(), 392, 1);
    EXPECT_EQ(taps, 0);

    // No time passes between the release and the next checks, so the tap and the click must come
    // with the release and not after the animation.
    QTest::mouseRelease(m_child, Qt::LeftButton, {}, QPoint(30, 30));
    EXPECT_FALSE(pressable->isPressed());
    EXPECT_EQ(haptics::selectionClickCountForTesting(), clicks + 1);
    EXPECT_EQ(taps, 1);
    AnimationDriver::advanceForTesting(120);
    EXPECT_EQ(paintedBounds(shot(pressable), kSolid), QRect(0, 0, 400, 200));
}

// The click count must not change either, which shows that pressing alone plays no click.
TEST_F(PressFeedback, LeavingThePressableWhilePressedCancelsTheTapAndRestoresTheSize)
{
    int taps = 0;
    Pressable *pressable = makePressable([&] { ++taps; });
    const int clicks = haptics::selectionClickCountForTesting();
    QTest::mousePress(m_child, Qt::LeftButton, {}, QPoint(200, 100));
    AnimationDriver::advanceForTesting(120);
    ASSERT_NEAR(paintedBounds(shot(pressable), kSolid).width(), 392, 1);

    // The widget is 200 high, so y = 260 lies 60 below its lower edge.
    QTest::mouseMove(m_child, QPoint(200, 260));
    EXPECT_FALSE(pressable->isPressed());
    // Coming back does not press again: the tap was cancelled.
    QTest::mouseMove(m_child, QPoint(200, 100));
    // Released inside the widget again, where a press that was still alive would have tapped.
    QTest::mouseRelease(m_child, Qt::LeftButton, {}, QPoint(200, 100));
    AnimationDriver::advanceForTesting(120);
    EXPECT_EQ(taps, 0);
    EXPECT_EQ(haptics::selectionClickCountForTesting(), clicks);
    EXPECT_EQ(paintedBounds(shot(pressable), kSolid), QRect(0, 0, 400, 200));
}

// One reason for a press not to shrink the child: motion is reduced, or the scale itself is 1.
struct UnscaledCase {
    const char *name;
    bool reducedMotion;
    qreal scale;
};

class PressFeedbackUnscaled : public PressFeedback, public ::testing::WithParamInterface<UnscaledCase> {};

TEST_P(PressFeedbackUnscaled, PressableKeepsFullSizeButStillClicksAndTaps)
{
    // Replaces the false from SetUp before the widget is built; the tear-down of the base fixture
    // clears it.
    motion::setReducedOverride(GetParam().reducedMotion);
    int taps = 0;
    Pressable *pressable = makePressable([&] { ++taps; }, GetParam().scale);
    const int clicks = haptics::selectionClickCountForTesting();
    QTest::mousePress(m_child, Qt::LeftButton, {}, QPoint(10, 10));
    // The full 120 passes, so a shrink that had started would be complete and visible by now.
    AnimationDriver::advanceForTesting(120);
    EXPECT_TRUE(pressable->isPressed());
    EXPECT_EQ(paintedBounds(shot(pressable), kSolid), QRect(0, 0, 400, 200));
    QTest::mouseRelease(m_child, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(haptics::selectionClickCountForTesting(), clicks + 1);
    EXPECT_EQ(taps, 1);
}

// The first case would shrink to 392 px if motion were allowed; the second allows motion but has
// nothing to shrink. The names become part of the test names, so they must be unique.
INSTANTIATE_TEST_SUITE_P(Cases, PressFeedbackUnscaled,
                         ::testing::Values(UnscaledCase{"ReducedMotion", true, 0.98},
                                           UnscaledCase{"ScaleOne", false, 1.0}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(PressFeedback, PressableWithoutOnTapIsInertUntilItGetsOne)
{
    // An empty std::function stands for no callback.
    Pressable *pressable = makePressable({});
    const int clicks = haptics::selectionClickCountForTesting();
    QTest::mousePress(m_child, Qt::LeftButton, {}, QPoint(10, 10));
    AnimationDriver::advanceForTesting(120);
    EXPECT_FALSE(pressable->isPressed());
    // The press went on to the window, as if the Pressable were not there.
    EXPECT_EQ(m_host->presses, 1);
    EXPECT_EQ(paintedBounds(shot(pressable), kSolid), QRect(0, 0, 400, 200));
    QTest::mouseRelease(m_child, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(haptics::selectionClickCountForTesting(), clicks);
    EXPECT_EQ(pressable->focusPolicy(), Qt::NoFocus);

    int taps = 0;
    // The same widget turns live in place. The host's count then stays at 1, because the Pressable
    // now takes the press itself.
    pressable->setOnTap([&] { ++taps; });
    QTest::mouseClick(m_child, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(m_host->presses, 1);
}

TEST_F(PressFeedback, SpaceAndEnterTapAFocusedPressable)
{
    int taps = 0;
    Pressable *pressable = makePressable([&] { ++taps; });
    const int clicks = haptics::selectionClickCountForTesting();
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter})
        QTest::keyClick(pressable, key);
    // A key that must do nothing: the three keys above account for all three taps and clicks.
    QTest::keyClick(pressable, Qt::Key_A);
    EXPECT_EQ(taps, 3);
    EXPECT_EQ(haptics::selectionClickCountForTesting(), clicks + 3);
}

TEST_F(PressFeedback, PressableThatDeletesItselfOnTapIsSafe)
{
    // Declared before the call so that the lambda can capture it by reference; it is read only at
    // the tap, when makePressable has already filled it in.
    Pressable *pressable = nullptr;
    pressable = makePressable([&] { pressable->deleteLater(); });
    QTest::mouseClick(m_child, Qt::LeftButton, {}, QPoint(10, 10));
    QPointer<Pressable> guard(pressable);
    // No event loop runs here, so the deletion put off by deleteLater is carried out by hand. The
    // guard turns null only if the object is really gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
}

// ---- Tarvok3DButton --------------------------------------------------------------------------

class Button3D : public PressFeedback {
protected:
    // Sits at 300 px wide in a window; the face is sampled on its left, clear of the label.
    Tarvok3DButton *place(Tarvok3DButton *button)
    {
        m_host = std::make_unique<PressCountingHost>();
        auto *layout = new QVBoxLayout(m_host.get());
        layout->setContentsMargins(0, 0, 0, 0);
        // The layout hands the button to the host as a child, so the host deletes it.
        layout->addWidget(button);
        // The stretch takes the rest of the 120 px, so the button keeps its own height, such as
        // 48, instead of filling the window.
        layout->addStretch();
        m_host->resize(300, 120);
        m_host->show();
        return button;
    }
    static QRgb face(Tarvok3DButton *button)
    {
        // Alpha is forced to opaque so the sample compares directly with the 0xFF constants.
        return shot(button).pixel(8, button->height() / 2) | 0xFF000000;
    }
};

struct FaceCase {
    const char *name;
    bool light;
    QRgb gold;
    QRgb goldPressed; // 12 % toward black
    QRgb disabled;
};

class Button3DFaces : public Button3D, public ::testing::WithParamInterface<FaceCase> {};

// One button goes through live, pressed, released and disabled. The face changes over 90, so 45 is
// the middle of the fade, and there red must lie strictly between its two end values.
TEST_P(Button3DFaces, FaceIsGoldDarkenedWhilePressedAndSurfaceHiWhenDisabled)
{
    PaletteFlag::setLight(GetParam().light);
    int taps = 0;
    Tarvok3DButton *button = place(Tarvok3DButton::gold(QStringLiteral("Go"), [&] { ++taps; }));
    ASSERT_EQ(button->height(), 48);
    EXPECT_EQ(face(button), GetParam().gold);

    QTest::mousePress(button, Qt::LeftButton);
    EXPECT_TRUE(button->isPressed());
    AnimationDriver::advanceForTesting(45);
    const QRgb halfway = face(button);
    EXPECT_LT(qRed(halfway), qRed(GetParam().gold));
    EXPECT_GT(qRed(halfway), qRed(GetParam().goldPressed));
    AnimationDriver::advanceForTesting(45);
    EXPECT_EQ(face(button), GetParam().goldPressed);

    QTest::mouseRelease(button, Qt::LeftButton);
    EXPECT_EQ(taps, 1);
    AnimationDriver::advanceForTesting(90);
    EXPECT_EQ(face(button), GetParam().gold);

    // Taking the callback away is what disables the button; the face then fades to the disabled
    // colour.
    button->setOnTap({});
    AnimationDriver::advanceForTesting(90);
    EXPECT_EQ(face(button), GetParam().disabled);
}

// The pressed gold is each channel times 0.88. Light: red 242 gives 212.96, so 213 (D5); green 177
// gives 155.76, so 156 (9C); blue 46 gives 40.48, so 40 (28).
INSTANTIATE_TEST_SUITE_P(Themes, Button3DFaces,
                         ::testing::Values(FaceCase{"Light", true, 0xFFF2B12E, 0xFFD59C28, 0xFFE6EAF2},
                                           FaceCase{"Dark", false, 0xFFF5B82E, 0xFFD8A228, 0xFF26262A}),
                         [](const auto &info) { return std::string(info.param.name); });

struct PresetCase {
    const char *name;
    bool light;
    // A plain function pointer, so the presets need wrappers of one signature although their own
    // arguments differ.
    Tarvok3DButton *(*make)(Tarvok3DButton::TapFn);
    QRgb face;
    QRgb label;
};

class Button3DPresets : public Button3D, public ::testing::WithParamInterface<PresetCase> {};

TEST_P(Button3DPresets, PresetPaintsItsFaceAndLabelColoursAndKeepsThemAcrossAThemeChange)
{
    PaletteFlag::setLight(GetParam().light);
    Tarvok3DButton *button = place(GetParam().make([] {}));
    // Switched after construction and before the grab: the expected colours are still those of the
    // theme in which the button was made.
    PaletteFlag::setLight(!GetParam().light);
    const QImage image = shot(button);
    EXPECT_EQ(image.pixel(8, button->height() / 2) | 0xFF000000, GetParam().face);
    // Solid glyph stems carry the label colour itself.
    EXPECT_GT(countPixels(image, GetParam().label), 10);
}

Tarvok3DButton *makeGold(Tarvok3DButton::TapFn f)
{
    return Tarvok3DButton::gold(QStringLiteral("Compare"), f);
}
Tarvok3DButton *makeBlue(Tarvok3DButton::TapFn f)
{
    // 46 differs from the 48 of the gold button, so the height test can tell a passed height from
    // that one.
    return Tarvok3DButton::blue(QStringLiteral("Restore"), f, 46);
}
Tarvok3DButton *makeGreen(Tarvok3DButton::TapFn f)
{
    return Tarvok3DButton::green(QStringLiteral("Save"), f);
}

INSTANTIATE_TEST_SUITE_P(Presets, Button3DPresets,
                         ::testing::Values(PresetCase{"GoldLight", true, makeGold, 0xFFF2B12E, kGoldInk},
                                           PresetCase{"GoldDark", false, makeGold, 0xFFF5B82E, kGoldInk},
                                           PresetCase{"BlueLight", true, makeBlue, 0xFF1F66C2, kWhite},
                                           PresetCase{"BlueDark", false, makeBlue, 0xFF6AAAFF, kGoldInk},
                                           PresetCase{"GreenLight", true, makeGreen, 0xFF217A45, kWhite},
                                           PresetCase{"GreenDark", false, makeGreen, 0xFF5CC98B, kGoldInk}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(Button3D, BluePresetTakesItsHeightFromTheCaller)
{
    EXPECT_EQ(place(makeBlue({}))->height(), 46);
}

TEST_F(Button3D, DisabledButtonShowsTheMutedLookIgnoresPressesAndGoesLiveWithAnOnTap)
{
    PaletteFlag::setLight(true);
    Tarvok3DButton *button = place(Tarvok3DButton::green(QStringLiteral("Save"), {}));
    const QImage image = shot(button);
    EXPECT_EQ(image.pixel(8, 24) | 0xFF000000, 0xFFE6EAF2u);
    EXPECT_GT(countPixels(image, 0xFF5B6482), 10); // textDim
    // White is the live label's colour in the light theme, so a single white pixel would mean the
    // label was not muted.
    EXPECT_EQ(countPixels(image, kWhite), 0);

    QTest::mousePress(button, Qt::LeftButton);
    EXPECT_FALSE(button->isPressed());
    AnimationDriver::advanceForTesting(90);
    EXPECT_EQ(face(button), 0xFFE6EAF2u);
    QTest::mouseRelease(button, Qt::LeftButton);

    int taps = 0;
    // A callback brings the button to life without rebuilding it, and the face fades to green over
    // the next 90.
    button->setOnTap([&] { ++taps; });
    AnimationDriver::advanceForTesting(90);
    EXPECT_EQ(face(button), 0xFF217A45u);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(taps, 1);
}

TEST_F(Button3D, RemovingOnTapWhilePressedGivesTheDisabledFaceWithoutDarkening)
{
    PaletteFlag::setLight(false);
    int taps = 0;
    Tarvok3DButton *button = place(Tarvok3DButton::gold(QStringLiteral("Go"), [&] { ++taps; }));
    QTest::mousePress(button, Qt::LeftButton);
    AnimationDriver::advanceForTesting(90);
    // Makes sure the button is fully darkened first; otherwise the checks below would prove
    // nothing about leaving the pressed state.
    ASSERT_EQ(face(button), 0xFFD8A228u);

    button->setOnTap({});
    // The press ends, and both the target face and the label colour change, before any time is
    // advanced. Only the painted face needs the 90 to arrive.
    EXPECT_FALSE(button->isPressed());
    EXPECT_EQ(button->targetFaceColor().rgba(), 0xFF26262Au);
    EXPECT_EQ(button->currentLabelColor().rgba(), 0xFF9FA1AAu);
    AnimationDriver::advanceForTesting(90);
    // A face still darkened by 12 % would show red 33 instead of 38 (0x26).
    EXPECT_EQ(face(button), 0xFF26262Au);
    QTest::mouseRelease(button, Qt::LeftButton);
    EXPECT_EQ(taps, 0);
}

// Unlike the Pressable above, a completed tap here leaves the click count as it was.
TEST_F(Button3D, ButtonPlaysNoHapticClick)
{
    const int clicks = haptics::selectionClickCountForTesting();
    int taps = 0;
    Tarvok3DButton *button = place(Tarvok3DButton::gold(QStringLiteral("Go"), [&] { ++taps; }));
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(haptics::selectionClickCountForTesting(), clicks);
}

} // namespace

} // namespace press_feedback_test
