/*
 * Drives the war recap page inside a real window and checks what a player would see, through mouse
 * clicks, key presses and grabbed pixels. Each test builds a war from small factory functions,
 * opens the page through the fixture and reads back the current card, its labels and its page
 * number. Time, clock and file sharing are replaced by test doubles, so animations move only when
 * the fixture's settle step pushes them, and that step must follow an action before its result is
 * read. The doubles live in the fixture and are uninstalled before it goes. The last test needs no
 * window and checks the colour arithmetic alone.
 */
#include "core/l10n.h"
#include "core/palette_flag.h"
#include "core/time/clock.h"
#include "data/repositories/stats_repository.h"
#include "support/overlay_window.h"
#include "support/recorded_usage.h"
#include "ui/capture/chart_capture.h"
#include "ui/capture/chart_capture_scope.h"
#include "ui/capture/file_share.h"
#include "ui/components/fit_text.h"
#include "ui/design/animation.h"
#include "ui/design/focus_ring.h"
#include "ui/design/hub.h"
#include "ui/hub/hub_tones.h"
#include "ui/hub/war_detail_screen.h"
#include "ui/hub/war_recap_cards.h"
#include "ui/hub/war_recap_screen.h"
#include "ui/widgets/text_label.h"
#include "ui/widgets/usage_screen.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QPointer>
#include <QTest>

#include <optional>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace war_recap_screen_test {

namespace {

// Keeps every file it is handed and reports it saved.
class KeepingShare : public FileShare {
public:
    // Grows by one per share, oldest first, so its size tells how many captures have run to their
    // end.
    QList<File> files;
    QCoro::Task<Outcome> share(QWidget *, File file, std::optional<QRect>) override
    {
        // Nothing is awaited here, so the file is already in the list when the caller gets its
        // outcome.
        files.append(file);
        co_return Outcome::saved;
    }
};

// Town hall level and map position are the same for every member, so any ranking the tests see
// comes from attacks, stars, destruction or duration.
ClanWarMemberPerformance recapMember(const QString &tag, const QString &name, qint64 attacks, qint64 stars,
                                     double destruction, qint64 duration = 90)
{
    ClanWarMemberPerformance m;
    m.tag = tag;
    m.name = name;
    m.attacks = attacks;
    m.stars = stars;
    m.destruction = destruction;
    m.durationSeconds = duration;
    m.townhallLevel = 15;
    m.mapPosition = 2;
    return m;
}

// The scores stay 14 to 11 whatever result is passed. A "TIE" war therefore still carries a lead
// in stars, and a card that says "Draw" must have read the result field.
RecentClanWar recapWar(QList<ClanWarMemberPerformance> members, const QString &result = QStringLiteral("WIN"))
{
    RecentClanWar war;
    war.result = result;
    war.stars = 14;
    war.opponentStars = 11;
    war.avgDestruction = 81.2;
    war.opponentDestruction = 70.4;
    war.clanName = QStringLiteral("Norte Livre");
    war.opponentName = QStringLiteral("Os Outros");
    war.teamSize = 5;
    war.modality = QStringLiteral("LEGEND_1");
    war.members = std::move(members);
    return war;
}

// Two attacks are always possible, and each one made counts two stars: recapPlayerWar(2, 3) gives
// 4 stars at 77 %, recapPlayerWar(0, 0) gives 0 stars at 0 % and nobody attacking the base.
RecentPlayerWar recapPlayerWar(qint64 attacks, qint64 opponentAttacks)
{
    RecentPlayerWar war;
    war.date = QDateTime(QDate(2026, 3, 14), QTime(18, 0));
    war.clanName = QStringLiteral("Norte Livre");
    war.attacks = attacks;
    war.possibleAttacks = 2;
    war.stars = attacks * 2;
    war.avgDestruction = attacks ? 77.0 : 0.0;
    war.opponentAttacks = opponentAttacks;
    war.defenseStars = 1;
    return war;
}

// Holds the doubles and the pending page call for one test. The window, the layer host and the
// content widget come from the OverlayWindow base; a test calls open() once per window and drops
// the window before it opens another.
class WarRecapScreenTest : public ::testing::Test, public testsupport::OverlayWindow {
protected:
    void SetUp() override
    {
        // Language is process-wide, so the old one is kept here and put back in TearDown; the
        // tests compare English texts.
        m_lang = L10n::lang();
        L10n::setLang(QStringLiteral("en"));
        AnimationDriver::setManualTimeForTesting(true);
        // The share and the clock are installed by pointer to members of this fixture, which is
        // why TearDown sets both back to null before the members are destroyed.
        FileShare::setCurrent(&m_share);
        Clock::setCurrent(&m_clock);
        // A fixed instant with odd milliseconds; the same number must come back in the name of the
        // shared picture.
        m_clock.set(QDateTime::fromMSecsSinceEpoch(1765000000123));
    }
    void TearDown() override
    {
        window.reset();
        // The recap's open call ends from the event loop once its window is gone.
        settle();
        // Dropped only after settle(), so the page's coroutine has had its event loop turns to
        // finish while clock and share are still installed.
        m_task.reset();
        Clock::setCurrent(nullptr);
        FileShare::setCurrent(nullptr);
        AnimationDriver::setManualTimeForTesting(false);
        L10n::setLang(m_lang);
    }

