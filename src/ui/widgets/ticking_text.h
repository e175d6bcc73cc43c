#pragma once

// TickingText: one line of text that a subclass derives from the clock, rebuilt on every tick of
// the wall-clock-aligned one-second ticker while shown; a hidden or deleted widget leaves no
// listener behind. Its size is measured with zeros for digits, so that the ticking text does not
// make its neighbours jump.

#include "ui/design/text_style.h"

#include <QWidget>

class TickingText : public QWidget {
    Q_OBJECT

public:
    ~TickingText() override;

    // The text for the clock's current time.
    virtual QString text() const = 0;
    // The text painted now: it changes on the ticks.
    QString shown() const { return m_shown; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    explicit TickingText(QWidget *parent = nullptr);

    virtual TextStyle style() const = 0;
    // Subclasses call this at the end of their constructor, once text() can be read.
    void start() { m_shown = text(); }

    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void tick();

    QString m_shown;
};
