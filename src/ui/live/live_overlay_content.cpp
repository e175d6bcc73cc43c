/*
 * Builds the live overlay's content and ties it to the tab, the shell header and the floating
 * view. A hub signal leads to build(), which queues the header controls, hides or shows the page
 * and refreshes the overlay content. The content then picks a fitting or a scrolling layout and
 * moves one long-lived board widget between them, or puts a message card in its place. Taps on the
 * board stop at a catcher around it, while taps beside it climb to the content and undo a
 * maximised war. Widgets that may die first are held by QPointer, and callbacks test them before
 * use.
 */
#include "ui/live/live_overlay_content.h"

#include "core/l10n.h"
#include "services/home_shell_state.h"
#include "services/live/pip_service.h"
#include "state/app_settings_state.h"
#include "ui/components/clear_scroll.h"
#include "ui/design/decoration.h"
#include "ui/design/hub.h"
#include "ui/design/text_style.h"
#include "ui/live/live_card_factory.h"
#include "ui/live/live_header_controls.h"
#include "ui/live/live_mosaic.h"
#include "ui/live/live_mosaic_view.h"
#include "ui/live/live_overlay.h"
#include "ui/live/live_pip.h"
#include "ui/live/live_war_card.h"
#include "ui/widgets/usage_screen.h"

#include <QBoxLayout>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

