/*
 * Restarts the root widget and changes theme, language and text size of a shown app, judging the
 * outcome by pixels, label texts and the preferences left behind. Each test starts a session on an
 * in-memory store and hands it to a root or an app, with a home page built by the test. The
 * restart tests hold the wipe open with a flag, so that the state between the old tree and the new
 * one can be examined before the restart goes on. Palette, language, text scale and animation
 * clock are shared by the process, so RootTest resets them after each test.
 */
#include "core/app_config.h"
#include "core/l10n.h"
#include "core/palette_flag.h"
#include "services/root_restart.h"
#include "data/cache/stats_cache.h"
#include "main/app_session.h"
#include "main/velloran_app.h"
#include "main/velloran_root.h"
#include "platform/app_paths.h"
#include "platform/memory_preferences_store.h"
#include "state/app_settings_state.h"
#include "state/saved_tags_state.h"
#include "support/await_task.h"
#include "ui/design/animation.h"
#include "ui/design/app_palette.h"
#include "ui/design/app_text.h"
#include "ui/design/hub.h"
#include "ui/intro/intro_splash.h"
#include "ui/widgets/text_label.h"

#include <gtest/gtest.h>

#include <QCoroTimer>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace root_view_test {

namespace {

// A page that paints the page background, so that a pixel tells the palette in force.
class BgPage : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // Asks for the colour on every paint, so a changed palette shows with the next repaint and no
    // further signal.
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), Hub::bg()); }
};

// Has the form of the home builder that the root and the app accept. The session is not needed,
// and the parent owns the page.
QWidget *bgHome(AppSession &, QWidget *parent)
{
    auto *page = new BgPage(parent);
    page->setObjectName(QStringLiteral("home"));
    return page;
}

std::shared_ptr<IntroSplash> solidSplash(QRgb colour)
{
    auto splash = std::make_shared<IntroSplash>();
    // A QImage made from a size has undefined pixels, so the fill below is needed before any pixel
    // can be compared.
    splash->image = QImage(576, 576, QImage::Format_ARGB32_Premultiplied);
    splash->image.fill(QColor::fromRgba(colour));
    return splash;
}

class RootTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        app_paths::setAppSupportDirForTesting(m_dir.path());
        StatsCacheManager::resetForTesting();
        // Remembers the palette found, so that TearDown can return to it whatever the test chose.
        m_wasLight = PaletteFlag::isLight();
    }
    void TearDown() override
    {
        AnimationDriver::setManualTimeForTesting(false);
        PaletteFlag::setLight(m_wasLight);
        StatsCacheManager::resetForTesting();
        app_paths::setAppSupportDirForTesting(QString());
        // Language and text scale go back to fixed values, Portuguese and 1, not to values
        // remembered in SetUp.
        L10n::setLang(QStringLiteral("pt"));
        AppText::setTextScale(1);
        QCoreApplication::processEvents();
    }

    std::shared_ptr<AppSession> startSession()
    {
        AppSessionOptions options;
        // No splash is loaded here, so a session with an intro can only have got it through the
        // loader given to the root.
        options.withIntro = false;
        return testsupport::await(AppSession::start(options));
    }

    QTemporaryDir m_dir;
    MemoryPreferencesStore m_prefs;
    ScopedPreferencesOverride m_override{m_prefs};
    bool m_wasLight = false;
};

} // namespace

