/*
 * Builds the cards of `now_cards` from hand-made inputs and checks them by the texts of their
 * labels, the object names of their widgets and the callbacks a click sets off. The fixture pins
 * the clock, the language and the animation time, which are process-wide settings, so relative
 * texts such as "Tomorrow" come out the same on every run. Most tests build a card, look at it,
 * change the inputs and build a new card in its place. Cards without a parent are owned by the
 * test. Object names and English texts are therefore the contract here: renaming either breaks
 * these tests.
 */
#include "core/bool_notifier.h"
#include "core/l10n.h"
#include "core/palette_flag.h"
#include "core/time/clock.h"
#include "platform/url_launcher.h"
#include "ui/design/animation.h"
#include "ui/design/motion.h"
#include "ui/now/now_cards.h"
#include "ui/widgets/text_label.h"

#include "support/overlay_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <memory>

namespace now_cards_test {

namespace {

// Ten minutes before midnight, so that a match only 40 minutes later already falls on the next
// calendar day.
const QDateTime kNow(QDate(2026, 12, 16), QTime(23, 50));

// Searches the whole tree below w, hidden labels included, so a text found here is not proof that
// it can be seen. Callers test with contains() and do not depend on the order.
QStringList textsOf(const QWidget *w)
{
    QStringList texts;
    for (const TextLabel *label : w->findChildren<TextLabel *>())
        texts.append(label->text());
    return texts;
}

// The attacks are default-constructed: only how many there are matters to these tests.
LiveMember member(const char *tag, int attacks)
{
    LiveMember m;
    m.tag = QString::fromUtf8(tag);
    for (int i = 0; i < attacks; ++i)
        m.attacks.append(LiveAttack{});
    return m;
}

// Two members with 2 attacks each give 4 possible attacks; #ME made 0 and #B made 2, so 2 are
// pending. The 12 to 9 stars make the own clan the winner. The padded and the blank name are there
// for the trimming and the fallback text. The times stay the same for every state, so even a
// "preparation" war started an hour before kNow.
LiveWar war(const char *state)
{
    LiveWar w;
    w.state = QString::fromUtf8(state);
    w.attacksPerMember = 2;
    w.clan.name = QStringLiteral(" Alpha ");
    w.opponent.name = QStringLiteral(" ");
    w.clan.stars = 12;
    w.opponent.stars = 9;
    w.clan.members = {member("#ME", 0), member("#B", 2)};
    w.startTime = kNow.addSecs(-3600);
    w.endTime = kNow.addSecs(3600);
    return w;
}

class NowCardsTest : public ::testing::Test {
protected:
    // With manual time an animation moves only when a test advances it, so no card changes between
    // two checks.
    void SetUp() override
    {
        L10n::setLang(QStringLiteral("en"));
        AnimationDriver::setManualTimeForTesting(true);
    }
    // Both settings outlive the fixture; left in place they would change the tests that run later
    // in the same process.
    void TearDown() override
    {
        AnimationDriver::setManualTimeForTesting(false);
        L10n::setLang(QStringLiteral("pt"));
    }
    // The order of these members matters: the override refers to the clock, and members are
    // destroyed in reverse, so the override ends before its clock does.
    ManualClock clock{kNow};
    ScopedClockOverride clockOverride{clock};
    // Lent to the cards by pointer. A card held in a test body is destroyed before the fixture's
    // members, so the controller outlives it.
    AnimationController fold{100};
};

} // namespace

// Pins which input wins when several could decide the form.
TEST_F(NowCardsTest, TheOwnWarCardTakesTheFormOfItsPrecedence)
{
    struct Case {
        const char *what;
        bool loading;
        bool hasClan;
        std::optional<LiveWar> war;
        const char *form;
    };
    // Loading counts only while there is no war to show, and a missing clan hides even a running
    // war. "warEnded" still counts as a war, while "notInWar" is treated like having none,
    // although a LiveWar is present.
    const QList<Case> cases = {
        {"loading without a war", true, true, std::nullopt, "now-war-loading"},
        {"loading with a war shows the war", true, true, war("inWar"), "now-war"},
        {"no clan", false, false, std::nullopt, "now-war-no-clan"},
        {"no clan wins over a war", false, false, war("inWar"), "now-war-no-clan"},
        {"an ended war without attacks", false, true, war("warEnded"), "now-war"},
        {"a war in any other state", false, true, war("notInWar"), "now-war-none"},
        {"no war", false, true, std::nullopt, "now-war-none"},
    };
    for (const Case &c : cases) {
        NowWarCardInputs in;
        in.loading = c.loading;
        in.hasClan = c.hasClan;
        in.war = c.war;
        in.fold = &fold;
        // The card is built without a parent, so the unique_ptr has to delete it.
        std::unique_ptr<QWidget> card(now_cards::nowWarCard(in));
        // The form is read from the object name of the card itself, not from a child.
        EXPECT_EQ(card->objectName(), QString::fromUtf8(c.form)) << c.what;
    }
}

TEST_F(NowCardsTest, TheWarCardShowsNamesPendingAttacksAndTheAttackPill)
{
    NowWarCardInputs in;
    in.clanName = QStringLiteral("Fallback");
    // Lower case against the member's "#ME": the pill expected below appears only if tags match
    // regardless of case.
    in.playerTag = QStringLiteral("#me");
    in.war = war("inWar");
    in.fold = &fold;
    std::unique_ptr<QWidget> card(now_cards::nowWarCard(in));
    QStringList texts = textsOf(card.get());
    // " Alpha " loses its blanks, and the opponent's name, which is nothing but a blank, gives way
    // to the word "Opponent". The own name from the war wins over clanName, which is "Fallback"
    // here.
    EXPECT_TRUE(texts.contains(QStringLiteral("Alpha x Opponent")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Clan war")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Ends in")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Pending attacks")));
    // 2 members times 2 attacks make 4; 0 + 2 are used, so 2 remain "of 4".
    EXPECT_TRUE(texts.contains(QStringLiteral("2")));
    EXPECT_TRUE(texts.contains(QStringLiteral("of 4")));
    EXPECT_NE(card->findChild<QWidget *>(QStringLiteral("now-attack-pill")), nullptr);

    // A player outside the lineup: no pill, the clan's count still there.
    in.playerTag = QStringLiteral("#OUT");
    // The new card is built before reset() deletes the old one, so for a moment two cards share
    // the same fold controller.
    card.reset(now_cards::nowWarCard(in));
    EXPECT_EQ(card->findChild<QWidget *>(QStringLiteral("now-attack-pill")), nullptr);
    EXPECT_NE(card->findChild<QWidget *>(QStringLiteral("now-pending")), nullptr);

    // Ended: the result and no pending row; in preparation "Preparation" and "Starts in".
    in.war = war("warEnded");
    // Without a name in the war itself the card falls back to clanName.
    in.war->clan.name.clear();
    card.reset(now_cards::nowWarCard(in));
    texts = textsOf(card.get());
    EXPECT_TRUE(texts.contains(QStringLiteral("Fallback x Opponent")));
    // Follows from 12 stars against 9.
    EXPECT_TRUE(texts.contains(QStringLiteral("Victory")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Result")));
    EXPECT_EQ(card->findChild<QWidget *>(QStringLiteral("now-pending")), nullptr);
    in.war = war("preparation");
    card.reset(now_cards::nowWarCard(in));
    texts = textsOf(card.get());
    EXPECT_TRUE(texts.contains(QStringLiteral("Preparation")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Starts in")));
}

TEST_F(NowCardsTest, TheNoWarCardNamesTheClanAndOffersOtherLiveWarsWhileAvailable)
{
    // Declared before the card, which gets its address, so that it is destroyed after it.
    BoolNotifier available(true);
    int openedLive = 0;
    int openedClanTab = 0;
    NowWarCardInputs in;
    in.clanName = QStringLiteral("Alpha");
    in.liveAvailable = &available;
    in.onOpenLive = [&] { ++openedLive; };
    in.onOpenClanTab = [&] { ++openedClanTab; };
    in.fold = &fold;
    std::unique_ptr<QWidget> card(now_cards::nowWarCard(in));
    // No layout parent sizes this card, so the test gives it a width and the matching height; the
    // click further down needs a child with a real rectangle.
    card->resize(360, card->heightForWidth(360));
    card->show();
    QApplication::processEvents();
    // in.war was never set, which selects the form without a war, and the clan's name is worked
    // into the sentence.
    EXPECT_TRUE(textsOf(card.get()).contains(QStringLiteral("When Alpha starts a war, the score shows up here.")));
    auto *action = card->findChild<QWidget *>(QStringLiteral("now-see-live"));
    ASSERT_NE(action, nullptr);
    QTest::mouseClick(action, Qt::LeftButton, Qt::NoModifier, action->rect().center());
    EXPECT_EQ(openedLive, 1);

    // The first card is still alive when the value changes, but the checks that follow look at a
    // card built while it is already false.
    available.setValue(false);
    // An empty name selects a sentence that does without one, instead of leaving a gap in the
    // text.
    in.clanName.clear();
    card.reset(now_cards::nowWarCard(in));
    EXPECT_EQ(card->findChild<QWidget *>(QStringLiteral("now-see-live")), nullptr);
    EXPECT_TRUE(textsOf(card.get()).contains(QStringLiteral("The score shows up here when the war starts.")));
}

// The day label compares dates, not hours: from 23:50 on the 16th to 00:30 on the 17th is 40
// minutes, yet the card says "Tomorrow".
TEST_F(NowCardsTest, TheAgendaCardShowsTheFirstMatchByCalendarDay)
{
    AgendaEntry entry;
    entry.match.teamA = QStringLiteral("Red");
    entry.match.teamB = QStringLiteral("Blue");
    entry.match.startsAt = QDateTime(QDate(2026, 12, 17), QTime(0, 30));
    std::unique_ptr<QWidget> card(now_cards::upcomingWars({entry}, [] {}, QStringLiteral("emoji_events"),
                                                          QStringLiteral("Competitive"), QStringLiteral("Nothing"), kNow));
    QStringList texts = textsOf(card.get());
    EXPECT_TRUE(texts.contains(QStringLiteral("Tomorrow")));
    EXPECT_TRUE(texts.contains(QStringLiteral("00:30")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Next war")));
    // With no entries the card shows the text handed in as the empty message.
    card.reset(now_cards::upcomingWars({}, [] {}, QStringLiteral("emoji_events"), QStringLiteral("Competitive"),
                                       QStringLiteral("Nothing"), kNow));
    EXPECT_TRUE(textsOf(card.get()).contains(QStringLiteral("Nothing")));
}

TEST_F(NowCardsTest, TheAgendaCardOffersTheStreamsOfAMatchThatHasThem)
{
    // The streams sheet opens in the window around the card, so this test needs a real window and
    // not just a loose card.
    testsupport::OverlayWindow shown;
    shown.showWindow({800, 600});
    AgendaEntry entry;
    entry.match.matchId = QStringLiteral("m1");
    entry.match.teamA = QStringLiteral("Red");
    entry.match.teamB = QStringLiteral("Blue");
    entry.match.startsAt = QDateTime(QDate(2026, 12, 17), QTime(0, 30));
    // A plain pointer, because ownership differs: this first card has no parent and is deleted by
    // hand, while the second one is handed to the window's content.
    QWidget *card = now_cards::upcomingWars({entry}, [] {}, QStringLiteral("emoji_events"), QStringLiteral("Competitive"),
                                            QStringLiteral("Nothing"), kNow);
    EXPECT_EQ(card->findChild<QWidget *>(QStringLiteral("now-agenda-streams")), nullptr);
    delete card;

    entry.match.streamed = true;
    entry.match.streams = {MatchStream{QStringLiteral("Caster"),
                                       {StreamLink{QStringLiteral("twitch"), QStringLiteral("https://example.org/c")}}}};
    card = now_cards::upcomingWars({entry}, [] {}, QStringLiteral("emoji_events"), QStringLiteral("Competitive"),
                                   QStringLiteral("Nothing"), kNow);
    // From here on the content widget owns the card. Setting a parent leaves a widget hidden,
    // hence the show() below.
    card->setParent(shown.content);
    card->resize(400, 260);
    card->show();
    QWidget *streams = card->findChild<QWidget *>(QStringLiteral("now-agenda-streams"));
    ASSERT_NE(streams, nullptr);
    EXPECT_EQ(streams->toolTip(), QStringLiteral("See streams"));
    QTest::mouseClick(streams, Qt::LeftButton, Qt::NoModifier, streams->rect().center());
    QCoreApplication::processEvents();
    // The search starts at the window, since the sheet is not looked for inside the card that
    // opened it.
    EXPECT_NE(shown.window->findChild<QWidget *>(QStringLiteral("match_streams_sheet")), nullptr);
}

TEST_F(NowCardsTest, TheNewsCardOpensOnlyAPost)
{
    // Records the addresses instead of opening a browser. It is declared before the override that
    // refers to it, so it is destroyed later.
    RecordingUrlLauncher launcher;
    ScopedUrlLauncherOverride over(launcher);
    std::unique_ptr<QWidget> card(now_cards::newsCard({}, false));
    card->resize(360, 200);
    card->show();
    // Clicking the empty card must do nothing: there is no post whose address could be opened.
    QTest::mouseClick(card.get(), Qt::LeftButton, Qt::NoModifier, card->rect().center());
    EXPECT_TRUE(textsOf(card.get()).contains(QStringLiteral("No news right now.")));
    EXPECT_TRUE(launcher.opened().isEmpty());
    // The second argument tells an empty list that is still loading from one that has finished
    // without news.
    card.reset(now_cards::newsCard({}, true));
    EXPECT_TRUE(textsOf(card.get()).contains(QStringLiteral("Loading…")));

    NewsPost post{QStringLiteral("Big update"), QStringLiteral("https://example.org/news/1"), kNow};
    card.reset(now_cards::newsCard({post}, false));
    card->resize(360, 200);
    card->show();
    // Day before month, even with the language set to English.
    EXPECT_TRUE(textsOf(card.get()).contains(QStringLiteral("16/12")));
    QTest::mouseClick(card.get(), Qt::LeftButton, Qt::NoModifier, card->rect().center());
    // Compares the whole list, so it also proves that the click opened the post once and that the
    // empty card added nothing.
    EXPECT_EQ(launcher.opened(), QList<QUrl>{QUrl(post.url)});
}

TEST_F(NowCardsTest, TheCommunityCardAddsTheUsersRowOnlyWhenItIsNotFirst)
{
    CommunityTop top;
    top.kind = QStringLiteral("players");
    top.title = QStringLiteral("Top 3 · Legend I");
    top.metric = QStringLiteral("Trophies");
    // The user leads the list, so the row "now-community-me" would only repeat what the first
    // place already shows.
    top.rows = {{true, QStringLiteral("Me"), 1, QStringLiteral("5230")}, {false, QStringLiteral("B"), 2, QStringLiteral("5100")}};
    std::unique_ptr<QWidget> card(now_cards::communityCard(top, {}));
    EXPECT_EQ(card->findChild<QWidget *>(QStringLiteral("now-community-me")), nullptr);
    EXPECT_TRUE(textsOf(card.get()).contains(QStringLiteral("1st place")));

    // The user is second in the list but holds rank 3. The expected "3º" shows that the number
    // comes from the row's rank and not from its position.
    top.rows = {{false, QStringLiteral("A"), 1, QStringLiteral("5300")}, {true, QStringLiteral("Me"), 3, QStringLiteral("5000")}};
    card.reset(now_cards::communityCard(top, {}));
    EXPECT_NE(card->findChild<QWidget *>(QStringLiteral("now-community-me")), nullptr);
    EXPECT_TRUE(textsOf(card.get()).contains(QStringLiteral("3º · Me")));

    // An empty ranking must still build a card, just without the first place.
    top.rows.clear();
    card.reset(now_cards::communityCard(top, {}));
    EXPECT_FALSE(textsOf(card.get()).contains(QStringLiteral("1st place")));
}

} // namespace now_cards_test
