/*
 * Shows the upcoming matches as a searchable list of cards, with a page of filters that slides in
 * over it. The state object holds the query, filters, load status and expanded matches; the
 * controls call into it, and its changed signal queues one rebuild(). That pass starts the page
 * transitions and, unless a load is pending, calls rebuildList() and rebuildFilters(). The list
 * asks for its rows through a callback that ends in card(), so a card can be built long after the
 * rebuild that described it. Animation controllers live outside the widgets, which lets a replaced
 * card carry on its motion.
 */
#include "ui/schedule/esports_schedule_screen.h"

#include "ui/schedule/lazy_row_list.h"

#include "core/l10n.h"
#include "services/schedule/esports_schedule_rules.h"
#include "services/schedule/esports_schedule_state.h"
#include "services/schedule/match_links.h"
#include "services/schedule/schedule_source.h"
#include "ui/components/cards.h"
#include "ui/components/clear_scroll.h"
#include "ui/components/painted_box.h"
#include "ui/design/animation.h"
#include "ui/design/hub.h"
#include "ui/design/icons.h"
#include "ui/nav/overlay_host.h"
#include "ui/sheets/sheet_parts.h"
#include "ui/sheets/upcoming_match_streams.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/glyph_icon.h"
#include "ui/widgets/hub_filled_button.h"
#include "ui/widgets/network_image.h"
#include "ui/widgets/text_button.h"
#include "ui/widgets/text_label.h"
#include "ui/widgets/usage_screen.h"
#include "ui/widgets/velloran_loader.h"
#include "core/time/clock.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace sched_rules = esports_schedule;

namespace {

constexpr int kSchedLoaderSize = 64;
constexpr int kSchedLoaderLapMs = 2800;
// Shared by the header's icon buttons and the search box, so the header row has one height.
constexpr int kSchedButtonSide = 44;
constexpr int kSchedCardPad = 20;
constexpr int kSchedSlotGap = 12;
// The filters page comes in from this fraction of its width to the right.
constexpr qreal kSchedPageShift = 0.08;

using SchedStyleFn = std::function<const TextStyle &()>;

// A square icon button on a surface (or transparent) with rounded corners and a tooltip.
PaintedBox *schedIconButton(const QString &icon, qreal size, std::function<QColor()> ink, const QString &tip,
                       std::function<void()> onTap, bool surface, int side = kSchedButtonSide, qreal radius = 12)
{
    // Each branch is wrapped in std::function because two lambdas have different types and the
    // conditional needs a common one. The colour goes in as a function rather than a value, so it
    // isn't fixed when the button is made.
    auto *box = new PaintedBox(surface ? std::function<QColor()>([] { return Hub::surface(); })
                                       : std::function<QColor()>([] { return QColor(Qt::transparent); }),
                               radius, {}, 0, std::move(onTap));
    box->setFixedSize(side, side);
    box->setToolTip(tip);
    // A button with an icon alone has no text to announce, so the tooltip doubles as its
    // accessible name.
    box->setAccessibleName(tip);
    auto *l = new QHBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(new GlyphIcon(icon, size, std::move(ink)), 0, Qt::AlignCenter);
    return box;
}

// The count of active filters on gold, over the filter button's corner.
class SchedCountBadge : public QWidget {
public:
    // Clicks on the badge must reach the filter button underneath it, so the badge takes no mouse
    // events.
    explicit SchedCountBadge(QWidget *parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }
    void setCount(int count)
    {
        m_count = count;
        // With a count of 0 the badge disappears instead of showing a zero.
        setVisible(count > 0);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Hub::gold());
        // A corner radius of half the height gives round ends; at the 18 by 18 size set by the
        // screen it is a full circle.
        p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        drawText(p, QRectF(rect()), Hub::title(11, Hub::onGold()), QString::number(m_count), Qt::AlignCenter);
    }

private:
    int m_count = 0;
};

// Holds one child at the host's size, shifted right by a fraction of its width (clipped).
class SchedSlideHost : public QWidget {
public:
    // The host becomes the child's parent and owner. It has no layout, so place() alone gives the
    // child its geometry.
    explicit SchedSlideHost(QWidget *child) : m_child(child) { child->setParent(this); }
    void setShift(qreal fraction)
    {
        m_shift = fraction;
        place();
    }

protected:
    void resizeEvent(QResizeEvent *) override { place(); }

private:
    // The child keeps the host's full size and only its x moves. At a width of 1000 and a shift of
    // 0.08 it starts at x = 80, and its last 80 pixels fall outside the host and are clipped.
    void place() { m_child->setGeometry(int(std::round(m_shift * width())), 0, width(), height()); }

    QWidget *m_child;
    qreal m_shift = 0;
};

// Shows the top of its child, as tall as the child times the controller's value.
class SchedUnfold : public QWidget {
public:
    // The fold owns its child but not the controller, which belongs to the screen and outlives
    // single cards. The first refresh() gives a fold built in mid-animation the height of that
    // moment.
    SchedUnfold(QWidget *child, AnimationController *motion) : m_child(child), m_motion(motion)
    {
        child->setParent(this);
        connect(motion, &AnimationController::valueChanged, this, [this] { refresh(); });
        refresh();
    }
    // The child's text may wrap, so its height depends on the width. Saying so makes the layout
    // ask heightForWidth() rather than rely on the hint.
    bool hasHeightForWidth() const override { return true; }
    // Rounded up so that a partly open fold never loses its last fraction of a pixel: a child 101
    // high at 0.5 gives 50.5, so 51.
    int heightForWidth(int w) const override { return int(std::ceil(fullHeight(w) * shown())); }
    // Layouts that ask for the size hint get the height at the present width.
    QSize sizeHint() const override
    {
        // Before the first layout the width can be 0, which is no basis for wrapping, so the
        // child's own preferred width stands in.
        const int w = width() > 0 ? width() : m_child->sizeHint().width();
        return {m_child->sizeHint().width(), heightForWidth(w)};
    }
    // A zero minimum lets the layout shrink the fold to nothing; the child's minimum would
    // otherwise stop it halfway.
    QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        // A new height alone needs no new geometry request, since that height came from the layout
        // in answer to one. A new width can wrap the child differently and so changes the height
        // to ask for.
        place();
        if (event->oldSize().width() != width())
            updateGeometry();
    }

