/*
 * Checks the flat key and text maps that widget_snapshots builds for home screen widgets: the
 * current war, the followed wars, the next matches and the clan war league, plus the short status
 * texts. Every payload builder is given the current time as an argument, so the tests pass one
 * fixed local time and can state countdown targets, day names and "Updated" texts exactly. Key
 * lists are compared in order as well as by content. The fixture selects English, and tests that
 * need another language switch it themselves.
 */
#include "services/widget_snapshots.h"

#include "core/l10n.h"
#include "league/league_fixture.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace widget_snapshots_test {

namespace {

// Made at each use, so that the local time is read by the test that uses it.
QDateTime localNow()
{
    // Ten minutes before midnight, so a match 40 minutes ahead already falls on the next day. The
    // December date also makes the next league start land in the following year.
    return QDateTime(QDate(2026, 12, 16), QTime(23, 50));
}

// The attacks are blank because the tests depend on how many there are, not on what they hold.
LiveMember member(const char *tag, int attacks)
{
    LiveMember m;
    m.tag = QString::fromUtf8(tag);
    for (int i = 0; i < attacks; ++i)
        m.attacks.append(LiveAttack{});
    return m;
}

// A war in progress that the tests copy and alter. Fifteen members with two attacks give 30
// possible attacks, and the two listed members have made 2 + 1 = 3, hence "3/30" in the payload.
LiveWar battle()
{
    LiveWar war;
    war.state = QStringLiteral("inWar");
    war.teamSize = 15;
    war.attacksPerMember = 2;
    war.clan.name = QStringLiteral("Alpha");
    war.opponent.name = QStringLiteral("Beta");
    war.clan.stars = 20;
    war.opponent.stars = 18;
    war.clan.destructionPercentage = 78.5;
    // #AB has used both attacks and #CD has one left, which covers the two texts about the
    // reader's own attacks.
    war.clan.members = {member("#AB", 2), member("#CD", 1)};
    // A 24-hour battle day: an ordinary (classic) war.
    war.startTime = localNow().addSecs(-12 * 3600);
    war.endTime = localNow().addSecs(12 * 3600);
    return war;
}

// The id doubles as the first team's name, so a row's title, such as "recent x Other", tells which
// entry landed there. The offset is in seconds from the fixed time and may be negative for a match
// already begun.
AgendaEntry entry(const char *id, qint64 offsetSecs, bool followed)
{
    AgendaEntry e;
    e.followed = followed;
    e.match.matchId = QString::fromUtf8(id);
    e.match.teamA = QString::fromUtf8(id);
    e.match.teamB = QStringLiteral("Other");
    e.match.startsAt = localNow().addSecs(offsetSecs);
    return e;
}

// Language is process-wide state; Portuguese is put back even when a test ends in Spanish.
class WidgetSnapshotsTest : public ::testing::Test {
protected:
    void SetUp() override { L10n::setLang(QStringLiteral("en")); }
    void TearDown() override { L10n::setLang(QStringLiteral("pt")); }
};

} // namespace

TEST_F(WidgetSnapshotsTest, TheWarPayloadTellsFormatSidesOwnAttacksAndTime)
{
    // The player's tag is given in lower case and still has to find member #CD.
    const WidgetPayload p = widget_snapshots::war(battle(), localNow(), QStringLiteral("#cd"));
    EXPECT_EQ(p.keys(), (QStringList{"war_state", "war_label", "war_format", "war_my_name", "war_op_name",
                                     "war_my_stars", "war_op_stars", "war_my_detail", "war_op_detail", "war_mine",
                                     "war_time_ms", "war_time_label", "war_updated"}));
    EXPECT_EQ(p.value("war_state"), QStringLiteral("war"));
    EXPECT_EQ(p.value("war_label"), QStringLiteral("Live war"));
    EXPECT_EQ(p.value("war_format"), QStringLiteral("15v15 · Classic"));
    EXPECT_EQ(p.value("war_my_detail"), QStringLiteral("3/30 attacks · 78.5%"));
    EXPECT_EQ(p.value("war_mine"), QStringLiteral("You have 1 attack left"));
    // The end moment itself, as epoch milliseconds in text, not the time left; the label beside it
    // says what it counts towards.
    EXPECT_EQ(p.value("war_time_ms"), QString::number(localNow().addSecs(12 * 3600).toMSecsSinceEpoch()));
    EXPECT_EQ(p.value("war_time_label"), QStringLiteral("Ends in"));
    EXPECT_EQ(p.value("war_updated"), QStringLiteral("Updated 23:50"));

    EXPECT_EQ(widget_snapshots::war(battle(), localNow(), QStringLiteral("#AB")).value("war_mine"),
              QStringLiteral("You already attacked"));
    // A player who is not among the clan's members gets an empty text, unlike one with no attacks
    // left.
    EXPECT_EQ(widget_snapshots::war(battle(), localNow(), QStringLiteral("#ZZ")).value("war_mine"), QString());
    L10n::setLang(QStringLiteral("pt"));
    // The language changes the number format as well as the words: 78.5 is written with a decimal
    // comma in Portuguese.
    EXPECT_EQ(widget_snapshots::war(battle(), localNow(), QStringLiteral("#CD")).value("war_my_detail"),
              QStringLiteral("3/30 ataques · 78,5%"));
    L10n::setLang(QStringLiteral("es"));
    EXPECT_EQ(widget_snapshots::war(battle(), localNow(), QStringLiteral("#CD")).value("war_mine"),
              QStringLiteral("Te queda 1 ataque"));
}

