/*
 * Checks how the raw JSON of wars, members and attacks is read into the row models and written out
 * again. A JSON text goes through parse() or record() to fromJson, fromRecord or a record_readings
 * function, and the result is compared with expected fields or with what toJson() gives back. Most
 * tests are tables of small cases run in one loop, with the input shown on failure. An unreadable
 * date becomes the clock's now, so tests that compare such dates run on a fixture with a fixed
 * clock, and tests of translated names set the language through LangScope.
 */
#include "core/json/json_document.h"
#include "core/json/json_read.h"
#include "core/json/json_write.h"
#include "core/l10n.h"
#include "core/time/clock.h"
#include "data/engines/record_readings.h"
#include "data/models/attack_outcome.h"
#include "data/models/raw_record.h"
#include "data/models/recent_clan_war.h"
#include "data/models/recent_player_war.h"
#include "data/models/war_attack_detail.h"
#include "data/repositories/stats_repository.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

#include <string>
#include <vector>

namespace war_records_test {

namespace {

// Parsed documents stay alive for the whole test, so their elements may be read at any time.
json::Element parse(std::string_view text)
{
    // The vector may move its documents as it grows, so the tests rely on an element staying valid
    // when its Document is moved.
    static std::vector<json::Document> keep;
    auto d = json::Document::parse(text);
    // A bad text marks the test as failed but lets it go on with an empty document, since the
    // fatal ASSERT macros cannot be used in a function that returns a value.
    EXPECT_TRUE(d.has_value()) << text;
    keep.push_back(d.value_or(json::Document()));
    return keep.back().root();
}

RawRecord record(std::string_view text)
{
    auto r = RawRecord::parse(text);
    EXPECT_TRUE(r.has_value()) << text;
    return r.value_or(RawRecord());
}

// Gives the keys in the order in which they are stored, so a comparison checks both the set of
// keys and their order.
std::vector<std::string> keysOf(const json::Ordered &o)
{
    std::vector<std::string> keys;
    for (auto it = o.begin(); it != o.end(); ++it)
        keys.push_back(it.key());
    return keys;
}

// Sets the language for its lifetime.
class LangScope {
public:
    // The old language is saved in the initialiser list, which runs before the body sets the new
    // one. Swapping the two would restore the wrong language.
    explicit LangScope(const QString &code) : m_previous(L10n::lang()) { L10n::setLang(code); }
    ~LangScope() { L10n::setLang(m_previous); }

private:
    QString m_previous;
};

// A fixed "now" far from every date used below.
class WarRecordsTest : public ::testing::Test {
protected:
    // The clock must be declared before the override that refers to it: members are built in this
    // order and destroyed in reverse, so the override is gone before its clock is.
    ManualClock clock{QDateTime(QDate(2030, 1, 2), QTime(3, 4, 5))};
    ScopedClockOverride clockOverride{clock};
};

// With no zone given, Qt takes the date and time as local time, which is what the readings are
// expected to return.
QDateTime local(int y, int mo, int d, int h, int mi, int s, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms));
}

} // namespace

// --- Reading rules and rounding.

