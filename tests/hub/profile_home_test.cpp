/*
 * Checks the profile home of the clan and player hubs by building its bands, cards and pages from
 * hand-made data and reading back the widgets. Wars made by clanWar pass through lineOf into
 * clanData, and withCompare adds a previous period; the result goes with a ProfileEnv to the
 * builders under test. The callbacks set in that ProfileEnv decide which taps, links and menu
 * items appear, so a test sets them before it builds. Widgets are shown and events processed
 * before geometry, visibility or clicks are checked. The fixture pins language and palette, since
 * texts and colours are compared exactly.
 */
#include "ui/hub/profile_home.h"

#include "core/l10n.h"
#include "core/palette_flag.h"
#include "core/time/clock.h"
#include "data/models/live_war.h"
#include "platform/memory_preferences_store.h"
#include "services/hub/profile_home_model.h"
#include "services/live/live_card_rules.h"
#include "state/filter_state.h"
#include "services/schedule/schedule_source.h"
#include "ui/accounts/tag_copy_chip.h"
#include "ui/band/band_card_row.h"
#include "ui/band/folding_band_card.h"
#include "ui/components/cards.h"
#include "ui/components/fit_text.h"
#include "ui/components/result_marks.h"
#include "ui/components/rows.h"
#include "ui/hub/upcoming_matches_section.h"
#include "ui/design/hub.h"
#include "ui/design/icons.h"
#include "ui/live/war_countdown.h"
#include "ui/nav/hub_page.h"
#include "ui/nav/overlay_host.h"
#include "ui/widgets/text_button.h"
#include "ui/widgets/text_label.h"

#include "support/await_task.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

namespace profile_home_test {

// The hub's own clan in these tests. It is also the first half of the live board's key, so a
// change here must be made in the board literals too.
const QString kClan = QStringLiteral("#2PQ8");

// Every war gets the same key, date, names and tags, so tests that must tell two wars apart do so
// by state or by position, not by warKey.
RecentClanWar clanWar(const char *state, qint64 stars = 28, qint64 opponentStars = 25)
{
    RecentClanWar w;
    w.warKey = QStringLiteral("2PQ81741974400000");
    w.date = QDateTime(QDate(2026, 3, 9), QTime(21, 0));
    w.modality = QStringLiteral("ESPORT");
    w.state = QString::fromUtf8(state);
    w.result = QStringLiteral("WIN");
    // Must come after the state is set, because isPreparation has to see it. A war in any other
    // state keeps the result WIN, even one still in progress.
    if (w.isPreparation())
        w.result = QStringLiteral("PREPARATION");
    w.stars = stars;
    w.opponentStars = opponentStars;
    w.clanName = QStringLiteral("Alpha");
    w.opponentName = QStringLiteral("Rivals");
    w.opponentTag = QStringLiteral("#9OYL");
    w.teamSize = 10;
    return w;
}

// The empty third slot is the player's war: a line made here carries a clan war only. Player lines
// fill that slot and leave the fourth one empty.
WarLine lineOf(const RecentClanWar &w)
{
    return WarLine{w.date, w.modality, std::nullopt, w};
}

// Each war goes in twice, into the summary's recentWars and, in the same order, into warLines.
// Code under test may read either list, so a test that changes one afterwards has to consider the
// other.
HomeData clanData(QList<RecentClanWar> wars = {})
{
    HomeData d;
    d.name = QStringLiteral("Alpha");
    d.tag = kClan;
    // The two metrics use different scales: hitRate is a fraction, so 0.62 reads 62%, while
    // destruction is already in percent, so 0.8 reads 1%.
    d.metrics[HubMetric::hitRate] = 0.62;
    d.metrics[HubMetric::destruction] = 0.8;
    ClanSummary s;
    s.tag = kClan;
    s.recentWars = wars;
    for (const RecentClanWar &w : wars)
        d.warLines.append(lineOf(w));
    d.clanSummary = s;
    return d;
}

// Compare metrics that count: the compare period holds a war.
HomeData withCompare(HomeData d, MetricMap before)
{
    // Three wars make the period count as one that has data. The summary must already be set, as
    // clanData does, because the optional is dereferenced unchecked. The data is taken by value,
    // so the caller's copy stays without a comparison.
    ClanStatMetrics m;
    m.wars = 3;
    d.clanSummary->compareMetrics = m;
    d.compareMetrics = before;
    return d;
}

// Searches the whole subtree, not just direct children. Visibility is judged relative to w, so it
// also works when w itself is not on screen, and widgets hidden by a fold or a layout are left
// out.
template <typename T>
QList<T *> visibleChildren(QWidget *w)
{
    QList<T *> out;
    for (T *c : w->findChildren<T *>()) {
        if (c->isVisibleTo(w))
            out << c;
    }
    return out;
}

// Clicks the widget under the point, as the platform delivers a click.
void clickAt(QWidget *top, QPoint p)
{
    // childAt gives the deepest visible child, or null where only top itself lies under the point;
    // the click then goes to top. The position is mapped into the target's coordinates because
    // mouseClick expects a local point.
    QWidget *target = top->childAt(p);
    if (!target)
        target = top;
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(top, p));
    QApplication::processEvents();
}

// Only visible labels are collected, so a test can prove that a text is absent even if its label
// exists but is hidden.
QStringList labelTexts(QWidget *w)
{
    QStringList out;
    for (TextLabel *l : visibleChildren<TextLabel>(w))
        out << l->text();
    return out;
}

// Gives each test a fixed language and palette and a fresh set of filters.
class ProfileHomeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // English is the default for expected texts. Tests that need another language switch it
        // themselves and need not switch back, because TearDown sets it again.
        L10n::setLang(QStringLiteral("en"));
        m_wasLight = PaletteFlag::isLight();
        // Hub colours are compared by value, so the palette must not depend on what ran earlier.
        // The former setting is kept and put back in TearDown.
        PaletteFlag::setLight(true);
    }
    void TearDown() override
    {
        PaletteFlag::setLight(m_wasLight);
        // Sets Portuguese whatever the language was before SetUp; unlike the palette, the former
        // value is not remembered.
        L10n::setLang(QStringLiteral("pt"));
    }

    // Shows w alone at the width and lets its layouts settle.
    static std::unique_ptr<QWidget> shown(QWidget *w, int width)
    {
        // The host owns everything: adding w to its layout makes w its child, so w dies with the
        // returned pointer. Callers must keep that pointer for as long as they use w or its
        // children.
        std::unique_ptr<QWidget> host(new QWidget);
        auto *box = new QVBoxLayout(host.get());
        box->setContentsMargins(0, 0, 0, 0);
        box->addWidget(w);
        // The stretch takes the spare height of the 1200 pixel host, so w need not grow to fill it
        // and heights stay meaningful.
        box->addStretch(1);
        host->resize(width, 1200);
        host->show();
        // Layout requests are delivered as events, so positions and sizes can be stale until they
        // have been processed.
        QApplication::processEvents();
        return host;
    }

    ProfileEnv envFor(bool isClan)
    {
        // No callbacks are set, so a page built from this alone has no screens to open. The
        // filters pointer refers to the fixture's member and is valid only during the test.
        ProfileEnv env;
        env.isClan = isClan;
        env.filters = &filters;
        return env;
    }

    // Must stay declared before filters, which is constructed from it; members are built in order
    // of declaration and destroyed in reverse.
    MemoryPreferencesStore prefs;
    FilterState filters{prefs};

