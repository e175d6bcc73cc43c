/*
 * Builds the Now tab as a widget tree whose contents are thrown away and made again from the
 * current state. Most signals from the tab state, the shell and the language switch end in
 * scheduleRebuild, which folds a burst of them into one rebuild on a later turn of the event loop.
 * That rebuild chooses between the empty state, when there is no player tag, and a foldable band
 * above a sheet of cards. The fold, the scaffold with its two holders, the pager positions and the
 * league card are kept apart so that they can outlast a build. Two notifiers, handed to the ranked
 * and league cards, tell the layout whether those cards count as shown.
 */
#include "ui/now/now_tab.h"

#include "core/bool_notifier.h"
#include "core/int_notifier.h"
#include "core/l10n.h"
#include "core/time/clock.h"
#include "services/home_shell_state.h"
#include "services/now/now_tab_state.h"
#include "services/usage/usage.h"
#include "state/saved_tags_state.h"
#include "ui/band/band_fold.h"
#include "ui/band/band_scaffold.h"
#include "ui/band/tarvok_refresh.h"
#include "ui/components/cards.h"
#include "ui/components/clear_scroll.h"
#include "ui/components/painted_box.h"
#include "ui/design/animation.h"
#include "ui/design/app_layout.h"
#include "ui/design/hub.h"
#include "ui/design/ui_events.h"
#include "ui/hub/ranked_slots.h"
#include "ui/hub/war_recap_screen.h"
#include "ui/now/now_cards.h"
#include "ui/now/swipe_pager.h"
#include "ui/widgets/glyph_icon.h"
#include "ui/widgets/masonry.h"
#include "ui/widgets/tarvok_3d_button.h"
#include "ui/widgets/text_label.h"
#include "ui/widgets/usage_screen.h"
#include "ui/widgets/usage_seen.h"

#include <QBoxLayout>
#include <QScopeGuard>
#include <QScrollArea>
#include <QTimer>

