/*
 * Builds PDF reports for a clan, a player or a pair of clans, and the buttons that start them. A
 * tap takes a snapshot of the filters and the scope, packs them into a builder and hands that to
 * the shared ReportExport, whose busy state the button mirrors with a spinner. For a single clan
 * or player the builder first settles whether tactical data goes in, asking the user if access is
 * not there yet; a comparison skips that question. The coroutine then loads the performance
 * series, fills a plain record and passes it to the PDF builder. A series that fails to load is
 * left empty and the report is still made, while a cancelled question ends the export with no
 * bytes.
 */
#include "ui/hub/profile_report.h"

#include "core/app_config.h"
#include "core/l10n.h"
#include "core/async/wait_at_most.h"
#include "data/repositories/stats_repository.h"
#include "data/repositories/tactical_access.h"
#include "services/hub/hub_profile_source.h"
#include "services/hub/team_wars.h"
#include "services/links/share_service.h"
#include "state/filter_state.h"
#include "ui/components/painted_box.h"
#include "ui/design/app_text.h"
#include "ui/design/hub.h"
#include "ui/nav/hub_dialog.h"
#include "ui/report/clan_report.h"
#include "ui/report/compare_report.h"
#include "ui/report/player_report.h"
#include "ui/report/report_export.h"
#include "ui/sheets/verified_accounts_sheet.h"

#include <QDebug>
#include <QPainter>
#include <QPainterPath>

