/*
 * Runs tables of small JSON texts through the tolerant readers and the ordered writer and compares
 * exact results. The reader tables wrap a value as {"v":...}, parse it with doc() and look it up
 * by key, so a table row is a bare JSON value plus what a caller should get. Null and missing
 * members are expected to behave alike throughout. The writer test goes the other way: it builds
 * text, compares it character by character and parses it again.
 */
#include "core/json/json_read.h"
#include "core/json/json_write.h"

#include <gtest/gtest.h>

#include <limits>

namespace json_read_test {

using namespace json;

namespace {

// Uses EXPECT rather than ASSERT because ASSERT needs a void function; a text that fails to parse
// marks the test failed and goes on with an empty Document.
Document doc(std::string_view text)
{
    auto d = Document::parse(text);
    EXPECT_TRUE(d.has_value()) << text;
    return d.value_or(Document());
}

} // namespace

TEST(JsonRead, WholeNumbersFollowTheTolerantRules)
{
    // Fractions are cut toward zero (12.9 gives 12, -12.9 gives -12). Numbers beyond qint64 give 0
    // instead of the nearest limit, yet the largest qint64 written as text comes back exact, which
    // a detour through double would lose.
    struct Case {
        const char *json;
        qint64 expected;
    } cases[] = {
        {"12", 12},
        {"-7", -7},
        {"12.9", 12},
        {"-12.9", -12},
        {"\"42\"", 42},
        {"\" -5 \"", -5},
        {"\"+8\"", 8},
        {"\"12.5\"", 12},
        {"\" +3.9 \"", 3},
        {"\"-2.5\"", -2},
        {"{\"value\":3}", 0},
        {"\"\"", 0},
        {"null", 0},
        {"true", 0},
        {"[1]", 0},
        {"1e300", 0},
        {"\"abc\"", 0},
        {"\"--1\"", 0},
        {"18446744073709551615", 0},
        {"\"9223372036854775807\"", std::numeric_limits<qint64>::max()},
        {"\"9223372036854775808\"", 0},
    };
    for (const auto &c : cases) {
        const Document d = doc(std::string("{\"v\":") + c.json + "}");
        EXPECT_EQ(readInt(d.root(), "v"), c.expected) << c.json;
    }
    // A missing key and a root that is an array both read as 0.
    EXPECT_EQ(readInt(doc("{}").root(), "v"), 0);
    EXPECT_EQ(readInt(doc("[]").root(), "v"), 0);
}

TEST(JsonRead, RealsAndTexts)
{
    struct Case {
        const char *json;
        double real;
        // The text keeps the written form, so 3.0 stays "3.0" and blanks inside a string survive,
        // while the real read from the same string ignores them.
        const char *text;
    } cases[] = {
        {"2.5", 2.5, "2.5"},
        {"3", 3, "3"},
        {"3.0", 3, "3.0"},
        {"\" 1.5e2 \"", 150, " 1.5e2 "},
        {"\"NaN\"", 0, "NaN"},
        {"\"Infinity\"", 0, "Infinity"},
        {"\"x\"", 0, "x"},
        {"true", 0, "true"},
        {"\"-0.25\"", -0.25, "-0.25"},
    };
    for (const auto &c : cases) {
        const Document d = doc(std::string("{\"v\":") + c.json + "}");
        EXPECT_DOUBLE_EQ(readReal(d.root(), "v"), c.real) << c.json;
        EXPECT_EQ(readText(d.root(), "v", QStringLiteral("def")), QString::fromUtf8(c.text)) << c.json;
    }
    const Document d = doc(R"({"a":null,"b":"B"})");
    EXPECT_EQ(readText(d.root(), "a", QStringLiteral("def")), QStringLiteral("def"));
    EXPECT_EQ(readText(d.root(), "missing", QStringLiteral("def")), QStringLiteral("def"));
    // With several keys the first one holding a non-null value wins: "a" is null here, so the
    // lookup moves on to "b".
    EXPECT_EQ(toText(member(d.root(), {"a", "b"})), QStringLiteral("B"));
    EXPECT_EQ(toText(member(d.root(), {"b", "a"})), QStringLiteral("B"));
}

TEST(JsonRead, ArraysSkipNonObjectsAndRawTextKeepsOrder)
{
    const Document d = doc(R"({"players":[{"z":1,"a":2.0},3,"x",null,{"b":[]}]})");
    const auto players = objects(member(d.root(), "players"));
    // Five entries go in and two are objects; the ASSERT guards the indexing below.
    ASSERT_EQ(players.size(), 2u);
    // Key order and the "2.0" survive because the text is not rebuilt from parsed values.
    EXPECT_EQ(compact(players[0]), R"({"z":1,"a":2.0})");
    EXPECT_TRUE(objects(member(d.root(), "none")).empty());
}

TEST(JsonRead, PickReadsEachKeyAsAMemberLookupDoes)
{
    // The last occurrence of a key wins, a null one included.
    struct Case {
        const char *json;
        const char *a; // compact value, or nullptr for absent
        const char *b;
    } cases[] = {
        {R"({"a":1,"b":"x"})", "1", R"("x")"},
        {R"({"a":null,"a":1})", "1", nullptr},
        {R"({"a":1,"a":null})", nullptr, nullptr},
        {R"({"a":1,"a":null,"a":2})", "2", nullptr},
        {R"({"b":2,"a":null,"b":null,"a":3})", "3", nullptr},
        {R"({"a":[],"b":{},"a":0})", "0", "{}"},
        {R"([{"a":1}])", nullptr, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        const Document d = doc(c.json);
        const auto picked = pick<2>(d.root(), {"a", "b"});
        const char *const expected[] = {c.a, c.b};
        const char *const keys[] = {"a", "b"};
        for (int i = 0; i < 2; ++i) {
            const Value looked = member(d.root(), keys[i]);
            // ASSERT stops the test here, since the comparisons below dereference both values.
            ASSERT_EQ(picked[i].has_value(), expected[i] != nullptr) << keys[i];
            ASSERT_EQ(looked.has_value(), expected[i] != nullptr) << keys[i];
            if (expected[i]) {
                EXPECT_EQ(compact(*picked[i]), expected[i]);
                EXPECT_EQ(compact(*looked), expected[i]);
            }
        }
    }
}

TEST(JsonWrite, OrderedWriterKeepsKeyOrderAndRealNumbers)
{
    Ordered head;
    head["lastSyncTo"] = "2026-12-01";
    head["savedAt"] = "2026-12-15T10:00:00.000";
    head["fullHistory"] = true;
    head["ratio"] = 3.0;
    // The records go in as ready JSON text, so "z" stays ahead of "a" in the first one.
    const std::string text = withRawArray(head, "records", {R"({"warKey":"A1","z":1,"a":2})", "{}"});
    EXPECT_EQ(text, R"({"lastSyncTo":"2026-12-01","savedAt":"2026-12-15T10:00:00.000","fullHistory":true,)"
                    R"("ratio":3.0,"records":[{"warKey":"A1","z":1,"a":2},{}]})");
    // Holds because the head is written before the array: "savedAt" starts at offset 28. A missing
    // key fails too, as npos is larger than 240.
    EXPECT_LT(text.find("savedAt"), 240u);
    ASSERT_TRUE(Document::parse(text).has_value());
    // An empty head must not leave a comma before the array.
    EXPECT_EQ(withRawArray(Ordered::object(), "records", {}), R"({"records":[]})");
}

} // namespace json_read_test
