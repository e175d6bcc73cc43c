// A recorded five-against-five war replayed snapshot by snapshot as the live card feeds the
// commentary: the preparation, then one snapshot per attack, then a forced refresh.

#include "engine_builders.h"
#include "core/tag_form.h"
#include "insight_builders.h"

#include "data/engines/stable_random.h"

#include <gtest/gtest.h>

#include <set>

namespace war_insights_replay_test {

namespace commentary_replay_test {

using namespace insight_test;

// Tags are plain C strings, so that the table of attacks can be constexpr; snapshot() turns each
// row into a call of hit().
struct Recorded {
    qint64 order;
    const char *attacker;
    const char *defender;
    qint64 stars;
    double destruction;
    qint64 duration;
};

// The war's attacks in their order.
constexpr Recorded kAttacks[] = {
    {1, "#C1", "#O1", 2, 85, 170},   {2, "#O1", "#C1", 2, 80, 140},   {3, "#C2", "#O2", 3, 100, 120},
    {4, "#O2", "#C2", 1, 45, 180},   {5, "#C3", "#O3", 3, 100, 95},   {6, "#O3", "#C3", 2, 75, 180},
    {7, "#C4", "#O4", 3, 100, 150},  {8, "#O4", "#C4", 3, 100, 130},  {9, "#C5", "#O5", 1, 50, 180},
    {10, "#O5", "#C5", 3, 100, 110}, {11, "#C1", "#O5", 3, 100, 125}, {12, "#O1", "#C2", 3, 100, 160},
    {13, "#C2", "#O1", 2, 90, 170},  {14, "#O2", "#C3", 3, 100, 100}, {15, "#C3", "#O2", 2, 80, 175},
    {16, "#O3", "#C1", 2, 70, 180},  {17, "#C4", "#O3", 3, 100, 140}, {18, "#O4", "#C5", 2, 60, 180},
    {19, "#C5", "#O4", 2, 85, 170},  {20, "#O5", "#C4", 1, 40, 180},
};

// The side's stars and destruction as the service reports them: the best attack on each base,
// destruction averaged over the bases.
void score(LiveWarSide &side, const LiveWarSide &enemy)
{
    // For each enemy base the most stars and the most destruction are kept separately, so they may
    // come from different attacks. A base without an attack adds 0 but still counts in the
    // average: after the first attack, 85% on one of five bases, the clan stands at 17%. The enemy
    // must have members, since their number is the divisor.
    side.stars = 0;
    double destruction = 0;
    for (const LiveMember &base : enemy.members) {
        qint64 best = 0;
        double most = 0;
        for (const LiveMember &m : side.members) {
            for (const LiveAttack &a : m.attacks) {
                if (a.defenderTag == base.tag) {
                    best = std::max(best, a.stars);
                    most = std::max(most, a.destructionPercentage);
                }
            }
        }
        side.stars += best;
        destruction += most;
    }
    side.destructionPercentage = destruction / double(enemy.members.size());
}

// The snapshot after `made` attacks; 0 is the preparation day.
LiveWar snapshot(int made)
{
    // Builds the war anew from the first made rows of kAttacks, at most 20, so a snapshot does not
    // depend on an earlier one.
    LiveWar w = freshWar(QStringLiteral("Velloran Vets"), QStringLiteral("Night Owls"));
    // The phrase choice follows the war, so a start time that changed from run to run could change
    // the texts.
    w.startTime = QDateTime(QDate(2026, 3, 14), QTime(18, 30), Qt::UTC);
    w.state = made == 0 ? QStringLiteral("preparation") : QStringLiteral("inWar");
    for (int i = 0; i < made; ++i) {
        const Recorded &r = kAttacks[i];
        w = hit(w, r.attacker, r.defender, r.stars, r.destruction, r.order, r.duration);
    }
    // Runs after the loop, because the totals depend on the whole set of attacks. Each call writes
    // its own side's totals and reads only members and attacks, so the order of the two does not
    // matter.
    score(w.clan, w.opponent);
    score(w.opponent, w.clan);
    return w;
}

// Thirty past attacks per player from a fixed generator: half of them triples, #C5's four in five.
AttackHistory recordedHistory()
{
    AttackHistory h;
    // The seed gives the same history on each run as long as the draws keep their order: adding or
    // moving one shifts the values drawn after it.
    stable_random::SplitMix64 random(2026);
    for (const char *p : {"#C", "#O"}) {
        for (int i = 1; i <= 5; ++i) {
            const QString player = tag(p) + QString::number(i);
            const bool sharp = player == QLatin1String("#C5");
            QList<AttackSample> list;
            for (int s = 0; s < 30; ++s) {
                const qint64 count = 10;
                // A draw below 8 of 10 for #C5, or below 5 for the others, is a triple; otherwise
                // a second draw gives 1 or 2 stars. A triple skips that draw and the one for
                // destruction, so the number of draws per sample varies.
                const qint64 stars = random.below(10) < (sharp ? 8u : 5u) ? 3 : 1 + qint64(random.below(2));
                const double destruction = stars == 3 ? 100.0 : 40.0 + double(random.below(50));
                // The braces matter: list initialisation evaluates from left to right, so the
                // duration (80 to 179) is drawn before the fourth value (0 to 10). Between the
                // arguments of a call in parentheses that order is not fixed.
                list.append(AttackSample{stars, destruction, 80 + qint64(random.below(100)),
                                         qint64(random.below(std::uint64_t(count) + 1)), count});
            }
            h.insert(tag_form::request(player), list);
        }
    }
    return h;
}

WarContext recordedContext()
{
    // The three hold records have at least five defences and rates above 0.8, enough for a
    // toughest base, with #C2's 7 of 8 in front. Two belong to the clan and one to the opponent,
    // too few a side to compare defences.
    WarContext c;
    c.defenseRecords.insert(QStringLiteral("#C2"), HoldRecord{8, 7});
    c.defenseRecords.insert(QStringLiteral("#O4"), HoldRecord{6, 5});
    c.defenseRecords.insert(QStringLiteral("#C3"), HoldRecord{12, 10});
    c.meetings = {QStringLiteral("WIN"), QStringLiteral("LOSS"), QStringLiteral("WIN")};
    c.slotRecords[QStringLiteral("#C1")][1] = SlotRecord{2, 2};
    c.slotRecords[QStringLiteral("#O1")][1] = SlotRecord{5, 2};
    // Five closing attacks are enough for #O5 as a closer. #C5 has no record here, so its closer
    // item rests on the generated history.
    c.slotRecords[QStringLiteral("#O5")][0] = SlotRecord{5, 1};
    return c;
}

struct Replay {
    // The index equals the number of attacks made: steps[18] holds the items after the eighteenth.
    QList<QList<WarInsight>> steps;  // the preparation, then one per attack
    QList<WarInsight> refreshed;     // the last snapshot passed twice
    QList<WarInsight> refreshedLate; // the snapshot after 18 attacks passed twice
    QList<WarInsight> refreshedPreparation;
};

Replay replay()
{
    const AttackHistory history = recordedHistory();
    const WarContext context = recordedContext();
    Replay out;
    // Both are empty in the first round, which makes the preparation a first sight of the war.
    std::optional<LiveWar> previous;
    std::optional<WinChance> previousChance;
    for (int made = 0; made <= 20; ++made) {
        const LiveWar w = snapshot(made);
        const std::optional<WinChance> now = win_predictor::WinPredictor::predict(w, history);
        out.steps.append(
            WarInsights::diff(previous ? &*previous : nullptr, now, previousChance, context, history, w));
        // Moved on only after diff has read the old snapshot through the pointer; done earlier,
        // each step would compare a snapshot with itself.
        previous = w;
        previousChance = now;
    }
    // The same snapshot and chance stand on both sides of the comparison, so no attack, swing or
    // change of lead is left to report.
    out.refreshed =
        WarInsights::diff(&*previous, previousChance, previousChance, context, history, *previous);
    const LiveWar late = snapshot(18);
    const auto lateChance = win_predictor::WinPredictor::predict(late, history);
    out.refreshedLate = WarInsights::diff(&late, lateChance, lateChance, context, history, late);
    const LiveWar preparation = snapshot(0);
    const auto preparationChance = win_predictor::WinPredictor::predict(preparation, history);
    out.refreshedPreparation =
        WarInsights::diff(&preparation, preparationChance, preparationChance, context, history, preparation);
    return out;
}

bool standingKind(const QString &kind)
{
    // Lists the kinds that tell of a change; any other kind counts as standing. A new rule about
    // changes has to be added here, or the refresh test will expect its items where nothing has
    // changed.
    static const QStringList moving{
        QStringLiteral("swing"), QStringLiteral("flip"),   QStringLiteral("perf"),  QStringLiteral("triple"),
        QStringLiteral("lead"),  QStringLiteral("first3"), QStringLiteral("fast3"), QStringLiteral("perfect"),
        QStringLiteral("held"),  QStringLiteral("fell"),   QStringLiteral("open")};
    return !moving.contains(kind);
}

} // namespace commentary_replay_test

TEST(CommentaryReplay, TwoRunsOfARecordedWarGiveTheSameItems)
{
    using namespace commentary_replay_test;
    engine_test::ScopedLang lang("en");
    // Each run builds generator, history and snapshots anew, so a difference would point to state
    // kept between runs or to an unstable order.
    const Replay first = replay();
    const Replay second = replay();
    ASSERT_EQ(first.steps.size(), 21);
    EXPECT_EQ(first.steps, second.steps);
    EXPECT_EQ(first.refreshed, second.refreshed);

    // The war's commentary covers the families of rules; every key once at most per step, and the
    // texts are complete in the three languages.
    std::set<QString> kinds;
    for (qsizetype i = 0; i < first.steps.size(); ++i) {
        std::set<QString> keys;
        for (const WarInsight &item : first.steps[i]) {
            kinds.insert(item.kind());
            // The set is new for each step, so a key may come back in a later step but not within
            // one.
            EXPECT_TRUE(keys.insert(item.key()).second) << "step " << i << ": " << item.key().toStdString();
            for (const QString &text : {item.textTriple().pt, item.textTriple().en, item.textTriple().es}) {
                EXPECT_FALSE(text.isEmpty());
                // An open brace would be a placeholder left unfilled.
                EXPECT_FALSE(text.contains(QLatin1Char('{'))) << text.toStdString();
            }
            EXPECT_GT(item.priority(), 0) << item.key().toStdString();
        }
    }
    // Each of these has to turn up in at least one of the 21 steps; other kinds may appear as
    // well.
    for (const char *expected :
         {"prefav", "h2h", "prewall", "prestar", "swing", "flip", "first3", "triple", "held", "fell", "open",
          "lead", "perf", "trend", "tie", "closer", "high", "clutch"})
        EXPECT_TRUE(kinds.count(QString::fromLatin1(expected))) << expected;
    // The preparation gives only preview items.
    for (const WarInsight &item : first.steps[0])
        EXPECT_TRUE(item.kind().startsWith(QLatin1String("pre")) || item.kind() == QLatin1String("h2h"))
            << item.key().toStdString();
}

TEST(CommentaryReplay, AForcedRefreshGivesOnlyWhereTheWarStands)
{
    using namespace commentary_replay_test;
    const Replay r = replay();
    // Exactly the standing items of the snapshot's own step.
    const auto standingOf = [](const QList<WarInsight> &items) {
        QList<WarInsight> out;
        for (const WarInsight &item : items) {
            if (standingKind(item.kind()))
                out.append(item);
        }
        return out;
    };
    for (const auto &[refreshed, own] :
         {std::pair(&r.refreshed, &r.steps[20]), std::pair(&r.refreshedLate, &r.steps[18])}) {
        for (const WarInsight &item : *refreshed)
            EXPECT_TRUE(standingKind(item.kind())) << item.key().toStdString();
        // Order counts too: a refresh may neither lose, add nor move a standing item.
        EXPECT_EQ(*refreshed, standingOf(*own));
    }
    // After 18 attacks both sides have 14 stars: 2 on the enemy's first base and 3 on the other
    // four. The clan has 490 points of destruction, 98% on average, and the opponent 480, or 96%.
    // Each side has one attack left, #C5's and #O5's, hence a tie and two closers.
    EXPECT_EQ(
        insightKeys(r.refreshedLate),
        (QStringList{QStringLiteral("tie|18"), QStringLiteral("closer|#C5"), QStringLiteral("closer|#O5")}));
    // And in preparation, the preview again.
    EXPECT_EQ(r.refreshedPreparation, r.steps.first());
    // Keeps two empty lists from passing as equal.
    EXPECT_FALSE(r.refreshedPreparation.isEmpty());
}

} // namespace war_insights_replay_test