namespace {

constexpr int kStackGap = 14;
constexpr int kEmptyMaxWidth = 460;
constexpr int kEmptyPadding = 24;
constexpr qreal kEmptyRadius = 28;
constexpr int kEmptyIconBox = 72;
constexpr qreal kEmptyIcon = 40;
constexpr int kEmptyBottom = 120;
constexpr int kMasonryGap = 16;
constexpr int kMasonryRunGap = 32;
constexpr int kSheetBottom = 16 + 24;
const QMargins kBandPadding(16, 8, 16, 24);

// The layout is installed on w at once, so w must not have one yet. Zeroed margins and spacing
// replace the style's defaults, which would otherwise inset each nested widget a little more.
QVBoxLayout *stack(QWidget *w, int spacing = 0)
{
    auto *layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// The probe takes over the card's object name because sheetOrder lists the first named widget it
// meets on the way down. The name is read once, here, so it has to be set on the card before the
// card is wrapped.
QWidget *seen(const QString &name, QWidget *card)
{
    auto *probe = new UsageSeen(name, card);
    probe->setObjectName(card->objectName());
    return probe;
}

QString youMightLike()
{
    return L10n::tr("Talvez você curta", "You might like", "Quizás te guste");
}

QString aLittleMore()
{
    return L10n::tr("Um pouco mais", "A little more", "Un poco más");
}

// The title is captured already translated, so a new language reaches it only through a rebuild.
// The name needs the "header-" prefix for sheetOrder to list it.
QWidget *sectionHeader(const QString &title, bool first, const char *name)
{
    auto *header = new SectionHeader([title] { return title; }, nullptr, first);
    header->setObjectName(QLatin1String(name));
    return header;
}

// A community top card opens the community page on its scope and ranking.
std::function<void()> openCommunityOf(HomeShellState &shell, const CommunityTop &top)
{
    // The returned callback runs long after the build, so it guards the shell and copies scope and
    // kind: the top it was made from sits in a list local to buildSheet.
    const QPointer<HomeShellState> state(&shell);
    return [state, scope = top.scope, kind = top.kind] {
        if (state)
            state->openCommunity(scope, kind);
    };
}

} // namespace

// The notifiers are children of the tab, not of a card, so they keep their values while cards come
// and go. The body, the usage wrapper, the state and the fold must all exist before the first
// rebuild at the end, which uses them.
NowTab::NowTab(HomeShellState &shell, QWidget *parent)
    : QWidget(parent), m_shell(shell), m_liveAvailable(new BoolNotifier(shell.liveAvailable(), this)),
      m_rankedShown(new BoolNotifier(false, this)), m_leagueShown(new BoolNotifier(false, this)),
      m_leagueReload(new IntNotifier(0, this))
{
    const QPointer<HomeShellState> shellGuard(&shell);
    NowTabDeps deps{shell.playerTags(), shell.clanTags(), shell.repository(), &shell.usage(),
                    [shellGuard](const QString &tag) {
                        if (shellGuard)
                            shellGuard->openLiveWar(tag);
                    },
                    {}};
    const QPointer<NowTab> self(this);
    // Both guards are needed: the recap opens on the tab and borrows the repository of the shell.
    deps.onOpenRecap = [self, shellGuard](const RecentClanWar &clanWar, const QString &name, const QString &tag,
                                          const RecentPlayerWar &playerWar) {
        if (self && shellGuard)
            WarRecapScreen::open(self, clanWar, name, tag, playerWar, &shellGuard->repository());
    };
    m_state = new NowTabState(std::move(deps), this);
    // The band starts folded.
    band_fold::Options foldOptions;
    foldOptions.folded = true;
    // One fold serves every build; new band cards get its controller instead of a fold of their
    // own.
    m_fold = new BandFold(m_state, foldOptions);

    m_body = new QWidget;
    stack(m_body);
    m_usage = new UsageScreen(QStringLiteral("now"), m_body, nullptr, &shell.usage());
    auto *layout = stack(this);
    layout->addWidget(m_usage);

    connect(m_state, &NowTabState::changed, this, &NowTab::scheduleRebuild);
    connect(m_state, &NowTabState::rankedRequested, this, &NowTab::openRanked);
    // The wide band counts the ranked card among its cards per view.
    connect(m_rankedShown, &BoolNotifier::changed, this, [this] {
        // In one column nothing has to be rebuilt: the band shows one card per view whatever the
        // flags say, and the "Your week" header in the sheet listens to them itself.
        if (m_builtColumns >= 2)
            scheduleRebuild();
    });
    connect(m_leagueShown, &BoolNotifier::changed, this, [this] {
        if (m_builtColumns >= 2)
            scheduleRebuild();
    });
    // The league card reloads on each load after the first, not on each rebuild.
    connect(m_state, &NowTabState::leagueRevisionChanged, m_leagueReload, &IntNotifier::setValue);
    // Texts made with the data (the community tops) are made again in the new language.
    connect(&UiEvents::instance(), &UiEvents::languageChanged, this, [this] {
        m_state->retranslate();
        // The league card holds texts of its data too: the next build makes it anew.
        m_leagueKey.clear();
        scheduleRebuild();
    });
    connect(&shell, &HomeShellState::followedWarsChanged, this, &NowTab::scheduleRebuild);
    connect(&shell, &HomeShellState::liveAvailableChanged, this, [this](bool available) {
        m_liveAvailable->setValue(available);
        scheduleRebuild();
    });
    // Visibility depends on both the selected tab and live mode, so a change of either one
    // computes it again. The rebuild then passes it on to the usage wrapper.
    auto followVisibility = [this] {
        m_state->setVisible(tabVisible());
        scheduleRebuild();
    };
    connect(&shell, &HomeShellState::selectedTabChanged, this, followVisibility);
    connect(&shell, &HomeShellState::liveModeChanged, this, followVisibility);
    // The request is copied and cleared before it is handled, so it is taken once. Should clearing
    // it announce a change, the nested call finds no request and returns.
    auto takeRequest = [this] {
        const std::optional<QString> request = m_shell.nowRequest();
        if (!request)
            return;
        m_shell.setNowRequest(std::nullopt);
        m_state->onWidgetRequest(*request);
    };
    connect(&shell, &HomeShellState::nowRequestChanged, this, takeRequest);
    // A request set before the connection above sends no signal here, so it is looked for by hand.
    // The zero timer delays it until the constructor is done and the state has been started.
    if (shell.nowRequest())
        QTimer::singleShot(0, this, takeRequest);

    // The first build is direct, so the tab has content when the constructor returns. If start
    // already queued a rebuild, this one clears the flag and the waiting timer does nothing.
    m_state->start(tabVisible());
    rebuild();
}

NowTab::~NowTab()
{
    // These run while the child widgets still exist, since the QWidget destructor deletes the
    // children only after this body.
    m_state->dispose();
    m_fold->dispose();
    // Qt deletes a widget along with its parent, so a held league card that stands in no pager
    // must be deleted by hand.
    if (m_leagueHeld && !m_leagueHeld->parent())
        delete m_leagueHeld.data();
}

// Live mode counts as hidden even while the Now tab is the selected one.
bool NowTab::tabVisible() const
{
    return m_shell.selectedTab() == HomeShellState::kNowTab && !m_shell.liveMode();
}

void NowTab::setHeaderInset(int inset)
{
    if (inset == m_headerInset)
        return;
    m_headerInset = inset;
    // The inset sits on the body's own layout, which no rebuild replaces, so it needs setting only
    // when it changes.
    m_body->layout()->setContentsMargins(0, inset, 0, 0);
}

void NowTab::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A resize within the same column count is left to the layouts. Crossing from one column to
    // two moves the ranked and league cards from the sheet to the band, which takes a new build.
    if (AppLayout::columnsOf(this) != m_builtColumns)
        scheduleRebuild();
}

