// The live war card painted offscreen: its forms and states as pictures, the regions a tick
// repaints, the controls under a scaled square, the compact square's lineup rows, and the status
// that flips by itself at the end.

#include "core/app_lifecycle.h"
#include "core/l10n.h"
#include "core/time/aligned_ticker.h"
#include "core/time/clock.h"
#include "services/live/live_war_tracker.h"
#include "services/live/war_pair_stats.h"
#include "state/app_settings_state.h"
#include "support/await_task.h"
#include "support/fake_live_source.h"
#include "support/paint_recorder.h"
#include "ui/design/animation.h"
#include "ui/design/app_palette.h"
#include "ui/design/hub.h"
#include "ui/design/live_card_style.h"
#include "ui/design/text_style.h"
#include "ui/design/ui_events.h"
#include "ui/live/live_war_card.h"
#include "ui/widgets/themed_tooltip.h"

#include "support/overlay_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QHelpEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <memory>

namespace live_war_card_test {

namespace {

using testsupport::FakeLiveSource;

const QDateTime kStart(QDate(2026, 5, 10), QTime(12, 0, 0));

RecentClanWar cardRow(const QString &state, const QDateTime &date)
{
    RecentClanWar w;
    w.state = state;
    w.result = state;
    w.date = date;
    w.teamSize = 5;
    w.modality = "ESPORT";
    w.clanName = "Lobos do Norte";
    w.opponentName = "Tempestade Rubra";
    w.opponentTag = "#LLL";
    w.stars = 0;
    return w;
}

LiveAttack cardHit(qint64 stars, double destruction, qint64 duration)
{
    LiveAttack a;
    a.stars = stars;
    a.destructionPercentage = destruction;
    a.duration = duration;
    return a;
}

// A five-against-five esports war: the clan 3 attacks in, the opponent 2.
LiveWar cardWar(const QString &state, const QDateTime &dataAt)
{
    LiveWar w;
    w.state = state;
    w.teamSize = 5;
    w.attacksPerMember = 1;
    w.battleModifier = "hardMode";
    w.clan.tag = "#2PPY";
    w.clan.name = "Lobos do Norte";
    w.opponent.tag = "#LLL";
    w.opponent.name = "Tempestade Rubra";
    w.dataAt = dataAt;
    w.nextDataAt = dataAt.addSecs(60);
    w.endTime = kStart.addSecs(3 * 3600);
    const QList<QList<LiveAttack>> clanHits = {{cardHit(3, 100, 120)}, {cardHit(2, 85, 150)}, {cardHit(3, 100, 90)}, {}, {}};
    const QList<QList<LiveAttack>> foeHits = {{cardHit(2, 70, 160)}, {cardHit(3, 100, 110)}, {}, {}, {}};
    for (int i = 0; i < 5; ++i) {
        w.clan.members.append(LiveMember{QStringLiteral("#C%1").arg(i), 15, QStringLiteral("c%1").arg(i), i + 1, clanHits[i]});
        w.opponent.members.append(LiveMember{QStringLiteral("#O%1").arg(i), 15, QStringLiteral("o%1").arg(i), i + 1, foeHits[i]});
    }
    w.clan.stars = 8;
    w.opponent.stars = 5;
    w.clan.destructionPercentage = 57;
    w.opponent.destructionPercentage = 34;
    return w;
}

// A war of n slots a side, the clan's first three members with one attack each.
LiveWar slotsWar(int n)
{
    LiveWar w = cardWar("inWar", kStart);
    w.teamSize = n;
    w.clan.members.clear();
    w.opponent.members.clear();
    for (int i = 0; i < n; ++i) {
        const QList<LiveAttack> hits = i < 3 ? QList<LiveAttack>{cardHit(3 - i % 2, 90, 100)} : QList<LiveAttack>{};
        w.clan.members.append(
            LiveMember{QStringLiteral("#C%1").arg(i), 15, QStringLiteral("Lobo %1").arg(i + 1), i + 1, hits});
        w.opponent.members.append(
            LiveMember{QStringLiteral("#O%1").arg(i), 15, QStringLiteral("Rubro %1").arg(i + 1), i + 1, {}});
    }
    return w;
}

class LiveWarCardTest : public ::testing::Test {
protected:
    ManualClock clock{kStart};
    ScopedClockOverride useClock{clock};
    ManualScheduler scheduler{clock};
    ScopedSchedulerOverride useScheduler{scheduler};
    FakeLiveSource source;
    QList<double> chances;
    int predictions = 0;
    std::vector<std::unique_ptr<LiveWarTracker>> trackers;

    void SetUp() override
    {
        AlignedTicker::resetInstancesForTests();
        AnimationDriver::setManualTimeForTesting(true);
        AppSettingsState::liveInsights().setValue(true);
        WarPairStats::reset();
        L10n::setLang("en");
    }

    void TearDown() override
    {
        trackers.clear();
        AlignedTicker::resetInstancesForTests();
        AnimationDriver::setManualTimeForTesting(false);
        WarPairStats::reset();
    }

    LiveWarTracker &tracker(const RecentClanWar &row, std::optional<LiveWar> live)
    {
        LiveCardParams p;
        p.war = row;
        p.clanName = "Lobos";
        p.clanTag = "#2PPY";
        p.initialLive = std::move(live);
        LiveEngines e = LiveEngines::real();
        e.predict = [this](const LiveWar &, const AttackHistory &) -> std::optional<win_predictor::WinChance> {
            if (chances.isEmpty())
                return std::nullopt;
            const double c = chances.at(std::min<qsizetype>(predictions++, chances.size() - 1));
            return win_predictor::WinChance{c, 0.95 - c, 0.05};
        };
        e.diff = [](auto &&...) { return QList<win_predictor::WarInsight>{}; };
        e.offload = false; // the pictures want the chance at once
        trackers.push_back(std::make_unique<LiveWarTracker>(p, source, e));
        trackers.back()->start();
        return *trackers.back();
    }

