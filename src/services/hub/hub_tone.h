#pragma once

// The colour roles that the hub's widget-free models name; the interface paints each in the
// palette's colour of the same name (ui/hub/hub_tones.h).

enum class HubTone { accent, info, good, warn, bad, dim };
