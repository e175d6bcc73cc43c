// The texts of the ranked league views in the three languages: countdown, tier names, balances,
// splits, the demotion-cut sentences, the cut age and estimate notes and the visit snapshot.

#include "core/l10n.h"
#include "data/ranked/ranked_overview.h"
#include "data/ranked/ranked_screen_logic.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

namespace ranked_screen_logic_test {

namespace {

using namespace ranked_screen_logic;

// An instant counts microseconds since the Unix epoch, as utc() shows by multiplying milliseconds
// by 1000, so these spans can be added to or taken from its results directly.
constexpr RankedInstant kS = ranked_cycle::kSecond;
constexpr RankedInstant kMin = 60 * kS;
constexpr RankedInstant kHour = 3600 * kS;

// Pins the wall-clock values to UTC, so the expected texts do not depend on the time zone of the
// machine. Qt gives milliseconds; the factor 1000 brings them to the microseconds of
// RankedInstant.
RankedInstant utc(int y, int mo, int d, int h = 0, int mi = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi), QTimeZone::utc()).toMSecsSinceEpoch() * 1000;
}

// The language is state shared by the whole process. Tests set it with lang() just before the
// texts they compare, often several times, and TearDown puts Portuguese back so that a language
// chosen in one test does not leak into the next.
class RankedScreenLogic : public ::testing::Test {
protected:
    void TearDown() override { L10n::setLang(QStringLiteral("pt")); }
    static void lang(const char *code) { L10n::setLang(QString::fromLatin1(code)); }
};

// Builds a week from Monday 6 October 2025, 05:00 UTC, to the Monday after. The kind of the cycle
// keeps its default, which the cut lines treat as weekly; tournament cases overwrite it. The start
// matters too, because the visit snapshot uses it to identify the cycle.
RankedSeason weekly(qint64 trophies, std::optional<RankedCut> demotion)
{
    RankedSeason s;
    s.cycle.start = utc(2025, 10, 6, 5);
    s.cycle.end = utc(2025, 10, 13, 5);
    s.trophies = trophies;
    s.demotion = demotion;
    return s;
}

// The missing count and the projection are given, not worked out from the cut, so a case can
// combine figures that do not follow from one another.
RankedCut cut(qint64 cutTrophies, qint64 missing, qint64 projectedFinal, bool reachable)
{
    return RankedCut{cutTrophies, missing, projectedFinal, reachable, std::nullopt};
}

} // namespace

TEST_F(RankedScreenLogic, CountdownsReadDaysHoursMinutesOrEnded)
{
    const RankedInstant now = utc(2025, 10, 8, 12);
    lang("en");
    // Seconds are cut off, so 30 s before the target still reads as 0min and not as ended.
    EXPECT_EQ(rankedCountdown(now + 30 * kS, QStringLiteral("ends in"), now), QStringLiteral("ends in 0min"));
    // From one day on, the text has days and hours and drops the minutes: 25 h 10 min becomes 1d
    // 1h.
    EXPECT_EQ(rankedCountdown(now + 25 * kHour + 10 * kMin, QStringLiteral("ends in"), now),
              QStringLiteral("ends in 1d 1h"));
    // Below a day it has hours and minutes. The 59 s are cut, not rounded, or the text would read
    // 8min.
    EXPECT_EQ(rankedCountdown(now + 3 * kHour + 7 * kMin + 59 * kS, QStringLiteral("ends in"), now),
              QStringLiteral("ends in 3h 7min"));
    EXPECT_EQ(rankedCountdown(now + 2 * 24 * kHour + 5 * kHour, QStringLiteral("ends in"), now),
              QStringLiteral("ends in 2d 5h"));
    // Once the target has passed, the label is dropped and the word for "ended" stands alone.
    EXPECT_EQ(rankedCountdown(now - kS, QStringLiteral("ends in"), now), QStringLiteral("ended"));
    // The boundary belongs to the running side: a target equal to now has 0min left.
    EXPECT_EQ(rankedCountdown(now, QStringLiteral("x"), now), QStringLiteral("x 0min"));
    lang("pt");
    // One microsecond past the target is enough to count as ended.
    EXPECT_EQ(rankedCountdown(now - 1, QStringLiteral("termina em"), now), QStringLiteral("encerrado"));
    lang("es");
    EXPECT_EQ(rankedCountdown(now - 1, QStringLiteral("termina en"), now), QStringLiteral("terminado"));
    // Far targets do not overflow.
    EXPECT_EQ(rankedCountdown(std::numeric_limits<qint64>::min(), QStringLiteral("x"), now), QStringLiteral("terminado"));
}

