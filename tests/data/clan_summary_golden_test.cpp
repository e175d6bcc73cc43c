// The clan summary of a fixed 200-war history against values computed apart (fixtures/
// clan_summary_reference.py) and, for three of its wars, by hand (fixtures/clan_summary_200_handcheck.md).

#include "core/json/json_read.h"
#include "core/time/clock.h"
#include "core/time/iso8601.h"
#include "data/engines/clan_metrics.h"
#include "data/engines/member_scouting.h"
#include "data/repositories/stats_repository.h"
#include "support/fixture_files.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cmath>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace clan_summary_golden_test {

namespace {

// A file that can't be opened gives a null document instead of throwing, so the tests assert on
// size or shape before they rely on what was read.
json::Document readFixture(const char *name)
{
    QFile f(testsupport::fixturePath(QLatin1String(name)));
    if (!f.open(QIODevice::ReadOnly))
        return json::Document();
    const QByteArray bytes = f.readAll();
    return json::Document::parseOrNull(std::string_view(bytes.constData(), size_t(bytes.size())));
}

// Elements that cannot be made into a record are dropped without a word, and the rest keep the
// order of the file. The tests therefore check for exactly 200 records first, and one of them
// picks its wars by position.
RawRecords fixtureWars(const json::Document &doc)
{
    RawRecords out;
    for (json::Element e : json::elements(doc.root())) {
        if (auto r = RawRecord::fromElement(doc, e))
            out.push_back(*r);
    }
    return out;
}

// Each end is cut to the start of its day in local time, so a time of day in the fixture has no
// effect. Both members must be present and parse, as the results are dereferenced unchecked.
DatePeriod periodOf(json::Element p)
{
    return DatePeriod(iso8601::parse(json::readText(p, "from"))->date().startOfDay(),
                      iso8601::parse(json::readText(p, "to"))->date().startOfDay());
}

// Whole numbers exactly; reals within rounding noise of the last bits.
void expectSameNumbers(json::Element expected, const json::Ordered &actual, const std::string &where)
{
    // The walk is over the expected object, so a field found only in the actual one goes
    // unnoticed, and so do expected texts, lists and nested objects. A failed ASSERT leaves this
    // helper alone; the calling test carries on.
    simdjson::dom::object obj;
    ASSERT_EQ(expected.get_object().get(obj), simdjson::SUCCESS) << where;
    for (auto field : obj) {
        const std::string key(field.key);
        // The card's derived "ovr" and "rawRating" are checked on their own.
        if (!field.value.is_number() || key == "ovr" || key == "rawRating")
            continue;
        // Presence is checked before the value is read, so a renamed or lost field is reported by
        // its key and place.
        ASSERT_TRUE(actual.contains(key)) << where << " " << key;
        // How the golden file writes a number picks the comparison: 2 is matched exactly as an
        // integer, while 2.0 is parsed as a double and allowed a difference of 1e-9.
        if (field.value.is_int64())
            EXPECT_EQ(actual[key].get<qint64>(), field.value.get_int64().value_unsafe())
                << where << " " << key;
        else
            EXPECT_NEAR(actual[key].get<double>(), field.value.get_double().value_unsafe(), 1e-9)
                << where << " " << key;
    }
}

// The order of the members matters: wars is built from warsDoc, and the override refers to the
// clock, so the clock is made before it and destroyed after it. Each test gets its own set.
class ClanSummaryGoldenTest : public ::testing::Test {
protected:
    json::Document warsDoc = readFixture("clan_wars_200.json");
    json::Document golden = readFixture("clan_summary_200_golden.json");
    RawRecords wars = fixtureWars(warsDoc);
    // This instant must equal the "now" that the golden file was computed for; the summary test
    // asserts it. Changing one without the other would put the expected values against another
    // present.
    ManualClock clock{*iso8601::parse(u"2026-04-01T13:00:00Z")};
    ScopedClockOverride clockOverride{clock};
};

// Every field of every row of the golden scenarios by date (an instant), but the key, which the
// golden file checks.
std::map<std::string, json::Ordered> rowsOf(const RawRecords &wars, const json::Document &golden)
{
    // Rows are keyed by scenario name, a space and the row's milliseconds, which the snapshot test
    // builds again to look them up. Two rows of one scenario at the same instant would share a
    // key, and the later would replace the earlier.
    std::map<std::string, json::Ordered> out;
    for (json::Element scenario : json::elements(json::member(golden.root(), "scenarios"))) {
        const json::Value compare = json::member(scenario, "comparePeriod");
        const json::Value modality = json::member(scenario, "modality");
        const json::Value teamSize = json::member(scenario, "teamSize");
        const json::Value warType = json::member(scenario, "warType");
        // A filter the scenario leaves out is passed as nullopt. modality::fromString already
        // gives an optional, so it is not wrapped as the team size and war type are.
        const ClanSummary summary = clan_metrics::buildClanSummaryFromWars(
            wars, compare ? std::optional(periodOf(*compare)) : std::nullopt,
            modality ? modality::fromString(json::toText(modality)) : std::nullopt,
            periodOf(*json::member(scenario, "period")), {QStringLiteral("#2PQ8")},
            teamSize ? std::optional(int(json::toInt(teamSize))) : std::nullopt,
            warType ? std::optional(war_type_filter::fromString(json::toText(warType))) : std::nullopt);
        for (const RecentClanWar &row : summary.recentWars) {
            json::Ordered o = row.toJson();
            o.erase("warKey");
            // Milliseconds replace whatever form toJson gave the date, so the comparison is
            // between instants and not between local texts. The next line likewise takes the
            // destruction from the row itself.
            o["date"] = row.date.toMSecsSinceEpoch();
            o["opponentDestruction"] = row.opponentDestruction;
            out[json::readText(scenario, "name").toStdString() + " " + std::to_string(row.date.toMSecsSinceEpoch())] =
                std::move(o);
        }
    }
    return out;
}

} // namespace