TEST_F(RootTest, TwoQuickRestartsRunOneAndTheNewTreeHasAFreshSessionAndTheSplash)
{
    std::shared_ptr<AppSession> first = startSession();
    ASSERT_TRUE(first->playerTags->add(QStringLiteral("#P2Q9"), QStringLiteral("Mito")));
    // Lets the save reach the store; the next check makes sure that there is something for the
    // wipe to remove.
    QCoreApplication::processEvents();
    ASSERT_TRUE(m_prefs.getStringList(QStringLiteral("saved_player_tags")));

    const auto splash = solidSplash(0xFF19DCE9);
    int wipes = 0;
    bool wiping = false;
    bool release = false;
    // Stays suspended until the test sets release. Each 5 ms tick returns to the event loop, so
    // the test goes on while the restart is stuck in its wipe. The flags are captured by reference
    // and must outlive the restart.
    VelloranRoot::Wipe wipe = [&]() -> QCoro::Task<void> {
        ++wipes;
        wiping = true;
        QTimer tick;
        while (!release) {
            tick.start(5);
            co_await tick;
        }
        co_await m_prefs.clear();
        wiping = false;
    };
    AppSession::SplashLoader load = [splash]() -> QCoro::Task<std::shared_ptr<IntroSplash>> {
        co_return splash;
    };
    auto root = std::make_unique<VelloranRoot>(first, load, wipe, bgHome);
    root->resize(800, 600);
    root->show();
    // Becomes null when the widget is destroyed, which shows whether the old tree has gone without
    // touching a dead object.
    QPointer<VelloranApp> oldApp = root->app();
    ASSERT_TRUE(oldApp);
    ASSERT_TRUE(rootRestart());

    // A change still pending in the old store when the restart begins.
    first->playerTags->add(QStringLiteral("#LATE8"), QStringLiteral("Late"));
    // Gives up the test's own reference, which would otherwise keep the old session and its stores
    // alive through the restart.
    first.reset();
    // The first call is left running at its wipe, so the second one meets a restart already under
    // way.
    auto one = rootRestart()();
    auto two = rootRestart()();
    testsupport::await(two); // returns at once
    EXPECT_TRUE(root->restarting());

    QTRY_VERIFY(wiping);
    EXPECT_TRUE(oldApp.isNull()); // the old tree went before the wipe
    EXPECT_FALSE(root->session());
    const QImage frame = root->grab().toImage();
    EXPECT_EQ(frame.pixel(5, 5), qRgb(0, 0, 0));
    EXPECT_EQ(frame.pixelColor(400, 300).rgb(), QColor::fromRgba(0xFF19DCE9).rgb());
    // Half of 192 is 96: a point 100 px from the centre lies just outside the splash, and one 94
    // px away just inside.
    EXPECT_EQ(frame.pixel(400 - 100, 300), qRgb(0, 0, 0)); // 192 px wide, centred
    EXPECT_EQ(frame.pixelColor(400 - 94, 300 - 94).rgb(), QColor::fromRgba(0xFF19DCE9).rgb());

    release = true;
    testsupport::await(one);
    EXPECT_EQ(wipes, 1);
    EXPECT_FALSE(root->restarting());
    EXPECT_EQ(root->generation(), 1);
    ASSERT_TRUE(root->session());
    // The new session read the store after the wipe, so neither the saved player nor the late one
    // comes back.
    EXPECT_TRUE(root->session()->playerTags->items().isEmpty());
    // The very object the loader gave: the splash shown during the restart is handed on as the
    // intro of the new session.
    EXPECT_EQ(root->session()->intro, splash);
    EXPECT_FALSE(root->splash());
    ASSERT_TRUE(root->app());
    EXPECT_EQ(root->app()->generation(), 1);
    EXPECT_NE(root->app(), oldApp.data());
    // The old stores never wrote again after the wipe.
    QTest::qWait(30);
    // A late save by the old stores would have brought this key back during the wait.
    EXPECT_FALSE(m_prefs.getStringList(QStringLiteral("saved_player_tags")));

    root.reset();
    // The restart function is withdrawn together with the root, so nobody can call into a
    // destroyed widget.
    EXPECT_FALSE(rootRestart());
}

TEST_F(RootTest, ARestartWhoseSplashFailsShowsPlainBlackAndStartsWithoutIntro)
{
    AppSession::SplashLoader load = []() -> QCoro::Task<std::shared_ptr<IntroSplash>> {
        co_return co_await IntroSplash::load(QStringLiteral("/nonexistent/assets"));
    };
    bool wiping = false, release = false;
    // Erases nothing; this test needs only the pause in which the root can be grabbed.
    VelloranRoot::Wipe wipe = [&]() -> QCoro::Task<void> {
        wiping = true;
        QTimer tick;
        while (!release) {
            tick.start(5);
            co_await tick;
        }
    };
    VelloranRoot root(startSession(), load, wipe, bgHome);
    root.resize(400, 300);
    root.show();
    auto task = root.restart();
    QTRY_VERIFY(wiping);
    // The centre of the 400 x 300 root, where a loaded splash would be painted.
    EXPECT_EQ(root.grab().toImage().pixel(200, 150), qRgb(0, 0, 0));
    release = true;
    testsupport::await(task);
    ASSERT_TRUE(root.session());
    EXPECT_FALSE(root.session()->intro);
}