private:
    bool m_wasLight = true;
};

TEST_F(ProfileHomeTest, TheTripleNoteNamesTheAttacksWithDetailAndThoseOfThePeriod)
{
    struct Case {
        // The three numbers are triples, attacks with detail and attacks in the period. For 5, 8
        // and 12 the rate is 5 / 8 = 62.5%, shown as 63%: the base is the attacks with detail, not
        // all twelve.
        triple_rate::TripleRate rate;
        const char *lang;
        const char *note;
        const char *rateText;
    };
    // The cases cover three forms. With no attack in detail there is a dash instead of a division
    // by zero, even if the period had 12 attacks. When detail covers only some attacks, both
    // counts are named. When it covers all of them, as in 8 of 8, the shorter text is used.
    const Case cases[] = {
        {{0, 0, 12}, "en", "No attacks with detail in the period", "—"},
        {{0, 0, 0}, "pt", "Sem ataques com detalhe no período", "—"},
        {{5, 8, 12}, "en", "5 of 8 attacks with detail (12 in the period)", "63%"},
        {{5, 8, 12}, "es", "5 de 8 ataques con detalle (12 en el período)", "63%"},
        {{8, 8, 8}, "en", "8 of 8 attacks", "100%"},
        {{1, 3, 3}, "pt", "1 de 3 ataques", "33%"},
    };
    for (const Case &c : cases) {
        L10n::setLang(QString::fromLatin1(c.lang));
        EXPECT_EQ(profile_home::tripleNote(c.rate), QString::fromUtf8(c.note));
        EXPECT_EQ(profile_home::tripleRateText(c.rate), QString::fromUtf8(c.rateText));
    }
}

TEST_F(ProfileHomeTest, DeltasReadSameBelowHalfAHundredthAndAreColouredByTheMetricsSense)
{
    struct Case {
        HubMetric metric;
        double now;
        double before;
        const char *text;
        // Empty means there is no direction to colour, which goes with the text "same"; otherwise
        // it tells whether the change is an improvement.
        std::optional<bool> good;
    };
    // A change of 0.004 reads as no change. Missed attacks going from 3.5 to 3.0 differ by −0.5,
    // which shows as −1, so a small real change does not turn into zero. For hitRate the fraction
    // 0.62 is brought to 62 before 55 is taken away, giving +7 points.
    const Case cases[] = {
        {HubMetric::stars, 2.004, 2.0, "same", std::nullopt},
        {HubMetric::stars, 2.0, 2.0, "same", std::nullopt},
        // Fewer missed attacks is the better way.
        {HubMetric::missed, 3.0, 3.5, "−1", true},
        {HubMetric::missed, 4.0, 3.0, "+1", false},
        // Percentages change in points, a fraction and a percentage alike.
        {HubMetric::hitRate, 0.62, 55.0, "+7 pp", true},
        {HubMetric::destruction, 70.0, 75.0, "−5 pp", false},
    };
    for (const Case &c : cases) {
        HomeData d = clanData();
        d.metrics[c.metric] = c.now;
        MetricMap before;
        before[c.metric] = c.before;
        const auto delta = profile_home::deltaOf(withCompare(d, before), c.metric);
        // An assertion rather than an expectation, because the lines below dereference the delta.
        ASSERT_TRUE(delta.has_value()) << c.text;
        EXPECT_EQ(delta->text, QString::fromUtf8(c.text));
        EXPECT_EQ(delta->good, c.good) << c.text;
    }

    // Two ways to have no delta: no compare period at all, and one whose metrics are all at their
    // defaults. The second must not be read as a drop to or a rise from zero.
    HomeData noCompare = clanData();
    EXPECT_FALSE(profile_home::deltaOf(noCompare, HubMetric::hitRate).has_value());
    HomeData emptyCompare = withCompare(clanData(), {});
    emptyCompare.clanSummary->compareMetrics = ClanStatMetrics{};
    EXPECT_FALSE(profile_home::deltaOf(emptyCompare, HubMetric::hitRate).has_value())
        << "a compare period with neither wars nor attacks gives no delta";
}

TEST_F(ProfileHomeTest, TheSubtitleLineJoinsTheLeagueWithThePeopleChipsInTheClanHubOnly)
{
    HomeData d = clanData();
    d.subtitle = QStringLiteral("Crystal League I");
    // The trophy chip repeats the league and the medal chip is a third fact; neither may be added
    // to the line. Only the people chip is joined on, and only when the second argument says this
    // is the clan hub.
    d.chips = {{HomeChipIcon::trophy, QStringLiteral("Crystal League I")},
               {HomeChipIcon::people, QStringLiteral("42/50 clan members")},
               {HomeChipIcon::medal, QStringLiteral("310 war wins")}};
    EXPECT_EQ(profile_home::subtitleLine(d, true), QStringLiteral("Crystal League I · 42/50 clan members"));
    EXPECT_EQ(profile_home::subtitleLine(d, false), QStringLiteral("Crystal League I"));

    // Without a subtitle the people chip stands alone, with no separator before it. With neither,
    // the line is empty.
    HomeData group = clanData();
    group.chips = {{HomeChipIcon::network, QStringLiteral("2 clans managed")},
                   {HomeChipIcon::people, QStringLiteral("61 total players")}};
    EXPECT_EQ(profile_home::subtitleLine(group, true), QStringLiteral("61 total players"));

    EXPECT_EQ(profile_home::subtitleLine(clanData(), true), QString());
}