TEST_F(RankedScreenLogic, TierNamesLocaliseOnlyTheLeadingLegend)
{
    struct Case {
        const char *lang;
        std::optional<QString> name;
        const char *expected;
    };
    // A missing tier and a tier with an empty name both read as unranked. For a legend tier the
    // word "League" goes as well, so "Legend League II" becomes "Lenda II", while other leagues
    // keep their full received name in each language.
    const Case cases[] = {
        {"en", std::nullopt, "Unranked"},   {"pt", QString(), "Sem liga"},
        {"es", std::nullopt, "Sin liga"},   {"es", QStringLiteral("Legend III"), "Leyenda III"},
        {"pt", QStringLiteral("Legend League II"), "Lenda II"},
        {"en", QStringLiteral("Legend League"), "Legend"},
        {"pt", QStringLiteral("Crystal League I"), "Crystal League I"},
        // Case-sensitive and only at the start.
        {"pt", QStringLiteral("legend II"), "legend II"},   {"pt", QStringLiteral("My Legend"), "My Legend"},
    };
    for (const Case &c : cases) {
        lang(c.lang);
        std::optional<RankedTier> tier;
        // Without a name the tier itself stays empty. The case with QString() does hold a name, an
        // empty one, and so tests a tier that is present but unnamed.
        if (c.name)
            tier = RankedTier{*c.name, std::nullopt};
        EXPECT_EQ(rankedTierName(tier), QString::fromUtf8(c.expected)) << c.lang << " " << c.expected;
    }
}

TEST_F(RankedScreenLogic, BalancesRoundAwayFromZeroAndUseTheMinusSign)
{
    // Negative balances use the character U+2212, not the ASCII hyphen, so a comparison with a
    // typed "-" would fail.
    const QString minus(QChar(0x2212));
    EXPECT_EQ(rankedBalance(12.4), QStringLiteral("+12"));
    // A half goes away from zero: -0.5 becomes -1, not 0.
    EXPECT_EQ(rankedBalance(-0.5), minus + QStringLiteral("1"));
    EXPECT_EQ(rankedBalance(0.4), QStringLiteral("0"));
    // The sign comes from the rounded value. -0.4 rounds to 0 and shows neither a minus nor a
    // plus.
    EXPECT_EQ(rankedBalance(-0.4), QStringLiteral("0"));
    EXPECT_EQ(rankedBalance(0.49), QStringLiteral("0"));
    EXPECT_EQ(rankedBalance(-2), minus + QStringLiteral("2"));
    EXPECT_EQ(rankedBalance(1234), QStringLiteral("+1,234"));
    lang("pt");
    // Thousands are grouped with commas in Portuguese too, so the digits look the same when the
    // language changes.
    EXPECT_EQ(rankedBalance(-12345), minus + QStringLiteral("12,345"));
    EXPECT_EQ(n(1234567), QStringLiteral("1,234,567"));
}