namespace {

QString overlayNoWarText()
{
    return L10n::tr("Nenhuma guerra ao vivo no momento.", "No live war right now.", "No hay guerra en vivo ahora.");
}

// The card "No live war right now.": the standard card look, 24 px inside.
class OverlayMessageCard : public QWidget {
public:
    explicit OverlayMessageCard(QWidget *parent = nullptr) : QWidget(parent), m_text(overlayNoWarText())
    {
        // The fixed vertical policy keeps the card at its hinted height, so a layout can't stretch
        // it down the overlay.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override
    {
        const QSizeF t = measureText(Hub::body(14), m_text);
        // The 48 is the 24 px padding of both sides, matching the inset in paintEvent. The text
        // height is rounded up: 17.3 px gives 18 + 48 = 66.
        return QSize(int(t.width()) + 48, int(std::ceil(t.height())) + 48);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        Hub::card().paint(p, QRectF(rect()));
        drawText(p, QRectF(rect()).adjusted(24, 24, -24, -24), Hub::body(14), m_text, Qt::AlignCenter);
    }

private:
    QString m_text;
};

// Takes every tap on the board, so that none reaches the overlay's background.
class OverlayTapCatcher : public QWidget {
public:
    OverlayTapCatcher(QWidget *child, QWidget *parent = nullptr) : QWidget(parent)
    {
        auto *l = new QVBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(child);
    }

protected:
    // Accepting the press also makes this widget the receiver of the release that follows.
    // Controls inside the child still get their events first, as Qt hands up just what a child
    // ignores.
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent *event) override { event->accept(); }
};

// The scrolling layout: the board centred, at most maxWidth wide (0: unbounded).
class OverlayScrollColumn : public QWidget {
public:
    OverlayScrollColumn(QWidget *board, int maxWidth, QMargins spacing, QWidget *parent = nullptr)
        : QWidget(parent), m_board(board), m_maxWidth(maxWidth), m_spacing(spacing)
    {
        board->setParent(this);
    }
    bool hasHeightForWidth() const override { return true; }
    // The column has no Qt layout, so it works out its height itself: the child's height at the
    // inner width, plus the spacing above and below. A child without height-for-width counts with
    // its size hint.
    int heightForWidth(int w) const override
    {
        const int inner = innerWidth(w);
        const int h = m_board->hasHeightForWidth() ? m_board->heightForWidth(inner) : m_board->sizeHint().height();
        return h + m_spacing.top() + m_spacing.bottom();
    }
    QSize sizeHint() const override { return QSize(m_maxWidth > 0 ? m_maxWidth : 400, heightForWidth(width())); }

protected:
    bool event(QEvent *event) override
    {
        // The board's content changed its size: the scroll area measures again.
        if (event->type() == QEvent::LayoutRequest) {
            // A child's size change arrives here as a LayoutRequest. Without a layout of its own
            // the column must pass the news up and place the child again; the null event is fine
            // because resizeEvent never reads its argument.
            updateGeometry();
            resizeEvent(nullptr);
        }
        return QWidget::event(event);
    }
    void resizeEvent(QResizeEvent *) override
    {
        // With 16 px sides and a limit of 720, a width of 1000 leaves room for 968, so the board
        // gets 720 at x = 140. A width of 400 gives 368 at x = 16. Centring keeps the side spacing
        // because left and right are equal.
        const int inner = innerWidth(width());
        // Takes off the spacing that heightForWidth() added. The board keeps its own height even
        // in a taller column, and the rest of the column stays background for taps.
        const int h = heightForWidth(width()) - m_spacing.top() - m_spacing.bottom();
        m_board->setGeometry((width() - inner) / 2, m_spacing.top(), inner, h);
    }
    void mouseReleaseEvent(QMouseEvent *event) override { event->ignore(); }

private:
    int innerWidth(int w) const
    {
        // Clamped at 0, so a width smaller than the two sides can't turn negative.
        const int room = std::max(0, w - m_spacing.left() - m_spacing.right());
        return m_maxWidth > 0 ? std::min(room, m_maxWidth) : room;
    }
    QWidget *m_board;
    int m_maxWidth;
    QMargins m_spacing;
};

class OverlayScroll : public QScrollArea {
public:
    explicit OverlayScroll(QWidget *parent = nullptr) : QScrollArea(parent)
    {
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setWidgetResizable(true);
        // Neither the viewport nor the area paints a background, so what lies behind the overlay's
        // content stays visible around the board.
        viewport()->setAutoFillBackground(false);
        setAutoFillBackground(false);
        // Tab goes to the board's controls; the area itself would be a stop without a ring.
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    // A tap beside the board goes on to the overlay's background.
    void mouseReleaseEvent(QMouseEvent *event) override { event->ignore(); }
};

} // namespace

// --- LiveOverlayContent ---

LiveOverlayContent::~LiveOverlayContent()
{
    // The board may sit outside every layout for a moment; it goes with the content.
    delete m_board;
}

LiveOverlayContent::LiveOverlayContent(LiveHubState &hub, LiveBoardView board, int headerInset, QWidget *parent)
    : QWidget(parent), m_hub(hub), m_boardView(std::move(board)), m_headerInset(headerInset)
{
    // Nesting from outside in: the usage screen, the inner widget, then the switch that holds the
    // current layout. All three must exist before refresh(), which uses the screen and the switch.
    m_inner = new QWidget;
    m_switch = new LiveFadeSwitch(m_inner);
    auto *fill = new QVBoxLayout(m_inner);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(m_switch);
    m_screen = new UsageScreen(QStringLiteral("war_live"), m_inner, this);
    m_screen->setSub(std::nullopt);
    m_screen->setLoading(false);
    // Usage counts as active while the floating window is not; build() sets this again when that
    // changes.
    setUsageActive(!PipService::active().value());
    refresh();
}

void LiveOverlayContent::setUsageActive(bool active)
{
    m_screen->setActive(active);
}

void LiveOverlayContent::setHeaderInset(int inset)
{
    // The inset is part of the shape string in refresh(), so a new value rebuilds the layout and
    // an equal one can stop here.
    if (inset == m_headerInset)
        return;
    m_headerInset = inset;
    refresh();
}

// Runs in two stages. The first measures anew at each call: entries, fit, add button, spacing and
// the board's fit height. The second rebuilds the widgets around the board, but just when the
// shape string differs from the last one, so repeated calls leave the layout and its scroll area
// alone.
void LiveOverlayContent::refresh()
{
    const QList<LiveEntry> entries = m_hub.liveEntries();
    m_screen->setResult(entries.isEmpty() ? QStringLiteral("empty") : QStringLiteral("ok"));
    // Without entries the fit is false before the callback is asked, so an empty board takes the
    // scrolling layout. An unset callback also counts as not fitting.
    m_fits = !entries.isEmpty() && m_boardView.fits && m_boardView.fits();
    // Deleting through the QPointer also clears it, so m_addButton stays null below unless a new
    // button is made.
    delete m_addButton;
    if (m_fits && m_boardView.addButton)
        m_addButton = m_boardView.addButton(this);
    // The add button keeps a band of its own below a fitting board, so it covers no square's controls.
    const int addBand = m_addButton ? m_addButton->sizeHint().height() + kAddButtonMargin - kEdgeSpacing : 0;
    const QMargins spacing(kSideSpacing, m_headerInset + kEdgeSpacing, kSideSpacing, kEdgeSpacing + addBand);
    // For a height of 800, an inset of 56 and no button, the spacing is 68 above and 12 below,
    // which leaves 720.
    const int fitHeight = std::max(0, height() - spacing.top() - spacing.bottom());
    const bool unbounded = m_hub.maximizedKey().has_value() || m_hub.liveAuto();
    // Made once and then reused by each layout, even while there are no entries and it stays
    // hidden.
    if (!m_board && m_boardView.make)
        m_board = m_boardView.make();
    // Done outside the shape check, because a new height alone doesn't change the shape. The
    // scrolling layout clears the limit.
    if (m_board && m_boardView.setFitHeight)
        m_boardView.setFitHeight(m_board, m_fits ? std::optional<int>(fitHeight) : std::nullopt);

    const QString key = m_fits ? QStringLiteral("live-fit") : QStringLiteral("live-scroll");
    // Everything that the widgets below are built from has to be in this string; a value left out
    // would keep the old layout when it changes.
    const QString shape = key + (unbounded ? "|wide" : "|narrow") + (entries.isEmpty() ? "|empty" : "|board") +
                          QStringLiteral("|%1|%2").arg(m_headerInset).arg(addBand);
    if (shape != m_shape) {
        m_shape = shape;
        // The board moves into the new layout; the old layout goes with the switch, pictured first.
        if (key != m_switch->key())
            m_switch->capture();
        // Qt deletes children with their parent, so the board has to leave the old view before
        // that view is dropped.
        if (m_board)
            m_board->setParent(nullptr);
        delete m_message;
        QWidget *shown = m_board;
        if (entries.isEmpty() || !m_board) {
            // The board has no parent here; hidden, it waits for the next layout with entries, or
            // for the destructor.
            if (m_board)
                m_board->hide();
            m_message = new OverlayMessageCard;
            shown = m_message;
        }
        auto *caught = new OverlayTapCatcher(shown);
        // Changing the parent hides a widget in Qt. It is shown after the catcher has adopted it,
        // as showing it without a parent would open a window.
        shown->show();
        QWidget *view = nullptr;
        if (m_fits) {
            // A fitting board has no scroll bar, so the position set by an earlier scrolling
            // layout is withdrawn.
            m_hub.board().setLiveScroll(std::nullopt);
            view = new QWidget;
            auto *l = new QVBoxLayout(view);
            l->setContentsMargins(spacing);
            l->addWidget(caught);
        } else {
            auto *scroll = new OverlayScroll;
            clear_scroll::setContent(scroll, new OverlayScrollColumn(caught, unbounded ? 0 : kMaxScrollWidth, spacing));
            view = scroll;
            // The board keeps its scroll position across maximising and back.
            QPointer<QScrollBar> bar(scroll->verticalScrollBar());
            // The board state can outlive this scroll area, so the callbacks hold the bar weakly:
            // once it is gone they read 0 and ignore writes.
            m_hub.board().setLiveScroll(LiveScrollPosition{
                [bar]() -> qreal { return bar ? bar->value() : 0; },
                [bar]() -> qreal { return bar ? bar->maximum() : 0; },
                [bar](qreal at) {
                    if (bar)
                        bar->setValue(qRound(at));
                }});
        }
        m_switch->setChild(key, view, true);
    }

    // A child added to a parent that is already visible stays hidden until it is shown.
    if (m_addButton)
        m_addButton->show();
    place();
}

// The add button lies outside the layouts, so it is positioned by hand and raised above the
// screen. In a width of 1000, a button 120 wide lands at x = 1000 - 20 - 120 = 860.
void LiveOverlayContent::place()
{
    m_screen->setGeometry(rect());
    if (m_addButton) {
        m_addButton->adjustSize();
        const QSize s = m_addButton->size();
        m_addButton->move(width() - kAddButtonMargin - s.width(), height() - kAddButtonMargin - s.height());
        m_addButton->raise();
    }
}

void LiveOverlayContent::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Geometry follows at once, while the refresh waits for the event loop so that widgets aren't
    // replaced in the middle of a resize. The scrolling layout needs no refresh, as its column
    // measures itself.
    place();
    // The fitting board is sized to the height it gets.
    if (m_fits)
        QTimer::singleShot(0, this, [self = QPointer<LiveOverlayContent>(this)] {
            if (self)
                self->refresh();
        });
}

