/*
 * Puts the process-wide assistant engine into three statuses in turn and checks that a new
 * conversation adds one to the count each time, while just the ready status moves, with a single
 * changed signal, to installed.
 */
#include "services/assistant_engine.h"
#include "support/await_task.h"

#include <gtest/gtest.h>

#include <QObject>

namespace assistant_engine_test {

namespace {

TEST(AssistantEngine, ANewConversationCountsAndMovesOnlyAReadyEngineToInstalled)
{
    AssistantEngine &engine = AssistantEngine::instance();
    engine.setStatus(AssistantStatus::checking);
    const struct {
        AssistantStatus before;
        AssistantStatus after;
        int notified;
    } cases[] = {
        {AssistantStatus::checking, AssistantStatus::checking, 0},
        {AssistantStatus::installed, AssistantStatus::installed, 0},
        {AssistantStatus::ready, AssistantStatus::installed, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.before));
        // Set before the connection below exists, so a signal from this preparation cannot enter
        // the count.
        engine.setStatus(c.before);
        const int count = engine.conversationCount();
        int changed = 0;
        QObject changedScope; // ends the connection with the test
        QObject::connect(&engine, &AssistantEngine::changed, &changedScope, [&] { ++changed; });
        testsupport::await(engine.newConversation());
        EXPECT_EQ(engine.status(), c.after);
        EXPECT_EQ(changed, c.notified);
        EXPECT_EQ(engine.conversationCount(), count + 1);
        EXPECT_FALSE(engine.hasConversation());
    }
    // The singleton outlives the test; without this, later tests in the process would start from
    // installed.
    engine.setStatus(AssistantStatus::checking);
}

} // namespace

} // namespace assistant_engine_test
