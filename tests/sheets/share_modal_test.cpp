/*
 * Checks the share sheet from its texts to its pixels: the link, subject and message for each kind
 * of profile, the copying and its timed confirmations, and the QR picture. Some tests build the
 * state or the sheet directly, without a window; the others open it in an overlay window, through
 * openSheet() or through ShareService. A task started by openSheet() is kept in the fixture, and
 * the tear-down closes a sheet that is still open so that this task can finish. The language and
 * the service's sheet opener outlive a test, so the tear-down resets both.
 */
#include "core/app_config.h"
#include "core/l10n.h"
#include "core/time/clock.h"
#include "services/links/share_service.h"
#include "services/share_modal_state.h"
#include "support/await_task.h"
#include "support/overlay_window.h"
#include "support/recorded_usage.h"
#include "ui/design/icons.h"
#include "ui/nav/hub_sheet.h"
#include "ui/sheets/share_modal.h"
#include "ui/widgets/glyph_icon.h"
#include "ui/widgets/qr_code.h"
#include "ui/widgets/text_label.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <qrencode.h>

namespace share_modal_test {

namespace {

// The first field is the clan flag, fixed to true here; player cases build their fields
// themselves. The tag keeps its "#", which the link later drops.
ShareModalState::Fields clanFields(const char *name = "Os Lobos", const char *tag = "#2PP0", bool league = false)
{
    return {true, league, QString::fromUtf8(name), QString::fromUtf8(tag)};
}

class ShareModalTest : public ::testing::Test, public testsupport::OverlayWindow {
protected:
    // With a known text at the start, a link found on the clipboard later must have been put there
    // during the test.
    void SetUp() override { QGuiApplication::clipboard()->setText(QStringLiteral("before")); }
    void TearDown() override
    {
        // A sheet left open is closed so that its opener completes.
        if (m_task && !m_task->isReady()) {
            // The window is still alive at this point, because the fixture's members and bases are
            // destroyed only after TearDown() returns.
            if (auto *sheet = window->findChild<ShareModal *>())
                closeHubSheet(sheet);
            EXPECT_TRUE(QTest::qWaitFor([&] { return m_task->isReady(); }));
        }
        L10n::setLang(QStringLiteral("pt"));
        // One test registers ShareModal::show as the opener. Clearing it keeps that from reaching
        // tests that run later.
        ShareService::setSheetOpener({});
    }

    // Opens the sheet through the opener in a window of that width and returns it once built.
    ShareModal *openSheet(ShareModalState::Fields f, int width = 800)
    {
        showWindow({width, 900});
        m_task.emplace(ShareModal::show(content, f.isClan, f.league, f.name, f.tag));
        ShareModal *sheet = nullptr;
        // As the function returns a value, a timeout is only recorded as a failure. The second
        // wait then sees the null pointer, and the caller receives null.
        EXPECT_TRUE(QTest::qWaitFor([&] { return (sheet = window->findChild<ShareModal *>()) != nullptr; }));
        EXPECT_TRUE(QTest::qWaitFor([&] { return sheet && layerSettled(sheet); }));
        return sheet;
    }

    static QString labelText(QWidget *root, const char *name)
    {
        auto *label = root->findChild<TextLabel *>(QString::fromLatin1(name));
        // A missing label gives a text that matches no expected title or name, so the comparison
        // fails readably and no null pointer is dereferenced.
        return label ? label->text() : QStringLiteral("<none>");
    }

    // The texts shown in a button, in layout order.
    static QStringList buttonTexts(QWidget *button)
    {
        // The icon names come before the label texts, whatever their positions on the screen: a
        // confirmed link button gives "check_rounded", then "Copied".
        QStringList out;
        for (auto *icon : button->findChildren<GlyphIcon *>())
            out << icon->name();
        for (auto *label : button->findChildren<TextLabel *>())
            out << label->text();
        return out;
    }

