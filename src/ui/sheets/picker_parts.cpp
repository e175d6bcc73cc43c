/*
 * Supplies the shared pieces of the picker sheets: the frame, the search block and the rows that
 * fill the results. skeleton() makes the frame but leaves the scrolling body unattached, so a
 * sheet can add widgets of its own first; addResults() then appends the search block and joins
 * body, scroll area and sheet. From then on the results column can be emptied with clearColumn()
 * and refilled with hints, a spinner, result rows or an error.
 */
#include "ui/sheets/picker_parts.h"

#include "core/l10n.h"
#include "core/tag_form.h"
#include "ui/components/clear_scroll.h"
#include "ui/components/painted_box.h"
#include "ui/design/hub.h"
#include "ui/nav/hub_sheet.h"
#include "ui/widgets/glyph_icon.h"
#include "ui/widgets/tarvok_3d_button.h"
#include "ui/widgets/text_button.h"
#include "ui/widgets/text_label.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace picker_parts {

// On return the body has no parent and the scroll area is not yet in the column; addResults()
// settles both, so the skeleton must be passed on to it. The top bar sits outside the scroll area
// and stays put while the body scrolls.
Skeleton skeleton(QWidget *sheet, QWidget *handle, const QString &closeName, int topMargin,
                  const QMargins &bodyMargins)
{
    Skeleton s;
    s.column = new QVBoxLayout(sheet);
    s.column->setContentsMargins(0, 0, 0, 0);
    s.column->setSpacing(0);
    s.top = sheet_parts::topBar(sheet, handle, closeName, topMargin);
    s.column->addWidget(s.top);
    s.scroll = clear_scroll::area(sheet);
    s.body = new QWidget;
    s.body->setAttribute(Qt::WA_TranslucentBackground);
    s.bodyColumn = new QVBoxLayout(s.body);
    s.bodyColumn->setContentsMargins(bodyMargins);
    s.bodyColumn->setSpacing(0);
    return s;
}

// Call once per skeleton, after adding whatever should stand above the search field. It ends the
// body with a stretch, so widgets appended later would land below the empty space.
Results addResults(Skeleton &skeleton, QWidget *owner, bool isClan, const QString &namePrefix, int gap,
                   std::function<void(const QString &)> onQuery)
{
    Results r;
    r.search = sheet_parts::searchField(owner, isClan, namePrefix, std::move(onQuery));
    skeleton.bodyColumn->addWidget(r.search.box);
    skeleton.bodyColumn->addWidget(r.search.note);
    skeleton.bodyColumn->addSpacing(gap);
    r.results = new QWidget(skeleton.body);
    r.results->setObjectName(namePrefix + QStringLiteral("_results"));
    r.resultsColumn = column(r.results);
    skeleton.bodyColumn->addWidget(r.results);
    skeleton.bodyColumn->addStretch(1);
    clear_scroll::setContent(skeleton.scroll, skeleton.body);
    skeleton.column->addWidget(skeleton.scroll, 1);
    return r;
}

void clearColumn(QLayout *column)
{
    // takeAt() returns null once the column is empty. It hands over the layout item but does not
    // delete the widget, so the two are disposed of separately.
    while (QLayoutItem *item = column->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // Hidden and detached at once, so the column can be refilled right away. Deletion
            // waits for the event loop, because the call may come from a handler of the very
            // widget being removed.
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        delete item;
    }
}

// Call from the sheet's own paintEvent(), since the painter opens on the sheet. The look depends
// on the width of the window, not of the sheet, and is floating from kFloatingFromWidth upwards.
void paintSheet(QWidget *sheet)
{
    QPainter p(sheet);
    p.setRenderHint(QPainter::Antialiasing);
    const QWidget *window = sheet->window();
    const bool floating = window && window->width() >= HubSheetLayer::kFloatingFromWidth;
    Hub::sheetDecoration(floating).paint(p, QRectF(sheet->rect()));
}

QVBoxLayout *column(QWidget *owner)
{
    auto *l = new QVBoxLayout(owner);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    return l;
}

// The name goes to the label, not to the returned box.
QWidget *hint(const QString &text, const QString &name)
{
    auto *box = new QWidget;
    auto *l = new QVBoxLayout(box);
    l->setContentsMargins(0, 12, 0, 12);
    TextLabel *t = sheet_parts::label(text, []() -> const TextStyle & { return Hub::body(13); });
    t->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    t->setObjectName(name);
    l->addWidget(t);
    return box;
}

