// The tactical words and numbers: whole percents of fractions, clock texts, sample sizes and the
// sentences of the findings in the three languages, also on a worker thread with its own language.

#include "core/l10n.h"
#include "data/engines/tactical_text.h"

#include <gtest/gtest.h>

#include <thread>

namespace tactical_text_test {

namespace {

using namespace tactical_insights;
using tactical_text::clock;
using tactical_text::pct;

// Checks the texts built in tactical_text by comparing them with exact expected strings, mostly
// through tables of input and result. Two small builders assemble the statistics and findings, and
// the tests pass these to the sentence function after choosing a language, because the language is
// not an argument but state that L10n holds for the running thread. Tests that switch it therefore
// rely on the fixture to put Portuguese back afterwards. The last test shows that a second thread
// can hold another language at the same time.
class TacticalTextTest : public ::testing::Test {
protected:
    // Runs after each test, also when an ASSERT has ended it early, so a language left at "en" or
    // "es" does not carry over into the next test of the same process.
    void TearDown() override { L10n::setLang(QStringLiteral("pt")); }
};

// The near triples default to 0 because only the nearTriples finding reads a value set here; the
// order is attacks first, then triples, so stat(7, 5) reads as 5 of 7.
TacticStat stat(qint64 attacks, qint64 triples, qint64 nearTriples = 0)
{
    TacticStat s;
    s.attacks = attacks;
    s.triples = triples;
    s.nearTriples = nearTriples;
    return s;
}

// Leaves player, otherPlayer and otherStat at their defaults; a playerSpread finding needs the
// caller to fill them in. The strings are taken by value and moved, so a literal is converted once
// and not copied again.
TacticalFinding finding(FindingKind kind, TacticStat s, double baseline, QString army = {}, QString base = {})
{
    TacticalFinding f;
    f.kind = kind;
    f.stat = s;
    f.baseline = baseline;
    f.army = std::move(army);
    f.base = std::move(base);
    return f;
}

TEST_F(TacticalTextTest, PercentsAlwaysMultiplyAndRoundHalvesAway)
{
    // The fraction is multiplied by 100 and never capped, so 1.5 gives 150%. Halves go away from
    // zero on both sides: 0.005 is 0.5 and gives 1%, -0.005 gives -1%, while 0.0049 is 0.49 and
    // falls to 0%.
    const std::pair<double, const char *> cases[] = {{0, "0%"},      {2.0 / 3, "67%"}, {1, "100%"}, {1.5, "150%"},
                                                     {0.005, "1%"},  {0.0049, "0%"},   {-0.005, "-1%"}};
    for (const auto &[value, text] : cases)
        EXPECT_EQ(pct(value), QString::fromLatin1(text)) << value;
}

TEST_F(TacticalTextTest, ClockRoundsThenSplitsMinutesWithoutPadding)
{
    // Rounding has to come before the split: 59.6 becomes 60 and then 1:00, where splitting first
    // would end in 0:60. In the same way 119.5 becomes 120 and 2:00. Minutes run on past an hour,
    // so 3600 is 60:00, and only the seconds are padded, as in 0:09.
    const std::pair<double, const char *> cases[] = {
        {75.4, "1:15"}, {59.6, "1:00"}, {0, "0:00"}, {119.5, "2:00"}, {3600, "60:00"}, {9.4, "0:09"}};
    for (const auto &[value, text] : cases)
        EXPECT_EQ(clock(value), QString::fromLatin1(text)) << value;
}

TEST_F(TacticalTextTest, SampleSizesAndTheirLabels)
{
    // The pairs sit on both sides of each limit: 4 is still low and 5 is medium, 11 is still
    // medium and 12 is high. No attacks at all counts as low.
    const std::pair<qint64, SampleConfidence> cases[] = {{0, SampleConfidence::low},     {4, SampleConfidence::low},
                                                         {5, SampleConfidence::medium},  {11, SampleConfidence::medium},
                                                         {12, SampleConfidence::high}};
    for (const auto &[n, level] : cases)
        EXPECT_EQ(tactical_text::confidenceOf(n), level) << n;
    const struct {
        const char *lang;
        const char *high, *medium, *low;
    } labels[] = {{"en", "good sample", "medium sample", "small sample"},
                  {"pt", "amostra boa", "amostra média", "amostra pequena"},
                  {"es", "muestra buena", "muestra media", "muestra pequeña"}};
    for (const auto &l : labels) {
        // The label function takes only the level, so the language must be set before the three
        // calls. The expected texts go through fromUtf8 because "média" and "pequeña" are not
        // plain ASCII.
        L10n::setLang(QString::fromLatin1(l.lang));
        EXPECT_EQ(tactical_text::tacticalConfidenceLabel(SampleConfidence::high), QString::fromUtf8(l.high));
        EXPECT_EQ(tactical_text::tacticalConfidenceLabel(SampleConfidence::medium), QString::fromUtf8(l.medium));
        EXPECT_EQ(tactical_text::tacticalConfidenceLabel(SampleConfidence::low), QString::fromUtf8(l.low));
    }
}

TEST_F(TacticalTextTest, FindingSentencesInThreeLanguages)
{
    // The only finding with two people, so it is built apart from the table: 9 of 12 gives 75% and
    // 1 of 8 is 12.5%, rounded to 13%. The baseline of 0.4 appears in neither expected sentence.
    TacticalFinding spread = finding(FindingKind::playerSpread, stat(12, 9), 0.4);
    spread.player = QStringLiteral("Ana");
    spread.otherPlayer = QStringLiteral("Bo");
    spread.otherStat = stat(8, 1);
    // Each kind reads different fields. The combos turn slugs into names, "super-bowler" into
    // "Super Bowler". The nearTriples sentence uses 3 of 10 and leaves the 2 triples out. The
    // coverage sentence takes its 30% from the baseline and its 6 from the attacks, so there the
    // baseline is a share of attacks and not an average.
    const struct {
        const char *lang;
        TacticalFinding finding;
        const char *text;
    } cases[] = {
        {"en", finding(FindingKind::bestCombo, stat(7, 5), 0.4, "super-bowler", "ant-3"),
         "Super Bowler vs Ant 3: 5 of 7 attacks for 3★ (71%), above the 40% average."},
        {"pt", finding(FindingKind::bestCombo, stat(7, 5), 0.4, "super-bowler", "ant-3"),
         "Super Bowler contra Ant 3: 5 de 7 ataques em 3★ (71%), acima dos 40% da média."},
        {"es", finding(FindingKind::bestCombo, stat(7, 5), 0.4, "super-bowler", "ant-3"),
         "Super Bowler contra Ant 3: 5 de 7 ataques en 3★ (71%), por encima del 40% de media."},
        {"en", finding(FindingKind::worstCombo, stat(6, 0), 0.5, "lalo", "box"),
         "Lalo vs Box: only 0 of 6 for 3★ (0%), below the 50% average. Worth trying another army."},
        {"pt", finding(FindingKind::worstCombo, stat(6, 0), 0.5, "lalo", "box"),
         "Lalo contra Box: só 0 de 6 em 3★ (0%), abaixo dos 50% da média. Vale testar outro exército."},
        {"en", finding(FindingKind::armyStrong, stat(10, 8), 0.4, "mass-dragons"),
         "Mass Dragons converts 80% to 3★ (10 attacks), well above the 40% average."},
        {"es", finding(FindingKind::armyWeak, stat(10, 2), 0.5, "lalo"),
         "Lalo convierte solo 20% en 3★ (10 ataques), muy por debajo del 50% de media."},
        {"pt", finding(FindingKind::armyWeak, stat(10, 2), 0.5, "lalo"),
         "Lalo converte só 20% em 3★ (10 ataques), bem abaixo dos 50% da média."},
        {"en", finding(FindingKind::baseHard, stat(8, 1), 0.45, {}, "box"),
         "The Box layout stalls the clan: 13% 3★ in 8 attacks, vs 45% on average."},
        {"pt", finding(FindingKind::baseHard, stat(8, 1), 0.45, {}, "box"),
         "O layout Box trava o clã: 13% de 3★ em 8 ataques, contra 45% na média."},
        {"en", spread, "Ana converts 75% to 3★ (12 attacks); Bo converts 13% (8)."},
        {"es", spread, "Ana convierte 75% en 3★ (12 ataques); Bo convierte 13% (8)."},
        {"en", finding(FindingKind::nearTriples, stat(10, 2, 3), 0.2),
         "3 of 10 attacks (30%) ended at 2★ with 90%+ destruction: one step from 3★."},
        {"pt", finding(FindingKind::nearTriples, stat(10, 2, 3), 0.2),
         "3 de 10 ataques (30%) terminaram em 2★ com 90%+ de destruição: ficaram a um passo do 3★."},
        {"en", finding(FindingKind::coverage, stat(6, 0), 0.3),
         "30% of attacks have no army or layout set (6). The analysis uses only the classified ones."},
        {"es", finding(FindingKind::coverage, stat(6, 0), 0.3),
         "30% de los ataques no tienen ejército o diseño (6). Los análisis usan solo los clasificados."},
    };
    for (const auto &c : cases) {
        // Set for every row, since neighbouring rows differ in language and the finding itself
        // carries none.
        L10n::setLang(QString::fromLatin1(c.lang));
        EXPECT_EQ(tactical_text::tacticalFindingText(c.finding), QString::fromUtf8(c.text)) << c.lang << " " << c.text;
    }
}

TEST_F(TacticalTextTest, EmptySlugsAndMissingOtherStatGiveNoNames)
{
    L10n::setLang(QStringLiteral("en"));
    // With no attacks the rate must come out as 0% and not as a division by zero. The empty army
    // slug gives an empty name, which is why the expected sentence starts with a space.
    EXPECT_EQ(tactical_text::tacticalFindingText(finding(FindingKind::armyStrong, stat(0, 0), 0)),
              QStringLiteral(" converts 0% to 3★ (0 attacks), well above the 0% average."));
    // otherStat is deliberately not set, so B is described by a default statistic: 0 attacks and
    // 0%. A has 4 of 4, which gives 100%.
    TacticalFinding spread = finding(FindingKind::playerSpread, stat(4, 4), 0);
    spread.player = QStringLiteral("A");
    spread.otherPlayer = QStringLiteral("B");
    EXPECT_EQ(tactical_text::tacticalFindingText(spread),
              QStringLiteral("A converts 100% to 3★ (4 attacks); B converts 0% (0)."));
}

// A worker builds its sentences in its own language; the event loop's stays as it was.
TEST_F(TacticalTextTest, AWorkerLanguageLeavesTheEventLoopLanguageAlone)
{
    L10n::setLang(QStringLiteral("pt"));
    const TacticalFinding f = finding(FindingKind::armyWeak, stat(10, 2), 0.5, "lalo");
    QString spanish;
    // The finding is captured by copy, so the worker shares no strings object with the test; only
    // the result goes back by reference, and it has to outlive the thread.
    std::thread worker([f, &spanish] {
        L10n::setLang(QStringLiteral("es"));
        spanish = tactical_text::tacticalFindingText(f);
    });
    // The join must come before the result is read: it ends the worker's write to the string, and
    // a std::thread destroyed while still joinable would terminate the program.
    worker.join();
    EXPECT_EQ(spanish, QStringLiteral("Lalo convierte solo 20% en 3★ (10 ataques), muy por debajo del 50% de media."));
    // Checks the stored language and then, below, a sentence built from it, so a text that took
    // its language from somewhere else would also be noticed.
    EXPECT_EQ(L10n::lang(), QStringLiteral("pt"));
    EXPECT_EQ(tactical_text::tacticalFindingText(f),
              QStringLiteral("Lalo converte só 20% em 3★ (10 ataques), bem abaixo dos 50% da média."));
}

} // namespace

} // namespace tactical_text_test
