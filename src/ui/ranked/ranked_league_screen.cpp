/*
 * Shows one player's ranked league as a full page: a black identity band on top, with tabs of
 * cards for the group, the season, attacks, defences and history below it. RankedScreenState holds
 * the data; its change signal starts a zero-delay timer, and rebuild() then either updates the
 * present page in place or builds a whole new frame through buildBand() and page(). A frame
 * already painted stays up until reveal() swaps in its successor. Pointers such as m_tabs and
 * m_season refer to the newest frame only. Callbacks and coroutines that can run later hold
 * guarded pointers, since the page may close first.
 */
#include "ui/ranked/ranked_league_screen.h"

#include "core/int_notifier.h"
#include "core/l10n.h"
#include "core/tag_form.h"
#include "data/ranked/ranked_zones.h"
#include "data/repositories/stats_repository.h"
#include "services/links/share_service.h"
#include "services/ranked/ranked_screen_state.h"
#include "state/saved_tags_state.h"
#include "ui/accounts/favorite_button.h"
#include "ui/band/band_drag_area.h"
#include "ui/band/band_fold.h"
#include "ui/band/band_scroll_area.h"
#include "ui/band/band_sheet.h"
#include "ui/band/tarvok_refresh.h"
#include "ui/components/painted_box.h"
#include "ui/design/animation.h"
#include "ui/design/hub.h"
#include "ui/design/icons.h"
#include "ui/design/ui_events.h"
#include "ui/hub/ranked_slots.h"
#include "ui/nav/hub_page.h"
#include "ui/nav/overlay_host.h"
#include "ui/nav/snack_bar.h"
#include "ui/ranked/add_player_sheet.h"
#include "ui/ranked/battle_cards.h"
#include "ui/ranked/battles_card.h"
#include "ui/ranked/header_card.h"
#include "ui/ranked/history_card.h"
#include "ui/ranked/main_army_card.h"
#include "ui/ranked/ranked_league_card.h"
#include "ui/ranked/previous_season.h"
#include "ui/ranked/rank_widgets.h"
#include "ui/ranked/ranked_group_panel.h"
#include "ui/ranked/ranked_notes.h"
#include "ui/ranked/ranked_shared.h"
#include "ui/ranked/ranked_tabs.h"
#include "ui/ranked/season_chart_card.h"
#include "ui/widgets/glyph_icon.h"
#include "ui/widgets/first_paint.h"
#include "ui/widgets/network_image.h"
#include "ui/widgets/show_in_parent.h"
#include "ui/widgets/staged_parts.h"
#include "ui/widgets/tap_surface.h"
#include "ui/widgets/text_label.h"
#include "ui/widgets/usage_screen.h"
#include "ui/widgets/velloran_loader.h"

#include <QBoxLayout>
#include <QPainter>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace ranked_league_screen {

