/*
 * Checks the hub's small controls by their layout numbers, the taps they report and the pixels
 * they paint, and then a few free helper functions by tables of cases. A widget test puts its
 * control in a Host window, and shot() grabs the control together with what lies behind it for
 * near() and countNear() to examine. Animations advance by explicit steps, so a test can stop one
 * halfway. Language, palette and text scale are process-wide: the fixture sends the matching
 * UiEvents signal with a change and restores the values in TearDown().
 */
#include "core/bool_notifier.h"
#include "core/l10n.h"
#include "core/palette_flag.h"
#include "services/hub/profile_home_model.h"
#include "ui/capture/card_maximize_button.h"
#include "ui/capture/chart_capture_scope.h"
#include "ui/components/hub_widgets.h"
#include "ui/design/animation.h"
#include "ui/design/app_text.h"
#include "ui/design/hub.h"
#include "ui/design/motion.h"
#include "ui/design/ui_events.h"
#include "ui/hub/delta_chip.h"
#include "ui/hub/hub_chip.h"
#include "ui/hub/hub_section_title.h"
#include "ui/hub/hub_segmented.h"
#include "ui/widgets/pressable.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

namespace hub_controls_test {

namespace {

// The ink expected on a selected control, in the light theme and in the dark one.
constexpr QRgb kInk = 0xFF111114;

// The widget's area of its window's picture, so that what lies behind it shows too.
QImage shot(QWidget *w)
{
    QWidget *window = w->window();
    const QRect area(w->mapTo(window, QPoint(0, 0)), w->size());
    // ARGB32 holds colours that are not premultiplied, so the channels compare directly with a
    // QColor. Pixel positions equal widget positions at a device pixel ratio of 1.
    return window->grab(area).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Compares channel by channel and ignores alpha. With the default tolerance, 128 against 134
// passes and 128 against 135 does not.
bool near(QRgb a, const QColor &b, int tolerance = 6)
{
    return std::abs(qRed(a) - b.red()) <= tolerance && std::abs(qGreen(a) - b.green()) <= tolerance &&
           std::abs(qBlue(a) - b.blue()) <= tolerance;
}

// Counts the pixels that are nearly opaque and close to the colour. The wide default tolerance
// lets the blended edges of text count as well; callers narrow it where a similar colour must be
// kept out.
int countNear(const QImage &image, const QColor &color, int tolerance = 24)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += qAlpha(image.pixel(x, y)) > 200 && near(image.pixel(x, y), color, tolerance) ? 1 : 0;
    return n;
}

// Blends the channels one by one and drops alpha: at t = 0.5, red values of 0.2 and 0.6 give 0.4.
QColor mixed(const QColor &a, const QColor &b, qreal t)
{
    return QColor::fromRgbF(float(anim::lerp(a.redF(), b.redF(), t)),
                            float(anim::lerp(a.greenF(), b.greenF(), t)),
                            float(anim::lerp(a.blueF(), b.blueF(), t)));
}

// A window painted in a colour no control uses, so that painted pixels stand out.
class Host : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), QColor(0, 128, 255)); }
};

class HubControls : public ::testing::Test {
protected:
    void SetUp() override
    {
        AnimationDriver::setManualTimeForTesting(true);
        // Motion is forced on whatever the system asks for; with reduced motion the slides and
        // fades measured here could not be stopped halfway.
        motion::setReducedOverride(false);
        // Read before the first change, so that TearDown() can put back the values the test
        // started from.
        m_wasLight = PaletteFlag::isLight();
        m_lang = L10n::lang();
        setLang(QStringLiteral("en"));
    }
    void TearDown() override
    {
        // The control is destroyed before the signals below are sent, so it takes no part in the
        // restoring.
        m_host.reset();
        PaletteFlag::setLight(m_wasLight);
        setLang(m_lang);
        if (AppText::textScale() != 1) {
            AppText::setTextScale(1);
            emit UiEvents::instance().textScaleChanged();
        }
        motion::setReducedOverride(std::nullopt);
        AnimationDriver::setManualTimeForTesting(false);
    }

    // Sets the language before sending the signal, so a control that rereads its texts in the
    // handler gets the new ones.
    static void setLang(const QString &lang)
    {
        L10n::setLang(lang);
        emit UiEvents::instance().languageChanged();
    }
    static void setLight(bool light)
    {
        PaletteFlag::setLight(light);
        emit UiEvents::instance().paletteChanged();
    }

