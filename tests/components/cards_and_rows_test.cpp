/*
 * Lays cards, rows, tiles and headers out in a shown window and checks positions, text scale,
 * optional parts, clicks and grabbed pixels. The fixture makes the animation clock manual and
 * turns reduced motion off before a test, then restores these and the palette. host() puts one
 * widget into a new window and processes events, so geometry can be read when it returns. A second
 * host() call deletes the earlier widget, so a test must finish with one pointer, or copy out its
 * numbers, before hosting the next.
 */
#include "core/l10n.h"
#include "core/palette_flag.h"
#include "ui/components/cards.h"
#include "ui/components/fit_text.h"
#include "ui/components/rows.h"
#include "ui/design/animation.h"
#include "ui/design/hub.h"
#include "ui/design/motion.h"
#include "ui/design/ui_events.h"
#include "ui/widgets/glyph_icon.h"
#include "ui/widgets/text_label.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace cards_and_rows_test {

namespace {

// Far too long for one line in a 260-px row, so a label given this text has to shrink, wrap or
// elide.
const QString kLong = QStringLiteral(
    "Ataques com destruição acima de noventa por cento contra bases de nível igual ou maior na temporada");

// The components take their text as a callable. The string is captured by value, so the callable
// may outlive the argument, and text({}) yields an empty string, which the tests use for an absent
// part.
components::TextFn text(const QString &s)
{
    return [s] { return s; };
}

class CardsAndRows : public ::testing::Test {
protected:
    void SetUp() override
    {
        AnimationDriver::setManualTimeForTesting(true);
        motion::setReducedOverride(false);
        // The palette flag is shared by the whole process and some tests flip it, so the value
        // found here is kept for TearDown.
        m_wasLight = PaletteFlag::isLight();
    }
    void TearDown() override
    {
        // The window goes first, so no hosted widget is still alive when the palette, the motion
        // setting and the clock change back.
        m_host.reset();
        PaletteFlag::setLight(m_wasLight);
        // An empty optional removes the override, which is different from forcing reduced motion
        // to false as SetUp does.
        motion::setReducedOverride(std::nullopt);
        AnimationDriver::setManualTimeForTesting(false);
    }

    // w laid out in a shown window of the given width.
    template <typename W>
    W *host(W *w, int width = 320)
    {
        // Assigning the new window destroys the previous one together with its children, so
        // pointers from an earlier host() call dangle from here on.
        m_host = std::make_unique<QWidget>();
        auto *box = new QVBoxLayout(m_host.get());
        box->setContentsMargins(0, 0, 0, 0);
        // The layout makes the window the parent of w, so the window deletes it and a test never
        // does.
        box->addWidget(w);
        // The stretch takes the spare part of the 600 px. Without it w could be pulled taller than
        // its content and the height checks would mean nothing.
        box->addStretch(1);
        m_host->resize(width, 600);
        m_host->show();
        // Layout and show events are delivered here. Before this the widget may still have its
        // default geometry.
        QCoreApplication::processEvents();
        return w;
    }

    std::unique_ptr<QWidget> m_host;
    bool m_wasLight = false;
};

} // namespace

TEST_F(CardsAndRows, KeyValueWithoutLabelOrCaptionStartsAtTheNumberAndAddsNoGap)
{
    // Both optional texts are empty, so no widgets are made for them, and the height check below
    // shows that their gaps are gone too.
    auto *bare = host(new KeyValue({.label = text({}), .value = text(QStringLiteral("87%")), .caption = text({})}));
    EXPECT_EQ(bare->label(), nullptr);
    EXPECT_EQ(bare->caption(), nullptr);
    EXPECT_EQ(bare->valueText()->y(), 0) << "the number is the first thing";
    EXPECT_EQ(bare->height(), bare->valueText()->height());

    auto *full = host(new KeyValue({.label = text(QStringLiteral("Aproveitamento")),
                                    .value = text(QStringLiteral("87%")),
                                    .caption = text(QStringLiteral("12 guerras"))}));
    ASSERT_NE(full->label(), nullptr);
    ASSERT_NE(full->caption(), nullptr);
    EXPECT_EQ(full->valueText()->y(), full->label()->height() + 4);
    // QRect::bottom() is the last row inside the rectangle, hence the + 1 before the 8-px gap. A
    // number at y 20 that is 30 high has bottom 49, and the caption starts at 58.
    EXPECT_EQ(full->caption()->y(), full->valueText()->geometry().bottom() + 1 + 8);
}