namespace {

constexpr int kScreenLoaderSize = 64;
constexpr int kScreenLoaderLap = 2800;
// These two heights, 106 together, are what capBand() keeps free below the band besides the tab
// bar, so that a tall band cannot push the page out of the window.
constexpr int kScreenGrip = 42;
constexpr int kScreenMinPage = 64;
// The header card's view may take 60% of the window's height, but its cap does not drop below 160:
// a window 800 high gives 480, while one 250 high would give 150 and so gets 160.
constexpr qreal kCardCapShare = 0.6;
constexpr int kCardCapMin = 160;
constexpr int kBandMarkSize = 30;
constexpr int kBandButton = 40;
const QMargins kRankedBandPadding(8, 8, 8, 16);

// kEmpty means there is no overview yet, kLandscape that the fold reports a short landscape
// window, and kOrdinary the rest. Each has its own widget tree, so a change of mode needs a full
// rebuild.
enum Mode { kEmpty = 0, kOrdinary = 1, kLandscape = 2 };

// The layout installs itself on the widget and is owned by it, so the widget must not have a
// layout already.
QVBoxLayout *screenColumn(QWidget *w, int spacing = 0)
{
    auto *box = new QVBoxLayout(w);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(spacing);
    return box;
}

// A round icon control on the black band.
QWidget *bandButton(const QString &icon, const QString &tooltip, std::function<void()> onTap, const char *name)
{
    // A corner radius of half the side, 20 for a side of 40, makes the square surface a circle.
    // The button shows only an icon, so the tooltip also serves as its accessible name.
    auto *button = new TapSurface(std::move(onTap), kBandButton / 2.0);
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(kBandButton, kBandButton);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    screenColumn(button)->addWidget(new GlyphIcon(icon, 22, [] { return Hub::onBand(); }), 0, Qt::AlignCenter);
    return button;
}

// The header card's scroll view: as tall as the card, at most the cap, then scrolling.
class CardScroll : public BandScrollArea {
public:
    using BandScrollArea::BandScrollArea;
    void setCap(int cap)
    {
        // The cap feeds the size hints, so the parent layout has to be told to ask for them again.
        m_cap = cap;
        updateGeometry();
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override
    {
        const QWidget *c = content();
        // Content whose height depends on its width is asked for the height at this width, other
        // content for its size hint, and no content counts as 0. With a cap of 480, a card 300
        // high gets 300 and one 600 high gets 480 and scrolls.
        const int want = c ? (c->hasHeightForWidth() ? c->heightForWidth(w) : c->sizeHint().height()) : 0;
        return std::min(want, m_cap);
    }
    // Before the first layout the width can be 0, which would give a useless height, so 400 stands
    // in.
    QSize sizeHint() const override { return {400, heightForWidth(width() > 0 ? width() : 400)}; }
    // The zero minimum lets the band be squeezed below the card's height, which the maximum set in
    // capBand() relies on.
    QSize minimumSizeHint() const override { return {0, 0}; }

private:
    int m_cap = 100000;
};

// The pull-to-refresh around the header card's scroll view, as tall as the view wants.
class CardRefresh : public TarvokRefresh {
public:
    using TarvokRefresh::TarvokRefresh;
    bool hasHeightForWidth() const override { return true; }
    // The wrapper takes its heights from the scroll view it holds, so the cap set there also
    // limits the wrapper.
    int heightForWidth(int w) const override { return child()->heightForWidth(w); }
    QSize sizeHint() const override { return child()->sizeHint(); }
    QSize minimumSizeHint() const override { return {0, 0}; }
};

std::optional<RankedTier> screenTierOf(const RankedOverview &o)
{
    // The running season's own tier comes first; the overview's tier only fills in when the season
    // has none.
    return o.current.leagueTier ? o.current.leagueTier : o.leagueTier;
}

} // namespace

RankedLeagueScreen::RankedLeagueScreen(QString tag, QString playerName, StatsRepository &repo, SavedTagsState &saved,
                                       QWidget *parent)
    : QWidget(parent), m_state(new RankedScreenState(std::move(tag), std::move(playerName), repo, saved, this)),
      m_repo(repo), m_saved(saved), m_reveal(new StagedParts(this))
{
    setObjectName(QStringLiteral("ranked-league-screen"));
    band_fold::Options options;
    options.durationMs = kFoldMs;
    options.followFinger = true;
    options.travel = kFoldTravel;
    m_fold = new BandFold(m_state, options);
    // With a single shot at interval 0, the rebuild runs once control is back in the event loop,
    // not inside the signal or resize event that asked for it.
    m_rebuildTurn.setSingleShot(true);
    m_rebuildTurn.setInterval(0);
    connect(&m_rebuildTurn, &QTimer::timeout, this, &RankedLeagueScreen::rebuild);

    m_body = new QWidget;
    screenColumn(m_body);
    m_usage = new UsageScreen(QStringLiteral("ranked"), m_body);
    screenColumn(this)->addWidget(m_usage);

    connect(m_state, &RankedScreenState::changed, this, &RankedLeagueScreen::scheduleRebuild);
    connect(m_state, &RankedScreenState::notice, this, [this](const QString &text, int ms) { showSnackBar(this, text, ms); });
    connect(&UiEvents::instance(), &UiEvents::languageChanged, this, [this] {
        // Some texts are fixed when the page is built, such as the name and the update time, so
        // the record of the last build is cleared before the rebuild is scheduled. The shortcuts
        // in rebuild() compare against that record.
        m_built = {};
        scheduleRebuild();
    });
    // The first page is built at once, so there is content before any data arrives. open() comes
    // last, when the signals are connected and changes it causes can reach the page.
    rebuild();
    m_state->open();
}

// The child widgets and objects are deleted by the base class, when m_rebuildTurn is already gone
// but the connections still stand. A change signalled in that gap would reach for a destroyed
// timer, hence the explicit disconnect.
RankedLeagueScreen::~RankedLeagueScreen()
{
    // The state goes with the children, after the rebuild timer.
    m_state->disconnect(this);
    m_fold->dispose();
}

void RankedLeagueScreen::open(QWidget *context, QString tag, QString playerName, StatsRepository &repo,
                              SavedTagsState &saved)
{
    // The names are moved into the factory, but the repository and the saved tags are held by
    // address only, so both must outlive the page.
    HubPage::open(context, [tag = std::move(tag), playerName = std::move(playerName), repo = &repo,
                            saved = &saved]() -> QWidget * { return new RankedLeagueScreen(tag, playerName, *repo, *saved); });
}

void RankedLeagueScreen::installSlots()
{
    // Fills the shared hooks, through which other screens create the ranked cards and open this
    // page without naming its classes.
    ranked_slots::Slots &hooks = ranked_slots::current();
    hooks.rankedCard = [](ranked_slots::CardArgs a) -> QWidget * {
        // The braces fill RankedLeagueCard::Inputs by position, so this list has to follow the
        // order of the struct's fields.
        return new RankedLeagueCard({a.tag, a.repository, std::move(a.onOpen), a.fold, a.shown, a.placeholders});
    };
    hooks.mainArmyCard = [](ranked_slots::ArmyArgs a) -> QWidget * {
        return new main_army_card::MainArmyCard(std::move(a.summary), *a.repository, a.fold, a.shown, a.compact);
    };
    hooks.openScreen = [](QWidget *context, const QString &tag, const QString &name, StatsRepository &repo,
                          SavedTagsState &players) { open(context, tag, name, repo, players); };
}

void RankedLeagueScreen::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
}

void RankedLeagueScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (parentWidget())
        m_fold->sync(this);
    // Only a change of mode or of the content's width limit needs new widgets. Other resizes are
    // left to the layouts and to the new band cap below, so dragging a window edge does not
    // rebuild the page at each step.
    const int mode = !m_state->overview() ? kEmpty : (m_fold->shortLandscape() ? kLandscape : kOrdinary);
    if (mode != m_built.mode || ranked_notes::contentLimit(window()->width()) != m_built.limit)
        scheduleRebuild();
    capBand();
}

void RankedLeagueScreen::scheduleRebuild()
{
    // A timer already running is left alone, so several changes in one turn of the event loop end
    // in a single rebuild.
    if (!m_rebuildTurn.isActive())
        m_rebuildTurn.start();
}

void RankedLeagueScreen::rebuildNow()
{
    rebuild();
    // Finishing the staged parts brings the new frame up now, where an ordinary rebuild leaves the
    // swap for a later turn.
    m_reveal->finish();
}

QWidget *RankedLeagueScreen::centred(QWidget *view, bool hug) const
{
    return new CenteredBox(view, hug);
}

QWidget *RankedLeagueScreen::refreshNote() const
{
    // Null means no note: the data is neither being loaded nor in error.
    if (!m_state->isLoading() && !m_state->error())
        return nullptr;
    const std::optional<RankedOverview> &o = m_state->overview();
    // An error takes precedence over loading, since the flag is set whenever one is present. The
    // fetch time tells how old the data on display is.
    return new RefreshNote(m_state->error().has_value(), o ? o->fetchedAt : std::nullopt);
}

