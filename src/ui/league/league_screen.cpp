/*
 * Builds the league page from a LeagueScreenState and keeps its views in step with that state. The
 * state's changed signal leads to rebuild(), which either updates the present views in place or
 * makes a new header and body; taps are handed back to the state. The same header, summary and
 * dashboard go into one of two arrangements: a folding band over a sheet, or, in a short landscape
 * window with a league loaded, a page with a section rail. Standings are built with the dashboard,
 * while Rounds and Players start as empty slots that staged steps fill afterwards. Replaced views
 * are hidden at once and deleted later, and the members must point at the new ones by then.
 */
#include "ui/league/league_screen.h"

#include "core/l10n.h"
#include "data/league/cwl_analyzer.h"
#include "state/saved_tags_state.h"
#include "services/links/share_service.h"
#include "ui/accounts/favorite_button.h"
#include "ui/band/band_fold.h"
#include "ui/band/band_scaffold.h"
#include "ui/band/band_scroll_area.h"
#include "ui/band/band_sheet.h"
#include "ui/band/section_rail.h"
#include "ui/band/section_spy.h"
#include "ui/band/sheet_grip.h"
#include "ui/band/tarvok_refresh.h"
#include "ui/components/identity_marks.h"
#include "ui/design/hub.h"
#include "ui/design/icons.h"
#include "ui/design/text_style.h"
#include "ui/design/ui_events.h"
#include "data/repositories/stats_repository.h"
#include "ui/league/league_parts.h"
#include "ui/league/league_picker.h"
#include "ui/league/league_player_sheet.h"
#include "ui/league/league_players.h"
#include "ui/league/league_rounds.h"
#include "ui/league/league_standings.h"
#include "ui/league/league_texts.h"
#include "ui/league/league_views.h"
#include "ui/nav/hub_page.h"
#include "ui/nav/overlay_host.h"
#include "ui/nav/snack_bar.h"
#include "ui/widgets/scroll_note.h"
#include "ui/widgets/staged_parts.h"
#include "ui/widgets/usage_screen.h"
#include "ui/widgets/velloran_loader.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <QSet>

#include <algorithm>
#include <cmath>

namespace clan_war_league_screen {

namespace {

// Shared by the folding band and by both bands of the rail page, so the header keeps its insets
// when the arrangement changes.
const QMargins kLeagueBandPadding(16, 8, 16, 16);

QString leagueScreenTitle()
{
    // The three texts are in Portuguese, English and Spanish order, as in the other L10n::tr calls
    // here.
    return L10n::tr("Liga de Guerras de Clãs", "Clan War League", "Liga de Guerras de Clanes");
}

// A round icon button of the header, in Hub::onBand.
PaintedTap *bandButton(const QString &icon, const QString &tooltip, std::function<void()> onTap, const QString &name)
{
    // The icon's 24 px square reaches 12 px either side of the centre. Hub::onBand() is read at
    // each paint, so the colour is not fixed at building.
    auto *b = new PaintedTap(QSize(40, 40), [icon](QPainter &p, const QRectF &r) {
        icons::paint(p, QRectF(r.center().x() - 12, r.center().y() - 12, 24, 24), icon, Hub::onBand(), 24);
    }, std::move(onTap), name, 20);
    b->setFixedWidth(40);
    b->setToolTip(tooltip);
    // The button shows no text, so the tooltip also serves as its name for screen readers.
    b->setAccessibleName(tooltip);
    return b;
}

// The width bucket of the dashboard: each breakpoint crossed builds it again.
int bucketOf(int w)
{
    // Counts the breakpoints the width has reached, giving 0 to 4 whatever their order in the
    // list. Two widths in the same bucket therefore give the same answer to each of these four
    // tests. A width equal to a breakpoint counts as having reached it.
    int b = 0;
    for (int from : {ClanWarLeagueScreen::kWideStandingsFrom, ClanWarLeagueScreen::kWidePlayersFrom,
                     ClanWarLeagueScreen::kSideBySideFrom, ClanWarLeagueScreen::kWideMarginsFrom}) {
        if (w >= from)
            ++b;
    }
    return b;
}

// Adds the widget's Tab stops and those under it, children in the order of the layouts that place
// them (those of no layout after, in the order they were added); hidden views are left out.
void collectTabStops(QWidget *w, QList<QWidget *> &out)
{
    // A widget that has not been shown yet also reports isHidden(). The second attribute tells one
    // hidden on purpose from one still waiting for its parent, so fresh views keep their stops.
    // Returning here drops everything under the hidden widget too.
    if (w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide))
        return;
    // A widget with a focus proxy passes its focus on, so it is no stop of its own. The widget is
    // added before its children are visited, which puts a parent ahead of what it contains.
    if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && !w->focusProxy())
        out.append(w);
    // The list keeps the order and the set keeps a widget from being listed twice, once through
    // its layout and again as a plain child.
    QList<QWidget *> ordered;
    QSet<QWidget *> placed;
    // Flattens nested layouts into one sequence, because the widgets of an inner layout are still
    // children of w. It is a std::function so that it can call itself. Spacers hold neither a
    // widget nor a layout and are passed over.
    std::function<void(QLayout *)> walk = [&](QLayout *layout) {
        for (int i = 0; i < layout->count(); ++i) {
            QLayoutItem *item = layout->itemAt(i);
            if (QWidget *c = item->widget()) {
                if (!placed.contains(c)) {
                    placed.insert(c);
                    ordered.append(c);
                }
            } else if (QLayout *inner = item->layout()) {
                walk(inner);
            }
        }
    };
    if (QLayout *layout = w->layout())
        walk(layout);
    // Picks up children that no layout places, such as the viewport that a QAbstractScrollArea
    // positions itself; without this pass a scroll area's contents would have no stops. Layouts
    // and other plain objects fail the cast, and separate windows are left out because they have
    // their own focus chain.
    for (QObject *o : w->children()) {
        auto *c = qobject_cast<QWidget *>(o);
        if (c && !c->isWindow() && !placed.contains(c))
            ordered.append(c);
    }
    for (QWidget *c : ordered)
        collectTabStops(c, out);
}