namespace profile_report {

namespace {

constexpr qreal kSpinnerSize = 22;
// Milliseconds, so a player report waits at most 8 seconds for the team's wars and then goes on
// without them.
constexpr qint64 kTeamWarsWaitMs = 8000;

using MaybeWars = std::optional<QList<RecentClanWar>>;

// Turns a failed load into an empty optional, so that playerReport handles an error and a timeout
// in the same way: both arrive as no wars.
QCoro::Task<MaybeWars> teamWarsOf(SharedTask<QList<RecentClanWar>> task)
{
    try {
        // The await has to stay inside the try block: the task's exception is rethrown at this
        // point, and returning the task itself would let it pass the handler.
        co_return co_await task;
    } catch (const std::exception &) {
        co_return std::nullopt;
    }
}

// The builder of a tap on a Report button, given that button (the context of any question asked).
using BuilderOf = std::function<ReportExport::Builder(QPointer<QWidget>)>;

// A Report button whose tap runs `builder` through the exporter, from this button.
QWidget *exportButton(ReportExport &exporter, QString subject, std::function<QString()> usageOption,
                      BuilderOf builder);

// Whether the user may see the subject's tactical data; any failure is a no.
QCoro::Task<bool> tacticalAccess(QPointer<StatsRepository> repository, HomeData data, bool isClan)
{
    // The pointer is tested before it is dereferenced for the access check; with no repository the
    // answer is no, which leads tacticalForReport to the question.
    if (!repository)
        co_return false;
    try {
        if (isClan) {
            if (!data.clanSummary)
                co_return false;
            // Collects member tags across the recent wars without removing repeats: a member who
            // fought in three of them is listed three times.
            QStringList participants;
            for (const RecentClanWar &war : data.clanSummary->recentWars)
                for (const ClanWarMemberPerformance &member : war.members)
                    participants.append(member.tag);
            co_return co_await TacticalAccess::canViewClan(*repository, data.tag, participants);
        }
        if (!data.playerSummary)
            co_return false;
        // A player's access is checked against the keys of the recent wars, where a clan's is
        // checked against its participants' tags.
        QStringList warKeys;
        for (const RecentPlayerWar &war : data.playerSummary->recentWars)
            warKeys.append(war.warKey);
        co_return co_await TacticalAccess::canViewPlayer(*repository, data.tag, warKeys);
    } catch (const std::exception &) {
        co_return false;
    }
}

// These values travel in the dialog buttons' QVariant and come back as the choice, so
// tacticalQuestion and tacticalForReport must use the same constants.
const QString kExportWithout = QStringLiteral("without");
const QString kValidate = QStringLiteral("validate");

} // namespace

// Makes the dialog for both rounds of the question. With failed false it explains what to
// validate; with failed true it says that none of the validated tags has access, worded for a clan
// or a player. The account rules text follows either message after a blank line.
DialogSpec tacticalQuestion(bool isClan, bool failed)
{
    DialogSpec spec;
    spec.title = L10n::tr("Inteligência Tática", "Tactical Intelligence", "Inteligencia Táctica");
    spec.titleIcon = QStringLiteral("lock_rounded");
    spec.titleIconColor = [] { return Hub::accent(); };
    QString message;
    if (!failed)
        message = L10n::tr("Para o relatório levar a Inteligência Tática (exército x layout de base), valide uma conta "
                           "com acesso a ela.",
                           "For the report to include Tactical Intelligence (army x base layout), validate an account "
                           "with access to it.",
                           "Para que el informe incluya la Inteligencia Táctica (ejército x diseño de base), valida una "
                           "cuenta con acceso a ella.");
    else if (isClan)
        message = L10n::tr("Nenhuma das suas tags validadas tem acesso à Inteligência Tática deste clã.",
                           "None of your validated tags has access to this clan's Tactical Intelligence.",
                           "Ninguna de tus tags validadas tiene acceso a la Inteligencia Táctica de este clan.");
    else
        message = L10n::tr("Nenhuma das suas tags validadas tem acesso à Inteligência Tática deste jogador.",
                           "None of your validated tags has access to this player's Tactical Intelligence.",
                           "Ninguna de tus tags validadas tiene acceso a la Inteligencia Táctica de este jugador.");
    // The dialog's text lays out in one block: its line breaks are line separators.
    spec.text = QString(message + QStringLiteral("\n\n") + verified_accounts_sheet::attackEditRulesText())
                    .replace(QLatin1Char('\n'), QChar::LineSeparator);
    // Only the repeated question is shown in the bad colour; the first keeps the dialog's own
    // style.
    if (failed)
        spec.textStyle = []() -> const TextStyle & { return AppText::body(Hub::bad()); };
    // Cancel carries an empty QVariant, whose toString() is an empty string. It matches neither
    // constant, so tacticalForReport takes it as the end of the export.
    spec.buttons = {
        DialogButton{L10n::tr("Cancelar", "Cancel", "Cancelar"), [] { return Hub::textDim(); },
                     QStringLiteral("tactical_question_cancel"), QVariant(), {}},
        DialogButton{L10n::tr("Exportar sem", "Export without", "Exportar sin"), {},
                     QStringLiteral("tactical_question_without"), QVariant(kExportWithout), {}},
        DialogButton{L10n::tr("Validar conta", "Validate account", "Validar cuenta"), [] { return Hub::onAccent(); },
                     QStringLiteral("tactical_question_validate"), QVariant(kValidate), [] { return Hub::accent(); }},
    };
    return spec;
}

// Gives three answers: true to include the tactical data, false to export without it, and an empty
// optional to drop the export. Callers must test the optional before reading the bool, since an
// empty one is not the same as false.
QCoro::Task<std::optional<bool>> tacticalForReport(QPointer<QWidget> context, QPointer<StatsRepository> repository,
                                                   HomeData data, bool isClan)
{
    // Access is checked before anything is shown, so a user who already has it goes straight to
    // the report.
    if (co_await tacticalAccess(repository, data, isClan))
        co_return true;
    bool failed = false;
    // The context widget can be destroyed during any await in this loop, so it is tested on each
    // round and again after the dialog returns. Once it is gone there is nothing to show a dialog
    // over, and the result is the same as a cancel.
    while (context) {
        const QVariant choice = co_await showHubDialog(context, tacticalQuestion(isClan, failed));
        if (choice.toString() == kExportWithout)
            co_return false;
        // Cancel, or the dialog closed another way.
        if (choice.toString() != kValidate || !context)
            co_return std::nullopt;
        // What the sheet did is not looked at; the access check after it decides. If the user
        // validates an account without access, failed becomes true and the next round shows the
        // other message, and so on until access is found, the user exports without it, or cancels.
        co_await verified_accounts_sheet::showVerifiedAccountsSheet(context, repository);
        if (co_await tacticalAccess(repository, data, isClan))
            co_return true;
        failed = true;
    }
    co_return std::nullopt;
}

// Copies the values out of the live FilterState, so that changes made while the question is open
// or data is loading do not alter these values. The compare period is taken only when comparing is
// enabled and otherwise stays unset.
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

// The labels are resolved when the record is built, in the language in use at that moment. The
// periods are not among these rows; the records carry them in their own fields.
report::FilterRows ReportFilters::rows() const
{
    return {{L10n::tr("Modo", "Mode", "Modo"), modality::label(modality)},
            {L10n::tr("Tamanho", "Size", "Tamaño"), L10n::teamSizeLabel(teamSize)},
            {L10n::tr("Tipo", "Type", "Tipo"), war_type_filter::label(warType)}};
}

// Fills the record without loading anything. A missing clan summary becomes an empty ClanSummary,
// while a missing performance stays an empty optional, so the two cases reach the PDF builder
// differently.
report::ClanReportData clanRecord(const HomeData &data, const ReportFilters &filters,
                                  std::optional<ClanPerformance> performance, bool tactical)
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
    // The first argument selects the clan form of the link; playerRecord passes false for the
    // player form.
    record.shareUrl = ShareService::buildWebUrl(true, data.tag, L10n::lang());
    record.siteUrl = AppConfig::siteUrl();
    record.includeTactical = tactical;
    return record;
}

