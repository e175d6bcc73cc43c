/*
 * Checks how the player hub describes and changes its clan scope, and when it offers a player
 * without wars a choice of other clans. Saved tags and filters define the scope; the tab turns
 * them into a label, a mismatch banner and a key for the prompt. The prompt runs in steps: data
 * without wars arrives, the fake's clan list is requested later, and the asker gets the result,
 * whose answer becomes the clan selection. Because these steps are deferred, tests call `settle()`
 * before they look at the outcome.
 */
#include "services/hub/hub_profile_tab_state.h"

#include "core/l10n.h"
#include "core/time/clock.h"
#include "platform/memory_preferences_store.h"
#include "state/filter_state.h"
#include "state/saved_tags_state.h"
#include "support/await_task.h"
#include "support/hub_state_world.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <memory>

namespace hub_profile_scope_test {

using testsupport::FakeHubSource;

const QString kClanA = QStringLiteral("#2PQ8");
const QString kClanB = QStringLiteral("#8YJU");
// X and Y are not saved by the tests; they come in through the fake's clan list and the player
// data.
const QString kClanX = QStringLiteral("#QQ22");
const QString kClanY = QStringLiteral("#RR33");
const QString kPlayer = QStringLiteral("#LQ9P2");

class HubProfileScopeTest : public ::testing::Test, protected testsupport::HubStateWorld {
protected:
    void SetUp() override { L10n::setLang(QStringLiteral("en")); }

