/*
 * Maps tactical statistics and findings to colours, and builds the widgets a tactical card is made
 * of. The frame, headings, notes and tiles hold TextLabel children, while result rows and value
 * lines put light layout items from SlotTexts into their layout. For those rows the layout
 * measures the items and gives them their rectangles, and paintEvent then draws the texts there,
 * so nothing shows before a layout pass. SlotTexts keeps plain pointers to items that the layout
 * owns, so it must not paint or retranslate once that layout is gone. Colours and styles are
 * passed as functions and read when needed, not stored as values.
 */
#include "ui/tactical/tactical_card_frame.h"

#include "data/engines/tactical_text.h"
#include "ui/design/hub.h"
#include "ui/design/icons.h"
#include "ui/design/ui_events.h"
#include "ui/widgets/glyph_icon.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

using tactical_insights::FindingKind;
using tactical_insights::SampleConfidence;
using tactical_insights::TacticStat;

namespace tactical_frame {

QColor tacticalRateColor(const TacticStat &stat)
{
    // The test keeps 0/0 out of the comparison and lets a stat without attacks fall through to
    // bad. 2 of 4 is 0.5 and good, 3 of 7 is about 0.43 and warn, 1 of 5 is 0.2 and bad.
    if (stat.attacks != 0) {
        const double r = double(stat.triples) / double(stat.attacks);
        if (r >= 0.5)
            return Hub::good();
        if (r >= 0.25)
            return Hub::warn();
    }
    return Hub::bad();
}

QColor confidenceColor(SampleConfidence confidence)
{
    switch (confidence) {
    case SampleConfidence::high:
        return Hub::good();
    case SampleConfidence::medium:
        return Hub::info();
    // Low leaves the switch and shares the last return with a value outside the enum. With no
    // default label, a compiler's switch warning can point at an enumerator added later.
    case SampleConfidence::low:
        break;
    }
    return Hub::warn();
}

FindingStyle findingStyle(FindingKind kind)
{
    switch (kind) {
    case FindingKind::bestCombo:
    case FindingKind::armyStrong:
        return {Hub::good(), QStringLiteral("trending_up")};
    case FindingKind::worstCombo:
    case FindingKind::armyWeak:
    case FindingKind::baseHard:
        return {Hub::bad(), QStringLiteral("trending_down")};
    case FindingKind::playerSpread:
        return {Hub::info(), QStringLiteral("compare_arrows")};
    case FindingKind::nearTriples:
        return {Hub::warn(), QStringLiteral("star_half")};
    // Coverage shares the last return with a value outside the enum, so a style always comes back.
    case FindingKind::coverage:
        break;
    }
    return {Hub::warn(), QStringLiteral("edit_note")};
}

} // namespace tactical_frame

// The card must not have a layout yet, because Qt installs a new layout only on a widget without
// one. Adding the shell makes it a child of the card, which then deletes it.
void TacticalCardShell::placeIn(QWidget *card, TacticalCardShell *shell)
{
    auto *outer = new QVBoxLayout(card);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(shell);
}

TacticalCardShell::TacticalCardShell(const QString &icon, tactical_frame::TextFn title,
                                     tactical_frame::TextFn subtitle, QList<QWidget *> children, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    // The top margin is 12 + 20 = 32: the widget includes the space above the card, but the
    // painted box starts below it. It has to stay in step with cardRect().
    column->setContentsMargins(kPadding, kSpaceAbove + kPadding, kPadding, kPadding);
    column->setSpacing(0);
    auto *head = new QHBoxLayout;
    head->setContentsMargins(0, 0, 0, 0);
    head->setSpacing(8);
    head->addWidget(new GlyphIcon(icon, 20, [] { return Hub::accent(); }), 0, Qt::AlignVCenter);
    m_title = new TextLabel(std::move(title), [] () -> const TextStyle & { return Hub::title(15); });
    m_title->setObjectName(QStringLiteral("tactical_card_title"));
    // The stretch of 1 gives the title all the width that the icon leaves.
    head->addWidget(m_title, 1, Qt::AlignVCenter);
    column->addLayout(head);
    column->addSpacing(4);
    m_subtitle = new TextLabel(std::move(subtitle), [] () -> const TextStyle & { return Hub::body(11, Hub::textDim()); });
    m_subtitle->setObjectName(QStringLiteral("tactical_card_subtitle"));
    column->addWidget(m_subtitle);
    column->addSpacing(12);
    // Adding a child to the layout makes the shell its parent, so the children are deleted with
    // the shell. They keep the order of the list.
    for (QWidget *child : children)
        column->addWidget(child);
}

