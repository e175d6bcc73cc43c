#pragma once

// The signed, coloured change of a metric: "+" or "−" (U+2212) and the metric's own writing of the
// change's size, green when the change is an improvement and red otherwise; a change below 0.005
// reads "same" in the dim colour, and no change at all shows nothing (zero size). No background.

#include <QWidget>

#include <functional>
#include <optional>

class DeltaChip : public QWidget {
    Q_OBJECT

public:
    // What the chip needs of its metric: how the size of a change is written (without a sign) and
    // which direction is better.
    struct Metric {
        std::function<QString(double)> formatDelta;
        bool higherIsBetter = true;
    };

    static constexpr double kSameBelow = 0.005;

    // delta is already normalised (a percentage change in points).
    DeltaChip(Metric metric, std::optional<double> delta, QWidget *parent = nullptr);

    std::optional<double> delta() const { return m_delta; }

    // The text for delta in the current language: "same" below kSameBelow, else the sign and the
    // metric's text with one leading "+", "-" or "−" of its own removed.
    static QString text(const Metric &metric, double delta);
    // Hub::textDim below kSameBelow, Hub::good for an improvement, Hub::bad otherwise.
    static QColor color(const Metric &metric, double delta);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Metric m_metric;
    std::optional<double> m_delta;
};
