// The star conversion and army comfort cards: their groups, axes, labels and tooltips, the toggle
// and a hover with the real mouse; the download of every tactical chart card and the fullscreen
// copies, which start with their own switches and highlights reset; and the pair rule at 720 px.

#include "core/l10n.h"
#include "support/await_task.h"
#include "ui/capture/card_maximize_button.h"
#include "ui/capture/file_share.h"
#include "ui/capture/fullscreen_widget_screen.h"
#include "ui/charts/segment_bar_chart.h"
#include "ui/design/animation.h"
#include "ui/design/hub.h"
#include "ui/design/motion.h"
#include "ui/nav/overlay_host.h"
#include "ui/tactical/sankey_flow_card.h"
#include "ui/tactical/tactical_analytics_section.h"
#include "ui/tactical/tactical_bar_cards.h"
#include "ui/tactical/tactical_efficiency_matrix_card.h"
#include "ui/widgets/text_label.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTest>

namespace tactical_bar_cards_test {

namespace {

using testsupport::spinUntil;

// Takes the place of the share target: it keeps each file it is handed and reports it as saved, so
// a test can read the name, type and bytes of a download without any dialog.
class KeptShare : public FileShare {
public:
    QList<File> files;
    QCoro::Task<Outcome> share(QWidget *, File file, std::optional<QRect>) override
    {
        files.append(std::move(file));
        co_return Outcome::saved;
    }
};

// Both settings are global and outlive a test. Reduced motion is forced on while a test runs, and
// TearDown removes the override with nullopt instead of forcing it off.
class TacticalBarCardsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        L10n::setLang(QStringLiteral("en"));
        motion::setReducedOverride(true);
    }
    void TearDown() override
    {
        L10n::setLang(QStringLiteral("pt"));
        motion::setReducedOverride(std::nullopt);
    }
};

// All records share one war and one player, so groups differ only by army or base. The defaults of
// 80 and 100 reappear in the hover test as "80.0% · 100s".
TacticalAttackRecord rec(const QString &army, const QString &base, qint64 stars, double destruction = 80,
                         qint64 seconds = 100)
{
    TacticalAttackRecord r;
    r.warKey = QStringLiteral("W1");
    r.playerTag = QStringLiteral("#A");
    r.playerName = QStringLiteral("Ana");
    r.army = army;
    r.baseStyle = base;
    r.stars = stars;
    r.destruction = destruction;
    r.durationSeconds = seconds;
    return r;
}

// Reads the first rod from the bottom segment up. A group without rods gives an empty list,
// because value(0) falls back to a default rod.
QList<double> segmentValues(const segment_bars::Group &g)
{
    QList<double> out;
    for (const segment_bars::Segment &s : g.rods.value(0).segments)
        out << s.value;
    return out;
}