void RankedLeagueScreen::rebuild()
{
    // rebuild() is also called directly, and a timer still pending would then only repeat the
    // work.
    m_rebuildTurn.stop();
    // Not before the page is in its window: a page without one would count as a short window and
    // start folded.
    if (parentWidget())
        m_fold->sync(this);
    const std::optional<RankedOverview> &overview = m_state->overview();
    m_usage->setSub(m_state->usageSub());
    m_usage->setLoading(m_state->usageLoading());
    m_usage->setResult(m_state->usageResult());

    const int mode = !overview ? kEmpty : (m_fold->shortLandscape() ? kLandscape : kOrdinary);
    QList<RankedTab> tabs;
    if (overview) {
        // The group tab needs standings to show; the other four are there with any overview. That
        // makes 4 or 5 tabs, so the count alone tells which set it is.
        if (!overview->current.standings.isEmpty())
            tabs << RankedTab::group;
        tabs << RankedTab::week << RankedTab::attack << RankedTab::defense << RankedTab::history;
    }
    // Everything that decides the shape of the page is gathered here and compared with the record
    // of the last build. The values go in by position, in the order of the fields of Built.
    Built now{m_state->overviewRevision(), mode, tabs.size(), ranked_notes::contentLimit(window()->width()),
              m_state->error().has_value(), m_state->isLoading()};
    if (overview && m_tabs && now.revision == m_built.revision && now.mode == m_built.mode &&
        now.limit == m_built.limit) {
        // The same overview: only the note and the compared players change.
        if (now.hasError != m_built.hasError || now.loading != m_built.loading) {
            m_built.hasError = now.hasError;
            m_built.loading = now.loading;
            m_tabs->setNote(refreshNote());
        }
        updateCompare();
        return;
    }
    // Without an overview the page depends only on the error and loading flags, so an empty page
    // with the same flags is left as it is and its loader is not restarted.
    if (!overview && m_built.mode == kEmpty && now.hasError == m_built.hasError && now.loading == m_built.loading &&
        m_shown)
        return;
    // A newer overview on the same set of tabs keeps the tab in view and the pages' offsets.
    std::optional<int> keepIndex;
    QList<int> keepOffsets;
    // This also holds when only the width limit changed, so resizing across a limit does not throw
    // the reader back to the first tab. It must be read before m_tabs is cleared below.
    if (m_tabs && now.mode == m_built.mode && now.tabCount == m_built.tabCount) {
        keepIndex = m_tabs->selected();
        keepOffsets = m_tabs->offsets();
    }
    m_built = now;

    // A page painted on screen stays until the new one shows, on the next turn; one never shown
    // just goes. A page not painted yet is replaced at once: its first frame shows the new one.
    const bool later = isVisible() && (m_leaving || (m_shown && m_shown == m_painted));
    // Example: frame A is painted when a new overview arrives, so A becomes the leaving frame and
    // B is built hidden. If another overview arrives before the swap, B is deleted, A stays in
    // view and C takes B's place.
    if (later && !m_leaving)
        m_leaving = m_shown;
    else
        delete m_shown.data();
    if (!later)
        delete m_leaving.data();
    // The old frame may live on as the leaving one, so these pointers are cleared; otherwise later
    // updates would go to widgets on their way out.
    m_tabs = nullptr;
    m_season = nullptr;
    m_error = nullptr;
    m_loader = nullptr;
    m_header = nullptr;

    auto *frame = new QWidget;
    auto *box = screenColumn(frame);
    if (!overview) {
        QWidget *band = buildBand(nullptr, false);
        box->addWidget(band);
        auto *content = new QWidget;
        auto *cbox = screenColumn(content);
        if (m_state->isLoading()) {
            auto *loader = new VelloranLoader(kScreenLoaderSize, kScreenLoaderLap);
            m_loader = loader;
            cbox->addWidget(loader, 1, Qt::AlignCenter);
        } else {
            // The retry callback holds a guarded pointer and does nothing once the state is gone.
            QPointer<RankedScreenState> state(m_state);
            auto *error = new ErrorState(m_state->error().value_or(QString()), [state] {
                if (state)
                    state->reload();
            });
            m_error = error;
            cbox->addWidget(error, 1, Qt::AlignCenter);
        }
        box->addWidget(new BandRoom(m_fold, new BandSheet(content)), 1);
    } else {
        const RankedOverview &o = *overview;
        RankedTabs::Inputs in;
        in.tabs = tabs;
        in.tournament = o.current.cycle.isLegendTournament();
        in.fold = m_fold;
        in.note = refreshNote();
        in.keepIndex = keepIndex;
        in.keepOffsets = keepOffsets;
        QPointer<RankedScreenState> state(m_state);
        in.refresh = [state]() -> QCoro::Task<void> {
            if (state)
                co_await state->pullToRefresh();
        };
        in.onTab = [state](const QString &name) {
            if (state)
                state->onTab(name);
        };
        QPointer<RankedLeagueScreen> self(this);
        // The overview is captured by value because the makers from page() keep references to it.
        // The state's own overview can be replaced by a refresh while these tabs still build
        // views.
        in.page = [self, o](RankedTab tab) { return self ? self->page(int(tab), o) : QList<RankedTabs::ViewBuilder>{}; };
        if (mode == kLandscape) {
            // In a short landscape window the band and the card are handed to the tabs, and the
            // card is built without a fold controller. In the ordinary layout the band stands
            // above the tabs and carries the folding card.
            in.band = buildBand(&o, false);
            auto *inlineBand = new IdentityBand(centred(new HeaderCard(o, nullptr), true), kRankedBandPadding);
            in.inlineCard = inlineBand;
            in.centre = [self](QWidget *view, bool hug) { return self ? self->centred(view, hug) : view; };
            m_tabs = new RankedTabs(std::move(in));
            box->addWidget(m_tabs, 1);
        } else {
            box->addWidget(buildBand(&o, true));
            m_tabs = new RankedTabs(std::move(in));
            box->addWidget(new BandRoom(m_fold, new BandSheet(centred(m_tabs, false))), 1);
        }
    }
    m_shown = frame;
    // Only a frame that has really been painted is worth keeping during the next rebuild, and this
    // records which one was.
    afterFirstPaint(frame, this, [this, frame = QPointer<QWidget>(frame)] { m_painted = frame; });
    if (later) {
        // The new frame joins the layout hidden. If a reveal is already waiting, no second one is
        // added, because reveal() shows whatever m_shown holds when it runs.
        showInParent(frame, false);
        if (m_reveal->isDone())
            m_reveal->add([this] { reveal(); });
    }
    m_body->layout()->addWidget(frame);
    capBand();
}

