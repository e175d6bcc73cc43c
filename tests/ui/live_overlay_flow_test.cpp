// Live mode in the Clan tab as the home shell builds it, against the sample service (whose first
// clan is at war): the overlay opens over the page, covers it once open (the page is then hidden
// and not rebuilt), the header controls reach the shell's live header, and closing shows the page
// again. Pictures of the overlay go to the temporary folder.

#include "core/l10n.h"
#include "data/cache/stats_cache.h"
#include "platform/app_paths.h"
#include "services/hub/hub_profile_tab_state.h"
#include "services/live/live_hub_state.h"
#include "services/live/live_war_tracker.h"
#include "support/await_task.h"
#include "support/live_control.h"
#include "support/sample_service.h"
#include "ui/design/hub.h"
#include "ui/hub/hub_profile_body.h"
#include "ui/hub/hub_profile_tab.h"
#include "ui/hub/upcoming_matches_section.h"
#include "services/schedule/upcoming_matches_state.h"
#include "ui/live/live_header_controls.h"
#include "ui/live/live_mosaic.h"
#include "ui/live/live_overlay.h"
#include "ui/live/live_overlay_content.h"
#include "ui/live/live_war_card.h"
#include "ui/shell/shell_header.h"
#include "ui/widgets/usage_screen.h"

#include "shell_fixture.h"

#include <QAbstractScrollArea>
#include <QDir>
#include <QTemporaryDir>

namespace live_overlay_flow_test {

namespace {

using namespace shelltest;
using testsupport::spinUntil;

const QString kWarClan = QStringLiteral("#2PQ8");
// The sample service's other clan in battle.
const QString kSecondWarClan = QStringLiteral("#8V0YCVG8");
const QDateTime kServiceAt(QDate(2026, 12, 15), QTime(10, 0), Qt::UTC);

class LiveOverlayFlowTest : public ServiceShellFixture {
protected:
    HubProfileTab *clanTab() const { return qobject_cast<HubProfileTab *>(shell->tabContent(HomeShellState::kClanTab)); }

    // The shell on the Clan tab with the war clan saved, once the scan has found its war.
    HubProfileTab *openWithLiveWar(bool secondWar = false)
    {
        // The service's clock in the war clans' battle day.
        testsupport::freezeClockAtWar(secondWar ? QStringList{kWarClan, kSecondWarClan} : QStringList{kWarClan});
        if (secondWar)
            session.clanTags->add(kSecondWarClan, QStringLiteral("Storm"));
        session.clanTags->add(kWarClan, QStringLiteral("Sample"));
        open(900, 700, true);
        state().selectTab(HomeShellState::kClanTab);
        settle();
        HubProfileTab *t = clanTab();
        EXPECT_NE(t, nullptr);
        if (!t || !t->state().liveHub())
            return nullptr;
        EXPECT_TRUE(spinUntil([this, t, secondWar] {
            scheduler.runDue();
            return t->state().liveHub()->liveEntries().size() >= (secondWar ? 2 : 1);
        }));
        // The shell hears of the war after the frame (on the test's scheduler).
        EXPECT_TRUE(spinUntil([this] {
            scheduler.runDue();
            return state().liveAvailable();
        }));
        return t;
    }

