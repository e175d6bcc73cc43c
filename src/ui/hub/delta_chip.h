#pragma once

// The signed, coloured change of a metric: "+" or "−" (U+2212) and the metric's own writing of the
// change's size, green when the change is an improvement and red otherwise; a change below 0.005
// reads "same" in the dim colour, and no change at all shows nothing (zero size). No background.

#include "data/hub/hub_metric.h"

#include "ui/widgets/painted_widget.h"

#include <optional>

class DeltaChip : public PaintedWidget {
    Q_OBJECT

public:
    static constexpr double kSameBelow = 0.005;

    // delta is already normalised (a percentage change in points). The size of the change is
    // written by HubMetric::formatDelta; higherIsBetter decides the colour.
    DeltaChip(HubMetric metric, std::optional<double> delta, QWidget *parent = nullptr);

    std::optional<double> delta() const { return m_delta; }

    // The text for delta in the current language: "same" below kSameBelow, else
    // withSign(metric.formatDelta(delta), delta).
    static QString text(HubMetric metric, double delta);
    // "+" when delta is above 0, "−" otherwise, before size with one leading "+", "-" or "−" of its
    // own removed.
    static QString withSign(QString size, double delta);
    // Hub::textDim below kSameBelow, Hub::good for an improvement, Hub::bad otherwise.
    static QColor color(HubMetric metric, double delta);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    HubMetric m_metric;
    std::optional<double> m_delta;
};