TEST_F(RankedScreenLogic, LegendBalancesAverageOnlyFinishedDays)
{
    lang("en");
    // In RankedDay the first value is the number of the day, the fifth the attack trophies, the
    // sixth the defence trophies as a signed figure, and the last the optional trophy count. The
    // balance takes the fifth and sixth as they are.
    const auto today = rankedLegendDayBalance(RankedDay{3, 0, 0, 0, 120, -40, 5100});
    EXPECT_EQ(today.attack, 120);
    EXPECT_EQ(today.defense, -40);
    EXPECT_EQ(today.label, QStringLiteral("Today"));
    // A day without data gives zeros, so the caller has a balance to show in either case.
    EXPECT_EQ(rankedLegendDayBalance(std::nullopt).attack, 0);

    // The second argument is the number of the current day, which is still running and does not
    // count. With nothing but today in the list there is no finished day to divide by, so the
    // result is empty.
    const QList<RankedDay> onlyToday{RankedDay{3, 0, 0, 0, 100, -20, 5000}};
    EXPECT_FALSE(rankedLegendSeasonAverage(onlyToday, 3).has_value());
    const QList<RankedDay> days{RankedDay{1, 0, 0, 0, 150, -30, 5120}, RankedDay{2, 0, 0, 0, 0, 0, std::nullopt},
                                RankedDay{3, 0, 0, 0, 100, -20, 5200}};
    // Today is day 3. Day 2 has no trophy count and is left out of both the sum and the divisor,
    // which leaves day 1 alone: 150 / 1 and -30 / 1.
    const auto one = rankedLegendSeasonAverage(days, 3);
    ASSERT_TRUE(one.has_value());
    EXPECT_EQ(one->attack, 150);
    EXPECT_EQ(one->defense, -30);
    EXPECT_EQ(one->label, QStringLiteral("Daily average this season (1 day)"));
    // With day 4 as today, day 3 is finished: (150 + 100) / 2 = 125 and (-30 - 20) / 2 = -25.
    // Dividing by three, with the empty day 2 counted, would give about 83 for the attack.
    const auto two = rankedLegendSeasonAverage(days, 4);
    ASSERT_TRUE(two.has_value());
    EXPECT_DOUBLE_EQ(two->attack, 125);
    EXPECT_DOUBLE_EQ(two->defense, -25);
    lang("pt");
    EXPECT_EQ(rankedLegendSeasonAverage(days, 4)->label, QStringLiteral("Média por dia na temporada (2 dias)"));
    lang("es");
    // With day 2 as today, day 1 is the one that counts, and the label takes the singular "día".
    EXPECT_EQ(rankedLegendSeasonAverage(days, 2)->label, QStringLiteral("Promedio por día en la temporada (1 día)"));
}

TEST_F(RankedScreenLogic, SplitsSumTheDaysAndProjectOnlyABattleCap)
{
    RankedSeason s = weekly(5300, std::nullopt);
    s.startTrophies = 5000;
    // The net gain of 300 is known here, but without days nothing tells how much of it came from
    // attack and how much from defence.
    EXPECT_FALSE(rankedTrophySplit(s).has_value());
    EXPECT_FALSE(rankedProjectedSplit(s).has_value());
    s.days = {RankedDay{1, 0, 0, 0, 200, -50, 5150}, RankedDay{2, 0, 0, 0, 180, -30, 5300}};
    // 200 + 180 = 380 and -50 - 30 = -80. Together they make the 300 between the start of 5000 and
    // the current 5300.
    EXPECT_EQ(rankedTrophySplit(s), (TrophyPair{380, -80}));
    RankedProjection p;
    p.method = QStringLiteral("PACE");
    // Less the start of 5000 this is a net gain of 600, the total that the projected split
    // divides.
    p.finalTrophies = 5600;
    p.remainingAttacks = 4;
    p.avgAttackTrophies = 30.5;
    s.projection = p;
    // The figures are complete, so it is the method alone that rules the split out.
    EXPECT_FALSE(rankedProjectedSplit(s).has_value());
    s.projection->method = QStringLiteral("BATTLE_CAP");
    // 380 + round(4 × 30.5 = 122) = 502; defence = 600 − 502 = 98.
    EXPECT_EQ(rankedProjectedSplit(s), (TrophyPair{502, 98}));
    s.projection->avgAttackTrophies = 30.625; // 122.5 rounds away from zero to 123
    // 380 + 123 = 503, and the defence is what remains of the net gain: 600 - 503 = 97. Taking it
    // as the remainder keeps both halves adding up to the projection.
    EXPECT_EQ(rankedProjectedSplit(s), (TrophyPair{503, 97}));
    // Without the number of attacks left, the attack half cannot be extended, so no split is
    // given.
    s.projection->remainingAttacks.reset();
    EXPECT_FALSE(rankedProjectedSplit(s).has_value());
}

