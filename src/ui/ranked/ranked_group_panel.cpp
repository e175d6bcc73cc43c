/*
 * Shows a ranked group as a summary card with a bar strip, a selector between the present and the
 * final view, and a list of standings painted by one widget. New inputs delete and rebuild the
 * content; a change of view only reruns refresh, which orders the standings and hands fractions
 * and zones to the bars and rows and cut lines to the list. The list positions its items at once
 * but prepares a row's texts at its first paint. Activating another player's row passes its tag to
 * the callback, and two buttons scroll to the own row or open the explanation layer.
 */
#include "ui/ranked/ranked_group_panel.h"

#include "core/l10n.h"
#include "ui/components/clear_scroll.h"
#include "ui/components/sword_icons.h"
#include "ui/design/animation.h"
#include "ui/design/focus_ring.h"
#include "ui/design/hub.h"
#include "ui/design/icons.h"
#include "ui/design/ui_events.h"
#include "ui/hub/hub_segmented.h"
#include "ui/nav/overlay_host.h"
#include "services/ranked/ranked_formats.h"
#include "ui/ranked/ranked_shared.h"
#include "ui/widgets/color_mix.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/glyph_icon.h"
#include "ui/widgets/keyboard_focus.h"
#include "ui/widgets/text_button.h"
#include "ui/widgets/text_label.h"

#include <QAbstractButton>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QToolTip>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace ranked_league_screen {

namespace {

constexpr qreal kRowPadH = 14;
constexpr qreal kRowPadV = 10;
constexpr qreal kRowRadius = 14;
// A fixed rank column makes the names start at the same x in each row: 14 + 44 + 10 = 68.
constexpr qreal kRankWidth = 44;
constexpr qreal kGap = 10;
constexpr qreal kSourceIcon = 14;
constexpr qreal kSmallIcon = 13;
constexpr qreal kUncertainOpacity = 0.6;
constexpr int kPanelGap = 12;

// The styles are asked of Hub at each use and not stored, so layout and paint work with what it
// returns at that moment.
const TextStyle &rankStyle() { return Hub::number(16); }
const TextStyle &nameStyle() { return Hub::title(14); }
const TextStyle &statusStyle() { return Hub::body(12, Hub::textDim()); }
const TextStyle &valueStyle() { return Hub::number(16); }

QColor zoneColor(ranked_group::Zone zone)
{
    switch (zone) {
    case ranked_group::Zone::own:
        return Hub::text();
    case ranked_group::Zone::promote:
        return Hub::good();
    case ranked_group::Zone::safe:
        return faded(Hub::textDim(), 0.55);
    case ranked_group::Zone::demote:
        return Hub::bad();
    }
    // Reached only by a value outside the enumerators; the switch has no default, so a compiler
    // can warn when a new zone is left out.
    return Hub::textDim();
}

// Lays a text out once for repeated drawing. The painter must have the same font set when drawing
// it, or Qt lays it out again; the colour is not stored and comes from the painter's pen.
QStaticText prepared(const QString &text, const TextStyle &style)
{
    QStaticText t(text);
    // Player names are foreign text; as plain text, a name with angle brackets is drawn as written
    // and not read as markup.
    t.setTextFormat(Qt::PlainText);
    t.setPerformanceHint(QStaticText::AggressiveCaching);
    t.prepare(QTransform(), style.font);
    return t;
}

// The info button after the selector: a 36-px square with the accent icon and the focus ring.
class InfoButton : public QAbstractButton {
public:
    explicit InfoButton(QWidget *parent) : QAbstractButton(parent)
    {
        setFixedSize(36, 36);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setObjectName(QStringLiteral("projection-how-info"));
        retranslate();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (underMouse() || isDown()) {
            p.setPen(Qt::NoPen);
            p.setBrush(faded(Hub::accent(), isDown() ? 0.16 : 0.08));
            p.drawRoundedRect(QRectF(rect()), 8, 8);
        }
        icons::paint(p, QRectF(rect()), QStringLiteral("info_outline"), Hub::accent(), 20);
        if (m_focus->ringShown())
            focus_ring::paint(p, QRectF(rect()), 8);
    }
    void keyPressEvent(QKeyEvent *e) override
    {
        // Return and Enter click on key press and end here; other keys, Space among them, are left
        // to the base class.
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            click();
            return;
        }
        QAbstractButton::keyPressEvent(e);
    }
    void changeEvent(QEvent *e) override
    {
        // The tooltip and the accessible name are stored strings, so they have to be set again
        // when the language changes.
        if (e->type() == QEvent::LanguageChange)
            retranslate();
        QAbstractButton::changeEvent(e);
    }

private:
    void retranslate()
    {
        setToolTip(ranked_group::howTooltip());
        setAccessibleName(ranked_group::howTooltip());
    }
    KeyboardFocus *m_focus = new KeyboardFocus(this);
};