// The Tab stops of the page as its layouts place them: a view built again (another round's panel)
// takes the place of the one it replaces instead of the end of the focus chain.
QList<QWidget *> tabStopsInLayoutOrder(QWidget *root)
{
    QList<QWidget *> out;
    collectTabStops(root, out);
    return out;
}

// Holds the one callback shared by all screens, created at first use. It is empty until
// setLeagueOnlyNotice() fills it, so it has to be tested before it is called.
std::function<void(QWidget *)> &leagueOnlyNotice()
{
    static std::function<void(QWidget *)> show;
    return show;
}

} // namespace

// Replaces the callback for screens already open as well, since it is looked up when the signal
// arrives. An empty function turns the notice off.
void ClanWarLeagueScreen::setLeagueOnlyNotice(std::function<void(QWidget *context)> show)
{
    leagueOnlyNotice() = std::move(show);
}

// Creates the lasting frame first: state, fold, empty holders, scaffold, refresh and spy. The
// holders' layouts are kept so that rebuildViews() can fill them again and again. Signals are
// connected before start(), because start() may emit them straight away.
ClanWarLeagueScreen::ClanWarLeagueScreen(const QString &clanTag, const QString &clanName, StatsRepository &repository,
                                         SavedTagsState *saved, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("league-screen"));
    m_state = new LeagueScreenState(clanTag, clanName, repository, saved, this);
    band_fold::Options options;
    options.durationMs = 650;
    options.followFinger = true;
    options.travel = 280;
    m_fold = new BandFold(m_state, options);

    // The holders and the scaffold last as long as the page; only the header and body placed
    // inside them are exchanged.
    m_bandHolder = new QWidget;
    m_bandLayout = column(m_bandHolder, 0);
    m_sheetHolder = new QWidget;
    m_sheetLayout = column(m_sheetHolder, 0);
    m_scaffold = new BandScaffold(m_fold, m_bandHolder, kLeagueBandPadding, m_sheetHolder);
    // The callbacks below may run after the page has gone, so each goes through this guarded
    // pointer and does nothing once it is null.
    const QPointer<ClanWarLeagueScreen> self(this);
    auto *refresh = new TarvokRefresh(
        [self]() -> QCoro::Task<void> {
            if (self)
                co_await self->m_state->refresh();
        },
        m_scaffold, 0,
        [self](const ScrollNote &note) {
            // The fold value is 0 when open, and the margin lets a value pass that has not settled
            // exactly there: 0.004 gives true, 0.02 gives false.
            Q_UNUSED(note);
            // Only while the band is fully open.
            return self && self->m_fold->value() < 0.01;
        });
    m_bandPage = refresh;
    auto *pages = new QWidget;
    // Takes both arrangements' pages; setRailMode() hides one and shows the other.
    m_pagesLayout = column(pages, 0);
    m_pagesLayout->addWidget(refresh);
    // The spy is made once, while a rail is made each time the rail page is built. Reading m_rail
    // at the moment of the call sends the active section to the present rail, or nowhere when
    // there is none.
    m_spy = new SectionSpy(
        [self](int index) {
            if (self && self->m_rail)
                self->m_rail->setActive(index);
        },
        this);
    m_usage = new UsageScreen(QStringLiteral("cwl"), pages);
    m_usage->setActive(true);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(m_usage);

    connect(m_state, &LeagueScreenState::changed, this, &ClanWarLeagueScreen::rebuild);
    // Texts and their measures are taken at building: a new language or text size builds it all again.
    const auto rebuildAll = [this] {
        // Makes keepsArrangement() answer false, so rebuild() creates new views instead of
        // comparing keys and keeping widgets that hold old texts and measures. buildBody() sets
        // the flag again.
        m_builtData = false;
        rebuild();
    };
    connect(&UiEvents::instance(), &UiEvents::languageChanged, this, rebuildAll);
    connect(&UiEvents::instance(), &UiEvents::textScaleChanged, this, rebuildAll);
    connect(m_state, &LeagueScreenState::revealRequested, this, &ClanWarLeagueScreen::reveal);
    connect(m_state, &LeagueScreenState::notice, this, [this](const QString &text, int ms) {
        // Without an overlay host around the page the notice is dropped.
        if (OverlayHost *host = OverlayHost::of(this))
            host->showSnack(new SnackBar(text, ms));
    });
    connect(m_state, &LeagueScreenState::privateLogLeagueOnly, this, [this] {
        if (leagueOnlyNotice())
            leagueOnlyNotice()(this);
    });
    // start() reports its first changes at once: the page is built once after them.
    m_starting = true;
    m_state->start();
    m_starting = false;
    rebuild();
}

ClanWarLeagueScreen::~ClanWarLeagueScreen()
{
    // This body runs before QWidget's destructor deletes the child widgets, so the fold is
    // disposed of while the scaffold that was given it still exists.
    m_fold->dispose();
}

void ClanWarLeagueScreen::open(QWidget *context, const QString &clanTag, const QString &clanName,
                               StatsRepository &repository, SavedTagsState *saved)
{
    // A capture of the reference by value would copy the repository, so its address is captured.
    // The repository must outlive the page, which goes on using it.
    StatsRepository *repo = &repository;
    HubPage::open(context, [clanTag, clanName, repo, saved] {
        return new ClanWarLeagueScreen(clanTag, clanName, *repo, saved);
    });
}

