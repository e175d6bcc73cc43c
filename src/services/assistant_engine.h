#pragma once

// The status holder of the on-device assistant. Nothing checks for the assistant on this build, so
// the status stays checking; the app reset starts a new conversation.

#include <QCoroTask>
#include <QObject>

enum class AssistantStatus { checking, installed, ready };

class AssistantEngine : public QObject {
    Q_OBJECT

public:
    // The process-wide engine: checking, no conversation, counter 0.
    static AssistantEngine &instance();

    AssistantStatus status() const { return m_status; }
    // Emits changed when the status differs from the current one.
    void setStatus(AssistantStatus status);
    // How many conversations were started.
    int conversationCount() const { return m_conversationCount; }
    bool hasConversation() const { return m_hasConversation; }

    // Drops the current conversation and counts a new one; a ready engine becomes installed and
    // tells its listeners. Never fails.
    QCoro::Task<void> newConversation();

signals:
    void changed();

private:
    AssistantStatus m_status = AssistantStatus::checking;
    int m_conversationCount = 0;
    bool m_hasConversation = false;
};