TEST_F(ProfileHomeTest, AClanWithoutLeagueOrMemberChipShowsTheTagWithItsCopyButtonAndNoLeagueImage)
{
    HomeData bare = clanData();
    // A league image address is set on purpose while the league name is missing, to show that the
    // name decides whether the image appears. The address points at the local machine, so the test
    // needs no outside network.
    bare.leagueIconUrl = QStringLiteral("http://127.0.0.1:1/league.png");
    ProfileEnv env = envFor(true);
    auto host = shown(profile_home::homeBand(bare, env, 1), 500);
    const QList<TagCopyChip *> chips = host->findChildren<TagCopyChip *>();
    // Exactly one chip is expected both without and with a league: adding the subtitle line must
    // not bring a second copy button with it.
    ASSERT_EQ(chips.size(), 1) << "no icon-only copy button after the medal";
    EXPECT_EQ(chips.first()->shownTag(), kClan);
    EXPECT_EQ(host->findChild<QWidget *>(QStringLiteral("profile_subtitle_line")), nullptr);
    EXPECT_EQ(host->findChild<QWidget *>(QStringLiteral("profile_league_image")), nullptr)
        << "no league name: no league image";

    HomeData league = bare;
    league.subtitle = QStringLiteral("Crystal League I");
    // Same data plus a league name, so the image and the subtitle line that now appear can only be
    // due to that name.
    auto host2 = shown(profile_home::homeBand(league, env, 1), 500);
    EXPECT_NE(host2->findChild<QWidget *>(QStringLiteral("profile_league_image")), nullptr);
    ASSERT_EQ(host2->findChildren<TagCopyChip *>().size(), 1);
    EXPECT_TRUE(host2->findChildren<TagCopyChip *>().first()->button() != nullptr);
    auto *line = host2->findChild<TextLabel *>(QStringLiteral("profile_subtitle_line"));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text(), QStringLiteral("Crystal League I"));
}

TEST_F(ProfileHomeTest, ThePerformanceCardShowsTheRateBarNoteAndMetricRowsWithTheStarMeterOnlyWhenWide)
{
    // Only hitRate gets an earlier value. That lets the test show one row with a delta and one
    // without on the same card.
    HomeData d = withCompare(clanData(), [] {
        MetricMap m;
        m[HubMetric::hitRate] = 0.5;
        return m;
    }());
    // Set directly in the summary and not in warLines, which stays empty here; the triple rate
    // therefore has to come from the summary's wars and their members.
    d.clanSummary->recentWars = {clanWar("warEnded")};
    // This member made 3 attacks, 2 of them with detail, one of which took three stars. The other
    // member's single attack has no detail at all and is left out of the count, so the note says 1
    // of 2 with 3 in the period, not 4.
    ClanWarMemberPerformance member;
    member.attacks = 3;
    member.attackDetails = {WarAttackDetail{}, WarAttackDetail{}};
    member.attackDetails[0].stars = 3;
    member.attackDetails[1].stars = 2;
    ClanWarMemberPerformance withoutDetail;
    withoutDetail.attacks = 1;
    d.clanSummary->recentWars[0].members = {member, withoutDetail};
    ProfileEnv env = envFor(true);

    // Both layouts must carry the same figures; the star meter in the metric row is the difference
    // checked here.
    for (const bool narrow : {false, true}) {
        SCOPED_TRACE(narrow);
        auto host = shown(profile_home::performanceBandCard(d, env, narrow), 500);
        auto *kv = host->findChild<KeyValue *>(QStringLiteral("profile_triple_rate"));
        ASSERT_NE(kv, nullptr);
        EXPECT_EQ(kv->valueText()->text(), QStringLiteral("50%"));
        ASSERT_NE(kv->caption(), nullptr);
        EXPECT_EQ(kv->caption()->text(), QStringLiteral("1 of 2 attacks with detail (3 in the period)"));
        auto *bar = host->findChild<ResultBar *>();
        ASSERT_NE(bar, nullptr);
        EXPECT_DOUBLE_EQ(bar->fraction(), 0.5);

        const QList<ValueRow *> rows = host->findChildren<ValueRow *>(QStringLiteral("profile_metric_row"));
        ASSERT_EQ(rows.size(), 2);
        EXPECT_EQ(rows[0]->valueLabel()->text(), QStringLiteral("62%"));
        // Destruction is in points: 0.8 % is "1%", not "80%".
        EXPECT_EQ(rows[1]->valueLabel()->text(), QStringLiteral("1%"));
        EXPECT_EQ(rows[0]->findChildren<StarMeter *>().size(), narrow ? 0 : 1);
        const QList<DeltaText *> deltas = rows[0]->findChildren<DeltaText *>();
        ASSERT_EQ(deltas.size(), 1);
        // 62% now against 50% before gives +12 points, coloured as good because a higher hit rate
        // is better.
        EXPECT_EQ(deltas.first()->text(), QStringLiteral("+12 pp"));
        EXPECT_EQ(deltas.first()->color(), Hub::good());
        EXPECT_TRUE(rows[1]->findChildren<DeltaText *>().isEmpty()) << "destruction has no compare value";
        EXPECT_EQ(rows[0]->chevron(), nullptr) << "no metric detail page: the rows lead nowhere";
    }

    // With no wars there is no rate, so the card shows a dash and the note and leaves out the bar
    // altogether rather than drawing an empty one.
    HomeData noDetail = clanData();
    auto host = shown(profile_home::performanceBandCard(noDetail, env, false), 500);
    auto *kv = host->findChild<KeyValue *>(QStringLiteral("profile_triple_rate"));
    ASSERT_NE(kv, nullptr);
    EXPECT_EQ(kv->valueText()->text(), QStringLiteral("—"));
    EXPECT_EQ(host->findChild<ResultBar *>(), nullptr);
    EXPECT_EQ(kv->caption()->text(), QStringLiteral("No attacks with detail in the period"));
}

TEST_F(ProfileHomeTest, ABandCardIsNarrowBelow340PixelsAndRebuildsWhenItsWidthCrossesThat)
{
    HomeData d = clanData();
    ProfileEnv env = envFor(true);
    int builds = 0;
    // The builder is called again after this statement, on resize, and holds d, env and builds by
    // reference. They are declared before the host, so they outlive the widget that calls back
    // into them.
    auto *sw = new WidthSwitch([&](bool narrow) {
        ++builds;
        return profile_home::performanceBandCard(d, env, narrow);
    });
    auto host = shown(sw, 600);
    // Showing may build more than once, so the count is taken from here and only later builds are
    // compared.
    const int afterShow = builds;
    EXPECT_FALSE(sw->narrow());
    EXPECT_EQ(sw->findChildren<StarMeter *>().size(), 1);
    // From 600 to 340 the card stays wide, 339 makes it narrow, 200 changes nothing and the return
    // to 340 makes it wide again: two crossings, hence two more builds. 340 itself counts as wide.
    for (const int width : {340, 339, 200, 340}) {
        host->resize(width, 1200);
        QApplication::processEvents();
        EXPECT_EQ(sw->narrow(), width < 340) << width;
        EXPECT_EQ(visibleChildren<StarMeter>(sw).size(), width < 340 ? 0 : 1) << width;
    }
    EXPECT_EQ(builds, afterShow + 2) << "built again only when the width crosses 340";
}

