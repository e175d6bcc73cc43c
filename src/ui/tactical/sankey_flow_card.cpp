/*
 * Draws the attack flow as columns of nodes joined by bands, and lets the user pick a node or band
 * to single out the records that pass through it. The free functions hold the rules for hit
 * testing, keyboard moves, colours and texts; the canvas paints and turns input into calls on the
 * card; the card owns the highlight and the summary. A pick goes from the canvas to the card,
 * which compares it with the current highlight and, if it differs, calls rebuild() to hand it back
 * to the canvas and add up the matching records. Links are addressed by their position in
 * layout.linkPaths, so the shapes, masks and colours must stay in that order. A new layout must
 * reach the canvas before the highlight is applied, because the active records are found through
 * the layout's nodes.
 */
#include "ui/tactical/sankey_flow_card.h"

#include "core/async/worker.h"
#include "core/l10n.h"
#include "core/palette_flag.h"
#include "ui/capture/card_maximize_button.h"
#include "ui/capture/chart_capture.h"
#include "ui/capture/fullscreen_widget_screen.h"
#include "ui/components/clear_scroll.h"
#include "ui/components/painted_box.h"
#include "ui/design/focus_ring.h"
#include "ui/design/hub.h"
#include "ui/tactical/sankey_bands.h"
#include "ui/tactical/tactical_sheet_chrome.h"
#include "ui/widgets/focus_chain.h"
#include "ui/widgets/glyph_icon.h"
#include "ui/widgets/keyboard_focus.h"
#include "ui/widgets/text_label.h"

#include <QHBoxLayout>
#include <QHash>
#include <QFocusEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <numeric>

