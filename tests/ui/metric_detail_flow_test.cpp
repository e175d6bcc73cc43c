// The metric detail page as a new user reaches it, against the sample service: #2PQ8 in the Clan
// tab, a metric row's chevron opens the page on that metric, the chart answers the pointer, the
// period and the comparison reload it, the full-screen chart zooms and shows its war table; the
// same from the compare page (a duel) and for a player. Drawn to PNG in both themes, the three
// languages, 500 and 1400 px wide.

#include "core/l10n.h"
#include "core/tag_form.h"
#include "data/cache/stats_cache.h"
#include "platform/app_paths.h"
#include "services/hub/hub_profile_tab_state.h"
#include "services/tag_adder.h"
#include "support/sample_service.h"
#include "ui/analytics/fullscreen_chart_screen.h"
#include "ui/analytics/metric_detail_body.h"
#include "ui/analytics/metric_detail_screen.h"
#include "ui/capture/card_maximize_button.h"
#include "ui/charts/metric_chart.h"
#include "ui/components/rows.h"
#include "ui/design/app_palette.h"
#include "ui/design/ui_events.h"
#include "ui/hub/compare_page.h"
#include "ui/hub/hub_chip.h"
#include "ui/hub/hub_profile_body.h"
#include "ui/hub/hub_profile_tab.h"
#include "ui/hub/profile_content.h"
#include "ui/nav/hub_page.h"
#include "ui/widgets/glyph_icon.h"
#include "ui/widgets/hub_switch.h"
#include "ui/widgets/pressable.h"
#include "ui/widgets/tap_surface.h"

#include "shell_fixture.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QWheelEvent>

namespace metric_detail_flow_test {

namespace {

using namespace shelltest;
using testsupport::spinUntil;

// Written with the leading #, the form in which the page's arguments are compared below.
const QString kClan = QStringLiteral("#2PQ8");

// The lookups return null while a page is not there yet instead of failing, so they can be called
// again and again inside spinUntil.
class MetricDetailFlowTest : public ServiceShellFixture {
protected:
    void SetUp() override
    {
        ServiceShellFixture::SetUp();
        // The service's wars are of the last days: the period is this month.
        clock.set(QDateTime::currentDateTime());
    }
    void TearDown() override
    {
        AppPalette::setPaintOverride(nullptr);
        ServiceShellFixture::TearDown();
    }

    HubProfileTab *tab(int index) const { return qobject_cast<HubProfileTab *>(shell->tabContent(index)); }

    // Null until the tab's body has switched to its content view, so a non-null result also tells
    // that loading has got that far.
    ProfileContent *page(int index) const
    {
        HubProfileTab *t = tab(index);
        if (!t || t->body()->view() != HubProfileBody::View::content)
            return nullptr;
        return t->body()->findChild<ProfileContent *>();
    }

    // More than one detail page can be in the host, for instance while a popped one is still going
    // away, so the last one found is taken.
    MetricDetailScreen *detail() const
    {
        const QList<MetricDetailScreen *> all = host->findChildren<MetricDetailScreen *>();
        return all.isEmpty() ? nullptr : all.last();
    }

    ValueRow *metricRow(QWidget *in) const
    {
        for (ValueRow *row : in->findChildren<ValueRow *>(QStringLiteral("profile_metric_row"))) {
            // Asks whether the row would show if the window did, which passes over rows inside
            // hidden parents. The first that remains is used.
            if (row->isVisibleTo(window.get()))
                return row;
        }
        return nullptr;
    }

    // True for a failed load too, so that a wait ends at once on an error instead of running out.
    // Tests that need data therefore check for Status::ready afterwards and print the error text.
    bool ready(MetricDetailScreen *screen) const
    {
        return screen && screen->controller().status() != MetricDetailController::Status::loading;
    }

