/*
 * Checks the start-up intro in two settings: IntroTest puts an AppIntro over a bare widget and
 * paints single frames, while IntroStartTest runs the whole application start against the sample
 * service. Both switch AnimationDriver to manual time, so an animation moves only when advance()
 * or advanceTo() pushes it, and settle() then lets posted events and deferred deletions through.
 * Expected pixel values are worked out in the tests from the easing curves and compared with a
 * small tolerance. The manual clock and the motion override are global to the process, so each
 * TearDown puts them back after its window is gone.
 */
#include "core/app_config.h"
#include "data/cache/stats_cache.h"
#include "main/app_session.h"
#include "main/app_start.h"
#include "main/velloran_app.h"
#include "main/velloran_root.h"
#include "platform/app_paths.h"
#include "platform/memory_preferences_store.h"
#include "platform/protected_store.h"
#include "services/home_shell_state.h"
#include "state/saved_tags_state.h"
#include "support/await_task.h"
#include "support/sample_service.h"
#include "ui/design/animation.h"
#include "ui/design/hub.h"
#include "ui/design/motion.h"
#include "ui/intro/app_intro.h"
#include "ui/intro/intro_splash.h"
#include "ui/now/now_tab.h"
#include "ui/shell/home_shell.h"
#include "ui/shell/main_window.h"
#include "ui/shell/shell_account.h"
#include "ui/widgets/network_image.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QAccessible>
#include <QDir>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace app_intro_test {

namespace {

std::shared_ptr<IntroSplash> loadSplash()
{
    return testsupport::await(IntroSplash::load());
}

// The deferred deletions are sent explicitly because processEvents() alone leaves deleteLater()
// objects alive while no event loop runs. Three rounds let events posted by one round, such as a
// deletion that triggers another, be handled in the next.
void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// Moves in steps of 10 ms, so a length that is no multiple of ten is rounded up: 25 would advance
// 30. Events are processed after each step so that slots and repaints see the intermediate values.
void advance(qint64 ms)
{
    for (qint64 done = 0; done < ms; done += 10) {
        AnimationDriver::advanceForTesting(10);
        QCoreApplication::processEvents();
    }
}

// Advances manual time until the intro's progress reaches t.
void advanceTo(AppIntro &intro, qreal t)
{
    // Stops at the first value at or past t, so it can overshoot by one 4 ms step, and it does
    // nothing when t is already reached. The limit of 1000 steps, 4000 ms in all, keeps a stalled
    // intro from hanging the test.
    for (int i = 0; i < 1000 && intro.progress()->value() < t; ++i) {
        AnimationDriver::advanceForTesting(4);
        QCoreApplication::processEvents();
    }
}

// The bound is inclusive and in steps of a 0–255 colour channel, leaving room for the rounding of
// blended 8-bit colours.
bool channelNear(int actual, double expected, double tolerance = 3)
{
    return std::abs(actual - expected) <= tolerance;
}

// Three cards as a 800 × 900 screen shows them; the scattered pieces land in the lower half.
QList<IntroFlight> threeCardPlan(const IntroSplash &splash)
{
    const QRectF icon = IntroPainter::iconRect({800, 900}, splash);
    QList<QRectF> rects;
    QList<IntroPartSpec> specs;
    // rects and specs are filled side by side, so index i means the same piece in both lists
    // passed to the planner.
    for (qsizetype i = 0; i < splash.parts.size(); ++i) {
        rects.append(IntroPainter::partRect(icon, splash, int(i)));
        specs.append(splash.parts[i].spec);
    }
    const QList<QRectF> cards = {{16, 100, 300, 100}, {330, 100, 300, 100}, {16, 220, 600, 200}};
    // A fixed source in place of a random one makes the plan the same on every run, which the
    // exact windows and pixel positions in the tests depend on.
    const app_intro::RandomSource lowerHalf = [] { return 0.999; };
    return app_intro::planIntroFlights({16, 700, 768, 180}, cards, {}, rects, specs, lowerHalf);
}

class IntroTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both overrides come before any intro is built, so none starts on real time or with the
        // motion setting of the machine.
        motion::setReducedOverride(false);
        AnimationDriver::setManualTimeForTesting(true);
        splash = loadSplash();
        // A fatal failure here skips the test body, but TearDown still runs, which is why it must
        // cope with an empty window.
        ASSERT_TRUE(splash);
    }
    void TearDown() override
    {
        // The window goes first, while time is still manual, so no animation of a dying intro runs
        // on with the real clock.
        window.reset();
        settle();
        motion::setReducedOverride(std::nullopt);
        AnimationDriver::setManualTimeForTesting(false);
    }

    // A window with an application of one button under an intro.
    AppIntro *start(int holdMs)
    {
        // Replacing the pointer destroys the window of an earlier call together with its app and
        // intro, so pointers from that call must not be used again.
        window = std::make_unique<QWidget>();
        window->resize(800, 900);
        app = new QWidget(window.get());
        app->setGeometry(window->rect());
        // Created after app and with the same parent, so it is stacked above it. The window owns
        // it, and it may delete itself once finished; a test that runs it to the end should hold
        // it in a QPointer.
        auto *intro = new AppIntro(splash, app, 2200, holdMs, window.get());
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        settle();
        return intro;
    }

    // The picture of one frame over a white page.
    QImage paint(const IntroPainter::Frame &frame) const
    {
        QImage image(800, 900, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter p(&image);
        IntroPainter::paint(p, {800, 900}, frame);
        return image;
    }

    // The frame keeps plain pointers to the splash and the flights, so both must outlive it. The
    // surface colour has three different channels, which lets a test tell it from the grey tones
    // of a black backdrop over white.
    IntroPainter::Frame frameAt(qreal t, const QList<IntroFlight> *flights, bool reduced = false) const
    {
        IntroPainter::Frame frame;
        frame.t = t;
        frame.splash = splash.get();
        frame.flights = flights;
        frame.reducedMotion = reduced;
        frame.surface = QColor(40, 80, 120);
        frame.accent = QColor(255, 200, 0);
        return frame;
    }

    // Shared with the intro, which clears the pictures inside it when it finishes; another intro
    // therefore needs a freshly loaded splash.
    std::shared_ptr<IntroSplash> splash;
    std::unique_ptr<QWidget> window;
    // Owned by window and dangling after window.reset().
    QWidget *app = nullptr;
};

} // namespace