void LiveOverlayContent::mouseReleaseEvent(QMouseEvent *event)
{
    // The background: a maximised war goes back to the board; otherwise nothing happens.
    if (event->button() == Qt::LeftButton && m_hub.maximizedKey())
        m_hub.toggleLiveMaximize(std::nullopt);
    event->accept();
}

// --- LiveTabLayers ---

LiveTabLayers::LiveTabLayers(LiveHubState &hub, HomeShellState &shell, QWidget *tab, QWidget *page,
                             std::function<void(bool)> holdPage, QObject *parent)
    : QObject(parent), m_hub(hub), m_shell(&shell), m_page(page), m_holdPage(std::move(holdPage)),
      m_board(areaView()), m_tab(tab)
{
    // The callbacks below can run after this object is gone, so they hold it weakly and do nothing
    // then.
    QPointer<LiveTabLayers> self(this);
    m_overlay = new LiveOverlayTransition(
        shell.liveMode(), [] { return Hub::bg(); },
        [self](QWidget *parent) -> QWidget * {
            if (!self)
                return nullptr;
            // Board view and inset are read when the content is made, so values set while no
            // content exists still reach the next one.
            return new LiveOverlayContent(self->m_hub, self->m_board, self->m_headerInset, parent);
        },
        [self](bool covered) {
            if (self)
                self->m_hub.onLiveCovered(covered);
        },
        tab);
    m_overlay->setGeometry(tab->rect());

    LiveHeaderActions actions;
    actions.read = [self]() {
        LiveHeaderModel m;
        if (!self)
            return m;
        m.alertsOn = AppSettingsState::liveInsights().value();
        m.pipSupported = PipService::supported();
        m.multi = self->m_hub.liveEntries().size() >= 2;
        m.focusOn = self->m_hub.liveAuto();
        for (const LiveEntry &e : self->m_hub.board().autoEntries())
            m.focusKeys.append(live_scan::liveKeyOf(e));
        const std::optional<QString> &focus = self->m_hub.board().focusKey();
        // indexOf gives -1 for a focus war outside the rotation; max() turns that into 0, the
        // first war.
        m.currentIndex = focus ? std::max<int>(0, int(m.focusKeys.indexOf(*focus))) : 0;
        return m;
    };
    actions.toggleAlerts = [] { AppSettingsState::setLiveInsights(!AppSettingsState::liveInsights().value()); };
    actions.enterPip = [] { PipService::enter(); };
    actions.toggleFocus = [self] {
        if (self)
            self->m_hub.setLiveAuto(!self->m_hub.liveAuto());
    };
    actions.showFocus = [self](int index, int direction) {
        if (!self)
            return;
        // The rotation is read afresh, and may have shrunk since the header last read it, hence
        // the range check.
        const QList<LiveEntry> rotation = self->m_hub.board().autoEntries();
        if (index < 0 || index >= rotation.size())
            return;
        // The direction is set before the war changes, so a view rebuilt by that change reads the
        // new one.
        self->m_hub.board().setFocusDirection(direction);
        self->m_hub.board().autoShow(live_scan::liveKeyOf(rotation[index]), live_board::kNewsMs);
    };
    actions.nextWar = [self] {
        if (!self)
            return;
        LiveBoardState &board = self->m_hub.board();
        const QList<LiveEntry> rotation = board.autoEntries();
        if (rotation.isEmpty())
            return;
        // From the current war: the focus war when it is in the rotation, else the first.
        std::optional<QString> current = live_scan::liveKeyOf(rotation.first());
        for (const LiveEntry &e : rotation)
            if (board.focusKey() == live_scan::liveKeyOf(e))
                current = board.focusKey();
        board.setFocusKey(current);
        board.autoNext();
    };
    m_controls = new LiveHeaderControls(std::move(actions), tab);
    m_controls->hide();

    connect(&shell, &HomeShellState::liveModeChanged, m_overlay, &LiveOverlayTransition::setOpen);
    connect(&hub, &LiveHubState::rebuildRequested, this, &LiveTabLayers::build);
    // A tick rebuilds the floating view alone; page, header and overlay wait for a full build().
    connect(&hub, &LiveHubState::liveTickChanged, this, [this] {
        if (m_pip)
            m_pip->rebuild();
    });
    connect(&AppSettingsState::liveInsights(), &LiveInsightsSwitch::changed, this, &LiveTabLayers::build);
    connect(&PipService::active(), &BoolNotifier::changed, this, &LiveTabLayers::build);
    // Comes last, since build() uses the overlay and the controls made above.
    build();
}

