// The overviews of the sample service's ranked fixtures (generated as of Wednesday 2025-10-08
// 12:00 UTC) against reviewed golden files, compared as JSON values; each reads back as an overview
// with the sections its kind has. VELLORAN_UPDATE_GOLDENS=1 writes the goldens anew.

#include "core/json/json_document.h"
#include "core/json/json_write.h"
#include "data/ranked/ranked_analyzer.h"
#include "data/ranked/ranked_overview.h"
#include "support/fixture_files.h"

#include <gtest/gtest.h>

#include <QFile>

#include <string>

namespace ranked_golden_test {

namespace {

// A file that can't be opened and an empty file both come back as empty bytes. Callers must check
// for that, as expectGolden does.
QByteArray readFile(const QString &name)
{
    QFile f(testsupport::fixturePath(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A fixture that doesn't parse is reported here, and an empty document is returned so that the
// test can go on. ASSERT_TRUE can't be used in a function that returns a value.
json::Document rawFixture(const char *name)
{
    const QByteArray bytes = readFile(QStringLiteral("ranked/raw_%1.json").arg(QLatin1String(name)));
    auto doc = json::Document::parse(std::string_view(bytes.constData(), size_t(bytes.size())));
    EXPECT_TRUE(doc.has_value()) << name;
    return doc.value_or(json::Document());
}

json::Ordered overviewOf(const json::Document &raw)
{
    const auto wrapped = RankedRawData::fromJson(raw);
    EXPECT_TRUE(wrapped.has_value());
    // EXPECT_TRUE records the failure but doesn't stop, so without this return the empty optional
    // would be dereferenced below.
    if (!wrapped)
        return json::Ordered();
    // The built-in catalog, whatever another test applied.
    return ranked_analyzer::analyzeRanked(*wrapped, ArmyCatalog::builtIn());
}

// The overview goes through its text and back, so what is tested is what a reader of the written
// JSON gets. Unparsable text and a refused overview both give nullopt, which the tests assert
// against before they use the result.
std::optional<RankedOverview> readBack(const json::Ordered &overview)
{
    const auto doc = json::Document::parse(json::dump(overview));
    EXPECT_TRUE(doc.has_value());
    return doc ? RankedOverview::fromJson(doc->root()) : std::nullopt;
}

// The golden comparison: the same JSON value (numbers by value, so 30 and 30.0 are equal).
void expectGolden(const char *name, const json::Ordered &overview)
{
    const QString file = QStringLiteral("ranked/golden_%1.json").arg(QLatin1String(name));
    // The variable counts as soon as it is set, whatever its value, even 0 or empty. The return
    // below skips the comparison, so a run in this mode checks no golden.
    if (qEnvironmentVariableIsSet("VELLORAN_UPDATE_GOLDENS")) {
        QFile out(testsupport::fixturePath(file));
        // A failed ASSERT leaves only this function. The calling test goes on with its own checks.
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // An indent of one puts members on lines of their own, which keeps changes to a golden
        // readable in a diff.
        out.write(QByteArray::fromStdString(overview.dump(1) + "\n"));
        return;
    }
    const QByteArray bytes = readFile(file);
    // A missing golden is named here, before it could show up as a mere parse failure.
    ASSERT_FALSE(bytes.isEmpty()) << file.toStdString();
    // The false turns exceptions off: bad JSON gives a discarded value, which the next line
    // reports with the file's name.
    const nlohmann::json golden = nlohmann::json::parse(bytes.toStdString(), nullptr, false);
    ASSERT_FALSE(golden.is_discarded()) << file.toStdString();
    // Parsing the dump into the plain json type drops the order of the members, so a golden
    // doesn't depend on the order in which the analysis writes them.
    const nlohmann::json actual = nlohmann::json::parse(overview.dump());
    if (golden != actual) {
        // The patch leads from the golden to the actual value, so the values it shows are the new
        // ones. The message is cut at 2000 characters to stay readable when much has changed.
        const nlohmann::json patch = nlohmann::json::diff(golden, actual);
        ADD_FAILURE() << name << " differs from its golden file: " << patch.dump().substr(0, 2000);
    }
}

} // namespace

TEST(RankedGolden, WeeklyLegendTwoWithAFullGroupHasStandingsCutsAndBothSeasons)
{
    const json::Ordered overview = overviewOf(rawFixture("legend2"));
    expectGolden("legend2", overview);
    const auto o = readBack(overview);
    ASSERT_TRUE(o.has_value());
    EXPECT_EQ(o->tag, QStringLiteral("#2PQ8YV"));
    EXPECT_EQ(o->current.cycle.kind, QStringLiteral("WEEKLY"));
    // Wednesday 12:00 is 2 days and 7 hours after Monday 05:00, which makes it day 3.
    EXPECT_EQ(o->current.cycle.currentDay, 3);
    EXPECT_EQ(o->current.groupSize, 100);
    EXPECT_EQ(o->current.standings.size(), 100);
    EXPECT_EQ(o->current.battleCap, 30);
    // The assertion has to come before the arrow below, since reading through an empty optional is
    // undefined.
    ASSERT_TRUE(o->current.projection.has_value());
    EXPECT_EQ(o->current.projection->method, QStringLiteral("BATTLE_CAP"));
    EXPECT_TRUE(o->current.promotion.has_value());
    EXPECT_TRUE(o->current.demotion.has_value());
    EXPECT_TRUE(o->current.rank.has_value());
    // This rank isn't a stored member: the getter works it out from the projected trophies in the
    // standings that were read back.
    EXPECT_TRUE(o->current.projectedRank().has_value());
    ASSERT_TRUE(o->previous.has_value());
    // A season that has ended has nothing left to project, and all its 7 days are listed.
    EXPECT_FALSE(o->previous->projection.has_value());
    EXPECT_EQ(o->previous->days.size(), 7);
    EXPECT_EQ(o->history.size(), 12);
    EXPECT_FALSE(o->battles.isEmpty());
    EXPECT_FALSE(o->attackArmies.isEmpty());
    EXPECT_FALSE(o->defenseArmies.isEmpty());
    EXPECT_FALSE(o->attackArmies.first().variations.isEmpty());
    EXPECT_GT(o->defense.count, 0);
    EXPECT_FALSE(o->previousAttackArmies.isEmpty());
    EXPECT_TRUE(o->supported);
    EXPECT_TRUE(o->trackedSince.has_value());
    // The getter picks battles by their time within the cycle, so this also shows that both were
    // written on the same time scale.
    EXPECT_FALSE(o->battlesOf(o->current).isEmpty());
}

TEST(RankedGolden, LegendThreeInPreparationShowsEveryMemberAndCutsFromThePriors)
{
    const json::Ordered overview = overviewOf(rawFixture("legend3_preparing"));
    expectGolden("legend3_preparing", overview);
    const auto o = readBack(overview);
    ASSERT_TRUE(o.has_value());
    EXPECT_TRUE(o->current.preparing);
    EXPECT_EQ(o->current.standings.size(), 100);
    EXPECT_EQ(o->current.battleCap, 24);
    EXPECT_FALSE(o->current.rank.has_value()); // everyone at zero
    // The cuts don't depend on the player's own rank, which is absent here.
    EXPECT_TRUE(o->current.promotion.has_value());
    EXPECT_TRUE(o->current.demotion.has_value());
    EXPECT_EQ(o->current.attacks.count, 0);
    ASSERT_TRUE(o->previous.has_value());
}

TEST(RankedGolden, LegendOneHasTheTournamentTheDemotionLineAndAnEstimatedRank)
{
    const json::Ordered overview = overviewOf(rawFixture("legend1"));
    expectGolden("legend1", overview);
    const auto o = readBack(overview);
    ASSERT_TRUE(o.has_value());
    EXPECT_TRUE(o->current.cycle.isLegendTournament());
    EXPECT_EQ(o->current.cycle.days, 28);
    EXPECT_EQ(o->current.cycle.currentDay, 3);
    // Days 1 to 7 of the tournament are its first week, so day 3 falls in week 1 of 4.
    EXPECT_EQ(o->current.cycle.weekIndex, 1);
    EXPECT_EQ(o->current.groupSize, 0);
    // Without a group there are no standings to take a rank from, so the rank is present but
    // marked as estimated.
    EXPECT_TRUE(o->current.rankEstimated);
    EXPECT_TRUE(o->current.rank.has_value());
    ASSERT_TRUE(o->current.demotion.has_value());
    EXPECT_TRUE(o->current.demotion->computedAt.has_value());
    EXPECT_FALSE(o->current.promotion.has_value());
    EXPECT_TRUE(o->current.standings.isEmpty());
    ASSERT_TRUE(o->previous.has_value());
    EXPECT_TRUE(o->previous->cycle.isLegendTournament());
    // The previous cycle is a whole tournament too, so it has 28 days where a weekly season has 7.
    EXPECT_EQ(o->previous->days.size(), 28);
    EXPECT_TRUE(o->history.first().kind == QStringLiteral("LEGEND_TOURNAMENT"));
    // An entry for a tournament carries no week, so code that shows the history must test for it.
    EXPECT_FALSE(o->history.first().week.has_value());
}

TEST(RankedGolden, AnUnsupportedLowTierHasNoGroupNoCapAndNoCuts)
{
    const json::Ordered overview = overviewOf(rawFixture("low_tier"));
    expectGolden("low_tier", overview);
    const auto o = readBack(overview);
    ASSERT_TRUE(o.has_value());
    EXPECT_FALSE(o->supported);
    EXPECT_EQ(o->current.groupSize, 0);
    // The season's own cap stays empty, although the projection below does count with a weekly
    // number.
    EXPECT_FALSE(o->current.battleCap.has_value());
    EXPECT_FALSE(o->current.promotion.has_value());
    EXPECT_FALSE(o->current.demotion.has_value());
    ASSERT_TRUE(o->current.projection.has_value());
    // Titan League II allows 24 battles a week: the projection counts them even without a group.
    EXPECT_EQ(o->current.projection->method, QStringLiteral("BATTLE_CAP"));
    // All 24 are still to come, so no attack of this week has been counted.
    EXPECT_EQ(o->current.projection->remainingAttacks, 24);
}

TEST(RankedGolden, AMinimalReplyGivesAWeekWithoutTierOrPrevious)
{
    const json::Ordered overview = overviewOf(rawFixture("minimal"));
    expectGolden("minimal", overview);
    // These look at the written JSON itself, because the reader could hide the difference between
    // a null member and one that was left out.
    EXPECT_TRUE(overview.at("leagueTier").is_null());
    EXPECT_TRUE(overview.at("previous").is_null());
    EXPECT_TRUE(overview.at("previousDefense").is_null());
    const auto o = readBack(overview);
    ASSERT_TRUE(o.has_value());
    EXPECT_FALSE(o->leagueTier.has_value());
    EXPECT_EQ(o->current.cycle.days, 7);
    // The current week lists its days up to today, 3 of the 7.
    EXPECT_EQ(o->current.days.size(), 3);
    EXPECT_TRUE(o->battles.isEmpty());
    // The overview's reader takes a missing member as true, so the false seen here must have been
    // written by the analysis.
    EXPECT_FALSE(o->supported); // the raw reply did not say so
    EXPECT_EQ(o->previousDefense.count, 0);
}

TEST(RankedGolden, SequentialSeasonIdsPlaceTheHistoryByCountingWeeks)
{
    const json::Ordered overview = overviewOf(rawFixture("sequential"));
    expectGolden("sequential", overview);
    const auto o = readBack(overview);
    ASSERT_TRUE(o.has_value());
    // A fixed size keeps the loop below from passing on an empty history.
    ASSERT_EQ(o->history.size(), 12);
    // 45 is the previous week; 44 and older are counted back from it.
    for (const RankedHistoryEntry &h : o->history) {
        ASSERT_TRUE(h.week.has_value()) << h.leagueSeasonId;
        // With 46 as the current week, 45 starts 46 - 45 = 1 week before it and 44 starts 2 weeks
        // before it.
        EXPECT_EQ(h.week->start, o->current.cycle.start - (46 - h.leagueSeasonId) * ranked_cycle::kWeek)
            << h.leagueSeasonId;
    }
}

TEST(RankedGolden, ATypeChaosAndHugeValueReplyAnalysesWithoutFailingAndReadsBack)
{
    const json::Document raw = rawFixture("chaos");
    ASSERT_TRUE(raw.root().is_object());
    const json::Ordered overview = overviewOf(raw);
    const auto o = readBack(overview);
    ASSERT_TRUE(o.has_value());
    EXPECT_EQ(o->tag, QStringLiteral("#2PQ8YZ"));
    // The icon of another scheme is not kept.
    ASSERT_TRUE(o->leagueTier.has_value());
    EXPECT_FALSE(o->leagueTier->iconUrl.has_value());
    // The triple at 9e15 s is skipped, not the analysis.
    EXPECT_TRUE(o->current.projection.has_value());
    // The comparison analyses the same reply by another entry point. Its current season must equal
    // the overview's, or a player would show different numbers in the two.
    const json::Ordered compare = ranked_analyzer::analyzeRankedCompare(*RankedRawData::fromJson(raw), ArmyCatalog::builtIn());
    EXPECT_EQ(compare.at("current"), overview.at("current"));
}

} // namespace ranked_golden_test
