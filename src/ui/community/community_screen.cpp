/*
 * Shows the community rankings below a band of controls, either embedded in another view or as a
 * page of its own. The controls write the user's choice to m_state, whose changed signal leads to
 * syncContent and whose pageChanged signal leads to showPage. rebuildChrome replaces everything
 * under m_frame when the layout key, language or text scale changes, and ends in syncContent. That
 * method picks a loader, a message or a page stack by phase, and showPage fills a slot of the
 * stack on its first visit. Scroll positions are stored apart from the widgets, and must be saved
 * before m_contentKey and m_pageScrolls change.
 */
#include "ui/community/community_screen.h"

#include "core/l10n.h"
#include "data/repositories/stats_repository.h"
#include "services/community/community_rules.h"
#include "services/community/community_source.h"
#include "ui/band/band_scroll_area.h"
#include "ui/band/band_sheet.h"
#include "ui/band/sheet_grip.h"
#include "ui/band/tarvok_refresh.h"
#include "ui/community/community_armies.h"
#include "ui/community/community_controls.h"
#include "ui/community/community_pages.h"
#include "ui/design/app_layout.h"
#include "ui/design/app_text.h"
#include "ui/design/hub.h"
#include "ui/design/ui_events.h"
#include "ui/hub/hub_segmented.h"
#include "ui/nav/hub_page.h"
#include "ui/ranked/rank_widgets.h"
#include "ui/widgets/glyph_icon.h"
#include "ui/widgets/hub_filled_button.h"
#include "ui/widgets/text_label.h"
#include "ui/widgets/usage_screen.h"
#include "ui/widgets/velloran_loader.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cmath>

namespace community_screen {

namespace {

constexpr int kLoaderSize = 64;
constexpr int kLoaderLapMs = 2800;
// Has to match BandIconButton::kSide, because chromeKey reserves this width for the back button
// when it decides whether the title fits.
constexpr int kBackWidth = 48;

QString titleText()
{
    return L10n::tr("Comunidade", "Community", "Comunidad");
}

// Zeroes the margins that a new layout would take from the style, so nested columns add no insets
// unless a caller sets them.
QVBoxLayout *column(QWidget *owner, int spacing = 0)
{
    auto *col = new QVBoxLayout(owner);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(spacing);
    return col;
}

// Captures the string by value, so the label does not follow a language change; rebuildChrome
// makes new labels for that.
TextLabel *centred(const QString &text, TextLabel::StyleFn style)
{
    auto *label = new TextLabel([text] { return text; }, std::move(style));
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    return label;
}

// Centres its only child at most `limit` wide, on the page background.
class BodyColumn : public QWidget {
public:
    BodyColumn(QWidget *child, int limit) : m_child(child), m_limit(limit)
    {
        // Reparenting hands the child over to this widget, which destroys it along with itself.
        child->setParent(this);
        setAutoFillBackground(false);
    }
    void setLimit(int limit)
    {
        m_limit = limit;
        place();
    }

protected:
    void resizeEvent(QResizeEvent *) override { place(); }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), Hub::bg());
    }

private:
    // There is no layout here, so the geometry is set by hand on each resize. With a width of 1000
    // and a limit of 600 the child gets x 200 and width 600; below the limit it fills the width.
    void place()
    {
        const int w = std::min(width(), m_limit);
        m_child->setGeometry((width() - w) / 2, 0, w, height());
    }
    QWidget *m_child;
    int m_limit;
};

} // namespace

} // namespace community_screen


// Wraps the repository in a CommunitySource and hands over to the constructor below, so both ways
// of creating the screen share one set-up.
CommunityScreen::CommunityScreen(StatsRepository &repository, Options options, QWidget *parent)
    : CommunityScreen(std::make_shared<RepositoryCommunitySource>(repository), std::move(options), parent)
{}