// Moves the top edge alone: a shell of 300 by 200 gives a box at y 12 that is 188 high.
QRect TacticalCardShell::cardRect() const
{
    return rect().adjusted(0, kSpaceAbove, 0, 0);
}

void TacticalCardShell::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    Hub::card().paint(p, QRectF(cardRect()));
}

TacticalSubTitle::TacticalSubTitle(tactical_frame::TextFn text, QWidget *parent) : QWidget(parent)
{
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 6, 0, 6);
    m_label = new TextLabel(std::move(text), [] () -> const TextStyle & { return Hub::title(12, Hub::accent()); });
    box->addWidget(m_label);
}

TacticalNote::TacticalNote(tactical_frame::TextFn text, std::function<QColor()> color, QWidget *parent)
    : QWidget(parent)
{
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 4, 0, 4);
    // The colour is tested when the style is read, since calling an empty std::function throws.
    // Without the written return type the lambda would return its TextStyle by value.
    m_label = new TextLabel(std::move(text), [color] () -> const TextStyle & {
        return Hub::body(11, color ? color() : Hub::textDim(), 500, 1.3);
    });
    box->addWidget(m_label);
}

TacticalTile::TacticalTile(tactical_frame::TextFn label, QString value, std::function<QColor()> color,
                           QWidget *parent)
    : QWidget(parent), m_value(std::move(value)), m_color(std::move(color))
{
    setObjectName(QStringLiteral("tactical_tile"));
    // Fixed in both directions, so the tile keeps the size its two texts and margins ask for and
    // is not stretched by a wide parent.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 8);
    column->setSpacing(2);
    auto *caption = new TextLabel(std::move(label), [] () -> const TextStyle & { return Hub::caption(Hub::textDim()); });
    caption->setMaxLines(1);
    column->addWidget(caption);
    // The parameters were moved into the members above, so the lambdas copy the members. The value
    // is a finished string and stays the same after a language change, unlike the caption.
    auto *text = new TextLabel([v = m_value] { return v; }, [c = m_color] () -> const TextStyle & {
        return Hub::title(14, c ? c() : Hub::text());
    });
    text->setObjectName(QStringLiteral("tactical_tile_value"));
    text->setMaxLines(1);
    column->addWidget(text);
}

void TacticalTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = m_color ? m_color() : Hub::textDim();
    QColor border = m_color ? m_color() : Hub::outline();
    // The alpha is scaled rather than replaced, so a colour that is already half transparent stays
    // lighter: 0.5 gives 0.05 for the fill and 0.2 for the border.
    fill.setAlphaF(fill.alphaF() * 0.10f);
    border.setAlphaF(border.alphaF() * 0.40f);
    p.setPen(QPen(border, 1));
    p.setBrush(fill);
    // A 1-px pen is centred on its path. Inset by half a pixel, the path of a 100-px tile runs
    // from 0.5 to 99.5 and the border covers 0 to 100 without being cut off.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

