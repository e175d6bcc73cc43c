/*
 * Turns the board state's current view into widgets and keeps the result on screen. LiveAreaView
 * runs sync() at construction and on the state's changed signal; when the state's view identity
 * differs from the one last built, sync() drops the old content and calls live_area::build(). That
 * picks a widget by liveView(), taking cards from the injected factory. The callbacks here capture
 * a raw pointer to the state, so the state must outlive these widgets.
 */
#include "ui/live/live_mosaic_view.h"

#include "ui/design/hub.h"
#include "ui/design/ui_events.h"
#include "ui/live/live_focus_view.h"

#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kMosaicFeedGap = 8;

} // namespace

LiveMosaicView::LiveMosaicView(LiveBoardState &state, LiveCardFactory cards, LiveHeadlineFactory headline,
                               QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_board = new LiveMosaicBoard(state, std::move(cards), this);
    column->addWidget(m_board, 1);
    LiveBoardState *s = &state;
    // The pick toggles, so the key is compared first: toggling the war that is already maximised
    // would not keep it maximised.
    m_feed = new LiveFeedBar(state, std::move(headline),
                             [s](const QString &key) {
                                 if (s->maximizedKey() != key)
                                     s->toggleLiveMaximize(key);
                             },
                             kMosaicFeedGap, false, this);
    column->addWidget(m_feed);
}

namespace live_area {

namespace {

QWidget *maximizedView(LiveBoardState &state, const LiveCardFactory &cards, const LiveEntry &entry)
{
    QWidget *card = cards ? cards(entry, LiveCardMode::maximized) : nullptr;
    if (!card)
        return nullptr;
    auto *swipe = new LiveSwipeArea(state, card);
    // The swipe gets the keys of wars under way, in entry order, while the card's own key is
    // passed separately as the current one.
    QStringList inBattle;
    for (const LiveEntry &e : state.entries())
        if (e.war.isInWar())
            inBattle.append(live_scan::liveKeyOf(e));
    LiveBoardState *s = &state;
    swipe->setKeys(inBattle, live_scan::liveKeyOf(entry), [s](const QString &key) { s->toggleLiveMaximize(key); });
    return swipe;
}

} // namespace

QWidget *build(LiveBoardState &state, const LiveCardFactory &cards, const LiveHeadlineFactory &headline,
               std::optional<int> fitHeight)
{
    QWidget *view = nullptr;
    switch (state.liveView()) {
    case LiveView::none:
        return nullptr;
    case LiveView::maximized:
        // Relies on the state having a maximised entry whenever liveView() says maximized;
        // likewise the single case needs at least one entry.
        view = maximizedView(state, cards, *state.maximizedEntry());
        break;
    case LiveView::single:
        view = cards ? cards(state.entries().first(), LiveCardMode::single) : nullptr;
        break;
    case LiveView::focus:
        view = new LiveFocusView(state, cards, headline);
        break;
    case LiveView::mosaic:
        view = new LiveMosaicView(state, cards, headline);
        if (fitHeight)
            view->setFixedHeight(std::max(0, *fitHeight));
        break;
    }
    if (view)
        view->setObjectName(state.viewIdentity());
    return view;
}

} // namespace live_area

LiveAreaView::LiveAreaView(LiveBoardState &state, LiveCardFactory cards, LiveHeadlineFactory headline,
                           QWidget *parent)
    : QWidget(parent), m_state(state), m_cards(std::move(cards)), m_headline(std::move(headline)),
      m_column(new QVBoxLayout(this))
{
    m_column->setContentsMargins(0, 0, 0, 0);
    connect(&m_state, &LiveBoardState::changed, this, &LiveAreaView::sync);
    connect(&UiEvents::instance(), &UiEvents::paletteChanged, this, qOverload<>(&QWidget::update));
    sync();
}

void LiveAreaView::paintEvent(QPaintEvent *event)
{
    QPainter(this).fillRect(event->rect(), Hub::bg());
}

void LiveAreaView::setFitHeight(std::optional<int> height)
{
    if (m_fitHeight == height)
        return;
    m_fitHeight = height;
    // The height is no part of the identity, so forgetting the identity gets sync() past its early
    // return and the view is built anew with the new height.
    m_identity.clear();
    sync();
}

void LiveAreaView::sync()
{
    const QString identity = m_state.viewIdentity();
    // A non-empty identity without content does not count as done: if the factory gave no card,
    // the next change tries again.
    if (identity == m_identity && (m_content || identity.isEmpty()))
        return;
    m_identity = identity;
    // Hiding takes the old view out of the layout at once. Its deletion waits for the event loop,
    // since the change may come from a handler inside that view.
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = live_area::build(m_state, m_cards, m_headline, m_fitHeight);
    if (m_content)
        m_column->addWidget(m_content);
}
