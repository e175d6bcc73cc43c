#pragma once

// The usage actions that the process-wide recorder has queued, for services that record through
// Usage::instance(). The recorder is started on first use (its notice is never acknowledged in
// tests, so nothing is sent).

#include "services/usage/usage.h"
#include "support/await_task.h"

#include <QStringList>

#include <algorithm>
#include <optional>

namespace testsupport {

// "name:option" (or "name") of every queued action event of the recorder, oldest first.
inline QStringList recordedActions(Usage &usage)
{
    if (!usage.isStarted())
        await(usage.start(false));
    QStringList out;
    for (const auto &entry : usage.queue()) {
        const auto &event = entry["e"];
        if (event["type"] != "action")
            continue;
        QString text = QString::fromStdString(event["name"].get<std::string>());
        if (event.contains("option"))
            text += QLatin1Char(':') + QString::fromStdString(event["option"].get<std::string>());
        out.append(text);
    }
    return out;
}

inline QStringList recordedActions()
{
    return recordedActions(Usage::instance());
}

// A point in the recorder's queue. The recorder drops its oldest entries (a week old, or beyond its
// cap) as it records, so an index or a count taken before moves; the actions recorded after the mark
// are those after its entry, or all that are left once that entry was dropped from the front.
class ActionMark {
public:
    explicit ActionMark(Usage &usage = Usage::instance()) : m_usage(usage)
    {
        recordedActions(m_usage); // starts the recorder
        if (!m_usage.queue().empty())
            m_last = m_usage.queue().back();
    }

    QStringList since() const
    {
        const auto &queue = m_usage.queue();
        auto from = queue.begin();
        if (m_last) {
            const auto at = std::find(queue.begin(), queue.end(), *m_last);
            if (at != queue.end())
                from = at + 1;
        }
        QStringList out;
        for (auto it = from; it != queue.end(); ++it) {
            const auto &event = (*it)["e"];
            if (event["type"] != "action")
                continue;
            QString text = QString::fromStdString(event["name"].get<std::string>());
            if (event.contains("option"))
                text += QLatin1Char(':') + QString::fromStdString(event["option"].get<std::string>());
            out.append(text);
        }
        return out;
    }

private:
    Usage &m_usage;
    std::optional<json::Ordered> m_last;
};

} // namespace testsupport
