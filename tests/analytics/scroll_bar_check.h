#pragma once

// Checks that a page's scroll bar is the design system's, whatever style the test program runs
// with: the thin bar of AppScrollBarStyle, and no track of its own over the page below its thumb.

#include "ui/design/app_palette.h"
#include "ui/design/hub.h"
#include "ui/design/scroll_bar_style.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QWidget>

#include <cstdlib>

namespace scroll_bar_check {

// The dark theme for the scope's length.
struct ScopedDarkTheme {
    ScopedDarkTheme() { AppPalette::setPaintOverride(&AppPalette::dark()); }
    ~ScopedDarkTheme() { AppPalette::setPaintOverride(nullptr); }
    ScopedDarkTheme(const ScopedDarkTheme &) = delete;
    ScopedDarkTheme &operator=(const ScopedDarkTheme &) = delete;
};

inline bool near(const QColor &a, const QColor &b, int tolerance = 6)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// page: the shown page whose picture is taken; bar: its vertical bar, scrolled to the top.
inline void expectDesignBar(QWidget &page, QScrollBar &bar)
{
    EXPECT_NE(dynamic_cast<const AppScrollBarStyle *>(bar.style()), nullptr) << "the bar takes the design's style";
    ASSERT_TRUE(bar.isVisible()) << "the page is taller than its window";
    EXPECT_EQ(bar.width(), ScrollBarStyle::standard().extent);
    QStyleOptionSlider option;
    option.initFrom(&bar);
    option.orientation = Qt::Vertical;
    option.minimum = bar.minimum();
    option.maximum = bar.maximum();
    option.pageStep = bar.pageStep();
    option.sliderPosition = bar.sliderPosition();
    option.rect = bar.rect();
    const QRect thumb = bar.style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, &bar);
    ASSERT_LT(thumb.bottom() + 4, bar.height()) << "room below the thumb";
    const QImage shot = page.grab().toImage();
    const qreal dpr = shot.devicePixelRatio();
    const QPoint origin = bar.mapTo(&page, QPoint());
    const int x = int((origin.x() + bar.width() / 2.0) * dpr);
    const int below = int((origin.y() + (thumb.bottom() + bar.height()) / 2.0) * dpr);
    const int inThumb = int((origin.y() + thumb.center().y()) * dpr);
    EXPECT_TRUE(near(shot.pixelColor(x, below), Hub::bg())) << "no light track over the dark page";
    EXPECT_FALSE(near(shot.pixelColor(x, inThumb), Hub::bg(), 2)) << "the thumb shows";
}

} // namespace scroll_bar_check