    static QString pictures()
    {
        const QString dir = QDir::temp().filePath(QStringLiteral("velloran-live-card"));
        QDir().mkpath(dir);
        return dir;
    }

    static void save(QWidget &w, const QString &name)
    {
        EXPECT_TRUE(w.grab().save(pictures() + QLatin1Char('/') + name + QStringLiteral(".png"))) << name.toStdString();
    }
};

} // namespace

TEST_F(LiveWarCardTest, FullAndCompactCardsInEveryStateArePainted)
{
    struct Shot {
        const char *name;
        RecentClanWar row;
        std::optional<LiveWar> live;
        QList<double> chances;
    };
    LiveWar ended = cardWar("warEnded", kStart);
    const QList<Shot> shots = {
        {"preparation", cardRow("preparation", kStart.addSecs(5 * 3600 + 754)), std::nullopt, {}},
        {"battle", cardRow("inWar", kStart.addSecs(3 * 3600 + 125)), cardWar("inWar", kStart), {}},
        {"battle_chance", cardRow("inWar", kStart.addSecs(3 * 3600 + 125)), cardWar("inWar", kStart), {0.61}},
        {"ended", cardRow("inWar", kStart.addSecs(-60)), ended, {0.61}},
    };
    for (const Shot &s : shots) {
        chances = s.chances;
        predictions = 0;
        LiveWarTracker &t = tracker(s.row, s.live);
        LiveCardForm full;
        full.onOpenClan = [] {};
        full.onOpenOpponent = [] {};
        full.onCompare = [] {};
        full.onToggleMaximize = [] {};
        full.canRecap = [](const LiveWar &) { return true; };
        full.onOpenRecap = [](const LiveWar &) {};
        full.onDownload = [] {};
        LiveWarCard card(t, source, full);
        card.resize(440, card.heightForWidth(440));
        save(card, QStringLiteral("full_%1").arg(s.name));
        EXPECT_GT(card.height(), 150);

        LiveCardForm compact;
        compact.compact = true;
        compact.onOpenClan = [] {};
        LiveWarCard square(t, source, compact);
        square.resize(300, 300);
        save(square, QStringLiteral("compact_%1").arg(s.name));
    }
    // A square drawn at 0.5 and 1.3: laid out at 300 / k.
    chances = {0.61};
    LiveWarTracker &t = tracker(cardRow("inWar", kStart.addSecs(3 * 3600)), cardWar("inWar", kStart));
    for (const qreal k : {0.5, 1.3}) {
        LiveCardForm compact;
        compact.compact = true;
        compact.scale = k;
        LiveWarCard square(t, source, compact);
        square.resize(300, 300);
        save(square, QStringLiteral("compact_scale_%1").arg(k));
    }
}

TEST_F(LiveWarCardTest, ThePulseGlowsOnlyWhileItRuns)
{
    chances = {0.53, 0.61};
    LiveWarTracker &t = tracker(cardRow("inWar", kStart.addSecs(3 * 3600)), cardWar("inWar", kStart));
    LiveWarCard card(t, source, LiveCardForm{});
    card.resize(440, card.heightForWidth(440));
    const QImage still = card.grab().toImage();
    card.pulse().forward(anim::Curve::linear, 0.0);
    AnimationDriver::advanceForTesting(350); // t = 1/6: the first flash at its height
    const QImage glowing = card.grab().toImage();
    save(card, "pulse_mid");
    EXPECT_NE(still, glowing);
    // The capture never shows it.
    EXPECT_EQ(card.capture(1).convertToFormat(QImage::Format_ARGB32).pixel(3, card.height() / 2),
              still.convertToFormat(QImage::Format_ARGB32).pixel(3, card.height() / 2));
    AnimationDriver::advanceForTesting(2000);
    EXPECT_EQ(card.grab().toImage(), still);
}

TEST_F(LiveWarCardTest, ATickRepaintsOnlyTheCountdownReadIndicatorAndStaleLabel)
{
    chances = {0.61};
    LiveWarTracker &t = tracker(cardRow("inWar", kStart.addSecs(3 * 3600)), cardWar("inWar", kStart));
    ASSERT_TRUE(t.polling());
    QWidget window;
    window.resize(460, 700);
    auto *card = new LiveWarCard(t, source, LiveCardForm{}, &window);
    testsupport::PaintRecorder paints(card);
    card->resize(440, card->heightForWidth(440));
    window.show();
    QApplication::processEvents();
    const QRectF countdown = card->regionRect(LiveWarCard::Region::countdown);
    const QRectF indicator = card->regionRect(LiveWarCard::Region::indicator);
    const QRectF stale = card->regionRect(LiveWarCard::Region::stale);
    ASSERT_FALSE(countdown.isEmpty());
    ASSERT_FALSE(indicator.isEmpty());
    ASSERT_FALSE(stale.isEmpty());
    const QRect allowed = (countdown | indicator | stale).toAlignedRect().adjusted(-2, -2, 2, 2);
    for (int second = 0; second < 3; ++second) {
        const qsizetype before = paints.count();
        scheduler.advance(1000);
        QApplication::processEvents();
        ASSERT_GT(paints.count(), before) << second;
        for (qsizetype i = before; i < paints.rects().size(); ++i) {
            const QRect r = paints.rects()[i];
            EXPECT_TRUE(allowed.contains(r)) << second << ": " << r.x() << "," << r.y() << " " << r.width() << "x"
                                             << r.height();
            EXPECT_LT(r.width(), card->width() / 2); // the centre column, not the card
        }
    }
}

TEST_F(LiveWarCardTest, ClicksOnAScaledSquareLandOnItsControlsAndTooltipsResolve)
{
    chances = {0.61};
    LiveWarTracker &t = tracker(cardRow("inWar", kStart.addSecs(3 * 3600)), cardWar("inWar", kStart));
    int clan = 0, opponent = 0, toggle = 0;
    LiveCardForm form;
    form.compact = true;
    form.scale = 0.5;
    form.onOpenClan = [&] { ++clan; };
    form.onOpenOpponent = [&] { ++opponent; };
    form.onToggleMaximize = [&] { ++toggle; };
    QWidget window;
    window.resize(400, 400);
    auto *card = new LiveWarCard(t, source, form, &window);
    card->resize(300, 300);
    window.show();
    QApplication::processEvents();
    const QRectF open = card->hitRect(LiveWarCard::Hit::openOpponent);
    const QRectF max = card->hitRect(LiveWarCard::Hit::toggle);
    ASSERT_FALSE(open.isEmpty());
    ASSERT_FALSE(max.isEmpty());
    // Drawn at half size: the control sits within the square at half its layout size.
    EXPECT_LE(open.right(), 300);
    EXPECT_NEAR(max.width(), 14, 0.01);
    QTest::mouseClick(card, Qt::LeftButton, {}, open.center().toPoint());
    QTest::mouseClick(card, Qt::LeftButton, {}, max.center().toPoint());
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(150, 290)); // nothing there
    EXPECT_EQ(clan, 0);
    EXPECT_EQ(opponent, 1);
    EXPECT_EQ(toggle, 1);

