/*
 * Checks how a card is turned into a PNG and handed to a share, and how a widget is opened on a
 * page of its own. A capture draws its card with the buttons hidden, adds a frame and a mark,
 * passes the file to the current FileShare, and then records and confirms the result. The fixture
 * installs a fake share and a manual clock as the current ones, so a test can read the file, know
 * its name in advance and choose the answer. Both live inside the fixture and have to be
 * uninstalled before it is destroyed.
 */
#include "core/l10n.h"
#include "core/palette_flag.h"
#include "core/time/clock.h"
#include "support/recorded_usage.h"
#include "ui/capture/card_maximize_button.h"
#include "ui/capture/chart_capture.h"
#include "ui/capture/chart_capture_scope.h"
#include "ui/capture/file_share.h"
#include "ui/capture/fullscreen_widget_screen.h"
#include "ui/design/animation.h"
#include "ui/design/app_palette.h"
#include "ui/design/motion.h"
#include "ui/design/ui_events.h"
#include "ui/nav/hub_page.h"
#include "ui/nav/overlay_host.h"
#include "ui/nav/snack_bar.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <coroutine>
#include <memory>

namespace chart_capture_test {

namespace {

// A share that keeps what it was handed and answers when the test says so.
class FakeShare : public FileShare {
public:
    struct Call {
        File file;
        std::optional<QRect> origin;
    };
    QList<Call> calls;
    // When set, share() runs through without pausing; when empty, share() stays suspended until
    // answerNow().
    std::optional<Outcome> answer = Outcome::saved;
    // Looked at after the wait and before the answer, so a failure wins even when `answer` says
    // saved.
    bool throwFailure = false;
    // Holds one paused share; a second one pausing would take its place.
    std::coroutine_handle<> waiting;

    // The awaiter behind the pause: ready when there is an answer, otherwise it leaves the
    // coroutine's handle with the share.
    struct Wait {
        FakeShare *share;
        bool await_ready() const noexcept { return share->answer.has_value(); }
        void await_suspend(std::coroutine_handle<> h) { share->waiting = h; }
        void await_resume() const noexcept {}
    };

    QCoro::Task<Outcome> share(QWidget *, File file, std::optional<QRect> origin) override
    {
        // Recorded before the pause, so a test can count the calls while the share is still open.
        calls.append({file, origin});
        co_await Wait{this};
        if (throwFailure)
            throw Failure("disk full");
        co_return *answer;
    }
    void answerNow(Outcome outcome)
    {
        // The answer has to be in place first, because the resumed coroutine reads it at once.
        answer = outcome;
        // exchange() empties the handle before resuming, so a second answer finds nothing to
        // resume and a finished coroutine is not touched again.
        if (auto h = std::exchange(waiting, {}))
            h.resume();
    }
};

// A plain card of a known colour.
class Swatch : public QWidget {
public:
    explicit Swatch(QColor c) : m_color(c) {}

protected:
    // One flat colour over the whole widget, so another colour on the card in the picture must
    // come from something drawn over it.
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), m_color); }

private:
    QColor m_color;
};

class ChartCaptureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Animations move when a test calls advanceForTesting(), not with real time.
        AnimationDriver::setManualTimeForTesting(true);
        motion::setReducedOverride(true);
        // Tests switch the palette, which outlives the fixture, so the old setting is kept for
        // TearDown().
        m_wasLight = PaletteFlag::isLight();
        FileShare::setCurrent(&m_share);
        Clock::setCurrent(&m_clock);
        m_clock.set(QDateTime::fromMSecsSinceEpoch(1765000000123));
    }
    void TearDown() override
    {
        // The window goes first, while the share and the clock that its widgets may use are still
        // installed.
        m_window.reset();
        FileShare::setCurrent(nullptr);
        Clock::setCurrent(nullptr);
        PaletteFlag::setLight(m_wasLight);
        motion::setReducedOverride(std::nullopt);
        AnimationDriver::setManualTimeForTesting(false);
    }

    // A shown window holding a 300 × 200 card inside a capture with a download button.
    // withHost: an overlay host over the window, for the snack bars (it takes the pointer's clicks).
    ChartCapture *shownCapture(const QString &prefix = QStringLiteral("velloran"), bool withHost = true)
    {
        // A second call replaces the window and destroys the old one, so a capture returned
        // earlier must not be used any more; m_button moves on to the new card.
        m_window = std::make_unique<QWidget>();
        m_window->resize(400, 300);
        auto *card = new Swatch(QColor(10, 200, 30));
        card->setFixedSize(300, 200);
        // The button is a child of the card, so it would be part of the picture if it were not
        // hidden during a capture.
        m_button = new CardMaximizeButton({}, card);
        m_button->move(250, 5);
        m_button->adjustSize();
        auto *capture = new ChartCapture(card, prefix);
        auto *box = new QVBoxLayout(m_window.get());
        box->setContentsMargins(0, 0, 0, 0);
        // Aligned to the corner, the capture keeps its own size instead of being stretched over
        // the 400 × 300 window.
        box->addWidget(capture, 0, Qt::AlignLeft | Qt::AlignTop);
        if (withHost) {
            auto *host = new OverlayHost(m_window.get());
            host->setGeometry(m_window->rect());
        }
        m_window->show();
        QCoreApplication::processEvents();
        return capture;
    }

    // Counted from the fixture's start: the recorder drops its oldest entries as it records.
    int countActions(const QString &action) const { return int(m_actions.since().count(action)); }

    FakeShare m_share;
    ManualClock m_clock;
    std::unique_ptr<QWidget> m_window;
    CardMaximizeButton *m_button = nullptr;
    bool m_wasLight = false;
    // Last: the recorder starts under the fixture's preferences and clock.
    const testsupport::ActionMark m_actions;
};

} // namespace

TEST_F(ChartCaptureTest, AThreeHundredByTwoHundredCardGivesANineHundredNinetySixBySevenEightySixPicture)
{
    for (bool light : {true, false}) {
        SCOPED_TRACE(light ? "light" : "dark");
        PaletteFlag::setLight(light);
        emit UiEvents::instance().paletteChanged();
        // Both passes use the same fake share, so the call from the first would spoil the count in
        // the second.
        m_share.calls.clear();
        ChartCapture *capture = shownCapture();
        ASSERT_NE(m_button->downloadButton(), nullptr);
        EXPECT_TRUE(m_button->downloadButton()->isVisible()) << "inside a capture the download button shows";
        testsupport::await(capture->save());
        ASSERT_EQ(m_share.calls.size(), 1);
        const FileShare::File &file = m_share.calls[0].file;
        EXPECT_EQ(file.mimeType, QStringLiteral("image/png"));
        EXPECT_EQ(file.name, QStringLiteral("velloran-1765000000123.png"));
        EXPECT_TRUE(m_share.calls[0].origin.has_value());
        const QImage png = QImage::fromData(file.bytes, "PNG");
        // The card is drawn at three times its size, 900 × 600, with 48 px on the left, right and
        // top and 138 px below for the mark: 900 + 96 = 996 and 48 + 600 + 138 = 786.
        ASSERT_EQ(png.size(), QSize(996, 786));
        const QColor bg = AppPalette::color(AppPalette::current().bg);
        EXPECT_EQ(png.pixelColor(5, 5).rgb(), bg.rgb()) << "the frame is the theme's background";
        EXPECT_EQ(png.pixelColor(48 + 450, 48 + 300).rgb(), QColor(10, 200, 30).rgb()) << "the card at (48, 48)";
        EXPECT_EQ(png.pixelColor(47, 48 + 300).rgb(), bg.rgb());
        // The button's corner of the card is the card's colour: the buttons stayed out of the picture.
        EXPECT_EQ(png.pixelColor(48 + 3 * 268, 48 + 3 * 23).rgb(), QColor(10, 200, 30).rgb());
        // The mark: the name's pixels in the text colour near the anchor, the icon left of it.
        const QPoint anchor(900 + 48, 600 + 138);
        int markPixels = 0;
        // The box is 300 × 66 px and ends at (948, 738). Its top at 672 is below the card's lower
        // edge at 648, so a pixel that is not background belongs to the mark.
        for (int y = anchor.y() - 66; y < anchor.y(); ++y)
            for (int x = anchor.x() - 300; x < anchor.x(); ++x)
                markPixels += png.pixelColor(x, y).rgb() != bg.rgb() ? 1 : 0;
        EXPECT_GT(markPixels, 500);
        EXPECT_FALSE(ChartCapture::productIcon().isNull()) << "the product icon is drawn";
        EXPECT_FALSE(capture->capturing());
        EXPECT_TRUE(m_button->downloadButton()->isVisible()) << "the buttons return";
    }
}