    // A shown window of the given width holding w at its top left, at w's own height.
    template <typename W>
    W *host(W *w, int width)
    {
        // The former window is destroyed here with the control inside it, so a pointer from an
        // earlier call is no longer valid.
        m_host = std::make_unique<Host>();
        // From here on the window owns w, and the test must not delete it.
        w->setParent(m_host.get());
        const int height = w->hasHeightForWidth() ? w->heightForWidth(width) : w->sizeHint().height();
        // A control whose height depends on its width fills the given width; another keeps the
        // width of its size hint, as the chips do.
        w->setGeometry(0, 0, w->hasHeightForWidth() ? width : w->sizeHint().width(), height);
        // The 20 px below the control leave a strip of background, and the window has a height
        // even when the control has none.
        m_host->resize(width, std::max(height, 1) + 20);
        m_host->show();
        QCoreApplication::processEvents();
        return w;
    }

    std::unique_ptr<Host> m_host;
    bool m_wasLight = false;
    QString m_lang;
};

// ---- segmented selector -----------------------------------------------------------------------

struct GridCase {
    const char *name;
    qreal width;
    int count;
    // Width of the widest label. The number that fit side by side is the room divided by this plus
    // 2.
    qreal widest;
    qreal firstHeight;
    int columns;
    int rows;
    qreal rowHeight;
};

// GoogleTest finds this overload by the type of its argument and prints the case's name in place
// of the raw bytes of the struct.
void PrintTo(const GridCase &c, std::ostream *os)
{
    *os << c.name;
}

class SegmentGrid : public ::testing::TestWithParam<GridCase> {};

// In the first case the room is 200 − 8 = 192, and 192 / 62 fits three cells, fewer than the four
// labels. They go into two columns and two rows, with cells of 192 / 2 = 96 and a height of 2 × 30
// + 8 = 68.
TEST_P(SegmentGrid, LabelsWrapIntoBalancedRowsOnlyWhenTheyDoNotAllFit)
{
    const GridCase &c = GetParam();
    const HubSegmented::Layout layout = HubSegmented::layoutFor(c.width, c.count, c.widest, c.firstHeight);
    EXPECT_EQ(layout.columns, c.columns);
    EXPECT_EQ(layout.rows, c.rows);
    EXPECT_DOUBLE_EQ(layout.rowHeight, c.rowHeight);
    EXPECT_DOUBLE_EQ(layout.height, c.rows * c.rowHeight + 8);
    // The cells leave 8 px, not the 6 of the padding.
    EXPECT_DOUBLE_EQ(layout.cellWidth, std::max<qreal>(0, c.width - 8) / c.columns);
}

// Width 256 leaves 248, exactly four times 62, so four labels still share a row. Width 4 leaves
// less than nothing, so the cell width stops at 0 and the labels are stacked in one column. A
// first label 17 high gives rows of 30, and one 26 high gives rows of 36.
INSTANTIATE_TEST_SUITE_P(Cases, SegmentGrid,
                         ::testing::Values(
                             // floor(192 / 62) = 3 < 4: two columns of two.
                             GridCase{"FourOfSixtyIn200", 200, 4, 60, 17, 2, 2, 30},
                             GridCase{"FitZeroUsesOneColumn", 60, 4, 60, 17, 1, 4, 30},
                             GridCase{"NegativeRoomUsesOneColumn", 4, 3, 60, 17, 1, 3, 30},
                             GridCase{"ThreeThatFitShareOneRow", 300, 3, 60, 17, 3, 1, 30},
                             // fit 4 < 5: at most ceil(5 / 2) = 3 columns.
                             GridCase{"FiveWrapIntoAtMostHalf", 300, 5, 60, 17, 3, 2, 30},
                             GridCase{"FitExactlyTheCountUsesOneRow", 256, 4, 60, 17, 4, 1, 30},
                             GridCase{"TallFirstLabelSetsTheRowHeight", 300, 2, 60, 26, 2, 1, 36}),
                         [](const auto &info) { return std::string(info.param.name); });

// The selection belongs to the caller: a tap runs the callback and changes neither selected() nor
// the pill.
TEST_F(HubControls, SegmentedReportsEveryTapAndKeepsNoSelectionOfItsOwn)
{
    QList<int> taps;
    auto *segmented = host(new HubSegmented(
                               [] {
                                   return QStringList{"Clan", "Player", "Both"};
                               },
                               1, [&](int i) { taps.append(i); }),
                           600);
    ASSERT_EQ(segmented->currentLayout().columns, 3);
    const QRectF before = segmented->pillRect();
    for (int i : {0, 1, 2, 0}) {
        Pressable *segment = segmented->segment(i);
        ASSERT_NE(segment, nullptr);
        EXPECT_EQ(segment->geometry(), segmented->cellRect(i).toRect());
        QTest::mouseClick(segment, Qt::LeftButton, {}, segment->rect().center());
    }
    // The selected segment reports too.
    EXPECT_EQ(taps, (QList<int>{0, 1, 2, 0}));
    // Longer than the slide of 220 ms, so a pill set in motion by one of the taps would have
    // arrived by now.
    AnimationDriver::advanceForTesting(300);
    EXPECT_EQ(segmented->selected(), 1);
    EXPECT_EQ(segmented->pillRect(), before);
    EXPECT_EQ(segmented->segment(2)->accessibleName(), QStringLiteral("Both"));
}