// Joins the league's name, left out when unknown, and the round line. The round line is worked out
// from the current time, so the result, and headerKey() with it, can change while the league data
// stays the same.
QString ClanWarLeagueScreen::subtitle() const
{
    const auto &data = m_state->data();
    if (!data)
        return leagueScreenTitle();
    QStringList parts;
    if (const auto name = m_state->leagueName())
        parts << *name;
    parts << cwlRoundLine(*data, m_state->tag(), QDateTime::currentDateTime());
    return parts.join(QStringLiteral(" · "));
}

SectionRail *ClanWarLeagueScreen::rail() const
{
    return m_rail;
}

// Gives the scroll area of the arrangement in use. It can be null, so callers test it before use.
BandScrollArea *ClanWarLeagueScreen::list() const
{
    if (m_railMode)
        return m_railList;
    return m_scaffold ? m_scaffold->list() : nullptr;
}

// Breakpoints are measured against the list's viewport and not the window, so the space taken by
// the rail does not count. The page's own width stands in while there is no list.
int ClanWarLeagueScreen::dashboardWidth() const
{
    BandScrollArea *area = list();
    return area ? area->viewport()->width() : width();
}

// Without a loaded league the answer is no in any window, so the loader and the messages appear on
// the band page.
bool ClanWarLeagueScreen::wantsRail() const
{
    return m_state->data().has_value() && m_fold->shortLandscape();
}

bool ClanWarLeagueScreen::sized() const
{
    // A page not yet in its window nor given a size has Qt's default 640 × 480, a short landscape
    // window: the rail page would be built for nothing.
    return parentWidget() || testAttribute(Qt::WA_Resized);
}

// Only finds out whether the arrangement still fits and leaves the work to rebuild(). The bucket
// matters only with a league loaded, since the other bodies do not depend on the width.
void ClanWarLeagueScreen::checkArrangement()
{
    // Comes before wantsRail(), which asks the fold about the window's shape and needs the answer
    // for the present size.
    if (sized())
        m_fold->sync(this);
    // Deferred to the next turn of the event loop because the callers are resize and show events,
    // where views should not be exchanged in the middle of a layout. If several resizes queue
    // several calls, the later ones find a fitting arrangement and merely update it.
    if (wantsRail() != m_railMode || (m_state->data() && bucketOf(dashboardWidth()) != m_builtBucket))
        QTimer::singleShot(0, this, [self = QPointer<ClanWarLeagueScreen>(this)] {
            if (self)
                self->rebuild();
        });
}

void ClanWarLeagueScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    checkArrangement();
}

void ClanWarLeagueScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    checkArrangement();
    syncTabOrder();
}

// Switches between the two pages and drops the old header and body. With m_band and m_body null,
// keepsArrangement() answers false and rebuildViews() fills the new page from scratch. The same
// mode again changes nothing.
void ClanWarLeagueScreen::setRailMode(bool rail)
{
    if (rail == m_railMode)
        return;
    m_railMode = rail;
    // Views of the old arrangement leave at once and are deleted later.
    for (QPointer<QWidget> *old : {&m_band, &m_body}) {
        if (*old) {
            (*old)->hide();
            (*old)->deleteLater();
            *old = nullptr;
        }
    }
    // The band page is merely hidden and comes back later, while the rail page is built anew at
    // each switch and discarded on leaving.
    if (rail) {
        m_bandPage->hide();
        m_railPage = buildRailPage();
        m_pagesLayout->addWidget(m_railPage);
        m_railPage->show();
    } else {
        if (m_railPage) {
            m_railPage->hide();
            m_railPage->deleteLater();
        }
        m_bandPage->show();
    }
}

// Builds the frame of the rail page: the rail on the left, and on the right a header above a
// scrolling list. The header, summary and body hosts stay empty here and rebuildViews() fills them
// through the layouts kept in members. The sections must be in the order of sectionKeys(), because
// the rail and the spy share their indexes.
QWidget *ClanWarLeagueScreen::buildRailPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("league-rail-page"));
    QBoxLayout *r = row(page, 0);
    QList<RailSection> sections;
    const auto entry = [](std::function<QString()> label, const QString &icon) {
        RailSection s;
        s.label = std::move(label);
        s.icon = icon;
        return s;
    };
    sections << entry([] { return L10n::tr("Resumo", "Summary", "Resumen"); }, QStringLiteral("insights_rounded"));
    sections << entry([] { return L10n::tr("Classificação", "Standings", "Clasificación"); },
                      QStringLiteral("leaderboard_rounded"));
    RailSection rounds = entry([] { return L10n::tr("Rodadas", "Rounds", "Rondas"); }, QString());
    // This section has an empty icon name and draws its own icon: a 22 px square, 11 px either
    // side of the box's centre.
    rounds.paintIcon = [](QPainter &p, const QRectF &box, const QColor &color) {
        const QRectF icon(box.center().x() - 11, box.center().y() - 11, 22, 22);
        CrossedSwordsIcon::paint(p, icon, color);
    };
    sections << rounds;
    sections << entry([] { return L10n::tr("Jogadores", "Players", "Jugadores"); }, QStringLiteral("groups_rounded"));
    const QPointer<SectionSpy> spy(m_spy);
    // A new rail starts at the section the spy already holds active, so rebuilding the page does
    // not send the mark back to the first entry.
    m_rail = new SectionRail(sections, m_spy->active(), [spy](int index) {
        if (spy)
            spy->jumpTo(index);
    });
    m_rail->setObjectName(QStringLiteral("league-rail"));
    r->addWidget(m_rail);

    auto *right = new QWidget;
    QVBoxLayout *rl = column(right, 0);
    // The header sits above the scroll area and not inside it, so it stays in view while the
    // summary and the sections scroll.
    auto *headerHost = new QWidget;
    m_railHeaderLayout = column(headerHost, 0);
    rl->addWidget(new IdentityBand(headerHost, kLeagueBandPadding));

    // The list: the summary block (the summary on the band, then the sheet's grip) and the body.
    auto *content = new QWidget;
    QVBoxLayout *c = column(content, 0);
    auto *heroHost = new QWidget;
    m_railHeroLayout = column(heroHost, 0);
    auto *heroBand = new IdentityBand(heroHost, kLeagueBandPadding);
    heroBand->setObjectName(QStringLiteral("league-rail-summary"));
    m_railHero = heroBand;
    c->addWidget(heroBand);
    c->addWidget(new BandSheet(new SheetGrip, false));
    auto *bodyHost = new QWidget;
    m_railBodyLayout = column(bodyHost, 0);
    c->addWidget(bodyHost);
    // Takes up the spare height, keeping a short body at the top instead of stretching it.
    c->addStretch(1);
    m_railList = new BandScrollArea;
    m_railList->setObjectName(QStringLiteral("league-rail-list"));
    m_railList->setContent(content);
    // Passes the list's scroll notes to the spy, which follows the section in view. The hook
    // answers false once the spy is gone.
    auto *hook = new ScrollNoteHook(m_railList, [spy](const ScrollNote &note) { return spy && spy->onScroll(note); });
    const QPointer<ClanWarLeagueScreen> self(this);
    auto *refresh = new TarvokRefresh(
        [self]() -> QCoro::Task<void> {
            if (self)
                co_await self->m_state->refresh();
        },
        hook);
    rl->addWidget(new BandSheet(refresh, true), 1);
    r->addWidget(right, 1);
    return page;
}