private:
    // A controller that has gone counts as fully unfolded, so the content stays visible rather
    // than stuck at a partial height.
    qreal shown() const { return m_motion ? m_motion->value() : 1; }
    int fullHeight(int w) const
    {
        return m_child->hasHeightForWidth() ? m_child->heightForWidth(w) : m_child->sizeHint().height();
    }
    void refresh()
    {
        // Folded links take no focus.
        m_child->setVisible(shown() > 0);
        // The new height is announced to the parent layout, and the child is placed at once for
        // the case where the layout leaves this widget's size unchanged.
        updateGeometry();
        place();
    }
    // The child always lies at the top with its full height. The fold's own smaller height cuts
    // off the bottom, which is what makes the links appear from the top down.
    void place() { m_child->setGeometry(0, 0, width(), fullHeight(width())); }

    QWidget *m_child;
    QPointer<AnimationController> m_motion;
};

// A choice chip of the filters page.
PaintedBox *schedChoiceChip(const QString &text, bool selected, std::function<void()> onTap)
{
    // Selection is fixed when the chip is built: fill, border and text colour all follow from it
    // here. A changed choice therefore needs new chips, which rebuildFilters() makes.
    auto *chip = new PaintedBox(selected ? std::function<QColor()>([] { return Hub::accentLight(); })
                                         : std::function<QColor()>([] { return Hub::surface(); }),
                                10, selected ? std::function<QColor()>([] { return Hub::gold(); }) : std::function<QColor()>(),
                                selected ? 1 : 0, std::move(onTap));
    chip->setObjectName(selected ? QStringLiteral("schedule_chip_selected") : QStringLiteral("schedule_chip"));
    // rebuildFilters() also finds a chip again by this name when it gives the focus back after
    // replacing the chips.
    chip->setAccessibleName(text);
    auto *l = new QHBoxLayout(chip);
    l->setContentsMargins(12, 7, 12, 7);
    l->addWidget(sheet_parts::label(text, selected ? SchedStyleFn([]() -> const TextStyle & { return Hub::body(12, Hub::accent(), 500); })
                                      : SchedStyleFn([]() -> const TextStyle & { return Hub::body(12, Hub::text(), 500); }),
                       1));
    return chip;
}

} // namespace

// Wraps the repository in a schedule source and hands over to the other constructor, which does
// all the setup.
EsportsScheduleScreen::EsportsScheduleScreen(StatsRepository &repository, CompareFn onCompare, AddClanFn onAddClan,
                                             CloseFn onClose, qreal bottomInset, QWidget *parent)
    : EsportsScheduleScreen(std::make_shared<RepositoryScheduleSource>(repository), std::move(onCompare),
                            std::move(onAddClan), std::move(onClose), bottomInset, parent)
{
}

