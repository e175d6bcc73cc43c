#pragma once

// The palette's colour of a model's tone, read at every call.

#include "services/hub/hub_tone.h"
#include "ui/design/hub.h"

inline QColor toneColor(HubTone tone)
{
    switch (tone) {
    case HubTone::accent:
        return Hub::accent();
    case HubTone::info:
        return Hub::info();
    case HubTone::good:
        return Hub::good();
    case HubTone::warn:
        return Hub::warn();
    case HubTone::bad:
        return Hub::bad();
    case HubTone::dim:
        break;
    }
    return Hub::textDim();
}
