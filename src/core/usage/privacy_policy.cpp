#include "core/usage/privacy_policy.h"

#include "core/l10n.h"
#include "core/usage/usage.h"
#include "platform/url_launcher.h"

namespace {

// The product site address; the privacy page lives under it.
const QString kSiteUrl = QStringLiteral("https://velloran.app");

} // namespace

namespace usage_notice {

QUrl privacyPolicyUri()
{
    return QUrl(kSiteUrl + QStringLiteral("/privacy/?lang=") + L10n::lang());
}

void openPrivacyPolicy(Usage *usage)
{
    (usage ? *usage : Usage::instance()).action(QStringLiteral("external_open"), QStringLiteral("privacy"));
    UrlLauncher::current().open(privacyPolicyUri());
}

} // namespace usage_notice