namespace sankey_flow {

// Without the clan view there is no player column, so the stage is shifted by one: stage 0 is the
// army and stage 1 becomes case 2, the base style. Any stage past those falls through to the
// outcome label.
QString stageValue(const TacticalAttackRecord &r, int stage, bool isClan)
{
    switch (isClan ? stage : stage + 1) {
    case 0:
        return r.playerName;
    case 1:
        return r.army;
    case 2:
        return r.baseStyle;
    default:
        break;
    }
    return SankeyLayout::outcomeLabel(r.stars);
}

// A link is tested before a node, and a highlight with neither accepts the record.
bool inHighlight(const TacticalAttackRecord &r, const SankeyHighlight &h, bool isClan)
{
    // Both ends must match: a record that shares only the source or only the target of the band is
    // left out.
    if (h.link)
        return stageValue(r, h.link->stage, isClan) == h.link->from &&
               stageValue(r, h.link->stage + 1, isClan) == h.link->to;
    if (h.stage && h.value)
        return stageValue(r, *h.stage, isClan) == *h.value;
    return true;
}

// Turns a tap into the next highlight. Nodes are tested before bands because their enlarged hit
// boxes lie over the band ends; a tap on the item already highlighted, or on nothing, gives an
// empty highlight.
SankeyHighlight afterTap(const SankeyLayout &layout, QPointF p, const SankeyHighlight &current)
{
    for (int s = 0; s < layout.nodeRects.size(); ++s) {
        // The first column gets a smaller margin on its left than the others, which have bands
        // arriving there.
        const qreal m = s == 0 ? 4 : 12;
        for (const auto &[value, r] : layout.nodeRects[s]) {
            // The box reaches 70 px past the node's right side to take in taps on a label drawn
            // there, and 6 px above and below. Where boxes overlap, the first node in layout order
            // wins.
            if (p.x() >= r.left() - m && p.x() < r.right() + 70 && p.y() >= r.top() - 6 && p.y() < r.bottom() + 6) {
                if (current.stage == s && current.value == value)
                    return {};
                return SankeyHighlight{s, value, std::nullopt};
            }
        }
    }
    // Bands can cross, and a tap where they do picks the first one in layout order, not the one
    // painted last.
    for (const auto &[key, path] : layout.linkPaths) {
        if (path.contains(p)) {
            if (current.link == key)
                return {};
            return SankeyHighlight{std::nullopt, std::nullopt, key};
        }
    }
    return {};
}

// Lists, for each gap between two stages, the positions in linkPaths of its bands from top to
// bottom. Keyboard moves count along these lists, so Up and Down follow what is seen rather than
// the order of the keys.
QList<QList<qsizetype>> bandColumns(const SankeyLayout &layout)
{
    // Four stages give three gaps. An empty layout would give -1, which the maximum turns into no
    // columns.
    QList<QList<qsizetype>> columns(std::max<qsizetype>(0, layout.nodeRects.size() - 1));
    QList<std::pair<qreal, qreal>> tops;
    tops.reserve(layout.linkPaths.size());
    qsizetype index = 0;
    for (const auto &[key, path] : layout.linkPaths) {
        // Element 0 of a link path is its start at the source and element 3 the end of the first
        // curve at the target. A path too short to have them sorts as if at height 0.
        const bool shaped = path.elementCount() >= 4;
        tops.append({shaped ? path.elementAt(0).y : 0, shaped ? path.elementAt(3).y : 0});
        if (key.stage >= 0 && key.stage < columns.size())
            columns[key.stage].append(index);
        // Counts links that were left out of the columns too, since the number is a position in
        // linkPaths.
        ++index;
    }
    // Compares the source top first and the target top second, so bands leaving at the same height
    // are ordered by where they arrive. The stable sort keeps layout order for full ties.
    for (QList<qsizetype> &column : columns)
        std::stable_sort(column.begin(), column.end(), [&tops](qsizetype a, qsizetype b) { return tops[a] < tops[b]; });
    return columns;
}

// An item's column counts nodes and bands alternately: even columns are nodes, odd ones the bands
// after them. Column 3, for example, is 3 / 2 = stage 1 and odd, so it means the bands between
// stages 1 and 2. Other functions index the lists without checks once this has passed.
bool isValid(const SankeyLayout &layout, const QList<QList<qsizetype>> &bands, SankeyItem item)
{
    if (item.column < 0 || item.index < 0)
        return false;
    const int stage = item.column / 2;
    if (item.column % 2 == 0)
        return stage < layout.nodeRects.size() && item.index < layout.nodeRects[stage].size();
    return stage < bands.size() && item.index < bands[stage].size();
}

namespace {

// Gives the node's position in the stage's own order, the same number an item's index uses, or -1
// for an unknown stage or name.
int nodeIndex(const SankeyLayout &layout, int stage, const QString &value)
{
    if (stage < 0 || stage >= layout.nodeRects.size())
        return -1;
    int k = 0;
    for (const auto &[name, rect] : layout.nodeRects[stage]) {
        if (name == value)
            return k;
        ++k;
    }
    return -1;
}

// The index must be a valid position in linkPaths; nothing is checked here. The reference points
// into the layout and lasts only as long as that layout is unchanged.
const SankeyLinkKey &linkKey(const SankeyLayout &layout, qsizetype index)
{
    return (layout.linkPaths.begin() + index)->first;
}

// The first band of a column (top to bottom) that the test accepts, or -1.
int firstBand(const SankeyLayout &layout, const QList<QList<qsizetype>> &bands, int stage,
              const std::function<bool(const SankeyLinkKey &)> &test)
{
    if (stage < 0 || stage >= bands.size())
        return -1;
    for (qsizetype i = 0; i < bands[stage].size(); ++i)
        if (test(linkKey(layout, bands[stage][i])))
            return int(i);
    return -1;
}

} // namespace

// Moves by one step and returns the item unchanged when there is nothing in that direction. Left
// and Right alternate between nodes and bands: Right from a node in column 0 lands on a band in
// column 1, and Right again on that band's target node in column 2.
SankeyItem moved(const SankeyLayout &layout, const QList<QList<qsizetype>> &bands, SankeyItem item, int key)
{
    if (!isValid(layout, bands, item))
        return item;
    const int stage = item.column / 2;
    const bool node = item.column % 2 == 0;
    const qsizetype count = node ? layout.nodeRects[stage].size() : bands[stage].size();
    switch (key) {
    case Qt::Key_Up:
        return item.index > 0 ? SankeyItem{item.column, item.index - 1} : item;
    case Qt::Key_Down:
        return item.index + 1 < count ? SankeyItem{item.column, item.index + 1} : item;
    case Qt::Key_Right:
    case Qt::Key_Left: {
        const bool right = key == Qt::Key_Right;
        if (node) {
            const QString &value = (layout.nodeRects[stage].begin() + item.index)->first;
            // The bands that leave a node are in the gap of its own stage, those that arrive in
            // the gap before it. At the first stage Left asks for gap -1 and at the last stage
            // Right asks for a gap past the end; both give -1, and the ring stays.
            const int band = right ? firstBand(layout, bands, stage, [&](const SankeyLinkKey &k) { return k.from == value; })
                                   : firstBand(layout, bands, stage - 1, [&](const SankeyLinkKey &k) { return k.to == value; });
            return band < 0 ? item : SankeyItem{right ? item.column + 1 : item.column - 1, band};
        }
        const SankeyLinkKey &link = linkKey(layout, bands[stage][item.index]);
        // A band of gap 1 leads right to stage 2, which is item column 4, and left to stage 1,
        // which is column 2.
        const int target = right ? stage + 1 : stage;
        const int found = nodeIndex(layout, target, right ? link.to : link.from);
        return found < 0 ? item : SankeyItem{target * 2, found};
    }
    default:
        break;
    }
    return item;
}

// Names the item by its value or link key instead of its position, so the highlight can still be
// looked up after a new layout has moved things around. An invalid item gives an empty highlight.
SankeyHighlight highlightOf(const SankeyLayout &layout, const QList<QList<qsizetype>> &bands, SankeyItem item)
{
    if (!isValid(layout, bands, item))
        return {};
    const int stage = item.column / 2;
    if (item.column % 2 == 0)
        return SankeyHighlight{stage, (layout.nodeRects[stage].begin() + item.index)->first, std::nullopt};
    return SankeyHighlight{std::nullopt, std::nullopt, linkKey(layout, bands[stage][item.index])};
}

// The reverse of highlightOf(). It gives nothing when there is no highlight or when the
// highlighted node or band is not in this layout.
std::optional<SankeyItem> itemOf(const SankeyLayout &layout, const QList<QList<qsizetype>> &bands,
                                 const SankeyHighlight &highlight)
{
    if (highlight.link) {
        const int band = firstBand(layout, bands, highlight.link->stage,
                                   [&](const SankeyLinkKey &k) { return k == *highlight.link; });
        if (band >= 0)
            return SankeyItem{highlight.link->stage * 2 + 1, band};
    } else if (highlight.stage && highlight.value) {
        const int node = nodeIndex(layout, *highlight.stage, *highlight.value);
        if (node >= 0)
            return SankeyItem{*highlight.stage * 2, node};
    }
    return std::nullopt;
}

// Selecting the highlighted item again clears it, as a second tap does. An invalid item leaves the
// current highlight alone instead of clearing it.
SankeyHighlight afterSelect(const SankeyLayout &layout, const QList<QList<qsizetype>> &bands, SankeyItem item,
                            const SankeyHighlight &current)
{
    const SankeyHighlight chosen = highlightOf(layout, bands, item);
    if (!chosen.any())
        return current;
    return chosen == current ? SankeyHighlight() : chosen;
}

// The width never goes below 480 with the player column or 380 without it, so a narrower card has
// to scroll sideways. In full screen the height is what is available less 80, but at least 200:
// 700 gives 620, and 250 gives 200.
QSizeF canvasSize(bool isClan, qreal width, std::optional<QSizeF> fullscreenArea)
{
    const qreal w = std::max(width, isClan ? 480.0 : 380.0);
    const qreal h = fullscreenArea ? std::max(fullscreenArea->height() - 80, 200.0) : 280.0;
    return {w, h};
}

// Only the first character of the label counts. Whatever does not begin with 3 or 2 gets the bad
// colour.
QColor outcomeColor(const QString &value)
{
    if (value.startsWith(QLatin1Char('3')))
        return Hub::good();
    if (value.startsWith(QLatin1Char('2')))
        return Hub::info();
    return Hub::bad();
}

// The last stage is decided first because its colour depends on the value; the earlier stages have
// one colour each. Without players the kind is shifted by one, so an army keeps the same colour in
// both views.
QColor stageColor(int stage, int stages, bool isClan, const QString &value)
{
    if (stage == stages - 1)
        return outcomeColor(value);
    const int kind = isClan ? stage : stage + 1;
    if (kind == 0)
        return Hub::accent();
    if (kind == 1)
        return Hub::info();
    return QColor(0xFFEAB308);
}

// The list of names leaves out the player when there is no player column, so the stage can index
// it directly: stage 1 is the army in the clan view and the base layout otherwise. The clamp keeps
// a stage outside the list from reading past it.
QString summaryTitle(const SankeyHighlight &h, bool isClan)
{
    if (h.link)
        return h.link->from + QStringLiteral(" ➔ ") + h.link->to;
    if (h.stage && h.value) {
        QStringList names;
        if (isClan)
            names << L10n::tr("Jogador", "Player", "Jugador");
        names << L10n::tr("Exército", "Army", "Ejército") << L10n::tr("Layout de Base", "Base Layout", "Diseño de Base")
              << L10n::tr("Resultado", "Outcome", "Resultado");
        const int i = std::clamp(*h.stage, 0, int(names.size()) - 1);
        return names[i] + QStringLiteral(": \"") + *h.value + QLatin1Char('"');
    }
    return L10n::tr("Fluxo Selecionado", "Selected Flow", "Flujo Seleccionado");
}

// Collects plain sums; the averages are taken later in summaryLine(), so records can be added in
// any order.
void SummaryTotals::add(const TacticalAttackRecord &r)
{
    ++attacks;
    triples += r.stars >= 3 ? 1 : 0;
    stars += r.stars;
    destruction += r.destruction;
    // Unknown durations count as 0.
    seconds += double(std::max<qint64>(r.durationSeconds, 0));
}

// Dividing by at least 1 makes an empty total print zeros instead of dividing by zero. Star
// efficiency is the stars won out of three per attack: 11 stars in 5 attacks is 11 / 15, shown as
// 73%. Destruction and seconds are means per attack.
QString summaryLine(const SummaryTotals &t)
{
    const double count = double(std::max<qsizetype>(t.attacks, 1));
    const auto whole = [](double v) { return QString::number(qint64(std::round(v))); };
    return QString::number(t.attacks) + QLatin1Char(' ') + L10n::tr("ataque(s)", "attack(s)", "ataque(s)") +
           QStringLiteral(" · ") + QString::number(t.triples) + QStringLiteral("× ") +
           L10n::tr("3★ PT", "3★ Triple", "3★ Triple") + QStringLiteral(" · ") +
           L10n::tr("Aproveitamento", "Star efficiency", "Aprovechamiento") + QStringLiteral(": ") +
           whole(double(t.stars) / (3 * count) * 100) + QStringLiteral("% · ") + L10n::tr("Destr.", "Dest.", "Dest.") +
           QStringLiteral(": ") + whole(t.destruction / count) + QStringLiteral("% · ") + whole(t.seconds / count) +
           QLatin1Char('s');
}

QString summaryLine(const QList<TacticalAttackRecord> &records)
{
    SummaryTotals totals;
    for (const TacticalAttackRecord &r : records)
        totals.add(r);
    return summaryLine(totals);
}

} // namespace sankey_flow

