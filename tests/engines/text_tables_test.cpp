// The three-language text tables of the engines and the fill function over them.

#include "data/engines/attack_order.h"
#include "data/engines/player_coaching_rules.h"
#include "data/engines/player_patterns.h"
#include "data/engines/text_fill.h"
#include "data/engines/war_insights.h"

#include "engine_builders.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace text_tables_test {

namespace {

using engine_test::ScopedLang;

// The span views rows it does not own, so what texts() returns has to outlive the table. name
// tells failures of different tables apart.
struct Table {
    const char *name;
    std::span<const KeyedText> rows;
};

std::vector<Table> allTables()
{
    return {{"player patterns", player_patterns::PlayerPatterns::texts()},
            {"coaching rules", player_patterns::coaching::texts()},
            {"attack order", AttackOrder::texts()},
            {"live commentary", win_predictor::WarInsights::liveTexts()},
            {"pre-war commentary", win_predictor::WarInsights::preWarTexts()},
            {"standing commentary", win_predictor::WarInsights::standingTexts()}};
}

} // namespace

TEST(EngineTextTables, EveryTripleHasTheSamePlaceholdersInTheThreeLanguagesAndFillsCompletely)
{
    for (const Table &table : allTables()) {
        ASSERT_FALSE(table.rows.empty()) << table.name;
        // A new set for each table: a key may recur in another table but not within one.
        std::set<std::string_view> keys;
        for (const KeyedText &row : table.rows) {
            SCOPED_TRACE(std::string(table.name) + " / " + std::string(row.key));
            EXPECT_TRUE(keys.insert(row.key).second) << "key used twice";
            // ASSERT ends the whole test at a null text, because the comparisons and
            // placeholders() below would read through the pointer.
            ASSERT_NE(row.text.pt, nullptr);
            ASSERT_NE(row.text.en, nullptr);
            ASSERT_NE(row.text.es, nullptr);
            EXPECT_STRNE(row.text.pt, "");
            EXPECT_STRNE(row.text.en, "");
            EXPECT_STRNE(row.text.es, "");
            // placeholders() gives the names sorted and without repeats, so the languages may
            // order or repeat them differently and still compare equal.
            const auto names = text_fill::placeholders(row.text.pt);
            EXPECT_EQ(text_fill::placeholders(row.text.en), names);
            EXPECT_EQ(text_fill::placeholders(row.text.es), names);

            // Every brace of a template belongs to a placeholder, so a filled text has none left.
            for (const char *lang : {"pt", "en", "es"}) {
                ScopedLang scoped(lang);
                QString out = L10n::tr(row.text.pt, row.text.en, row.text.es);
                // The filler has no brace, so filling one name after another cannot create a new
                // placeholder. A malformed one such as "{ a}" is not among the names, survives
                // this loop and is caught by the brace checks.
                for (const std::string &name : names)
                    out = text_fill::fillText(out, {{name, QStringLiteral("x")}});
                EXPECT_FALSE(out.contains(QLatin1Char('{'))) << lang << ": " << out.toStdString();
                EXPECT_FALSE(out.contains(QLatin1Char('}'))) << lang << ": " << out.toStdString();
            }
        }
    }
}

TEST(EngineTextFill, InsertsValuesOnceAndLeavesUnknownNamesAndStrayBraces)
{
    const TextTriple t{"{a} e {b} {a}", "{a} and {b} {a}", "{a} y {b} {a}"};
    {
        // The template is filled in one pass, so the braces that come in with the value of a stay
        // as text. Replacing a first and b afterwards would give "2 and 2 2".
        ScopedLang lang("en");
        // A value that looks like a placeholder is not filled again.
        EXPECT_EQ(text_fill::fill(t, {{"a", QStringLiteral("{b}")}, {"b", QStringLiteral("2")}}),
                  QStringLiteral("{b} and 2 {b}"));
        EXPECT_EQ(text_fill::fill(t, {{"a", QStringLiteral("1")}}), QStringLiteral("1 and {b} 1"));
    }
    {
        ScopedLang lang("es");
        EXPECT_EQ(text_fill::fill(t, {{"a", QStringLiteral("1")}, {"b", QStringLiteral("2")}}),
                  QStringLiteral("1 y 2 1"));
    }
    {
        ScopedLang lang("pt");
        EXPECT_EQ(text_fill::fill(t, {{"a", QStringLiteral("1")}, {"b", QStringLiteral("2")}}),
                  QStringLiteral("1 e 2 1"));
    }
    // A name must follow the opening brace directly, contain no space and be closed by a brace.
    // Anything else stays as written, even with a value for a at hand.
    EXPECT_EQ(text_fill::fillText(QStringLiteral("{ a} {} {a b} {a"), {{"a", QStringLiteral("1")}}),
              QStringLiteral("{ a} {} {a b} {a"));
    EXPECT_EQ(text_fill::placeholders("{b} {a} {b} { c} {}"), (std::vector<std::string>{"a", "b"}));
}

TEST(EngineTextFill, AttackOrderTipsFollowTheRoleAndTheLanguage)
{
    ScopedLang lang("en");
    EXPECT_TRUE(AttackOrder::tipForRole(OrderRole::opener).startsWith(QStringLiteral("As the opener")));
    EXPECT_TRUE(AttackOrder::tipForRole(OrderRole::closer).startsWith(QStringLiteral("As the closer")));
    EXPECT_TRUE(AttackOrder::tipForRole(OrderRole::middle).startsWith(QStringLiteral("In the middle")));
    // The second language takes over while the first object is still alive, so the tip has to be
    // chosen at the call and not kept from an earlier one.
    ScopedLang es("es");
    EXPECT_TRUE(AttackOrder::tipForRole(OrderRole::closer).startsWith(QStringLiteral("Cerrando")));
}

} // namespace text_tables_test
