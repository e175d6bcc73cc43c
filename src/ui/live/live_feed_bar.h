#pragma once

// The board's feed bar: after a top gap, the headline strip with the visible feed items of the
// followed wars (titles shown) and, in focus mode, the scores of the wars in battle. It rebuilds on
// the board's changes and on every score tick; it takes no space when the strip has nothing to show.

#include "services/live/live_board_state.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QVBoxLayout;

// Builds or updates the headline strip of the feed bar: the visible items, whether the followed
// wars' scores go with them, the callback that receives the key of an item picked in the strip's
// sheet, and the strip of the last rebuild (null the first time), which the factory gives its new
// configuration and returns so that its rotation carries on. Null when there is nothing to show
// (no item and, with scores, no war in battle); the bar then drops the old strip.
using LiveHeadlineFactory =
    std::function<QWidget *(const QList<LiveFeedItem> &items, bool withScores,
                            std::function<void(const QString &)> onOpen, QWidget *existing)>;

class LiveFeedBar : public QWidget {
    Q_OBJECT

public:
    LiveFeedBar(LiveBoardState &state, LiveHeadlineFactory headline, std::function<void(const QString &)> onSelect,
                int topGap, bool withScores, QWidget *parent = nullptr);

    QWidget *headline() const { return m_headline; }
    bool withScores() const { return m_withScores; }
    // The items the strip got at the last rebuild.
    const QList<LiveFeedItem> &shownItems() const { return m_items; }
    int rebuildCount() const { return m_rebuilds; }

public slots:
    void rebuild();

private:
    LiveBoardState &m_state;
    LiveHeadlineFactory m_factory;
    std::function<void(const QString &)> m_onSelect;
    bool m_withScores;
    QVBoxLayout *m_column;
    QPointer<QWidget> m_headline;
    QList<LiveFeedItem> m_items;
    int m_rebuilds = 0;
};