// The season gives at most one line. With trophies missing, reachability and the gap between
// projection and cut choose the sentence; with none missing, the lead is the current trophies less
// the cut. A projection of at least 100 above the cut silences the line, except in a tournament
// while trophies are missing.
TEST_F(RankedScreenLogic, TheCutLinesFollowTheDecisionTable)
{
    lang("en");
    struct Case {
        bool tournament;
        qint64 trophies;
        RankedCut cut;
        const char *expected; // empty: no line
    };
    const Case cases[] = {
        // Weekly: at cut + 100 nothing, even with trophies missing.
        {false, 4900, cut(5000, 30, 5100, true), ""},
        {false, 4970, cut(5000, 30, 5099, true), "30 to avoid demotion. Your projection gets there."},
        {false, 4970, cut(5000, 30, 4950, true), "30 to avoid demotion. Your projection falls 50 short."},
        {false, 4970, cut(5000, 30, 4950, false), "Demotion is likely this week."},
        {false, 5020, cut(5000, 0, 5050, true), "You are 20 above the demotion cut. Your projection gets there."},
        {false, 6234, cut(5000, 0, 5099, false), "You are 1,234 above the demotion cut. Your projection gets there."},
        // Tournament: the missing line whatever the projection.
        {true, 4970, cut(5000, 30, 5150, true), "30 to leave the demotion zone. Your projection gets there."},
        {true, 4970, cut(5000, 30, 4000, false), "Demotion is likely this week."},
        {true, 5020, cut(5000, 0, 5100, true), ""},
        {true, 5000, cut(5000, 0, 5099, true), "You are 0 above the demotion cut. Your projection gets there."},
    };
    // Going through the rows with a cut of 5000: 5100 is silent and 5099 is not. A projection of
    // 4950 falls 5000 - 4950 = 50 short if the cut is reachable, and turns into the demotion
    // sentence if it is not.
    for (const Case &c : cases) {
        RankedSeason s = weekly(c.trophies, c.cut);
        if (c.tournament)
            s.cycle.kind = QStringLiteral("LEGEND_TOURNAMENT");
        const QStringList lines = rankedCutLines(s);
        // An empty expected text has the terminating zero as its first character.
        if (*c.expected == 0) {
            EXPECT_TRUE(lines.isEmpty()) << lines.join(u'|').toStdString();
        } else {
            // This has to stop the test, because first() on an empty list is not allowed.
            ASSERT_EQ(lines.size(), 1) << c.expected;
            EXPECT_EQ(lines.first(), QString::fromUtf8(c.expected));
        }
    }
    // Without a demotion cut there is nothing to compare with, so no line appears.
    EXPECT_TRUE(rankedCutLines(weekly(5000, std::nullopt)).isEmpty());

    // The missing figure is printed as the cut gives it: 1,030, although 5000 - 4970 is 30. The
    // shortfall is computed: 5000 - 3950 = 1,050.
    const RankedSeason short50 = weekly(4970, cut(5000, 1030, 3950, true));
    lang("pt");
    EXPECT_EQ(rankedCutLines(short50).first(), QStringLiteral("Faltam 1,030 para não cair. Sua projeção fica 1,050 abaixo."));
    lang("es");
    EXPECT_EQ(rankedCutLines(short50).first(),
              QStringLiteral("Faltan 1,030 para no descender. Tu proyección queda 1,050 por debajo."));
    // The projection is 150 above the cut, which would silence a weekly season; the tournament
    // kind keeps the line.
    RankedSeason t = weekly(4970, cut(5000, 30, 5150, true));
    t.cycle.kind = QStringLiteral("LEGEND_TOURNAMENT");
    EXPECT_EQ(rankedCutLines(t).first(), QStringLiteral("Faltan 30 para salir de la zona de descenso. Tu proyección llega."));
    lang("pt");
    // With nothing missing, the unreachable flag plays no part and the lead of 5020 - 5000 = 20 is
    // shown.
    EXPECT_EQ(rankedCutLines(weekly(5020, cut(5000, 0, 5050, false))).first(),
              QStringLiteral("Você está 20 acima do corte de queda. Sua projeção chega lá."));
    // The demotion sentence carries no figures, neither the 5 missing nor the gap of 1000.
    EXPECT_EQ(rankedCutLines(weekly(4000, cut(5000, 5, 4000, false))).first(),
              QStringLiteral("Rebaixamento provável nesta semana."));
}