TEST_F(TacticalBarCardsTest, StarConversionGroupsAxesAndLabels)
{
    using namespace star_conversion;
    // No records: no bars, an axis of 0..4 with labels every 1.
    const segment_bars::Axis none = axis({});
    EXPECT_EQ(none.top, 4);
    EXPECT_EQ(none.step, 1);
    EXPECT_EQ(segment_bars::ticks(none), (QList<double>{0, 1, 2, 3, 4}));

    // One group of 7: 3 triples, 2 two-star attacks, 2 fails.
    QList<TacticalAttackRecord> seven;
    // One star and zero stars both count as fails, which is how the last two records make the 2 in
    // the group {7, 3, 2, 2}.
    for (qint64 stars : {3, 3, 3, 2, 2, 1, 0})
        seven << rec(QStringLiteral("hybrid"), QStringLiteral("box"), stars);
    const QList<Group> g = groups(seven, false);
    ASSERT_EQ(g.size(), 1);
    EXPECT_EQ(g[0], (Group{QStringLiteral("hybrid"), 7, 3, 2, 2}));
    const segment_bars::Axis a = axis(g);
    EXPECT_EQ(a.top, 9);
    EXPECT_EQ(a.step, 2);
    // Ticks are multiples of the step that do not pass the top: after 8 the next would be 10,
    // above 9, so the top itself has no label.
    EXPECT_EQ(segment_bars::ticks(a), (QList<double>{0, 2, 4, 6, 8}));
    const QList<segment_bars::Group> b = bars(g);
    // Green 0..3, blue 3..5, red 5..7.
    EXPECT_EQ(segmentValues(b[0]), (QList<double>{3, 2, 2}));
    EXPECT_EQ(b[0].rods[0].segments[0].color, Hub::good());
    EXPECT_EQ(b[0].rods[0].segments[1].color, Hub::info());
    EXPECT_EQ(b[0].rods[0].segments[2].color, Hub::bad());
    EXPECT_EQ(tooltipLines(g[0]), (QStringList{QStringLiteral("hybrid (7 atks)"), QStringLiteral("3★: 3 · 2★: 2 · Fails: 2")}));

    // No two-star attack: no blue segment, red follows green.
    const QList<segment_bars::Group> noTwo =
        bars(groups({rec(QStringLiteral("lalo"), QStringLiteral("box"), 3), rec(QStringLiteral("lalo"), QStringLiteral("box"), 0)}, false));
    // An empty outcome is left out of the rod instead of being kept as a zero-height segment. Code
    // that reads segments by index must not take index 1 to be the two-star part; here it is the
    // red one.
    ASSERT_EQ(noTwo[0].rods[0].segments.size(), 2);
    EXPECT_EQ(noTwo[0].rods[0].segments[1].color, Hub::bad());

    // Labels: 12 characters whole, 13 cut to 11 and "…"; the untagged slug forms its own group.
    const struct {
        QString slug;
        QString shown;
    } labels[] = {{QStringLiteral("abcdefghijkl"), QStringLiteral("abcdefghijkl")},
                  {QStringLiteral("abcdefghijklm"), QStringLiteral("abcdefghijk…")},
                  {TacticalAttackRecord::kUnclassified, QStringLiteral("a-classific…")}};
    for (const auto &l : labels)
        EXPECT_EQ(tactical_bars::shortLabel(l.slug), l.shown);
    const QList<Group> withUntagged =
        groups({rec(TacticalAttackRecord::kUnclassified, QStringLiteral("ring"), 2), rec(QStringLiteral("hybrid"), QStringLiteral("ring"), 3),
                rec(TacticalAttackRecord::kUnclassified, QStringLiteral("box"), 1)},
               false);
    // The group keeps the whole slug and only bars() shortens it, so the tooltip can still show
    // the full name. The untagged group comes first because it has two attacks against one.
    EXPECT_EQ(withUntagged[0].label, TacticalAttackRecord::kUnclassified);
    EXPECT_EQ(bars(withUntagged)[0].label, QStringLiteral("a-classific…"));
    // By layout: regrouped, re-sorted, and the axis follows the largest group.
    const QList<Group> byBase = groups({rec(QStringLiteral("a"), QStringLiteral("ring"), 3),
                                        rec(QStringLiteral("b"), QStringLiteral("box"), 3),
                                        rec(QStringLiteral("c"), QStringLiteral("box"), 2)},
                                       true);
    // "ring" appears first in the records but has one attack, "box" has two, so size decides
    // before order of appearance. The axis for a largest group of 2 stands at 4, the same top as
    // with no records.
    EXPECT_EQ(byBase[0].label, QStringLiteral("box"));
    EXPECT_EQ(axis(byBase).top, 4);

    // Sizes of the fullscreen copy.
    EXPECT_EQ(StarConversionStackedCard::fullscreenWidth(1000, 30), 1680);
    EXPECT_EQ(StarConversionStackedCard::fullscreenWidth(1000, 10), 1000);
    // On the page the card's height is fixed and the size passed in has no effect. In fullscreen,
    // a missing size gives 300.
    EXPECT_EQ(StarConversionStackedCard::chartHeight(false, QSizeF(900, 900)), 220);
    EXPECT_EQ(StarConversionStackedCard::chartHeight(true, std::nullopt), 300);
    EXPECT_EQ(StarConversionStackedCard::chartHeight(true, QSizeF(900, 300)), 200);
    // From 500 px the star chart gets 360 and the comfort chart 400, which is 140 and 100 less.
    // Taking the same off the smaller sizes, 300 and 250, would leave 160 and 150; both stand at
    // 200 instead, the lower limit.
    EXPECT_EQ(StarConversionStackedCard::chartHeight(true, QSizeF(900, 500)), 360);
    EXPECT_EQ(ArmyComfortEfficiencyCard::chartHeight(true, QSizeF(900, 500)), 400);
    EXPECT_EQ(ArmyComfortEfficiencyCard::chartHeight(true, QSizeF(900, 250)), 200);
    EXPECT_EQ(ArmyComfortEfficiencyCard::chartHeight(true, std::nullopt), 300);

    EXPECT_EQ(title(false), QStringLiteral("Star Conversion by Army"));
    L10n::setLang(QStringLiteral("pt"));
    EXPECT_EQ(title(true), QStringLiteral("Conversão de Estrelas por Base"));
    L10n::setLang(QStringLiteral("es"));
    EXPECT_EQ(title(true), QStringLiteral("Conversión de Estrellas por Diseño de Base"));
}

