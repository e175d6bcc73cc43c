// What the live war card shows, as functions of the war and the time.

#include "core/l10n.h"
#include "data/models/clan_member_scouting.h"
#include "services/live/live_card_rules.h"

#include <gtest/gtest.h>

namespace live_card_rules_test {

namespace {

using namespace live_card;

// Checks the text and number rules of live_card by calling its free functions on small hand-made
// values and comparing the strings, signs and row counts they return. The moment of "now" is
// always an argument counted from kNow, so no clock has to be replaced. The one piece of shared
// state is the language in L10n: a test that compares translated words holds a ScopedLanguage
// while it runs, and nests a second one for a look at another language. The compare tests build
// two ClanSummary values and a LiveWar, since the rows draw on both.
const QDateTime kNow(QDate(2026, 5, 10), QTime(12, 0));

class ScopedLanguage {
public:
    // The initialiser list runs before the body, so m_previous holds the old language before
    // setLang replaces it.
    explicit ScopedLanguage(const char *code) : m_previous(L10n::lang()) { L10n::setLang(code); }
    // Runs also when an ASSERT leaves the test early. Nested scopes unwind in reverse order, so an
    // inner "pt" gives back "en" before the outer scope gives back what came before.
    ~ScopedLanguage() { L10n::setLang(m_previous); }

private:
    QString m_previous;
};

// The tag doubles as the name. An empty list makes a member who has not attacked yet, and
// opponents are built with it too.
LiveMember attacker(const QString &tag, QList<LiveAttack> attacks)
{
    LiveMember m;
    m.tag = tag;
    m.name = tag;
    m.attacks = std::move(attacks);
    return m;
}

// Destruction is in percent points from 0 to 100 and the duration in seconds; the other fields of
// LiveAttack keep their defaults.
LiveAttack hit(qint64 stars, double destruction, qint64 duration)
{
    LiveAttack a;
    a.stars = stars;
    a.destructionPercentage = destruction;
    a.duration = duration;
    return a;
}

} // namespace

TEST(LiveCardTexts, CountdownAndStatusInTheThreeLanguages)
{
    ScopedLanguage lang("en");
    // `ms` is the distance from kNow to the target, negative once it has passed. `done` replaces
    // the waiting text when the time is up.
    struct Case {
        qint64 ms;
        std::optional<QString> done;
        const char *text;
    };
    // Hours run past 24 instead of turning into days, and parts of a second are cut: 61,500 ms
    // reads 00:01:01. With 999 ms left the clock still shows 00:00:00; the other text starts at
    // exactly 0.
    for (const Case &c : {Case{(50 * 3600 + 5) * 1000LL, std::nullopt, "50:00:05"},
                          Case{100 * 3600 * 1000LL, std::nullopt, "100:00:00"},
                          Case{30 * 3600 * 1000LL, std::nullopt, "30:00:00"}, Case{999, std::nullopt, "00:00:00"},
                          Case{61 * 1000 + 500, std::nullopt, "00:01:01"}, Case{0, std::nullopt, "Waiting for results…"},
                          Case{-5000, QStringLiteral("00:00:00"), "00:00:00"},
                          Case{-1, QStringLiteral("Starting…"), "Starting…"}})
        EXPECT_EQ(countdownText(kNow.addMSecs(c.ms), kNow, c.done), QString::fromUtf8(c.text)) << c.ms;

    struct Status {
        qint64 endIn;
        bool ended;
        bool hide;
        std::optional<QString> text;
    };
    // An ended war reads "Ended" whatever the end time or the hide flag say. The flag takes away
    // "In progress" alone: at 0 s left, "Finishing" shows even with it set.
    for (const Status &s : {Status{10, false, false, "In progress"}, Status{10, false, true, std::nullopt},
                            Status{0, false, true, "Finishing"}, Status{-10, false, false, "Finishing"},
                            Status{10, true, true, "Ended"}, Status{-10, true, false, "Ended"}})
        EXPECT_EQ(statusText(kNow.addSecs(s.endIn), s.ended, s.hide, kNow), s.text) << s.endIn << s.ended << s.hide;
    {
        ScopedLanguage pt("pt");
        EXPECT_EQ(statusText(kNow, false, false, kNow), QStringLiteral("Finalizando"));
        EXPECT_EQ(countdownText(kNow, kNow, std::nullopt), QStringLiteral("Aguardando resultados…"));
    }
    {
        ScopedLanguage es("es");
        EXPECT_EQ(statusText(kNow, true, false, kNow), QStringLiteral("Finalizada"));
    }
}

TEST(LiveCardTexts, ChancePartsAddUpAndTheChipStandsBesideTheSideThatGained)
{
    // The order changes on the way: the third chance given, 0.05, becomes the middle part, between
    // the two sides.
    EXPECT_EQ(chanceParts({0.61, 0.34, 0.05}), (ChanceParts{61, 5, 34}));
    EXPECT_EQ(chanceParts({0.506, 0.494, 0.0}), (ChanceParts{51, 0, 49}));
    EXPECT_EQ(chanceParts({0.125, 0.0, 0.875}), (ChanceParts{13, 88, 0})); // halves away from zero
    // The sign goes into the first number and the size, in whole points, into the second. A
    // missing delta gives 0 for both.
    EXPECT_EQ(deltaChip(0.08), (std::pair{1, 8}));
    EXPECT_EQ(deltaChip(-0.12), (std::pair{-1, 12}));
    EXPECT_EQ(deltaChip(std::nullopt), (std::pair{0, 0}));
}

TEST(LiveCardTexts, WarStatsOfTheAttacksMadeSoFar)
{
    ScopedLanguage lang("en");
    LiveWar war;
    war.clan.members = {attacker("#A", {hit(3, 100, 120), hit(2, 85, 150)}), attacker("#B", {hit(3, 100, 90)})};
    const QList<StatsRow> rows = warStatsRows(war);
    ASSERT_EQ(rows.size(), 5);
    QStringList labels, mine, theirs;
    for (const StatsRow &r : rows) {
        labels << r.label;
        mine << r.mine;
        theirs << r.theirs;
    }
    EXPECT_EQ(labels, (QStringList{"Star efficiency", "3★ rate", "Stars per attack", "Avg. destruction", "Avg. time"}));
    // Three attacks with 3, 2 and 3 stars: 8 of 9 possible stars is 89%, 2 of 3 attacks are
    // triples (67%), 8 / 3 is 2.67, destruction is 285 / 3 = 95 and time 360 s / 3 = 120 s.
    EXPECT_EQ(mine, (QStringList{"89%", "67%", "2.67★", "95%", "02:00"}));
    // A side without attacks gets dashes, not zeros, as long as the own clan has attacked.
    EXPECT_EQ(theirs, (QStringList(5, "—")));
    EXPECT_EQ(compactStatsLine(war), QStringLiteral("Star efficiency 89%"));
    // A 1 % attack reads 1 % (percent points, not a fraction).
    war.clan.members = {attacker("#A", {hit(0, 1, 30)})};
    EXPECT_EQ(warStatsRows(war)[3].mine, QStringLiteral("1%"));
    // Before the clan's first attack nothing shows, whatever the opponent did.
    war.clan.members = {attacker("#A", {})};
    war.opponent.members = {attacker("#O", {hit(3, 100, 60)})};
    EXPECT_TRUE(warStatsRows(war).isEmpty());
    EXPECT_FALSE(compactStatsLine(war));
}

TEST(LiveCardTexts, MetaLinesResultAndDataAge)
{
    ScopedLanguage lang("en");
    RecentClanWar row;
    row.teamSize = 15;
    row.modality = "NORMAL";
    EXPECT_EQ(metaLine(row, nullptr), QStringLiteral("15v15 · NORMAL"));
    LiveWar league;
    league.warType = "league";
    league.round = 3;
    // The league wording below rests on this, so a false here stops the test at its cause.
    ASSERT_TRUE(league.isLeague());
    // For a league war the word "League" and the round take the place of the row's modality.
    EXPECT_EQ(metaLine(row, &league), QStringLiteral("15v15 · League · Round 3/7"));
    EXPECT_EQ(compactMetaLines(row, &league), (QStringList{"15v15 · League", "Round 3/7"}));
    league.round = 0;
    // Round 0 leaves the bare word, without "0/7".
    EXPECT_EQ(metaLine(row, &league), QStringLiteral("15v15 · League · Round"));
    {
        ScopedLanguage es("es");
        EXPECT_EQ(compactMetaLines(row, &league), (QStringList{"15v15 · Liga", "Ronda"}));
    }

    struct Result {
        qint64 stars, opponentStars;
        double destruction, opponentDestruction;
        int sign;
    };
    // Stars decide first: 5 against 4 wins even with 10 against 90 destruction. Destruction only
    // breaks a tie, and then without tolerance, so 80.01 beats 80.
    for (const Result &r : {Result{5, 4, 10, 90, 1}, Result{4, 5, 90, 10, -1}, Result{5, 5, 80.01, 80, 1},
                            Result{5, 5, 80, 80, 0}, Result{5, 5, 79, 80, -1}}) {
        LiveWar w;
        w.clan.stars = r.stars;
        w.opponent.stars = r.opponentStars;
        w.clan.destructionPercentage = r.destruction;
        w.opponent.destructionPercentage = r.opponentDestruction;
        EXPECT_EQ(resultSign(w), r.sign) << r.stars << " " << r.destruction;
    }
    EXPECT_EQ(resultText(0), QStringLiteral("Draw"));

    // Data at 12:00:00 announcing 12:05:00: nothing until 6 min, then "6 min ago".
    LiveWar w;
    w.dataAt = kNow;
    w.nextDataAt = kNow.addSecs(300);
    // The next data was due at 300 s, and the age appears one minute after that. It is counted
    // from dataAt, so the first value is 360 / 60 = 6.
    EXPECT_FALSE(staleMinutes(w, kNow.addSecs(359)));
    EXPECT_EQ(staleMinutes(w, kNow.addSecs(360)), 6);
    EXPECT_EQ(staleText(6), QStringLiteral("6 min ago"));
    w.nextDataAt.reset();
    EXPECT_FALSE(staleMinutes(w, kNow.addSecs(119)));
    // With no announced time the age shows earlier, and whole minutes are cut: 150 s gives 2.
    EXPECT_EQ(staleMinutes(w, kNow.addSecs(150)), 2);
    EXPECT_FALSE(staleMinutes(LiveWar{}, kNow));
    ScopedLanguage pt("pt");
    EXPECT_EQ(staleText(2), QStringLiteral("há 2 min"));
}

TEST(LiveCardTexts, RosterRowsThatFitACompactSquare)
{
    struct Case {
        double h;
        bool timeBlock;
        bool chance;
        int rows;
    };
    // The pairs 300/299 and 410/409 sit on either side of the height where the third row fits. The
    // chance block costs more height than the time block.
    for (const Case &c : {Case{300, true, false, 3}, Case{299, true, false, 2}, Case{410, false, true, 3},
                          Case{409, false, true, 2}, Case{380, false, false, 3}, Case{1000, false, true, 16}})
        EXPECT_EQ(rosterRows(c.h, c.timeBlock, c.chance, true, std::nullopt), c.rows) << c.h;
    // The same 300 px that held 3 rows above give none once the fourth argument is false.
    EXPECT_EQ(rosterRows(300, true, false, false, std::nullopt), 0);
    // A two-line name height takes half of itself from the rows, or is dropped when it cannot fit.
    bool kept = false;
    // Half of 36 is 18, so 382 px are left for the rows, enough for 4.
    EXPECT_EQ(rosterRows(400, true, false, true, 36.0, &kept), 4);
    EXPECT_TRUE(kept);
    // `kept` is true from the call before, so this also shows that the function writes false into
    // it.
    EXPECT_EQ(rosterRows(190, true, false, true, 36.0, &kept), 0);
    EXPECT_FALSE(kept);
}

TEST(LiveCompareHeadline, NineRowsInterleavedAndTheLevelRule)
{
    ScopedLanguage lang("en");
    ClanSummary mine;
    mine.metrics.hitRate = 0.70;
    mine.metrics.avgDestruction = 70.0;
    mine.metrics.avgDurationSeconds = 95;
    mine.metrics.wins = 3;
    mine.metrics.losses = 1;
    mine.metrics.defenses = 10;
    mine.metrics.defenseHolds = 4;
    // Starting from a copy leaves the defence figures equal and makes the lines below the only
    // differences between the clans.
    ClanSummary theirs = mine;
    theirs.metrics.hitRate = 0.67;
    theirs.metrics.avgDestruction = 69.9;
    theirs.metrics.avgDurationSeconds = 120;
    theirs.metrics.wins = 1;
    theirs.metrics.losses = 3;
    // Hit rate and destruction are the same for everyone, so players differ by attacks, triples
    // and time.
    const auto scout = [](const QString &tag, const QString &name, qint64 attacks, qint64 triples, double seconds) {
        ClanMemberScouting s;
        s.tag = tag;
        s.name = name;
        s.attacks = attacks;
        s.triples = triples;
        s.stars = triples * 3;
        s.hitRate = 0.8;
        s.avgDestruction = 90;
        s.avgDurationSeconds = seconds;
        return s;
    };
    // "#a1" must match "#A1" of the war, so tags compare without regard to case. "Out" has the
    // best triples and the best time and would lead both rows if players outside the lineup
    // counted.
    mine.scouting = {scout("#a1", "Ana", 4, 3, 100), scout("#A2", "Bia", 4, 1, 80), scout("#X", "Out", 9, 9, 10)};
    theirs.scouting = {scout("#O1", "Oto", 2, 1, 130)};
    LiveWar war;
    war.clan.members = {attacker("#A1", {}), attacker("#A2", {})};
    war.opponent.members = {attacker("#O1", {})};

    const QList<CompareStat> rows = compareRows(mine, theirs, &war);
    QStringList labels;
    for (const CompareStat &r : rows)
        labels << r.label;
    // The five clan rows stand at the even indexes and the four lineup rows at the odd ones.
    EXPECT_EQ(labels, (QStringList{"Star efficiency", "Lineup avg. OVR", "Avg. destruction", "Top player (OVR)",
                                   "Avg. time", "Most 3★", "Wins", "Fastest", "Defenses held"}));
    EXPECT_EQ(rows[0].better, 0); // 0.70 against 0.67: level on the fraction
    EXPECT_EQ(rows[0].mine, QStringLiteral("70.0%"));
    EXPECT_EQ(rows[2].better, 1); // 70.0 against 69.9 points
    EXPECT_EQ(rows[4].better, 1); // 95 s against 120 s: lower is better
    EXPECT_EQ(rows[4].mine, QStringLiteral("01:35"));
    EXPECT_EQ(rows[5].mine, QStringLiteral("Ana 75%")); // the lineup only: #X is not in the war
    EXPECT_EQ(rows[7].mine, QStringLiteral("Bia 01:20"));
    EXPECT_EQ(rows[8].mine, QStringLiteral("40.0%"));

    // Only the own clan has data: dashes, no side ahead; no war yet: clan rows only.
    const QList<CompareStat> alone = compareRows(mine, std::nullopt, nullptr);
    // "Wins" is among the five: the side without data does not count against it, and the own clan
    // has results.
    ASSERT_EQ(alone.size(), 5);
    for (const CompareStat &r : alone) {
        EXPECT_EQ(r.theirs, QStringLiteral("—"));
        EXPECT_EQ(r.better, 0);
    }
    EXPECT_TRUE(compareRows(std::nullopt, std::nullopt, &war).isEmpty());
    // "Wins" needs a war with a result on every side that has data.
    theirs.metrics.wins = theirs.metrics.losses = theirs.metrics.draws = 0;
    // With no win, loss or draw on their side the "Wins" row drops out, leaving 4 of the 5.
    EXPECT_EQ(clanRows(mine, theirs).size(), 4);
}

TEST(LiveCompareHeadline, PercentTextAndComparisonTable)
{
    struct Pct {
        double v;
        const char *text;
    };
    // One decimal is kept, but a value that would round to 100.0 prints as "100%": 99.94 stays
    // 99.9% and 99.95 does not.
    for (const Pct &p : {Pct{72.4, "72.4%"}, Pct{99.94, "99.9%"}, Pct{99.95, "100%"}, Pct{99.97, "100%"},
                         Pct{100, "100%"}, Pct{0, "0.0%"}})
        EXPECT_EQ(pctText(p.v), QString::fromLatin1(p.text)) << p.v;
    // Differences up to 0.04 count as level and 0.06 does not. Passing false as the third argument
    // makes the lower value the better one.
    EXPECT_EQ(cmp(1.0, 1.04), 0);
    EXPECT_EQ(cmp(1.0, 1.06), -1);
    EXPECT_EQ(cmp(1.0, 1.06, false), 1);
    EXPECT_EQ(cmp(80, 79.9), 1);
}

} // namespace live_card_rules_test