// The three-part bar of a result row.
TacticalResultRow::TacticalResultRow(tactical_frame::TextFn label, TacticStat stat, tactical_frame::TextFn caption,
                                     QWidget *parent)
    : QWidget(parent), m_stat(stat), m_label(label)
{
    // An empty row gets no layout, no texts and no signal connections. m_bar stays null, which is
    // how paintEvent knows that there is nothing to draw.
    if (isEmpty()) {
        // Takes no space at all.
        setFixedHeight(0);
        // An explicit hide also holds when the parent is shown later, and a layout leaves out a
        // hidden widget together with the spacing around it.
        hide();
        return;
    }
    watchSlotTexts(this, &m_texts);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 5, 0, 5);
    column->setSpacing(0);
    auto *line = new QHBoxLayout;
    line->setSpacing(8);
    // m_label already holds a copy, so the parameter can be moved. This item may shrink to width 0
    // while the result beside it keeps its full text width, so a narrow row shortens the label
    // first.
    line->addItem(m_texts.add(std::move(label), [] () -> const TextStyle & { return Hub::body(12.5, Hub::text()); },
                              Qt::AlignLeft | Qt::AlignTop, 1));
    line->setStretch(0, 1);
    line->addItem(m_texts.add([stat] { return resultText(stat); },
                              [stat] () -> const TextStyle & {
                                  return Hub::body(12, tactical_frame::tacticalRateColor(stat));
                              },
                              Qt::AlignLeft | Qt::AlignTop, 0, SlotTexts::Width::natural));
    column->addLayout(line);
    column->addSpacing(4);
    // The spacer reserves the bar's place, 8 px high and as wide as the row. The layout owns it,
    // and paintEvent reads its geometry.
    m_bar = new QSpacerItem(0, 8, QSizePolicy::Expanding, QSizePolicy::Fixed);
    column->addItem(m_bar);
    // Without a caption both the 2-px gap and the item are left out, so the row ends 5 px below
    // the bar.
    if (caption) {
        column->addSpacing(2);
        column->addItem(m_texts.add(std::move(caption),
                                    [] () -> const TextStyle & { return Hub::body(10.5, Hub::textDim()); }));
    }
}

void TacticalResultRow::paintEvent(QPaintEvent *)
{
    if (!m_bar)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    m_texts.paint(p);
    const QRect bar = m_bar->geometry();
    // The bar is drawn from its own origin, and restore() then drops the shift and the clip
    // together.
    p.save();
    p.translate(bar.topLeft());
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, bar.width(), bar.height()), 4, 4);
    // The clip rounds the outer corners of the whole bar, while the segments inside stay plain
    // rectangles that meet edge to edge.
    p.setClipPath(clip);
    p.setPen(Qt::NoPen);
    const double total = double(m_stat.attacks);
    qreal x = 0;
    // The total is not 0 here, because m_bar exists only in a row with attacks. With 7 attacks
    // split 3, 2 and 2, a 210-px bar gets widths 90, 60 and 60, starting at 0, 90 and 150. Keeping
    // x as a qreal avoids gaps from rounding. If the counts add up to less than the attacks, the
    // rest stays unpainted.
    for (const auto &[count, colour] : segments(m_stat)) {
        const qreal w = bar.width() * double(count) / total;
        p.setBrush(colour);
        p.drawRect(QRectF(x, 0, w, bar.height()));
        x += w;
    }
    p.restore();
}

TacticalValueLine::TacticalValueLine(tactical_frame::TextFn label, tactical_frame::TextFn value,
                                     std::function<QColor()> valueColor, QWidget *parent)
    : QWidget(parent), m_value(value)
{
    watchSlotTexts(this, &m_texts);
    auto *l = new QHBoxLayout(this);
    l->setContentsMargins(0, 3, 0, 3);
    l->setSpacing(8);
    l->addItem(m_texts.add(std::move(label), [] () -> const TextStyle & { return Hub::body(12.5, Hub::text(), 500); },
                           Qt::AlignLeft | Qt::AlignTop, 1));
    l->setStretch(0, 1);
    // valueColor is called without a test, so the caller must pass a real function. m_value keeps
    // its own copy of the text function for value().
    l->addItem(m_texts.add(std::move(value),
                           [valueColor = std::move(valueColor)] () -> const TextStyle & {
                               return Hub::body(12, valueColor(), 500);
                           },
                           Qt::AlignLeft | Qt::AlignTop, 0, SlotTexts::Width::natural));
}