TEST_F(RankedScreenLogic, TheCutAgeNoteCountsHoursThenDays)
{
    const RankedInstant now = utc(2025, 10, 8, 12);
    lang("en");
    // When the time of the estimate is unknown, the sentence leaves out the age and keeps the
    // rest.
    EXPECT_EQ(rankedCutAgeNote(std::nullopt, now),
              QStringLiteral("Cut estimated from the ranking. It still moves until the end of the week."));
    // Less than one whole hour gets its own wording instead of "0 h".
    EXPECT_EQ(rankedCutAgeNote(now - 59 * kMin, now),
              QStringLiteral("Cut estimated less than 1 h ago from the ranking. It still moves until the end of the week."));
    // Hours are cut down, not rounded: 47 h 59 min stays 47 h, the last value shown in hours.
    EXPECT_EQ(rankedCutAgeNote(now - 47 * kHour - 59 * kMin, now),
              QStringLiteral("Cut estimated 47 h ago from the ranking. It still moves until the end of the week."));
    // At exactly 48 h the unit changes. The first value in days is therefore 48 / 24 = 2, and no
    // singular form is needed.
    EXPECT_EQ(rankedCutAgeNote(now - 48 * kHour, now),
              QStringLiteral("Cut estimated 2 days ago from the ranking. It still moves until the end of the week."));
    lang("pt");
    EXPECT_EQ(rankedCutAgeNote(now - 3 * kHour, now),
              QStringLiteral("Corte estimado há 3 h pelo ranking. Ele ainda muda até o fim da semana."));
    lang("es");
    // Days are cut down as well: 80 / 24 is about 3.3 and reads as 3.
    EXPECT_EQ(rankedCutAgeNote(now - 80 * kHour, now),
              QStringLiteral("Corte estimado hace 3 días con el ranking. Aún cambia hasta el fin de semana."));
    EXPECT_EQ(rankedCutAgeNote(std::nullopt, now),
              QStringLiteral("Corte estimado con el ranking. Aún cambia hasta el fin de semana."));
}

TEST_F(RankedScreenLogic, EstimateNotesAndProjectionBases)
{
    RankedSeason s = weekly(5000, std::nullopt);
    lang("en");
    EXPECT_EQ(rankedEstimateNote(s),
              QStringLiteral("Rank estimated from the players Velloran tracks: Tarvok only shows the top 200."));
    // A lower bound for the rank switches to another sentence, which prints the bound with its
    // thousands grouped.
    s.rankBelow = 1000;
    EXPECT_EQ(rankedEstimateNote(s),
              QStringLiteral("Below the top 1,000, the demotion zone. Estimate: Tarvok only shows the top 200 rank."));
    lang("pt");
    EXPECT_EQ(rankedEstimateNote(s), QStringLiteral("Abaixo do top 1,000, a zona de queda. Estimativa: a Tarvok só mostra "
                                                    "a posição do top 200."));
    EXPECT_EQ(rankedProjectionBasis(QStringLiteral("mixed")), QStringLiteral("seus dados + média do grupo"));
    lang("es");
    EXPECT_EQ(rankedProjectionBasis(QStringLiteral("player")), QStringLiteral("según tus datos"));
    lang("en");
    EXPECT_EQ(rankedProjectionBasis(QStringLiteral("group")), QStringLiteral("based on the group average"));
    // The keys match exactly, case included. An unknown or empty key gives no text, so a raw key
    // does not reach the screen.
    EXPECT_FALSE(rankedProjectionBasis(QStringLiteral("Group")).has_value());
    EXPECT_FALSE(rankedProjectionBasis(QString()).has_value());
}

