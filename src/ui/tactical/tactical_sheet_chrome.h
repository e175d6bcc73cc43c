#pragma once

// Pieces the two tactical sheets share: the hairline between their parts, the footer's bottom room,
// and the label input in its field box.

#include <QList>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>

class QLineEdit;

class QLayout;
class TextButton;
class TextLabel;

namespace tactical_sheet {

// The colour at the given opacity.
QColor tint(QColor color, qreal alpha);
// Takes every widget out of the layout and deletes it later (a tap inside one may be under way).
void clearLayout(QLayout *layout);
// A caption-style label (Hub::caption).
TextLabel *caption(std::function<QString()> text);

// The height a sheet asks for: its fixed parts and its scrolling body, at most share of the window.
QSize sheetHint(const QWidget *sheet, const QList<QWidget *> &fixedParts, const QWidget *body, qreal share);
// The top of a tactical sheet: the drag handle, then the icon (accent), the titles, the action and
// the close button in one row (no action when null).
QWidget *sheetTop(QWidget *sheet, const QString &icon, qreal iconSize, QWidget *titles, QWidget *action,
                  const QString &closeName);
// A flat accent button with an icon, for the header rows.
TextButton *headerAction(std::function<QString()> text, const QString &icon, const QString &objectName);
// Lays the sheet out: top, hairline, the body in a scroll, hairline, footer (the last two only with
// a footer).
void assemble(QWidget *sheet, QWidget *top, QWidget *body, QWidget *footer);
// A 1-px line in Hub::outline across the width.
QWidget *hairline();
// Whether a sheet opened over the context floats (window width from 600).
bool isFloating(const QWidget *context);
// The footer's bottom padding: 16 floating, else the larger of the bottom inset and 16, plus 12.
int footerBottom(const QWidget *context);
// A single-line input with a leading icon in a field box outlined in focusColor while focused; the
// hint follows the language and the look the palette. *box receives the box to place.
QLineEdit *labelInput(const QString &objectName, const QString &icon, std::function<QColor()> focusColor,
                      std::function<QString()> hint, QWidget **box);

} // namespace tactical_sheet