QCoro::Task<std::optional<QByteArray>> clanReport(QPointer<StatsRepository> repository, HomeData data,
                                                  ReportFilters filters, std::optional<QStringList> clans,
                                                  bool tactical)
{
    std::optional<ClanPerformance> performance;
    if (repository) {
        // The scope decides which tag leads the request. With clans A and B chosen, A is the main
        // tag and both are in the options; with no scope, or an empty one, the report's own tag
        // leads and the option list stays empty.
        const QStringList scope = clans.value_or(QStringList());
        const QString first = scope.isEmpty() ? data.tag : scope.constFirst();
        // The options are filled by position, so the values must keep the order of the struct's
        // fields.
        ClanPerformanceOptions options{scope, filters.modality, filters.teamSize, filters.warType,
                                       filters.comparePeriod};
        try {
            performance = co_await repository->getClanPerformance(first, filters.period, std::move(options));
        } catch (const std::exception &error) {
            // The report goes without the war-by-war sections.
            qDebug().noquote() << QStringLiteral("Relatório sem a série do clã: ") + QString::fromUtf8(error.what());
        }
    }
    co_return co_await report::ClanReportPdf::build(clanRecord(data, filters, std::move(performance), tactical));
}

namespace {

// Shared by the three report buttons. The button is made with an empty tap handler first, because
// the handler needs a guarded pointer to the button it belongs to.
QWidget *exportButton(ReportExport &exporter, QString subject, std::function<QString()> usageOption,
                      BuilderOf builder)
{
    auto *button = new ReportAction(exporter, {});
    QPointer<ReportAction> guard(button);
    QPointer<ReportExport> target(&exporter);
    button->setOnTap([guard, target, subject, usageOption, builder] {
        // The handler holds guarded pointers, so it does nothing once the button or the exporter
        // is gone. A tap during a running export is ignored too, before any builder is made.
        if (!guard || !target || target->busy())
            return;
        // The builder is requested at the tap, not when the button is created, which is how it
        // picks up the current filters. An empty one means there is nothing to export, and the
        // exporter is left untouched.
        ReportExport::Builder run = builder(guard.data());
        if (!run)
            return;
        target->setButton(guard);
        target->run(subject, usageOption ? usageOption() : QString(), std::move(run));
    });
    return button;
}

} // namespace

namespace {

// The reports of the Report actions: the tactical question first; its cancel ends the export.
QCoro::Task<std::optional<QByteArray>> askedClanReport(QPointer<QWidget> context, QPointer<StatsRepository> repository,
                                                       HomeData data, ReportFilters filters,
                                                       std::optional<QStringList> clans)
{
    // The question comes before the performance request, so a cancelled export loads no series.
    // The parameters are taken by value because the coroutine is suspended here while its caller
    // has long returned.
    const std::optional<bool> tactical = co_await tacticalForReport(context, repository, data, true);
    if (!tactical)
        co_return std::nullopt;
    co_return co_await clanReport(repository, std::move(data), std::move(filters), std::move(clans), *tactical);
}

QCoro::Task<std::optional<QByteArray>> askedPlayerReport(QPointer<QWidget> context,
                                                         QPointer<StatsRepository> repository,
                                                         QPointer<FilterState> filterState, HomeData data,
                                                         ReportFilters filters, std::optional<QStringList> clans)
{
    const std::optional<bool> tactical = co_await tacticalForReport(context, repository, data, false);
    if (!tactical)
        co_return std::nullopt;
    co_return co_await playerReport(repository, filterState, std::move(data), std::move(filters), std::move(clans),
                                    *tactical);
}

} // namespace