TEST_F(TacticalBarCardsTest, ArmyComfortRowsAxisAndTooltipsInThreeLanguages)
{
    using namespace army_comfort;
    // No records: no bars, the axis still 0..105 with labels 0 to 100.
    EXPECT_TRUE(rows({}).isEmpty());
    EXPECT_EQ(axis().top, 105);
    EXPECT_EQ(segment_bars::ticks(axis()), (QList<double>{0, 20, 40, 60, 80, 100}));

    QList<TacticalAttackRecord> records;
    // Four attacks of 3, 3, 2 and 0 stars; durations 150, 0, 180 and 110 s.
    const qint64 stars[] = {3, 3, 2, 0};
    const qint64 seconds[] = {150, 0, 180, 110};
    // The groups are added with 4, 5 and then 9 attacks, so the expected order, most attacks
    // first, is the reverse of the input.
    for (int i = 0; i < 4; ++i)
        records << rec(QStringLiteral("super-bowler-x"), QStringLiteral("box"), stars[i], 90, seconds[i]);
    for (int i = 0; i < 5; ++i)
        records << rec(QStringLiteral("lalo"), QStringLiteral("box"), 1, 120, 60);
    for (int i = 0; i < 9; ++i)
        records << rec(TacticalAttackRecord::kUnclassified, QStringLiteral("box"), 2, 50, 60);
    const QList<Row> r = rows(records);
    ASSERT_EQ(r.size(), 3);
    // Most attacks first; the untagged slug is a group of its own.
    EXPECT_EQ(r[0].army, TacticalAttackRecord::kUnclassified);
    EXPECT_EQ(r[1].army, QStringLiteral("lalo"));
    // The rate is stars won out of three per attack: 3 + 3 + 2 + 0 = 8 of 12, or 66.7%.
    EXPECT_NEAR(r[2].hitRate, 800.0 / 12, 1e-9);
    // The attack with a duration of 0 counts in the mean: (150 + 0 + 180 + 110) / 4 = 110. Leaving
    // it out would give 440 / 3, about 146.7.
    EXPECT_NEAR(r[2].avgDur, 110, 1e-9);
    const QList<segment_bars::Group> b = bars(r);
    // The bars are clamped to 100; the tooltip keeps the value.
    EXPECT_EQ(b[1].rods[1].segments[0].value, 100);
    EXPECT_EQ(b[2].label, QStringLiteral("super-bowle…"));
    // Rod 0 is star efficiency and rod 1 destruction. The same index, passed to tooltipLines,
    // chooses which of the two the second line describes.
    EXPECT_EQ(b[2].rods[0].width, 14);
    EXPECT_EQ(b[2].rods[1].width, 10);

    const struct {
        const char *lang;
        QString first;
        QString second;
    } langs[] = {{"en", QStringLiteral("Star efficiency: 66.7% · 110s"), QStringLiteral("Destruction: 120.0% · 60s")},
                 {"pt", QStringLiteral("Aproveitamento: 66.7% · 110s"), QStringLiteral("Destruição: 120.0% · 60s")},
                 {"es", QStringLiteral("Aprovechamiento: 66.7% · 110s"), QStringLiteral("Destrucción: 120.0% · 60s")}};
    // The rows were computed once, before the language changes. tooltipLines looks up its words
    // when called, so the same rows give the text of the current language.
    for (const auto &l : langs) {
        L10n::setLang(QString::fromLatin1(l.lang));
        EXPECT_EQ(tooltipLines(r[2], 0), (QStringList{QStringLiteral("super-bowler-x (4 atks)"), l.first})) << l.lang;
        EXPECT_EQ(tooltipLines(r[1], 1).value(1), l.second) << l.lang;
    }
}

