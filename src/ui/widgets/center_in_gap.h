#pragma once

// Centres a header's middle content between a left and a right group of controls in one layout pass.
//
//   |<- left ->|margin|<------ room for the middle ------>|margin|<--- right --->|
//   +----------+      +-----------------------------------+      +---------------+
//   | back     |      |        middle, centred in the      |      | streams  add  |
//   +----------+      |  header where it fits, else pushed |      +---------------+
//                     +-----------------------------------+
//
// The header is a stack, CenterInGapLayout: first a row of MeasureWidth(left group), a stretch and
// MeasureWidth(right group) over the whole header, then the middle content. Each pass places the row
// before the middle, so both probes already hold the widths of the current pass when the middle is placed.
// Without middle content the header is the row alone.

#include <QLayout>
#include <QList>
#include <QRectF>
#include <QSizeF>

// One measured width: a plain holder that notifies nobody. Its owner gives it a starting value, used
// until the first measurement, and keeps it for the lifetime of the layouts that use it.
struct WidthProbe {
    explicit WidthProbe(qreal start = 0) : width(start) {}
    qreal width;
};

// The widest the middle content may be: width - (left + margin) - (right + margin), at least 0.
qreal centerInGapMaxWidth(qreal headerWidth, qreal left, qreal right, qreal margin);
// The middle content's rectangle in the header. child is its laid-out size, bounded here by
// centerInGapMaxWidth and the header's height; x is its centred position clamped between left + margin
// and max(left + margin, header width - (right + margin) - child width); it is centred vertically.
QRectF placeCenterInGap(QSizeF header, QSizeF child, qreal left, qreal right, qreal margin);

// Wraps one child: lays it out where the parent layout puts it and then writes its width into the probe.
class MeasureWidth : public QLayout {
public:
    // probe must outlive the layout.
    MeasureWidth(WidthProbe *probe, QWidget *child);
    ~MeasureWidth() override;

    WidthProbe *probe() const { return m_probe; }
    // Takes effect at the next placement.
    void setProbe(WidthProbe *probe);

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;

    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    QSize maximumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    WidthProbe *m_probe;
    QLayoutItem *m_item = nullptr;
};

// The header's stack: lays the row out over the whole header, then places the single middle child by the
// widths the two probes hold. It places the middle anew on every pass, whatever its own geometry, because
// the probes change without notice.
class CenterInGapLayout : public QLayout {
public:
    static constexpr qreal kMargin = 10;

    // left and right must outlive the layout; the layout owns row. middle may be null.
    CenterInGapLayout(WidthProbe *left, WidthProbe *right, QLayout *row, QWidget *middle,
                      qreal margin = kMargin);
    ~CenterInGapLayout() override;

    // Replaces (and deletes) the middle item.
    void addItem(QLayoutItem *item) override;
    // The row is item 0, the middle item 1 (0 without a row).
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;

    Qt::Orientations expandingDirections() const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    QList<QLayoutItem *> items() const;

    WidthProbe *m_left;
    WidthProbe *m_right;
    qreal m_margin;
    QLayout *m_row;
    QLayoutItem *m_middle = nullptr;
};
