/*
 * Supplies the analytics tiles of the hub's home and compare pages and the full pages they open.
 * tiles() and compareTiles() check which summaries are present and give each tile a tap action
 * holding its own copy of the data. A tap builds the page through openPage(), and the page
 * functions read those optionals mostly without checking again, so the checks on the tiles are
 * their preconditions. AnalyticsModuleScreen gives each page the same bar, width limit and usage
 * record. Pages that need team wars share one holder that hangs on the tab state.
 */
#include "ui/analytics/analytics_module.h"

#include "core/l10n.h"
#include "data/repositories/stats_repository.h"
#include "services/hub/hub_profile_source.h"
#include "services/hub/hub_profile_tab_state.h"
#include "services/hub/team_wars.h"
#include "ui/accounts/tactical_gate.h"
#include "ui/analytics/lineup_simulator_card.h"
#include "ui/analytics/ovr_sheet.h"
#include "ui/analytics/player_scouting_card.h"
#include "ui/analytics/visual_analytics_sections.h"
#include "ui/capture/card_maximize_button.h"
#include "ui/components/cards.h"
#include "ui/components/clear_scroll.h"
#include "ui/design/app_text.h"
#include "ui/design/hub.h"
#include "ui/design/scroll_bar_style.h"
#include "ui/hub/attack_order_widgets.h"
#include "ui/nav/hub_page.h"
#include "ui/widgets/text_label.h"
#include "ui/widgets/usage_screen.h"
#include "ui/widgets/usage_seen.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kBarHeight = 64;

// A profile without a name is shown by its tag, so titles and comparisons don't start with a
// blank.
QString nameOf(const HomeData &d)
{
    return d.name.isEmpty() ? d.tag : d.name;
}

QString vs(const HomeData &a, const HomeData &b)
{
    return nameOf(a) + QStringLiteral(" vs ") + nameOf(b);
}

// The OVR info button of the scouting pages' bar.
QWidget *ovrInfoButton(std::optional<ClanMemberScouting> member)
{
    // The tap action stays empty here because the handler needs the button itself as the modal's
    // context, and the button doesn't exist yet. It is connected just below.
    auto *button = new CardIconButton(QStringLiteral("info_outline"),
                                      [] { return L10n::tr("Como funciona o OVR?", "How OVR works?", "¿Cómo funciona el OVR?"); }, {});
    QPointer<CardIconButton> self(button);
    QObject::connect(button, &QAbstractButton::clicked, button, [self, member] {
        if (self)
            auto task = visual_analytics_widgets::showOvrExplanationModal(self, member);
    });
    button->setObjectName(QStringLiteral("module_ovr_info"));
    return button;
}

// The team wars of the player's clan in the hub's period, shared by every page of one tab.
class TeamWarsHolder : public QObject {
public:
    // The holder is a child of the tab state, so it lives as long as the tab and is deleted with
    // it.
    TeamWarsHolder(HubProfileTabState &state)
        : QObject(&state), wars(state.deps().source, state.deps().filters)
    {
        // This name is the key teamWarsOf() searches by, so the two strings must stay the same.
        // The class has no Q_OBJECT of its own, so its type alone would not tell it from another
        // QObject child.
        setObjectName(QStringLiteral("analytics_team_wars"));
    }
    TeamWars wars;
};

// Finds the tab's holder or creates it on first use, then asks it for the wars of the given
// summary. Pages opened later in the same tab get the same TeamWars object. Without a tab there is
// nothing to hang it on, and the result is empty.
std::optional<PlayerScoutingCard::WarsTask> teamWarsOf(HubProfileTabState *state, const std::optional<PlayerSummary> &summary)
{
    if (!state)
        return std::nullopt;
    auto *holder = state->findChild<TeamWarsHolder *>(QStringLiteral("analytics_team_wars"), Qt::FindDirectChildrenOnly);
    if (!holder)
        holder = new TeamWarsHolder(*state);
    return holder->wars.of(summary);
}

// Converts the player's recent wars one by one, keeping their order. A player without wars gives
// an empty list, not a null pointer.
PlayerScoutingCard::Attacks attacksOf(const PlayerSummary &summary)
{
    auto out = std::make_shared<QList<scouting_rules::PatternAttack>>();
    for (const RecentPlayerWar &w : summary.recentWars)
        out->append(scouting_rules::PatternAttack::fromPlayerWar(w));
    return out;
}

