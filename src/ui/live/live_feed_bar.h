#pragma once

// The board's feed bar: after a top gap, the headline strip with the visible feed items of the
// followed wars (titles shown) and, with scores, the score lines of the followed wars in battle. It
// rebuilds on the board's changes and on every score tick, giving the same strip its new
// configuration so that its rotation carries on; it takes no space while there is nothing to show.

#include "services/live/live_board_state.h"
#include "ui/live/live_headline.h"

#include <QWidget>

#include <functional>

class QVBoxLayout;

// The score lines of the followed wars in battle for the entries (the floating window's scoresFor).
using LiveScoresFn = std::function<QList<LiveScore>(const QList<LiveEntry> &)>;

class LiveFeedBar : public QWidget {
    Q_OBJECT

public:
    // scores is asked only with withScores; onSelect receives the key of an item picked in the sheet.
    LiveFeedBar(LiveBoardState &state, LiveScoresFn scores, std::function<void(const QString &)> onSelect,
                int topGap, bool withScores, QWidget *parent = nullptr);

    LiveHeadline *headline() const { return m_headline; }
    bool withScores() const { return m_withScores; }
    int rebuildCount() const { return m_rebuilds; }

public slots:
    void rebuild();

private:
    LiveBoardState &m_state;
    LiveScoresFn m_scores;
    std::function<void(const QString &)> m_onSelect;
    bool m_withScores;
    LiveHeadline *m_headline;
    int m_rebuilds = 0;
};