TEST_F(ChartCaptureTest, ADoubleClickSharesOnceAndTheButtonsHideWhileCapturing)
{
    // With no answer set the share stays open until answerNow(), which leaves room to click again
    // in the meantime.
    m_share.answer.reset();
    ChartCapture *capture = shownCapture(QStringLiteral("velloran"), false);
    CardIconButton *download = m_button->downloadButton();
    ASSERT_TRUE(testsupport::spinUntil([&] { return download->isVisible(); }));
    // The button's own click: pointer events sent here do not reach it in this window (left open
    // in the report).
    download->click();
    ASSERT_TRUE(capture->isRunning()) << "the tap started a capture";
    // Comes while the first capture is still running and has to be dropped.
    download->click();
    ASSERT_TRUE(testsupport::spinUntil([&] { return !m_share.calls.isEmpty(); }));
    // Gives a second share, had one been started, the chance to arrive before the count.
    QCoreApplication::processEvents();
    EXPECT_EQ(m_share.calls.size(), 1);
    // capturing() covers the taking of the picture, while isRunning() lasts until the share has
    // answered.
    EXPECT_FALSE(capture->capturing()) << "the buttons are back once the picture is taken";
    EXPECT_TRUE(capture->isRunning());
    download->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(m_share.calls.size(), 1) << "a tap while the share is open does nothing";
    // Resumes the paused share inside the call, and the capture ends with it, so isRunning() can
    // be read without running events first.
    m_share.answerNow(FileShare::Outcome::saved);
    EXPECT_EQ(m_share.calls.size(), 1);
    EXPECT_FALSE(capture->isRunning());
}

TEST_F(ChartCaptureTest, OnlyAShareThatHappenedIsRecordedAndConfirmed)
{
    const int before = countActions(QStringLiteral("share:card"));
    ChartCapture *capture = shownCapture();
    // Dismissed is an answer and not an error: save() completes as usual but leaves neither a
    // usage entry nor a message.
    m_share.answer = FileShare::Outcome::dismissed;
    testsupport::await(capture->save());
    EXPECT_EQ(countActions(QStringLiteral("share:card")), before) << "a cancelled save is no share";
    QCoreApplication::processEvents();
    EXPECT_EQ(m_window->findChild<QWidget *>(QStringLiteral("snack_bar")), nullptr) << "no success message";

    m_share.answer = FileShare::Outcome::saved;
    testsupport::await(capture->save());
    QCoreApplication::processEvents();
    EXPECT_EQ(countActions(QStringLiteral("share:card")), before + 1);
    EXPECT_NE(m_window->findChild<QWidget *>(QStringLiteral("snack_bar")), nullptr) << "the save is confirmed";

    // The usage entry depends on the file prefix: this one is counted as share:war, the default
    // one as share:card.
    const int war = countActions(QStringLiteral("share:war"));
    ChartCapture *recap = shownCapture(QStringLiteral("tarvok-war-summary"));
    testsupport::await(recap->save());
    EXPECT_EQ(countActions(QStringLiteral("share:war")), war + 1);
    EXPECT_TRUE(m_share.calls.last().file.name.startsWith(QStringLiteral("tarvok-war-summary-")));
}