void TacticalValueLine::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    m_texts.paint(p);
}

// The share goes to pct() as a fraction, so 3 of 7 is passed as about 0.43. Without attacks it is
// 0.0, which avoids the division.
QString TacticalResultRow::resultText(const TacticStat &stat)
{
    return QString::number(stat.triples) + QLatin1Char('/') + QString::number(stat.attacks) +
           QStringLiteral(" 3★ · ") +
           tactical_text::pct(stat.attacks > 0 ? double(stat.triples) / double(stat.attacks) : 0.0);
}

// The order is the order of drawing from left to right. Counts of 3, 0 and 4 give two entries,
// good 3 and bad 4.
QList<std::pair<qint64, QColor>> TacticalResultRow::segments(const TacticStat &stat)
{
    QList<std::pair<qint64, QColor>> out;
    if (stat.triples > 0)
        out.append({stat.triples, Hub::good()});
    if (stat.twoStars > 0)
        out.append({stat.twoStars, Hub::warn()});
    if (stat.underTwo > 0)
        out.append({stat.underTwo, Hub::bad()});
    return out;
}

class SlotTexts::Item : public QLayoutItem {
public:
    // A given source wins over the plain text and is read once here, so the item can be measured
    // at once.
    Item(TextLabel::TextFn source, QString text, TextLabel::StyleFn style, Qt::Alignment align, int maxLines,
         Width width, int fixedWidth)
        : m_source(std::move(source)), m_text(m_source ? m_source() : std::move(text)), m_style(std::move(style)), m_align(align), m_maxLines(maxLines), m_width(width),
          m_fixedWidth(fixedWidth)
    {
    }
    QSize sizeHint() const override
    {
        // Measured on one line with a width too large to wrap. An empty text still gets the height
        // of a line, so its slot does not collapse; the height of wrapped text comes from
        // heightForWidth().
        const QSize natural = measureText(m_style(), m_text, 1e6, 1).toSize().expandedTo(QSize(0, lineHeight()));
        return {m_width == Width::fixed ? m_fixedWidth : natural.width(), natural.height()};
    }
    QSize minimumSize() const override
    {
        // A preferred item may be squeezed to nothing. For the other two kinds the minimum and
        // maximum width both equal the hint, which makes their width rigid.
        return {m_width == Width::preferred ? 0 : sizeHint().width(), lineHeight()};
    }
    QSize maximumSize() const override
    {
        return {m_width == Width::preferred ? QLAYOUTSIZE_MAX : sizeHint().width(), QLAYOUTSIZE_MAX};
    }
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        if (m_text.isEmpty())
            return lineHeight();
        return int(measureText(m_style(), m_text, std::max(1, width), m_maxLines).height());
    }
    // As a widget item without alignment: within its maximum size, centred.
    void setGeometry(const QRect &rect) override
    {
        // A natural item 60 px wide in a 100-px slot starts 20 px in. The maximum height is open,
        // so the item fills the slot's height and m_align places the text inside it.
        const QSize s = rect.size().boundedTo(maximumSize());
        m_rect = QRect(rect.x() + (rect.width() - s.width()) / 2, rect.y() + (rect.height() - s.height()) / 2,
                       s.width(), s.height());
    }
    QRect geometry() const override { return m_rect; }
    // Box layouts skip empty items, so this keeps the slot even when the text is empty.
    bool isEmpty() const override { return false; }

    void paint(QPainter &p) const { drawText(p, QRectF(m_rect), m_style(), m_text, m_align, m_maxLines); }
    // A text given as a plain string has no source and stays as it is. The new text may need
    // another size, so the layout has to be invalidated afterwards.
    void retranslate()
    {
        if (m_source)
            m_text = m_source();
    }