// Makes an unlocked tile (the false). The result is an AnalyticsModuleCard behind a QWidget
// pointer, which is what lets tiles() cast it back to reach its tile.
QWidget *card(const QString &id, std::function<QString()> title, std::function<QString()> hint, const QString &icon,
              std::function<void()> onTap)
{
    return new AnalyticsModuleCard({id, std::move(title), std::move(hint), icon, false, std::move(onTap)});
}

// Does nothing when the tile was deleted before the tap was handled, since the page needs a live
// widget as its context.
void openPage(QPointer<QWidget> from, std::function<AnalyticsModuleScreen *()> build)
{
    if (from)
        AnalyticsModuleScreen::open(from, std::move(build));
}

// Pops the page the context stands in, then selects the player in the hub.
std::function<void(const QString &)> selectPlayer(QPointer<HubProfileTabState> state, QPointer<QWidget> context)
{
    // The page and the state are guarded separately: if the page is already gone the player is
    // still selected, and if the state is gone the page is still popped.
    return [state, context](const QString &tag) {
        if (context)
            HubPage::pop(context);
        if (state)
            state->openWarMember(tag);
    };
}

// The titles are functions, not constants, so L10n::tr runs at each use. Tiles are handed the
// function, while pages store the string it gave when they were built.
QString visualPanelTitle()
{
    return L10n::tr("Painel Visual Coletivo", "Collective Visual Analytics", "Panel Visual Colectivo");
}
QString lineupTitle()
{
    return L10n::tr("Simulador de Escalação", "Lineup Simulator", "Simulador de Alineación");
}
// Used on the tiles only; the pages behind them carry playerScoutingTitle() instead.
QString rosterTitle()
{
    return L10n::tr("Scouting do Elenco", "Roster Scouting", "Scouting de la Plantilla");
}
QString playerScoutingTitle()
{
    return L10n::tr("Scouting dos Jogadores", "Player Scouting", "Scouting de Jugadores");
}
QString progressTitle()
{
    return L10n::tr("Progresso & Diagnóstico", "Progress & Diagnostics", "Progreso y Diagnóstico");
}
QString cardTitle()
{
    return L10n::tr("Card eSports & Scouting", "eSports Card & Scouting", "Carta eSports y Scouting");
}
QString warEvolution()
{
    return L10n::tr("Evolução em Guerras", "War Evolution", "Evolución en Guerras");
}
// Puts the number before the translated word, so 50 gives "50 players". The word is plural for 1
// as well.
QString playersCount(qsizetype n)
{
    return QString::number(n) + QLatin1Char(' ') + L10n::tr("jogadores", "players", "jugadores");
}

} // namespace

// --- AnalyticsModuleCard

AnalyticsModuleCard::AnalyticsModuleCard(Fields f, QWidget *parent) : QWidget(parent), m_id(f.id)
{
    // The id names the card, and the tile inside adds a suffix, as in "clan.visual_panel.tile".
    // The same id goes to the usage probe, so changing it changes what is recorded too.
    setObjectName(f.id);
    m_tile = new ExploreTile(f.icon, f.title, f.onTap, f.locked);
    m_tile->setObjectName(f.id + QStringLiteral(".tile"));
    // The accessible texts are evaluated once, here, unlike the title, which the tile gets as a
    // function. An empty title or hint function gives an empty text instead of being called, which
    // would throw.
    m_tile->setAccessibleName(f.title ? f.title() : QString());
    m_tile->setAccessibleDescription(f.hint ? f.hint() : QString());
    m_seen = new UsageSeen(f.id, m_tile);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_seen);
}

// --- AnalyticsModuleScreen