    // Shows the recap in a new window and returns it once its opening animations are over. The
    // widget tree owns the returned page, so the pointer is dead after window.reset() or after the
    // page closes.
    WarRecapScreen *open(const RecentClanWar &war, const QString &playerTag, QSize size = {360, 740},
                         RecentPlayerWar playerWar = recapPlayerWar(2, 3))
    {
        showWindow(size);
        // The task is kept instead of awaited: it stays unfinished while the page is open, and
        // tests read isReady() to learn whether the page has ended.
        m_task.emplace(WarRecapScreen::show(content, war, QStringLiteral("Ana"), playerTag, playerWar, &m_repository));
        settle();
        auto *screen = host->findChild<WarRecapScreen *>();
        EXPECT_NE(screen, nullptr);
        return screen;
    }

    // Brings the page to rest: four rounds of 400 ms make 1600 ms of manual time, with events
    // handled after each step.
    static void settle()
    {
        // One round is not enough when a finished animation or a handled event starts the next
        // step; the later rounds carry that step to its end.
        for (int i = 0; i < 4; ++i) {
            AnimationDriver::advanceForTesting(400);
            QCoreApplication::processEvents();
            // processEvents() does not deliver deferred deletions when called outside a running
            // event loop, so they are sent explicitly. Without this, closed pages would still be
            // found by findChild.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // A real click on whatever widget lies at `pos` of `ref` in the window.
    void clickAt(QWidget *ref, QPoint pos)
    {
        // Goes through window coordinates so that the topmost widget at that point gets the click,
        // as with a real mouse. If something covers `ref`, the cover is clicked, which is what
        // makes these tests notice a blocked control.
        const QPoint inWindow = ref->mapTo(window.get(), pos);
        QWidget *target = window->childAt(inWindow);
        // A failed ASSERT leaves only this helper, not the calling test, which then goes on
        // without the click.
        ASSERT_NE(target, nullptr);
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(window.get(), inWindow));
        settle();
    }
    // `share` is a fraction of the width, taken at half height: in an area 300 wide, 0.2 clicks at
    // x = 60 and 0.8 at x = 240.
    void tapCardArea(WarRecapScreen *screen, qreal share)
    {
        QWidget *area = screen->cardArea();
        clickAt(area, QPoint(int(area->width() * share), area->height() / 2));
    }

    // Collects the texts of all descendants with this object name, hidden ones included.
    // TextLabels come first and FitTexts after them, so the order is not the order on screen when
    // a name is used by both kinds.
    static QStringList texts(QWidget *root, const QString &name)
    {
        QStringList out;
        for (auto *label : root->findChildren<TextLabel *>(name))
            out.append(label->text());
        for (auto *fit : root->findChildren<FitText *>(name))
            out.append(fit->text());
        return out;
    }

    KeepingShare m_share;
    ManualClock m_clock;
    StatsRepository m_repository;
    // Empty until open() fills it; tests that open several windows reset it between them.
    std::optional<QCoro::Task<void>> m_task;
    QString m_lang;
};

} // namespace

// Walks 0 → 1 → 2 → 3 by tapping the right side, then one step back, at a phone size and at a wide
// size. At both ends an extra tap must change neither the page number nor the card.
TEST_F(WarRecapScreenTest, TapsAtAFifthAndFourFifthsOfTheWidthStepThroughTheCardsWithoutWrapping)
{
    // Both members have attacked, which gives the full set of four cards; the player's tag "#ZZ"
    // belongs to neither.
    const RecentClanWar war = recapWar({recapMember("#A1", "Bia", 2, 5, 90.0), recapMember("#B2", "Caio", 2, 4, 95.0)});
    for (const QSize size : {QSize(360, 740), QSize(1200, 900)}) {
        SCOPED_TRACE(size.width());
        WarRecapScreen *screen = open(war, "#ZZ", size);
        ASSERT_NE(screen, nullptr);
        ASSERT_EQ(screen->state().cardCount(), 4);
        EXPECT_EQ(screen->currentCard()->objectName(), QStringLiteral("recap-result"));

        // On the first card the left zone does nothing.
        QWidget *first = screen->currentCard();
        tapCardArea(screen, 0.2);
        EXPECT_EQ(screen->state().page(), 0);
        // Comparing the pointer, not just the name, shows that the tap did not even rebuild the
        // card.
        EXPECT_EQ(screen->currentCard(), first);

        const QStringList forward{"recap-standout", "recap-you", "recap-roster"};
        for (int i = 0; i < forward.size(); ++i) {
            tapCardArea(screen, 0.8);
            // The walk starts on page 0, so tap number i (from 0) lands on page i + 1.
            EXPECT_EQ(screen->state().page(), i + 1);
            EXPECT_EQ(screen->currentCard()->objectName(), forward[i]);
        }
        QWidget *last = screen->currentCard();
        tapCardArea(screen, 0.8);
        EXPECT_EQ(screen->state().page(), 3);
        EXPECT_EQ(screen->currentCard(), last);

        tapCardArea(screen, 0.2);
        EXPECT_EQ(screen->state().page(), 2);
        // The page colour follows the card: "Your war" in the info blue.
        EXPECT_EQ(screen->pageColor(), war_recap_screen::pageTint(HubTone::info));
        // Every widget of this pass dies here, `screen` included; the next pass opens its own
        // window and task.
        window.reset();
        m_task.reset();
    }
}

// The only member made no attack, so the standout and roster cards are left out and "recap-you"
// follows the result directly. The second tap to the right finds no further card and stays on page
// 1.
TEST_F(WarRecapScreenTest, AWarWithoutAttackersIsTwoCardsAndTheDotsShowTheirCard)
{
    WarRecapScreen *screen = open(recapWar({recapMember("#A1", "Bia", 0, 0, 0.0)}, "TIE"), "#A1");
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->state().cardCount(), 2);
    EXPECT_EQ(texts(screen, "recap-result-word"), QStringList{"Draw"});
    tapCardArea(screen, 0.8);
    tapCardArea(screen, 0.8);
    EXPECT_EQ(screen->state().page(), 1);
    EXPECT_EQ(screen->currentCard()->objectName(), QStringLiteral("recap-you"));