TEST_F(ProfileHomeTest, TheCurrentWarIsTheFirstLineInWarOrPreparationAndItsTapFollowsWhatExists)
{
    // List order decides, not the state: in the first list the war in progress comes before the
    // preparation, and in the last one a preparation at index 0 wins over a war in progress behind
    // it. Without either the index is −1.
    const HomeData d = clanData({clanWar("warEnded"), clanWar("inWar", 12, 9), clanWar("preparation")});
    EXPECT_EQ(profile_home::currentLineIndex(d), 1);
    EXPECT_EQ(profile_home::currentLineIndex(clanData({clanWar("warEnded")})), -1);
    EXPECT_EQ(profile_home::currentLineIndex(clanData({clanWar("preparation"), clanWar("inWar")})), 0);

    LiveWar tracked;
    tracked.clan.stars = 30;
    tracked.opponent.stars = 21;
    // The board's key spells the opponent's tag with a zero, while clanWar spells it with the
    // letter O. The tracked score must still be found for that war.
    const WarLiveView board{{{QStringLiteral("#2PQ8|#90YL"), tracked}}, {}};
    // The two flags say whether the live board and the war detail can be opened; the tap, its link
    // text and the status follow from them and the state.
    struct Case {
        const char *state;
        bool live;
        bool detail;
        profile_home::CurrentWarTap tap;
        const char *link;
        const char *status;
    };
    // The live board is chosen only for a war in progress; a preparation goes to the detail even
    // when the board is available. Where there is nowhere to go, the link text is empty too. The
    // status depends on the state alone.
    const Case cases[] = {
        {"inWar", true, true, profile_home::CurrentWarTap::liveBoard, "Watch live", "Live"},
        {"inWar", false, true, profile_home::CurrentWarTap::detail, "View war", "Live"},
        {"preparation", true, true, profile_home::CurrentWarTap::detail, "View war", "Preparation"},
        {"preparation", true, false, profile_home::CurrentWarTap::none, "", "Preparation"},
        {"inWar", false, false, profile_home::CurrentWarTap::none, "", "Live"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.state) + (c.live ? " live" : "") + (c.detail ? " detail" : ""));
        const WarLine line = lineOf(clanWar(c.state, 12, 9));
        const auto cw = profile_home::currentWar(d, line, board, c.live, c.detail);
        EXPECT_EQ(cw.tap, c.tap);
        EXPECT_EQ(cw.link, QString::fromUtf8(c.link));
        EXPECT_EQ(cw.status, QString::fromUtf8(c.status));
        EXPECT_EQ(cw.matchup, QStringLiteral("Alpha x Rivals"));
        // In war the score comes from the board, 30 to 21, even when the board cannot be opened.
        // In preparation the line's own 12 to 9 stays, although the board holds an entry for the
        // same clans.
        EXPECT_EQ(cw.score, QString::fromUtf8(c.state) == QLatin1String("inWar") ? std::make_pair(30LL, 21LL)
                                                                                 : std::make_pair(12LL, 9LL));
    }

    // Names made only of spaces count as missing. The clan's falls back to the name in the home
    // data and the opponent's to the translated word for an opponent.
    RecentClanWar unnamed = clanWar("inWar");
    unnamed.clanName = QStringLiteral("  ");
    unnamed.opponentName = QStringLiteral(" ");
    EXPECT_EQ(profile_home::currentWar(d, lineOf(unnamed), {}, false, false).matchup,
              QStringLiteral("Alpha x Opponent"));
}

TEST_F(ProfileHomeTest, TheCurrentWarCardInPreparationShowsThePillTextsAndOpensTheWarDetail)
{
    const HomeData d = clanData({clanWar("preparation")});
    QList<QString> opened;
    ProfileEnv env = envFor(true);
    // Records the key of the war it is given, which shows that the card passes its own line to the
    // callback.
    env.wars.openWarDetail = [&](const WarLine &line) { opened << line.clanWar->warKey; };
    for (const bool narrow : {false, true}) {
        SCOPED_TRACE(narrow);
        // Cleared for each width, so every pass must produce exactly one opening. One entry is
        // therefore left after the loop, which the last check of the test relies on.
        opened.clear();
        auto host = shown(profile_home::currentWarBandCard(d, d.warLines[0], env, narrow), 500);
        const QStringList texts = labelTexts(host.get());
        EXPECT_TRUE(texts.contains(QStringLiteral("Current war")));
        EXPECT_TRUE(texts.contains(QStringLiteral("Preparation")));
        EXPECT_TRUE(texts.contains(QStringLiteral("In preparation")));
        // The narrow card drops the link text, yet the click below must still work: the whole card
        // takes the tap, not just the link.
        EXPECT_EQ(texts.contains(QStringLiteral("View war")), !narrow);
        // Before the war starts there is no score to show, so the widget must be absent and not
        // merely read 0 to 0.
        EXPECT_EQ(host->findChild<ScoreText *>(QStringLiteral("profile_current_score")), nullptr);
        auto *card = host->findChild<FoldingBandCard *>();
        ASSERT_NE(card, nullptr);
        clickAt(card, QPoint(30, 30));
        EXPECT_EQ(opened, QList<QString>{QStringLiteral("2PQ81741974400000")});
    }

    // In war, with the live board: the live score and "Watch live"; the tap opens the board.
    const HomeData live = clanData({clanWar("inWar", 12, 9)});
    LiveWar tracked;
    tracked.clan.stars = 30;
    tracked.opponent.stars = 21;
    QStringList boards;
    // The detail callback stays set while the board's callbacks are added, so both ways are open
    // and the test shows that the board is preferred.
    env.wars.live = [tracked] { return WarLiveView{{{QStringLiteral("#2PQ8|#90YL"), tracked}}, {}}; };
    env.wars.openLiveWarOf = [&](const QString &tag) { boards << tag; };
    auto host = shown(profile_home::currentWarBandCard(live, live.warLines[0], env, false), 500);
    EXPECT_TRUE(labelTexts(host.get()).contains(QStringLiteral("Watch live")));
    EXPECT_FALSE(labelTexts(host.get()).contains(QStringLiteral("In preparation")));
    EXPECT_NE(host->findChild<ScoreText *>(QStringLiteral("profile_current_score")), nullptr);
    auto *pill = host->findChild<StatusPill *>();
    ASSERT_NE(pill, nullptr);
    EXPECT_TRUE(pill->hasDot()) << "the live tone";
    // The footer counts down to the war's end.
    auto *countdown = host->findChild<WarCountdown *>(QStringLiteral("profile_current_countdown"));
    ASSERT_NE(countdown, nullptr);
    EXPECT_EQ(countdown->shown(), live_card::countdownText(live.warLines[0].date, Clock::current().now(), std::nullopt));
    EXPECT_TRUE(countdown->isVisible());
    clickAt(host->findChild<FoldingBandCard *>(), QPoint(30, 30));
    EXPECT_EQ(boards, QStringList{kClan});
    // The one entry is left over from the loop's last pass; a second would mean that the live tap
    // also opened the detail.
    EXPECT_EQ(opened.size(), 1) << "the war detail was not opened again";
}

