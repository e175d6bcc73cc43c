#pragma once

// Window-size rules shared by every screen: the short-landscape arrangement, the number of content
// columns and the widest a centred content column may grow. Also the two small helpers the custom
// layouts use to measure and place their children.

#include <QRect>
#include <QRectF>
#include <QSizeF>

class QLayoutItem;
class QWidget;

namespace AppLayout {

// Horizontal padding kept inside a limited content column, on each side.
inline constexpr int kLimitPadding = 20;

// True when the width is greater than the height and the height is below 520.
bool shortLandscape(QSizeF size);
// shortLandscape of the widget's top-level window; false without a widget.
bool shortLandscapeOf(const QWidget *widget);

// 1 below 600 on the shorter side or in width; else the 300-px columns with 16-px gaps that fit between
// two 20-px margins, at most 3 in landscape and 2 in portrait, at least 1.
int columnsFor(QSizeF size);
// columnsFor of the widget's top-level window; 1 without a widget.
int columnsOf(const QWidget *widget);

// 640 for one column, 1040 for two, 1440 for any other count (three or more, zero or below).
int limitWidth(int columns);
// The child's rectangle inside area: the limited column centred horizontally, less the padding on
// both sides (never negative), over the full height of area.
QRectF limitRect(int columns, const QRectF &area);
// A container that shows child placed by limitRect. The container owns the child.
QWidget *limit(int columns, QWidget *child, QWidget *parent = nullptr);

// The height an item wants at the given width: its height-for-width when it has one, else its size hint's.
int itemHeightForWidth(const QLayoutItem *item, int width);
// Rounds the edges, not the size, so that neighbouring rectangles never overlap or leave a gap.
QRect pixelRect(const QRectF &rect);

} // namespace AppLayout