// Three calls in one handler give one rebuild, because the flag stays set until a build starts.
// Waiting for the event loop also lets the calling handler finish before the widgets it may belong
// to are deleted.
void NowTab::scheduleRebuild()
{
    if (m_rebuildQueued)
        return;
    m_rebuildQueued = true;
    QTimer::singleShot(0, this, [this] {
        // A direct rebuild in the meantime clears the flag, and then this timer has nothing left
        // to do.
        if (m_rebuildQueued)
            rebuild();
    });
}

void NowTab::rebuildNow()
{
    rebuild();
}

// Gives the names of cards, pagers and headers in child order, depth first. The walk stops at a
// named widget, so a deck is listed once and the cards inside it are not. In the empty state there
// is no sheet and the list is empty.
QStringList NowTab::sheetOrder() const
{
    QStringList names;
    if (!m_sheet)
        return names;
    const std::function<void(const QWidget *)> walk = [&](const QWidget *w) {
        for (QObject *child : w->children()) {
            auto *cw = qobject_cast<QWidget *>(child);
            // isHidden is true only for a widget hidden in its own right, so the order can be read
            // even while the whole tab is off screen. A hidden widget takes its whole subtree out
            // of the list.
            if (!cw || cw->isHidden())
                continue;
            const QString name = cw->objectName();
            if (name.startsWith(QLatin1String("now-")) || name.startsWith(QLatin1String("header-"))) {
                names.append(name);
                continue;
            }
            walk(cw);
        }
    };
    walk(m_sheet);
    return names;
}

// Registers the pager for the next build and returns it to where its namesake stood. The key wins
// over the index: if the card at stop 1 now stands at stop 2 because another was put before it,
// the pager goes to 2. If its key is gone, the old index is used.
SwipePager *NowTab::keep(const QString &name, SwipePager *pager)
{
    m_pagers.insert(name, pager);
    const Stop stop = m_stops.value(name);
    // The pager is not in a layout yet at this point, so the scroll waits for the event loop. With
    // the pager as the timer's context, the scroll is dropped if another build deletes the pager
    // first.
    if (stop.index > 0 || !stop.key.isEmpty())
        QTimer::singleShot(0, pager, [pager, stop] {
            const int at = stop.key.isEmpty() ? -1 : pager->stopOfKey(stop.key);
            const int target = at >= 0 ? at : stop.index;
            if (target > 0)
                pager->scrollTo(target * pager->step());
        });
    return pager;
}