TEST_F(ProfileHomeTest, TheHistoryLinkCountsTheLinesOnlyBeyondThree)
{
    // Three is the number of rows the recent wars card shows, so a count is useful only when there
    // is more to see than that.
    EXPECT_EQ(profile_home::seeHistoryLabel(0), QStringLiteral("See history"));
    EXPECT_EQ(profile_home::seeHistoryLabel(3), QStringLiteral("See history"));
    EXPECT_EQ(profile_home::seeHistoryLabel(4), QStringLiteral("See history (4)"));
    L10n::setLang(QStringLiteral("pt"));
    EXPECT_EQ(profile_home::seeHistoryLabel(30), QStringLiteral("Ver histórico (30)"));
}

TEST_F(ProfileHomeTest, TheRecentWarsCardsShowThreeRowsAndTheLinkOrTheEmptyListWithoutChevronOrTap)
{
    ProfileEnv env = envFor(true);
    // One war more than the card shows: enough to prove both the cut to three rows and the total
    // in the link.
    const QList<RecentClanWar> four{clanWar("warEnded"), clanWar("warEnded"), clanWar("warEnded"),
                                    clanWar("warEnded")};
    const HomeData d = clanData(four);
    auto below = shown(profile_home::recentWarsCard(d, env), 600);
    EXPECT_EQ(below->findChildren<ListRow *>().size(), 3);
    auto *link = below->findChild<CardLink *>();
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->label()->text(), QStringLiteral("See history (4)"));

    auto band = shown(profile_home::recentWarsBandCard(d, env, false), 600);
    auto *header = band->findChild<CardHeader *>();
    ASSERT_NE(header, nullptr);
    EXPECT_NE(header->chevronView(), nullptr);
    EXPECT_TRUE(band->findChild<FoldingBandCard *>()->pressable() != nullptr);

    const HomeData none = clanData();
    // An empty list leads nowhere, so the header loses its chevron. The card is still built and
    // says that no war matches the filter.
    auto empty = shown(profile_home::recentWarsBandCard(none, env, false), 600);
    ASSERT_NE(empty->findChild<CardHeader *>(), nullptr);
    EXPECT_EQ(empty->findChild<CardHeader *>()->chevronView(), nullptr);
    EXPECT_TRUE(labelTexts(empty.get()).contains(QStringLiteral("No wars found for the selected filter.")));
    EXPECT_EQ(empty->findChildren<ListRow *>().size(), 0);
    EXPECT_EQ(empty->findChildren<ScoreText *>().size(), 0) << "no score in the folded row";

    auto emptyBelow = shown(profile_home::recentWarsCard(none, env), 600);
    EXPECT_TRUE(labelTexts(emptyBelow.get()).contains(QStringLiteral("No wars found for the selected filter.")));
    EXPECT_EQ(emptyBelow->findChild<CardLink *>(), nullptr);
}

TEST_F(ProfileHomeTest, TheRecentWarsBandCardFitsItsRowsToThePerformanceCardsHeightAndKeepsItsLink)
{
    ProfileEnv env = envFor(true);
    QList<RecentClanWar> wars;
    // Twelve wars give more rows than can be shown, so the number of visible rows is set by the
    // card's limits and not by the data.
    for (int i = 0; i < 12; ++i)
        wars << clanWar("warEnded");
    const HomeData d = clanData(wars);
    QList<BandCardRow::Entry> entries{{profile_home::performanceBandCard(d, env, false), nullptr},
                                      {profile_home::recentWarsBandCard(d, env, false), nullptr}};
    auto *row = new BandCardRow(entries, true);
    auto host = shown(row, 760);
    // place is asked with the row's real width after showing, so the rectangles match what was
    // laid out. They follow the order of the entries: performance first, recent wars second.
    const QList<QRect> places = row->place(row->width());
    ASSERT_EQ(places.size(), 2);
    EXPECT_EQ(places[1].height(), places[0].height());
    const QList<FoldingBandCard *> cards = row->findChildren<FoldingBandCard *>();
    ASSERT_EQ(cards.size(), 2);
    QWidget *recent = cards[1];
    auto *link = recent->findChild<CardLink *>();
    ASSERT_NE(link, nullptr);
    EXPECT_TRUE(link->isVisibleTo(recent));
    // Mapped into the card's coordinates, since the link's own geometry is relative to its direct
    // parent, which need not be the card.
    const QRect linkBox(link->mapTo(recent, QPoint(0, 0)), link->size());
    EXPECT_LE(linkBox.bottom(), recent->height()) << "the link stays inside the card";
    int shownRows = 0;
    for (ListRow *r : recent->findChildren<ListRow *>())
        shownRows += r->isVisibleTo(recent) ? 1 : 0;
    // How many rows fit depends on font heights, so a range is checked: at least one must remain
    // and never more than three. Rows that do not fit may exist but have to be hidden.
    EXPECT_GE(shownRows, 1);
    EXPECT_LE(shownRows, 3);
}

TEST_F(ProfileHomeTest, HomeActionsShowOnlyTheActionsThatHaveAScreenEachWithItsTooltip)
{
    const HomeData d = clanData();
    ProfileEnv env = envFor(true);
    // Without the callbacks there is nothing to open, so no action may be offered.
    auto bare = shown(profile_home::homeActions(d, env), 600);
    EXPECT_TRUE(bare->findChildren<LabeledAction *>().isEmpty());

    int compares = 0;
    int shares = 0;
    env.openCompare = [&] { ++compares; };
    env.share = [&] { ++shares; };
    for (const bool isClan : {true, false}) {
        // Only the tooltips depend on the kind of hub; order, captions and positions must be the
        // same for both.
        env.isClan = isClan;
        auto host = shown(profile_home::homeActions(d, env), 600);
        const QList<LabeledAction *> actions = host->findChildren<LabeledAction *>();
        ASSERT_EQ(actions.size(), 2);
        EXPECT_EQ(actions[0]->label()->text(), QStringLiteral("Compare"));
        EXPECT_EQ(actions[0]->toolTip(),
                  isClan ? QStringLiteral("Compare with another clan") : QStringLiteral("Compare with another player"));
        EXPECT_EQ(actions[1]->label()->text(), QStringLiteral("Share"));
        EXPECT_EQ(actions[1]->toolTip(), isClan ? QStringLiteral("Share Clan") : QStringLiteral("Share Player"));
        // Quarter-width slots, centred: the two buttons sit around the middle.
        const int slot = 600 / 4;
        // A slot is 600 / 4 = 150 wide, so the centres are expected at 225 and 375. The tolerance
        // of one pixel covers the rounding of QRect centres.
        EXPECT_NEAR(actions[0]->geometry().center().x(), 300 - slot / 2, 1);
        EXPECT_NEAR(actions[1]->geometry().center().x(), 300 + slot / 2, 1);
        EXPECT_EQ(actions[0]->y(), actions[1]->y());
        QTest::mouseClick(actions[0], Qt::LeftButton, {}, QPoint(actions[0]->width() / 2, 20));
        QTest::mouseClick(actions[1], Qt::LeftButton, {}, QPoint(actions[1]->width() / 2, 20));
    }
    // One click for each of the two hubs. A count of 4 would mean a click was handled twice.
    EXPECT_EQ(compares, 2);
    EXPECT_EQ(shares, 2);
}

