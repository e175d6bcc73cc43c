// The tactical card frame, the coverage card and the tactical section: what they show, when they
// take no space, and the section's filter over a clan fixture.

#include "core/l10n.h"
#include "data/engines/tactical_text.h"
#include "ui/design/hub.h"
#include "ui/design/ui_events.h"
#include "ui/tactical/tactical_analytics_section.h"
#include "ui/tactical/tactical_card_frame.h"
#include "ui/tactical/sankey_flow_card.h"
#include "ui/tactical/tactical_coverage_card.h"
#include "ui/tactical/tactical_efficiency_matrix_card.h"
#include "ui/tactical/tactical_findings_card.h"
#include "ui/widgets/hub_filled_button.h"
#include "ui/widgets/text_label.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QPointer>
#include <QTest>

#include <functional>
#include <memory>

namespace tactical_cards_test {

namespace {

using namespace tactical_insights;
using namespace tactical_war_insights;

// Records built by hand need this value for a missing army or layout, since their fields are plain
// strings. clanFixture() leaves the optional fields empty instead and lets the section build the
// records.
const QString kUntagged = TacticalAttackRecord::kUnclassified;

// The language is state of the whole process and the expected strings are English, so SetUp
// chooses "en" before each test and TearDown puts "pt" back. A test may therefore switch language
// halfway, or stop at a failed ASSERT, without changing the language the next one starts with.
class TacticalCardsTest : public ::testing::Test {
protected:
    void SetUp() override { L10n::setLang(QStringLiteral("en")); }
    void TearDown() override { L10n::setLang(QStringLiteral("pt")); }
};

// One attack with the parts the cards group by: war, player, army and layout. Records sharing a
// war key belong to one war, so a caller should pass the same day with the same key. The default
// of two stars means no triple unless a test asks for one.
TacticalAttackRecord record(const QString &war, int day, const QString &player, const QString &army,
                            const QString &base, qint64 stars = 2, const QString &opponent = QStringLiteral("Night Owls"))
{
    TacticalAttackRecord r;
    r.warKey = war;
    // The day is the one part of the date that varies, so a higher day is a newer war.
    r.date = QDateTime(QDate(2026, 3, day), QTime(20, 0));
    r.playerTag = player;
    r.playerName = QStringLiteral("Name ") + player;
    r.army = army;
    r.baseStyle = base;
    r.stars = stars;
    r.destruction = 80;
    r.opponentName = opponent;
    r.teamSize = 10;
    return r;
}

// The attack count is the sum of the three parts, so a rate can't contradict them: stat(3, 2, 2)
// is 7 attacks with 3 triples, about 43%.
TacticStat stat(qint64 triples, qint64 twos, qint64 under)
{
    TacticStat s;
    s.triples = triples;
    s.twoStars = twos;
    s.underTwo = under;
    s.attacks = triples + twos + under;
    return s;
}

TEST_F(TacticalCardsTest, RateColoursAndResultRow)
{
    // The cases sit on the edges of the colour steps. 1 of 2 (50%) is already good and 1 of 4
    // (25%) is already warn, while 2499 of 10000 is bad although 24.99% would print as 25%: the
    // unrounded rate decides. No attacks at all must give bad and not a division by zero.
    const struct {
        TacticStat stat;
        QColor colour;
    } cases[] = {{stat(1, 1, 0), Hub::good()},   {stat(1, 3, 0), Hub::warn()}, {stat(2499, 7501, 0), Hub::bad()},
                 {stat(0, 0, 0), Hub::bad()},    {stat(4, 0, 0), Hub::good()}};
    for (const auto &c : cases)
        EXPECT_EQ(tactical_frame::tacticalRateColor(c.stat), c.colour) << c.stat.triples << "/" << c.stat.attacks;

    // A low sample gets the warning colour and not the bad one, because it speaks of how much data
    // there is and not of a poor result.
    EXPECT_EQ(tactical_frame::confidenceColor(SampleConfidence::low), Hub::warn());
    EXPECT_EQ(tactical_frame::confidenceColor(SampleConfidence::medium), Hub::info());
    EXPECT_EQ(tactical_frame::confidenceColor(SampleConfidence::high), Hub::good());

    // A row without attacks must leave no gap in a card's column, so it is checked as empty,
    // limited to zero height and hidden.
    TacticalResultRow empty([] { return QStringLiteral("x"); }, stat(0, 0, 0));
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_EQ(empty.maximumHeight(), 0);
    EXPECT_TRUE(empty.isHidden());

    EXPECT_EQ(TacticalResultRow::resultText(stat(4, 0, 0)), QStringLiteral("4/4 3★ · 100%"));
    // The share is rounded to a whole percent: 3 / 7 is 42.86%, shown as 43%.
    EXPECT_EQ(TacticalResultRow::resultText(stat(3, 2, 2)), QStringLiteral("3/7 3★ · 43%"));
    // Parts with a count of zero get no segment. Four triples give one segment, and stat(1, 0, 2)
    // gives two, where the second is the under-two part with count 2 because the empty two-star
    // part drops out. The size is asserted first so that the indexing stays in range.
    const auto one = TacticalResultRow::segments(stat(4, 0, 0));
    ASSERT_EQ(one.size(), 1);
    EXPECT_EQ(one[0].second, Hub::good());
    const auto two = TacticalResultRow::segments(stat(1, 0, 2));
    ASSERT_EQ(two.size(), 2);
    EXPECT_EQ(two[1], std::make_pair(qint64(2), Hub::bad()));
}

// Rows whose texts are painted into their layouts read them again on a language change: the row
// then looks as one built in the new language.
TEST_F(TacticalCardsTest, PaintedRowsShowANewLanguageAsRowsBuiltInIt)
{
    // The texts are passed as functions and not as strings, so a row can ask for them again once
    // the language has changed.
    const tactical_frame::TextFn label = [] { return L10n::tr("Abriu a guerra", "Opened the war", "Abrió la guerra"); };
    const tactical_frame::TextFn caption = [] { return L10n::tr("Só guerras com ordem", "Only wars with an order", "Solo guerras con orden"); };
    // The table holds makers and not widgets, because each row is built twice: once in English, to
    // be switched, and once afresh in Portuguese to compare with.
    const struct {
        const char *name;
        std::function<QWidget *()> make;
    } rows[] = {
        {"result row", [&] { return new TacticalResultRow(label, stat(3, 2, 2), caption); }},
        {"value line", [&] { return new TacticalValueLine(label, caption, [] { return Hub::textDim(); }); }},
    };
    // Draws a row at a fixed width of 320 without putting a window on the screen. A widget whose
    // height does not depend on its width reports no positive heightForWidth, so the size hint
    // serves instead. Posted events are sent before the grab so that pending layout work is in the
    // picture.
    const auto shot = [](QWidget &w) {
        w.setAttribute(Qt::WA_DontShowOnScreen);
        w.resize(320, w.heightForWidth(320) > 0 ? w.heightForWidth(320) : w.sizeHint().height());
        w.show();
        QCoreApplication::sendPostedEvents();
        return w.grab().toImage();
    };
    for (const auto &row : rows) {
        L10n::setLang(QStringLiteral("en"));
        std::unique_ptr<QWidget> built(row.make());
        const QImage english = shot(*built);
        L10n::setLang(QStringLiteral("pt"));
        // The row already on show hears of the change through this signal. Sending the posted
        // events next lets any update it queued finish before it is grabbed.
        emit UiEvents::instance().languageChanged();
        QCoreApplication::sendPostedEvents();
        // Grabbed at the size it already has, without another resize. Image equality includes the
        // dimensions, so a row that should have changed height for the new text would fail as
        // well.
        const QImage switched = built->grab().toImage();
        std::unique_ptr<QWidget> fresh(row.make());
        const QImage portuguese = shot(*fresh);
        // This check gives the next one its meaning: if both languages drew the same picture, a
        // row that ignored the change would still match the Portuguese one.
        EXPECT_NE(switched, english) << row.name;
        EXPECT_EQ(switched, portuguese) << row.name;
    }
}

TEST_F(TacticalCardsTest, CoverageCardShowsTheGapsAndHidesWhenEverythingIsTagged)
{
    // With no records there is nothing to report, and with five fully tagged ones there is no gap;
    // the card has no content in either case.
    EXPECT_FALSE(TacticalCoverageCard({}, true).hasContent());
    Records all;
    for (int i = 0; i < 5; ++i)
        all << record(QStringLiteral("W1"), 14, QStringLiteral("#P%1").arg(i), QStringLiteral("hybrid"), QStringLiteral("box"));
    EXPECT_FALSE(TacticalCoverageCard(all, true).hasContent());

    // Ten records, four of them without a layout: two players, one war.
    Records ten;
    // The gaps fall on i = 0 to 3. The first two belong to #A and the others to #B2 and #B3, so
    // four missing layouts come from three players in one war; #B4 to #B9 are fully tagged and
    // must get no chip.
    for (int i = 0; i < 10; ++i)
        ten << record(QStringLiteral("W1"), 14, i < 2 ? QStringLiteral("#A") : QStringLiteral("#B%1").arg(i),
                      QStringLiteral("hybrid"), i < 4 ? kUntagged : QStringLiteral("box"));
    TacticalCoverageCard card(ten, true, [](const QString &) {});
    ASSERT_TRUE(card.hasContent());
    // Six is the ten records less the four without a layout. An attack counts here when it has
    // both tags.
    EXPECT_EQ(card.findChild<TextLabel *>(QStringLiteral("tactical_card_subtitle"))->text(),
              QStringLiteral("6 of 10 attacks with army and layout. The analysis uses only these."));
    // The note counts the two kinds of gap separately, and a zero is written out and not dropped.
    EXPECT_EQ(TacticalCoverageCard::noteText(card.report().armyMissing, card.report().baseMissing),
              QStringLiteral("0 without army · 4 without layout"));
    EXPECT_EQ(card.findChildren<QWidget *>(QStringLiteral("tactical_coverage_war")).size(), 1);
    EXPECT_EQ(card.findChildren<QWidget *>(QStringLiteral("tactical_coverage_player")).size(), 3);

    // A player's card never lists players; without an opener the chips have no action.
    TacticalCoverageCard player(ten, false);
    EXPECT_TRUE(player.findChildren<QWidget *>(QStringLiteral("tactical_coverage_player")).isEmpty());
    // A chip that does nothing must not be a Tab stop, so it refuses focus altogether.
    EXPECT_EQ(player.findChild<QWidget *>(QStringLiteral("tactical_coverage_war"))->focusPolicy(), Qt::NoFocus);

    // Twelve wars with gaps: the 8 newest.
    Records wars;
    // Each day makes its own war key with one untagged record, which gives twelve wars with gaps.
    // The limit on chips is what brings the count down to eight.
    for (int d = 1; d <= 12; ++d)
        wars << record(QStringLiteral("W%1").arg(d), d, QStringLiteral("#A"), kUntagged, kUntagged);
    TacticalCoverageCard many(wars, true);
    EXPECT_EQ(many.findChildren<QWidget *>(QStringLiteral("tactical_coverage_war")).size(), 8);
    // One member only: no players list.
    EXPECT_TRUE(many.findChildren<QWidget *>(QStringLiteral("tactical_coverage_player")).isEmpty());

    // Without an opponent the chip leaves out the name together with its separating dot, so no
    // stray "·" stays between the date and the count. Setting the name below brings both back.
    WarGap gap{QStringLiteral("W"), QDateTime(QDate(2026, 3, 14), QTime(12, 0)), QString(), 3, 15};
    EXPECT_EQ(TacticalCoverageCard::chipText(gap), QStringLiteral("14/03 (3/15)"));
    gap.opponent = QStringLiteral("Night Owls");
    EXPECT_EQ(TacticalCoverageCard::chipText(gap), QStringLiteral("14/03 · Night Owls (3/15)"));
}

// Mouse and keyboard must both reach the opener given to the card, and it must receive the war's
// key and not the text on the chip.
TEST_F(TacticalCardsTest, CoverageChipOpensItsWar)
{
    Records records{record(QStringLiteral("W9"), 9, QStringLiteral("#A"), kUntagged, kUntagged)};
    QStringList opened;
    TacticalCoverageCard card(records, true, [&opened](const QString &key) { opened << key; });
    // The card has no parent to lay it out, so it gets a size here; the chip then has a real
    // rectangle whose centre can be clicked.
    card.resize(400, card.sizeHint().height());
    card.show();
    // Input is sent once the window is exposed, when the card has been laid out and shown.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));
    QWidget *chip = card.findChild<QWidget *>(QStringLiteral("tactical_coverage_war"));
    QTest::mouseClick(chip, Qt::LeftButton, {}, chip->rect().center());
    EXPECT_EQ(opened, QStringList{QStringLiteral("W9")});
    // The list now holds a second entry, since Space on the focused chip acts like the click.
    chip->setFocus(Qt::TabFocusReason);
    QTest::keyClick(chip, Qt::Key_Space);
    EXPECT_EQ(opened.size(), 2);
}

// Ten attacks in one clan war: two with only an army, two with only a layout, six untagged.
ClanSummary clanFixture()
{
    RecentClanWar war;
    war.warKey = QStringLiteral("#2PQ8-#R1-20260314");
    war.date = QDateTime(QDate(2026, 3, 14), QTime(20, 0));
    war.opponentName = QStringLiteral("Night Owls");
    war.result = QStringLiteral("WIN");
    war.teamSize = 10;
    for (int i = 0; i < 10; ++i) {
        ClanWarMemberPerformance m;
        m.tag = QStringLiteral("#M%1").arg(i);
        m.name = QStringLiteral("Member %1").arg(i);
        m.attacks = 1;
        m.stars = i % 4;
        m.destruction = 70;
        // The two branches exclude each other, so no attack has both tags. Four attacks count as
        // classified, yet none counts as having army and layout, which keeps the two figures apart
        // in the tests.
        if (i < 2)
            m.army = QStringLiteral("Hybrid");
        else if (i < 4)
            m.baseStyle = QStringLiteral("box");
        war.members << m;
    }
    ClanSummary s;
    s.tag = QStringLiteral("#2PQ8");
    s.recentWars << war;
    return s;
}

// Follows one section through a filter click and two changes of data. Each of these builds the
// contents again, so widgets are looked up anew afterwards, while the filter choice stays with the
// section.
TEST_F(TacticalCardsTest, SectionCountsClassifiedAttacksAndFiltersThem)
{
    TacticalAnalyticsSection::Config config;
    config.isClan = true;
    config.clanSummary = clanFixture();
    TacticalAnalyticsSection section(config);
    EXPECT_EQ(section.allRecords().size(), 10);
    // One tag is enough to be classified: members 0 and 1 have an army, 2 and 3 a layout.
    EXPECT_EQ(section.classifiedCount(), 4);
    // Looks the label up on each call, because a pointer kept from before the filter click would
    // refer to the old build.
    auto dataLine = [&section] { return section.findChild<TextLabel *>(QStringLiteral("tactical_data_line"))->text(); };
    EXPECT_EQ(dataLine(), QStringLiteral("Real API Data: 4 of 10 attacks cataloged"));
    EXPECT_EQ(section.coverageCard()->findChild<TextLabel *>(QStringLiteral("tactical_card_subtitle"))->text(),
              QStringLiteral("0 of 10 attacks with army and layout. The analysis uses only these."));
    auto *filter = section.findChild<HubFilledButton *>(QStringLiteral("tactical_filter"));
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->label(), QStringLiteral("All War Attacks (10)"));
    // No Tag button without the hub's callback; Catalog always.
    EXPECT_EQ(section.findChild<QWidget *>(QStringLiteral("tactical_tag_war")), nullptr);
    EXPECT_NE(section.findChild<QWidget *>(QStringLiteral("tactical_catalog")), nullptr);
    // The report is kept by value, as the coverage card it came from may be gone when the two are
    // compared.
    const CoverageReport before = section.coverageCard()->report();

