/*
 * Stacks the cards of the rotation in one place and lets a swipe pick a neighbour. The board state
 * decides which war is on show; rebuild() asks it, makes missing cards, drops those that left the
 * rotation, sets visibility and hands the keys to the swipe area. Swipes and feed picks do not
 * touch the cards: they go to the state, and the view follows on its changed signal.
 */
#include "ui/live/live_focus_view.h"

#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kFocusFeedGap = 10;
constexpr quint64 kSwipeWindowMs = 100;

// Lays every child over the whole area; the hidden ones keep their place in the tree.
class FocusStack : public QWidget {
public:
    using QWidget::QWidget;
    QSize sizeHint() const override
    {
        QSize s(0, 0);
        // isVisibleTo tells whether a child would show if the stack did, so the size is right even
        // before the window is shown.
        for (QWidget *w : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (w->isVisibleTo(this))
                s = s.expandedTo(w->sizeHint());
        return s;
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        int h = 0;
        for (QWidget *w : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (w->isVisibleTo(this))
                h = std::max(h, w->hasHeightForWidth() ? w->heightForWidth(width) : w->sizeHint().height());
        return h;
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        for (QWidget *w : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            w->setGeometry(rect());
    }
    void childEvent(QChildEvent *event) override
    {
        QWidget::childEvent(event);
        // A card added between two resizes gets the full area at once instead of waiting for the
        // next resize.
        if (event->added())
            if (auto *w = qobject_cast<QWidget *>(event->child()))
                w->setGeometry(rect());
    }
};

} // namespace

// ---- Swipe

LiveSwipeArea::LiveSwipeArea(LiveBoardState &state, QWidget *content, QWidget *parent)
    : QWidget(parent), m_state(state), m_content(content)
{
    m_content->setParent(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_content);
}

void LiveSwipeArea::setKeys(const QStringList &keys, const QString &current,
                            std::function<void(const QString &)> select)
{
    m_keys = keys;
    m_current = current;
    m_select = std::move(select);
}

void LiveSwipeArea::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
}

void LiveSwipeArea::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_tracking = true;
    m_samples = {{event->timestamp(), event->position().x()}};
    // Accepting the press keeps it from passing on to the parent widget.
    event->accept();
}

void LiveSwipeArea::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_tracking)
        return QWidget::mouseMoveEvent(event);
    m_samples.append({event->timestamp(), event->position().x()});
    // Two samples stay even when they lie further apart than the window. With samples at 0, 40, 90
    // and 130 ms the first goes, as 130 − 0 is over 100, and 40 becomes the oldest.
    while (m_samples.size() > 2 && m_samples.last().at - m_samples.first().at > kSwipeWindowMs)
        m_samples.removeFirst();
}

void LiveSwipeArea::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_tracking || event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    m_tracking = false;
    m_samples.append({event->timestamp(), event->position().x()});
    qreal velocity = 0; // no velocity counts as 0
    // The oldest sample within the window is the base: 45 px to the right in 90 ms gives 45 × 1000
    // / 90 = 500 px/s, and a move to the left is negative. Samples with the release's own
    // timestamp are skipped, which keeps the division from meeting zero. If the pointer rested for
    // more than 100 ms before the release, no sample fits and the velocity stays 0.
    for (const Sample &s : std::as_const(m_samples)) {
        const quint64 dt = m_samples.last().at - s.at;
        if (dt > 0 && dt <= kSwipeWindowMs) {
            velocity = (m_samples.last().x - s.x) * 1000.0 / qreal(dt);
            break;
        }
    }
    m_samples.clear();
    // The queued call works on its own copy, so a setKeys() that comes before it runs does not
    // change the callback.
    const std::function<void(const QString &)> select = m_select;
    QPointer<LiveSwipeArea> self(this);
    m_state.swipe(m_keys, m_current, velocity, [self, select](const QString &key) {
        // The selection rebuilds the view that holds this area.
        QTimer::singleShot(0, self ? static_cast<QObject *>(self.data()) : nullptr, [select, key] {
            if (select)
                select(key);
        });
    });
    event->accept();
}

// ---- Focus view

LiveFocusView::LiveFocusView(LiveBoardState &state, LiveCardFactory cards, LiveHeadlineFactory headline,
                             QWidget *parent)
    : QWidget(parent), m_state(state), m_factory(std::move(cards))
{
    setObjectName(QStringLiteral("focus"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The callbacks hold the state by plain pointer, so it has to outlive the view.
    LiveBoardState *s = &state;
    m_feed = new LiveFeedBar(state, std::move(headline),
                             [s](const QString &key) { s->autoShow(key, live_board::kNewsMs); }, 0, true, this);
    column->addWidget(m_feed);
    column->addSpacing(kFocusFeedGap);
    m_stack = new FocusStack;
    m_swipe = new LiveSwipeArea(state, m_stack, this);
    column->addWidget(m_swipe, 1);
    connect(&m_state, &LiveBoardState::changed, this, &LiveFocusView::rebuild);
    rebuild();
}

QWidget *LiveFocusView::shownCard() const
{
    const std::optional<QString> key = m_state.focusShown();
    return key ? m_cards.value(*key) : nullptr;
}

void LiveFocusView::rebuild()
{
    const QList<LiveEntry> rotation = m_state.autoEntries();
    LiveBoardState *s = &m_state;
    if (rotation.isEmpty()) {
        // Nothing to rotate through: after the frame, focus mode may end.
        QTimer::singleShot(0, this, [s] { s->closeFocusIfFinished(); });
    }
    // An empty rotation comes through here too: no key is marked as used, so the sweep below
    // removes every card.
    const std::optional<QString> current = m_state.focusShown();
    QStringList keys;
    QSet<QString> used;
    for (const LiveEntry &e : rotation) {
        const QString key = live_scan::liveKeyOf(e);
        keys.append(key);
        used.insert(key);
        // A card deleted elsewhere reads as null here and is made again. If the factory returns
        // null, nothing is stored and the next rebuild tries once more.
        QWidget *card = m_cards.value(key);
        if (!card && m_factory) {
            card = m_factory(e, LiveCardMode::focus);
            if (card) {
                card->setObjectName(key);
                // Reparenting hides a widget; the setVisible below then shows it only if its war
                // is the current one.
                card->setParent(m_stack);
                m_cards.insert(key, card);
            }
        }
        if (card)
            card->setVisible(current && key == *current);
    }
    // Also clears entries whose card is already gone. erase() returns the next position, so the
    // iterator advances by hand only when the entry stays.
    for (auto it = m_cards.begin(); it != m_cards.end();) {
        if (!used.contains(it.key()) || !it.value()) {
            if (it.value())
                it.value()->deleteLater();
            it = m_cards.erase(it);
        } else {
            ++it;
        }
    }
    m_swipe->setKeys(keys, current.value_or(QString()),
                     [s](const QString &key) { s->autoShow(key, live_board::kNewsMs); });
    // The flag keeps several rebuilds within one pass of the event loop from queuing more than one
    // start. The queued call checks the timer and liveAuto() again, because either may have
    // changed by the time it runs.
    if (current && !m_state.focusTimerRunning() && !m_startQueued) {
        // First build: the rotation starts with the war on show.
        m_startQueued = true;
        const QString key = *current;
        QTimer::singleShot(0, this, [this, s, key] {
            m_startQueued = false;
            if (!s->focusTimerRunning() && s->liveAuto())
                s->autoShow(key, live_board::kRotationMs);
        });
    }
    // The stack has no layout to notice that a card of another height is now visible, so it
    // announces its new size itself.
    m_stack->updateGeometry();
}