// The clan's upcoming matches, two hours apart from now; nothing else is found.
class TwoMatchesSource final : public ScheduleSource {
public:
    QCoro::Task<QList<UpcomingMatch>> matchesBetween(QDateTime, QDateTime) override { co_return {}; }
    QCoro::Task<QList<UpcomingMatch>> upcomingMatches(QString teamName) override
    {
        // Start times are counted from the current clock, at 7200 and 14400 seconds, so both
        // matches are always ahead. The asked team is echoed as teamA, so any name gets two
        // matches.
        QList<UpcomingMatch> out;
        for (int i = 1; i <= 2; ++i) {
            UpcomingMatch m;
            m.matchId = QString::number(i);
            m.teamA = teamName;
            m.teamB = QStringLiteral("Rivals");
            m.startsAt = Clock::current().now().addSecs(i * 7200);
            out << m;
        }
        co_return out;
    }
    QCoro::Task<QList<SearchHit>> searchClans(QString) override { co_return {}; }
    QCoro::Task<bool> registerClanWars(QString) override { co_return false; }
};

// Opaque magenta, used as a marker for untouched pixels. A widget that painted exactly this colour
// would be mistaken for background.
constexpr QRgb kGround = 0xFFFF00FF;

// The first row of the column at x painted over the kGround fill; -1 when none.
int firstPaintedRow(const QImage &image, int x)
{
    // Scans downwards and stops at the first pixel that differs at all, so even a faint blended
    // edge counts as painted. The column must lie inside the image.
    for (int y = 0; y < image.height(); ++y) {
        if (image.pixel(x, y) != kGround)
            return y;
    }
    return -1;
}

TEST_F(ProfileHomeTest, TheScheduleTileStandsLevelWithTheOtherActionsAndKeepsItsBadgeInside)
{
    const HomeData d = clanData();
    ProfileEnv env = envFor(true);
    env.openCompare = [] {};
    env.share = [] {};
    // The section is created by the row that calls this, with a source of its own, so the test has
    // to look it up afterwards instead of holding it.
    env.schedule = [](const HomeData &home) -> QWidget * {
        return new UpcomingMatchesSection(QStringLiteral("Schedule"), home.name, std::make_shared<TwoMatchesSource>(),
                                          std::nullopt, {}, {});
    };
    QWidget *row = profile_home::homeActions(d, env);
    auto host = shown(row, 600);
    auto *schedule = row->findChild<UpcomingMatchesSection *>();
    ASSERT_NE(schedule, nullptr);
    // The matches arrive through a coroutine, so the badge appears some time after showing.
    // Measuring earlier would look at a row without its badge.
    ASSERT_TRUE(QTest::qWaitFor([&] { return schedule->badgeCount() == 2; }, 5000));
    QApplication::processEvents();
    const QList<LabeledAction *> actions = row->findChildren<LabeledAction *>();
    ASSERT_EQ(actions.size(), 2);

    // Geometry: the squares and the captions start at the same heights.
    const int squareTop = schedule->y() + UpcomingMatchesSection::kTileTop;
    const int captionTop = squareTop + UpcomingMatchesSection::kSquare + LabeledAction::kLabelGap;
    for (LabeledAction *a : actions) {
        EXPECT_EQ(a->y(), squareTop) << a->label()->text().toStdString();
        EXPECT_EQ(a->label()->mapTo(row, QPoint(0, 0)).y(), captionTop) << a->label()->text().toStdString();
    }
    // The badge above the square stays inside the row.
    EXPECT_GE(schedule->y(), 0);
    // QRect::bottom is the last row inside the rectangle, hence the height minus one.
    EXPECT_LE(schedule->geometry().bottom(), row->height() - 1);

    // Painted: down the middle of each tile, its fill starts on the same row of pixels; the badge
    // starts higher.
    QImage picture(row->size(), QImage::Format_ARGB32);
    picture.fill(kGround);
    // DrawChildren alone leaves out the row's own window background, which would otherwise cover
    // the marker colour and make every column look painted from the top.
    row->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    const int scheduleTop = firstPaintedRow(picture, schedule->x() + schedule->width() / 2);
    EXPECT_EQ(scheduleTop, squareTop);
    for (LabeledAction *a : actions)
        EXPECT_EQ(firstPaintedRow(picture, a->x() + a->width() / 2), scheduleTop) << a->label()->text().toStdString();
    // Starts from the left edge of the centred square, moves to the badge's left edge and then six
    // pixels into it, so the column crosses the badge rather than its border.
    const int badgeX = schedule->x() + (schedule->width() - UpcomingMatchesSection::kSquare) / 2 +
                       UpcomingMatchesSection::kBadgeLeft + 6;
    EXPECT_EQ(firstPaintedRow(picture, badgeX), squareTop - UpcomingMatchesSection::kBadgeAbove);
}

TEST_F(ProfileHomeTest, TheAllMetricsPageListsTheHubsMetricsWithDeltasButForTheTripleRate)
{
    struct Case {
        bool isClan;
        qsizetype rows;
    };
    // The clan hub lists ten metrics and the player hub eight; adding a metric to either list
    // means changing these numbers.
    for (const Case c : {Case{true, 10}, Case{false, 8}}) {
        MetricMap before;
        // Every metric gets 1 before and 2 now, so each row has a change to show and a missing
        // delta cannot be blamed on missing data.
        for (const HubMetric m : HubMetric::all())
            before[m] = 1.0;
        HomeData d = clanData();
        for (const HubMetric m : HubMetric::all())
            d.metrics[m] = 2.0;
        d = withCompare(d, before);
        ProfileEnv env = envFor(c.isClan);
        std::unique_ptr<HubPage> page(profile_home::allMetricsPage(d, env));
        page->resize(800, 1600);
        page->show();
        QApplication::processEvents();
        EXPECT_EQ(page->title(), QStringLiteral("All metrics"));
        const QList<ValueRow *> rows = page->findChildren<ValueRow *>(QStringLiteral("all_metrics_row"));
        ASSERT_EQ(rows.size(), c.rows);
        // The first row is checked apart from the rest: it is the triple rate, which has no delta,
        // and as the top row it has no divider above it. The data holds no wars, so it shows a
        // dash.
        EXPECT_EQ(rows[0]->label()->text(), HubMetric(HubMetric::tripleRate).label());
        EXPECT_EQ(rows[0]->valueLabel()->text(), QStringLiteral("—")) << "no attacks with detail";
        EXPECT_TRUE(rows[0]->findChildren<DeltaText *>().isEmpty());
        EXPECT_FALSE(rows[0]->hasDivider());
        const QList<HubMetric> expected = profile_home::allMetrics(c.isClan);
        // Starts at 1 because row 0 was checked above. The labels are compared with allMetrics, so
        // the page must keep that list's order.
        for (qsizetype i = 1; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i]->label()->text(), expected[i].label());
            EXPECT_EQ(rows[i]->findChildren<DeltaText *>().size(), 1) << expected[i].label().toStdString();
            EXPECT_TRUE(rows[i]->hasDivider());
        }
        EXPECT_TRUE(labelTexts(page.get()).contains(L10n::periodPresetLabel(filters.preset)));
        auto *help = page->findChild<QWidget *>(QStringLiteral("all_metrics_help"));
        ASSERT_NE(help, nullptr);
        EXPECT_EQ(help->toolTip(), QStringLiteral("What each metric measures"));
    }
}

