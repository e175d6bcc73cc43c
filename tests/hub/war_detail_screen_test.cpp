/*
 * Runs the war detail screen in a real Qt window and compares its visible texts, icons, colours
 * and geometry with the war records it was given; some checks call the war_detail functions
 * directly. Small builders produce the records, and a shared fixture supplies the window, the
 * account store and a counting account resolver. Tests either place the screen directly in the
 * window's content or open it through HubPage when closing, focus or the page surface matters.
 * Widgets are looked up by object name, so those names are part of what the tests depend on. The
 * language is shared state, set to English before each fixture test and back to Portuguese after
 * it.
 */
#include "ui/hub/war_detail_screen.h"

#include "core/l10n.h"
#include "platform/memory_preferences_store.h"
#include "platform/protected_store.h"
#include "services/hub/war_detail_model.h"
#include "state/verified_accounts.h"
#include "support/overlay_window.h"
#include "ui/components/cards.h"
#include "ui/components/result_marks.h"
#include "ui/components/rows.h"
#include "ui/hub/hub_tones.h"
#include "ui/nav/hub_page.h"
#include "ui/nav/overlay_host.h"
#include "ui/widgets/glyph_icon.h"
#include "ui/widgets/text_label.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QPointer>
#include <QTest>

#include <memory>

namespace war_detail_screen_test {

// State and result vary because the outcome and status are derived from them; the other values are
// constants that later assertions repeat, such as "Rivals (5v5) · 09/03" and "80%".
RecentClanWar clanWar(const QString &state, const QString &result)
{
    RecentClanWar w;
    w.warKey = QStringLiteral("#2PP0Q8Y1700000000");
    w.date = QDateTime(QDate(2026, 3, 9), QTime(21, 0));
    w.modality = QStringLiteral("ESPORT");
    w.state = state;
    w.result = result;
    w.stars = 12;
    w.opponentStars = 10;
    // A fraction, unlike the line below: 0.8 is shown as "80%", while avgDestruction is already a
    // percentage and its 1 is shown as "1%".
    w.hitRate = 0.8;
    w.avgDestruction = 1;
    w.clanName = QStringLiteral("Alpha");
    w.opponentName = QStringLiteral("Rivals");
    w.teamSize = 5;
    return w;
}

// The member's own results follow from attacks and are zero when there were none. The defence
// values are filled in even when opponentAttacks is 0, so a test can prove that the screen goes by
// the attack count and not by leftover numbers.
ClanWarMemberPerformance member(const QString &tag, qint64 attacks, qint64 opponentAttacks, qint64 defenseStars)
{
    ClanWarMemberPerformance m;
    m.tag = tag;
    m.name = QStringLiteral("Name ") + tag;
    m.townhallLevel = 16;
    m.mapPosition = 3;
    m.attacks = attacks;
    m.stars = attacks > 0 ? 2 : 0;
    m.destruction = attacks > 0 ? 1 : 0;
    m.durationSeconds = attacks > 0 ? 95 : 0;
    m.opponentAttacks = opponentAttacks;
    m.defenseStars = defenseStars;
    m.defenseDestruction = 64;
    // 130 seconds, which the member row shows as "02:10" once the member has been attacked.
    m.defenseDurationSeconds = 130;
    return m;
}

// Leaves attacksDetail empty, so war_detail::attackRows has to build its rows from these totals
// unless a test fills the list in.
RecentPlayerWar playerWar(qint64 attacks, qint64 possible, qint64 stars)
{
    RecentPlayerWar w;
    w.warKey = QStringLiteral("#2PP0Q8Y1700000001");
    w.date = QDateTime(QDate(2026, 3, 9), QTime(21, 0));
    w.attacks = attacks;
    w.possibleAttacks = possible;
    w.stars = stars;
    w.avgDestruction = 1;
    w.durationSeconds = 125;
    w.state = QStringLiteral("WAR_ENDED");
    w.clanName = QStringLiteral("Alpha");
    w.opponentName = QStringLiteral("Rivals");
    return w;
}

// A fresh fixture object is made for every test, so the stores, the accounts and the resolver
// count start anew and nothing carries over but the language.
class WarDetailScreenTest : public ::testing::Test, public testsupport::OverlayWindow {
protected:
    void SetUp() override
    {
        // Set before any screen is built, because the expected texts in the tests are English.
        L10n::setLang(QStringLiteral("en"));
        showWindow({480, 900});
    }
    void TearDown() override { L10n::setLang(QStringLiteral("pt")); }