using namespace sankey_flow;

// The painted diagram; a released tap goes to the card. The bands' coverage is worked out at the
// first paint after a new layout (or size, or device pixel ratio) and kept; every paint blends it.
class SankeyCanvas : public QWidget {
public:
    // No parent is passed here: the scroll area takes ownership when the card calls setWidget().
    // The card pointer is a plain one, which holds because the canvas lives inside the card.
    SankeyCanvas(TacticalSankeyFlowCard *card) : m_card(card), m_focus(new KeyboardFocus(this))
    {
        setObjectName(QStringLiteral("sankey_canvas"));
        setFocusPolicy(Qt::TabFocus);
    }

    // Replaces the layout and drops what was derived from the old one. The band columns come
    // first, since the checks on the cursor and the Tab stop read them.
    void setLayout(SankeyLayout layout, QList<TacticalAttackRecord> records, bool isClan)
    {
        m_layout = std::move(layout);
        m_records = std::move(records);
        m_isClan = isClan;
        m_bandColumns = bandColumns(m_layout);
        // The cursor is a position, not a name: it stays at the same column and index if the new
        // layout has one there, and is otherwise forgotten until the next focus.
        if (m_cursor && !isValid(m_layout, m_bandColumns, *m_cursor))
            m_cursor.reset();
        // No Tab stop while there is no node to stand on.
        setFocusPolicy(isValid(m_layout, m_bandColumns, SankeyItem{}) ? Qt::TabFocus : Qt::NoFocus);
        m_bandShapes.clear();
        // The labels stay valid (drawn per text and style); only a long run of new ones is let go.
        if (m_labels.size() > 1024)
            m_labels.clear();
        // The layers' signature covers colours but not geometry, so a new layout with the same
        // colours would otherwise go on showing the old bands. Emptying the fill masks is also
        // what makes prepareMasks() work them out again.
        m_restingLayer = {};
        m_dimLayer = {};
        m_fills.clear();
        m_outlines.clear();
        for (const auto &[key, path] : m_layout.linkPaths)
            m_bandShapes.append(sankey_bands::bandOf(path));
        findActive();
        update();
    }
    // Leaves the masks and layers alone: they do not depend on which item is highlighted, so
    // changing it costs a repaint and no new coverage of the fills.
    void setHighlight(SankeyHighlight highlight)
    {
        m_highlight = std::move(highlight);
        findActive();
        update();
    }
    const SankeyLayout &layout() const { return m_layout; }
    const QList<QList<qsizetype>> &bands() const { return m_bandColumns; }
    // Per record, whether it is in the highlight (all of them without one).
    const QList<bool> &active() const { return m_active; }
    // Without the focus there is no cursor for callers, although the position itself is kept in
    // m_cursor.
    std::optional<SankeyItem> cursor() const { return hasFocus() ? m_cursor : std::nullopt; }
    bool ringShown() const { return m_focus->ringShown() && cursor(); }

protected:
    // The position is in the canvas' own coordinates, the ones the layout uses, so scrolling needs
    // no correction. A press that is dragged off the canvas before the release does nothing.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_card->handleTap(event->position());
    }
    void focusInEvent(QFocusEvent *event) override
    {
        // The ring starts on the highlighted node or band, else on the first node.
        if (!m_cursor)
            m_cursor = itemOf(m_layout, m_bandColumns, m_highlight);
        // Checked again because a layout without nodes has no first item to stand on.
        if (!m_cursor && isValid(m_layout, m_bandColumns, SankeyItem{}))
            m_cursor = SankeyItem{};
        showCursor();
        QWidget::focusInEvent(event);
    }
    // The ring depends on the focus, so losing it needs a repaint to take the ring away.
    void focusOutEvent(QFocusEvent *event) override
    {
        update();
        QWidget::focusOutEvent(event);
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        const int key = event->key();
        // Arrow keys can arrive with the keypad modifier set, which must not count as a modified
        // key.
        const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        if (plain && m_cursor &&
            (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right)) {
            // At an edge the item stays the same but the key is still used up. Passed on, it could
            // scroll the area around the canvas.
            m_cursor = moved(m_layout, m_bandColumns, *m_cursor, key);
            showCursor();
            return;
        }
        // Selection goes through the card, which owns the highlight; the canvas gets it back
        // through setHighlight().
        if (keyboard_focus::activates(event) && m_cursor) {
            m_card->select(*m_cursor);
            return;
        }
        // Escape is taken only while there is a highlight to clear. Otherwise it goes on to the
        // parents, which may have their own use for it.
        if (plain && key == Qt::Key_Escape && m_highlight.any()) {
            m_card->clearSelection();
            return;
        }
        QWidget::keyPressEvent(event);
    }
    void paintEvent(QPaintEvent *event) override;

