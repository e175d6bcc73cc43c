#pragma once

// The grip bars at the top of sheets, all drawing the same bar (BandStyle::gripBar, gripRadius, in
// the palette's grip colour):
//   SheetGrip        a box gripBoxHeight tall, the bar centred gripTop below its top edge; the
//                    band screens put it first in their sheet's list;
//   SheetTop         a strip sheetTopHeight tall in bg with sheetRadius top corners and the bar
//                    centred, drawn sheetTopOverlap higher than laid out, over the band above it;
//                    the strip takes no mouse input;
//   GamerDragHandle  the bar centred in the space it is given.

#include "ui/design/band_style.h"

#include <QPointer>
#include <QWidget>

class QPainter;

namespace band_fold {
void paintGripBar(QPainter &p, const BandStyle &st, QPointF topCentre);
} // namespace band_fold

class SheetGrip : public QWidget {
    Q_OBJECT

public:
    explicit SheetGrip(const BandStyle &st = BandStyle::standard(), QWidget *parent = nullptr);
    QSize sizeHint() const override;
    // The bar's rectangle in the widget.
    QRectF barRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const BandStyle &m_st;
};

class SheetTop : public QWidget {
    Q_OBJECT

public:
    explicit SheetTop(const BandStyle &st = BandStyle::standard(), QWidget *parent = nullptr);
    ~SheetTop() override;
    QSize sizeHint() const override;
    // Where the strip is drawn, in the parent's coordinates.
    QRect stripGeometry() const;
    QWidget *strip() const { return m_strip; }

protected:
    bool event(QEvent *event) override;

private:
    void follow();

    const BandStyle &m_st;
    QPointer<QWidget> m_strip;
};

class GamerDragHandle : public QWidget {
    Q_OBJECT

public:
    explicit GamerDragHandle(const BandStyle &st = BandStyle::standard(), QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QRectF barRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const BandStyle &m_st;
};
