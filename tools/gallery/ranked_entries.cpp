// Gallery entries of the ranked screen's pieces, drawn from the checked-in overview fixtures: the
// trophy line chart in a card and in the fullscreen body (zoomed, pinned, with cut lines and a
// highlight), the star and destruction charts, the daily chart, the army rank cards, medals, share
// bars and change lists, and the shared pieces.
#include "gallery.h"

#include "core/json/json_document.h"
#include "core/l10n.h"
#include "data/ranked/ranked_overview.h"
#include "data/ranked/ranked_screen_logic.h"
#include "ui/design/hub.h"
#include "ui/ranked/army_change_list.h"
#include "ui/ranked/battle_charts.h"
#include "ui/ranked/battle_cards.h"
#include "ui/ranked/battles_card.h"
#include "ui/ranked/header_card.h"
#include "ui/ranked/history_card.h"
#include "ui/ranked/previous_season.h"
#include "ui/ranked/season_chart_card.h"
#include "ui/ranked/rank_widgets.h"
#include "services/ranked/ranked_group_logic.h"
#include "ui/ranked/ranked_group_panel.h"
#include "ui/ranked/ranked_chart_logic.h"
#include "services/ranked/ranked_formats.h"
#include "ui/ranked/ranked_shared.h"
#include "ui/ranked/trophy_line_chart.h"

#include "ui/design/animation.h"
#include "ui/design/motion.h"

