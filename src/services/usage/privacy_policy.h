#pragma once

// The privacy page shared by the usage notice and the usage settings controls.

#include <QUrl>

class Usage;

namespace usage_notice {

// The product site's privacy page in the current language: <site>/privacy/?lang=<pt|en|es>.
QUrl privacyPolicyUri();
// Records the action "external_open" / "privacy" on the recorder (Usage::instance() by default),
// then opens the page outside the app; the launch's outcome is ignored.
void openPrivacyPolicy(Usage *usage = nullptr);

} // namespace usage_notice