    // Dots: the current pill is 22 wide, the others 8, 6 apart, centred; tap the first dot.
    QWidget *dots = screen->dots();
    // On page 1 the row is dot, gap, pill: 8 + 6 + 22 = 36. In a widget 136 wide it starts at x =
    // 50, and 4 more reaches the middle of the first dot at x = 54.
    const int start = (dots->width() - (8 + 6 + 22)) / 2;
    clickAt(dots, QPoint(start + 4, dots->height() / 2));
    EXPECT_EQ(screen->state().page(), 0);
}

// Tags must match regardless of letter case and of a leading hash: "ab12CD" and "#AB12CD" both
// mean member "#AB12cd". With "#Q9" the standout stays the same member but is no longer the
// player.
TEST_F(WarRecapScreenTest, TheStandoutIsThePlayerWhateverTheCaseOrHashOfTheTag)
{
    // Dani leads Eva in both stars (6 to 5) and destruction (100 to 99), so the standout does not
    // depend on how a tie is broken.
    const RecentClanWar war = recapWar({recapMember("#AB12cd", "Dani", 2, 6, 100.0, 70),
                                        recapMember("#Q9", "Eva", 2, 5, 99.0)});
    struct Case {
        const char *playerTag;
        bool isYou;
    };
    for (const Case c : {Case{"ab12CD", true}, Case{"#AB12CD", true}, Case{"#Q9", false}}) {
        SCOPED_TRACE(c.playerTag);
        WarRecapScreen *screen = open(war, QString::fromLatin1(c.playerTag));
        ASSERT_NE(screen, nullptr);
        tapCardArea(screen, 0.8);
        ASSERT_EQ(screen->currentCard()->objectName(), QStringLiteral("recap-standout"));
        // For another player the label must be absent altogether, hence an empty list and not a
        // list with an empty text.
        EXPECT_EQ(texts(screen->currentCard(), "recap-thats-you"),
                  c.isYou ? QStringList{"That's you!"} : QStringList{});
        EXPECT_EQ(texts(screen->currentCard(), "recap-standout-name"), QStringList{"Dani"});
        tapCardArea(screen, 0.8);
        tapCardArea(screen, 0.8);
        ASSERT_EQ(screen->currentCard()->objectName(), QStringLiteral("recap-roster"));
        // The player's own row is the one highlighted.
        const auto own = screen->currentCard()->findChildren<QWidget *>("recap-roster-row-own");
        // Exactly one row may carry the own-row name; the lookup below takes the first without
        // checking again.
        ASSERT_EQ(own.size(), 1);
        const QString ownName = own.first()->findChild<TextLabel *>("recap-roster-name")->text();
        EXPECT_EQ(ownName, c.isYou ? QStringLiteral("Dani") : QStringLiteral("Eva"));
        window.reset();
        m_task.reset();
    }
}

