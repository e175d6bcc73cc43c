/*
 * Checks the sheet that asks which of a player's clans to show statistics for, on three levels:
 * the selection state alone, the sheet with its tiles and button, and the coroutine that opens it
 * over a window. Clicks on tiles change the selection, and the selection decides whether the
 * button can be tapped. The button ends the awaited call with the chosen tags, while closing the
 * sheet ends it without a value.
 */
#include "ui/hub/player_clans_sheet.h"

#include "core/l10n.h"
#include "support/overlay_window.h"
#include "ui/design/motion.h"
#include "ui/widgets/tap_surface.h"
#include "ui/widgets/tarvok_3d_button.h"

#include <gtest/gtest.h>

#include <QCoroTask>
#include <QDir>
#include <QTest>

namespace player_clans_sheet_test {

const QString kClanX = QStringLiteral("#QQ22");
const QString kClanY = QStringLiteral("#RR33");

// The counts 5 and 1 cover the plural and the singular of the tile line. Xray stands first, which
// makes it the fallback when `current` is absent or not listed.
PlayerClansPrompt prompt(std::optional<QString> current = std::nullopt)
{
    PlayerClansPrompt p;
    p.playerName = QStringLiteral("Zed");
    p.scopeText = QStringLiteral("Alpha");
    p.clans = {PlayerClan{QStringLiteral("Xray"), kClanX, 5}, PlayerClan{QStringLiteral("Yank"), kClanY, 1}};
    p.currentClanTag = std::move(current);
    return p;
}

class PlayerClansSheetTest : public ::testing::Test, public testsupport::OverlayWindow {
protected:
    void SetUp() override
    {
        L10n::setLang(QStringLiteral("en"));
        motion::setReducedOverride(true);
    }
    void TearDown() override
    {
        window.reset();
        QCoreApplication::processEvents();
        motion::setReducedOverride(std::nullopt);
        L10n::setLang(QStringLiteral("pt"));
    }

    // Waits in real time, five rounds of 20 ms, so that the coroutine and the sheet's opening or
    // closing can move on through the event loop.
    static void settle()
    {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
            QTest::qWait(20);
        }
    }

    PlayerClansSheet *openedSheet() const { return window->findChild<PlayerClansSheet *>(); }
};

TEST_F(PlayerClansSheetTest, TheCurrentClanIsPreselectedWhenListedElseTheFirst)
{
    struct Case {
        const char *name;
        std::optional<QString> current;
        QSet<QString> selected;
    };
    for (const Case &c : {Case{"current listed", kClanY, {kClanY}}, Case{"current not listed", QStringLiteral("#PP00"), {kClanX}},
                          Case{"no current clan", std::nullopt, {kClanX}}}) {
        SCOPED_TRACE(c.name);
        const PlayerClansPrompt p = prompt(c.current);
        EXPECT_EQ(PlayerClansSheetState(p.clans, p.currentClanTag).selected(), c.selected);
    }
    // With no clans there is nothing to fall back on, so the selection stays empty even though a
    // current tag is given.
    EXPECT_TRUE(PlayerClansSheetState({}, kClanY).selected().isEmpty());
}

TEST_F(PlayerClansSheetTest, TilesToggleAndShowStatsNeedsASelection)
{
    PlayerClansSheet sheet(prompt(), false);
    sheet.resize(420, 520);
    sheet.show();
    ASSERT_EQ(sheet.tiles().size(), 2);
    EXPECT_EQ(sheet.tiles()[0]->objectName(), kClanX);
    EXPECT_EQ(PlayerClansSheet::tileLine(prompt().clans[1]), QStringLiteral("#RR33 · 1 war"));
    EXPECT_EQ(PlayerClansSheet::tileLine(prompt().clans[0]), QStringLiteral("#QQ22 · 5 wars"));
    EXPECT_TRUE(sheet.showButton()->isTappable());

    // The prompt names no current clan, so the first tile starts selected and this click clears
    // the only selection.
    QTest::mouseClick(sheet.tiles()[0], Qt::LeftButton);
    EXPECT_TRUE(sheet.selection().selected().isEmpty());
    EXPECT_FALSE(sheet.showButton()->isTappable());
    // Yank is clicked before Xray, yet chosen() is expected to follow the order of the clan list
    // and not that of the clicks.
    QTest::mouseClick(sheet.tiles()[1], Qt::LeftButton);
    QTest::mouseClick(sheet.tiles()[0], Qt::LeftButton);
    EXPECT_TRUE(sheet.showButton()->isTappable());
    EXPECT_EQ(sheet.selection().chosen(prompt().clans), (QStringList{kClanX, kClanY}));
}

TEST_F(PlayerClansSheetTest, ShowStatsClosesWithTheChosenTagsAndClosingGivesNone)
{
    showWindow(QSize(420, 800));
    // The outer optional tells whether the call has finished, the inner one whether tags were
    // chosen. Closing the sheet therefore gives an outer value that holds nullopt.
    std::optional<std::optional<QStringList>> result;
    // The lambda needs a name that lives through the test: its coroutine reaches the captures
    // through the lambda object after it resumes, and a temporary would be gone by then.
    auto run = [&]() -> QCoro::Task<void> { result = co_await showPlayerClansSheet(content, prompt(kClanY)); };
    QCoro::Task<void> task = run();
    settle();
    PlayerClansSheet *sheet = openedSheet();
    ASSERT_NE(sheet, nullptr);
    const QString dir = QDir::temp().filePath(QStringLiteral("velloran-hub"));
    QDir().mkpath(dir);
    window->grab().save(dir + QStringLiteral("/player_clans_sheet_420.png"));
    // Yank is already preselected as the current clan, so one click on Xray selects both.
    QTest::mouseClick(sheet->tiles()[0], Qt::LeftButton);
    QTest::mouseClick(sheet->showButton(), Qt::LeftButton);
    settle();
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, (QStringList{kClanX, kClanY}));

    // Cleared so that the first round's result cannot satisfy the check on the second.
    result.reset();
    QCoro::Task<void> again = run();
    settle();
    sheet = openedSheet();
    ASSERT_NE(sheet, nullptr);
    QTest::mouseClick(sheet->findChild<TapSurface *>(QStringLiteral("close")), Qt::LeftButton);
    settle();
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(result->has_value());
}

} // namespace player_clans_sheet_test
