/*
 * Runs the donation page inside an overlay window, clicks its two buttons and compares what
 * follows: clipboard, opened address, labels, border colour and recorded usage actions. Tests open
 * the page through openPage(), which starts its coroutine, keeps the task in m_task and waits
 * until the widget exists and its layer has settled. The fixture's set-up puts a known text on the
 * clipboard and starts the action mark, so later changes stand out. Tests that depend on timing
 * install a manual scheduler before they open the page.
 */
#include "core/app_config.h"
#include "core/l10n.h"
#include "core/time/clock.h"
#include "platform/url_launcher.h"
#include "support/overlay_window.h"
#include "support/recorded_usage.h"
#include "ui/components/painted_box.h"
#include "ui/design/animation.h"
#include "ui/design/hub.h"
#include "ui/design/icons.h"
#include "ui/nav/hub_page.h"
#include "ui/nav/snack_bar.h"
#include "ui/sheets/donation_screen.h"
#include "ui/widgets/glyph_icon.h"
#include "ui/widgets/heart_icon.h"
#include "ui/widgets/tarvok_3d_button.h"
#include "ui/widgets/text_label.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

namespace donation_screen_test {

namespace {

class DonationScreenTest : public ::testing::Test, public testsupport::OverlayWindow {
protected:
    void SetUp() override
    {
        // The donation page test expects this text to be still there after a successful launch,
        // which shows that the clipboard was left alone.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        m_before.emplace();
    }
    void TearDown() override { L10n::setLang(QStringLiteral("pt")); }

    DonationScreen *openPage(int width = 800)
    {
        // Only the first opening in a test creates the window. A second call reuses it, so its
        // width argument has no effect.
        if (!window)
            showWindow({width, 900});
        m_task.emplace(DonationScreen::show(content));
        DonationScreen *screen = nullptr;
        // The ASSERT macros cannot be used in a function that returns a value. On a timeout the
        // pointer stays null, the next wait guards against that, and the caller gets null.
        EXPECT_TRUE(QTest::qWaitFor([&] { return (screen = window->findChild<DonationScreen *>()) != nullptr; }));
        EXPECT_TRUE(QTest::qWaitFor([&] { return screen && layerSettled(screen); }));
        return screen;
    }

    // This page's own actions since the fixture began (the app's start records its own).
    QStringList newActions() const
    {
        // Order and duplicates are kept, so two clicks on the same button give two equal entries.
        QStringList mine;
        for (const QString &action : m_before->since())
            if (action.startsWith(QStringLiteral("donate_open:")))
                mine << action;
        return mine;
    }

    // The colour of the payment card's border, on its left edge halfway down.
    static QColor borderColor(PaintedBox *card)
    {
        // The height is taken from the picture and not from the widget, so the point stays halfway
        // down when the grab is scaled for a dense display.
        const QImage picture = card->grab().toImage();
        return picture.pixelColor(0, picture.height() / 2);
    }

    // Adds up the differences of the three channels and ignores alpha. Differences of 10, 10 and
    // 19 give 39 and pass; one more step in any channel gives 40 and fails.
    static bool near(const QColor &a, const QColor &b)
    {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 40;
    }

    std::optional<QCoro::Task<void>> m_task;
    // Filled in by SetUp(); newActions() dereferences it without a check.
    std::optional<testsupport::ActionMark> m_before;
};

TEST_F(DonationScreenTest, CopyPixHoldsItsCopiedLookForFourSeconds)
{
    ManualClock clock;
    ManualScheduler scheduler(clock);
    // Installed before the page opens so that the page's wait runs on manual time. Destruction
    // goes in reverse order, so the override ends before the scheduler and the clock it depends
    // on.
    ScopedSchedulerOverride scopedScheduler(scheduler);
    L10n::setLang(QStringLiteral("en"));
    DonationScreen *screen = openPage();
    ASSERT_NE(screen, nullptr);
    auto *page = window->findChild<HubPage *>(QStringLiteral("support_page"));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->title(), QStringLiteral("Support the project"));
    EXPECT_LE(page->body()->width(), int(DonationScreen::kMaxWidth));
    EXPECT_EQ(screen->pixLabel()->label(), QStringLiteral("Copy PIX"));
    EXPECT_FALSE(screen->pasteHint()->isVisible());
    EXPECT_TRUE(near(borderColor(screen->paymentCard()), Hub::outline()));

    QTest::mouseClick(screen->pixButton(), Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), AppConfig::donationPixCode());
    EXPECT_EQ(screen->pixLabel()->label(), QStringLiteral("PIX Copied!"));
    EXPECT_EQ(screen->pixLabel()->icon(), QStringLiteral("check_rounded"));
    EXPECT_TRUE(screen->pasteHint()->isVisible());
    EXPECT_TRUE(near(borderColor(screen->paymentCard()), Hub::good()));