// Nine members, eight of them with attacks. The list is cut at six rows, while the headline counts
// all eight attackers and leaves out the idle one.
TEST_F(WarRecapScreenTest, TheRosterShowsSixOfEightAttackersAndCountsThemAll)
{
    QList<ClanWarMemberPerformance> members;
    // Stars run 0, 1, 2, 3, 0, 1, 2, 3 and destruction 50 to 57. M3 and M7 share the top with 3
    // stars, and M7 wins with 57 against 53, so it must come first.
    for (int i = 0; i < 8; ++i)
        members.append(recapMember(QStringLiteral("#M%1").arg(i), QStringLiteral("M%1").arg(i), 2, i % 4, 50.0 + i));
    members.append(recapMember("#IDLE", "Idle", 0, 0, 0));
    WarRecapScreen *screen = open(recapWar(members), "#M7");
    ASSERT_NE(screen, nullptr);
    // Jumps straight to the roster, which is page 3 when all four cards exist.
    screen->go(3);
    settle();
    EXPECT_EQ(texts(screen->currentCard(), "recap-roster-count"), QStringList{"8 players attacked"});
    // The player's own row has a different object name from the others, so both names have to be
    // added up to reach the six visible rows.
    EXPECT_EQ(screen->currentCard()->findChildren<QWidget *>("recap-roster-row").size() +
                  screen->currentCard()->findChildren<QWidget *>("recap-roster-row-own").size(),
              6);
    EXPECT_EQ(texts(screen->currentCard(), "recap-roster-name").first(), QStringLiteral("M7"));
}