void RankedLeagueScreen::reveal()
{
    // The old frame goes first: both sit in the same column, and two visible frames would share
    // its height.
    delete m_leaving.data();
    if (m_shown)
        m_shown->show();
}

QWidget *RankedLeagueScreen::buildBand(const RankedOverview *overview, bool withCard)
{
    auto *content = new QWidget;
    auto *col = screenColumn(content, 8);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    QPointer<RankedLeagueScreen> self(this);
    row->addWidget(bandButton(QStringLiteral("arrow_back"), HubPage::backTooltip(),
                              [self] {
                                  if (self)
                                      HubPage::pop(self);
                              },
                              "ranked-back"),
                   0, Qt::AlignVCenter);

    // The name block: league mark, name over subtitle, chevron; a tap switches player.
    auto *block = new QWidget;
    auto *brow = new QHBoxLayout(block);
    brow->setContentsMargins(8, 4, 8, 4);
    brow->setSpacing(10);
    if (overview) {
        const std::optional<RankedTier> tier = screenTierOf(*overview);
        const QString icon = tier ? tier->iconUrl.value_or(QString()) : QString();
        auto *mark = new NetworkImage(QSize(kBandMarkSize, kBandMarkSize), [](QPainter &p, const QRectF &r) {
            icons::paint(p, r, QStringLiteral("emoji_events"), Hub::onBandDim(), 24);
        });
        mark->setUrl(icon);
        brow->addWidget(mark, 0, Qt::AlignVCenter);
    }
    auto *texts = new QWidget;
    auto *tcol = screenColumn(texts, 2);
    const QString name = ranked_notes::bandName(overview, m_state->playerName());
    auto *nameLabel = new TextLabel(nullptr, []() -> const TextStyle & { return Hub::title(16, Hub::onBand()); });
    nameLabel->setObjectName(QStringLiteral("ranked-band-name"));
    nameLabel->setText(name);
    nameLabel->setMaxLines(1);
    tcol->addWidget(nameLabel);
    // The label's callback can run after this call has returned, so it owns a copy of the overview
    // instead of the pointer passed in.
    const std::optional<RankedOverview> copy = overview ? std::optional<RankedOverview>(*overview) : std::nullopt;
    auto *subtitle = new TextLabel([copy] { return ranked_notes::bandSubtitle(copy ? &*copy : nullptr); },
                                   []() -> const TextStyle & { return Hub::body(11, Hub::onBandDim()); });
    subtitle->setObjectName(QStringLiteral("ranked-band-subtitle"));
    subtitle->setMaxLines(2);
    tcol->addWidget(subtitle);
    brow->addWidget(texts, 1);
    brow->addWidget(new GlyphIcon(QStringLiteral("expand_more"), 20, [] { return Hub::onBandDim(); }), 0, Qt::AlignVCenter);
    auto *nameBlock = new TapSurface(
        [self] {
            if (self)
                self->switchPlayer();
        },
        14);
    nameBlock->setObjectName(QStringLiteral("ranked-name-block"));
    nameBlock->setToolTip(L10n::tr("Trocar jogador", "Switch player", "Cambiar jugador"));
    screenColumn(nameBlock)->addWidget(block);
    m_nameBlock = nameBlock;
    row->addWidget(nameBlock, 1);

    auto *favorite = new FavoriteButton(m_saved, m_state->mainTag(), name, {}, [] { return Hub::onBand(); });
    favorite->setObjectName(QStringLiteral("ranked-favorite"));
    row->addWidget(favorite, 0, Qt::AlignVCenter);
    // The tag and the name are copied when the band is built, so a share sends the same name that
    // the band shows.
    const QString tag = m_state->mainTag();
    row->addWidget(bandButton(QStringLiteral("share"), L10n::tr("Compartilhar", "Share", "Compartir"),
                              [self, name, tag] {
                                  if (self)
                                      ShareService::share(QPointer<QObject>(self.data()), false, name, tag, true);
                              },
                              "ranked-share"),
                   0, Qt::AlignVCenter);
    col->addLayout(row);

    if (withCard && overview) {
        BandFold *fold = m_fold;
        auto *card = new HeaderCard(*overview, fold->controller(), [fold] { fold->foldTo(false); });
        m_header = card;
        auto *scroll = new CardScroll;
        scroll->setObjectName(QStringLiteral("ranked-header-scroll"));
        scroll->setContent(card);
        scroll->setCap(std::max(int(kCardCapShare * window()->height()), kCardCapMin));
        QPointer<RankedScreenState> state(m_state);
        // A pull counts only when it comes from the outermost scroll view, at depth 0, and while
        // the fold is practically at zero: 0.005 passes, 0.3 does not. Otherwise the same drag
        // would both fold the band and refresh.
        auto *refresh = new CardRefresh(
            [state]() -> QCoro::Task<void> {
                if (state)
                    co_await state->pullToRefresh();
            },
            scroll, 0, [fold](const ScrollNote &note) { return note.depth == 0 && fold->value() < 0.01; });
        // The card grows and shrinks with the fold; the scroll view follows its height.
        connect(fold->controller(), &AnimationController::valueChanged, refresh, [refresh, scroll] {
            scroll->updateGeometry();
            refresh->updateGeometry();
        });
        col->addWidget(refresh);
    }

    auto *band = new IdentityBand(centred(content, true), kRankedBandPadding);
    band->setObjectName(QStringLiteral("ranked-band"));
    m_band = band;
    // Without a card there is nothing to fold or drag. The null pointer also makes capBand()
    // return early for this band.
    if (!withCard) {
        m_bandDrag = nullptr;
        return band;
    }
    BandDragArea *drag = m_fold->bandDrag(band);
    m_bandDrag = drag;
    return drag;
}