void NowTab::rebuild()
{
    // Cleared before building, so that a change announced during the build queues another one
    // instead of being swallowed.
    m_rebuildQueued = false;
    // Positions must be read before the old pagers are deleted further down. Entries in m_stops
    // are not removed, so a pager absent from one build still finds its place when it comes back.
    for (auto it = m_pagers.constBegin(); it != m_pagers.constEnd(); ++it) {
        if (it.value())
            m_stops.insert(it.key(), Stop{it.value()->currentStop(), it.value()->keyAtStop(it.value()->currentStop())});
    }
    m_pagers.clear();
    // The league card outlives the pager it stood in; a build that does not take it again drops it.
    if (m_leagueHeld)
        m_leagueHeld->setParent(nullptr);
    // A scope guard covers both ways out, the early return of the empty state and the normal end.
    // Resetting the flag keeps a dropped league card from being counted in the band or holding up
    // the "Your week" header.
    const auto dropUnusedLeague = qScopeGuard([this] {
        if (m_leagueHeld && !m_leagueHeld->parent()) {
            delete m_leagueHeld.data();
            m_leagueShown->setValue(false);
        }
    });

    const int columns = AppLayout::columnsOf(this);
    m_builtColumns = columns;
    const bool wide = columns >= 2;
    const bool visible = tabVisible();
    const std::optional<QString> tag = m_state->playerTag();
    const bool hasPlayer = tag && !tag->isEmpty();
    m_usage->setActive(visible);
    // profileLoaded says that loading has ended, not that it brought a profile: ended without one
    // is reported as "error".
    if (!hasPlayer)
        m_usage->report(false, QStringLiteral("empty"));
    else if (!m_state->profileLoaded())
        m_usage->report(true, std::nullopt);
    else
        m_usage->report(false, m_state->profile() ? QStringLiteral("ok") : QStringLiteral("error"));

    // These point into widgets about to be deleted. Each branch sets only its own again, so the
    // empty state leaves the sheet and the pager null.
    m_empty = nullptr;
    m_sheet = nullptr;
    m_bandPager = nullptr;

    if (!hasPlayer) {
        if (visible)
            m_shell.usage().onboarding(QStringLiteral("open"));
        // The empty state replaces the band and the sheet (and their pull to refresh).
        delete m_shown.data();
        // The null band holder is what makes the next build with a player create the scaffold
        // again.
        m_bandHolder = nullptr;
        m_sheetHolder = nullptr;
        QWidget *empty = buildEmpty();
        m_empty = empty;
        m_shown = empty;
        m_body->layout()->addWidget(empty);
        return;
    }
    // Runs on the first build with a player and again after an empty state; other builds reuse the
    // scaffold.
    if (!m_bandHolder) {
        delete m_shown.data();
        m_bandHolder = new QWidget;
        stack(m_bandHolder);
        m_sheetHolder = new QWidget;
        stack(m_sheetHolder);
        auto *scaffold = new BandScaffold(m_fold, m_bandHolder, kBandPadding, m_sheetHolder);
        const QPointer<NowTab> self(this);
        auto *refresh = new TarvokRefresh(
            [self]() -> QCoro::Task<void> {
                // The tab may be gone when the pull happens. After the await, the coroutine
                // touches nothing of it.
                if (!self)
                    co_return;
                self->m_shell.usage().action(QStringLiteral("pull_refresh"), QStringLiteral("now"));
                co_await self->m_state->loadAll(true);
            },
            scaffold);
        m_shown = refresh;
        m_body->layout()->addWidget(refresh);
    }
    // The holders stay (the list keeps its scroll position); their contents are built anew.
    for (QWidget *holder : {m_bandHolder.data(), m_sheetHolder.data()}) {
        // Deleting a layout item does not delete its widget, so both are deleted. The league card
        // was detached at the top of the build; otherwise it would go here together with its old
        // pager.
        while (QLayoutItem *item = holder->layout()->takeAt(0)) {
            delete item->widget();
            delete item;
        }
    }
    // The wide flag puts the ranked and league cards in the band or in the sheet, never in both,
    // so the one held league card is asked for once in a build.
    m_bandHolder->layout()->addWidget(AppLayout::limit(columns, buildBand(wide)));
    m_sheetHolder->layout()->addWidget(AppLayout::limit(columns, buildSheet(wide, columns)));
}