private:
    // The box of a node with its label, or the bounds of a band.
    QRectF itemBounds(SankeyItem item) const;
    // Scrolls the row to the item under the ring and paints the ring there.
    void showCursor();
    void paintRing(QPainter &p);
    void findActive();
    // The fill masks for the device pixel ratio and size, worked out again when either changes.
    void prepareMasks(qreal dpr);

    TacticalSankeyFlowCard *m_card;
    KeyboardFocus *m_focus;
    std::optional<SankeyItem> m_cursor; // kept while the focus is away, so it comes back there
    // For each gap between stages, link positions from top to bottom; see bandColumns().
    QList<QList<qsizetype>> m_bandColumns;
    SankeyLayout m_layout;
    // In the order of the card's records, since active() is read there by the same index.
    QList<TacticalAttackRecord> m_records;
    bool m_isClan = false;
    // A copy of the card's highlight, set from the card and not changed by the canvas itself.
    SankeyHighlight m_highlight;
    QList<bool> m_active;
    QList<QList<bool>> m_activeNodes; // per stage and node, whether an active record passes through it
    QList<std::optional<sankey_bands::Band>> m_bandShapes; // per link, in layout order
    qreal m_maskRatio = 0;
    QSize m_maskSize;
    // One per link, in layout order; the mask stays empty for a link whose path is not a plain
    // band.
    QList<sankey_bands::Mask> m_fills;
    QHash<qsizetype, sankey_bands::Mask> m_outlines; // link index · 2, + 1 for the selected line's width
    // Working image for the exposed part while something is highlighted, reused between paints of
    // the same size.
    QImage m_bands;
    // Every band at one alpha over the whole canvas, for the colours it was drawn with.
    struct BandLayer {
        // Hash of the light or dark palette, whether there is a highlight, and the colour of every
        // link.
        size_t signature = 0;
        QImage image;
    };
    // Resting and dim are kept apart so that setting and clearing a highlight switches between two
    // finished images instead of drawing all bands again.
    BandLayer m_restingLayer;
    BandLayer m_dimLayer;

    // A node's label, drawn once per text, style, width and device pixel ratio.
    struct LabelKey {
        // Holds what affects the drawn pixels. A new property of the text that changes its look
        // has to be added here and to the hash, or an old image would be reused for it.
        QString text;
        int weight;
        QRgb colour;
        qreal maxWidth;
        qreal ratio;
        int pixelSize;
        bool operator==(const LabelKey &) const = default;
        friend size_t qHash(const LabelKey &k, size_t seed = 0)
        {
            return qHashMulti(seed, k.text, k.weight, k.colour, k.maxWidth, k.ratio, k.pixelSize);
        }
    };
    struct Label {
        QSizeF size;
        QImage image;
    };
    // The reference points into m_labels and is good only until the next call, which may insert an
    // entry and move the others.
    const Label &label(const TextStyle &style, const QString &text, qreal maxWidth, qreal dpr);
    QHash<LabelKey, Label> m_labels;
};

void SankeyCanvas::prepareMasks(qreal dpr)
{
    // Rounded up so a fractional last pixel is still covered: 381 px at a ratio of 1.25 is 476.25,
    // so 477 device pixels.
    const QSize size(int(std::ceil(width() * dpr)), int(std::ceil(height() * dpr)));
    if (m_maskRatio != dpr || m_maskSize != size) {
        m_restingLayer = {};
        m_dimLayer = {};
        m_fills.clear();
        m_outlines.clear();
        m_maskRatio = dpr;
        m_maskSize = size;
    }
    // setLayout() empties the fills, so equal sizes mean the masks are up to date, or that there
    // are no links at all.
    if (m_fills.size() == m_bandShapes.size())
        return;
    // Every band's coverage is its own: they are worked out side by side on the app's workers, the
    // loop's thread taking part.
    m_fills = QList<sankey_bands::Mask>(m_bandShapes.size());
    // The pointer is taken once, before the work starts, so the list detaches here if it must and
    // not in a worker. Each worker then writes only the mask at its own index, which is why no
    // lock is needed.
    sankey_bands::Mask *const fills = m_fills.data();
    const std::optional<sankey_bands::Band> *const shapes = m_bandShapes.constData();
    QList<qsizetype> bands(m_bandShapes.size());
    std::iota(bands.begin(), bands.end(), qsizetype(0));
    // The call returns only when every band is done, so the pointers into the members stay good
    // for the workers and the paint that follows finds complete masks.
    QtConcurrent::blockingMap(&worker::pool(), bands, [fills, shapes, dpr, size](qsizetype i) {
        // A link without a shape keeps its empty mask and is drawn from its path instead.
        if (shapes[i])
            fills[i] = sankey_bands::fillMask(*shapes[i], dpr, size);
    });
}

// Which records are in the highlight, read from the layout's node of every record at every stage,
// and per stage the nodes that one of them passes through.
void SankeyCanvas::findActive()
{
    const qsizetype n = m_records.size();
    const int stages = int(m_layout.nodeRects.size());
    const bool any = m_highlight.any();
    // Without a highlight everything counts as active; with one everything starts inactive and
    // only the matches are switched on below.
    m_active = QList<bool>(n, !any);
    m_activeNodes.clear();
    for (int s = 0; s < stages; ++s)
        m_activeNodes << QList<bool>(m_layout.nodeRects[s].size(), !any);
    // The layout must know one node per record at each stage, or the lookups below would run past
    // its lists. With a highlight and lists that do not fit, no record is active.
    const bool aligned = m_layout.stageNodes.size() == stages &&
                         std::all_of(m_layout.stageNodes.begin(), m_layout.stageNodes.end(),
                                     [n](const QList<int> &nodes) { return nodes.size() == n; });
    if (!any || !aligned)
        return;
    const auto nodeOf = [this](int stage, const QString &value) {
        if (stage < 0 || stage >= m_layout.nodeRects.size())
            return -1;
        int k = 0;
        for (const auto &[name, rect] : m_layout.nodeRects[stage]) {
            if (name == value)
                return k;
            ++k;
        }
        return -1;
    };
    // The stages and nodes a record must pass through.
    std::array<std::pair<int, int>, 2> wanted{{{-1, -1}, {-1, -1}}};
    // A node asks for one match and a link for two. For a link from node 0 of stage 1 to node 3 of
    // stage 2, a record is active when its nodes at those stages are 0 and 3.
    int conditions = 0;
    if (m_highlight.link) {
        wanted[0] = {m_highlight.link->stage, nodeOf(m_highlight.link->stage, m_highlight.link->from)};
        wanted[1] = {m_highlight.link->stage + 1, nodeOf(m_highlight.link->stage + 1, m_highlight.link->to)};
        conditions = 2;
    } else if (m_highlight.stage && m_highlight.value) {
        wanted[0] = {*m_highlight.stage, nodeOf(*m_highlight.stage, *m_highlight.value)};
        conditions = 1;
    }
    // A highlighted value that this layout lacks matches no record. The check also keeps a stage
    // outside the layout from being used as an index below.
    for (int c = 0; c < conditions; ++c)
        if (wanted[size_t(c)].second < 0)
            return;
    for (qsizetype i = 0; i < n; ++i) {
        bool on = true;
        for (int c = 0; c < conditions; ++c)
            on = on && m_layout.stageNodes[wanted[size_t(c)].first][i] == wanted[size_t(c)].second;
        m_active[i] = on;
        // An active record lights its node at every stage, including those before and after the
        // highlighted one, which is how the flow shows from end to end.
        if (on)
            for (int s = 0; s < stages; ++s)
                m_activeNodes[s][m_layout.stageNodes[s][i]] = true;
    }
}