// The explanation dialog: title, a scrolling column of the steps, one "OK".
class HowPanel : public QWidget {
public:
    HowPanel(const QList<ranked_group::Step> &steps, std::function<void()> close, QWidget *parent) : QWidget(parent)
    {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(24, 24, 24, 16);
        column->setSpacing(12);
        column->addWidget(new TextLabel([] { return ranked_group::howTitle(); },
                                        [] { return std::cref(Hub::title(18)); }, this));
        m_area = clear_scroll::area(this);
        // Starts without a parent and is handed to the scroll area below once the steps are in it;
        // naturalHeight later finds it there as the area's widget.
        auto *content = new QWidget;
        auto *stepsColumn = new QVBoxLayout(content);
        stepsColumn->setContentsMargins(0, 0, 0, 0);
        stepsColumn->setSpacing(14);
        for (const ranked_group::Step &step : steps) {
            auto *title = new TextLabel({}, [] { return std::cref(Hub::title(14)); }, content);
            title->setText(step.title);
            title->setObjectName(QStringLiteral("how-step-title"));
            auto *body = new TextLabel({}, [] { return std::cref(Hub::body(13, Hub::textDim())); }, content);
            body->setText(step.body);
            body->setObjectName(QStringLiteral("how-step-body"));
            auto *box = new QVBoxLayout;
            box->setSpacing(4);
            box->addWidget(title);
            box->addWidget(body);
            stepsColumn->addLayout(box);
        }
        clear_scroll::setContent(m_area, content);
        // The stretch gives the area the height that is left, so long steps scroll while the title
        // and the button stay in view.
        column->addWidget(m_area, 1);
        auto *ok = new TextButton([] { return QStringLiteral("OK"); }, [] { return std::cref(Hub::title(14)); }, this);
        ok->setObjectName(QStringLiteral("how-ok"));
        ok->setColorSource([] { return Hub::accent(); });
        ok->setFocusPolicy(Qt::StrongFocus);
        connect(ok, &TextButton::clicked, this, [close] { close(); });
        column->addWidget(ok, 0, Qt::AlignRight);
    }
    // Estimates the height at which the steps fit without scrolling: margins, spacings, room for
    // two title lines, the steps and a fixed 48 px more. The steps wrap, so their height is asked
    // for the inner width, 512 at a panel width of 560. HowLayer cuts the result to the room it
    // has.
    int naturalHeight(int width) const
    {
        const QWidget *content = m_area->widget();
        const int inner = width - 48;
        return 24 + 16 + 12 * 2 + QFontMetricsF(Hub::title(18).font).height() * 2 +
               (content->layout()->hasHeightForWidth() ? content->layout()->heightForWidth(inner)
                                                       : content->sizeHint().height()) +
               48;
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Hub::surfaceHi());
        p.drawRoundedRect(QRectF(rect()), 20, 20);
    }

private:
    QScrollArea *m_area;
};

class HowLayer : public FadeScaleLayer {
public:
    HowLayer(OverlayHost *host, const QList<ranked_group::Step> &steps)
        : FadeScaleLayer(Kind::dialog, host, Motion{150, 150, 0.9, true})
    {
        setObjectName(QStringLiteral("ranked_how_layer"));
        // panelGeometry dereferences m_panel, so the panel has to exist before the layer is asked
        // for its geometry. The button's callback holds this layer, which is also the panel's
        // parent.
        m_panel = new HowPanel(steps, [this] { close(); }, this);
        setPanel(m_panel);
        begin();
    }

protected:
    QRect panelGeometry() const override
    {
        // At least 24 px stay free on each side: a 400-px layer gives a panel of 352 at x = 24, a
        // 1000-px one the full 560 at x = 220. The inner max stops a layer narrower than 48 px
        // from giving a negative width.
        const int w = std::min(std::max(0, width() - 48), 560);
        const int h = std::min(m_panel->naturalHeight(w), std::max(0, height() - 48));
        return {(width() - w) / 2, (height() - h) / 2, w, h};
    }

private:
    HowPanel *m_panel;
};

} // namespace

void GroupBarsPainter::paint(QPainter &p, const QRectF &rect, const QList<qreal> &fractions,
                             const QList<QColor> &colors)
{
    // The shorter list sets the count, so both can be indexed; with no bars the return comes
    // before the division by n.
    const int n = int(std::min(fractions.size(), colors.size()));
    if (n == 0)
        return;
    const qreal w = rect.width() / n;
    p.setPen(Qt::NoPen);
    for (int i = 0; i < n; ++i) {
        // Even a fraction of 0 keeps a visible stub of kMinBar. Bars stand on the bottom edge,
        // which for a QRectF is exactly top plus height.
        const qreal h = std::max(fractions[i] * rect.height(), kMinBar);
        // One pixel of each slot is left as a gap, but a bar is at least 1 px wide. 50 bars in 100
        // px are 1 px wide with 1 px between; 200 bars have 0.5-px slots and overlap rather than
        // vanish.
        p.fillRect(QRectF(rect.left() + i * w, rect.bottom() - h, std::max(w - 1, 1.0), h), colors[i]);
    }
}