TEST_F(TacticalBarCardsTest, TheToggleRegroupsAndTheMouseShowsATooltip)
{
    // By army "hybrid" leads with two attacks; by base "ring" leads with two against one for
    // "box". The first label therefore changes with the grouping and shows that the toggle took
    // effect.
    QList<TacticalAttackRecord> records{rec(QStringLiteral("hybrid"), QStringLiteral("box"), 3),
                                        rec(QStringLiteral("hybrid"), QStringLiteral("ring"), 2),
                                        rec(QStringLiteral("lalo"), QStringLiteral("ring"), 0)};
    StarConversionStackedCard card(records);
    card.resize(600, card.sizeHint().height());
    card.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));
    // The label is looked up again at each call, so the text read is the one shown after a
    // regrouping, and no pointer to an older label is kept.
    auto title = [&card] { return card.findChild<TextLabel *>(QStringLiteral("star_conversion_title"))->text(); };
    EXPECT_EQ(title(), QStringLiteral("Star Conversion by Army"));
    EXPECT_EQ(card.chart()->groups()[0].label, QStringLiteral("hybrid"));

    // The header keeps 76 px clear of the right edge for the corner buttons, also when narrow.
    for (int width = 300; width <= 700; width += 10) {
        card.resize(width, card.sizeHint().height());
        // A resize may leave layout work in the event queue. It has to run before the toggle's
        // position is read, or the check would measure the previous width.
        QCoreApplication::processEvents();
        QWidget *toggle = card.findChild<QWidget *>(QStringLiteral("star_conversion_toggle"));
        // The point at x = toggle->width() is the toggle's right edge, mapped to the card. At a
        // width of 600 it may lie at 600 - 20 - 76 = 504 at most.
        EXPECT_LE(toggle->mapTo(&card, QPoint(toggle->width(), 0)).x(), width - 20 - 76) << width;
    }
    card.resize(600, card.sizeHint().height());
    TacticalEfficiencyMatrixCard matrix(records);
    matrix.show();
    for (int width = 300; width <= 800; width += 10) {
        matrix.resize(width, matrix.sizeHint().height());
        QCoreApplication::processEvents();
        QWidget *toggle = matrix.findChild<QWidget *>(QStringLiteral("matrix_metric_switch"));
        EXPECT_LE(toggle->mapTo(&matrix, QPoint(toggle->width(), 0)).x(), width - 20 - 76) << width;
    }
    // The matrix is a top-level window of its own; hiding it leaves only the star card on screen
    // for the mouse steps that follow.
    matrix.hide();
    QWidget *base = card.findChild<QWidget *>(QStringLiteral("star_conversion_base"));
    ASSERT_NE(base, nullptr);
    // The named widget is the option's wrapper. The part that takes clicks and keys is its child
    // "mini_segment", so the events go there.
    QTest::mouseClick(base->findChild<QWidget *>(QStringLiteral("mini_segment")), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_TRUE(card.groupByBase());
    EXPECT_EQ(title(), QStringLiteral("Star Conversion by Base Layout"));
    EXPECT_EQ(card.chart()->groups()[0].label, QStringLiteral("ring"));
    EXPECT_EQ(card.chart()->axis().top, 4);

    // The keyboard: Tab to "Army", Space.
    QWidget *army = card.findChild<QWidget *>(QStringLiteral("star_conversion_army"))->findChild<QWidget *>(QStringLiteral("mini_segment"));
    // Space goes to the segment itself and must do what a click does: switch the grouping from
    // base back to army.
    army->setFocus(Qt::TabFocusReason);
    QTest::keyClick(army, Qt::Key_Space);
    QCoreApplication::processEvents();
    EXPECT_FALSE(card.groupByBase());

    // The pointer over the first bar shows its tooltip.
    SegmentBarChart *chart = card.chart();
    const QRectF plot = segment_bars::plotRect(QSizeF(chart->size()), chart->axis());
    // The target is worked out with the chart's own geometry functions, from its current size,
    // axis and groups, so the test follows a change of margins or bar widths. The two zeros choose
    // group 0 and rod 0.
    const QRectF rod = segment_bars::rodRect(plot, chart->axis(), chart->groups(), 0, 0, 1);
    QTest::mouseMove(chart, rod.center().toPoint());
    ASSERT_TRUE(chart->hovered());
    EXPECT_EQ(chart->hovered()->group, 0);
    const QList<chart_kit::TooltipItem> items = chart->tooltipItems();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].text, QStringLiteral("hybrid (2 atks)"));
    // The tooltip lists an outcome with a count of 0, although the bar has no segment for it.
    EXPECT_EQ(items[1].text, QStringLiteral("3★: 1 · 2★: 1 · Fails: 0"));
    // Off the bars nothing is hovered.
    QTest::mouseMove(chart, QPoint(2, 2));
    EXPECT_FALSE(chart->hovered());

    card.hide();
    ArmyComfortEfficiencyCard comfort(records);
    comfort.resize(600, comfort.sizeHint().height());
    comfort.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&comfort));
    SegmentBarChart *bars = comfort.chart();
    const QRectF p2 = segment_bars::plotRect(QSizeF(bars->size()), bars->axis());
    // Rod 1 is the destruction bar, next to the efficiency bar of the same army. The hover must
    // tell the two apart, since each has its own tooltip text.
    const QPoint at = segment_bars::rodRect(p2, bars->axis(), bars->groups(), 0, 1, 50).center().toPoint();
    QTest::mouseMove(bars, at);
    ASSERT_TRUE(bars->hovered()) << at.x() << "," << at.y() << " in " << bars->width() << "x" << bars->height();
    EXPECT_EQ(bars->hovered()->rod, 1);
    EXPECT_EQ(bars->tooltipItems().value(1).text, QStringLiteral("Destruction: 80.0% · 100s"));
}

