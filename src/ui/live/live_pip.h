#pragma once

// The floating window's view: the war the window shows (pipEntry), alone or, in focus mode, with the
// whole focus rotation stacked so that only the chosen card is drawn; each card reports its height,
// the window is asked for the aspect of the tallest, and the box of the cards (170 px wide in
// portrait, 260 in landscape) is fitted to the window and centred. Without a war it shows "No live
// war right now." on the page background. The tab builds it only while PipService::active() is
// true, which never happens on this build.

#include "services/live/live_hub_state.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class RevealOnShow;

// What the view reads of the board at each build.
struct LivePipBoard {
    // The focus war while focus mode is on, else the maximised war.
    std::function<std::optional<QString>()> chosenKey;
    // The focus rotation's wars while focus mode is on, else empty.
    std::function<QList<LiveEntry>()> focusEntries;
    std::function<int()> direction;
};

class LivePipView : public QWidget {
    Q_OBJECT

public:
    static constexpr int kPortraitWidth = 170;
    static constexpr int kLandscapeWidth = 260;
    static constexpr double kReportExtra = 26.8;

    LivePipView(LiveHubState &hub, LivePipBoard board, QWidget *parent = nullptr);

    // Builds the content again for the current orientation (PipService::portrait()).
    void rebuild();

    // The chosen war's live key, none when there is no war.
    std::optional<QString> chosenKey() const { return m_chosen; }
    // The cards' live keys in stack order.
    QStringList stackKeys() const;
    // The box of the cards, in widget coordinates; empty while the window has no real size.
    QRectF box() const;
    // The box's natural width and height.
    QSizeF naturalBox() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();

    LiveHubState &m_hub;
    LivePipBoard m_board;
    bool m_portrait = false;
    std::optional<QString> m_chosen;
    QList<QPointer<RevealOnShow>> m_stack;
};
