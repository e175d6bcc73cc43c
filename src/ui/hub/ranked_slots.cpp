/*
 * Keeps the one shared Slots, its functions empty until installed.
 */
#include "ui/hub/ranked_slots.h"

namespace ranked_slots {

Slots &current()
{
    static Slots instance;
    return instance;
}

} // namespace ranked_slots