    const QPoint at = open.center().toPoint();
    EXPECT_EQ(card->toolTipAt(at), QStringLiteral("View clan stats"));
    EXPECT_EQ(card->toolTipAt(max.center().toPoint()), QString()); // the toggle has none
    QHelpEvent help(QEvent::ToolTip, at, card->mapToGlobal(at));
    QApplication::sendEvent(card, &help);
    ASSERT_NE(ThemedToolTips::shownBubble(), nullptr);
    QHelpEvent none(QEvent::ToolTip, QPoint(150, 290), card->mapToGlobal(QPoint(150, 290)));
    QApplication::sendEvent(card, &none);
    EXPECT_EQ(ThemedToolTips::shownBubble(), nullptr);
}

TEST_F(LiveWarCardTest, CollapsingTheWarStatsHidesTheRowsAndTurnsTheTooltip)
{
    LiveWarTracker &t = tracker(cardRow("inWar", kStart.addSecs(-60)), cardWar("warEnded", kStart));
    QWidget window;
    auto *card = new LiveWarCard(t, source, LiveCardForm{}, &window);
    card->resize(440, card->heightForWidth(440));
    window.resize(460, 900);
    window.show();
    QApplication::processEvents();
    const int open = card->heightForWidth(440);
    const QRectF button = card->hitRect(LiveWarCard::Hit::collapse);
    ASSERT_FALSE(button.isEmpty());
    QTest::mouseClick(card, Qt::LeftButton, {}, button.center().toPoint());
    EXPECT_EQ(open - card->heightForWidth(440), 5 * 26 + 6);
    EXPECT_EQ(card->toolTipAt(card->hitRect(LiveWarCard::Hit::collapse).center().toPoint()), QStringLiteral("Expand"));
}

TEST_F(LiveWarCardTest, TheStreamButtonOpensTheStreamsOfTheLiveMatchOnly)
{
    LiveWarTracker &t = tracker(cardRow("inWar", kStart.addSecs(-60)), cardWar("inWar", kStart));
    testsupport::OverlayWindow shown;
    shown.showWindow({700, 900});
    auto *inert = new LiveWarCard(t, source, LiveCardForm{}, shown.content);
    inert->resize(440, inert->heightForWidth(440));
    inert->show();
    QApplication::processEvents();
    const QRectF off = inert->hitRect(LiveWarCard::Hit::stream);
    ASSERT_FALSE(off.isEmpty());
    EXPECT_EQ(inert->toolTipAt(off.center().toPoint()), QStringLiteral("No stream"));
    QTest::mouseClick(inert, Qt::LeftButton, {}, off.center().toPoint());
    QApplication::processEvents();
    EXPECT_EQ(shown.window->findChild<QWidget *>(QStringLiteral("match_streams_sheet")), nullptr);
    delete inert;

    LiveCardForm form;
    UpcomingMatch match;
    match.matchId = QStringLiteral("live-1");
    match.teamA = QStringLiteral("Red");
    match.teamB = QStringLiteral("Blue");
    match.streamed = true;
    match.streams = {MatchStream{QStringLiteral("Caster"),
                                 {StreamLink{QStringLiteral("twitch"), QStringLiteral("https://example.org/c")}}}};
    form.streamMatch = match;
    auto *card = new LiveWarCard(t, source, form, shown.content);
    card->resize(440, card->heightForWidth(440));
    card->show();
    QApplication::processEvents();
    const QRectF on = card->hitRect(LiveWarCard::Hit::stream);
    EXPECT_EQ(card->toolTipAt(on.center().toPoint()), QStringLiteral("Watch stream"));
    QTest::mouseClick(card, Qt::LeftButton, {}, on.center().toPoint());
    QApplication::processEvents();
    EXPECT_NE(shown.window->findChild<QWidget *>(QStringLiteral("match_streams_sheet")), nullptr);
}

