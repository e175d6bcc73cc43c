/*
 * Holds one process-wide override that wins while it has a value, false included; otherwise each
 * call asks the system afresh.
 */
#include "ui/design/motion.h"

#include "platform/system_appearance.h"

namespace motion {

namespace {
std::optional<bool> &overrideValue()
{
    static std::optional<bool> s_value;
    return s_value;
}
} // namespace

bool reduced()
{
    if (overrideValue())
        return *overrideValue();
    return SystemAppearance::current().reducedMotion();
}

void setReducedOverride(std::optional<bool> value)
{
    overrideValue() = value;
}

} // namespace motion
