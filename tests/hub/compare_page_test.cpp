/*
 * Checks the page that sets two hub profiles side by side: its metric rows, the war list with its
 * side picker, and the header actions. Handmade HomeData sides and a set of hooks go into a
 * ComparePage, which works on a HubProfileTabState that already has a compared tag. The hooks
 * build plain labels and tap surfaces, so the tests can tell which side is listed and can click
 * without the app's own widgets. The state outlives the pages built on it, which lets tests see
 * what a later page takes over. Animation time stands still unless a test advances it.
 */
#include "ui/hub/compare_page.h"

#include "core/l10n.h"
#include "core/time/clock.h"
#include "platform/memory_preferences_store.h"
#include "services/hub/hub_compare.h"
#include "services/hub/hub_profile_tab_state.h"
#include "state/filter_state.h"
#include "state/saved_tags_state.h"
#include "support/fake_hub_source.h"
#include "ui/components/rows.h"
#include "ui/design/animation.h"
#include "ui/design/motion.h"
#include "ui/hub/compare_selector_sheet.h"
#include "ui/hub/hub_segmented.h"
#include "ui/nav/overlay_host.h"
#include "ui/widgets/glyph_icon.h"
#include "ui/widgets/pressable.h"
#include "ui/widgets/tap_surface.h"
#include "ui/widgets/text_label.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QTest>

#include <memory>

namespace compare_page_test {

// Gives the side one war line a day from 1 March 2026. The side's name goes into the line's
// modality, as in "Alpha war 1", which the row hook later prints.
HomeData sideWith(const QString &tag, const QString &name, int wars, double hitRate)
{
    HomeData data;
    data.tag = tag;
    data.name = name;
    data.subtitle = QStringLiteral("Level 10");
    data.metrics[HubMetric::hitRate] = hitRate;
    data.metrics[HubMetric::wars] = wars;
    for (int i = 0; i < wars; ++i) {
        WarLine line;
        line.date = QDateTime(QDate(2026, 3, 1).addDays(i), QTime(12, 0));
        line.modality = name + QStringLiteral(" war %1").arg(i + 1);
        data.warLines.append(line);
    }
    return data;
}

class ComparePageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // With manual time an animation moves on when a test advances the clock, so results do not
        // depend on the speed of the machine.
        AnimationDriver::setManualTimeForTesting(true);
        motion::setReducedOverride(true);
        L10n::setLang(QStringLiteral("en"));
        clans.add(QStringLiteral("#2PQ8"), QStringLiteral("Alpha"));
        state = std::make_unique<HubProfileTabState>(
            HubProfileTabDeps{true, clans, players, nullptr, filters, fake.source()});
        // Sets the compared tag to that of rivals(), so each test starts in the middle of a
        // comparison.
        state->applyCompareChoice(QStringLiteral("#90YL"));
    }

    void TearDown() override
    {
        // The page was given a reference to the state, so it has to go first.
        page.reset();
        state.reset();
        // Lets events left by the destroyed objects run while the language and animation overrides
        // are still in force.
        QCoreApplication::processEvents();
        L10n::setLang(QStringLiteral("pt"));
        motion::setReducedOverride(std::nullopt);
        AnimationDriver::setManualTimeForTesting(false);
    }

    // Leaves openDetail and openAccounts unset. Tests that need them add them to the returned
    // copy, and the page is expected to drop the matching controls when they are missing.
    ComparePage::Hooks hooks()
    {
        ComparePage::Hooks h;
        // Each row names its side's line, so that the test sees which list is shown.
        h.warRow = [](const HomeData &, const WarLine &line, bool) { return new QLabel(line.modality); };
        h.emptyWarList = [] { return new QLabel(QStringLiteral("no wars")); };
        h.openWarHistory = [this](QWidget *, const HomeData &side) { historyOpened.append(side.tag); };
        h.action = [](const QString &icon, std::function<QString()> label, std::function<void()> onTap,
                      const QString &tooltip) {
            auto *button = new TapSurface(std::move(onTap));
            // The icon becomes the object name and the label the accessible name, which is how a
            // test reads an action without looking at its drawing. The label is evaluated once,
            // when the button is built.
            button->setObjectName(icon);
            button->setToolTip(tooltip);
            button->setAccessibleName(label());
            // A fixed size gives click() a real centre to hit.
            button->setFixedSize(60, 60);
            return button;
        };
        return h;
    }

    // Replaces the page of an earlier call, so a reference returned before becomes invalid. Events
    // are processed before returning, so that the layout is settled when the test reads it.
    ComparePage &show(HomeData a, HomeData b, ComparePage::Hooks h, int width = 1000)
    {
        page = std::make_unique<ComparePage>(*state, std::move(a), std::move(b), std::move(h));
        page->resize(width, 900);
        page->show();
        QCoreApplication::processEvents();
        return *page;
    }

    static QStringList rowTexts(const ComparePage &p)
    {
        QStringList out;
        // The cast holds because the warRow hook returns a QLabel; a test with another row type
        // cannot use this helper.
        for (QWidget *row : p.warRows())
            out.append(static_cast<QLabel *>(row)->text());
        return out;
    }

    // The stores and the filter below are constructed from prefs, so it must stay declared before
    // them.
    MemoryPreferencesStore prefs;
    SavedTagsState clans{prefs, SavedTagsState::kClanStorageKey, SavedTagsState::kClanMaxItems};
    SavedTagsState players{prefs, SavedTagsState::kPlayerStorageKey};
    FilterState filters{prefs};
    testsupport::FakeHubSource fake;
    std::unique_ptr<HubProfileTabState> state;
    std::unique_ptr<ComparePage> page;
    QStringList historyOpened;
};