    // Stays empty in tests that do not call openSheet(), which is why TearDown() tests it before
    // use.
    std::optional<QCoro::Task<void>> m_task;
};

TEST_F(ShareModalTest, SubjectAndMessageFollowTheKindTheLeagueFlagAndTheLanguage)
{
    const QString site = AppConfig::siteUrl();
    // Each row holds only what differs between kinds and languages. The link is built in the loop,
    // since it follows from the flags and the language code.
    const struct {
        const char *lang;
        bool isClan;
        bool league;
        const char *subject;
        const char *text; // before the line break and the link
        const char *title;
    } cases[] = {
        {"pt", true, false, "Estatísticas do Clã Os Lobos (#2PP0) - Velloran",
         "Confira as estatísticas de guerra e o histórico do clã Os Lobos (#2PP0) no Velloran:", "Compartilhar Clã"},
        {"en", true, false, "Clan Stats for Os Lobos (#2PP0) - Velloran",
         "Check out war stats and history for clan Os Lobos (#2PP0) on Velloran:", "Share Clan"},
        {"es", true, false, "Estadísticas del Clan Os Lobos (#2PP0) - Velloran",
         "Consulta las estadísticas de guerra e historial del clan Os Lobos (#2PP0) en Velloran:", "Compartir Clan"},
        {"pt", false, false, "Desempenho de Os Lobos (#2PP0) - Velloran",
         "Confira o desempenho de guerra do jogador Os Lobos (#2PP0) no Velloran:", "Compartilhar Jogador"},
        {"en", false, false, "Performance of Os Lobos (#2PP0) - Velloran",
         "Check out the war performance of player Os Lobos (#2PP0) on Velloran:", "Share Player"},
        {"es", false, false, "Rendimiento de Os Lobos (#2PP0) - Velloran",
         "Consulta el rendimiento de guerra del jugador Os Lobos (#2PP0) en Velloran:", "Compartir Jugador"},
        // League shares keep the profile's title and subject and take the league sentence.
        {"en", true, true, "Clan Stats for Os Lobos (#2PP0) - Velloran",
         "Check out the Clan War League of Os Lobos (#2PP0) on Velloran:", "Share Clan"},
        {"es", false, true, "Rendimiento de Os Lobos (#2PP0) - Velloran",
         "Consulta las batallas competitivas de Os Lobos (#2PP0) en Velloran:", "Compartir Jugador"},
    };
    for (const auto &c : cases) {
        // The rows share the same expectations, so a failure needs this trace to tell which row it
        // belongs to.
        SCOPED_TRACE(std::string(c.lang) + (c.isClan ? " clan" : " player") + (c.league ? " league" : ""));
        // Set before the state and the sheet are built, because the link, the texts and the title
        // all depend on the language.
        L10n::setLang(QString::fromLatin1(c.lang));
        ShareModalState state({c.isClan, c.league, QStringLiteral("Os Lobos"), QStringLiteral("#2PP0")});
        // For the English league clan this gives the site followed by
        // "/link/?clan=2PP0&screen=league&lang=en". The tag goes in without its "#", which would
        // start the fragment of a URL and cut off the rest of the query.
        const QString link = site + QStringLiteral("/link/?") +
                             (c.isClan ? QStringLiteral("clan") : QStringLiteral("player")) +
                             QStringLiteral("=2PP0") + (c.league ? QStringLiteral("&screen=league") : QString()) +
                             QStringLiteral("&lang=") + QString::fromLatin1(c.lang);
        EXPECT_EQ(state.url(), link);
        EXPECT_EQ(state.subject(), QString::fromUtf8(c.subject));
        EXPECT_EQ(state.shareText(), QString::fromUtf8(c.text) + QLatin1Char('\n') + link);
        // The title can be read from a sheet that was never shown, since findChild() searches the
        // object tree and needs no window.
        ShareModal sheet(state.fields());
        EXPECT_EQ(labelText(&sheet, "share_title"), QString::fromUtf8(c.title));
    }
}

TEST_F(ShareModalTest, OpeningThroughTheShareServiceCopiesTheLinkAndTheButtonsConfirm)
{
    // The confirmations last seconds; a slow machine must not see them run out mid-test.
    ManualClock clock;
    // This scheduler is never advanced in the test, so a confirmation stays until the sheet
    // closes.
    ManualScheduler scheduler(clock);
    ScopedSchedulerOverride scopedScheduler(scheduler);
    L10n::setLang(QStringLiteral("en"));
    // Must be registered before share() is called, as the service reaches the sheet through this
    // opener.
    ShareService::setSheetOpener(&ShareModal::show);
    const testsupport::ActionMark before;
    showWindow({800, 900});
    // The task is local and not in m_task, so TearDown() does not handle this sheet. The test
    // closes it itself at the end.
    auto task = ShareService::share(QPointer<QObject>(content), true, QStringLiteral("Os Lobos"),
                                    QStringLiteral("#2PP0"), true);
    ShareModal *sheet = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (sheet = window->findChild<ShareModal *>()) != nullptr; }));
    // The league flag passed as the last argument is what gives "share:cwl".
    EXPECT_EQ(before.since(), QStringList{QStringLiteral("share:cwl")});
    EXPECT_EQ(QGuiApplication::clipboard()->text(), sheet->state()->url());
    EXPECT_EQ(sheet->linkField()->text(), sheet->state()->url());
    EXPECT_TRUE(sheet->linkField()->isReadOnly());
    EXPECT_EQ(labelText(sheet, "share_display_name"), QStringLiteral("Os Lobos (#2PP0)"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return layerSettled(sheet); }));
    auto *badge = sheet->findChild<QWidget *>(QStringLiteral("share_link_badge"));
    ASSERT_NE(badge, nullptr);
    // Opening the sheet has already copied the link, so the badge and the link button confirm it
    // without a click.
    EXPECT_TRUE(badge->isVisible());
    auto *copyLink = sheet->findChild<QWidget *>(QStringLiteral("share_copy_link"));
    EXPECT_EQ(buttonTexts(copyLink), (QStringList{QStringLiteral("check_rounded"), QStringLiteral("Copied")}));

    auto *copyText = sheet->findChild<QWidget *>(QStringLiteral("share_copy_text"));
    // The text button has its own confirmation: copying the link on opening leaves it in its
    // normal look.
    EXPECT_EQ(buttonTexts(copyText),
              (QStringList{QStringLiteral("content_copy_rounded"), QStringLiteral("Copy Text")}));
    QTest::mouseClick(copyText, Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), sheet->state()->shareText());
    EXPECT_EQ(buttonTexts(copyText), (QStringList{QStringLiteral("check_rounded"), QStringLiteral("Copied!")}));

    // With room enough the sheet is as tall as its content: nothing to scroll.
    auto *body = sheet->findChild<QScrollArea *>(QStringLiteral("share_body"));
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->verticalScrollBar()->maximum(), 0);

    // Every icon the sheet names is in the icon font.
    for (auto *icon : sheet->findChildren<GlyphIcon *>())
        EXPECT_TRUE(icons::has(icon->name())) << icon->name().toStdString();

    QTest::mouseClick(sheet->findChild<QWidget *>(QStringLiteral("share_close")), Qt::LeftButton);
    // The opener's task and the widget's removal are awaited separately, since one may be finished
    // before the other.
    EXPECT_TRUE(QTest::qWaitFor([&] { return task.isReady(); }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->findChild<ShareModal *>() == nullptr; }));
}

