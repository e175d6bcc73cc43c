#pragma once

// The outside addresses around an esports match: the display names and icons of stream platforms,
// the rule that only http and https addresses leave the app, and the web calendar's new-event page.
// Addresses go to the system's link opener (UrlLauncher); every refusal of it is ignored.

#include "data/models/schedule.h"

#include <QDateTime>
#include <QString>
#include <QUrl>

#include <optional>

namespace match_links {

// "x" X, "tiktok" TikTok, "youtube" YouTube, "twitch" Twitch, "discord" Discord, "huya" Huya,
// "bilibili" Bilibili (exact, case-sensitive keys); empty "Link"; any other key with its first
// character upper-cased.
QString platformLabel(const QString &platform);
// The icon font's glyph of a platform key; a plain link for keys not in the table.
QString platformIcon(const QString &platform);

// The address when the text parses and its scheme is http or https (in any letter case); none
// otherwise.
std::optional<QUrl> openableUrl(const QString &text);
// Opens the address outside the app when openableUrl accepts it; nothing otherwise.
void openUrl(const QString &text);

} // namespace match_links

class UpcomingMatchCalendar {
public:
    static constexpr qint64 kEventSecs = 3600;

    // The time in UTC as yyyyMMddTHHmmssZ.
    static QString icsStamp(const QDateTime &time);
    // a + " vs " + b, then " · " + competition when it is not empty.
    static QString title(const QString &a, const QString &b, const QString &competition);
    // https://<host>/calendar/render?action=TEMPLATE&text=…&dates=start/end&details=…, form-encoded
    // (UTF-8; letters, digits and "-._~" kept, a space as "+", every other byte as %XX); an empty
    // value is written as its bare name. The event lasts kEventSecs; details is the competition,
    // then a line break and the match page when there is one.
    static QUrl link(const UpcomingMatch &match, const QString &title, const QString &host);
    // Records the usage action "calendar_add" and opens link() on the configured calendar host.
    static void add(const UpcomingMatch &match, const QString &title);
};