#include <QFile>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace gallery {
namespace {

using namespace ranked_league_screen;

constexpr int kPad = 16;

// The fixtures were taken at noon UTC on 8 October 2025.
const bool pinned =
    pinClock(QStringLiteral("ranked_"), QDateTime::fromString(QStringLiteral("2025-10-08T12:00:00Z"), Qt::ISODate));

// Each file is read once and kept for all palettes, languages and widths. The map does not move
// its elements when others are added, so a reference returned earlier stays valid while another
// fixture is loaded; comparedOf depends on that.
const RankedOverview &fixture(const char *name)
{
    static std::map<QString, RankedOverview> cache;
    const QString key = QString::fromLatin1(name);
    auto it = cache.find(key);
    if (it == cache.end()) {
        // VELLORAN_GALLERY_FIXTURES has to be a string literal, since it is joined with the rest
        // of the path at compile time.
        QFile f(QStringLiteral(VELLORAN_GALLERY_FIXTURES "/ranked/") + key);
        f.open(QIODevice::ReadOnly);
        const auto doc = json::Document::parse(f.readAll().toStdString());
        // A document that cannot be parsed, or that fromJson rejects, becomes an empty overview.
        // That result is cached too, so the entry is drawn without data and the run goes on.
        it = cache.emplace(key, doc ? RankedOverview::fromJson(doc->root()).value_or(RankedOverview{}) : RankedOverview{})
                 .first;
    }
    return it->second;
}

QVBoxLayout *column(QWidget *page)
{
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(kPad, kPad, kPad, kPad);
    layout->setSpacing(12);
    return layout;
}

// Keeps the three pointers and translates at each call, so the text follows the language. The
// pointers must outlive the returned function, which string literals do.
TextFn tr(const char *pt, const char *en, const char *es)
{
    return [pt, en, es] { return L10n::tr(pt, en, es); };
}

// The player's curve and projection, three compared curves, and the cuts of the season.
TrophyChartData chartOf(const RankedOverview &o, bool interactive, bool highlight)
{
    const RankedSeason &s = o.current;
    const auto at = o.fetchedAt;
    const QColor me = Hub::accent();
    const QColor others[] = {QColor(0xFF2563EB), QColor(0xFF16A34A), QColor(0xFFDB2777)};
    TrophyChartData d;
    d.days = s.cycle.days;
    d.interactive = interactive;
    d.series.append(ChartSeries{o.name, me, curvePoints(s, at), false});
    // The projection has the name and colour of the curve; only the last flag tells the two series
    // apart.
    d.series.append(ChartSeries{o.name, me, projectionPoints(s, at), true});
    // The rivals are derived from the player's own curve, so they share its days and need no
    // further data. Each lies 40 trophies lower than the one before and is tilted by 9 a day times
    // k - 1. At x = 2 the differences are -40 - 18 = -58, -80 and -120 + 18 = -102, so the three
    // lines are not parallel.
    for (int k = 0; k < 3; ++k) {
        ChartSeries rival{QStringLiteral("Rival %1").arg(k + 1), others[k], {}, false};
        for (const ChartPoint &p : curvePoints(s, at))
            rival.points.append(ChartPoint{p.x, p.y - 40 * (k + 1) + qint64(p.x * 9 * (k - 1))});
        d.series.append(rival);
    }
    // A season may have either cut, both or none; one that is absent adds no line.
    if (s.promotion)
        d.cuts.append(ChartCut{s.promotion->cutTrophies, L10n::tr("Subida", "Promotion", "Ascenso"), Hub::good()});
    if (s.demotion)
        d.cuts.append(ChartCut{s.demotion->cutTrophies, L10n::tr("Queda", "Demotion", "Descenso"), Hub::bad()});
    // The series to highlight is named by its colour, here that of the first rival, so the colours
    // of the series have to differ.
    if (highlight)
        d.highlight = others[0];
    return d;
}

// Wraps a chart in a card with only a title. The title is copied into the function and not
// translated, so these cards read the same in all languages.
QWidget *titled(const QString &title, QWidget *body)
{
    return new Card({[title] { return title; }, {}, body, {}, {}, false, false, {}});
}

const bool trophyCard = add(QStringLiteral("ranked_trophy_chart"), [](const Context &, QWidget *page) {
    QVBoxLayout *layout = column(page);
    for (const char *name : {"golden_legend2.json", "golden_legend1.json"}) {
        const RankedOverview &o = fixture(name);
        auto *chart = new TrophyLineChart(chartOf(o, false, false));
        // The subtitle function copies the overview, so it does not depend on the loop variable
        // after the builder has returned.
        layout->addWidget(new Card({[] { return L10n::tr("Desempenho", "Performance", "Rendimiento"); },
                                    [o] { return ranked_screen_logic::rankedTierName(o.current.leagueTier); }, chart,
                                    [] {}, {}, false, false, QStringLiteral("liga-desempenho")}));
    }
    auto *highlighted = new TrophyLineChart(chartOf(fixture("golden_legend2.json"), false, true));
    highlighted->setObjectName(QStringLiteral("pinned"));
    layout->addWidget(titled(QStringLiteral("Highlight + pins"), highlighted));
    // Data without any series, to show what the chart draws when there is nothing to plot.
    TrophyChartData none;
    layout->addWidget(titled(QStringLiteral("Empty"), new TrophyLineChart(none)));
    layout->addStretch(1);
    return 0;
}, [](QWidget *page) {
    // Drag across the highlighted chart: the pins follow the pointer and stay.
    auto *chart = page->findChild<TrophyLineChart *>(QStringLiteral("pinned"));
    if (!chart)
        return;
    // Here layout() is the chart's own geometry and not a Qt layout. Its map turns a day and a
    // trophy value into pixels; 10 above the lowest value keeps the pointer inside the plot. The
    // drag goes from day 1 to day 2.
    const QPoint a = chart->layout().map(1, chart->layout().range.bottom + 10).toPoint();
    const QPoint b = chart->layout().map(2, chart->layout().range.bottom + 10).toPoint();
    QTest::mousePress(chart, Qt::LeftButton, {}, a);
    QTest::mouseMove(chart, b);
    QTest::mouseRelease(chart, Qt::LeftButton, {}, b);
});

const bool trophyFull = add(QStringLiteral("ranked_trophy_fullscreen"), [](const Context &c, QWidget *page) {
    QVBoxLayout *layout = column(page);
    auto *chart = new TrophyLineChart(chartOf(fixture("golden_legend2.json"), true, false));
    chart->setObjectName(QStringLiteral("full"));
    QList<QWidget *> details{new InfoLine(QStringLiteral("info_outline"),
                                          tr("Projeção com base nos seus dados", "Projection based on your data",
                                             "Proyección según tus datos")),
                             new InfoLine(QStringLiteral("trending_up"),
                                          tr("Toque para fixar os valores", "Tap to pin the values",
                                             "Toca para fijar los valores"))};
    auto *body = new ExpandedChartBody(chart, details);
    // The height is fixed by width, 640 at 360 px and 520 at 1000. With the two margins of the
    // column the page becomes 672 or 552 px high.
    body->setFixedHeight(c.width >= 900 ? 520 : 640);
    layout->addWidget(body);
    return 0;
}, [](QWidget *page) {
    auto *chart = page->findChild<TrophyLineChart *>(QStringLiteral("full"));
    if (!chart)
        return;
    // Two wheel steps about the middle, a pan, then a tap on the curve.
    const QPointF mid(chart->width() / 2.0, chart->height() / 2.0);
    // The event is made by hand and sent straight to the chart. Qt counts 120 for one notch of the
    // wheel, so 240 is two.
    QWheelEvent wheel(mid, chart->mapToGlobal(mid), {}, {0, 240}, Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(chart, &wheel);
    QTest::mousePress(chart, Qt::LeftButton, {}, mid.toPoint());
    QTest::mouseMove(chart, mid.toPoint() + QPoint(60, 0));
    QTest::mouseRelease(chart, Qt::LeftButton, {}, mid.toPoint() + QPoint(60, 0));
    // The position is asked for only now, after the zoom and the pan have changed the mapping; one
    // computed earlier would miss the curve. Series 0 is the player's own curve, and the third
    // point is used only if there is one.
    const auto &series = chart->data().series;
    if (!series.isEmpty() && series[0].points.size() > 2) {
        const ChartPoint &pt = series[0].points[2];
        QTest::mouseClick(chart, Qt::LeftButton, {}, chart->layout().map(pt.x, double(pt.y)).toPoint());
    }
});

const bool battleCharts = add(QStringLiteral("ranked_battle_charts"), [](const Context &, QWidget *page) {
    QVBoxLayout *layout = column(page);
    const RankedOverview &o = fixture("golden_legend2.json");
    QList<RankedBattle> attacks;
    QList<RankedBattle> defenses;
    // Splits all battles of the overview by side, not just those of the current season, so the
    // charts have more to show than the cards built from battlesOf.
    for (const RankedBattle &b : o.battles)
        (b.attack ? attacks : defenses).append(b);
    const auto stars = starsOf(attacks);
    layout->addWidget(titled(QStringLiteral("StarsBar"), new StarsBar(stars, true)));
    layout->addWidget(titled(QStringLiteral("StarsBar (def)"), new StarsBar(starsOf(defenses), false)));
    auto *donut = new StarsDonut(stars, false);
    donut->setObjectName(QStringLiteral("donut"));
    layout->addWidget(titled(QStringLiteral("StarsDonut"), donut));
    auto *histogram = new DestructionHistogram(defenses, true);
    histogram->setObjectName(QStringLiteral("histogram"));
    layout->addWidget(titled(QStringLiteral("DestructionHistogram"), histogram));
    auto *daily = new DailyBattleChart(attacks, false);
    daily->setObjectName(QStringLiteral("daily"));
    layout->addWidget(titled(QStringLiteral("DailyBattleChart"), daily));
    // Four zero counts show the donut without any battle.
    layout->addWidget(titled(QStringLiteral("Empty"), new StarsDonut({0, 0, 0, 0}, true)));
    layout->addStretch(1);
    return 0;
}, [](QWidget *page) {
    // A point 70 px right of the middle and 30 below it, about 76 px away, so that the pointer
    // rests on the ring and not in the hole of the donut.
    if (auto *donut = page->findChild<StarsDonut *>(QStringLiteral("donut")))
        QTest::mouseMove(donut, QPoint(donut->width() / 2 + 70, int(StarsDonut::kChartHeight / 2) + 30));
    if (auto *daily = page->findChild<DailyBattleChart *>(QStringLiteral("daily"))) {
        // Looks for the last bar by going left from the right edge at a height of 150 px, where a
        // result of 0 or more means a hit. The pointer is then put 3 px further left, inside the
        // bar instead of on its edge. If no bar reaches that height, nothing is hovered.
        for (int x = daily->width() - 1; x > 0; --x) {
            if (daily->barAt(QPointF(x, 150)) >= 0) {
                QTest::mouseMove(daily, QPoint(x - 3, 150));
                break;
            }
        }
    }
});

const bool armyWidgets = add(QStringLiteral("ranked_army_widgets"), [](const Context &, QWidget *page) {
    using namespace rank_widgets;
    QVBoxLayout *layout = column(page);
    auto *medals = new QWidget;
    auto *row = new QHBoxLayout(medals);
    row->setContentsMargins(0, 0, 0, 0);
    // The first three ranks, then one, two and three digits, to see whether longer numbers still
    // fit.
    for (const qint64 rank : {1, 2, 3, 4, 12, 128})
        row->addWidget(new RankMedal(rank));
    row->addStretch(1);
    layout->addWidget(medals);
    layout->addWidget(new ShareBar(0.62, Hub::accent()));
    // The changes cover both signs and both values of the last flag, so one list shows the
    // different kinds of row.
    const QList<ArmyChange> changes{{ArmyChangeKind::troop, QStringLiteral("Hog Rider"), 2, true},
                                    {ArmyChangeKind::troop, QStringLiteral("Bowler"), -1, true},
                                    {ArmyChangeKind::spell, QStringLiteral("Rage Spell"), 1, true},
                                    {ArmyChangeKind::hero, QStringLiteral("Rage Vial"), -1, false},
                                    {ArmyChangeKind::hero, QStringLiteral("Barbarian King"), 1, false}};
    layout->addWidget(new army_change_list::ArmyChangeList(changes));
    const RankedOverview &o = fixture("golden_legend2.json");
    int rank = 1;
    // mid gives at most four armies and copes with a shorter list. When there are none the loop
    // does not run, so first() inside it is not called on an empty list.
    for (const RankedArmyUsage &usage : o.attackArmies.mid(0, 4)) {
        // Only the first two cards get details; the others show how a card looks when there is
        // nothing to open.
        QWidget *details = rank <= 2 ? new army_change_list::ArmyChangeList(changes) : nullptr;
        // The share is relative to the first army of the list and not to all attacks: with counts
        // of 30 and 12 the bars stand at 1.0 and 0.4. The lower limit of 1 avoids a division by
        // zero.
        auto *card = new ArmyRankCard({usage.key, qint64(rank), usage.label,
                                       L10n::tr("%1 ataques · %2★ médio", "%1 attacks · %2★ average",
                                                "%1 ataques · %2★ promedio")
                                           .arg(usage.count)
                                           .arg(dec(usage.avgStars)),
                                       dec(usage.avgTrophies), L10n::tr("troféus", "trophies", "trofeos"),
                                       double(usage.count) / std::max<qint64>(1, o.attackArmies.first().count), true, 3},
                                      details);
        card->setObjectName(QStringLiteral("rank%1").arg(rank));
        layout->addWidget(card);
        ++rank;
    }
    // A card with no rank and no details.
    layout->addWidget(new ArmyRankCard({QStringLiteral("x"), std::nullopt, QStringLiteral("Desconhecido"),
                                        QStringLiteral("—"), QStringLiteral("0"), QStringLiteral("x"), 0.2, false, 1}));
    layout->addStretch(1);
    return 0;
}, [](QWidget *page) {
    if (auto *card = page->findChild<rank_widgets::ArmyRankCard *>(QStringLiteral("rank1"))) {
        // Opened in the script rather than in the builder, with 400 ms for the opening to run.
        card->toggle();
        advance(400);
    }
});

const bool sharedPieces = add(QStringLiteral("ranked_shared_pieces"), [](const Context &, QWidget *page) {
    QVBoxLayout *layout = column(page);
    layout->addWidget(new SectionTitle(tr("Temporada atual", "Current season", "Temporada actual"),
                                       [] { return QStringLiteral("06/10 – 13/10 · a very long subtitle that must be "
                                                                  "cut with an ellipsis on one line"); },
                                       QStringLiteral("expand_more")));
    // A default season holds no data, so this is the note as it reads for such a season.
    layout->addWidget(new InfoLine(QStringLiteral("info_outline"),
                                   [] { return ranked_screen_logic::rankedEstimateNote(RankedSeason{}); }));
    layout->addWidget(new Empty(tr("Nada para mostrar.", "Nothing to show.", "Nada que mostrar.")));
    layout->addWidget(new RankedPreparingNote);
    layout->addWidget(new Pager(1, 4, {}));
    auto *error = new ErrorState(QStringLiteral("HTTP 503"), {});
    // Given a height of its own, so that the stretch at the end of the column does not squeeze it
    // to its minimum.
    error->setFixedHeight(240);
    layout->addWidget(error);
    layout->addStretch(1);
    return 0;
});

} // namespace
} // namespace gallery