TEST_F(WidgetSnapshotsTest, EndedSizelessAndUnknownWars)
{
    // Once the war is over the countdown is "0" with no label, and #CD's unused attack is no
    // longer mentioned.
    LiveWar ended = battle();
    ended.state = QStringLiteral("warEnded");
    WidgetPayload p = widget_snapshots::war(ended, localNow(), QStringLiteral("#CD"));
    EXPECT_EQ(p.value("war_time_ms"), QStringLiteral("0"));
    EXPECT_EQ(p.value("war_time_label"), QString());
    EXPECT_EQ(p.value("war_mine"), QString());
    EXPECT_EQ(p.value("war_label"), QStringLiteral("War ended"));

    // Without a team size there is no "15v15" and no total to count attacks against, so both parts
    // vanish along with their separators. "Classic" remains, as the start and end times are
    // untouched.
    LiveWar sizeless = battle();
    sizeless.teamSize = 0;
    sizeless.clan.members.clear();
    p = widget_snapshots::war(sizeless, localNow(), QString());
    EXPECT_EQ(p.value("war_format"), QStringLiteral("Classic"));
    EXPECT_EQ(p.value("war_my_detail"), QStringLiteral("78.5%"));

    LiveWar other = battle();
    other.state = QStringLiteral("inwar"); // states compare exactly here
    // An unrecognised state gives the shorter "none" payload, with a title in place of the two
    // sides.
    p = widget_snapshots::war(other, localNow(), QString());
    EXPECT_EQ(p.keys(), (QStringList{"war_state", "war_label", "war_title", "war_updated"}));
    EXPECT_EQ(p.value("war_state"), QStringLiteral("none"));
    EXPECT_EQ(p.value("war_title"), QStringLiteral("No war right now"));
}

TEST_F(WidgetSnapshotsTest, FollowedWarsFillEightRowsAndCountThemAll)
{
    QList<WidgetWar> wars;
    // Even numbers are in war and odd ones in preparation. War i is timed i minutes before now, so
    // a higher number means an earlier time, and war 0 has none. The expected order is 10, 8, 6,
    // 4, 2, 0 for those in war, then 11 and 9 from the rest to fill eight rows.
    for (int i = 0; i < 12; ++i) {
        WidgetWar w;
        w.myName = QStringLiteral("Clan %1").arg(i);
        w.inWar = i % 2 == 0;
        w.myStars = i;
        if (i != 0)
            w.time = localNow().addSecs(-i * 60);
        wars.append(w);
    }
    WidgetPayload p = widget_snapshots::followedWars(wars, localNow());
    // The count covers all twelve wars, although four of them get no row.
    EXPECT_EQ(p.value("fw_count"), QStringLiteral("12"));
    EXPECT_EQ(p.value("fw_state"), QStringLiteral("war"));
    EXPECT_FALSE(p.contains("fw_title"));
    // In war first, earliest time first, the one without a time after them.
    EXPECT_EQ(p.value("fw_1_my"), QStringLiteral("Clan 10"));
    EXPECT_EQ(p.value("fw_5_my"), QStringLiteral("Clan 2"));
    EXPECT_EQ(p.value("fw_6_my"), QStringLiteral("Clan 0"));
    EXPECT_EQ(p.value("fw_7_my"), QStringLiteral("Clan 11"));
    // War 11 does have a time, yet its row in preparation leaves the field empty.
    EXPECT_EQ(p.value("fw_7_ms"), QString());
    EXPECT_EQ(p.value("fw_7_flag"), QStringLiteral("prep"));
    EXPECT_TRUE(p.contains("fw_8_my"));
    EXPECT_FALSE(p.contains("fw_9_my"));

    // Wars 0 to 2 remain, now all in preparation, so the overall state drops from "war" to "prep".
    wars.resize(3);
    for (WidgetWar &w : wars)
        w.inWar = false;
    p = widget_snapshots::followedWars(wars, localNow());
    EXPECT_EQ(p.value("fw_state"), QStringLiteral("prep"));
    EXPECT_EQ(p.value("fw_1_ms"), QString());
    EXPECT_EQ(p.value("fw_4_my"), QString());
    // value() gives an empty text for a missing key too, so contains() is needed to show that
    // unused rows are still written out.
    EXPECT_TRUE(p.contains("fw_8_flag"));

    p = widget_snapshots::followedWars({}, localNow());
    EXPECT_EQ(p.value("fw_state"), QStringLiteral("none"));
    EXPECT_EQ(p.value("fw_count"), QStringLiteral("0"));
    EXPECT_EQ(p.value("fw_title"), QStringLiteral("None of your clans is at war right now"));
    // Forty-five keys: eight rows of five fields even with no war at all, and five keys outside
    // the rows. One of those is fw_title, which is absent when there are wars to list.
    EXPECT_EQ(p.keys().size(), 4 + 1 + 8 * 5);
}