QWidget *clanReportAction(ReportExport &exporter, QPointer<StatsRepository> repository, const HomeData &data,
                          QPointer<FilterState> filters, std::function<std::optional<QStringList>()> clans,
                          std::function<QString()> usageOption)
{
    // The filters and the scope are those of the tap.
    return exportButton(exporter, data.name, std::move(usageOption), [repository, data, filters, clans](QPointer<QWidget> context) {
        ReportExport::Builder run;
        // Without the filter state no snapshot can be taken; the empty builder returned here makes
        // exportButton drop the tap.
        if (!filters)
            return run;
        const ReportFilters snapshot = ReportFilters::of(*filters);
        std::optional<QStringList> scope = clans ? clans() : std::nullopt;
        // This lambda is not a coroutine itself: it calls one that copies its arguments into its
        // own frame. The running report therefore does not depend on the lambda's captures staying
        // alive.
        run = [context, repository, data, snapshot, scope] {
            return askedClanReport(context, repository, data, snapshot, scope);
        };
        return run;
    });
}

QWidget *playerReportAction(ReportExport &exporter, QPointer<StatsRepository> repository, const HomeData &data,
                            QPointer<FilterState> filters, std::function<std::optional<QStringList>()> clans,
                            std::function<QString()> usageOption)
{
    return exportButton(exporter, data.name, std::move(usageOption), [repository, data, filters, clans](QPointer<QWidget> context) {
        ReportExport::Builder run;
        if (!filters)
            return run;
        const ReportFilters snapshot = ReportFilters::of(*filters);
        std::optional<QStringList> scope = clans ? clans() : std::nullopt;
        // Passes the filter state as well as the snapshot: the snapshot feeds the performance
        // request and the record, while playerReport needs the state object itself to set up
        // TeamWars.
        run = [context, repository, filters, data, snapshot, scope] {
            return askedPlayerReport(context, repository, filters, data, snapshot, scope);
        };
        return run;
    });
}

