#pragma once

// A test's observer of one widget's paints: it counts the paint events the widget receives and
// keeps the rectangle of each, in order, for as long as the recorder lives.

#include <QEvent>
#include <QList>
#include <QObject>
#include <QPaintEvent>
#include <QRect>
#include <QWidget>

namespace testsupport {

class PaintRecorder : public QObject {
public:
    explicit PaintRecorder(QWidget *widget) { widget->installEventFilter(this); }

    qsizetype count() const { return m_rects.size(); }
    const QList<QRect> &rects() const { return m_rects; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            m_rects.append(static_cast<QPaintEvent *>(event)->rect());
        return QObject::eventFilter(watched, event);
    }

private:
    QList<QRect> m_rects;
};

} // namespace testsupport