LiveTabLayers::~LiveTabLayers()
{
    // The shell's header lets the controls go first; they may sit in its row until then.
    if (m_shell && m_controls && m_shell->liveHeaderControls() == m_controls.data())
        m_shell->setLiveHeaderControls(nullptr);
    delete m_controls;
    delete m_pip;
    delete m_overlay;
}

LiveOverlayContent *LiveTabLayers::content() const
{
    // Null while the overlay has no content, so callers have to check.
    return qobject_cast<LiveOverlayContent *>(m_overlay->content());
}

LiveOverlayTransition *LiveTabLayers::overlay() const
{
    return m_overlay;
}

LiveHeaderControls *LiveTabLayers::controls() const
{
    return m_controls;
}

LivePipView *LiveTabLayers::pipView() const
{
    return m_pip;
}

void LiveTabLayers::setBoardView(LiveBoardView board)
{
    m_board = std::move(board);
    m_overlay->rebuild();
}

void LiveTabLayers::setGeometry(const QRect &rect)
{
    m_overlay->setGeometry(rect);
    if (m_pip)
        m_pip->setGeometry(rect);
}

void LiveTabLayers::setHeaderInset(int inset)
{
    m_headerInset = inset;
    if (LiveOverlayContent *c = content())
        c->setHeaderInset(inset);
}