// The state and the three controllers are children of the screen and exist before any widget is
// built, as the callbacks and connections below refer to them.
EsportsScheduleScreen::EsportsScheduleScreen(std::shared_ptr<ScheduleSource> source, CompareFn onCompare,
                                             AddClanFn onAddClan, CloseFn onClose, qreal bottomInset, QWidget *parent)
    : QWidget(parent), m_state(new EsportsScheduleState(std::move(source), this)),
      m_onCompare(std::move(onCompare)),
      m_onAddClan(std::move(onAddClan)), m_onClose(std::move(onClose)), m_bottomInset(bottomInset),
      m_mainMotion(new AnimationController(kFiltersMs, this)), m_filtersMotion(new AnimationController(kFiltersMs, this)),
      m_clearMotion(new AnimationController(kClearFadeMs, this))
{
    setObjectName(QStringLiteral("esports_schedule"));
    auto *inner = new QWidget;
    auto *stack = new QStackedLayout(inner);
    // StackAll keeps the loader, the main view and the filters page on top of one another instead
    // of showing one at a time. Which of them is seen is decided in rebuild() and
    // placeFiltersPage().
    stack->setStackingMode(QStackedLayout::StackAll);
    m_usage = new UsageScreen(QStringLiteral("schedule"), inner, this);
    m_usage->setActive(true);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_usage);

    // The loading mark, alone, while a load is pending.
    m_loader = new QWidget;
    auto *loaderBox = new QVBoxLayout(m_loader);
    loaderBox->addWidget(new VelloranLoader(kSchedLoaderSize, kSchedLoaderLapMs), 0, Qt::AlignCenter);
    stack->addWidget(m_loader);

    // The main view: header, then the list or a message.
    m_main = new QWidget;
    auto *mainBox = new QVBoxLayout(m_main);
    mainBox->setContentsMargins(0, 0, 0, 0);
    mainBox->setSpacing(0);
    m_header = new QWidget;
    m_header->setObjectName(QStringLiteral("schedule_header"));
    m_header->setMaximumWidth(int(sched_rules::kMaxContentWidth));
    auto *headerRow = new QHBoxLayout(m_header);
    headerRow->setContentsMargins(kHeaderPadH, 12, kHeaderPadH, 8);
    headerRow->setSpacing(8);
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("schedule_search"));
    m_search->setFrame(false);
    m_search->setPlaceholderText(L10n::tr("Pesquisar clã", "Search clan", "Buscar clan"));
    sheet_parts::applyFieldLook(m_search);
    // The box outlines itself while the field has the focus.
    PaintedBox *searchBox = sheet_parts::fieldBox(m_search, [] { return Hub::accent(); });
    searchBox->setObjectName(QStringLiteral("schedule_search_box"));
    auto *searchRow = new QHBoxLayout(searchBox);
    searchRow->setContentsMargins(12, 0, 12, 0);
    searchRow->setSpacing(8);
    searchRow->addWidget(new GlyphIcon(QStringLiteral("search"), 20, [] { return Hub::textDim(); }));
    searchRow->addWidget(m_search, 1);
    searchBox->setFixedHeight(kSchedButtonSide);
    headerRow->addWidget(searchBox, 1);
    // The query lives in the state. rebuild() writes it back into the field only when the two
    // differ, because setText() moves the cursor to the end and would disturb typing in the middle
    // of a word.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) { m_state->setQuery(text); });
    // The button callbacks hold a guarded pointer because the state, a child of the screen like
    // the buttons, can be destroyed before them when the screen is torn down.
    QPointer<EsportsScheduleState> state(m_state);
    auto *filterButton = schedIconButton(QStringLiteral("tune"), 22, [] { return Hub::text(); }, L10n::filtersTitle(), [state] {
        if (state)
            state->setFiltersOpen(true);
    }, true);
    filterButton->setObjectName(QStringLiteral("schedule_filters_button"));
    auto *badge = new SchedCountBadge(filterButton);
    // The badge is no part of a layout: with a button side of 44 it sits at x = 26, y = 0, which
    // is the top right corner.
    badge->setGeometry(kSchedButtonSide - 18, 0, 18, 18);
    badge->setCount(0);
    // Kept as a plain widget pointer, since the badge class is local to this file; rebuild() casts
    // it back to set the count.
    m_badge = badge;
    headerRow->addWidget(filterButton);
    auto *refreshButton = schedIconButton(QStringLiteral("refresh"), 22, [] { return Hub::text(); },
                                     L10n::tr("Atualizar", "Refresh", "Actualizar"), [state] {
                                         if (state)
                                             state->refresh();
                                     }, true);
    refreshButton->setObjectName(QStringLiteral("schedule_refresh"));
    headerRow->addWidget(refreshButton);
    // Centred and at most kMaxContentWidth wide: the stretches share what is left beside it.
    m_header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *headerLine = new QHBoxLayout;
    headerLine->setContentsMargins(0, 0, 0, 0);
    headerLine->setSpacing(0);
    headerLine->addStretch(1);
    // A stretch of 1000 against 1 on either side gives the header practically the whole line until
    // it meets its maximum width. From there on the two outer stretches grow equally and keep it
    // centred.
    headerLine->addWidget(m_header, 1000);
    headerLine->addStretch(1);
    mainBox->addLayout(headerLine);

    m_scroll = clear_scroll::area();
    m_scroll->setObjectName(QStringLiteral("schedule_list"));
    mainBox->addWidget(m_scroll, 1);
    // The list is created here but not yet put into the scroll area. rebuildList() does that once
    // there are rows to show, and takes it out again for a message.
    m_list = new LazyRowList(m_scroll);
    m_list->setMargin([](int width) { return int(sched_rules::sideMargin(width)); });
    // A width that changes the columns lays the grid out anew.
    connect(m_list, &LazyRowList::widthChanged, this, [this] {
        // Most width changes keep the column count, and then the rows need no new widgets. Before
        // a load has finished there is no grid to lay out.
        if (m_state->status() == EsportsScheduleState::Status::loaded && columns() != m_builtColumns)
            rebuildList();
    });
    stack->addWidget(m_main);
    // The effect belongs to the widget it is set on. placeFiltersPage() switches it on only while
    // the view is partly transparent.
    m_mainFade = new QGraphicsOpacityEffect(m_main);
    m_main->setGraphicsEffect(m_mainFade);
    // The two motions rest at opposite ends: the main view at 1, the filters page at 0.
    m_mainMotion->setValue(1);

    // The filters page, laid over the main view.
    m_filters = new QWidget;
    m_filters->setObjectName(QStringLiteral("schedule_filters_page"));
    auto *filtersBox = new QVBoxLayout(m_filters);
    filtersBox->setContentsMargins(0, 0, 0, 0);
    filtersBox->setSpacing(0);
    auto *filtersHeader = new QWidget;
    auto *fh = new QHBoxLayout(filtersHeader);
    fh->setContentsMargins(8, 4 + 4, 12, 4);
    fh->setSpacing(8);
    auto *back = schedIconButton(QStringLiteral("arrow_back"), 22, [] { return Hub::text(); },
                            L10n::tr("Voltar", "Back", "Volver"), [state] {
                                if (state)
                                    state->setFiltersOpen(false);
                            }, false, 40, 20);
    back->setObjectName(QStringLiteral("schedule_filters_back"));
    fh->addWidget(back);
    fh->addWidget(new TextLabel(&L10n::filtersTitle, []() -> const TextStyle & { return Hub::title(18, Hub::text()); }), 1);
    auto *clear = new TextButton([] { return L10n::tr("Limpar", "Clear", "Limpiar"); },
                                 []() -> const TextStyle & { return Hub::body(14, Hub::accent(), 700); });
    clear->setObjectName(QStringLiteral("schedule_filters_clear"));
    connect(clear, &TextButton::clicked, this, [state] {
        if (state)
            state->clearFilters();
    });
    // The Clear button keeps its space while hidden, so the title beside it doesn't change width
    // when the button comes and goes.
    QSizePolicy keep = clear->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    clear->setSizePolicy(keep);
    m_clear = clear;
    m_clearFade = new QGraphicsOpacityEffect(clear);
    clear->setGraphicsEffect(m_clearFade);
    fh->addWidget(clear);
    filtersBox->addWidget(filtersHeader);
    auto *groups = new QWidget;
    groups->setMaximumWidth(int(sched_rules::kMaxContentWidth));
    m_filtersColumn = new QVBoxLayout(groups);
    // The bottom inset is added to the margin so that the last group can be scrolled clear of
    // whatever covers the lower edge.
    m_filtersColumn->setContentsMargins(20, 8, 20, int(m_bottomInset) + 16);
    m_filtersColumn->setSpacing(0);
    QScrollArea *groupsScroll = clear_scroll::area();
    clear_scroll::setContent(groupsScroll, groups);
    filtersBox->addWidget(groupsScroll, 1);
    m_filtersFade = new QGraphicsOpacityEffect(m_filters);
    m_filters->setGraphicsEffect(m_filtersFade);
    // The opacity effect sits on the page and the shift on this host around it. The stack lays out
    // the host, so it doesn't overwrite the page's shifted position.
    m_filtersHost = new SchedSlideHost(m_filters);
    m_filtersHost->setObjectName(QStringLiteral("schedule_filters_host"));
    stack->addWidget(m_filtersHost);
    // Both motions lead to the same function, which reads both values afresh, so it doesn't matter
    // which of them ticks first.
    connect(m_mainMotion, &AnimationController::valueChanged, this, [this] { placeFiltersPage(); });
    connect(m_filtersMotion, &AnimationController::valueChanged, this, [this] { placeFiltersPage(); });
    connect(m_clearMotion, &AnimationController::valueChanged, this, [this] { placeClear(); });
    // No value change has come yet, so the hidden state of the Clear button is applied by hand.
    placeClear();

    connect(m_state, &EsportsScheduleState::changed, this, [this] {
        // One rebuild per turn of the event loop, however many changes came.
        if (m_rebuildQueued)
            return;
        m_rebuildQueued = true;
        QTimer::singleShot(0, this, [this] {
            // The flag is cleared before the rebuild, so a change raised during it queues another
            // pass instead of being lost. The timer has the screen as its context and doesn't fire
            // once the screen is gone.
            m_rebuildQueued = false;
            rebuild();
        });
    });
    connect(m_state, &EsportsScheduleState::snackBarRequested, this,
            [this](const QString &text) { match_views::showSnack(this, text); });
    connect(m_state, &EsportsScheduleState::closeRequested, this, [this] {
        if (m_onClose)
            m_onClose();
    });
    connect(m_state, &EsportsScheduleState::compareRequested, this, [this](const SearchHit &a, const SearchHit &b) {
        if (m_onCompare)
            m_onCompare(a, b);
    });
    // Started only after the signals are connected, so nothing emitted from within start() is
    // missed.
    m_state->start();
    // Called directly, since waiting for a queued pass would leave the layers unset until the
    // event loop next turns.
    rebuild();
}