// The player is not among the members and has neither attacked nor been attacked. The card then
// shows 0 of 2 attacks, and a dash with its own wording in place of a defence figure.
TEST_F(WarRecapScreenTest, YourWarCardWithoutAttacksAndWithoutAttackersOnYourBase)
{
    WarRecapScreen *screen =
        open(recapWar({recapMember("#A1", "Bia", 2, 5, 90.0)}), "#ME", {360, 740}, recapPlayerWar(0, 0));
    ASSERT_NE(screen, nullptr);
    screen->go(2);
    settle();
    QWidget *card = screen->currentCard();
    ASSERT_EQ(card->objectName(), QStringLiteral("recap-you"));
    EXPECT_EQ(texts(card, "recap-no-attack"), QStringList{"You did not attack in this war."});
    EXPECT_EQ(texts(card, "recap-stat-value"), (QStringList{"0/2", "—"}));
    EXPECT_EQ(texts(card, "recap-stat-label"), (QStringList{"attacks made", "nobody attacked your base"}));
}

// Takes the picture twice: the first run is checked for its file and pixels, the second is stopped
// midway to look at the page while it is being captured. Controls must be hidden then, yet the
// card must keep its exact place, so hiding them may not change the layout.
TEST_F(WarRecapScreenTest, SharingPhotographsTheCardWithoutControlsAndNothingMoves)
{
    WarRecapScreen *screen = open(recapWar({recapMember("#A1", "Bia", 2, 5, 90.0)}), "#A1");
    ASSERT_NE(screen, nullptr);
    ChartCapture *capture = screen->capture();
    QWidget *content = capture->child();
    // All rectangles are taken relative to the captured widget, so they can be compared before and
    // during a capture and then scaled into the picture.
    const auto rectIn = [content](QWidget *w) { return QRect(w->mapTo(content, QPoint(0, 0)), w->size()); };
    const QRect area = rectIn(screen->cardArea());
    const QRect card = rectIn(screen->currentCard());
    const QRect share = rectIn(screen->shareButton());
    const QRect close = rectIn(screen->closeButton());
    // On screen the share button's face (left of its label) is the accent colour.
    const QPoint face(share.left() + 6, share.center().y());
    // Proves that the sampled point really lies on the button; otherwise finding the page colour
    // there in the picture would show nothing.
    EXPECT_EQ(content->grab().toImage().pixelColor(face).rgb(), Hub::accent().rgb());
    const testsupport::ActionMark mark;
    const auto shares = [&mark] { return mark.since().count(QStringLiteral("share:war")); };
    // Counting from a baseline lets the end of the test ask for exactly two more recorded shares.
    const auto sharesBefore = shares();

    clickAt(screen->shareButton(), screen->shareButton()->rect().center());
    // settle() ran the capture to its end; start another and look while it is busy.
    ASSERT_EQ(m_share.files.size(), 1);
    // Uses click() directly because clickAt() ends with settle(), which would finish the capture
    // before the busy state could be seen.
    screen->shareButton()->click();
    ASSERT_TRUE(capture->scope()->capturing());
    EXPECT_FALSE(screen->controls()->isVisible());
    EXPECT_FALSE(screen->closeButton()->isVisible());
    // The same rectangles as before the capture: the hidden controls still take up their space.
    EXPECT_EQ(rectIn(screen->cardArea()), area);
    EXPECT_EQ(rectIn(screen->currentCard()), card);
    settle();
    EXPECT_FALSE(capture->scope()->capturing());
    EXPECT_TRUE(screen->controls()->isVisible());
    EXPECT_TRUE(screen->closeButton()->isVisible());
    ASSERT_EQ(m_share.files.size(), 2);

    // The reference stays valid because no further share is made and the list no longer grows.
    const FileShare::File &file = m_share.files.first();
    EXPECT_EQ(file.name, QStringLiteral("tarvok-war-summary-1765000000123.png"));
    EXPECT_EQ(file.mimeType, QStringLiteral("image/png"));
    const QImage png = QImage::fromData(file.bytes, "PNG");
    ASSERT_FALSE(png.isNull());
    // The picture holds three pixels per layout unit plus a fixed extra: content 360 wide gives
    // 1080 + kExtraWidth.
    EXPECT_EQ(png.size(), QSize(content->width() * 3 + ChartCapture::kExtraWidth,
                                content->height() * 3 + ChartCapture::kExtraHeight));
    // Turns a point of the content into a picture pixel by the same scale, shifted by the margin:
    // (10, 20) becomes (30 + kMargin, 60 + kMargin).
    const auto inShot = [](QPoint p) { return QPoint(p.x() * 3 + ChartCapture::kMargin, p.y() * 3 + ChartCapture::kMargin); };
    const QRgb page = screen->pageColor().rgb();
    // Where the share button and the close cross were, the picture shows the page colour.
    EXPECT_EQ(png.pixelColor(inShot(face)).rgb(), page);
    EXPECT_EQ(png.pixelColor(inShot(close.center())).rgb(), page);
    EXPECT_EQ(shares(), sharesBefore + 2);
}

