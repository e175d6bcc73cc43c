// The schedule's pure rules: the search and the four filters, the options the filters offer, the
// rows of the grid with their day headers, the part above the centre, the columns and margins,
// and the day texts.

#include "services/schedule/esports_schedule_rules.h"

#include "core/l10n.h"

#include <gtest/gtest.h>

namespace schedule_rules_test {

namespace {

namespace rules = esports_schedule;

// Only the id, start and teams are set. Competition, streams and the streamed flag keep their
// defaults, so a test that needs them assigns them afterwards. The default team names serve tests
// where the teams play no part.
UpcomingMatch match(const QString &id, const QDateTime &at, const QString &a = QStringLiteral("A"),
                    const QString &b = QStringLiteral("B"))
{
    UpcomingMatch m;
    m.matchId = id;
    m.startsAt = at;
    m.teamA = a;
    m.teamB = b;
    return m;
}

// Each platform gives one link whose address is a fixed prefix plus the platform. An empty
// platform therefore still yields a link with an address, which lets the options test check that
// only the blank platform is dropped.
MatchStream stream(const QString &name, const QStringList &platforms)
{
    MatchStream s;
    s.name = name;
    for (const QString &p : platforms)
        s.links.append(StreamLink{p, QStringLiteral("https://example.org/") + p});
    return s;
}

// Keeps the order and any repeats, so comparing the result with an expected list checks the order
// as well as the selection.
QStringList ids(const QList<UpcomingMatch> &matches)
{
    QStringList out;
    for (const UpcomingMatch &m : matches)
        out << m.matchId;
    return out;
}

// Made at each use, so that the local time is read by the test that uses it.
QDateTime localNoon()
{
    return QDateTime(QDate(2026, 3, 10), QTime(12, 0));
}

// The language is one setting for the whole process, and the day texts test changes it. Saving it
// before each test and restoring it afterwards keeps one test from deciding the texts another one
// sees.
class ScheduleRulesTest : public ::testing::Test {
protected:
    void SetUp() override { m_lang = L10n::lang(); }
    void TearDown() override { L10n::setLang(m_lang); }

private:
    QString m_lang;
};

} // namespace

TEST_F(ScheduleRulesTest, TheSearchIgnoresCaseAndBlanksAndTheFiltersCompareExactly)
{
    UpcomingMatch xabc = match(QStringLiteral("xabc"), localNoon(), QStringLiteral("Xabc"), QStringLiteral("Other"));
    // The searched letters stand in the second team only, so the search has to look at both sides
    // of a match.
    UpcomingMatch abba = match(QStringLiteral("abba"), localNoon(), QStringLiteral("One"), QStringLiteral("ABBA"));
    UpcomingMatch none = match(QStringLiteral("none"), localNoon(), QStringLiteral("Nobody"), QStringLiteral("Else"));
    // Streamed, but its streams are missing.
    UpcomingMatch bare = match(QStringLiteral("bare"), localNoon(), QStringLiteral("Bare"), QStringLiteral("Team"));
    bare.streamed = true;
    xabc.streamed = true;
    xabc.competition = QStringLiteral("Cup");
    xabc.streams = {stream(QStringLiteral("Caster"), {QStringLiteral("twitch"), QStringLiteral("youtube")})};
    abba.streamed = true;
    abba.competition = QStringLiteral("cup");
    abba.streams = {stream(QStringLiteral("caster"), {QStringLiteral("TWITCH")})};
    const QList<UpcomingMatch> all{xabc, abba, none, bare};

    // The kept ids are listed in the order of the input, since the filters are expected to leave
    // that order alone.
    struct Case {
        const char *name;
        QString query;
        rules::ScheduleFilters filters;
        QStringList kept;
    };
    // Starts from filters with nothing chosen and lets the caller set a single field, so each row
    // of the table shows just the filter it is about.
    const auto with = [](auto set) {
        rules::ScheduleFilters f;
        set(f);
        return f;
    };
    // Worked through for the first row: "  aB " without its outer blanks and capitals is "ab",
    // found in "Xabc" and "ABBA" but not in "Nobody", "Else", "Bare" or "Team". The stream rows go
    // by the list of streams and not by the streamed flag, so the match with the flag set and no
    // streams counts as without stream.
    const Case cases[] = {
        {"search with blanks and capitals", QStringLiteral("  aB "), {}, {"xabc", "abba"}},
        {"search that keeps nothing", QStringLiteral("zz"), {}, {}},
        {"with stream drops a streamed match without streams", {}, with([](auto &f) { f.stream = true; }),
         {"xabc", "abba"}},
        {"without stream keeps it", {}, with([](auto &f) { f.stream = false; }), {"none", "bare"}},
        {"competition, exactly", {}, with([](auto &f) { f.competition = QStringLiteral("Cup"); }), {"xabc"}},
        {"platform, exactly", {}, with([](auto &f) { f.platform = QStringLiteral("twitch"); }), {"xabc"}},
        {"platform in capitals", {}, with([](auto &f) { f.platform = QStringLiteral("TWITCH"); }), {"abba"}},
        {"streamer, exactly", {}, with([](auto &f) { f.streamer = QStringLiteral("caster"); }), {"abba"}},
        {"search and filter together", QStringLiteral("one"), with([](auto &f) { f.stream = true; }), {"abba"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ids(rules::filtered(all, c.query, c.filters)), c.kept);
    }
    // The count is of the filters that are set, whatever their values: competition and platform
    // give 2, and a default object gives 0.
    rules::ScheduleFilters two;
    two.competition = QStringLiteral("Cup");
    two.platform = QStringLiteral("twitch");
    EXPECT_EQ(two.activeCount(), 2);
    EXPECT_EQ(rules::ScheduleFilters{}.activeCount(), 0);
}

TEST_F(ScheduleRulesTest, OptionsComeFromEveryMatchSortedByCodeWithoutBlanksOrRepeats)
{
    UpcomingMatch a = match(QStringLiteral("1"), localNoon());
    a.competition = QStringLiteral("b");
    // The blank platform must vanish from the options without taking "youtube" from the same
    // stream with it.
    a.streams = {stream(QStringLiteral("Zed"), {QStringLiteral("youtube"), QString()})};
    UpcomingMatch b = match(QStringLiteral("2"), localNoon());
    b.competition = QStringLiteral("A");
    // The streamer's name is blank and is dropped, yet the platforms of the same stream are still
    // offered.
    b.streams = {stream(QStringLiteral("  "), {QStringLiteral("TWITCH"), QStringLiteral("twitch")})};
    UpcomingMatch c = match(QStringLiteral("3"), localNoon());
    c.competition = QStringLiteral("   ");
    UpcomingMatch d = match(QStringLiteral("4"), localNoon());
    d.competition = QStringLiteral("a");
    // A repeated streamer and platform must appear once, and a streamer without links is offered
    // all the same.
    d.streams = {stream(QStringLiteral("Zed"), {QStringLiteral("youtube")}), stream(QStringLiteral(" Ann"), {})};
    const rules::ScheduleOptions options = rules::options({a, b, c, d});
    // By character code capitals come before small letters, so "A" (65) stands before "a" (97) and
    // "b" (98). The two spellings stay separate options because the filters compare exactly.
    EXPECT_EQ(options.competitions, (QStringList{"A", "a", "b"}));
    EXPECT_EQ(options.platforms, (QStringList{"TWITCH", "twitch", "youtube"}));
    // Kept as they are, untrimmed.
    EXPECT_EQ(options.streamers, (QStringList{" Ann", "Zed"}));
}

TEST_F(ScheduleRulesTest, RowsFillTheColumnsAndHeadersAppearOnlyOverSeveralDays)
{
    struct Case {
        const char *name;
        QList<int> minutesFromNoon;
        int columns;
        // 'H' a header (first one 'F'), a digit a card row of that many cards.
        QString shape;
    };
    // Offsets are in minutes from noon, so midnight lies at 720: 690 is 23:30, 750 is 00:30 and
    // 760 is 00:40. In two columns that gives a header, one card, a header and two cards, "F1H2".
    // Five matches of one day in three columns give "32", with no header at all.
    const Case cases[] = {
        {"five on one day in three columns", {0, 10, 20, 30, 40}, 3, QStringLiteral("32")},
        {"one column", {0, 10, 20}, 1, QStringLiteral("111")},
        // 23:30 and 00:30: a day's short last row does not borrow cards of the next day.
        {"two days", {690, 750, 760}, 2, QStringLiteral("F1H2")},
        {"given out of order", {760, 690, 750}, 2, QStringLiteral("F1H2")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QList<UpcomingMatch> matches;
        for (int m : c.minutesFromNoon)
            matches.append(match(QString::number(m), localNoon().addSecs(qint64(m) * 60)));
        QString shape;
        // Lives across rows and headers, so the order is checked over the whole grid and not just
        // inside one row. It is invalid until the first card, which therefore has nothing to be
        // compared with.
        QDateTime previous;
        for (const rules::ScheduleRow &r : rules::rows(matches, c.columns)) {
            if (r.isHeader()) {
                shape += r.first ? QLatin1Char('F') : QLatin1Char('H');
                continue;
            }
            shape += QString::number(r.matches.size());
            for (const UpcomingMatch &m : r.matches) {
                EXPECT_TRUE(!previous.isValid() || previous <= m.startsAt) << "sorted by start";
                previous = m.startsAt;
            }
        }
        EXPECT_EQ(shape, c.shape);
    }
    // A header carries the start of its day's first match.
    const QList<rules::ScheduleRow> twoDays =
        rules::rows({match(QStringLiteral("late"), localNoon().addSecs(11 * 3600 + 1800)),
                     match(QStringLiteral("next"), localNoon().addSecs(12 * 3600 + 1800))},
                    3);
    // Header, card, header, card: although three columns would hold both matches in one row, the
    // change of day splits them. The second header is at index 2 and carries 00:30, the match's
    // own start, not midnight.
    ASSERT_EQ(twoDays.size(), 4);
    EXPECT_EQ(*twoDays[2].day, localNoon().addSecs(12 * 3600 + 1800));
}

TEST_F(ScheduleRulesTest, TheCentreIsTheFirstRowStillCurrentAndKeepsItsHeader)
{
    const QDateTime cutoff = localNoon();
    // Builds the rows through the same function the screen's tests use for their expected order,
    // so the split is tested on real rows, headers included.
    const auto rowsOf = [](QList<int> minutes, int columns) {
        QList<UpcomingMatch> matches;
        for (int m : minutes)
            matches.append(match(QString::number(m), localNoon().addSecs(qint64(m) * 60)));
        return rules::rows(matches, columns);
    };
    struct Case {
        const char *name;
        QList<int> minutes;
        int columns;
        int split;
    };
    // The index counts headers as rows. A match that starts exactly at the cutoff is still
    // current, or the first case would give 1. In the last case the rows are header, card, header,
    // card; the first current card is row 3, and the split steps back to its header at 2.
    const Case cases[] = {
        {"everything current", {0, 10, 20}, 1, 0},
        {"two rows gone", {-130, -70, 10}, 1, 2},
        {"a row with one current card counts as current", {-70, 10, 20}, 2, 0},
        {"nothing current stays below", {-130, -70}, 1, 0},
        // Yesterday 23:00 (gone), today 13:00: the split moves onto today's header.
        {"header goes with its cards", {-13 * 60, 60}, 1, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rules::splitIndex(rowsOf(c.minutes, c.columns), cutoff), c.split);
    }
}

TEST_F(ScheduleRulesTest, ColumnsMarginsAndDayTexts)
{
    struct Width {
        qreal width;
        int columns;
        qreal content;
        qreal margin;
    };
    // The breakpoints 1100 and 640 are compared with the full width, not with the content. The
    // content is the width less 16 on each side, up to 1368: 1600 leaves 232 over, so each margin
    // becomes 116.
    for (const Width w : {Width{1100, 3, 1068, 16}, Width{1099, 2, 1067, 16}, Width{640, 2, 608, 16},
                          Width{639, 1, 607, 16}, Width{1280, 3, 1248, 16}, Width{1600, 3, 1368, 116}}) {
        SCOPED_TRACE(w.width);
        EXPECT_EQ(rules::columnsFor(w.width), w.columns);
        EXPECT_DOUBLE_EQ(rules::contentWidth(w.width), w.content);
        EXPECT_DOUBLE_EQ(rules::sideMargin(w.width), w.margin);
    }

    // Twenty minutes past midnight separates calendar days from elapsed time: 23:59 is still
    // today, 00:00 of the next day is already tomorrow, and 23:40 of the day before is only 40
    // minutes back but gets a bare date.
    const QDateTime now(QDate(2026, 3, 10), QTime(0, 20));
    struct Day {
        const char *lang;
        QDateTime day;
        const char *text;
    };
    const Day days[] = {
        {"en", QDateTime(QDate(2026, 3, 10), QTime(23, 59)), "Today · 10/03"},
        {"pt", QDateTime(QDate(2026, 3, 11), QTime(0, 0)), "Amanhã · 11/03"},
        {"es", QDateTime(QDate(2026, 3, 10), QTime(9, 0)), "Hoy · 10/03"},
        {"en", QDateTime(QDate(2026, 3, 12), QTime(8, 0)), "12/03"},
        // Started before today's midnight, within the hour before loading.
        {"en", QDateTime(QDate(2026, 3, 9), QTime(23, 40)), "09/03"},
    };
    for (const Day &d : days) {
        SCOPED_TRACE(d.text);
        L10n::setLang(QString::fromLatin1(d.lang));
        // The expected texts hold letters outside ASCII, so they are read as UTF-8.
        EXPECT_EQ(rules::dayLabel(d.day, now), QString::fromUtf8(d.text));
    }
    // Hours and minutes both keep their leading zero.
    EXPECT_EQ(rules::hour(QDateTime(QDate(2026, 3, 10), QTime(7, 5))), QStringLiteral("07:05"));
}

} // namespace schedule_rules_test
