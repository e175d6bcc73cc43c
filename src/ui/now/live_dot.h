#pragma once

// LiveDot: an 8-px dot with a halo that swells and fades every 1600 ms (spread 7 × t, opacity
// (1 − t) × 0.55), marking a war in progress. Under reduced motion it stands still.

#include <QColor>
#include <QWidget>

#include <functional>

class AnimationController;

class LiveDot : public QWidget {
    Q_OBJECT

public:
    static constexpr int kBox = 20;
    static constexpr qreal kDot = 8;
    static constexpr int kPulseMs = 1600;

    explicit LiveDot(std::function<QColor()> color, QWidget *parent = nullptr);

    AnimationController &pulse() const { return *m_pulse; }
    QSize sizeHint() const override { return {kBox, kBox}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void follow();

    std::function<QColor()> m_color;
    AnimationController *m_pulse;
};