    static QString pictures()
    {
        const QString dir = QDir::temp().filePath(QStringLiteral("velloran-live-overlay"));
        QDir().mkpath(dir);
        return dir;
    }

};

} // namespace

TEST_F(LiveOverlayFlowTest, OpeningLiveModeCoversThePageAndClosingItShowsThePageAgain)
{
    HubProfileTab *t = openWithLiveWar();
    ASSERT_NE(t, nullptr);
    LiveTabLayers *layers = t->liveLayers();
    ASSERT_NE(layers, nullptr);
    QWidget *page = t->usageScreen();
    EXPECT_TRUE(page->isVisible());
    EXPECT_FALSE(layers->overlay()->isVisible());
    // The controls reach the shell after the frame, the same object for the life of the tab.
    EXPECT_TRUE(spinUntil([&] { return state().liveHeaderControls() == layers->controls(); }));

    state().openLive();
    settle();
    EXPECT_EQ(layers->overlay()->phase(), LiveOverlayTransition::Phase::opening);
    EXPECT_TRUE(page->isVisible()) << "the page shows through while the overlay opens";
    advanceAnimations(400);
    settle();
    EXPECT_EQ(layers->overlay()->phase(), LiveOverlayTransition::Phase::open);
    EXPECT_TRUE(t->state().liveHub()->overlayCovers());
    EXPECT_FALSE(page->isVisible()) << "covered: the page is not painted";
    EXPECT_TRUE(t->body()->held()) << "covered: the page is not rebuilt";
    ASSERT_NE(layers->content(), nullptr);
    EXPECT_NE(layers->content()->findChild<LiveWarCard *>(), nullptr);
    EXPECT_TRUE(layers->controls()->isVisible()) << "the live header shows the controls";
    layers->overlay()->grab().save(QDir(pictures()).filePath(QStringLiteral("overlay-one-war.png")));
    // Beside the board the page is the scrim's colour, not the window's.
    const QImage shot = shell->window()->grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(20, shot.height() / 2)), Hub::bg());

    // A press on the covered tab stays in the overlay.
    QWidget *atCentre = t->childAt(t->rect().center());
    ASSERT_NE(atCentre, nullptr);
    EXPECT_TRUE(layers->overlay()->isAncestorOf(atCentre));

    state().closeLive();
    settle();
    EXPECT_EQ(layers->overlay()->phase(), LiveOverlayTransition::Phase::closing);
    EXPECT_FALSE(t->state().liveHub()->overlayCovers());
    EXPECT_TRUE(page->isVisible()) << "the page shows again as soon as the overlay starts to close";
    EXPECT_FALSE(t->body()->held());
    advanceAnimations(300);
    settle();
    EXPECT_EQ(layers->overlay()->phase(), LiveOverlayTransition::Phase::closed);
    EXPECT_EQ(layers->overlay()->content(), nullptr);
}

// Tab walks the board's controls; the scroll area that carries them is no stop of its own (it would
// show no ring).
TEST_F(LiveOverlayFlowTest, TabInTheOpenBoardStopsOnlyOnItsControls)
{
    HubProfileTab *t = openWithLiveWar();
    ASSERT_NE(t, nullptr);
    LiveTabLayers *layers = t->liveLayers();
    ASSERT_NE(layers, nullptr);
    QApplication::setActiveWindow(window.get());
    state().openLive();
    advanceAnimations(400);
    settle();
    QWidget *content = layers->content();
    ASSERT_NE(content, nullptr);
    ASSERT_NE(content->findChild<QAbstractScrollArea *>(), nullptr) << "the board scrolls at this size";
    content->setFocus(Qt::TabFocusReason);
    int inside = 0;
    for (int step = 0; step < 30; ++step) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window.get(), Qt::Key_Tab);
        settle();
        QWidget *w = QApplication::focusWidget();
        ASSERT_NE(w, nullptr);
        if (!content->isAncestorOf(w))
            continue;
        ++inside;
        EXPECT_EQ(qobject_cast<QAbstractScrollArea *>(w), nullptr) << "step " << step;
    }
    EXPECT_GT(inside, 0) << "the walk reaches the board";
}

TEST_F(LiveOverlayFlowTest, TheShellsRequestForOneWarOpensLiveModeOnThatWarMaximised)
{
    // A single war always shows as the single card; maximising needs two.
    HubProfileTab *t = openWithLiveWar(true);
    ASSERT_NE(t, nullptr);
    LiveHubState &hub = *t->state().liveHub();
    QString key;
    for (const LiveEntry &entry : hub.liveEntries()) {
        if (entry.tag == kWarClan)
            key = live_scan::liveKeyOf(entry);
    }
    ASSERT_FALSE(key.isEmpty());
    state().openLiveWar(kWarClan);
    settle();
    EXPECT_TRUE(state().liveMode());
    EXPECT_EQ(state().liveWarRequest(), std::nullopt);
    EXPECT_EQ(hub.maximizedKey(), key);
    advanceAnimations(400);
    settle();
    LiveWarCard *card = t->liveLayers()->content()->findChild<LiveWarCard *>();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->property("liveCardIdentity").toString(), QStringLiteral("card|") + key + "|false|true|false");

    // A tap beside the maximised card returns to the board; a tap on the card does not.
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(card->width() / 2, card->height() - 4));
    settle();
    EXPECT_EQ(hub.maximizedKey(), key);
    LiveOverlayContent *content = t->liveLayers()->content();
    QTest::mouseClick(content, Qt::LeftButton, {}, QPoint(4, content->height() - 4));
    settle();
    EXPECT_EQ(hub.maximizedKey(), std::nullopt);
}