// Each scenario is run with its own period and filters, then compared from the totals down to the
// single rows and member cards. SCOPED_TRACE puts the scenario's name on failures, including those
// raised inside expectSameNumbers.
TEST_F(ClanSummaryGoldenTest, SummaryOfTwoHundredWarsEqualsTheReference)
{
    // Catches a missing fixture or a dropped record at once, instead of as many wrong totals
    // further down.
    ASSERT_EQ(wars.size(), 200u);
    const QString now = json::readText(golden.root(), "now");
    ASSERT_EQ(clock.now(), *iso8601::parse(now));

    for (json::Element scenario : json::elements(json::member(golden.root(), "scenarios"))) {
        const std::string name = json::readText(scenario, "name").toStdString();
        SCOPED_TRACE(name);
        const json::Value compare = json::member(scenario, "comparePeriod");
        const json::Value modality = json::member(scenario, "modality");
        const json::Value teamSize = json::member(scenario, "teamSize");
        const json::Value warType = json::member(scenario, "warType");
        const DatePeriod period = periodOf(*json::member(scenario, "period"));
        const ClanSummary summary = clan_metrics::buildClanSummaryFromWars(
            wars, compare ? std::optional(periodOf(*compare)) : std::nullopt,
            modality ? modality::fromString(json::toText(modality)) : std::nullopt, period,
            {QStringLiteral("#2PQ8")}, teamSize ? std::optional(int(json::toInt(teamSize))) : std::nullopt,
            warType ? std::optional(war_type_filter::fromString(json::toText(warType))) : std::nullopt);

        EXPECT_EQ(summary.metrics.wars, json::readInt(scenario, "warsInRange"));
        expectSameNumbers(*json::member(scenario, "metrics"), summary.metrics.toJson(), "metrics");
        // The comparison metrics must exist exactly when a comparison period was given. The ASSERT
        // guards the dereference below it, and its failure ends the whole test, leaving later
        // scenarios unrun.
        if (compare) {
            ASSERT_TRUE(summary.compareMetrics);
            expectSameNumbers(*json::member(scenario, "compareMetrics"), summary.compareMetrics->toJson(),
                              "compare");
        } else {
            EXPECT_FALSE(summary.compareMetrics);
        }

        const auto rows = json::elements(json::member(scenario, "rows"));
        // Equal lengths are required before indexing. Rows are then paired by position, so their
        // order is part of what is checked, as it is for the cards below.
        ASSERT_EQ(size_t(summary.recentWars.size()), rows.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            const RecentClanWar &row = summary.recentWars[qsizetype(i)];
            const std::string where = "row " + std::to_string(i);
            EXPECT_EQ(row.warKey, json::readText(rows[i], "warKey")) << where;
            EXPECT_EQ(row.result, json::readText(rows[i], "result")) << where;
            EXPECT_EQ(row.modality, json::readText(rows[i], "modality")) << where;
            EXPECT_EQ(row.opponentName, json::readText(rows[i], "opponentName")) << where;
            EXPECT_EQ(row.opponentTag, json::readText(rows[i], "opponentTag")) << where;
            EXPECT_EQ(row.stars, json::readInt(rows[i], "stars")) << where;
            EXPECT_EQ(row.opponentStars, json::readInt(rows[i], "opponentStars")) << where;
            EXPECT_EQ(row.teamSize, json::readInt(rows[i], "teamSize")) << where;
            EXPECT_NEAR(row.hitRate, json::readReal(rows[i], "hitRate"), 1e-9) << where;
            EXPECT_NEAR(row.avgDestruction, json::readReal(rows[i], "avgDestruction"), 1e-9) << where;
            EXPECT_NEAR(row.opponentDestruction, json::readReal(rows[i], "opponentDestruction"), 1e-9)
                << where;
        }

        const auto cards = json::elements(json::member(scenario, "scouting"));
        ASSERT_EQ(size_t(summary.scouting.size()), cards.size());
        for (size_t i = 0; i < cards.size(); ++i) {
            const ClanMemberScouting &card = summary.scouting[qsizetype(i)];
            const std::string where = "card " + std::to_string(i);
            EXPECT_EQ(card.tag, json::readText(cards[i], "tag")) << where;
            // The score and the raw rating come from methods and are compared here because
            // expectSameNumbers skips both keys; the card's other numbers go through that helper.
            EXPECT_EQ(card.ovrScore(), json::readInt(cards[i], "ovr")) << where;
            EXPECT_NEAR(card.rawRating(), json::readReal(cards[i], "rawRating"), 1e-9) << where;
            expectSameNumbers(cards[i], card.toJson(), where);
        }
    }
}

