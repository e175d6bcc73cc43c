#pragma once

// One line of rich text scrolling endlessly to the left at 40 px a second: copies of the text stand
// in a row, each followed by a 48 px gap, enough of them to cover the space, and the row moves left
// by (elapsed × 40) modulo (text width + 48), so that each copy takes the place of the one before
// it without a jump. The text is measured when it is set and drawn once into a picture on the next
// paint, never shaped on a frame; a frame only moves the row of pictures. A plain view: its host paints it into a box and repaints that box on every change.

#include "ui/design/text_style.h"

#include <QList>
#include <QPixmap>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>

class AnimationController;
class QObject;
class QPainter;

class ScoreTicker {
public:
    static constexpr qreal kGap = 48;
    static constexpr qreal kSpeed = 40; // pixels a second

    // A piece of the line in one style.
    struct Run {
        QString text;
        TextStyle style;
    };

    // The frame ticker's controller becomes a child of owner; changed runs on every frame.
    ScoreTicker(QObject *owner, std::function<void()> changed);

    void setSpan(QList<Run> span);
    // One copy of the text on one line: its width and height.
    QSizeF textSize() const { return m_size; }

    // The ticker starts when the view is first shown and runs until stop() (the view removed).
    void start();
    void stop();
    bool isRunning() const;
    // Seconds since start(); 0 before it.
    qreal elapsed() const;

    // Copies needed to cover a space of that width with a text of textWidth.
    static int copies(qreal spaceWidth, qreal textWidth);
    // How far the row has moved left after `seconds`.
    static qreal offset(qreal seconds, qreal textWidth);

    // Paints the row into box, clipped to it, the text centred vertically.
    void paint(QPainter &p, const QRectF &box) const;

private:
    void paintCopy(QPainter &p, qreal x, qreal y) const;

    QList<Run> m_span;
    QSizeF m_size;
    QList<qreal> m_runWidths;
    mutable QPixmap m_copy; // one copy of the text at the painter's pixel ratio; null until painted
    AnimationController *m_frames;
    qint64 m_startedAt = -1;
};