    // A second copy at 3 s does not extend the first wait.
    scheduler.advance(3000);
    QTest::mouseClick(screen->pixButton(), Qt::LeftButton);
    // The first click was at 0 ms and the second at 3000 ms. This step reaches 3999 ms, the next
    // one 4000 ms, where the first wait ends. Had the second click restarted the wait, the label
    // would hold until 7000 ms.
    scheduler.advance(999);
    EXPECT_EQ(screen->pixLabel()->label(), QStringLiteral("PIX Copied!"));
    scheduler.advance(1);
    EXPECT_EQ(screen->pixLabel()->label(), QStringLiteral("Copy PIX"));
    EXPECT_EQ(screen->pixLabel()->icon(), QStringLiteral("content_copy_rounded"));
    EXPECT_FALSE(screen->pasteHint()->isVisible());
    EXPECT_TRUE(near(borderColor(screen->paymentCard()), Hub::outline()));
    // Both clicks are recorded, although the second changes nothing on the screen.
    EXPECT_EQ(newActions(), (QStringList{QStringLiteral("donate_open:pix"), QStringLiteral("donate_open:pix")}));
}

TEST_F(DonationScreenTest, ClosingWithinTheWaitAndOpeningAgainShowsTheNormalState)
{
    ManualClock clock;
    ManualScheduler scheduler(clock);
    ScopedSchedulerOverride scopedScheduler(scheduler);
    DonationScreen *screen = openPage();
    QTest::mouseClick(screen->pixButton(), Qt::LeftButton);
    EXPECT_TRUE(screen->state()->copied());
    HubPage::pop(screen);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_task->isReady(); }));
    // The old widget must be gone as well, otherwise the search in openPage() could find it and
    // return it as the new page.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->findChild<DonationScreen *>() == nullptr; }));
    scheduler.advance(1000);
    screen = openPage();
    EXPECT_FALSE(screen->state()->copied());
    EXPECT_EQ(screen->pixLabel()->label(), QStringLiteral("Copiar PIX"));
    EXPECT_FALSE(screen->pasteHint()->isVisible());
    // 1000 ms passed before the reopening, so this reaches 4000 ms after the click, the moment the
    // closed page's wait would end.
    scheduler.advance(3000); // the old page's timer ends without effect
    EXPECT_FALSE(screen->state()->copied());
}

TEST_F(DonationScreenTest, TheDonationPageOpensOutsideOrItsAddressIsCopiedWithASnack)
{
    L10n::setLang(QStringLiteral("es"));
    RecordingUrlLauncher launcher;
    ScopedUrlLauncherOverride scoped(launcher);
    DonationScreen *screen = openPage();
    QTest::mouseClick(screen->pageButton(), Qt::LeftButton);
    // Stops the test here if nothing was launched, since first() needs a non-empty list.
    ASSERT_EQ(launcher.opened().size(), 1);
    EXPECT_EQ(launcher.opened().first(), QUrl(AppConfig::donationPageUrl()));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    EXPECT_EQ(window->findChild<SnackBar *>(), nullptr);

    // From here the launcher reports failure, which leads the same button to the clipboard and the
    // snack.
    launcher.setAnswer(false);
    QTest::mouseClick(screen->pageButton(), Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), AppConfig::donationPageUrl());
    SnackBar *snack = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (snack = window->findChild<SnackBar *>()) != nullptr; }));
    EXPECT_EQ(snack->text(), QStringLiteral("¡Enlace de Streamlabs copiado al portapapeles!"));
    EXPECT_EQ(snack->durationMs(), 4000);
    // The action is recorded for both clicks, whether or not the address could be opened.
    EXPECT_EQ(newActions(),
              (QStringList{QStringLiteral("donate_open:paypal"), QStringLiteral("donate_open:paypal")}));
}

TEST_F(DonationScreenTest, TheButtonLabelsShrinkToFitANarrowWindowAndTheHeartPulses)
{
    DonationScreen *screen = openPage(360);
    EXPECT_EQ(screen->pixButton()->height(), 48);
    EXPECT_EQ(screen->pageButton()->height(), 48);
    EXPECT_EQ(screen->pixButton()->width(), screen->pageButton()->width());
    // Puts the label into its copied state before its scale is measured. The scale must show real
    // shrinking, yet stay above half size.
    QTest::mouseClick(screen->pixButton(), Qt::LeftButton);
    EXPECT_LT(screen->pixLabel()->fitScale(), 1.0);
    EXPECT_GT(screen->pixLabel()->fitScale(), 0.5);
    auto *heart = screen->findChild<HeartPulse *>(QStringLiteral("donation_heart"));
    ASSERT_NE(heart, nullptr);
    EXPECT_EQ(heart->controller()->duration(), DonationScreen::kHeartPeriodMs);
    for (auto *icon : screen->findChildren<GlyphIcon *>())
        EXPECT_TRUE(icons::has(icon->name())) << icon->name().toStdString();
    // In its copied state the button does not show content_copy_rounded, so the loop over the
    // visible icons would miss it. These names are therefore checked directly.
    for (const char *name : {"content_copy_rounded", "check_rounded", "open_in_new_rounded"})
        EXPECT_TRUE(icons::has(QString::fromLatin1(name))) << name;
}

} // namespace

} // namespace donation_screen_test