TEST_F(HubControls, SegmentedPillSlidesToTheNewCellOverTwoHundredTwentyMillisecondsEasingOut)
{
    setLight(true);
    auto *segmented = host(new HubSegmented(
                               [] {
                                   return QStringList{"Day", "Week", "Month"};
                               },
                               0, [](int) {}),
                           600);
    const QRectF from = segmented->cellRect(0);
    const QRectF to = segmented->cellRect(2);
    ASSERT_EQ(segmented->pillRect(), from);

    segmented->setSelected(2);
    // No animation time has passed since the change, so the pill is still at its old cell.
    EXPECT_EQ(segmented->pillRect(), from);
    AnimationDriver::advanceForTesting(110);
    // Ease-out cubic at half time: 1 − 0.5³ = 0.875 of the way, in one row only.
    const QRectF mid = segmented->pillRect();
    EXPECT_NEAR(mid.left(), from.left() + 0.875 * (to.left() - from.left()), 1.5);
    EXPECT_DOUBLE_EQ(mid.top(), from.top());
    EXPECT_DOUBLE_EQ(mid.width(), from.width());
    AnimationDriver::advanceForTesting(110);
    EXPECT_EQ(segmented->pillRect(), to);

    // The picture: gold under the selected cell's edge, the surface under the old one.
    const QImage image = shot(segmented);
    const int y = int(to.center().y());
    EXPECT_TRUE(near(image.pixel(int(to.left()) + 6, y), Hub::gold()));
    EXPECT_TRUE(near(image.pixel(int(from.left()) + 6, y), Hub::surface()));
    // The selected label is dark ink, the others are dim.
    const QImage selectedCell = image.copy(to.toRect());
    const QImage otherCell = image.copy(from.toRect());
    EXPECT_GT(countNear(selectedCell, QColor::fromRgba(kInk)), 0);
    // The tolerance is narrower here, so that darker shades in the dim label are less easily taken
    // for ink.
    EXPECT_EQ(countNear(otherCell, QColor::fromRgba(kInk), 10), 0);
    EXPECT_GT(countNear(otherCell, Hub::textDim()), 0);
}

// This control has no window and is not shown, so the pill is at its new cell without a step of
// the animation. With two labels, index 5 has no cell and the pill is empty.
TEST_F(HubControls, SegmentedJumpsWhileHiddenAndShowsNoPillForAnIndexOutsideTheLabels)
{
    HubSegmented segmented([] { return QStringList{"A", "B"}; }, 0, [](int) {});
    segmented.resize(300, segmented.heightForWidth(300));
    segmented.setSelected(1);
    EXPECT_EQ(segmented.pillRect(), segmented.cellRect(1));
    segmented.setSelected(5);
    EXPECT_TRUE(segmented.pillRect().isEmpty());
}

TEST_F(HubControls, SegmentedFourLabelsWrapToTwoRowsInANarrowBox)
{
    const QStringList labels{"Attack", "Defense", "Stars", "Average"};
    auto *segmented = host(new HubSegmented([labels] { return labels; }, 3, [](int) {}), 200);
    const HubSegmented::Layout layout = segmented->currentLayout();
    ASSERT_EQ(layout.columns, 2);
    ASSERT_EQ(layout.rows, 2);
    EXPECT_EQ(segmented->height(), int(std::ceil(2 * layout.rowHeight + 8)));
    // Segment 3 sits at column 1, row 1.
    EXPECT_DOUBLE_EQ(segmented->cellRect(3).left(), 3 + layout.cellWidth);
    EXPECT_DOUBLE_EQ(segmented->cellRect(3).top(), 3 + layout.rowHeight);
    EXPECT_EQ(segmented->pillRect(), segmented->cellRect(3));
}

