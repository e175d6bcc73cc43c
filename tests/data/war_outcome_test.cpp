/*
 * Checks how war_outcome reads a result text, or a whole war, as an Outcome under a set of Rules,
 * and how an Outcome is written back as text. Tables pair an input with its rules and the expected
 * outcome, and a loop reads each row. The rules choose whether to trim, whether TIE is a draw,
 * what an unrecognised text becomes and which wars are pending. Pending depends on the war, so the
 * reading of a bare text does not give it.
 */
#include "data/models/war_outcome.h"

#include "data/models/recent_clan_war.h"

#include <gtest/gtest.h>

#include <QString>

#include <vector>

namespace war_outcome_test {
namespace {

using war_outcome::Outcome;
using war_outcome::Pending;
using war_outcome::Rules;

// One reading: the text, the rules and what they read it as.
struct Case {
    const char *text;
    Rules rules;
    Outcome expected;
};

// Sets the fields by name, so the tables do not depend on the order in which Rules declares them.
Rules rules(bool trim, bool tie, Outcome unknown, Pending pending = Pending::never)
{
    Rules r;
    r.trim = trim;
    r.tie = tie;
    r.unknown = unknown;
    r.pending = pending;
    return r;
}

// The rows below need the defaults to trim, to take TIE as a draw, to keep unknown as unknown and
// to call nothing pending. The other constants change one or two of these.
const Rules kDefault{};
const Rules kNoTrim = rules(false, true, Outcome::unknown);
const Rules kNoTie = rules(true, false, Outcome::unknown);
const Rules kUnknownIsDraw = rules(true, true, Outcome::draw);
const Rules kNoTrimUnknownIsDraw = rules(false, true, Outcome::draw);

// The unknown rule also catches texts that another rule turns away: an untrimmed " win " or a TIE
// that is not accepted becomes a draw when unknown is set to draw.
TEST(WarOutcomeTest, EachRuleReadsTheTextsOfItsTable)
{
    const std::vector<Case> cases = {
        // Case is folded always; LOSE and LOSS are both a loss.
        {"WIN", kDefault, Outcome::win},
        {"win", kDefault, Outcome::win},
        {"Loss", kDefault, Outcome::loss},
        {"lose", kDefault, Outcome::loss},
        {"DRAW", kDefault, Outcome::draw},
        // trim
        {"  win\n", kDefault, Outcome::win},
        {" win ", kNoTrim, Outcome::unknown},
        {" win ", kNoTrimUnknownIsDraw, Outcome::draw},
        // tie
        {"tie", kDefault, Outcome::draw},
        {"TIE", kNoTie, Outcome::unknown},
        {"TIE", rules(true, false, Outcome::draw), Outcome::draw},
        {"DRAW", kNoTie, Outcome::draw},
        // unknown
        {"", kDefault, Outcome::unknown},
        {"WAITING", kDefault, Outcome::unknown},
        {"VICTORY", kDefault, Outcome::unknown},
        {"", kUnknownIsDraw, Outcome::draw},
        {"WAITING", kUnknownIsDraw, Outcome::draw},
        // A text alone is never pending.
        {"WAITING", rules(true, true, Outcome::unknown, Pending::unfinished), Outcome::unknown},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(war_outcome::read(QString::fromUtf8(c.text), c.rules), c.expected)
            << '"' << c.text << "\" trim " << c.rules.trim << " tie " << c.rules.tie;
    }
}

RecentClanWar warWith(const char *state, const char *result)
{
    RecentClanWar war;
    war.state = QString::fromUtf8(state);
    war.result = QString::fromUtf8(result);
    return war;
}

// waitingResult makes only a WAITING result pending, so a running war is still unknown under it.
// unfinished adds wars in battle or preparation, yet an ended war with a real result, such as
// LOSE, is read as usual.
TEST(WarOutcomeTest, ThePendingRuleNamesTheWarsThatWaitWhateverTheirText)
{
    struct WarCase {
        const char *state;
        const char *result;
        Pending pending;
        Outcome expected;
    };
    const std::vector<WarCase> cases = {
        {"warEnded", "WIN", Pending::never, Outcome::win},
        {"warEnded", "WAITING", Pending::never, Outcome::unknown},
        {"warEnded", "WAITING", Pending::waitingResult, Outcome::pending},
        {"warEnded", " waiting ", Pending::waitingResult, Outcome::pending},
        {"inWar", "IN_WAR", Pending::waitingResult, Outcome::unknown},
        {"inWar", "IN_WAR", Pending::unfinished, Outcome::pending},
        {"preparation", "PREPARATION", Pending::unfinished, Outcome::pending},
        {"warEnded", "WAITING", Pending::unfinished, Outcome::pending},
        {"warEnded", "LOSE", Pending::unfinished, Outcome::loss},
    };
    for (const WarCase &c : cases) {
        EXPECT_EQ(war_outcome::read(warWith(c.state, c.result), rules(true, true, Outcome::unknown, c.pending)), c.expected)
            << c.state << " / " << c.result;
    }
}

// Pending and unknown both give an empty text, so the text cannot tell them apart. That is why
// only win, loss and draw are read back below.
TEST(WarOutcomeTest, TheTextOfAnOutcomeIsTheServicesSpelling)
{
    EXPECT_EQ(war_outcome::text(Outcome::win), QStringLiteral("WIN"));
    EXPECT_EQ(war_outcome::text(Outcome::loss), QStringLiteral("LOSS"));
    EXPECT_EQ(war_outcome::text(Outcome::draw), QStringLiteral("DRAW"));
    EXPECT_TRUE(war_outcome::text(Outcome::pending).isEmpty());
    EXPECT_TRUE(war_outcome::text(Outcome::unknown).isEmpty());
    // What a reading gives back reads the same again.
    for (const Outcome o : {Outcome::win, Outcome::loss, Outcome::draw})
        EXPECT_EQ(war_outcome::read(war_outcome::text(o)), o);
}

} // namespace
} // namespace war_outcome_test
