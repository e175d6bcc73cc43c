// The ranked pieces drawn from the weekly overview fixture in both themes and the three languages:
// the trophy chart in a card (dragged pins) and zoomed in the fullscreen body (tapped pin), the
// battle charts with readouts, the army widgets and the shared pieces. With VELLORAN_SHOT_DIR set
// the pictures are written there for review.

#include "core/json/json_document.h"
#include "core/l10n.h"
#include "core/time/clock.h"
#include "data/ranked/ranked_overview.h"
#include "support/fixture_files.h"
#include "ui/design/app_palette.h"
#include "ui/design/hub.h"
#include "ui/design/motion.h"
#include "ui/ranked/army_change_list.h"
#include "ui/ranked/battle_charts.h"
#include "ui/ranked/battles_card.h"
#include "ui/ranked/history_card.h"
#include "ui/ranked/rank_widgets.h"
#include "ui/ranked/ranked_chart_logic.h"
#include "services/ranked/ranked_group_logic.h"
#include "ui/ranked/ranked_group_panel.h"
#include "ui/ranked/ranked_shared.h"
#include "ui/ranked/trophy_line_chart.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <optional>

namespace ranked_pictures_test {

namespace {

using namespace ranked_league_screen;

// A document that does not parse, or that fromJson rejects, comes back as a default-constructed
// overview rather than as a failure. A caller therefore has to check that it holds data, as the
// first test does with its days.
RankedOverview weekly()
{
    QFile f(testsupport::fixturePath(QStringLiteral("ranked/golden_legend2.json")));
    f.open(QIODevice::ReadOnly);
    const auto doc = json::Document::parse(f.readAll().toStdString());
    return doc ? RankedOverview::fromJson(doc->root()).value_or(RankedOverview{}) : RankedOverview{};
}

// A page in bg that the pieces are laid into.
class Page : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), Hub::bg()); }
};

// Builds the chart's input in a fixed order: the curve is series 0, the projection series 1 and
// the made-up rival series 2. The fullscreen test taps a point of series 0, so the curve has to
// stay first.
TrophyChartData chartOf(const RankedOverview &o, bool interactive)
{
    const RankedSeason &s = o.current;
    TrophyChartData d;
    d.days = s.cycle.days;
    d.interactive = interactive;
    // Both series carry the same name and colour. Only the last flag tells the projection from the
    // curve.
    d.series = {ChartSeries{o.name, Hub::accent(), curvePoints(s, o.fetchedAt), false},
                ChartSeries{o.name, Hub::accent(), projectionPoints(s, o.fetchedAt), true}};
    // The rival is derived from the real curve, so it has the same days whatever the fixture
    // holds. It starts 60 below at day 0 and gains 25 a day: level at day 2.4, 40 above at day 4.
    // The two lines therefore cross when the curve runs past that day.
    ChartSeries rival{QStringLiteral("Rival"), QColor(0xFF2563EB), {}, false};
    for (const ChartPoint &p : curvePoints(s, o.fetchedAt))
        rival.points.append(ChartPoint{p.x, p.y - 60 + qint64(p.x * 25)});
    d.series.append(rival);
    // A season may lack either cut, and then no line is added for it. tr is called here, not in a
    // callback as for the card titles, so the language has to be set before the data is built.
    if (s.promotion)
        d.cuts.append(ChartCut{s.promotion->cutTrophies, L10n::tr("Subida", "Promotion", "Ascenso"), Hub::good()});
    if (s.demotion)
        d.cuts.append(ChartCut{s.demotion->cutTrophies, L10n::tr("Queda", "Demotion", "Descenso"), Hub::bad()});
    return d;
}

// Lets the page settle, grabs it and returns the picture for pixel checks. The file is an optional
// extra: with the variable unset, dir is empty and nothing is written.
QImage shoot(QWidget &page, const QString &name)
{
    // Handling one event can post another, such as a layout request that ends in a repaint, so a
    // single round could grab a half-settled page.
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    // The grabbed image has the screen's pixel ratio, so it can hold more pixels than the widget
    // has units. shows() converts for that.
    const QImage image = page.grab().toImage();
    const QString dir = qEnvironmentVariable("VELLORAN_SHOT_DIR");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        image.save(QDir(dir).filePath(name + QStringLiteral(".png")));
    }
    return image;
}