TEST_F(ProfileHomeTest, TheWarHistoryPageListsEveryWarWithItsMenuAndAnInWarRowKeepsWarDetailsDisabled)
{
    // The position in this list is the position of the row and of its menu: index 0 is the war in
    // progress, 1 and 2 have ended.
    const HomeData d = clanData({clanWar("inWar", 12, 9), clanWar("warEnded"), clanWar("warEnded")});
    QStringList viewed;
    QStringList details;
    ProfileEnv env = envFor(true);
    env.wars.viewOpponent = [&](const QString &tag, const QString &name) { viewed << tag + QLatin1Char('/') + name; };
    // The state is recorded because all wars share one key; it is what tells the ended war from
    // the one in progress.
    env.wars.openWarDetail = [&](const WarLine &line) { details << line.clanWar->state; };
    std::unique_ptr<HubPage> page(profile_home::warHistoryPage(d, env));
    page->resize(800, 1200);
    page->show();
    QApplication::processEvents();
    EXPECT_EQ(page->title(), QStringLiteral("War history"));
    auto *caption = page->findChild<TextLabel *>(QStringLiteral("war_history_caption"));
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->text(), L10n::periodPresetLabel(filters.preset) + QStringLiteral(" · 3 wars"));
    EXPECT_EQ(page->findChildren<ListRow *>().size(), 3);
    const QList<WarActionsButton *> menus = page->findChildren<WarActionsButton *>();
    ASSERT_EQ(menus.size(), 3);

    // The in-war row: details disabled; "Compare stats" has no screen yet and is not offered.
    const QList<WarAction> inWar = menus[0]->actions();
    // A war in progress keeps its details item but disabled, so the order is the same as for ended
    // wars. An action without a callback is left out entirely, which is why there are two items
    // and not three.
    ASSERT_EQ(inWar.size(), 2);
    EXPECT_EQ(inWar[0].label, QStringLiteral("War details"));
    EXPECT_FALSE(inWar[0].enabled);
    EXPECT_EQ(inWar[1].label, QStringLiteral("View opponent"));
    EXPECT_TRUE(inWar[1].enabled);

    QTest::mouseClick(menus[0], Qt::LeftButton);
    QApplication::processEvents();
    QWidget *popup = menus[0]->popup();
    ASSERT_NE(popup, nullptr);
    // A disabled item does nothing and keeps the menu open.
    QTest::mouseClick(popup, Qt::LeftButton, {}, QPoint(60, 6 + WarActionsButton::kItemHeight / 2));
    QApplication::processEvents();
    EXPECT_TRUE(details.isEmpty());
    ASSERT_NE(menus[0]->popup(), nullptr);
    // The items start 6 pixels down and are kItemHeight tall, so half a height hits the middle of
    // the first and one and a half the middle of the second.
    QTest::mouseClick(popup, Qt::LeftButton, {}, QPoint(60, 6 + WarActionsButton::kItemHeight * 3 / 2));
    QApplication::processEvents();
    EXPECT_EQ(viewed, QStringList{QStringLiteral("#9OYL/Rivals")});
    // An enabled item closes the menu, so the earlier popup pointer must not be used from here on.
    EXPECT_EQ(menus[0]->popup(), nullptr);

    // An ended row: its details open from the menu.
    QTest::mouseClick(menus[1], Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_NE(menus[1]->popup(), nullptr);
    // The popup is asked for again from this row's own button, as each button keeps its own.
    QTest::mouseClick(menus[1]->popup(), Qt::LeftButton, {}, QPoint(60, 6 + WarActionsButton::kItemHeight / 2));
    QApplication::processEvents();
    EXPECT_EQ(details, QStringList{QStringLiteral("warEnded")});
}

