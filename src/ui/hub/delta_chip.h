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
    // delta is already normalised (a percentage change in points). The size of the change is
    // written by HubMetric::formatDelta; higherIsBetter decides the colour.
    DeltaChip(HubMetric metric, std::optional<double> delta, QWidget *parent = nullptr);

    std::optional<double> delta() const { return m_delta; }

    // The chip's text is profile_home::deltaText's.
    // Hub::textDim below profile_home::kSameBelow, Hub::good for an improvement, Hub::bad otherwise.
    static QColor color(HubMetric metric, double delta);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    HubMetric m_metric;
    std::optional<double> m_delta;
};