void ClanWarLeagueScreen::rebuild()
{
    if (m_starting)
        return;
    rebuildViews();
    // Needed after an update in place too, since replace() may have put new controls into the
    // page.
    syncTabOrder();
}

// Links the stops in pairs: for A, B and C it sets A to B, then B to C. The pairs must go from
// first to last for the chain to come out in that order. With no stop or a single one there is
// nothing to link.
void ClanWarLeagueScreen::syncTabOrder()
{
    const QList<QWidget *> stops = tabStopsInLayoutOrder(this);
    for (qsizetype i = 0; i + 1 < stops.size(); ++i)
        QWidget::setTabOrder(stops[i], stops[i + 1]);
}

void ClanWarLeagueScreen::rebuildViews()
{
    const bool hasData = m_state->data().has_value();
    m_fold->setEnabled(hasData);
    // Passed on before the early return below, so the loading state and result stay current even
    // on a page that has no size yet.
    m_usage->setLoading(m_state->usageLoading());
    m_usage->setResult(m_state->usageResult());
    // The league's arrangement follows the page's width: until a layout or resize() gave the page
    // its size, what would be built now is built again once it has it (checkArrangement).
    if (hasData && !testAttribute(Qt::WA_Resized))
        return;
    if (sized())
        m_fold->sync(this);
    // Must come before the next test: a change of mode clears m_band and m_body, and that is what
    // makes keepsArrangement() ask for new views.
    setRailMode(wantsRail());
    if (keepsArrangement()) {
        updateInPlace();
        return;
    }
    // The old views leave at once and are deleted later: a tap on one of them may be running.
    if (m_band) {
        m_band->hide();
        m_band->deleteLater();
    }
    m_band = buildHeader();
    (m_railMode ? m_railHeaderLayout : m_bandLayout)->addWidget(m_band);
    // Shown now rather than on the layout's next turn, so no frame goes without them.
    m_band->show();
    if (m_body) {
        m_body->hide();
        m_body->deleteLater();
    }
    m_body = buildBody();
    (m_railMode ? m_railBodyLayout : m_sheetLayout)->addWidget(m_body);
    m_body->show();
    if (m_railMode) {
        // The summary always open, under the Summary key; the spy reads the four sections.
        while (QLayoutItem *item = m_railHeroLayout->takeAt(0)) {
            if (QWidget *w = item->widget()) {
                w->hide();
                w->deleteLater();
            }
            delete item;
        }
        m_hero = buildHero(false);
        if (m_hero) {
            m_railHeroLayout->addWidget(m_hero);
            m_hero->show();
        }
        // The spy must be given the new widgets, as the ones it was watching are about to be
        // deleted.
        m_spy->setKeys(sectionKeys());
    } else {
        m_scaffold->sync();
    }
    // The band opens with the first league shown; its measures while empty do not count.
    if (hasData && !m_shownData) {
        // Set once, so later rebuilds leave the band as the user has folded it.
        m_shownData = true;
        m_fold->foldTo(false);
    }
}

// True only when everything updateInPlace() relies on exists: a league, a body built for one, the
// header row, and for Rounds and Players either the section or its slot. The width must also be in
// the bucket the dashboard was built for.
bool ClanWarLeagueScreen::keepsArrangement() const
{
    return m_state->data() && m_band && m_body && m_bodyLayout && m_headerRow && m_builtData && m_standings &&
           (m_rounds || m_roundsSlot) && (m_players || m_playersSlot) && bucketOf(dashboardWidth()) == m_builtBucket;
}

// Puts the fresh view in the layout place of the old one, so its neighbours stay untouched. The
// caller still has to point its own member at the fresh view.
void ClanWarLeagueScreen::replace(QWidget *old, QWidget *fresh)
{
    QWidget *parent = old->parentWidget();
    QLayout *layout = parent ? parent->layout() : nullptr;
    // The keyboard stays on the same control of the fresh view (a chosen round's node).
    QWidget *focused = QApplication::focusWidget();
    // Read before the exchange, because hiding the old view would move the focus away. A control
    // without an object name cannot be matched and gives an empty string.
    const QString focusedName = focused && old->isAncestorOf(focused) ? focused->objectName() : QString();
    if (layout) {
        // replaceWidget() returns the old widget's layout item, which now belongs to the caller;
        // deleting it does not delete the widget.
        delete layout->replaceWidget(old, fresh);
        fresh->show();
    }
    if (!focusedName.isEmpty()) {
        // With the focus on "round-3", for instance, it goes to the "round-3" of the new panel.
        // isVisibleTo() asks whether the twin is hidden within the fresh view, which also works
        // while the page itself is not on screen.
        if (auto *twin = fresh->findChild<QWidget *>(focusedName); twin && twin->isVisibleTo(fresh))
            twin->setFocus(Qt::OtherFocusReason);
    }
    old->hide();
    old->deleteLater();
}