TEST_F(ClanSummaryGoldenTest, ThreeWarsMatchTheHandComputedValues)
{
    ASSERT_EQ(wars.size(), 200u);
    // The three wars are taken by position, so the keys below pin them: inserting or reordering
    // fixture records fails there first, before the hand-computed numbers stop making sense.
    const RawRecords three{wars[25], wars[26], wars[27]};
    EXPECT_EQ(three[0].text("warKey"), QStringLiteral("2PQ81774009595"));
    EXPECT_EQ(three[1].text("warKey"), QStringLiteral("2PQ81773930816"));
    EXPECT_EQ(three[2].text("warKey"), QStringLiteral("2PQ81773921917"));

    const ClanStatMetrics m = clan_metrics::aggregateClanMetrics(three);
    EXPECT_EQ(m.wars, 3);
    EXPECT_EQ(m.attacks, 40);
    // The 15 x 2 war made 25 of its 30 attacks; the two others made all of theirs.
    EXPECT_EQ(m.missedAttacks, 5);
    EXPECT_EQ(m.stars, 91);
    // 91 stars over 40 attacks is 2.275, expected as 2.28: the metric is rounded to two decimals,
    // and EXPECT_DOUBLE_EQ would not accept the unrounded value.
    EXPECT_DOUBLE_EQ(m.avgStars, 2.28);
    // This agrees with stars won out of three for each attack made: 91 / 120 = 0.758, rounded to
    // 0.76.
    EXPECT_DOUBLE_EQ(m.hitRate, 0.76);
    EXPECT_DOUBLE_EQ(m.avgDestruction, 82.91);
    EXPECT_DOUBLE_EQ(m.avgDurationSeconds, 116.8);
    // The floor and the fail rate add up to 1; with 40 attacks, a rate of 0.1 is 4 failed ones.
    EXPECT_DOUBLE_EQ(m.safetyFloor, 0.9);
    EXPECT_DOUBLE_EQ(m.failRate, 0.1);
    EXPECT_EQ(m.wins, 3);
    EXPECT_EQ(m.losses, 0);
    EXPECT_EQ(m.draws, 0);
    EXPECT_DOUBLE_EQ(m.avgDefenseDestruction, 77.35);
    EXPECT_DOUBLE_EQ(m.avgDefenseStars, 2.15);
    EXPECT_EQ(m.defenses, 20);
    EXPECT_EQ(m.defenseHolds, 10);

    const RecentClanWar row = clan_metrics::recentWarRow(three[0], three[0]);
    EXPECT_EQ(row.result, QStringLiteral("WIN"));
    EXPECT_EQ(row.stars, 33);
    EXPECT_EQ(row.opponentStars, 23);
    // 33 stars from the 25 attacks made give 33 / 75 = 0.44. Counting all 30 possible attacks
    // would give 0.37, so missed attacks do not lower this rate.
    EXPECT_DOUBLE_EQ(row.hitRate, 0.44);
    // Unlike the rounded metrics above, this stays unrounded: 793.4 shared among a team of 15 is
    // about 52.893, hence the comparison with a tolerance.
    EXPECT_NEAR(row.opponentDestruction, 793.4 / 15, 1e-9);

    const QList<ClanMemberScouting> cards = member_scouting::buildClanMembersScouting(three, three);
    // A missing tag is recorded as a failure and an empty card returned, since the fatal gtest
    // macros cannot be used in a function that returns a value. The checks after it then fail too,
    // but nothing is dereferenced.
    const auto card = [&](const char *tag) {
        for (const auto &c : cards) {
            if (c.tag == QLatin1String(tag))
                return c;
        }
        ADD_FAILURE() << "no card for " << tag;
        return ClanMemberScouting{};
    };
    const ClanMemberScouting mito = card("#89PC8L80");
    EXPECT_EQ(mito.ovrScore(), 65);
    EXPECT_EQ(mito.highTwos, 1);
    EXPECT_EQ(mito.lowTwos, 1);
    EXPECT_DOUBLE_EQ(mito.avgDestruction, 94.13);
    EXPECT_DOUBLE_EQ(mito.avgDurationSeconds, 110.7);
    const ClanMemberScouting iris = card("#JR9LYPG8");
    EXPECT_EQ(iris.ovrScore(), 50);
    EXPECT_EQ(iris.lowTwos, 4);
    EXPECT_DOUBLE_EQ(iris.avgDefenseDestruction, 63.65);
}