// The four labels share one row at normal size. At 2.5 times the size they no longer fit in 360
// px, so there are fewer columns and higher rows.
TEST_F(HubControls, SegmentedMeasuresUnderTheTextScaleAndRereadsItsLabelsOnALanguageChange)
{
    auto *segmented = host(
        new HubSegmented(
            [] {
                return QStringList{L10n::tr("Clã", "Clan", "Clan"), L10n::tr("Jogador", "Player", "Jugador"),
                                   L10n::tr("Ambos", "Both", "Ambos"), L10n::tr("Liga", "League", "Liga")};
            },
            0, [](int) {}),
        360);
    const HubSegmented::Layout normal = segmented->currentLayout();
    ASSERT_EQ(normal.columns, 4);
    AppText::setTextScale(2.5);
    // The layout is read right after the signal with no event loop between, so the control has to
    // measure again on demand or in its handler.
    emit UiEvents::instance().textScaleChanged();
    const HubSegmented::Layout large = segmented->currentLayout();
    EXPECT_GT(large.rowHeight, normal.rowHeight);
    EXPECT_LT(large.columns, 4);
    EXPECT_EQ(segmented->heightForWidth(360), int(std::ceil(large.height)));

    setLang(QStringLiteral("pt"));
    EXPECT_EQ(segmented->labels().at(1), QStringLiteral("Jogador"));
    // The accessible name has to follow the language together with the label, or a screen reader
    // would go on reading the old word.
    EXPECT_EQ(segmented->segment(1)->accessibleName(), QStringLiteral("Jogador"));
}

// ---- chip --------------------------------------------------------------------------------------

TEST_F(HubControls, ChipIsGoldWhenSelectedAndBandRaisedOtherwiseInBothThemes)
{
    // Goes through the four combinations of theme and selection. The palette is set before the
    // chip is built, and the expected colours are read from Hub after that.
    for (const bool light : {true, false}) {
        setLight(light);
        for (const bool selected : {true, false}) {
            auto *chip = host(new HubChip([] { return QStringLiteral("3★"); }, selected), 200);
            const QImage image = shot(chip);
            const QRect box = chip->boxRect();
            const QColor fill = selected ? Hub::gold() : Hub::bandRaised();
            // Taken 3 px below the top of the box, near the edge, to meet the fill and not the
            // label.
            EXPECT_TRUE(near(image.pixel(box.center().x(), box.top() + 3), fill)) << light << selected;
            const QColor ink = selected ? QColor::fromRgba(kInk) : Hub::textDim();
            EXPECT_GT(countNear(image.copy(box), ink), 0) << light << selected;
            // The 8 px after the box show what is behind the chip.
            EXPECT_EQ(chip->width(), box.width() + 8);
            EXPECT_TRUE(near(image.pixel(chip->width() - 3, box.center().y()), QColor(0, 128, 255)));
        }
    }
}

TEST_F(HubControls, ChipFadesItsFillOverOneHundredFiftyMillisecondsAndTapsOnlyOnTheBox)
{
    setLight(true);
    int taps = 0;
    auto *chip = host(new HubChip([] { return QStringLiteral("Defense"); }, false, [&] { ++taps; }), 200);
    chip->setSelected(true);
    // Half of the 150 ms, where the fill is the even mix of the two colours.
    AnimationDriver::advanceForTesting(75);
    const QColor half = mixed(Hub::bandRaised(), Hub::gold(), 0.5);
    EXPECT_TRUE(near(chip->fillColor().rgba(), half, 3));
    EXPECT_TRUE(near(shot(chip).pixel(chip->boxRect().center().x(), 3), half, 8));
    AnimationDriver::advanceForTesting(75);
    EXPECT_EQ(chip->fillColor().rgb(), Hub::gold().rgb());

    QTest::mouseClick(chip->pressable(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(taps, 1);
    // Two pixels from the right end lies in the 8 px after the box, which belong to the chip's
    // width but must not react.
    QTest::mouseClick(chip, Qt::LeftButton, {}, QPoint(chip->width() - 2, 5));
    EXPECT_EQ(taps, 1);
}

// ---- section title ----------------------------------------------------------------------------

TEST_F(HubControls, SectionTitleLeavesThirtyTwoAboveAndTwelveBelowItsText)
{
    auto *title = host(new HubSectionTitle([] { return QStringLiteral("Evolution"); }), 360);
    const QImage image = shot(title);
    // Stays −1 when no row holds a pixel of the text colour, which the ASSERT below turns into a
    // failure.
    int top = -1;
    int bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // One matching pixel is enough for a row. The first such row stays in top, while
            // bottom moves on to the last.
            if (near(image.pixel(x, y), Hub::text(), 40)) {
                top = top < 0 ? y : top;
                bottom = y;
                break;
            }
        }
    }
    ASSERT_GE(top, 0);
    EXPECT_GE(top, 32);
    EXPECT_LE(bottom, title->height() - 12);
    // The 44 is the 32 above the text and the 12 below it, added to the measured text height
    // rounded up.
    EXPECT_EQ(title->height(),
              int(std::ceil(measureText(AppText::title(Hub::text()), "Evolution").height())) + 44);
}