QWidget *NowTab::buildEmpty()
{
    auto *card = new PaintedBox([] { return Hub::surface(); }, kEmptyRadius);
    card->setObjectName(QStringLiteral("now-empty"));
    card->setMaximumWidth(kEmptyMaxWidth);
    auto *col = stack(card);
    col->setContentsMargins(kEmptyPadding, kEmptyPadding, kEmptyPadding, kEmptyPadding);
    auto *iconBox = new PaintedBox([] { return Hub::accentLight(); }, 20);
    iconBox->setFixedSize(kEmptyIconBox, kEmptyIconBox);
    stack(iconBox)->addWidget(new GlyphIcon(QStringLiteral("bolt_rounded"), kEmptyIcon, [] { return Hub::accent(); }), 0,
                              Qt::AlignCenter);
    col->addWidget(iconBox, 0, Qt::AlignLeft);
    col->addSpacing(18);
    col->addWidget(new TextLabel([] { return L10n::tr("Quem é você no Tarvok?", "Who are you in Tarvok?", "¿Quién eres en Tarvok?"); },
                                 []() -> const TextStyle & { return Hub::title(22); }));
    col->addSpacing(8);
    col->addWidget(new TextLabel(
        [] {
            return L10n::tr("Pesquise seu jogador pelo nome ou pela #tag. O clã atual dele entra junto, e o app monta o Agora, o Clã e o Jogador para você.",
                            "Search your player by name or #tag. Their current clan comes along, and the app sets up Now, Clan and Player for you.",
                            "Busca tu jugador por nombre o #tag. Su clan actual entra junto y la app arma Ahora, Clan y Jugador para ti.");
        },
        []() -> const TextStyle & { return Hub::body(15, std::nullopt, 500, 1.35); }));
    col->addSpacing(22);
    const QPointer<HomeShellState> shell(&m_shell);
    // This label is plain text, unlike the two above, which are functions. It changes language
    // because the language signal schedules a rebuild.
    auto *button = new Tarvok3DButton(
        Tarvok3DButton::Label::withIcon(QStringLiteral("search_rounded"),
                                        L10n::tr("Buscar jogador", "Search player", "Buscar jugador")),
        [shell] {
            if (shell)
                shell->openAccounts();
        },
        [] { return Hub::accent(); }, [] { return Hub::onAccent(); }, 48);
    button->setObjectName(QStringLiteral("now-empty-search"));
    col->addWidget(button);

    // The card keeps its height for its width: centred by stretches, not by an alignment.
    auto *inner = new QWidget;
    auto *centre = new QVBoxLayout(inner);
    // The larger bottom margin lifts the card above the true middle: with height to spare, 120
    // below against 24 above moves it up by 48.
    centre->setContentsMargins(24, 24, 24, kEmptyBottom);
    centre->addStretch(1);
    auto *across = new QHBoxLayout;
    across->addStretch(1);
    // The stretch of 100 against 1 and 1 gives the card nearly all the width until it reaches its
    // maximum. Of 312 available pixels it gets about 306; of 952 it stops at 460 and the sides
    // share the remaining 492.
    across->addWidget(card, 100);
    across->addStretch(1);
    centre->addLayout(across);
    centre->addStretch(1);
    QScrollArea *scroll = clear_scroll::area();
    clear_scroll::setContent(scroll, inner);
    auto *outer = new PaintedBox([] { return Hub::bg(); }, 0);
    auto *v = stack(outer);
    v->addWidget(scroll);
    return outer;
}

