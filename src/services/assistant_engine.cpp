/*
 * Keeps one process-wide assistant status and a conversation counter; listeners hear of status
 * changes alone.
 */
#include "services/assistant_engine.h"

AssistantEngine &AssistantEngine::instance()
{
    static AssistantEngine engine;
    return engine;
}

void AssistantEngine::setStatus(AssistantStatus status)
{
    if (status == m_status)
        return;
    m_status = status;
    emit changed();
}

QCoro::Task<void> AssistantEngine::newConversation()
{
    m_hasConversation = false;
    ++m_conversationCount;
    // The counter rises without a signal when the engine was not ready.
    if (m_status == AssistantStatus::ready) {
        m_status = AssistantStatus::installed;
        emit changed();
    }
    co_return;
}
