// The global filter sheet as the shell opens it: each tap stores its choice at once, and the shell
// records "filter_apply" per changed key once the sheet has closed, whichever way it closed.

#include "settings_fixture.h"

#include "state/tag_item.h"
#include "ui/nav/hub_sheet.h"
#include "ui/shell/global_filter_sheet.h"

#include <QKeyEvent>

namespace global_filter_sheet_test {

namespace {

using settingstest::AppShellFixture;

// The ways to close the sheet. The loop over the paths leaves out dragDown, which has a test of
// its own because it needs the docked sheet of a narrow window.
enum class ClosePath { closeButton, applyButton, tapOutside, back, dragDown };

// Labels for SCOPED_TRACE, so that a failure inside the loop tells which path it belongs to. The
// switch has no default, which lets a compiler warn when a new path lacks a name.
const char *pathName(ClosePath path)
{
    switch (path) {
    case ClosePath::closeButton:
        return "close button";
    case ClosePath::applyButton:
        return "apply button";
    case ClosePath::tapOutside:
        return "tap outside";
    case ClosePath::back:
        return "back";
    case ClosePath::dragDown:
        return "drag down";
    }
    return "";
}

class FilterSheetTest : public AppShellFixture {
protected:
    // The 400 ms let the opening animation run before anything is tapped. The result may be null,
    // so callers assert on it.
    GlobalFilterSheet *openSheet()
    {
        state().openFilters();
        advanceAnimations(400);
        return find<GlobalFilterSheet>();
    }

    // Finds the chip by its object name and leaves the sheet open. A failed assertion returns from
    // this helper only; the calling test goes on.
    void tap(GlobalFilterSheet *sheet, const QString &chip)
    {
        FilterOptionChip *c = sheet->chip(chip);
        ASSERT_NE(c, nullptr) << chip.toStdString();
        // The chip may sit below the fold of the scrolling part.
        if (auto *scroll = sheet->findChild<QScrollArea *>())
            scroll->ensureWidgetVisible(c);
        // The scrolling must have taken effect before the click, which is aimed at the chip's
        // position.
        settle();
        click(c);
        settle();
    }

    // Closes the sheet the way a user would, by input events and not by a call on the sheet, then
    // runs 600 ms so that the closing animation is over when the caller looks at the layers and
    // the log.
    void close(GlobalFilterSheet *sheet, ClosePath path)
    {
        auto *layer = host()->findChild<HubSheetLayer *>();
        ASSERT_NE(layer, nullptr);
        switch (path) {
        case ClosePath::closeButton:
            click(sheet->findChild<QWidget *>(QStringLiteral("filter_close")));
            break;
        case ClosePath::applyButton: {
            QWidget *apply = sheet->findChild<QWidget *>(QStringLiteral("filter_apply"));
            // The button sits in the scrolling part like the chips and may be out of view.
            sheet->findChild<QScrollArea *>()->ensureWidgetVisible(apply);
            settle();
            click(apply);
            break;
        }
        case ClosePath::tapOutside:
            // The top left corner of the layer, which the sheet leaves free, so the click goes to
            // the layer itself.
            QTest::mouseClick(layer, Qt::LeftButton, {}, QPoint(4, 4));
            break;
        case ClosePath::back:
            QTest::keyClick(sheet, Qt::Key_Escape);
            break;
        case ClosePath::dragDown: {
            // A docked sheet follows the pointer down and goes when let go far enough.
            QWidget *handle = sheet->findChild<QWidget *>(QStringLiteral("filter_close"))->parentWidget();
            // Grabs the header near its top and in its middle, away from the close button.
            // Positions are in the layer's coordinates because the layer receives the events.
            const QPoint start = handle->mapTo(layer, QPoint(handle->width() / 2, 8));
            QTest::mousePress(layer, Qt::LeftButton, {}, start);
            // Twenty moves of 20 px take the sheet 400 px down, with 16 ms of animation time after
            // each, so the drag looks like a steady movement and not one jump.
            for (int dy = 20; dy <= 400; dy += 20) {
                // Built by hand so that it carries the left button as held, which marks it as a
                // drag and not as hovering.
                QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(0, dy)),
                                 layer->mapToGlobal(QPointF(start + QPoint(0, dy))), Qt::NoButton, Qt::LeftButton,
                                 Qt::NoModifier);
                QCoreApplication::sendEvent(layer, &move);
                AnimationDriver::advanceForTesting(16);
            }
            QTest::mouseRelease(layer, Qt::LeftButton, {}, start + QPoint(0, 400));
            break;
        }
        }
        advanceAnimations(600);
    }