AnalyticsModuleScreen::AnalyticsModuleScreen(Fields f, QWidget *parent) : QWidget(parent), m_body(f.body), m_bare(f.bare)
{
    // The screen key is used twice: in this object name, as in "analytics_module_visual_panel",
    // and as the screen name for the usage record below.
    setObjectName(QStringLiteral("analytics_module_") + f.screen);
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *bar = new QWidget;
    bar->setFixedHeight(kBarHeight);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(8);
    // Pops the page this screen stands in, so the screen must have been opened through HubPage, as
    // open() does.
    auto *back = new CardIconButton(QStringLiteral("arrow_back_rounded"), [] { return L10n::tr("Voltar", "Back", "Volver"); },
                                    [this] { HubPage::pop(this); });
    back->setObjectName(QStringLiteral("module_back"));
    row->addWidget(back);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    // This stretch and the one after the subtitle centre the two lines as a pair in the height of
    // the bar.
    titles->addStretch(1);
    auto *title = new TextLabel([t = f.title] { return t; }, [] () -> const TextStyle & { return AppText::title(Hub::text()); });
    title->setMaxLines(1);
    title->setObjectName(QStringLiteral("module_title"));
    titles->addWidget(title);
    auto *subtitle = new TextLabel([t = f.subtitle] { return t; }, [] () -> const TextStyle & { return AppText::caption(Hub::textDim()); });
    subtitle->setMaxLines(1);
    subtitle->setObjectName(QStringLiteral("module_subtitle"));
    titles->addWidget(subtitle);
    titles->addStretch(1);
    row->addLayout(titles, 1);
    // The bar takes over the action widgets: adding them to its layout makes them its children,
    // and they are deleted with it.
    for (QWidget *a : f.actions)
        row->addWidget(a, 0, Qt::AlignVCenter);
    column->addWidget(bar);

    // The frame carries the side margins that applySide() sets, so the body is centred while the
    // bar above keeps the full width.
    m_frame = new QWidget;
    auto *frame = new QVBoxLayout(m_frame);
    frame->setSpacing(0);
    // A bare body gets all the height below the bar and no scroll area from this screen, so a body
    // that can grow taller than that has to scroll by itself.
    if (m_bare) {
        frame->addWidget(m_body);
        column->addWidget(m_frame, 1);
    } else {
        auto *content = new QWidget;
        auto *box = new QVBoxLayout(content);
        box->setContentsMargins(0, 0, 0, 0);
        box->addWidget(m_body);
        // Keeps a short body at the top at its own height; without the stretch it could be pulled
        // out to fill the view.
        box->addStretch(1);
        frame->addWidget(content);
        m_scroll = clear_scroll::area();
        AppScrollBarStyle::applyTo(*m_scroll);
        clear_scroll::setContent(m_scroll, m_frame);
        column->addWidget(m_scroll, 1);
    }
    // The page is reported as loaded with result "ok" straight away, because its main data is
    // already in hand when it is built.
    auto *usage = new UsageScreen(f.screen, page, this);
    usage->setSub(f.view);
    usage->setActive(true);
    usage->setLoading(false);
    usage->setResult(QStringLiteral("ok"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(usage);
    // Sets the first margins. It has to come after the frame and its layout exist, and
    // resizeEvent() repeats it with each new width.
    applySide();
}

// Half of what exceeds kMaxWidth goes to each side: 200 px over gives 100, and a width at or under
// the limit gives 0, never a negative margin. An odd excess is rounded down, so 201 also gives
// 100.
int AnalyticsModuleScreen::sideFor(int width)
{
    return std::max(0, (width - kMaxWidth) / 2);
}

// A scrolling page adds fixed padding to the centring margin, 20 at the sides, 8 above and 24
// below, so a side of 100 becomes 120. A bare page gets the centring margin alone.
void AnalyticsModuleScreen::applySide()
{
    const int side = sideFor(width());
    if (m_bare)
        m_frame->layout()->setContentsMargins(side, 0, side, 0);
    else
        m_frame->layout()->setContentsMargins(side + 20, 8, side + 20, 24);
}

void AnalyticsModuleScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applySide();
}

void AnalyticsModuleScreen::paintEvent(QPaintEvent *)
{
    // Fills the whole widget, including the strips beside the centred column, and reads the colour
    // at each paint.
    QPainter(this).fillRect(rect(), Hub::bg());
}

// Hands over the build function instead of a finished page. The wrapper only turns its result into
// the QWidget pointer that HubPage takes.
void AnalyticsModuleScreen::open(QWidget *context, std::function<AnalyticsModuleScreen *()> build)
{
    HubPage::open(context, [build = std::move(build)]() -> QWidget * { return build(); });
}

// --- The hub's modules

namespace analytics_module {

// Needs a clan summary, which tiles() checks before it makes the tile.
AnalyticsModuleScreen *visualPanelPage(const HomeData &data, const ProfileEnv &env)
{
    ClanVisualAnalyticsSection::Fields f;
    f.summary = *data.clanSummary;
    // The attack order gate needs the repository; without one the section keeps the default of its
    // gate field. The clan summary fills the first argument and the player's place stays empty,
    // the reverse of progressPage().
    if (env.repository)
        f.gate = attack_order_widgets::orderGate(data.clanSummary, std::nullopt, data.tag, *env.repository);
    // The first value is the screen key and the second its usage sub-view, left empty. After the
    // body come the widgets for the bar and the bare flag.
    return new AnalyticsModuleScreen({QStringLiteral("visual_panel"), std::nullopt, visualPanelTitle(),
                                      nameOf(data) + QStringLiteral(" · ") +
                                          L10n::tr("Desempenho & Consistência", "Performance & Consistency",
                                                   "Rendimiento y Consistencia"),
                                      new ClanVisualAnalyticsSection(std::move(f)), {}, false});
}

// Needs a clan summary. The three empty values leave the opponent and both names out;
// matchupPage() fills the same four places for two clans.
AnalyticsModuleScreen *lineupPage(const HomeData &data)
{
    return new AnalyticsModuleScreen({QStringLiteral("lineup_simulator"), std::nullopt, lineupTitle(),
                                      nameOf(data) + QStringLiteral(" · ") +
                                          L10n::tr("Escalação de Guerra", "War Lineup", "Alineación de Guerra"),
                                      new LineupSimulatorCard({data.clanSummary->scouting, std::nullopt, std::nullopt, std::nullopt}),
                                      {}, false});
}

// Needs a clan summary. The grid gets its own shared copy of the recent wars, so it doesn't depend
// on the data passed in. The page is bare, so the grid is given the full height.
AnalyticsModuleScreen *rosterScoutingPage(const HomeData &data, std::function<void(const QString &)> openPlayer)
{
    const ClanSummary &s = *data.clanSummary;
    auto *grid = new EsportsPlayerCardsGrid(s.scouting, std::move(openPlayer),
                                            std::make_shared<const QList<RecentClanWar>>(s.recentWars));
    return new AnalyticsModuleScreen({QStringLiteral("roster_scouting"), std::nullopt, playerScoutingTitle(),
                                      nameOf(data) + QStringLiteral(" · ") + playersCount(s.scouting.size()), grid,
                                      {ovrInfoButton(std::nullopt)}, true});
}

// Needs both the player summary and the scouting. tiles() makes no player tile unless both are
// there.
AnalyticsModuleScreen *progressPage(const HomeData &data, const ProfileEnv &env)
{
    PlayerVisualAnalyticsSection::Fields f;
    f.summary = *data.playerSummary;
    f.scouting = *data.scouting;
    f.teamWars = teamWarsOf(env.tab, data.playerSummary);
    if (env.repository)
        f.gate = attack_order_widgets::orderGate(std::nullopt, data.playerSummary, data.tag, *env.repository);
    return new AnalyticsModuleScreen({QStringLiteral("progress_diagnostics"), std::nullopt, progressTitle(),
                                      nameOf(data) + QStringLiteral(" · ") + warEvolution(),
                                      new PlayerVisualAnalyticsSection(std::move(f)), {}, false});
}

namespace {

// The player's card as the only content of a page, so it starts expanded and shows the tag. It
// needs both the player summary and the scouting; the state may be null, which only leaves out the
// team wars.
PlayerScoutingCard *aloneCard(HubProfileTabState *state, const HomeData &data)
{
    PlayerScoutingCard::Config c;
    c.member = *data.scouting;
    c.attacks = attacksOf(*data.playerSummary);
    c.teamWars = teamWarsOf(state, data.playerSummary);
    c.initiallyExpanded = true;
    c.showTag = true;
    return new PlayerScoutingCard(std::move(c));
}

} // namespace

// Passes the player's scouting on to the OVR button, so the explanation is opened for this player;
// the roster page passes none.
AnalyticsModuleScreen *esportsCardPage(const HomeData &data, const ProfileEnv &env)
{
    return new AnalyticsModuleScreen({QStringLiteral("esports_card"), std::nullopt, cardTitle(),
                                      nameOf(data) + QStringLiteral(" · ") + data.tag, aloneCard(env.tab, data),
                                      {ovrInfoButton(data.scouting)}, false});
}

// The first clan is the base and must have a summary. The second is passed on as an optional, so
// this function itself accepts a missing one.
AnalyticsModuleScreen *compareRadarPage(const HomeData &a, const HomeData &b)
{
    ClanVisualAnalyticsSection::Fields f;
    f.summary = *a.clanSummary;
    f.compareSummary = b.clanSummary;
    f.label = nameOf(a);
    f.compareLabel = nameOf(b);
    return new AnalyticsModuleScreen({QStringLiteral("compare_radar"), std::nullopt, visualPanelTitle(), vs(a, b),
                                      new ClanVisualAnalyticsSection(std::move(f)), {}, false});
}

// Reads both summaries without a check, so both clans must have one. compareTiles() makes the tile
// only in that case.
AnalyticsModuleScreen *matchupPage(const HomeData &a, const HomeData &b)
{
    return new AnalyticsModuleScreen({QStringLiteral("matchup_simulator"), std::nullopt, lineupTitle(), vs(a, b),
                                      new LineupSimulatorCard({a.clanSummary->scouting, b.clanSummary->scouting, nameOf(a), nameOf(b)}),
                                      {}, false});
}

// Lists the members of the first clan only. Without a clan summary it shows an empty grid and a
// count of 0. The wars are an empty list, not a null pointer.
AnalyticsModuleScreen *compareScoutingPage(const HomeData &a, std::function<void(const QString &)> openPlayer)
{
    const QList<ClanMemberScouting> members = a.clanSummary ? a.clanSummary->scouting : QList<ClanMemberScouting>();
    auto *grid = new EsportsPlayerCardsGrid(members, std::move(openPlayer), std::make_shared<const QList<RecentClanWar>>());
    return new AnalyticsModuleScreen({QStringLiteral("compare_scouting"), std::nullopt, playerScoutingTitle(),
                                      nameOf(a) + QStringLiteral(" · ") + playersCount(members.size()), grid, {}, true});
}

// Scouting and team wars come from the first player; the second adds only a summary, which may be
// missing. The state is a reference, so the caller has to check that it still exists.
AnalyticsModuleScreen *compareProgressPage(HubProfileTabState &state, const HomeData &a, const HomeData &b)
{
    PlayerVisualAnalyticsSection::Fields f;
    f.summary = *a.playerSummary;
    f.scouting = *a.scouting;
    f.teamWars = teamWarsOf(&state, a.playerSummary);
    f.compareSummary = b.playerSummary;
    return new AnalyticsModuleScreen({QStringLiteral("compare_progress"), std::nullopt, progressTitle(),
                                      nameOf(a) + QStringLiteral(" · ") + warEvolution(),
                                      new PlayerVisualAnalyticsSection(std::move(f)), {}, false});
}

// Shows the first player's card only, although the tile that opens it names both ratings. The
// first player needs a summary and scouting.
AnalyticsModuleScreen *compareCardPage(HubProfileTabState &state, const HomeData &a)
{
    return new AnalyticsModuleScreen({QStringLiteral("compare_card"), std::nullopt, cardTitle(),
                                      nameOf(a) + QStringLiteral(" · ") + a.tag, aloneCard(&state, a), {}, false});
}

// Returns three tiles for a clan or two for a player, in display order. If the needed summary or
// scouting is missing the list is empty, so no tile can open a page without its data.
QList<QWidget *> tiles(const HomeData &data, const ProfileEnv &env)
{
    QList<QWidget *> out;
    // Each tile opens its page over the tile's own window.
    const auto hold = [](QWidget *tile) { return QPointer<QWidget>(tile); };
    if (env.isClan) {
        if (!data.clanSummary)
            return out;
        // The tap action is left empty and set further down, because it needs a guarded pointer to
        // the tile that is only being created here.
        auto *panel = card(QStringLiteral("clan.visual_panel"), [] { return visualPanelTitle(); },
                           [] { return L10n::tr("Radar Competitivo · Teto vs Piso · Estrelas · Ordem de Ataque",
                                                "Competitive Radar · Ceiling vs Floor · Stars · Attack Order",
                                                "Radar Competitivo · Techo vs Piso · Estrellas · Orden de Ataque"); },
                           QStringLiteral("insights"), {});
        auto *lineup = card(QStringLiteral("clan.lineup_simulator"), [] { return lineupTitle(); },
                            [] { return L10n::tr("Projeção de Win Rate · Lineup de 5v5 a 50v50", "Win Rate projection · Lineup 5v5 to 50v50",
                                                 "Proyección de Win Rate · Alineación de 5v5 a 50v50"); },
                            QStringLiteral("military_tech"), {});
        auto *roster = card(QStringLiteral("clan.roster_scouting"), [] { return rosterTitle(); },
                            [] { return L10n::tr("Cards eSports · Notas OVR (1-99)", "eSports Cards · OVR Ratings (1-99)",
                                                 "Cartas eSports · Notas OVR (1-99)"); },
                            QStringLiteral("groups"), {});
        const QPointer<QWidget> p = hold(panel), l = hold(lineup), r = hold(roster);
        QPointer<HubProfileTabState> state(env.tab);
        // The cast holds because card() creates nothing but AnalyticsModuleCard. The action copies
        // the data, so the page shows the profile as it was when the tile was made, even if the
        // hub has loaded a newer one since.
        static_cast<AnalyticsModuleCard *>(panel)->tile()->setOnTap(
            [p, data, env] { openPage(p, [data, env] { return visualPanelPage(data, env); }); });
        static_cast<AnalyticsModuleCard *>(lineup)->tile()->setOnTap([l, data] { openPage(l, [data] { return lineupPage(data); }); });
        static_cast<AnalyticsModuleCard *>(roster)->tile()->setOnTap([r, data, state] {
            openPage(r, [data, state] {
                // The grid's callback has to pop the page, but the page is built after the
                // callback. The shared pointer closes that gap: it is empty at first, is filled
                // once the page exists, and is read only when a player is tapped. Being a guarded
                // pointer, it turns null if the page is deleted.
                auto holder = std::make_shared<QPointer<QWidget>>();
                AnalyticsModuleScreen *page = rosterScoutingPage(data, [state, holder](const QString &tag) {
                    selectPlayer(state, *holder)(tag);
                });
                *holder = page;
                return page;
            });
        });
        out << panel << lineup << roster;
        return out;
    }
    if (!data.playerSummary || !data.scouting)
        return out;
    auto *progress = card(QStringLiteral("player.progress_diagnostics"), [] { return progressTitle(); },
                          [] { return L10n::tr("Dispersão Tempo vs Dano · Evolução · Ordem de Ataque",
                                               "Time vs Destruction Scatter · Attack Order",
                                               "Dispersión Tiempo vs Daño · Evolución · Orden de Ataque"); },
                          QStringLiteral("trending_up"), {});
    // The rating is read once, here, and captured by the hint, while the words around it are
    // translated at each call.
    const QString ovr = QString::number(data.scouting->ovrScore());
    auto *esports = card(QStringLiteral("player.esports_card"), [] { return cardTitle(); },
                         [ovr] { return L10n::tr("Nota OVR " + ovr + " · Triplos e Falhas", "OVR " + ovr + " · Triples & Fails",
                                                 "Nota OVR " + ovr + " · Triples y Fallos"); },
                         QStringLiteral("sports_esports"), {});
    const QPointer<QWidget> pg = hold(progress), es = hold(esports);
    static_cast<AnalyticsModuleCard *>(progress)->tile()->setOnTap(
        [pg, data, env] { openPage(pg, [data, env] { return progressPage(data, env); }); });
    static_cast<AnalyticsModuleCard *>(esports)->tile()->setOnTap(
        [es, data, env] { openPage(es, [data, env] { return esportsCardPage(data, env); }); });
    out << progress << esports;
    return out;
}

// Builds the tiles that set the main profile against the compared one. The main profile decides
// the kind: with a clan summary it gets the clan tiles, otherwise the player tiles, or none if its
// summary or scouting is missing. The compared profile may lack data, and each tile deals with
// that in its own way.
QList<QWidget *> compareTiles(HubProfileTabState &state, const HomeData &main, const HomeData &compared)
{
    QList<QWidget *> out;
    // The tap actions can run long after this call, so they hold a guarded pointer and not the
    // reference.
    QPointer<HubProfileTabState> guard(&state);
    if (main.clanSummary) {
        auto *radar = new AnalyticsModuleCard(
            {QStringLiteral("compare.radar"),
             [] { return L10n::tr("Radar Competitivo & Desempenho", "Competitive Radar & Performance", "Radar Competitivo y Rendimiento"); },
             [t = vs(main, compared)] { return t + QStringLiteral(" · ") +
                                               L10n::tr("Comparativo de Consistência e Métricas", "Consistency & Metrics",
                                                        "Comparativa de Consistencia y Métricas"); },
             QStringLiteral("insights"), false, {}});
        const QPointer<QWidget> rp(radar);
        // The radar tile is there even when the compared clan has no summary, but a tap then opens
        // nothing.
        radar->tile()->setOnTap([rp, main, compared] {
            if (compared.clanSummary)
                openPage(rp, [main, compared] { return compareRadarPage(main, compared); });
        });
        out << radar;
        // The matchup page reads both summaries, so its tile is left out when the compared clan
        // has none.
        if (compared.clanSummary) {
            auto *matchup = new AnalyticsModuleCard(
                {QStringLiteral("compare.matchup_simulator"),
                 [] { return L10n::tr("Simulador de Confronto Direto", "Lineup Matchup Simulator", "Simulador de Enfrentamiento Directo"); },
                 [t = vs(main, compared)] { return t + QStringLiteral(" · ") +
                                                   L10n::tr("Projeção e Simulação de Guerra", "War Projection & Simulation",
                                                            "Proyección y Simulación de Guerra"); },
                 QStringLiteral("military_tech"), false, {}});
            const QPointer<QWidget> mp(matchup);
            matchup->tile()->setOnTap([mp, main, compared] { openPage(mp, [main, compared] { return matchupPage(main, compared); }); });
            out << matchup;
        }
        // A compared clan without a summary counts as 0, so the hint can read "48 vs 0 mapped
        // players".
        const QString a = QString::number(main.clanSummary->scouting.size());
        const QString b = QString::number(compared.clanSummary ? compared.clanSummary->scouting.size() : 0);
        auto *scouting = new AnalyticsModuleCard(
            {QStringLiteral("compare.scouting"), [] { return rosterTitle(); },
             [a, b] { return a + QStringLiteral(" vs ") + b + QLatin1Char(' ') +
                             L10n::tr("jogadores mapeados", "mapped players", "jugadores mapeados"); },
             QStringLiteral("groups"), false, {}});
        const QPointer<QWidget> sp(scouting);
        scouting->tile()->setOnTap([sp, main, guard] {
            // The same late-filled pointer as on the roster page: the callback is made first and
            // learns its page afterwards.
            openPage(sp, [main, guard] {
                auto holder = std::make_shared<QPointer<QWidget>>();
                AnalyticsModuleScreen *page = compareScoutingPage(main, [guard, holder](const QString &tag) {
                    selectPlayer(guard, *holder)(tag);
                });
                *holder = page;
                return page;
            });
        });
        out << scouting;
        return out;
    }
    if (!main.playerSummary || !main.scouting)
        return out;
    auto *progress = new AnalyticsModuleCard(
        {QStringLiteral("compare.progress"),
         [] { return L10n::tr("Progresso & Diagnóstico Individual", "Individual Progress & Diagnostics", "Progreso y Diagnóstico Individual"); },
         [t = vs(main, compared)] { return t + QStringLiteral(" · ") + warEvolution(); }, QStringLiteral("trending_up"), false, {}});
    const QPointer<QWidget> pp(progress);
    // The state is checked at the tap and again in the build function, because
    // compareProgressPage() takes it by reference and HubPage decides when to run the build. If
    // the state is gone by then, the build returns a null page.
    progress->tile()->setOnTap([pp, guard, main, compared] {
        if (guard)
            openPage(pp, [guard, main, compared]() -> AnalyticsModuleScreen * {
                return guard ? compareProgressPage(*guard, main, compared) : nullptr;
            });
    });
    const QString oa = QString::number(main.scouting->ovrScore());
    // A compared player without scouting gets a dash in place of a number, as in "OVR 87 (A) vs
    // OVR - (B)". The main player's scouting was checked above.
    const QString ob = compared.scouting ? QString::number(compared.scouting->ovrScore()) : QStringLiteral("-");
    auto *cardTile = new AnalyticsModuleCard(
        {QStringLiteral("compare.card"), [] { return cardTitle(); },
         [oa, ob, na = nameOf(main), nb = nameOf(compared)] {
             return QStringLiteral("OVR ") + oa + QStringLiteral(" (") + na + QStringLiteral(") vs OVR ") + ob + QStringLiteral(" (") +
                    nb + QLatin1Char(')');
         },
         QStringLiteral("sports_esports"), false, {}});
    const QPointer<QWidget> cp(cardTile);
    // Guarded twice like the progress tile. Only the main player is captured, since the card page
    // doesn't use the compared one.
    cardTile->tile()->setOnTap([cp, guard, main] {
        if (guard)
            openPage(cp, [guard, main]() -> AnalyticsModuleScreen * { return guard ? compareCardPage(*guard, main) : nullptr; });
    });
    out << progress << cardTile;
    return out;
}

} // namespace analytics_module