    // Stands in for the account lookup: it counts the call and finds no account. The coroutine
    // body reads `this` through the lambda object, so that object must be alive while the body
    // runs; with no co_await inside, the body never pauses halfway.
    WarDetailScreenState::EditorResolver resolver()
    {
        return [this](QStringList, std::optional<QString>, QString) -> QCoro::Task<std::optional<VerifiedAccount>> {
            ++resolutions;
            co_return std::nullopt;
        };
    }

    // Shows the screen straight in content, without a HubPage layer, so there is no page
    // transition to wait for. Processing events once lets pending layout and show work run before
    // the caller inspects widgets. Tests that open several screens in a loop delete each one
    // before the next.
    WarDetailScreen *open(WarDetailScreen::Config config)
    {
        auto *screen = new WarDetailScreen(std::move(config), resolver(), &accounts, content);
        screen->setGeometry(content->rect());
        screen->show();
        QApplication::processEvents();
        return screen;
    }

    // Collects the text of every descendant of type T with the given object name. Comparing the
    // result with a one-element list checks the text and also that exactly one such widget exists;
    // an empty list means the label was not created.
    template <typename T>
    static QStringList texts(QWidget *root, const QString &name)
    {
        QStringList out;
        for (T *w : root->findChildren<T *>(name))
            out << w->text();
        return out;
    }