GroupBars::GroupBars(QWidget *parent) : QWidget(parent)
{
    setFixedHeight(kHeight);
    setAccessibleName(ranked_group::barsAccessible());
    // Colours are looked up in paintEvent, so a repaint is enough to follow a palette change.
    connect(&UiEvents::instance(), &UiEvents::paletteChanged, this, qOverload<>(&QWidget::update));
}

void GroupBars::setBars(QList<qreal> fractions, QList<ranked_group::Zone> zones)
{
    // Equal data returns early, which saves a repaint when a refresh changes nothing in the bars.
    if (fractions == m_fractions && zones == m_zones)
        return;
    m_fractions = std::move(fractions);
    m_zones = std::move(zones);
    update();
}

void GroupBars::paintEvent(QPaintEvent *)
{
    ++m_paints;
    QPainter p(this);
    QList<QColor> colors;
    colors.reserve(m_zones.size());
    for (ranked_group::Zone z : m_zones)
        colors.append(zoneColor(z));
    GroupBarsPainter::paint(p, QRectF(rect()), m_fractions, colors);
}

// ---------------------------------------------------------------------------------------------

GroupStandingsList::GroupStandingsList(OpenFn open, QWidget *parent) : QWidget(parent), m_open(std::move(open))
{
    // Without tracking, move events come only while a button is held, and rows would not show the
    // hover.
    setMouseTracking(true);
    // Focus comes by Tab and not by a click, so using the mouse does not move the keyboard's place
    // in the list.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // When the ring appears or goes, only the row that carries it is repainted.
    m_focus = new KeyboardFocus(this, [this] { updateRow(m_focused); });
    connect(&UiEvents::instance(), &UiEvents::paletteChanged, this, qOverload<>(&QWidget::update));
    // A new text scale changes line heights and elision, so the items are rebuilt; for a palette
    // change the repaint above is enough, as the prepared texts hold no colour.
    connect(&UiEvents::instance(), &UiEvents::textScaleChanged, this, &GroupStandingsList::relayout);
}

void GroupStandingsList::setRows(QList<Row> rows, std::optional<int> promotionAfter, std::optional<int> demotionAfter)
{
    m_rows = std::move(rows);
    m_promotionAfter = promotionAfter;
    m_demotionAfter = demotionAfter;
    // Hover and press are row numbers of the old list and could point at another player or past
    // the end. The focused number is kept where it still fits: 9 becomes 4 in a list of five rows
    // and −1 in an empty one.
    m_hovered = -1;
    m_pressed = -1;
    if (m_focused >= m_rows.size())
        m_focused = m_rows.isEmpty() ? -1 : int(m_rows.size()) - 1;
    relayout();
}

//   ┌ kRowPadH ┬ rank (44) ┬ kGap ┬ name ……………………… ┬ kGap ┬ value ┬ kRowPadH ┐  kRowPadV
//   │          │  12º      │      │ [src] status line   │      │ 5,120 │          │
//   │          │           │      │ 31.2 ⚔ 12.0 ⛨       │      │       │          │  kRowPadV
//   └──────────┴───────────┴──────┴─────────────────────┴──────┴───────┴──────────┘
qreal GroupStandingsList::layoutItems(qreal width, QList<Item> *out) const
{
    // Stacks the rows and cut lines from the top at the given width, appends them to out and
    // returns the total height. It leaves the stored items alone, so relayout uses it to place
    // them and heightForWidth merely to measure.
    const qreal nameH = nameStyle().lineSpacing();
    const qreal statusH = statusStyle().lineSpacing();
    qreal y = 0;
    auto addLine = [&](bool promotion) {
        // The row number is left at its default here; a negative row is what marks a cut line for
        // the other methods.
        Item line;
        line.promotion = promotion;
        line.rect = QRectF(0, y, width, kLineHeight);
        const TextStyle &st = Hub::body(11, std::nullopt, 700);
        // A cut line's text is prepared at once, since prepare skips these items and cutLines
        // reads the text without painting.
        line.name = prepared(promotion ? ranked_group::promotionLineLabel() : ranked_group::demotionLineLabel(), st);
        out->append(line);
        y += kLineHeight + kRowGap;
    };
    for (int i = 0; i < m_rows.size(); ++i) {
        const Row &r = m_rows[i];
        Item item;
        item.row = i;
        // A row is as high as its padding, name and status line, with a second status line when
        // there are averages, so heights can differ within one list.
        const qreal h = 2 * kRowPadV + nameH + statusH + (r.averages ? statusH : 0);
        item.rect = QRectF(0, y, width, h);
        out->append(item);
        y += h + kRowGap;
        // The limits count rows and are not indexes: 3 puts the line below the third row, where i
        // is 2. A limit of 0 matches no row and draws no line.
        if (m_promotionAfter && i + 1 == *m_promotionAfter)
            addLine(true);
        if (m_demotionAfter && i + 1 == *m_demotionAfter)
            addLine(false);
    }
    // Takes off the gap after the last item; the max keeps an empty list at 0.
    return std::max(0.0, y - kRowGap);
}

