#pragma once

// The fixed allow-lists of usage statistics. Anything they do not name is never recorded.

#include <QString>

namespace usage_catalog {

bool isAction(const QString &name);
// True when the action is known and may carry this option.
bool isActionOption(const QString &action, const QString &option);
bool isFlowStep(const QString &flow, const QString &step);
bool isScreen(const QString &name);
// True when the screen is known and may report this sub-view.
bool isScreenSub(const QString &screen, const QString &sub);
bool isProbe(const QString &name);
bool isExternalOrigin(const QString &origin);

} // namespace usage_catalog
