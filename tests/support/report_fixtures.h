/*
 * Makes report records by formula from running numbers and fixed dates in March 2026, so the same
 * shape gives the same figures on each run. clanFixture puts members and wars together from
 * fixtureMember and fixtureWar, playerFixture builds its own wars, and compareFixture takes two
 * clans and turns some of side A's wars into meetings. War lists run newest first but the
 * performance series oldest first, so code that pairs them has to reverse the index. Many averages
 * are constants and do not follow from the counts beside them.
 */
#pragma once

// Report records with generated but plausible content, for the report tests and benchmarks: a clan
// with its members' scouting, its wars with member lines (newest first) and its war-by-war series.

#include "ui/report/report_records.h"

#include <QDateTime>

#include <algorithm>

namespace testsupport {

// The counts are loop bounds, so 0 gives an empty list. The war in progress comes on top of wars.
struct ClanShape {
    int members = 12;
    int wars = 12;          // ended wars
    bool warUnderWay = true; // one more, in progress, at the front
    bool compare = false;    // compare metrics with data, and a compare period
    bool performance = true;
};

// The fields repeat at different intervals, so special cases fall on different members: member 6
// has town hall 0, member 4 has no defenses, member 3 has only 4 wars.
inline ClanMemberScouting fixtureMember(int i)
{
    ClanMemberScouting s;
    // Padded to two digits: member 3 is "#M03Q".
    s.tag = QStringLiteral("#M%1Q").arg(i, 2, 10, QLatin1Char('0'));
    s.name = QStringLiteral("Member %1").arg(i);
    s.townhallLevel = i % 7 == 6 ? 0 : 11 + i % 6;
    s.wars = i % 4 == 3 ? 4 : 5 + i % 6;
    // Attacks and missed attacks add up to two per war: member 2 has 7 wars, 12 attacks and 2
    // missed.
    s.attacks = 2 * s.wars - (i % 3);
    s.missedAttacks = i % 3;
    s.stars = s.attacks * 2;
    s.avgStars = 2.0 + (i % 5) * 0.17;
    s.hitRate = 0.55 + (i % 9) * 0.04;
    s.avgDestruction = 78 + (i % 11) * 1.7;
    s.triples = s.attacks / 3;
    s.fails = i % 4;
    s.defenses = i % 5 == 4 ? 0 : 2 + i % 6;
    // Capped so that holds never exceed defenses: member 4 has 0 of both, though the formula alone
    // would give 1.
    s.defenseHolds = std::min<qint64>(s.defenses, i % 4 + 1);
    s.avgDefenseStars = 1.4 + (i % 6) * 0.2;
    s.avgDefenseDestruction = 55 + (i % 8) * 4.5;
    return s;
}

inline RecentClanWar fixtureWar(int i, int teamSize, const QDateTime &date)
{
    static const char *const results[] = {"WIN", "LOSS", "WIN", "DRAW", "WIN", "LOSS"};
    RecentClanWar w;
    w.warKey = QStringLiteral("war-%1").arg(i);
    w.date = date;
    w.modality = QStringLiteral("NORMAL");
    // Follows the number only, not the stars: war 3 is a DRAW at 33 to 37.
    w.result = QString::fromLatin1(results[i % 6]);
    w.state = QStringLiteral("warEnded");
    w.stars = 30 + i % 10;
    w.opponentStars = 28 + (i * 7) % 12;
    w.hitRate = 0.6 + (i % 7) * 0.05;
    w.avgDestruction = 80 + (i % 9) * 1.9;
    w.opponentDestruction = 70 + (i % 5) * 3;
    w.clanName = QStringLiteral("Alpha Wolves");
    w.opponentName = QStringLiteral("Rival %1").arg(i);
    w.opponentTag = QStringLiteral("#R%1Q").arg(i);
    w.teamSize = teamSize;
    for (int m = 0; m < teamSize; ++m) {
        ClanWarMemberPerformance p;
        // The same tags as in the scouting list, so lines and members can be matched. A team of 15
        // against 12 members leaves three lines without a scouting entry.
        p.tag = fixtureMember(m).tag;
        p.name = fixtureMember(m).name;
        p.mapPosition = m + 1;
        p.attacks = 2;
        p.stars = 2 + m % 2;
        p.destruction = 85;
        p.opponentAttacks = (m + i) % 4 == 0 ? 0 : 1;
        p.defenseStars = (m + i) % 3;
        // Stays 0 for a line that was not attacked.
        p.defenseDestruction = p.opponentAttacks ? 50.0 + (m % 5) * 9 : 0;
        w.members.append(p);
    }
    return w;
}

inline report::ClanReportData clanFixture(ClanShape shape = {})
{
    report::ClanReportData data;
    data.name = QStringLiteral("Alpha Wolves");
    data.tag = QStringLiteral("#2PQ8");
    data.leagueName = QStringLiteral("Champion League III");
    data.levelText = QStringLiteral("LV 18");
    data.shareUrl = QStringLiteral("https://velloran.app/link/?clan=2PQ8");
    data.siteUrl = QStringLiteral("https://velloran.app");
    const QDateTime now(QDate(2026, 3, 28), QTime(20, 0));
    // The ended wars go back one day each from 28 March, so beyond 28 wars the oldest lie before
    // this start.
    data.period = DatePeriod(QDateTime(QDate(2026, 3, 1), QTime(0, 0)), QDateTime(QDate(2026, 3, 28), QTime(0, 0)));
    data.filters = {{QStringLiteral("Mode"), QStringLiteral("All")}, {QStringLiteral("Size"), QStringLiteral("All")},
                    {QStringLiteral("Type"), QStringLiteral("All")}};

    ClanSummary &s = data.summary;
    s.tag = data.tag;
    s.name = data.name;
    for (int i = 0; i < shape.members; ++i)
        s.scouting.append(fixtureMember(i));
    if (shape.warUnderWay) {
        // Number 99 keeps its key apart from those of the ended wars, which count up from 0. Its
        // result and state are overwritten below.
        RecentClanWar live = fixtureWar(99, 15, now);
        live.result = QStringLiteral("IN_WAR");
        live.state = QStringLiteral("inWar");
        s.recentWars.append(live);
    }
    // War 0 is dated 19:00 on 28 March, war 2 the same hour on the 26th. Every third war has a
    // team of 10.
    for (int i = 0; i < shape.wars; ++i)
        s.recentWars.append(fixtureWar(i, i % 3 == 2 ? 10 : 15, now.addDays(-i).addSecs(-3600)));

    ClanStatMetrics &m = s.metrics;
    // The metrics cover the ended wars only; the one in progress is left out.
    m.wars = shape.wars;
    // A flat 28 attacks per war, not a sum over the member lines: 12 wars give 336 attacks and 672
    // stars.
    m.attacks = shape.wars * 28;
    m.missedAttacks = shape.wars;
    m.stars = m.attacks * 2;
    m.avgStars = 2.21;
    m.hitRate = 0.74;
    m.avgDestruction = 86.4;
    m.avgDurationSeconds = 141;
    m.safetyFloor = 0.82;
    m.failRate = 0.12;
    for (int i = 0; i < shape.wars; ++i) {
        // The index steps over the war in progress at the front, whose IN_WAR would otherwise
        // count as a draw. Twelve wars give 6 wins, 4 losses and 2 draws.
        const QString r = s.recentWars[i + (shape.warUnderWay ? 1 : 0)].result;
        (r == QLatin1String("WIN") ? m.wins : r == QLatin1String("LOSS") ? m.losses : m.draws) += 1;
    }
    m.avgDefenseDestruction = 71.5;
    m.avgDefenseStars = 1.93;
    m.defenses = shape.wars * 11;
    m.defenseHolds = shape.wars * 6;

    if (shape.compare) {
        // Starts as a copy, so what is not changed below compares as equal. Hit rate was lower
        // before (0.69 to 0.74) and destruction higher (88.0 to 86.4), which gives changes in both
        // directions.
        ClanStatMetrics c = m;
        c.hitRate = 0.69;
        c.avgDestruction = 88.0;
        c.missedAttacks = m.missedAttacks + 4;
        c.defenses = m.defenses - 10;
        c.defenseHolds = c.defenses / 2;
        c.avgDefenseStars = 2.05;
        s.compareMetrics = c;
        data.comparePeriod = data.period.previousPeriod();
    }

    if (shape.performance) {
        ClanPerformance perf;
        double cumulative = 0;
        for (int i = 0; i < shape.wars; ++i) {
            // Counts from the back to get the oldest war first. With 12 wars and one in progress
            // the index runs from 12 down to 1 and never reaches the live war at 0.
            const RecentClanWar &w = s.recentWars[s.recentWars.size() - 1 - i];
            PerformanceSeriesPoint p;
            p.date = w.date;
            p.wars = i + 1;
            // The third point has no attacks, though its hit rate is still filled in.
            p.attacks = i == 2 ? 0 : 28;
            p.hitRate = w.hitRate;
            cumulative += w.hitRate;
            // Mean of the hit rates so far: with 12 wars the first two are 0.80 and 0.75, so the
            // second point has 0.775.
            p.cumulativeHitRate = cumulative / (i + 1);
            p.destruction = w.avgDestruction;
            perf.series.append(p);
        }
        // The four shares add up to 1; the last number is the count of attacks they refer to.
        perf.distribution = {0.45, 0.35, 0.15, 0.05, m.attacks};
        perf.metrics = m;
        data.performance = perf;
    }
    return data;
}

// Works like ClanShape; scouting and performance can each be left out of the report.
struct PlayerShape {
    int wars = 12; // ended wars
    bool warUnderWay = true;
    bool compare = false;
    bool scouting = true;
    bool performance = true;
};

inline report::PlayerReportData playerFixture(PlayerShape shape = {})
{
    report::PlayerReportData data;
    data.name = QStringLiteral("Kira");
    data.tag = QStringLiteral("#P2Y9");
    data.townHall = 15;
    data.subtitle = QStringLiteral("Alpha Wolves · LV 18 · Co-leader");
    // The facts hold a star and emoji, so text drawing meets characters beyond plain letters.
    data.facts = {QStringLiteral("Legend League"), QStringLiteral("5,120 trophies"), QStringLiteral("1,204★ war stars"),
                  QStringLiteral("🐺🐺")};
    data.shareUrl = QStringLiteral("https://velloran.app/link/?player=P2Y9");
    data.siteUrl = QStringLiteral("https://velloran.app");
    data.period = DatePeriod(QDateTime(QDate(2026, 3, 1), QTime(0, 0)), QDateTime(QDate(2026, 3, 28), QTime(0, 0)));
    data.filters = {{QStringLiteral("Mode"), QStringLiteral("All")}};
    const QDateTime now(QDate(2026, 3, 28), QTime(20, 0));

    PlayerSummary &s = data.summary;
    s.tag = data.tag;
    s.name = data.name;
    s.townhallLevel = 15;
    s.clanTag = QStringLiteral("#2PQ8");
    s.clanName = QStringLiteral("Alpha Wolves");
    if (shape.warUnderWay) {
        // Only date, state and opponent are set; the other fields keep their defaults, the war key
        // included.
        RecentPlayerWar live;
        live.date = now;
        live.state = QStringLiteral("inWar");
        live.opponentName = QStringLiteral("Live Rival");
        s.recentWars.append(live);
    }
    for (int i = 0; i < shape.wars; ++i) {
        RecentPlayerWar w;
        w.warKey = QStringLiteral("pw-%1").arg(i);
        w.date = now.addDays(-i).addSecs(-3600);
        w.modality = QStringLiteral("NORMAL");
        w.possibleAttacks = 2;
        // Wars 1, 6, 11 and so on have one attack instead of two; the metrics below count these as
        // missed.
        w.attacks = i % 5 == 1 ? 1 : 2;
        w.stars = 3 + i % 4;
        w.avgDestruction = 82 + i % 9;
        w.durationSeconds = 120 + i * 3;
        w.opponentAttacks = i % 3 == 0 ? 0 : 1;
        w.defenseStars = i % 4;
        w.defenseDestruction = 40 + i * 2.5;
        w.clanName = QStringLiteral("Alpha Wolves");
        w.opponentName = QStringLiteral("Foe %1").arg(i);
        // Wars 2, 6, 10 and so on carry team size 0.
        w.teamSize = i % 4 == 2 ? 0 : 15;
        w.state = QStringLiteral("warEnded");
        s.recentWars.append(w);
    }
    PlayerStatMetrics &m = s.metrics;
    m.wars = shape.wars;
    // (wars + 3) / 5 is the number of wars above with a single attack: for 12 wars it is 3, which
    // leaves 21 attacks. Change both places together.
    m.attacks = shape.wars * 2 - (shape.wars + 3) / 5;
    m.missedAttacks = (shape.wars + 3) / 5;
    m.stars = m.attacks * 2;
    m.avgStars = 2.4;
    m.hitRate = 0.81;
    m.avgDestruction = 91.2;
    m.avgDurationSeconds = 133;
    m.avgDefenseDestruction = 61;
    m.avgDefenseStars = 1.7;
    // Whole-number division matches the wars above that have an opponent attack: 8 of 12, half of
    // them held.
    m.defenses = shape.wars * 2 / 3;
    m.defenseHolds = m.defenses / 2;
    if (shape.compare) {
        PlayerStatMetrics c = m;
        c.hitRate = 0.7;
        c.defenses = m.defenses + 2;
        s.compareMetrics = c;
        data.comparePeriod = data.period.previousPeriod();
    }
    if (shape.scouting) {
        // Borrows member 1 and replaces identity, wars and attack outcomes; the remaining figures
        // stay those of that member.
        ClanMemberScouting sc = fixtureMember(1);
        sc.tag = data.tag;
        sc.name = data.name;
        sc.wars = shape.wars;
        // 12 + 5 + 3 + 2 makes 22 outcomes, the "12 of 22" in the feedback below.
        sc.triples = 12;
        sc.highTwos = 5;
        sc.lowTwos = 3;
        sc.fails = 2;
        data.scouting = sc;
    }
    if (shape.performance) {
        PlayerPerformance perf;
        for (int i = 0; i < shape.wars; ++i) {
            PerformanceSeriesPoint p;
            // Oldest first: with 12 wars the first point lies 11 days back and the last one is
            // now.
            p.date = now.addDays(-(shape.wars - 1 - i));
            p.wars = i + 1;
            p.attacks = 2;
            p.hitRate = 0.6 + (i % 5) * 0.08;
            // Constant, not the running mean that the clan series has.
            p.cumulativeHitRate = 0.75;
            p.destruction = 85 + i % 7;
            perf.series.append(p);
        }
        perf.metrics = m;
        data.performance = perf;
    }
    // The last text of the three entries is absent, real and made of blanks only, and the third
    // also has an empty value, so a report meets each case.
    data.feedback = {
        {QStringLiteral("strength"), QStringLiteral("Reliable triples"), QStringLiteral("Most attacks end with 3★."),
         QStringLiteral("12 of 22"), std::nullopt},
        {QStringLiteral("problem"), QStringLiteral("Missed attacks"), QStringLiteral("Some wars end with an attack left."),
         QStringLiteral("3 missed"), QStringLiteral("Attack early in the war.")},
        {QStringLiteral("info"), QStringLiteral("Late attacker"), QStringLiteral("Attacks come in the last hours."),
         QString(), QStringLiteral("   ")},
    };
    return data;
}

// Two clans; side A's wars include `meetings` wars against side B (results WIN, WIN, LOSS, TIE, …).
inline report::ClanCompareReportData compareFixture(int warsA = 12, int warsB = 10, int meetings = 4)
{
    // Side A's view of each meeting. TIE comes fourth and DRAW sixth, so the default of 4 meetings
    // holds only the first of these two words.
    static const char *const results[] = {"WIN", "WIN", "LOSS", "TIE", "WIN", "DRAW"};
    ClanShape shapeA;
    shapeA.wars = warsA;
    ClanShape shapeB;
    shapeB.wars = warsB;
    shapeB.members = 9;
    const report::ClanReportData a = clanFixture(shapeA);
    report::ClanReportData b = clanFixture(shapeB);
    // clanFixture gives every clan the same name and tag, so side B is renamed here.
    b.name = QStringLiteral("Beta Ravens");
    b.tag = QStringLiteral("#B0OQ");
    report::ClanCompareReportData data;
    data.sideA = {a.name, a.tag, a.leagueName, a.levelText, std::nullopt, a.summary, a.performance};
    data.sideB = {b.name, b.tag, b.leagueName, b.levelText, std::nullopt, b.summary, b.performance};
    // Starts at index 1 to leave the war in progress alone, and stops at the end of the list, so
    // there are at most warsA meetings.
    for (int i = 0; i < meetings && i + 1 < data.sideA.summary.recentWars.size(); ++i) {
        RecentClanWar &w = data.sideA.summary.recentWars[i + 1];
        // Spelled unlike side B's "#B0OQ": lower case, no #, and a zero for the letter O. Only a
        // comparison that evens out all three finds these meetings.
        w.opponentTag = QStringLiteral("b00q");
        w.opponentName = QStringLiteral("Beta Ravens");
        w.result = QString::fromLatin1(results[i % 6]);
    }
    // Both clans come from clanFixture with the same period and filters, so side A's stand for
    // both.
    data.period = a.period;
    data.filters = a.filters;
    data.siteUrl = a.siteUrl;
    return data;
}

} // namespace testsupport