// The row's texts, elided to the width they get; prepared when the row is first painted.
void GroupStandingsList::prepare(Item &item) const
{
    // Prepared texts stay valid until relayout replaces the items, so there is no separate step to
    // discard them.
    if (item.row < 0 || item.prepared)
        return;
    const Row &r = m_rows[item.row];
    const qreal width = item.rect.width();
    const QFontMetricsF nameFm(nameStyle().font);
    const QFontMetricsF statusFm(statusStyle().font);
    const qreal nameH = nameStyle().lineSpacing();
    const qreal statusH = statusStyle().lineSpacing();
    const QString valueText = num(double(r.value));
    // The value is measured first because it is drawn in full; the name and status get what is
    // left.
    const qreal valueW = QFontMetricsF(valueStyle().font).horizontalAdvance(valueText);
    const qreal middleLeft = kRowPadH + kRankWidth + kGap;
    // In a 400-px row with a 40-px value the middle gets 400 − 68 − 10 − 40 − 14 = 268 px. In a
    // very narrow row it is held at 0.
    const qreal middleW = std::max(0.0, width - middleLeft - kGap - valueW - kRowPadH);
    item.rank = prepared(ranked_group::rankText(r.rank), rankStyle());
    // A player without a name is shown by the tag.
    const QString name = r.standing.name.isEmpty() ? r.standing.tag : r.standing.name;
    item.name = prepared(nameFm.elidedText(name, Qt::ElideRight, middleW), nameStyle());
    qreal statusX = middleLeft;
    if (!r.sourceIcon.isEmpty()) {
        // Rectangles and points kept in an item are relative to the row's top left corner;
        // painting and the tooltip test add that corner back.
        item.sourceIcon = QRectF(statusX, kRowPadV + nameH + (statusH - kSourceIcon) / 2, kSourceIcon, kSourceIcon);
        statusX += kSourceIcon + 4;
    }
    item.statusAt = QPointF(statusX, kRowPadV + nameH);
    // The status ends at the same right edge as the name, so an icon's 14 + 4 px come off its
    // width.
    item.status = prepared(statusFm.elidedText(r.status, Qt::ElideRight, std::max(0.0, middleLeft + middleW - statusX)),
                           statusStyle());
    if (r.averages) {
        item.averagesAt = QPointF(middleLeft, kRowPadV + nameH + statusH);
        // If one of the two averages is missing it reads "0.0".
        item.averagesA = prepared(QString::number(r.standing.avgAttack.value_or(0), 'f', 1), statusStyle());
        item.averagesD = prepared(QString::number(r.standing.avgDefense.value_or(0), 'f', 1), statusStyle());
    }
    item.value = prepared(valueText, valueStyle());
    item.prepared = true;
}

void GroupStandingsList::relayout()
{
    m_items.clear();
    const qreal h = layoutItems(width(), &m_items);
    // Cut lines take places among the items, so row and item numbers drift apart: with a line
    // after the third row, row 3 is item 4. Code that starts from a row number has to go through
    // this map.
    m_itemOfRow = QList<int>(m_rows.size(), -1);
    for (int k = 0; k < m_items.size(); ++k) {
        if (m_items[k].row >= 0)
            m_itemOfRow[m_items[k].row] = k;
    }
    // Rounded up, so that a fractional height does not cut off the last row's edge.
    setFixedHeight(int(std::ceil(h)));
    updateGeometry();
    update();
}

int GroupStandingsList::heightForWidth(int width) const
{
    QList<Item> items;
    return int(std::ceil(layoutItems(width, &items)));
}

QSize GroupStandingsList::sizeHint() const
{
    return {480, height()};
}

void GroupStandingsList::resizeEvent(QResizeEvent *)
{
    // Only a new width changes the layout. relayout sets the height itself, and the resize that
    // follows must not start another round.
    if (m_items.isEmpty() || m_items.first().rect.width() != width())
        relayout();
}

QRectF GroupStandingsList::rowRect(int index) const
{
    // Callers pass −1 for "no row", so a number out of range gives an empty rectangle.
    if (index < 0 || index >= m_itemOfRow.size() || m_itemOfRow[index] < 0)
        return {};
    return m_items[m_itemOfRow[index]].rect;
}

int GroupStandingsList::ownIndex() const
{
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].own)
            return i;
    }
    return -1;
}

QList<std::pair<QString, int>> GroupStandingsList::cutLines() const
{
    QList<std::pair<QString, int>> out;
    int lastRow = -1;
    // Pairs each line's label with the row directly above it: a line after three rows is reported
    // with 2.
    for (const Item &item : m_items) {
        if (item.row >= 0)
            lastRow = item.row;
        else
            out.append({item.name.text(), lastRow});
    }
    return out;
}