private:
    int lineHeight() const { return int(std::ceil(m_style().lineSpacing())); }

    // Must stay declared before m_text, whose initializer calls it: members are initialized in
    // this order.
    TextLabel::TextFn m_source;
    QString m_text;
    TextLabel::StyleFn m_style;
    Qt::Alignment m_align;
    int m_maxLines;
    Width m_width;
    int m_fixedWidth;
    QRect m_rect;
};

class SlotTexts::IconItem : public QLayoutItem {
public:
    IconItem(QString name, qreal size, std::function<QColor()> color)
        : m_name(std::move(name)), m_size(size), m_color(std::move(color))
    {
    }
    QSize sizeHint() const override
    {
        // Rounded up so that a fractional size fits: 12.5 takes a square of 13. Painting still
        // passes the exact size.
        const int s = int(std::ceil(m_size));
        return {s, s};
    }
    QSize minimumSize() const override { return sizeHint(); }
    QSize maximumSize() const override { return sizeHint(); }
    Qt::Orientations expandingDirections() const override { return {}; }
    void setGeometry(const QRect &rect) override
    {
        const QSize s = rect.size().boundedTo(sizeHint());
        m_rect = QRect(rect.x() + (rect.width() - s.width()) / 2, rect.y() + (rect.height() - s.height()) / 2,
                       s.width(), s.height());
    }
    QRect geometry() const override { return m_rect; }
    bool isEmpty() const override { return false; }

    void paint(QPainter &p) const
    {
        p.save();
        p.translate(m_rect.topLeft());
        icons::paint(p, QRect(QPoint(), m_rect.size()), m_name, m_color(), m_size);
        p.restore();
    }

private:
    QString m_name;
    qreal m_size;
    std::function<QColor()> m_color;
    QRect m_rect;
};

// Nothing owns the item until the caller adds it to a layout. The pointer kept here serves
// painting.
QLayoutItem *SlotTexts::addIcon(QString name, qreal size, std::function<QColor()> color)
{
    auto *item = new IconItem(std::move(name), size, std::move(color));
    m_icons.push_back(item);
    return item;
}

QLayoutItem *SlotTexts::add(QString text, TextLabel::StyleFn style, Qt::Alignment align, int maxLines, Width width,
                            int fixedWidth)
{
    auto *item = new Item({}, std::move(text), std::move(style), align, maxLines, width, fixedWidth);
    m_items.push_back(item);
    return item;
}

QLayoutItem *SlotTexts::add(TextLabel::TextFn text, TextLabel::StyleFn style, Qt::Alignment align, int maxLines,
                            Width width, int fixedWidth)
{
    auto *item = new Item(std::move(text), QString(), std::move(style), align, maxLines, width, fixedWidth);
    m_items.push_back(item);
    return item;
}

void SlotTexts::retranslate()
{
    for (Item *item : m_items)
        item->retranslate();
}

// Icons come first, so a text lies on top where the two overlap. The caller sets the painter's
// render hints.
void SlotTexts::paint(QPainter &p) const
{
    for (const IconItem *icon : m_icons)
        icon->paint(p);
    for (const Item *item : m_items)
        item->paint(p);
}

// The widget is the context of both connections, so they end with it. The texts are held by plain
// pointer and must live as long as the widget.
void watchSlotTexts(QWidget *widget, SlotTexts *texts)
{
    const auto relayout = [widget] {
        // Looked up when the signal arrives, since TacticalResultRow calls this before it creates
        // its layout. Invalidating drops the cached sizes, as the items do not report a changed
        // text or style themselves.
        if (QLayout *l = widget->layout())
            l->invalidate();
        widget->updateGeometry();
        widget->update();
    };
    QObject::connect(&UiEvents::instance(), &UiEvents::textScaleChanged, widget, relayout);
    // The texts are read again before the relayout; the other way round, the layout could measure
    // the old language.
    QObject::connect(&UiEvents::instance(), &UiEvents::languageChanged, widget, [texts, relayout] {
        texts->retranslate();
        relayout();
    });
}