// Compares each view with the state and exchanges only those that cannot take the change.
// keepsArrangement() must have answered true just before, as the league is dereferenced without a
// test.
void ClanWarLeagueScreen::updateInPlace()
{
    const CwlData &data = *m_state->data();
    const QString tag = m_state->tag();
    // Set when a view is added, removed or exchanged below the header row, because section
    // positions or the band's measures may then have shifted.
    bool moved = false;
    // The warning strip over the dashboard while the last refresh failed.
    if (m_state->error() && !m_stale) {
        m_stale = buildStale();
        m_bodyLayout->insertWidget(0, m_stale);
        m_stale->show();
        moved = true;
    } else if (!m_state->error() && m_stale) {
        m_stale->hide();
        m_stale->deleteLater();
        m_stale = nullptr;
        moved = true;
    }
    // buildHeaderRow() stores the new key itself, so the next comparison is with the row on
    // screen.
    if (headerKey() != m_headerKey) {
        QWidget *row = buildHeaderRow();
        replace(m_headerRow, row);
        m_headerRow = row;
    }
    const QList<CwlStanding> &standings = m_state->standings();
    if (heroKey(standings) != m_heroKey) {
        if (QWidget *hero = buildHero(!m_railMode)) {
            if (m_hero)
                replace(m_hero, hero);
            m_hero = hero;
            moved = true;
        }
    }
    // The bucket is unchanged here, so the wide or narrow tests below come out as they did at
    // building, even if the width differs by some pixels.
    const int width = dashboardWidth();
    // The card tries to take the new values itself; false means that it needs other views, so a
    // new card replaces it. Rounds and Players follow the same pattern.
    if (!m_standings->updateFrom(standings, tag, m_state->league(), width >= kWideStandingsFrom)) {
        StandingsCard *fresh = buildStandings(standings, width);
        replace(m_standings, fresh);
        m_standings = fresh;
        moved = true;
    }
    // A section still to come (buildLater) reads the state when it is built.
    if (m_rounds && !m_rounds->updateFrom(data, tag, standings, m_state->shownRound())) {
        RoundsPanel *fresh = buildRounds(standings);
        replace(m_rounds, fresh);
        m_rounds = fresh;
        moved = true;
    }
    // Kept on the page because the panel may be gone by the next build. buildRounds() passes these
    // nodes to the new panel, so its circles move from the look last shown.
    if (m_rounds)
        m_timeline = m_rounds->nodeStates();
    if (m_players && !m_players->updateFrom(data, tag, m_state->playersFilter(), m_state->playerSort(),
                                            m_state->showAllPlayers(), width >= kWidePlayersFrom)) {
        PlayersPanel *fresh = buildPlayers(width);
        replace(m_players, fresh);
        m_players = fresh;
        moved = true;
    }
    if (!moved)
        return;
    if (m_railMode)
        m_spy->setKeys(sectionKeys());
    else
        m_scaffold->sync();
}

QWidget *ClanWarLeagueScreen::buildHeader()
{
    auto *host = new QWidget;
    QVBoxLayout *l = column(host, 8);
    m_headerRow = buildHeaderRow();
    l->addWidget(m_headerRow);
    // The old summary leaves with the header or is removed by rebuildViews(). In rail mode both
    // members stay empty until that method builds the summary inside the list.
    m_hero = nullptr;
    m_heroKey.clear();
    if (!m_railMode) {
        m_hero = buildHero(true);
        if (m_hero)
            l->addWidget(m_hero);
    }
    return host;
}

// Holds what the header row is built from; a different string means a new row. The separator
// character keeps the fields apart, so "ab" with "c" does not equal "a" with "bc". The last field
// records whether there is a saved-tags state, which decides if the favourite button exists.
QString ClanWarLeagueScreen::headerKey() const
{
    return QStringList{m_state->tag(), m_state->displayName(), subtitle(), m_state->badgeUrl().value_or(QString()),
                       m_state->profileOrGivenName(), m_state->saved() ? QStringLiteral("saved") : QString()}
        .join(QChar(0x1f));
}