    section.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&section));
    QTest::mouseClick(filter, Qt::LeftButton, {}, filter->rect().center());
    EXPECT_TRUE(section.catalogedOnly());
    EXPECT_EQ(section.shownRecords().size(), 4);
    EXPECT_EQ(dataLine(), QStringLiteral("Real API Data: 4 classified attacks"));
    // The click replaced the button too, so the pointer used for it must not be read again.
    filter = section.findChild<HubFilledButton *>(QStringLiteral("tactical_filter"));
    EXPECT_EQ(filter->label(), QStringLiteral("Cataloged Only (4)"));
    EXPECT_EQ(section.findChild<TextLabel *>(QStringLiteral("tactical_explanation"))->text(),
              QStringLiteral("Showing only attacks with army and base layout registered."));
    // The coverage is over all records whatever the filter shows; an army-only or layout-only
    // attack stays shown, so the cards follow instead of the empty panel.
    EXPECT_EQ(section.coverageCard()->report(), before);
    EXPECT_EQ(section.emptyPanel(), nullptr);
    EXPECT_NE(section.findChild<QWidget *>(QStringLiteral("tactical_findings_card")), nullptr);

    // Nothing classified: "Cataloged Only (0)", the coverage still over all ten, the empty panel.
    ClanSummary untagged = clanFixture();
    // Clears the tags but keeps the ten attacks, so the filtered list becomes empty while the full
    // list does not.
    for (ClanWarMemberPerformance &m : untagged.recentWars[0].members) {
        m.army.reset();
        m.baseStyle.reset();
    }
    // The filter is still on from the click above, which is why the label goes straight to
    // "Cataloged Only (0)".
    section.setSummaries(untagged, std::nullopt);
    EXPECT_EQ(section.findChild<HubFilledButton *>(QStringLiteral("tactical_filter"))->label(),
              QStringLiteral("Cataloged Only (0)"));
    EXPECT_EQ(section.coverageCard()->report().attacks, 10);
    EXPECT_NE(section.emptyPanel(), nullptr);
    EXPECT_EQ(section.findChild<QWidget *>(QStringLiteral("tactical_findings_card")), nullptr);

    // New summaries keep the filter; a clan section reads no player summary.
    config.clanSummary.reset();
    // The player summary is present but the section was configured for a clan, so it must end up
    // with no records. With nothing to filter the button goes too, although the choice behind it
    // is remembered.
    config.playerSummary = PlayerSummary{};
    section.setSummaries(std::nullopt, config.playerSummary);
    EXPECT_TRUE(section.catalogedOnly());
    EXPECT_TRUE(section.allRecords().isEmpty());
    EXPECT_NE(section.emptyPanel(), nullptr);
    EXPECT_EQ(section.findChild<QWidget *>(QStringLiteral("tactical_filter")), nullptr);
}

