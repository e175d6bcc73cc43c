/*
 * Reads small JSON records and compares the figures gathered in facts() with other ways of
 * reaching the same data: lookup by key, the text readers and the merge identity of the
 * repository. A text goes through factsRecord(), then facts() gives the values of the record
 * itself and one entry for each object in "players", and lineExtras() reads further members of
 * such an entry. The cases centre on input where two readers could disagree, such as duplicate
 * keys, numbers sent as text, overflowing sums and unusable tags.
 */
#include "core/json/json_read.h"
#include "data/models/raw_record.h"
#include "data/repositories/road_support.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace raw_record_facts_test {

namespace {

// ASSERT macros cannot be used in a function that returns a value, so a failed parse is recorded
// and an empty record returned. The test goes on, which is why several tests assert isValid()
// before they read further.
RawRecord factsRecord(const std::string &text)
{
    auto r = RawRecord::parse(text);
    EXPECT_TRUE(r.has_value()) << text;
    return r.value_or(RawRecord());
}

constexpr qint64 kMaxWhole = std::numeric_limits<qint64>::max();
constexpr qint64 kMinWhole = std::numeric_limits<qint64>::min();

} // namespace

TEST(RawRecordFacts, ADuplicateKeyReadsAsItsLastOccurrenceANullOneToo)
{
    // The duplicates run both ways: "attacks" goes from null to 2 and reads as 2, while "stars"
    // goes from 3 to null and loses its value.
    const RawRecord r =
        factsRecord(R"({"attacks":null,"attacks":2,"teamSize":null,"teamSize":15,)"
                    R"("endTime":null,"endTime":"2026-03-05T12:00:00Z","stars":3,"stars":null,)"
                    R"("players":[{"bestOpponentAttackStars":null,"bestOpponentAttackStars":3,)"
                    R"("tag":"#A","tag":"#B"}]})");
    ASSERT_TRUE(r.isValid());
    const RawRecord::Facts &f = r.facts();
    // As a lookup by key reads the same members.
    ASSERT_TRUE(r.member("attacks"));
    EXPECT_EQ(json::toInt(r.member("attacks")), 2);
    EXPECT_TRUE(f.self.hasAttacks);
    EXPECT_EQ(f.self.attacks, 2);
    EXPECT_EQ(json::toInt(r.member("teamSize")), 15);
    EXPECT_TRUE(f.hasTeamSize);
    EXPECT_EQ(f.teamSize, 15);
    EXPECT_TRUE(r.member("endTime"));
    EXPECT_TRUE(f.hasEnd);
    EXPECT_TRUE(f.endMs);
    // The last "stars" is null, which the lookup treats as no member, and the figure falls back to
    // 0 instead of keeping the earlier 3.
    EXPECT_FALSE(r.member("stars"));
    EXPECT_EQ(f.self.stars, 0);
    ASSERT_EQ(f.players.size(), 1u);
    EXPECT_EQ(f.players[0].bestStars, 3);
    // The sum runs over the player lines; here the single line gives 3.
    EXPECT_EQ(f.opponentStarsSum, 3);
    EXPECT_EQ(f.players[0].tag, "#B");
}

// A member sent twice with an empty first value, as a broken writer does: every reader sees the data.
TEST(RawRecordFacts, AnEmptyFirstValueOfADuplicatedKeyHidesNothing)
{
    const RawRecord r = factsRecord(R"({"clan":{},"clan":{"tag":"#2PQ8","stars":7},"players":[],)"
                                    R"("players":[{"tag":"#P","stars":3}],"warKey":null,"warKey":"K1"})");
    ASSERT_TRUE(r.isValid());
    EXPECT_EQ(json::readText(*r.member("clan"), "tag"), QStringLiteral("#2PQ8"));
    // Picking several keys in one pass must settle on the same occurrence as member(). The two
    // members are "tag" and "stars"; the first, empty object would give 0.
    EXPECT_EQ(json::pick<1>(r.object(), {"clan"})[0]->get_object().size(), 2u);
    ASSERT_EQ(r.facts().players.size(), 1u);
    EXPECT_EQ(r.facts().players[0].stars, 3);
    EXPECT_EQ(r.text("warKey"), QStringLiteral("K1"));
}

// The limit applies at each addition, not to the finished total. In the third case the largest
// value plus itself stays at the largest value, and the following -5 still counts, giving the
// maximum less 5. In the first case the text "3" counts as a number and the empty line adds
// nothing: 2 + 3 = 5.
TEST(RawRecordFacts, TheOpponentStarsSumStopsAtTheEndsOfTheRange)
{
    struct Case {
        const char *lines;
        qint64 sum;
    } cases[] = {
        {R"({"bestOpponentAttackStars":2},{"bestOpponentAttackStars":"3"},{})", 5},
        {R"({"bestOpponentAttackStars":9223372036854775807},{"bestOpponentAttackStars":1})", kMaxWhole},
        {R"({"bestOpponentAttackStars":9223372036854775807},{"bestOpponentAttackStars":9223372036854775807},)"
         R"({"bestOpponentAttackStars":-5})",
         kMaxWhole - 5},
        {R"({"bestOpponentAttackStars":-9223372036854775808},{"bestOpponentAttackStars":-1})", kMinWhole},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lines);
        const RawRecord r = factsRecord(std::string(R"({"players":[)") + c.lines + "]}");
        ASSERT_TRUE(r.isValid());
        EXPECT_EQ(r.facts().opponentStarsSum, c.sum);
    }
}

TEST(RawRecordFacts, TheMergeKeyIsTheIdentityTheRepositoryMergesClansBy)
{
    const char *cases[] = {
        R"({"clanTag":"#C","startTime":"20260301T100000","warKey":"K"})",
        R"({"clanTag":"#C","startTime":null,"warKey":"K"})",
        R"({"warKey":"K"})",
        R"({"clanTag":12,"startTime":3.0})",
        R"({"clanTag":"#Ç","startTime":"2026-03-01"})",
        R"({})",
        R"({"clanTag":"#.","startTime":"20260301T100000"})",
        R"({"clanTag":"../","warKey":"K"})",
    };
    for (const char *text : cases) {
        SCOPED_TRACE(text);
        const RawRecord r = factsRecord(text);
        // Both sides are computed, so the key in the facts and the one in the repository have to
        // change together; if they drifted apart, the same clan record could be merged under one
        // and missed under the other.
        EXPECT_EQ(QString::fromStdString(r.facts().mergeKey), road_support::mergeIdentity(r));
    }

    // The tag part is the normalised tag, and nothing of a junk tag.
    const std::pair<const char *, const char *> keys[] = {
        {R"({"clanTag":" #2pq8 ","startTime":"S"})", "#2PQ8_S"},
        {R"({"clanTag":"2PQ8","warKey":"K"})", "#2PQ8_K"},
        {R"({"clanTag":"#.","startTime":"S"})", "_S"},
        {R"({"clanTag":"../","startTime":"S"})", "_S"},
        {R"({"clanTag":"#2PQ8/../x","startTime":"S"})", "_S"},
    };
    for (const auto &[text, key] : keys) {
        SCOPED_TRACE(text);
        // The key is the tag, an underscore and the start time, or the war key when there is no
        // start. " #2pq8 " is trimmed and put in upper case, and "2PQ8" gains its "#". A tag with
        // unusable characters is dropped whole: "#2PQ8/../x" leaves "_S", not "#2PQ8_S".
        EXPECT_EQ(factsRecord(text).facts().mergeKey, key);
    }
}

TEST(RawRecordFacts, RowReadingsAreTheMembersOfEachLineAndOfTheRecord)
{
    const RawRecord r = factsRecord(
        R"({"warKey":"W","opponentName":null,"opponentClanName":"Foes","clanName":"Us","state":"ended",)"
        R"("players":[{"tag":"#A","name":"Ann","army":"Hybrid","bestOpponentAttackDuration":"140",)"
        R"("opponentTag":"#F","attackDetails":[{"clanOrder":1}]},7,{"tag":"#B","warKey":"W2"}]})");
    const RawRecord::Facts &f = r.facts();
    EXPECT_EQ(json::toText(f.selfExtras.warKey), QStringLiteral("W"));
    // "opponentName" is null here, so the value comes from "opponentClanName".
    EXPECT_EQ(json::toText(f.selfExtras.opponentName), QStringLiteral("Foes"));
    EXPECT_EQ(json::toText(f.selfExtras.clanName), QStringLiteral("Us"));
    EXPECT_EQ(json::toText(f.selfExtras.state), QStringLiteral("ended"));
    // The bare 7 between the two objects gets no entry, so index 1 is the line of "#B".
    ASSERT_EQ(f.players.size(), 2u);
    const RawLineExtras first = RawRecord::lineExtras(f.players[0]);
    const RawLineExtras second = RawRecord::lineExtras(f.players[1]);
    EXPECT_EQ(json::toText(first.name), QStringLiteral("Ann"));
    EXPECT_EQ(json::toText(first.army), QStringLiteral("Hybrid"));
    // The duration was sent as text and is read as a number.
    EXPECT_EQ(first.defenseDuration, 140);
    EXPECT_EQ(json::toText(first.opponentTag), QStringLiteral("#F"));
    EXPECT_TRUE(json::isArray(first.attackDetails));
    // A line without its own war key does not inherit the "W" of the record; a caller who wants
    // that has to fall back itself.
    EXPECT_FALSE(first.warKey);
    EXPECT_EQ(json::toText(second.warKey), QStringLiteral("W2"));
    EXPECT_FALSE(second.name);
}

// Tag numbers stand for the trimmed text reading of "tag": the same reading, in any record, gives the
// same number, another reading another one, and a line without a tag has none.
TEST(RawRecordFacts, LinesWithTheSameTagReadingShareTheirTagNumber)
{
    const RawRecord first = factsRecord(
        R"({"tag":"#NUM1","players":[{"tag":"#NUM1"},{"tag":" #NUM1 "},{"tag":"#num1"},{"tag":12345},)"
        R"({"tag":""},{"tag":"  "},{"name":"no tag"},{"tag":null},{"tag":"#NUM2"}]})");
    const RawRecord second = factsRecord(R"({"players":[{"tag":"12345"},{"tag":"#NUM2"},{"tag":"#NUM3"}]})");
    const auto &a = first.facts().players;
    const auto &b = second.facts().players;
    // Lines without a usable tag keep their entry, so the positions used below match the order in
    // the text.
    ASSERT_EQ(a.size(), 9u);
    ASSERT_EQ(b.size(), 3u);
    const struct {
        const char *name;
        quint32 left, right;
        bool same;
    } cases[] = {
        {"blanks around", a[0].tagId, a[1].tagId, true},
        {"the record itself", first.facts().self.tagId, a[0].tagId, true},
        {"another case", a[0].tagId, a[2].tagId, false},
        {"a number and its text, across records", a[3].tagId, b[0].tagId, true},
        {"one tag across records", a[8].tagId, b[1].tagId, true},
        {"two new tags", b[1].tagId, b[2].tagId, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Zero is reserved for a line without a tag, so two lines that both lack one must not pass
        // as equal here.
        EXPECT_NE(c.left, 0u);
        EXPECT_NE(c.right, 0u);
        EXPECT_EQ(c.left == c.right, c.same);
    }
    // These four lines have an empty tag, blanks, no "tag" member and a null.
    for (size_t i = 4; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(a[i].tagId, 0u);
    }
    // The numbers travel with the figures the aggregation reads.
    ASSERT_EQ(first.facts().tagIds.size(), a.size());
    // Index i means the same line in players, tagIds and figures. The sizes are asserted first
    // because the loop indexes all three lists.
    ASSERT_EQ(first.facts().figures.size(), a.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(first.facts().tagIds[i], a[i].tagId);
        EXPECT_EQ(first.facts().figures[i].tagId, a[i].tagId);
    }
}

} // namespace raw_record_facts_test
