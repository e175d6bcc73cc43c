#pragma once

// Pieces shared by the app's own sheets (backup, verified accounts, accounts, compare, share):
// painted labels, the scrolling body, the top bar with its close button, the search field, the field
// box with its focus outline, and the frame that paints Hub::sheetDecoration and asks for at most a
// share of the window's height.

#include "ui/design/component_styles.h"
#include "ui/design/text_style.h"

#include <QColor>
#include <QWidget>

#include <functional>

class PaintedBox;
class QLineEdit;
class QScrollArea;
class TextLabel;

namespace sheet_parts {

TextLabel *label(const QString &text, std::function<const TextStyle &()> style, int maxLines = 0);
// One label per line of the text; an empty line leaves a gap of that line's height.
QWidget *paragraphs(const QString &text, std::function<const TextStyle &()> style);
QScrollArea *scrollBody(QWidget *body);
QColor withAlpha(QColor color, qreal alpha);
// A surface-filled box with 14-px corners around the field; a 1.4-px outline of the colour while
// the field has the focus.
PaintedBox *fieldBox(QWidget *field, std::function<QColor()> focusColor);
// The field's font, text and hint colours from the palette in force.
void applyFieldLook(QWidget *field);

// The close icon in a round tap area that closes the sheet holding `sheet`.
QWidget *closeButton(QWidget *sheet, const QString &objectName, const SheetStyle &st = SheetStyle::standard());
// The sheet's drag handle: a rounded bar of st.handle's size.
QWidget *handle(const SheetStyle &st = SheetStyle::standard());
// The top bar of a sheet: the handle centred and the close button at the right; topMargin < 0
// keeps the style's.
QWidget *topBar(QWidget *sheet, QWidget *handle, const QString &closeName, int topMargin = -1,
                const SheetStyle &st = SheetStyle::standard());

// Caps the field at tag_form::kMaxFieldLength characters and gives the note, hidden, that the owner
// places under it: shown while a longer text was cut.
QWidget *lengthCap(QLineEdit *edit, const QString &noteName);

// The search field of the picker sheets: a search icon, the line edit with the clan or player hint
// (following palette and language) and a clear button, hidden until the owner shows it. Edits and
// the clear button report the new text through onQuery. The field takes at most
// tag_form::kMaxFieldLength characters; `note`, placed by the owner under the box, says so while a
// longer text was cut.
struct SearchField {
    PaintedBox *box = nullptr;
    QLineEdit *edit = nullptr;
    QWidget *clear = nullptr;
    QWidget *note = nullptr;
};
SearchField searchField(QWidget *owner, bool isClan, const QString &namePrefix,
                        std::function<void(const QString &)> onQuery);

// The frame of a sheet: paints the sheet decoration (floating from 600 px) and asks for its top
// and scrolling body's height, at most maxShare of the window.
class SheetFrame : public QWidget {
    Q_OBJECT

public:
    explicit SheetFrame(qreal maxShare, QWidget *parent = nullptr);
    void setParts(QWidget *top, QWidget *body);

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return false; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_maxShare;
    QWidget *m_top = nullptr;
    QWidget *m_body = nullptr;
};

} // namespace sheet_parts