// The call that opened the page must stay pending while the page is up and finish once it is
// closed. The war has no members at all, so this also opens the page with an empty list.
TEST_F(WarRecapScreenTest, TheCloseButtonEndsThePageAndItsFuture)
{
    WarRecapScreen *screen = open(recapWar({}), "#A1");
    ASSERT_NE(screen, nullptr);
    EXPECT_NE(qobject_cast<UsageScreen *>(screen->parentWidget()), nullptr);
    ASSERT_FALSE(m_task->isReady());
    clickAt(screen->closeButton(), screen->closeButton()->rect().center());
    settle();
    EXPECT_TRUE(m_task->isReady());
    EXPECT_EQ(host->findChild<WarRecapScreen *>(), nullptr);
}

TEST_F(WarRecapScreenTest, TheDetailsButtonOpensThePlayersWarAboveTheRecap)
{
    RecentPlayerWar playerWar = recapPlayerWar(2, 1);
    // The key marks this war, so finding it again in the detail page proves that the same record
    // was handed over.
    playerWar.warKey = QStringLiteral("K-1");
    WarRecapScreen *screen = open(recapWar({recapMember("#A1", "Bia", 2, 5, 90.0)}), "#A1", {360, 740}, playerWar);
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(screen->detailsButton()->isVisible());
    EXPECT_EQ(screen->detailsButton()->toolTip(), QStringLiteral("War details"));
    clickAt(screen->detailsButton(), screen->detailsButton()->rect().center());
    auto *detail = host->findChild<WarDetailScreen *>();
    ASSERT_NE(detail, nullptr);
    EXPECT_FALSE(detail->state()->isClanView());
    ASSERT_TRUE(detail->state()->playerWar().has_value());
    EXPECT_EQ(detail->state()->playerWar()->warKey, QStringLiteral("K-1"));
    // The recap stays beneath, and the detail page is the top layer.
    EXPECT_NE(host->findChild<WarRecapScreen *>(), nullptr);
    EXPECT_TRUE(host->topLayer()->isAncestorOf(detail));
    // Closing the detail page comes back to the recap.
    ASSERT_TRUE(host->dismissTop());
    settle();
    EXPECT_EQ(host->findChild<WarDetailScreen *>(), nullptr);
    EXPECT_TRUE(host->topLayer()->isAncestorOf(screen));
    EXPECT_FALSE(m_task->isReady());
}