    // The recorded entries have the form "filter_apply:key", in the order they were recorded. The
    // list covers the whole test, not just the last sheet.
    QStringList filterApplies() const { return actionsNamed(QStringLiteral("filter_apply")); }

    // Stores the clans directly through the session, without the interface; a tag that cannot be
    // added fails the test.
    void saveClans(const QList<std::pair<QString, QString>> &clans)
    {
        for (const auto &[tag, name] : clans)
            ASSERT_TRUE(session.clanTags->add(tag, name));
    }
};

} // namespace

// Taps four filters, checks that they are stored but not yet recorded, then closes. The same four
// events must follow whichever path is taken.
TEST_F(FilterSheetTest, EveryClosingPathRecordsOneFilterApplyPerChangedKeyInOrder)
{
    for (ClosePath path : {ClosePath::closeButton, ClosePath::applyButton, ClosePath::tapOutside, ClosePath::back}) {
        SCOPED_TRACE(pathName(path));
        // Puts the filters back to their defaults; otherwise the choices of the previous path
        // would already be selected and the taps would change nothing.
        testsupport::await(session.filters->resetAll());
        open(1100, 800);
        // The log is not cleared between paths, so mid(before) below cuts off what earlier passes
        // recorded.
        const int before = int(filterApplies().size());
        GlobalFilterSheet *sheet = openSheet();
        ASSERT_NE(sheet, nullptr);
        // Tapped out of order: the events follow the keys' order, not the taps'.
        tap(sheet, QStringLiteral("filter_chip_period_7"));
        tap(sheet, QStringLiteral("filter_chip_mode_esport"));
        tap(sheet, QStringLiteral("filter_chip_size_15"));
        tap(sheet, QStringLiteral("filter_chip_war_league"));
        // Stored the moment they were tapped, before any closing.
        EXPECT_EQ(prefs.getInt(FilterState::kTeamSizeKey), 15);
        EXPECT_EQ(prefs.getString(FilterState::kPresetKey), QStringLiteral("7"));
        // The store has the new values while the log is unchanged: saving belongs to the tap,
        // recording to the closing.
        EXPECT_EQ(filterApplies().size(), before);

        close(sheet, path);
        EXPECT_EQ(openLayers(), 0);
        EXPECT_EQ(filterApplies().mid(before),
                  (QStringList{QStringLiteral("filter_apply:war_type"), QStringLiteral("filter_apply:team_size"),
                               QStringLiteral("filter_apply:modality"), QStringLiteral("filter_apply:period")}));
        EXPECT_EQ(session.filters->teamSize, 15);
        EXPECT_EQ(session.filters->modality, Modality::esport);
        // Takes the application down so that the next pass opens a new one, though with the same
        // session and preferences.
        app.reset();
        settle();
    }
}

TEST_F(FilterSheetTest, ADockedSheetDraggedDownRecordsTheSameEvents)
{
    // At 480 px the sheet is docked to the window's edge, the form that follows a drag.
    open(480, 820);
    GlobalFilterSheet *sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    ASSERT_FALSE(host()->findChild<HubSheetLayer *>()->isFloating());
    tap(sheet, QStringLiteral("filter_chip_size_5"));
    close(sheet, ClosePath::dragDown);
    EXPECT_EQ(openLayers(), 0);
    EXPECT_EQ(filterApplies(), QStringList{QStringLiteral("filter_apply:team_size")});
}

