#pragma once

// The design module's fixed 20-pixel sword, drawn on a 24-unit grid in one colour.

#include <QWidget>

#include <functional>

namespace sword_icon {

class SwordIcon : public QWidget {
    Q_OBJECT

public:
    using ColorFn = std::function<QColor()>;
    static constexpr int kSize = 20;

    // An empty colour source paints in Hub::text().
    explicit SwordIcon(ColorFn color = {}, QWidget *parent = nullptr);

    // Paints the sword in box (one grid unit = box width / 24).
    static void paint(QPainter &p, const QRectF &box, const QColor &color);

    QSize sizeHint() const override { return {kSize, kSize}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ColorFn m_color;
};

} // namespace sword_icon