namespace gallery {
namespace {

using namespace ranked_league_screen;

// The group standings panel of the weekly and the preparing fixtures (Legend I has no group, so the
// screen offers no Group tab there), in the Now view and at the end of season.
void addGroupEntry(const char *entryName, const char *fixtureName, bool atEnd)
{
    // The name of the entry is copied now, but the name of the fixture is kept as a pointer and
    // read when main builds the page. It therefore has to be a string literal or live just as
    // long.
    add(QString::fromLatin1(entryName), [fixtureName, atEnd](const Context &c, QWidget *page) {
        QVBoxLayout *layout = column(page);
        const ranked_group::Inputs in = ranked_group::inputsOf(fixture(fixtureName));
        auto *panel = new RankedGroupPanel(in, [](const QString &) {});
        // Switched before the height is measured below, since the two views need not be equally
        // high.
        if (atEnd)
            panel->setAtEnd(true);
        layout->addWidget(panel);
        layout->addStretch(1);
        // heightForWidth gives -1 if nothing in the layout depends on the width, and then the
        // minimum height is used. A positive result also means that main does not measure the page
        // again.
        return std::max(layout->heightForWidth(c.width), layout->totalMinimumSize().height());
    });
}

// The function is called on the spot while static variables are initialised, so that several
// entries can be registered through one constant.
const bool groupEntries = [] {
    addGroupEntry("ranked_group_weekly_now", "golden_legend2.json", false);
    addGroupEntry("ranked_group_weekly_end", "golden_legend2.json", true);
    addGroupEntry("ranked_group_preparing", "golden_legend3_preparing.json", false);
    return true;
}();

} // namespace
} // namespace gallery