TEST_F(CardsAndRows, KeyValueShrinksAWideNumberToFitAndNeverGrowsIt)
{
    // Thirteen digits at size 40 cannot fit in 120 px, so the scale has to fall below 1.
    auto *kv = host(new KeyValue({.label = text({}), .value = text(QStringLiteral("1234567890123")), .size = 40}), 120);
    EXPECT_LE(kv->valueText()->width(), 120);
    EXPECT_LT(kv->valueText()->fitScale(), 1.0) << "shrunk, not wrapped or cut";
    EXPECT_GT(kv->valueText()->fitScale(), 0.0);

    // One digit in 320 px has plenty of room. The scale must stay exactly 1, since fitting may
    // reduce a number but not enlarge it.
    auto *small = host(new KeyValue({.label = text({}), .value = text(QStringLiteral("7")), .size = 28}), 320);
    EXPECT_EQ(small->valueText()->fitScale(), 1.0);
}

TEST_F(CardsAndRows, ValueRowNarrowShrinksTheLabelOnOneLineOtherwiseItWrapsToTwoAndElides)
{
    auto *narrow = host(new ValueRow({.label = text(kLong), .value = text(QStringLiteral("12")), .narrow = true}), 260);
    ASSERT_NE(narrow->narrowLabel(), nullptr);
    EXPECT_EQ(narrow->label(), nullptr);
    EXPECT_LT(narrow->narrowLabel()->fitScale(), 1.0);
    // Copied out as an int because the next host() call deletes this row.
    const int oneLine = narrow->narrowLabel()->height();

    auto *wrapping = host(new ValueRow({.label = text(kLong), .value = text(QStringLiteral("12"))}), 260);
    ASSERT_NE(wrapping->label(), nullptr);
    const int twoLines = wrapping->label()->height();
    // The two bounds bracket a height of two lines at one and a half and two and a half times the
    // single line. If that line is 20 px high, the wrapped label must lie strictly between 30 and
    // 50.
    EXPECT_GT(twoLines, oneLine * 3 / 2) << "a second line";
    EXPECT_LT(twoLines, oneLine * 5 / 2) << "never a third";
}