TEST_F(RootTest, ThemeSwitchRepaintsTheOpenWindowThroughA200msCrossFade)
{
    std::shared_ptr<AppSession> session = startSession();
    // Set before the app is built, so the first frame is dark whatever the default mode would have
    // given.
    testsupport::await(session->settings->setThemeMode(QStringLiteral("dark")));
    VelloranApp app(*session, 0, bgHome);
    app.resize(300, 200);
    app.show();
    QCoreApplication::processEvents();
    const QRgb dark = QColor::fromRgba(AppPalette::dark().bg).rgb();
    const QRgb light = QColor::fromRgba(AppPalette::light().bg).rgb();
    EXPECT_EQ(app.grab().toImage().pixel(150, 100), dark);

    // The clock must be in the test's hands before the mode changes, or the fade would begin in
    // real time.
    AnimationDriver::setManualTimeForTesting(true);
    testsupport::await(session->settings->setThemeMode(QStringLiteral("light")));
    EXPECT_EQ(app.grab().toImage().pixel(150, 100), dark); // the old frame covers the new one
    AnimationDriver::advanceForTesting(100);
    // Taken 100 ms into the 200 ms fade. The red channel must be more than 40 away from both ends,
    // so neither an untouched old frame nor a finished new one passes.
    const QColor mid = app.grab().toImage().pixelColor(150, 100);
    EXPECT_GT(mid.red(), qRed(dark) + 40);
    EXPECT_LT(mid.red(), qRed(light) - 40);
    // 100 + 110 = 210 ms, just past the end of the fade.
    AnimationDriver::advanceForTesting(110);
    // Deferred deletions wait for the event loop to return to its outer level, so they are
    // delivered by hand before the final grab.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(app.grab().toImage().pixel(150, 100), light);
}

TEST_F(RootTest, EveryWindowCarriesTheBrandIcon)
{
    std::shared_ptr<AppSession> session = startSession();
    VelloranApp app(*session, 0, bgHome);
    const QImage brand(QString::fromLatin1(VelloranApp::kAppIconResource));
    // Without this check a missing resource would make the comparison below one of two empty
    // images.
    ASSERT_FALSE(brand.isNull());
    const QIcon icon = app.windowIcon();
    ASSERT_FALSE(icon.isNull());
    QWidget other;
    // This widget sets no icon of its own, so an equal key means that it got the same icon from
    // the application.
    EXPECT_EQ(other.windowIcon().cacheKey(), icon.cacheKey()) << "the application's icon, for every window";
    const QImage shown = icon.pixmap(64, 64).toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage expected = brand.scaled(64, 64, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                                .convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(shown.pixelColor(32, 32), expected.pixelColor(32, 32));
}

TEST_F(RootTest, LanguageAndTextSizeApplyAtOnceAndUnknownLanguagesFallBackToPortuguese)
{
    // French is not offered, so it gives Brazilian Portuguese. The lookup needs no session and no
    // app.
    EXPECT_EQ(VelloranApp::localeFor(QStringLiteral("fr")), QLocale(QLocale::Portuguese, QLocale::Brazil));
    EXPECT_EQ(VelloranApp::localeFor(QStringLiteral("en")), QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(VelloranApp::localeFor(QStringLiteral("es")).language(), QLocale::Spanish);

    std::shared_ptr<AppSession> session = startSession();
    TextLabel *label = nullptr;
    VelloranApp app(*session, 0, [&label](AppSession &, QWidget *parent) {
        // The label is given functions for text and style, not values, so it can ask again after a
        // change of language or scale. The texts are in Portuguese, English and Spanish order.
        label = new TextLabel([] { return L10n::tr("Ajustes", "Settings", "Ajustes de la app"); },
                              []() -> const TextStyle & { return Hub::title(14); }, parent);
        return label;
    });
    app.show();
    EXPECT_EQ(label->text(), QStringLiteral("Ajustes"));
    testsupport::await(session->settings->setLanguage(QStringLiteral("es")));
    EXPECT_EQ(label->text(), QStringLiteral("Ajustes de la app"));
    EXPECT_EQ(QLocale().language(), QLocale::Spanish);

    testsupport::await(session->settings->setFontSize(QStringLiteral("large")));
    // The scale in force must be the one the settings derive from "large" for a system scale of
    // 1.0.
    EXPECT_DOUBLE_EQ(AppText::textScale(), session->settings->textScale(1.0));
    EXPECT_GT(AppText::textScale(), 1.0);
    // The font is built from the scale at the time of the call and its size is rounded to whole
    // pixels.
    EXPECT_EQ(Hub::title(14).font.pixelSize(), qRound(14 * AppText::textScale()));
}

} // namespace root_view_test
