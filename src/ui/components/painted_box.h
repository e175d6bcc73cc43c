#pragma once

// Small painted pieces of the picker sheets: a box with a fill, corners and an optional border whose
// layout holds the content (with a tap action the whole box is the ink area), and a small turning
// ring shown while something loads. Colours are read at paint time.

#include "ui/design/surface_look.h"
#include "ui/widgets/tap_surface.h"

#include <QColor>

#include <functional>

class PaintedBox : public TapSurface, public SurfaceLookSource {
    Q_OBJECT

public:
    using ColorFn = std::function<QColor()>;

    PaintedBox(ColorFn fill, qreal radius, ColorFn border = {}, qreal borderWidth = 1, TapFn onTap = {},
               QWidget *parent = nullptr);
    void setBorder(ColorFn border, qreal width);
    void setFill(ColorFn fill);
    // A box of the fill and radius; none without a fill.
    std::optional<SurfaceLook> surfaceLook() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ColorFn m_fill;
    ColorFn m_border;
    qreal m_radius;
    qreal m_borderWidth;
};

// A transparent tap area around one view.
QWidget *paintedTapArea(QWidget *content, TapSurface::TapFn onTap, qreal radius = 8);

class SmallSpinner : public QWidget {
    Q_OBJECT

public:
    SmallSpinner(qreal size, std::function<QColor()> color, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_size;
    std::function<QColor()> m_color;
    qreal m_angle = 0;
};
