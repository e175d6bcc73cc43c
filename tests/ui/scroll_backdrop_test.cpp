// Screens hosted by the main window, whose own fill is black, show what is painted under their
// scroll areas: QScrollArea::setWidget turns the content's fill on, and the content would inherit
// the window's black.

#include "ui/components/clear_scroll.h"
#include "ui/components/painted_box.h"
#include "ui/design/app_palette.h"
#include "ui/design/hub.h"
#include "ui/sheets/sheet_parts.h"
#include "ui/shell/main_window.h"
#include "ui/shell/more_tab.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollArea>
#include <QVBoxLayout>

#include <functional>

namespace scroll_backdrop_test {

namespace {

constexpr QSize kWindow(600, 500);

// A plain column 300 px tall, painting nothing.
QWidget *column()
{
    auto *content = new QWidget;
    content->setMinimumHeight(300);
    return content;
}

// A page-coloured backdrop holding the scroll area.
QWidget *backdrop(QScrollArea *scroll)
{
    auto *page = new PaintedBox([] { return Hub::bg(); }, 0);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
    return page;
}

// The colour at a point of the main window hosting the content.
QColor shownAt(QWidget *content, QPoint at)
{
    MainWindow window;
    window.setContent(content);
    window.resize(kWindow);
    window.show();
    QApplication::processEvents();
    return window.grab().toImage().pixelColor(at);
}

class ScrollBackdropTest : public ::testing::Test {
protected:
    void TearDown() override { AppPalette::setPaintOverride(nullptr); }
};

} // namespace

TEST_F(ScrollBackdropTest, APlainScrollAreaUnderTheMainWindowPaintsTheWindowsBlackOverItsBackdrop)
{
    // Why the app's scroll areas go through clear_scroll: Qt fills the content here.
    AppPalette::setPaintOverride(&AppPalette::light());
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->viewport()->setAutoFillBackground(false);
    QWidget *content = column();
    content->setAutoFillBackground(false);
    scroll->setWidget(content);
    EXPECT_EQ(shownAt(backdrop(scroll), {40, 40}), QColor(Qt::black));
}

TEST_F(ScrollBackdropTest, TheAppsScrollAreasShowThePageColourUnderThem)
{
    struct Case {
        const char *name;
        std::function<QWidget *()> build;
        QPoint at;
    };
    const std::vector<Case> cases{
        {"clear_scroll",
         [] {
             QScrollArea *scroll = clear_scroll::area();
             clear_scroll::setContent(scroll, column());
             return backdrop(scroll);
         },
         {40, 40}},
        {"sheet body", [] { return backdrop(sheet_parts::scrollBody(column())); }, {40, 40}},
        // The More tab paints the page colour itself; its sections leave the window's corner free.
        {"More tab", [] { return new MoreTab(MoreTab::Actions{}); }, {2, kWindow.height() - 3}},
    };
    for (const AppPalette *palette : {&AppPalette::light(), &AppPalette::dark()}) {
        AppPalette::setPaintOverride(palette);
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (palette == &AppPalette::light() ? " light" : " dark"));
            const QColor shown = shownAt(c.build(), c.at);
            EXPECT_EQ(shown, Hub::bg()) << shown.name().toStdString();
        }
    }
}

} // namespace scroll_backdrop_test