// The rows of the golden scenarios as the straightforward reading of each record's JSON made
// them, recorded once; the live war that a period without today no longer holds is left out now.
TEST_F(ClanSummaryGoldenTest, RowsKeepEveryFieldOfTheRecordedSnapshot)
{
    const std::map<std::string, json::Ordered> rows = rowsOf(wars, golden);
    const json::Document snapshot = readFixture("clan_rows_200_snapshot.json");
    // Without this a missing snapshot would surface as a parse or count problem later on.
    ASSERT_TRUE(snapshot.root().is_object());
    const json::Ordered recorded = json::Ordered::parse(snapshot.compact());
    size_t compared = 0;
    for (const auto &[scenario, list] : recorded.items()) {
        // Taken by value because the key is erased from it before the comparison.
        for (json::Ordered old : list) {
            const auto it = rows.find(scenario + " " + std::to_string(old["date"].get<qint64>()));
            // A recorded row without a counterpart is passed over, which alone would let lost rows
            // slip by. The two counts at the end close that gap: 60 rows are made and 59 of them
            // must have been compared.
            if (it == rows.end())
                continue;
            ++compared;
            old.erase("warKey");
            EXPECT_EQ(it->second, old) << it->first;
        }
    }
    EXPECT_EQ(compared, rows.size() - 1); // every row but the one after the left-out war
    EXPECT_EQ(rows.size(), 60u);
}

