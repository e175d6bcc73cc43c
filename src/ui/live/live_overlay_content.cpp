#include "ui/live/live_overlay_content.h"

#include "core/l10n.h"
#include "services/home_shell_state.h"
#include "services/pip_service.h"
#include "state/app_settings_state.h"
#include "ui/design/decoration.h"
#include "ui/design/hub.h"
#include "ui/design/text_style.h"
#include "ui/live/live_card_factory.h"
#include "ui/live/live_header_controls.h"
#include "ui/live/live_overlay.h"
#include "ui/live/live_pip.h"
#include "ui/live/live_war_card.h"
#include "ui/widgets/usage_screen.h"

#include <QBoxLayout>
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
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override
    {
        const QSizeF t = measureText(Hub::body(14), m_text);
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
    OverlayTapCatcher(QWidget *child, QWidget *parent = nullptr) : QWidget(parent), m_child(child)
    {
        auto *l = new QVBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(child);
    }

protected:
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent *event) override { event->accept(); }

private:
    QWidget *m_child;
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
    int heightForWidth(int w) const override
    {
        const int inner = innerWidth(w);
        const int h = m_board->hasHeightForWidth() ? m_board->heightForWidth(inner) : m_board->sizeHint().height();
        return h + m_spacing.top() + m_spacing.bottom();
    }
    QSize sizeHint() const override { return QSize(m_maxWidth > 0 ? m_maxWidth : 400, heightForWidth(width())); }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        const int inner = innerWidth(width());
        const int h = heightForWidth(width()) - m_spacing.top() - m_spacing.bottom();
        m_board->setGeometry((width() - inner) / 2, m_spacing.top(), inner, h);
    }
    void mouseReleaseEvent(QMouseEvent *event) override { event->ignore(); }

private:
    int innerWidth(int w) const
    {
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
        viewport()->setAutoFillBackground(false);
        setAutoFillBackground(false);
    }

protected:
    // A tap beside the board goes on to the overlay's background.
    void mouseReleaseEvent(QMouseEvent *event) override { event->ignore(); }
};

} // namespace

// --- LiveOverlayContent ---

LiveOverlayContent::LiveOverlayContent(LiveHubState &hub, LiveBoardView board, int headerInset, QWidget *parent)
    : QWidget(parent), m_hub(hub), m_boardView(std::move(board)), m_headerInset(headerInset)
{
    m_inner = new QWidget;
    m_switch = new LiveFadeSwitch(m_inner);
    auto *fill = new QVBoxLayout(m_inner);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(m_switch);
    m_screen = new UsageScreen(QStringLiteral("war_live"), m_inner, this);
    m_screen->setSub(std::nullopt);
    m_screen->setLoading(false);
    setUsageActive(!PipService::active().value());
    refresh();
}

void LiveOverlayContent::setUsageActive(bool active)
{
    m_screen->setActive(active);
}

void LiveOverlayContent::setHeaderInset(int inset)
{
    if (inset == m_headerInset)
        return;
    m_headerInset = inset;
    refresh();
}

void LiveOverlayContent::refresh()
{
    const QList<LiveEntry> entries = m_hub.liveEntries();
    m_screen->setResult(entries.isEmpty() ? QStringLiteral("empty") : QStringLiteral("ok"));
    m_fits = !entries.isEmpty() && m_boardView.fits && m_boardView.fits(entries);
    const QMargins spacing(kSideSpacing, m_headerInset + kEdgeSpacing, kSideSpacing, kEdgeSpacing);
    const int fitHeight = std::max(0, height() - spacing.top() - spacing.bottom());

    QWidget *board = nullptr;
    if (!entries.isEmpty() && m_boardView.build)
        board = m_boardView.build(entries, m_fits ? std::optional<int>(fitHeight) : std::nullopt, nullptr);
    if (!board)
        board = new OverlayMessageCard;
    m_board = board;
    auto *caught = new OverlayTapCatcher(board);

    QWidget *view = nullptr;
    if (m_fits) {
        view = new QWidget;
        auto *l = new QVBoxLayout(view);
        l->setContentsMargins(spacing);
        l->addWidget(caught);
        view->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    } else {
        const bool unbounded = m_hub.maximizedKey().has_value() || m_hub.liveAuto();
        auto *scroll = new OverlayScroll;
        scroll->setWidget(new OverlayScrollColumn(caught, unbounded ? 0 : kMaxScrollWidth, spacing));
        view = scroll;
    }
    m_switch->setChild(m_fits ? QStringLiteral("live-fit") : QStringLiteral("live-scroll"), view, true);

    delete m_addButton;
    if (m_fits && m_boardView.addButton) {
        m_addButton = m_boardView.addButton(entries, this);
        if (m_addButton)
            m_addButton->show();
    }
    place();
}