TEST_F(IntroTest, SevenFlightsLeaveEvery0055From012AndTheContainerFadesAroundTheLastLanding)
{
    const QList<IntroFlight> flights = threeCardPlan(*splash);
    ASSERT_EQ(flights.size(), 7);
    // The container comes last in the plan, so windows.last() below is its window.
    ASSERT_TRUE(flights.last().container);
    const QList<app_intro::FlightWindow> windows = app_intro::flightWindows(flights);
    const QList<app_intro::FlightWindow> expected = {
        {0.12, 0.52, 0.52},  {0.175, 0.575, 0.575}, {0.23, 0.63, 0.63}, {0.285, 0.685, 0.685},
        {0.34, 0.74, 0.74},  {0.395, 0.795, 0.795}, {0.45, 0.85, 0.85},
    };
    ASSERT_EQ(windows.size(), expected.size());
    for (qsizetype i = 0; i < windows.size(); ++i) {
        EXPECT_NEAR(windows[i].start, expected[i].start, 1e-9) << i;
        EXPECT_NEAR(windows[i].end, expected[i].end, 1e-9) << i;
        EXPECT_NEAR(windows[i].fadeAt, expected[i].fadeAt, 1e-9) << i;
    }
    // The container fades from 0.79 to 0.91.
    EXPECT_NEAR(windows.last().fadeAt - 0.06, 0.79, 1e-9);
    // The fade is centred on the landing at 0.85 and reaches 0.06 to each side.
    EXPECT_NEAR(windows.last().fadeAt + 0.06, 0.91, 1e-9);

    // A lone flight does not stagger; a container alone fades at its own landing.
    IntroFlight lone = flights.last();
    // Alone in the list, the container takes the first slot, 0.12 to 0.52, and not the 0.45 it had
    // as the seventh.
    const QList<app_intro::FlightWindow> one = app_intro::flightWindows({lone});
    ASSERT_EQ(one.size(), 1);
    EXPECT_NEAR(one[0].start, 0.12, 1e-9);
    EXPECT_NEAR(one[0].end, 0.52, 1e-9);
    EXPECT_NEAR(one[0].fadeAt, 0.52, 1e-9);
}