CommunityScreen::CommunityScreen(std::shared_ptr<CommunitySource> source, Options options, QWidget *parent)
    : QWidget(parent), m_options(std::move(options))
{
    setObjectName(QStringLiteral("community_screen"));
    // Reads m_options, because the options parameter has already been moved from.
    CommunityScreenState::Start start{m_options.initialScope, m_options.initialPage, m_options.previousSeason};
    m_state = new CommunityScreenState(std::move(source), start, this);

    m_frame = new QWidget;
    m_usage = new UsageScreen(QStringLiteral("community"), m_frame, this);
    m_usage->setActive(m_options.active);
    auto *root = community_screen::column(this);
    root->addWidget(m_usage);

    connect(m_state, &CommunityScreenState::changed, this, [this] { syncContent(); });
    connect(m_state, &CommunityScreenState::pageChanged, this, [this](int page) { showPage(page); });
    // Many labels hold strings translated when they were built, so a new language needs new
    // widgets and not just a repaint. m_state is kept, and with it the scope, season and page.
    connect(&UiEvents::instance(), &UiEvents::languageChanged, this, [this] {
        m_chromeKey.reset();
        rebuildChrome();
    });
    connect(&UiEvents::instance(), &UiEvents::textScaleChanged, this, [this] {
        m_chromeKey.reset();
        rebuildChrome();
    });
    // Comes last: it reads m_state and builds into m_frame, so both must exist.
    rebuildChrome();
}

CommunityScreen::~CommunityScreen() = default;

// A pushed page is never embedded and starts active, whatever the caller passed. The factory holds
// the repository through a QPointer and gives no page if the repository has been destroyed by the
// time it runs.
void CommunityScreen::open(QWidget *context, StatsRepository &repository, Options options)
{
    options.embedded = false;
    options.active = true;
    QPointer<StatsRepository> repo(&repository);
    HubPage::open(context, [repo, options]() -> QWidget * {
        if (!repo)
            return nullptr;
        return new CommunityScreen(*repo, options);
    });
}

void CommunityScreen::setActive(bool active)
{
    m_options.active = active;
    m_usage->setActive(active);
}

// The breakpoints follow the top-level window, so an embedded screen in a narrow pane still gets
// the scale and body width of the whole window.
int CommunityScreen::windowWidth() const
{
    return window() ? window()->width() : width();
}

// Collects all that decides the shape of the chrome, so that resizeEvent can compare two keys
// instead of rebuilding each time. The titles are measured with the same size and weight that
// rebuildChrome gives them, 20 in compact and 24 otherwise, both at 800; change them together.
CommunityScreen::ChromeKey CommunityScreen::chromeKey() const
{
    ChromeKey key;
    key.compact = AppLayout::shortLandscapeOf(this);
    const qreal w = windowWidth();
    const qreal left = m_options.embedded ? 20 : 4;
    const qreal back = m_options.embedded ? 0 : community_screen::kBackWidth;
    const qreal toggle = CommunitySeasonToggle::widthFor(this);
    if (key.compact) {
        qreal widest = 0;
        for (const QString &label : community_rules::scopeLabels())
            widest = std::max(widest, rank_widgets::hubTextSize(this, label, Hub::title(12)).width());
        const qreal title = rank_widgets::hubTextSize(this, community_screen::titleText(), Hub::body(20, std::nullopt, 800)).width();
        // Adds up the compact band row from left to right. For a pushed page the fixed parts are
        // 48 + 4 + 16 + 72 + 12 + 48 + 8 = 208, with the title, four times the widest label and
        // the toggle on top. When embedded, 0 and 20 replace 48 and 4, which gives 176.
        const qreal room = back + left + title + 16 + (4 * (widest + 16) + 8) + 12 + toggle + 48 + 8;
        key.title = w >= room;
        key.refresh = true;
    } else {
        const qreal title = rank_widgets::hubTextSize(this, community_screen::titleText(), Hub::body(24, std::nullopt, 800)).width();
        // The 20 is the right margin of the band. Besides title and toggle, a pushed page needs 4
        // + 20 + 48 = 72 px and an embedded one 40.
        const qreal need = left + 20 + back + title + toggle;
        key.title = community_rules::titleFits(w, need);
        key.refresh = community_rules::refreshShown(w, need);
    }
    key.bodyWidth = community_rules::bodyWidthFor(int(w));
    key.scale = community_pages::scaleFor(int(w));
    return key;
}

void CommunityScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // An empty m_chromeKey also counts as different. A resize that leaves the key unchanged keeps
    // the widgets, and with them the built pages.
    if (chromeKey() != m_chromeKey)
        rebuildChrome();
}

