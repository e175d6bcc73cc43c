// The commentary item and the building blocks its rules share: kinds and priorities, texts with a triple
// note, the history summary, position records, side boards, number forms and the phrase choice.

#include "engine_builders.h"
#include "insight_builders.h"

#include "data/engines/war_insight.h"

#include <gtest/gtest.h>

#include <set>

namespace war_insight_test {

namespace war_insight_items_test {

using win_predictor::Board;
using win_predictor::InsightText;
using win_predictor::PhraseChoice;
using win_predictor::PlayerStats;
using win_predictor::WarContext;
using win_predictor::WarInsight;
using win_predictor::WarInsights;
namespace forms = win_predictor::insight_forms;

// Only the key varies between these items; text and side are fillers, and no badge or player is
// passed, which the check for a missing badge relies on.
WarInsight plainItem(const QString &key)
{
    return WarInsight(key, InsightText(QStringLiteral("x")), win_predictor::InsightSide::neutral);
}

} // namespace war_insight_items_test

// The items are built from a key alone, so kind and priority must both come out of the key's text:
// the kind is what stands before the first '|', and the priority belongs to that kind, whatever
// player, side or number follows.
TEST(WarInsightItem, KindAndPriorityFollowTheKeyForEveryKind)
{
    using namespace war_insight_items_test;
    struct Case {
        const char *key;
        const char *kind;
        int priority;
    };
    // A key without '|' is its own kind, as "h2h" shows, and one that begins with '|' has an empty
    // kind. The match is case-sensitive: "LOCKED" gets priority 0 where "locked" gets 6.
    const Case cases[] = {
        {"locked|clan", "locked", 6},
        {"locked|opponent", "locked", 6},
        {"out|opponent", "out", 5},
        {"out|#O3", "out", 5},
        {"prefav", "prefav", 4},
        {"clutch|#C2", "clutch", 4},
        {"duel|#C1", "duel", 4},
        {"need|clan|2", "need", 4},
        {"h2h", "h2h", 3},
        {"prelineup", "prelineup", 3},
        {"predef", "predef", 3},
        {"flip|7", "flip", 3},
        {"fell|#C1|2", "fell", 3},
        {"tie|10", "tie", 3},
        {"lead|5", "lead", 3},
        {"prestar|#C1", "prestar", 2},
        {"preweak|#O2", "preweak", 2},
        {"prewall|#O1", "prewall", 2},
        {"swing|#C1|1", "swing", 2},
        {"perf|#C1|1", "perf", 2},
        {"triple|#C1|2", "triple", 2},
        {"first3|#C1", "first3", 2},
        {"fast3|#O2", "fast3", 2},
        {"perfect|clan|3", "perfect", 2},
        {"held|#C1|1", "held", 2},
        {"open|#C1", "open", 2},
        {"closer|#C5", "closer", 2},
        {"prenodata|clan", "prenodata", 1},
        {"trend|opponent|down", "trend", 1},
        {"high|clan", "high", 1},
        // Unknown kinds and odd keys.
        {"mystery|x", "mystery", 0},
        {"swing", "swing", 2},
        {"LOCKED|clan", "LOCKED", 0},
        {"|clan", "", 0},
        {"", "", 0},
    };
    // A set, so that kinds with two rows, such as "locked", count once. Rows of priority 0 stay
    // out because they stand for kinds the item does not know.
    std::set<std::string> kinds;
    for (const Case &c : cases) {
        const WarInsight item = plainItem(QString::fromLatin1(c.key));
        EXPECT_EQ(item.kind(), QString::fromLatin1(c.kind)) << c.key;
        EXPECT_EQ(item.priority(), c.priority) << c.key;
        if (c.priority > 0)
            kinds.insert(c.kind);
    }
    // Guards the table's coverage: dropping the last row of a ranked kind fails here even though
    // the remaining rows still pass, and a row for a further ranked kind has to raise this number.
    EXPECT_EQ(kinds.size(), 28u);
}

TEST(WarInsightItem, TextCarriesTheTripleNoteInTheCurrentLanguage)
{
    using namespace war_insight_items_test;
    // The three texts are given in the order Portuguese, English, Spanish; the badge has a single
    // text, which has to serve for whichever language is current.
    const WarInsight item(
        QStringLiteral("perf|#C1|1"),
        InsightText(QStringLiteral("Frase"), QStringLiteral("Sentence"), QStringLiteral("Frase es")),
        win_predictor::InsightSide::clan, InsightText(QStringLiteral("3★")), QStringLiteral("#c1"));
    // Returns a new item and leaves the original as it was, which the plain "Sentence" expected
    // from the original below confirms.
    const WarInsight noted = item.withTripleNote(
        InsightText(QStringLiteral("nota"), QStringLiteral("note"), QStringLiteral("nota es")));
    {
        // The language is set for the enclosing block, and the same item is read again under
        // another one further down. The text must therefore be chosen when text() is called, not
        // when the item is built.
        engine_test::ScopedLang lang("en");
        EXPECT_EQ(item.text(), QStringLiteral("Sentence"));
        EXPECT_EQ(noted.text(), QStringLiteral("Sentence · note"));
        EXPECT_EQ(noted.badge(), QStringLiteral("3★"));
    }
    {
        engine_test::ScopedLang lang("es");
        EXPECT_EQ(noted.text(), QStringLiteral("Frase es · nota es"));
    }
    {
        engine_test::ScopedLang lang("pt");
        EXPECT_EQ(noted.text(), QStringLiteral("Frase · nota"));
    }
    // Everything else is copied.
    EXPECT_EQ(noted.key(), item.key());
    EXPECT_EQ(noted.side(), item.side());
    EXPECT_EQ(noted.playerTag(), QStringLiteral("#c1"));
    EXPECT_EQ(noted.badgeTriple(), item.badgeTriple());
    // Setting the note a second time has to replace it. If it were appended, the text would end in
    // "note · note" and the two items would differ.
    EXPECT_EQ(noted.withTripleNote(*noted.tripleNote()), noted);
    EXPECT_EQ(plainItem(QStringLiteral("h2h")).badge(), std::nullopt);
}

// PlayerStats::of takes a pointer so that a player without any history can be passed as null; null
// and a list of two samples both give no stats, while three are enough.
TEST(WarInsightBlocks, PlayerStatsNeedThreeSamplesAndTimeOnlyTimedTriples)
{
    using namespace war_insight_items_test;
    EXPECT_EQ(PlayerStats::of(nullptr), std::nullopt);
    const QList<AttackSample> two{{3, 100, 90, 0, 0}, {2, 80, 150, 0, 0}};
    EXPECT_EQ(PlayerStats::of(&two), std::nullopt);

    // Worked by hand: stars (2 + 1 + 0) / 3 = 1.0 and destruction (80 + 40 + 30) / 3 = 50. With no
    // triple the rate is a true 0, but the triple time is absent, since a 0 there would read as an
    // instant triple.
    const QList<AttackSample> noTriple{{2, 80, 150, 0, 0}, {1, 40, 180, 0, 0}, {0, 30, 100, 0, 0}};
    const auto none = PlayerStats::of(&noTriple);
    ASSERT_TRUE(none);
    EXPECT_DOUBLE_EQ(none->averageStars, 1.0);
    EXPECT_DOUBLE_EQ(none->averageDestruction, 50.0);
    EXPECT_EQ(none->tripleRate, 0.0);
    EXPECT_EQ(none->averageTripleTime, std::nullopt);

    // A triple without a duration counts for the rate, not for the time; odd values are read
    // within 0..3 stars and 0..100 %.
    const QList<AttackSample> mixed{
        {3, 100, 0, 0, 0}, {3, 100, 90, 0, 0}, {7, 250, 110, 0, 0}, {-1, -5, 60, 0, 0}};
    // After limiting, the stars are 3, 3, 3 and 0, so 9 / 4 on average and a triple rate of 3 / 4.
    // Destruction is 300 / 4 = 75. The time averages just the 90 s and 110 s triples to 100,
    // because the first triple has duration 0.
    const auto stats = PlayerStats::of(&mixed);
    ASSERT_TRUE(stats);
    EXPECT_DOUBLE_EQ(stats->tripleRate, 0.75);
    EXPECT_DOUBLE_EQ(stats->averageStars, 9.0 / 4);
    EXPECT_DOUBLE_EQ(stats->averageDestruction, 75.0);
    EXPECT_EQ(stats->averageTripleTime, 100.0);
}

TEST(WarInsightBlocks, PositionRecordsComeFromTheContextOrTheHistory)
{
    using namespace war_insight_items_test;
    // Position 0 counts the attacks that closed the clan's order: order 0 and an attack that was
    // not the last are left out.
    AttackHistory history;
    // The last two numbers of a sample are the attack's place in its clan's order and the place of
    // the last attack. {10, 10} and {9, 9} therefore both closed their wars, although the places
    // differ.
    history.insert(QStringLiteral("#C1"), {{3, 100, 90, 10, 10},
                                           {2, 80, 150, 9, 9},
                                           {3, 100, 90, 0, 0},
                                           {1, 40, 150, 4, 10},
                                           {3, 100, 90, 1, 10},
                                           {2, 80, 150, 1, 8}});
    // Spaces and lower case are deliberate: the lookup has to find the history stored under "#C1".
    const QString c1 = QStringLiteral(" #c1 ");
    // A slot record holds attacks, then triples. The two closing attacks were a triple and a
    // two-star, giving {2, 1}; {0, 0} also has equal places but must not count as closing, or this
    // would be {3, 2}.
    EXPECT_EQ(WarInsights::slotRecord({}, history, c1, 0), (SlotRecord{2, 1}));
    EXPECT_EQ(WarInsights::slotRecord({}, history, c1, 1), (SlotRecord{2, 1}));
    EXPECT_EQ(WarInsights::slotRecord({}, history, c1, 4), (SlotRecord{1, 0}));
    // No attack at this position gives no record at all, which callers can tell apart from a
    // record without triples such as {1, 0} above.
    EXPECT_EQ(WarInsights::slotRecord({}, history, c1, 5), std::nullopt);
    EXPECT_EQ(WarInsights::slotRecord({}, history, QStringLiteral("#C2"), 1), std::nullopt);

    // Five attacks either way: the context's; more in the history: the history's.
    AttackHistory five;
    five.insert(QStringLiteral("#C1"), QList<AttackSample>(5, AttackSample{3, 100, 90, 1, 10}));
    WarContext context;
    context.slotRecords[QStringLiteral("#C1")][1] = SlotRecord{5, 1};
    // The two sources disagree on purpose: the history would give {5, 5}, so {5, 1} shows that the
    // context wins a tie in the number of attacks.
    EXPECT_EQ(WarInsights::slotRecord(context, five, c1, 1), (SlotRecord{5, 1}));
    five[QStringLiteral("#C1")].append(AttackSample{0, 10, 90, 1, 10});
    // The sixth sample is not a triple, so the history now counts {6, 5}. The records replace one
    // another and are never added up, which would give {11, 6}.
    EXPECT_EQ(WarInsights::slotRecord(context, five, c1, 1), (SlotRecord{6, 5}));
    EXPECT_EQ(WarInsights::slotRecord(context, {}, c1, 1), (SlotRecord{5, 1}));
    EXPECT_EQ(WarInsights::slotRecord(context, {}, c1, 0), std::nullopt);
    EXPECT_DOUBLE_EQ((SlotRecord{5, 1}.rate()), 0.2);
    // An empty record must answer 0 without dividing by its zero attacks.
    EXPECT_EQ(SlotRecord{}.rate(), 0.0);
}

TEST(WarInsightBlocks, BoardsCountBestStarsPendingAttacksAndTheMostStarsStillToWin)
{
    using namespace war_insight_items_test;
    using insight_test::hit;
    // Hits on a tag that is not on the roster count as made but raise no base.
    LiveWar w = insight_test::freshWar();
    // The builder returns the changed war, so its result has to be assigned back for the second
    // hit to build on the first.
    w = hit(w, "#C1", "#ELSEWHERE", 3, 100);
    w = hit(w, "#C1", "#nowhere", 2, 80);
    Board b = Board::of(w.clan, w.opponent, 2);
    EXPECT_EQ(b.bestStars, (std::vector<qint64>{0, 0, 0, 0, 0}));
    // Five members with two attacks each make ten, less the two #C1 has used. The list has one
    // entry per attack left, not per member, which is why #C2 fills the first two places.
    ASSERT_EQ(b.pendingMembers.size(), 8);
    EXPECT_EQ(b.pendingMembers.first().tag, QStringLiteral("#C2"));
    EXPECT_EQ(b.pendingMembers[1].tag, QStringLiteral("#C2"));

    // Three bases at 3, 1 and 0 stars: two attacks can add 3 + 2, five attacks no more.
    LiveWarSide bases =
        engines_test::side(QStringLiteral("#B"), {engines_test::member(QStringLiteral("#B1")),
                                                  engines_test::member(QStringLiteral("#B2")),
                                                  engines_test::member(QStringLiteral("#B3"))});
    // The 7 stars must be read as 3, and "#b1" and "#B2 " must still find their bases despite case
    // and the trailing space.
    LiveWarSide attackers = engines_test::side(
        QStringLiteral("#A"),
        {engines_test::member(QStringLiteral("#A1"), {engines_test::attack(QStringLiteral("#b1"), 7, 100),
                                                      engines_test::attack(QStringLiteral("#B2 "), 1, 40)}),
         engines_test::member(QStringLiteral("#A2"))});
    b = Board::of(attackers, bases, 2);
    EXPECT_EQ(b.bestStars, (std::vector<qint64>{3, 1, 0}));
    EXPECT_EQ(b.stars(), 4);
    EXPECT_EQ(b.pendingMembers.size(), 2);
    // The bases lack 0, 2 and 3 stars. The gain takes the largest gaps first, one per pending
    // attack, so two attacks reach 3 + 2 = 5.
    EXPECT_EQ(b.maxGain(), 5);
    attackers.members.append(engines_test::member(QStringLiteral("#A3")));
    attackers.members[2].attacks.append(engines_test::attack(QStringLiteral("#B9"), 0, 0));
    // With three attacks per member, #A1 has one left, #A2 three and #A3 two. The attack of #A3
    // won nothing on an unknown tag, yet it is used up.
    EXPECT_EQ(Board::of(attackers, bases, 3).pendingMembers.size(), 1 + 3 + 2);
    // Six attacks meet two open bases, so the sum stops at 5: the base at 3 stars has nothing more
    // to give.
    EXPECT_EQ(Board::of(attackers, bases, 3).maxGain(), 5);
    EXPECT_EQ(Board::of(attackers, bases, 0).maxGain(), 0);
}

TEST(WarInsightBlocks, NumbersAreWrittenAsTheSentencesShowThem)
{
    using namespace war_insight_items_test;
    // Halves round up: 12.5 becomes 13, and 0.5 becomes 1 instead of vanishing to 0.
    EXPECT_EQ(forms::percent(0.125), QStringLiteral("13%"));
    EXPECT_EQ(forms::percent(0.005), QStringLiteral("1%"));
    EXPECT_EQ(forms::percent(0.6), QStringLiteral("60%"));
    EXPECT_EQ(forms::percent(1.0), QStringLiteral("100%"));
    EXPECT_EQ(forms::percent(0.0), QStringLiteral("0%"));
    // Scaled on the decimal digits: 0.145 × 100 is 14.4999… in binary.
    EXPECT_EQ(forms::percent(0.145), QStringLiteral("15%"));
    EXPECT_EQ(forms::percent(29.0 / 200.0), QStringLiteral("15%"));
    EXPECT_EQ(forms::percent(0.285), QStringLiteral("29%"));
    // Takes a number that is already a percentage, unlike percent(), which takes a share of 1;
    // mixing them up is wrong by a factor of 100.
    EXPECT_EQ(forms::percentValue(87.5), QStringLiteral("88%"));
    // Seconds are padded to two digits and minutes are not: 125 = 2 × 60 + 5 gives "2:05".
    EXPECT_EQ(forms::minutesSeconds(125), QStringLiteral("2:05"));
    EXPECT_EQ(forms::minutesSeconds(58), QStringLiteral("0:58"));
    EXPECT_EQ(forms::minutesSeconds(600), QStringLiteral("10:00"));
    for (const char *lang : {"pt", "en", "es"}) {
        // The separator is the text's own, whatever the current language.
        engine_test::ScopedLang scoped(lang);
        EXPECT_EQ(forms::oneDecimal(2.0),
                  InsightText(QStringLiteral("2,0"), QStringLiteral("2.0"), QStringLiteral("2,0")));
        // A sum, not a literal, so the value carries whatever error the addition leaves; it still
        // has to round as 0.55 does, up to 0.6.
        EXPECT_EQ(forms::oneDecimal(0.45 + 0.1),
                  InsightText(QStringLiteral("0,6"), QStringLiteral("0.6"), QStringLiteral("0,6")));
    }
    EXPECT_EQ(forms::record(7, 9),
              InsightText(QStringLiteral("7 de 9"), QStringLiteral("7 of 9"), QStringLiteral("7 de 9")));
    EXPECT_EQ(forms::stars(3), QStringLiteral("3★"));
}

TEST(WarInsightBlocks, ThePhraseChoiceIsFixedPerWarAndKeyAndSpreadsOverTheVariants)
{
    using namespace war_insight_items_test;
    LiveWar w = insight_test::freshWar();
    w.startTime = QDateTime(QDate(2026, 3, 14), QTime(18, 30), Qt::UTC);
    LiveWar later = w;
    // Nothing but the start time differs, so a changed index below can come from that alone.
    later.startTime = w.startTime->addDays(1);
    std::set<std::size_t> seen;
    int moved = 0;
    for (int i = 0; i < 200; ++i) {
        const QString key = QStringLiteral("swing|#C%1|1").arg(i);
        // A fresh PhraseChoice is built for each call, so equal answers prove that the index
        // depends on the war and the key and not on state kept between calls. Otherwise a sentence
        // could change its wording on a refresh.
        const std::size_t index = PhraseChoice::of(w).index(key, 4);
        EXPECT_EQ(PhraseChoice::of(w).index(key, 4), index);
        EXPECT_LT(index, 4u);
        seen.insert(index);
        moved += PhraseChoice::of(later).index(key, 4) != index ? 1 : 0;
    }
    EXPECT_EQ(seen.size(), 4u);
    // Some keys must move, not all of them: with four variants, two wars will often agree on an
    // index by chance.
    EXPECT_GT(moved, 0);
    EXPECT_EQ(PhraseChoice::of(w).index(QStringLiteral("h2h"), 1), 0u);
    // Without variants the index is still 0, so a caller with an empty list must not use it to
    // read an entry.
    EXPECT_EQ(PhraseChoice::of(w).index(QStringLiteral("h2h"), 0), 0u);
}

} // namespace war_insight_test