TEST_F(LiveOverlayFlowTest, SeveralWarsFillTheOverlayWithTheMosaicAndTheFocusButtonRotatesThem)
{
    // The sample clans: the first at war, the others at war, in preparation or without a war.
    const QList<std::pair<QString, QString>> clans{{"#2PQ8", "Tropa"},      {"#PVLLQURJ", "Dragoes"},
                                                   {"#V0UUU8RP", "Raiders"}, {"#9UGG92JC", "Furia"},
                                                   {"#UPLUQJ8V", "Vila"},    {"#8V0YCVG8", "Storm"}};
    for (const auto &[tag, name] : clans)
        session.clanTags->addKeepingActive(tag, name);
    session.clanTags->select(kWarClan);
    open(1200, 800, true);
    state().selectTab(HomeShellState::kClanTab);
    settle();
    HubProfileTab *t = clanTab();
    ASSERT_NE(t, nullptr);
    LiveHubState &hub = *t->state().liveHub();
    ASSERT_TRUE(spinUntil([&] {
        scheduler.runDue();
        return hub.liveEntries().size() >= 2;
    }));
    state().openLive();
    settle();
    advanceAnimations(400);
    settle();
    LiveTabLayers *layers = t->liveLayers();
    ASSERT_NE(layers->content(), nullptr);
    EXPECT_TRUE(layers->content()->fitting()) << "two wars or more, none maximised: live-fit";
    EXPECT_EQ(layers->content()->layoutSwitch()->key(), QStringLiteral("live-fit"));
    // A fresh board has two empty squares, each listing the wars to place; a pick fills one.
    QList<LiveMosaicSquare *> squares = layers->content()->findChildren<LiveMosaicSquare *>();
    ASSERT_EQ(squares.size(), 2);
    EXPECT_TRUE(layers->content()->findChildren<LiveWarCard *>().isEmpty());
    ASSERT_FALSE(squares.first()->options().isEmpty());
    LiveMosaicOption *option = squares.first()->options().first();
    const QString placed = live_scan::liveKeyOf(option->entry());
    QTest::mouseClick(option, Qt::LeftButton, {}, option->rect().center());
    settle();
    ASSERT_FALSE(hub.board().liveSlots().isEmpty());
    EXPECT_EQ(hub.board().liveSlots().first(), std::optional<QString>(placed));
    EXPECT_TRUE(spinUntil([&] { return !layers->content()->findChildren<LiveWarCard *>().isEmpty(); }));
    layers->overlay()->grab().save(QDir(pictures()).filePath(QStringLiteral("overlay-mosaic.png")));
    // The add button keeps a band of its own below the fitting board: it covers no square, so
    // no square's close control (at its bottom-right corner) lies under it.
    // It shows once every square holds a war: the second square takes the next war.
    LiveMosaicOption *next = nullptr;
    for (LiveMosaicSquare *square : layers->content()->findChildren<LiveMosaicSquare *>())
        if (!square->options().isEmpty())
            next = square->options().first();
    ASSERT_NE(next, nullptr);
    QTest::mouseClick(next, Qt::LeftButton, {}, next->rect().center());
    settle();
    ASSERT_TRUE(spinUntil([&] { return layers->content()->addButton() != nullptr; }));
    QWidget *fab = layers->content()->addButton();
    settle();
    const QRect fabBox(fab->mapTo(layers->content(), QPoint()), fab->size());
    const QList<LiveMosaicSquare *> shown = layers->content()->findChildren<LiveMosaicSquare *>();
    ASSERT_FALSE(shown.isEmpty());
    for (LiveMosaicSquare *square : shown)
        EXPECT_FALSE(QRect(square->mapTo(layers->content(), QPoint()), square->size()).intersects(fabBox));
    // Nor any other control of the overlay: nothing that takes the focus or a tap lies under its room.
    int beside = 0;
    for (QWidget *w : layers->overlay()->findChildren<QWidget *>()) {
        if (w == fab || fab->isAncestorOf(w) || w->isAncestorOf(fab) || !w->isVisible() ||
            !(w->focusPolicy() & Qt::TabFocus))
            continue;
        ++beside;
        const QRect box(w->mapTo(layers->content(), QPoint()), w->size());
        EXPECT_FALSE(box.intersects(fabBox)) << w->metaObject()->className() << " under the add button";
    }
    EXPECT_GT(beside, 0);

    // The header shows the focus button from two wars on; a click turns focus mode on.
    LiveHeaderControls *controls = layers->controls();
    ASSERT_TRUE(spinUntil([&] { return !controls->rectOf(LiveHeaderControls::Item::focus).isEmpty(); }));
    QTest::mouseClick(controls, Qt::LeftButton, {},
                      controls->rectOf(LiveHeaderControls::Item::focus).center().toPoint());
    settle();
    EXPECT_TRUE(hub.liveAuto());
    EXPECT_FALSE(layers->content()->fitting());
    EXPECT_EQ(layers->content()->layoutSwitch()->key(), QStringLiteral("live-scroll"));
    EXPECT_TRUE(layers->content()->layoutSwitch()->switching()) << "the layouts cross-fade";
    ASSERT_TRUE(spinUntil([&] { return !controls->rectOf(LiveHeaderControls::Item::next).isEmpty(); }));
    EXPECT_EQ(controls->model().focusKeys.size(), hub.board().autoEntries().size());
    advanceAnimations(400);
    settle();
    layers->overlay()->grab().save(QDir(pictures()).filePath(QStringLiteral("overlay-focus.png")));
    controls->grab().save(QDir(pictures()).filePath(QStringLiteral("header-controls-focus.png")));
}

