#pragma once

// Pieces of the tag picker sheets (the accounts sheet and the compare selector): the sheet's top bar
// over its scrolling body, the search field with the results column under it, and the rows and
// texts their results are built of.
//
//   [        handle        ]                       [×]   top bar
//   body column: the sheet's own head, then
//   [🔍 Search clan by name or #tag...            ⌫]    field and its length note, then `gap`
//   results column, then a stretch

#include "ui/sheets/sheet_parts.h"

#include <QMargins>
#include <QString>

#include <functional>

class QLayout;
class QScrollArea;
class QVBoxLayout;
class Tarvok3DButton;
class TextButton;

namespace picker_parts {

struct Skeleton {
    QVBoxLayout *column = nullptr;     // the sheet's own column
    QWidget *top = nullptr;            // the top bar, first in the column
    QScrollArea *scroll = nullptr;     // added under the top bar by addResults
    QWidget *body = nullptr;           // translucent, scrolled by `scroll`
    QVBoxLayout *bodyColumn = nullptr; // with bodyMargins and no spacing
};
// The sheet's column with the top bar (the handle centred, the close button named closeName) and
// the body whose column the owner fills; topMargin < 0 keeps the style's.
Skeleton skeleton(QWidget *sheet, QWidget *handle, const QString &closeName, int topMargin,
                  const QMargins &bodyMargins);

struct Results {
    sheet_parts::SearchField search;
    QWidget *results = nullptr; // named namePrefix + "_results"
    QVBoxLayout *resultsColumn = nullptr;
};
// Adds the search field and its note, `gap`, the results column and a stretch to the body column,
// then the scrolling body under the top bar.
Results addResults(Skeleton &skeleton, QWidget *owner, bool isClan, const QString &namePrefix, int gap,
                   std::function<void(const QString &)> onQuery);

// Takes every item out of the column; widgets leave the tree at once and are deleted later, since
// a tap inside one may be under way.
void clearColumn(QLayout *column);
// Paints the sheet decoration (floating from HubSheetLayer::kFloatingFromWidth) over the widget.
void paintSheet(QWidget *sheet);

// An empty column widget: its layout has no margins and no spacing.
QVBoxLayout *column(QWidget *owner);
// A centred body text with 12 px above and below; the label is named `name`.
QWidget *hint(const QString &text, const QString &name);
// A spinner and "Searching..." centred with 18 px above and below, `spacing` between the row's
// items (< 0: the style's); the label is named `name`.
QWidget *searchingRow(const QString &name, int spacing);
// The row with 8 px under it.
QWidget *spacedBelow(QWidget *row);
// The two lines of a tag row: the title and "tag · clan name" (the tag alone without a clan).
QVBoxLayout *titleAndTag(const QString &title, const QString &tag, const QString &clanName);

// The error box: an error icon, `gap`, the text (body textSize in Hub::bad, weight 800), retryGap
// and a "Try again" text button; named namePrefix + "_error", "_error_text" and "_retry".
struct ErrorRow {
    PaintedBox *box = nullptr;
    TextLabel *text = nullptr;
    TextButton *retry = nullptr;
};
ErrorRow errorRow(const QString &namePrefix, std::function<QString()> text, const QMargins &margins, int retryGap,
                  int textSize);

// The gold button under a tag-like query, named `name`: while busy a spinner (and disabled with
// disableWhileBusy), else the verb and the query's normalised tag, and a tap submits the query.
Tarvok3DButton *tagButton(bool busy, bool disableWhileBusy, const QString &query, std::function<QString()> verb,
                          std::function<void(const QString &)> submit, const QString &name);

} // namespace picker_parts