TEST_F(CardsAndRows, RowsWithoutATapShowNoChevronAndIgnoreClicks)
{
    int taps = 0;
    auto *inert = host(new ValueRow({.label = text(QStringLiteral("Guerras")), .value = text(QStringLiteral("12"))}));
    EXPECT_EQ(inert->chevron(), nullptr);
    EXPECT_FALSE(inert->isTappable());
    // The click lands in the middle of the row, where a tappable row would react, and must leave
    // no ink behind.
    QTest::mouseClick(inert, Qt::LeftButton, {}, inert->rect().center());
    EXPECT_EQ(inert->inkOpacity(), 0);

    auto *tappable = host(new ValueRow(
        {.label = text(QStringLiteral("Guerras")), .value = text(QStringLiteral("12")), .onTap = [&] { ++taps; }}));
    ASSERT_NE(tappable->chevron(), nullptr);
    // Press and release are sent separately so that the ink can be read while the button is down.
    QTest::mousePress(tappable, Qt::LeftButton, {}, tappable->rect().center());
    EXPECT_EQ(tappable->inkOpacity(), 1) << "the ink covers the row while pressed";
    QTest::mouseRelease(tappable, Qt::LeftButton, {}, tappable->rect().center());
    EXPECT_EQ(taps, 1);

    // A press that leaves the row before the release is no tap.
    QTest::mousePress(tappable, Qt::LeftButton, {}, tappable->rect().center());
    // A move during a drag: no button changed, but the left one is still held. The position is
    // outside the row, which must cancel the press, so the release that follows leaves taps at 1.
    QMouseEvent move(QEvent::MouseMove, QPointF(-20, -20), QPointF(-20, -20), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(tappable, &move);
    QTest::mouseRelease(tappable, Qt::LeftButton, {}, QPoint(-20, -20));
    EXPECT_EQ(taps, 1);
}

TEST_F(CardsAndRows, ValueRowTrailingBoxIsAtLeast46Wide)
{
    // At 8 px the dot is much narrower than the minimum, so the width measured below comes from
    // the box around it and not from its content.
    auto *dot = new QWidget;
    dot->setFixedSize(8, 8);
    auto *row = host(new ValueRow({.label = text(QStringLiteral("A")), .value = text(QStringLiteral("1")),
                                   .trailing = dot}));
    EXPECT_GE(dot->parentWidget()->width(), ValueRow::kTrailingMinWidth);
    // right() is the last column inside the rectangle, so a box that ends flush with a 320-px row
    // has right 319.
    EXPECT_EQ(dot->parentWidget()->geometry().right(), row->width() - 1) << "right-aligned at the row's end";
}

TEST_F(CardsAndRows, CardHeaderGivenLeadingAndIconShowsOnlyLeading)
{
    auto *leading = new QWidget;
    leading->setFixedSize(24, 24);
    auto *both = host(new CardHeader({.icon = QStringLiteral("bolt_rounded"), .leading = leading,
                                      .title = text(QStringLiteral("Desempenho")), .chevron = true}));
    EXPECT_EQ(both->iconView(), nullptr);
    // The header adopts the leading widget as its direct child, so it is deleted with the header.
    EXPECT_EQ(leading->parentWidget(), both);
    EXPECT_NE(both->chevronView(), nullptr);

    auto *iconOnly = host(new CardHeader({.icon = QStringLiteral("bolt_rounded"), .title = text(QStringLiteral("X"))}));
    ASSERT_NE(iconOnly->iconView(), nullptr);
    EXPECT_EQ(iconOnly->chevronView(), nullptr);
    // With an icon the title starts 10 px after the icon's right edge.
    EXPECT_EQ(iconOnly->titleLabel()->x(), iconOnly->iconView()->width() + 10);
}

TEST_F(CardsAndRows, LockedTileShowsOneLockAndStaysTappable)
{
    int taps = 0;
    // The last argument locks the tile. Its own icon is already a lock here, so a second one would
    // be a repeat.
    auto *lockIcon = host(new ExploreTile(QStringLiteral("lock_outline_rounded"), text(QStringLiteral("Táticas")),
                                          [&] { ++taps; }, true));
    EXPECT_EQ(lockIcon->lockView(), nullptr) << "the tile's own icon is the lock";
    auto *locked = host(new ExploreTile(QStringLiteral("insights_rounded"), text(QStringLiteral("Táticas")),
                                        [&] { ++taps; }, true));
    EXPECT_NE(locked->lockView(), nullptr);
    EXPECT_GE(locked->height(), ExploreTile::kMinHeight);
    // A locked tile still reports its tap. The first tile shares the counter but is never clicked,
    // so the total is 1.
    QTest::mouseClick(locked, Qt::LeftButton, {}, locked->rect().center());
    EXPECT_EQ(taps, 1);
    auto *open = host(new ExploreTile(QStringLiteral("insights_rounded"), text(QStringLiteral("Táticas")), [] {}));
    EXPECT_EQ(open->lockView(), nullptr);
}

TEST_F(CardsAndRows, TileTitlesWrapAtSpacesAndShrinkAWordTooWideRatherThanBreakIt)
{
    // Three tiles in a row of a 360-px screen (16 px at the sides, 12 between), and on a wide one.
    const QStringList titles = {QStringLiteral("Bloqueado"), QStringLiteral("Locked"),
                                QStringLiteral("Análise visual"), QStringLiteral("Análisis visual"),
                                QStringLiteral("Visual analytics"), QStringLiteral("Táticas"),
                                QStringLiteral("Desbloqueado")};
    // 328 is 360 less 16 on both sides. Two 12-px gaps leave (328 - 24) / 3, about 101 px a tile.
    // The row of 968 gives about 314.
    for (const int rowWidth : {328, 968}) {
        for (const QString &title : titles) {
            SCOPED_TRACE(title.toStdString() + " in a row of " + std::to_string(rowWidth));
            // Built by hand because host() takes a single widget. The window still goes into
            // m_host, so the next round or TearDown frees it.
            m_host = std::make_unique<QWidget>();
            auto *row = new QHBoxLayout(m_host.get());
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(12);
            // Ends up at the last of the three tiles. They share title and stretch, so any of them
            // would serve for the measurements.
            ExploreTile *tile = nullptr;
            for (int i = 0; i < 3; ++i) {
                tile = new ExploreTile(QStringLiteral("insights_rounded"), text(title), [] {});
                row->addWidget(tile, 1);
            }
            m_host->resize(rowWidth, 300);
            m_host->show();
            QCoreApplication::processEvents();
            WordFitText *label = tile->titleView();
            ASSERT_NE(label, nullptr);
            const int width = label->width();
            const QStringList words = title.split(QLatin1Char(' '));
            const QStringList lines = label->linesAt(width);
            // Every line is whole words: joined again they give the title, and no line is a piece.
            EXPECT_EQ(lines.join(QLatin1Char(' ')), title);
            for (const QString &line : lines)
                for (const QString &piece : line.split(QLatin1Char(' ')))
                    EXPECT_TRUE(words.contains(piece)) << piece.toStdString() << " is not a word of the title";
            // Breaks fall only at spaces, so a title of two words can take two lines at most and a
            // single word stays on one.
            EXPECT_LE(lines.size(), words.size());
            // The widest word fits at the scale it is drawn with; a word that fits keeps full size.
            qreal widest = 0;
            // The words are measured at full size with a style that has to match the one the tile
            // draws its title in, otherwise the scale checks below compare different widths.
            for (const QString &w : words)
                widest = std::max(widest, measureText(Hub::body(16, Hub::text(), 800, 1.25), w).width());
            // Half a pixel is allowed for rounding. A word 120 px wide in an 80-px label needs a
            // scale of about 0.67.
            EXPECT_LE(widest * label->fitScale(), width + 0.5);
            if (widest <= width)
                EXPECT_EQ(label->fitScale(), 1);
            // The label gets at least the height its wrapped lines need at this width, so the last
            // line is not cut off.
            EXPECT_GE(label->height(), label->heightForWidth(width));
            EXPECT_LE(label->geometry().bottom(), tile->height() - 18) << "the title stays inside the padding";
        }
    }
    // The narrow tile's "Bloqueado" is the case that broke: it shrinks, on one line.
    auto *narrow = host(new ExploreTile(QStringLiteral("lock_outline_rounded"), text(QStringLiteral("Bloqueado")),
                                        [] {}, true),
                        101);
    // 101 px is the tile width worked out for the narrow row above.
    EXPECT_LT(narrow->titleView()->fitScale(), 1);
    EXPECT_EQ(narrow->titleView()->linesAt(narrow->titleView()->width()), QStringList{QStringLiteral("Bloqueado")});
}

TEST_F(CardsAndRows, SectionHeaderMarkedFirstHasNoGapAbove)
{
    auto *first = host(new SectionHeader(text(QStringLiteral("Guerras")), nullptr, true));
    EXPECT_EQ(first->titleLabel()->y(), 0);
    auto *later = host(new SectionHeader(text(QStringLiteral("Guerras"))));
    EXPECT_EQ(later->titleLabel()->y(), SectionHeader::kSpaceAbove);
    // The space left under the title. With a height of 50 and a title bottom of 37, the rows 38 to
    // 49 are free, which makes 12.
    EXPECT_EQ(later->height() - later->titleLabel()->geometry().bottom() - 1, SectionHeader::kSpaceBelow);
}

TEST_F(CardsAndRows, AppCardPaintsTheSurfaceWithRoundedCornersAndTapsThroughItsChild)
{
    for (bool light : {true, false}) {
        PaletteFlag::setLight(light);
        // The flag is changed before the signal goes out, so whatever listens reads the new
        // palette.
        emit UiEvents::instance().paletteChanged();
        // Starts again at 0 for each palette, so the check at the end counts one click.
        int taps = 0;
        auto *label = new TextLabel(text(QStringLiteral("Conteúdo")), []() -> const TextStyle & {
            return Hub::body(14);
        });
        auto *card = host(new AppCard(label, components::contentCardPadding(), [&] { ++taps; }));
        // The child's corner shows the card's padding: 20 px from the left and 18 from the top.
        EXPECT_EQ(label->geometry().topLeft(), QPoint(20, 18));
        const QImage img = card->grab().toImage();
        // Row 4 at mid-width is inside the card but above the text, which starts at row 18, so the
        // pixel is plain surface. The pixel at (1, 1) falls outside the corner's arc.
        EXPECT_EQ(img.pixelColor(img.width() / 2, 4).rgb(), Hub::surface().rgb());
        EXPECT_NE(img.pixelColor(1, 1).rgb(), Hub::surface().rgb()) << "the corner is cut";
        // The click goes to the label itself. It counts only if the label lets mouse events
        // through to the card.
        QTest::mouseClick(label, Qt::LeftButton, {}, label->rect().center());
        EXPECT_EQ(taps, 1) << "a click on the child is a tap on the card";
    }
}

TEST_F(CardsAndRows, ListRowDropsAnEmptySubtitleAndDrawsItsDivider)
{
    PaletteFlag::setLight(true);
    auto *row = host(new ListRow({.title = text(QStringLiteral("Clã Norte")), .subtitle = text({}), .divider = true}));
    EXPECT_EQ(row->subtitle(), nullptr);
    const QImage img = row->grab().toImage();
    // The divider runs along the top edge, so it is read in row 0, a little in from the left.
    EXPECT_EQ(img.pixelColor(10, 0).rgb(), Hub::outline().rgb());
    auto *two = host(new ListRow({.title = text(QStringLiteral("Clã Norte")), .subtitle = text(kLong + kLong)}), 200);
    ASSERT_NE(two->subtitle(), nullptr);
    // The subtitle follows 2 px below the title, with + 1 again because bottom() is still inside
    // the title.
    EXPECT_EQ(two->subtitle()->y(), two->title()->geometry().bottom() + 1 + 2);
}

} // namespace cards_and_rows_test