// What counts is the difference between opening and closing, not the number of taps: each pair
// here ends on the value it began with.
TEST_F(FilterSheetTest, AValueChangedAndChangedBackRecordsNothing)
{
    saveClans({{QStringLiteral("#2PQ8"), QStringLiteral("Night Owls")}});
    open(1100, 800);
    GlobalFilterSheet *sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    tap(sheet, QStringLiteral("filter_chip_size_15"));
    tap(sheet, QStringLiteral("filter_chip_size_all"));
    tap(sheet, QStringLiteral("filter_chip_war_random"));
    tap(sheet, QStringLiteral("filter_chip_war_all"));
    // The first tap selects the clan and the second removes it, which brings the scope back to
    // where it was.
    tap(sheet, QStringLiteral("filter_chip_clan_#2PQ8"));
    tap(sheet, QStringLiteral("filter_chip_clan_#2PQ8"));
    tap(sheet, QStringLiteral("filter_chip_period_30"));
    tap(sheet, QStringLiteral("filter_chip_period_month"));
    close(sheet, ClosePath::closeButton);
    EXPECT_TRUE(filterApplies().isEmpty()) << filterApplies().join(' ').toStdString();

    // The scope compares the selection sorted: the same clans chosen in another order are no change.
    saveClans({{QStringLiteral("#9YLQ"), QStringLiteral("Alpha")}});
    // The selection starts as #2PQ8, #9YLQ. Tapping the first clan off and on again moves it to
    // the end, giving #9YLQ, #2PQ8, which is the same set once sorted.
    testsupport::await(session.filters->toggleClan(QStringLiteral("#2PQ8")));
    testsupport::await(session.filters->toggleClan(QStringLiteral("#9YLQ")));
    sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    tap(sheet, QStringLiteral("filter_chip_clan_#2PQ8"));
    tap(sheet, QStringLiteral("filter_chip_clan_#2PQ8"));
    EXPECT_EQ(session.filters->selectedClans, (QStringList{QStringLiteral("#9YLQ"), QStringLiteral("#2PQ8")}));
    close(sheet, ClosePath::applyButton);
    EXPECT_TRUE(filterApplies().isEmpty()) << filterApplies().join(' ').toStdString();

    sheet = openSheet();
    // A real change of scope, from two chosen clans to all. The whole log is compared, which also
    // proves that the two earlier sheets left nothing behind.
    tap(sheet, QStringLiteral("filter_chip_scope_all"));
    close(sheet, ClosePath::back);
    EXPECT_EQ(filterApplies(), QStringList{QStringLiteral("filter_apply:scope")});
}

TEST_F(FilterSheetTest, TheChipsAreTheFixedListsInTheirOrderWithTheDefaultsSelected)
{
    // The labels are translated, so the language is fixed before the application opens.
    testsupport::await(session.settings->setLanguage(QStringLiteral("en")));
    open(1100, 800);
    GlobalFilterSheet *sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    // Collects the labels of one section by the prefix of the object names, keeping the sheet's
    // order, so the comparisons check order as well as content.
    auto labels = [sheet](const QString &prefix) {
        QStringList out;
        for (FilterOptionChip *c : sheet->chips())
            if (c->objectName().startsWith(prefix))
                out << c->label();
        return out;
    };
    EXPECT_EQ(labels(QStringLiteral("filter_chip_size_")),
              (QStringList{"All", "2v2", "5v5", "10v10", "15v15", "20v20", "25v25", "30v30", "40v40", "45v45", "50v50"}));
    // The sizes go from 30 straight to 40; this names the gap outright so that nobody fills it in
    // by mistake.
    EXPECT_FALSE(labels(QStringLiteral("filter_chip_size_")).contains(QStringLiteral("35v35")));
    EXPECT_EQ(labels(QStringLiteral("filter_chip_mode_")),
              (QStringList{"All", "Esport", "Normal", "Legend 1", "Legend 2", "Legend 3"}));
    EXPECT_EQ(labels(QStringLiteral("filter_chip_war_")),
              (QStringList{"All", "Random (Regular)", "Competitive", "Clan War League (CWL)"}));
    EXPECT_EQ(labels(QStringLiteral("filter_chip_period_")),
              (QStringList{"Current vs previous month", "Previous month", "Last 7 days", "Last 30 days"}));

    // No shown clan: no clan section, and the sheet starts with the war type.
    EXPECT_TRUE(labels(QStringLiteral("filter_chip_scope_")).isEmpty());
    EXPECT_EQ(sheet->chips().first()->objectName(), QStringLiteral("filter_chip_war_all"));

    QStringList selected;
    for (FilterOptionChip *c : sheet->chips())
        if (c->isSelected())
            selected << c->objectName();
    // Exactly one chip per section is selected, four in all, and the reset button stays hidden
    // because defaults are not active filters.
    EXPECT_EQ(selected, (QStringList{"filter_chip_war_all", "filter_chip_size_all", "filter_chip_mode_all",
                                     "filter_chip_period_month"}));
    EXPECT_FALSE(sheet->resetButton()->isVisible());
}

