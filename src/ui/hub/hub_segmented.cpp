/*
 * Arranges labels in a grid of equal cells and slides a pill between them. rebuild makes one
 * tappable segment per label, layoutFor derives the grid from the width and the measured text, and
 * rectAt turns cell positions into pixels for segments and pill alike. The parent paints the box
 * and the pill, and the segments lie above them as child widgets, so a label only has to switch
 * its colour. A tap just reports its index; after construction the selection changes in
 * setSelected alone.
 */
#include "ui/hub/hub_segmented.h"

#include "ui/design/animation.h"
#include "ui/design/hub.h"
#include "ui/widgets/pressable.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// Added to the first label's height: a 24 px label gives a 34 px row, while up to 20 px the 30 px
// minimum holds.
constexpr qreal kRowExtra = 10;
constexpr qreal kWidthFactor = 0.9;
constexpr qreal kSegmentColumnGap = 8;

const TextStyle &measureStyle()
{
    return Hub::title(HubSegmented::kLabelSize, Hub::text());
}

// Rounds the edges, not the size, so that neighbouring cells meet without gap or overlap. Cells
// 33.4 wide starting at 3 become 3 to 36 and 36 to 70. The 1 px subtracted is there because
// QRect's second corner is inclusive.
QRect snapped(const QRectF &r)
{
    const QPoint topLeft(qRound(r.left()), qRound(r.top()));
    const QPoint bottomRight(qRound(r.right()), qRound(r.bottom()));
    return QRect(topLeft, bottomRight - QPoint(1, 1));
}

} // namespace

// One segment's label: centred, one line, shrunk (never grown) to fit its cell.
class HubSegmented::SegmentLabel : public QWidget {
public:
    SegmentLabel(QString text, bool selected) : m_text(std::move(text)), m_selected(selected)
    {
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    }

    void setSelected(bool selected)
    {
        if (selected == m_selected)
            return;
        m_selected = selected;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        const TextStyle &style =
            Hub::title(kLabelSize, m_selected ? Hub::onGold() : Hub::textDim());
        const QSizeF natural = measureText(style, m_text);
        const QRectF room = QRectF(rect()).adjusted(kLabelPadding, 0, -kLabelPadding, 0);
        // An empty label would make the factor below divide by zero, and a cell narrower than its
        // padding has no room to draw in.
        if (natural.isEmpty() || room.width() <= 0 || room.height() <= 0)
            return;
        // The tighter direction wins: a label 100 px wide in 80 px of room is drawn at 0.8. The 1
        // in the list stops short labels from growing.
        const qreal factor =
            std::min({qreal(1), room.width() / natural.width(), room.height() / natural.height()});
        // With the origin at the centre of the room, scaling leaves the label centred; the box
        // below is therefore laid out around 0.
        p.translate(room.center());
        p.scale(factor, factor);
        // A pixel of slack so that rounding never elides a label that was measured to fit.
        const QRectF box(-natural.width() / 2 - 1, -natural.height() / 2, natural.width() + 2,
                         natural.height());
        drawText(p, box, style, m_text, Qt::AlignCenter, 1);
    }

private:
    QString m_text;
    bool m_selected;
};

HubSegmented::Layout HubSegmented::layoutFor(qreal width, int count, qreal widest, qreal firstHeight)
{
    Layout layout;
    layout.rowHeight = std::max(kMinRowHeight, firstHeight + kRowExtra);
    // Returning here avoids a division by zero columns. The default of one column stays, so
    // cellPosition can still divide by it.
    if (count <= 0) {
        layout.cellWidth = std::max<qreal>(0, width - kInset);
        return layout;
    }
    // How many cells fit side by side, each taken as 0.9 of the widest label plus 8. With the
    // widest at 80 px a cell needs 80, so a width of 308 fits 3.
    const int fit = int(std::floor((width - kInset) / (widest * kWidthFactor + kSegmentColumnGap)));
    // When not all labels fit, the columns are capped at half the count, rounded up. Four labels
    // with room for three thus form 2 + 2 rather than 3 + 1, and five form 3 + 2. At least one
    // column remains, even at widths below the inset.
    layout.columns = fit >= count ? count : std::max(1, std::min(fit, (count + 1) / 2));
    layout.rows = (count + layout.columns - 1) / layout.columns;
    layout.cellWidth = std::max<qreal>(0, width - kInset) / layout.columns;
    layout.height = layout.rows * layout.rowHeight + kInset;
    return layout;
}

