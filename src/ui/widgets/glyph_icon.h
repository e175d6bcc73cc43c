#pragma once

// One icon of the icon font, by name, at a fixed size, in a colour read at paint time.

#include <QWidget>

#include <functional>

class GlyphIcon : public QWidget {
    Q_OBJECT

public:
    using ColorFn = std::function<QColor()>;

    GlyphIcon(const QString &name, qreal size, ColorFn color, QWidget *parent = nullptr);

    QString name() const { return m_name; }
    void setName(const QString &name);
    void setColorSource(ColorFn color);
    // Turns about the centre, in whole turns (0.5 = upside down).
    qreal turns() const { return m_turns; }
    void setTurns(qreal turns);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_name;
    qreal m_size;
    ColorFn m_color;
    qreal m_turns = 0;
};