// Whether some pixel of the image's region is close to the colour.
bool shows(const QImage &image, const QRect &region, const QColor &colour)
{
    // The region is in widget units and the image in device pixels. At a ratio of 2, x = 10 reads
    // pixel 20, so one pixel is sampled per unit. The region has to lie within the image.
    const qreal dpr = image.devicePixelRatio();
    for (int y = region.top(); y <= region.bottom(); y += 1) {
        for (int x = region.left(); x <= region.right(); x += 1) {
            const QColor c = image.pixelColor(int(x * dpr), int(y * dpr));
            // Each channel may differ by up to 11, which leaves room for blended edges. Alpha is
            // not compared.
            if (std::abs(c.red() - colour.red()) < 12 && std::abs(c.green() - colour.green()) < 12 &&
                std::abs(c.blue() - colour.blue()) < 12)
                return true;
        }
    }
    return false;
}

// The parameter is a pair: true for the dark theme, then the language code. SetUp turns it into
// global overrides, so the test bodies read theme and language only through the widgets and
// suffix().
class RankedPictures : public ::testing::TestWithParam<std::tuple<bool, const char *>> {
protected:
    void SetUp() override
    {
        // The fixtures were taken at noon UTC on 8 October 2025: ages and days read as then.
        m_pin.emplace(m_clock);
        // With reduced motion the pieces jump to their final state, so a picture does not depend
        // on how far an animation has come.
        motion::setReducedOverride(true);
        AppPalette::setPaintOverride(std::get<0>(GetParam()) ? &AppPalette::dark() : &AppPalette::light());
        L10n::setLang(QString::fromLatin1(std::get<1>(GetParam())));
    }
    // The palette, language, motion and clock overrides are global and would leak into the tests
    // that run next in this process.
    void TearDown() override
    {
        AppPalette::setPaintOverride(nullptr);
        L10n::setLang(QStringLiteral("pt"));
        motion::setReducedOverride(std::nullopt);
        m_pin.reset();
    }
    // Gives endings such as "-dark-en", which keep the six runs of a test from overwriting each
    // other's pictures.
    QString suffix() const
    {
        return QStringLiteral("-%1-%2").arg(std::get<0>(GetParam()) ? QStringLiteral("dark") : QStringLiteral("light"),
                                           QString::fromLatin1(std::get<1>(GetParam())));
    }

    // Declared before m_pin, which is built from it: members are destroyed in reverse order, so
    // the clock outlives the override.
    ManualClock m_clock{QDateTime::fromString(QStringLiteral("2025-10-08T12:00:00Z"), Qt::ISODate)};
    std::optional<ScopedClockOverride> m_pin;
};

} // namespace