TEST_F(RankedScreenLogic, TheVisitSnapshotReadsBackAsADeltaOfTheSameCycleOnly)
{
    RankedSeason s = weekly(5012, std::nullopt);
    s.rank = 40;
    // The cycle is identified by its start, written in UTC with milliseconds. The comparison is on
    // the whole text, so the order of the keys and the absence of blanks are part of the format.
    EXPECT_EQ(rankedVisitSnapshot(s),
              QStringLiteral(R"({"cycle":"2025-10-06T05:00:00.000Z","trophies":5012,"rank":40})"));
    RankedSeason noRank = s;
    noRank.rank.reset();
    // A missing rank is written as null and its key stays. That matters on reading, where a
    // snapshot without the "rank" key is rejected.
    EXPECT_EQ(rankedVisitSnapshot(noRank),
              QStringLiteral(R"({"cycle":"2025-10-06T05:00:00.000Z","trophies":5012,"rank":null})"));

    const QString cycle = QStringLiteral("2025-10-06T05:00:00.000Z");
    // Trophies and rank go in unquoted, so a caller can pass a number, null or a text that brings
    // its own quotes.
    auto stored = [&](const QString &trophies, const QString &rank, const QString &c = QString()) {
        return QStringLiteral(R"({"cycle":"%1","trophies":%2,"rank":%3})").arg(c.isEmpty() ? cycle : c, trophies, rank);
    };
    EXPECT_FALSE(rankedVisitDelta(std::nullopt, s).has_value());
    EXPECT_FALSE(rankedVisitDelta(QString(), s).has_value());
    EXPECT_FALSE(rankedVisitDelta(QStringLiteral("not json"), s).has_value());
    EXPECT_FALSE(rankedVisitDelta(QStringLiteral("[1,2]"), s).has_value());
    // The stored cycle began a week earlier. Trophies and rank both differ, yet nothing is
    // compared across cycles.
    EXPECT_FALSE(rankedVisitDelta(stored("5000", "45", QStringLiteral("2025-09-29T05:00:00.000Z")), s).has_value());
    // A delta of zero on both sides is reported as none.
    EXPECT_FALSE(rankedVisitDelta(stored("5012", "40"), s).has_value());
    // The quoted "5000" is not taken as a number; if it were, the trophies would show a gain of
    // 12.
    EXPECT_FALSE(rankedVisitDelta(stored("\"5000\"", "40"), s).has_value());
    EXPECT_FALSE(rankedVisitDelta(QStringLiteral(R"({"cycle":"2025-10-06T05:00:00.000Z","trophies":5000})"), s)
                     .has_value());
    // An unknown stored rank counts as no change, while the trophies still give 5012 - 5000 = 12.
    EXPECT_EQ(rankedVisitDelta(stored("5000", "null"), s), (RankedVisitDelta{12, 0}));
    // The rank delta is old less new, 45 - 40 = 5, so that a climb is positive like a gain in
    // trophies.
    EXPECT_EQ(rankedVisitDelta(stored("5000", "45"), s), (RankedVisitDelta{12, 5}));
    // The fraction is cut before subtracting: 5012 - 5030 = -18. The rank went from 38 to 40,
    // which gives -2.
    EXPECT_EQ(rankedVisitDelta(stored("5030.9", "38"), s), (RankedVisitDelta{-18, -2}));
    EXPECT_EQ(rankedVisitDelta(stored("null", "42"), s), (RankedVisitDelta{0, 2}));
    // The stored trophies are null and the season has no rank, so neither side can be compared and
    // there is no delta.
    EXPECT_FALSE(rankedVisitDelta(stored("null", "42"), noRank).has_value());
    // A rank that first appears after the visit is not a climb. With equal trophies nothing is
    // left to report.
    EXPECT_EQ(rankedVisitDelta(rankedVisitSnapshot(noRank), s), std::nullopt);
}

} // namespace ranked_screen_logic_test
