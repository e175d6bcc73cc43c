#pragma once

// A column of rows in a scroll area whose widgets exist only near the viewport, so that a list of
// a thousand rows costs what its visible part costs. A row never built stands at its estimated
// height; a built row is measured at the list's width and keeps that height (by its key) while the
// width stands. The rows on screen keep their place when rows above them change height.
//
//   topGap
//   [gapAbove] row 0 [gapBelow]        rows placed at x = sideMargin, as wide as the rest
//   [gapAbove] row 1 [gapBelow]        ← the anchor row: its top − topGap is the anchor line
//   …
//   bottomGap                          the list is at least anchor line + viewport high, so the
//                                      anchor line can reach the top of the viewport

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QScrollArea;

class LazyRowList : public QWidget {
    Q_OBJECT

public:
    struct Row {
        // Names the row's content: a built row whose key comes back is kept as it is.
        QString key;
        int gapAbove = 0;
        int gapBelow = 0;
        // The height assumed until the row is built.
        int estimate = 0;
    };
    using BuildFn = std::function<QWidget *(int index)>;
    // The margin left and right of the rows for the list's width.
    using MarginFn = std::function<int(int width)>;

    // Built rows beyond the viewport, above and below, in viewport heights.
    static constexpr qreal kOverscan = 0.25;

    // Becomes the area's content.
    explicit LazyRowList(QScrollArea *area);
    ~LazyRowList() override;

    // Replaces the rows. The anchor line (the top of row `anchor` less topGap; 0 for row 0) is put
    // `fromAnchor` pixels above the top of the viewport (below it when negative).
    void setRows(QList<Row> rows, BuildFn build, int anchor, int topGap, int bottomGap, int fromAnchor);
    void setMargin(MarginFn margin) { m_margin = std::move(margin); }

    int count() const { return int(m_rows.size()); }
    // The row's widget, or null while it is not built.
    QWidget *rowWidget(int index) const;
    // Builds the row and scrolls it into view; its widget.
    QWidget *showRow(int index);
    int rowTop(int index) const;
    int rowHeight(int index) const;
    int anchorY() const;
    // The scroll position less the anchor line.
    int fromAnchor() const;
    // The rows built now.
    int builtCount() const { return int(m_built.size()); }

signals:
    // The list took another width; sent before its rows are measured again.
    void widthChanged(int width);

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    struct Built {
        QPointer<QWidget> widget;
        int height = 0;
    };

    // Tops from the heights; the height of the list.
    void relayout();
    // Builds the rows near the viewport, drops the far ones, places them; keeps the first row on
    // screen in place when heights above it changed.
    void fill();
    void build(int index);
    int measure(QWidget *w) const;
    int sideMargin() const;
    int rowWidth() const;
    int heightOf(int index) const;
    void fixTabOrder();
    void setScroll(int value);
    int scroll() const;
    int viewportHeight() const;
    void drop(QWidget *row);

    QScrollArea *m_area;
    QList<Row> m_rows;
    BuildFn m_build;
    QList<int> m_tops;
    int m_anchor = 0;
    int m_topGap = 0;
    int m_bottomGap = 0;
    MarginFn m_margin;
    int m_total = 0;
    // Built rows by index, and the measured heights by key at m_measuredWidth.
    QHash<int, Built> m_built;
    QHash<QString, int> m_heights;
    int m_measuredWidth = -1;
    bool m_filling = false;
    bool m_widthPending = false;
    int m_seenWidth = -1;
};