TEST_F(ShareModalTest, TheLinkCopyButtonSwapsToCopiedAndBackAfterTwoSeconds)
{
    ManualClock clock;
    ManualScheduler scheduler(clock);
    ScopedSchedulerOverride scopedScheduler(scheduler);
    L10n::setLang(QStringLiteral("es"));
    ShareModal *sheet = openSheet(clanFields(), 420);
    ASSERT_NE(sheet, nullptr);
    // Opening copies the link and starts a confirmation of its own. It has to run out first, or
    // the button would already read as copied before the click.
    scheduler.advance(3000); // the opening's flag ends
    auto *copyLink = sheet->findChild<QWidget *>(QStringLiteral("share_copy_link"));
    auto *badge = sheet->findChild<QWidget *>(QStringLiteral("share_link_badge"));
    EXPECT_EQ(buttonTexts(copyLink), (QStringList{QStringLiteral("content_copy_rounded"), QStringLiteral("Copiar")}));
    EXPECT_FALSE(badge->isVisible());
    // The clipboard still holds the link from the opening. Without another text here, the check
    // after the click would pass even if the click copied nothing.
    QGuiApplication::clipboard()->setText(QStringLiteral("other"));
    QTest::mouseClick(copyLink, Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), sheet->state()->url());
    EXPECT_EQ(buttonTexts(copyLink), (QStringList{QStringLiteral("check_rounded"), QStringLiteral("Copiado")}));
    EXPECT_TRUE(badge->isVisible());
    // Exactly the length of the click's confirmation; the badge and the button label both return
    // on the same tick.
    scheduler.advance(2000);
    EXPECT_FALSE(badge->isVisible());
    EXPECT_EQ(buttonTexts(copyLink), (QStringList{QStringLiteral("content_copy_rounded"), QStringLiteral("Copiar")}));
    // The sheet stays within 88 % of the window.
    EXPECT_LE(sheet->height(), int(900 * ShareModal::kMaxHeightShare));
}