// ---- change chip ------------------------------------------------------------------------------

enum class Tone { dim, good, bad };

struct DeltaCase {
    const char *name;
    const char *lang;
    HubMetric metric;
    double delta;
    QString text;
    // Kept as a direction and turned into a Hub colour inside the test.
    Tone tone;
};

// The real minus sign, U+2212, which is a different character from the hyphen on the keyboard.
const QString kMinus(QChar(0x2212));

void PrintTo(const DeltaCase &c, std::ostream *os)
{
    *os << c.name;
}

// WithParamInterface adds the parameter alone. TestWithParam would bring in a second
// ::testing::Test beside the one from HubControls.
class DeltaTexts : public HubControls, public ::testing::WithParamInterface<DeltaCase> {};

TEST_P(DeltaTexts, ChangeIsSignedWrittenByItsMetricAndColouredByTheBetterDirection)
{
    const DeltaCase &c = GetParam();
    setLang(QString::fromLatin1(c.lang));
    EXPECT_EQ(profile_home::deltaText(c.metric, c.delta), c.text);
    const QColor expected = c.tone == Tone::dim    ? Hub::textDim()
                            : c.tone == Tone::good ? Hub::good()
                                                   : Hub::bad();
    EXPECT_EQ(DeltaChip::color(c.metric, c.delta), expected);

    // The widget paints that text in that colour, without a background.
    auto *chip = host(new DeltaChip(c.metric, c.delta), 300);
    // The hint is exactly the text's width rounded up, so the chip adds no padding of its own.
    EXPECT_EQ(chip->sizeHint().width(),
              int(std::ceil(measureText(AppText::caption(expected, true), c.text).width())));
    const QImage image = shot(chip);
    EXPECT_GT(countNear(image, expected, 10), 0);
    EXPECT_TRUE(near(image.pixel(0, 0), QColor(0, 128, 255)));
}

// Whether a rise is good depends on the metric: more stars or destruction are good, while a longer
// duration, more missed attacks and a higher defence value are bad. A change of 0.004 counts as
// none, but 0.005 is written as +0.01. Percentage points are whole numbers, so 3.4 becomes +3 pp
// and −2.5 becomes a minus with 3 pp.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeltaTexts,
    ::testing::Values(
        DeltaCase{"BelowHalfAHundredthIsSame", "en", HubMetric::destruction, 0.004, "same", Tone::dim},
        DeltaCase{"NegativeBelowHalfAHundredthIsSame", "en", HubMetric::missed, -0.004, "same", Tone::dim},
        DeltaCase{"SameInPortuguese", "pt", HubMetric::hitRate, 0, "igual", Tone::dim},
        DeltaCase{"SameInSpanish", "es", HubMetric::stars, 0.001, "igual", Tone::dim},
        DeltaCase{"HalfAHundredthIsSigned", "en", HubMetric::stars, 0.005, "+0.01", Tone::good},
        DeltaCase{"DecimalsTakeTheLanguagesSeparator", "pt", HubMetric::stars, -0.25, kMinus + "0,25",
                  Tone::bad},
        DeltaCase{"DestructionUpIsGood", "en", HubMetric::destruction, 3.4, "+3 pp", Tone::good},
        DeltaCase{"HitRateDownIsBad", "en", HubMetric::hitRate, -5, kMinus + "5 pp", Tone::bad},
        DeltaCase{"PointsRoundHalfAwayFromZero", "es", HubMetric::winRate, -2.5, kMinus + "3 pp", Tone::bad},
        DeltaCase{"MoreDefenceLossIsBad", "en", HubMetric::defense, 4, "+4 pp", Tone::bad},
        DeltaCase{"ShorterDurationIsGood", "en", HubMetric::duration, -12, kMinus + "12s", Tone::good},
        DeltaCase{"DurationRoundsToWholeSeconds", "pt", HubMetric::duration, 12.4, "+12s", Tone::bad},
        DeltaCase{"FewerMissedAttacksIsGood", "en", HubMetric::missed, -2, kMinus + "2", Tone::good},
        DeltaCase{"MoreMissedAttacksIsBad", "en", HubMetric::missed, 2, "+2", Tone::bad},
        DeltaCase{"WarCountsAreNotGrouped", "pt", HubMetric::wars, 1234, "+1234", Tone::good}),
    [](const auto &info) { return std::string(info.param.name); });