// Lays out the pages in a fixed order: ranked and league cards when wide, then the player's own
// war, then the other followed wars.
QWidget *NowTab::buildBand(bool wide)
{
    const QString clanTag = m_state->clanTag();
    const QList<LiveStripWar> others = now_rules::otherWars(m_shell.followedWars(), clanTag);
    AnimationController *fold = m_fold->controller();
    const QPointer<HomeShellState> shell(&m_shell);
    const QPointer<NowTabState> state(m_state);

    NowWarCardInputs in;
    in.loading = !m_state->profileLoaded() || !m_state->liveLoaded();
    in.clanName = m_state->clanName();
    in.leagueIcon = m_state->leagueIconUrl();
    // An empty clan tag means "no clan" only once the profile has loaded. Until then hasClan stays
    // true, so that the card is not told there is no clan too early.
    in.hasClan = !clanTag.isEmpty() || !m_state->profileLoaded();
    in.playerTag = m_state->playerTag().value_or(QString());
    in.war = m_state->liveWar();
    // The own war card follows live availability only when it is the sole war in the band.
    in.liveAvailable = others.isEmpty() ? m_liveAvailable : nullptr;
    in.onOpenLive = [shell] {
        if (shell)
            shell->openLive();
    };
    // The tap has three targets: without a clan it opens live, an ended war opens its recap, and
    // anything else opens the war by clan tag. The recap callback holds a copy of the war, because
    // it runs after this build has returned.
    if (clanTag.isEmpty()) {
        in.onOpen = in.onOpenLive;
    } else if (in.war && now_rules::isEndedState(*in.war)) {
        in.onOpen = [state, war = *in.war] {
            if (state)
                state->openLiveRecap(war);
        };
    } else {
        in.onOpen = [state, clanTag] {
            if (state)
                state->openWar(clanTag);
        };
    }
    in.onOpenClanTab = [shell] {
        if (shell)
            shell->selectTab(HomeShellState::kClanTab);
    };
    in.fold = fold;

    QList<SwipePagerItem> items;
    QWidget *ranked = wide ? rankedCard(true) : nullptr;
    if (ranked)
        items.append({ranked, QStringLiteral("ranked"), m_rankedShown});
    QWidget *league = wide ? leagueCard(true) : nullptr;
    if (league)
        items.append({league, QStringLiteral("clan-league"), m_leagueShown});
    items.append({seen(QStringLiteral("now.my_war"), now_cards::nowWarCard(in)), QStringLiteral("my-war"), nullptr});
    for (const LiveStripWar &war : others) {
        const QString tag = war.clanTag;
        auto *card = now_cards::miniWarCard(
            war,
            [state, tag] {
                if (state)
                    state->openWar(tag);
            },
            fold);
        // The key is built from the clan tag, not the position, so keep can find this war again
        // after the list has changed.
        items.append({seen(QStringLiteral("now.other_wars"), card), QStringLiteral("war|") + tag, nullptr});
    }
    // A card counts only if it was built and its flag says shown. The number is fixed when the
    // pager is made, which is why a change of either flag rebuilds the wide layout.
    const int perView = wide ? now_rules::bandPerView(int(others.size()), ranked && m_rankedShown->value(),
                                                      league && m_leagueShown->value())
                             : 1;
    auto *pager = keep(QStringLiteral("band"), new SwipePager(items, 0, true, perView));
    pager->setObjectName(QStringLiteral("now-band-pager"));
    m_bandPager = pager;
    return pager;
}

// Reached from a tap on the ranked card and from a request of the state, so it checks the player
// and the registered screen itself and does nothing without them.
void NowTab::openRanked()
{
    const std::optional<QString> tag = m_state->playerTag();
    if (!tag || tag->isEmpty() || !ranked_slots::current().openScreen)
        return;
    ranked_slots::current().openScreen(this, *tag, m_state->playerName(), m_shell.repository(), m_shell.playerTags());
}

