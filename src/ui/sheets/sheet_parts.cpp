/*
 * Supplies the building blocks shared by the sheets: labels, a scroll area, the field box, the top
 * bar with handle and close button, the search field, and a frame that sizes and paints a sheet.
 * Most functions return widgets without a parent, so the caller has to put them in a layout or
 * give them one. Colours set on plain Qt widgets are copies and must be applied again when the
 * palette changes, which searchField does for its own field. Close buttons go through
 * closeHubSheet with the sheet they were given.
 */
#include "ui/sheets/sheet_parts.h"

#include "core/l10n.h"
#include "core/tag_form.h"
#include "ui/components/clear_scroll.h"
#include "ui/components/painted_box.h"
#include "ui/design/hub.h"
#include "ui/design/ui_events.h"
#include "ui/nav/hub_sheet.h"
#include "ui/widgets/glyph_icon.h"
#include "ui/widgets/text_label.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace sheet_parts {

// The text is captured as it is now, so a label made here keeps its wording when the language
// changes. With maxLines 0 the label's own limit stays.
TextLabel *label(const QString &text, std::function<const TextStyle &()> style, int maxLines)
{
    auto *l = new TextLabel([text] { return text; }, std::move(style));
    if (maxLines)
        l->setMaxLines(maxLines);
    return l;
}

// Splits at line breaks into one label per line. An empty line becomes a gap one text line high:
// "a", an empty line and "b" give label, gap, label.
QWidget *paragraphs(const QString &text, std::function<const TextStyle &()> style)
{
    auto *column = new QWidget;
    auto *l = new QVBoxLayout(column);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        if (line.isEmpty())
            l->addSpacing(QFontMetrics(style().font).lineSpacing());
        else
            l->addWidget(label(line, style));
    }
    return column;
}

// The body is made translucent so that the sheet's painted decoration shows behind the scrolled
// content.
QScrollArea *scrollBody(QWidget *body)
{
    QScrollArea *scroll = clear_scroll::area();
    body->setAttribute(Qt::WA_TranslucentBackground);
    clear_scroll::setContent(scroll, body);
    return scroll;
}

QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

// Makes only the box; the caller adds the field to it. The box listens to the application's focus
// changes, so it needs no event filter on the field, and a QApplication must exist by now.
PaintedBox *fieldBox(QWidget *field, std::function<QColor()> focusColor)
{
    auto *box = new PaintedBox([] { return Hub::surface(); }, 14);
    QObject *context = box;
    QObject::connect(qApp, &QApplication::focusChanged, box, [f = QPointer<QWidget>(field), context, focusColor] {
        // The box's own teardown moves the focus too: by then it is no PaintedBox any more.
        auto *self = qobject_cast<PaintedBox *>(context);
        if (!self)
            return;
        // Asks the field itself instead of using the signal's arguments, and the guarded pointer
        // makes a deleted field count as not focused. An empty colour function then takes the
        // border away.
        const bool focused = f && f->hasFocus();
        self->setBorder(focused ? PaintedBox::ColorFn(focusColor) : PaintedBox::ColorFn(), 1.4);
    });
    return box;
}

// Sets font and palette once, as values, so it has to be called again after a palette change. The
// transparent base leaves the background to the box around the field.
void applyFieldLook(QWidget *field)
{
    field->setFont(Hub::body(13, Hub::text()).font);
    QPalette pal = field->palette();
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::Text, Hub::text());
    pal.setColor(QPalette::PlaceholderText, Hub::textDim());
    field->setPalette(pal);
}

QWidget *closeButton(QWidget *sheet, const QString &objectName, const SheetStyle &st)
{
    auto *icon = new GlyphIcon(st.closeIcon, st.closeGlyph, st.closeInk);
    icon->setFixedSize(st.closeBox, st.closeBox);
    QWidget *close = paintedTapArea(icon, [sheet] { closeHubSheet(sheet); }, st.closeRadius);
    close->setObjectName(objectName);
    return close;
}

namespace {

class SheetHandle : public QWidget {
public:
    explicit SheetHandle(const SheetStyle &st) : m_st(st) { setFixedSize(st.handle); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), m_st.handleRadius, m_st.handleRadius);
        p.fillPath(shape, m_st.handleColor());
    }

private:
    // Held by reference and read at each paint, so the style must outlive the handle.
    const SheetStyle &m_st;
};

} // namespace

QWidget *handle(const SheetStyle &st)
{
    return new SheetHandle(st);
}