// One leading sign, be it a hyphen, U+2212 or a plus, is removed, and the sign of the number is
// put in front. "3 pp" has none to remove and just gains its plus, and an empty size leaves the
// sign alone.
TEST_F(HubControls, ChangeChipDropsOneSignOfTheWrittenSizeForItsOwn)
{
    EXPECT_EQ(profile_home::withSign(QStringLiteral("-2"), -2), kMinus + "2");
    EXPECT_EQ(profile_home::withSign(kMinus + "7", -7), kMinus + "7");
    EXPECT_EQ(profile_home::withSign(QStringLiteral("+0.005"), 0.005), "+0.005");
    EXPECT_EQ(profile_home::withSign(QStringLiteral("3 pp"), 3), "+3 pp");
    // Only one: a size that keeps a second sign shows it.
    EXPECT_EQ(profile_home::withSign(QStringLiteral("--1"), -1), kMinus + "-1");
    EXPECT_EQ(profile_home::withSign(QString(), 1), "+");
}

TEST_F(HubControls, ChangeChipWithoutAChangeTakesNoSpace)
{
    m_host = std::make_unique<Host>();
    auto *row = new QHBoxLayout(m_host.get());
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto *chip = new DeltaChip(HubMetric::destruction, std::nullopt);
    row->addWidget(chip);
    // The stretch takes the spare width; without it the layout could widen the chip beyond its
    // hint.
    row->addStretch();
    m_host->resize(200, 40);
    m_host->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(chip->sizeHint(), QSize(0, 0));
    EXPECT_EQ(chip->width(), 0);
}

// ---- card corner buttons ----------------------------------------------------------------------

// A card that may carry a capture scope, with the corner buttons inside a nested panel.
struct Card {
    // The buttons sit in a panel inside the window, so to find a scope attached to the window they
    // have to look further up than their direct parent.
    explicit Card(std::function<void()> onMaximize, bool scoped, std::function<void()> save = {})
    {
        window = std::make_unique<Host>();
        if (scoped)
            scope = new ChartCaptureScope(window.get(), std::move(save));
        auto *outer = new QVBoxLayout(window.get());
        auto *panel = new QWidget;
        outer->addWidget(panel);
        auto *row = new QHBoxLayout(panel);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        buttons = new CardMaximizeButton(std::move(onMaximize));
        row->addWidget(buttons);
        row->addStretch();
        window->resize(300, 80);
        window->show();
        QCoreApplication::processEvents();
    }
    // Owns the panel and the buttons through Qt's parent links, so the pointers below are valid as
    // long as the window exists.
    std::unique_ptr<Host> window;
    // Null for a card built without a scope.
    ChartCaptureScope *scope = nullptr;
    CardMaximizeButton *buttons = nullptr;
};

// Without an action there is no maximise button at all, while the download button exists and is
// hidden. That is why one is compared with null and the other is asked for its visibility.
TEST_F(HubControls, CornerWithoutActionOrScopeTakesNoSpace)
{
    Card card({}, false);
    EXPECT_EQ(card.buttons->maximizeButton(), nullptr);
    EXPECT_FALSE(card.buttons->downloadButton()->isVisible());
    EXPECT_EQ(card.buttons->sizeHint(), QSize(0, 0));
    EXPECT_EQ(card.buttons->width(), 0);
}

TEST_F(HubControls, CornerOutsideAScopeShowsOnlyTheMaximiseButton)
{
    int maximized = 0;
    Card card([&] { ++maximized; }, false);
    CardIconButton *maximize = card.buttons->maximizeButton();
    ASSERT_NE(maximize, nullptr);
    EXPECT_TRUE(maximize->isVisible());
    EXPECT_FALSE(card.buttons->downloadButton()->isVisible());
    EXPECT_EQ(maximize->size(), QSize(36, 36));
    EXPECT_EQ(card.buttons->width(), 36);
    EXPECT_EQ(maximize->icon(), QStringLiteral("fullscreen_rounded"));
    QTest::mouseClick(maximize, Qt::LeftButton, {}, QPoint(18, 18));
    EXPECT_EQ(maximized, 1);
}