void SankeyCanvas::paintEvent(QPaintEvent *event)
{
    if (m_records.isEmpty())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool light = PaletteFlag::isLight();
    const int stages = int(m_layout.nodeRects.size());
    const qreal w = width();
    const bool any = m_highlight.any();
    // Bands and nodes outside this rectangle are skipped later on. Scrolling or a small update
    // then costs only what it uncovers.
    const QRect exposed = event->rect() & rect();
    if (exposed.isEmpty())
        return;

    const TextStyle &title = Hub::title(12, Hub::textDim());
    for (int s = 0; s < stages; ++s) {
        const QString text = m_layout.stageLabels.value(s);
        const qreal tw = measureText(title, text).width();
        // The first title starts at 8 and the last one ends 8 px before the right edge; those
        // between start at equal shares of the width. At 480 px with four stages they start at 8 +
        // 120 = 128 and 8 + 240 = 248.
        const qreal x = s == 0 ? 8 : s == stages - 1 ? w - 8 - tw : 8 + s * w / stages;
        drawText(p, QRectF(x, 2, tw + 2, 18), title, text, Qt::AlignLeft | Qt::AlignTop, 1);
    }

    // The bands: every band at its resting alpha (or, while something is highlighted, at the dim
    // one) comes from a layer kept over the whole canvas; the highlighted bands and their lines go
    // on a copy of the exposed part of it.
    const qreal dpr = devicePixelRatioF();
    // Has to run before anything below reads m_fills or m_maskSize, which it brings up to date
    // with this ratio and size.
    prepareMasks(dpr);
    const qsizetype links = m_layout.linkPaths.size();
    QList<QColor> colours;
    QList<bool> lit;
    colours.reserve(links);
    lit.reserve(links);
    size_t signature = qHashMulti(0, light, any);
    for (const auto &[key, path] : m_layout.linkPaths) {
        // One active record is enough to light a band. A band may thus be lit although only part
        // of its records belong to the highlight.
        bool on = false;
        for (qsizetype i : *m_layout.linkRecords.find(key))
            on = on || m_active.value(i);
        // Bands into the last stage take the colour of the outcome they lead to; the others take
        // the colour of the stage they leave.
        const QColor colour =
            key.stage + 1 == stages - 1 ? outcomeColor(key.to) : stageColor(key.stage, stages, m_isClan, key.from);
        colours << colour;
        lit << on;
        signature = qHashMulti(signature, colour.rgba());
    }
    // The resting alpha is also the base for the lift used on highlighted bands further down, so
    // both steps must use the same value.
    const qreal resting = !any ? (light ? 0.22 : 0.32) : (light ? 0.04 : 0.06);
    const qreal bright = light ? 0.62 : 0.75;
    BandLayer &base = any ? m_dimLayer : m_restingLayer;
    // An image not drawn yet fails the size check, so the first paint comes through here as well.
    // A highlight moving from one item to another changes none of these and reuses the dim layer.
    if (base.signature != signature || base.image.size() != m_maskSize || base.image.devicePixelRatio() != dpr) {
        base.signature = signature;
        base.image = QImage(m_maskSize, QImage::Format_ARGB32_Premultiplied);
        base.image.setDevicePixelRatio(dpr);
        base.image.fill(Qt::transparent);
        qsizetype index = 0;
        for (const auto &[key, path] : m_layout.linkPaths) {
            QColor fill = colours[index];
            fill.setAlphaF(resting);
            if (m_bandShapes.value(index)) {
                sankey_bands::paint(base.image, m_fills[index], fill, QPoint());
            } else {
                // Paths that are not plain bands have no mask and go through the painter, at the
                // same place in the order so that overlaps look the same.
                QPainter layer(&base.image);
                layer.setRenderHint(QPainter::Antialiasing);
                layer.fillPath(path, fill);
            }
            ++index;
        }
    }
    // Start rounded down and end rounded up, so device pixels only partly exposed are painted too.
    // The rectangle is built from inclusive corners, hence the -1 on the end point.
    const QPoint deviceOrigin(int(std::floor(exposed.x() * dpr)), int(std::floor(exposed.y() * dpr)));
    const QRect deviceArea =
        QRect(deviceOrigin, QPoint(int(std::ceil((exposed.x() + exposed.width()) * dpr)) - 1,
                                   int(std::ceil((exposed.y() + exposed.height()) * dpr)) - 1)) &
        base.image.rect();
    const QPointF origin(deviceOrigin.x() / dpr, deviceOrigin.y() / dpr);
    const QRectF area = QRectF(exposed);
    const QImage *shown = &base.image;
    QPoint shownOrigin;
    if (any && !deviceArea.isEmpty()) {
        // Reused without clearing, since the rows copied below overwrite each pixel of it.
        if (m_bands.size() != deviceArea.size())
            m_bands = QImage(deviceArea.size(), QImage::Format_ARGB32_Premultiplied);
        m_bands.setDevicePixelRatio(dpr);
        // Copies four bytes per pixel of the exposed rows. The highlight is drawn on the copy so
        // that the dim layer stays as it is for the next paint.
        for (int y = 0; y < deviceArea.height(); ++y)
            std::memcpy(m_bands.scanLine(y),
                        base.image.constScanLine(deviceArea.top() + y) + qsizetype(deviceArea.left()) * 4,
                        size_t(deviceArea.width()) * 4);
        // Over the dim one, the alpha that brings a band to the bright one.
        const qreal lift = (bright - resting) / (1 - resting);
        // Starts at -1 because it is raised before the skip below; raised after it, a skipped band
        // would shift the colours and masks of all later ones.
        qsizetype index = -1;
        for (const auto &[key, path] : m_layout.linkPaths) {
            ++index;
            // The 2 px allow for the outline, which lies half outside the band: 1.1 px for the
            // selected one.
            if (!lit[index] || !area.intersects(path.boundingRect().adjusted(-2, -2, 2, 2)))
                continue;
            QColor fill = colours[index];
            // The band is already there at the dim alpha, so the full bright alpha would come out
            // too strong. In the dark palette the lift is (0.75 - 0.06) / 0.94, about 0.734, and
            // 0.06 + 0.94 × 0.734 gives 0.75 again.
            fill.setAlphaF(lift);
            const bool selected = m_highlight.link == key;
            QColor line = selected ? Hub::accent() : colours[index];
            line.setAlphaF(light ? 0.85 : 0.95);
            const qreal lineWidth = selected ? 2.2 : 1.2;
            if (const std::optional<sankey_bands::Band> &band = m_bandShapes.value(index)) {
                sankey_bands::paint(m_bands, m_fills[index], fill, deviceArea.topLeft());
                // Two keys per link, because the selected line is wider and so has another mask:
                // link 3 uses 6 for the normal line and 7 for the selected one. Outlines are made
                // at first use, as many links are never highlighted.
                const qsizetype outlineKey = index * 2 + (selected ? 1 : 0);
                auto outline = m_outlines.find(outlineKey);
                if (outline == m_outlines.end())
                    outline = m_outlines.insert(outlineKey, sankey_bands::outlineMask(*band, lineWidth, dpr, m_maskSize));
                sankey_bands::paint(m_bands, *outline, line, deviceArea.topLeft());
            } else {
                QPainter layer(&m_bands);
                layer.setRenderHint(QPainter::Antialiasing);
                // The image begins at the exposed corner while the path is in canvas coordinates.
                // The offset is divided by the ratio because the painter works in logical pixels
                // here.
                layer.translate(-QPointF(deviceArea.topLeft()) / dpr);
                layer.fillPath(path, fill);
                layer.strokePath(path, QPen(line, lineWidth));
            }
        }
        shown = &m_bands;
    } else {
        // The kept layer covers the whole canvas, so it is read from the exposed corner on; the
        // working image starts at that corner and is read from 0.
        shownOrigin = deviceArea.topLeft();
    }
    // In strips of 64 device rows: the painter blends a strip on this thread, where a whole layer
    // would be handed to other threads and waited for.
    for (int y = 0; y < deviceArea.height(); y += 64) {
        // The source strip is in device pixels and its target below in logical ones, so the image
        // is not rescaled. A height of 150 gives strips of 64, 64 and 22.
        const QRect strip(shownOrigin.x(), shownOrigin.y() + y, deviceArea.width(), std::min(64, deviceArea.height() - y));
        p.drawImage(QRectF(QPointF(deviceArea.left(), deviceArea.top() + y) / dpr, QSizeF(strip.size()) / dpr), *shown,
                    strip);
    }

    for (int s = 0; s < stages; ++s) {
        // A label may fill its column's share of the width less room for the node and gaps, but
        // never gets less than 40 px. At 480 px with four stages that is 98 for the outer columns
        // and 96 for the inner ones. itemBounds() repeats this formula and must follow any change.
        const qreal maxLabel = std::max(40.0, w / stages - (s == 0 || s == stages - 1 ? 22 : 24));
        qsizetype node = -1;
        for (const auto &[value, r] : m_layout.nodeRects[s]) {
            // Counted before the skip below, so it stays in step with the node flags from
            // findActive().
            ++node;
            const bool on = !any || m_activeNodes[s].value(node);
            QColor ink = Hub::text();
            if (any && !on) {
                ink = Hub::textDim();
                ink.setAlphaF(0.2);
            }
            // Fetched before the visibility test, which needs the label's size. Active nodes are
            // set in a heavier weight, so the same text can have two cached images.
            const Label &text = label(Hub::body(12, ink, on ? 700 : 500), value, maxLabel, dpr);
            const QSizeF size = text.size;
            // Labels of the last stage go to the left of their node, since there is little room
            // before the canvas' right edge.
            const qreal x = s == stages - 1 ? r.left() - size.width() - 6 : r.right() + 6;
            const QRectF box(x, r.center().y() - size.height() / 2, size.width() + 1, size.height());
            if (!area.intersects(box.united(r.adjusted(-3, -3, 3, 3))))
                continue;
            QColor colour = stageColor(s, stages, m_isClan, value);
            if (any && !on)
                colour.setAlphaF(light ? 0.14 : 0.18);
            p.setPen(Qt::NoPen);
            p.setBrush(colour);
            p.drawRoundedRect(r, 3.5, 3.5);
            // This frame marks the chosen node and is separate from the keyboard ring, which can
            // stand on another item.
            if (m_highlight.stage == s && m_highlight.value == value) {
                p.setBrush(Qt::NoBrush);
                p.setPen(QPen(Hub::accent(), 2));
                p.drawRoundedRect(r.adjusted(-2.5, -2.5, 2.5, 2.5), 5.5, 5.5);
            }
            p.drawImage(box.topLeft(), text.image);
        }
    }
    // Last, so that no band, node or label covers the ring.
    paintRing(p);
}

