#pragma once

// The profile hub's Report action: the report record filled from the home data and the tab's
// filters, and the button that renders it, names the file and shares it.

#include "data/engines/player_patterns.h"
#include "data/hub/home_data.h"
#include "ui/hub/profile_home.h"
#include "ui/nav/hub_dialog.h"
#include "ui/report/report_records.h"

#include <QCoroTask>
#include <QPointer>

class FilterState;
class ReportExport;
class StatsRepository;

namespace profile_report {

// What a report reads of the filters, taken when the export starts.
struct ReportFilters {
    DatePeriod period = DatePeriod::currentMonth();
    std::optional<DatePeriod> comparePeriod; // only while the comparison is on
    std::optional<Modality> modality;
    std::optional<int> teamSize;
    WarTypeFilter warType = WarTypeFilter::all;

    static ReportFilters of(const FilterState &filters);
    // ("Mode", …), ("Size", …), ("Type", …) in the current language.
    report::FilterRows rows() const;
};

// The clan report's record for the home data.
report::ClanReportData clanRecord(const HomeData &data, const ReportFilters &filters,
                                  std::optional<ClanPerformance> performance, bool tactical = false);

// The player report's record: the home data, its war series and the coaching patterns found.
report::PlayerReportData playerRecord(const HomeData &data, const ReportFilters &filters,
                                      std::optional<PlayerPerformance> performance, const QList<player_patterns::PlayerPattern> &patterns,
                                      bool tactical = false);

// The player report of the home data: its war series, then its clan's esport wars (at most 8 s)
// for the coaching patterns, then the render. Either fetch failing only leaves its part out.
QCoro::Task<std::optional<QByteArray>> playerReport(QPointer<StatsRepository> repository,
                                                    QPointer<FilterState> filterState, HomeData data,
                                                    ReportFilters filters, std::optional<QStringList> clans,
                                                    bool tactical = false);

// The clan report of the home data: the clan's war series fetched first (none on failure, so the
// report goes without it), then rendered.
QCoro::Task<std::optional<QByteArray>> clanReport(QPointer<StatsRepository> repository, HomeData data,
                                                  ReportFilters filters, std::optional<QStringList> clans,
                                                  bool tactical = false);

// The tactical question: asked only when no validated account may see the subject's tactical data.
// "Export without" gives false, "Validate account" opens the accounts sheet and asks again after a
// failed check (`failed`: the second form); cancelling, closing or losing the context gives none.
DialogSpec tacticalQuestion(bool isClan, bool failed);
QCoro::Task<std::optional<bool>> tacticalForReport(QPointer<QWidget> context, QPointer<StatsRepository> repository,
                                                   HomeData data, bool isClan);

// The clan hub's Report action for the home data: a tap takes the filters and the clan scope of
// that moment and exports the clan report, under the usage option `usageOption` gives.
QWidget *clanReportAction(ReportExport &exporter, QPointer<StatsRepository> repository, const HomeData &data,
                          QPointer<FilterState> filters, std::function<std::optional<QStringList>()> clans,
                          std::function<QString()> usageOption);

// The comparison report of the two clans: both war series fetched at once (without a compare
// period), then rendered.
QCoro::Task<std::optional<QByteArray>> compareReport(QPointer<StatsRepository> repository, HomeData main,
                                                     HomeData other, ReportFilters filters);

// The compare page's Report action for the two sides; the file is named after "A x B".
QWidget *compareReportAction(ReportExport &exporter, QPointer<StatsRepository> repository, const HomeData &main,
                             const HomeData &other, QPointer<FilterState> filters);

// The player hub's Report action for the home data.
QWidget *playerReportAction(ReportExport &exporter, QPointer<StatsRepository> repository, const HomeData &data,
                            QPointer<FilterState> filters, std::function<std::optional<QStringList>()> clans,
                            std::function<QString()> usageOption);

// The Report action of the home page, showing progress while the exporter is busy.
class ReportAction : public LabeledAction {
    Q_OBJECT

public:
    ReportAction(ReportExport &exporter, TapFn onTap, QWidget *parent = nullptr);

    bool busy() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void sync();

    QPointer<ReportExport> m_exporter;
    QWidget *m_spinner = nullptr;
};

} // namespace profile_report