// Returns null without a player or a registered card, and the callers then add no page. Unlike the
// league card, it is made anew in each build.
QWidget *NowTab::rankedCard(bool inBand)
{
    const std::optional<QString> tag = m_state->playerTag();
    if (!tag || tag->isEmpty() || !ranked_slots::current().rankedCard)
        return nullptr;
    const QPointer<NowTab> self(this);
    ranked_slots::CardArgs args;
    args.tag = *tag;
    args.repository = &m_shell.repository();
    args.onOpen = [self] {
        if (self)
            self->openRanked();
    };
    // Only the band has a fold to follow; only the sheet asks for placeholders.
    args.fold = inBand ? m_fold->controller() : nullptr;
    args.shown = m_rankedShown;
    args.placeholders = !inBand;
    QWidget *card = ranked_slots::current().rankedCard(args);
    card->setObjectName(QStringLiteral("now-ranked"));
    return seen(QStringLiteral("now.ranked"), card);
}

// Hands back the held card while its key still matches, so a rebuild does not make it again. The
// caller must place the result in a parent, or the guard in rebuild deletes it.
QWidget *NowTab::leagueCard(bool inBand)
{
    const QString clanTag = m_state->clanTag();
    if (!m_leagueCard || clanTag.isEmpty())
        return nullptr;
    // The placement is part of the key because the fold controller is given to the card when it is
    // made. Going from one column to two changes "|sheet" to "|band", and the card is built again
    // with the fold.
    const QString key = clanTag + (inBand ? QStringLiteral("|band") : QStringLiteral("|sheet"));
    if (m_leagueHeld && m_leagueKey == key)
        return m_leagueHeld;
    delete m_leagueHeld.data();
    QWidget *card = m_leagueCard({this, clanTag, inBand ? m_fold->controller() : nullptr, m_leagueShown, m_leagueReload});
    if (!card)
        return nullptr;
    m_leagueHeld = seen(QStringLiteral("now.cwl"), card);
    m_leagueKey = key;
    return m_leagueHeld;
}

// The name is also the key under which keep stores the position, so it must differ from "band" and
// "leagues", which share the same map.
QWidget *NowTab::deck(const QString &name, const QList<CommunityTop> &tops)
{
    QList<SwipePagerItem> items;
    for (const CommunityTop &top : tops)
        items.append({seen(QStringLiteral("now.community"), now_cards::communityCard(top, openCommunityOf(m_shell, top))),
                      top.scope + QLatin1Char('|') + top.kind, nullptr});
    auto *pager = keep(name, new SwipePager(items, 0, false, 1));
    pager->setObjectName(QStringLiteral("now-deck-") + name);
    return pager;
}