HubSegmented::HubSegmented(LabelsFn labels, int selected, ChangedFn onChanged, QWidget *parent)
    : PaintedWidget(parent), m_source(std::move(labels)), m_selected(selected), m_onChanged(std::move(onChanged)),
      m_slide(new AnimationController(kSlideMs, this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setHeightForWidth(true);
    // At 1 the pill rests on the selected cell whatever m_pillFrom holds, so the first showing has
    // no slide.
    m_slide->setValue(1);
    connect(m_slide, &AnimationController::valueChanged, this, [this] { update(); });
    rebuild();
}

void HubSegmented::onPaletteChanged()
{
    // Colours are read while painting, so a repaint is enough and the segments can stay.
    update();
    for (SegmentLabel *label : std::as_const(m_segmentLabels))
        label->update();
}

void HubSegmented::onLanguageChanged()
{
    // A rebuild replaces every segment widget, so it is skipped when the labels come out the same.
    // The selection survives a rebuild because it is an index.
    if (m_source && m_source() != m_labels)
        rebuild();
}

void HubSegmented::onTextScaleChanged()
{
    updateGeometry();
    // Called directly because a new text scale can change the rows without changing the widget's
    // size, in which case no resize event would place the segments.
    placeSegments();
    update();
}

HubSegmented::~HubSegmented() = default;

void HubSegmented::rebuild()
{
    qDeleteAll(m_segments);
    m_segments.clear();
    m_segmentLabels.clear();
    m_labels = m_source ? m_source() : QStringList();
    for (int i = 0; i < m_labels.size(); ++i) {
        auto *label = new SegmentLabel(m_labels.at(i), i == m_selected);
        // The tap reports the index whatever the selection; the caller decides.
        auto *segment = new Pressable(
            label,
            [this, i] {
                if (m_onChanged)
                    m_onChanged(i);
            },
            kPressScale, this);
        segment->setAccessibleName(m_labels.at(i));
        // Qt leaves a child hidden when it is added to a parent that is already visible, as
        // happens on a language change.
        segment->show();
        m_segments.append(segment);
        m_segmentLabels.append(label);
    }
    updateGeometry();
    placeSegments();
    update();
}

// Measures afresh at every call, so no stored size can go stale. The widest label sets the
// columns, the first one alone the row height.
HubSegmented::Layout HubSegmented::layoutFor(qreal width) const
{
    const TextStyle &style = measureStyle();
    qreal widest = 0;
    qreal firstHeight = 0;
    for (int i = 0; i < m_labels.size(); ++i) {
        const QSizeF size = measureText(style, m_labels.at(i));
        widest = std::max(widest, size.width());
        if (i == 0)
            firstHeight = size.height();
    }
    return layoutFor(width, int(m_labels.size()), widest, firstHeight);
}

void HubSegmented::setSelected(int selected)
{
    if (selected == m_selected)
        return;
    const Layout layout = currentLayout();
    // Must be computed before m_selected changes, since it needs the old target. Halfway from
    // column 0 to column 2 the pill is at column 1, and the next slide sets out from there.
    const bool hadPill = m_selected >= 0 && m_selected < m_labels.size();
    // A new slide starts where the pill is now, also in the middle of a slide.
    const QPointF from =
        hadPill ? m_pillFrom + (cellPosition(m_selected, layout) - m_pillFrom) * m_slide->value() : QPointF();
    if (m_selected >= 0 && m_selected < m_segmentLabels.size())
        m_segmentLabels.at(m_selected)->setSelected(false);
    m_selected = selected;
    if (m_selected >= 0 && m_selected < m_segmentLabels.size())
        m_segmentLabels.at(m_selected)->setSelected(true);
    // Without an earlier pill there is no place to slide from, and a hidden control needs no
    // motion; both cases jump to the end.
    if (hadPill && isVisible()) {
        m_pillFrom = from;
        m_slide->setValue(0);
        m_slide->animateTo(1, kSlideMs, anim::Curve::easeOutCubic);
    } else {
        m_slide->setValue(1);
    }
    update();
}

QPointF HubSegmented::cellPosition(int index, const Layout &layout) const
{
    // Fills row by row: with 3 columns, index 4 is column 1, row 1. The second division is meant
    // to be an integer one.
    return QPointF(index % layout.columns, index / layout.columns);
}

QRectF HubSegmented::rectAt(const QPointF &position, const Layout &layout) const
{
    return QRectF(kPadding + position.x() * layout.cellWidth, kPadding + position.y() * layout.rowHeight,
                  layout.cellWidth, layout.rowHeight);
}

QRectF HubSegmented::cellRect(int index) const
{
    const Layout layout = currentLayout();
    return rectAt(cellPosition(index, layout), layout);
}

QRectF HubSegmented::pillRect() const
{
    if (m_selected < 0 || m_selected >= m_labels.size())
        return {};
    const Layout layout = currentLayout();
    const QPointF target = cellPosition(m_selected, layout);
    // Blending in cell units and converting to pixels last lets the pill follow a resize in the
    // middle of a slide.
    return rectAt(m_pillFrom + (target - m_pillFrom) * m_slide->value(), layout);
}

void HubSegmented::placeSegments()
{
    const Layout layout = currentLayout();
    for (int i = 0; i < m_segments.size(); ++i)
        m_segments.at(i)->setGeometry(snapped(rectAt(cellPosition(i, layout), layout)));
}

QSize HubSegmented::sizeHint() const
{
    // Wide enough for one row of all labels.
    const TextStyle &style = measureStyle();
    qreal widest = 0;
    for (const QString &label : m_labels)
        widest = std::max(widest, measureText(style, label).width());
    // Uses the same width per cell as the fit test in layoutFor. Four labels with the widest at 80
    // px ask for 8 + 4 × 80 = 328.
    const int width = int(std::ceil(kInset + m_labels.size() * (widest * kWidthFactor + kSegmentColumnGap)));
    return {width, heightForWidth(width)};
}

QSize HubSegmented::minimumSizeHint() const
{
    return {int(kInset), heightForWidth(int(kInset))};
}

int HubSegmented::resizeGetHeight(int width) const
{
    return int(std::ceil(layoutFor(width).height));
}

void HubSegmented::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeSegments();
}

void HubSegmented::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Layout layout = currentLayout();
    QPainterPath box;
    // The box is as tall as the grid, not the widget, so spare height below it stays unpainted.
    box.addRoundedRect(QRectF(0, 0, width(), layout.height), kRadius, kRadius);
    p.setClipPath(box);
    p.fillPath(box, Hub::surface());
    const QRectF pill = pillRect();
    if (!pill.isEmpty()) {
        p.setPen(Qt::NoPen);
        p.setBrush(Hub::gold());
        p.drawRoundedRect(pill, kPillRadius, kPillRadius);
    }
}