// Each sampled point isolates one layer: the corner shows the backdrop alone, the two targets show
// a panel over it. The expected colours blend from the bottom up, starting with the white page
// that paint() fills in.
TEST_F(IntroTest, FramesShowTheLandedPanelsAndTheLiftingBackdrop)
{
    const QList<IntroFlight> flights = threeCardPlan(*splash);
    const QPoint arrowTarget = flights[0].to.center().toPoint(); // the first card
    // The largest card covers x 16 to 616 and y 220 to 420, so this is its horizontal middle, 20
    // px below its top edge.
    const QPoint rimTarget = QPoint(316, 240);                    // in the largest card, clear of the others
    const QPoint corner(4, 4);
    const QColor surface(40, 80, 120);

    // Before the flights the page is black around the icon.
    EXPECT_EQ(paint(frameAt(0.3, &flights)).pixelColor(corner), QColor(Qt::black));
    // t = 0.5: the arrow has landed on its card as a surface panel, fading with 1 − easeIn(1/3).
    const QColor arrow = paint(frameAt(0.5, &flights)).pixelColor(arrowTarget);
    // The first piece fades from 0.46 to 0.58, so t = 0.5 is a third of the way. The panel is at 1
    // − 1/9 ≈ 0.89 over black, which gives red 40 · 0.89 ≈ 36 and blue 120 · 0.89 ≈ 107.
    const double panel = 1 - (1.0 / 3) * (1.0 / 3);
    EXPECT_TRUE(channelNear(arrow.red(), surface.red() * panel) && channelNear(arrow.blue(), surface.blue() * panel))
        << arrow.name().toStdString();
    // t = 0.85: the rim fills the largest card, half into its fade, over a backdrop at 1 − easeInOut(11/26).
    const double backdrop = 1 - 2 * (11.0 / 26) * (11.0 / 26);
    // The backdrop is at about 0.642, and the panel, half into its fade, at 1 − 0.5² = 0.75 of
    // that, about 0.48. Panels fade along with the backdrop, hence the product.
    const double rim = backdrop * (1 - 0.25);
    const QColor container = paint(frameAt(0.85, &flights)).pixelColor(rimTarget);
    // White shining through the backdrop gives about 91, and mixing in the panel gives red ≈ 67
    // and blue ≈ 105.
    const double under = 255 * (1 - backdrop);
    EXPECT_TRUE(channelNear(container.red(), under * (1 - rim) + surface.red() * rim) &&
                channelNear(container.blue(), under * (1 - rim) + surface.blue() * rim))
        << container.name().toStdString();
    // t = 0.95: every panel is gone; only the backdrop is left, at 1 − easeInOut(0.95 → 0.8077).
    const QImage late = paint(frameAt(0.95, &flights));
    // Past its middle the curve leaves 2 · (1 − x)² of the backdrop; with x = 0.21 / 0.26 that is
    // about 0.074, so the white page shows at 236.
    const double lateBackdrop = 2 * (1 - 0.21 / 0.26) * (1 - 0.21 / 0.26);
    const int expected = int(std::lround(255 * (1 - lateBackdrop)));
    EXPECT_TRUE(channelNear(late.pixelColor(corner).red(), expected)) << late.pixelColor(corner).red();
    // Compared exactly and not by tolerance: with no panel left, all three points are the same
    // blend of backdrop and page.
    EXPECT_EQ(late.pixelColor(rimTarget), late.pixelColor(corner));
    EXPECT_EQ(late.pixelColor(arrowTarget), late.pixelColor(corner));
}