// Repeats the label placement of paintEvent(), so the two have to change together; otherwise the
// ring and the scrolling would miss the text. An invalid item gives an empty rectangle.
QRectF SankeyCanvas::itemBounds(SankeyItem item) const
{
    if (!isValid(m_layout, m_bandColumns, item))
        return {};
    const int stage = item.column / 2;
    if (item.column % 2 == 1)
        return (m_layout.linkPaths.begin() + m_bandColumns[stage][item.index])->second.boundingRect();
    const int stages = int(m_layout.nodeRects.size());
    const auto &[value, r] = *(m_layout.nodeRects[stage].begin() + item.index);
    const qreal maxLabel = std::max(40.0, qreal(width()) / stages - (stage == 0 || stage == stages - 1 ? 22 : 24));
    // Measured in the heavy weight even when the label is drawn lighter, so the ring keeps its
    // size when the highlight changes.
    const QSizeF size = measureText(Hub::body(12, Hub::text(), 700), value, maxLabel, 1);
    const qreal x = stage == stages - 1 ? r.left() - size.width() - 6 : r.right() + 6;
    const QRectF text(x, r.center().y() - size.height() / 2, size.width() + 1, size.height());
    return r.united(text).adjusted(-4, -4, 4, 4);
}

// The repaint comes first because the ring must move even when there is nothing to scroll to.
void SankeyCanvas::showCursor()
{
    update();
    if (!m_cursor)
        return;
    const QRectF box = itemBounds(*m_cursor);
    QScrollArea *row = m_card->canvasScroll();
    if (box.isEmpty() || !row)
        return;
    // The area is asked to show the item's centre with half its width plus 16 px on each side,
    // which brings in the whole item. A 100 px item asks for 66; in a viewport of 100 px that is
    // cut to 50, since larger margins could not be met on both sides.
    const int across = std::min(int(box.width() / 2) + 16, row->viewport()->width() / 2);
    row->ensureVisible(int(box.center().x()), int(box.center().y()), across, 0);
}

// ringShown() is true only with a cursor, so it can be read without a further check. A band is
// traced along its own path, because its bounding box would take in its neighbours.
void SankeyCanvas::paintRing(QPainter &p)
{
    if (!ringShown())
        return;
    const SankeyItem item = *m_cursor;
    if (item.column % 2 == 1) {
        const QPainterPath &band = (m_layout.linkPaths.begin() + m_bandColumns[item.column / 2][item.index])->second;
        focus_ring::paintOutline(p, band);
        return;
    }
    focus_ring::paint(p, itemBounds(item), 6);
}

const SankeyCanvas::Label &SankeyCanvas::label(const TextStyle &style, const QString &text, qreal maxWidth, qreal dpr)
{
    // The colour is part of the key, so a palette change makes new images and leaves the old
    // entries until setLayout() clears a long list.
    const LabelKey key{text, style.weight, style.color.rgba(), maxWidth, dpr, style.font.pixelSize()};
    auto found = m_labels.constFind(key);
    if (found != m_labels.cend())
        return *found;
    Label made;
    made.size = measureText(style, text, maxWidth, 1);
    const QSizeF box(made.size.width() + 1, made.size.height());
    // Rounded up to whole device pixels and one logical pixel wider than the text, matching the
    // box paintEvent() places it in.
    made.image = QImage(QSize(int(std::ceil(box.width() * dpr)), int(std::ceil(box.height() * dpr))),
                        QImage::Format_ARGB32_Premultiplied);
    made.image.setDevicePixelRatio(dpr);
    made.image.fill(Qt::transparent);
    // An empty text can give an image of no size, on which a painter could not start. It is cached
    // as it is.
    if (!made.image.isNull()) {
        QPainter painter(&made.image);
        painter.setRenderHint(QPainter::Antialiasing);
        drawText(painter, QRectF(QPointF(), box), style, text, Qt::AlignLeft | Qt::AlignTop, 1);
    }
    return *m_labels.insert(key, made);
}

namespace {

class SankeyCardFrame : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        Hub::card().paint(p, QRectF(rect()));
    }
};

