#pragma once

// The usage actions that the process-wide recorder has queued, for services that record through
// Usage::instance(). The recorder is started on first use (its notice is never acknowledged in
// tests, so nothing is sent).

#include "services/usage/usage.h"
#include "support/await_task.h"

#include <QStringList>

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

} // namespace testsupport