    // Both stores must stay declared before accounts, which is constructed from them: members are
    // initialised in declaration order and destroyed in reverse.
    MemoryPreferencesStore prefs;
    MemoryProtectedStore secrets;
    VerifiedAccounts accounts{prefs, secrets};
    int resolutions = 0;
};

TEST_F(WarDetailScreenTest, ClanOutcomeStatusAndBadgeFollowTheWarsStateAndResult)
{
    struct Row {
        const char *state;
        const char *result;
        WarOutcome outcome;
        const char *status;
        bool flame;
    };
    // State and result are matched whatever their case, "inWar" counts like "IN_WAR", and both
    // "LOSE" and "Loss" are defeats. A finished war with an unknown result falls back to a draw,
    // while "WAITING" stays pending.
    const Row rows[] = {
        {"IN_WAR", "IN_WAR", WarOutcome::pending, "In war", true},
        {"inWar", "", WarOutcome::pending, "In war", true},
        {"PREPARATION", "PREPARATION", WarOutcome::pending, "Preparation", false},
        {"WAR_ENDED", "WAITING", WarOutcome::pending, "Waiting for result", false},
        {"WAR_ENDED", "win", WarOutcome::win, "Victory", false},
        {"WAR_ENDED", "LOSE", WarOutcome::loss, "Defeat", false},
        {"WAR_ENDED", "Loss", WarOutcome::loss, "Defeat", false},
        {"WAR_ENDED", "TIE", WarOutcome::draw, "Draw", false},
        {"WAR_ENDED", "SOMETHING", WarOutcome::draw, "Draw", false},
    };
    for (const Row &r : rows) {
        const RecentClanWar war = clanWar(QString::fromUtf8(r.state), QString::fromUtf8(r.result));
        SCOPED_TRACE(std::string(r.state) + "/" + r.result);
        EXPECT_EQ(war_detail::clanOutcome(war), r.outcome);
        EXPECT_EQ(war_detail::clanStatus(war), QString::fromUtf8(r.status));
        WarDetailScreen *screen = open({std::nullopt, war, QStringLiteral("Alpha"), QString(), nullptr, {}, {}});
        auto *badge = screen->findChild<ResultBadge *>(QStringLiteral("war_detail_badge"));
        ASSERT_NE(badge, nullptr);
        EXPECT_EQ(badge->outcome(), r.outcome);
        // Compares two booleans, so it fails both when a running war lacks the flame and when
        // another war has it. Preparation is the telling row: it is pending too, yet must not show
        // the flame.
        EXPECT_EQ(badge->content() == QStringLiteral("local_fire_department_rounded"), r.flame);
        EXPECT_EQ(texts<TextLabel>(screen, QStringLiteral("war_detail_status")),
                  QStringList{QString::fromUtf8(r.status)});
        delete screen;
    }
}

TEST_F(WarDetailScreenTest, PlayerBadgeAndStatusFollowStarsPerAttack)
{
    struct Row {
        qint64 attacks, possible, stars;
        WarOutcome outcome;
        const char *status;
        const char *efficiency;
    };
    // Efficiency is stars over three per attack made, not per attack possible: 3 stars in 2
    // attacks give 3/6 = 50%, and 2 stars give 2/6 = 33%. One perfect attack out of two still
    // counts as 100% and a win. With no attacks the result is 0% and a loss, with no division by
    // zero.
    const Row rows[] = {
        {2, 2, 6, WarOutcome::win, "Perfect attacks", "100%"},
        {2, 2, 3, WarOutcome::draw, "2 of 2 attacks", "50%"},
        {2, 2, 2, WarOutcome::loss, "2 of 2 attacks", "33%"},
        {1, 2, 3, WarOutcome::win, "Perfect attacks", "100%"},
        {0, 2, 0, WarOutcome::loss, "0 of 2 attacks", "0%"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.status + std::to_string(r.stars));
        const RecentPlayerWar war = playerWar(r.attacks, r.possible, r.stars);
        WarDetailScreen *screen = open({war, std::nullopt, QStringLiteral("Ana"), QStringLiteral("#P"), nullptr, {}, {}});
        auto *badge = screen->findChild<ResultBadge *>(QStringLiteral("war_detail_badge"));
        ASSERT_NE(badge, nullptr);
        EXPECT_EQ(badge->outcome(), r.outcome);
        EXPECT_EQ(badge->content(), QStringLiteral("star_rounded"));
        EXPECT_EQ(texts<TextLabel>(screen, QStringLiteral("war_detail_status")),
                  QStringList{QString::fromUtf8(r.status)});
        auto *values = screen->findChild<QWidget *>(QStringLiteral("war_detail_values"));
        ASSERT_NE(values, nullptr);
        // Found by type inside the values card, so the index is the position on screen: efficiency
        // has to come first.
        const QList<ValueRow *> valueRows = values->findChildren<ValueRow *>();
        ASSERT_EQ(valueRows.size(), 3) << "the player view always shows the average time";
        EXPECT_EQ(valueRows[0]->valueLabel()->text(), QString::fromUtf8(r.efficiency));
        delete screen;
    }
}

// With 3 attacks and 7 stars but no attack list, three numbered rows are made. Each gets the same
// share of the stars and repeats the war's average destruction and duration.
TEST_F(WarDetailScreenTest, AWarWithoutAttackRowsGetsOneRowPerAttackFromItsTotals)
{
    RecentPlayerWar war = playerWar(3, 3, 7);
    war.avgDestruction = 1; // percent: one percent, never a fraction
    struct Lang {
        const char *code;
        const char *target;
    };
    // French is in the list to pin the fallback: it has no text of its own here and shows the
    // Portuguese one.
    for (const Lang &l : {Lang{"en", "Enemy base"}, Lang{"pt", "Vila adversária"}, Lang{"es", "Aldea enemiga"},
                          Lang{"fr", "Vila adversária"}}) {
        L10n::setLang(QString::fromUtf8(l.code));
        const QList<PlayerAttackDetail> rows = war_detail::attackRows(war);
        ASSERT_EQ(rows.size(), 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(rows[i].order, i + 1);
            EXPECT_EQ(rows[i].targetName, QString::fromUtf8(l.target) + QStringLiteral(" #") + QString::number(i + 1));
            // 7 stars over 3 attacks is 2.33, shown as 2 in each row, so the rows add up to 6 and
            // not to the war's total.
            EXPECT_EQ(rows[i].stars, 2);
            EXPECT_DOUBLE_EQ(rows[i].destruction, 1);
            EXPECT_EQ(rows[i].durationSeconds, 125);
        }
    }
    L10n::setLang(QStringLiteral("en"));
    WarDetailScreen *screen = open({war, std::nullopt, QStringLiteral("Ana"), QStringLiteral("#P"), nullptr, {}, {}});
    const QList<ListRow *> shown = screen->findChildren<ListRow *>(QStringLiteral("war_detail_attack"));
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown[2]->title()->text(), QStringLiteral("Enemy base #3"));
    QStringList percents;
    for (TextLabel *t : shown[0]->findChildren<TextLabel *>())
        percents << t->text();
    // A value of 1 tells the two scales apart: treated as a fraction it would come out as "100%".
    EXPECT_TRUE(percents.contains(QStringLiteral("1%"))) << percents.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(percents.contains(QStringLiteral("100%")));