namespace {

// Loads one side of a comparison, with the clan's own tag as the whole scope. The compare period
// is left out on purpose of the options, even if the filters hold one, and a failure yields an
// empty optional so the other side can still be reported.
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

// The initialiser is positional and must follow the field order of ClanCompareSide; several
// neighbouring fields are texts, so a swap could go unnoticed.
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
    // QCoro tasks start running when they are created, so this request is under way before the
    // first result is awaited. If the two can overlap and take 2 and 3 seconds, the wait is about
    // 3 seconds instead of 5.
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
    // The usage option is fixed and the builder ignores the button it is given, since a comparison
    // asks no question and needs no context for a dialog.
    return exportButton(exporter, main.name + QStringLiteral(" x ") + other.name,
                        [] { return QStringLiteral("compare"); }, [repository, main, other, filters](QPointer<QWidget>) {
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
                                      std::optional<PlayerPerformance> performance, const QList<player_patterns::PlayerPattern> &patterns,
                                      bool tactical)
{
    report::PlayerReportData record;
    record.name = data.name;
    record.tag = data.tag;
    record.summary = data.playerSummary.value_or(PlayerSummary{});
    record.period = filters.period;
    // The scouting data's town hall level wins when there is any; otherwise the summary's is used,
    // which is the default value of PlayerSummary if the player has no summary.
    record.townHall = int(data.scouting ? data.scouting->townhallLevel : record.summary.townhallLevel);
    record.subtitle = data.subtitle;
    for (const HomeChip &chip : data.chips)
        record.facts.append(chip.text);
    record.pictureUrl = data.avatarUrl;
    record.performance = std::move(performance);
    record.scouting = data.scouting;
    // Feedback keeps the order of the analysed patterns. Each entry is filled by position: kind
    // name, title, text, badge, tip.
    for (const player_patterns::PlayerPattern &p : patterns)
        record.feedback.append({player_patterns::patternKindName(p.kind), p.title, p.text, p.badge, p.tip});
    record.comparePeriod = filters.comparePeriod;
    record.filters = filters.rows();
    record.shareUrl = ShareService::buildWebUrl(false, data.tag, L10n::lang());
    record.siteUrl = AppConfig::siteUrl();
    record.includeTactical = tactical;
    return record;
}

// Gathers two optional inputs in turn, the performance series and the team's wars, then analyses
// the player's attacks and builds the PDF. Losing either input makes the report poorer but does
// not stop it.
QCoro::Task<std::optional<QByteArray>> playerReport(QPointer<StatsRepository> repository,
                                                    QPointer<FilterState> filterState, HomeData data,
                                                    ReportFilters filters, std::optional<QStringList> clans,
                                                    bool tactical)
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
    // The repository is tested again because it may have been destroyed during the await above;
    // the filter state is guarded for the same reason.
    if (repository && filterState && data.playerSummary) {
        TeamWars teamWars(std::make_shared<RepositoryHubSource>(*repository), *filterState);
        if (std::optional<SharedTask<QList<RecentClanWar>>> wars = teamWars.of(data.playerSummary)) {
            // The empty fallback is what comes back when the time runs out, so team keeps its
            // default value after a timeout just as after an error. The analysis below then runs
            // without team data.
            const MaybeWars found = co_await waitAtMost(teamWarsOf(*wars), kTeamWarsWaitMs, MaybeWars());
            if (found)
                team = player_patterns::PlayerPatterns::teamFrom(*found, data.playerSummary->tag);
        }
    }
    // Takes one entry per recent war from the player's own summary. Without a summary the list is
    // empty and the analysis is still called, with nothing to work on.
    QList<player_patterns::PatternAttack> entries;
    if (data.playerSummary)
        for (const RecentPlayerWar &war : data.playerSummary->recentWars)
            entries.append(player_patterns::PatternAttack::fromPlayerWar(war));
    const QList<player_patterns::PlayerPattern> patterns = player_patterns::PlayerPatterns::analyze(entries, team.names, team.team);
    co_return co_await report::PlayerReportPdf::build(playerRecord(data, filters, std::move(performance), patterns, tactical));
}

// Follows the exporter rather than its own taps, so buttons sharing an exporter turn busy
// together. The sync() at the end covers a button created while an export is already running,
// which would otherwise miss the signal.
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
    // A missing exporter counts as idle, so the button paints normally.
    return m_exporter && m_exporter->busy();
}

// Brings the spinner in line with busy() and may be called at any time: it creates one only if
// none exists and removes one only if present, so repeated signals change nothing.
void ReportAction::sync()
{
    if (busy() && !m_spinner) {
        m_spinner = new SmallSpinner(kSpinnerSize, [] { return Hub::text(); }, this);
        m_spinner->setObjectName(QStringLiteral("profile_report_spinner"));
        // Mouse events pass through to the button, which keeps its whole surface as the tap area.
        m_spinner->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Qt does not show a child added to an already visible parent by itself, so the spinner
        // needs this call.
        m_spinner->show();
    } else if (!busy() && m_spinner) {
        delete m_spinner;
        m_spinner = nullptr;
    }
    if (m_spinner)
        m_spinner->move((width() - m_spinner->width()) / 2, (kTile - m_spinner->height()) / 2);
    // The repaint is needed in both directions, because paintEvent chooses between the full button
    // and the bare tile by busy().
    update();
}

// Only the horizontal position depends on the button's width, since the tile sits at the top with
// a fixed height; without this a running spinner would drift off the tile when the layout changes.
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
    // The tile must cover the same place as the spinner's centring assumes: centred across,
    // starting at the top. At a width of 90 it begins at x (90 - 60) / 2 = 15.
    shape.addRoundedRect(QRectF((width() - kTile) / 2.0, 0, kTile, kTile), kTileRadius, kTileRadius);
    p.fillPath(shape, Hub::surface());
}

} // namespace profile_report