// The layer drops the filter itself when the screen goes.
EsportsScheduleScreen::~EsportsScheduleScreen() = default;

int EsportsScheduleScreen::columns() const
{
    // Uses the same function and the same viewport width as rebuildList(), so comparing the result
    // with m_builtColumns is exact.
    return sched_rules::columnsFor(m_scroll->viewport()->width());
}

void EsportsScheduleScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The search for the enclosing layer waits until the first show, when the parents are in
    // place. Once it is found, later shows skip the search and the filter isn't installed twice.
    if (!m_layer) {
        for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
            if (auto *layer = qobject_cast<OverlayLayer *>(w)) {
                m_layer = layer;
                layer->installEventFilter(this);
                break;
            }
        }
    }
    // The page is at rest once it shows its real widgets: the list may appear.
    QPointer<EsportsScheduleState> state(m_state);
    QTimer::singleShot(0, this, [state] {
        if (state)
            state->setRouteReady();
    });
}

bool EsportsScheduleScreen::eventFilter(QObject *watched, QEvent *event)
{
    // Back navigation closes the filters page first.
    if (watched == m_layer && event->type() == QEvent::KeyPress && m_state->filtersOpen()) {
        // The event type has been checked, so the cast holds.
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape) {
            m_state->setFiltersOpen(false);
            // Returning true keeps Escape from the layer, which would otherwise handle the key as
            // well. With the filters page closed the key passes through untouched.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void EsportsScheduleScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The list's widthChanged handler makes the same test. Whichever comes first updates
    // m_builtColumns through rebuildList(), so the other finds nothing to do. This one also covers
    // a resize while a message stands in for the list.
    if (m_state->status() == EsportsScheduleState::Status::loaded && columns() != m_builtColumns)
        rebuildList();
}

void EsportsScheduleScreen::rebuild()
{
    const EsportsScheduleState::Status status = m_state->status();
    const bool loading = status == EsportsScheduleState::Status::loading;
    // Reported ahead of the early return for loading, so both the start and the end of a load are
    // passed on.
    m_usage->report(loading, m_state->usageResult());
    m_loader->setVisible(loading);
    // Read before the page is disabled, which moves the focus.
    const bool focusInPage = m_filters->isAncestorOf(focusWidget());
    // The transition starts only when the wanted state differs from the one last shown; other
    // changes, such as a new query, leave a running animation alone.
    if (m_state->filtersOpen() != m_filtersShown) {
        // Set before the motions start, because placeFiltersPage() picks the easing curve and the
        // enabled layer from it.
        m_filtersShown = m_state->filtersOpen();
        m_mainMotion->animateTo(m_filtersShown ? 0 : 1, kFiltersMs, anim::Curve::easeOutCubic);
        if (m_filtersShown)
            m_filtersMotion->forward();
        else
            m_filtersMotion->reverse();
    }
    // Needed even without a transition: a change of load status moves neither controller, yet it
    // decides whether the layers are visible.
    placeFiltersPage();
    static_cast<SchedCountBadge *>(m_badge)->setCount(m_state->activeCount());
    // The field shows the query it filters by, also after a refresh.
    if (m_search->text() != m_state->query())
        m_search->setText(m_state->query());
    // During a load the old rows and chips stay as they are behind the loader, and are replaced in
    // the pass that follows the load.
    if (loading)
        return;
    rebuildList();
    rebuildFilters();
    if (m_state->filtersOpen()) {
        // rebuildFilters() may just have given the focus back to a chip. Only when nothing in the
        // page has it does the back button take it, so keyboard users land inside the page when it
        // opens.
        if (!m_filters->isAncestorOf(focusWidget()))
            m_filters->findChild<QWidget *>(QStringLiteral("schedule_filters_back"))->setFocus(Qt::OtherFocusReason);
    } else if (focusInPage || m_filters->isAncestorOf(focusWidget())) {
        // When the page closes, the focus it held returns to the button that opens it. Focus that
        // was elsewhere isn't moved.
        if (QWidget *button = findChild<QWidget *>(QStringLiteral("schedule_filters_button")))
            button->setFocus();
    }
}

// Derives opacity, shift, visibility and enabled state of both layers from the two motions, the
// load status and m_filtersShown. It keeps nothing of its own, so it can be called at any time and
// as often as needed.
void EsportsScheduleScreen::placeFiltersPage()
{
    const bool loading = m_state->status() == EsportsScheduleState::Status::loading;
    const qreal main = m_mainMotion->value();
    m_mainFade->setOpacity(main);
    // At full opacity the effect is switched off, so the view paints directly instead of through
    // an off-screen image.
    m_mainFade->setEnabled(main < 1);
    m_main->setVisible(!loading && main > 0);
    // Disabled as soon as the page starts to open, though still visible while fading, so no click
    // or key reaches a view on its way out.
    m_main->setEnabled(!m_filtersShown);
    // The page eases out cubic on its way in and in cubic on its way out.
    const qreal page = anim::ease(m_filtersShown ? anim::Curve::easeOutCubic : anim::Curve::easeInCubic,
                                  m_filtersMotion->value());
    m_filtersFade->setOpacity(page);
    m_filtersFade->setEnabled(page < 1);
    // At a motion value of 0.5 on the way in, ease-out cubic gives 0.875 and a shift of 0.08 x
    // 0.125 = 0.01, or 10 pixels at a width of 1000. On the way out ease-in cubic gives 0.125 and
    // a shift of 0.07, or 70 pixels.
    static_cast<SchedSlideHost *>(m_filtersHost)->setShift(kSchedPageShift * (1 - page));
    // A closing page stays visible until its motion reaches 0. An opening one is shown from the
    // start, when the value is still 0.
    m_filtersHost->setVisible(!loading && (m_filtersShown || page > 0));
    m_filtersHost->setEnabled(m_filtersShown);
}

void EsportsScheduleScreen::placeClear()
{
    const qreal v = m_clearMotion->value();
    m_clearFade->setOpacity(v);
    m_clearFade->setEnabled(v < 1);
    // Follows the same pattern as the filters page: visible for the whole fade in either
    // direction, but clickable only while it is meant to be shown.
    m_clear->setVisible(m_clearShown || v > 0);
    m_clear->setEnabled(m_clearShown);
}

void EsportsScheduleScreen::rebuildList()
{
    QWidget *focused = focusWidget();
    // card() and team() tag their buttons with a focusKey. It is read before any row is replaced,
    // because the focused button may be deleted with its card.
    const QString focusKey =
        focused && m_scroll->isAncestorOf(focused) ? focused->property("focusKey").toString() : QString();
    // The scroll position is taken from the list only while the list is on screen. While a message
    // is shown the last value is kept, and the list returns to it.
    if (m_scroll->widget() == m_list)
        m_fromCentre = m_list->fromAnchor();
    const int viewportW = m_scroll->viewport()->width();
    const int cols = sched_rules::columnsFor(viewportW);
    // Stored before the message branch too, so resizes at the same column count don't rebuild the
    // message again and again.
    m_builtColumns = cols;
    const QList<UpcomingMatch> filtered = m_state->filtered();
    const bool failed = m_state->status() == EsportsScheduleState::Status::failed;
    // A failure comes before an empty result: its text must not claim that there are no matches.
    // An empty result then has two texts, one for a search without hits and one for an empty
    // schedule.
    if (failed || filtered.isEmpty()) {
        QString text;
        if (failed)
            text = L10n::tr("Não foi possível carregar a agenda.", "Could not load the schedule.",
                            "No se pudo cargar la agenda.");
        else if (!m_state->query().trimmed().isEmpty())
            text = L10n::tr("Nenhuma partida encontrada para esse clã.", "No matches found for this clan.",
                            "No se encontraron partidas para este clan.");
        else
            text = L10n::tr("Nenhuma partida agendada para as próximas 24 horas.",
                            "No matches scheduled for the next 24 hours.",
                            "No hay partidas programadas para las próximas 24 horas.");
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        // Equal stretches above and below the text centre it vertically.
        column->addStretch(1);
        TextLabel *message = sheet_parts::label(text, []() -> const TextStyle & { return Hub::body(14, Hub::text()); });
        message->setObjectName(QStringLiteral("schedule_message"));
        message->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        auto *pad = new QWidget;
        auto *padBox = new QVBoxLayout(pad);
        padBox->setContentsMargins(24, 24, 24, 24 + int(m_bottomInset));
        padBox->addWidget(message);
        column->addWidget(pad);
        column->addStretch(1);
        // Rebuilds run from the event loop or a resize, never from inside the old content's handlers.
        QWidget *old = m_scroll->takeWidget();
        // The list is reused, so it is parked under the screen and hidden, while an old message is
        // deleted. takeWidget() has already given up ownership, so without the new parent the list
        // would belong to nobody.
        if (old == m_list) {
            m_list->setParent(this);
            m_list->hide();
        } else {
            delete old;
        }
        clear_scroll::setContent(m_scroll, content);
        // With no rows on screen showMatch() must find nothing.
        m_rows.reset();
        return;
    }
    if (m_scroll->widget() != m_list) {
        // This is either an earlier message or null on the first pass, and deleting null does
        // nothing.
        delete m_scroll->takeWidget();
        clear_scroll::setContent(m_scroll, m_list);
        // Shown explicitly, because parking the list had hidden it.
        m_list->show();
    }

    // Held by shared pointer because the build callback keeps using these rows after this function
    // returns. A later rebuild makes a new list and leaves this one intact for callbacks that
    // still hold it.
    auto rowList = std::make_shared<const QList<sched_rules::ScheduleRow>>(sched_rules::rows(filtered, cols));
    m_rows = rowList;
    // Read once, so that a header's key and the label built for it later agree, even if midnight
    // passes in between.
    const QDateTime now = Clock::current().now();
    const int centreRow = sched_rules::splitIndex(*rowList, now.addSecs(-sched_rules::kPastSecs));
    // Keys name what a row shows, so that rows that stay (a narrower search) keep their widgets.
    const QString version = QString::number(m_state->generation()) + QLatin1Char('|') + QString::number(cols);
    QList<LazyRowList::Row> rows;
    rows.reserve(rowList->size());
    for (const sched_rules::ScheduleRow &r : *rowList) {
        LazyRowList::Row row;
        row.gapBelow = kRowGap;
        if (r.isHeader()) {
            // The visible label is part of the key, so a header whose label changes with the date
            // gets a new widget.
            row.key = version + QStringLiteral("|day|") + sched_rules::dayLabel(*r.day, now);
            row.gapAbove = r.first ? 0 : kHeaderGapAbove;
            row.estimate = m_headerEstimate;
        } else {
            // Each match adds its own key. With generation 3, two columns, and m1 expanded beside
            // m2, the row's key is 3|2|3|lang|m1+|3|lang|m2, where lang is the current language.
            // Expanding m2 changes only this row's key.
            row.key = version;
            for (const UpcomingMatch &m : r.matches)
                row.key += QLatin1Char('|') + cardKey(m);
            row.estimate = m_cardEstimate;
        }
        rows.append(row);
    }
    // The list keeps the callback and may call it later while scrolling, so the screen is held by
    // a guarded pointer.
    QPointer<EsportsScheduleScreen> self(this);
    const auto build = [self, rowList, cols, now](int i) -> QWidget * {
        if (!self)
            return nullptr;
        const sched_rules::ScheduleRow &r = (*rowList)[i];
        if (r.isHeader()) {
            TextLabel *header = sheet_parts::label(sched_rules::dayLabel(*r.day, now),
                                                   []() -> const TextStyle & { return Hub::title(14, Hub::accent()); }, 1);
            header->setObjectName(QStringLiteral("schedule_day_header"));
            return header;
        }
        // With one column the row is the card itself, without a wrapper. showMatch() has to allow
        // for both forms.
        if (cols == 1)
            return self->card(r.matches.first());
        auto *cells = new QWidget;
        cells->setObjectName(QStringLiteral("schedule_cards_row"));
        auto *h = new QHBoxLayout(cells);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(kSchedSlotGap);
        // Missing places are filled with empty widgets, so a lone card keeps its column's width:
        // three matches of one day in two columns leave the third beside a blank slot.
        for (int s = 0; s < cols; ++s) {
            QWidget *slot = s < r.matches.size() ? self->card(r.matches[s]) : new QWidget;
            // Ignoring the preferred width lets the equal stretch factors decide, so a long clan
            // name doesn't make its column wider.
            slot->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            // Aligned to the top, so a card with its links unfolded doesn't stretch its neighbour.
            h->addWidget(slot, 1, Qt::AlignTop);
        }
        return cells;
    };
    m_list->setRows(std::move(rows), build, centreRow, kCentreOffset, int(m_bottomInset) + 16, m_fromCentre);
    // Rows not built yet stand at the height of the rows seen so far.
    for (int i = 0; i < m_list->count(); ++i) {
        // The last built row of each kind sets the estimate for the next rebuild. With built cards
        // of 180 and then 220, unbuilt card rows are next assumed to be 220 high. Headers are
        // tracked apart, as they are much lower than cards.
        if (m_list->rowWidget(i)) {
            (rowList->at(i).isHeader() ? m_headerEstimate : m_cardEstimate) = m_list->rowHeight(i);
        }
    }
    // A control pressed from the keyboard keeps the focus in its new card.
    if (!focusKey.isEmpty()) {
        // Keys are unique to a match and a control, so the first hit is the right one. If the
        // match is no longer listed, or its row isn't built, the focus isn't moved.
        for (QWidget *w : m_list->findChildren<QWidget *>()) {
            if (w->property("focusKey").toString() == focusKey) {
                w->setFocus(Qt::TabFocusReason);
                break;
            }
        }
    }
}

QString EsportsScheduleScreen::cardKey(const UpcomingMatch &match) const
{
    // Looks up without inserting; card() alone creates the entries, and only for matches with a
    // stream.
    const auto motion = m_cardMotion.constFind(match.matchId);
    const bool folding = motion != m_cardMotion.cend() && motion->unfold->value() > 0;
    // The three marks give a card a new key as it changes: "+" while expanded, "~" while it folds
    // back, and none once it is at rest. Each new key makes the list build the card again, with or
    // without its links.
    const QString state = m_state->isExpanded(match.matchId) ? QStringLiteral("+") : folding ? QStringLiteral("~") : QString();
    return QString::number(m_state->generation()) + QLatin1Char('|') + L10n::lang() + QLatin1Char('|') +
           match.matchId + state;
}

QWidget *EsportsScheduleScreen::showMatch(const QString &matchId)
{
    // Gives null while a message is shown or before the first rows are built. Otherwise the
    // match's row is brought into view and its card returned.
    if (!m_rows || m_scroll->widget() != m_list)
        return nullptr;
    for (int i = 0; i < m_rows->size(); ++i) {
        for (const UpcomingMatch &m : m_rows->at(i).matches) {
            if (m.matchId != matchId)
                continue;
            QWidget *row = m_list->showRow(i);
            // With several columns the row is a wrapper, and its cards are told apart by their
            // matchId property. The search covers descendants only, not the row widget itself.
            for (QWidget *card : row ? row->findChildren<QWidget *>(QStringLiteral("schedule_card")) : QList<QWidget *>()) {
                if (card->property("matchId").toString() == matchId)
                    return card;
            }
            // With one column the row is the card, which the search above can't return. The id is
            // checked here as well, so a row of some other match is never handed out.
            return row && row->property("matchId").toString() == matchId ? row : nullptr;
        }
    }
    return nullptr;
}

QWidget *EsportsScheduleScreen::team(const QString &name, std::optional<qint64> elo)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(6, 8, 6, 8);
    column->setSpacing(2);
    auto *row = new QHBoxLayout;
    row->setSpacing(2);
    TextLabel *nameLabel = sheet_parts::label(name, []() -> const TextStyle & { return Hub::title(14, Hub::text()); }, 2);
    nameLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    nameLabel->setObjectName(QStringLiteral("schedule_team_name"));
    row->addWidget(nameLabel, 1);
    QPointer<EsportsScheduleScreen> self(this);
    auto *add = schedIconButton(QStringLiteral("group_add"), 18, [] { return Hub::accent(); },
                           L10n::tr("Adicionar clã", "Add clan", "Añadir clan"), [self, name] {
                               if (self && self->m_onAddClan)
                                   self->m_onAddClan(name);
                           }, false, 32, 16);
    add->setObjectName(QStringLiteral("schedule_add_clan"));
    // Relies on m_cardKey, which card() sets before it calls this function. The clan's name is
    // added because a card holds two of these buttons.
    add->setProperty("focusKey", m_cardKey + QStringLiteral("|add|") + name);
    row->addWidget(add, 0, Qt::AlignTop);
    column->addLayout(row);
    // Without a rating the line is left out altogether rather than shown empty.
    if (elo)
        column->addWidget(sheet_parts::label(QStringLiteral("Elo ") + QString::number(*elo),
                                []() -> const TextStyle & { return Hub::caption(Hub::textDim()); }, 1),
                          0, Qt::AlignHCenter);
    return box;
}

