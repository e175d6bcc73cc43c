/*
 * Picks the report class from the record type the job holds and moves the whole job into the new
 * report.
 */
#include "ui/report/report_entries.h"

#include "ui/report/clan_report.h"
#include "ui/report/compare_report.h"
#include "ui/report/player_report.h"

#include <stdexcept>

namespace report {

std::unique_ptr<ReportBase> makeReport(Job job)
{
    if (std::holds_alternative<ClanReportData>(job.data))
        return std::make_unique<ClanReport>(std::move(job));
    if (std::holds_alternative<PlayerReportData>(job.data))
        return std::make_unique<PlayerReport>(std::move(job));
    if (std::holds_alternative<ClanCompareReportData>(job.data))
        return std::make_unique<CompareReport>(std::move(job));
    // Throwing means a caller never gets a null report for an unmatched record.
    throw std::invalid_argument("Relatório desconhecido");
}

} // namespace report