namespace gallery {
namespace {

using namespace ranked_league_screen;

// The battles cards (attacks and defences) and the history card of the three fixtures; the first
// history entry is opened.
void addBattlesAndHistory(const char *entryName, const char *fixtureName)
{
    add(QString::fromLatin1(entryName), [fixtureName](const Context &c, QWidget *page) {
        QVBoxLayout *layout = column(page);
        const RankedOverview &o = fixture(fixtureName);
        // The two cards show only battles of the current season, while the history card below gets
        // all of them, because its entries belong to earlier seasons.
        const QList<RankedBattle> battles = o.battlesOf(o.current);
        layout->addWidget(new BattlesCard(battles, false));
        layout->addWidget(new BattlesCard(battles, true));
        auto *history = new HistoryCard(o.history, o.battles, false);
        if (!o.history.isEmpty()) {
            // Opened at once: the picture shows the entry open, not the first frame of its opening.
            motion::setReducedOverride(true);
            history->toggle(o.history.first().leagueSeasonId);
            // The override is global: if it stayed on, entries rendered later in the same run
            // would also skip their animations.
            motion::setReducedOverride(std::nullopt);
        }
        layout->addWidget(history);
        layout->addStretch(1);
        // Measured after the history entry was opened, so the page has room for its content.
        return std::max(layout->heightForWidth(c.width), layout->totalMinimumSize().height());
    });
}

// The same cards for each of the three fixtures, so that a change to the builder shows in all of
// them.
const bool cardEntries = [] {
    addBattlesAndHistory("ranked_cards_weekly", "golden_legend2.json");
    addBattlesAndHistory("ranked_cards_preparing", "golden_legend3_preparing.json");
    addBattlesAndHistory("ranked_cards_legend1", "golden_legend1.json");
    return true;
}();

} // namespace
} // namespace gallery