QWidget *EsportsScheduleScreen::card(const UpcomingMatch &match)
{
    auto *cardBox = new QWidget;
    auto *column = new QVBoxLayout(cardBox);
    column->setContentsMargins(kSchedCardPad, kSchedCardPad, kSchedCardPad, kSchedCardPad);
    column->setSpacing(0);

    // Must be set before the two team() calls below, which build their focus keys from it.
    m_cardKey = match.matchId;
    // Top row: logo, hour, competition, calendar.
    auto *top = new QHBoxLayout;
    top->setSpacing(10);
    auto *logo = new NetworkImage(QSize(32, 32), [](QPainter &p, const QRectF &r) {
        icons::paint(p, r, QStringLiteral("emoji_events"), Hub::accent(), 26);
    });
    logo->setFadeDuration(150);
    if (match.competitionLogoUrl)
        logo->setUrl(*match.competitionLogoUrl);
    top->addWidget(logo);
    top->addWidget(sheet_parts::label(sched_rules::hour(match.startsAt), []() -> const TextStyle & { return Hub::number(16, Hub::accent()); }, 1));
    top->addWidget(sheet_parts::label(match.competition, []() -> const TextStyle & { return Hub::caption(Hub::textDim()); }, 1), 1);
    const QString title = UpcomingMatchCalendar::title(match.teamA, match.teamB, match.competition);
    // The callback copies the match and its title, since the match passed in may be gone by the
    // time the button is pressed.
    auto *calendar = schedIconButton(QStringLiteral("event_available"), 20, [] { return Hub::accent(); },
                                L10n::tr("Adicionar ao calendário", "Add to calendar", "Añadir al calendario"),
                                [match, title] { UpcomingMatchCalendar::add(match, title); }, false, 36, 18);
    calendar->setObjectName(QStringLiteral("schedule_calendar"));
    calendar->setProperty("focusKey", match.matchId + QStringLiteral("|calendar"));
    top->addWidget(calendar);
    column->addLayout(top);

    // Teams.
    auto *teams = new QHBoxLayout;
    teams->setSpacing(0);
    teams->addWidget(team(match.teamA, match.eloA), 1, Qt::AlignTop);
    auto *vs = new QWidget;
    auto *vsBox = new QVBoxLayout(vs);
    vsBox->setContentsMargins(0, 14, 0, 0);
    vsBox->addWidget(sheet_parts::label(QStringLiteral("vs"), []() -> const TextStyle & { return Hub::caption(Hub::textDim()); }, 1));
    teams->addWidget(vs, 0, Qt::AlignTop);
    teams->addWidget(team(match.teamB, match.eloB), 1, Qt::AlignTop);
    column->addLayout(teams);
    column->addSpacing(4);

    // Compare and Stream.
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    QPointer<EsportsScheduleState> state(m_state);
    auto *compare = new HubFilledButton([] { return L10n::tr("Comparar", "Compare", "Comparar"); },
                                        [] { return Hub::accent(); }, [] { return Hub::onAccent(); },
                                        QStringLiteral("compare_arrows"));
    compare->setObjectName(QStringLiteral("schedule_compare"));
    compare->setProperty("focusKey", match.matchId + QStringLiteral("|compare"));
    // Compare and Stream ignore their text widths and share the row by equal stretch, so they stay
    // equally wide in every language.
    compare->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    connect(compare, &QAbstractButton::clicked, this, [state, match] {
        if (state)
            state->openStats(match);
    });
    buttons->addWidget(compare, 1);
    const bool streamable = sched_rules::hasStream(match);
    // A match without a stream never counts as expanded, even if the state still lists it.
    const bool expanded = streamable && m_state->isExpanded(match.matchId);
    const QString matchId = match.matchId;
    AnimationController *turn = nullptr;
    AnimationController *unfold = nullptr;
    if (streamable) {
        // Motions are kept by match id, with the screen as their owner. The card is replaced
        // whenever its key changes, so a controller inside it would lose its progress at each
        // change.
        auto it = m_cardMotion.find(matchId);
        if (it == m_cardMotion.end()) {
            it = m_cardMotion.insert(matchId, CardMotion{new AnimationController(kStreamTurnMs, this),
                                                         new AnimationController(kUnfoldMs, this), expanded});
            // A match seen for the first time starts at rest in its present state and doesn't
            // animate.
            it->turn->setValue(expanded ? 1 : 0);
            it->unfold->setValue(expanded ? 1 : 0);
        } else if (it->expanded != expanded) {
            // The flag records the state last animated to. Without it, another build of the same
            // card in mid-motion would start the animation again.
            it->expanded = expanded;
            it->turn->animateTo(expanded ? 1 : 0, kStreamTurnMs);
            it->unfold->animateTo(expanded ? 1 : 0, kUnfoldMs, anim::Curve::easeOutCubic);
        }
        turn = it->turn;
        unfold = it->unfold;
    }
    // Without a stream the button stays in place but is outlined in a neutral colour, disabled and
    // given an empty callback, so all cards have the same layout.
    auto *stream = new PaintedBox([] { return QColor(Qt::transparent); }, HubFilledButton::kRadius,
                                  streamable ? std::function<QColor()>([] { return Hub::accent(); })
                                             : std::function<QColor()>([] { return Hub::outline(); }),
                                  1, streamable ? std::function<void()>([state, matchId] {
                                      if (state)
                                          state->toggleExpanded(matchId);
                                  })
                                                : std::function<void()>());
    stream->setObjectName(QStringLiteral("schedule_stream"));
    stream->setProperty("focusKey", match.matchId + QStringLiteral("|stream"));
    stream->setEnabled(streamable);
    const QString streamText = L10n::tr("Transmissão", "Stream", "Transmisión");
    stream->setAccessibleName(streamText);
    stream->setFixedHeight(HubFilledButton::kMinHeight);
    stream->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    auto *streamRow = new QHBoxLayout(stream);
    streamRow->setContentsMargins(12, 0, 12, 0);
    streamRow->setSpacing(8);
    streamRow->addStretch(1);
    const auto ink = streamable ? std::function<QColor()>([] { return Hub::accent(); })
                                : std::function<QColor()>([] { return Hub::textDim(); });
    // Folded a live-TV icon; unfolded an expand-more icon turned half a turn.
    auto *streamIcon = new GlyphIcon(expanded ? QStringLiteral("expand_more") : QStringLiteral("live_tv"), 18, ink);
    streamIcon->setObjectName(QStringLiteral("schedule_stream_icon"));
    if (turn) {
        // Starts at the controller's present value, so a card replaced in mid-turn carries on from
        // the same angle. The motion's 0 to 1 is halved: a value of 1 gives 0.5 turns, or 180
        // degrees.
        streamIcon->setTurns(turn->value() / 2);
        // The icon is the connection's context. The controller outlives the card, and the
        // connection must end with the icon it writes to.
        connect(turn, &AnimationController::valueChanged, streamIcon, [streamIcon](qreal v) { streamIcon->setTurns(v / 2); });
    }
    streamRow->addWidget(streamIcon);
    auto *streamLabel = new TextLabel([streamText] { return streamText; },
                                      streamable ? SchedStyleFn([]() -> const TextStyle & { return Hub::body(14, Hub::accent(), 700); })
                                                 : SchedStyleFn([]() -> const TextStyle & { return Hub::body(14, Hub::textDim(), 700); }));
    streamLabel->setMaxLines(1);
    streamRow->addWidget(streamLabel, 0, Qt::AlignVCenter);
    streamRow->addStretch(1);
    buttons->addWidget(stream, 1);
    column->addLayout(buttons);

    // The links unfold from the top, and fold back before they go.
    if (unfold && (expanded || unfold->value() > 0)) {
        auto *links = new QWidget;
        auto *linksBox = new QVBoxLayout(links);
        linksBox->setContentsMargins(0, 10, 0, 0);
        linksBox->addWidget(UpcomingMatchStreams::links(match));
        // At a motion value of 0 the fold has no height. The next build of the card then leaves it
        // out.
        auto *fold = new SchedUnfold(links, unfold);
        fold->setObjectName(QStringLiteral("schedule_stream_unfold"));
        column->addWidget(fold);
    }

    auto *face = new AppCard(cardBox, QMargins(0, 0, 0, 0));
    face->setObjectName(QStringLiteral("schedule_card"));
    // showMatch() identifies the card by this property.
    face->setProperty("matchId", match.matchId);
    cardBox->setObjectName(QStringLiteral("schedule_card_body"));
    return face;
}