    // Given rows are shown as they are; stars above three are capped in synthesised ones.
    RecentPlayerWar given = playerWar(1, 2, 9);
    EXPECT_EQ(war_detail::attackRows(given).first().stars, 3);
    // Once the list is filled it wins over the totals: the same war still claims 9 stars, but the
    // given row comes back unchanged.
    given.attacksDetail = {PlayerAttackDetail{4, QStringLiteral("Base X"), 1, 55, 30}};
    EXPECT_EQ(war_detail::attackRows(given), given.attacksDetail);
}

TEST_F(WarDetailScreenTest, NoAttacksShowTheNoteOfARunningOrAFinishedWar)
{
    struct Row {
        const char *state;
        const char *text;
        const char *icon;
    };
    // The padded lower-case " preparation " checks that the state is trimmed and compared without
    // regard to case before the note is chosen. Preparation shares the note of a running war.
    const Row rows[] = {
        {"IN_WAR", "War in progress: no attacks yet.", "hourglass_top_rounded"},
        {" preparation ", "War in progress: no attacks yet.", "hourglass_top_rounded"},
        {"WAR_ENDED", "No attacks in this war.", "block_rounded"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.state);
        RecentPlayerWar war = playerWar(0, 2, 0);
        war.state = QString::fromUtf8(r.state);
        WarDetailScreen *screen = open({war, std::nullopt, QStringLiteral("Ana"), QStringLiteral("#P"), nullptr, {}, {}});
        EXPECT_TRUE(screen->findChildren<ListRow *>(QStringLiteral("war_detail_attack")).isEmpty());
        QList<EmptyNote *> notes = screen->findChildren<EmptyNote *>();
        // The search is by type alone, so this also proves that no other section of the page adds
        // an empty note.
        ASSERT_EQ(notes.size(), 1);
        EXPECT_EQ(notes[0]->label()->text(), QString::fromUtf8(r.text));
        EXPECT_EQ(notes[0]->findChild<GlyphIcon *>()->name(), QString::fromUtf8(r.icon));
        delete screen;
    }
}

// The base counts as held up to 2 stars and as conceded at 3. With no enemy attack the state
// decides: a running war says none was suffered and has no caption, a finished one says the base
// held and shows a caption of zeros.
TEST_F(WarDetailScreenTest, TheBaseDefenseCases)
{
    struct Row {
        const char *state;
        qint64 opponentAttacks, defenseStars;
        const char *text;
        const char *caption; // empty: no caption line
    };
    const Row rows[] = {
        {"IN_WAR", 0, 0, "No attacks suffered", ""},
        {"WAR_ENDED", 0, 0, "The base held", "0★ (0%) · 00:00 · 0 attacks suffered"},
        {"IN_WAR", 1, 2, "The base held", "2★ (1%) · 01:10 · 1 attack suffered"},
        {"WAR_ENDED", 2, 3, "The base conceded 3★", "3★ (1%) · 01:10 · 2 attacks suffered"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.text);
        RecentPlayerWar war = playerWar(1, 2, 2);
        war.state = QString::fromUtf8(r.state);
        war.opponentAttacks = r.opponentAttacks;
        war.defenseStars = r.defenseStars;
        war.defenseDestruction = r.opponentAttacks > 0 ? 1 : 0;
        // 70 seconds appear as "01:10" in the caption; the unattacked rows need a real zero here
        // for their "00:00".
        war.defenseDurationSeconds = r.opponentAttacks > 0 ? 70 : 0;
        WarDetailScreen *screen = open({war, std::nullopt, QStringLiteral("Ana"), QStringLiteral("#P"), nullptr, {}, {}});
        EXPECT_EQ(texts<TextLabel>(screen, QStringLiteral("war_detail_base_defense")),
                  QStringList{QString::fromUtf8(r.text)});
        const QStringList captions = texts<TextLabel>(screen, QStringLiteral("war_detail_base_defense_caption"));
        // Tests the first character, so an empty caption in the table means that the label must be
        // absent, not blank.
        if (*r.caption)
            EXPECT_EQ(captions, QStringList{QString::fromUtf8(r.caption)});
        else
            EXPECT_TRUE(captions.isEmpty());
        delete screen;
    }
}

