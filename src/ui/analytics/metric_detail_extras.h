#pragma once

// The cards under the metric rows of the detail screen: for a player the scatter and the radar
// (side by side from 680 px) and the consistency chart; for a clan the radar and the star donut.

#include "data/hub/hub_snapshot.h"
#include "ui/analytics/donut_card.h"
#include "ui/analytics/radar_card.h"

#include <QString>
#include <QWidget>

#include <optional>

class MetricDetailController;

namespace metric_detail_extras {

struct Names {
    QString subject;
    // The rival's label in a duel, else none.
    std::optional<QString> rival;
};

radar_model::Values playerRadar(const PlayerPerformance &p, const Names &names);
radar_model::Values clanRadar(const ClanPerformance &k, const Names &names);
// Rounded counts of the distribution's shares times its attacks.
donut_model::Counts donutCounts(const StarDistribution &d);

// The section of the subject's kind, or nullptr when the snapshot has no performance.
QWidget *build(const MetricDetailController &controller, const HubSnapshot &snapshot);

// The cards of a rebuilt body keep the selections of the ones they replace.
void carryOver(QWidget *from, QWidget *to);

} // namespace metric_detail_extras