// Handed over as a function rather than a string, both to the title label and to the full-screen
// view.
QString sankeyTitle()
{
    return L10n::tr("Árvore de Decisão e Fluxo de Ataque", "Decision Tree & Attack Flow", "Árbol de Decisión y Flujo de Ataque");
}

} // namespace

// Builds the heading, the hint row, the scrolling canvas and an empty place for the summary.
// placeCanvas() and rebuild() come last because they use the canvas, the scroll area, the clear
// button and that place without checking them.
TacticalSankeyFlowCard::TacticalSankeyFlowCard(QList<TacticalAttackRecord> records, bool isClan, bool fullscreen,
                                               std::optional<QSizeF> availableSize, QWidget *parent)
    : QWidget(parent), m_records(std::move(records)), m_isClan(isClan), m_fullscreen(fullscreen),
      m_available(availableSize)
{
    setObjectName(QStringLiteral("tactical_sankey_card"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *frame = new SankeyCardFrame;
    // placeCanvas() works out the free width from the same two margins, so a change here belongs
    // there too.
    const int margin = m_fullscreen ? 10 : 16;
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(margin, margin, margin, margin);
    column->setSpacing(0);

    auto *head = new QHBoxLayout;
    head->setSpacing(8);
    head->addWidget(new GlyphIcon(QStringLiteral("alt_route"), 20, [] { return Hub::accent(); }), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    // In full screen the title is left out of the card, as it is passed to the screen that holds
    // it.
    if (!m_fullscreen)
        texts->addWidget(new TextLabel(&sankeyTitle, [] () -> const TextStyle & { return Hub::title(15); }));
    texts->addWidget(new TextLabel(
        [isClan] {
            return isClan ? L10n::tr("Fluxo: Jogador → Exército → Layout de Base → Resultado (★)",
                                     "Flow: Player → Army → Base Layout → Outcome (★)",
                                     "Flujo: Jugador → Ejército → Diseño de Base → Resultado (★)")
                          : L10n::tr("Fluxo: Exército → Layout de Base → Resultado (★)",
                                     "Flow: Army → Base Layout → Outcome (★)",
                                     "Flujo: Ejército → Diseño de Base → Resultado (★)");
        },
        [] () -> const TextStyle & { return Hub::body(11, Hub::textDim()); }));
    head->addLayout(texts, 1);
    if (!m_fullscreen) {
        QPointer<TacticalSankeyFlowCard> self(this);
        auto *corner = new CardMaximizeButton([self] {
            if (!self)
                return;
            // Copied out of the card so that the builder below has its own data and does not
            // depend on this card still existing. The full-screen card starts without a highlight,
            // since none is passed.
            const QList<TacticalAttackRecord> records = self->m_records;
            const bool clan = self->m_isClan;
            FullscreenWidgetScreen::open(
                self,
                [records, clan](QSize size) -> QWidget * {
                    return new TacticalSankeyFlowCard(records, clan, true, QSizeF(size));
                },
                &sankeyTitle);
        });
        head->addWidget(corner, 0, Qt::AlignTop);
    }
    column->addLayout(head);
    column->addSpacing(10);

    auto *hint = new QHBoxLayout;
    hint->setSpacing(6);
    hint->addWidget(new GlyphIcon(QStringLiteral("touch_app"), 13, [] { return Hub::textDim(); }), 0, Qt::AlignVCenter);
    hint->addWidget(new TextLabel(
                        [] {
                            return L10n::tr("Toque em qualquer nó ou linha para destacar o fluxo de ponta a ponta.",
                                            "Tap any node or line to highlight the flow end-to-end.",
                                            "Toca cualquier nodo o línea para resaltar el flujo completo.");
                        },
                        [] () -> const TextStyle & { return Hub::caption(); }),
                    1, Qt::AlignVCenter);
    auto *clearContent = new QWidget;
    auto *cl = new QHBoxLayout(clearContent);
    cl->setContentsMargins(6, 3, 6, 3);
    cl->setSpacing(4);
    cl->addWidget(new GlyphIcon(QStringLiteral("close"), 13, [] { return Hub::accent(); }));
    cl->addWidget(new TextLabel([] { return L10n::tr("Limpar destaque", "Clear highlight", "Quitar resaltado"); },
                                [] () -> const TextStyle & { return Hub::caption(Hub::accent()); }));
    // The guard turns a late click into nothing if the card has gone by then.
    QPointer<TacticalSankeyFlowCard> self(this);
    m_clear = paintedTapArea(clearContent, [self] {
        if (self)
            self->clearSelection();
    }, 8);
    m_clear->setObjectName(QStringLiteral("sankey_clear"));
    hint->addWidget(m_clear, 0, Qt::AlignVCenter);
    column->addLayout(hint);
    column->addSpacing(10);

    m_canvas = new SankeyCanvas(this);
    m_scroll = clear_scroll::sideways();
    m_scroll->setWidget(m_canvas);
    // setWidget turns the fill on; the canvas lies on the card.
    m_canvas->setAutoFillBackground(false);
    // The canvas keeps the fixed size placeCanvas() gives it. A resizable one would be stretched
    // to the viewport, and its size would no longer be the one the flow was laid out for.
    m_scroll->setWidgetResizable(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setAutoFillBackground(false);
    column->addWidget(m_scroll);

    // Stays empty until the first highlight with matching records, when buildSummary() puts the
    // summary in.
    m_body = new QWidget;
    auto *summaryBox = new QVBoxLayout(m_body);
    summaryBox->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_body);

    if (m_fullscreen)
        outer->addWidget(frame);
    else
        outer->addWidget(new ChartCapture(frame, QStringLiteral("velloran")));
    placeCanvas();
    rebuild();
}

QWidget *TacticalSankeyFlowCard::canvas() const
{
    return m_canvas;
}

// Taps and selections read the layout through here, so they work on a computed flow even before
// the card is shown. The reference is to the canvas' own layout, which the next placeCanvas() may
// replace.
const SankeyLayout &TacticalSankeyFlowCard::layout() const
{
    // Asked before the card's first resize, the flow lays out at its current width.
    if (!m_layoutSize.isValid())
        const_cast<TacticalSankeyFlowCard *>(this)->placeCanvas(true);
    return m_canvas->layout();
}

// The highlight is kept. If its node or band is gone from the new records, no record matches and
// rebuild() hides the summary.
void TacticalSankeyFlowCard::setRecords(QList<TacticalAttackRecord> records)
{
    m_records = std::move(records);
    // An invalid size equals no real one, so placeCanvas() lays out again although the canvas size
    // may be the same as before.
    m_layoutSize = QSizeF();
    placeCanvas();
    rebuild();
}

void TacticalSankeyFlowCard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeCanvas();
}

// Lays the flow out again for new records or a new canvas size only: a height change of the card
// (the summary coming or going) keeps the layout and the bands' coverage.
void TacticalSankeyFlowCard::placeCanvas(bool beforeResize)
{
    const int margin = m_fullscreen ? 10 : 16;
    // The free width inside the card; the maximum covers a card narrower than its two margins.
    const qreal w = std::max(0, width() - 2 * margin);
    const QSizeF size = canvasSize(m_isClan, w, m_fullscreen ? m_available : std::nullopt);
    const QSize pixels(int(std::ceil(size.width())), int(std::ceil(size.height())));
    // Room for the scroll bar is added only when the canvas is wider than the space. A clan card
    // of 400 px leaves 368, less than the 480 it needs, so the bar's height is added and does not
    // cover the flow.
    m_scroll->setFixedHeight(pixels.height() + (size.width() > w ? m_scroll->horizontalScrollBar()->sizeHint().height() : 0));
    if (m_canvas->size() != pixels || m_canvas->layout().stageValues.isEmpty() ||
        m_canvas->layout().stageValues.value(0).size() != m_records.size()) {
        m_canvas->setFixedSize(pixels);
    }
    // A card not yet given a size lays out at its first resize, at the real width.
    if (m_layoutSize == size || (!beforeResize && !testAttribute(Qt::WA_Resized)))
        return;
    // Read before the new layout goes in, after which it could no longer be told.
    const bool first = m_canvas->layout().stageValues.isEmpty();
    m_layoutSize = size;
    // The layout goes in before the highlight, so the active records are found among the new
    // nodes.
    m_canvas->setLayout(SankeyLayout::compute(m_isClan, m_records, size), m_records, m_isClan);
    m_canvas->setHighlight(m_highlight);
    // A highlight set before the first layout gets its summary now.
    if (first && m_highlight.any())
        rebuild();
}

void TacticalSankeyFlowCard::handleTap(QPointF point)
{
    // layout() may compute the flow at this point, so the tap is tested against real rectangles.
    const SankeyHighlight next = afterTap(layout(), point, m_highlight);
    if (next == m_highlight)
        return;
    m_highlight = next;
    rebuild();
}

void TacticalSankeyFlowCard::select(SankeyItem item)
{
    // Both arguments refer to the canvas' own fields, so the bands belong to the layout just
    // computed whichever argument is evaluated first.
    const SankeyHighlight next = afterSelect(layout(), m_canvas->bands(), item, m_highlight);
    if (next == m_highlight)
        return;
    m_highlight = next;
    rebuild();
}

std::optional<SankeyItem> TacticalSankeyFlowCard::keyboardItem() const
{
    return m_canvas->cursor();
}

bool TacticalSankeyFlowCard::keyboardRingShown() const
{
    return m_canvas->ringShown();
}

// Sets the highlight as given: the same one again changes nothing, where a tap or a key would
// clear it. Before the first layout it is only stored, and placeCanvas() brings up its summary
// later.
void TacticalSankeyFlowCard::setHighlight(const SankeyHighlight &highlight)
{
    if (highlight == m_highlight)
        return;
    m_highlight = highlight;
    rebuild();
}

void TacticalSankeyFlowCard::clearSelection()
{
    if (!m_highlight.any())
        return;
    m_highlight = {};
    rebuild();
}

// Brings the clear button, the canvas and the summary in line with m_highlight; call it after each
// change of it. The canvas must get the highlight before active() is read, or the sums would be
// those of the previous one.
void TacticalSankeyFlowCard::rebuild()
{
    m_clear->setVisible(m_highlight.any());
    m_canvas->setHighlight(m_highlight);
    SummaryTotals shown;
    if (m_highlight.any()) {
        const QList<bool> &active = m_canvas->active();
        // Before the first layout the list can be shorter than the records; value() then gives
        // false, and those records are not counted.
        for (qsizetype i = 0; i < m_records.size(); ++i)
            if (active.value(i))
                shown.add(m_records[i]);
    }
    // Covers both no highlight and one that matches nothing. The summary is hidden, not deleted,
    // because this can run from a click on its own close button; m_summary is null while none is
    // shown.
    if (shown.attacks == 0) {
        if (m_summaryWrap)
            m_summaryWrap->hide();
        m_summary = nullptr;
        return;
    }
    if (!m_summaryWrap)
        buildSummary();
    // The highlight is captured by value, so the text still fits this summary if m_highlight
    // changes before the label asks for it.
    m_summaryTitle->setTextSource(
        [h = m_highlight, clan = m_isClan] { return QStringLiteral("· ") + summaryTitle(h, clan); });
    m_summaryLine->setTextSource([shown] { return summaryLine(shown); });
    m_summaryWrap->show();
    m_summary = m_summaryBox;
}

// The summary card, built at the first highlight and kept; its title and line follow the highlight.
void TacticalSankeyFlowCard::buildSummary()
{
    auto *box = new PaintedBox([] { return Hub::surfaceHi(); }, 14);
    box->setObjectName(QStringLiteral("sankey_summary"));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(12, 10, 6, 10);
    row->setSpacing(10);
    // A radius of half the 30 px size makes the badge a circle.
    auto *badge = new PaintedBox([] { return tactical_sheet::tint(Hub::accent(), 0.16); }, 15);
    badge->setFixedSize(30, 30);
    auto *bl = new QHBoxLayout(badge);
    bl->setContentsMargins(0, 0, 0, 0);
    bl->addWidget(new GlyphIcon(QStringLiteral("hub"), 16, [] { return Hub::accent(); }), 0, Qt::AlignCenter);
    row->addWidget(badge, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *first = new QHBoxLayout;
    first->setSpacing(6);
    first->addWidget(new TextLabel([] { return L10n::tr("Fluxo destacado", "Highlighted flow", "Flujo resaltado"); },
                                   [] () -> const TextStyle & { return Hub::caption(Hub::accent()); }),
                     0);
    // Empty for now: rebuild() sets the real text right after building.
    m_summaryTitle = new TextLabel([] { return QString(); }, [] () -> const TextStyle & { return Hub::title(12, Hub::text()); });
    m_summaryTitle->setMaxLines(1);
    m_summaryTitle->setObjectName(QStringLiteral("sankey_summary_title"));
    first->addWidget(m_summaryTitle, 1);
    texts->addLayout(first);
    m_summaryLine = new TextLabel([] { return QString(); }, [] () -> const TextStyle & { return Hub::body(11, Hub::textDim()); });
    m_summaryLine->setObjectName(QStringLiteral("sankey_summary_line"));
    texts->addWidget(m_summaryLine);
    row->addLayout(texts, 1);
    auto *close = new GlyphIcon(QStringLiteral("close"), 18, [] { return Hub::textDim(); });
    close->setFixedSize(32, 32);
    QPointer<TacticalSankeyFlowCard> self(this);
    QWidget *closeArea = paintedTapArea(close, [self] {
        if (self)
            self->clearSelection();
    }, 16);
    closeArea->setObjectName(QStringLiteral("sankey_summary_close"));
    closeArea->setToolTip(L10n::tr("Limpar seleção", "Clear selection", "Limpiar selección"));
    row->addWidget(closeArea, 0, Qt::AlignVCenter);
    // The wrapper carries the 12 px gap above the box, so hiding it removes the gap as well and
    // the card closes up.
    m_summaryWrap = new QWidget;
    auto *wl = new QVBoxLayout(m_summaryWrap);
    wl->setContentsMargins(0, 12, 0, 0);
    wl->addWidget(box);
    m_body->layout()->addWidget(m_summaryWrap);
    m_summaryBox = box;
    // Its close button joined the window's focus chain at the end; it follows the canvas.
    focus_chain::settle(this);
}
