/*
 * Checks how WarDetailScreenState finds the account that may edit a war and how it merges saved
 * tagging into that war. Creating the state with a war calls the resolver, a later change in
 * VerifiedAccounts calls it again, and only the newest answer sets editor(). applyTagging() is the
 * other path: it changes the stored war and reports through the config's callback and warChanged.
 * ControlledResolver holds each call open until a test answers it by index, so overlapping checks
 * can end in a chosen order. After dispose() neither path changes anything.
 */
#include "platform/memory_preferences_store.h"
#include "platform/protected_store.h"
#include "services/hub/war_detail_state.h"
#include "state/verified_accounts.h"
#include "support/await_task.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCoroFuture>
#include <QPromise>

#include <memory>

namespace war_detail_state_test {

using Account = std::optional<VerifiedAccount>;

// Stands for a resolver's positive answer. The expiry lies 30 days ahead, so the account is
// current whenever the test runs.
VerifiedAccount account(const QString &tag)
{
    return {tag, QStringLiteral("proof"), QDateTime::currentDateTime().addDays(30)};
}

// Leaves army and baseStyle unset, so the tagging test can tell a member that was updated from one
// that was not.
ClanWarMemberPerformance member(const QString &tag, const QString &name)
{
    ClanWarMemberPerformance m;
    m.tag = tag;
    m.name = name;
    m.attacks = 1;
    m.stars = 2;
    m.destruction = 80;
    return m;
}

// The member list holds #AAA twice and #aaa once on purpose: duplicates must all be tagged, and a
// tag differing only in case must not.
RecentClanWar clanWar()
{
    RecentClanWar w;
    w.warKey = QStringLiteral("#2PP0Q8Y1700000000");
    w.result = QStringLiteral("WIN");
    w.members = {member(QStringLiteral("#AAA"), QStringLiteral("Ana")), member(QStringLiteral("#BBB"), QStringLiteral("Bo")),
                 member(QStringLiteral("#AAA"), QStringLiteral("Ana again")),
                 member(QStringLiteral("#aaa"), QStringLiteral("Lower"))};
    return w;
}

// Comes with an army but no base style, so a save carrying only a base style shows whether the
// army survives.
RecentPlayerWar playerWar()
{
    RecentPlayerWar w;
    w.warKey = QStringLiteral("#2PP0Q8Y1700000001");
    w.attacks = 1;
    w.stars = 3;
    w.army = QStringLiteral("hydra");
    return w;
}

// Each resolution waits until the test answers it, in any order.
struct ControlledResolver {
    struct Call {
        QStringList participants;
        std::optional<QString> playerTag;
        QString warKey;
        std::shared_ptr<QPromise<Account>> promise;
    };
    std::vector<Call> calls;

    // The lambda captures this, so the resolver must outlive the state that holds the function; as
    // a fixture member it does, because the states are locals of the tests.
    WarDetailScreenState::EditorResolver fn()
    {
        return [this](QStringList participants, std::optional<QString> playerTag,
                      QString warKey) -> QCoro::Task<Account> {
            // Shared between the coroutine and the calls list: a QPromise destroyed before it
            // finishes cancels its future, so the list keeps it alive until the test answers.
            auto promise = std::make_shared<QPromise<Account>>();
            promise->start();
            // Recorded before the coroutine suspends, so a test can inspect the call as soon as
            // the state has asked.
            calls.push_back({participants, playerTag, warKey, promise});
            QFuture<Account> future = promise->future();
            co_return co_await future;
        };
    }

    // Answers call i, once per call. Finishing the promise does not by itself complete the state's
    // work: the waiting coroutines resume through the event loop, possibly over several steps,
    // hence the repeated processing. An index that was never asked for throws from at().
    void answer(size_t i, Account value)
    {
        calls.at(i).promise->addResult(value);
        calls.at(i).promise->finish();
        for (int k = 0; k < 20; ++k)
            QCoreApplication::processEvents();
    }
};

class WarDetailStateTest : public ::testing::Test {
protected:
    MemoryPreferencesStore prefs;
    MemoryProtectedStore secrets;
    // Built from both stores, so they are declared before it and destroyed after it.
    VerifiedAccounts accounts{prefs, secrets};
    ControlledResolver resolver;