// The wording differs from the player's base defence: 2 stars read as conceded here, in the
// warning tone, but as held there. One star or none is held, and an unattacked member gets a
// neutral line.
TEST_F(WarDetailScreenTest, EachMembersDefenseLineAndTime)
{
    struct Row {
        qint64 opponentAttacks, defenseStars;
        const char *line;
        const char *icon;
        // A function, not a stored colour, so the expected colour is read at the moment of the
        // comparison, just like the one from toneColor.
        QColor (*color)();
    };
    const Row rows[] = {
        {0, 0, "Defense: Not attacked yet", "shield_rounded", &Hub::textDim},
        {2, 3, "Defense: Conceded 3★ (64%)", "remove_moderator_rounded", &Hub::bad},
        {1, 2, "Defense: Conceded 2★ (64%)", "shield_rounded", &Hub::warn},
        {1, 1, "Defense: Held: 1★ (64%)", "verified_user_rounded", &Hub::good},
        {1, 0, "Defense: Held: 0★ conceded", "verified_user_rounded", &Hub::good},
    };
    RecentClanWar war = clanWar(QStringLiteral("WAR_ENDED"), QStringLiteral("WIN"));
    // Row i is later compared with member i, so the screen has to keep the list order for these
    // members, who all share the same map position.
    for (int i = 0; i < int(std::size(rows)); ++i)
        war.members << member(QStringLiteral("#M") + QString::number(i), 1, rows[i].opponentAttacks,
                              rows[i].defenseStars);
    WarDetailScreen *screen = open({std::nullopt, war, QStringLiteral("Alpha"), QString(), nullptr, {}, {}});
    const QList<QWidget *> shown = screen->findChildren<QWidget *>(QStringLiteral("war_detail_member"));
    ASSERT_EQ(shown.size(), int(std::size(rows)));
    for (int i = 0; i < int(std::size(rows)); ++i) {
        SCOPED_TRACE(rows[i].line);
        EXPECT_EQ(texts<TextLabel>(shown[i], QStringLiteral("war_detail_defense")),
                  QStringList{QString::fromUtf8(rows[i].line)});
        const QStringList time = texts<TextLabel>(shown[i], QStringLiteral("war_detail_defense_time"));
        // The unattacked member also carries 130 seconds of defence time, so an empty list here
        // proves that the attack count decides whether the time is shown.
        EXPECT_EQ(time, rows[i].opponentAttacks > 0 ? QStringList{QStringLiteral("02:10")} : QStringList{});
        // The row may hold several icons, so the search accepts the expected one anywhere in it.
        bool iconFound = false;
        for (GlyphIcon *icon : shown[i]->findChildren<GlyphIcon *>())
            iconFound = iconFound || icon->name() == QString::fromUtf8(rows[i].icon);
        EXPECT_TRUE(iconFound);
        EXPECT_EQ(toneColor(war_detail::memberDefenseTone(war_detail::memberDefense(war.members[i]))), rows[i].color());
    }
    delete screen;
}