void RankedLeagueScreen::capBand()
{
    if (!m_bandDrag)
        return;
    // Only the height of one line in the tab label style matters here, so a sample word is enough.
    const int labelH = int(std::ceil(rank_widgets::hubTextSize(this, QStringLiteral("Grupo"), Hub::title(14)).height()));
    const int barH = ranked_tabs::barHeight(labelH);
    // With a page 700 high and a tab bar of 48, the band may take 700 - (48 + 42 + 64) = 546. A
    // very low page would give a negative number, so 0 is the floor.
    const int room = std::max(0, height() - (barH + kScreenGrip + kScreenMinPage));
    m_bandDrag->setMaximumHeight(room);
    if (auto *scroll = m_bandDrag->findChild<CardScroll *>())
        scroll->setCap(std::max(int(kCardCapShare * window()->height()), kCardCapMin));
}

QList<RankedTabs::ViewBuilder> RankedLeagueScreen::page(int tabIndex, const RankedOverview &o)
{
    // The makers refer to the overview the tabs' page builder holds, and run while the tabs live.
    const RankedTab tab = RankedTab(tabIndex);
    QList<RankedTabs::ViewBuilder> views;
    switch (tab) {
    case RankedTab::week: {
        if (const auto delta = m_state->visitDelta())
            views << [delta] { return new VisitStrip(*delta); };
        if (o.current.preparing)
            views << [] { return new RankedPreparingNote; };
        const RankedCycle cycle = o.current.cycle;
        views << [cycle] {
            return new SectionTitle([] { return ranked_notes::currentSeasonTitle(); },
                                    [cycle] { return ranked_notes::cycleDates(cycle); });
        };
        QPointer<RankedLeagueScreen> self(this);
        // Builds the chart's inputs afresh on each call. The seasons come from the captured
        // overview, while the compared players, their colours and their data are read from the
        // live state. If the page is gone, only the seasons are filled in.
        auto inputsOf = [self, o](bool expanded) {
            SeasonChartInputs in;
            in.expanded = expanded;
            in.current = o.current;
            in.previous = o.previous;
            in.fetchedAt = o.fetchedAt;
            if (!self)
                return in;
            RankedScreenState *state = self->m_state;
            in.compareTags = state->others();
            in.colorSlots = state->colorSlots();
            in.load = state->compare();
            QPointer<RankedScreenState> guard(state);
            // Without the state the tag itself stands in for the name, so the chart still has a
            // label.
            in.nameOf = [guard](const QString &tag) { return guard ? guard->savedName(tag) : tag; };
            in.add = [self] {
                if (self)
                    self->openAddPlayer();
            };
            in.remove = [guard](const QString &tag) {
                if (guard)
                    guard->removeFromCompare(tag);
            };
            return in;
        };
        views << [this, self, inputsOf]() -> QWidget * {
            SeasonChartInputs in = inputsOf(false);
            // The full-screen chart is a second card with its own inputs, made only when it is
            // asked for.
            in.fullscreen = [self, inputsOf]() -> QWidget * {
                auto *card = new SeasonChartCard(inputsOf(true));
                if (self) {
                    QPointer<SeasonChartCard> guard(card);
                    auto follow = [guard, inputsOf] {
                        if (guard)
                            guard->setInputs(inputsOf(true));
                    };
                    // updateCompare() reaches only the card in the tab, so the full-screen one
                    // follows the state by itself. The card is the context of both connections,
                    // which therefore end with it.
                    connect(&self->m_state->compareRevision(), &IntNotifier::changed, card, follow);
                    connect(self->m_state, &RankedScreenState::changed, card, follow);
                }
                return card;
            };
            auto *season = new SeasonChartCard(std::move(in));
            // Known only once the tabs run this maker; until then updateCompare() has no chart to
            // update.
            m_season = season;
            return season;
        };
        // The note appears when the player is not supported or when the start of tracking is
        // known; a supported player without that date gets none.
        if (!o.supported || o.trackedSince)
            views << [supported = o.supported, since = o.trackedSince] { return new TrackingNote(supported, since); };
        if (const std::optional<RankedInstant> fetchedAt = o.fetchedAt) {
            views << [fetchedAt]() -> QWidget * {
                auto *updated = new TextLabel(nullptr, []() -> const TextStyle & { return Hub::caption(); });
                updated->setObjectName(QStringLiteral("ranked-updated-at"));
                updated->setText(ranked_notes::updatedAt(*fetchedAt));
                updated->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
                return updated;
            };
        }
        break;
    }
    case RankedTab::group: {
        QPointer<RankedLeagueScreen> self(this);
        views << [self, &o] {
            return new RankedGroupPanel(ranked_group::inputsOf(o), [self](const QString &tag) {
                if (self)
                    self->openRival(tag);
            });
        };
        break;
    }
    case RankedTab::attack: {
        // The season's battles are picked out once and shared by both makers, which may run at
        // different times after this function has returned.
        const auto battles = std::make_shared<const QList<RankedBattle>>(o.battlesOf(o.current));
        views << [battles, &o] { return new AttackCard(std::nullopt, *battles, o.attackArmies, std::nullopt, false); };
        views << [battles] { return new BattlesCard(*battles, false); };
        break;
    }
    case RankedTab::defense: {
        const auto battles = std::make_shared<const QList<RankedBattle>>(o.battlesOf(o.current));
        views << [battles, &o] {
            return new DefenseCard(std::nullopt, o.defense, o.defenseArmies, *battles, std::nullopt, false);
        };
        views << [battles] { return new BattlesCard(*battles, true); };
        break;
    }
    case RankedTab::history:
        if (o.previous)
            views << [&o] { return new PreviousSeasonGroup(o); };
        views << [&o] { return new HistoryCard(o.history, o.battles, false); };
        break;
    }
    return views;
}