void EsportsScheduleScreen::rebuildFilters()
{
    // The options follow the loaded matches alone: a search leaves the page as it is.
    FiltersBuilt built{m_state->generation(), m_state->filters(), L10n::lang()};
    // Generation, filters and language settle everything the page shows. When they are unchanged
    // the chips are kept, along with their focus and the scroll position.
    if (m_filtersBuilt == built)
        return;
    m_filtersBuilt = built;
    QWidget *focused = focusWidget();
    // The chips are about to be deleted, so the focused one is remembered by its name. The Clear
    // button is left out because it isn't rebuilt.
    const QString focusName =
        focused && m_filters->isAncestorOf(focused) && focused != m_clear ? focused->accessibleName() : QString();
    while (QLayoutItem *item = m_filtersColumn->takeAt(0)) {
        // A layout item doesn't own its widget, so both are deleted. For the stretch at the end
        // the widget is null. Chips may be deleted here because their taps reach this code through
        // a queued rebuild, not from inside the tap's own handler.
        delete item->widget();
        delete item;
    }
    const int active = m_state->activeCount();
    // The fade runs only when the count crosses between none and some: going from one active
    // filter to two changes nothing here.
    if ((active >= 1) != m_clearShown) {
        m_clearShown = active >= 1;
        m_clearMotion->animateTo(m_clearShown ? 1 : 0, kClearFadeMs);
    }
    // Applied at once, so the button's enabled state follows the new count without waiting for the
    // fade's first step.
    placeClear();
    const sched_rules::ScheduleOptions opts = m_state->options();
    const sched_rules::ScheduleFilters &f = m_state->filters();
    QPointer<EsportsScheduleState> state(m_state);
    // Captures by reference, which holds because it is only called within this function. The
    // chips' own callbacks outlive it and copy what they need.
    const auto group = [&](const QString &title, const QStringList &values, const std::optional<QString> &selection,
                           const std::function<QString(const QString &)> &labelOf, EsportsScheduleState::Group g) {
        // A group without options would be a bare heading, so it is skipped.
        if (values.isEmpty())
            return;
        auto *box = new QWidget;
        box->setObjectName(QStringLiteral("schedule_filter_group"));
        auto *col = new QVBoxLayout(box);
        col->setContentsMargins(0, 0, 0, 14);
        col->setSpacing(6);
        col->addWidget(sheet_parts::label(title, []() -> const TextStyle & { return Hub::title(13, Hub::text()); }, 1));
        auto *chips = new QWidget;
        auto *flow = new FlowLayout(8, 8, chips);
        for (const QString &value : values) {
            // With no selection the optional is empty and equals no value, so every chip of the
            // group is unselected.
            flow->addWidget(schedChoiceChip(labelOf(value), selection == value, [state, g, value] {
                if (state)
                    state->choose(g, value);
            }));
        }
        col->addWidget(chips);
        m_filtersColumn->addWidget(box);
    };
    const auto same = [](const QString &v) { return v; };
    // The stream filter has three states: unset, with and without. They become text because the
    // chips work on strings, and unset stays an empty optional, so neither chip is marked.
    const std::optional<QString> streamSel =
        f.stream ? std::optional<QString>(*f.stream ? QStringLiteral("true") : QStringLiteral("false")) : std::nullopt;
    group(L10n::tr("Transmissão", "Stream", "Transmisión"), {QStringLiteral("true"), QStringLiteral("false")}, streamSel,
          [](const QString &v) {
              return v == QLatin1String("true") ? L10n::tr("Com transmissão", "With stream", "Con transmisión")
                                                : L10n::tr("Sem transmissão", "Without stream", "Sin transmisión");
          },
          EsportsScheduleState::Group::stream);
    group(L10n::tr("Campeonato", "Competition", "Campeonato"), opts.competitions, f.competition, same,
          EsportsScheduleState::Group::competition);
    // The chip shows the platform's label, but the raw value goes to choose().
    group(L10n::tr("Plataforma", "Platform", "Plataforma"), opts.platforms, f.platform,
          [](const QString &v) { return match_links::platformLabel(v); }, EsportsScheduleState::Group::platform);
    group(QStringLiteral("Streamer"), opts.streamers, f.streamer, same, EsportsScheduleState::Group::streamer);
    // Takes up the remaining height, so that few groups stay at the top instead of spreading out.
    m_filtersColumn->addStretch(1);
    if (!focusName.isEmpty() && m_state->filtersOpen()) {
        for (QWidget *w : m_filtersColumn->parentWidget()->findChildren<QWidget *>()) {
            // The focus policy is checked as well, so a widget that carries the same name but
            // can't take the focus is passed over.
            if (w->accessibleName() == focusName && w->focusPolicy() != Qt::NoFocus) {
                w->setFocus(Qt::TabFocusReason);
                break;
            }
        }
    }
}