// The clan page's Schedule tile finds the esports match the clan plays against its war's opponent
// (the service lists one for a clan in battle) and reports it once; the live card then offers its
// streams.
TEST_F(LiveOverlayFlowTest, TheSchedulesLiveMatchTurnsOnTheLiveCardsStreamButton)
{
    // The app's clock at the service's, so that the match starts within the day around now.
    clock.set(testsupport::freezeClockAtWar(kWarClan));
    session.clanTags->add(kWarClan, QStringLiteral("Sample"));
    open(900, 700, true);
    state().selectTab(HomeShellState::kClanTab);
    settle();
    HubProfileTab *t = clanTab();
    ASSERT_NE(t, nullptr);
    LiveHubState &hub = *t->state().liveHub();
    ASSERT_TRUE(spinUntil([&] {
        scheduler.runDue();
        return !hub.liveEntries().isEmpty();
    }));
    UpcomingMatchesSection *section = nullptr;
    ASSERT_TRUE(spinUntil([&] {
        scheduler.runDue();
        section = t->findChild<UpcomingMatchesSection *>();
        return section && !section->state().loading() && hub.liveMatch();
    }));
    const UpcomingMatch live = *hub.liveMatch();
    EXPECT_TRUE(live.matchId.startsWith(QStringLiteral("LIVE-")));
    // The live match left the tile's list.
    for (const UpcomingMatch &m : section->state().visible())
        EXPECT_NE(m.matchId, live.matchId);

    state().openLive();
    settle();
    advanceAnimations(400);
    settle();
    LiveTabLayers *layers = t->liveLayers();
    ASSERT_NE(layers->content(), nullptr);
    auto *card = layers->content()->findChild<LiveWarCard *>();
    ASSERT_NE(card, nullptr);
    const QRectF stream = card->hitRect(LiveWarCard::Hit::stream);
    ASSERT_FALSE(stream.isEmpty());
    EXPECT_EQ(card->toolTipAt(stream.center().toPoint()), QStringLiteral("Watch stream"));
    QTest::mouseClick(card, Qt::LeftButton, {}, stream.center().toPoint());
    settle();
    EXPECT_NE(window->findChild<QWidget *>(QStringLiteral("match_streams_sheet")), nullptr);
}