// The two buttons of 36 px and the gap of 6 px make 78 px. That width is kept during a capture, so
// hiding the buttons does not shift the card's layout.
TEST_F(HubControls, CornerInsideAScopeLeadsWithDownloadAndHidesBothWhileCapturingWithoutMoving)
{
    int maximized = 0;
    int saves = 0;
    Card card([&] { ++maximized; }, true, [&] { ++saves; });
    CardIconButton *download = card.buttons->downloadButton();
    CardIconButton *maximize = card.buttons->maximizeButton();
    ASSERT_EQ(card.buttons->scope(), card.scope);
    ASSERT_TRUE(download->isVisible());
    ASSERT_TRUE(maximize->isVisible());
    EXPECT_EQ(card.buttons->width(), 36 + 6 + 36);
    EXPECT_LT(download->x(), maximize->x());
    EXPECT_EQ(download->icon(), QStringLiteral("download_rounded"));

    QTest::mouseClick(download, Qt::LeftButton, {}, QPoint(18, 18));
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(maximized, 0);

    // Compared again during the capture: the hidden button must keep its place.
    const QRect maximizeAt = maximize->geometry();
    card.scope->setCapturing(true);
    QCoreApplication::processEvents();
    EXPECT_FALSE(download->isVisible());
    EXPECT_FALSE(maximize->isVisible());
    EXPECT_EQ(card.buttons->width(), 78);
    EXPECT_EQ(maximize->geometry(), maximizeAt);
    // Nothing of the buttons in the picture.
    EXPECT_EQ(countNear(shot(card.buttons), Hub::textDim(), 20), 0);

    card.scope->setCapturing(false);
    QCoreApplication::processEvents();
    EXPECT_TRUE(download->isVisible());
    EXPECT_TRUE(maximize->isVisible());
    // Finding the colour again shows that the zero count during the capture came from the hiding
    // and not from a colour that does not match.
    EXPECT_GT(countNear(shot(card.buttons), Hub::textDim(), 20), 0);
}

TEST_F(HubControls, CornerFollowsTheScopeItIsMovedIntoAndTheScopeGoingAway)
{
    Card card({}, false);
    ASSERT_EQ(card.buttons->width(), 0);
    // Declared after card, so it is destroyed first and takes the buttons with it, whose parent it
    // has become by then.
    Host scoped;
    auto *scope = new ChartCaptureScope(&scoped, [] {});
    card.buttons->setParent(&scoped);
    // Setting a new parent hides a widget in Qt, so it has to be shown again.
    card.buttons->show();
    EXPECT_EQ(card.buttons->scope(), scope);
    // isVisibleTo() is needed because the scoped window itself is not shown, which makes
    // isVisible() false for whatever is in it.
    EXPECT_TRUE(card.buttons->downloadButton()->isVisibleTo(&scoped));
    EXPECT_EQ(card.buttons->sizeHint(), QSize(36, 36));
    // The scope goes away while the buttons stay in the same parent, so they have to react to its
    // destruction and not to a move.
    delete scope;
    EXPECT_FALSE(card.buttons->downloadButton()->isVisibleTo(&scoped));
    EXPECT_EQ(card.buttons->sizeHint(), QSize(0, 0));
}

TEST_F(HubControls, CornerButtonsCarryTheirTooltipsInTheCurrentLanguage)
{
    Card card([] {}, true, [] {});
    const struct {
        const char *lang;
        const char *download;
        const char *maximize;
    } cases[] = {{"pt", "Baixar imagem", "Maximizar Gráfico"},
                 {"en", "Download image", "Maximize Chart"},
                 {"es", "Descargar imagen", "Maximizar Gráfico"}};
    // The same card goes through the three languages, so its tooltips must change in place and not
    // just when the buttons are built.
    for (const auto &c : cases) {
        setLang(QString::fromLatin1(c.lang));
        EXPECT_EQ(card.buttons->downloadButton()->toolTip(), QString::fromUtf8(c.download)) << c.lang;
        EXPECT_EQ(card.buttons->maximizeButton()->toolTip(), QString::fromUtf8(c.maximize)) << c.lang;
        EXPECT_EQ(card.buttons->maximizeButton()->accessibleName(), QString::fromUtf8(c.maximize)) << c.lang;
    }
}

TEST_F(HubControls, IconButtonInkStaysInsideItsRoundedCornersAndFadesAfterTheRelease)
{
    setLight(true);
    Card card([] {}, false);
    CardIconButton *button = card.buttons->maximizeButton();
    // The picture before the press, against which the pressed one is compared pixel by pixel.
    const QImage rest = shot(button);
    // Pressed near the lower right of a 36 px button, while the ink is looked for at (10, 10)
    // towards the other side, so it must have spread over the face.
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(30, 30));
    AnimationDriver::advanceForTesting(200);
    EXPECT_DOUBLE_EQ(button->inkOpacity(), 1);
    const QImage pressed = shot(button);
    // Inside the face the ink darkens the background; the very corner stays clear.
    EXPECT_NE(pressed.pixel(10, 10), rest.pixel(10, 10));
    EXPECT_EQ(pressed.pixel(0, 0), rest.pixel(0, 0));
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(30, 30));
    AnimationDriver::advanceForTesting(200);
    EXPECT_DOUBLE_EQ(button->inkOpacity(), 0);
}

// ---- free functions ---------------------------------------------------------------------------