void GroupStandingsList::paintRows(QPainter &p, const QRectF &clip) const
{
    p.setRenderHint(QPainter::Antialiasing);
    // Items are laid out top to bottom: start at the first one reaching the clip.
    auto first = std::lower_bound(m_items.begin(), m_items.end(), clip.top(),
                                  [](const Item &item, qreal top) { return item.rect.bottom() < top; });
    // Stops at the first item below the clip. Together with the search above, a long list costs no
    // more than the part being repainted.
    for (auto it = first; it != m_items.end() && it->rect.top() <= clip.bottom(); ++it) {
        // Texts are prepared here and not in relayout, so rows that are not scrolled into view
        // cost no text layout.
        prepare(*it);
        const Item &item = *it;
        if (item.row < 0) {
            const QColor c = item.promotion ? Hub::good() : Hub::bad();
            const qreal tw = item.name.size().width();
            const qreal cx = item.rect.center().x();
            const qreal cy = item.rect.center().y();
            p.setPen(QPen(c, 1));
            // The rule is drawn in two halves that stop 8 px short of the centred label, so no
            // background has to be painted behind the text.
            p.drawLine(QPointF(item.rect.left(), cy), QPointF(cx - tw / 2 - 8, cy));
            p.drawLine(QPointF(cx + tw / 2 + 8, cy), QPointF(item.rect.right(), cy));
            p.setFont(Hub::body(11, std::nullopt, 700).font);
            p.drawStaticText(QPointF(cx - tw / 2, cy - item.name.size().height() / 2), item.name);
            continue;
        }
        const Row &r = m_rows[item.row];
        // Opacity, pen and font are changed per row; the restore at the end keeps an uncertain row
        // from fading the ones after it.
        p.save();
        if (r.uncertain)
            p.setOpacity(kUncertainOpacity);
        QColor fill = r.own ? Hub::accentLight() : Hub::surface();
        // The own row gets no tint because it cannot be opened. A press takes the stronger tint
        // even while the row is also hovered.
        if (!r.own && (item.row == m_hovered || item.row == m_pressed))
            fill = mixColors(fill, Hub::accent(), item.row == m_pressed ? 0.12 : 0.06);
        p.setPen(QPen(r.own ? Hub::gold() : Hub::outline(), 1));
        p.setBrush(fill);
        // Half a pixel of inset puts the 1-px outline inside the row's rectangle, where an update
        // of the row covers it.
        p.drawRoundedRect(item.rect.adjusted(0.5, 0.5, -0.5, -0.5), kRowRadius, kRowRadius);
        const QPointF o = item.rect.topLeft();
        p.setPen(rankStyle().color);
        p.setFont(rankStyle().font);
        const qreal rowMid = item.rect.height() / 2;
        p.drawStaticText(o + QPointF(kRowPadH, rowMid - item.rank.size().height() / 2), item.rank);
        p.setPen(nameStyle().color);
        p.setFont(nameStyle().font);
        p.drawStaticText(o + QPointF(kRowPadH + kRankWidth + kGap, kRowPadV), item.name);
        if (!item.sourceIcon.isNull())
            icons::paint(p, item.sourceIcon.translated(o), r.sourceIcon, Hub::accent(), kSourceIcon);
        p.setPen(statusStyle().color);
        p.setFont(statusStyle().font);
        p.drawStaticText(o + item.statusAt, item.status);
        if (r.averages) {
            const qreal lineH = statusStyle().lineSpacing();
            // This point moves right past each number and icon, so the second pair starts wherever
            // the first one ends.
            QPointF at = o + item.averagesAt;
            p.drawStaticText(at, item.averagesA);
            at.rx() += item.averagesA.size().width() + 3;
            sword_icons::paintTurned(p, QRectF(at.x(), at.y() + (lineH - kSmallIcon) / 2, kSmallIcon, kSmallIcon),
                                     Hub::textDim());
            at.rx() += kSmallIcon + 8;
            // Set again because an icon was drawn in between; the text's colour then does not
            // depend on the pen left by that call.
            p.setPen(statusStyle().color);
            p.drawStaticText(at, item.averagesD);
            at.rx() += item.averagesD.size().width() + 3;
            icons::paint(p, QRectF(at.x(), at.y() + (lineH - kSmallIcon) / 2, kSmallIcon, kSmallIcon),
                         QStringLiteral("shield"), Hub::textDim(), kSmallIcon);
        }
        p.setPen(valueStyle().color);
        p.setFont(valueStyle().font);
        // Placed by its own width from the right edge, so values of different lengths line up on
        // the right.
        p.drawStaticText(o + QPointF(item.rect.width() - kRowPadH - item.value.size().width(),
                                     rowMid - item.value.size().height() / 2),
                         item.value);
        if (item.row == m_focused && m_focus->ringShown())
            focus_ring::paint(p, item.rect, kRowRadius);
        p.restore();
    }
}

void GroupStandingsList::paintEvent(QPaintEvent *event)
{
    ++m_paints;
    QPainter p(this);
    paintRows(p, QRectF(event->rect()));
}

int GroupStandingsList::itemAt(const QPointF &at) const
{
    for (const Item &item : m_items) {
        // Cut lines and the gaps between rows count as no row and give −1.
        if (item.row >= 0 && item.rect.contains(at))
            return item.row;
    }
    return -1;
}

void GroupStandingsList::updateRow(int row)
{
    const QRectF r = rowRect(row);
    // Rounding outwards plus one pixel covers the smoothed edges; −1 gives an empty rectangle and
    // no repaint.
    if (!r.isEmpty())
        update(r.toAlignedRect().adjusted(-1, -1, 1, 1));
}

