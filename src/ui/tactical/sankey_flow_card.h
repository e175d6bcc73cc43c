#pragma once

// The decision flow card: the alluvial diagram of the attacks (player, for a clan, → army → layout
// → outcome) with a highlight that a tap on a node or a band sets and a summary of the highlighted
// attacks. The card keeps only its highlight, which new records do not reset; a fullscreen copy has
// its own. The canvas is one Tab stop: the arrows move the ring between nodes and bands, Space,
// Return or Enter chooses the one under the ring as a tap does, and Esc clears the highlight.
//
//   Hub::card 20, margin 16 (10 fullscreen), in a chart capture "velloran"
//   [route icon] title (title 15; not fullscreen) / subtitle (body 11)      [⤓][⛶]
//   10 [touch 13] hint (caption) ............. [× "Clear highlight"] while highlighted
//   10 canvas W × H (W = max(w, 480 clan / 380 player); H 280, fullscreen max(h − 80, 200)),
//      scrolling sideways when wider than the card
//   12 summary card while highlighted records exist

#include "ui/tactical/sankey_layout.h"

#include <QWidget>

#include <optional>

class QScrollArea;

struct SankeyHighlight {
    std::optional<int> stage;
    std::optional<QString> value;
    std::optional<SankeyLinkKey> link;

    bool any() const { return stage || value || link; }
    bool operator==(const SankeyHighlight &) const = default;
};

namespace sankey_flow {

// The value of a record at a stage, as the layout names its nodes.
QString stageValue(const TacticalAttackRecord &record, int stage, bool isClan);
bool inHighlight(const TacticalAttackRecord &record, const SankeyHighlight &highlight, bool isClan);
// The highlight after a tap at the point: nodes first (the box reaches 4 px left of a bar on stage
// 0, 12 px elsewhere, 70 px right of it and 6 px above and below), then bands in layout order; the
// highlighted node or band again, or nothing hit, clears it.
SankeyHighlight afterTap(const SankeyLayout &layout, QPointF point, const SankeyHighlight &current);
// A node or a band the keyboard stands on: the nodes of stage s (in layout order) are column 2s, the
// bands from stage s to s + 1 column 2s + 1.
struct SankeyItem {
    int column = 0;
    int index = 0;
    bool operator==(const SankeyItem &) const = default;
};
// Per band column, its bands top to bottom (by their top at the source, then at the target), as
// places in the layout's linkPaths.
QList<QList<qsizetype>> bandColumns(const SankeyLayout &layout);
bool isValid(const SankeyLayout &layout, const QList<QList<qsizetype>> &bands, SankeyItem item);
// The item a key leads to: Up and Down within the column; Right from a node to its first band out,
// from a band to its target node; Left from a node to its first band in, from a band to its source
// node. The item itself when nothing lies that way.
SankeyItem moved(const SankeyLayout &layout, const QList<QList<qsizetype>> &bands, SankeyItem item, int key);
// The highlight the item stands for (a node's or a band's).
SankeyHighlight highlightOf(const SankeyLayout &layout, const QList<QList<qsizetype>> &bands, SankeyItem item);
// The item of the highlighted node or band, if the layout has it.
std::optional<SankeyItem> itemOf(const SankeyLayout &layout, const QList<QList<qsizetype>> &bands,
                                 const SankeyHighlight &highlight);
// The highlight after the item is chosen, as a tap on it: the item's, or nothing when it is the
// highlighted one.
SankeyHighlight afterSelect(const SankeyLayout &layout, const QList<QList<qsizetype>> &bands, SankeyItem item,
                            const SankeyHighlight &current);
// The canvas of a content width.
QSizeF canvasSize(bool isClan, qreal width, std::optional<QSizeF> fullscreenArea);
QColor outcomeColor(const QString &value);
QColor stageColor(int stage, int stages, bool isClan, const QString &value);
// "Army: "hybrid"", "a ➔ b" or "Selected Flow".
QString summaryTitle(const SankeyHighlight &highlight, bool isClan);
// The sums the summary line reads.
struct SummaryTotals {
    qsizetype attacks = 0;
    qint64 triples = 0;
    qint64 stars = 0;
    double destruction = 0;
    double seconds = 0; // unknown durations count as 0

    void add(const TacticalAttackRecord &record);
};
// "3 attack(s) · 2× 3★ Triple · Star efficiency: 89% · Dest.: 97% · 142s".
QString summaryLine(const SummaryTotals &totals);
QString summaryLine(const QList<TacticalAttackRecord> &records);

} // namespace sankey_flow

class SankeyCanvas;
class TextLabel;

class TacticalSankeyFlowCard : public QWidget {
    Q_OBJECT

public:
    TacticalSankeyFlowCard(QList<TacticalAttackRecord> records, bool isClan, bool fullscreen = false,
                           std::optional<QSizeF> availableSize = std::nullopt, QWidget *parent = nullptr);

    const SankeyHighlight &highlight() const { return m_highlight; }
    // New records keep the highlight.
    void setRecords(QList<TacticalAttackRecord> records);
    void setHighlight(const SankeyHighlight &highlight);
    void handleTap(QPointF point);
    // Chooses a node or a band as a tap on it does.
    void select(sankey_flow::SankeyItem item);
    void clearSelection();
    QWidget *canvas() const;
    QScrollArea *canvasScroll() const { return m_scroll; }
    // The summary while it is shown, else null.
    QWidget *summary() const { return m_summary; }
    QWidget *clearButton() const { return m_clear; }
    const SankeyLayout &layout() const;
    // The node or band the keyboard stands on while the canvas has the focus.
    std::optional<sankey_flow::SankeyItem> keyboardItem() const;
    // Whether the canvas draws the focus ring on that item now.
    bool keyboardRingShown() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    void buildSummary();
    // Before the first resize it lays out only when beforeResize is set.
    void placeCanvas(bool beforeResize = false);

    QList<TacticalAttackRecord> m_records;
    bool m_isClan;
    bool m_fullscreen;
    std::optional<QSizeF> m_available;
    QSizeF m_layoutSize; // the canvas size of the layout, invalid when the records changed
    SankeyHighlight m_highlight;
    QWidget *m_body = nullptr;
    SankeyCanvas *m_canvas = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_summary = nullptr; // the summary while shown
    QWidget *m_summaryWrap = nullptr;
    QWidget *m_summaryBox = nullptr;
    TextLabel *m_summaryTitle = nullptr;
    TextLabel *m_summaryLine = nullptr;
    QWidget *m_clear = nullptr;
};