void CommunityScreen::keyPressEvent(QKeyEvent *event)
{
    // Escape closes a pushed page only; when embedded, the key goes to the base class so that a
    // parent can have it.
    if (!m_options.embedded && event->key() == Qt::Key_Escape) {
        HubPage::pop(this);
        return;
    }
    QWidget::keyPressEvent(event);
}

void CommunityScreen::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Hub::bg());
}

// Builds the band, selector, tabs and content host anew for the current key. It can run at any
// time after construction, because what must survive lives in m_state and m_scrollPositions.
void CommunityScreen::rebuildChrome()
{
    // Must come before the teardown, while m_pageScrolls still points to the visible scroll areas.
    saveScroll();
    const ChromeKey key = chromeKey();
    m_chromeKey = key;
    m_compact = key.compact;
    // Everything under the frame is built again; the state stays.
    for (QWidget *child : m_frame->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        // deleteLater waits for the event loop, so the old widgets are hidden at once to keep them
        // from showing next to the new ones.
        child->hide();
        child->deleteLater();
    }
    // A widget accepts no second layout while it has one, so the old one goes before column
    // installs its successor. On the first run this deletes null, which does nothing.
    delete m_frame->layout();
    // Title, back and refresh are not built in every variant, so their pointers are cleared here.
    // The toggle, selector and tabs are always assigned again below.
    m_title = nullptr;
    m_back = nullptr;
    m_refresh = nullptr;
    m_content = nullptr;
    m_pages = nullptr;
    m_pageScrolls.clear();
    // The cached stacks are children of the old status body and go away with it. Without a content
    // key, the saveScroll call inside syncContent also returns early instead of working on the
    // cleared list.
    m_contentKey.reset();
    m_cached.clear();
    m_cachedFor.reset();

    const QPointer<CommunityScreen> self(this);
    auto *frameCol = community_screen::column(m_frame);

    // Band row.
    auto *bandRow = new QWidget;
    auto *row = new QHBoxLayout(bandRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    if (!m_options.embedded) {
        m_back = new BandIconButton(QStringLiteral("arrow_back"), [self] {
            if (self)
                HubPage::pop(self);
        });
        m_back->setToolTip(HubPage::backTooltip());
        m_back->setAccessibleName(HubPage::backTooltip());
        m_back->setObjectName(QStringLiteral("community_back"));
        row->addWidget(m_back, 0, Qt::AlignVCenter);
    }
    m_toggle = new CommunitySeasonToggle(m_state->previous(), [self](bool previous) {
        if (!self)
            return;
        // syncContent moves the selector and the tabs but not the toggle, so the toggle's position
        // is set here before the state is told.
        self->m_toggle->setPrevious(previous);
        self->m_state->setSeason(previous);
    });
    auto makeTitle = [this](qreal size) {
        m_title = new TextLabel(&community_screen::titleText,
                                [size] { return std::cref(Hub::body(size, Hub::onBand(), 800)); });
        m_title->setMaxLines(1);
        m_title->setObjectName(QStringLiteral("community_title"));
    };
    auto makeRefresh = [this, self] {
        m_refresh = new BandIconButton(QStringLiteral("refresh"), [self] {
            if (self)
                self->m_state->refresh();
        });
        const QString tip = L10n::tr("Atualizar", "Refresh", "Actualizar");
        m_refresh->setToolTip(tip);
        m_refresh->setAccessibleName(tip);
        m_refresh->setObjectName(QStringLiteral("community_refresh"));
    };
    m_scopes = new HubSegmented(&community_rules::scopeLabels,
                                int(community_rules::scopes().indexOf(m_state->scope())), [self](int index) {
                                    if (!self)
                                        return;
                                    self->m_scopes->setSelected(index);
                                    self->m_state->selectScope(community_rules::scopes().value(index));
                                });
    m_scopes->setObjectName(QStringLiteral("community_scopes"));
    // A tap only tells the state. The tab bar moves when pageChanged comes back through showPage.
    m_tabs = new CommunityTabBar(community_rules::pageLabels(m_state->ranked()), m_state->page(), [self](int page) {
        if (self)
            self->m_state->setPage(page);
    });

    m_contentHost = new QWidget;
    m_statusBody = new QWidget;
    community_screen::column(m_statusBody);
    // Starts as loading without a result; the syncContent call at the end gives it the real
    // status.
    m_status = new UsageStatus(true, std::nullopt, m_statusBody);
    community_screen::column(m_contentHost)->addWidget(m_status);

    // Compact puts the selector into the band row to save height and always has a refresh button.
    // The other layout places the selector on the sheet and may drop title and refresh.
    if (key.compact) {
        if (key.title) {
            makeTitle(20);
            row->addWidget(m_title, 0, Qt::AlignVCenter);
            row->addSpacing(16);
        }
        row->addWidget(m_scopes, 1, Qt::AlignVCenter);
        row->addSpacing(12);
        row->addWidget(m_toggle, 0, Qt::AlignVCenter);
        makeRefresh();
        row->addWidget(m_refresh, 0, Qt::AlignVCenter);
        frameCol->addWidget(new IdentityBand(bandRow, QMargins(m_options.embedded ? 20 : 4, 8, 8, 12)));
        auto *inner = new QWidget;
        auto *innerCol = community_screen::column(inner);
        innerCol->addSpacing(4);
        innerCol->addWidget(m_tabs);
        innerCol->addWidget(m_contentHost, 1);
        m_body = inner;
        auto *centre = new community_screen::BodyColumn(inner, key.bodyWidth);
        frameCol->addWidget(new BandSheet(centre, false), 1);
    } else {
        if (key.title) {
            makeTitle(24);
            row->addWidget(m_title, 1, Qt::AlignVCenter);
            row->addWidget(m_toggle, 0, Qt::AlignVCenter);
        } else {
            // Without a title nothing else stretches, so the toggle takes the spare width and
            // stays left, which keeps the refresh button at the right edge.
            row->addWidget(m_toggle, 1, Qt::AlignVCenter | Qt::AlignLeft);
        }
        if (key.refresh) {
            makeRefresh();
            row->addWidget(m_refresh, 0, Qt::AlignVCenter);
        }
        frameCol->addWidget(new IdentityBand(bandRow, QMargins(m_options.embedded ? 20 : 4, 16, 20, 44)));
        frameCol->addWidget(new SheetTop());
        auto *inner = new QWidget;
        auto *innerCol = community_screen::column(inner);
        auto *scopeBox = new QWidget;
        auto *scopeCol = community_screen::column(scopeBox);
        scopeCol->setContentsMargins(20, 0, 20, 8);
        scopeCol->addWidget(m_scopes);
        innerCol->addWidget(scopeBox);
        innerCol->addWidget(m_tabs);
        innerCol->addWidget(m_contentHost, 1);
        m_body = inner;
        frameCol->addWidget(new community_screen::BodyColumn(inner, key.bodyWidth), 1);
    }
    m_tabs->setObjectName(QStringLiteral("community_tabs"));
    // Runs last because it may swap the tab bar inside its parent's layout and fills m_statusBody,
    // so both must be in place.
    syncContent(true);
}

// Joins season, scope and page, for example true, the scope and 1 with bars between them for the
// second page of the previous season. saveScroll writes the same format by hand; the two must stay
// alike or stored positions are not found.
QString CommunityScreen::scrollKey(int page) const
{
    return (m_state->previous() ? QStringLiteral("true") : QStringLiteral("false")) + QLatin1Char('|') +
           m_state->scope() + QLatin1Char('|') + QString::number(page);
}

// Takes season and scope from m_contentKey and not from m_state, which may already have moved on
// to the next choice while the old pages are still on screen. Pages that were never built have no
// scroll area and are skipped, so an older stored position stays.
void CommunityScreen::saveScroll()
{
    if (!m_contentKey || m_contentKey->phase != CommunityScreenState::Phase::data)
        return;
    for (int page = 0; page < m_pageScrolls.size(); ++page) {
        if (QScrollArea *area = m_pageScrolls.value(page))
            m_scrollPositions[(m_contentKey->previous ? QStringLiteral("true") : QStringLiteral("false")) +
                              QLatin1Char('|') + m_contentKey->scope + QLatin1Char('|') + QString::number(page)] =
                area->verticalScrollBar()->value();
    }
}

// Null while a loader or a message is shown, since there is no page stack then.
QWidget *CommunityScreen::currentPage() const
{
    return m_pages ? m_pages->currentWidget() : nullptr;
}

// Gives null for a page outside the list as well as for one that has not been built yet.
QScrollArea *CommunityScreen::pageScroll(int page) const
{
    return m_pageScrolls.value(page);
}

// Puts a message into a scroll area with pull to refresh, so the error, not-ready and empty states
// can be reloaded by the same gesture as a ranking page.
QWidget *CommunityScreen::single(QWidget *child)
{
    auto *scroll = new BandScrollArea;
    auto *box = new QWidget;
    auto *col = community_screen::column(box);
    col->setContentsMargins(16, 16, 16, 16);
    col->addWidget(child);
    col->addStretch(1);
    scroll->setContent(box);
    const QPointer<CommunityScreenState> state(m_state);
    return new TarvokRefresh(
        [state]() -> QCoro::Task<void> {
            if (state)
                co_await state->pullRefresh();
        },
        scroll);
}

QWidget *CommunityScreen::errorState()
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("community_error"));
    auto *col = community_screen::column(box);
    col->setContentsMargins(0, 40, 0, 40);
    col->addWidget(new GlyphIcon(QStringLiteral("cloud_off"), 40, [] { return Hub::textDim(); }), 0, Qt::AlignHCenter);
    col->addSpacing(12);
    col->addWidget(community_screen::centred(L10n::tr("Não deu para carregar os rankings.", "Could not load the rankings.",
                                    "No se pudieron cargar los rankings."),
                           [] { return std::cref(Hub::title(15)); }));
    const QString message = m_state->errorText();
    // Without a text from the state, the message and its 6 px gap are left out and the general
    // line stands alone.
    if (!message.isEmpty()) {
        col->addSpacing(6);
        col->addWidget(community_screen::centred(message, [] { return std::cref(Hub::body(12)); }));
    }
    col->addSpacing(16);
    auto *retry = new HubFilledButton([] { return L10n::tr("Tentar de novo", "Try again", "Intentar de nuevo"); },
                                      [] { return Hub::accent(); }, [] { return Hub::onAccent(); },
                                      QStringLiteral("refresh"));
    retry->setObjectName(QStringLiteral("community_retry"));
    const QPointer<CommunityScreenState> state(m_state);
    connect(retry, &QAbstractButton::clicked, this, [state] {
        if (state)
            state->retry();
    });
    col->addWidget(retry, 0, Qt::AlignHCenter);
    return box;
}