// A window with an overlay host, as the app has, for the pages the cards open.
struct HostWindow {
    QWidget window;
    OverlayHost *host;
    HostWindow()
    {
        window.resize(1000, 800);
        host = new OverlayHost(&window);
        host->setGeometry(window.rect());
    }
    FullscreenWidgetScreen *openedPage()
    {
        // The clock is moved on by hand so that the opening transition is over, then the queued
        // events are run, before the page is searched for. The result is null if no page opened,
        // and callers assert on it.
        AnimationDriver::advanceForTesting(1000);
        QCoreApplication::processEvents();
        return window.findChild<FullscreenWidgetScreen *>();
    }
    void closePages()
    {
        // findChildren returns a list of its own, so closing a page does not disturb the loop.
        for (FullscreenWidgetScreen *page : window.findChildren<FullscreenWidgetScreen *>())
            QTest::mouseClick(page->closeButton(), Qt::LeftButton);
        AnimationDriver::advanceForTesting(1000);
        QCoreApplication::processEvents();
        // processEvents does not by itself deliver deferred deletions posted outside a running
        // event loop, so they are sent here. A closed page left in the window could otherwise be
        // found by the next openedPage(). Page and copy pointers taken earlier must not be used
        // after this call.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

// Twelve records spread evenly: four for each army, six for each base, three for each star count.
// Since i % 2 and i % 4 move together, "box" gets only 0 and 2 stars and "ring" only 1 and 3.
QList<TacticalAttackRecord> sample()
{
    QList<TacticalAttackRecord> out;
    const char *armies[] = {"hybrid", "lalo", "super-bowler"};
    const char *bases[] = {"box", "ring"};
    for (int i = 0; i < 12; ++i)
        out << rec(QString::fromLatin1(armies[i % 3]), QString::fromLatin1(bases[i % 2]), i % 4, 60 + i * 3, 90 + i);
    return out;
}

TEST_F(TacticalBarCardsTest, EveryChartCardDownloadsAPictureAndItsFullscreenCopyStartsReset)
{
    // Declared before the window, so it is destroyed after the cards that hand it files. It must
    // be the current share before the first download is clicked.
    KeptShare share;
    FileShare::setCurrent(&share);
    HostWindow w;
    auto *matrix = new TacticalEfficiencyMatrixCard(sample(), false, std::nullopt, &w.window);
    auto *flow = new TacticalSankeyFlowCard(sample(), true, false, std::nullopt, &w.window);
    auto *stars = new StarConversionStackedCard(sample(), false, std::nullopt, &w.window);
    auto *comfort = new ArmyComfortEfficiencyCard(sample(), false, std::nullopt, &w.window);
    int y = 0;
    // The cards overlap, each 10 px lower than the last. That does not matter for the clicks,
    // which are sent directly to a button and not to a place on the screen.
    for (QWidget *card : QList<QWidget *>{matrix, flow, stars, comfort}) {
        card->setGeometry(0, y, 700, card->sizeHint().height());
        y += 10;
    }
    w.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));