struct HeightCase {
    const char *name;
    // Empty when no screen size is known; the expected height is then the fallback.
    std::optional<QSizeF> screen;
    qreal fallback;
    qreal reserved;
    // The limits count as a pair: unless both are set, the test leaves them to the function's
    // defaults.
    std::optional<qreal> min;
    std::optional<qreal> max;
    qreal expected;
};

void PrintTo(const HeightCase &c, std::ostream *os)
{
    *os << c.name;
}

class ChartHeights : public ::testing::TestWithParam<HeightCase> {};

TEST_P(ChartHeights, FullscreenChartHeightClampsTheRoomLeftOrFallsBack)
{
    const HeightCase &c = GetParam();
    qreal height = 0;
    if (c.min && c.max)
        height = hub_widgets::fullscreenChartHeight(c.screen, c.fallback, c.reserved, *c.min, *c.max);
    else
        height = hub_widgets::fullscreenChartHeight(c.screen, c.fallback, c.reserved);
    EXPECT_DOUBLE_EQ(height, c.expected);
}

// The room is the screen height less the reserved part. 900 − 300 = 600 stops at the maximum of
// 520, 500 − 300 = 200 rises to the minimum of 330, and 600 − 200 = 400 lies between its limits.
// By default there is no upper limit, so 2000 − 170 = 1830 stands, while 300 − 170 = 130 rises to
// 200.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChartHeights,
    ::testing::Values(
        HeightCase{"TallScreenStopsAtMax", QSizeF(400, 900), 330, 300, 330, 520, 520},
        HeightCase{"ShortScreenRisesToMin", QSizeF(400, 500), 330, 300, 330, 520, 330},
        HeightCase{"InBetweenIsTheRoomLeft", QSizeF(400, 600), 260, 200, 260, 440, 400},
        HeightCase{"NoScreenGivesTheFallback", std::nullopt, 260, 200, 260, 440, 260},
        HeightCase{"DefaultMaxIsUnbounded", QSizeF(400, 2000), 300, 170, std::nullopt, std::nullopt, 1830},
        HeightCase{"DefaultMinIsTwoHundred", QSizeF(400, 300), 300, 170, std::nullopt, std::nullopt, 200}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(HubWidgetsReport, CardShownIsSetAfterTheFrameNeverDuringTheCall)
{
    BoolNotifier holder(false);
    int changes = 0;
    QObject::connect(&holder, &BoolNotifier::changed, [&] { ++changes; });
    QObject view;
    hub_widgets::reportCardShown(&view, &holder, true);
    // The call has just queued the report; the value changes when the event loop runs.
    EXPECT_FALSE(holder.value());
    QCoreApplication::processEvents();
    EXPECT_TRUE(holder.value());
    EXPECT_EQ(changes, 1);

    // The same value schedules nothing; neither does a missing holder.
    hub_widgets::reportCardShown(&view, &holder, true);
    hub_widgets::reportCardShown(&view, nullptr, false);
    QCoreApplication::processEvents();
    EXPECT_EQ(changes, 1);

    // Already changed by someone else before the frame ended: no second change.
    hub_widgets::reportCardShown(&view, &holder, false);
    // This is the second change counted. The queued report then finds the value already false and
    // adds no third.
    holder.setValue(false);
    QCoreApplication::processEvents();
    EXPECT_FALSE(holder.value());
    EXPECT_EQ(changes, 2);
}

TEST(HubWidgetsReport, CardShownIsDroppedWhenTheViewIsGoneByTheEndOfTheFrame)
{
    BoolNotifier holder(false);
    auto view = std::make_unique<QObject>();
    hub_widgets::reportCardShown(view.get(), &holder, true);
    // The view dies while its report is still queued, and the report has to die with it, leaving
    // the holder at false.
    view.reset();
    QCoreApplication::processEvents();
    EXPECT_FALSE(holder.value());
}

// The text is trimmed at both ends and left alone inside: the space in "a b.png" stays.
TEST(HubWidgetsImageUrl, ResolvesToTheTrimmedTextOrEmpty)
{
    const struct {
        QString in;
        QString out;
    } cases[] = {
        {QString(), ""},
        {"", ""},
        {"  ", ""},
        {"\t\n", ""},
        {" https://img.example/badges/a b.png ", "https://img.example/badges/a b.png"},
        {"\thttps://img.example/l.png\n", "https://img.example/l.png"},
        // No check of the address itself.
        {"not a url", "not a url"},
    };
    for (const auto &c : cases) {
        const QString out = hub_widgets::resolveTarvokImageUrl(c.in);
        EXPECT_EQ(out, c.out) << c.in.toStdString();
        // A null QString equals an empty one in the comparison above, so the check that the result
        // is not null has to be made separately.
        EXPECT_FALSE(out.isNull());
    }
}

} // namespace

} // namespace hub_controls_test
