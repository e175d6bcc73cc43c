#pragma once

// The two-clan comparison report: versus cover, head to head, trend, breakdown, defense, the wars
// between the two clans, and the best players and defenders of each roster. Side A (the hub's
// clan) is drawn in the accent colour, side B in the info colour.

#include "ui/report/clan_report.h"

#include <QCoroTask>

namespace report {

class CompareReport final : public ClanWarSections {
public:
    explicit CompareReport(Job job);

    BlockList content() override;

    BlockPtr versusCover() const;
    BlockList faceOff() const;
    BlockList evolution() const;
    BlockList distributions() const;
    BlockList defense() const;
    BlockList meetings() const;
    BlockList rosters() const;
    BlockList defenders() const;

    // A side's display name: its cleaned name, else its tag.
    QString sideName(const ClanCompareSide &side) const;
    // A tag for matching: upper case, without "#", the letter O read as zero, trimmed.
    static QString norm(const QString &tag);
    // "1ª" … for the first and last war and about five evenly spaced ones between; others empty.
    static QStringList warLabels(int count);
    // 1 when side A leads on the metric, -1 when side B does, 0 for a tie.
    static int lead(const HubMetric &metric, double a, double b);

    const ClanCompareReportData &data() const { return m_data; }

private:
    ClanCompareReportData m_data;
};

class ClanCompareReportPdf {
public:
    // The comparison report's PDF bytes, both badges fetched first (side A's, then side B's).
    static QCoro::Task<QByteArray> build(ClanCompareReportData data);
};

} // namespace report