void RankedLeagueScreen::updateCompare()
{
    m_usage->setSub(m_state->usageSub());
    if (!m_season || !m_state->overview())
        return;
    // Starting from the card's present inputs keeps its seasons and callbacks, among them the one
    // that opens the full-screen chart. Only the three values that depend on the compared players
    // are replaced.
    SeasonChartInputs in = m_season->inputs();
    in.compareTags = m_state->others();
    in.colorSlots = m_state->colorSlots();
    in.load = m_state->compare();
    m_season->setInputs(std::move(in));
}

// The excluded tags are taken by value because this is a coroutine: its frame keeps them while the
// sheet is open. The result is empty when no player was chosen.
QCoro::Task<std::optional<QString>> RankedLeagueScreen::pickPlayer(QStringList excluded, bool switching)
{
    QSet<QString> excludedSet;
    // Both sides of the comparison go through the same tag form, so a tag written differently
    // still counts as excluded.
    for (const QString &tag : excluded)
        excludedSet.insert(tag_form::request(tag));
    AddPlayerSheetState::Inputs in;
    in.switching = switching;
    for (const TagItem &item : m_saved.favoritesFirst()) {
        if (!excludedSet.contains(tag_form::request(item.tag)))
            in.candidates << item;
    }
    if (switching) {
        // Take favourites A and B, a saved player C, and A excluded. The candidates are B and C in
        // both cases. When switching, the quick picks are A and B, unfiltered; when adding to the
        // comparison, only B.
        in.quickPicks = m_saved.favorites();
    } else {
        for (const TagItem &item : std::as_const(in.candidates)) {
            if (item.favorite)
                in.quickPicks << item;
        }
    }
    in.excluded = excludedSet;
    in.source = std::make_shared<RepositoryAddPlayerSource>(m_repo);
    co_return co_await AddPlayerSheet::show(this, std::move(in));
}

