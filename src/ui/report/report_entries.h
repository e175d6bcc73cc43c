#pragma once

// The report class of a job, picked inside the render worker by the kind of its record.

#include "ui/report/report_records.h"

#include <memory>

namespace report {

class ReportBase;

// The clan, player or comparison report of the job's record.
std::unique_ptr<ReportBase> makeReport(Job job);

} // namespace report
