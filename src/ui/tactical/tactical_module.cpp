/*
 * Builds a gated tile for a profile hub and the page that the unlocked tile opens. tiles() hands
 * TacticalGate a key, an access check, a builder for either tile form and the action of the locked
 * one. page() puts the analytics section into a column, the column into a PageScroll, and that
 * into a UsageScreen and a HubPage, then ties the section to the hub tab for later updates. The
 * callbacks run after these functions have returned, so they capture copies and QPointers instead
 * of references.
 */
#include "ui/tactical/tactical_module.h"

#include "core/l10n.h"
#include "data/repositories/stats_repository.h"
#include "services/hub/hub_profile_tab_state.h"
#include "ui/accounts/tactical_gate.h"
#include "ui/components/cards.h"
#include "ui/components/clear_scroll.h"
#include "ui/hub/attack_order_widgets.h"
#include "ui/nav/hub_page.h"
#include "ui/sheets/verified_accounts_sheet.h"
#include "ui/tactical/tactical_analytics_section.h"
#include "ui/widgets/usage_screen.h"
#include "ui/widgets/usage_seen.h"

#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace tactical_module {

namespace {

// Limits the column including its 20 px side padding, so the cards themselves get at most 1,000
// px.
constexpr qreal kPageMaxWidth = 1040;

QString pageTitle(bool isClan)
{
    return isClan ? L10n::tr("Inteligência Tática", "Tactical Intelligence", "Inteligencia Táctica")
                  : L10n::tr("Inteligência Tática Individual", "Individual Tactical Intelligence",
                             "Inteligencia Táctica Individual");
}

// The page's scroll area, as wide as the page; its column's sides grow past kPageMaxWidth.
class PageScroll : public QScrollArea {
public:
    // Borrows the layout, which belongs to the column widget. place(0) sets the smallest margins
    // at once, so the column has valid ones before the first resize.
    explicit PageScroll(QVBoxLayout *column) : m_column(column)
    {
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        viewport()->setAutoFillBackground(false);
        place(0);
    }

protected:
    // Watches the viewport rather than the scroll area, because a vertical scroll bar can narrow
    // the viewport. The margins change first, so the base class handles the resize with the new
    // ones.
    bool viewportEvent(QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            place(viewport()->width());
        return QScrollArea::viewportEvent(event);
    }

private:
    void place(int width)
    {
        // Splits the width beyond the limit between both sides: 1400 gives (1400 - 1040) / 2 =
        // 180, so each margin is 200. At 800 the difference is negative, max turns it into 0 and
        // the margin is 20.
        const int side = std::max(0, (width - int(kPageMaxWidth)) / 2);
        m_column->setContentsMargins(side + 20, 8, side + 20, 24);
    }

    QVBoxLayout *m_column;
};

// The war line whose clan war's key, or player war's key, is the given one.
const WarLine *lineOf(const QList<WarLine> &lines, const QString &warKey)
{
    // Returns a pointer into the given list, valid only while that list lives. A line's clan war
    // is looked at before its player war, and nullptr means that no line has the key.
    for (const WarLine &line : lines) {
        const QString key = line.clanWar ? line.clanWar->warKey : line.playerWar ? line.playerWar->warKey : QString();
        if (key == warKey)
            return &line;
    }
    return nullptr;
}

} // namespace

QString hint(bool isClan)
{
    return isClan ? L10n::tr("Matriz de Eficiência · Sankey Flow · Counters", "Efficiency Matrix · Sankey Flow · Counters",
                             "Matriz de Eficiencia · Flujo Sankey · Counters")
                  : L10n::tr("Sankey Flow · Eficiência por Exército", "Sankey Flow · Army Efficiency",
                             "Flujo Sankey · Eficiencia por Ejército");
}