    std::unique_ptr<WarDetailScreenState> make(WarDetailScreenState::Config config)
    {
        return std::make_unique<WarDetailScreenState>(std::move(config), resolver.fn(), &accounts);
    }
};

TEST_F(WarDetailStateTest, ClanViewAsksWithTheMembersAndNoPlayerTagAndThePlayerViewWithThePagesTag)
{
    // The config does carry a player tag here, yet the clan view must not pass it on; the check
    // for an empty playerTag below depends on that.
    auto clan = make({std::nullopt, clanWar(), QStringLiteral("Clan"), QStringLiteral("#PLAYER"), {}});
    ASSERT_EQ(resolver.calls.size(), 1u);
    // Tags go out as they stand in the war, in order, with the duplicate and the lower-case one
    // kept.
    EXPECT_EQ(resolver.calls[0].participants,
              (QStringList{QStringLiteral("#AAA"), QStringLiteral("#BBB"), QStringLiteral("#AAA"), QStringLiteral("#aaa")}));
    EXPECT_FALSE(resolver.calls[0].playerTag.has_value());
    EXPECT_EQ(resolver.calls[0].warKey, clanWar().warKey);

    // The first state stays open meanwhile, so this request is the second in the list, at index 1.
    auto player = make({playerWar(), std::nullopt, QStringLiteral("Ana"), QStringLiteral("#PLAYER"), {}});
    ASSERT_EQ(resolver.calls.size(), 2u);
    EXPECT_TRUE(resolver.calls[1].participants.isEmpty());
    EXPECT_EQ(resolver.calls[1].playerTag, QStringLiteral("#PLAYER"));
    EXPECT_EQ(resolver.calls[1].warKey, playerWar().warKey);
    EXPECT_FALSE(player->isClanView());
    EXPECT_TRUE(clan->isClanView());
}

TEST_F(WarDetailStateTest, WithoutAWarNothingIsResolvedEvenWhenTheAccountsChange)
{
    auto state = make({std::nullopt, std::nullopt, QStringLiteral("Ana"), QStringLiteral("#P"), {}});
    // The same kind of change leads to a new check in the tests with a war; here there is nothing
    // to resolve, so generation() stays at 0.
    testsupport::await(accounts.upsert(QStringLiteral("#P"), QStringLiteral("proof"),
                                       QDateTime::currentDateTime().addDays(3)));
    EXPECT_TRUE(resolver.calls.empty());
    EXPECT_FALSE(state->hasWar());
    EXPECT_EQ(state->generation(), 0u);
}

TEST_F(WarDetailStateTest, AnAccountVerifiedWhileOpenBringsTheEditorWithoutReopening)
{
    auto state = make({std::nullopt, clanWar(), QStringLiteral("Clan"), QString(), {}});
    int changes = 0;
    QObject::connect(state.get(), &WarDetailScreenState::editorChanged, [&] { ++changes; });
    // The editor was already empty, so an answer of nobody is no change and editorChanged stays
    // silent.
    resolver.answer(0, std::nullopt);
    EXPECT_FALSE(state->editor());
    EXPECT_EQ(changes, 0);

    testsupport::await(accounts.upsert(QStringLiteral("#AAA"), QStringLiteral("proof"),
                                       QDateTime::currentDateTime().addDays(3)));
    // Call 0 came from opening the state, call 1 from the account being added.
    ASSERT_EQ(resolver.calls.size(), 2u);
    resolver.answer(1, account(QStringLiteral("#AAA")));
    ASSERT_TRUE(state->editor());
    EXPECT_EQ(state->editor()->tag, QStringLiteral("#AAA"));
    EXPECT_EQ(changes, 1);
}

// A slow first check that still finds the account must not bring it back after a later check
// (run because the account was removed) found nobody.
TEST_F(WarDetailStateTest, OnlyTheNewestResolutionIsAppliedWhateverOrderTheyEndIn)
{
    auto state = make({std::nullopt, clanWar(), QStringLiteral("Clan"), QString(), {}});
    testsupport::await(accounts.upsert(QStringLiteral("#AAA"), QStringLiteral("proof"),
                                       QDateTime::currentDateTime().addDays(3)));
    ASSERT_EQ(resolver.calls.size(), 2u);
    // Both checks are open at this point. The newer one ends first and finds nobody; the older one
    // then ends with an account and has to be discarded.
    resolver.answer(1, std::nullopt);
    resolver.answer(0, account(QStringLiteral("#AAA")));
    EXPECT_FALSE(state->editor()) << "the overtaken answer was applied";

    // In order: an editor that a later check no longer finds goes away.
    testsupport::await(accounts.upsert(QStringLiteral("#BBB"), QStringLiteral("proof"),
                                       QDateTime::currentDateTime().addDays(3)));
    ASSERT_EQ(resolver.calls.size(), 3u);
    resolver.answer(2, account(QStringLiteral("#BBB")));
    ASSERT_TRUE(state->editor());
    // Removing an account triggers a check just as adding one does, so the calls are now 0 for
    // opening, 1 and 2 for the two additions and 3 for the removal.
    testsupport::await(accounts.remove(QStringLiteral("#BBB")));
    ASSERT_EQ(resolver.calls.size(), 4u);
    resolver.answer(3, std::nullopt);
    EXPECT_FALSE(state->editor());
}

TEST_F(WarDetailStateTest, AnAnswerAfterDisposalChangesNothing)
{
    auto state = make({std::nullopt, clanWar(), QStringLiteral("Clan"), QString(), {}});
    // The check is still open when the state is disposed, and the object itself stays alive, so
    // the answer really arrives and has to be ignored.
    state->dispose();
    resolver.answer(0, account(QStringLiteral("#AAA")));
    EXPECT_FALSE(state->editor());
}

TEST_F(WarDetailStateTest, TaggingUpdatesOnlyTheMembersWithExactlyThatTagAndReportsOnce)
{
    int updates = 0;
    int warChanges = 0;
    auto state = make({std::nullopt, clanWar(), QStringLiteral("Clan"), QString(), [&] { ++updates; }});
    QObject::connect(state.get(), &WarDetailScreenState::warChanged, [&] { ++warChanges; });

    // Members 0 and 2 share the tag and both get the army, but the save is reported once, not once
    // per member.
    state->applyTagging(QStringLiteral("#AAA"), AttackTagging{QStringLiteral("hydra"), std::nullopt});
    const QList<ClanWarMemberPerformance> &m = state->clanWar()->members;
    EXPECT_EQ(m[0].army, QStringLiteral("hydra"));
    EXPECT_EQ(m[2].army, QStringLiteral("hydra"));
    EXPECT_FALSE(m[1].army.has_value());
    EXPECT_FALSE(m[3].army.has_value()) << "a tag differing in case is another member";
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(warChanges, 1);

    // A later save keeps the army where the result holds none.
    state->applyTagging(QStringLiteral("#AAA"), AttackTagging{std::nullopt, QStringLiteral("ring")});
    // Fields are merged one by one: the save without an army leaves hydra in place and adds ring
    // as the base style.
    EXPECT_EQ(state->clanWar()->members[0].army, QStringLiteral("hydra"));
    EXPECT_EQ(state->clanWar()->members[0].baseStyle, QStringLiteral("ring"));
    EXPECT_EQ(updates, 2);
}

TEST_F(WarDetailStateTest, ASheetClosedWithoutSavingOrAfterDisposalChangesNothing)
{
    int updates = 0;
    auto state = make({playerWar(), std::nullopt, QStringLiteral("Ana"), QStringLiteral("#P"), [&] { ++updates; }});
    // An empty result means the sheet was closed without saving: the war stays equal to the
    // original and the callback is not run.
    state->applyTagging(QString(), std::nullopt);
    EXPECT_EQ(state->playerWar(), playerWar());
    EXPECT_EQ(updates, 0);

    // A player war has no members to pick from, so the save applies to it although the tag is
    // empty.
    state->applyTagging(QString(), AttackTagging{std::nullopt, QStringLiteral("ring")});
    EXPECT_EQ(state->playerWar()->army, QStringLiteral("hydra"));
    EXPECT_EQ(state->playerWar()->baseStyle, QStringLiteral("ring"));
    EXPECT_EQ(updates, 1);

    state->dispose();
    // The value other differs from the stored army on purpose, so a save applied after disposal
    // would show up.
    state->applyTagging(QString(), AttackTagging{QStringLiteral("other"), std::nullopt});
    EXPECT_EQ(state->playerWar()->army, QStringLiteral("hydra"));
    EXPECT_EQ(updates, 1);
}

} // namespace war_detail_state_test