TEST_F(IntroTest, WithReducedMotionTheIntroIsA300msFadeOnly)
{
    // Set before start(), so the intro is built with it. The 3000 ms hold passed along must then
    // have no effect, because the whole run ends within the 350 ms advanced below.
    motion::setReducedOverride(true);
    QPointer<AppIntro> intro = start(3000);
    ASSERT_TRUE(intro);
    EXPECT_TRUE(intro->reducedMotion());
    EXPECT_EQ(intro->progress()->duration(), 300);
    // Right after the first frame, without breathing.
    EXPECT_TRUE(intro->progress()->isAnimating());
    EXPECT_FALSE(intro->pulse()->isAnimating());
    advance(150);
    // Halfway through the fade there is still no flight plan, as no piece will fly.
    EXPECT_FALSE(intro->flights());
    // Black and icon fade together: at t = 0.5 both stand at 1 − easeOut(0.5) = 0.25.
    const QImage half = paint(frameAt(0.5, nullptr, true));
    // A quarter of the black is left over white, so the channel stands at about 191.
    EXPECT_TRUE(channelNear(half.pixelColor(4, 4).red(), 255 * 0.75));
    const QImage still = paint(frameAt(0.5, nullptr, false));
    // The same t without reduced motion is still fully black, because there the backdrop starts to
    // lift only at 0.74.
    EXPECT_EQ(still.pixelColor(4, 4), QColor(Qt::black));

    EXPECT_EQ(intro->pulse()->value(), 0);
    QSignalSpy finished(intro.data(), &AppIntro::finished);
    // Together with the 150 ms above this passes the 300 ms end, and the spy must see exactly one
    // signal.
    advance(200);
    EXPECT_EQ(finished.size(), 1);
    settle();
    // The intro deletes itself after finishing; settle() has carried that out, so the QPointer is
    // null.
    EXPECT_FALSE(intro);
    // The pictures are released even though the test still holds the splash itself.
    EXPECT_TRUE(splash->image.isNull());
}

// One breath is a pass in and a pass out, 2 · 750 ms, so a hold of 1500 has one and a hold of 3000
// has two. A hold of 700 has no room for even a half pass, and the flight starts at once.
TEST_F(IntroTest, TheHoldBreathesInHalfPassesOf750msAndAHoldBelow750SkipsIt)
{
    struct Case {
        int hold;
        int breaths; // times the icon is fully drawn in
        int flightAfterMs;
    };
    for (const Case &c : {Case{700, 0, 0}, Case{1500, 1, 1500}, Case{3000, 2, 3000}}) {
        splash = loadSplash();
        AppIntro *intro = start(c.hold);
        int breaths = 0;
        // The counter is captured by reference, which is sound because the intro dies in
        // window.reset() before the variable leaves scope. A value of 1 marks the top of a breath,
        // reached once per breath.
        QObject::connect(intro->pulse(), &AnimationController::valueChanged, intro, [&breaths](qreal v) {
            if (v >= 1)
                ++breaths;
        });
        if (c.flightAfterMs > 0) {
            // Stops 20 ms short of the flight; the 40 ms below then cross the boundary, for
            // example from 2980 to 3020.
            advance(c.flightAfterMs - 20);
            EXPECT_EQ(intro->progress()->value(), 0) << c.hold;
            EXPECT_TRUE(intro->pulse()->isAnimating()) << c.hold;
        }
        advance(40);
        EXPECT_GT(intro->progress()->value(), 0) << c.hold;
        EXPECT_EQ(breaths, c.breaths) << c.hold;
        EXPECT_FALSE(intro->pulse()->isAnimating()) << c.hold;
        window.reset();
        settle();
    }
}

TEST_F(IntroTest, TheOverlayTakesNoPointerAndIsInvisibleToAccessibility)
{
    AppIntro *intro = start(3000);
    auto *button = new QWidget(app);
    button->setGeometry(100, 100, 200, 80);
    button->show();
    // Puts the overlay above the application again, so that finding the button below proves the
    // pointer passes through it and not that it lies underneath.
    intro->raise();
    settle();
    EXPECT_TRUE(intro->testAttribute(Qt::WA_TransparentForMouseEvents));
    // The point lies inside the button, which covers 100 to 300 by 100 to 180; app fills the
    // window from its origin, so both use the same coordinates.
    EXPECT_EQ(window->childAt(150, 120), button);
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(intro);
    ASSERT_TRUE(face);
    // An interface still exists for the widget, but it reports itself invisible, childless and
    // nameless, which leaves a screen reader nothing to announce.
    EXPECT_TRUE(face->state().invisible);
    EXPECT_EQ(face->childCount(), 0);
    EXPECT_TRUE(face->text(QAccessible::Name).isEmpty());
}

// --- A real start against the sample service ---