TEST_F(WarDetailScreenTest, AClanWarWithoutAttacksHasNoAverageTimeAndEachMemberWaitsOrHasNoAttack)
{
    for (const bool running : {true, false}) {
        SCOPED_TRACE(running ? "running" : "over");
        RecentClanWar war = running ? clanWar(QStringLiteral("IN_WAR"), QStringLiteral("IN_WAR"))
                                    : clanWar(QStringLiteral("WAR_ENDED"), QStringLiteral("LOSE"));
        // Neither member has attacked, but the second one was attacked. That must not change the
        // "Waiting" or "No attack" text, which is about the member's own attacks.
        war.members = {member(QStringLiteral("#A"), 0, 0, 0), member(QStringLiteral("#B"), 0, 1, 1)};
        WarDetailScreen *screen = open({std::nullopt, war, QStringLiteral("Alpha"), QString(), nullptr, {}, {}});
        const QList<ValueRow *> values =
            screen->findChild<QWidget *>(QStringLiteral("war_detail_values"))->findChildren<ValueRow *>();
        // Star efficiency and destruction remain; the average time row is dropped, whereas the
        // player view keeps it even with no attacks.
        ASSERT_EQ(values.size(), 2);
        EXPECT_EQ(values[0]->label()->text(), QStringLiteral("Star efficiency"));
        EXPECT_EQ(values[0]->valueLabel()->text(), QStringLiteral("80%"));
        EXPECT_EQ(values[1]->valueLabel()->text(), QStringLiteral("1%")) << "destruction is on the percent scale";
        for (QWidget *row : screen->findChildren<QWidget *>(QStringLiteral("war_detail_member"))) {
            QStringList all;
            for (TextLabel *t : row->findChildren<TextLabel *>())
                all << t->text();
            EXPECT_TRUE(all.contains(running ? QStringLiteral("Waiting") : QStringLiteral("No attack")))
                << all.join(QLatin1Char('|')).toStdString();
            // contains() matches whole list entries, so a caption with a time added after "TH 16"
            // would fail.
            EXPECT_TRUE(all.contains(QStringLiteral("TH 16"))) << "no time in the caption without an attack";
        }
        delete screen;
    }
    // With attacks the row is the rounded mean over the members who attacked.
    RecentClanWar war = clanWar(QStringLiteral("WAR_ENDED"), QStringLiteral("WIN"));
    war.members = {member(QStringLiteral("#A"), 1, 0, 0), member(QStringLiteral("#B"), 1, 0, 0),
                   member(QStringLiteral("#C"), 0, 0, 0)};
    // The times are 95 and 96, and the third member's 0 is left out: 191/2 = 95.5, rounded to 96.
    // Counting that member would give 191/3, about 64.
    war.members[1].durationSeconds = 96;
    EXPECT_EQ(war_detail::clanAverageSeconds(war), 96);
    // Now 189/2 = 94.5. This case is needed as well, because rounding halves to the even number
    // would give 94 here but also 96 above.
    war.members[1].durationSeconds = 94;
    EXPECT_EQ(war_detail::clanAverageSeconds(war), 95) << "halves round away from zero";
}

TEST_F(WarDetailScreenTest, TappingAMemberClosesThePageBeforeTheCallbackRuns)
{
    RecentClanWar war = clanWar(QStringLiteral("WAR_ENDED"), QStringLiteral("WIN"));
    war.members = {member(QStringLiteral("#A"), 1, 0, 0), member(QStringLiteral("#B"), 1, 0, 0)};
    QStringList picked;
    bool closingWhenCalled = false;
    // Clears itself when the page is destroyed, so the callback and the final wait can test it
    // without touching a deleted widget.
    QPointer<WarDetailScreen> screen;
    WarDetailScreen::Config config{std::nullopt, war, QStringLiteral("Alpha"), QString(), nullptr, {}, {}};
    // Captures locals by reference, including a screen that is still null at this point and is set
    // when the page is built. The test ends by waiting for the page to disappear, so the callback
    // does not outlive them.
    config.onSelectPlayer = [&](const QString &tag) {
        picked << tag;
        OverlayLayer *layer = screen ? OverlayLayer::enclosing(screen, OverlayLayer::Kind::page) : nullptr;
        // A screen or layer that is already gone counts as closing too; what must not happen is a
        // callback while the page is still fully open.
        closingWhenCalled = !layer || layer->isClosing();
    };
    auto task = HubPage::push(content, [&]() -> QWidget * {
        screen = new WarDetailScreen(config, resolver(), &accounts);
        return screen;
    });
    // The pointer is tested first because it stays null until the builder has run. The click has
    // to wait for the layer to settle.
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen && layerSettled(screen); }));
    const QList<ListRow *> rows = screen->findChildren<ListRow *>(QStringLiteral("war_detail_member_main"));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_TRUE(rows[1]->isTappable());
    // The second row is clicked so that a callback always reporting the first member would be
    // noticed.
    QTest::mouseClick(rows[1], Qt::LeftButton, {}, rows[1]->rect().center());
    EXPECT_EQ(picked, QStringList{QStringLiteral("#B")});
    EXPECT_TRUE(closingWhenCalled);
    // Closing takes time, so the destruction of the screen is awaited and not checked at once.
    QTRY_VERIFY(!screen);
}

