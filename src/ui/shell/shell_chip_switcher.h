#pragma once

// Holds the header's account chip and switches it with a fade and slide when the chip's kind changes.

#include "ui/design/shell_style.h"

#include <QPixmap>
#include <QWidget>

class AnimationController;
class ShellAccount;

class ShellChipSwitcher : public QWidget {
    Q_OBJECT

public:
    explicit ShellChipSwitcher(QWidget *parent = nullptr,
                               const ShellHeaderStyle &st = ShellHeaderStyle::standard());
    ~ShellChipSwitcher() override;

    ShellAccount *chip() const { return m_chip; }
    // Takes ownership. With animate, the chip in place fades out while the new one fades in and
    // slides up; otherwise the new one replaces it at once.
    void setChip(ShellAccount *chip, bool animate);
    const ShellHeaderStyle &headerStyle() const { return m_st; }
    bool isSwitching() const;
    // The new chip's vertical offset and opacity now (0 and 1 at rest).
    qreal incomingOffset() const;
    qreal incomingOpacity() const;
    qreal outgoingOpacity() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();
    const ShellHeaderStyle &m_st;
    void finish();

    ShellAccount *m_chip = nullptr;
    QPixmap m_outgoing;
    QRect m_outgoingRect;
    AnimationController *m_in;
    AnimationController *m_out;
};