TEST_F(LiveWarCardTest, TheCaptureLeavesOutTheControlsButKeepsTheirSpace)
{
    LiveWarTracker &t = tracker(cardRow("inWar", kStart.addSecs(-60)), cardWar("warEnded", kStart));
    QImage saved;
    LiveWarCard *shown = nullptr;
    LiveCardForm form;
    form.onToggleMaximize = [] {};
    form.canRecap = [](const LiveWar &) { return true; };
    form.onOpenRecap = [](const LiveWar &) {};
    form.onDownload = [&] { saved = shown->capture(1); };
    QWidget window;
    auto *card = new LiveWarCard(t, source, form, &window);
    shown = card;
    card->resize(440, card->heightForWidth(440));
    window.resize(460, 900);
    window.show();
    QApplication::processEvents();
    const QRectF download = card->hitRect(LiveWarCard::Hit::download);
    const QRectF recap = card->hitRect(LiveWarCard::Hit::recap);
    const QRectF toggle = card->hitRect(LiveWarCard::Hit::toggle);
    ASSERT_FALSE(download.isEmpty());
    ASSERT_FALSE(recap.isEmpty());
    // The download's 2 px margin before the toggle.
    EXPECT_NEAR(toggle.left() - download.right(), 2, 0.01);
    card->pulse().forward(anim::Curve::linear, 0.0);
    AnimationDriver::advanceForTesting(350);
    QTest::mouseClick(card, Qt::LeftButton, {}, download.center().toPoint());
    ASSERT_FALSE(saved.isNull());
    EXPECT_TRUE(saved.save(pictures() + QStringLiteral("/capture_ended.png")));
    const QImage screen = card->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage image = saved.convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(image.size(), screen.size());
    // The buttons' places show the card's own colour in the picture; the glow is not there.
    const QRgb cardColour = image.pixel(card->width() / 2, card->height() - 6);
    for (const QRectF &r : {download, recap, toggle})
        for (int dx = 2; dx < int(r.width()) - 2; dx += 3)
            EXPECT_EQ(image.pixel(int(r.left()) + dx, int(r.center().y())), cardColour);
    EXPECT_NE(screen.pixel(2, card->height() / 2), image.pixel(2, card->height() / 2));
}

// A pushed war with more stars: the clan's count glides from the number on screen to the new one
// over 700 ms, repainting only the clan's numbers; a card shown afresh shows its count at once.
TEST_F(LiveWarCardTest, StarCountsGlideToANewValueRepaintingOnlyTheirSide)
{
    LiveWarTracker &t = tracker(cardRow("inWar", kStart.addSecs(3 * 3600)), cardWar("inWar", kStart));
    QWidget window;
    window.resize(460, 700);
    auto *card = new LiveWarCard(t, source, LiveCardForm{}, &window);
    testsupport::PaintRecorder paints(card);
    card->resize(440, card->heightForWidth(440));
    window.show();
    QApplication::processEvents();
    EXPECT_EQ(card->shownStars(), std::make_pair(8.0, 5.0));

    LiveWar more = cardWar("inWar", kStart.addSecs(30));
    more.clan.stars = 11;
    more.clan.members[3].attacks = {cardHit(3, 100, 100)};
    ASSERT_TRUE(source.push("#2PPY", more));
    QApplication::processEvents();
    EXPECT_EQ(card->shownStars().first, 8.0) << "the glide starts from the number on screen";
    const QRectF clanNumbers = card->regionRect(LiveWarCard::Region::clanNumbers);
    ASSERT_FALSE(clanNumbers.isEmpty());
    EXPECT_FALSE(clanNumbers.intersects(card->regionRect(LiveWarCard::Region::opponentNumbers)));
    const QRect allowed = clanNumbers.toAlignedRect().adjusted(-2, -2, 2, 2);

    const qsizetype before = paints.count();
    QList<double> seen;
    for (int frame = 0; frame < 14; ++frame) {
        AnimationDriver::advanceForTesting(50);
        QApplication::processEvents();
        seen.append(card->shownStars().first);
    }
    ASSERT_GT(paints.count(), before);
    for (qsizetype i = before; i < paints.rects().size(); ++i) {
        const QRect r = paints.rects()[i];
        EXPECT_TRUE(allowed.contains(r)) << i << ": " << r.x() << "," << r.y() << " " << r.width() << "x" << r.height()
                                         << " allowed " << allowed.x() << "," << allowed.y() << " " << allowed.width()
                                         << "x" << allowed.height();
    }
    // Rising all the way, past the middle early (ease-out), at the target at 700 ms.
    for (qsizetype i = 1; i < seen.size(); ++i)
        EXPECT_GE(seen[i], seen[i - 1]);
    EXPECT_GT(seen[0], 8.0);
    EXPECT_GT(seen[6], 9.5) << "350 ms of an ease-out cubic glide cover 7/8 of the way";
    EXPECT_LT(seen[6], 11.0);
    EXPECT_EQ(seen.last(), 11.0);
    EXPECT_EQ(card->shownStars().second, 5.0);
    save(*card, "glide_done"); // a grab paints the whole card: after the count

    // A first value shows at once.
    LiveWarCard fresh(t, source, LiveCardForm{});
    EXPECT_EQ(fresh.shownStars(), std::make_pair(11.0, 5.0));
}

