#include "ui/analytics/analytics_hooks.h"

#include "ui/analytics/analytics_module.h"
#include "ui/hub/compare_page.h"
#include "ui/hub/profile_content.h"

namespace analytics_hooks {

void install()
{
    // After the tactical tile, which comes first.
    profile_content::setModuleTileSource(10, &analytics_module::tiles);
    compare_page::setModuleTileSource(&analytics_module::compareTiles);
}

} // namespace analytics_hooks
