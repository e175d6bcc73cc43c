/*
 * Replaces the geometry and painting of scroll bars and leaves other controls to the base style.
 * pixelMetric gives the bar's thickness and shortest thumb, subControlRect divides its length into
 * thumb and page areas, and drawComplexControl paints the rectangle subControlRect returns, so the
 * visible thumb and the one the mouse grabs stay in step. Sizes and alphas come from m_st, a
 * reference whose target must outlive the style.
 */
#include "ui/design/scroll_bar_style.h"

#include "ui/design/hub.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QScrollBar>

#include <algorithm>
#include <QPainter>
#include <QStyleOptionSlider>

AppScrollBarStyle::AppScrollBarStyle(const ScrollBarStyle &st) : m_st(st) {}

void AppScrollBarStyle::install()
{
    if (dynamic_cast<AppScrollBarStyle *>(QApplication::style()))
        return;
    // The proxy wraps the application's current style and takes ownership of nothing else.
    QApplication::setStyle(new AppScrollBarStyle);
}

void AppScrollBarStyle::applyTo(QAbstractScrollArea &area)
{
    // Lives as long as the application: widgets do not own the style they are given.
    static AppScrollBarStyle *const shared = new AppScrollBarStyle;
    area.verticalScrollBar()->setStyle(shared);
    area.horizontalScrollBar()->setStyle(shared);
}

int AppScrollBarStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    switch (metric) {
    case PM_ScrollBarExtent:
        return m_st.extent;
    case PM_ScrollBarSliderMin:
        return m_st.thumbMin;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

int AppScrollBarStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                                 QStyleHintReturn *returnData) const
{
    switch (hint) {
    case SH_ScrollBar_ContextMenu:
        return 0;
    // A left click beside the thumb moves it there instead of scrolling by a page.
    case SH_ScrollBar_LeftClickAbsolutePosition:
        return 1;
    default:
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
}

QRect AppScrollBarStyle::subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl sub,
                                        const QWidget *widget) const
{
    const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
    if (control != CC_ScrollBar || !bar)
        return QProxyStyle::subControlRect(control, option, sub, widget);
    const QRect all = bar->rect;
    const bool horizontal = bar->orientation == Qt::Horizontal;
    const int length = horizontal ? all.width() : all.height();
    const int range = bar->maximum - bar->minimum;
    // The thumb takes the page's share of the whole content: length 200, range 900 and page 100
    // give 20, raised to thumbMin 32. The product is 64-bit because a long document would overflow
    // an int, and the inner min keeps clamp's lower bound from passing the upper one on a bar
    // shorter than thumbMin. Without a range the thumb fills the bar.
    const int thumb = range <= 0 ? length
                                 : std::clamp(int(qint64(length) * bar->pageStep / (range + bar->pageStep)),
                                              std::min(m_st.thumbMin, length), length);
    // The thumb travels over the length it leaves free: with 200 and 32, halfway is 84, leaving
    // page areas of 84 on both sides.
    const int start = QStyle::sliderPositionFromValue(bar->minimum, bar->maximum, bar->sliderPosition,
                                                      length - thumb, bar->upsideDown);
    const auto along = [&](int from, int size) {
        return horizontal ? QRect(all.left() + from, all.top(), size, all.height())
                          : QRect(all.left(), all.top() + from, all.width(), size);
    };
    switch (sub) {
    case SC_ScrollBarSlider:
        return along(start, thumb);
    case SC_ScrollBarSubPage:
        return along(0, start);
    case SC_ScrollBarAddPage:
        return along(start + thumb, length - start - thumb);
    case SC_ScrollBarGroove:
        return all;
    default:
        return {}; // no arrow buttons, no first/last buttons
    }
}

void AppScrollBarStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                                           QPainter *painter, const QWidget *widget) const
{
    const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
    if (control != CC_ScrollBar || !bar)
        return QProxyStyle::drawComplexControl(control, option, painter, widget);
    // With nothing to scroll the bar stays blank, though subControlRect still reports a
    // full-length thumb.
    if (bar->maximum <= bar->minimum)
        return;
    // Only the painting is inset: the default extent of 10 shows a 6-px thumb, while its
    // sub-control rectangle keeps the full thickness.
    const QRectF thumb = QRectF(subControlRect(control, option, SC_ScrollBarSlider, widget))
                             .adjusted(m_st.thumbInset, m_st.thumbInset, -m_st.thumbInset, -m_st.thumbInset);
    if (thumb.isEmpty())
        return;
    const bool active = (bar->state & State_MouseOver) || (bar->activeSubControls & SC_ScrollBarSlider);
    QColor c = Hub::textDim();
    c.setAlphaF(float(active ? m_st.thumbHoverAlpha : m_st.thumbAlpha));
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(c);
    // Half the shorter side gives round ends in either orientation.
    const qreal r = std::min(thumb.width(), thumb.height()) / 2;
    painter->drawRoundedRect(thumb, r, r);
    painter->restore();
}
