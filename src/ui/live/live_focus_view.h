#pragma once

// Focus mode's view: the feed bar with the scores over one card at a time. The cards of the
// rotation are kept stacked in one place, keyed by live key; only the war on show is visible, the
// others stay in the tree unpainted. A horizontal swipe picks the previous or next war.

#include "services/live/live_board_state.h"
#include "ui/live/live_feed_bar.h"
#include "ui/live/live_mosaic.h"

#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>

class QStackedLayout;

// Wraps a view so that a horizontal swipe ending at 300 px/s or more selects the neighbouring key
// (to the right the previous, to the left the next, wrapping). With at most one key, or a current
// key not among them, a swipe does nothing. The velocity is taken over the last 100 ms of the drag
// from the events' timestamps.
class LiveSwipeArea : public QWidget {
    Q_OBJECT

public:
    LiveSwipeArea(LiveBoardState &state, QWidget *content, QWidget *parent = nullptr);

    void setKeys(const QStringList &keys, const QString &current, std::function<void(const QString &)> select);
    QWidget *content() const { return m_content; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    struct Sample {
        quint64 at;
        qreal x;
    };

    LiveBoardState &m_state;
    QWidget *m_content;
    QStringList m_keys;
    QString m_current;
    std::function<void(const QString &)> m_select;
    QList<Sample> m_samples;
    bool m_tracking = false;
};

class LiveFocusView : public QWidget {
    Q_OBJECT

public:
    LiveFocusView(LiveBoardState &state, LiveCardFactory cards, LiveHeadlineFactory headline,
                  QWidget *parent = nullptr);

    // The card kept for a live key, if any, and the one on show.
    QWidget *cardOf(const QString &key) const { return m_cards.value(key); }
    QWidget *shownCard() const;
    LiveFeedBar *feedBar() const { return m_feed; }
    LiveSwipeArea *swipeArea() const { return m_swipe; }

public slots:
    void rebuild();

private:
    LiveBoardState &m_state;
    LiveCardFactory m_factory;
    LiveFeedBar *m_feed;
    LiveSwipeArea *m_swipe;
    QWidget *m_stack;
    QHash<QString, QPointer<QWidget>> m_cards;
    bool m_startQueued = false;
};