HomeData alpha()
{
    // Nine wars are one more than the page lists, which makes the link to the whole history
    // appear.
    return sideWith(QStringLiteral("#2PQ8"), QStringLiteral("Alpha"), 9, 0.5);
}

HomeData rivals(int wars = 8)
{
    return sideWith(QStringLiteral("#90YL"), QStringLiteral("Rivals"), wars, 0.25);
}

// The ASSERT leaves this function alone, so after a missing widget the calling test goes on with
// the failure recorded.
void click(QWidget *w)
{
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    QCoreApplication::processEvents();
}

TEST_F(ComparePageTest, TheMetricRowsShowBothSidesInTheHubsOrderAndOpenTheDetailOnlyWhereItExists)
{
    for (const bool withDetail : {false, true}) {
        SCOPED_TRACE(withDetail ? "with a detail page" : "without a detail page");
        QList<HubMetric> opened;
        ComparePage::Hooks h = hooks();
        if (withDetail)
            h.openDetail = [&](HubMetric metric) { opened.append(metric); };
        ComparePage &p = show(alpha(), rivals(), h);
        const QList<HubMetric> order = hub_compare::metricRows(true);
        ASSERT_EQ(p.metricRows().size(), order.size());
        for (qsizetype i = 0; i < order.size(); ++i) {
            auto *row = static_cast<ValueRow *>(p.metricRows()[i]);
            EXPECT_EQ(row->label()->text(), order[i].label()) << i;
            // Dividers stand between rows, so the first one has none.
            EXPECT_EQ(row->hasDivider(), i > 0) << i;
            EXPECT_EQ(row->chevron() != nullptr, withDetail) << i;
        }
        // The second row is the hit rate, for which the sides hold 0.5 and 0.25, so both formatted
        // values must appear in it.
        auto *hit = static_cast<ValueRow *>(p.metricRows()[1]);
        QStringList texts;
        for (TextLabel *label : hit->findChildren<TextLabel *>())
            texts.append(label->text());
        EXPECT_TRUE(texts.contains(HubMetric(HubMetric::hitRate).format(0.5)));
        EXPECT_TRUE(texts.contains(HubMetric(HubMetric::hitRate).format(0.25)));
        click(hit);
        // Without the hook the same click must do nothing, just as the row then shows no chevron.
        EXPECT_EQ(opened, withDetail ? QList<HubMetric>{HubMetric::hitRate} : QList<HubMetric>());
    }
}

TEST_F(ComparePageTest, ThePlayerHubListsThePlayerMetrics)
{
    // The flag false selects the player hub. The state is swapped before show(), because a page
    // stays bound to the state it was built with.
    state = std::make_unique<HubProfileTabState>(
        HubProfileTabDeps{false, players, players, &clans, filters, fake.source()});
    ComparePage &p = show(alpha(), rivals(), hooks());
    ASSERT_EQ(p.metricRows().size(), hub_compare::metricRows(false).size());
    EXPECT_EQ(static_cast<ValueRow *>(p.metricRows().last())->label()->text(),
              HubMetric(HubMetric::defense).label());
    EXPECT_EQ(static_cast<ValueRow *>(p.metricRows()[6])->label()->text(), HubMetric(HubMetric::duration).label());
}

