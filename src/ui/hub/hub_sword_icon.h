#pragma once

// The hub widgets' sword: a filled sword in one colour, turned 45 degrees clockwise, in a square
// box of any size.

#include <QWidget>

#include <functional>

namespace hub_widgets {

class SwordIcon : public QWidget {
    Q_OBJECT

public:
    using ColorFn = std::function<QColor()>;
    static constexpr qreal kAngle = 45;

    // An empty colour source paints in Hub::text().
    explicit SwordIcon(qreal size, ColorFn color = {}, QWidget *parent = nullptr);

    // Paints the sword about the centre of box, sized by its shorter side.
    static void paint(QPainter &p, const QRectF &box, const QColor &color);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_size;
    ColorFn m_color;
};

} // namespace hub_widgets