void LiveTabLayers::build()
{
    // The publication is merely queued here and runs after the page and the content are up to
    // date.
    publishLiveControls();
    syncPage();
    if (LiveOverlayContent *c = content()) {
        c->setUsageActive(!PipService::active().value());
        c->refresh();
    }
    // The floating window's view lies over page and overlay while the window is shown.
    if (PipService::active().value() && m_tab) {
        // The first build with an active window makes the view, later ones rebuild it. Switching
        // the window off deletes it and clears the pointer, so the next activation starts anew.
        if (!m_pip) {
            LivePipBoard board;
            QPointer<LiveHubState> hub(&m_hub);
            board.chosenKey = [hub]() -> std::optional<QString> {
                if (!hub)
                    return std::nullopt;
                return hub->liveAuto() ? hub->board().focusKey() : hub->maximizedKey();
            };
            board.focusEntries = [hub] {
                return hub && hub->liveAuto() ? hub->board().autoEntries() : QList<LiveEntry>{};
            };
            board.direction = [hub] { return hub ? hub->board().focusDirection() : 1; };
            m_pip = new LivePipView(m_hub, std::move(board), m_tab);
            m_pip->setGeometry(m_tab->rect());
            m_pip->show();
            m_pip->raise();
        } else {
            m_pip->rebuild();
        }
    } else {
        delete m_pip;
    }
}

void LiveTabLayers::publishLiveControls()
{
    // Several builds in one turn of the event loop share one publication: three calls queue one
    // timer and raise m_publications by 1.
    if (m_publishQueued)
        return;
    m_publishQueued = true;
    QPointer<LiveTabLayers> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        // Cleared before the early return below, otherwise one skipped publication would block all
        // later ones.
        self->m_publishQueued = false;
        if (!self->m_shell || !self->m_hub.isMounted())
            return;
        if (self->m_shell->liveHeaderControls() != self->m_controls)
            self->m_shell->setLiveHeaderControls(self->m_controls);
        ++self->m_publications;
        self->m_controls->rebuild();
    });
}

void LiveTabLayers::syncPage()
{
    const bool floating = PipService::active().value();
    // The page is hidden for either reason, so it returns when the overlay no longer covers it and
    // the window is closed.
    const bool hidden = m_hub.overlayCovers() || floating;
    if (m_holdPage)
        m_holdPage(hidden);
    if (m_page)
        m_page->setVisible(!hidden);
    m_overlay->setSuspended(floating);
}

LiveBoardView LiveTabLayers::areaView()
{
    LiveBoardView v;
    // The callbacks keep a plain pointer, so the hub must outlive each view made from this. The
    // constructor calls this while initialising m_board, which works because m_hub is declared
    // before it.
    LiveHubState *hub = &m_hub;
    v.fits = [hub] { return hub->board().liveMosaicFits(); };
    v.make = [hub]() -> QWidget * {
        return new LiveAreaView(hub->board(), live_card_factory::boardFactory(*hub),
                                live_card_factory::headlineFactory(*hub));
    };
    v.setFitHeight = [](QWidget *board, std::optional<int> height) {
        if (auto *area = qobject_cast<LiveAreaView *>(board))
            area->setFitHeight(height);
    };
    v.addButton = [hub](QWidget *parent) -> QWidget * {
        // Null tells refresh() to reserve no band below the board.
        if (!hub->board().mosaicCanAdd())
            return nullptr;
        return new LiveMosaicAddButton(hub->board(), parent);
    };
    return v;
}