// Members are matched by numbers given to their tags when the records are made, and a record keeps
// what its row is made of: records whose tags are new to the process, made on several threads at
// once and summed again and again, give the summary of the same records made one after another.
TEST_F(ClanSummaryGoldenTest, RecordsMadeOnSeveralThreadsGiveTheSameSummaryEveryTime)
{
    // Tags no record had before this run of the test.
    static int run = 0;
    // The run number makes the prefix new even when the test is repeated within one process. In
    // the first run "#89PC8L80" becomes "#Q189PC8L80"; as all tags get the same prefix, different
    // ones stay different.
    const std::string fresh = "\"tag\":\"#Q" + std::to_string(++run);
    std::vector<std::string> texts;
    for (const RawRecord &r : wars) {
        std::string text = r.compact();
        const std::string key = "\"tag\":\"#";
        // The replacement itself begins with the key, so the search must go on from at + 1 or it
        // would find the same place for ever. The key's opening quote keeps it from matching a
        // member such as "clanTag".
        for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1))
            text.replace(at, key.size(), fresh);
        texts.push_back(std::move(text));
    }

    constexpr size_t kThreads = 4;
    // Sized in full beforehand, so the threads assign to elements that already exist and the list
    // never grows under them.
    RawRecords together(texts.size());
    std::vector<std::thread> threads;
    for (size_t t = 0; t < kThreads; ++t) {
        // Thread t takes t, t + 4, t + 8 and so on, so no two write the same element and no lock
        // is needed, while neighbouring records are made at about the same time. t is captured by
        // value because the loop goes on changing it.
        threads.emplace_back([&, t] {
            for (size_t i = t; i < texts.size(); i += kThreads)
                together[i] = *RawRecord::parse(texts[i]);
        });
    }
    for (std::thread &t : threads)
        t.join();
    // This must come after the threads are done: parsing these texts here first would make their
    // tags known already, and the threaded run would no longer meet new ones.
    RawRecords oneByOne;
    for (const std::string &text : texts)
        oneByOne.push_back(*RawRecord::parse(text));

    const DatePeriod period(QDateTime(QDate(2025, 1, 1), QTime(0, 0)),
                            QDateTime(QDate(2026, 4, 1), QTime(0, 0)));
    const QStringList tags{QStringLiteral("#2PQ8")};
    const auto summaryOf = [&](const RawRecords &records) {
        return clan_metrics::buildClanSummaryFromWars(records, std::nullopt, std::nullopt, period, tags,
                                                      std::nullopt, std::nullopt);
    };
    const ClanSummary original = summaryOf(wars);
    const ClanSummary expected = summaryOf(oneByOne);
    ASSERT_EQ(expected.metrics.wars, 200);
    ASSERT_EQ(expected.recentWars.size(), 30);
    ASSERT_EQ(expected.scouting.size(), original.scouting.size());
    // Shows that the replaced tags really reached the cards. Since the tags differ, just the
    // metrics can be compared with the original on the next line, not the whole summary.
    ASSERT_TRUE(expected.scouting.front().tag.startsWith(QStringLiteral("#Q")));
    EXPECT_EQ(expected.metrics, original.metrics);
    // The second round sums records that have been summed before, so anything they kept from the
    // first round must not change the outcome.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(summaryOf(together), expected);
        EXPECT_EQ(summaryOf(oneByOne), expected);
        EXPECT_EQ(summaryOf(wars), original);
    }
}

} // namespace clan_summary_golden_test