// Has no button of its own; single wraps it, so pulling down is the way to ask again from the
// body.
QWidget *CommunityScreen::notReady()
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("community_not_ready"));
    auto *col = community_screen::column(box);
    col->setContentsMargins(0, 40, 0, 40);
    col->addWidget(new GlyphIcon(QStringLiteral("hourglass_empty"), 40, [] { return Hub::textDim(); }), 0,
                   Qt::AlignHCenter);
    col->addSpacing(12);
    col->addWidget(community_screen::centred(L10n::tr("Rankings ainda sendo calculados", "Rankings are still being computed",
                                    "Rankings aún en cálculo"),
                           [] { return std::cref(Hub::title(15)); }));
    col->addSpacing(6);
    col->addWidget(community_screen::centred(L10n::tr("Volte em alguns minutos.", "Come back in a few minutes.", "Vuelve en unos minutos."),
                           [] { return std::cref(Hub::body(12)); }));
    return box;
}

// Brings the widgets in line with m_state. Without force it stops early when phase, version,
// scope, season and scale are unchanged. The page is not part of that key, because a page change
// goes through showPage.
void CommunityScreen::syncContent(bool force)
{
    // The selector and the tabs follow the scope.
    if (m_scopes)
        m_scopes->setSelected(int(community_rules::scopes().indexOf(m_state->scope())));
    if (m_tabs && m_tabs->labels() != community_rules::pageLabels(m_state->ranked())) {
        auto *tabs = new CommunityTabBar(community_rules::pageLabels(m_state->ranked()), m_state->page(),
                                         [self = QPointer<CommunityScreen>(this)](int page) {
                                             if (self)
                                                 self->m_state->setPage(page);
                                         });
        tabs->setObjectName(QStringLiteral("community_tabs"));
        // replaceWidget returns the layout item of the old bar and leaves it to the caller, hence
        // the delete. The old bar itself is not destroyed by this and is released on the next
        // line.
        delete m_tabs->parentWidget()->layout()->replaceWidget(m_tabs, tabs);
        m_tabs->deleteLater();
        m_tabs = tabs;
    }

    ContentKey key;
    key.phase = m_state->phase();
    key.version = m_state->version();
    key.scope = m_state->scope();
    key.previous = m_state->previous();
    key.scale = m_chromeKey ? m_chromeKey->scale : 1;
    // Stands before the early return, so the usage status is passed on even when the content stays
    // the same.
    m_status->setStatus(key.phase == CommunityScreenState::Phase::loading, m_state->usageResult());
    if (!force && m_contentKey == key)
        return;
    // m_contentKey still describes what is on screen at this point; after the assignment below,
    // the positions would be filed under the new season and scope.
    saveScroll();
    const QString cacheKey = (key.previous ? QStringLiteral("true|") : QStringLiteral("false|")) + key.scope;
    if (m_contentKey && m_pages && m_contentKey->phase == CommunityScreenState::Phase::data) {
        const QString shownKey =
            (m_contentKey->previous ? QStringLiteral("true|") : QStringLiteral("false|")) + m_contentKey->scope;
        // buildPage records a new scroll area in m_pageScrolls only, so the list is copied back to
        // the cache before the stack is left. Otherwise a later return would find the null entries
        // it was created with.
        m_cached[shownKey].scrolls = m_pageScrolls;
    }
    m_contentKey = key;
    // New statistics or a new scale: the kept pages are of no use any more.
    if (m_cachedFor != std::make_pair(key.version, key.scale)) {
        for (const CachedPages &c : std::as_const(m_cached)) {
            if (c.pages) {
                // The visible stack is released here, so m_content is cleared to keep the next
                // block from touching it again.
                if (c.pages == m_content)
                    m_content = nullptr;
                c.pages->hide();
                c.pages->deleteLater();
            }
        }
        m_cached.clear();
        m_cachedFor = std::make_pair(key.version, key.scale);
    }
    if (m_content) {
        m_content->hide();
        bool kept = false;
        // Cached stacks are merely hidden and stay in the layout for a quick return. Loaders and
        // messages are not in the cache, so they are released.
        for (const CachedPages &c : std::as_const(m_cached))
            kept = kept || c.pages == m_content;
        if (!kept)
            m_content->deleteLater();
    }
    m_pages = nullptr;
    m_pageScrolls.clear();

    QWidget *content = nullptr;
    switch (key.phase) {
    case CommunityScreenState::Phase::loading: {
        auto *box = new QWidget;
        auto *col = community_screen::column(box);
        col->addStretch(1);
        col->addWidget(new VelloranLoader(community_screen::kLoaderSize, community_screen::kLoaderLapMs), 0, Qt::AlignCenter);
        col->addStretch(1);
        box->setObjectName(QStringLiteral("community_loading"));
        content = box;
        break;
    }
    case CommunityScreenState::Phase::error:
        content = single(errorState());
        break;
    case CommunityScreenState::Phase::notReady:
        content = single(notReady());
        break;
    case CommunityScreenState::Phase::data:
        // Statistics have arrived but hold nothing for this season and scope, so a note takes the
        // place of the stack.
        if (!m_state->shownScope()) {
            content = single(community_pages::emptyNote(community_rules::emptyScopeText(m_state->previous())));
        } else if (m_cached.value(cacheKey).pages) {
            m_pages = m_cached.value(cacheKey).pages;
            m_pageScrolls = m_cached.value(cacheKey).scrolls;
            content = m_pages;
        } else {
            m_pages = new QStackedWidget;
            m_pages->setObjectName(QStringLiteral("community_pages"));
            // The three slots start empty and showPage fills one when it is first visited, so tabs
            // nobody opens cost no ranking widgets.
            for (int page = 0; page < 3; ++page) {
                auto *slot = new QWidget;
                community_screen::column(slot);
                m_pages->addWidget(slot);
            }
            m_pageScrolls = {nullptr, nullptr, nullptr};
            m_cached[cacheKey] = {m_pages, m_pageScrolls};
            content = m_pages;
        }
        break;
    }
    m_content = content;
    // A stack taken from the cache is still in the layout from its first showing and must not be
    // added twice.
    if (m_statusBody->layout()->indexOf(content) < 0)
        m_statusBody->layout()->addWidget(content);
    content->show();
    // A stack from the cache may stand on another tab than the state does, and a new one has only
    // empty slots; this call settles both.
    if (m_pages)
        showPage(m_state->page());
}

