/*
 * Hands out the program's fixed addresses and texts, which come from the build's macros or are
 * written here. Base addresses go through normalizeBaseUrl, while page links, the host and the
 * payment code are returned as configured. Only the service address can change at run time: it is
 * kept raw, setApiBaseUrl replaces it, and apiBaseUrl normalises it on each read.
 */
#include "core/app_config.h"

// The fuzz tree compiles this file without the build's settings of the ranked side.
#ifndef VELLORAN_GAME_LINK_BASE
#define VELLORAN_GAME_LINK_BASE "https://link.tarvokofclans.com"
#endif

#ifndef VELLORAN_CALENDAR_HOST
#define VELLORAN_CALENDAR_HOST "calendar.google.com"
#endif
#ifndef VELLORAN_ESPORTS_SITE_URL
#define VELLORAN_ESPORTS_SITE_URL "https://competitivetarvok.net"
#endif

namespace {

// Returns a reference, so the setter writes the same string that the getter reads; it starts with
// the build's value.
QString &rawBaseUrl()
{
    static QString value = QStringLiteral(VELLORAN_API_BASE_URL);
    return value;
}

} // namespace

QString AppConfig::siteUrl()
{
    return normalizeBaseUrl(QStringLiteral(VELLORAN_SITE_URL));
}

QString AppConfig::fanContentPolicyUrl()
{
    return QStringLiteral(VELLORAN_FAN_CONTENT_POLICY_URL);
}

QString AppConfig::feedbackEmail()
{
    return QStringLiteral("suporte@velloran.app");
}

QString AppConfig::storeAppUrl()
{
    return QStringLiteral(VELLORAN_STORE_APP_URL);
}

QString AppConfig::storeWebUrl()
{
    return QStringLiteral(VELLORAN_STORE_WEB_URL);
}

QString AppConfig::donationPixCode()
{
    return QStringLiteral(VELLORAN_DONATION_PIX_CODE);
}

QString AppConfig::donationPageUrl()
{
    return QStringLiteral(VELLORAN_DONATION_PAGE_URL);
}

QString AppConfig::messengerShareUrl()
{
    return normalizeBaseUrl(QStringLiteral(VELLORAN_MESSENGER_SHARE_URL));
}

QString AppConfig::gameLinkBase()
{
    return normalizeBaseUrl(QStringLiteral(VELLORAN_GAME_LINK_BASE));
}

QString AppConfig::calendarHost()
{
    return QStringLiteral(VELLORAN_CALENDAR_HOST);
}

QString AppConfig::esportsSiteUrl()
{
    return normalizeBaseUrl(QStringLiteral(VELLORAN_ESPORTS_SITE_URL));
}

QString AppConfig::apiBaseUrl()
{
    return normalizeBaseUrl(rawBaseUrl());
}

void AppConfig::setApiBaseUrl(const QString &raw)
{
    rawBaseUrl() = raw;
}

QString AppConfig::normalizeBaseUrl(const QString &raw)
{
    // Trimming comes first, since a blank after the slash would hide it: " x/ " becomes "x". "x//"
    // keeps one slash, and an empty text stays empty.
    QString url = raw.trimmed();
    if (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    return url;
}
