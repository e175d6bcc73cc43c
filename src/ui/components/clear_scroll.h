#pragma once

// Scroll areas that paint nothing of their own, so that what lies under them shows through.
// QScrollArea::setWidget turns the content's fill on, and the colour it would fill with is the one
// the content inherits: under the main window that is its black. setContent keeps the fill off.

class QScrollArea;
class QWidget;

namespace clear_scroll {

// A frameless area that resizes its content to its width, with a transparent viewport and no
// horizontal scroll bar.
QScrollArea *area(QWidget *parent = nullptr);
// A frameless, transparent row that scrolls sideways only, its content at its own width: no Tab
// stop of its own, and an up or down wheel goes on to the page around it.
QScrollArea *sideways(QWidget *parent = nullptr);
// Makes an area (of a subclass) such a row.
void makeSideways(QScrollArea *area);
// Makes content the area's widget and keeps it transparent.
void setContent(QScrollArea *area, QWidget *content);
// A clear area as tall as its content wants at the width it is given, up to maxHeight, so that a
// sheet opens showing all of its content when the window has room for it (a plain scroll area asks
// for a fixed few hundred pixels whatever its content).
QScrollArea *fitted(int maxHeight, QWidget *parent = nullptr);

} // namespace clear_scroll