    // The download of each card's corner hands over a PNG named "velloran-…".
    const QList<QWidget *> cards{matrix, flow, stars, comfort};
    for (int i = 0; i < cards.size(); ++i) {
        SCOPED_TRACE(cards[i]->objectName().toStdString());
        auto *corner = cards[i]->findChild<CardMaximizeButton *>();
        ASSERT_NE(corner, nullptr);
        ASSERT_NE(corner->downloadButton(), nullptr);
        QTest::mouseClick(corner->downloadButton(), Qt::LeftButton);
        // The picture arrives some time after the click, so the test runs events until it does.
        // Waiting for exactly i + 1 files makes sure that the last one belongs to this card.
        ASSERT_TRUE(spinUntil([&share, i] { return share.files.size() == i + 1; }));
        const FileShare::File &file = share.files.last();
        EXPECT_TRUE(file.name.startsWith(QStringLiteral("velloran-"))) << file.name.toStdString();
        EXPECT_TRUE(file.name.endsWith(QStringLiteral(".png")));
        EXPECT_EQ(file.mimeType, QStringLiteral("image/png"));
        // Decoding the bytes proves that they are a real PNG; the name and type alone would not.
        EXPECT_FALSE(QImage::fromData(file.bytes, "PNG").isNull());
    }
    FileShare::setCurrent(nullptr);

    // Each copy on the fullscreen page starts with its own state, whatever the card shows.
    stars->setGroupByBase(true);
    QTest::mouseClick(stars->corner()->maximizeButton(), Qt::LeftButton);
    FullscreenWidgetScreen *page = w.openedPage();
    ASSERT_NE(page, nullptr);
    auto *starCopy = page->findChild<StarConversionStackedCard *>();
    ASSERT_NE(starCopy, nullptr);
    EXPECT_FALSE(starCopy->groupByBase());
    // The copy has no corner buttons, so it cannot open another fullscreen page from within this
    // one.
    EXPECT_EQ(starCopy->corner(), nullptr);
    // The expected height is computed from the size the page was built for, so it holds for any
    // window size.
    EXPECT_EQ(starCopy->chart()->height(), StarConversionStackedCard::chartHeight(true, QSizeF(page->builtFor())));
    w.closePages();

    QTest::mouseClick(comfort->corner()->maximizeButton(), Qt::LeftButton);
    page = w.openedPage();
    ASSERT_NE(page, nullptr);
    auto *comfortCopy = page->findChild<ArmyComfortEfficiencyCard *>();
    ASSERT_NE(comfortCopy, nullptr);
    EXPECT_EQ(comfortCopy->corner(), nullptr);
    EXPECT_EQ(comfortCopy->findChild<TextLabel *>(QStringLiteral("army_comfort_title")), nullptr) << "no header row";
    w.closePages();

