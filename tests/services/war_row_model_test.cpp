/*
 * Checks how war records turn into list rows: the outcome, the star tone, the score, the whole
 * row, the overflow menu and the text of an empty list. Records come from small builders, are
 * wrapped in a WarLine and passed to the war_rows functions together with a live view and options,
 * and the results are compared with tables of expected values. Texts depend on the process-wide
 * language, so the fixture sets English before a test and puts Portuguese back after it.
 */
#include "services/hub/war_row_model.h"

#include "core/format.h"
#include "core/l10n.h"
#include "data/models/live_war.h"

#include <gtest/gtest.h>

namespace war_row_model_test {

const QString kClan = QStringLiteral("#2PQ8");
const QString kOpponent = QStringLiteral("#9OYL"); // O stays in the record; keys read it as 0

// Result and state are set independently, so clanWar("WIN") is an ended war, while a war in
// progress needs both arguments. The 28-25 score belongs to the record alone; tests that add live
// data use other numbers, which shows where a score came from.
RecentClanWar clanWar(const char *result, const char *state = "warEnded")
{
    RecentClanWar w;
    w.warKey = QStringLiteral("2PQ81741974400000");
    w.date = QDateTime(QDate(2026, 3, 9), QTime(21, 0));
    w.modality = QStringLiteral("ESPORT");
    w.result = QString::fromUtf8(result);
    w.state = QString::fromUtf8(state);
    w.stars = 28;
    w.opponentStars = 25;
    // The padding is deliberate: the rows below expect the title "Rivals", so the name must be
    // trimmed on the way.
    w.opponentName = QStringLiteral("  Rivals ");
    w.opponentTag = kOpponent;
    w.teamSize = 10;
    return w;
}

// The player's side of a war. Stars and attacks vary because the badge tone depends on their
// ratio.
RecentPlayerWar playerWar(qint64 stars, qint64 attacks, const char *state = "warEnded")
{
    RecentPlayerWar w;
    w.date = QDateTime(QDate(2026, 3, 9), QTime(21, 0));
    w.modality = QStringLiteral("NORMAL");
    w.stars = stars;
    w.attacks = attacks;
    // Already a percentage, not a fraction: the ended player row expects 0.8 to be rounded to
    // "1%", not shown as 80%.
    w.avgDestruction = 0.8;
    w.opponentName = QStringLiteral("Rivals");
    // With no size on the record, the rows expected for this war still read "5v5".
    w.teamSize = 0;
    w.army = QStringLiteral("Hydra");
    w.state = QString::fromUtf8(state);
    return w;
}

// A WarLine holds either a player war or a clan war, with the other optional left empty. The two
// overloads fill opposite slots, so the record's type picks the kind of row.
WarLine lineOf(const RecentClanWar &w)
{
    return WarLine{w.date, w.modality, std::nullopt, w};
}

WarLine lineOf(const RecentPlayerWar &w)
{
    return WarLine{w.date, w.modality, w, std::nullopt};
}

HomeData clanData()
{
    HomeData d;
    d.name = QStringLiteral("Alpha");
    d.tag = kClan;
    return d;
}

// A test may switch language halfway, as the opponent title test does; TearDown still leaves
// Portuguese for whatever runs next.
class WarRowModelTest : public ::testing::Test {
protected:
    void SetUp() override { L10n::setLang(QStringLiteral("en")); }
    void TearDown() override { L10n::setLang(QStringLiteral("pt")); }
};

TEST_F(WarRowModelTest, TheOutcomeReadsTheResultInAnyCase)
{
    struct Case {
        const char *result;
        WarOutcome outcome;
    };
    // Both "lose" and "LOSS" mean a loss. Text that matches nothing, the empty string included,
    // falls back to a draw rather than to pending.
    for (const Case c : {Case{"WAITING", WarOutcome::pending}, Case{"win", WarOutcome::win},
                         Case{"WIN", WarOutcome::win}, Case{"lose", WarOutcome::loss}, Case{"LOSS", WarOutcome::loss},
                         Case{"DRAW", WarOutcome::draw}, Case{"whatever", WarOutcome::draw},
                         Case{"", WarOutcome::draw}}) {
        EXPECT_EQ(war_rows::outcomeOf(clanWar(c.result)), c.outcome) << c.result;
    }
}

TEST_F(WarRowModelTest, TheStarBadgeToneFollowsTheAverageStarsPerAttack)
{
    struct Case {
        qint64 stars;
        qint64 attacks;
        StarBadgeTone tone;
    };
    // The tone follows stars divided by attacks: 6/2 = 3 is good, 5/2 = 2.5 and 4/2 = 2 are
    // accent, 3/2 = 1.5 is bad. Zero attacks behave like one attack, so 3/0 is good and 2/0 is
    // accent, with no division by zero.
    for (const Case c : {Case{5, 2, StarBadgeTone::accent}, Case{6, 2, StarBadgeTone::good},
                         Case{0, 0, StarBadgeTone::bad}, Case{3, 0, StarBadgeTone::good},
                         Case{2, 0, StarBadgeTone::accent}, Case{3, 2, StarBadgeTone::bad},
                         Case{4, 2, StarBadgeTone::accent}}) {
        EXPECT_EQ(war_rows::starTone(c.stars, c.attacks), c.tone) << c.stars << "/" << c.attacks;
    }
}

TEST_F(WarRowModelTest, AWarInProgressTakesItsScoreFromTheBoardThenTheScanThenItsRecord)
{
    const RecentClanWar inWar = clanWar("IN_WAR", "inWar");
    // The board says 31-12, the scan 20-19 and the record 28-25, so the expected pair names the
    // source that answered.
    LiveWar tracked;
    tracked.clan.stars = 31;
    tracked.opponent.stars = 12;
    RecentClanWar scanned = inWar;
    scanned.stars = 20;
    scanned.opponentStars = 19;
    // Same clan, different opponent. Its single star would give 1-19 if the lookup matched on the
    // clan tag alone.
    RecentClanWar scannedOtherOpponent = scanned;
    scannedOtherOpponent.opponentTag = QStringLiteral("#UUUU");
    scannedOtherOpponent.stars = 1;

    struct Case {
        const char *name;
        WarLiveView live;
        RecentClanWar war;
        std::pair<qint64, qint64> score;
    };
    // Board keys join the clan and opponent tags with a bar, and the opponent's "#9OYL" must
    // become "#90YL" to be found. Scan entries are matched on the clan tag despite lower case, a
    // missing # or a leading space, and then on the opponent. The last case has a board entry
    // under the right key, but the war has ended, so its own 28-25 stands.
    const QList<Case> cases = {
        {"tracked under the normalised key", {{{QStringLiteral("#2PQ8|#90YL"), tracked}}, {}}, inWar, {31, 12}},
        {"tracked wins over the scan",
         {{{QStringLiteral("#2PQ8|#90YL"), tracked}}, {{QStringLiteral("2pq8"), scanned}}},
         inWar,
         {31, 12}},
        {"first matching scan entry",
         {{}, {{QStringLiteral("#2PQ8"), scannedOtherOpponent}, {QStringLiteral(" 2pq8"), scanned}}},
         inWar,
         {20, 19}},
        {"nothing live: the record", {{}, {{QStringLiteral("#8YJU"), scanned}}}, inWar, {28, 25}},
        {"an ended war ignores the board", {{{QStringLiteral("#2PQ8|#90YL"), tracked}}, {}}, clanWar("WIN"),
         {28, 25}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(war_rows::scoreOfWar(kClan, c.war, c.live), c.score) << c.name;

    // Clan and opponent both match here, but the scanned state is preparation, so its 20-19 is
    // passed over and the record's 28-25 is used.
    RecentClanWar scanPrep = scanned;
    scanPrep.state = QStringLiteral("preparation");
    scanPrep.result = QStringLiteral("PREPARATION");
    EXPECT_EQ(war_rows::scoreOfWar(kClan, inWar, WarLiveView{{}, {{kClan, scanPrep}}}), std::make_pair(28LL, 25LL))
        << "a scanned war no longer in war";
}

TEST_F(WarRowModelTest, RowsShowBadgeSubtitleScoreAndTapByTheWarsState)
{
    const WarLiveView none;
    LiveWar tracked;
    tracked.clan.stars = 9;
    tracked.opponent.stars = 7;
    const WarLiveView board{{{QStringLiteral("#2PQ8|#90YL"), tracked}}, {}};
    // The flags are positional. In the expected rows the third one swaps the chevron for the menu,
    // and the fourth cuts the subtitle to the date and drops the badge.
    const WarRowOptions clanHub{};
    const WarRowOptions playerHub{false, false};
    const WarRowOptions history{true, true, true};
    const WarRowOptions narrow{true, true, false, true};
    // Formatted by the same helper as the rows, so the expectation does not fix a date layout. It
    // has to be made after SetUp has chosen the language.
    const QString ended = Format::dateShort(QDate(2026, 3, 9));

    struct Case {
        const char *name;
        WarLine line;
        WarRowOptions options;
        const WarLiveView *live;
        QString subtitle;
        WarRowBadge badge;
        std::optional<std::pair<qint64, qint64>> score;
        std::optional<QString> destruction;
        bool menu;
        bool chevron;
        WarRowTap tap;
    };
    // State decides most of a row. A clan war in progress takes 9-7 from the board and taps
    // through to it; one in preparation shows no score even though its record holds 28-25. A
    // player war in progress has nowhere to go, so it loses both tap and chevron. The state "
    // preparation " carries spaces to check that it is trimmed.
    const QList<Case> cases = {
        {"clan war in war", lineOf(clanWar("IN_WAR", "inWar")), clanHub, &board, "Live · 10v10 · Esport",
         WarRowBadge::live, std::make_pair(9LL, 7LL), std::nullopt, false, true, WarRowTap::liveBoard},
        {"clan war in war, history page", lineOf(clanWar("IN_WAR", "inWar")), history, &board,
         "Live · 10v10 · Esport", WarRowBadge::live, std::make_pair(9LL, 7LL), std::nullopt, true, false,
         WarRowTap::liveBoard},
        {"clan war in preparation", lineOf(clanWar("PREPARATION", "preparation")), clanHub, &none,
         "Preparation · 10v10 · Esport", WarRowBadge::pending, std::nullopt, std::nullopt, false, true,
         WarRowTap::detail},
        {"ended clan war", lineOf(clanWar("WIN")), clanHub, &none, ended + " · 10v10 · Esport", WarRowBadge::outcome,
         std::make_pair(28LL, 25LL), std::nullopt, false, true, WarRowTap::detail},
        {"narrow ended clan war", lineOf(clanWar("WIN")), narrow, &none, ended, WarRowBadge::none,
         std::make_pair(28LL, 25LL), std::nullopt, false, true, WarRowTap::detail},
        {"player war in war, player hub", lineOf(playerWar(3, 1, "inWar")), playerHub, &none,
         "Live · 5v5 · Normal · Hydra", WarRowBadge::live, std::nullopt, std::nullopt, false, false, WarRowTap::none},
        {"player war in preparation", lineOf(playerWar(0, 0, " preparation ")), playerHub, &none,
         "Preparation · 5v5 · Normal · Hydra", WarRowBadge::pending, std::nullopt, std::nullopt, false, true,
         WarRowTap::detail},
        {"ended player war", lineOf(playerWar(5, 2)), playerHub, &none, ended + " · 5v5 · Normal · Hydra",
         WarRowBadge::stars, std::nullopt, QStringLiteral("1%"), false, true, WarRowTap::detail},
    };
    for (const Case &c : cases) {
        // Adds the case name to failures in the checks below, which otherwise would not tell which
        // table entry broke.
        SCOPED_TRACE(c.name);
        const WarRowModel row = war_rows::warRow(clanData(), c.line, c.options, *c.live);
        EXPECT_EQ(row.title, QStringLiteral("Rivals"));
        EXPECT_EQ(row.subtitle, c.subtitle);
        EXPECT_EQ(row.badge, c.badge);
        EXPECT_EQ(row.score, c.score);
        EXPECT_EQ(row.destruction, c.destruction);
        EXPECT_EQ(row.menu, c.menu);
        EXPECT_EQ(row.chevron, c.chevron);
        EXPECT_EQ(row.tap, c.tap);
    }
}

TEST_F(WarRowModelTest, ABadgeCarriesItsOutcomeOrStars)
{
    // The row table checks which kind of badge is chosen; this test checks the values behind it. A
    // clan row carries the outcome, while a player row carries the star count and a tone, here 6
    // stars in 2 attacks, an average of 3.
    const WarRowModel clan = war_rows::warRow(clanData(), lineOf(clanWar("LOSS")), {}, {});
    EXPECT_EQ(clan.outcome, WarOutcome::loss);
    const WarRowModel player = war_rows::warRow(clanData(), lineOf(playerWar(6, 2)), {false, false}, {});
    EXPECT_EQ(player.badgeStars, 6);
    EXPECT_EQ(player.starTone, StarBadgeTone::good);
}

TEST_F(WarRowModelTest, AWarWithoutOpponentNameIsTitledOpponent)
{
    RecentClanWar w = clanWar("WIN");
    // A name of spaces counts as missing once trimmed, so the localized fallback is used. It is
    // looked up when the row is built: the same war gives another title after the language
    // changes.
    w.opponentName = QStringLiteral("   ");
    EXPECT_EQ(war_rows::warRow(clanData(), lineOf(w), {}, {}).title, QStringLiteral("Opponent"));
    L10n::setLang(QStringLiteral("pt"));
    EXPECT_EQ(war_rows::warRow(clanData(), lineOf(w), {}, {}).title, QStringLiteral("Oponente"));
}

TEST_F(WarRowModelTest, TheMenuEnablesDetailsAfterTheWarAndTheOpponentActionsWithAnOpponentTag)
{
    struct Case {
        const char *name;
        bool inWar;
        const char *opponentTag;
        QList<bool> enabled;
    };
    for (const Case &c : {Case{"ended", false, "#9OYL", {true, true, true}},
                          Case{"in war", true, "#9OYL", {false, true, true}},
                          Case{"ended, no opponent tag", false, "  ", {true, false, false}},
                          Case{"in war, no opponent tag", true, "", {false, false, false}}}) {
        // The record is an ended win in all four cases, so the in-war flag passed beside it is
        // what switches off the details item. The other two items depend on the opponent tag, and
        // a tag of spaces counts as none.
        RecentClanWar w = clanWar("WIN");
        w.opponentTag = QString::fromUtf8(c.opponentTag);
        const QList<WarAction> items = war_rows::warActions(w, c.inWar);
        // Must stop the test on a mismatch, because the lines below index three items.
        ASSERT_EQ(items.size(), 3) << c.name;
        EXPECT_EQ(items[0].value, QStringLiteral("details"));
        EXPECT_EQ(items[0].label, QStringLiteral("War details"));
        EXPECT_EQ(items[1].value, QStringLiteral("compare"));
        EXPECT_EQ(items[1].label, QStringLiteral("Compare stats"));
        EXPECT_EQ(items[2].value, QStringLiteral("view"));
        EXPECT_EQ(items[2].label, QStringLiteral("View opponent"));
        // The extra parentheses keep the macro from splitting the braced list at its commas.
        EXPECT_EQ((QList<bool>{items[0].enabled, items[1].enabled, items[2].enabled}), c.enabled) << c.name;
    }
}

TEST_F(WarRowModelTest, TheEmptyListOffersClearingFiltersOnlyOutsideCompareWithAFilterOn)
{
    // Compare mode wins even with three filters on; outside it, one active filter is enough.
    EXPECT_FALSE(war_rows::emptyListOffersClearFilters(true, 3));
    EXPECT_FALSE(war_rows::emptyListOffersClearFilters(false, 0));
    EXPECT_TRUE(war_rows::emptyListOffersClearFilters(false, 1));
    EXPECT_EQ(war_rows::emptyListTitle(), QStringLiteral("No wars found for the selected filter."));
}

} // namespace war_row_model_test
