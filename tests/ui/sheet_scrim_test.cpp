// A modal sheet's scrim covers the whole window: the header, the tab, the bottom bar or the rail,
// and the notices column all dim under it.

#include "core/l10n.h"
#include "core/palette_flag.h"
#include "ui/accounts/account_sheet.h"
#include "ui/nav/hub_sheet.h"
#include "ui/shell/nav_bar.h"
#include "ui/shell/nav_rail.h"

#include "shell_fixture.h"

#include <QImage>
#include <QDir>

namespace sheet_scrim_test {

namespace {

using namespace shelltest;

class SheetScrimTest : public ShellFixture {
protected:
    QImage picture() const { return window->grab().toImage(); }

    // The colour at a point of a widget of the shell, in a picture of the window.
    static QColor at(const QImage &image, const QWidget *widget, QPoint local)
    {
        const QPoint p = widget->mapTo(widget->window(), local);
        return image.pixelColor(p * image.devicePixelRatio());
    }

    static int lightness(const QColor &c) { return c.lightness(); }
};

} // namespace

TEST_F(SheetScrimTest, TheAccountsSheetDimsTheBarTheRailAndTheNoticesToo)
{
    struct Case {
        const char *name;
        QSize size;
        bool rail;
    };
    const Case cases[] = {
        // From 600 px the sheet is a floating panel: the bar and the rail stay in sight beside it.
        {"bottom bar", {1000, 700}, false},
        {"rail", {1000, 480}, true},
    };
    // The light look: the dark bar is too near black for a scrim to show in its lightness.
    const bool wasLight = PaletteFlag::isLight();
    PaletteFlag::setLight(true);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        open(c.size.width(), c.size.height());
        QWidget *nav = c.rail ? static_cast<QWidget *>(shell->rail()) : static_cast<QWidget *>(shell->bar());
        ASSERT_TRUE(nav->isVisible());
        const QPoint navPoint(nav->width() / 2, nav->height() - 4);
        // Beside the floating panel, near the tab's corner.
        const QPoint tabPoint(12, shell->stack()->height() - 12);
        const QImage before = picture();

        state().openAccounts(true);
        advanceAnimations(600);
        settle();
        ASSERT_NE(host->findChild<AccountSheet *>(), nullptr);
        const QImage under = picture();
        const QString name = QStringLiteral("sheet-scrim-%1.png").arg(QString::fromLatin1(c.name).replace(u' ', u'-'));
        under.save(QDir::temp().filePath(name));

        // Everything under the scrim is darker than it was, the bar or rail as much as the tab.
        const int tabDrop = lightness(at(before, shell->stack(), tabPoint)) - lightness(at(under, shell->stack(), tabPoint));
        const int navDrop = lightness(at(before, nav, navPoint)) - lightness(at(under, nav, navPoint));
        EXPECT_GT(tabDrop, 10);
        EXPECT_GT(navDrop, 10);
        if (shell->notices()->isVisible() && shell->notices()->height() > 8) {
            const QPoint noticePoint(4, shell->notices()->height() / 2);
            EXPECT_GT(lightness(at(before, shell->notices(), noticePoint)) -
                          lightness(at(under, shell->notices(), noticePoint)),
                      10);
        }
        // The scrim is one layer over the window: it covers the window's whole rectangle.
        auto *layer = host->findChild<HubSheetLayer *>();
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->mapTo(window.get(), QPoint(0, 0)), QPoint(0, 0));
        EXPECT_EQ(layer->size(), window->size());

        window.reset();
        settle();
    }
    PaletteFlag::setLight(wasLight);
}

} // namespace sheet_scrim_test