void RankedLeagueScreen::openAddPlayer()
{
    QStringList excluded{m_state->mainTag()};
    excluded << m_state->others();
    // The lambda captures nothing and takes its values as parameters, which are copied into the
    // coroutine's frame. Captures would vanish with the temporary lambda at the first suspension.
    [](QPointer<RankedLeagueScreen> self, QStringList excluded) -> QCoro::Task<void> {
        const std::optional<QString> tag = co_await self->pickPlayer(excluded, false);
        // The page can close while the sheet is open, so the guarded pointer is checked again
        // after the wait.
        if (tag && self)
            self->m_state->addToCompare(*tag);
    }(QPointer<RankedLeagueScreen>(this), excluded);
}

void RankedLeagueScreen::switchPlayer()
{
    [](QPointer<RankedLeagueScreen> self) -> QCoro::Task<void> {
        const std::optional<QString> tag = co_await self->pickPlayer({self->m_state->mainTag()}, true);
        if (!tag || !self)
            co_return;
        const QString t = tag_form::request(*tag);
        const QString name = self->m_state->nameForSwitch(t);
        // All that the new page needs is fetched before the pop below, because this page may not
        // outlive it and self must not be used afterwards.
        OverlayHost *host = OverlayHost::of(self);
        StatsRepository *repo = &self->m_repo;
        SavedTagsState *saved = &self->m_saved;
        // The new page takes this one's place: this one leaves the history.
        HubPage::pop(self);
        if (host)
            RankedLeagueScreen::open(host, t, name, *repo, *saved);
    }(QPointer<RankedLeagueScreen>(this));
}

void RankedLeagueScreen::openRival(const QString &tag)
{
    // Unlike switchPlayer(), this leaves the present page in the history, so going back from the
    // rival returns to it. The name is left empty because only the tag is passed here.
    RankedLeagueScreen::open(this, tag, QString(), m_repo, m_saved);
}

} // namespace ranked_league_screen