// Lays the pieces into one tall page, drives them with mouse events so that pins and readouts are
// visible, then takes one picture and checks a few colours in it.
TEST_P(RankedPictures, ChartsAndArmyWidgetsOfTheWeeklyFixture)
{
    const RankedOverview o = weekly();
    // weekly() reports a failed load only through an empty overview, so this stops the test before
    // it draws charts without data.
    ASSERT_FALSE(o.current.days.isEmpty());
    Page page;
    page.resize(420, 1900);
    auto *column = new QVBoxLayout(&page);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    auto *card = new TrophyLineChart(chartOf(o, false));
    // The empty lambda is a maximize callback that does nothing. Its presence is what makes the
    // card show its tool buttons.
    column->addWidget(new Card({[] { return L10n::tr("Desempenho", "Performance", "Rendimiento"); },
                                [] { return QStringLiteral("Legend II"); }, card, [] {}, {}, false, false,
                                QStringLiteral("liga-desempenho")}));
    QList<RankedBattle> attacks;
    QList<RankedBattle> defenses;
    // The conditional picks one of the two lists by reference, so append changes the list itself.
    for (const RankedBattle &b : o.battles)
        (b.attack ? attacks : defenses).append(b);
    column->addWidget(new StarsBar(starsOf(attacks), true));
    auto *donut = new StarsDonut(starsOf(defenses), true);
    column->addWidget(donut);
    auto *histogram = new DestructionHistogram(attacks, false);
    column->addWidget(histogram);
    auto *daily = new DailyBattleChart(defenses, true);
    column->addWidget(daily);
    const QList<ArmyChange> changes{{ArmyChangeKind::troop, QStringLiteral("Hog Rider"), 2, true},
                                    {ArmyChangeKind::spell, QStringLiteral("Rage Spell"), -1, true},
                                    {ArmyChangeKind::hero, QStringLiteral("Barbarian King"), 1, false}};
    // This card gets a change list as its details, so toggle() can open it below. The next card
    // has none, which puts both forms in the picture.
    auto *open = new rank_widgets::ArmyRankCard(
        {QStringLiteral("a"), 1, QStringLiteral("Hog Rider + Bowler"), QStringLiteral("12 · 2.4★"), QStringLiteral("31.5"),
         L10n::tr("troféus", "trophies", "trofeos"), 0.8, true, 3},
        new army_change_list::ArmyChangeList(changes));
    column->addWidget(open);
    column->addWidget(new rank_widgets::ArmyRankCard({QStringLiteral("b"), 4, QStringLiteral("Dragon"), QStringLiteral("3"),
                                                      QStringLiteral("12"), QStringLiteral("x"), 0.3, false, 1}));
    column->addWidget(new Pager(0, 3, {}));
    column->addWidget(new RankedPreparingNote);
    column->addStretch(1);
    page.show();
    // The positions used below come from laid-out widgets, so the page has to be on screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    open->toggle();
    // Pins dragged across the card chart; readouts of the bar charts and the donut.
    const TrophyChartLayout l = card->layout();
    QTest::mousePress(card, Qt::LeftButton, {}, l.map(1, l.range.bottom).toPoint());
    QTest::mouseMove(card, l.map(2, l.range.bottom).toPoint());
    QTest::mouseRelease(card, Qt::LeftButton, {}, l.map(2, l.range.bottom).toPoint());
    EXPECT_FALSE(card->pins().isEmpty());
    // Searches from the right edge for bar 3, so the test does not depend on the slot geometry. If
    // no x hits that bar, no readout appears and the last expectation fails.
    for (int x = histogram->width() - 1; x > 0; --x) {
        if (histogram->barAt(QPointF(x, 120)) == 3) {
            QTest::mouseMove(histogram, QPoint(x, 120));
            break;
        }
    }
    // The pointer goes 60 right of and 50 below the centre, about 78 px away from it. No
    // expectation reads the donut, so this only affects the picture.
    QTest::mouseMove(donut, QPoint(donut->width() / 2 + 60, int(StarsDonut::kChartHeight / 2) + 50));
    const QImage image = shoot(page, QStringLiteral("ranked-charts") + suffix());
    // The page is in the theme's background and the curve is drawn in its colour.
    EXPECT_TRUE(shows(image, QRect(2, 2, 4, 4), Hub::bg()));
    EXPECT_TRUE(shows(image, QRect(card->mapTo(&page, QPoint(0, 0)), card->size()), Hub::accent()));
    // The pointer has moved on to the donut by now, so this also shows that the readout outlasts
    // the hover.
    EXPECT_TRUE(histogram->readout().has_value());
}