void LiveOverlayContent::place()
{
    m_screen->setGeometry(rect());
    if (m_addButton) {
        m_addButton->adjustSize();
        const QSize s = m_addButton->size();
        m_addButton->move(width() - 20 - s.width(), height() - 20 - s.height());
        m_addButton->raise();
    }
}

void LiveOverlayContent::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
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
      m_board(singleCardView()), m_tab(tab)
{
    QPointer<LiveTabLayers> self(this);
    m_overlay = new LiveOverlayTransition(
        shell.liveMode(), Hub::bg(),
        [self](QWidget *parent) -> QWidget * {
            if (!self)
                return nullptr;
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
        return m;
    };
    actions.toggleAlerts = [] { AppSettingsState::setLiveInsights(!AppSettingsState::liveInsights().value()); };
    actions.enterPip = [] { PipService::enter(); };
    actions.toggleFocus = [self] {
        if (self)
            self->m_hub.setLiveAuto(!self->m_hub.liveAuto());
    };
    m_controls = new LiveHeaderControls(std::move(actions), tab);
    m_controls->hide();

    connect(&shell, &HomeShellState::liveModeChanged, m_overlay, &LiveOverlayTransition::setOpen);
    connect(&hub, &LiveHubState::rebuildRequested, this, &LiveTabLayers::build);
    connect(&AppSettingsState::liveInsights(), &LiveInsightsSwitch::changed, this, &LiveTabLayers::build);
    connect(&PipService::active(), &BoolNotifier::changed, this, &LiveTabLayers::build);
    build();
}

LiveTabLayers::~LiveTabLayers()
{
    if (m_shell && m_shell->liveHeaderControls() == m_controls)
        m_shell->setLiveHeaderControls(nullptr);
}

LiveOverlayContent *LiveTabLayers::content() const
{
    return qobject_cast<LiveOverlayContent *>(m_overlay->content());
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
    publishLiveControls();
    syncPage();
    if (LiveOverlayContent *c = content()) {
        c->setUsageActive(!PipService::active().value());
        c->refresh();
    }
    // The floating window's view lies over page and overlay while the window is shown.
    if (PipService::active().value() && m_tab) {
        if (!m_pip) {
            LivePipBoard board;
            if (m_pipBoard)
                board = m_pipBoard();
            else
                board.chosenKey = [hub = QPointer<LiveHubState>(&m_hub)] {
                    return hub ? hub->maximizedKey() : std::nullopt;
                };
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
    if (m_publishQueued)
        return;
    m_publishQueued = true;
    QPointer<LiveTabLayers> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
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
    const bool hidden = m_hub.overlayCovers() || floating;
    if (m_holdPage)
        m_holdPage(hidden);
    if (m_page)
        m_page->setVisible(!hidden);
    m_overlay->setSuspended(floating);
}

LiveBoardView LiveTabLayers::singleCardView()
{
    LiveBoardView v;
    QPointer<LiveTabLayers> self(this);
    v.fits = [](const QList<LiveEntry> &) { return false; };
    v.build = [self](const QList<LiveEntry> &entries, std::optional<int>, QWidget *parent) -> QWidget * {
        if (!self || entries.isEmpty())
            return nullptr;
        LiveEntry shown = entries.first();
        const std::optional<QString> &max = self->m_hub.maximizedKey();
        for (const LiveEntry &e : entries)
            if (max && live_scan::liveKeyOf(e) == *max)
                shown = e;
        LiveCardOptions options;
        options.canMaximize = entries.size() > 1;
        options.maximized = max.has_value();
        return live_card_factory::make(self->m_hub.liveCardFor(shown, options), self->m_hub.source(), 1, parent);
    };
    return v;
}