TEST_F(ComparePageTest, TheSidePickerListsEitherSidesWarsAndKeepsTheChoice)
{
    ComparePage &p = show(alpha(), rivals(), hooks());
    ASSERT_NE(p.sidePicker(), nullptr);
    EXPECT_EQ(p.sidePicker()->labels(), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Rivals")}));
    QStringList expectedA;
    // The ninth war is left out: the list stops at eight.
    for (int i = 1; i <= 8; ++i)
        expectedA.append(QStringLiteral("Alpha war %1").arg(i));
    EXPECT_EQ(rowTexts(p), expectedA);
    ASSERT_NE(p.historyLink(), nullptr);
    click(p.historyLink());
    // The history opens for the side being listed, here Alpha by its tag.
    EXPECT_EQ(historyOpened, QStringList{QStringLiteral("#2PQ8")});

    click(p.sidePicker()->segment(1));
    EXPECT_EQ(state->compareSide(), 1);
    ASSERT_EQ(p.warRows().size(), 8);
    EXPECT_EQ(rowTexts(p).first(), QStringLiteral("Rivals war 1"));
    // Eight lines fit: no link to the whole history.
    EXPECT_EQ(p.historyLink(), nullptr);

    // A page built later (the next comparison too) opens on the chosen side.
    state->endCompare();
    // Rivals now has no wars, so the list must be empty and the label of the emptyWarList hook
    // must take its place.
    ComparePage &again = show(alpha(), rivals(0), hooks());
    EXPECT_EQ(again.sidePicker()->selected(), 1);
    EXPECT_TRUE(again.warRows().isEmpty());
    QStringList empty;
    for (QLabel *label : again.content()->findChildren<QLabel *>())
        empty.append(label->text());
    EXPECT_TRUE(empty.contains(QStringLiteral("no wars")));
}

TEST_F(ComparePageTest, TheHeaderActionsChangeTheComparedSideTheMainSideOrEndTheComparison)
{
    int selectorOpened = 0;
    // Answers as a selector closed without a choice, which must leave the comparison as it is; the
    // check of compareTag() after the loop depends on that.
    state->setCompareSelectorOpener([&](CompareSelectorRequest) -> QCoro::Task<std::optional<QString>> {
        ++selectorOpened;
        co_return std::nullopt;
    });
    int accountsOpened = 0;
    for (const bool withAccounts : {false, true}) {
        SCOPED_TRACE(withAccounts ? "with the account sheet" : "without the account sheet");
        ComparePage::Hooks h = hooks();
        if (withAccounts)
            h.openAccounts = [&] { ++accountsOpened; };
        ComparePage &p = show(alpha(), rivals(), h);
        QStringList names;
        for (QWidget *a : p.actions())
            names.append(a->accessibleName());
        // "Change main" exists only with the account hook and sits between the other two, so "End"
        // is the last action in both cases and can be reached with last().
        const QStringList expected =
            withAccounts ? QStringList{QStringLiteral("Change compared"), QStringLiteral("Change main"),
                                       QStringLiteral("End")}
                         : QStringList{QStringLiteral("Change compared"), QStringLiteral("End")};
        EXPECT_EQ(names, expected);
        EXPECT_EQ(p.actions().last()->toolTip(), QStringLiteral("End the comparison"));
        click(p.actions().first());
        if (withAccounts)
            click(p.actions()[1]);
    }
    // The first action was clicked in both passes, the account action in the second one alone.
    EXPECT_EQ(selectorOpened, 2);
    EXPECT_EQ(accountsOpened, 1);
    ASSERT_TRUE(state->compareTag());
    click(page->actions().last());
    EXPECT_FALSE(state->compareTag());
}

TEST_F(ComparePageTest, ChangeComparedOpensTheSelectorSheetWhoseExitEndsTheComparison)
{
    // The sheet and the state each declare their own value for clearing. They must be equal, or
    // the state would not recognise the sheet's answer as the end of the comparison.
    EXPECT_EQ(CompareSelectorSheetState::kClear, HubProfileTabState::kCompareClear);
    QWidget window;
    window.resize(1000, 800);
    // The window owns the host, and the sheet is later looked up among the window's children.
    new OverlayHost(&window);
    auto *content = new QWidget(&window);
    content->setGeometry(window.rect());
    window.show();
    // This page belongs to the content widget and not to the fixture, so it is deleted with the
    // local window, before TearDown releases the state.
    auto *p = new ComparePage(*state, alpha(), rivals(), hooks(), content);
    p->setGeometry(content->rect());
    p->show();
    state->setCompareSelectorOpener(compare_page::selectorOpener(p, clans, true));
    QCoreApplication::processEvents();

    click(p->actions().first());
    // The sheet's opening needs the manual clock pushed forward, and then events processed, before
    // it can be found and used.
    AnimationDriver::advanceForTesting(400);
    QCoreApplication::processEvents();
    auto *sheet = window.findChild<CompareSelectorSheet *>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->state()->fields().activeTag, QStringLiteral("#2PQ8"));
    EXPECT_EQ(sheet->state()->fields().compareTag, QStringLiteral("#90YL"));
    EXPECT_EQ(sheet->state()->fields().savedTags, &clans);
    // Opening the sheet must not end the comparison by itself; that happens after the sheet has
    // been cleared and has closed.
    ASSERT_TRUE(state->compareTag());

    sheet->state()->clearCompare();
    AnimationDriver::advanceForTesting(400);
    QCoreApplication::processEvents();
    EXPECT_FALSE(state->compareTag());
}

} // namespace compare_page_test