void GroupStandingsList::setHovered(int row)
{
    // Moves within one row end here, so the mouse causes repaints only when it crosses into
    // another row or a gap.
    if (row == m_hovered)
        return;
    const int old = m_hovered;
    m_hovered = row;
    updateRow(old);
    updateRow(row);
    setCursor(row >= 0 && !m_rows[row].own ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void GroupStandingsList::setFocused(int row)
{
    if (row == m_focused)
        return;
    const int old = m_focused;
    m_focused = row;
    updateRow(old);
    updateRow(row);
}

void GroupStandingsList::mouseMoveEvent(QMouseEvent *event)
{
    setHovered(itemAt(event->position()));
}

void GroupStandingsList::leaveEvent(QEvent *)
{
    setHovered(-1);
}

void GroupStandingsList::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    const int row = itemAt(event->position());
    // The own row cannot be pressed, so the release has nothing to open for it.
    m_pressed = row >= 0 && !m_rows[row].own ? row : -1;
    updateRow(m_pressed);
}

void GroupStandingsList::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    const int pressed = m_pressed;
    // Cleared whether or not the row opens, so a press does not outlast its release. The old
    // number is kept to repaint that row and to compare with the place of release.
    m_pressed = -1;
    updateRow(pressed);
    // The button has to come up over the row it went down on; dragging off before letting go
    // cancels the tap.
    if (pressed >= 0 && itemAt(event->position()) == pressed && m_open)
        m_open(m_rows[pressed].standing.tag);
}

void GroupStandingsList::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Down:
        // From −1 this moves to row 0. At the ends of the list the key is still used up here, so
        // it does not go on to a surrounding scroll area.
        if (m_focused + 1 < m_rows.size())
            setFocused(m_focused + 1);
        return;
    case Qt::Key_Up:
        if (m_focused > 0)
            setFocused(m_focused - 1);
        return;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The same rule as for the mouse: the own row opens nothing.
        if (m_focused >= 0 && !m_rows[m_focused].own && m_open)
            m_open(m_rows[m_focused].standing.tag);
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void GroupStandingsList::focusInEvent(QFocusEvent *event)
{
    // The first visit starts at the top row; later ones return to the row last focused, because
    // losing focus keeps the number.
    if (m_focused < 0 && !m_rows.isEmpty())
        m_focused = 0;
    updateRow(m_focused);
    QWidget::focusInEvent(event);
}

void GroupStandingsList::focusOutEvent(QFocusEvent *event)
{
    // Repaints the row without its ring.
    updateRow(m_focused);
    QWidget::focusOutEvent(event);
}

