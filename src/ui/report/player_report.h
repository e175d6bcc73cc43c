#pragma once

// The player report: cover, period summary with the OVR tile, trend, attacks, defense, the
// coaching feedback and the wars of the period.

#include "ui/report/report_defense.h"

#include <QCoroTask>

namespace report {

class PlayerReport final : public DefenseSections {
public:
    explicit PlayerReport(Job job);

    BlockList content() override;

    BlockList evolution() const;
    BlockList distributions() const;
    BlockList feedback() const;
    BlockList wars() const;

    const PlayerReportData &data() const { return m_data; }
    // The compare metrics, when they hold a war or an attack.
    std::optional<PlayerStatMetrics> comparedMetrics() const;

private:
    BlockPtr feedbackCard(const PlayerFeedback &item) const;

    PlayerReportData m_data;
};

class PlayerReportPdf {
public:
    // The player report's PDF bytes, the player's picture fetched first.
    static QCoro::Task<QByteArray> build(PlayerReportData data);
};

} // namespace report
