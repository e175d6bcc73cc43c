#pragma once

// The clan report: cover, period summary, trend, breakdown, defense, roster, defenders and the
// wars of the period; and the blocks of clan wars that the comparison report shares.

#include "ui/report/report_defense.h"
#include "ui/report/report_pdf.h"

#include <QCoroTask>

namespace report {

// The blocks of a clan's wars.
class ClanWarSections : public DefenseSections {
public:
    using DefenseSections::DefenseSections;

    // Wars neither under way nor in preparation, with member lines, as defense rows, oldest first.
    static QList<WarDefenseRow> clanWarDefenses(const ClanSummary &summary);
    // The wars table: date, opponent, format, score, star efficiency, destruction, held, result.
    std::shared_ptr<const Table> clanWarsTable(const QList<RecentClanWar> &wars) const;
    // "11/14": attacked bases that did not give up 3 stars, of the attacked ones; none when the
    // opponent attacked none.
    static std::optional<QString> held(const RecentClanWar &war);
    static QString heldNote();
    // The result's label and colour; "—" for a war still being decided.
    static QPair<QString, QColor> result(const QString &result);
    // "15v15 · Normal", or the modality's label alone without a team size.
    static QString warFormat(qint64 teamSize, const QString &modality);
};

class ClanReport final : public ClanWarSections {
public:
    explicit ClanReport(Job job);

    BlockList content() override;

    // The sections, each as the blocks content() places.
    BlockList evolution() const;
    BlockList distributions() const;
    BlockList roster() const;
    BlockList defenders() const;
    BlockList wars() const;

    const ClanReportData &data() const { return m_data; }
    // The compare metrics, when they hold a war or an attack.
    std::optional<ClanStatMetrics> comparedMetrics() const;

private:
    ClanReportData m_data;
};

class ClanReportPdf {
public:
    // The clan report's PDF bytes, its badge fetched first.
    static QCoro::Task<QByteArray> build(ClanReportData data);
};

} // namespace report
