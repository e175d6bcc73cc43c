/*
 * Pins the design tokens of both themes: palette colours, text styles, card and sheet decorations,
 * and the application theme built from a palette. Most checks switch the process-wide light flag
 * and then ask Hub or AppText, which read the current palette at the call, so the flag has to be
 * set before a token is fetched. Text styles come back as references to kept objects, and several
 * tests compare addresses to show that equal keys share one object. Two tests paint into an image
 * to check the colours that result on screen.
 */
#include "core/palette_flag.h"
#include "support/contrast.h"
#include "ui/design/app_palette.h"
#include "ui/design/app_text.h"
#include "ui/design/app_theme.h"
#include "ui/design/hub.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

namespace theme_tokens_test {

namespace {

// The light flag belongs to the process, so the fixture saves it before each test and puts it back
// afterwards; tests can switch themes freely without affecting the ones that follow. A paint
// override is not covered by this and has to be cleared by the test that sets it.
class ThemeTokens : public ::testing::Test {
protected:
    void SetUp() override { m_wasLight = PaletteFlag::isLight(); }
    void TearDown() override { PaletteFlag::setLight(m_wasLight); }
    bool m_wasLight = false;
};

} // namespace

TEST_F(ThemeTokens, PalettesHoldTheirTwentySixColoursAndOnlyTwoDarkOnesAreTranslucent)
{
    const AppPalette &l = AppPalette::light();
    const AppPalette &d = AppPalette::dark();
    EXPECT_TRUE(l.isLight);
    EXPECT_FALSE(d.isLight);
    struct Row {
        const char *name;
        QRgb light, dark, lightWant, darkWant;
    };
    // Each row gives the light and dark values found, then the two wanted, as 0xAARRGGBB. These
    // fifteen are pinned exactly; the remaining colours are checked only for their opacity further
    // down.
    const Row rows[] = {
        {"band", l.band, d.band, 0xFF000000, 0xFF000000},
        {"onBand", l.onBand, d.onBand, 0xFFFFFFFF, 0xFFF2F2F4},
        {"bg", l.bg, d.bg, 0xFFEDF0F6, 0xFF121214},
        {"surface", l.surface, d.surface, 0xFFFFFFFF, 0xFF1A1A1D},
        {"surfaceHi", l.surfaceHi, d.surfaceHi, 0xFFE6EAF2, 0xFF26262A},
        {"grip", l.grip, d.grip, 0xFFC9CFDD, 0xFF3A3A40},
        {"textDim", l.textDim, d.textDim, 0xFF5B6482, 0xFF9FA1AA},
        {"gold", l.gold, d.gold, 0xFFF2B12E, 0xFFF5B82E},
        {"accent", l.accent, d.accent, 0xFF8F5D00, 0xFFF5B82E},
        {"accentLight", l.accentLight, d.accentLight, 0xFFFBEFD2, 0x29F5B82E},
        {"infoSoft", l.infoSoft, d.infoSoft, 0xFFE1ECFA, 0x296AAAFF},
        {"goodSoft", l.goodSoft, d.goodSoft, 0xFFE2F3E8, 0xFF16301F},
        {"warnSoft", l.warnSoft, d.warnSoft, 0xFFFCEBD9, 0xFF38291E},
        {"onTile", l.onTile, d.onTile, 0xFF111114, 0xFFF2F2F4},
        {"nav", l.nav, d.nav, 0xFFFFFFFF, 0xFF050506},
    };
    for (const Row &r : rows) {
        EXPECT_EQ(r.light, r.lightWant) << r.name;
        EXPECT_EQ(r.dark, r.darkWant) << r.name;
    }
    // Every field after the flag is a colour; only accentLight and infoSoft of the dark one are
    // not opaque.
    const QRgb *lightColours = &l.band;
    // The loop walks the colours by index from band, so it relies on band being the first of 26
    // consecutive QRgb fields. Adding or removing a colour means changing the count here too.
    const QRgb *darkColours = &d.band;
    int translucent = 0;
    for (int i = 0; i < 26; ++i) {
        EXPECT_EQ(qAlpha(lightColours[i]), 255) << i;
        translucent += qAlpha(darkColours[i]) != 255;
    }
    EXPECT_EQ(translucent, 2);
}

// The palette is chosen by the flag unless an override is set. With the flag on dark, overriding
// with the light palette gives the light bg, and clearing the override gives the dark one again
// without touching the flag.
TEST_F(ThemeTokens, CurrentPaletteFollowsTheProcessFlagAndAPaintOverride)
{
    PaletteFlag::setLight(true);
    EXPECT_EQ(&AppPalette::current(), &AppPalette::light());
    EXPECT_EQ(Hub::onAccent(), QColor(Qt::white));
    PaletteFlag::setLight(false);
    EXPECT_EQ(&AppPalette::current(), &AppPalette::dark());
    EXPECT_EQ(Hub::onAccent().rgba(), 0xFF111114u);
    AppPalette::setPaintOverride(&AppPalette::light());
    EXPECT_EQ(Hub::bg().rgba(), 0xFFEDF0F6u);
    AppPalette::setPaintOverride(nullptr);
    EXPECT_EQ(Hub::bg().rgba(), 0xFF121214u);
}

// The colour is part of the key, so body text in the light theme's ink is another object than in
// the dark one's. Going back to dark must find the first objects again: a theme switch does not
// discard kept styles, and pointers taken before it still match. The named styles are shorthands
// for the general ones, so body and nunito(500, colour, 15, 1.4) meet at the same object.
TEST_F(ThemeTokens, AppTextReturnsTheSameStyleObjectForEqualKeysAcrossThemeSwitches)
{
    PaletteFlag::setLight(false);
    const TextStyle *darkBody = &AppText::body(Hub::text());
    const TextStyle *darkTitle = &AppText::title(Hub::text());
    PaletteFlag::setLight(true);
    const TextStyle *lightBody = &AppText::body(Hub::text());
    EXPECT_NE(lightBody, darkBody);
    PaletteFlag::setLight(false);
    EXPECT_EQ(&AppText::body(Hub::text()), darkBody);
    EXPECT_EQ(&AppText::title(Hub::text()), darkTitle);
    EXPECT_EQ(&AppText::body(Hub::text()), &AppText::nunito(500, Hub::text(), 15, 1.4));
    EXPECT_EQ(&AppText::display(Hub::text()), &AppText::lilita(Hub::text(), 40));
}

TEST_F(ThemeTokens, TypeScaleHasThePartsSizesWeightsAndLineHeights)
{
    const QColor c(Qt::black);
    struct Row {
        const TextStyle &style;
        QString family;
        qreal size;
        int weight;
        qreal height;
    };
    const Row rows[] = {
        {AppText::display(c), QStringLiteral("Lilita One"), 40, 400, 1.05},
        {AppText::title(c), QStringLiteral("Nunito"), 20, 800, 1.25},
        {AppText::subtitle(c), QStringLiteral("Nunito"), 17, 700, 1.3},
        {AppText::body(c), QStringLiteral("Nunito"), 15, 500, 1.4},
        {AppText::body(c, true), QStringLiteral("Nunito"), 15, 800, 1.4},
        {AppText::caption(c), QStringLiteral("Nunito"), 13, 600, 1.35},
        {AppText::caption(c, true), QStringLiteral("Nunito"), 13, 800, 1.35},
        {Hub::caption(), QStringLiteral("Nunito"), 12, 700, 1.3},
        {Hub::number(27), QStringLiteral("Lilita One"), 27, 400, 1.05},
    };
    for (const Row &r : rows) {
        EXPECT_EQ(r.style.family, r.family);
        EXPECT_EQ(r.style.size, r.size);
        EXPECT_EQ(r.style.weight, r.weight);
        EXPECT_EQ(r.style.lineHeight, r.height);
        // Fonts are sized in whole pixels, so the font carries the rounded size while the style
        // keeps the exact one.
        EXPECT_EQ(r.style.font.pixelSize(), qRound(r.size));
        // The face is the shipped one, not a fallback.
        EXPECT_EQ(QFontInfo(r.style.font).family(), r.family);
    }
}

// Arguments are brought into range before the lookup, so a call outside the limits shares the
// object of the limit itself: title(9) becomes title(12), and a body weight of 900 becomes 800.
// Omitted colours are resolved first as well, which is why title(14) and title(14, Hub::text())
// are the same object.
TEST_F(ThemeTokens, HubStylesApplyDefaultsAndLimitsBeforeTheKey)
{
    PaletteFlag::setLight(true);
    EXPECT_EQ(&Hub::title(9), &Hub::title(12));
    EXPECT_EQ(Hub::title(9).size, 12);
    EXPECT_EQ(Hub::title(9).color, Hub::text());
    EXPECT_EQ(&Hub::title(14), &Hub::title(14, Hub::text()));
    const TextStyle &body = Hub::body(14);
    EXPECT_EQ(body.weight, 500);
    EXPECT_EQ(body.color, Hub::textDim());
    EXPECT_EQ(body.lineHeight, 0);
    EXPECT_EQ(&Hub::body(14, std::nullopt, 900), &Hub::body(14, std::nullopt, 800));
    EXPECT_EQ(Hub::body(14, std::nullopt, 900).weight, 800);
    EXPECT_EQ(Hub::number(8).size, 8); // no minimum
}

// The memo is cleared first because styles asked for by earlier tests would count too. Sizes 100
// to 612 then give 513 distinct keys. The size check comes before an insertion, so the next new
// key, 5000, empties the full memo and is left as its only entry.
TEST_F(ThemeTokens, HubMemoKeeps513EntriesAndEmptiesOnTheNextNewKey)
{
    Hub::clearMemoForTesting();
    for (int i = 0; i < 513; ++i)
        Hub::number(100 + i);
    EXPECT_EQ(Hub::memoSizeForTesting(), 513);
    const TextStyle *kept = &Hub::number(100);
    EXPECT_EQ(Hub::memoSizeForTesting(), 513); // a present key never empties it
    EXPECT_EQ(kept, &Hub::number(100));
    Hub::number(5000);
    EXPECT_EQ(Hub::memoSizeForTesting(), 1);
}

TEST_F(ThemeTokens, CardRadiusSnapsToThreeSizes)
{
    // Radii from 16 up become 20, from 11 up to below 16 become 14, and smaller ones become 8. The
    // pairs 15.9 and 16, and 10.9 and 11, sit on either side of the two limits.
    const std::pair<qreal, qreal> cases[] = {{15.9, 14}, {16, 20}, {10.9, 8}, {0, 8},
                                             {11, 14},   {30, 20}, {18, 20}};
    for (const auto &[given, snapped] : cases) {
        const BoxDecoration card = Hub::card(std::nullopt, given);
        EXPECT_EQ(card.radii, CornerRadii::all(snapped)) << given;
        EXPECT_FALSE(card.shadow);
        EXPECT_FALSE(card.border);
    }
    PaletteFlag::setLight(false);
    EXPECT_EQ(Hub::card().color, Hub::surface());
}

// A docked sheet rounds only its top corners and casts no shadow; a floating one rounds all four
// and does. The shadow's strength depends on the theme when the decoration is made: 0.4 in dark,
// 0.12 in light.
TEST_F(ThemeTokens, SheetDecorationsDockedAndFloating)
{
    PaletteFlag::setLight(false);
    const BoxDecoration docked = Hub::sheetDecoration();
    EXPECT_EQ(docked.radii, CornerRadii::top(28));
    EXPECT_FALSE(docked.shadow);
    const BoxDecoration floating = Hub::sheetDecoration(true);
    EXPECT_EQ(floating.radii, CornerRadii::all(20));
    // An assertion, not an expectation, since the lines after it dereference the shadow.
    ASSERT_TRUE(floating.shadow);
    EXPECT_NEAR(floating.shadow->color.alphaF(), 0.4, 0.005);
    EXPECT_EQ(floating.shadow->blur, 24);
    EXPECT_EQ(floating.shadow->offset, QPointF(0, 8));
    PaletteFlag::setLight(true);
    EXPECT_NEAR(Hub::sheetDecoration(true).shadow->color.alphaF(), 0.12, 0.005);
}

TEST_F(ThemeTokens, FloatingSheetShadowIsPaintedBelowThePanelAndFadesOut)
{
    PaletteFlag::setLight(true);
    QImage img(200, 200, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    {
        // The inner scope ends the painter before the pixels are read.
        QPainter p(&img);
        Hub::sheetDecoration(true).paint(p, QRectF(40, 40, 120, 100));
    }
    // Inside: the sheet's bg; just below the bottom edge: darkened by the shadow; far away: white.
    EXPECT_EQ(img.pixel(100, 90), AppPalette::light().bg);
    EXPECT_LT(qRed(img.pixel(100, 146)), 250);
    // The panel spans y 40 to 140, so both samples lie 6 px outside it. The shadow is shifted 8 px
    // down, which makes the one below the panel darker than the one above.
    EXPECT_LT(qRed(img.pixel(100, 146)), qRed(img.pixel(100, 34)));
    EXPECT_EQ(img.pixel(5, 5), qRgb(255, 255, 255));
}

TEST_F(ThemeTokens, DarkAccentLightTintsTheCardBeneath)
{
    QImage img(10, 10, QImage::Format_ARGB32_Premultiplied);
    img.fill(QColor::fromRgba(AppPalette::dark().surface));
    {
        QPainter p(&img);
        p.fillRect(img.rect(), QColor::fromRgba(AppPalette::dark().accentLight));
    }
    const QRgb px = img.pixel(5, 5);
    // 16 % gold over the dark card: close to the card, warmer.
    EXPECT_GT(qRed(px), 0x1A);
    // With alpha 0x29, about 0.16, red comes to 26 * 0.84 + 245 * 0.16, near 61, and blue to about
    // 32. The upper bound of 96 would catch the gold being painted opaque.
    EXPECT_LT(qRed(px), 0x60);
    EXPECT_GT(qRed(px), qBlue(px));
}

// The primary colour is the gold in the dark theme but the deeper accent in the light one, where
// its label is white. The splash keeps the gold in the light theme too, at 16 % opacity, so its
// colour and its alpha are checked apart.
TEST_F(ThemeTokens, ApplicationThemesPickPrimaryAndTheirPartsFromThePalette)
{
    const AppTheme dark = AppTheme::of(AppPalette::dark());
    EXPECT_EQ(dark.primary.rgba(), AppPalette::dark().gold);
    EXPECT_EQ(dark.onPrimary.rgba(), 0xFF111114u);
    EXPECT_EQ(dark.snackBackground.rgba(), AppPalette::dark().surfaceHi);
    EXPECT_EQ(dark.progress.rgba(), AppPalette::dark().gold);
    const AppTheme light = AppTheme::of(AppPalette::light());
    EXPECT_EQ(light.primary.rgba(), 0xFF8F5D00u);
    EXPECT_EQ(light.onPrimary, QColor(Qt::white));
    EXPECT_EQ(light.snackBackground, QColor(Qt::black));
    EXPECT_EQ(light.snackText.rgba(), AppPalette::light().onBand);
    EXPECT_EQ(light.cursor.rgba(), AppPalette::light().accent);
    EXPECT_NEAR(light.splash.alphaF(), 0.16, 0.005);
    EXPECT_EQ(light.splash.rgb(), QColor::fromRgba(AppPalette::light().gold).rgb());
    EXPECT_EQ(light.switchTrackOff.rgba(), AppPalette::light().surfaceHi);
    EXPECT_EQ(light.sheetTopRadius, 28);
    EXPECT_EQ(light.dialogRadius, 20);
}

// Labels drawn on the coloured faces (buttons, snack bars, filled dialog actions) take
// Hub::onAccent: white reads on the light theme's deep faces, the ink on the dark theme's light ones.
TEST_F(ThemeTokens, TheInkOnColouredFacesReadsAtThreeToOneInBothThemes)
{
    // Functions are kept here instead of colours, so each face is read after the flag has been set
    // for its round.
    const std::pair<const char *, QColor (*)()> faces[] = {
        {"accent", &Hub::accent}, {"info", &Hub::info}, {"good", &Hub::good}, {"bad", &Hub::bad}};
    for (const bool light : {true, false}) {
        PaletteFlag::setLight(light);
        for (const auto &[name, face] : faces)
            EXPECT_GE(testsupport::contrast(Hub::onAccent(), face()), 3.0) << name << (light ? " light" : " dark");
    }
    PaletteFlag::setLight(false);
    // Shows why the label colour has to change with the theme: white everywhere would miss the 3:1
    // limit on this face.
    EXPECT_LT(testsupport::contrast(Qt::white, Hub::good()), 3.0) << "white on the dark theme's green";
}

} // namespace theme_tokens_test
