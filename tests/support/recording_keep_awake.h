#pragma once

// A keep-awake switch that records every request and says whether the lock is held.

#include "platform/keep_awake.h"

#include <QList>

namespace testsupport {

class RecordingKeepAwake final : public KeepAwake {
public:
    bool set(bool on) override
    {
        calls.append(on);
        held = on;
        return answer;
    }
    bool available() const override { return answer; }

    // Every request, oldest first.
    QList<bool> calls;
    bool held = false;
    // What set() answers (false plays a platform without the switch).
    bool answer = true;
};

} // namespace testsupport