// Choices made inside a card must outlive the card: a new build creates new card objects, so the
// section has to carry the highlight and the measure over to them.
TEST_F(TacticalCardsTest, ANewBuildKeepsTheFlowsHighlightAndTheMatrixsMeasure)
{
    TacticalAnalyticsSection::Config config;
    config.isClan = true;
    config.clanSummary = clanFixture();
    TacticalAnalyticsSection section(config);
    section.resize(900, 2000);
    section.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&section));
    // These two cards are not there right after construction. Building to the end now makes sure
    // that findChild can see them.
    section.finishBuilding();
    auto *matrix = section.findChild<TacticalEfficiencyMatrixCard *>();
    auto *flow = section.findChild<TacticalSankeyFlowCard *>();
    ASSERT_NE(matrix, nullptr);
    ASSERT_NE(flow, nullptr);
    matrix->setShowDestruction(true);
    // The point comes from the card's own layout, so the tap hits a node whatever the size and the
    // fonts. It needs at least one node in the group at index 1.
    flow->handleTap(flow->layout().nodeRects[1].begin()->second.center());
    const SankeyHighlight chosen = flow->highlight();
    // An empty highlight would make the later comparison pass without proving anything.
    ASSERT_TRUE(chosen.any());

    struct Case {
        const char *what;
        std::function<void()> change;
    };
    // The cases run on one section in this order, so the new summaries arrive while the filter
    // from the first case is still on. The choice must survive both.
    const Case cases[] = {
        {"the filter", [&] {
             auto *filter = section.findChild<HubFilledButton *>(QStringLiteral("tactical_filter"));
             QTest::mouseClick(filter, Qt::LeftButton, {}, filter->rect().center());
         }},
        {"new summaries", [&] { section.setSummaries(clanFixture(), std::nullopt); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        section.finishBuilding();
        auto *newMatrix = section.findChild<TacticalEfficiencyMatrixCard *>();
        auto *newFlow = section.findChild<TacticalSankeyFlowCard *>();
        ASSERT_NE(newMatrix, nullptr);
        ASSERT_NE(newFlow, nullptr);
        EXPECT_TRUE(newMatrix->showDestruction());
        EXPECT_EQ(newFlow->highlight(), chosen);
        // The clear button has to show again as well, or the restored highlight would have no
        // visible way out.
        EXPECT_FALSE(newFlow->clearButton()->isHidden());
        // Deferred deletes wait for an event loop, which this test does not run by itself. Sending
        // them here destroys cards already due for deletion before the next case searches for new
        // ones.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Cleared in the card, the next build starts clear.
    section.findChild<TacticalSankeyFlowCard *>()->clearSelection();
    section.setSummaries(clanFixture(), std::nullopt);
    section.finishBuilding();
    EXPECT_FALSE(section.findChild<TacticalSankeyFlowCard *>()->highlight().any());
}

// The pressed button is destroyed by its own action, so the focus would be lost with it unless the
// section hands it to the new button.
TEST_F(TacticalCardsTest, TheFilterKeepsTheKeyboardFocusWhenItBuildsTheSectionAgain)
{
    TacticalAnalyticsSection::Config config;
    config.isClan = true;
    config.clanSummary = clanFixture();
    TacticalAnalyticsSection section(config);
    section.show();
    section.activateWindow();
    // A widget has the focus only inside the active window, so being exposed is not enough here.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&section));
    QPointer<QWidget> filter = section.findChild<QWidget *>(QStringLiteral("tactical_filter"));
    ASSERT_TRUE(filter);
    filter->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(filter->hasFocus());
    // Two presses, on and then off. Each goes to whichever widget has the focus, so the second
    // press works only if the first one left it on the new button.
    for (const bool catalogedOnly : {true, false}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        EXPECT_EQ(section.catalogedOnly(), catalogedOnly);
        QWidget *focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        EXPECT_EQ(focused->objectName(), QStringLiteral("tactical_filter"));
        // The name alone could also match a button already taken out of the section; being inside
        // it shows that this is the one in use.
        EXPECT_TRUE(section.isAncestorOf(focused));
    }
}

// A player without attacks still gets a working section: the counts read zero, the coverage card
// takes no part, and the Tag button appears because the callback is set.
TEST_F(TacticalCardsTest, SectionWithoutAttacksShowsTheEmptyPanelAndTheTagButton)
{
    TacticalAnalyticsSection::Config config;
    config.isClan = false;
    config.playerSummary = PlayerSummary{};
    int tapped = 0;
    // The counter is captured by reference, so it must outlive the section, which is declared
    // after it.
    config.onTagWarAttack = [&tapped] { ++tapped; };
    TacticalAnalyticsSection section(config);
    EXPECT_EQ(section.findChild<TextLabel *>(QStringLiteral("tactical_data_line"))->text(),
              QStringLiteral("Real API Data: 0 of 0 attacks cataloged"));
    EXPECT_FALSE(section.coverageCard()->hasContent());
    ASSERT_NE(section.emptyPanel(), nullptr);
    EXPECT_EQ(section.findChild<TextLabel *>(QStringLiteral("tactical_empty_title"))->text(),
              QStringLiteral("No attacks tagged with Army and Base yet in this filter"));
    auto *tag = section.findChild<HubFilledButton *>(QStringLiteral("tactical_tag_war"));
    ASSERT_NE(tag, nullptr);
    section.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&section));
    tag->setFocus(Qt::TabFocusReason);
    QTest::keyClick(tag, Qt::Key_Space);
    EXPECT_EQ(tapped, 1);

    // The label functions are static and read the language when called, so they need no new
    // section. The flag picks the number: true prints the 4 classified attacks, false the total of
    // 10.
    L10n::setLang(QStringLiteral("pt"));
    EXPECT_EQ(TacticalAnalyticsSection::dataLine(false, 4, 10), QStringLiteral("Dados Reais da API: 4 de 10 ataques catalogados"));
    EXPECT_EQ(TacticalAnalyticsSection::filterLabel(true, 4, 10), QStringLiteral("Apenas Catalogados (4)"));
    L10n::setLang(QStringLiteral("es"));
    EXPECT_EQ(TacticalAnalyticsSection::filterLabel(false, 4, 10), QStringLiteral("Todos los Ataques de Guerra (10)"));
}

} // namespace

} // namespace tactical_cards_test