// Compare mode shows on the hub under the history page: "Compare stats" there starts it and closes
// the page, so that it is seen at once.
TEST_F(ProfileHomeTest, CompareStatsFromTheWarHistoryClosesThePageOverTheHub)
{
    const HomeData d = clanData({clanWar("warEnded"), clanWar("warEnded")});
    QStringList compared;
    ProfileEnv env = envFor(true);
    env.wars.compareWithOpponent = [&](const QString &tag, const QString &name, const QString &, const QString &,
                                       qint64) { compared << tag + QLatin1Char('/') + name; };
    QWidget window;
    window.resize(800, 1200);
    // The host is a child of the window, which deletes it. It is there before push is called on
    // that window.
    new OverlayHost(&window);
    window.show();
    QApplication::processEvents();
    // The task finishes when the page closes, which is what the last check waits for. The data and
    // the callbacks are copied into the builder, so it does not depend on these locals when it
    // runs. This local hides the fixture's shown helper within the test.
    QCoro::Task<QVariant> shown = HubPage::push(&window, [d, env]() -> QWidget * {
        return profile_home::warHistoryPage(d, env);
    });
    HubPage *page = nullptr;
    // The page may appear only after events have run, so the test waits for it instead of
    // searching once.
    ASSERT_TRUE(testsupport::spinUntil([&] { return (page = window.findChild<HubPage *>()) != nullptr; }));
    const QList<WarActionsButton *> menus = page->findChildren<WarActionsButton *>();
    ASSERT_EQ(menus.size(), 2);
    // Only the actions with a screen are offered: here "Compare stats" alone.
    ASSERT_EQ(menus[0]->actions().size(), 1);
    EXPECT_EQ(menus[0]->actions()[0].label, QStringLiteral("Compare stats"));
    QTest::mouseClick(menus[0], Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_NE(menus[0]->popup(), nullptr);
    QTest::mouseClick(menus[0]->popup(), Qt::LeftButton, {}, QPoint(60, 6 + WarActionsButton::kItemHeight / 2));
    QApplication::processEvents();
    EXPECT_EQ(compared, QStringList{QStringLiteral("#9OYL/Rivals")});
    EXPECT_TRUE(testsupport::spinUntil([&] { return shown.isReady(); })) << "the history page closes";
}

TEST_F(ProfileHomeTest, WarRowsOfferATapOnlyWhereItsScreenExists)
{
    const HomeData d = clanData({clanWar("inWar", 12, 9), clanWar("warEnded")});
    WarRowHooks hooks;
    WarRowOptions clanHub;
    // With no callbacks at all neither war has a tap, and the chevron goes with it: a row must not
    // look as if it could be opened when it cannot.
    for (const WarLine &line : d.warLines) {
        const WarRowModel m = war_row::modelFor(d, line, clanHub, hooks);
        EXPECT_EQ(m.tap, WarRowTap::none);
        EXPECT_FALSE(m.chevron);
    }
    QStringList boards;
    // One callback is enough to make the war in progress open the live board. The ended war still
    // has no tap, since it depends on openWarDetail.
    hooks.openLiveWarOf = [&](const QString &tag) { boards << tag; };
    std::unique_ptr<QWidget> row(war_row::build(d, d.warLines[0], clanHub, hooks));
    row->resize(400, 72);
    row->show();
    QTest::mouseClick(row.get(), Qt::LeftButton, {}, QPoint(100, 30));
    QApplication::processEvents();
    EXPECT_EQ(boards, QStringList{kClan});
    EXPECT_EQ(war_row::modelFor(d, d.warLines[1], clanHub, hooks).tap, WarRowTap::none)
        << "an ended war needs the war detail page";

    // The player hub: an in-war row has no tap, chevron or score whatever the hooks.
    RecentPlayerWar pw;
    pw.state = QStringLiteral("inWar");
    pw.stars = 3;
    pw.attacks = 1;
    const WarLine playerLine{pw.date, QStringLiteral("NORMAL"), pw, std::nullopt};
    WarRowOptions playerHub;
    playerHub.clanHub = false;
    hooks.openWarDetail = [](const WarLine &) {};
    WarRowHooks playerHooks;
    playerHooks.openWarDetail = hooks.openWarDetail;
    const WarRowModel m = war_row::modelFor(d, playerLine, playerHub, playerHooks);
    EXPECT_EQ(m.tap, WarRowTap::none);
    EXPECT_FALSE(m.chevron);
    EXPECT_FALSE(m.destruction.has_value());
}

TEST_F(ProfileHomeTest, TheStarBadgeOfAPlayersWarIsColouredByItsAverage)
{
    struct Case {
        qint64 stars;
        qint64 attacks;
        QColor fill;
        QColor color;
    };
    // 5 stars in 2 attacks average 2.5 and give the accent colours, 6 in 2 reach the full 3.0 and
    // give the good ones. With no attacks there is no average, and the badge takes the bad
    // colours.
    for (const Case &c : {Case{5, 2, Hub::accentLight(), Hub::accent()}, Case{6, 2, Hub::goodSoft(), Hub::good()},
                          Case{0, 0, Hub::badSoft(), Hub::bad()}}) {
        RecentPlayerWar pw;
        pw.state = QStringLiteral("warEnded");
        pw.stars = c.stars;
        pw.attacks = c.attacks;
        // Only the tag is filled in: the badge depends on the war line, not on the hub's metrics
        // or summary.
        HomeData d;
        d.tag = QStringLiteral("#LQ9P2");
        const WarLine line{pw.date, QStringLiteral("NORMAL"), pw, std::nullopt};
        WarRowOptions o;
        o.clanHub = false;
        std::unique_ptr<QWidget> row(war_row::build(d, line, o, {}));
        auto *badge = row->findChild<StarBadge *>();
        ASSERT_NE(badge, nullptr);
        EXPECT_EQ(badge->text(), QString::number(c.stars) + QStringLiteral("★"));
        EXPECT_EQ(badge->fill(), c.fill);
        EXPECT_EQ(badge->color(), c.color);
    }
}

TEST_F(ProfileHomeTest, TheEmptyWarListOffersToClearFiltersOnlyOutsideCompareWhileOneIsActive)
{
    // Finds the button by its English text, which holds because SetUp fixes the language. It works
    // on a card that was never shown, since findChildren does not look at visibility.
    auto clearButton = [](QWidget *w) -> TextButton * {
        for (TextButton *b : w->findChildren<TextButton *>()) {
            if (b->text() == QStringLiteral("Clear active filters"))
                return b;
        }
        return nullptr;
    };
    {
        // Held in a scope of its own, so the card is gone before the filters it was given are
        // changed.
        std::unique_ptr<QWidget> card(war_row::buildEmptyList(&filters));
        EXPECT_EQ(clearButton(card.get()), nullptr) << "no filter active";
    }
    filters.teamSize = 15;
    // Makes sure the team size really counts as an active filter; otherwise the compare check
    // below would pass for the wrong reason.
    ASSERT_GT(filters.activeFilterCount(), 0);
    {
        std::unique_ptr<QWidget> card(war_row::buildEmptyList(&filters, true));
        EXPECT_EQ(clearButton(card.get()), nullptr) << "compare mode";
    }
    auto host = shown(war_row::buildEmptyList(&filters), 500);
    TextButton *clear = clearButton(host.get());
    ASSERT_NE(clear, nullptr);
    QTest::mouseClick(clear, Qt::LeftButton);
    // Clearing need not be finished when the click returns, so the test polls for up to 50 × 10 =
    // 500 milliseconds and stops as soon as no filter is active.
    for (int i = 0; i < 50 && filters.activeFilterCount() > 0; ++i)
        QTest::qWait(10);
    EXPECT_EQ(filters.activeFilterCount(), 0);
    EXPECT_FALSE(filters.teamSize.has_value());
    // The stored filters finish their write.
    QTest::qWait(50);
}

TEST_F(ProfileHomeTest, EveryIconOfTheHomePageIsInTheIconFont)
{
    // The names are plain strings, so a misspelled one is not caught by the compiler. The list is
    // kept by hand: an icon newly used on the home page has to be added here to be checked.
    for (const char *name : {"insights_rounded", "shield_rounded", "local_fire_department_rounded",
                             "hourglass_empty_rounded", "history_rounded", "history_toggle_off_rounded",
                             "filter_alt_off_rounded", "compare_arrows_rounded", "share_rounded",
                             "info_outline_rounded", "visibility_rounded", "more_vert_rounded",
                             "help_outline_rounded", "chevron_right_rounded"}) {
        EXPECT_TRUE(icons::has(QString::fromLatin1(name))) << name;
    }
}

} // namespace profile_home_test