TEST_F(LiveOverlayFlowTest, ACardMadeInPreparationFollowsItsWarIntoBattleDayAndToItsEnd)
{
    // The service's clock stands two hours before the war clan's battle day.
    testsupport::setLiveClock(kServiceAt);
    std::optional<LiveWar> war = testsupport::await(session.repository->getLiveWar(kWarClan, true));
    if (!war) {
        testsupport::setLiveClock(kServiceAt.addSecs(12 * 3600));
        war = testsupport::await(session.repository->getLiveWar(kWarClan, true));
    }
    ASSERT_TRUE(war && war->startTime && war->endTime);
    const QDateTime start = *war->startTime;
    const QDateTime end = *war->endTime;
    // The app's clock keeps step with the service's. Hours go by at once: what fell due meanwhile
    // fires once, as after a sleep, not once for every period on the way (the card's compare rows
    // turn every few seconds).
    const auto moveTo = [this](const QDateTime &at) {
        testsupport::setLiveClock(at);
        clock.set(at);
        scheduler.wake();
    };
    moveTo(start.addSecs(-2 * 3600));

    session.clanTags->add(kWarClan, QStringLiteral("Sample"));
    open(900, 700, true);
    state().selectTab(HomeShellState::kClanTab);
    settle();
    HubProfileTab *t = clanTab();
    ASSERT_NE(t, nullptr);
    LiveHubState &hub = *t->state().liveHub();
    const auto entryState = [&hub]() -> QString {
        const QList<LiveEntry> entries = hub.board().entries();
        QString out = QStringLiteral("board %1, scan %2:").arg(entries.size()).arg(
            hub.scan().lastScan() ? int(hub.scan().lastScan()->size()) : -1);
        for (const LiveEntry &e : entries)
            out += QLatin1Char(' ') + e.tag + QLatin1Char('/') + e.war.state + QLatin1Char('/') + e.war.result;
        return out;
    };
    ASSERT_TRUE(spinUntil([&] {
        scheduler.runDue();
        return hub.scan().lastScan() && !hub.board().entries().isEmpty() && hub.board().entries().first().war.isPreparation();
    })) << entryState().toStdString();
    state().openLive();
    settle();
    advanceAnimations(400);
    settle();
    ASSERT_NE(t->liveLayers()->content(), nullptr);
    QPointer<LiveWarCard> card = t->liveLayers()->content()->findChild<LiveWarCard *>();
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->tracker().params().war.isPreparation());
    EXPECT_FALSE(card->tracker().polling());
    EXPECT_FALSE(card->tracker().watching());

    // Battle day: the next scan's row reaches the card on screen, which polls and subscribes.
    moveTo(start.addSecs(6 * 3600));
    ASSERT_TRUE(spinUntil([&] {
        if (!hub.scan().scanning())
            hub.scan().scanLiveWars(true);
        return !hub.board().entries().isEmpty() && hub.board().entries().first().war.isInWar();
    })) << entryState().toStdString();
    settle();
    ASSERT_TRUE(card);
    EXPECT_EQ(t->liveLayers()->content()->findChild<LiveWarCard *>(), card.data()) << "the board kept the card";
    EXPECT_TRUE(card->tracker().params().war.isInWar());
    EXPECT_TRUE(card->tracker().polling());
    EXPECT_TRUE(card->tracker().watching());
    ASSERT_TRUE(spinUntil([&] {
        return card && card->tracker().live() && card->tracker().live()->state.toLower() == QLatin1String("inwar");
    }));
    t->liveLayers()->overlay()->grab().save(QDir(pictures()).filePath(QStringLiteral("overlay-prep-to-battle.png")));

    // The end: the board learns the final state; the card, while it stands, stops.
    const QString key = live_scan::liveKeyOf(hub.board().entries().first());
    moveTo(end.addSecs(60));
    ASSERT_TRUE(spinUntil([&] {
        // A scan under way (the board's own) answers for the earlier time: scan again after it.
        if (!hub.scan().scanning())
            hub.scan().scanLiveWars(true);
        scheduler.runDue();
        const std::optional<LiveWar> known = hub.scan().boardWar(key);
        return known && known->isEnded() && (!card || card->tracker().ended());
    })) << entryState().toStdString();
    if (card) {
        EXPECT_FALSE(card->tracker().polling());
        EXPECT_FALSE(card->tracker().watching());
    }
}

} // namespace live_overlay_flow_test