bool GroupStandingsList::event(QEvent *event)
{
    // The prepared texts and the row heights depend on both, so the items are built anew before
    // the base class sees the event.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::FontChange)
        relayout();
    if (event->type() == QEvent::ToolTip) {
        // The source icon's label is its tooltip.
        auto *help = static_cast<QHelpEvent *>(event);
        const int row = itemAt(help->pos());
        if (row >= 0) {
            const Item &item = m_items[m_itemOfRow[row]];
            // The 3-px margin makes the 14-px icon a 20-px target.
            if (item.sourceIcon.translated(item.rect.topLeft()).adjusted(-3, -3, 3, 3).contains(help->pos())) {
                QToolTip::showText(help->globalPos(), m_rows[row].sourceName, this);
                return true;
            }
        }
        // Elsewhere in the list an open tooltip is closed and the event ignored, so no label
        // lingers after the pointer leaves the icon.
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return QWidget::event(event);
}

// ---------------------------------------------------------------------------------------------

QList<GroupStandingsList::Row> groupRows(const ranked_group::Inputs &in, bool atEnd)
{
    // Order and ranks are both worked out for the chosen view, and ranks follows the sorted list,
    // so index i means the same player in both.
    const QList<RankedStanding> sorted = ranked_group::ordered(in.standings, atEnd);
    const QList<int> ranks = ranked_group::ranks(sorted, atEnd);
    QList<GroupStandingsList::Row> rows;
    rows.reserve(sorted.size());
    for (int i = 0; i < sorted.size(); ++i) {
        const RankedStanding &s = sorted[i];
        GroupStandingsList::Row r;
        r.standing = s;
        r.rank = ranks[i];
        r.value = ranked_group::value(s, atEnd);
        r.own = ranked_group::isOwn(in, s);
        r.uncertain = ranked_group::uncertain(in, s, atEnd);
        // Only the final view names the source of a standing; in the other one the icon stays
        // empty and the list gives its room to the status text.
        if (atEnd) {
            r.sourceIcon = ranked_group::sourceIcon(s.source);
            r.sourceName = ranked_group::sourceName(s.source);
        }
        r.status = ranked_group::statusLine(in, s, atEnd);
        r.averages = ranked_group::hasAverages(s);
        rows.append(r);
    }
    return rows;
}

// A group still in preparation opens on the final view. m_atEnd is read from the member m_in, as
// the parameter has been moved from by then.
RankedGroupPanel::RankedGroupPanel(ranked_group::Inputs inputs, OpenRival openRival, QWidget *parent)
    : QWidget(parent), m_in(std::move(inputs)), m_openRival(std::move(openRival)), m_atEnd(m_in.preparing),
      m_scroll(new AnimationController(kScrollMs, this))
{
    connect(m_scroll, &AnimationController::valueChanged, this, [this](qreal t) {
        // Each tick sets a position between the two ends fixed by goToMine; without an area there
        // is nothing to move.
        if (m_scrollArea)
            m_scrollArea->verticalScrollBar()->setValue(int(std::lround(anim::lerp(m_scrollFrom, m_scrollTo, t))));
    });
    build();
}

RankedGroupPanel::~RankedGroupPanel() = default;

void RankedGroupPanel::setInputs(ranked_group::Inputs inputs)
{
    m_in = std::move(inputs);
    // Deletes the child widgets at once, and with them the targets of m_list, m_bars, m_selector
    // and the others, so build must follow before they are used. m_atEnd is left alone, which
    // keeps the chosen view across new inputs.
    delete m_content;
    m_content = nullptr;
    build();
}

void RankedGroupPanel::build()
{
    // The outer layout is made once and outlives the content; later builds only put a new content
    // widget into it.
    if (!m_column) {
        m_column = new QVBoxLayout(this);
        m_column->setContentsMargins(0, 0, 0, 0);
    }
    m_content = new QWidget(this);
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kPanelGap);
    m_column->addWidget(m_content);

    if (m_in.preparing)
        column->addWidget(new RankedPreparingNote(m_content));

    // Summary card: heading, bars, counts.
    auto *summary = new QWidget;
    auto *summaryColumn = new QVBoxLayout(summary);
    summaryColumn->setContentsMargins(0, 0, 0, 0);
    summaryColumn->setSpacing(10);
    m_bars = new GroupBars(summary);
    summaryColumn->addWidget(m_bars);
    m_counts = new QWidget(summary);
    auto *flow = new FlowLayout(14, 4, m_counts);
    const ranked_group::Counts counts = ranked_group::counts(m_in);
    // The colour comes as a function and not as a value, so the label can ask for it again when
    // its style is read.
    auto addCount = [&](const QString &text, std::function<QColor()> color) {
        auto *label = new TextLabel({}, [color] { return std::cref(Hub::body(12, color(), 600)); }, m_counts);
        label->setText(text);
        flow->addWidget(label);
    };
    // Without a number for promotion no label is added, which differs from a count of 0; the
    // demotion count below does disappear at 0.
    if (counts.promote)
        addCount(ranked_group::promoteText(*counts.promote), [] { return Hub::good(); });
    if (!m_in.preparing)
        addCount(ranked_group::stillActiveText(counts.stillActive), [] { return Hub::textDim(); });
    if (counts.demoted > 0)
        addCount(ranked_group::demotedText(counts.demoted), [] { return Hub::bad(); });
    summaryColumn->addWidget(m_counts);
    // A copy for the heading's function, which is kept by the card and would outlive the local
    // counts.
    const int n = counts.members;
    column->addWidget(new Card({[n] { return ranked_group::heading(n); }, {}, summary, {}, {}, false, false, {}}));

    // View selector and info button.
    auto *selectorRow = new QHBoxLayout;
    selectorRow->setSpacing(6);
    // Index 1 is the final view, here and in refresh.
    m_selector = new HubSegmented([] { return QStringList{ranked_group::nowLabel(), ranked_group::endLabel()}; },
                                  m_atEnd ? 1 : 0, [this](int index) { setAtEnd(index == 1); }, m_content);
    selectorRow->addWidget(m_selector, 1);
    m_info = new InfoButton(m_content);
    connect(m_info, &QAbstractButton::clicked, this, &RankedGroupPanel::showHow);
    selectorRow->addWidget(m_info, 0, Qt::AlignVCenter);
    column->addLayout(selectorRow);

    m_mine = new TextButton([] { return ranked_group::myPositionLabel(); }, [] { return std::cref(Hub::title(13)); },
                            m_content);
    m_mine->setObjectName(QStringLiteral("ranked-my-position"));
    m_mine->setIcon(QStringLiteral("my_location"), 18);
    m_mine->setColorSource([] { return Hub::accent(); });
    connect(m_mine, &TextButton::clicked, this, &RankedGroupPanel::goToMine);
    column->addWidget(m_mine, 0, Qt::AlignRight);

    m_explanation = new TextLabel([] { return ranked_group::explanationLine(); },
                                  [] { return std::cref(Hub::body(12, Hub::textDim())); }, m_content);
    column->addWidget(m_explanation);

    m_legend = new QWidget(m_content);
    auto *legendColumn = new QVBoxLayout(m_legend);
    legendColumn->setContentsMargins(0, 0, 0, 0);
    legendColumn->setSpacing(4);
    // The legend is drawn from the standings and not from the view, so it is built once here and
    // merely shown or hidden by refresh. With no lines its layout stays empty, which refresh tests
    // for.
    const QList<ranked_group::LegendLine> legend = ranked_group::sourceLegend(m_in.standings);
    if (!legend.isEmpty()) {
        legendColumn->addWidget(new TextLabel([] { return ranked_group::legendHeading(); },
                                              [] { return std::cref(Hub::body(12, Hub::text(), 600)); }, m_legend));
        for (const ranked_group::LegendLine &line : legend) {
            auto *row = new QHBoxLayout;
            row->setSpacing(6);
            row->addWidget(new GlyphIcon(line.icon, 16, [] { return Hub::accent(); }, m_legend), 0, Qt::AlignTop);
            auto *label = new TextLabel({}, [] { return std::cref(Hub::body(12, Hub::textDim())); }, m_legend);
            label->setText(line.text);
            row->addWidget(label, 1);
            legendColumn->addLayout(row);
        }
    }
    column->addWidget(m_legend);

    // The list gets its own copy of the callback; the panel's copy is needed again when new inputs
    // rebuild the list.
    m_list = new GroupStandingsList(m_openRival, m_content);
    column->addWidget(m_list);
    // Comes last because it uses the selector, button, labels, legend, bars and list made above.
    refresh();
}