QWidget *searchingRow(const QString &name, int spacing)
{
    auto *wrap = new QWidget;
    auto *row = new QHBoxLayout(wrap);
    row->setContentsMargins(0, 18, 0, 18);
    // A negative spacing keeps the default of the widget style.
    if (spacing >= 0)
        row->setSpacing(spacing);
    row->addStretch(1);
    row->addWidget(new SmallSpinner(16, [] { return Hub::accent(); }));
    row->addSpacing(10);
    TextLabel *t = sheet_parts::label(L10n::tr("Buscando...", "Searching...", "Buscando..."),
                                      []() -> const TextStyle & { return Hub::body(13); }, 1);
    t->setObjectName(name);
    row->addWidget(t);
    row->addStretch(1);
    return wrap;
}

// The gap belongs to the wrapper, so clearColumn() removes it together with the row and leaves no
// stray spacer.
QWidget *spacedBelow(QWidget *row)
{
    auto *wrap = new QWidget;
    auto *l = new QVBoxLayout(wrap);
    l->setContentsMargins(0, 0, 0, 8);
    l->addWidget(row);
    return wrap;
}

// Returns a bare layout that the caller must add to a widget's layout, which gives the labels
// their parent. Tag "#ABC" with clan "Lions" reads "#ABC · Lions"; without a clan it is just
// "#ABC".
QVBoxLayout *titleAndTag(const QString &title, const QString &tag, const QString &clanName)
{
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(sheet_parts::label(title, []() -> const TextStyle & { return Hub::title(14); }, 1));
    const QString line = clanName.isEmpty() ? tag : tag + QStringLiteral(" · ") + clanName;
    texts->addWidget(sheet_parts::label(line, []() -> const TextStyle & { return Hub::body(11); }, 1));
    return texts;
}

// The retry button comes back without an action, for the caller to connect. textSize is captured
// by value because the style callables outlive this call.
ErrorRow errorRow(const QString &namePrefix, std::function<QString()> text, const QMargins &margins, int retryGap,
                  int textSize)
{
    ErrorRow e;
    e.box = new PaintedBox([] { return sheet_parts::withAlpha(Hub::bad(), 0.14); }, 12);
    e.box->setObjectName(namePrefix + QStringLiteral("_error"));
    auto *row = new QHBoxLayout(e.box);
    row->setContentsMargins(margins);
    row->setSpacing(0);
    row->addWidget(new GlyphIcon(QStringLiteral("error_outline_rounded"), 18, [] { return Hub::bad(); }), 0,
                   Qt::AlignVCenter);
    row->addSpacing(8);
    e.text = new TextLabel(std::move(text),
                           [textSize]() -> const TextStyle & { return Hub::body(textSize, Hub::bad(), 800); });
    e.text->setObjectName(namePrefix + QStringLiteral("_error_text"));
    row->addWidget(e.text, 1);
    row->addSpacing(retryGap);
    e.retry = new TextButton([] { return L10n::tr("Tentar novamente", "Try again", "Reintentar"); },
                             [textSize]() -> const TextStyle & { return Hub::title(textSize, Hub::bad()); });
    e.retry->setObjectName(namePrefix + QStringLiteral("_retry"));
    row->addWidget(e.retry, 0, Qt::AlignVCenter);
    return e;
}

// The button is made for one state, so the caller builds a new one when busy or query changes.
// While busy its handler is empty; disableWhileBusy decides whether it is disabled as well.
Tarvok3DButton *tagButton(bool busy, bool disableWhileBusy, const QString &query, std::function<QString()> verb,
                          std::function<void(const QString &)> submit, const QString &name)
{
    Tarvok3DButton *button;
    if (busy) {
        button = Tarvok3DButton::gold(Tarvok3DButton::Label(QString()), {});
        auto *spinner = new SmallSpinner(18, [] { return Hub::onGold(); }, button);
        auto *l = new QHBoxLayout(button);
        l->addWidget(spinner, 0, Qt::AlignCenter);
        if (disableWhileBusy)
            button->setEnabled(false);
    } else {
        // The caption shows the stored form of the tag, while submit gets the query as typed.
        // verb() is joined to the tag with nothing between, so it must bring its own trailing
        // space.
        const QString normalized = tag_form::store(query);
        button = Tarvok3DButton::gold(Tarvok3DButton::Label([verb, normalized] { return verb() + normalized; }),
                                      [submit, query] { submit(query); });
    }
    button->setObjectName(name);
    return button;
}

} // namespace picker_parts