TEST_F(WidgetSnapshotsTest, NextMatchesPreferFollowedOnesAndNameTheDay)
{
    AgendaEntry startingNow = entry("now", 0, false);
    // 23:50 plus 40 minutes is 00:30 the next day, which gives "Tomorrow" and the hour checked
    // below.
    AgendaEntry afterMidnight = entry("night", 40 * 60, false);
    afterMidnight.match.streams.append(MatchStream{QStringLiteral("TV"), {}});
    afterMidnight.match.competition = QStringLiteral("Cup");
    // The entries are passed out of order. The match begun three hours ago is dropped while the
    // one begun 90 minutes ago still counts as live, leaving three.
    WidgetPayload p = widget_snapshots::nextMatch(
        {afterMidnight, entry("old", -3 * 3600, false), entry("recent", -90 * 60, true), startingNow}, localNow());
    EXPECT_EQ(p.value("mt_state"), QStringLiteral("live"));
    EXPECT_EQ(p.value("mt_count"), QStringLiteral("3"));
    EXPECT_EQ(p.value("mt_1_title"), QStringLiteral("recent x Other"));
    EXPECT_EQ(p.value("mt_1_when"), QStringLiteral("Now"));
    EXPECT_EQ(p.value("mt_1_flag"), QStringLiteral("live"));
    EXPECT_EQ(p.value("mt_1_sub"), QStringLiteral("a clan you follow"));
    EXPECT_EQ(p.value("mt_2_title"), QStringLiteral("now x Other"));
    EXPECT_EQ(p.value("mt_3_when"), QStringLiteral("Tomorrow"));
    EXPECT_EQ(p.value("mt_3_hour"), QStringLiteral("00:30"));
    EXPECT_EQ(p.value("mt_3_sub"), QStringLiteral("Cup"));
    EXPECT_EQ(p.value("mt_3_stream"), QStringLiteral("1"));
    EXPECT_EQ(p.value("mt_4_title"), QString());

    // Four unfollowed matches start in an hour and six followed ones in two. All five rows go to
    // followed matches, so following outranks an earlier start.
    QList<AgendaEntry> many;
    for (int i = 0; i < 4; ++i)
        many.append(entry("other", 3600 + i, false));
    for (int i = 0; i < 6; ++i)
        many.append(entry("own", 7200 + i, true));
    p = widget_snapshots::nextMatch(many, localNow());
    for (int n = 1; n <= 5; ++n)
        EXPECT_EQ(p.value(QStringLiteral("mt_%1_flag").arg(n)), QStringLiteral("followed")) << n;

    // Being followed does not keep a match that began three hours ago; the list is empty and the
    // payload says so.
    p = widget_snapshots::nextMatch({entry("old", -3 * 3600, true)}, localNow());
    EXPECT_EQ(p.value("mt_title"), QStringLiteral("No match scheduled"));
}

TEST_F(WidgetSnapshotsTest, UpdatingAndOfflineTexts)
{
    EXPECT_EQ(widget_snapshots::updating(), QStringLiteral("Updating\u2026"));
    EXPECT_EQ(widget_snapshots::offline(QString()), QStringLiteral("No connection"));
    // The earlier "Updated" text is added after a separator, so the age of the shown data stays
    // readable offline; with no such text the separator is left out too.
    EXPECT_EQ(widget_snapshots::offline(QStringLiteral("Updated 10:00")), QStringLiteral("No connection · Updated 10:00"));
    L10n::setLang(QStringLiteral("es"));
    EXPECT_EQ(widget_snapshots::updating(), QStringLiteral("Actualizando\u2026"));
}