namespace gallery {
namespace {

using namespace ranked_league_screen;

// The page grown to what its content takes once shown (texts measured with the polished fonts).
void fitPage(QWidget *page)
{
    // A new height can lead the content to ask for another, so the measuring is repeated until it
    // agrees with the page, at most three times. The width stays as it is. The page must already
    // have a layout and should be shown, because events still waiting are handled before each
    // measurement.
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::processEvents();
        const int h = std::max(page->layout()->heightForWidth(page->width()), page->layout()->totalMinimumSize().height());
        if (h == page->height())
            break;
        // The short step after resizing lets the content settle at the new size before the next
        // round compares again.
        page->resize(page->width(), h);
        advance(50);
    }
}

// Three compared players of the other fixtures: two loaded, one the service could not serve.
SeasonChartInputs seasonInputs(const RankedOverview &o, std::optional<CompareLoad> load)
{
    SeasonChartInputs in;
    in.current = o.current;
    in.previous = o.previous;
    in.fetchedAt = o.fetchedAt;
    // Without a load the chart shows the player alone. With any load, even a failed or pending
    // one, three tags are being compared, and each has a colour slot of its own.
    if (load) {
        // These tags have to match the ones in comparedOf: the first two appear among its players
        // and the third in its list of failures.
        in.compareTags = {QStringLiteral("#2PQ8YC"), QStringLiteral("#2PQ8YR"), QStringLiteral("#QQQQ")};
        in.colorSlots = {{QStringLiteral("#2PQ8YC"), 0}, {QStringLiteral("#2PQ8YR"), 1}, {QStringLiteral("#QQQQ"), 2}};
        in.load = load;
    }
    // Names a player by the tag itself, so a player without a loaded name appears under the tag.
    in.nameOf = [](const QString &tag) { return tag; };
    return in;
}

CompareLoad comparedOf(const RankedOverview &o)
{
    // Uses the two other fixtures as if a service had returned them. The fixture of the entry may
    // be one of them, in which case the player is compared with the same data.
    CompareLoad load;
    load.state = CompareLoad::State::done;
    int k = 0;
    for (const char *name : {"golden_legend3_preparing.json", "golden_legend1.json"}) {
        const RankedOverview &other = fixture(name);
        RankedCompareEntry e;
        e.tag = k == 0 ? QStringLiteral("#2PQ8YC") : QStringLiteral("#2PQ8YR");
        // Falls back to the tag, so that the legend has something to show for a fixture without a
        // name.
        e.name = other.name.isEmpty() ? e.tag : other.name;
        e.leagueTier = other.leagueTier;
        // A copy, so that the change to the days below does not reach the cached fixture. The
        // larger number counts: 5 days of the other player against 7 of this one give 7, and 7
        // against 5 stay 7.
        e.current = other.current;
        // Drawn against this player's own days.
        e.current.cycle.days = std::max<qint64>(e.current.cycle.days, o.current.cycle.days);
        load.result.players.append(e);
        ++k;
    }
    load.result.failed = {QStringLiteral("#QQQQ")};
    return load;
}

// The header card (open, and folded with its compact row) and the season chart card alone and
// with compared players; the Legend I fixture also shows a failed and a pending compare.
void addSeasonEntry(const char *entryName, const char *fixtureName)
{
    add(QString::fromLatin1(entryName), [fixtureName](const Context &c, QWidget *page) {
        QVBoxLayout *layout = column(page);
        const RankedOverview &o = fixture(fixtureName);
        // With no controller the first header cannot fold; the second gets one.
        layout->addWidget(new HeaderCard(o, nullptr));
        // The controller belongs to the page and is destroyed with it. Its value is put at 1, the
        // end of the fold, so that the folded header is there from the first frame.
        auto *folded = new AnimationController(1, page);
        folded->setValue(1);
        layout->addWidget(new HeaderCard(o, folded));
        layout->addWidget(new SeasonChartCard(seasonInputs(o, std::nullopt)));
        layout->addWidget(new SeasonChartCard(seasonInputs(o, comparedOf(o))));
        CompareLoad failed;
        failed.state = CompareLoad::State::failed;
        failed.error = L10n::tr("Não foi possível conectar ao servidor.", "Could not connect to the server.",
                                "No se pudo conectar al servidor.");
        layout->addWidget(new SeasonChartCard(seasonInputs(o, failed)));
        // Left as constructed: the default state of CompareLoad stands for a comparison still on
        // its way.
        CompareLoad pending;
        layout->addWidget(new SeasonChartCard(seasonInputs(o, pending)));
        layout->addStretch(1);
        // A first estimate, made before the page is shown; the script then corrects it with
        // fitPage.
        return std::max(layout->heightForWidth(c.width), layout->totalMinimumSize().height());
    }, [](QWidget *page) { fitPage(page); });
}

// The attack and defence cards on their summary and, below, on the stored or other views; the
// history tab's previous-season group opened.
void addBattleCardEntry(const char *entryName, const char *fixtureName)
{
    add(QString::fromLatin1(entryName), [fixtureName](const Context &c, QWidget *page) {
        QVBoxLayout *layout = column(page);
        const RankedOverview &o = fixture(fixtureName);
        const QList<RankedBattle> battles = o.battlesOf(o.current);
        // The summary view of both cards comes first. Below, the attack card is on its armies and
        // the defence card on its stars, so each view is reached without a tap.
        layout->addWidget(new AttackCard(std::nullopt, battles, o.attackArmies, BattleView::summary, false));
        layout->addWidget(new DefenseCard(std::nullopt, o.defense, o.defenseArmies, battles, BattleView::summary, false));
        layout->addWidget(new AttackCard(std::nullopt, battles, o.attackArmies, BattleView::armies, false));
        layout->addWidget(new DefenseCard(std::nullopt, o.defense, o.defenseArmies, battles, BattleView::stars, false));
        auto *group = new PreviousSeasonGroup(o);
        group->setObjectName(QStringLiteral("previous"));
        layout->addWidget(group);
        layout->addStretch(1);
        return std::max(layout->heightForWidth(c.width), layout->totalMinimumSize().height());
    }, [](QWidget *page) {
        if (auto *group = page->findChild<PreviousSeasonGroup *>(QStringLiteral("previous"))) {
            // toggle would close a group that is already open, so the state is checked first.
            if (!group->isOpen())
                group->toggle();
            advance(400);
        }
        // The first army of the attack summary opened, once the entrances have run.
        advance(1000);
        // The cards are looked up only now, since they are made inside the attack and defence
        // cards and the group. The first one that has details and a name starting with "card-" is
        // opened; the break keeps the others closed, so only one adds to the height.
        for (auto *card : page->findChildren<rank_widgets::ArmyRankCard *>()) {
            if (card->objectName().startsWith(QStringLiteral("card-")) && card->details()) {
                card->toggle();
                break;
            }
        }
        // In frames, so that each frame's new heights reach the layouts above the card.
        for (int frame = 0; frame < 10; ++frame)
            advance(40);
        // Grown by what opened.
        fitPage(page);
    });
}

// Two builders for each of the three fixtures, six entries in all. Their names begin with
// "ranked_", so the pinned clock applies to them; with the real time the days left and the
// projections would change from run to run.
const bool seasonEntries = [] {
    addSeasonEntry("ranked_season_weekly", "golden_legend2.json");
    addSeasonEntry("ranked_season_preparing", "golden_legend3_preparing.json");
    addSeasonEntry("ranked_season_legend1", "golden_legend1.json");
    addBattleCardEntry("ranked_attack_defense_weekly", "golden_legend2.json");
    addBattleCardEntry("ranked_attack_defense_preparing", "golden_legend3_preparing.json");
    addBattleCardEntry("ranked_attack_defense_legend1", "golden_legend1.json");
    return true;
}();

} // namespace
} // namespace gallery
