#pragma once

// The loaded part of the metric detail screen: the value card (value, change, day chart; shared as
// a picture, opened in full screen) and the metric rows, each selecting its metric.
//
//   ┌ value card (ChartCapture "velloran") ─────────────── [⤓][⤢] ┐
//   │ subtitle                                                     │  duel: A value | VS Δ | B value
//   │ 61%  +3 pp                                                   │
//   │ Previous period: 58%                                         │
//   │ MetricChart 250 / "No wars in the selected period."         │
//   └──────────────────────────────────────────────────────────────┘
//   Metrics comparison / Metrics duel                  HubSectionTitle
//   ┌ rows card ─ label ……… compare  value  [Δ 74] ───────────────┐
//   the player's or the clan's cards (metric_detail_extras)

#include "data/hub/hub_snapshot.h"
#include "ui/widgets/tap_surface.h"

#include <QWidget>

#include <functional>
#include <optional>

class MetricDetailController;

class CompareRow : public TapSurface {
    Q_OBJECT

public:
    static constexpr int kDeltaCell = 74;

    struct Fields {
        HubMetric metric = HubMetric::hitRate;
        std::optional<double> value;
        std::optional<double> compareValue;
        std::optional<double> delta;
        bool showDelta = false;
        bool selected = false;
        bool last = false;
        std::function<void()> onTap;
        bool duel = false;
    };

    explicit CompareRow(Fields fields, QWidget *parent = nullptr);

    const Fields &fields() const { return m_fields; }
    // The texts shown for the values ("—" when missing).
    QString valueText() const;
    QString compareText() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Fields m_fields;
};

namespace metric_detail_body {

// The delta of a row: normalise(v) − normalise(cv) when both are there.
std::optional<double> rowDelta(HubMetric metric, std::optional<double> value, std::optional<double> compareValue);

struct Hooks {
    std::function<void()> openFullscreen;
    std::function<void(HubMetric)> selectMetric;
};

// The body for the controller's metric over the snapshot: the value card at once, the rows and the
// extras on later turns (StagedParts).
QWidget *build(const MetricDetailController &controller, const HubSnapshot &snapshot, Hooks hooks);
// A body rebuilt in the place of another: its chart moves from the old one's lines and its cards,
// once built, keep the old ones' selections (also those the old body held for its unbuilt cards).
void carryOver(QWidget *from, QWidget *to);

} // namespace metric_detail_body
