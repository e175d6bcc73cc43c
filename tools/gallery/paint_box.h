/*
 * Lets an entry make a widget from two functions instead of a subclass: layouts reach the height
 * function through heightForWidth, and paintEvent gives the paint function an antialiased painter
 * with the whole widget rectangle. Both functions are called without a check, so neither may be
 * empty.
 */
#pragma once

// A widget that paints with a function and measures its height for a width with another.

#include <QPainter>
#include <QWidget>

#include <functional>

namespace gallery {

class PaintBox : public QWidget {
public:
    using Paint = std::function<void(QPainter &, const QRectF &)>;
    using Height = std::function<int(int width)>;

    PaintBox(Paint paint, Height height, QWidget *parent = nullptr)
        : QWidget(parent), m_paint(std::move(paint)), m_height(std::move(height))
    {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return m_height(width); }
    // The height is measured at the same 320 px that the hint proposes, so the two fit together.
    QSize sizeHint() const override { return {320, m_height(320)}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        m_paint(p, rect());
    }

private:
    Paint m_paint;
    Height m_height;
};

} // namespace gallery