// Zooms with the wheel first and taps second, so the tap has to find its point on a zoomed chart.
TEST_P(RankedPictures, TheFullscreenChartZoomedAndPinned)
{
    const RankedOverview o = weekly();
    Page page;
    page.resize(1000, 560);
    auto *box = new QVBoxLayout(&page);
    box->setContentsMargins(12, 12, 12, 12);
    auto *chart = new TrophyLineChart(chartOf(o, true));
    box->addWidget(new ExpandedChartBody(
        chart, {new InfoLine(QStringLiteral("info_outline"),
                             [] { return L10n::tr("Projeção", "Projection", "Proyección"); }),
                new Empty([] { return L10n::tr("Nada para mostrar.", "Nothing to show.", "Nada que mostrar."); })}));
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    QApplication::processEvents();
    const QPointF mid(chart->width() / 2.0, chart->height() / 2.0);
    // An angle delta of 120 is one notch of an ordinary wheel. The event is built by hand and sent
    // straight to the chart.
    QWheelEvent wheel(mid, chart->mapToGlobal(mid), {}, {0, 120}, Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(chart, &wheel);
    // value() returns a copy, whose life the reference extends, and gives a default point when the
    // curve has fewer than three.
    const ChartPoint &pt = chart->data().series[0].points.value(2);
    QTest::mouseClick(chart, Qt::LeftButton, {}, chart->layout().map(pt.x, double(pt.y)).toPoint());
    // The button is visible only while the chart is zoomed, so this proves that the wheel event
    // took effect.
    EXPECT_TRUE(chart->resetButton()->isVisible());
    EXPECT_FALSE(chart->pins().isEmpty());
    shoot(page, QStringLiteral("ranked-fullscreen") + suffix());
}

namespace {

// Unlike weekly(), this returns nothing when the file cannot be opened or parsed, so the caller
// can stop and name the fixture.
std::optional<RankedOverview> overviewOf(const char *name)
{
    QFile f(testsupport::fixturePath(QStringLiteral("ranked/%1").arg(QString::fromLatin1(name))));
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const auto doc = json::Document::parse(f.readAll().toStdString());
    return doc ? RankedOverview::fromJson(doc->root()) : std::nullopt;
}

} // namespace

// The group panel (end of season), the battles cards and the history card (first entry open) of the
// weekly, preparing and Legend I fixtures at 360, 960 and 1240 px.
TEST_P(RankedPictures, TheRankedCardsOfTheThreeFixturesAtThreeWidths)
{
    // Three fixtures at three widths, run for six parameter pairs, make 54 pictures. Each round
    // builds its own page, so no state carries over from one width to the next.
    for (const char *name : {"golden_legend2.json", "golden_legend3_preparing.json", "golden_legend1.json"}) {
        const std::optional<RankedOverview> o = overviewOf(name);
        ASSERT_TRUE(o) << name;
        for (const int width : {360, 960, 1240}) {
            SCOPED_TRACE(std::string(name) + " " + std::to_string(width));
            Page page;
            auto *column = new QVBoxLayout(&page);
            column->setContentsMargins(16, 16, 16, 16);
            column->setSpacing(12);
            ranked_group::Inputs in = ranked_group::inputsOf(*o);
            RankedGroupPanel *panel = nullptr;
            // A fixture without standings gets no panel. The pointer then stays null and the row
            // checks below are skipped.
            if (!in.standings.isEmpty()) {
                panel = new RankedGroupPanel(in, [](const QString &) {});
                panel->setAtEnd(true);
                column->addWidget(panel);
            }
            const QList<RankedBattle> battles = o->battlesOf(o->current);
            column->addWidget(new BattlesCard(battles, false));
            column->addWidget(new BattlesCard(battles, true));
            auto *history = new HistoryCard(o->history, o->battles, false);
            // first() needs a non-empty list, so a fixture without history leaves the card closed.
            if (!o->history.isEmpty())
                history->toggle(o->history.first().leagueSeasonId);
            column->addWidget(history);
            column->addStretch(1);
            // As a scroll area would give it: the height for the width, never below the minimum.
            page.resize(width, std::max(column->heightForWidth(width), column->totalMinimumSize().height()));
            page.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
            // Labels that wrap ask their layouts again: let every pending layout run.
            for (int i = 0; i < 4; ++i)
                QApplication::processEvents();
            // The first height was computed before the page was shown. Wrapping may have changed
            // what the column needs, so the height is taken again before the picture.
            page.resize(width, std::max(column->heightForWidth(width), column->totalMinimumSize().height()));
            QApplication::processEvents();
            if (panel) {
                // Every row keeps its value inside the list.
                const GroupStandingsList *list = panel->list();
                EXPECT_EQ(list->rows().size(), in.standings.size());
                EXPECT_LE(list->rowRect(0).right(), list->width());
            }
            // Keeps the part before the first dot, which gives names such as
            // "ranked-cards-golden_legend2-360-dark-pt.png".
            const QString base = QString::fromLatin1(name).section(QLatin1Char('.'), 0, 0);
            shoot(page, QStringLiteral("ranked-cards-%1-%2").arg(base).arg(width) + suffix());
        }
    }
}

// Combine pairs both values of the bool with the three languages, so each TEST_P above runs six
// times.
INSTANTIATE_TEST_SUITE_P(ThemesAndLanguages, RankedPictures,
                         ::testing::Combine(::testing::Bool(), ::testing::Values("pt", "en", "es")));

} // namespace ranked_pictures_test
