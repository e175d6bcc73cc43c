// The application's scroll bar: thin, without arrow buttons or track, a rounded thumb in the
// theme's dim ink, the page showing through around it, in both themes.

#include "ui/design/app_palette.h"
#include "ui/design/hub.h"
#include "ui/design/scroll_bar_style.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTest>

namespace scroll_bar_style_test {

namespace {

class Page : public QWidget {
protected:
    // Painting from Hub::bg() on each paint makes the page follow the palette override, so the
    // samples below have a known colour behind the bar.
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), Hub::bg()); }
};

bool near(const QColor &a, const QColor &b, int tolerance = 6)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

} // namespace

TEST(ScrollBarStyleTest, APageColumnShowsTheThinThumbOverThePageInBothThemes)
{
    // QWidget::setStyle takes no ownership, so the style is declared before the pages and outlives
    // each bar that uses it.
    AppScrollBarStyle style;
    for (const AppPalette *palette : {&AppPalette::light(), &AppPalette::dark()}) {
        AppPalette::setPaintOverride(palette);
        Page page;
        page.resize(300, 400);
        auto *area = new QScrollArea(&page);
        area->setFrameShape(QFrame::NoFrame);
        area->viewport()->setAutoFillBackground(false);
        // The area must not fill its own background, or it would cover the page colour expected
        // under the bar.
        area->setAutoFillBackground(false);
        area->verticalScrollBar()->setStyle(&style);
        auto *column = new QWidget;
        column->setAutoFillBackground(false);
        // Four times the page's height: with a 400 px viewport the bar runs from 0 to 1200 with a
        // page step of 400, so the thumb takes 400 / 1600 of the bar, 100 px.
        column->setFixedSize(280, 1600);
        area->setWidget(column);
        area->setGeometry(page.rect());
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
        QScrollBar *bar = area->verticalScrollBar();
        ASSERT_TRUE(bar->isVisible());
        EXPECT_EQ(bar->width(), ScrollBarStyle::standard().extent);

        QStyleOptionSlider option;
        // QScrollBar::initStyleOption is protected, so the option is filled by hand with the
        // values the thumb's geometry depends on.
        option.initFrom(bar);
        option.orientation = Qt::Vertical;
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        option.pageStep = bar->pageStep();
        option.sliderPosition = bar->sliderPosition();
        option.rect = bar->rect();
        for (const QStyle::SubControl arrow : {QStyle::SC_ScrollBarAddLine, QStyle::SC_ScrollBarSubLine,
                                               QStyle::SC_ScrollBarFirst, QStyle::SC_ScrollBarLast})
            EXPECT_TRUE(style.subControlRect(QStyle::CC_ScrollBar, &option, arrow, bar).isEmpty());
        const QRect thumb = style.subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
        // At value 0 the thumb touches the top edge, which also shows that no arrow button takes
        // room above it.
        EXPECT_EQ(thumb.top(), 0);
        EXPECT_NEAR(thumb.height(), 400 * 400 / 1600, 2) << "the thumb is the visible share of the column";

        const QImage shot = page.grab().toImage();
        const QString dir = QDir::temp().filePath(QStringLiteral("velloran-design"));
        QDir().mkpath(dir);
        // The picture is only for looking at; no check depends on it being saved.
        shot.save(QDir(dir).filePath(QStringLiteral("scroll_bar_%1.png").arg(palette == &AppPalette::dark() ? "dark" : "light")));
        // The grabbed image is in device pixels while widget positions are logical, so each
        // sampled coordinate is multiplied by this ratio.
        const qreal dpr = shot.devicePixelRatio();
        const QPoint origin = bar->mapTo(&page, QPoint());
        const int x = int((origin.x() + bar->width() / 2.0) * dpr);
        // Below the thumb: the page, no track. In the thumb: the dim ink over the page.
        EXPECT_TRUE(near(shot.pixelColor(x, int((origin.y() + 300) * dpr)), Hub::bg())) << "no track over the page";
        const QColor inThumb = shot.pixelColor(x, int((origin.y() + thumb.center().y()) * dpr));
        EXPECT_FALSE(near(inThumb, Hub::bg(), 10)) << "the thumb shows";
        QColor ink = Hub::textDim();
        const qreal a = ScrollBarStyle::standard().thumbAlpha;
        // Plain source-over blending, channel by channel: ink times alpha plus page times the
        // rest.
        const QColor expected = QColor::fromRgbF(float(ink.redF() * a + Hub::bg().redF() * (1 - a)),
                                                 float(ink.greenF() * a + Hub::bg().greenF() * (1 - a)),
                                                 float(ink.blueF() * a + Hub::bg().blueF() * (1 - a)));
        EXPECT_TRUE(near(inThumb, expected, 8));
        // A press on the empty part jumps there.
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, 360));
        // A single page step would only reach 400, short of the 600 asked for here, so passing
        // takes a real jump.
        EXPECT_GT(bar->value(), bar->maximum() / 2);
    }
    // The override is shared by the whole process; left set, it would hide the theme flag from
    // later tests.
    AppPalette::setPaintOverride(nullptr);
}

} // namespace scroll_bar_style_test