namespace tactical_cards_test {

namespace {

TEST_F(TacticalCardsTest, FindingsCardRowsSampleLabelsAndEmptyLines)
{
    // Untagged only: the tagging line; classified but too few: the sample line.
    TacticalFindingsCard untagged({record(QStringLiteral("W1"), 1, QStringLiteral("#A"), kUntagged, kUntagged)});
    EXPECT_EQ(untagged.findChild<TextLabel *>(QStringLiteral("tactical_findings_empty"))->text(),
              QStringLiteral("Tag army and layout on attacks to generate findings."));
    TacticalFindingsCard few({record(QStringLiteral("W1"), 1, QStringLiteral("#A"), QStringLiteral("hybrid"), kUntagged)});
    EXPECT_EQ(few.findChild<TextLabel *>(QStringLiteral("tactical_findings_empty"))->text(),
              QStringLiteral("Not enough attacks yet to say anything reliably. Findings show up as the sample grows."));

    // Seven hybrid on ant-3 (5 triples) and eight lalo on box (1 triple), then six untagged.
    Records rs;
    // The share of triples is 5 of 7 (71%) here against 1 of 8 (12.5%) in the next group, a wide
    // gap that gives the card something to say. Taking i % 3 spreads each group over three
    // players.
    for (int i = 0; i < 7; ++i)
        rs << record(QStringLiteral("W1"), 1, QStringLiteral("#A%1").arg(i % 3), QStringLiteral("hybrid"),
                     QStringLiteral("ant-3"), i < 5 ? 3 : 1);
    for (int i = 0; i < 8; ++i)
        rs << record(QStringLiteral("W2"), 2, QStringLiteral("#B%1").arg(i % 3), QStringLiteral("lalo"),
                     QStringLiteral("box"), i < 1 ? 3 : 1);
    for (int i = 0; i < 6; ++i)
        rs << record(QStringLiteral("W3"), 3, QStringLiteral("#C"), kUntagged, kUntagged);
    TacticalFindingsCard card(rs);
    ASSERT_FALSE(card.findings().isEmpty());
    // Children are found in the order they were added, so row i can be compared with finding i.
    // The sizes must agree first or the indexing below would not hold.
    const auto rows = card.findChildren<QWidget *>(QStringLiteral("tactical_finding"));
    ASSERT_EQ(rows.size(), card.findings().size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const TacticalFinding &f = card.findings()[i];
        EXPECT_EQ(rows[i]->findChild<TextLabel *>(QStringLiteral("tactical_finding_text"))->text(),
                  tactical_text::tacticalFindingText(f));
        auto *sample = rows[i]->findChild<TextLabel *>(QStringLiteral("tactical_finding_sample"));
        // A coverage finding speaks of missing tags and not of a result, so it has no sample
        // label; each other kind must have one.
        EXPECT_EQ(sample == nullptr, f.kind == FindingKind::coverage);
        if (sample)
            EXPECT_EQ(sample->text(), tactical_text::tacticalConfidenceLabel(tactical_text::confidenceOf(f.stat.attacks)));
    }
    EXPECT_EQ(card.findChildren<QWidget *>(QStringLiteral("tactical_gap")).size(), card.gaps().size());
    // Identifiers are turned into titles, "mass-dragons" into "Mass Dragons", and the two counts
    // are left out of the text.
    EXPECT_EQ(TacticalFindingsCard::gapText({QStringLiteral("mass-dragons"), QStringLiteral("ant-3"), 3, 3}),
              QStringLiteral("Mass Dragons × Ant 3"));
}

} // namespace

} // namespace tactical_cards_test