// Repeats the main paths without the mouse. Focus carries over from step to step, so the order of
// the blocks matters: each one starts where the previous one left the focus.
TEST_F(WarRecapScreenTest, TheKeyboardReachesEveryControlWithTheRingAndStepsThroughTheCards)
{
    RecentPlayerWar playerWar = recapPlayerWar(2, 1);
    playerWar.warKey = QStringLiteral("K-2");
    WarRecapScreen *screen =
        open(recapWar({recapMember("#A1", "Bia", 2, 5, 90.0), recapMember("#B2", "Caio", 2, 4, 95.0)}), "#ZZ",
             {360, 740}, playerWar);
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->state().cardCount(), 4);
    // QApplication::focusWidget() is null while no window is active, and every key press below is
    // sent to that widget.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // Sends one Tab to the focused widget and returns the widget that has the focus afterwards,
    // which may be null.
    const auto tab = [](Qt::KeyboardModifiers modifiers = {}) {
        QWidget *focus = QApplication::focusWidget();
        EXPECT_NE(focus, nullptr);
        if (focus)
            QTest::keyClick(focus, Qt::Key_Tab, modifiers);
        settle();
        return QApplication::focusWidget();
    };
    // Tabs (at most a dozen) until the target has the focus.
    const auto tabTo = [&tab](QWidget *target, Qt::KeyboardModifiers modifiers = {}) {
        // The limit keeps a control that cannot be reached from looping forever; the result then
        // comes back false.
        for (int i = 0; i < 12 && QApplication::focusWidget() != target; ++i)
            tab(modifiers);
        return QApplication::focusWidget() == target;
    };
    // Needs a focused widget; the key goes to whatever holds the focus, not to a chosen control.
    const auto press = [](Qt::Key key) {
        QTest::keyClick(QApplication::focusWidget(), key);
        settle();
    };

    // Tab walks the close button, the two zones, the share and the details buttons in that order.
    const QList<QWidget *> controls{screen->closeButton(), screen->previousZone(), screen->nextZone(),
                                    screen->shareButton(), screen->detailsButton()};
    QList<QWidget *> walked;
    // Records each listed control the first time it gets the focus and ignores other stops, so the
    // comparison below checks both completeness and order.
    for (int i = 0; i < 12 && walked.size() < controls.size(); ++i) {
        QWidget *focus = tab();
        if (controls.contains(focus) && !walked.contains(focus))
            walked.append(focus);
    }
    EXPECT_EQ(walked, controls);

    // Back to "Next card": its ring shows on the zone's edge in the ring colour.
    ASSERT_TRUE(tabTo(screen->nextZone(), Qt::ShiftModifier));
    const QImage zone = screen->nextZone()->grab().toImage();
    // Samples one pixel in from the left edge at half height, where a ring drawn along the border
    // must show.
    EXPECT_EQ(zone.pixelColor(1, zone.height() / 2).rgb(), focus_ring::current().ring.rgb());

    // Space and Return step forward, never past the last card.
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Space, Qt::Key_Return})
        press(key);
    // Four presses from page 0 give 1, 2, 3 and 3 again.
    EXPECT_EQ(screen->state().page(), 3);
    EXPECT_EQ(screen->currentCard()->objectName(), QStringLiteral("recap-roster"));
    ASSERT_EQ(tab(Qt::ShiftModifier), screen->previousZone());
    press(Qt::Key_Space);
    EXPECT_EQ(screen->state().page(), 2);

    // Return on the details button opens the player's war above the recap; Esc comes back.
    ASSERT_TRUE(tabTo(screen->detailsButton()));
    const QImage details = screen->detailsButton()->grab().toImage();
    EXPECT_EQ(details.pixelColor(details.width() / 2, 1).rgb(), focus_ring::current().ring.rgb());
    press(Qt::Key_Return);
    auto *detail = host->findChild<WarDetailScreen *>();
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->state()->playerWar()->warKey, QStringLiteral("K-2"));
    // Goes to the focused widget, so it also shows that the focus moved into the detail page when
    // that opened.
    press(Qt::Key_Escape);
    EXPECT_EQ(host->findChild<WarDetailScreen *>(), nullptr);
    EXPECT_TRUE(host->topLayer()->isAncestorOf(screen));
}

