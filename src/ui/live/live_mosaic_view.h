#pragma once

// The live area: the view the board's state chooses (the maximised card, the single card, the
// focus view or the mosaic with its feed bar below), rebuilt when the view's identity changes.

#include "services/live/live_board_state.h"
#include "ui/live/live_feed_bar.h"
#include "ui/live/live_mosaic.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QVBoxLayout;

// The mosaic and, 8 px below it, the feed bar without scores; a pick in the feed's sheet maximises
// its war unless it is the maximised one already.
class LiveMosaicView : public QWidget {
    Q_OBJECT

public:
    LiveMosaicView(LiveBoardState &state, LiveCardFactory cards, LiveHeadlineFactory headline,
                   QWidget *parent = nullptr);
    LiveMosaicBoard *board() const { return m_board; }
    LiveFeedBar *feedBar() const { return m_feed; }

private:
    LiveMosaicBoard *m_board;
    LiveFeedBar *m_feed;
};

namespace live_area {
// The view for the state's current identity, or null when no war is live. fitHeight fixes the
// view's height (the overlay gives it while the mosaic fits).
QWidget *build(LiveBoardState &state, const LiveCardFactory &cards, const LiveHeadlineFactory &headline,
               std::optional<int> fitHeight = std::nullopt);
} // namespace live_area

// Hosts live_area::build and replaces its content whenever the view identity changes.
class LiveAreaView : public QWidget {
    Q_OBJECT

public:
    LiveAreaView(LiveBoardState &state, LiveCardFactory cards, LiveHeadlineFactory headline,
                 QWidget *parent = nullptr);
    QWidget *content() const { return m_content; }
    QString identity() const { return m_identity; }
    void setFitHeight(std::optional<int> height);

public slots:
    void sync();

protected:
    // The board's own page in the theme's background, under the squares, their gaps and the room
    // below a focused card, whatever hosts it.
    void paintEvent(QPaintEvent *event) override;

private:
    LiveBoardState &m_state;
    LiveCardFactory m_cards;
    LiveHeadlineFactory m_headline;
    std::optional<int> m_fitHeight;
    QVBoxLayout *m_column;
    QPointer<QWidget> m_content;
    QString m_identity;
};