    matrix->setShowDestruction(true);
    QTest::mouseClick(matrix->findChild<CardMaximizeButton *>()->maximizeButton(), Qt::LeftButton);
    page = w.openedPage();
    ASSERT_NE(page, nullptr);
    auto *matrixCopy = page->findChild<TacticalEfficiencyMatrixCard *>();
    ASSERT_NE(matrixCopy, nullptr);
    EXPECT_FALSE(matrixCopy->showDestruction());
    w.closePages();

    // A tap on the middle of the first node in the second column sets a highlight. The assertion
    // after it confirms this; without a highlight on the card, an empty one on the copy would
    // prove nothing.
    flow->handleTap(flow->layout().nodeRects[1].begin()->second.center());
    ASSERT_TRUE(flow->highlight().any());
    QTest::mouseClick(flow->findChild<CardMaximizeButton *>()->maximizeButton(), Qt::LeftButton);
    page = w.openedPage();
    ASSERT_NE(page, nullptr);
    auto *flowCopy = page->findChild<TacticalSankeyFlowCard *>();
    ASSERT_NE(flowCopy, nullptr);
    EXPECT_FALSE(flowCopy->highlight().any());
    w.closePages();
}

// A fixed-height block for the pair.
class Block : public QWidget {
public:
    explicit Block(int h) : m_h(h) {}
    QSize sizeHint() const override { return {100, m_h}; }

private:
    int m_h;
};

TEST_F(TacticalBarCardsTest, ThePairStandsSideBySideFrom720)
{
    EXPECT_TRUE(TacticalCardPairLayout::sideBySide(720));
    // The limit is compared as a fraction, not rounded first: 719.9 still stacks.
    EXPECT_FALSE(TacticalCardPairLayout::sideBySide(719.9));
    QWidget pair;
    auto *layout = new TacticalCardPairLayout(&pair);
    auto *comfort = new Block(200);
    auto *stars = new Block(300);
    layout->addWidget(comfort);
    layout->addWidget(stars);
    layout->setGeometry(QRect(0, 0, 720, layout->heightForWidth(720)));
    EXPECT_EQ(layout->heightForWidth(720), 300);
    // Side by side, each card gets (720 - 12) / 2 = 354 px and the second starts at 354 + 12 =
    // 366. The shorter block is stretched from 200 to 300 so that the two end level.
    EXPECT_EQ(comfort->geometry(), QRect(0, 0, 354, 300)) << "equal widths, the taller height";
    EXPECT_EQ(stars->geometry(), QRect(366, 0, 354, 300));
    layout->setGeometry(QRect(0, 0, 719, layout->heightForWidth(719)));
    // One pixel narrower the cards stack at full width, each with its own height, and the 12 px
    // gap becomes vertical: the second starts at 200 + 12 = 212.
    EXPECT_EQ(layout->heightForWidth(719), 200 + 12 + 300);
    EXPECT_EQ(comfort->geometry(), QRect(0, 0, 719, 200)) << "army comfort first";
    EXPECT_EQ(stars->geometry(), QRect(0, 212, 719, 300));
}

// The chart's own painting, without the widget's clip, so that ink past the edges shows.
class UnclippedChart : public SegmentBarChart {
public:
    using SegmentBarChart::SegmentBarChart;
    void paintInto(QPainter &p, QSizeF size) const { paintLayer(p, size); }
};