// The window closes, as when the application quits, with the player's war detail open above the
// recap; both were opened as the product opens them, without waiting for them. No event is handled
// afterwards (an application that quits drops its queued calls), so anything left waiting on those
// pages would never end and the leak check finds it.
TEST_F(WarRecapScreenTest, ClosingTheWindowWithTheDetailOpenOverTheRecapLeavesNothingBehind)
{
    showWindow({360, 740});
    RecentPlayerWar playerWar = recapPlayerWar(2, 1);
    // Uses open(), which hands back no task, so nothing in the test keeps the page's coroutine
    // alive or cleans it up.
    WarRecapScreen::open(content, recapWar({recapMember("#A1", "Bia", 2, 5, 90.0)}), QStringLiteral("Ana"),
                         QStringLiteral("#A1"), playerWar, &m_repository);
    settle();
    // Guarded pointers turn null when their widget is destroyed, which lets the test check the
    // pages after the window is gone.
    QPointer<WarRecapScreen> screen = host->findChild<WarRecapScreen *>();
    ASSERT_NE(screen, nullptr);
    clickAt(screen->detailsButton(), screen->detailsButton()->rect().center());
    QPointer<WarDetailScreen> detail = host->findChild<WarDetailScreen *>();
    ASSERT_NE(detail, nullptr);
    ASSERT_TRUE(host->topLayer()->isAncestorOf(detail));

    // No settle() may follow: handling events now would let pending work finish and hide what the
    // test looks for.
    window.reset();
    EXPECT_TRUE(screen.isNull());
    EXPECT_TRUE(detail.isNull());
    // Drops the calls queued for the application object, as quitting would, so they cannot end a
    // waiting coroutine later.
    QCoreApplication::removePostedEvents(QCoreApplication::instance(), QEvent::MetaCall);
#if defined(__SANITIZE_ADDRESS__)
    // This check returns non-zero when it finds leaks and lets the process go on, so a leak fails
    // this test instead of ending the run.
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
#endif
}

// The page lies on the dark base moved 12 % toward the card's colour; a tone reads the palette's
// colour of its name.
TEST(WarRecapPageTint, ThePageColourMovesTwelvePercentFromTheDarkBase)
{
    // The flag is process-wide. Only EXPECT checks are used in this test, so a failure still
    // reaches the line that restores it.
    const bool wasLight = PaletteFlag::isLight();
    for (const bool light : {true, false}) {
        PaletteFlag::setLight(light);
        // The base is dark in both modes and differs by one step in red and green, 0x11 against
        // 0x12.
        const QColor base = QColor::fromRgba(light ? 0xFF111114 : 0xFF121214);
        const QColor tinted = war_recap_screen::pageTint(QColor(255, 255, 255));
        // White makes the shift easy to compute: red goes from 17 to 17 + 238 × 0.12 = 45.56 in
        // light mode, from 18 to 46.44 in dark mode. The tolerance of 1 allows for rounding to
        // whole channel values.
        EXPECT_NEAR(tinted.red(), base.red() + (255 - base.red()) * 0.12, 1.0) << light;
        EXPECT_NEAR(tinted.blue(), base.blue() + (255 - base.blue()) * 0.12, 1.0) << light;
        // Moving toward itself must change nothing, so rounding may not drift the base colour.
        EXPECT_EQ(war_recap_screen::pageTint(base), base);
        EXPECT_EQ(war_recap_screen::pageTint(HubTone::info), war_recap_screen::pageTint(Hub::info()));
    }
    // The literal colour on the next line belongs to the dark palette, and the table below reads
    // its colours while this setting holds.
    PaletteFlag::setLight(false);
    EXPECT_EQ(toneColor(HubTone::info), QColor::fromRgba(0xFF6AAAFF));
    const struct {
        HubTone tone;
        QColor colour;
    } tones[] = {{HubTone::accent, Hub::accent()}, {HubTone::info, Hub::info()},
                 {HubTone::good, Hub::good()},     {HubTone::warn, Hub::warn()},
                 {HubTone::bad, Hub::bad()},       {HubTone::dim, Hub::textDim()}};
    for (const auto &t : tones)
        EXPECT_EQ(toneColor(t.tone), t.colour) << int(t.tone);
    PaletteFlag::setLight(wasLight);
}

} // namespace war_recap_screen_test
