#pragma once

// The hub's segmented selector: one segment per label in a rounded surface box, the selected one
// under a gold pill. Labels wrap into balanced rows when they do not all fit in one.
//
//   |3|<----------- (W - 8) / columns ----------->|<-- cell -->| ... |5|
//   +---------------------------------------------------------------+  -
//   | +-------------------------+                                   |  3
//   | |(pill: Hub::gold, r 16)  |  label 1       label 2            |  row height
//   | +-------------------------+                                   |
//   |   label 3       label 4 ...                                   |  row height
//   +---------------------------------------------------------------+  5
//    box: Hub::surface, r 19; rows × row height + 8 tall
//
// The control keeps no selection of its own: a tap reports the segment's index (also the selected
// one) and the caller answers with setSelected, which slides the pill over 220 ms.

#include <QList>
#include <QStringList>
#include "ui/widgets/painted_widget.h"

#include <functional>

class AnimationController;
class Pressable;

class HubSegmented : public PaintedWidget {
    Q_OBJECT

public:
    using LabelsFn = std::function<QStringList()>;
    using ChangedFn = std::function<void(int index)>;

    static constexpr qreal kPadding = 3;
    static constexpr qreal kInset = 8; // the width and height the cells leave free
    static constexpr qreal kRadius = 19;
    static constexpr qreal kPillRadius = 16;
    static constexpr qreal kMinRowHeight = 30;
    static constexpr qreal kLabelSize = 12;
    static constexpr qreal kLabelPadding = 4;
    static constexpr int kSlideMs = 220;
    static constexpr qreal kPressScale = 0.96;

    struct Layout {
        int columns = 1;
        int rows = 0;
        qreal rowHeight = kMinRowHeight;
        qreal cellWidth = 0;
        qreal height = kInset;
    };
    // The grid for `count` labels in `width`, the widest label measuring `widest` and the first
    // one `firstHeight` tall.
    static Layout layoutFor(qreal width, int count, qreal widest, qreal firstHeight);

    // labels is re-read when the language changes.
    HubSegmented(LabelsFn labels, int selected, ChangedFn onChanged, QWidget *parent = nullptr);
    ~HubSegmented() override;

    int selected() const { return m_selected; }
    // Slides the pill to index (jumps while not shown). An index outside the labels shows no pill.
    void setSelected(int selected);
    const QStringList &labels() const { return m_labels; }

    Layout currentLayout() const { return layoutFor(width()); }
    // The cell of segment index in the current layout.
    QRectF cellRect(int index) const;
    // Where the pill is drawn now (mid-slide included); empty without a pill.
    QRectF pillRect() const;
    Pressable *segment(int index) const { return m_segments.value(index); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int resizeGetHeight(int width) const override;

protected:
    void onPaletteChanged() override;
    void onLanguageChanged() override;
    void onTextScaleChanged() override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    class SegmentLabel;

    Layout layoutFor(qreal width) const;
    // The cell position (column, row) of index, as reals so that a slide can stop midway.
    QPointF cellPosition(int index, const Layout &layout) const;
    QRectF rectAt(const QPointF &position, const Layout &layout) const;
    void rebuild();
    void placeSegments();

    LabelsFn m_source;
    QStringList m_labels;
    int m_selected;
    ChangedFn m_onChanged;
    QList<Pressable *> m_segments;
    QList<SegmentLabel *> m_segmentLabels;
    AnimationController *m_slide;
    // The pill slides from m_pillFrom to m_pillTo in cell positions, so that a resize mid-slide
    // keeps it on the grid.
    QPointF m_pillFrom;
    QPointF m_pillTo;
};
