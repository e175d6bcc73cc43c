#pragma once

// The layout layer of the PDF reports: a small block model laid out in two passes. The first pass
// places the body's blocks on pages (the page model, which tests read); the second paints the
// pages with their number and the page count known. All sizes are points: the writer runs at
// 72 dpi and text is measured on a 72-dpi device.
//
// Blocks are immutable once built and may be placed on several pages (a spanning block, one slice
// per page). Only the render worker's thread touches them.

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QList>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <limits>
#include <memory>
#include <optional>

class QImage;
class QPainter;
class QPaintDevice;

namespace report {

inline constexpr qreal kUnbounded = std::numeric_limits<qreal>::infinity();

// The part of a spanning block placed on one page: rows [start, end) of its own count, the height
// taken, and whether rows remain after it.
struct Slice {
    int start = 0;
    int end = 0;
    qreal height = 0;
    bool more = false;
};

class Block;
using BlockPtr = std::shared_ptr<const Block>;
using BlockList = QList<BlockPtr>;

class Block {
public:
    virtual ~Block() = default;

    // The height at this width, for a block that is never split.
    virtual qreal height(qreal width) const = 0;
    virtual void paint(QPainter &p, const QRectF &rect) const = 0;

    // A spanning block is placed in slices; `force` asks for at least one row even when it does
    // not fit (a fresh page that cannot hold it otherwise).
    virtual bool spans() const { return false; }
    virtual Slice slice(qreal width, qreal maxHeight, int start, bool force) const;
    virtual void paintSlice(QPainter &p, const QRectF &rect, const Slice &slice) const;

    // Takes what a column gives beyond the heights of its children (the closing page's spacer).
    virtual bool flexible() const { return false; }
    // The children a kept block may be split into when it is taller than a whole page body.
    virtual BlockList parts() const { return {}; }

    // A name for the page model (tests, diagnostics).
    QString name;
};

// Names a block for the page model and gives it back.
BlockPtr named(BlockPtr block, const QString &name);

// Measuring device of this thread: a 72-dpi image, so that one unit is one point.
QPaintDevice *measureDevice();

struct TextStyle {
    QFont font;
    QColor color;
};

// The width of one line of text in the style, in points, with half a point to spare.
qreal textWidth(const QString &text, const TextStyle &style);

struct TextRun {
    QString text;
    TextStyle style;
    QString href; // non-empty: the run is a link (a /URI annotation in the PDF)
};

// Text in one or more runs. Wrapped text breaks at word boundaries; one-line text is cut with an
// ellipsis when it is a single run, clipped otherwise.
BlockPtr paragraph(QList<TextRun> runs, Qt::Alignment align = Qt::AlignLeft, bool wrap = true, int maxLines = 0);
BlockPtr paragraph(const QString &text, const TextStyle &style, Qt::Alignment align = Qt::AlignLeft,
              bool wrap = true, int maxLines = 0);

// One line of text pieces and square icons, vertically centred; its natural width is the sum.
struct InlinePiece {
    QString text;           // a text piece, or empty for an icon
    TextStyle style;
    qreal iconSize = 0;     // > 0: an icon of this side, a star unless `icon` says otherwise
    qreal baselineShift = 0; // non-zero: the icon's bottom sits this far above the text baseline
    qreal gapAfter = 0;
    enum class Icon { star, arrowUp, arrowDown } icon = Icon::star;
};
BlockPtr inlineRow(QList<InlinePiece> pieces, Qt::Alignment align = Qt::AlignLeft);
qreal inlineRowWidth(const QList<InlinePiece> &pieces);

// The five-pointed star icon as vector graphics, filled with the colour.
void paintStar(QPainter &p, const QRectF &rect, const QColor &fill);
QByteArray starSvg(const QColor &fill);
// A small triangle pointing up or down, as vector graphics.
void paintArrow(QPainter &p, const QRectF &rect, bool up, const QColor &fill);
QByteArray arrowSvg(bool up, const QColor &fill);

// Containers.
BlockPtr column(BlockList children, qreal spacing = 0);
// A column that is never split across pages (its parts() are its children).
BlockPtr keep(BlockList children, qreal spacing = 0);
struct RowItem {
    BlockPtr block;
    qreal fixedWidth = 0; // > 0: this width
    qreal flex = 1;       // otherwise a share of what the fixed items leave
};
BlockPtr row(QList<RowItem> items, qreal gap = 0, Qt::Alignment valign = Qt::AlignTop);
BlockPtr spacer(qreal height);
BlockPtr flexSpace();
BlockPtr hairline(qreal thickness, const QColor &color);
struct BoxStyle {
    std::optional<QColor> fill;
    std::optional<QColor> border;
    qreal borderWidth = 0;
    qreal radius = 0;
    QMarginsF padding;
};
BlockPtr box(BlockPtr child, const BoxStyle &style);
BlockPtr dot(qreal diameter, const QColor &color);
// A fixed-size block painted by a function (icons, QR codes, charts).
BlockPtr painted(QSizeF size, std::function<void(QPainter &, const QRectF &)> paint);
// A block of this height and the full width of its column, painted by a function (charts).
BlockPtr canvas(qreal height, std::function<void(QPainter &, const QRectF &)> paint);
// The image fitted into a square of this side, corners rounded by `radius`.
BlockPtr image(const QImage &image, qreal side, qreal radius);

// Items of given widths laid left to right, wrapping onto further lines; an item of height 0 takes
// its own height, and each line is as high as its tallest item.
struct FlowItem {
    BlockPtr block;
    qreal width = 0;
    qreal height = 0;
};
class Flow final : public Block {
public:
    Flow(QList<FlowItem> items, qreal spacing, qreal runSpacing);

