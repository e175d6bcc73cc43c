#pragma once

// Puts the analytics modules' tiles into the profile hub's home and compare pages.

namespace analytics_hooks {

void install();

} // namespace analytics_hooks