// Reads the picture back module by module: the QR view must show exactly libqrencode's matrix of
// the link, with a white quiet zone of four modules.
TEST_F(ShareModalTest, TheQrPictureHoldsTheModulesOfTheLink)
{
    L10n::setLang(QStringLiteral("en"));
    // The league link carries an extra query part, so the two rounds encode links of different
    // length.
    for (bool league : {false, true}) {
        ShareModal sheet(clanFields("Os Lobos", "#2PP0", league));
        const QByteArray link = sheet.state()->url().toUtf8();
        // Version 0 lets libqrencode choose the smallest symbol that fits. The level must match
        // the view's, or the two matrices would differ even for the same link. The returned code
        // belongs to the caller and is released at the end of the round.
        QRcode *code = QRcode_encodeData(int(link.size()), reinterpret_cast<const unsigned char *>(link.constData()),
                                         0, QR_ECLEVEL_M);
        ASSERT_NE(code, nullptr);
        QrImage *qr = sheet.qrImage();
        ASSERT_FALSE(qr->showsPlaceholder());
        EXPECT_EQ(qr->size(), QSize(ShareModal::kQrSide, ShareModal::kQrSide));
        const QImage picture = qr->grab().toImage();
        const int n = code->width;
        // Whole pixels per module, counting the quiet zone on both sides. If the side were 200 and
        // the matrix 37 wide, 200 / (37 + 8) would give 4.
        const int unit = ShareModal::kQrSide / (n + 2 * QrImage::kMarginModules);
        ASSERT_GE(unit, 2);
        // The pixels left over by the division are split between both sides, then the quiet zone
        // is skipped. In the same example that is (200 - 180) / 2 + 16 = 26, the left and top edge
        // of module 0.
        const int origin =
            (ShareModal::kQrSide - unit * (n + 2 * QrImage::kMarginModules)) / 2 + QrImage::kMarginModules * unit;
        int mismatches = 0;
        // Starts in the margin and ends past the matrix, so the quiet zone is compared too and
        // must be light everywhere.
        for (int y = -QrImage::kMarginModules; y < n + QrImage::kMarginModules; ++y) {
            for (int x = -QrImage::kMarginModules; x < n + QrImage::kMarginModules; ++x) {
                const bool inside = x >= 0 && y >= 0 && x < n && y < n;
                // libqrencode stores one byte per module, row by row, with the colour in the
                // lowest bit. The test for inside comes first and keeps margin positions from
                // indexing the array.
                const bool dark = inside && (code->data[y * n + x] & 1);
                // Takes the middle of the module, away from its edges. These are picture pixels,
                // which match the view's units at a device pixel ratio of 1.
                const QColor c = picture.pixelColor(origin + x * unit + unit / 2, origin + y * unit + unit / 2);
                if ((c.lightness() < 128) != dark)
                    ++mismatches;
            }
        }
        EXPECT_EQ(mismatches, 0);
        QRcode_free(code);
    }
    EXPECT_TRUE(QrMatrix::encode(QString()).isNull());
    // Lower-case letters need byte mode, where even the largest QR symbol holds fewer than 3000
    // characters, so 8000 cannot be encoded.
    EXPECT_TRUE(QrMatrix::encode(QString(8000, QLatin1Char('x'))).isNull());
}

} // namespace

} // namespace share_modal_test
