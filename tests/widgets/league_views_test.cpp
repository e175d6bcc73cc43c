/*
 * Pins the texts, colours and small widgets of the league views to exact values. The text helpers
 * are called directly with fixed input, including a fixed current time, and the widgets are read
 * through their accessors, mostly without being painted. The language is shared state: the fixture
 * sets English before each test, and some tests switch it halfway, after which their remaining
 * texts are expected in the new language.
 */
#include "core/l10n.h"
#include "ui/design/hub.h"
#include "ui/league/league_texts.h"
#include "ui/league/league_views.h"

#include "league/league_fixture.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <memory>

namespace league_views_test {

namespace {

namespace cwl = clan_war_league_screen;
using league_fixture::Ordered;

// Texts depend on the global language, so it is set before each test and put back to Portuguese
// afterwards, even when an assertion ends the test early.
class LeagueTextsTest : public ::testing::Test {
protected:
    void SetUp() override { L10n::setLang(QStringLiteral("en")); }
    void TearDown() override { L10n::setLang(QStringLiteral("pt")); }
};

// Units are cut off, not rounded: 45 min 59 s gives "45 min". Below one minute, negative times
// included, the text is "under 1 min". From 60 minutes on it shows hours with two-digit minutes,
// so 125 min is "2h 05min", and from 24 hours days and hours, so 27 h 59 min is "1d 3h".
TEST_F(LeagueTextsTest, RemainingCountsWholeUnits)
{
    const qint64 min = 60 * 1000;
    const struct {
        qint64 ms;
        const char *text;
    } cases[] = {
        {59 * 1000, "under 1 min"}, {-5 * min, "under 1 min"}, {60 * 1000, "1 min"},
        {45 * min + 59 * 1000, "45 min"}, {60 * min, "1h 00min"}, {125 * min, "2h 05min"},
        {1439 * min, "23h 59min"}, {24 * 60 * min, "1d 0h"}, {27 * 60 * min + 59 * min, "1d 3h"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(cwl::remaining(c.ms), QString::fromUtf8(c.text)) << c.ms;
    L10n::setLang(QStringLiteral("pt"));
    EXPECT_EQ(cwl::remaining(0), QStringLiteral("menos de 1 min"));
}

TEST_F(LeagueTextsTest, ResultWordsColoursAndStarColours)
{
    EXPECT_EQ(cwl::resultLabel(CwlResult::win), QStringLiteral("Win"));
    EXPECT_EQ(cwl::resultLabel(CwlResult::live), QStringLiteral("In progress"));
    EXPECT_EQ(cwl::resultLabel(std::nullopt), QStringLiteral("To be decided"));
    EXPECT_EQ(cwl::resultColor(CwlResult::loss), Hub::bad());
    EXPECT_EQ(cwl::resultColor(CwlResult::draw), Hub::textDim());
    // An undecided result still returns a colour, but a fully transparent one, so drawing with it
    // leaves no mark.
    EXPECT_EQ(cwl::resultColor(std::nullopt).alpha(), 0);
    L10n::setLang(QStringLiteral("es"));
    EXPECT_EQ(cwl::resultLabel(CwlResult::pending), QStringLiteral("Por definir"));
    EXPECT_EQ(cwl::roundWord(), QStringLiteral("Ronda"));

    EXPECT_EQ(cwl::starColor(5), Hub::good());
    EXPECT_EQ(cwl::starColor(2), Hub::accent());
    EXPECT_EQ(cwl::starColor(1), Hub::bad());
    // Stars given away are judged the other way round: three conceded are bad and none is good.
    EXPECT_EQ(cwl::concededStarColor(3), Hub::bad());
    EXPECT_EQ(cwl::concededStarColor(0), Hub::good());

    EXPECT_EQ(cwl::pct(87.5), QStringLiteral("88%"));
    // Halves round away from zero; rounding them to even would give 0 here. The value is not
    // limited to 100, and a NaN becomes "0%" instead of reaching the text.
    EXPECT_EQ(cwl::pct(-0.5), QStringLiteral("-1%"));
    EXPECT_EQ(cwl::pct(4500), QStringLiteral("4500%"));
    EXPECT_EQ(cwl::pct(std::nan("")), QStringLiteral("0%"));
}

TEST_F(LeagueTextsTest, TheRoundLineFollowsTheCurrentRound)
{
    const QDateTime now(QDate(2024, 5, 3), QTime(10, 0), QTimeZone::utc());
    const Ordered side = league_fixture::side("#A", 0, 0), other = league_fixture::side("#B", 0, 0);
    // Rounds 1 and 2 have ended and only the third war varies, so round 3 is the current one in
    // each case built here.
    const auto dataWith = [&](const Ordered &war) {
        return league_fixture::dataOf(
            {{"season", "2024-05"}, {"clans", league_fixture::clans({"#A", "#B"})},
             {"rounds", league_fixture::rounds({{"#W1"}, {"#W2"}, {"#W3"}})}},
            {{"#W1", league_fixture::war("warEnded", 15, side, other)},
             {"#W2", league_fixture::war("warEnded", 15, side, other)},
             {"#W3", war}});
    };
    // Without an end time no remaining time can be worked out, so the line falls back to the bare
    // state.
    Ordered timed = league_fixture::war("inWar", 15, side, other);
    EXPECT_EQ(cwl::cwlRoundLine(dataWith(timed), QStringLiteral("#A"), now), QStringLiteral("Round 3 · in progress"));
    // 12:05 is 125 minutes after the fixed 10:00, which gives "2h 05min".
    timed["endTime"] = "20240503T120500.000Z";
    EXPECT_EQ(cwl::cwlRoundLine(dataWith(timed), QStringLiteral("#A"), now),
              QStringLiteral("Round 3 · ends in 2h 05min"));
    Ordered prep = league_fixture::war("preparation", 15, side, other);
    prep["startTime"] = "20240503T100030.000Z";
    EXPECT_EQ(cwl::cwlRoundLine(dataWith(prep), QStringLiteral("#A"), now),
              QStringLiteral("Round 3 · starts in under 1 min"));
    // With all three rounds over, the line stays on the last one.
    EXPECT_EQ(cwl::cwlRoundLine(dataWith(league_fixture::war("warEnded", 15, side, other)), QStringLiteral("#A"), now),
              QStringLiteral("Round 3 · ended"));
    L10n::setLang(QStringLiteral("pt"));
    EXPECT_EQ(cwl::cwlRoundLine(dataWith(league_fixture::war("preparation", 15, side, other)), QStringLiteral("#A"),
                                now),
              QStringLiteral("Rodada 3 · em preparação"));

    // Four rounds of "#0": undefined, round 1, nothing appended.
    const CwlData undrawn = league_fixture::dataOf(
        {{"season", "2024-05"}, {"clans", league_fixture::clans({"#A"})},
         {"rounds", league_fixture::rounds({{"#0"}, {"#0"}, {"#0"}, {"#0"}})}});
    EXPECT_EQ(cwl::cwlRoundLine(undrawn, QStringLiteral("#A"), now), QStringLiteral("Rodada 1"));
}

// Zero stars still weigh 1, so an empty side keeps a visible strip; ten stars weigh 1001. A
// negative count is treated as zero.
TEST_F(LeagueTextsTest, TheBalanceKeepsASliverAtNoStars)
{
    const cwl::BalanceFlex even = cwl::balanceFlex(0, 0);
    EXPECT_EQ(even.left, even.right);
    const cwl::BalanceFlex sliver = cwl::balanceFlex(0, 10);
    EXPECT_EQ(sliver.left, 1);
    EXPECT_EQ(sliver.right, 1001);
    EXPECT_EQ(cwl::balanceFlex(-4, 3).left, 1);

    cwl::BalanceBar bar(0, 10, true);
    // The two weights add up to 1002, so with the gap added to the width one weight unit is
    // exactly one pixel.
    bar.resize(1002 + int(cwl::BalanceBar::kGap), cwl::BalanceBar::kThickness);
    const auto [left, right] = bar.partWidths();
    EXPECT_NEAR(left, 1.0, 1e-9);
    EXPECT_NEAR(right, 1001.0, 1e-9);
    EXPECT_EQ(bar.leftColor(), Hub::accent());
    EXPECT_EQ(cwl::BalanceBar(1, 1, false).leftColor(), Hub::info());
}

// Counts are held between 0 and 3, and the label shows the limited count: 5 reads "3★" and -1
// reads "0★".
TEST_F(LeagueTextsTest, StarsClampTheirCountAndLabelIt)
{
    const cwl::Stars five(5);
    EXPECT_EQ(five.count(), 3);
    EXPECT_EQ(five.accessibleName(), QStringLiteral("3★"));
    EXPECT_EQ(five.fillColor(), Hub::good());
    const cwl::Stars none(-1);
    EXPECT_EQ(none.count(), 0);
    EXPECT_EQ(none.accessibleName(), QStringLiteral("0★"));
    EXPECT_EQ(cwl::Stars(3, 14, true).fillColor(), Hub::bad());
    EXPECT_EQ(five.sizeHint(), QSize(42, 14));
}

// An address of blanks counts as none. The shield adds no child widget, so the single child of the
// second badge must be the level chip, which sits in the bottom right corner.
TEST_F(LeagueTextsTest, ABadgeShowsTheShieldWithoutAnAddressAndTheLevelOnlyAboveZero)
{
    const cwl::Badge blank(QStringLiteral("  "), 0, 34);
    EXPECT_TRUE(blank.showsShield());
    EXPECT_EQ(blank.imageView(), nullptr);
    EXPECT_FALSE(blank.showsLevel());
    EXPECT_TRUE(blank.findChildren<QWidget *>().isEmpty());
    const cwl::Badge levelled(QString(), 12, 34);
    EXPECT_TRUE(levelled.showsLevel());
    ASSERT_EQ(levelled.findChildren<QWidget *>().size(), 1);
    const QWidget *chip = levelled.findChildren<QWidget *>().front();
    EXPECT_EQ(chip->geometry().bottomRight(), levelled.rect().bottomRight());
}

TEST_F(LeagueTextsTest, ALeagueIconWithoutAnAddressShowsItsFallback)
{
    int painted = 0;
    cwl::WarLeagueIcon blank(QString(), [&painted](QPainter &, const QRectF &) { ++painted; }, 20);
    EXPECT_TRUE(blank.showsFallback());
    EXPECT_EQ(blank.imageView(), nullptr);
    // Grabbing paints the widget at once, without showing it, so the fallback painter must have
    // run exactly one time.
    blank.grab();
    EXPECT_EQ(painted, 1);
    // The icon is made without a parent, so the pointer here has to delete it.
    std::unique_ptr<cwl::WarLeagueIcon> trophy(cwl::leagueIcon(QStringLiteral("   ")));
    EXPECT_TRUE(trophy->showsFallback());
    EXPECT_EQ(trophy->sizeHint(), QSize(20, 20));
}

} // namespace

} // namespace league_views_test