QWidget *ClanWarLeagueScreen::buildHeaderRow()
{
    m_headerKey = headerKey();
    auto *rowHost = new QWidget;
    QBoxLayout *r = row(rowHost, 6);
    r->addWidget(bandButton(QStringLiteral("arrow_back_rounded"), HubPage::backTooltip(),
                            [this] { HubPage::pop(this); }, QStringLiteral("league-back")));
    // The clan: badge, name and subtitle.
    const QString name = m_state->displayName();
    const QString sub = subtitle();
    // The painter needs the slot before the button exists, and the slot needs the button. The
    // painter therefore shares an empty slot, which is filled once the button has been made.
    auto badge = std::make_shared<PictureSlot>();
    // As wide as its texts on one line, the chevron right after them; narrower when the row is.
    const qreal textW = std::max(QFontMetricsF(Hub::title(16).font).horizontalAdvance(name),
                                 QFontMetricsF(Hub::body(11).font).horizontalAdvance(sub));
    // The fixed parts add up to 76 px, so texts of 100.2 px give 176.2, rounded up to 177.
    // Rounding down would leave less room than the text needs.
    const int naturalW = int(std::ceil(4 + 32 + 10 + textW + 6 + 20 + 4));
    auto *clan = new PaintedTap(QSize(naturalW, 48), [name, sub, badge](QPainter &p, const QRectF &rect) {
        paintBadge(p, QRectF(rect.left() + 4, rect.center().y() - 16, 32, 32), *badge, 0);
        const TextStyle &ns = Hub::title(16, Hub::onBand());
        const TextStyle &ss = Hub::body(11, Hub::onBandDim());
        const qreal nh = QFontMetricsF(ns.font).height();
        const qreal sh = QFontMetricsF(ss.font).height();
        const qreal left = rect.left() + 4 + 32 + 10;
        // What remains between the badge and the chevron, never below zero. At 177 px wide it is
        // 177 - 30 - 46 = 101 px; at 150 px it is 74.
        const qreal room = std::max<qreal>(0, rect.right() - 4 - 20 - 6 - left);
        // A subtitle of 100.2 px fits the 101 px room on one line but takes two lines in 74 px.
        // The name and the chosen number of lines are then centred as one block.
        const int lines = QFontMetricsF(ss.font).horizontalAdvance(sub) > room ? 2 : 1;
        const qreal top = rect.center().y() - (nh + lines * sh) / 2;
        drawText(p, QRectF(left, top, room, nh), name, ns);
        drawWrapped(p, QRectF(left, top + nh, room, lines * sh), sub, ss, 2);
        icons::paint(p, QRectF(rect.right() - 4 - 20, rect.center().y() - 10, 20, 20),
                     QStringLiteral("expand_more_rounded"), Hub::onBandDim(), 20);
    }, [this] { switchClan(); }, QStringLiteral("league-clan"), 12);
    clan->setToolTip(L10n::tr("Trocar clã", "Switch clan", "Cambiar clan"));
    clan->setAccessibleName(name + QStringLiteral(" · ") + sub);
    *badge = PictureSlot(clan, m_state->badgeUrl().value_or(QString()), QSizeF(32, 32));
    // Preferred lets the button become narrower than its natural width in a tight row, while its
    // height stays fixed. The stretch after it moves the remaining buttons to the right edge.
    clan->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    r->addWidget(clan);
    r->addStretch(1);
    if (SavedTagsState *saved = m_state->saved()) {
        const QPointer<LeagueScreenState> state(m_state);
        auto *fav = new FavoriteButton(
            *saved, m_state->tag(), m_state->profileOrGivenName(),
            [state]() -> QCoro::Task<bool> {
                if (!state)
                    co_return false;
                co_return co_await state->registerClan();
            },
            [] { return Hub::onBand(); });
        fav->setObjectName(QStringLiteral("league-favorite"));
        r->addWidget(fav, 0, Qt::AlignVCenter);
    }
    // Both values are copied into the tap at building. They are also part of headerKey(), so a
    // change makes a new row with the new values.
    const QString shareName = m_state->profileOrGivenName();
    const QString tag = m_state->tag();
    r->addWidget(bandButton(QStringLiteral("share_rounded"), L10n::tr("Compartilhar", "Share", "Compartir"),
                            [this, shareName, tag] {
                                ShareService::share(QPointer<QObject>(this), true, shareName, tag, true);
                            },
                            QStringLiteral("league-share")));
    return rowHost;
}

// Needs a loaded league. It takes the same values that buildHero() gives the card, and the two
// lists must stay alike, or a change could leave the old card on screen.
QString ClanWarLeagueScreen::heroKey(const QList<CwlStanding> &standings) const
{
    return HeroCard::key(*m_state->data(), m_state->tag(), standings, m_state->leagueName().value_or(QString()),
                         m_state->leagueIconUrl().value_or(QString()), m_state->league());
}

// With folding set the card gets the fold's controller; the rail page gives it none, so the
// summary there does not fold. Gives null without a league, and otherwise also records the key for
// the next comparison.
QWidget *ClanWarLeagueScreen::buildHero(bool folding)
{
    const auto &data = m_state->data();
    if (!data)
        return nullptr;
    const QList<CwlStanding> &standings = m_state->standings();
    m_heroKey = heroKey(standings);
    const QPointer<BandFold> fold(m_fold);
    auto *hero = new HeroCard(*data, m_state->tag(), standings, m_state->leagueName().value_or(QString()),
                              m_state->leagueIconUrl().value_or(QString()), m_state->league(),
                              folding ? m_fold->controller() : nullptr, [fold] {
                                  if (fold)
                                      fold->foldTo(false);
                              });
    hero->setObjectName(QStringLiteral("league-hero"));
    return hero;
}