class IntroStartTest : public ::testing::Test {
protected:
    // The service, the clock, the storage folder, the cache and the base address are all set
    // before AppStart::run(), which builds the application on top of them. The clan is saved
    // beforehand for the same reason.
    void SetUp() override
    {
        testsupport::resetService();
        motion::setReducedOverride(false);
        AnimationDriver::setManualTimeForTesting(true);
        app_paths::setAppSupportDirForTesting(m_dir.path());
        StatsCacheManager::resetForTesting();
        AppConfig::setApiBaseUrl(testsupport::apiBaseUrl());
        testsupport::await(prefs.setStringList(SavedTagsState::kClanStorageKey,
                                               QStringList{R"({"tag":"#2PQ8","name":"Night Owls","shown":true})"}));
        m_window = testsupport::await(AppStart::run());
        ASSERT_TRUE(m_window);
        root = qobject_cast<VelloranRoot *>(m_window->content());
        ASSERT_TRUE(root);
        m_window->resize(420, 860);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        settle();
        ASSERT_TRUE(root->intro());
        // The Now tab's data comes over the network in real time.
        QElapsedTimer waited;
        waited.start();
        // Waits on the real clock for either outcome of the tab, for at most 10 s. Manual time
        // stands still meanwhile, so the intro's hold has not moved when the test body begins.
        while (waited.elapsed() < 10000 && !m_window->findChild<QWidget *>(QStringLiteral("now-agenda")) &&
               !m_window->findChild<QWidget *>(QStringLiteral("now-empty"))) {
            QTest::qWait(20);
        }
        settle();
    }
    void TearDown() override
    {
        // The account chip's lookup and its picture are still on their way at the end of a short
        // test: they end before the test does, not in the next test or never (leaks at exit).
        EXPECT_TRUE(testsupport::spinUntil([] {
            if (ShellAccount::lookupsInFlight() != 0)
                return false;
            const QList<QNetworkReply *> replies = NetworkImage::network().findChildren<QNetworkReply *>();
            // Replies are children of their network manager, which is how they are found here;
            // with none left all_of is true.
            return std::all_of(replies.begin(), replies.end(), [](QNetworkReply *r) { return r->isFinished(); });
        }));
        QElapsedTimer drained;
        drained.start();
        // Gives handlers of the finished replies 300 ms to run while the window still exists.
        while (drained.elapsed() < 300) {
            settle();
            QTest::qWait(20);
        }
        m_window.reset();
        settle();
        AnimationDriver::setManualTimeForTesting(false);
        motion::setReducedOverride(std::nullopt);
        StatsCacheManager::resetForTesting();
        app_paths::setAppSupportDirForTesting(QString());
    }

    // The card (a widget telling a card's look) whose rectangle in the window is rect, if any.
    QWidget *cardAt(const QRectF &rect) const
    {
        // Starts at the deepest widget under the centre and climbs through its parents; the
        // overlay is transparent to the mouse, so childAt() looks past it.
        QWidget *w = m_window->childAt(rect.center().toPoint());
        for (; w; w = w->parentWidget()) {
            const std::optional<SurfaceLook> look = surfaceLookOf(w);
            // The card's rectangle is clipped to the window before comparing, so a card running
            // past the edge matches by its visible part only.
            if (look && app_intro::isCard(*look) &&
                QRectF(QPointF(w->mapTo(m_window.get(), QPoint())), QSizeF(w->size())).intersected(m_window->rect()) == rect)
                return w;
        }
        return nullptr;
    }

    QTemporaryDir m_dir;
    MemoryPreferencesStore prefs;
    // Declared after the store it refers to and before the window, so that destruction, in reverse
    // order, ends the window first, then the override, then the store.
    ScopedPreferencesOverride prefsOverride{prefs};
    MemoryProtectedStore secrets;
    ScopedProtectedStoreOverride secretsOverride{secrets};
    std::unique_ptr<MainWindow> m_window;
    VelloranRoot *root = nullptr;
};

TEST_F(IntroStartTest, ThePiecesLandOnTheNowTabsCardsAndTheOverlayThenGoesLeavingTheSameApplication)
{
    QPointer<AppIntro> intro = root->intro();
    QPointer<VelloranApp> app = root->app();
    const std::shared_ptr<IntroSplash> splash = root->session()->intro;
    ASSERT_TRUE(splash && !splash->image.isNull());
    auto *now = m_window->findChild<NowTab *>();
    ASSERT_TRUE(now);
    const QString frames = qEnvironmentVariable("VELLORAN_INTRO_FRAMES");
    // Moves time forward only, so shots must be taken in rising order of t. With the variable set,
    // each is also saved by its percentage: t = 0.12 becomes intro-012.png.
    auto shoot = [&](qreal t) {
        advanceTo(*intro, t);
        const QImage frame = m_window->grab().toImage();
        if (!frames.isEmpty())
            frame.save(QDir(frames).filePath(QStringLiteral("intro-%1.png").arg(int(std::lround(t * 100)), 3, 10, QChar('0'))));
        return frame;
    };

    // Two breaths, then the flight.
    advance(3000 - 20);
    EXPECT_EQ(intro->progress()->value(), 0);
    const QImage first = shoot(0);
    EXPECT_EQ(first.pixelColor(4, 4), QColor(Qt::black));
    shoot(0.12);
    ASSERT_TRUE(intro->flights());
    // A copy, because the plan belongs to the intro, which is gone before the test ends.
    const QList<IntroFlight> flights = *intro->flights();
    ASSERT_GE(flights.size(), 2);
    // The container lands on a card of the Now tab; with several cards so does every piece that
    // has one of its own, with one card every other piece lands on an element inside it.
    const auto container = std::find_if(flights.begin(), flights.end(), [](const IntroFlight &f) { return f.container; });
    ASSERT_NE(container, flights.end());
    QWidget *main = cardAt(container->to);
    ASSERT_TRUE(main);
    EXPECT_TRUE(now->isAncestorOf(main)) << main->objectName().toStdString();
    const QRectF mainRect(QPointF(main->mapTo(m_window.get(), QPoint())), QSizeF(main->size()));
    int onTargets = 0;
    for (const IntroFlight &flight : flights) {
        if (flight.container)
            continue;
        if (flight.end) {
            // An element of the single card.
            EXPECT_TRUE(mainRect.intersects(flight.to));
            ++onTargets;
        } else if (QWidget *card = cardAt(flight.to)) {
            EXPECT_TRUE(now->isAncestorOf(card)) << card->objectName().toStdString();
            ++onTargets;
        }
    }
    EXPECT_GE(onTargets, 1);
    shoot(0.4);
    shoot(0.7);
    const QImage late = shoot(0.95);

    QSignalSpy finished(intro.data(), &AppIntro::finished);
    advance(200);
    EXPECT_EQ(finished.size(), 1);
    settle();
    EXPECT_FALSE(intro);
    EXPECT_FALSE(root->intro());
    // At 0.95 the screen showed through a backdrop of 1 − easeInOut(0.81) ≈ 7 % black.
    const QImage after = m_window->grab().toImage();
    const QPoint bar(10, after.height() - 10);
    // The bar is compared with its own final colour, since its look depends on the theme; the
    // wider tolerance of 5 also covers the overshoot of advanceTo().
    EXPECT_TRUE(channelNear(late.pixelColor(bar).red(), after.pixelColor(bar).red() * (1 - 0.072), 5))
        << late.pixelColor(bar).name().toStdString() << " " << after.pixelColor(bar).name().toStdString();
    // The application built beneath the intro must be the very object that stays, not one rebuilt
    // after it.
    EXPECT_EQ(root->app(), app.data());
    EXPECT_TRUE(app);
    EXPECT_TRUE(splash->image.isNull());
    for (const IntroPart &part : splash->parts)
        EXPECT_TRUE(part.image.isNull()) << part.spec.name.toStdString();
}

TEST_F(IntroStartTest, AClickDuringTheIntroReachesTheShellButtonUnderneath)
{
    auto *shell = m_window->findChild<HomeShell *>();
    ASSERT_TRUE(shell);
    ASSERT_EQ(shell->state().selectedTab(), HomeShellState::kNowTab);
    QWidget *clanTab = m_window->findChild<QWidget *>(QStringLiteral("nav_tab_%1").arg(HomeShellState::kClanTab));
    ASSERT_TRUE(clanTab);
    // Well inside the 3000 ms hold, so the overlay still covers the window when the click arrives.
    advance(1000); // breathing
    ASSERT_TRUE(root->intro() && root->intro()->isVisible());
    const QPoint at = clanTab->mapTo(m_window.get(), clanTab->rect().center());
    // Through the window, as the platform delivers it: the widget under the point gets it.
    QTest::mouseClick(m_window->windowHandle(), Qt::LeftButton, {}, at);
    settle();
    EXPECT_EQ(shell->state().selectedTab(), HomeShellState::kClanTab);
}

} // namespace app_intro_test
