#pragma once

// What the seen-probe poll needs of one card or section on screen.

#include <QString>

class UsageProbe {
public:
    virtual ~UsageProbe() = default;

    virtual QString usageName() const = 0;
    // Whether the probe is really in front of the user right now.
    virtual bool usageVisible() const = 0;
    // Runs once per session when the probe is first seen; nothing by default.
    virtual void onUsageSeen() {}
};
