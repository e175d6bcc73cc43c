// The outside addresses of a match: platform names, which links may leave the app, and the web
// calendar's new-event link, byte for byte.

#include "services/schedule/match_links.h"

#include "core/app_config.h"
#include "platform/url_launcher.h"
#include "support/recorded_usage.h"

#include <gtest/gtest.h>

#include <QTimeZone>

namespace match_links_test {

namespace {

// Identifier and team names are fixed; tests vary the start, competition and address, which feed
// the calendar link.
UpcomingMatch matchAt(const QDateTime &start, const QString &competition, const QString &url)
{
    UpcomingMatch m;
    m.matchId = QStringLiteral("m1");
    m.startsAt = start;
    m.teamA = QStringLiteral("Alpha");
    m.teamB = QStringLiteral("Beta");
    m.competition = competition;
    m.url = url;
    return m;
}

// 21:30 on the 9th, three hours behind UTC.
const QDateTime kEvening(QDate(2026, 3, 9), QTime(21, 30), QTimeZone(-3 * 3600));

} // namespace

TEST(MatchLinksTest, PlatformLabelsFollowTheTableAndCapitaliseOtherKeys)
{
    // Keys match by exact case. "TWITCH" is therefore not the table's "twitch" and goes through
    // the fallback, which raises the first letter and leaves the rest, so it comes out unchanged.
    // An empty key gives "Link".
    const std::pair<const char *, const char *> cases[] = {
        {"x", "X"},           {"tiktok", "TikTok"}, {"youtube", "YouTube"}, {"twitch", "Twitch"},
        {"discord", "Discord"}, {"huya", "Huya"},   {"bilibili", "Bilibili"}, {"", "Link"},
        {"kick", "Kick"},     {"TWITCH", "TWITCH"}, {"éter", "Éter"},
    };
    // Read as UTF-8 because of "éter"; as Latin-1 its first letter would become two characters.
    for (const auto &[key, label] : cases)
        EXPECT_EQ(match_links::platformLabel(QString::fromUtf8(key)), QString::fromUtf8(label)) << key;
    EXPECT_EQ(match_links::platformIcon(QStringLiteral("twitch")), QStringLiteral("live_tv"));
    EXPECT_EQ(match_links::platformIcon(QStringLiteral("TWITCH")), QStringLiteral("link"));
}

TEST(MatchLinksTest, OnlyHttpAndHttpsAddressesAreOpened)
{
    RecordingUrlLauncher launcher;
    // Declared after the launcher, so it is destroyed first and the override never outlives the
    // object it refers to.
    ScopedUrlLauncherOverride scoped(launcher);
    const std::pair<const char *, bool> cases[] = {
        {"https://www.twitch.tv/tarvok", true},
        {"HTTPS://WWW.YOUTUBE.COM/@T", true},
        {"http://example.org/live", true},
        {"www.tiktok.com/@tarvok", false},
        {"ftp://files.example.org/stream", false},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"https://", false},
        {"", false},
        {"not a url at all %%", false},
    };
    for (const auto &[text, opens] : cases) {
        // Cleared for each row, so the size below counts this address alone.
        launcher.clear();
        match_links::openUrl(QString::fromLatin1(text));
        EXPECT_EQ(launcher.opened().size(), opens ? 1 : 0) << text;
    }
    // A refusing opener changes nothing for the caller.
    launcher.setAnswer(false);
    launcher.clear();
    match_links::openUrl(QStringLiteral("https://example.org"));
    // The opener is still asked exactly once: a refusal does not lead to a second try.
    EXPECT_EQ(launcher.opened().size(), 1);
}

TEST(MatchLinksTest, StampsAreUtcInTheCompactForm)
{
    // 21:30 at three hours behind UTC is 00:30 on the following day, so the date changes along
    // with the hour.
    EXPECT_EQ(UpcomingMatchCalendar::icsStamp(kEvening), QStringLiteral("20260310T003000Z"));
    EXPECT_EQ(UpcomingMatchCalendar::icsStamp(kEvening.addSecs(3600)), QStringLiteral("20260310T013000Z"));
    EXPECT_EQ(UpcomingMatchCalendar::icsStamp(QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59), Qt::UTC)),
              QStringLiteral("20261231T235959Z"));
}

TEST(MatchLinksTest, CalendarLinksAreFormEncodedWithEmptyValuesAsBareNames)
{
    struct Case {
        QString title;
        QString competition;
        QString url;
        const char *expected;
    };
    // Blanks become "+", other reserved characters are escaped, and "~", "_", "." and "-" stay.
    // The end is one hour after the start. Details join competition and address with a line break,
    // "%0A", which is absent when there is no address. Empty values leave "text" or "details"
    // without "=".
    const Case cases[] = {
        {UpcomingMatchCalendar::title(QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Copa Ñ")),
         QStringLiteral("Copa Ñ"), QStringLiteral("https://e.org/m1"),
         "https://cal.example/calendar/render?action=TEMPLATE&text=Alpha+vs+Beta+%C2%B7+Copa+%C3%91"
         "&dates=20260310T003000Z%2F20260310T013000Z&details=Copa+%C3%91%0Ahttps%3A%2F%2Fe.org%2Fm1"},
        {UpcomingMatchCalendar::title(QStringLiteral("A&B"), QStringLiteral("C=D"), QString()), QStringLiteral("Cup"),
         QString(),
         "https://cal.example/calendar/render?action=TEMPLATE&text=A%26B+vs+C%3DD"
         "&dates=20260310T003000Z%2F20260310T013000Z&details=Cup"},
        {QStringLiteral("x~y_z.w-1"), QString(), QString(),
         "https://cal.example/calendar/render?action=TEMPLATE&text=x~y_z.w-1"
         "&dates=20260310T003000Z%2F20260310T013000Z&details"},
        {QString(), QString(), QString(),
         "https://cal.example/calendar/render?action=TEMPLATE&text&dates=20260310T003000Z%2F20260310T013000Z&details"},
    };
    for (const Case &c : cases) {
        const QUrl link =
            UpcomingMatchCalendar::link(matchAt(kEvening, c.competition, c.url), c.title, QStringLiteral("cal.example"));
        // Compares the encoded bytes, since a decoded form of the URL could hide a difference in
        // escaping.
        EXPECT_EQ(link.toEncoded(), QByteArray(c.expected));
    }
}

TEST(MatchLinksTest, AddingToTheCalendarRecordsTheActionAndOpensTheLink)
{
    RecordingUrlLauncher launcher;
    ScopedUrlLauncherOverride scoped(launcher);
    // Made before the call, so that since() reports the action which add() records.
    testsupport::ActionMark mark;
    const UpcomingMatch m = matchAt(kEvening, QStringLiteral("Cup"), QString());
    UpcomingMatchCalendar::add(m, QStringLiteral("Alpha vs Beta"));
    EXPECT_EQ(mark.since(), QStringList{QStringLiteral("calendar_add")});
    // Fatal, because first() below needs an entry.
    ASSERT_EQ(launcher.opened().size(), 1);
    EXPECT_EQ(launcher.opened().first().host(), AppConfig::calendarHost());
    EXPECT_EQ(launcher.opened().first(), UpcomingMatchCalendar::link(m, QStringLiteral("Alpha vs Beta"),
                                                                      AppConfig::calendarHost()));
}

} // namespace match_links_test