TEST(WarRecordReading, MemberLineReadsWholeNumbersAndDefaultsMissingValues)
{
    using M = ClanWarMemberPerformance;
    struct Case {
        const char *json;
        // A pointer to member lets one table check different fields of the same type.
        qint64 M::*field;
        qint64 expected;
    } cases[] = {
        {R"({})", &M::attacks, 1},
        {R"({"attacks":null})", &M::attacks, 1},
        {R"({"attacks":"2"})", &M::attacks, 2},
        {R"({"attacks":"2.0"})", &M::attacks, 2},
        {R"({"attacks":" +3.7 "})", &M::attacks, 3},
        {R"({"attacks":{"value":2}})", &M::attacks, 0},
        {R"({"attacks":[2]})", &M::attacks, 0},
        {R"({"attacks":2.9})", &M::attacks, 2},
        {R"({"attacks":""})", &M::attacks, 0},
        {R"({})", &M::durationSeconds, 180},
        {R"({"avgDuration":95.6})", &M::durationSeconds, 95},
        {R"({"durationSeconds":"40","avgDuration":95})", &M::durationSeconds, 40},
        {R"({"durationSeconds":null,"avgDuration":95})", &M::durationSeconds, 95},
        {R"({"durationSeconds":"x","avgDuration":95})", &M::durationSeconds, 0},
        {R"({})", &M::defenseDurationSeconds, 180},
        {R"({"bestOpponentAttackDuration":70.9})", &M::defenseDurationSeconds, 70},
        {R"({"defenseDurationSeconds":30,"bestOpponentAttackDuration":70})", &M::defenseDurationSeconds, 30},
        {R"({})", &M::opponentAttacks, 1},
        {R"({"opponentAttacks":0})", &M::opponentAttacks, 0},
        {R"({"bestOpponentAttackStars":"3"})", &M::defenseStars, 3},
        {R"({"townhallLevel":" 15 "})", &M::townhallLevel, 15},
        {R"({"stars":true})", &M::stars, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(M::fromJson(parse(c.json)).*(c.field), c.expected) << c.json;
}

// A number is accepted as a name and becomes its text. A blank or empty label ends up absent, not
// as an empty string, so has_value() alone tells whether there is a label.
TEST(WarRecordReading, MemberLineFallsBackThroughDestructionKeysAndSlugsLabels)
{
    const auto m = ClanWarMemberPerformance::fromJson(parse(
        R"({"tag":"#P1","name":7,"avgDestructionPercentage":"81.5","avgDestruction":10,
            "bestOpponentAttackDestructionPercentage":55.5,"army":"Hybrid Hogs","baseStyle":"   "})"));
    EXPECT_EQ(m.tag, "#P1");
    EXPECT_EQ(m.name, "7");
    EXPECT_DOUBLE_EQ(m.destruction, 81.5);
    EXPECT_DOUBLE_EQ(m.defenseDestruction, 55.5);
    EXPECT_EQ(m.army, QString("hybrid-hogs"));
    EXPECT_FALSE(m.baseStyle.has_value());

    // The plain destruction key comes before avgDestruction: 20 is taken, not 10.
    EXPECT_DOUBLE_EQ(
        ClanWarMemberPerformance::fromJson(parse(R"({"destruction":20,"avgDestruction":10})")).destruction,
        20);
    EXPECT_FALSE(ClanWarMemberPerformance::fromJson(parse(R"({"army":""})")).army.has_value());
}

// Negative values mirror positive ones: -0.125 gives -0.13, not -0.12. The halves used here, such
// as 0.25 and 0.125, are exact in binary, so they are true ties and not values just beside one.
TEST(WarRecordReading, RoundingGoesHalfAwayFromZero)
{
    struct Case {
        double value, one, two;
    } cases[] = {
        {0.25, 0.3, 0.25},  {-0.25, -0.3, -0.25}, {0.125, 0.1, 0.13}, {-0.125, -0.1, -0.13},
        {0.375, 0.4, 0.38}, {2.04, 2.0, 2.04},    {0, 0, 0},
    };
    for (const Case &c : cases) {
        EXPECT_DOUBLE_EQ(record_readings::round1(c.value), c.one) << c.value;
        EXPECT_DOUBLE_EQ(record_readings::round2(c.value), c.two) << c.value;
    }
}

TEST(WarRecordReading, AttackOutcomeSplitClassifiesAtMostTwoAttacks)
{
    struct Case {
        qint64 attacks, stars;
        AttackOutcomeSplit expected; // triples, twos, one-stars, fails
    } cases[] = {
        {0, 3, {0, 0, 0, 0}},  {1, 4, {1, 0, 0, 0}},  {1, 2, {0, 1, 0, 0}},  {1, 1, {0, 0, 1, 0}},
        {1, -1, {0, 0, 0, 1}}, {2, 6, {2, 0, 0, 0}},  {3, 5, {1, 1, 0, 0}},  {2, 4, {0, 2, 0, 0}},
        {2, 3, {0, 1, 1, 0}},  {2, 2, {0, 0, 2, 0}},  {2, 1, {0, 0, 1, 1}},  {2, 0, {0, 0, 0, 2}},
        {4, 9, {2, 0, 0, 0}},  {2, -4, {0, 0, 0, 2}}, {-1, 6, {0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        const AttackOutcomeSplit s = splitAttackOutcomes(c.attacks, c.stars);
        EXPECT_EQ(s, c.expected) << c.attacks << " attacks, " << c.stars << " stars";
        // The four counts must add up to the attacks counted: none for zero or negative attacks,
        // otherwise at most 2.
        EXPECT_EQ(s.classified(), c.attacks <= 0 ? 0 : std::min<qint64>(c.attacks, 2));
    }
}

// --- Record readings.

TEST_F(WarRecordsTest, ParseDateReadsIsoFormsInLocalTimeAndOtherwiseGivesNow)
{
    // Dates compare equal when they are the same instant, so a UTC value can be expected from a
    // reading that returns local time. The time spec therefore needs its own check in the loop.
    const QDateTime utcInstant(QDate(2026, 3, 5), QTime(14, 7, 9), QTimeZone::utc());
    struct Case {
        const char *json; // the value of "v"
        QDateTime expected;
    } cases[] = {
        {R"("2026-03-05T14:07:09")", local(2026, 3, 5, 14, 7, 9)},
        {R"("20260305T140709.250")", local(2026, 3, 5, 14, 7, 9, 250)},
        {R"("2026-03-05T14:07:09Z")", utcInstant},
        {R"("2026-03-05")", local(2026, 3, 5, 0, 0, 0)},
        {R"("yesterday")", clock.now()},
        {R"(20260305)", local(2026, 3, 5, 0, 0, 0)}, // a number's text form is read as well
        {R"(null)", clock.now()},
    };
    for (const Case &c : cases) {
        // The value is wrapped in an object because parseDate takes the optional that json::member
        // returns, and null is then passed the same way as in a real record.
        const QDateTime t =
            record_readings::parseDate(json::member(parse(std::string(R"({"v":)") + c.json + "}"), "v"));
        EXPECT_EQ(t, c.expected) << c.json;
        EXPECT_EQ(t.timeSpec(), Qt::LocalTime) << c.json;
    }
    // A key that is not there at all is treated like an unreadable one.
    EXPECT_EQ(record_readings::parseDate(std::nullopt), clock.now());
}

// The keys are tried in the order endTime, timestamp, startTime, and only a missing or null one is
// passed over. A broken text, an empty text or true counts as present, so it ends the search and
// gives now even when the next key holds a good date.
TEST_F(WarRecordsTest, ClanWarDateParsesOnlyTheFirstPresentOfEndTimestampAndStart)
{
    struct Case {
        const char *json;
        QDateTime expected;
    } cases[] = {
        {R"({"endTime":"2026-03-05T20:00:00","timestamp":"2026-03-04T10:00:00","startTime":"2026-03-03T10:00:00"})",
         local(2026, 3, 5, 20, 0, 0)},
        {R"({"endTime":null,"timestamp":"2026-03-04T10:00:00","startTime":"2026-03-03T10:00:00"})",
         local(2026, 3, 4, 10, 0, 0)},
        {R"({"startTime":"20260303T100000.000Z"})",
         QDateTime(QDate(2026, 3, 3), QTime(10, 0), QTimeZone::utc())},
        {R"({"endTime":"broken","timestamp":"2026-03-04T10:00:00"})", clock.now()},
        {R"({"endTime":"","startTime":"2026-03-03T10:00:00"})", clock.now()},
        {R"({"endTime":20260305,"timestamp":"2026-03-04T10:00:00"})", local(2026, 3, 5, 0, 0, 0)},
        {R"({"endTime":true,"timestamp":"2026-03-04T10:00:00"})", clock.now()},
        {R"({"teamSize":5})", clock.now()},
    };
    for (const Case &c : cases) {
        const QDateTime t = record_readings::clanWarDate(record(c.json));
        EXPECT_EQ(t, c.expected) << c.json;
        EXPECT_EQ(t.timeSpec(), Qt::LocalTime) << c.json;
    }
}

// A modality text that is not blank wins and is only trimmed and upper-cased, so an unfamiliar one
// is kept: "whatever" gives WHATEVER. A battle modifier is mapped instead, so an unfamiliar one
// such as EASY gives NORMAL. Blank and null modality both fall through to the modifier.
TEST(WarRecordReading, ModalityComesFromModalityTextElseBattleModifier)
{
    struct Case {
        const char *json;
        const char *expected;
    } cases[] = {
        {R"({"modality":" esport ","battleModifier":"MINUS_ONE"})", "ESPORT"},
        {R"({"modality":"whatever"})", "WHATEVER"},
        {R"({"modality":"  ","battleModifier":"hard_mode"})", "ESPORT"},
        {R"({"battleModifier":"MINUS_ONE"})", "LEGEND_1"},
        {R"({"battleModifier":" minus_two "})", "LEGEND_2"},
        {R"({"modality":null,"battleModifier":"MINUS_THREE"})", "LEGEND_3"},
        {R"({"battleModifier":"EASY"})", "NORMAL"},
        {R"({})", "NORMAL"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(record_readings::resolveModality(record(c.json)), c.expected) << c.json;
}

// --- WarAttackDetail.

TEST(WarAttackDetailReading, StarsAreClampedAndFirstOnTargetIsFalseOnlyForJsonFalse)
{
    struct Case {
        const char *json;
        qint64 stars;
        bool firstOnTarget;
    } cases[] = {
        {R"({"stars":5})", 3, true},
        {R"({"stars":-1})", 0, true},
        {R"({"stars":"2"})", 2, true},
        {R"({"firstOnTarget":false})", 0, false},
        {R"({"firstOnTarget":"false"})", 0, true},
        {R"({"firstOnTarget":null})", 0, true},
        {R"({"firstOnTarget":0})", 0, true},
        {R"({"firstOnTarget":true})", 0, true},
    };
    for (const Case &c : cases) {
        const auto d = WarAttackDetail::fromJson(parse(c.json));
        EXPECT_EQ(d.stars, c.stars) << c.json;
        EXPECT_EQ(d.firstOnTarget, c.firstOnTarget) << c.json;
    }
    // Both keys fill the same field; destructionPercentage comes first, so 70 is taken over 1.
    EXPECT_DOUBLE_EQ(WarAttackDetail::fromJson(parse(R"({"destruction":"66.5"})")).destructionPercentage,
                     66.5);
    EXPECT_DOUBLE_EQ(WarAttackDetail::fromJson(parse(R"({"destructionPercentage":70,"destruction":1})"))
                         .destructionPercentage,
                     70);
}

// Anything but an array gives an empty list. Inside an array, entries that are not objects and
// those with a clan order below 1 are dropped; an entry with only "order" has none and goes too,
// while the text "1" is read as 1. The result {2, 1} shows that the list is not sorted here.
TEST(WarAttackDetailReading, ListFromKeepsObjectAttacksWithAClanOrderInTheirOrder)
{
    struct Case {
        const char *json;
        std::vector<qint64> clanOrders;
    } cases[] = {
        {R"({"clanOrder":1})", {}},
        {R"(null)", {}},
        {R"(3)", {}},
        {R"([{"clanOrder":0}])", {}},
        {R"([{"clanOrder":2},5,"x",{"order":1},{"clanOrder":"1"},null,{"clanOrder":-3}])", {2, 1}},
    };
    for (const Case &c : cases) {
        std::vector<qint64> got;
        for (const WarAttackDetail &d : WarAttackDetail::listFrom(parse(c.json)))
            got.push_back(d.clanOrder);
        EXPECT_EQ(got, c.clanOrders) << c.json;
    }
}

// The input starts with newStars and has an extra key, so the expected list shows that the writer
// sets its own order and does not carry unknown keys along.
TEST(WarAttackDetailReading, ToJsonWritesTheTwelveKeysInOrderAndReadsBack)
{
    const auto d = WarAttackDetail::fromJson(parse(
        R"({"newStars":1,"order":9,"clanOrder":4,"clanAttackCount":12,"defenderTag":"#D","defenderMapPosition":3,
            "defenderTownhallLevel":14,"stars":2,"destruction":77.5,"duration":101,"previousBestStars":1,
            "firstOnTarget":false,"extra":1})"));
    const json::Ordered o = d.toJson();
    EXPECT_EQ(keysOf(o), (std::vector<std::string>{"order", "clanOrder", "clanAttackCount", "defenderTag",
                                                   "defenderMapPosition", "defenderTownhallLevel", "stars",
                                                   "destructionPercentage", "duration", "previousBestStars",
                                                   "newStars", "firstOnTarget"}));
    // Going through text and back must give an equal object, which ties each written key to one
    // that fromJson reads.
    EXPECT_EQ(WarAttackDetail::fromJson(parse(json::dump(o))), d);
    EXPECT_EQ(d.newStars, 1);
    EXPECT_EQ(d.defenderTag, "#D");
    EXPECT_FALSE(d.firstOnTarget);
}

// --- RecentClanWar.

TEST_F(WarRecordsTest, ClanRowResultFollowsItsState)
{
    struct Case {
        const char *json;
        const char *state;
        const char *result;
    } cases[] = {
        {R"({"state":"inWar","result":"WIN"})", "inWar", "IN_WAR"},
        {R"({"state":" IN_WAR ","result":"LOSS"})", "IN_WAR", "IN_WAR"},
        {R"({"state":"preparation","result":"WIN"})", "preparation", "PREPARATION"},
        {R"({"state":"warEnded","result":"WIN"})", "warEnded", "WIN"},
        {R"({"result":"WAITING"})", "", "WAITING"},
        {R"({})", "", "DRAW"},
        {R"({"result":null})", "", "DRAW"},
    };
    for (const Case &c : cases) {
        const auto w = RecentClanWar::fromJson(parse(c.json));
        EXPECT_EQ(w.state, c.state) << c.json;
        EXPECT_EQ(w.result, c.result) << c.json;
    }
}

// A size of 0 or less counts as not given. Only objects in the array become members, so
// [{},3,"x",{}] gives 2, and a members value that is not an array gives no members and a size of
// 5.
TEST_F(WarRecordsTest, ClanRowTeamSizeFallsBackToMembersThenFive)
{
    // Twelve differs from both the fallback of 5 and the given size of 15, so the source of the
    // number is plain.
    const std::string twelve = R"([{},{},{},{},{},{},{},{},{},{},{},{}])";
    struct Case {
        std::string json;
        qint64 teamSize;
        qsizetype members;
    } cases[] = {
        {R"({})", 5, 0},
        {R"({"teamSize":0,"members":)" + twelve + "}", 12, 12},
        {R"({"teamSize":"15","members":)" + twelve + "}", 15, 12},
        {R"({"teamSize":-2,"members":[{},3,"x",{}]})", 2, 2},
        {R"({"members":{"a":{}}})", 5, 0},
    };
    for (const Case &c : cases) {
        const auto w = RecentClanWar::fromJson(parse(c.json));
        EXPECT_EQ(w.teamSize, c.teamSize) << c.json;
        EXPECT_EQ(w.members.size(), c.members) << c.json;
    }
}

TEST_F(WarRecordsTest, ClanRowReadsItsOtherFieldsWithDefaults)
{
    // opponentDestruction is in the JSON but is not read, so the field stays 0 here and in the
    // fuller row below.
    const auto empty = RecentClanWar::fromJson(parse(R"({"opponentDestruction":88})"));
    EXPECT_EQ(empty.date, clock.now());
    EXPECT_EQ(empty.modality, "NORMAL");
    EXPECT_EQ(empty.warKey, "");
    EXPECT_DOUBLE_EQ(empty.opponentDestruction, 0);

    const auto w = RecentClanWar::fromJson(parse(
        R"({"warKey":"k1","date":"2026-03-05T14:07:09.120","modality":"esport","stars":"12","opponentStars":9.7,
            "hitRate":"0.81","avgDestruction":77.25,"clanName":"Alpha","opponentTag":"#OPP",
            "opponentClanTag":"#OTHER","opponentDestruction":60})"));
    EXPECT_EQ(w.warKey, "k1");
    EXPECT_EQ(w.date, local(2026, 3, 5, 14, 7, 9, 120));
    EXPECT_EQ(w.modality, "esport"); // kept as written
    EXPECT_EQ(w.stars, 12);
    // Cut to a whole number: 9.7 gives 9, not 10.
    EXPECT_EQ(w.opponentStars, 9);
    EXPECT_DOUBLE_EQ(w.hitRate, 0.81);
    EXPECT_DOUBLE_EQ(w.avgDestruction, 77.25);
    EXPECT_EQ(w.clanName, "Alpha");
    EXPECT_EQ(w.opponentName, "#OPP"); // no name key: the opponent's tag
    EXPECT_EQ(w.opponentTag, "#OPP");
    EXPECT_DOUBLE_EQ(w.opponentDestruction, 0);

    // The name comes from opponentName, then opponentClanName, then opponentTag. opponentClanTag
    // fills only the tag, which is why the last row has a tag but an empty name.
    struct Names {
        const char *json;
        const char *name, *tag;
    } names[] = {
        {R"({"opponentName":"Beta","opponentClanName":"Gamma","opponentTag":"#B"})", "Beta", "#B"},
        {R"({"opponentName":null,"opponentClanName":"Gamma","opponentClanTag":"#G"})", "Gamma", "#G"},
        {R"({"opponentClanTag":"#G"})", "", "#G"},
    };
    for (const Names &n : names) {
        const auto row = RecentClanWar::fromJson(parse(n.json));
        EXPECT_EQ(row.opponentName, n.name) << n.json;
        EXPECT_EQ(row.opponentTag, n.tag) << n.json;
    }
}

// In-war and preparation are found in either the state or the result, but waiting is read from the
// result alone: a state of WAITING with a result of WIN is not waiting.
TEST(RecentClanWarDerived, StateFlagsReadStateOrResultTrimmedAndUpperCased)
{
    struct Case {
        const char *state, *result;
        bool inWar, preparation, waiting;
    } cases[] = {
        {"inWar", "", true, false, false},       {"", " in_war ", true, false, false},
        {"", "INWAR", true, false, false},       {" Preparation ", "DRAW", false, true, false},
        {"", "preparation", false, true, false}, {"warEnded", " waiting ", false, false, true},
        {"WAITING", "WIN", false, false, false}, {"ended", "WIN", false, false, false},
    };
    for (const Case &c : cases) {
        // The fields are set directly because fromJson would rewrite the result of a running war
        // before the flags could be checked.
        RecentClanWar w;
        w.state = c.state;
        w.result = c.result;
        EXPECT_EQ(w.isInWar(), c.inWar) << c.state << "/" << c.result;
        EXPECT_EQ(w.isPreparation(), c.preparation) << c.state << "/" << c.result;
        EXPECT_EQ(w.isWaitingResult(), c.waiting) << c.state << "/" << c.result;
    }
}

// The opponent's name is shown trimmed, unless it is blank or the same as the own clan's when case
// and outer spaces are ignored; then a translated "vs Opponent" takes its place. The fallback
// stands in for a blank own clan name, so "Home" against the fallback " home " is not shown as an
// opponent.
TEST(RecentClanWarDerived, MatchupLabelNamesTheOpponentAndTheTeamSize)
{
    struct Case {
        const char *lang;
        const char *clanName, *opponentName, *fallback;
        qint64 teamSize;
        int members;
        const char *expected;
    } cases[] = {
        {"en", "Omega", "Alpha", "", 15, 0, "Alpha (15v15)"},
        {"en", "Alpha", " alpha ", "", 10, 0, "vs Opponent (10v10)"},
        {"pt", "Alpha", "", "", 10, 0, "vs Oponente (10v10)"},
        {"es", "Alpha", "ALPHA", "", 10, 0, "vs Oponente (10v10)"},
        {"en", "  ", "Home", " home ", 0, 7, "vs Opponent (7v7)"},
        {"en", "", "Beta", "", 0, 0, "Beta (5v5)"},
        {"en", "Omega", "  Beta  ", "", -3, 0, "Beta (5v5)"},
    };
    for (const Case &c : cases) {
        // Made inside the loop, so the previous language is back before the next row sets its own.
        LangScope lang(c.lang);
        RecentClanWar w;
        w.clanName = c.clanName;
        w.opponentName = c.opponentName;
        w.teamSize = c.teamSize;
        // Only the number of members matters to the label, so default ones will do.
        for (int i = 0; i < c.members; ++i)
            w.members.push_back({});
        EXPECT_EQ(w.warMatchupLabel(c.fallback), c.expected)
            << c.lang << " " << c.clanName << "/" << c.opponentName;
        // The same rule that the label uses, spelled out: size 0 with 7 members gives 7, and -3
        // with no members gives 5.
        EXPECT_EQ(w.effectiveTeamSize(), c.teamSize > 0 ? c.teamSize : (c.members > 0 ? c.members : 5));
    }
}

// Keys such as opponentStars are written even though the input has none, while a member's labels
// and attack details are written only when present.
TEST_F(WarRecordsTest, ClanRowJsonKeepsKeyOrderAndReadsBackWithoutOpponentDestruction)
{
    const auto w = RecentClanWar::fromJson(parse(
        R"({"warKey":"k","date":"2026-07-01T09:30:00.500","modality":"LEGEND_1","result":"WIN","stars":30,
            "hitRate":0.5,"avgDestruction":80.5,"clanName":"Alpha","opponentName":"Beta","opponentTag":"#B",
            "teamSize":10,"state":"warEnded",
            "members":[{"tag":"#A","army":"Queen Walk","attackDetails":[{"clanOrder":1,"stars":3}]},{"tag":"#C"}]})"));
    const json::Ordered o = w.toJson();
    EXPECT_EQ(keysOf(o),
              (std::vector<std::string>{"warKey", "date", "modality", "result", "stars", "opponentStars",
                                        "hitRate", "avgDestruction", "clanName", "opponentName",
                                        "opponentTag", "teamSize", "members", "state"}));
    // The date is written as local time with milliseconds and no zone suffix, in a form that
    // parseDate reads back.
    EXPECT_EQ(o["date"], "2026-07-01T09:30:00.500");
    EXPECT_EQ(
        keysOf(o["members"][0]),
        (std::vector<std::string>{"tag", "name", "townhallLevel", "mapPosition", "attacks", "stars",
                                  "destruction", "durationSeconds", "defenseStars", "defenseDestruction",
                                  "defenseDurationSeconds", "opponentAttacks", "army", "attackDetails"}));
    // An absent label or empty detail list leaves its key out; it is not written as null or as an
    // empty array.
    EXPECT_FALSE(o["members"][1].contains("army"));
    EXPECT_FALSE(o["members"][1].contains("baseStyle"));
    EXPECT_FALSE(o["members"][1].contains("attackDetails"));

    // The 42 is lost on the way through JSON, so the row read back has 0 again and equals the
    // original w, not the changed copy.
    RecentClanWar withDestruction = w;
    withDestruction.opponentDestruction = 42;
    EXPECT_EQ(RecentClanWar::fromJson(parse(json::dump(withDestruction.toJson()))), w);
}

// For a label, nullopt means keep the current value, not clear it. The second label can therefore
// be changed by passing nullopt for the first.
TEST(RecentClanWarCopy, CopiesReplaceOnlyWhatIsGiven)
{
    ClanWarMemberPerformance m;
    m.tag = "#A";
    m.army = QString("hybrid");
    m.baseStyle = QString("ring");
    const auto newArmy = m.copyWith(QString("lalo"));
    EXPECT_EQ(newArmy.army, QString("lalo"));
    EXPECT_EQ(newArmy.baseStyle, QString("ring"));
    const auto newBase = m.copyWith(std::nullopt, QString("box"));
    EXPECT_EQ(newBase.army, QString("hybrid"));
    EXPECT_EQ(newBase.baseStyle, QString("box"));
    EXPECT_EQ(m.copyWith(), m);

    RecentClanWar w;
    w.warKey = "k";
    w.opponentDestruction = 64.5;
    w.teamSize = 5;
    w.members = {m};
    const auto copy = w.copyWith({newArmy, newBase});
    EXPECT_EQ(copy.members, (QList<ClanWarMemberPerformance>{newArmy, newBase}));
    // Built from the original with only the members exchanged, so a field that copyWith forgot to
    // carry over would make the two differ.
    RecentClanWar expected = w;
    expected.members = copy.members;
    EXPECT_EQ(copy, expected);
    // A copy in memory keeps this value, unlike a round trip through JSON.
    EXPECT_DOUBLE_EQ(copy.opponentDestruction, 64.5);
}

// --- Player war records.

TEST(PlayerWarRecord, PossibleAttacksFollowAttacksPerMemberWarTypeAndModality)
{
    struct Case {
        const char *json;
        qint64 expected;
    } cases[] = {
        {R"({"attacksPerMember":3,"attacks":1})", 3},
        {R"({"attacksPerMember":"1","warType":"RANDOM","attacks":0})", 1},
        {R"({"warType":"random","attacks":0})", 2},
        {R"({"warType":"COMPETITIVE","attacks":0})", 1},
        {R"({"warType":"competitive","attacks":0})", 1},
        {R"({"warType":" COMPETITIVE","attacks":0})", 2}, // not trimmed
        {R"({"warType":"random","attacks":3})", 3},
        {R"({"warType":"COMPETITIVE","attacks":2})", 2},
        {R"({"battleModifier":"HARD_MODE","attacks":0})", 1},
        {R"({"modality":"legend_2","attacks":0})", 1},
        {R"({"attacksPerMember":0,"attacks":1})", 2},
        {R"({})", 2},
    };
    for (const Case &c : cases)
        EXPECT_EQ(record_readings::possibleAttacksForPlayerRecord(parse(c.json)), c.expected) << c.json;
}

// Without usable details the rows are estimated from totals, for at most two attacks. The first
// gets the larger half of the stars: 5 become 3 and 2. When there are two rows and the first has 3
// stars, it gets 100% and the second gets what keeps the average: 2 * 80 - 100 = 60. With an
// average of 30 that would be -40, so it is held at 0. Without a triple, both rows get the
// average.
TEST(PlayerWarRecord, EstimatedRowsSplitTheTotals)
{
    struct Row {
        qint64 stars;
        double destruction;
        const char *target;
    };
    struct Case {
        const char *json;
        std::vector<Row> rows;
    } cases[] = {
        {R"({"attacks":2,"stars":5,"avgDestruction":80,"clanName":"Alpha","mapPosition":3})",
         {{3, 100, "1º Ataque · Pos. #3"}, {2, 60, "2º Ataque · Guerra por Alpha"}}},
        {R"({"attacks":2,"stars":3,"avgDestruction":70})",
         {{2, 70, "1º Ataque · Pos. #1"}, {1, 70, "2º Ataque · Guerra por Clã"}}},
        {R"({"attacks":2,"stars":6,"avgDestruction":30})",
         {{3, 100, "1º Ataque · Pos. #1"}, {3, 0, "2º Ataque · Guerra por Clã"}}},
        {R"({"attacks":3,"stars":9,"avgDestructionPercentage":90,"avgDestruction":10})",
         {{3, 100, "1º Ataque · Pos. #1"}, {3, 80, "2º Ataque · Guerra por Clã"}}},
        {R"({"attacks":2,"stars":-3,"avgDestruction":20})",
         {{0, 20, "1º Ataque · Pos. #1"}, {0, 20, "2º Ataque · Guerra por Clã"}}},
        {R"({"attacks":1,"stars":4,"mapPosition":0,"avgDestruction":99})", {{3, 99, "Vila Adversária #1"}}},
        {R"({"attacks":1,"stars":2,"mapPosition":6,"clanName":"  Alpha "})",
         {{2, 0, "Guerra por Alpha (Pos. #6)"}}},
        {R"({"attacks":0,"stars":3})", {}},
        {R"({"attacks":0,"attackDetails":[{"order":1,"stars":3},{"order":2}]})", {}},
    };
    // The expected names are the Portuguese ones, so the language is fixed for the whole loop and
    // does not depend on the one in use before.
    LangScope lang("pt");
    for (const Case &c : cases) {
        const auto rows = record_readings::buildPlayerAttackDetails(parse(c.json));
        ASSERT_EQ(rows.size(), qsizetype(c.rows.size())) << c.json;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            // The rows are numbered from 1, in the order in which they are shown.
            EXPECT_EQ(rows[i].order, i + 1) << c.json;
            EXPECT_EQ(rows[i].stars, c.rows[size_t(i)].stars) << c.json << " row " << i;
            EXPECT_DOUBLE_EQ(rows[i].destruction, c.rows[size_t(i)].destruction) << c.json << " row " << i;
            EXPECT_EQ(rows[i].targetName, QString::fromUtf8(c.rows[size_t(i)].target))
                << c.json << " row " << i;
        }
    }
}

// A language with no texts of its own, here "fr", gets the Portuguese ones. A single attack is
// named by the own clan when that is known and as an enemy base when it is not.
TEST(PlayerWarRecord, EstimatedRowsRoundTheDurationAndNameTargetsInEachLanguage)
{
    const json::Element one =
        parse(R"({"attacks":1,"stars":1,"clanName":"Alpha","mapPosition":4,"avgDuration":95.5})");
    const json::Element oneUnnamed = parse(R"({"attacks":1,"durationSeconds":"20.4"})");
    const json::Element two = parse(R"({"attacks":2,"stars":2,"mapPosition":2})");
    struct Case {
        const char *lang;
        const char *one, *oneUnnamed, *first, *second;
    } cases[] = {
        {"pt", "Guerra por Alpha (Pos. #4)", "Vila Adversária #1", "1º Ataque · Pos. #2",
         "2º Ataque · Guerra por Clã"},
        {"en", "War for Alpha (Pos. #4)", "Enemy Base #1", "1st Attack · Pos. #2",
         "2nd Attack · War for Clan"},
        {"es", "Guerra por Alpha (Pos. #4)", "Aldea Enemiga #1", "1.er Ataque · Pos. #2",
         "2.º Ataque · Guerra por Clan"},
        {"fr", "Guerra por Alpha (Pos. #4)", "Vila Adversária #1", "1º Ataque · Pos. #2",
         "2º Ataque · Guerra por Clã"},
    };
    for (const Case &c : cases) {
        // The name is put together when the rows are built, so they have to be built again under
        // each language; rows built earlier would keep the old texts.
        LangScope lang(c.lang);
        const auto oneRows = record_readings::buildPlayerAttackDetails(one);
        const auto unnamedRows = record_readings::buildPlayerAttackDetails(oneUnnamed);
        const auto twoRows = record_readings::buildPlayerAttackDetails(two);
        ASSERT_EQ(oneRows.size(), 1);
        ASSERT_EQ(unnamedRows.size(), 1);
        ASSERT_EQ(twoRows.size(), 2);
        EXPECT_EQ(oneRows[0].targetName, QString::fromUtf8(c.one)) << c.lang;
        EXPECT_EQ(unnamedRows[0].targetName, QString::fromUtf8(c.oneUnnamed)) << c.lang;
        EXPECT_EQ(twoRows[0].targetName, QString::fromUtf8(c.first)) << c.lang;
        EXPECT_EQ(twoRows[1].targetName, QString::fromUtf8(c.second)) << c.lang;
    }
    // Here the duration is rounded, not cut: 95.5 gives 96 and 20.4 gives 20. It does not depend
    // on the language, so it is checked once after the loop.
    EXPECT_EQ(record_readings::buildPlayerAttackDetails(one)[0].durationSeconds, 96);
    EXPECT_EQ(record_readings::buildPlayerAttackDetails(oneUnnamed)[0].durationSeconds, 20);
}

TEST(PlayerWarRecord, DetailedRowsFollowTheAttackOrderAndNameTheTargetPerLanguage)
{
    // Usable details replace the estimate altogether, so the 9 attacks in the totals are ignored.
    // The entry with clan order 0 is dropped, and the others are sorted by order (2, 5, 7) and
    // then numbered 1, 2, 3.
    const json::Element unordered = parse(R"({"attacks":9,"attackDetails":[
        {"order":7,"clanOrder":3,"stars":3,"destructionPercentage":100,"duration":50,"defenderMapPosition":1},
        {"order":2,"clanOrder":1,"stars":1,"destruction":40,"duration":90,"defenderMapPosition":5},
        {"order":5,"clanOrder":0,"stars":2},
        {"order":5,"clanOrder":2,"stars":2,"destructionPercentage":75.5,"duration":120}]})");
    // No language is set because these names have no translated part: the entries carry no town
    // hall level and no clan attack count, so only "Base #" and the position remain.
    const auto rows = record_readings::buildPlayerAttackDetails(unordered);
    ASSERT_EQ(rows.size(), 3);
    const PlayerAttackDetail expected[] = {
        {1, "Base #5", 1, 40, 90}, {2, "Base #?", 2, 75.5, 120}, {3, "Base #1", 3, 100, 50}};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(rows[i], expected[i]) << i;

    // None of these has an order, so they tie and keep their input order; the falling clan orders
    // 4, 3, 1 show that they are not sorted by that instead. Each part of the name drops out on 0:
    // a position of 0 becomes "?", a town hall of 0 is left out, and a clan attack count of 0
    // removes the clan part.
    const json::Element named = parse(R"({"attackDetails":[
        {"clanOrder":4,"clanAttackCount":12,"defenderMapPosition":0,"defenderTownhallLevel":14},
        {"clanOrder":3,"clanAttackCount":10,"defenderMapPosition":8,"defenderTownhallLevel":0},
        {"clanOrder":1,"clanAttackCount":0,"defenderMapPosition":2,"defenderTownhallLevel":16}]})");
    struct Case {
        const char *lang;
        const char *names[3];
    } cases[] = {
        {"en", {"Base #? · TH14 · clan 4/12", "Base #8 · clan 3/10", "Base #2 · TH16"}},
        {"pt", {"Base #? · CV14 · 4º/12 do clã", "Base #8 · 3º/10 do clã", "Base #2 · CV16"}},
        {"es", {"Base #? · AY14 · 4.º/12 del clan", "Base #8 · 3.º/10 del clan", "Base #2 · AY16"}},
        {"", {"Base #? · CV14 · 4º/12 do clã", "Base #8 · 3º/10 do clã", "Base #2 · CV16"}},
    };
    // The empty language code also ends up with the Portuguese texts.
    for (const Case &c : cases) {
        LangScope lang(c.lang);
        const auto namedRows = record_readings::buildPlayerAttackDetails(named);
        ASSERT_EQ(namedRows.size(), 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(namedRows[i].targetName, QString::fromUtf8(c.names[i])) << c.lang << " " << i;
    }
}

// The input mixes texts, nulls and competing keys, so each expected value below shows which key
// won and how it was read.
TEST_F(WarRecordsTest, PlayerRowReadsTheRawRecord)
{
    const auto w = RecentPlayerWar::fromRecord(parse(R"({
        "warKey":"wk","timestamp":"2026-02-10T18:00:00","battleModifier":"MINUS_ONE","warType":"RANDOM",
        "attacks":"2","stars":5,"avgDestruction":80,"avgDestructionPercentage":null,"avgDuration":95.5,
        "durationSeconds":10,"bestOpponentAttackStars":null,"defenseStars":2,
        "bestOpponentAttackDestructionPercentage":"66.6","bestOpponentAttackDuration":95.5,"opponentAttacks":3,
        "clanName":" Alpha ","opponentClanName":"Beta","teamSize":0,"army":"  ","baseStyle":"Anti 3 Star!",
        "state":" inWar ","attackDetails":[5,{"clanOrder":0}]})"));
    EXPECT_EQ(w.warKey, "wk");
    EXPECT_EQ(w.date, local(2026, 2, 10, 18, 0, 0));
    EXPECT_EQ(w.modality, "LEGEND_1");
    EXPECT_EQ(w.attacks, 2);
    EXPECT_EQ(w.possibleAttacks, 2); // the attacks made, "2" read as a whole number
    EXPECT_EQ(w.stars, 5);
    // avgDestructionPercentage is null and so does not count as given; avgDestruction is used
    // instead.
    EXPECT_DOUBLE_EQ(w.avgDestruction, 80);
    // avgDuration wins over durationSeconds here and is rounded: 95.5 gives 96, not 10. A clan
    // member line does the opposite: it prefers durationSeconds and cuts the fraction.
    EXPECT_EQ(w.durationSeconds, 96);
    EXPECT_EQ(w.defenseStars, 2);
    EXPECT_DOUBLE_EQ(w.defenseDestruction, 66.6);
    // The defence duration is cut, not rounded, so the same 95.5 gives 95 here.
    EXPECT_EQ(w.defenseDurationSeconds, 95);
    EXPECT_EQ(w.opponentAttacks, 3);
    EXPECT_EQ(w.clanName, " Alpha "); // not trimmed
    EXPECT_EQ(w.opponentName, "Beta");
    EXPECT_EQ(w.teamSize, 5);
    EXPECT_FALSE(w.army.has_value());
    EXPECT_EQ(w.baseStyle, QString("anti-3-star"));
    EXPECT_EQ(w.attacksDetail.size(), 2); // estimated: no usable attack details
    // attackDetails holds only the usable details that were read, while attacksDetail holds the
    // rows to show, estimated if need be. Here 5 is not an object and the other entry has clan
    // order 0, so no detail is left and both rows come from the 2 attacks.
    EXPECT_TRUE(w.attackDetails.isEmpty());
    // The state is kept with its spaces, which a clan row would trim; isInWar() has to ignore
    // them.
    EXPECT_EQ(w.state, " inWar ");
    EXPECT_TRUE(w.isInWar());

    const auto bare = RecentPlayerWar::fromRecord(parse(R"({"army":"","teamSize":"12"})"));
    EXPECT_EQ(bare.date, clock.now());
    EXPECT_EQ(bare.modality, "NORMAL");
    EXPECT_EQ(bare.possibleAttacks, 2);
    EXPECT_EQ(bare.teamSize, 12);
    EXPECT_FALSE(bare.army.has_value());
    // A missing attack count gives no rows here, whereas a clan member line takes a missing count
    // as 1.
    EXPECT_TRUE(bare.attacksDetail.isEmpty());
    EXPECT_FALSE(bare.isInWar());
    EXPECT_EQ(RecentPlayerWar::fromRecord(parse(R"({"timestamp":"no date"})")).date, clock.now());
}

// The name rules are those of the clan row, but there is no member list to count, so a size of 0
// or less goes straight to 5. The fallback again counts only when the own clan name is blank, as
// in the row where " BETA " matches "beta".
TEST(PlayerWarRecordDerived, MatchupLabelUsesTeamSizeOrFive)
{
    struct Case {
        const char *lang;
        const char *clanName, *opponentName, *fallback;
        qint64 teamSize;
        const char *expected;
    } cases[] = {
        {"en", "Alpha", "Beta", "", 15, "Beta (15v15)"},
        {"en", "Alpha", "beta", "", 0, "beta (5v5)"},
        {"en", "", " BETA ", "beta", 10, "vs Opponent (10v10)"},
        {"pt", "Alpha", "   ", "", 5, "vs Oponente (5v5)"},
        {"es", " alpha ", "Alpha", "", -1, "vs Oponente (5v5)"},
    };
    for (const Case &c : cases) {
        LangScope lang(c.lang);
        RecentPlayerWar w;
        w.clanName = c.clanName;
        w.opponentName = c.opponentName;
        w.teamSize = c.teamSize;
        EXPECT_EQ(w.warMatchupLabel(c.fallback), c.expected) << c.lang << " " << c.opponentName;
    }
    LangScope lang("en");
    // fromRecord has already turned the 0 into 5, so the label agrees with the stored size.
    const auto fromZero = RecentPlayerWar::fromRecord(parse(R"({"teamSize":0,"opponentName":"Beta"})"));
    EXPECT_EQ(fromZero.warMatchupLabel(""), "Beta (5v5)");
}

TEST_F(WarRecordsTest, PlayerRowJsonWritesOptionalMembersOnlyWhenPresent)
{
    const auto bare =
        RecentPlayerWar::fromRecord(parse(R"({"warKey":"k","timestamp":"2026-02-10T18:00:00.250"})"));
    const json::Ordered o = bare.toJson();
    EXPECT_EQ(keysOf(o),
              (std::vector<std::string>{"warKey", "date", "modality", "result", "attacks", "possibleAttacks",
                                        "stars", "avgDestruction", "durationSeconds", "defenseStars",
                                        "defenseDestruction", "defenseDurationSeconds", "opponentAttacks",
                                        "clanName", "opponentName", "teamSize", "attacksDetail", "state"}));
    // A player row has no result, but the key is written with an empty text so that it keeps its
    // place in the order.
    EXPECT_EQ(o["result"], "");
    EXPECT_EQ(o["date"], "2026-02-10T18:00:00.250");
    // The rows to show are written even when there are none, as an empty array, unlike
    // attackDetails, whose key is left out.
    EXPECT_TRUE(o["attacksDetail"].is_array());
    EXPECT_TRUE(o["attacksDetail"].empty());

    const auto full = RecentPlayerWar::fromRecord(parse(
        R"({"army":"Hybrid","baseStyle":"Ring","attacks":1,"attackDetails":[{"order":3,"clanOrder":1,"stars":2}]})"));
    const json::Ordered f = full.toJson();
    // The optional keys have fixed places: the two labels stand between teamSize and
    // attacksDetail, and attackDetails comes right after attacksDetail.
    EXPECT_EQ(keysOf(f), (std::vector<std::string>{"warKey",
                                                   "date",
                                                   "modality",
                                                   "result",
                                                   "attacks",
                                                   "possibleAttacks",
                                                   "stars",
                                                   "avgDestruction",
                                                   "durationSeconds",
                                                   "defenseStars",
                                                   "defenseDestruction",
                                                   "defenseDurationSeconds",
                                                   "opponentAttacks",
                                                   "clanName",
                                                   "opponentName",
                                                   "teamSize",
                                                   "army",
                                                   "baseStyle",
                                                   "attacksDetail",
                                                   "attackDetails",
                                                   "state"}));
    EXPECT_EQ(f["army"], "hybrid");
    EXPECT_EQ(keysOf(f["attacksDetail"][0]),
              (std::vector<std::string>{"order", "targetName", "stars", "destruction", "durationSeconds"}));
    // The detail has no map position, so the name ends in "?". With no town hall or clan count
    // there is no translated part, and no language needs to be set.
    EXPECT_EQ(f["attacksDetail"][0]["targetName"], "Base #?");
    EXPECT_EQ(WarAttackDetail::fromJson(parse(json::dump(f["attackDetails"][0]))), full.attackDetails[0]);
}

TEST(PlayerWarRecordCopy, CopyWithReplacesOnlyTheGivenLabels)
{
    RecentPlayerWar w;
    w.warKey = "k";
    w.army = QString("hybrid");
    w.baseStyle = QString("ring");
    w.attacksDetail = {{1, "Base #1", 3, 100, 60}};
    // One default detail is enough to make the list differ from an empty one, so a copy that lost
    // it would not equal the expected row.
    w.attackDetails = {WarAttackDetail{}};
    const auto armyOnly = w.copyWith(QString("lalo"));
    EXPECT_EQ(armyOnly.army, QString("lalo"));
    EXPECT_EQ(armyOnly.baseStyle, QString("ring"));
    // Changing only the army on a copy of the original makes the comparison cover the fields that
    // must stay as they were.
    RecentPlayerWar expected = w;
    expected.army = QString("lalo");
    EXPECT_EQ(armyOnly, expected);
    const auto baseOnly = w.copyWith(std::nullopt, QString("box"));
    EXPECT_EQ(baseOnly.army, QString("hybrid"));
    EXPECT_EQ(baseOnly.baseStyle, QString("box"));
    EXPECT_EQ(w.copyWith(), w);
}

// The number 20260305 is read through its text as the day 2026-03-05, by the record's own facts as
// well as by clanWarDate, so both must name the same instant.
TEST(RawRecordDates, ANumberIsReadByItsTextFormLikeTheRowDate)
{
    const auto record = RawRecord::parse(R"({"endTime":20260305,"timestamp":"later"})");
    // Ends the test here on failure, since the lines below dereference the optional.
    ASSERT_TRUE(record);
    const QDateTime day = QDate(2026, 3, 5).startOfDay();
    EXPECT_EQ(record->facts().endMs, day.toMSecsSinceEpoch());
    // Facts leave an unreadable date empty, while parseDate would put now in its place.
    EXPECT_FALSE(record->facts().timestampMs);
    EXPECT_EQ(record_readings::clanWarDate(*record), day);
}

} // namespace war_records_test