// A paint only runs what the last layout recorded: a push lays the card out once, every frame of
// the star glide lays it out once, and paints, whole or of one region, lay out nothing.
TEST_F(LiveWarCardTest, PaintsLayNothingOutAndEachChangeLaysTheCardOutOnce)
{
    chances = {0.61};
    LiveWarTracker &t = tracker(cardRow("inWar", kStart.addSecs(3 * 3600)), cardWar("inWar", kStart));
    QWidget window;
    window.resize(460, 700);
    auto *card = new LiveWarCard(t, source, LiveCardForm{}, &window);
    card->resize(440, card->heightForWidth(440));
    window.show();
    QApplication::processEvents();

    quint64 passes = card->layoutPasses();
    for (int i = 0; i < 3; ++i) {
        card->repaint();
        card->repaint(card->regionRect(LiveWarCard::Region::countdown).toAlignedRect());
        (void)card->grab();
    }
    EXPECT_EQ(card->layoutPasses(), passes) << "paints lay nothing out";

    LiveWar more = cardWar("inWar", kStart.addSecs(30));
    more.clan.stars = 11;
    more.clan.members[3].attacks = {cardHit(3, 100, 100)};
    QSignalSpy changes(&t, &LiveWarTracker::changed);
    QSignalSpy countdowns(&t, &LiveWarTracker::countdownChanged);
    ASSERT_TRUE(source.push("#2PPY", more));
    QApplication::processEvents();
    // One layout for each change the tracker reports, and one when the push restarts the read
    // indicator's countdown.
    ASSERT_GE(changes.size(), 1);
    EXPECT_EQ(card->layoutPasses(), passes + quint64(changes.size() + countdowns.size()));
    EXPECT_LE(changes.size() + countdowns.size(), 3);
    passes = card->layoutPasses();
    for (int frame = 1; frame <= 3; ++frame) {
        AnimationDriver::advanceForTesting(50);
        QApplication::processEvents();
        EXPECT_EQ(card->layoutPasses(), passes + frame) << "one layout per frame of the glide";
    }
    passes = card->layoutPasses();
    card->repaint();
    EXPECT_EQ(card->layoutPasses(), passes);

    // A theme change lays the card out again: its colours are the new palette's at once.
    AppPalette::setPaintOverride(&AppPalette::dark());
    emit UiEvents::instance().paletteChanged();
    EXPECT_EQ(card->layoutPasses(), passes + 1);
    const QImage dark = card->grab().toImage();
    AppPalette::setPaintOverride(&AppPalette::light());
    emit UiEvents::instance().paletteChanged();
    const QImage light = card->grab().toImage();
    AppPalette::setPaintOverride(nullptr);
    const QPoint inside(card->width() / 2, card->height() - 6);
    EXPECT_NE(dark.pixelColor(inside * dark.devicePixelRatio()), light.pixelColor(inside * light.devicePixelRatio()));
}

// A read that fails keeps the last live figures on the card and says the card is offline; a war
// never read live shows no destruction of its own (the row's is not the war's figure).
TEST_F(LiveWarCardTest, WithTheServiceDownTheCardKeepsItsLastFiguresAndShowsItIsOffline)
{
    L10n::setLang("en");
    LiveWarTracker &t = tracker(cardRow("inWar", kStart.addSecs(3 * 3600)), cardWar("inWar", kStart));
    LiveWarCard card(t, source, LiveCardForm{});
    card.resize(440, card.heightForWidth(440));
    QApplication::processEvents();
    const QRectF stale = card.regionRect(LiveWarCard::Region::stale);
    const QImage online = card.grab().toImage();
    EXPECT_FALSE(t.offline());

    source.liveAnswer = [](const QString &, bool) -> std::optional<LiveWar> { throw std::runtime_error("down"); };
    testsupport::await(t.load(true));
    QApplication::processEvents();
    EXPECT_TRUE(t.offline());
    ASSERT_NE(t.live(), nullptr);
    EXPECT_EQ(card.shownStars(), std::make_pair(8.0, 5.0)) << "the last known stars stay";
    const QImage offline = card.grab().toImage();
    save(card, "offline");
    // The stale line now holds the offline sign, in the warning colour; the sides are unchanged.
    const QRect sign = card.regionRect(LiveWarCard::Region::stale).toAlignedRect();
    ASSERT_FALSE(sign.isEmpty());
    EXPECT_GE(sign.height(), int(stale.height()));
    const auto hasColour = [](const QImage &image, const QRect &box, const QColor &c) {
        const qreal dpr = image.devicePixelRatio();
        for (int y = int(box.top() * dpr); y < int(box.bottom() * dpr); ++y)
            for (int x = int(box.left() * dpr); x < int(box.right() * dpr); ++x) {
                const QColor p = image.pixelColor(x, y);
                if (std::abs(p.red() - c.red()) < 12 && std::abs(p.green() - c.green()) < 12 &&
                    std::abs(p.blue() - c.blue()) < 12)
                    return true;
            }
        return false;
    };
    EXPECT_TRUE(hasColour(offline, sign, Hub::warn()));
    EXPECT_FALSE(hasColour(online, sign, Hub::warn()));
    const QRect clan = card.regionRect(LiveWarCard::Region::clanNumbers).toAlignedRect();
    const qreal dpr = offline.devicePixelRatio();
    const QRect px(QPoint(int(clan.left() * dpr), int(clan.top() * dpr)), clan.size() * dpr);
    EXPECT_EQ(offline.copy(px), online.copy(px));

    // Back online: the sign goes.
    source.liveAnswer = [](const QString &, bool) { return std::optional<LiveWar>(cardWar("inWar", kStart.addSecs(60))); };
    testsupport::await(t.load(true));
    QApplication::processEvents();
    EXPECT_FALSE(t.offline());
    EXPECT_FALSE(hasColour(card.grab().toImage(), card.regionRect(LiveWarCard::Region::stale).toAlignedRect(),
                           Hub::warn()));

    // Never read live: stars from the row, no destruction of 0 %.
    source.liveAnswer = [](const QString &, bool) -> std::optional<LiveWar> { throw std::runtime_error("down"); };
    RecentClanWar row = cardRow("inWar", kStart.addSecs(3 * 3600));
    row.stars = 4;
    LiveWarTracker &blind = tracker(row, std::nullopt);
    testsupport::await(blind.load(true));
    LiveWarCard unread(blind, source, LiveCardForm{});
    unread.resize(440, unread.heightForWidth(440));
    QApplication::processEvents();
    EXPECT_TRUE(blind.offline());
    EXPECT_EQ(unread.shownStars().first, 4.0);
    const QRectF numbers = unread.regionRect(LiveWarCard::Region::clanNumbers);
    const qreal starLine = measureText(Hub::title(LiveCardStyle::standard().starText), QStringLiteral("4")).height() + 2;
    EXPECT_LE(numbers.height(), starLine + 0.5) << "only the star count: no destruction line";
    save(unread, "offline_unread");
}