QWidget *ClanWarLeagueScreen::buildBody()
{
    const auto &data = m_state->data();
    // While this is false keepsArrangement() answers false, so the first league to arrive replaces
    // the loader or message with a whole new body.
    m_builtData = data.has_value();
    m_bodyLayout = nullptr;
    if (!data) {
        auto *host = new QWidget;
        QVBoxLayout *l = column(host, 0);
        l->setContentsMargins(16, 48, 16, 48);
        // Loading is tested first, so a running load shows the loader whatever the last result
        // was. The error message is what is left when the state is neither loading nor out of a
        // league.
        if (m_state->isLoading()) {
            auto *loader = new VelloranLoader(64, 2800);
            loader->setObjectName(QStringLiteral("league-loader"));
            l->addWidget(loader, 0, Qt::AlignHCenter);
        } else if (m_state->notInLeague()) {
            auto *m = new Message(QStringLiteral("shield_outlined"),
                                  L10n::tr("Este clã não está na Liga de Guerras de Clãs agora.",
                                           "This clan is not in a Clan War League right now.",
                                           "Este clan no está en la Liga de Guerras de Clanes ahora."),
                                  {}, {});
            m->setObjectName(QStringLiteral("league-not-in-league"));
            l->addWidget(m);
        } else {
            const QPointer<LeagueScreenState> state(m_state);
            auto *m = new Message(QStringLiteral("cloud_off_rounded"),
                                  L10n::tr("Não deu para carregar a liga.", "Could not load the league.",
                                           "No se pudo cargar la liga."),
                                  m_state->errorText(), [state] {
                                      if (state)
                                          state->retry();
                                  });
            m->setObjectName(QStringLiteral("league-error"));
            l->addWidget(m);
        }
        l->addStretch(1);
        return host;
    }
    auto *host = new QWidget;
    QVBoxLayout *l = column(host, 0);
    m_bodyLayout = l;
    // Any earlier strip belongs to the body being replaced and leaves with it, so only the pointer
    // is cleared.
    m_stale = nullptr;
    if (m_state->error()) {
        m_stale = buildStale();
        l->addWidget(m_stale);
    }
    const int w = dashboardWidth();
    // checkArrangement() and keepsArrangement() compare later widths with this bucket to tell when
    // the columns no longer fit.
    m_builtBucket = bucketOf(w);
    m_builtWidth = w;
    l->addWidget(buildDashboard(w));
    return host;
}

StandingsCard *ClanWarLeagueScreen::buildStandings(const QList<CwlStanding> &standings, int width)
{
    const QPointer<LeagueScreenState> state(m_state);
    auto *card = new StandingsCard(standings, m_state->tag(), m_state->league(), width >= kWideStandingsFrom,
                                   [state](const QString &clanTag) {
                                       if (state)
                                           state->chooseStandingsClan(clanTag);
                                   });
    card->setObjectName(QStringLiteral("league-standings"));
    return card;
}

namespace {

// The league is read at the tap and not at building, so a view updated in place opens the sheet
// with the present data. Nothing happens when the state or the page is gone or no league is
// loaded.
PlayerFn playerOpener(QPointer<LeagueScreenState> state, QWidget *context)
{
    const QPointer<QWidget> host(context);
    return [state, host](const QString &playerTag) {
        if (state && host && state->data())
            showPlayerLeague(host, *state->data(), state->repository(), playerTag);
    };
}

} // namespace

// The constructor reads the earlier nodes from m_timeline before they are overwritten with the new
// panel's. The panel is made without a parent and gets one when replace() puts it in the layout.
RoundsPanel *ClanWarLeagueScreen::buildRounds(const QList<CwlStanding> &standings)
{
    const QPointer<LeagueScreenState> state(m_state);
    auto *rounds = new RoundsPanel(*m_state->data(), m_state->tag(), standings, m_state->shownRound(),
                                   [state](int n) {
                                       if (state)
                                           state->chooseRound(n);
                                   },
                                   playerOpener(state, this), nullptr, m_timeline);
    m_timeline = rounds->nodeStates();
    rounds->setObjectName(QStringLiteral("league-rounds"));
    return rounds;
}

PlayersPanel *ClanWarLeagueScreen::buildPlayers(int width)
{
    const QPointer<LeagueScreenState> state(m_state);
    // The callbacks are filled in by position: clan filter, sort order, show all, then opening a
    // player.
    PlayersCallbacks cb{[state](const QString &f) {
                            if (state)
                                state->choosePlayersClan(f);
                        },
                        [state](CwlPlayerSort s) {
                            if (state)
                                state->chooseSort(s);
                        },
                        [state] {
                            if (state)
                                state->toggleShowAll();
                        },
                        playerOpener(state, this)};
    auto *players = new PlayersPanel(*m_state->data(), m_state->tag(), m_state->playersFilter(), m_state->playerSort(),
                                     m_state->showAllPlayers(), width >= kWidePlayersFrom, cb);
    players->setObjectName(QStringLiteral("league-players"));
    return players;
}

QWidget *ClanWarLeagueScreen::buildStale()
{
    const QString text = L10n::tr("Mostrando o que está guardado: não deu para atualizar agora.",
                                  "Showing saved data: could not update right now.",
                                  "Mostrando lo guardado: no se pudo actualizar ahora.");
    const TextStyle &st = Hub::body(11, Hub::warn());
    // The height is one text line rounded up plus 16 px, so a line of 14.3 px gives 15 + 16 = 31.
    // Measuring the font makes the strip follow the text size.
    QWidget *strip = paintedStrip(int(std::ceil(QFontMetricsF(st.font).height())) + 16,
                                  [text](QPainter &p, const QRectF &r) {
                                      p.fillRect(r, tinted(Hub::warn(), 0.14));
                                      drawText(p, r.adjusted(16, 0, -16, 0), text, Hub::body(11, Hub::warn()));
                                  });
    strip->setObjectName(QStringLiteral("league-stale"));
    strip->setAccessibleName(text);
    return strip;
}