QWidget *topBar(QWidget *sheet, QWidget *handle, const QString &closeName, int topMargin, const SheetStyle &st)
{
    auto *top = new QWidget(sheet);
    auto *row = new QHBoxLayout(top);
    const QMargins m = st.topBar;
    // A topMargin of 0 is a real margin; only a negative one falls back to the style's.
    row->setContentsMargins(m.left(), topMargin >= 0 ? topMargin : m.top(), m.right(), m.bottom());
    // An empty space as wide as the close button balances it on the left. With a 40 px button both
    // sides take 40 px, and the two equal stretches then keep the handle in the middle.
    row->addSpacing(st.closeBox);
    row->addStretch(1);
    row->addWidget(handle, 0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addWidget(closeButton(sheet, closeName, st));
    return top;
}

// Limits the field and returns the hidden note, which the caller must place near it.
QWidget *lengthCap(QLineEdit *edit, const QString &noteName)
{
    edit->setMaxLength(tag_form::kMaxFieldLength);
    auto *note = new TextLabel(
        [] {
            const QString n = QString::number(tag_form::kMaxFieldLength);
            return L10n::tr(QStringLiteral("No máximo %1 caracteres.").arg(n),
                            QStringLiteral("At most %1 characters.").arg(n),
                            QStringLiteral("Como máximo %1 caracteres.").arg(n));
        },
        []() -> const TextStyle & { return Hub::body(11, Hub::warn()); });
    note->setObjectName(noteName);
    note->setVisible(false);
    // A paste or key beyond the length is cut or refused; the note stays until the text is shorter.
    QObject::connect(edit, &QLineEdit::inputRejected, note, [note] { note->setVisible(true); });
    // A paste cut to exactly the maximum also fires this signal, so the test is a strict "less
    // than": at the full length the note stays, one character fewer hides it.
    QObject::connect(edit, &QLineEdit::textChanged, note, [note](const QString &text) {
        if (text.size() < tag_form::kMaxFieldLength)
            note->setVisible(false);
    });
    return note;
}

SearchField searchField(QWidget *owner, bool isClan, const QString &namePrefix,
                        std::function<void(const QString &)> onQuery)
{
    SearchField parts;
    parts.edit = new QLineEdit;
    parts.edit->setObjectName(namePrefix + QStringLiteral("_search"));
    parts.edit->setFrame(false);
    parts.box = fieldBox(parts.edit, [] { return Hub::accent(); });
    auto *row = new QHBoxLayout(parts.box);
    row->setContentsMargins(12, 11, 12, 11);
    row->setSpacing(8);
    row->addWidget(new GlyphIcon(QStringLiteral("search_rounded"), 18, [] { return Hub::textDim(); }));
    // The placeholder is a plain string and the look is a set of values, so both are renewed on
    // palette and language changes. The connections belong to the owner, which may outlive the
    // field, hence the guarded pointer.
    auto applyLook = [edit = QPointer<QLineEdit>(parts.edit), isClan] {
        if (!edit)
            return;
        applyFieldLook(edit);
        edit->setPlaceholderText(isClan ? L10n::tr("Buscar clã por nome ou #tag...",
                                                   "Search clan by name or #tag...",
                                                   "Buscar clan por nombre o #tag...")
                                        : L10n::tr("Buscar jogador por nome ou #tag...",
                                                   "Search player by name or #tag...",
                                                   "Buscar jugador por nombre o #tag..."));
    };
    applyLook();
    QObject::connect(&UiEvents::instance(), &UiEvents::paletteChanged, owner, applyLook);
    QObject::connect(&UiEvents::instance(), &UiEvents::languageChanged, owner, applyLook);
    row->addWidget(parts.edit, 1);
    auto *clearIcon = new GlyphIcon(QStringLiteral("clear_rounded"), 16, [] { return Hub::textDim(); });
    parts.clear = paintedTapArea(clearIcon, [edit = QPointer<QLineEdit>(parts.edit), onQuery] {
        if (!edit)
            return;
        edit->clear();
        // clear() changes the text from code and so doesn't fire textEdited; the empty query has
        // to be reported by hand.
        onQuery(QString());
    });
    parts.clear->setObjectName(namePrefix + QStringLiteral("_clear"));
    // Hidden while the field is empty. Nothing in this function shows it again, so the holder of
    // the returned parts does that.
    parts.clear->setVisible(false);
    row->addWidget(parts.clear);
    // textEdited fires for the user's edits only, so filling the field from code starts no query.
    QObject::connect(parts.edit, &QLineEdit::textEdited, owner, onQuery);

    parts.note = lengthCap(parts.edit, namePrefix + QStringLiteral("_too_long"));
    return parts;
}

SheetFrame::SheetFrame(qreal maxShare, QWidget *parent) : QWidget(parent), m_maxShare(maxShare) {}

// Only remembers the two widgets for sizeHint; placing them is left to the caller.
void SheetFrame::setParts(QWidget *top, QWidget *body)
{
    m_top = top;
    m_body = body;
}

QSize SheetFrame::sizeHint() const
{
    if (!m_body)
        return QWidget::sizeHint();
    // Before the first layout the width is 0, so the body's own hint is used to measure its
    // height.
    const int w = width() > 0 ? width() : m_body->sizeHint().width();
    const int bodyHeight = m_body->hasHeightForWidth() ? m_body->heightForWidth(w) : m_body->sizeHint().height();
    const int wanted = (m_top ? m_top->sizeHint().height() : 0) + bodyHeight;
    const QWidget *win = window();
    // With a share of 0.5 in a window 1000 px high, a 60 px top and a 900 px body want 960 and get
    // 500. A frame that is its own window isn't capped.
    const int cap = win && win != this ? int(win->height() * m_maxShare) : wanted;
    return {m_body->sizeHint().width(), std::min(wanted, cap)};
}

void SheetFrame::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool floating = window() && window()->width() >= HubSheetLayer::kFloatingFromWidth;
    Hub::sheetDecoration(floating).paint(p, QRectF(rect()));
}

} // namespace sheet_parts