// Army names as the cards shorten them: the outer labels are wider than their slots at these
// widths and would pass the chart's edges when centred.
TEST_F(TacticalBarCardsTest, TheOuterGroupLabelsStayInsideTheChart)
{
    const QStringList names{QStringLiteral("a-classific…"), QStringLiteral("super-arche…"),
                            QStringLiteral("yeti-smash"),   QStringLiteral("hybrid"),
                            QStringLiteral("zap-dragons"),  QStringLiteral("electro-tit…"),
                            QStringLiteral("queen-charg…"), QStringLiteral("root-rider-…"),
                            QStringLiteral("dragon-ride…")};
    QList<segment_bars::Group> groups;
    for (const QString &name : names)
        groups << segment_bars::Group{name, {segment_bars::Rod{{{2, Hub::good()}}}}};
    UnclippedChart chart(groups, segment_bars::Axis{}, {});
    // The image is 60 px wider than the chart on each side and the painter is shifted by the same
    // amount, so chart x = 0 lies at image x = 60 and ink past either edge has somewhere to land.
    constexpr int kMargin = 60;
    // Nine groups share the width, so a slot is at most 300 / 9, about 33 px, in the narrowest
    // case and about 67 px in the widest.
    for (const int width : {300, 440, 600}) {
        const QSizeF size(width, 240);
        QImage image(width + 2 * kMargin, 240, QImage::Format_ARGB32_Premultiplied);
        // The image starts fully transparent, so in the count below any pixel with alpha above 0
        // was painted by the chart. Even faint, smoothed edges of a letter count.
        image.fill(Qt::transparent);
        {
            // The inner block ends the painter before the pixels are read.
            QPainter p(&image);
            p.translate(kMargin, 0);
            chart.paintInto(p, size);
        }
        int outside = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if ((x < kMargin || x >= kMargin + width) && qAlpha(image.pixel(x, y)) > 0)
                    ++outside;
        EXPECT_EQ(outside, 0) << width;
        const QList<int> shown = segment_bars::shownLabels(size, segment_bars::Axis{}, groups);
        ASSERT_FALSE(shown.isEmpty()) << width;
        // Dropping the outer label would also leave no ink outside. The first group must therefore
        // still be among the labels shown, which means its text was moved inward and not removed.
        EXPECT_EQ(shown.first(), 0) << width;
    }
}

// The corner buttons keep their own size at the card's top-right corner, 8 px in, at any width and
// after the card is shown (when the capture scope shows the download button).
TEST_F(TacticalBarCardsTest, TheCornerButtonsKeepTheirSizeAtTheTopRight)
{
    HostWindow w;
    auto *stars = new StarConversionStackedCard(sample(), false, std::nullopt, &w.window);
    auto *comfort = new ArmyComfortEfficiencyCard(sample(), false, std::nullopt, &w.window);
    stars->setGeometry(0, 0, 468, stars->sizeHint().height());
    comfort->setGeometry(0, 400, 468, comfort->sizeHint().height());
    w.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
    // The cards are first kept at their starting width, then widened, then made narrower than at
    // the start, so the corner must follow the right edge in both directions.
    for (int width : {468, 900, 380}) {
        for (QWidget *card : QList<QWidget *>{stars, comfort}) {
            SCOPED_TRACE(card->objectName().toStdString() + " " + std::to_string(width));
            card->resize(width, card->height());
            QApplication::processEvents();
            auto *corner = card->findChild<CardMaximizeButton *>();
            ASSERT_NE(corner, nullptr);
            ASSERT_NE(corner->downloadButton(), nullptr);
            ASSERT_NE(corner->maximizeButton(), nullptr);
            EXPECT_TRUE(corner->downloadButton()->isVisible());
            // Each size is compared with the widget's own hint: neither the corner nor its buttons
            // may be stretched or squeezed when the card's width changes.
            EXPECT_EQ(corner->size(), corner->sizeHint());
            EXPECT_EQ(corner->downloadButton()->size(), corner->downloadButton()->sizeHint());
            EXPECT_EQ(corner->maximizeButton()->size(), corner->maximizeButton()->sizeHint());
            const QRect placed(corner->mapTo(card, QPoint()), corner->size());
            // QRect::right() is the last pixel inside the rectangle, one less than the edge, hence
            // the + 1. On a card 468 px wide the corner ends at 460.
            EXPECT_EQ(placed.right() + 1, card->width() - 8);
            EXPECT_EQ(placed.top(), 8);
        }
    }
}

} // namespace

} // namespace tactical_bar_cards_test