QWidget *NowTab::buildSheet(bool wide, int columns)
{
    const QPointer<HomeShellState> shell(&m_shell);
    // The time is read once, so the agenda is filtered and drawn against the same moment.
    const QDateTime now = Clock::current().now();
    // Captures by reference, as it is called only within this function. The tap callback inside it
    // outlives the build and therefore copies the guarded shell pointer.
    auto agendaCard = [&] {
        return seen(QStringLiteral("now.competitive"),
                    now_cards::upcomingWars(now_rules::agendaShownAt(m_state->agenda(), now),
                                            [shell] {
                                                if (shell)
                                                    shell->openEsportsSchedule();
                                            },
                                            QStringLiteral("emoji_events_rounded"),
                                            L10n::tr("Competitivo", "Competitive", "Competitivo"),
                                            L10n::tr("Nenhuma guerra competitiva marcada para os próximos dias.",
                                                     "No competitive war scheduled for the next days.",
                                                     "Ninguna guerra competitiva programada para los próximos días."),
                                            now));
    };
    auto newsCard = [&] {
        return seen(QStringLiteral("now.news"), now_cards::newsCard(m_state->news(), !m_state->newsLoaded()));
    };
    const QList<CommunityTop> mine = now_rules::myTops(m_state->tops());
    const QList<CommunityTop> others = now_rules::otherTops(m_state->tops());

    auto *sheet = new QWidget;
    m_sheet = sheet;
    auto *col = stack(sheet);
    col->setContentsMargins(0, 0, 0, kSheetBottom);
    if (!wide) {
        bool first = true;
        QList<SwipePagerItem> leagues;
        if (QWidget *ranked = rankedCard(false))
            leagues.append({ranked, QStringLiteral("ranked"), m_rankedShown});
        if (QWidget *league = leagueCard(false))
            leagues.append({league, QStringLiteral("clan-league"), m_leagueShown});
        if (!leagues.isEmpty()) {
            const auto anyShown = [this] { return m_rankedShown->value() || m_leagueShown->value(); };
            QWidget *week = sectionHeader(L10n::tr("Sua semana", "Your week", "Tu semana"), true, "header-your-week");
            week->setVisible(anyShown());
            // The header is the context of the connection, so the link ends when a rebuild deletes
            // the header, while the flags live on.
            for (BoolNotifier *flag : {m_rankedShown, m_leagueShown})
                connect(flag, &BoolNotifier::changed, week, [week, anyShown] { week->setVisible(anyShown()); });
            col->addWidget(week);
            // While the week header is hidden, the next header is the topmost one on view and is
            // built as the first.
            first = !anyShown();
            auto *pager = keep(QStringLiteral("leagues"), new SwipePager(leagues, 0, false, 1));
            pager->setObjectName(QStringLiteral("now-leagues"));
            col->addWidget(pager);
        }
        col->addWidget(sectionHeader(youMightLike(), first, "header-you-might-like"));
        col->addWidget(agendaCard());
        // The gap is added together with the deck, so an empty list leaves no double space.
        if (!mine.isEmpty()) {
            col->addSpacing(kStackGap);
            col->addWidget(deck(QStringLiteral("mine"), mine));
        }
        col->addSpacing(kStackGap);
        col->addWidget(newsCard());
        if (!others.isEmpty()) {
            col->addWidget(sectionHeader(aLittleMore(), false, "header-a-little-more"));
            col->addWidget(deck(QStringLiteral("others"), others));
        }
        col->addStretch(1);
        return sheet;
    }

    auto *tiles = new QWidget;
    auto *masonry = new Masonry(columns, kMasonryGap, kMasonryRunGap, tiles);
    // Without other tops, each card is a tile of its own for the masonry to spread. With them
    // there are just two tiles, so that each header stays above its own cards.
    if (others.isEmpty()) {
        col->addWidget(sectionHeader(youMightLike(), true, "header-you-might-like"));
        masonry->addWidget(agendaCard());
        for (const CommunityTop &top : mine)
            masonry->addWidget(seen(QStringLiteral("now.community"), now_cards::communityCard(top, openCommunityOf(m_shell, top))));
        masonry->addWidget(newsCard());
    } else {
        auto *first = new QWidget;
        auto *a = stack(first, kStackGap);
        a->addWidget(sectionHeader(youMightLike(), true, "header-you-might-like"));
        // With no spacing in the layout, the gaps come from the addSpacing calls: none between
        // header and agenda, 14 between cards.
        a->setSpacing(0);
        a->addWidget(agendaCard());
        for (const CommunityTop &top : mine) {
            a->addSpacing(kStackGap);
            a->addWidget(seen(QStringLiteral("now.community"), now_cards::communityCard(top, openCommunityOf(m_shell, top))));
        }
        a->addSpacing(kStackGap);
        a->addWidget(newsCard());
        auto *second = new QWidget;
        auto *b = stack(second);
        // Built as a first header too, because it stands at the top of its own tile.
        b->addWidget(sectionHeader(aLittleMore(), true, "header-a-little-more"));
        // Gaps go between cards only: three tops get two gaps, 28 pixels in all.
        bool firstTop = true;
        for (const CommunityTop &top : others) {
            if (!firstTop)
                b->addSpacing(kStackGap);
            firstTop = false;
            b->addWidget(seen(QStringLiteral("now.community"), now_cards::communityCard(top, openCommunityOf(m_shell, top))));
        }
        masonry->addWidget(first);
        masonry->addWidget(second);
    }
    col->addWidget(tiles);
    // Takes up the height left over, so the tiles stay at the top of a tall window.
    col->addStretch(1);
    return sheet;
}