    void picture(const QString &name)
    {
        // Animations are run forward and pending work is settled before the grab, so the picture
        // does not catch a transition halfway.
        advanceAnimations(1000);
        settle();
        const QString dir = QDir::temp().filePath(QStringLiteral("velloran-metric-detail"));
        QDir().mkpath(dir);
        window->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

    // Makes twelve pictures for each name: three languages, two widths, two themes. The first for
    // "clan" is clan_pt_500_light. It ends in English at 1400 by 900, so the steps after it find
    // the labels and layout they started with.
    void pictures(const QString &name)
    {
        for (const char *lang : {"pt", "en", "es"}) {
            L10n::setLang(QString::fromLatin1(lang));
            // Setting the language does not by itself tell the open widgets. The signal does, and
            // it has to come after setLang so that they read the new texts.
            emit UiEvents::instance().languageChanged();
            for (const int width : {500, 1400}) {
                resize(width, 900);
                for (const bool dark : {false, true}) {
                    AppPalette::setPaintOverride(dark ? &AppPalette::dark() : &AppPalette::light());
                    emit UiEvents::instance().paletteChanged();
                    window->update();
                    picture(QStringLiteral("%1_%2_%3_%4").arg(name, QString::fromLatin1(lang)).arg(width).arg(
                        dark ? QStringLiteral("dark") : QStringLiteral("light")));
                }
            }
        }
        AppPalette::setPaintOverride(nullptr);
        L10n::setLang(QStringLiteral("en"));
        emit UiEvents::instance().languageChanged();
        resize(1400, 900);
    }
};

} // namespace

TEST_F(MetricDetailFlowTest, AMetricRowOpensTheDetailWhoseChartAnswersAndWhoseFiltersReload)
{
    open(1400, 900, true);
    session.clanTags->add(kClan);
    state().selectTab(HomeShellState::kClanTab);
    settle();
    // The tab loads asynchronously, and its page is null until the content is in place.
    ASSERT_TRUE(spinUntil([&] { return page(HomeShellState::kClanTab) != nullptr; }));
    advanceAnimations(1000);
    settle();
    ValueRow *row = metricRow(page(HomeShellState::kClanTab));
    ASSERT_NE(row, nullptr);
    ASSERT_NE(row->chevron(), nullptr);
    click(row->chevron());
    advanceAnimations(600);
    ASSERT_TRUE(spinUntil([&] { return ready(detail()); }));
    MetricDetailScreen *screen = detail();
    const MetricDetailArgs &args = screen->controller().args();
    EXPECT_TRUE(args.isClan);
    EXPECT_EQ(args.tag, kClan);
    // No compared tag, and only the clan itself in the list: this is the single-clan page, not a
    // duel.
    EXPECT_FALSE(args.compareTag);
    EXPECT_EQ(args.clanTags, QStringList{kClan});
    ASSERT_EQ(screen->controller().status(), MetricDetailController::Status::ready)
        << screen->controller().errorText().toStdString();
    EXPECT_EQ(screen->metricChips().size(), 10);
    picture(QStringLiteral("clan_opened"));

    // The pointer over a played day shows its values.
    auto *chart = screen->bodyWidget()->findChild<MetricChart *>();
    ASSERT_NE(chart, nullptr);
    ASSERT_FALSE(chart->view().isEmpty());
    // Takes the last point of the last drawn series and maps it from chart values to widget
    // pixels, so the pointer lands on a day that has data, whatever the service returned.
    const QPointF spot = chart->view().drawn().last().spots.last();
    const QPointF at = chart->view().scale().map(spot.x(), spot.y());
    QTest::mouseMove(chart, at.toPoint());
    // On a real display the move comes back from the server.
    EXPECT_TRUE(spinUntil([&] { return !chart->tooltipItems().isEmpty(); }, 5000));
    picture(QStringLiteral("clan_hover"));

    // Another period: a new load.
    const int loads = screen->controller().loadsStarted();
    click(screen->filterToggle());
    settle();
    HubChip *week = nullptr;
    for (HubChip *chip : screen->findChildren<HubChip *>()) {
        // The chip is found by its English label, so this step needs the language to be English.
        if (chip->label() == QStringLiteral("7 days"))
            week = chip;
    }
    ASSERT_NE(week, nullptr);
    click(week->pressable());
    // The count is awaited before the status. Right after the click the status can still be ready
    // from the old load, and waiting for that alone could pass before the new one starts.
    ASSERT_TRUE(spinUntil([&] { return screen->controller().loadsStarted() == loads + 1; }));
    ASSERT_TRUE(spinUntil([&] { return ready(screen); }));
    picture(QStringLiteral("clan_filters_open"));
    // The comparison off: another load, no previous values.
    ASSERT_NE(screen->compareSwitch(), nullptr);
    // The window is the user's: clicks give focus in it.
    QApplication::setActiveWindow(window.get());
    click(screen->compareSwitch());
    ASSERT_TRUE(spinUntil([&] { return screen->controller().loadsStarted() == loads + 2; }));
    ASSERT_TRUE(spinUntil([&] { return ready(screen); }));
    ASSERT_EQ(screen->controller().status(), MetricDetailController::Status::ready);
    EXPECT_FALSE(screen->controller().snapshot()->compareMetrics);
    click(screen->compareSwitch());
    // ready() also accepts a failed load, so the snapshot is checked as well before later lines
    // read through it.
    ASSERT_TRUE(spinUntil([&] { return ready(screen) && screen->controller().snapshot(); }));
    // The filter card is rebuilt on every change: the focus stays on the new switch, and a click's
    // focus draws no ring anywhere.
    settle();
    EXPECT_EQ(window->focusWidget(), screen->compareSwitch());
    for (TapSurface *surface : window->findChildren<TapSurface *>())
        EXPECT_FALSE(surface->showsFocusRing()) << surface->objectName().toStdString();
    // Space on the switch twice: the keyboard stays on it.
    for (int i = 0; i < 2; ++i) {
        // The switch is asked for again on each use, because a pointer kept from an earlier round
        // would refer to a widget that has since been replaced.
        QTest::keyClick(screen->compareSwitch(), Qt::Key_Space);
        ASSERT_TRUE(spinUntil([&] { return ready(screen) && screen->controller().snapshot(); }));
        settle();
        EXPECT_EQ(window->focusWidget(), screen->compareSwitch()) << i;
    }
    // The click above left the comparison on; the first Space turns it off and the second turns it
    // on again.
    EXPECT_TRUE(screen->controller().snapshot()->compareMetrics);
    pictures(QStringLiteral("clan"));

    // Full screen: zoom, then the table.
    auto *buttons = screen->bodyWidget()->findChild<CardMaximizeButton *>();
    ASSERT_NE(buttons, nullptr);
    ASSERT_NE(buttons->maximizeButton(), nullptr);
    click(buttons->maximizeButton());
    advanceAnimations(600);
    FullscreenChartScreen *full = nullptr;
    // The predicate stores the screen it finds, so full is set once the wait succeeds.
    ASSERT_TRUE(spinUntil([&] { return (full = host->findChild<FullscreenChartScreen *>()) != nullptr; }));
    settle();
    // The angle delta is 360, three notches of a usual wheel at 120 each, with no pixel delta. The
    // local and global positions name the same point of the canvas.
    QWheelEvent wheel(QPointF(300, 150), full->canvas()->mapToGlobal(QPointF(300, 150)), QPoint(), QPoint(0, 360),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(full->canvas(), &wheel);
    // sendEvent returns after the event has been handled, so the new scale can be read without
    // waiting.
    EXPECT_GT(full->canvas()->scale(), 1.3);
    picture(QStringLiteral("fullscreen_chart_zoomed"));
    full->setTab(1);
    EXPECT_FALSE(full->table()->findChildren<QWidget *>(QStringLiteral("fullscreen_table_row")).isEmpty());
    pictures(QStringLiteral("fullscreen_table"));
    // The chart is still zoomed from the wheel step, so the zoom is reset before the set of
    // pictures is taken.
    full->setTab(0);
    full->resetZoom();
    pictures(QStringLiteral("fullscreen_chart"));
}

TEST_F(MetricDetailFlowTest, TheComparePageOpensADuelAndAPlayerOpensItsOwnDetail)
{
    open(1400, 900, true);
    session.clanTags->add(kClan);
    state().selectTab(HomeShellState::kClanTab);
    settle();
    ASSERT_TRUE(spinUntil([&] { return page(HomeShellState::kClanTab) != nullptr; }));
    // A copy, because the page gives way to the comparison further down while the war lines and
    // the member list are still needed.
    const HomeData own = page(HomeShellState::kClanTab)->data();
    QString opponent;
    for (const WarLine &line : own.warLines) {
        // Lines without a clan war, or with a blank opponent tag, are passed over. The first
        // usable one is put in request form, which the duel's arguments are later compared with.
        if (line.clanWar && !line.clanWar->opponentTag.trimmed().isEmpty()) {
            opponent = tag_form::request(line.clanWar->opponentTag);
            break;
        }
    }
    ASSERT_FALSE(opponent.isEmpty());
    // The opponent is registered with the service as the selector does, then compared.
    bool registered = false;
    // The lambda captures nothing on purpose: it is a temporary that is gone after this statement,
    // while the coroutine may still be suspended. The tag is copied into the coroutine, and the
    // two references point to objects that live through the wait.
    [](HubProfileTabState &s, QString tag, bool &done) -> QCoro::Task<void> {
        try {
            co_await s.registerCompared(tag);
        } catch (...) {
        }
        // Reached after an exception too, so the wait below ends either way. It says that the
        // attempt is over, not that it succeeded.
        done = true;
    }(tab(HomeShellState::kClanTab)->state(), opponent, registered);
    ASSERT_TRUE(spinUntil([&] { return registered; }));
    tab(HomeShellState::kClanTab)->state().applyCompareChoice(opponent);
    ComparePage *compare = nullptr;
    // The view has to have switched and its page has to exist; the pointer is stored only when
    // both hold.
    ASSERT_TRUE(spinUntil([&] {
        HubProfileTab *t = tab(HomeShellState::kClanTab);
        return t->body()->view() == HubProfileBody::View::comparison &&
               (compare = t->body()->findChild<ComparePage *>()) != nullptr;
    }));
    advanceAnimations(1000);
    settle();
    ASSERT_FALSE(compare->metricRows().isEmpty());
    auto *row = qobject_cast<ValueRow *>(compare->metricRows().first());
    ASSERT_NE(row, nullptr);
    ASSERT_NE(row->chevron(), nullptr);
    // Clicks the row itself, where the other test clicks the chevron: both have to open the page.
    click(row);
    advanceAnimations(600);
    ASSERT_TRUE(spinUntil([&] { return ready(detail()); }));
    MetricDetailScreen *duel = detail();
    EXPECT_TRUE(duel->controller().isDuel());
    EXPECT_EQ(duel->controller().args().compareTag, opponent);
    // The compare page's first row is the 3★ rate, which a duel does not list: no chip selected.
    EXPECT_EQ(duel->controller().metric(), HubMetric(HubMetric::tripleRate));
    EXPECT_EQ(duel->metricChips().size(), 9);
    for (HubChip *chip : duel->metricChips())
        EXPECT_FALSE(chip->isSelected());
    // A duel sets two clans against each other and offers no switch for comparing with the
    // previous period.
    EXPECT_EQ(duel->compareSwitch(), nullptr);
    ASSERT_EQ(duel->controller().status(), MetricDetailController::Status::ready)
        << duel->controller().errorText().toStdString();
    pictures(QStringLiteral("duel"));
    HubPage::pop(duel);
    advanceAnimations(600);
    settle();
    // A marker passed in place of a tag, through the same call that chose the opponent.
    tab(HomeShellState::kClanTab)->state().applyCompareChoice(QStringLiteral("__CLEAR__"));
    settle();

    // A member in the Player tab.
    ASSERT_TRUE(own.clanSummary && !own.clanSummary->scouting.isEmpty());
    // The member comes from the copy taken before the comparison, so this does not depend on what
    // the Clan tab shows now.
    state().selectPlayerFromClan(own.clanSummary->scouting.first().tag);
    settle();
    ASSERT_TRUE(spinUntil([&] { return page(HomeShellState::kPlayerTab) != nullptr; }));
    advanceAnimations(1000);
    settle();
    ValueRow *playerRow = metricRow(page(HomeShellState::kPlayerTab));
    ASSERT_NE(playerRow, nullptr);
    click(playerRow);
    advanceAnimations(600);
    // detail() could still return an earlier clan page that is already loaded, so the wait also
    // asks for a page that is not a clan's.
    ASSERT_TRUE(spinUntil([&] { return ready(detail()) && !detail()->controller().args().isClan; }));
    // The number of metrics depends on the page: ten for a clan, nine for a duel and eight for a
    // player.
    EXPECT_EQ(detail()->metricChips().size(), 8);
    ASSERT_EQ(detail()->controller().status(), MetricDetailController::Status::ready)
        << detail()->controller().errorText().toStdString();
    pictures(QStringLiteral("player"));
}

} // namespace metric_detail_flow_test