// Builds one tab from top to bottom and records its scroll area. For ranked scopes page 0 lists
// players and the later pages show armies; for the other scopes the page number is passed to
// competitiveRanking.
QWidget *CommunityScreen::buildPage(int page)
{
    const CommunityScope *scope = m_state->shownScope();
    if (!scope)
        return new QWidget;
    const QString key = m_state->scope();
    const bool ranked = m_state->ranked();
    const qreal scale = m_chromeKey ? m_chromeKey->scale : 1;

    auto *list = new QWidget;
    auto *col = community_screen::column(list);
    col->setContentsMargins(20, 12, 20, 16 + 24);
    col->addWidget(community_pages::periodLine(key, *scope, m_state->previous()));
    col->addSpacing(12);

    community_pages::Hooks hooks;
    const QPointer<CommunityScreen> self(this);
    hooks.open = [self](const community_rules::RankEntry &entry) {
        if (self)
            self->openProfile(entry.tag, entry.isClan, entry.sentName);
    };
    hooks.copy = [](QWidget *context, const QString &tag) { community_pages::copyTag(context, tag); };
    if (ranked && page > 0)
        col->addWidget(community_armies::armies(community_rules::armyRanking(*scope, page)));
    else if (ranked)
        col->addWidget(community_pages::ranking(community_rules::playersRanking(key, *scope), scale, hooks));
    else
        col->addWidget(community_pages::ranking(community_rules::competitiveRanking(*scope, page), scale, hooks));
    col->addSpacing(32);
    col->addWidget(community_pages::sampleNote(key, *scope));
    col->addSpacing(8);
    col->addWidget(community_pages::footerNote(community_rules::footerText(key, *scope, page)));
    col->addStretch(1);

    auto *scroll = new BandScrollArea;
    scroll->setObjectName(QStringLiteral("community_page_") + QString::number(page));
    scroll->setContent(list);
    // Needs the list to have an entry for this page already; syncContent sizes it to three, and
    // showPage rejects page numbers outside the stack.
    m_pageScrolls[page] = scroll;
    const int stored = m_scrollPositions.value(scrollKey(page), 0);
    if (stored > 0) {
        QPointer<QScrollArea> area(scroll);
        // The new area has not been laid out, so its scroll bar has no range yet and would clamp a
        // stored 300 to 0. Queuing the call lets the current work finish first.
        QMetaObject::invokeMethod(
            scroll, [area, stored] {
                if (area)
                    area->verticalScrollBar()->setValue(stored);
            },
            Qt::QueuedConnection);
    }
    const QPointer<CommunityScreenState> state(m_state);
    return new TarvokRefresh(
        [state]() -> QCoro::Task<void> {
            if (state)
                co_await state->pullRefresh();
        },
        scroll);
}

// Moves the tab bar even when no stack is shown, so a page chosen while loading is already marked
// when the data arrives.
void CommunityScreen::showPage(int page)
{
    if (m_tabs)
        m_tabs->setCurrent(page);
    if (!m_pages || page < 0 || page >= m_pages->count())
        return;
    QWidget *slot = m_pages->widget(page);
    // An empty layout marks a slot that was never visited. A second visit finds one item and just
    // switches, which keeps the built page and its scroll position.
    if (slot->layout()->count() == 0)
        slot->layout()->addWidget(buildPage(page));
    m_pages->setCurrentIndex(page);
}

void CommunityScreen::openProfile(const QString &tag, bool isClan, const std::optional<QString> &name)
{
    // The callback is copied out first because m_options belongs to this screen, which pop may
    // take away. An embedded screen stays where it is, and without a callback a tap on a pushed
    // page simply closes it.
    const OpenProfileFn open = m_options.onOpenProfile;
    if (!m_options.embedded)
        HubPage::pop(this);
    if (open)
        open(tag, isClan, name);
}
