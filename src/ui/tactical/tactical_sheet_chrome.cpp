/*
 * Builds the frame a tactical sheet stands in and the small widgets that go with it. A caller
 * makes the top row and its own body, hands both to assemble with an optional footer, and answers
 * its size hint through sheetHint, whose sum counts the same parts that assemble stacks. Texts and
 * colours are passed as functions rather than values, so they can be asked for again after a
 * change of language or palette. Nothing here keeps state between calls.
 */
#include "ui/tactical/tactical_sheet_chrome.h"

#include "ui/band/sheet_grip.h"
#include "ui/components/painted_box.h"
#include "ui/design/hub.h"
#include "ui/design/ui_events.h"
#include "ui/nav/hub_sheet.h"
#include "ui/sheets/sheet_parts.h"
#include "ui/widgets/glyph_icon.h"
#include "ui/widgets/text_button.h"
#include "ui/widgets/text_label.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace tactical_sheet {

namespace {

class TacticalHairline : public QWidget {
public:
    TacticalHairline()
    {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    // Asks Hub for the colour at each paint, so a repaint after a palette change is enough to
    // recolour the line.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), Hub::outline());
    }
};

} // namespace

// Multiplies the alpha the colour already has instead of replacing it: a colour at 0.5 tinted with
// 0.2 ends at 0.1.
QColor tint(QColor color, qreal alpha)
{
    color.setAlphaF(color.alphaF() * alpha);
    return color;
}

void clearLayout(QLayout *layout)
{
    // takeAt(0) moves the remaining items up, so the loop ends when it returns null.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // Hidden and unparented at once, so the old widget is gone from view before the event
            // loop gets to the deferred delete.
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        // Deleting the layout item does not delete the widget it held; that is left to
        // deleteLater.
        delete item;
    }
}

TextLabel *caption(std::function<QString()> text)
{
    return new TextLabel(std::move(text), [] () -> const TextStyle & { return Hub::caption(); });
}

QSize sheetHint(const QWidget *sheet, const QList<QWidget *> &fixedParts, const QWidget *body, qreal share)
{
    // Before the first layout the sheet has no width, so the body's preferred width stands in.
    const int w = sheet->width() > 0 ? sheet->width() : body->sizeHint().width();
    // Measured as if the scroll bar stood beside the body, so that asking for this height never
    // brings the bar, and with it one more wrapped row, in.
    const int bodyWidth = std::max(0, w - sheet->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    // Wrapping content grows taller as it narrows, so its height is asked for at a width; other
    // bodies give a plain hint.
    int wanted = body->hasHeightForWidth() ? body->heightForWidth(bodyWidth) : body->sizeHint().height();
    for (const QWidget *part : fixedParts)
        wanted += part->hasHeightForWidth() ? part->heightForWidth(w) : part->sizeHint().height();
    wanted += 2; // the hairlines around the body
    const QWidget *win = sheet->window();
    // A sheet that is its own window has nothing to be measured against and is not capped. In a
    // window 800 high a share of 0.9 caps the sheet at 720, and the body scrolls for the rest.
    const int cap = win && win != sheet ? int(win->height() * share) : wanted;
    return {body->sizeHint().width(), std::min(wanted, cap)};
}

QWidget *sheetTop(QWidget *sheet, const QString &icon, qreal iconSize, QWidget *titles, QWidget *action,
                  const QString &closeName)
{
    auto *top = new QWidget;
    auto *t = new QVBoxLayout(top);
    t->setContentsMargins(20, 10, 12, 10);
    t->setSpacing(10);
    t->addWidget(new GamerDragHandle(), 0, Qt::AlignHCenter);
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(new GlyphIcon(icon, iconSize, [] { return Hub::accent(); }), 0, Qt::AlignVCenter);
    row->addWidget(titles, 1, Qt::AlignVCenter);
    if (action)
        row->addWidget(action, 0, Qt::AlignVCenter);
    row->addWidget(sheet_parts::closeButton(sheet, closeName), 0, Qt::AlignVCenter);
    t->addLayout(row);
    return top;
}

TextButton *headerAction(std::function<QString()> text, const QString &icon, const QString &objectName)
{
    auto *button = new TextButton(std::move(text), [] () -> const TextStyle & { return Hub::title(13); });
    button->setIcon(icon, 18);
    button->setColorSource([] { return Hub::accent(); });
    button->setObjectName(objectName);
    return button;
}

void assemble(QWidget *sheet, QWidget *top, QWidget *body, QWidget *footer)
{
    auto *column = new QVBoxLayout(sheet);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(top);
    column->addWidget(hairline());
    // The body alone has a stretch factor, so it takes the spare height while the top and footer
    // keep theirs.
    column->addWidget(sheet_parts::scrollBody(body), 1);
    if (!footer)
        return;
    column->addWidget(hairline());
    column->addWidget(footer);
}

QWidget *hairline()
{
    return new TacticalHairline;
}

bool isFloating(const QWidget *context)
{
    // A null context counts as not floating.
    return context && context->window()->width() >= HubSheetLayer::kFloatingFromWidth;
}

int footerBottom(const QWidget *context)
{
    // A desktop window has no bottom inset.
    const int inset = 0;
    // With the inset at 0 a docked sheet gets 16 + 12 = 28.
    return isFloating(context) ? 16 : std::max(inset, 16) + 12;
}

QLineEdit *labelInput(const QString &objectName, const QString &icon, std::function<QColor()> focusColor,
                      std::function<QString()> hint, QWidget **box)
{
    auto *field = new QLineEdit;
    field->setObjectName(objectName);
    field->setFrame(false);
    field->setFocusPolicy(Qt::StrongFocus);
    PaintedBox *frame = sheet_parts::fieldBox(field, std::move(focusColor));
    auto *row = new QHBoxLayout(frame);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    if (!icon.isEmpty())
        row->addWidget(new GlyphIcon(icon, 18, [] { return Hub::textDim(); }), 0, Qt::AlignVCenter);
    row->addWidget(field, 1);
    // Captures hint by value, because the connections below outlive this call.
    auto applyLook = [field, hint] {
        sheet_parts::applyFieldLook(field);
        field->setPlaceholderText(hint());
    };
    // The field is the context object, so both connections end when it is deleted.
    QObject::connect(&UiEvents::instance(), &UiEvents::paletteChanged, field, applyLook);
    QObject::connect(&UiEvents::instance(), &UiEvents::languageChanged, field, applyLook);
    applyLook();
    *box = frame;
    return field;
}

} // namespace tactical_sheet