// The same rows by the keyboard: Tab stops on each tappable member row and Return picks it.
TEST_F(WarDetailScreenTest, TheKeyboardReachesTheMemberRowsAndReturnPicksOne)
{
    RecentClanWar war = clanWar(QStringLiteral("WAR_ENDED"), QStringLiteral("WIN"));
    war.members = {member(QStringLiteral("#A"), 1, 0, 0), member(QStringLiteral("#B"), 1, 0, 0)};
    QStringList picked;
    QPointer<WarDetailScreen> screen;
    WarDetailScreen::Config config{std::nullopt, war, QStringLiteral("Alpha"), QString(), nullptr, {}, {}};
    config.onSelectPlayer = [&](const QString &tag) { picked << tag; };
    auto task = HubPage::push(content, [&]() -> QWidget * {
        screen = new WarDetailScreen(config, resolver(), &accounts);
        return screen;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen && layerSettled(screen); }));
    const QList<ListRow *> rows = screen->findChildren<ListRow *>(QStringLiteral("war_detail_member_main"));
    ASSERT_EQ(rows.size(), 2);
    // The focus reason matters: the ring is expected for focus that arrives by keyboard, so the
    // test passes the reason a Tab press would give.
    rows[0]->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(rows[0]->hasFocus()) << "a tappable member row is a Tab stop";
    EXPECT_TRUE(rows[0]->showsFocusRing());
    // Other Tab stops may lie between the two rows, so Tab goes to whichever widget has focus
    // until the second row is reached. The limit of 20 turns an unreachable row into a failure,
    // not an endless loop.
    for (int i = 0; i < 20 && !rows[1]->hasFocus(); ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_TRUE(rows[1]->hasFocus()) << "Tab goes on to the next member";
    QTest::keyClick(rows[1], Qt::Key_Return);
    EXPECT_EQ(picked, QStringList{QStringLiteral("#B")});
    // Return must close the page just as a tap does, not merely run the callback.
    QTRY_VERIFY(!screen);
}

// Renders the window and compares single pixels. The 1200 pixel width leaves page surface visible
// on both sides of the centred column, and the black window would show through wherever that
// surface is missing.
TEST_F(WarDetailScreenTest, TheColumnShowsThePageSurfaceNotTheWindowBehindIt)
{
    // The application's window is black under its screens; the page's surface must cover it.
    showWindow({1200, 900});
    QPalette black = window->palette();
    black.setColor(QPalette::Window, Qt::black);
    window->setPalette(black);
    RecentClanWar war = clanWar(QStringLiteral("WAR_ENDED"), QStringLiteral("LOSE"));
    war.members = {member(QStringLiteral("#A"), 1, 1, 3), member(QStringLiteral("#B"), 1, 0, 0)};
    WarDetailScreen::Config config{std::nullopt, war, QStringLiteral("Alpha"), QString(), nullptr, {}, {}};
    QPointer<WarDetailScreen> screen;
    HubPage::open(content, [&]() -> QWidget * {
        screen = new WarDetailScreen(config, resolver(), &accounts);
        return screen;
    });
    ASSERT_TRUE(screen);
    QTRY_VERIFY_WITH_TIMEOUT(layerSettled(screen), 10000);
    QWidget *summary = screen->findChild<QWidget *>(QStringLiteral("war_detail_summary"));
    ASSERT_NE(summary, nullptr);
    const QImage shot = window->grab().toImage();
    // Maps the card into window coordinates, since the screenshot covers the whole window. Using
    // them as pixel positions relies on a device pixel ratio of 1.
    const QRect card(summary->mapTo(window.get(), QPoint(0, 0)), summary->size());
    // Beside the card inside the column, and on the surface outside the column: the same colour.
    const int y = card.center().y();
    // Keeps the two sample points apart: with the card starting at 21, they would be at 17 and 8.
    ASSERT_GT(card.left(), 20);
    EXPECT_EQ(shot.pixelColor(card.left() - 4, y).rgb(), shot.pixelColor(8, y).rgb());
    // Needed besides the equality above, which would also hold if both points were black.
    EXPECT_NE(shot.pixelColor(card.left() - 4, y).rgb(), QColor(Qt::black).rgb());
    HubPage::pop(screen);
    // Gives the closing page time in the event loop while the window and the stores still exist.
    QTest::qWait(400);
}