QWidget *page(const HomeData &data, const ProfileEnv &env)
{
    TacticalAnalyticsSection::Config config;
    config.isClan = env.isClan;
    config.clanSummary = data.clanSummary;
    config.playerSummary = data.playerSummary;
    // Without war lines or without an opener both actions stay unset. The test for an empty list
    // also guards the call of first() below.
    if (!data.warLines.isEmpty() && env.wars.openWarDetail) {
        // The callbacks keep their own copy of the lines, so the pointer that lineOf returns stays
        // valid while open runs, even after data is gone.
        const QList<WarLine> lines = data.warLines;
        const auto open = env.wars.openWarDetail;
        config.onTagWarAttack = [lines, open] { open(lines.first()); };
        config.onOpenWar = [lines, open](const QString &warKey) {
            if (const WarLine *line = lineOf(lines, warKey))
                open(*line);
        };
    }
    auto *section = new TacticalAnalyticsSection(std::move(config));
    if (env.tab) {
        // A tagging saved from this page reloads the hub; the section follows its new summary.
        QPointer<HubProfileTabState> tab(env.tab);
        // section is the context object, so the connection ends when it is destroyed and the raw
        // pointer in the lambda cannot outlive it.
        QObject::connect(env.tab, &LiveHubTab::shownDataChanged, section, [section, tab, tag = data.tag] {
            // The tab may by now be gone, hold no data or show another clan or player. Comparing
            // tags keeps foreign summaries out of this page.
            if (!tab || !tab->shownData() || tab->shownData()->tag != tag)
                return;
            section->setSummaries(tab->shownData()->clanSummary, tab->shownData()->playerSummary);
        });
    }
    auto *column = new QWidget;
    auto *box = new QVBoxLayout(column);
    box->addWidget(section);
    box->addStretch(1);
    // The area spans the page, so that a wheel anywhere on it scrolls; the column keeps to kPageMaxWidth.
    auto *scroll = new PageScroll(box);
    // Tab stops on the cards' controls (the page scrolls to them), not on the page, which has no ring.
    scroll->setFocusPolicy(Qt::NoFocus);
    clear_scroll::setContent(scroll, column);
    auto *screen = new UsageScreen(QStringLiteral("tactical_intelligence"), scroll);
    screen->setSub(env.isClan ? QStringLiteral("clan") : QStringLiteral("player"));
    screen->setResult(QStringLiteral("ok"));
    auto *hubPage = new HubPage(pageTitle(env.isClan), screen, {}, QWIDGETSIZE_MAX);
    hubPage->setObjectName(QStringLiteral("tactical_page"));
    hubPage->setSubtitle(data.name + QStringLiteral(" · ") +
                         L10n::tr("Exército vs Base", "Army vs Base", "Ejército vs Base"));
    return hubPage;
}

// Returns either an empty list or exactly one gate.
QList<QWidget *> tiles(const HomeData &data, const ProfileEnv &env)
{
    // A clan needs its summary, a player both a summary and scouting data. The lines below read
    // the summary without a further test and rely on this check.
    const bool has = env.isClan ? data.clanSummary.has_value() : data.playerSummary.has_value() && data.scouting;
    if (!has || !env.repository)
        return {};
    StatsRepository &repository = *env.repository;
    const qsizetype wars = env.isClan ? data.clanSummary->recentWars.size() : data.playerSummary->recentWars.size();
    // The key is made of kind, tag and number of recent wars, as in "clan|tag|12". One more war
    // gives a new key; a change within a listed war does not.
    const QString key = (env.isClan ? QStringLiteral("clan|") : QStringLiteral("player|")) + data.tag +
                        QLatin1Char('|') + QString::number(wars);
    auto check = attack_order::accessCheck(env.isClan ? data.clanSummary : std::nullopt,
                                                   env.isClan ? std::nullopt : data.playerSummary, data.tag, repository);
    const bool isClan = env.isClan;
    // Captures everything by value, as the gate may call it after tiles() has returned.
    auto builder = [data, env, isClan](bool unlocked, std::function<void()> onUnlock) -> QWidget * {
        auto *tile = new ExploreTile(unlocked ? QStringLiteral("local_fire_department") : QStringLiteral("lock_outline_rounded"),
                                     [] { return pageTitle(true); }, {}, !unlocked);
        if (unlocked) {
            // The tap callback is stored in the tile it refers to, so it holds a guarded pointer
            // and does nothing once the tile is gone.
            QPointer<ExploreTile> self(tile);
            tile->setOnTap([self, data, env] {
                if (self)
                    HubPage::open(self, [data, env] { return page(data, env); });
            });
        } else {
            tile->setOnTap(std::move(onUnlock));
        }
        // Must be set before UsageSeen is created, which takes its id from objectName().
        tile->setObjectName(isClan ? QStringLiteral("clan.tactical_intelligence")
                                   : QStringLiteral("player.tactical_intelligence"));
        tile->setAccessibleDescription(hint(isClan));
        // The tile reports that it was seen under its usage id.
        return new UsageSeen(tile->objectName(), tile);
    };
    // Guarded because the gate may outlive the repository; data() then returns null.
    QPointer<StatsRepository> repo(&repository);
    auto *gate = new TacticalGate(
        key, std::move(check), std::move(builder),
        [repo](QWidget *context) {
            auto task = verified_accounts_sheet::showAttackEditRulesDialog(context, repo.data(), QStringLiteral("locked"));
        });
    return {gate};
}

} // namespace tactical_module