    qreal height(qreal width) const override;
    void paint(QPainter &p, const QRectF &rect) const override;
    // Where each item goes at this width, from the block's top left.
    QList<QRectF> arrange(qreal width) const;
    const QList<FlowItem> &items() const { return m_items; }

private:
    QList<FlowItem> m_items;
    qreal m_spacing;
    qreal m_runSpacing;
};
BlockPtr flow(QList<FlowItem> items, qreal spacing, qreal runSpacing);

// Tables: row 0 is the header when `repeatHeader`, painted at the top of every slice.
struct TableColumn {
    qreal fixedWidth = 0; // > 0: this width; otherwise a flex share
    qreal flex = 1;
};
struct TableRow {
    BlockList cells;
    std::optional<QColor> fill;
};
struct TableStyle {
    qreal ruleWidth = 0.4;
    QColor ruleColor;
    qreal padX = 4;
    qreal padY = 3;
};
class Table final : public Block {
public:
    Table(QList<TableColumn> columns, QList<TableRow> rows, bool repeatHeader, TableStyle style);

    qreal height(qreal width) const override;
    void paint(QPainter &p, const QRectF &rect) const override;
    bool spans() const override { return true; }
    Slice slice(qreal width, qreal maxHeight, int start, bool force) const override;
    void paintSlice(QPainter &p, const QRectF &rect, const Slice &slice) const override;

    int rowCount() const { return int(m_rows.size()); }
    bool repeatsHeader() const { return m_repeatHeader; }
    qreal rowHeight(int row, qreal width) const;

private:
    QList<qreal> columnWidths(qreal width) const;
    void paintRow(QPainter &p, int row, const QList<qreal> &widths, qreal x, qreal y, qreal h) const;

    QList<TableColumn> m_columns;
    QList<TableRow> m_rows;
    bool m_repeatHeader;
    TableStyle m_style;
};

// A section heading over a table: the heading goes with the first slice that holds data rows;
// a slice that would hold no data row shows nothing, so heading, header and first rows move to
// the next page together.
// A footer (a note) goes with the last slice, which takes at least one row to the next page
// rather than leave the footer alone there.
class TitledTable final : public Block {
public:
    TitledTable(BlockPtr title, std::shared_ptr<const Table> table, BlockPtr footer = nullptr);

    qreal height(qreal width) const override;
    void paint(QPainter &p, const QRectF &rect) const override;
    bool spans() const override { return true; }
    Slice slice(qreal width, qreal maxHeight, int start, bool force) const override;
    void paintSlice(QPainter &p, const QRectF &rect, const Slice &slice) const override;

    // The slice starts before the first data row (the heading is shown above it).
    static bool isFirstSlice(const Slice &slice) { return slice.start <= 1; }

private:
    Slice tableSlice(qreal width, qreal maxHeight, int start, bool force) const;

    BlockPtr m_title;
    std::shared_ptr<const Table> m_table;
    BlockPtr m_footer;
};

// The first pass: which block lands on which page, where, and with which slice.
struct Placement {
    BlockPtr block;
    QRectF rect;
    std::optional<Slice> slice; // for spanning blocks
    bool clipped = false;       // taller than the page body: painted clipped to it
};
struct Page {
    QRectF body;
    QList<Placement> items;
};
struct PageFrame {
    QSizeF page;          // the page as the writer writes it
    QMarginsF margins;
    qreal headerHeight = 0; // on every page but the first
    qreal footerHeight = 0;
    qreal gap = 8;          // between top-level blocks, and between body and header or footer
    int pageCap = 300;      // more body pages than this ends the layout with an error

    QRectF bodyRect(int pageIndex) const;
};

// Places the blocks; throws std::runtime_error when the body needs more than pageCap pages.
QList<Page> paginate(const BlockList &blocks, const PageFrame &frame);
// Paints one page's placements.
void paintPage(QPainter &p, const Page &page);

} // namespace report
