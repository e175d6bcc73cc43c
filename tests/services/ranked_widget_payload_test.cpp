// The ranked league's home-screen payload ("rk") from the weekly and Legend I fixtures.

#include "core/json/json_document.h"
#include "core/l10n.h"
#include "data/ranked/ranked_overview.h"
#include "services/widget_snapshots.h"
#include "support/fixture_files.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTimeZone>

namespace ranked_widget_payload_test {

namespace {

// A file that can't be opened and text that doesn't parse both give nullopt, so the tests that
// need an overview assert it before they use it.
std::optional<RankedOverview> fixture(const QString &name)
{
    QFile f(testsupport::fixturePath(QStringLiteral("ranked/") + name));
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const auto doc = json::Document::parse(f.readAll().toStdString());
    return doc ? RankedOverview::fromJson(doc->root()) : std::nullopt;
}

class RankedPayloadTest : public ::testing::Test {
protected:
    // setLang is static and outlasts the test. The expected texts are English, and TearDown puts
    // pt back for the tests that follow.
    void SetUp() override { L10n::setLang(QStringLiteral("en")); }
    void TearDown() override { L10n::setLang(QStringLiteral("pt")); }
    // Day 3 of the fixtures' week, 10:00 UTC.
    const QDateTime now{QDate(2025, 10, 8), QTime(10, 0), QTimeZone::utc()};
};

} // namespace

TEST_F(RankedPayloadTest, AWeeklyLeagueFillsTheLeagueKeysInOrder)
{
    const std::optional<RankedOverview> o = fixture(QStringLiteral("golden_legend2.json"));
    ASSERT_TRUE(o.has_value());
    const WidgetPayload p = widget_snapshots::ranked(o, now);
    const QStringList keys = p.keys();
    // The key order is part of what is checked: five keys open the payload and rk_updated closes
    // it. The size is asserted first because last() must not be called on an empty list.
    ASSERT_GE(keys.size(), 4);
    EXPECT_EQ(keys.mid(0, 5), (QStringList{"rk_mode", "rk_week", "rk_bal_today", "rk_bal_avg", "rk_state"}));
    EXPECT_EQ(keys.last(), QStringLiteral("rk_updated"));
    EXPECT_EQ(p.value("rk_mode"), QStringLiteral("league"));
    // The key is present, as the order check above shows, but a weekly league has no text for it.
    EXPECT_TRUE(p.value("rk_week").isEmpty());
    EXPECT_EQ(p.value("rk_label"), QStringLiteral("Legend II"));
    // From 8 October 10:00, 4 days and 19 hours lead to 13 October 05:00. Seven days before that
    // is 6 October 05:00, so the third day began five hours before now.
    EXPECT_EQ(p.value("rk_cycle"), QStringLiteral("Day 3 of 7 · ends in 4d 19h"));
    EXPECT_EQ(p.value("rk_trophies"), QStringLiteral("420"));
    EXPECT_EQ(p.value("rk_projected"), QStringLiteral("1,280"));
    EXPECT_EQ(p.value("rk_rank_note"), QStringLiteral("Group rank"));
    // A group rank is written as an ordinal, while the global rank in the next test has a leading
    // # and a thousands separator.
    EXPECT_EQ(p.value("rk_rank"), QStringLiteral("10\u00BA"));
    EXPECT_EQ(p.value("rk_atk_value"), QStringLiteral("9 of 30"));
    EXPECT_EQ(p.value("rk_atk_avg"), QStringLiteral("+32.7 /attack"));
}

TEST_F(RankedPayloadTest, ALegendTournamentAndAnUnsupportedPlayer)
{
    const std::optional<RankedOverview> o = fixture(QStringLiteral("golden_legend1.json"));
    ASSERT_TRUE(o.has_value());
    const WidgetPayload p = widget_snapshots::ranked(o, now);
    EXPECT_EQ(p.value("rk_mode"), QStringLiteral("legend"));
    // Only the start is compared, which leaves the time remaining open.
    EXPECT_TRUE(p.value("rk_week").startsWith(QStringLiteral("Week 1 of 4 · demotion in ")));
    EXPECT_TRUE(p.value("rk_bal_today").startsWith(QStringLiteral("Today: ")));
    EXPECT_EQ(p.value("rk_rank_note"), QStringLiteral("Global rank"));
    EXPECT_EQ(p.value("rk_rank"), QStringLiteral("#52,478"));
    EXPECT_EQ(p.value("rk_atk_label"), QStringLiteral("Attacks today"));

    // A player outside the ranked league and a missing overview both end in the state none, so the
    // widget always gets a payload it can show.
    const WidgetPayload none = widget_snapshots::ranked(fixture(QStringLiteral("golden_low_tier.json")), now);
    EXPECT_EQ(none.value("rk_state"), QStringLiteral("none"));
    EXPECT_EQ(none.value("rk_title"), QStringLiteral("Not in the ranked league"));
    EXPECT_EQ(widget_snapshots::ranked(std::nullopt, now).value("rk_state"), QStringLiteral("none"));
}

} // namespace ranked_widget_payload_test