    void TearDown() override
    {
        // Pending work is finished while the tab still exists, and the global language is changed
        // last.
        scheduler.advance(60'000);
        settle();
        state.reset();
        QCoreApplication::processEvents();
        L10n::setLang(QStringLiteral("pt"));
    }

    void settle()
    {
        // One finished step can queue the next, such as the list request and then the asker, so a
        // single pass is not enough. Four rounds are a fixed bound; a longer chain of steps would
        // need more.
        for (int i = 0; i < 4; ++i) {
            scheduler.advance(0);
            QCoreApplication::processEvents();
        }
    }

    // The player hub over the saved clans, with an asker that records each prompt and answers
    // with `answer`.
    HubProfileTabState &makePlayerHub()
    {
        // Usage recorder and shell are left at their defaults, as these tests look at neither.
        HubProfileTabDeps deps{false, players, players, &clans, filters, fake.source()};
        state = std::make_unique<HubProfileTabState>(std::move(deps));
        state->setActive(true);
        // `answer` is read when the prompt opens, so a test can change it between prompts. No
        // value stands for a dismissed sheet.
        state->setPlayerClansAsker([this](PlayerClansPrompt prompt) -> QCoro::Task<std::optional<QStringList>> {
            prompts.append(prompt);
            co_return answer;
        });
        return *state;
    }

    // `wars` decides whether the prompt is considered. `clanTag` is passed on as given, so a test
    // can hand in an untidy tag.
    HomeData playerData(qint64 wars, const QString &clanTag = QString())
    {
        HomeData d;
        d.name = QStringLiteral("Zed");
        d.tag = kPlayer;
        PlayerSummary s;
        s.tag = kPlayer;
        s.name = d.name;
        s.clanTag = clanTag;
        s.metrics.wars = wars;
        d.playerSummary = s;
        return d;
    }

    std::unique_ptr<HubProfileTabState> state;
    QList<PlayerClansPrompt> prompts;
    std::optional<QStringList> answer;
};

TEST_F(HubProfileScopeTest, StaleTextGivesTheTimeAndTheShortDateWhenNotToday)
{
    // A fixed "now" keeps the test independent of the clock and of midnight.
    const QDateTime now(QDate(2026, 3, 14), QTime(12, 0));
    EXPECT_EQ(HubProfileTabState::staleText(QDateTime(QDate(2026, 3, 14), QTime(9, 5)), now),
              QStringLiteral("Updated at 09:05 · offline"));
    const QString yesterday = HubProfileTabState::staleText(QDateTime(QDate(2026, 3, 13), QTime(23, 40)), now);
    EXPECT_TRUE(yesterday.startsWith(QStringLiteral("Updated at ")));
    EXPECT_TRUE(yesterday.endsWith(QStringLiteral(" 23:40 · offline"))) << yesterday.toStdString();
    // The wording of the short date is left open. Start, end and this inequality together show
    // that something stands between "at" and the time.
    EXPECT_NE(yesterday, QStringLiteral("Updated at 23:40 · offline"));
    L10n::setLang(QStringLiteral("pt"));
    EXPECT_EQ(HubProfileTabState::staleText(QDateTime(QDate(2026, 3, 14), QTime(9, 5)), now),
              QStringLiteral("Atualizado às 09:05 · sem conexão"));
}

TEST_F(HubProfileScopeTest, ScopeLabelAndSelectionFollowTheFilters)
{
    HubProfileTabState &s = makePlayerHub();
    // No saved clan: the generic label, "All" selected.
    EXPECT_EQ(s.scopeLabel(), QStringLiteral("Active clan"));
    EXPECT_FALSE(s.clanScopeSelected());
    EXPECT_TRUE(s.allScopeSelected());

    clans.add(kClanA, QStringLiteral("Alpha"));
    EXPECT_EQ(s.scopeLabel(), QStringLiteral("Clan: Alpha"));
    EXPECT_TRUE(s.clanScopeSelected());
    EXPECT_FALSE(s.allScopeSelected());

    // The label counts the chosen tags, saved or not: Bravo's tag is not in the store here, yet
    // the text says 2.
    testsupport::await(filters.setClanSelectionMode(false, QStringList{kClanA, kClanB}));
    EXPECT_EQ(s.scopeLabel(), QStringLiteral("2 grouped clans"));

    testsupport::await(filters.setClanSelectionMode(true));
    EXPECT_TRUE(s.allScopeSelected());
    EXPECT_FALSE(s.clanScopeSelected());
    // Going back to the active clan has to clear both the "all" flag and any group. The choice is
    // not awaited, hence the `settle()`.
    s.chooseClanScope();
    settle();
    EXPECT_FALSE(filters.allClans);
    EXPECT_TRUE(filters.selectedClans.isEmpty());
    EXPECT_TRUE(s.clanScopeSelected());
    s.chooseAllScope();
    settle();
    EXPECT_TRUE(filters.allClans);
}

TEST_F(HubProfileScopeTest, MismatchBannerOnlyWhenTheScopeNamesAnotherClan)
{
    HubProfileTabState &s = makePlayerHub();
    clans.add(kClanA, QStringLiteral("Alpha"));
    clans.add(kClanB, QStringLiteral("Bravo"));
    // Adding Bravo made it active, so Alpha is selected again to get a scope that differs from the
    // player's clan.
    clans.select(kClanA);
    players.add(kPlayer, QStringLiteral("Zed"), 12, QStringLiteral("  Bravo "));

    EXPECT_EQ(s.scopeMismatchText(), QStringLiteral("Stats only from wars in Alpha. This player is in Bravo."));

    clans.select(kClanB);
    EXPECT_FALSE(s.scopeMismatchText()) << "the player's own clan";
    // Adding a saved tag again updates its clan name. Names are compared trimmed and without
    // regard to case, so "  Bravo " and "BRAVO" both match "Bravo".
    players.add(kPlayer, QStringLiteral("Zed"), 12, QStringLiteral("BRAVO"));
    EXPECT_FALSE(s.scopeMismatchText()) << "same name in another case";

    testsupport::await(filters.setClanSelectionMode(false, QStringList{kClanA, kClanB}));
    // For a group the banner lists its clans and appears even though the player's clan is one of
    // them.
    EXPECT_EQ(s.scopeMismatchText(), QStringLiteral("Stats only from wars in Alpha, Bravo. This player is in BRAVO."));

    testsupport::await(filters.setClanSelectionMode(true));
    EXPECT_FALSE(s.scopeMismatchText()) << "every clan in scope";
}

TEST_F(HubProfileScopeTest, APlayerWithoutWarsInTheScopeIsOfferedTheClansOncePerKey)
{
    HubProfileTabState &s = makePlayerHub();
    clans.add(kClanA, QStringLiteral("Alpha"));
    players.add(kPlayer, QStringLiteral("Zed"));
    fake.playerClans = {PlayerClan{QStringLiteral("Xray"), kClanX, 5}, PlayerClan{QStringLiteral("Yank"), kClanY, 2}};
    // The silent refresh of the tab's return finds no war either.
    PlayerSummary none = fake.playerSummaryOf(kPlayer);
    none.metrics.wars = 0;
    none.metrics.attacks = 0;
    // Showing the tab again starts a refresh. Were it to find wars, the shown data would no longer
    // call for a prompt.
    fake.playerSummaries.insert(kPlayer, none);

    // The tag " rr33 " has to reach the prompt as "#RR33", so that the sheet can recognise the
    // player's present clan.
    s.maybeAskPlayerClans(playerData(0, QStringLiteral(" rr33 ")));
    EXPECT_TRUE(fake.playerClansCalls.isEmpty()) << "asked only after the frame";
    settle();
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(fake.playerClansCalls, QStringList{kPlayer});
    EXPECT_EQ(prompts[0].playerName, QStringLiteral("Zed"));
    EXPECT_EQ(prompts[0].scopeText, QStringLiteral("Alpha"));
    ASSERT_EQ(prompts[0].clans.size(), 2);
    EXPECT_EQ(prompts[0].clans[0].tag, kClanX);
    EXPECT_EQ(prompts[0].currentClanTag, kClanY);

    // Dismissed; the same player and scope is not asked again, until the tab is shown again.
    s.maybeAskPlayerClans(playerData(0));
    settle();
    EXPECT_EQ(prompts.size(), 1);
    // Hiding and showing the tab forgets the asked key, so the same player and scope may be asked
    // once more.
    s.setActive(false);
    s.setActive(true);
    settle();
    s.maybeAskPlayerClans(playerData(0));
    settle();
    ASSERT_EQ(prompts.size(), 2);
    // This time the data had no clan tag, so the prompt names no current clan.
    EXPECT_FALSE(prompts[1].currentClanTag);

    // A choice becomes the clan selection.
    answer = QStringList{kClanX, kClanY};
    s.setActive(false);
    s.setActive(true);
    s.maybeAskPlayerClans(playerData(0));
    settle();
    ASSERT_EQ(prompts.size(), 3);
    EXPECT_EQ(filters.selectedClans, (QStringList{kClanX, kClanY}));
    EXPECT_FALSE(filters.allClans);
}

// Each condition is tried on one tab, so the remembered key is cleared where it would otherwise
// hide the condition under test.
TEST_F(HubProfileScopeTest, ThePromptNeverOpensWithWarsInScopeEveryClanOrCompareMode)
{
    HubProfileTabState &s = makePlayerHub();
    clans.add(kClanA, QStringLiteral("Alpha"));
    players.add(kPlayer, QStringLiteral("Zed"));
    fake.playerClans = {PlayerClan{QStringLiteral("Xray"), kClanX, 5}};

    s.maybeAskPlayerClans(playerData(1));
    settle();
    EXPECT_TRUE(prompts.isEmpty());
    // The key is player tag and scope, "#LQ9P2|#2PQ8". It is stored even when no prompt is needed.
    EXPECT_EQ(s.askedClansKey(), kPlayer + QStringLiteral("|") + kClanA) << "the key is kept all the same";

    s.setAskedClansKey(std::nullopt);
    s.setCompareTag(QStringLiteral("#PP99"));
    s.maybeAskPlayerClans(playerData(0));
    settle();
    EXPECT_TRUE(prompts.isEmpty());
    s.setCompareTag(std::nullopt);

    testsupport::await(filters.setClanSelectionMode(true));
    s.maybeAskPlayerClans(playerData(0));
    settle();
    EXPECT_TRUE(prompts.isEmpty());

    // A failed or empty clan list ends the prompt quietly.
    testsupport::await(filters.setClanSelectionMode(false));
    fake.playerClansError = ApiException(QStringLiteral("Bad gateway"), 502);
    s.maybeAskPlayerClans(playerData(0));
    settle();
    EXPECT_TRUE(prompts.isEmpty());
    // One call in total also shows that the cases above stopped before asking for the list.
    EXPECT_EQ(fake.playerClansCalls.size(), 1);

    // The shown data counts a war by the time the list arrives: no sheet.
    fake.playerClansError.reset();
    s.setAskedClansKey(std::nullopt);
    s.maybeAskPlayerClans(playerData(0));
    // Set after the request but before its answer, so the war count must be checked a second time
    // when the list arrives.
    s.setShownData(playerData(1));
    settle();
    EXPECT_EQ(fake.playerClansCalls.size(), 2);
    EXPECT_TRUE(prompts.isEmpty());
}

} // namespace hub_profile_scope_test
