/*
 * Builds the privacy page's address from the configured site and the current language, and opens
 * it once the action has been handed to the recorder.
 */
#include "services/usage/privacy_policy.h"

#include "core/app_config.h"
#include "core/l10n.h"
#include "services/usage/usage.h"
#include "platform/url_launcher.h"

namespace usage_notice {

QUrl privacyPolicyUri()
{
    return QUrl(AppConfig::siteUrl() + QStringLiteral("/privacy/?lang=") + L10n::lang());
}

void openPrivacyPolicy(Usage *usage)
{
    (usage ? *usage : Usage::instance()).action(QStringLiteral("external_open"), QStringLiteral("privacy"));
    UrlLauncher::current().open(privacyPolicyUri());
}

} // namespace usage_notice