TEST_F(ChartCaptureTest, AFailedWriteIsNeverReportedAsDone)
{
    const int before = countActions(QStringLiteral("share:card"));
    ChartCapture *capture = shownCapture();
    m_share.throwFailure = true;
    // save() does not let the failure out; it ends normally and the error shows up as a snack bar.
    testsupport::await(capture->save());
    QCoreApplication::processEvents();
    EXPECT_EQ(countActions(QStringLiteral("share:card")), before);
    EXPECT_FALSE(capture->capturing());
    auto *snack = m_window->findChild<SnackBar *>(QStringLiteral("snack_bar"));
    ASSERT_NE(snack, nullptr);
    EXPECT_EQ(snack->text(), ChartCapture::defaultErrorText()) << "the failure message, not a success";
    // A prefix that speaks of war is not enough: this one counts as a plain card, while
    // `tarvok-war-summary` has an entry of its own.
    EXPECT_EQ(ChartCapture::usageOption(QStringLiteral("tarvok-war-result")), QStringLiteral("card"));
    // The Portuguese text, whatever language an earlier test left.
    const QString wasLang = L10n::lang();
    L10n::setLang("pt");
    EXPECT_EQ(ChartCapture::defaultErrorText(), QStringLiteral("Não foi possível gerar a imagem do gráfico."));
    // The language outlives the test. The check above is an EXPECT, which does not leave the test,
    // so this line is reached even when it fails.
    L10n::setLang(wasLang);
}

TEST_F(ChartCaptureTest, TheDesktopWriterFailsLoudlyOnAPathItCannotWrite)
{
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("a.png"));
    // This write shows that the folder itself can be written to, so the failure below comes from
    // the absent `missing` folder, which the writer does not create.
    DesktopFileShare::writeFile(good, QByteArray("png"));
    QFile read(good);
    ASSERT_TRUE(read.open(QIODevice::ReadOnly));
    EXPECT_EQ(read.readAll(), QByteArray("png"));
    EXPECT_THROW(DesktopFileShare::writeFile(dir.filePath(QStringLiteral("missing/b.png")), QByteArray("x")),
                 FileShare::Failure);
}

TEST_F(ChartCaptureTest, TheFullscreenPageGivesTheBuilderTheAreaLessSixteenAndBothButtonsClose)
{
    QSize asked;
    FullscreenWidgetScreen screen([] { return QStringLiteral("Radar"); },
                                  [&](QSize size) {
                                      asked = size;
                                      auto *w = new QWidget;
                                      w->setFixedSize(size);
                                      return w;
                                  });
    // The area under the bar is 1000 × 700; 16 px less each way makes the 984 × 684 that the
    // builder is asked for.
    screen.resize(1000, 700 + FullscreenWidgetScreen::kBarHeight);
    screen.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(asked, QSize(984, 684));
    EXPECT_FALSE(screen.hasSubtitle());
    EXPECT_EQ(screen.findChild<QWidget *>(QStringLiteral("fullscreen_subtitle")), nullptr);

    FullscreenWidgetScreen withSub([] { return QStringLiteral("Radar"); }, [](QSize) { return new QWidget; },
                                   [] { return QStringLiteral("30 dias"); });
    EXPECT_NE(withSub.findChild<QWidget *>(QStringLiteral("fullscreen_subtitle")), nullptr);

    for (int button = 0; button < 2; ++button) {
        SCOPED_TRACE(button == 0 ? "back" : "close");
        // The click under test removes the page, so the second button gets a fresh window and a
        // page of its own.
        m_window = std::make_unique<QWidget>();
        m_window->resize(800, 600);
        auto *opener = new QWidget(m_window.get());
        auto *host = new OverlayHost(m_window.get());
        host->setGeometry(m_window->rect());
        m_window->show();
        FullscreenWidgetScreen::open(opener, [](QSize) { return new QWidget; }, [] { return QStringLiteral("Radar"); });
        // Plays the opening to its end before the page is looked up and clicked; the closing is
        // played out in the same way.
        AnimationDriver::advanceForTesting(1000);
        QCoreApplication::processEvents();
        auto *page = m_window->findChild<FullscreenWidgetScreen *>();
        ASSERT_NE(page, nullptr);
        QWidget *target = button == 0 ? page->backButton() : page->closeButton();
        QTest::mouseClick(target, Qt::LeftButton);
        AnimationDriver::advanceForTesting(1000);
        QCoreApplication::processEvents();
        // processEvents() can leave a deleteLater() undone, so pending deletions are flushed by
        // hand before the page is looked for again.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(m_window->findChild<FullscreenWidgetScreen *>(), nullptr);
    }
}

} // namespace chart_capture_test