void RankedGroupPanel::setAtEnd(bool atEnd)
{
    // refresh sets the selector, so a repeated report of the same view has to end here instead of
    // starting another refresh.
    if (atEnd == m_atEnd)
        return;
    m_atEnd = atEnd;
    refresh();
}

void RankedGroupPanel::refresh()
{
    m_selector->setSelected(m_atEnd ? 1 : 0);
    m_info->setVisible(m_atEnd);
    m_explanation->setVisible(m_atEnd && !m_in.preparing);
    // An empty legend stays hidden in the final view too, so it adds no spacing to the column.
    m_legend->setVisible(m_atEnd && m_legend->layout()->count() > 0);
    const QList<GroupStandingsList::Row> rows = groupRows(m_in, m_atEnd);
    QList<qreal> fractions;
    QList<ranked_group::Zone> zones;
    // The same order as in groupRows, so that bar i and row i stand for the same player.
    const QList<RankedStanding> sorted = ranked_group::ordered(m_in.standings, m_atEnd);
    fractions = ranked_group::barFractions(sorted, m_atEnd);
    for (int i = 0; i < sorted.size(); ++i)
        zones.append(ranked_group::barZone(m_in, i, sorted[i]));
    m_bars->setBars(fractions, zones);
    // The cut lines come from the inputs alone: both views draw them after the same number of
    // rows, whoever holds those places.
    m_list->setRows(rows, ranked_group::promotionLineAfter(m_in), ranked_group::demotionLineAfter(m_in));
}

QScrollArea *RankedGroupPanel::enclosingArea() const
{
    // The panel has no scroll area of its own; the nearest one among its ancestors is the one that
    // moves it.
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        if (auto *area = qobject_cast<QScrollArea *>(w))
            return area;
    }
    return nullptr;
}

std::optional<int> RankedGroupPanel::mineScrollTarget(const QScrollArea *area) const
{
    const int own = m_list->ownIndex();
    // Without a surrounding area, its content or an own row there is no target, and goToMine does
    // nothing.
    if (!area || !area->widget() || own < 0)
        return std::nullopt;
    const QRectF row = m_list->rowRect(own);
    // Measured within the scrolled content, so the result does not depend on the present scroll
    // position and is in the scroll bar's units.
    const int top = m_list->mapTo(area->widget(), row.topLeft().toPoint()).y();
    // A 600-px view leaves 540 px around a 60-px row; an anchor of 0 would put the row at the top
    // of the view and 1 at the bottom.
    const int visible = area->viewport()->height();
    // The row's top edge at kScrollAnchor of the room the row leaves in the view.
    const int target = top - int(std::lround(kScrollAnchor * (visible - row.height())));
    // Near the start or end of the content the wished place cannot be reached, and the nearest
    // scroll position is taken.
    return std::clamp(target, area->verticalScrollBar()->minimum(), area->verticalScrollBar()->maximum());
}

void RankedGroupPanel::goToMine()
{
    QScrollArea *area = enclosingArea();
    const std::optional<int> target = mineScrollTarget(area);
    if (!target)
        return;
    // Area, start and end are set before the controller is touched, because setting its value can
    // call the handler that reads them. The start is the present position, so a tick at 0 does not
    // make the view jump.
    m_scrollArea = area;
    m_scrollFrom = area->verticalScrollBar()->value();
    m_scrollTo = *target;
    // Ends a run still going from an earlier click, so the new one starts from where the view is
    // now.
    m_scroll->stop();
    m_scroll->setValue(0);
    m_scroll->animateTo(1, kScrollMs, anim::Curve::easeOutCubic);
}

void RankedGroupPanel::showHow()
{
    OverlayHost *host = OverlayHost::of(this);
    if (!host)
        return;
    // The steps are worked out when the button is clicked, from the battle cap and promotion slots
    // of the current inputs; a layer already open keeps the texts it was given.
    host->addLayer(new HowLayer(host, ranked_group::howSteps(m_in.battleCap, m_in.promotionSlots)));
}

} // namespace ranked_league_screen