// Follows the scope through its three states: only the active clan, all clans, and a chosen list.
// Selecting one state leaves the others.
TEST_F(FilterSheetTest, ClanChipsFollowTheScopeRules)
{
    // The lower-case "night" and the empty name are deliberate. Sorted by lower-cased text,
    // "#9ylq" comes before "alpha" because # precedes the letters, and "night owls" comes last.
    saveClans({{QStringLiteral("#2PQ8"), QStringLiteral("night Owls")},
               {QStringLiteral("#9YLQ"), QString()},
               {QStringLiteral("#8CCV"), QStringLiteral("Alpha")}});
    // A hidden clan is not offered.
    ASSERT_TRUE(session.clanTags->add(QStringLiteral("#2UUV"), QStringLiteral("Hidden"), 0, QString(), false));
    open(1100, 800);
    GlobalFilterSheet *sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    QStringList clans;
    for (FilterOptionChip *c : sheet->chips())
        if (c->objectName().startsWith(QStringLiteral("filter_chip_clan_")))
            clans << c->label();
    // By display name in lower case; the tag stands in for a missing name.
    EXPECT_EQ(clans, (QStringList{"#9YLQ", "Alpha", "night Owls"}));
    EXPECT_TRUE(sheet->chip(QStringLiteral("filter_chip_scope_active"))->isSelected());

    // All clans is not the default, so choosing it also brings up the reset button.
    tap(sheet, QStringLiteral("filter_chip_scope_all"));
    EXPECT_TRUE(sheet->chip(QStringLiteral("filter_chip_scope_all"))->isSelected());
    EXPECT_FALSE(sheet->chip(QStringLiteral("filter_chip_scope_active"))->isSelected());
    EXPECT_TRUE(sheet->resetButton()->isVisible());

    // A clan tapped under "All Clans" turns it off and stands alone.
    tap(sheet, QStringLiteral("filter_chip_clan_#8CCV"));
    EXPECT_FALSE(sheet->chip(QStringLiteral("filter_chip_scope_all"))->isSelected());
    EXPECT_TRUE(sheet->chip(QStringLiteral("filter_chip_clan_#8CCV"))->isSelected());
    EXPECT_FALSE(sheet->chip(QStringLiteral("filter_chip_clan_#2PQ8"))->isSelected());
    EXPECT_EQ(session.filters->selectedClans, QStringList{QStringLiteral("#8CCV")});

    // Deselecting the last one selects "Only Active Clan" again.
    tap(sheet, QStringLiteral("filter_chip_clan_#8CCV"));
    // An empty selection is never kept: it falls back to the default scope, and with it the reset
    // button disappears.
    EXPECT_TRUE(sheet->chip(QStringLiteral("filter_chip_scope_active"))->isSelected());
    EXPECT_FALSE(sheet->resetButton()->isVisible());
}

TEST_F(FilterSheetTest, TheResetButtonShowsWhileAFilterIsActiveAndTheFallbackCountsAsNone)
{
    open(1100, 800);
    GlobalFilterSheet *sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    tap(sheet, QStringLiteral("filter_chip_mode_legend2"));
    tap(sheet, QStringLiteral("filter_chip_period_last"));
    ASSERT_TRUE(sheet->resetButton()->isVisible());
    click(sheet->resetButton());
    settle();
    EXPECT_FALSE(sheet->resetButton()->isVisible());
    EXPECT_TRUE(sheet->chip(QStringLiteral("filter_chip_period_month"))->isSelected());
    EXPECT_TRUE(sheet->chip(QStringLiteral("filter_chip_mode_all"))->isSelected());
    // Resetting removes the stored key instead of writing the default value into it.
    EXPECT_FALSE(prefs.contains(FilterState::kModalityKey));
    close(sheet, ClosePath::closeButton);

    // The fallback moves the period to the last 30 days without a choice by the user, so the chip
    // changes while the reset button stays hidden.
    session.filters->applyMonthFallback();
    sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->chip(QStringLiteral("filter_chip_period_30"))->isSelected());
    EXPECT_FALSE(sheet->chip(QStringLiteral("filter_chip_period_month"))->isSelected());
    EXPECT_FALSE(sheet->resetButton()->isVisible());
}

TEST_F(FilterSheetTest, FloatsFrom600PxAndStaysWithin88PercentOfTheWindow)
{
    saveClans({{QStringLiteral("#2PQ8"), QStringLiteral("Night Owls")}});
    // 599 and 600 sit on either side of the switch from docked to floating; the third window is
    // wide but low, which puts the height limit to the test.
    for (const auto &[width, height, floating] :
         {std::tuple{599, 700, false}, std::tuple{600, 700, true}, std::tuple{1280, 600, true}}) {
        SCOPED_TRACE(width);
        open(width, height);
        GlobalFilterSheet *sheet = openSheet();
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(host()->findChild<HubSheetLayer *>()->isFloating(), floating);
        // The extra pixel allows for rounding: at 88 percent a 600 px window permits 528, and 529
        // still passes.
        EXPECT_LE(sheet->height(), int(height * GlobalFilterSheet::kMaxHeightShare) + 1);
        close(sheet, ClosePath::closeButton);
        app.reset();
        settle();
    }
}

} // namespace global_filter_sheet_test
