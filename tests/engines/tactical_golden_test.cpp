// The engines over a fixed clan of 30 wars × 15 members and one of its players (fixtures/
// make_tactical_wars_fixture.py): the full output of every operation against a checked-in copy, and
// a few of its numbers worked out apart from the engines.
//
// VELLORAN_UPDATE_GOLDEN=1 rewrites fixtures/tactical_wars_30_golden.json from the current output.

#include "core/json/json_read.h"
#include "core/json/json_write.h"
#include "core/time/iso8601.h"
#include "data/engines/player_patterns.h"
#include "data/engines/tactical_insights.h"
#include "data/engines/tactical_war_insights.h"
#include "data/models/clan_summary.h"
#include "data/models/player_summary.h"
#include "data/models/war_readings.h"

#include "engine_builders.h"
#include "support/fixture_files.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cmath>
#include <functional>

namespace tactical_golden_test {

namespace {

using json::Ordered;
using namespace tactical_insights;
using namespace tactical_war_insights;
using namespace player_patterns;

// The input is only read. The expected output is rewritten only when the environment variable asks
// for it.
const char *const kFixture = "tactical_wars_30.json";
const char *const kGolden = "tactical_wars_30_golden.json";

QByteArray readFile(const char *name)
{
    // A file that cannot be opened and an empty one give the same empty result, so the caller has
    // to check for it, as the golden test does.
    QFile f(testsupport::fixturePath(QString::fromUtf8(name)));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A player's war row as the fixture writes it (the fields of RecentPlayerWar under their own names).
RecentPlayerWar playerWarOf(json::Element o)
{
    RecentPlayerWar w;
    w.warKey = json::readText(o, "warKey");
    w.date = iso8601::parse(json::readText(o, "date"))->toLocalTime();
    w.modality = json::readText(o, "modality");
    w.attacks = json::readInt(o, "attacks");
    w.possibleAttacks = json::readInt(o, "possibleAttacks");
    w.stars = json::readInt(o, "stars");
    w.avgDestruction = json::readReal(o, "avgDestruction");
    w.durationSeconds = json::readInt(o, "durationSeconds");
    w.defenseStars = json::readInt(o, "defenseStars");
    w.defenseDestruction = json::readReal(o, "defenseDestruction");
    w.defenseDurationSeconds = json::readInt(o, "defenseDurationSeconds");
    w.opponentAttacks = json::readInt(o, "opponentAttacks");
    w.clanName = json::readText(o, "clanName");
    w.opponentName = json::readText(o, "opponentName");
    w.teamSize = json::readInt(o, "teamSize");
    // The army, the layout and the attack details go through the readers of the models, so the
    // fixture may hold them in any form those readers accept.
    w.army = war_readings::slugOf(json::member(o, "army"));
    w.baseStyle = war_readings::slugOf(json::member(o, "baseStyle"));
    w.attackDetails = WarAttackDetail::listFrom(json::member(o, "attackDetails"));
    w.state = json::readText(o, "state");
    return w;
}

std::string utc(const QDateTime &t)
{
    // Written in UTC, so the output does not depend on the time zone of the machine that runs the
    // test.
    return t.toUTC().toString(Qt::ISODateWithMs).toStdString();
}

Ordered text(const QString &s)
{
    return json::toStd(s);
}

template <typename T>
Ordered optionalText(const std::optional<T> &v)
{
    // A missing value becomes null and not an empty string, so the golden file tells the two
    // apart.
    return v ? Ordered(json::toStd(*v)) : Ordered();
}

// --- Output of the tactical statistics.

const char *confidenceName(SampleConfidence c)
{
    // high leaves the switch and reaches the last return. A level added to the enum needs a case
    // here, or it would be written as "high" too.
    switch (c) {
    case SampleConfidence::low:
        return "low";
    case SampleConfidence::medium:
        return "medium";
    case SampleConfidence::high:
        break;
    }
    return "high";
}

const char *findingName(FindingKind k)
{
    // Indexed by the enum's numeric value, so the names have to stay in the order in which
    // FindingKind declares its kinds, and a new kind needs a name here.
    static const char *const names[] = {"bestCombo", "worstCombo",   "armyStrong",  "armyWeak",
                                        "baseHard",  "playerSpread", "nearTriples", "coverage"};
    return names[int(k)];
}

Ordered statJson(const TacticStat &s)
{
    // Besides the stored counts and averages it writes the computed rates and the confidence, so
    // the golden file also covers those methods. The order of the keys matters, as diff compares
    // it.
    return Ordered{{"attacks", s.attacks},
                   {"triples", s.triples},
                   {"twoStars", s.twoStars},
                   {"underTwo", s.underTwo},
                   {"nearTriples", s.nearTriples},
                   {"avgStars", s.avgStars},
                   {"avgDestruction", s.avgDestruction},
                   {"avgDuration", s.avgDuration},
                   {"hitRate", s.hitRate()},
                   {"hitRateLow", s.hitRateLow()},
                   {"confidence", confidenceName(s.confidence())}};
}

Ordered armyLineJson(const ArmyLine &l)
{
    return Ordered{{"army", text(l.army)}, {"stat", statJson(l.stat)}};
}

template <typename Key>
Ordered bandsJson(const std::map<Key, TacticStat> &bands, std::initializer_list<const char *> names)
{
    // An initializer list cannot be indexed, hence the copy. The position of a name must equal the
    // enum value of its band.
    const std::vector<const char *> n(names);
    Ordered o = Ordered::object();
    // Only bands present in the map are written, so a band without an entry is a missing key, not
    // a row of zeros.
    for (const auto &[k, stat] : bands)
        o[n[std::size_t(k)]] = statJson(stat);
    return o;
}

Ordered insightsJson(const Records &records)
{
    // Runs for the clan's records and for the player's alike. Each operation gets the same records
    // and writes under its own key, so a difference points to the operation that changed.
    Ordered o = Ordered::object();
    o["records"] = records.size();
    o["all"] = statJson(TacticStat::of(records));

    Ordered counters = Ordered::array();
    // worst is optional and written as null when a layout has no such army.
    for (const CounterPick &p : TacticalInsights::counters(records))
        counters.push_back(Ordered{{"base", text(p.base)},
                                   {"bestArmy", text(p.bestArmy)},
                                   {"bestStat", statJson(p.bestStat)},
                                   {"worst", p.worst ? armyLineJson(*p.worst) : Ordered()}});
    o["counters"] = std::move(counters);
    o["orderTargetConfounded"] = TacticalInsights::orderTargetConfounded(records);
    // The names follow the order of TimeBucket, from the quick attacks to those that ran out of
    // time.
    o["timeBuckets"] =
        bandsJson(TacticalInsights::timeBuckets(records), {"quick", "normal", "long", "timedOut"});
    o["townhallBands"] = bandsJson(TacticalInsights::townhallBands(records), {"stronger", "equal", "weaker"});
    o["targetBands"] = bandsJson(TacticalInsights::targetBands(records), {"top", "middle", "bottom"});
    // The split may be absent. Writing null then keeps the key in place, so diff reports a changed
    // value under this path instead of different keys for the whole object.
    if (const auto c = TacticalInsights::cleanupSplit(records))
        o["cleanupSplit"] = Ordered{{"cleanup", statJson(c->cleanup)},
                                    {"cleanupNewStars", c->cleanupNewStars},
                                    {"first", statJson(c->first)},
                                    {"firstNewStars", c->firstNewStars}};
    else
        o["cleanupSplit"] = nullptr;
    if (const auto s = TacticalInsights::orderSplit(records))
        o["orderSplit"] = Ordered{{"closer", statJson(s->closer)},
                                  {"middle", statJson(s->middle)},
                                  {"opener", statJson(s->opener)}};
    else
        o["orderSplit"] = nullptr;

    Ordered players = Ordered::array();
    // The armies of a player are gathered first and then moved into the player's row, in the order
    // the engine returns them.
    for (const PlayerArmyRow &row : TacticalInsights::playerArmies(records)) {
        Ordered armies = Ordered::array();
        for (const ArmyLine &l : row.armies)
            armies.push_back(armyLineJson(l));
        players.push_back(Ordered{{"tag", text(row.tag)},
                                  {"name", text(row.name)},
                                  {"overall", statJson(row.overall)},
                                  {"armies", std::move(armies)},
                                  {"bestArmy", optionalText(row.bestArmy)}});
    }
    o["playerArmies"] = std::move(players);

    Ordered gaps = Ordered::array();
    for (const TestGap &g : TacticalInsights::gaps(records))
        gaps.push_back(Ordered{{"army", text(g.army)},
                               {"base", text(g.base)},
                               {"armyUses", g.armyUses},
                               {"baseUses", g.baseUses}});
    o["gaps"] = std::move(gaps);

    Ordered findings = Ordered::array();
    // score and baseline are written along with the texts, so a shift in the ranking shows even
    // when the order of the findings stays the same.
    for (const TacticalFinding &f : TacticalInsights::findings(records))
        findings.push_back(Ordered{{"kind", findingName(f.kind)},
                                   {"score", f.score},
                                   {"stat", statJson(f.stat)},
                                   {"army", text(f.army)},
                                   {"base", text(f.base)},
                                   {"player", text(f.player)},
                                   {"otherPlayer", text(f.otherPlayer)},
                                   {"otherStat", f.otherStat ? statJson(*f.otherStat) : Ordered()},
                                   {"baseline", f.baseline}});
    o["findings"] = std::move(findings);

    Ordered fastest = Ordered::array();
    for (const FastestLine &l : TacticalInsights::fastestTriples(records))
        fastest.push_back(Ordered{{"army", text(l.army)}, {"seconds", l.seconds}, {"triples", l.triples}});
    o["fastestTriples"] = std::move(fastest);
    // As with the splits above, null stands for a trend the engine does not give.
    if (const auto t = TacticalInsights::trend(records))
        o["trend"] = Ordered{{"older", statJson(t->older)}, {"recent", statJson(t->recent)}};
    else
        o["trend"] = nullptr;
    return o;
}

Ordered defenseStatJson(const DefenseStat &s)
{
    return Ordered{{"defenses", s.defenses},
                   {"holds", s.holds},
                   {"avgDestruction", s.avgDestruction},
                   {"avgTimeToTriple", s.avgTimeToTriple},
                   {"holdRate", s.holdRate()}};
}

Ordered warInsightsJson(const ClanSummary &summary, const Records &records)
{
    // summary and records must describe the same clan: the defences are read from the wars
    // themselves, the coverage and the timeline from the records, and the recaps from both.
    Ordered o = Ordered::object();
    // Computed once and used three times: for the list itself, by player and by band.
    const QList<DefenseRecord> defenses = TacticalWarInsights::defensesFromClan(summary);
    Ordered defenseList = Ordered::array();
    for (const DefenseRecord &d : defenses)
        defenseList.push_back(Ordered{{"warKey", text(d.warKey)},
                                      {"playerTag", text(d.playerTag)},
                                      {"playerName", text(d.playerName)},
                                      {"mapPosition", d.mapPosition},
                                      {"teamSize", d.teamSize},
                                      {"stars", d.stars},
                                      {"destruction", d.destruction},
                                      {"durationSeconds", d.durationSeconds}});
    o["defensesFromClan"] = std::move(defenseList);

    Ordered recaps = Ordered::array();
    for (const WarRecap &r : TacticalWarInsights::warRecaps(summary, records))
        recaps.push_back(Ordered{{"date", utc(r.date)},
                                 {"opponent", text(r.opponent)},
                                 {"result", text(r.result)},
                                 {"stars", r.stars},
                                 {"opponentStars", r.opponentStars},
                                 {"attack", statJson(r.attack)},
                                 {"defense", defenseStatJson(r.defense)}});
    o["warRecaps"] = std::move(recaps);

    // One report holds the totals and both gap lists, so the lists are built first and then moved
    // into the object.
    const CoverageReport c = TacticalWarInsights::coverage(records);
    Ordered wars = Ordered::array();
    for (const WarGap &g : c.wars)
        wars.push_back(Ordered{{"warKey", text(g.warKey)},
                               {"date", utc(g.date)},
                               {"opponent", text(g.opponent)},
                               {"missing", g.missing},
                               {"total", g.total}});
    Ordered players = Ordered::array();
    for (const PlayerGap &g : c.players)
        players.push_back(Ordered{
            {"tag", text(g.tag)}, {"name", text(g.name)}, {"missing", g.missing}, {"total", g.total}});
    o["coverage"] = Ordered{{"attacks", c.attacks},         {"fullyTagged", c.fullyTagged},
                            {"armyMissing", c.armyMissing}, {"baseMissing", c.baseMissing},
                            {"wars", std::move(wars)},      {"players", std::move(players)}};

    Ordered byPlayer = Ordered::array();
    for (const DefenseLine &l : TacticalWarInsights::defenseByPlayer(defenses))
        byPlayer.push_back(
            Ordered{{"name", text(l.name)}, {"stat", defenseStatJson(l.stat)}, {"tag", text(l.tag)}});
    o["defenseByPlayer"] = std::move(byPlayer);
    Ordered byBand = Ordered::object();
    // Indexed by the enum value of the band, so the order must match its declaration.
    const char *const bandNames[] = {"top", "middle", "bottom"};
    for (const auto &[band, stat] : TacticalWarInsights::defenseByBand(defenses))
        byBand[bandNames[int(band)]] = defenseStatJson(stat);
    o["defenseByBand"] = std::move(byBand);

    const WarTally tally = TacticalWarInsights::overallWins(records);
    o["overallWins"] = Ordered{{"wars", tally.wars}, {"wins", tally.wins}};
    Ordered armies = Ordered::array();
    for (const ArmyResult &r : TacticalWarInsights::armyResults(records))
        armies.push_back(Ordered{{"army", text(r.army)}, {"wars", r.wars}, {"wins", r.wins}});
    o["armyResults"] = std::move(armies);

    // Kept in a variable because usageShift works on these points and not on the records.
    const QList<WarPoint> points = TacticalWarInsights::timeline(records);
    Ordered timeline = Ordered::array();
    for (const WarPoint &p : points) {
        // The counts become an object with the army as key, so each army appears at most once per
        // war.
        Ordered counts = Ordered::object();
        for (const auto &[army, n] : p.armies)
            counts[json::toStd(army)] = n;
        // won is empty for a war without a result and becomes null, which keeps it distinct from a
        // lost war, written as false.
        timeline.push_back(Ordered{{"date", utc(p.date)},
                                   {"stat", statJson(p.stat)},
                                   {"armies", std::move(counts)},
                                   {"won", p.won ? Ordered(*p.won) : Ordered()}});
    }
    o["timeline"] = std::move(timeline);
    if (const auto s = TacticalWarInsights::usageShift(points))
        o["usageShift"] =
            Ordered{{"army", text(s->army)}, {"oldShare", s->oldShare}, {"newShare", s->newShare}};
    else
        o["usageShift"] = nullptr;
    return o;
}

// --- Output of the player patterns.

Ordered patternsJson(const QList<PlayerPattern> &items)
{
    Ordered list = Ordered::array();
    // The texts are written as the player would read them, so a change of wording in any language
    // shows up as a difference.
    for (const PlayerPattern &p : items)
        list.push_back(Ordered{{"kind", json::toStd(patternKindName(p.kind))},
                               {"title", text(p.title)},
                               {"text", text(p.text)},
                               {"badge", text(p.badge)},
                               {"tip", optionalText(p.tip)},
                               {"score", p.score},
                               {"baseStyle", optionalText(p.baseStyle)}});
    return list;
}

Ordered inLanguages(const std::function<QList<PlayerPattern>()> &run)
{
    Ordered o = Ordered::object();
    for (const char *lang : {"pt", "en", "es"}) {
        // Must stand before run() is called, since the texts are built in the language in force.
        // For the same reason run is called anew for each language instead of translating one
        // result.
        engine_test::ScopedLang scoped(lang);
        o[lang] = patternsJson(run());
    }
    return o;
}

// The two summaries hold what was read from the file; the records and entries are derived from
// them and have to be rebuilt if the wars change.
struct Fixture {
    ClanSummary clan;
    PlayerSummary player;
    Records clanRecords;
    Records playerRecords;
    QList<PatternAttack> playerEntries;
};

Fixture loadFixture()
{
    Fixture f;
    const QByteArray bytes = readFile(kFixture);
    const auto doc = json::Document::parse(std::string_view(bytes.constData(), size_t(bytes.size())));
    // An unreadable fixture gives empty lists. GoogleTest's fatal assertions need a function that
    // returns void, so the tests check the number of wars themselves before they go on.
    if (!doc)
        return f;
    const json::Value clan = json::member(doc->root(), "clan");
    f.clan.tag = json::readText(*clan, "tag");
    f.clan.name = json::readText(*clan, "name");
    // Clan wars are read by the model's own fromJson, while the player's rows go through
    // playerWarOf above.
    for (json::Element w : json::objects(json::member(*clan, "recentWars")))
        f.clan.recentWars.append(RecentClanWar::fromJson(w));
    const json::Value player = json::member(doc->root(), "player");
    f.player.tag = json::readText(*player, "tag");
    f.player.name = json::readText(*player, "name");
    f.player.townhallLevel = json::readInt(*player, "townhallLevel");
    f.player.clanTag = json::readText(*player, "clanTag");
    f.player.clanName = json::readText(*player, "clanName");
    for (json::Element w : json::objects(json::member(*player, "recentWars")))
        f.player.recentWars.append(playerWarOf(w));

    // The conversions come last because they read the wars just loaded into the summaries.
    f.clanRecords = TacticalAttackRecord::fromClan(f.clan);
    f.playerRecords = TacticalAttackRecord::fromPlayer(f.player);
    for (const RecentPlayerWar &w : f.player.recentWars)
        f.playerEntries.append(PatternAttack::fromPlayerWar(w));
    return f;
}

Ordered fullOutput(const Fixture &f)
{
    Ordered o = Ordered::object();
    o["clan"] =
        Ordered{{"tactical", insightsJson(f.clanRecords)}, {"wars", warInsightsJson(f.clan, f.clanRecords)}};
    // The war statistics take a clan summary, so the player gets only the tactical part.
    o["player"] = Ordered{{"tactical", insightsJson(f.playerRecords)}};

    // The player's tag is left out, so the team figures do not include the player's own attacks.
    const Team team = PlayerPatterns::teamFrom(f.clan.recentWars, f.player.tag);
    Ordered patterns = Ordered::object();
    patterns["player"] = Ordered{{"tag", text(f.player.tag)},
                                 {"hardAttacks", PlayerPatterns::hardAttacks(f.playerEntries).size()},
                                 {"items", inLanguages([&] {
                                      // The references in the lambda stay valid because
                                      // inLanguages calls it before this statement ends.
                                      return PlayerPatterns::analyze(f.playerEntries, team.names, team.team);
                                  })}};
    Ordered members = Ordered::array();
    const Team everyone = PlayerPatterns::teamFrom(f.clan.recentWars);
    // Each member takes a turn as the player, with entries taken from the clan's wars, so the
    // patterns run over many different histories.
    for (const auto &[tag, entries] : everyone.team) {
        // The team is rebuilt without this member, as is done for the player above.
        const Team rest = PlayerPatterns::teamFrom(f.clan.recentWars, tag);
        // entries is a structured binding, which a lambda cannot capture before C++20; an ordinary
        // reference to it can be captured.
        const QList<PatternAttack> &own = entries;
        members.push_back(Ordered{
            {"tag", json::toStd(tag)},
            {"hardAttacks", PlayerPatterns::hardAttacks(own).size()},
            {"items", inLanguages([&] { return PlayerPatterns::analyze(own, rest.names, rest.team); })}});
    }
    patterns["members"] = std::move(members);
    o["patterns"] = std::move(patterns);
    return o;
}

// The first differences between two JSON values: same shape, same texts and whole numbers, reals
// within rounding noise.
void diff(const Ordered &expected, const Ordered &actual, const std::string &path,
          std::vector<std::string> &out)
{
    // One call adds at most one message itself, so checking on entry caps the list at 20 and a
    // wide change does not flood the report.
    if (out.size() >= 20)
        return;
    // Numbers are handled before the types are compared, because the same value may be stored as
    // an integer on one side and as a real or an unsigned number on the other.
    if (expected.is_number() && actual.is_number()) {
        const double e = expected.get<double>();
        const double a = actual.get<double>();
        // The tolerance is 1e-9 for values up to 1 and grows with larger ones: 2000 allows 2e-6.
        // Whole numbers in the output differ by at least 1, so counts still have to match.
        if (std::abs(e - a) > 1e-9 * std::max(1.0, std::abs(e)))
            out.push_back(path + ": expected " + expected.dump() + ", got " + actual.dump());
        return;
    }
    // Catches, for instance, a split that was null and now has a value. Both sides are cut to 80
    // characters to keep the message readable.
    if (expected.type() != actual.type()) {
        out.push_back(path + ": expected " + expected.dump().substr(0, 80) + ", got " +
                      actual.dump().substr(0, 80));
        return;
    }
    if (expected.is_object()) {
        std::vector<std::string> ek, ak;
        for (auto it = expected.begin(); it != expected.end(); ++it)
            ek.push_back(it.key());
        for (auto it = actual.begin(); it != actual.end(); ++it)
            ak.push_back(it.key());
        // Compared as lists, so a changed order counts as well. The comparison of this object ends
        // here, since the lookups below need every key on both sides.
        if (ek != ak) {
            out.push_back(path + ": other keys or key order");
            return;
        }
        for (const std::string &k : ek)
            diff(expected[k], actual[k], path + "." + k, out);
        return;
    }
    if (expected.is_array()) {
        // With different lengths the items are not compared one by one: after an insertion each
        // later item would be reported too.
        if (expected.size() != actual.size()) {
            out.push_back(path + ": " + std::to_string(expected.size()) + " items expected, got " +
                          std::to_string(actual.size()));
            return;
        }
        // The path grows with each level, so a message can name a place such as
        // $.clan.tactical.counters[0].base.
        for (std::size_t i = 0; i < expected.size(); ++i)
            diff(expected[i], actual[i], path + "[" + std::to_string(i) + "]", out);
        return;
    }
    // Only texts, booleans and nulls get this far, and they have to be equal exactly.
    if (expected != actual)
        out.push_back(path + ": expected " + expected.dump() + ", got " + actual.dump());
}

// Every text of the coaching items, for the check that no placeholder was left unfilled.
void collectTexts(const Ordered &v, std::vector<std::string> &out)
{
    // Looping over an object visits its values and not its keys. Numbers, booleans and nulls are
    // passed over.
    if (v.is_string())
        out.push_back(v.get<std::string>());
    else if (v.is_structured())
        for (const auto &item : v)
            collectTexts(item, out);
}

class TacticalGoldenTest : public ::testing::Test {
protected:
    // GoogleTest creates a new object for each test, so the file is loaded afresh and no test sees
    // changes made by another.
    Fixture f = loadFixture();
};

} // namespace

TEST_F(TacticalGoldenTest, EveryOperationOverTheFixtureGivesTheCheckedInOutput)
{
    // Also protects the golden file: if the fixture was not loaded, the test stops here before an
    // empty output could replace it.
    ASSERT_EQ(f.clan.recentWars.size(), 30);
    ASSERT_EQ(f.player.recentWars.size(), 30);
    const Ordered output = fullOutput(f);

    if (qEnvironmentVariableIntValue("VELLORAN_UPDATE_GOLDEN") == 1) {
        // The file object ends with this block, which flushes and closes it before the golden file
        // is read below.
        QFile out(testsupport::fixturePath(QString::fromUtf8(kGolden)));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        const std::string text = output.dump(1) + "\n";
        out.write(text.data(), qint64(text.size()));
    }

    // After an update this reads back the file just written, so the comparison then checks that
    // the output survives writing and parsing.
    const QByteArray bytes = readFile(kGolden);
    ASSERT_FALSE(bytes.isEmpty()) << "missing " << kGolden;
    // Ordered keeps the keys in the order of the file, which diff relies on when it compares them.
    const Ordered golden = Ordered::parse(bytes.constData(), bytes.constData() + bytes.size());
    std::vector<std::string> differences;
    diff(golden, output, "$", differences);
    // Each difference becomes a failure of its own, so one run shows up to 20 of them.
    for (const std::string &d : differences)
        ADD_FAILURE() << d;

    std::vector<std::string> texts;
    collectTexts(output["patterns"], texts);
    // Guards the loop below, which would pass without checking anything if no texts had been
    // collected.
    EXPECT_GT(texts.size(), 500u);
    for (const std::string &t : texts)
        EXPECT_EQ(t.find('{'), std::string::npos) << t;
}

// Each number below was worked out from tactical_wars_30.json with a few lines of Python that read
// the fixture directly, not through the engines.
TEST_F(TacticalGoldenTest, HandWorkedNumbersMatchTheFixture)
{
    // Stops early when the fixture could not be loaded, so the numbers below do not all fail for
    // that one reason.
    ASSERT_EQ(f.clan.recentWars.size(), 30);

    // 1. One record per attack detail, or one per member who attacked without details: 459.
    EXPECT_EQ(f.clanRecords.size(), 459);

    // 2. Records with 3 stars (a totals record has its stars per attack rounded): 224; exactly 2
    //    stars at 90% or more: 72.
    const TacticStat all = TacticStat::of(f.clanRecords);
    EXPECT_EQ(all.triples, 224);
    EXPECT_EQ(all.nearTriples, 72);

    // 3. Records of members tagged with both an army and a layout: 281; without an army: 102;
    //    without a layout: 110.
    const CoverageReport coverage = TacticalWarInsights::coverage(f.clanRecords);
    EXPECT_EQ(coverage.fullyTagged, 281);
    EXPECT_EQ(coverage.armyMissing, 102);
    EXPECT_EQ(coverage.baseMissing, 110);

    // 4. Wars with records and a finished result (the war in progress and the one in preparation
    //    drop out): 28, of which 10 have the result "WIN".
    EXPECT_EQ(TacticalWarInsights::overallWins(f.clanRecords), (WarTally{28, 10}));

    // 5. Members of the 28 ended wars whose base was attacked (opponentAttacks ≥ 1): 342.
    EXPECT_EQ(TacticalWarInsights::defensesFromClan(f.clan).size(), 342);

    // 6. The newest finished war is the third in the list, 2026-02-27, a "LOSS" with 14 attacks
    //    of the clan and 13 attacked members.
    const QList<WarRecap> recaps = TacticalWarInsights::warRecaps(f.clan, f.clanRecords);
    // The recaps hold 12 wars although 28 are finished, and they start with the newest.
    ASSERT_EQ(recaps.size(), 12);
    EXPECT_EQ(recaps[0].date.toUTC(), QDateTime(QDate(2026, 2, 27), QTime(18, 0), Qt::UTC));
    EXPECT_EQ(recaps[0].result, QStringLiteral("LOSS"));
    EXPECT_EQ(recaps[0].attack.attacks, 14);
    EXPECT_EQ(recaps[0].defense.defenses, 13);

    // 7. The timeline ends with the war in progress: 8 attacks so far and no result.
    const QList<WarPoint> points = TacticalWarInsights::timeline(f.clanRecords);
    // Also 12 wars, but in the opposite direction to the recaps: the newest stands at the back.
    ASSERT_EQ(points.size(), 12);
    EXPECT_EQ(points.back().stat.attacks, 8);
    EXPECT_FALSE(points.back().won);

    // 8. The player's wars in the esports modality with an attack: 30 less 3 normal wars.
    EXPECT_EQ(PlayerPatterns::hardAttacks(f.playerEntries).size(), 27);

    // 9. The player: 17 triples and 3 two-stars at 90%+ in 27; the 17 clanmates with 3 or more
    //    hard entries: 161 triples and 210 good attacks in 326 entries (49% and 64%).
    {
        engine_test::ScopedLang lang("en");
        // The same call as in fullOutput: the player is left out of the team.
        const Team team = PlayerPatterns::teamFrom(f.clan.recentWars, f.player.tag);
        const PlayerPattern summary = PlayerPatterns::analyze(f.playerEntries, team.names, team.team).front();
        // 20 of 27 is 74.07%, and the team's 210 of 326 is 64.4%.
        EXPECT_EQ(summary.badge, QString::fromUtf8("74% · team 64%"));
        EXPECT_TRUE(
            summary.text.startsWith(QString::fromUtf8("Got 3★ or 2★ at 90%+ in 20 of 27 attacks (74%).")));
        // 17 of 27 is 62.96%, and the team's 161 of 326 is 49.4%.
        EXPECT_TRUE(
            summary.text.contains(QString::fromUtf8("3★ only: 17 of 27 (63%), vs 49% for the team.")));
        // The 17 clanmates that count and the player make 18 places. The place itself is left open
        // here; the golden file holds it.
        EXPECT_TRUE(summary.text.endsWith(QStringLiteral(" of 18 on the team in 3★.")));
    }

    // 10. The most attacked layout, island-split, is best met with super-archer-blimp: 9 triples
    //     in 11, a Wilson lower bound of 0.5230139.
    const QList<CounterPick> counters = TacticalInsights::counters(f.clanRecords);
    // Asserted because the first element is read next.
    ASSERT_FALSE(counters.isEmpty());
    EXPECT_EQ(counters[0].base, QStringLiteral("island-split"));
    EXPECT_EQ(counters[0].bestArmy, QStringLiteral("super-archer-blimp"));
    EXPECT_EQ(counters[0].bestStat.triples, 9);
    EXPECT_EQ(counters[0].bestStat.attacks, 11);
    // With z = 1.96 the bound is (0.8182 + 0.1746 − 0.2871) / 1.3492 ≈ 0.5230, well below the
    // plain rate of 0.818 because 11 attacks are few.
    EXPECT_NEAR(counters[0].bestStat.hitRateLow(), 0.5230139, 1e-7);

    // 11. Durations from 1 to 120 s: 156 quick attacks; above 177 s: 59 timed out.
    const auto buckets = TacticalInsights::timeBuckets(f.clanRecords);
    // at() throws if the bucket is missing, so an absent bucket fails the test instead of reading
    // as a count of zero.
    EXPECT_EQ(buckets.at(TimeBucket::quick).attacks, 156);
    EXPECT_EQ(buckets.at(TimeBucket::timedOut).attacks, 59);
}

} // namespace tactical_golden_test