TEST_F(WidgetSnapshotsTest, TheLeaguePayloadGivesTheStandingElseTheNextLeaguesStart)
{
    using namespace league_fixture;
    // Four clans over two rounds of two wars. Round one has ended and round two is still in
    // preparation, which gives the "1/2" expected below.
    const Ordered group = {{"state", "inWar"},
                           {"season", "2026-12"},
                           {"clans", clans({"#2P0", "#2P2", "#2P8", "#2P9"})},
                           {"rounds", rounds({{"#W1", "#W2"}, {"#W3", "#W4"}})}};
    Ordered wars = Ordered::object();
    // #2P0 wins 12 to 9 and so has 12 + 10 = 22 points. In the next war #2P9 wins 7 to 5 and has
    // 17, which puts it second.
    wars["#W1"] = war("warEnded", 5, side("#2P0", 12, 80), side("#2P2", 9, 70));
    wars["#W2"] = war("warEnded", 5, side("#2P8", 5, 50), side("#2P9", 7, 60));
    wars["#W3"] = war("preparation", 5, side("#2P0", 0, 0), side("#2P8", 0, 0));
    wars["#W4"] = war("preparation", 5, side("#2P2", 0, 0), side("#2P9", 0, 0));
    const CwlData data = dataOf(group, wars);

    // The tag is matched ignoring case; points hold the ten-star bonus of the won war.
    WidgetPayload p = widget_snapshots::cwl(QStringLiteral("#2p0"), localNow(), data, QStringLiteral("Crystal League I"));
    EXPECT_EQ(p.keys(), (QStringList{"cw_state", "cw_label", "cw_title", "cw_position", "cw_detail", "cw_stars_label",
                                     "cw_stars", "cw_rounds_label", "cw_rounds", "cw_updated"}));
    EXPECT_EQ(p.value("cw_state"), QStringLiteral("ok"));
    EXPECT_EQ(p.value("cw_label"), QStringLiteral("Clan War League"));
    EXPECT_EQ(p.value("cw_title"), QStringLiteral("Crystal League I"));
    EXPECT_EQ(p.value("cw_position"), QStringLiteral("#1"));
    EXPECT_EQ(p.value("cw_detail"), QStringLiteral("22 \u2605 · 1/2 rounds"));
    EXPECT_EQ(p.value("cw_stars"), QStringLiteral("22 \u2605"));
    EXPECT_EQ(p.value("cw_rounds"), QStringLiteral("1/2"));
    EXPECT_EQ(p.value("cw_updated"), QStringLiteral("Updated 23:50"));
    EXPECT_EQ(widget_snapshots::cwl(QStringLiteral("#2P9"), localNow(), data).value("cw_position"), QStringLiteral("#2"));
    // The title is the league name given by the caller; when that argument is omitted it stays
    // empty and the standing is still shown.
    EXPECT_EQ(widget_snapshots::cwl(QStringLiteral("#2P9"), localNow(), data).value("cw_title"), QString());

    // Without data, or without the clan in the table: the next start, 08:00 UTC on the 1st.
    const QString next = QString::number(QDateTime(QDate(2027, 1, 1), QTime(8, 0), QTimeZone::utc()).toMSecsSinceEpoch());
    // Two ways to the same fallback: no league data at all, and data whose table does not list the
    // clan. Both swap position, stars and rounds for a countdown.
    for (const WidgetPayload &n : {widget_snapshots::cwl(QStringLiteral("#2P0"), localNow()),
                                   widget_snapshots::cwl(QStringLiteral("#9QQ"), localNow(), data)}) {
        EXPECT_EQ(n.keys(), (QStringList{"cw_state", "cw_label", "cw_title", "cw_time_ms", "cw_time_label", "cw_updated"}));
        EXPECT_EQ(n.value("cw_state"), QStringLiteral("next"));
        EXPECT_EQ(n.value("cw_title"), QStringLiteral("Next league"));
        EXPECT_EQ(n.value("cw_time_ms"), next);
        EXPECT_EQ(n.value("cw_time_label"), QStringLiteral("Starts in"));
    }

    // A tag of spaces counts as no clan and is settled before the league data matters, so neither
    // the standing nor the next start appears.
    p = widget_snapshots::cwl(QStringLiteral("  "), localNow(), data);
    EXPECT_EQ(p.value("cw_state"), QStringLiteral("none"));
    EXPECT_EQ(p.value("cw_title"), QStringLiteral("No clan"));
    L10n::setLang(QStringLiteral("pt"));
    EXPECT_EQ(widget_snapshots::cwl(QString(), localNow()).value("cw_label"), QStringLiteral("Liga de clãs"));
    EXPECT_EQ(widget_snapshots::cwl(QStringLiteral("#2P0"), localNow(), data).value("cw_detail"),
              QStringLiteral("22 \u2605 · 1/2 rodadas"));
}

} // namespace widget_snapshots_test
