/*
 * Turns platform keys, addresses and match times into labels, icon names and links, and hands the
 * links to the system opener. openUrl launches an address only after openableUrl accepts it. The
 * calendar link is built here from encoded parts: icsStamp gives the times, formEncoded the query
 * text, and add opens the result. Nothing is kept between calls.
 */
#include "services/schedule/match_links.h"

#include "core/app_config.h"
#include "platform/url_launcher.h"
#include "services/usage/usage.h"

#include <QByteArray>

namespace match_links {

QString platformLabel(const QString &platform)
{
    static const std::pair<const char *, const char *> kLabels[] = {
        {"x", "X"},         {"tiktok", "TikTok"}, {"youtube", "YouTube"},   {"twitch", "Twitch"},
        {"discord", "Discord"}, {"huya", "Huya"}, {"bilibili", "Bilibili"},
    };
    // Tested first, as the fallback at the end would turn an empty key into an empty label.
    if (platform.isEmpty())
        return QStringLiteral("Link");
    for (const auto &[key, label] : kLabels) {
        if (platform == QLatin1String(key))
            return QString::fromLatin1(label);
    }
    // Only the first character changes: "myTV" becomes "MyTV", and "YouTube", which misses the
    // lower-case key, comes out as it is.
    return platform.left(1).toUpper() + platform.mid(1);
}

QString platformIcon(const QString &platform)
{
    if (platform == QLatin1String("twitch"))
        return QStringLiteral("live_tv");
    if (platform == QLatin1String("youtube"))
        return QStringLiteral("smart_display");
    if (platform == QLatin1String("tiktok"))
        return QStringLiteral("music_note");
    if (platform == QLatin1String("x"))
        return QStringLiteral("alternate_email");
    if (platform == QLatin1String("discord"))
        return QStringLiteral("forum");
    return QStringLiteral("link");
}

std::optional<QUrl> openableUrl(const QString &text)
{
    // Strict parsing refuses malformed text instead of repairing it, so blanks around the address
    // have to go first.
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return std::nullopt;
    // A web scheme alone is not enough: "http:page" has a path but no host.
    if (url.host().isEmpty())
        return std::nullopt;
    return url;
}

void openUrl(const QString &text)
{
    if (const std::optional<QUrl> url = openableUrl(text))
        UrlLauncher::current().open(*url);
}

} // namespace match_links

namespace {

// Works on UTF-8 bytes, so one character can give several escapes: "é" is C3 A9 and becomes
// "%C3%A9".
QByteArray formEncoded(const QString &text)
{
    static const char kHex[] = "0123456789ABCDEF";
    QByteArray out;
    for (const char c : text.toUtf8()) {
        // Plain char may be signed; without the cast a byte such as 0xC3 could turn negative and
        // index outside kHex.
        const auto b = static_cast<unsigned char>(c);
        if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' || b == '.' ||
            b == '_' || b == '~') {
            out.append(char(b));
        } else if (b == ' ') {
            out.append('+');
        } else {
            out.append('%');
            out.append(kHex[b >> 4]);
            out.append(kHex[b & 0xF]);
        }
    }
    return out;
}

} // namespace

QString UpcomingMatchCalendar::icsStamp(const QDateTime &time)
{
    // The Z claims UTC, so the time is converted before formatting: 20:30 at UTC+2 ends in
    // T183000Z. The quotes keep T and Z literal.
    return time.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
}

QString UpcomingMatchCalendar::title(const QString &a, const QString &b, const QString &competition)
{
    QString out = a + QStringLiteral(" vs ") + b;
    if (!competition.isEmpty())
        out += QStringLiteral(" · ") + competition;
    return out;
}

QUrl UpcomingMatchCalendar::link(const UpcomingMatch &match, const QString &title, const QString &host)
{
    const QDateTime end = match.startsAt.addSecs(kEventSecs);
    QString details = match.competition;
    if (!match.url.isEmpty())
        details += QLatin1Char('\n') + match.url;
    const QString dates = icsStamp(match.startsAt) + QLatin1Char('/') + icsStamp(end);
    const std::pair<QString, QString> params[] = {
        {QStringLiteral("action"), QStringLiteral("TEMPLATE")},
        {QStringLiteral("text"), title},
        {QStringLiteral("dates"), dates},
        {QStringLiteral("details"), details},
    };
    QByteArray query;
    for (const auto &[name, value] : params) {
        if (!query.isEmpty())
            query.append('&');
        query.append(formEncoded(name));
        if (!value.isEmpty())
            query.append('=').append(formEncoded(value));
    }
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(host);
    url.setPath(QStringLiteral("/calendar/render"));
    // The query is already encoded; StrictMode reads each %XX as an escape, not as a literal
    // percent sign.
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    return url;
}

void UpcomingMatchCalendar::add(const UpcomingMatch &match, const QString &title)
{
    // Recorded before the launch, so a refused launch is counted too.
    Usage::instance().action(QStringLiteral("calendar_add"));
    UrlLauncher::current().open(link(match, title, AppConfig::calendarHost()));
}