// The compare strip's row change: the new row fades in sliding up while the text goes, over 350 ms,
// repainting only the strip; every 7 s the next row comes in the same way.
TEST_F(LiveWarCardTest, TheCompareStripFadesAndSlidesBetweenRowsRepaintingOnlyItself)
{
    source.summaryAnswer = [](const QString &tag) {
        ClanSummary summary;
        summary.tag = tag;
        const bool mine = tag == QLatin1String("#2PPY");
        summary.metrics.attacks = 40;
        summary.metrics.hitRate = mine ? 0.72 : 0.61;
        summary.metrics.avgDestruction = mine ? 81.4 : 77.0;
        summary.metrics.avgDurationSeconds = mine ? 95 : 120;
        return summary;
    };
    LiveWarTracker &t = tracker(cardRow("preparation", kStart.addSecs(5 * 3600)), std::nullopt);
    QWidget window;
    window.resize(460, 700);
    LiveCardForm form;
    form.onCompare = [] {};
    auto *card = new LiveWarCard(t, source, form, &window);
    testsupport::PaintRecorder paints(card);
    card->resize(440, card->heightForWidth(440));
    window.show();
    QApplication::processEvents();
    const QRectF strip = card->hitRect(LiveWarCard::Hit::compare);
    ASSERT_FALSE(strip.isEmpty());
    const QRect allowed = strip.toAlignedRect().adjusted(-2, -2, 2, 2);

    // The first row replaces the "Compare stats" text.
    EXPECT_EQ(card->compareSwitchProgress(), 0.0);
    const qsizetype before = paints.count();
    AnimationDriver::advanceForTesting(175);
    QApplication::processEvents();
    EXPECT_NEAR(card->compareSwitchProgress(), 0.5, 0.01);
    // A grab paints the whole card: its paint is left out of the count.
    const qsizetype beforeGrab = paints.count();
    save(*card, "compare_switch_mid");
    const qsizetype afterGrab = paints.count();
    AnimationDriver::advanceForTesting(200);
    QApplication::processEvents();
    EXPECT_EQ(card->compareSwitchProgress(), 1.0);
    ASSERT_GT(paints.count(), afterGrab);
    ASSERT_GT(beforeGrab, before);
    for (qsizetype i = before; i < paints.rects().size(); ++i) {
        if (i >= beforeGrab && i < afterGrab)
            continue;
        const QRect r = paints.rects()[i];
        EXPECT_TRUE(allowed.contains(r)) << i << ": " << r.x() << "," << r.y() << " " << r.width() << "x" << r.height()
                                         << " allowed " << allowed.x() << "," << allowed.y() << " " << allowed.width()
                                         << "x" << allowed.height();
    }
    save(*card, "compare_row");

    // The next row after 7 s.
    const QImage first = card->grab().toImage();
    scheduler.advance(7000);
    QApplication::processEvents();
    EXPECT_EQ(card->compareSwitchProgress(), 0.0);
    AnimationDriver::advanceForTesting(400);
    QApplication::processEvents();
    EXPECT_NE(card->grab().toImage().copy(strip.toAlignedRect()), first.copy(strip.toAlignedRect()));
}

// Names too long for one line on a compact square take two lines of a fixed height, shared by
// both sides; short names fit themselves to one line.
TEST_F(LiveWarCardTest, LongNamesOnACompactSquareTakeTwoLinesOfOneHeight)
{
    const QString meta = QStringLiteral("5v5 · ESPORT");
    const QString longName = QStringLiteral("Guardiões Eternos da Montanha");
    EXPECT_EQ(LiveWarCard::compactNameHeight(meta, QStringLiteral("Lobos"), QStringLiteral("Rubra"), 276, 0),
              std::nullopt);
    const std::optional<qreal> two = LiveWarCard::compactNameHeight(meta, longName, QStringLiteral("Rubra"), 276, 0);
    ASSERT_TRUE(two);
    const qreal line = measureText(Hub::title(13), QStringLiteral("X")).height();
    EXPECT_NEAR(*two, 2 * line, 2);
    // A wide centre reserve leaves less room: names that fit beside a narrow one no longer do.
    const QString mid = QStringLiteral("Lobos do Norte");
    EXPECT_EQ(LiveWarCard::compactNameHeight(meta, mid, mid, 400, 0), std::nullopt);
    EXPECT_TRUE(LiveWarCard::compactNameHeight(meta, mid, mid, 300, 200));

    RecentClanWar row = cardRow("inWar", kStart.addSecs(3 * 3600));
    row.clanName = longName;
    row.opponentName = QStringLiteral("Tempestade Rubra do Oriente");
    LiveWarTracker &t = tracker(row, cardWar("inWar", kStart));
    LiveCardForm compact;
    compact.compact = true;
    LiveWarCard square(t, source, compact);
    square.resize(300, 300);
    save(square, "compact_two_line_names");
    // The star rows of both sides stand at the same height below the names.
    EXPECT_EQ(square.regionRect(LiveWarCard::Region::clanNumbers).top(),
              square.regionRect(LiveWarCard::Region::opponentNumbers).top());
}