QWidget *ClanWarLeagueScreen::buildDashboard(int width)
{
    const QList<CwlStanding> &standings = m_state->standings();
    StandingsCard *standingsCard = buildStandings(standings, width);
    m_standings = standingsCard;
    // The Rounds and Players sections come on later turns of the loop, one each (buildLater), so
    // that the first frame comes sooner and no single event builds and paints the whole page.
    m_rounds = nullptr;
    m_players = nullptr;
    // The empty widgets hold the sections' places in the layout, so each finished section can be
    // put in by replace() without arranging the dashboard again.
    auto *rounds = new QWidget;
    auto *playersSlot = new QWidget;
    m_roundsSlot = rounds;
    m_playersSlot = playersSlot;
    scheduleLater();

    auto *columnHost = new QWidget;
    columnHost->setMaximumWidth(kMaxWidth);
    QVBoxLayout *c = column(columnHost, 0);
    const int side = width >= kWideMarginsFrom ? 24 : 16;
    c->setContentsMargins(side, 16, side, 16 + 96);
    if (width >= kSideBySideFrom) {
        auto *pair = new QWidget;
        QBoxLayout *p = row(pair, 16);
        // The cards share the width 5 to 6 after the 16 px gap: a pair 1000 px wide gives about
        // 447 and 537 px, if their minimum widths allow it. Top alignment keeps the shorter card
        // from being stretched to the height of the taller one.
        p->addWidget(standingsCard, 5, Qt::AlignTop);
        p->addWidget(rounds, 6, Qt::AlignTop);
        c->addWidget(pair);
    } else {
        c->addWidget(standingsCard);
        c->addSpacing(14);
        c->addWidget(rounds);
    }
    c->addSpacing(14);
    c->addWidget(playersSlot);
    // At most kMaxWidth wide, centred.
    columnHost->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *outer = new QWidget;
    QBoxLayout *o = row(outer, 0);
    o->addStretch(1);
    // The sides get 2 parts in 1002, barely more than 1 px in all on a 600 px page. Once the
    // column reaches its maximum width, the two equal stretches divide the rest and centre it.
    o->addWidget(columnHost, 1000);
    o->addStretch(1);
    return outer;
}

// The order is summary, standings, rounds, players; the rail's entries and reveal() depend on
// these indexes. A slot stands in for a section still to come. Entries can be null, as the summary
// is on a page that never had a rail.
QList<QWidget *> ClanWarLeagueScreen::sectionKeys() const
{
    QWidget *rounds = m_rounds ? static_cast<QWidget *>(m_rounds) : m_roundsSlot.data();
    QWidget *players = m_players ? static_cast<QWidget *>(m_players) : m_playersSlot.data();
    return {m_railHero.data(), m_standings.data(), rounds, players};
}

void ClanWarLeagueScreen::scheduleLater()
{
    // The parts still to come of an earlier build belong to the dashboard replaced here.
    delete m_staged;
    m_staged = new StagedParts(this);
    // The same step is added twice, because buildLater() finds out by itself which slot is still
    // waiting: the first call fills Rounds, the second Players.
    m_staged->add([this] { buildLater(); });
    m_staged->add([this] { buildLater(); });
}

// Fills the next waiting slot, one for each call, and does nothing if the league has gone or both
// slots are filled.
void ClanWarLeagueScreen::buildLater()
{
    if (!m_state->data())
        return;
    // The width the dashboard was built with, so these sections follow the same breakpoints as the
    // parts already in place.
    const int width = m_builtWidth;
    if (m_roundsSlot) {
        RoundsPanel *rounds = buildRounds(m_state->standings());
        replace(m_roundsSlot, rounds);
        // Cleared by hand, because the replaced slot exists until the event loop deletes it.
        // Otherwise the next call would take it for a waiting one and build Rounds again.
        m_roundsSlot = nullptr;
        m_rounds = rounds;
    } else if (m_playersSlot) {
        PlayersPanel *players = buildPlayers(width);
        replace(m_playersSlot, players);
        m_playersSlot = nullptr;
        m_players = players;
    } else {
        return;
    }
    if (m_railMode)
        m_spy->setKeys(sectionKeys());
    else
        m_scaffold->sync();
    // These steps do not go through rebuild(), so the new section's controls are put in the focus
    // chain here.
    syncTabOrder();
}

QCoro::Task<void> ClanWarLeagueScreen::switchClan()
{
    QPointer<ClanWarLeagueScreen> self(this);
    SavedTagsState *saved = m_state->saved();
    const QList<TagItem> items = saved ? saved->favoritesFirst() : QList<TagItem>{};
    // Taken before the wait, like the saved tags, because both are used after this page has been
    // popped.
    StatsRepository *repo = &m_state->repository();
    const std::optional<ClanPick> pick = co_await ClanPickerSheet::pick(
        this, items, m_state->tag(), [repo](QString query) { return repo->searchClans(std::move(query)); });
    // The page may have been closed while the picker was open, so this is tested before any member
    // is used. An empty pick leaves the page as it is.
    if (!self || !pick)
        co_return;
    // The new page takes this one's place: back leaves the league.
    QPointer<OverlayHost> host(OverlayHost::of(this));
    // From here on the page may be gone, so what follows uses only local values, with the host
    // looked up beforehand.
    HubPage::pop(this);
    if (host)
        open(host, pick->tag, pick->name, *repo, saved);
}

// Folds the band away where there is one, then scrolls the section near the top of the list. On a
// rail page there is no band to fold and only the scroll takes place.
void ClanWarLeagueScreen::reveal(LeagueScreenState::SectionId section)
{
    if (!m_fold->shortLandscape())
        m_fold->foldTo(true);
    // Waits one turn of the event loop so that the section's position is read after the current
    // changes; the page or its list may be gone by then.
    QTimer::singleShot(0, this, [self = QPointer<ClanWarLeagueScreen>(this), section] {
        if (!self || !self->list())
            return;
        const QList<QWidget *> keys = self->sectionKeys();
        // Any other section has no target here, so the list stays where it is.
        QWidget *target = section == LeagueScreenState::SectionId::players     ? keys[3]
                          : section == LeagueScreenState::SectionId::rounds    ? keys[2]
                          : section == LeagueScreenState::SectionId::standings ? keys[1]
                                                                               : nullptr;
        BandScrollArea *list = self->list();
        if (!target || !list->widget())
            return;
        // Measured within the list's content and not its viewport, so the result does not depend
        // on how far the list is scrolled now.
        const int y = target->mapTo(list->widget(), QPoint(0, 0)).y();
        // Leaves 8 px above the section, without going past the top: a section at 300 scrolls to
        // 292, one at 5 to 0.
        list->scrollTo(std::max(0, y - 8), 320);
    });
}

} // namespace clan_war_league_screen
