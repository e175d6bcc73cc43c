/*
 * Builds the card rows out of ready-made widgets and of functions that supply texts and colours.
 * Each constructor lays out its parts in order and adds a gap only together with the optional part
 * it belongs to, so an absent part leaves no hole and its accessor returns nullptr. Which parts
 * exist is settled once, at construction. After that the rows themselves only paint the divider
 * and repaint on a palette change.
 */
#include "ui/components/rows.h"

#include "ui/components/fit_text.h"
#include "ui/design/app_text.h"
#include "ui/design/hub.h"
#include "ui/design/ui_events.h"
#include "ui/widgets/glyph_icon.h"
#include "ui/widgets/text_label.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int kValueRowPadding = 14;

void repaintRowOnPalette(QWidget *w)
{
    QObject::connect(&UiEvents::instance(), &UiEvents::paletteChanged, w, [w] { w->update(); });
}

// Painted on the row itself and so beneath its children; the top padding keeps the line clear of
// them.
void paintRowDivider(QWidget &w)
{
    QPainter p(&w);
    p.fillRect(QRectF(0, 0, w.width(), 1), Hub::outline());
}

// Calling an empty std::function throws, so a field that was not set counts as empty text.
QString rowTextOf(const std::function<QString()> &fn)
{
    return fn ? fn() : QString();
}

} // namespace

// The tap function is passed on without being moved out of f, because it is tested again below to
// decide on the chevron.
ValueRow::ValueRow(Fields f, QWidget *parent) : TapSurface(f.onTap, 0, parent), m_divider(f.divider)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, kValueRowPadding, 0, kValueRowPadding);
    row->setSpacing(0);
    // Adding a widget to the layout makes the row its parent, so the row then owns the widgets
    // passed in f.
    if (f.leading) {
        row->addWidget(f.leading, 0, Qt::AlignVCenter);
        row->addSpacing(10);
    }
    if (f.narrow) {
        m_narrowLabel = new FitText(f.label, []() -> const TextStyle & { return AppText::body(Hub::text()); }, this);
        // The stretch of 1 gives the label all the spare width, which pushes the parts after it to
        // the right edge.
        row->addWidget(m_narrowLabel, 1, Qt::AlignVCenter);
        row->addSpacing(8);
    } else {
        m_label = new TextLabel(f.label, []() -> const TextStyle & { return AppText::body(Hub::text()); }, this);
        m_label->setMaxLines(2);
        row->addWidget(m_label, 1, Qt::AlignVCenter);
    }
    if (f.middle) {
        row->addWidget(f.middle, 0, Qt::AlignVCenter);
        row->addSpacing(10);
    }
    ColorFn color = f.valueColor ? f.valueColor : ColorFn([] { return Hub::text(); });
    // The colour function is copied into the lambda because f is gone once the constructor
    // returns, while the style may be asked for later.
    m_value = new TextLabel(f.value, [color]() -> const TextStyle & { return AppText::body(color(), true); }, this);
    m_value->setMaxLines(1);
    // Keeps the value at its own width, so in a tight row it is the label that gives way.
    m_value->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    row->addWidget(m_value, 0, Qt::AlignVCenter);
    if (f.trailing) {
        row->addSpacing(10);
        auto *box = new QWidget(this);
        // A trailing widget 20 px wide sits at the right of a 46-px box with 26 px free before it.
        // Values therefore line up between rows as long as their trailing widgets are no wider
        // than the box.
        box->setMinimumWidth(kTrailingMinWidth);
        auto *boxRow = new QHBoxLayout(box);
        boxRow->setContentsMargins(0, 0, 0, 0);
        boxRow->addStretch(1);
        boxRow->addWidget(f.trailing, 0, Qt::AlignVCenter);
        row->addWidget(box, 0, Qt::AlignVCenter);
    }
    if (f.onTap) {
        row->addSpacing(4);
        m_chevron = new GlyphIcon(QStringLiteral("chevron_right_rounded"), 20, [] { return Hub::textDim(); }, this);
        row->addWidget(m_chevron, 0, Qt::AlignVCenter);
    }
    repaintRowOnPalette(this);
}

void ValueRow::paintEvent(QPaintEvent *)
{
    if (m_divider)
        paintRowDivider(*this);
}

KeyValue::KeyValue(Fields f, QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The text is read here only to decide whether the label exists; one that is empty now gets no
    // label later.
    if (!rowTextOf(f.label).isEmpty()) {
        m_label = new TextLabel(f.label, []() -> const TextStyle & { return AppText::body(Hub::textDim()); }, this);
        column->addWidget(m_label);
        column->addSpacing(4);
    }
    auto *valueRow = new QHBoxLayout;
    valueRow->setSpacing(0);
    ColorFn color = f.valueColor ? f.valueColor : ColorFn([] { return Hub::text(); });
    const qreal size = f.size;
    m_value = new FitText(f.value, [color, size]() -> const TextStyle & { return AppText::lilita(color(), size); },
                          this);
    m_value->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    // With a suffix the value takes its own width at most, the suffix right after it.
    valueRow->addWidget(m_value, f.suffix ? 0 : 1, Qt::AlignBottom);
    if (f.suffix) {
        valueRow->addSpacing(8);
        // Lifted by 6 px of bottom padding.
        auto *lift = new QWidget(this);
        auto *liftBox = new QVBoxLayout(lift);
        liftBox->setContentsMargins(0, 0, 0, 6);
        liftBox->addWidget(f.suffix);
        lift->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        valueRow->addWidget(lift, 0, Qt::AlignBottom);
        // Takes up the space left over, so the value and its suffix stay together on the left.
        valueRow->addStretch(1);
    }
    column->addLayout(valueRow);
    if (f.bar) {
        column->addSpacing(12);
        column->addWidget(f.bar);
    }
    if (!rowTextOf(f.caption).isEmpty()) {
        column->addSpacing(8);
        m_caption = new TextLabel(f.caption, []() -> const TextStyle & { return AppText::caption(Hub::textDim()); },
                                  this);
        column->addWidget(m_caption);
    }
    repaintRowOnPalette(this);
}

ListRow::ListRow(Fields f, QWidget *parent) : TapSurface(f.onTap, 0, parent), m_divider(f.divider)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, kValueRowPadding, 0, kValueRowPadding);
    row->setSpacing(0);
    if (f.leading) {
        row->addWidget(f.leading, 0, Qt::AlignVCenter);
        row->addSpacing(12);
    }
    auto *column = new QVBoxLayout;
    column->setSpacing(0);
    // The row is given as the parent because the column is not yet part of the row's layout and
    // has no widget of its own to assign.
    m_title = new TextLabel(f.title, []() -> const TextStyle & { return Hub::body(16, Hub::text(), 700); }, this);
    m_title->setMaxLines(1);
    column->addWidget(m_title);
    if (!rowTextOf(f.subtitle).isEmpty()) {
        column->addSpacing(2);
        m_subtitle = new TextLabel(f.subtitle, []() -> const TextStyle & { return AppText::caption(Hub::textDim()); },
                                   this);
        m_subtitle->setMaxLines(2);
        column->addWidget(m_subtitle);
    }
    // The text column takes the spare width and so keeps the trailing widget at the right edge.
    row->addLayout(column, 1);
    if (f.trailing) {
        row->addSpacing(12);
        row->addWidget(f.trailing, 0, Qt::AlignVCenter);
    }
    repaintRowOnPalette(this);
}

void ListRow::paintEvent(QPaintEvent *)
{
    if (m_divider)
        paintRowDivider(*this);
}