// A one-line name of a compact square fits its side whole down to 10 px: Hub's titles start at 12,
// so a fitted size under 12 must not come back as a 12-px title that the paint then elides.
TEST(LiveWarCardNames, AOneLineNameFitsItsSideWholeDownToTenPixels)
{
    const struct {
        const char *name;
        qreal width;
    } cases[] = {{"Storm", 60}, {"Storm", 34}, {"Tempestade", 70}, {"Lobos do Norte", 80}, {"Lobos", 200}};
    for (const auto &c : cases) {
        const QString name = QString::fromUtf8(c.name);
        const qreal size = LiveWarCard::fitNameFontSize(name, c.width);
        const TextStyle style = LiveWarCard::fittedNameStyle(name, c.width, Hub::text());
        EXPECT_LE(style.size, size + 0.01) << c.name << " " << c.width;
        EXPECT_GT(style.size, std::min(size, 12.0) - 1) << c.name << " " << c.width;
        if (size > 10)
            EXPECT_LE(measureText(style, name).width(), c.width + 1) << c.name << " " << c.width << ": whole";
    }
}

// Rows = whole (body height − (kept height + half the fixed name height) − 18) / 44, the kept
// height 150 with the "Time left" block, else 230, and 30 more with a win chance.
TEST(LiveWarCardRoster, TheRowsAFittingCompactSquareHasRoomFor)
{
    struct Case {
        const char *what;
        qreal body;
        bool timeBlock, chance;
        std::optional<qreal> nameHeight;
        bool live;
        int rows;
        bool nameHeightKept;
    };
    const QList<Case> cases = {
        {"300 px with the time block", 300, true, false, std::nullopt, true, 3, false},
        {"299 px with the time block", 299, true, false, std::nullopt, true, 2, false},
        {"410 px with a win chance", 410, false, true, std::nullopt, true, 3, false},
        {"409 px with a win chance", 409, false, true, std::nullopt, true, 2, false},
        {"an ended war without a chance", 318, false, false, std::nullopt, true, 1, false},
        {"no live war yet", 900, true, false, std::nullopt, false, 0, false},
        {"two-line names with room keep their height", 400, true, false, 40.0, true, 4, true},
        {"two-line names without room go to one line", 180, true, false, 40.0, true, 0, false},
        {"without the time block, names go at a negative rest", 240, false, false, 40.0, true, 0, false},
        {"without the time block, a rest of 0 keeps them", 248, false, false, 40.0, true, 0, true},
        {"no room at all", 10, true, false, std::nullopt, true, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<qreal> names = c.nameHeight;
        EXPECT_EQ(LiveWarCard::compactRosterRows(c.body, c.timeBlock, c.chance, names, c.live), c.rows);
        EXPECT_EQ(names.has_value(), c.nameHeightKept);
    }
}

// A compact square shows the lineup once 3 rows fit: as many rows as fit, at most every slot,
// the thumb when slots are left out; a wheel turn scrolls it and our names open the player.
TEST_F(LiveWarCardTest, ACompactSquareShowsTheLineupRowsThatFit)
{
    struct Case {
        const char *what;
        int slotCount;
        int body; // the square's height inside its 12 px spacing
        bool chance;
        int rows, visible;
        bool thumb;
    };
    const QList<Case> cases = {
        {"5 slots, room for 2", 5, 299, false, 2, 0, false},
        {"5 slots, room for 3", 5, 300, false, 3, 3, true},
        {"5 slots, room for 7", 5, 500, false, 7, 7, false},
        {"15 slots, room for 3", 15, 300, false, 3, 3, true},
        {"15 slots, room for 7", 15, 500, false, 7, 7, true},
        {"5 slots with a win chance", 5, 500, true, 5, 5, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        chances = c.chance ? QList<double>{0.58} : QList<double>{};
        predictions = 0;
        // Short names: one line each, no fixed name height.
        RecentClanWar row = cardRow("inWar", kStart.addSecs(3 * 3600));
        row.clanName = "Lobos";
        row.opponentName = "Rubra";
        LiveWarTracker &t = tracker(row, slotsWar(c.slotCount));
        LiveCardForm compact;
        compact.compact = true;
        LiveWarCard square(t, source, compact);
        square.resize(330, c.body + 24);
        save(square, QStringLiteral("compact_lineup_%1_%2%3").arg(c.slotCount).arg(c.body).arg(c.chance ? "_chance" : ""));
        EXPECT_EQ(square.rosterRows(), c.rows);
        const std::optional<match_centre::ListBox> box = square.rosterBox();
        ASSERT_EQ(box.has_value(), c.visible > 0);
        if (!box)
            continue;
        // Rows are whole: where the rest of the square is shorter than the rows the formula gives,
        // the list shows the rows that fit whole and scrolls.
        EXPECT_LE(box->visible, c.visible);
        if (!c.chance)
            EXPECT_GE(box->visible, c.visible - 1);
        EXPECT_DOUBLE_EQ(box->height, std::min(c.slotCount, box->visible) * match_centre::kLineupRowHeight);
        EXPECT_EQ(box->thumb, c.thumb || box->visible < std::min(c.slotCount, c.visible));
        const qreal rowsHigh = std::min(c.slotCount, c.visible) * match_centre::kLineupRowHeight;
        EXPECT_LE(box->height, rowsHigh);
        EXPECT_LE(square.rosterRect().bottom(), c.body + 12 + 0.01);
        if (c.chance) {
            // With a win chance the lower "Time left" block shares the rest: the lineup ends above it.
            const QRectF countdown = square.regionRect(LiveWarCard::Region::countdown);
            ASSERT_FALSE(countdown.isEmpty());
            EXPECT_LE(square.rosterRect().bottom(), countdown.top());
        } else {
            // Every row that fits, whole.
            EXPECT_GE(box->height, rowsHigh - match_centre::kLineupRowHeight);
        }
    }
}

TEST_F(LiveWarCardTest, TheCompactLineupScrollsAndOurNamesOpenThePlayer)
{
    LiveWarTracker &t = tracker(cardRow("inWar", kStart.addSecs(3 * 3600)), slotsWar(15));
    QStringList opened;
    LiveCardForm form;
    form.compact = true;
    form.scale = 0.8;
    form.onOpenPlayer = [&](const LiveMember &m) { opened.append(m.name); };
    QWidget window;
    window.resize(400, 500);
    auto *card = new LiveWarCard(t, source, form, &window);
    card->resize(264, 420); // laid out at 330 by 525
    window.show();
    QApplication::processEvents();
    ASSERT_TRUE(card->rosterBox().has_value());
    ASSERT_EQ(card->rosterBox()->visible, 7);
    const QRectF first = card->hitRect(LiveWarCard::Hit::player, 0);
    ASSERT_FALSE(first.isEmpty());
    EXPECT_TRUE(card->rosterRect().contains(first));
    QTest::mouseClick(card, Qt::LeftButton, {}, first.center().toPoint());
    EXPECT_EQ(opened, QStringList{"Lobo 1"});

    // One notch down: the first row leaves the list, the eighth comes in.
    const QPoint at = card->rosterRect().center().toPoint();
    QWheelEvent wheel(at, card->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(card, &wheel);
    EXPECT_TRUE(wheel.isAccepted());
    EXPECT_TRUE(card->hitRect(LiveWarCard::Hit::player, 0).isEmpty());
    const QRectF eighth = card->hitRect(LiveWarCard::Hit::player, 7);
    ASSERT_FALSE(eighth.isEmpty());
    QTest::mouseClick(card, Qt::LeftButton, {}, card->hitRect(LiveWarCard::Hit::player, 1).center().toPoint());
    EXPECT_EQ(opened, (QStringList{"Lobo 1", "Lobo 2"}));
    // Far past the end: the list stops at its last row.
    for (int i = 0; i < 20; ++i) {
        QWheelEvent down(at, card->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                         Qt::NoScrollPhase, false);
        QApplication::sendEvent(card, &down);
    }
    EXPECT_FALSE(card->hitRect(LiveWarCard::Hit::player, 14).isEmpty());
    EXPECT_TRUE(card->hitRect(LiveWarCard::Hit::player, 7).isEmpty());
    // The opponent's names do not open anybody: a click there leaves the list alone.
    const QRectF last = card->hitRect(LiveWarCard::Hit::player, 14);
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(int(card->rosterRect().right() - 20), int(last.center().y())));
    EXPECT_EQ(opened.size(), 2);
}

TEST(LiveWarCardRealTimers, TheStatusFlipsToFinishingAtTheEndByItself)
{
    AlignedTicker::resetInstancesForTests();
    L10n::setLang("en");
    FakeLiveSource source;
    LiveCardParams p;
    // Far enough ahead that a loaded machine still builds the card before the end.
    p.war = cardRow("inWar", QDateTime::currentDateTime().addMSecs(1000));
    p.clanTag = "#2PPY";
    LiveWarTracker tracker(p, source);
    LiveWarCard card(tracker, source, LiveCardForm{});
    card.resize(440, card.heightForWidth(440));
    EXPECT_TRUE(card.regionRect(LiveWarCard::Region::status).isEmpty()); // hidden while running
    // No event but the card's own timers; a loaded machine may run them late.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !card.regionRect(LiveWarCard::Region::status).isEmpty(); }, 6000));
    AlignedTicker::resetInstancesForTests();
}

// A clock that moves 10 ms on at every read, over a manual one that the scheduler follows.
class TickingClock final : public Clock {
public:
    explicit TickingClock(ManualClock &base) : m_base(base) {}
    QDateTime now() const override
    {
        m_base.advance(10);
        return m_base.now();
    }
    qint64 msecsSinceEpoch() const override
    {
        m_base.advance(10);
        return m_base.msecsSinceEpoch();
    }

private:
    ManualClock &m_base;
};

// The end falls at each moment of the card's build in turn: a card whose layout still saw the war
// running flips at the end, also when the end came before the card armed its timer.
TEST(LiveWarCardEnd, ACardLaidOutJustBeforeTheEndFlipsAtTheEnd)
{
    L10n::setLang("en");
    int builtRunning = 0;
    int builtEnded = 0;
    for (int endMs = 1; endMs <= 1000 && builtRunning < 20; ++endMs) {
        AlignedTicker::resetInstancesForTests();
        ManualClock base(kStart);
        TickingClock ticking(base);
        ScopedClockOverride useClock(ticking);
        ManualScheduler scheduler(base);
        ScopedSchedulerOverride useScheduler(scheduler);
        FakeLiveSource source;
        LiveCardParams p;
        p.war = cardRow("inWar", kStart.addMSecs(endMs));
        p.clanTag = "#2PPY";
        LiveWarTracker tracker(p, source);
        LiveWarCard card(tracker, source, LiveCardForm{});
        if (!card.regionRect(LiveWarCard::Region::status).isEmpty()) {
            ++builtEnded;
            continue;
        }
        ++builtRunning;
        // To the end and no further: the card's own timer must lay it out again, not a later one.
        scheduler.advance(std::max<qint64>(0, kStart.addMSecs(endMs).toMSecsSinceEpoch() - base.msecsSinceEpoch()));
        EXPECT_FALSE(card.regionRect(LiveWarCard::Region::status).isEmpty()) << "the end " << endMs << " ms in";
    }
    EXPECT_GT(builtRunning, 0);
    EXPECT_GT(builtEnded, 0);
    AlignedTicker::resetInstancesForTests();
}

} // namespace live_war_card_test
