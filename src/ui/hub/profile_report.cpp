#include "ui/hub/profile_report.h"

#include "core/app_config.h"
#include "core/l10n.h"
#include "core/async/wait_at_most.h"
#include "data/repositories/stats_repository.h"
#include "services/hub/hub_profile_source.h"
#include "services/hub/team_wars.h"
#include "services/links/share_service.h"
#include "state/filter_state.h"
#include "ui/components/painted_box.h"
#include "ui/design/hub.h"
#include "ui/report/clan_report.h"
#include "ui/report/compare_report.h"
#include "ui/report/player_report.h"
#include "ui/report/report_export.h"

#include <QDebug>
#include <QPainter>
#include <QPainterPath>

namespace profile_report {

namespace {

constexpr qreal kSpinnerSize = 22;
constexpr qint64 kTeamWarsWaitMs = 8000;

using MaybeWars = std::optional<QList<RecentClanWar>>;

QCoro::Task<MaybeWars> teamWarsOf(SharedTask<QList<RecentClanWar>> task)
{
    try {
        co_return co_await task;
    } catch (const std::exception &) {
        co_return std::nullopt;
    }
}

// A Report button whose tap runs `builder` through the exporter, from this button.
QWidget *exportButton(ReportExport &exporter, QString subject, std::function<QString()> usageOption,
                      std::function<ReportExport::Builder()> builder);

} // namespace

ReportFilters ReportFilters::of(const FilterState &filters)
{
    ReportFilters out;
    out.period = filters.period;
    if (filters.compareEnabled)
        out.comparePeriod = filters.comparePeriod();
    out.modality = filters.modality;
    out.teamSize = filters.teamSize;
    out.warType = filters.warType;
    return out;
}

report::FilterRows ReportFilters::rows() const
{
    return {{L10n::tr("Modo", "Mode", "Modo"), modality::label(modality)},
            {L10n::tr("Tamanho", "Size", "Tamaño"), L10n::teamSizeLabel(teamSize)},
            {L10n::tr("Tipo", "Type", "Tipo"), war_type_filter::label(warType)}};
}

report::ClanReportData clanRecord(const HomeData &data, const ReportFilters &filters,
                                  std::optional<ClanPerformance> performance)
{
    report::ClanReportData record;
    record.name = data.name;
    record.tag = data.tag;
    record.leagueName = data.subtitle;
    record.levelText = data.levelLabel;
    record.badgeUrl = data.avatarUrl;
    record.summary = data.clanSummary.value_or(ClanSummary{});
    record.performance = std::move(performance);
    record.period = filters.period;
    record.comparePeriod = filters.comparePeriod;
    record.filters = filters.rows();
    record.shareUrl = ShareService::buildWebUrl(true, data.tag, L10n::lang());
    record.siteUrl = AppConfig::siteUrl();
    // The tactical section is not part of the report yet.
    record.includeTactical = false;
    return record;
}

QCoro::Task<std::optional<QByteArray>> clanReport(QPointer<StatsRepository> repository, HomeData data,
                                                  ReportFilters filters, std::optional<QStringList> clans)
{
    std::optional<ClanPerformance> performance;
    if (repository) {
        const QStringList scope = clans.value_or(QStringList());
        const QString first = scope.isEmpty() ? data.tag : scope.constFirst();
        ClanPerformanceOptions options{scope, filters.modality, filters.teamSize, filters.warType,
                                       filters.comparePeriod};
        try {
            performance = co_await repository->getClanPerformance(first, filters.period, std::move(options));
        } catch (const std::exception &error) {
            // The report goes without the war-by-war sections.
            qDebug().noquote() << QStringLiteral("Relatório sem a série do clã: ") + QString::fromUtf8(error.what());
        }
    }
    co_return co_await report::ClanReportPdf::build(clanRecord(data, filters, std::move(performance)));
}

namespace {

QWidget *exportButton(ReportExport &exporter, QString subject, std::function<QString()> usageOption,
                      std::function<ReportExport::Builder()> builder)
{
    auto *button = new ReportAction(exporter, {});
    QPointer<ReportAction> guard(button);
    QPointer<ReportExport> target(&exporter);
    button->setOnTap([guard, target, subject, usageOption, builder] {
        if (!guard || !target || target->busy())
            return;
        ReportExport::Builder run = builder();
        if (!run)
            return;
        target->setButton(guard);
        target->run(subject, usageOption ? usageOption() : QString(), std::move(run));
    });
    return button;
}

} // namespace

QWidget *clanReportAction(ReportExport &exporter, QPointer<StatsRepository> repository, const HomeData &data,
                          QPointer<FilterState> filters, std::function<std::optional<QStringList>()> clans,
                          std::function<QString()> usageOption)
{
    // The filters and the scope are those of the tap.
    return exportButton(exporter, data.name, std::move(usageOption), [repository, data, filters, clans] {
        ReportExport::Builder run;
        if (!filters)
            return run;
        const ReportFilters snapshot = ReportFilters::of(*filters);
        std::optional<QStringList> scope = clans ? clans() : std::nullopt;
        run = [repository, data, snapshot, scope] { return clanReport(repository, data, snapshot, scope); };
        return run;
    });
}

QWidget *playerReportAction(ReportExport &exporter, QPointer<StatsRepository> repository, const HomeData &data,
                            QPointer<FilterState> filters, std::function<std::optional<QStringList>()> clans,
                            std::function<QString()> usageOption)
{
    return exportButton(exporter, data.name, std::move(usageOption), [repository, data, filters, clans] {
        ReportExport::Builder run;
        if (!filters)
            return run;
        const ReportFilters snapshot = ReportFilters::of(*filters);
        std::optional<QStringList> scope = clans ? clans() : std::nullopt;
        run = [repository, filters, data, snapshot, scope] {
            return playerReport(repository, filters, data, snapshot, scope);
        };
        return run;
    });
}

namespace {

QCoro::Task<std::optional<ClanPerformance>> performanceOf(QPointer<StatsRepository> repository, QString tag,
                                                          ReportFilters filters)
{
    if (!repository)
        co_return std::nullopt;
    ClanPerformanceOptions options{QStringList{tag}, filters.modality, filters.teamSize, filters.warType, std::nullopt};
    try {
        co_return co_await repository->getClanPerformance(tag, filters.period, std::move(options));
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("Relatório sem a série do clã: ") + QString::fromUtf8(error.what());
        co_return std::nullopt;
    }
}

report::ClanCompareSide sideOf(const HomeData &data, std::optional<ClanPerformance> performance)
{
    return {data.name,      data.tag, data.subtitle, data.levelLabel, data.avatarUrl,
            data.clanSummary.value_or(ClanSummary{}), std::move(performance)};
}

} // namespace

QCoro::Task<std::optional<QByteArray>> compareReport(QPointer<StatsRepository> repository, HomeData main,
                                                     HomeData other, ReportFilters filters)
{
    // Both requests start before either is awaited.
    QCoro::Task<std::optional<ClanPerformance>> first = performanceOf(repository, main.tag, filters);
    QCoro::Task<std::optional<ClanPerformance>> second = performanceOf(repository, other.tag, filters);
    std::optional<ClanPerformance> a = co_await std::move(first);
    std::optional<ClanPerformance> b = co_await std::move(second);
    report::ClanCompareReportData record;
    record.sideA = sideOf(main, std::move(a));
    record.sideB = sideOf(other, std::move(b));
    record.period = filters.period;
    record.filters = filters.rows();
    record.siteUrl = AppConfig::siteUrl();
    co_return co_await report::ClanCompareReportPdf::build(std::move(record));
}

QWidget *compareReportAction(ReportExport &exporter, QPointer<StatsRepository> repository, const HomeData &main,
                             const HomeData &other, QPointer<FilterState> filters)
{
    return exportButton(exporter, main.name + QStringLiteral(" x ") + other.name,
                        [] { return QStringLiteral("compare"); }, [repository, main, other, filters] {
                            ReportExport::Builder run;
                            if (!filters)
                                return run;
                            const ReportFilters snapshot = ReportFilters::of(*filters);
                            run = [repository, main, other, snapshot] {
                                return compareReport(repository, main, other, snapshot);
                            };
                            return run;
                        });
}

report::PlayerReportData playerRecord(const HomeData &data, const ReportFilters &filters,
                                      std::optional<PlayerPerformance> performance, const QList<player_patterns::PlayerPattern> &patterns)
{
    report::PlayerReportData record;
    record.name = data.name;
    record.tag = data.tag;
    record.summary = data.playerSummary.value_or(PlayerSummary{});
    record.period = filters.period;
    record.townHall = int(data.scouting ? data.scouting->townhallLevel : record.summary.townhallLevel);
    record.subtitle = data.subtitle;
    for (const HomeChip &chip : data.chips)
        record.facts.append(chip.text);
    record.pictureUrl = data.avatarUrl;
    record.performance = std::move(performance);
    record.scouting = data.scouting;
    for (const player_patterns::PlayerPattern &p : patterns)
        record.feedback.append({player_patterns::patternKindName(p.kind), p.title, p.text, p.badge, p.tip});
    record.comparePeriod = filters.comparePeriod;
    record.filters = filters.rows();
    record.shareUrl = ShareService::buildWebUrl(false, data.tag, L10n::lang());
    record.siteUrl = AppConfig::siteUrl();
    record.includeTactical = false;
    return record;
}

QCoro::Task<std::optional<QByteArray>> playerReport(QPointer<StatsRepository> repository,
                                                    QPointer<FilterState> filterState, HomeData data,
                                                    ReportFilters filters, std::optional<QStringList> clans)
{
    std::optional<PlayerPerformance> performance;
    player_patterns::Team team;
    if (repository) {
        PlayerPerformanceOptions options;
        options.clanTags = clans.value_or(QStringList());
        options.modality = filters.modality;
        options.teamSize = filters.teamSize;
        options.warType = filters.warType;
        options.comparePeriod = filters.comparePeriod;
        try {
            performance = co_await repository->getPlayerPerformance(data.tag, filters.period, std::move(options));
        } catch (const std::exception &error) {
            qDebug().noquote() << QStringLiteral("Relatório sem a série do jogador: ") + QString::fromUtf8(error.what());
        }
    }
    if (repository && filterState && data.playerSummary) {
        TeamWars teamWars(std::make_shared<RepositoryHubSource>(*repository), *filterState);
        if (std::optional<SharedTask<QList<RecentClanWar>>> wars = teamWars.of(data.playerSummary)) {
            const MaybeWars found = co_await waitAtMost(teamWarsOf(*wars), kTeamWarsWaitMs, MaybeWars());
            if (found)
                team = player_patterns::PlayerPatterns::teamFrom(*found, data.playerSummary->tag);
        }
    }
    QList<player_patterns::PatternAttack> entries;
    if (data.playerSummary)
        for (const RecentPlayerWar &war : data.playerSummary->recentWars)
            entries.append(player_patterns::PatternAttack::fromPlayerWar(war));
    const QList<player_patterns::PlayerPattern> patterns = player_patterns::PlayerPatterns::analyze(entries, team.names, team.team);
    co_return co_await report::PlayerReportPdf::build(playerRecord(data, filters, std::move(performance), patterns));
}

ReportAction::ReportAction(ReportExport &exporter, TapFn onTap, QWidget *parent)
    : LabeledAction(QStringLiteral("picture_as_pdf_rounded"), [] { return L10n::tr("Relatório", "Report", "Informe"); },
                    std::move(onTap),
                    L10n::tr("Exportar relatório em PDF", "Export PDF report", "Exportar informe en PDF"), parent),
      m_exporter(&exporter)
{
    setObjectName(QStringLiteral("profile_report_action"));
    connect(&exporter, &ReportExport::busyChanged, this, [this] { sync(); });
    sync();
}

bool ReportAction::busy() const
{
    return m_exporter && m_exporter->busy();
}

void ReportAction::sync()
{
    if (busy() && !m_spinner) {
        m_spinner = new SmallSpinner(kSpinnerSize, [] { return Hub::text(); }, this);
        m_spinner->setObjectName(QStringLiteral("profile_report_spinner"));
        m_spinner->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_spinner->show();
    } else if (!busy() && m_spinner) {
        delete m_spinner;
        m_spinner = nullptr;
    }
    if (m_spinner)
        m_spinner->move((width() - m_spinner->width()) / 2, (kTile - m_spinner->height()) / 2);
    update();
}

void ReportAction::resizeEvent(QResizeEvent *event)
{
    LabeledAction::resizeEvent(event);
    if (m_spinner)
        m_spinner->move((width() - m_spinner->width()) / 2, (kTile - m_spinner->height()) / 2);
}

void ReportAction::paintEvent(QPaintEvent *event)
{
    if (!busy()) {
        LabeledAction::paintEvent(event);
        return;
    }
    // The tile without its icon: the spinner stands in it.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF((width() - kTile) / 2.0, 0, kTile, kTile), kTileRadius, kTileRadius);
    p.fillPath(shape, Hub::surface());
}

} // namespace profile_report