TEST_F(WarDetailScreenTest, OnAPhoneTheDefenseLineWrapsInsteadOfBeingCut)
{
    // A small phone's width.
    showWindow({320, 640});
    L10n::setLang(QStringLiteral("pt"));
    RecentClanWar war = clanWar(QStringLiteral("WAR_ENDED"), QStringLiteral("LOSE"));
    war.members = {member(QStringLiteral("#A"), 1, 1, 1)};
    WarDetailScreen *screen = open({std::nullopt, war, QStringLiteral("Alpha"), QString(), nullptr, {}, {}});
    // Lets the layout run at the narrow width, since the label's height is what gets measured.
    QTest::qWait(50);
    auto *line = screen->findChild<TextLabel *>(QStringLiteral("war_detail_defense"));
    ASSERT_NE(line, nullptr);
    // Confirms that the label really is in Portuguese before its height is judged.
    ASSERT_TRUE(line->text().startsWith(QStringLiteral("Defesa: ")));
    // Taller than its one-line height: the whole line shows, on two lines.
    EXPECT_GT(line->height(), line->heightForWidth(10000));
    delete screen;
}

// The config leaves onSelectPlayer empty. A row must then neither accept taps nor show the chevron
// that promises a further page.
TEST_F(WarDetailScreenTest, WithoutTheSelectCallbackRowsHaveNoChevronAndDoNotReact)
{
    RecentClanWar war = clanWar(QStringLiteral("WAR_ENDED"), QStringLiteral("WIN"));
    war.members = {member(QStringLiteral("#A"), 1, 0, 0)};
    WarDetailScreen *screen = open({std::nullopt, war, QStringLiteral("Alpha"), QString(), nullptr, {}, {}});
    const QList<ListRow *> rows = screen->findChildren<ListRow *>(QStringLiteral("war_detail_member_main"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_FALSE(rows[0]->isTappable());
    for (GlyphIcon *icon : rows[0]->findChildren<GlyphIcon *>())
        EXPECT_NE(icon->name(), QStringLiteral("chevron_right_rounded"));
    delete screen;
}

TEST_F(WarDetailScreenTest, WithoutAWarThePageShowsANoteAndChecksNoAccount)
{
    WarDetailScreen *screen = open({std::nullopt, std::nullopt, QStringLiteral("Ana"), QStringLiteral("#P"), nullptr, {}, {}});
    // Checked right after opening, before anything else could raise the count.
    EXPECT_EQ(resolutions, 0);
    const QList<EmptyNote *> notes = screen->findChildren<EmptyNote *>();
    ASSERT_EQ(notes.size(), 1);
    EXPECT_EQ(notes[0]->label()->text(), war_detail::noWarText());
    EXPECT_EQ(screen->findChild<QWidget *>(QStringLiteral("war_detail_summary")), nullptr);
    EXPECT_EQ(screen->page()->title(), QStringLiteral("War details"));
    delete screen;

    // The counterpart to the zero above: the same fixture with a war asks the resolver exactly
    // once, which shows that the counter works and that opening does not repeat the lookup.
    open({playerWar(1, 2, 3), std::nullopt, QStringLiteral("Ana"), QStringLiteral("#P"), nullptr, {}, {}});
    EXPECT_EQ(resolutions, 1);
}

// A plain TEST without the fixture: these functions need no window, but the language then has to
// be set and put back by hand.
TEST(WarDetailTexts, SubtitleJoinsMatchupDateAndAKnownModality)
{
    L10n::setLang(QStringLiteral("en"));
    RecentClanWar war = clanWar(QStringLiteral("WAR_ENDED"), QStringLiteral("WIN"));
    // An unknown modality is dropped together with its separator, so the line ends at the date.
    // The opponent is named because the viewed clan is "Alpha", and the date is written day first:
    // 9 March becomes 09/03.
    war.modality = QStringLiteral("NONSENSE");
    EXPECT_EQ(war_detail::subtitleLine(war, QStringLiteral("Alpha")), QStringLiteral("Rivals (5v5) · 09/03"));
    war.modality = QStringLiteral("ESPORT");
    EXPECT_TRUE(war_detail::subtitleLine(war, QStringLiteral("Alpha")).startsWith(QStringLiteral("Rivals (5v5) · 09/03 · ")));
    // With neither tag set the title is an invitation to add them; with one set, a "?" holds the
    // place of the other, army first and base second.
    EXPECT_EQ(war_detail::taggingTitle(std::nullopt, std::nullopt), QStringLiteral("Tag army and base"));
    EXPECT_EQ(war_detail::taggingTitle(QStringLiteral("hydra"), std::nullopt), QStringLiteral("hydra · ?"));
    EXPECT_EQ(war_detail::taggingTitle(std::nullopt, QStringLiteral("ring")), QStringLiteral("? · ring"));
    L10n::setLang(QStringLiteral("pt"));
}

} // namespace war_detail_screen_test
