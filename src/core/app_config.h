#pragma once

#include <QString>

// Settings of the build. The service base address defaults to the build's configured value; tests
// and local runs point it elsewhere with setApiBaseUrl.
class AppConfig {
public:
    // The configured address, normalised by normalizeBaseUrl.
    static QString apiBaseUrl();
    // Replaces the configured (raw) address.
    static void setApiBaseUrl(const QString &raw);

    // The product site's address (the build's configured value, without a trailing "/").
    static QString siteUrl();

    // The game maker's fan-content policy page as configured for the build, without a scheme.
    static QString fanContentPolicyUrl();

    // The store application's page of this application (a "market:" link) and the store's web page
    // of it, as configured for the build.
    static QString storeAppUrl();
    static QString storeWebUrl();

    // The address that feedback mails go to.
    static QString feedbackEmail();
    // The support page's Pix copy-and-paste payment code and donation page address, as configured
    // for the build; never shown on screen.
    static QString donationPixCode();
    static QString donationPageUrl();
    // The messenger's share address (without a trailing "/"); its "/send?text=" link opens the
    // messenger with a message.
    static QString messengerShareUrl();

    // The game's own link address (secure, on the game's link host), before its "/en?action=…" part;
    // the build's configured value without a trailing "/".
    static QString gameLinkBase();

    // The host of the public web calendar whose new-event page takes the matches of the agenda, and
    // the home page of the esports data site that the agenda and its streams come from (https).
    static QString calendarHost();
    static QString esportsSiteUrl();

    // Trims surrounding blanks and removes one trailing "/" when present (only one).
    static QString normalizeBaseUrl(const QString &raw);
};
